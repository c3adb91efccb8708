#!/usr/bin/python3
"""A reader and a writer of the texture container, written from its
description, and the fixtures of the container tests: for each case the
generated image (the same generator as the C++ test's), the file this writer
makes of it and a digest of what this reader makes of that file.

    /usr/bin/python3 engine/gr/img/testdata/gen_atex.py   (Debian python3-numpy)
"""
import os
import struct

import gen_img_vectors as v

ATEX, ATTX = 0x58455441, 0x58545441
DXT1, DXT2, DXT3, DXT4, DXT5, DXTA, DXTL, DXTN = range(15, 23)
FOURCC = {DXT1: b"DXT1", DXT2: b"DXT2", DXT3: b"DXT3", DXT4: b"DXT4", DXT5: b"DXT5", DXTA: b"DXTA",
          DXTL: b"DXTL", DXTN: b"DXTN"}


def layout(f):
    """(first half, colour half, words per block, first word of the colour half)"""
    if f == DXT1:
        return False, True, 2, 0
    if f == DXTA:
        return True, False, 2, 0
    return True, True, 4, 2


def level_dims(dims, n):
    return max(1, dims[0] >> n), max(1, dims[1] >> n)


def chain_length(dims):
    n = 0
    while (dims[0] >> n) or (dims[1] >> n):
        n += 1
    return n


def block_count(d):
    return ((d[0] + 3) // 4) * ((d[1] + 3) // 4)


def w32(b, i):
    return struct.unpack_from("<I", b, 4 * i)[0]


def is_border(n):
    return (0xC0000003 >> (n % 32)) & 1


def has_borders(magic, level, d, f):
    return magic == ATTX and level == 0 and d == (256, 256) and f in (DXT2, DXT3)


def explicit_value(blk):
    w0, w1 = w32(blk, 0), w32(blk, 1)
    n = w0 & 15
    return n if w0 == n * 0x11111111 and w1 == w0 else None


def interp_value(blk):
    idx = int.from_bytes(blk[2:8], "little")
    k = idx & 7
    if idx != k * 0x249249249249:
        return None
    return v.alpha_palette(blk[0], blk[1])[k]


def uniform_color(half):
    idx = w32(half, 1)
    k = idx & 3
    if idx != k * 0x55555555:
        return None
    c = v.color_palette(w32(half, 0) & 0xFFFF, w32(half, 0) >> 16, True)[k]
    return c & 0xFFFFFF if c >> 24 == 255 else None


def solid_half(rgb, f):
    ws = v.solid_color(rgb, f == DXT1)
    return struct.pack("<II", *ws)


def run_code(n):
    if n == 1:
        return "1"
    if n == 18:
        return "01"
    return "00" + format(17 - n, "04b")


def kind_code(two, k):
    return ("0", "10", "11")[k] if two else str(k)


def write_pass(bits, blocks, examined, classify, two, header_bits, header):
    """Returns the marked blocks, or None when the pass does not pay."""
    runs, cur = [], None
    for i in range(blocks):
        if i in examined:
            continue
        k = classify(i)
        if cur and (cur[0] != k or cur[1] == 18):
            runs.append(cur)
            cur = None
        cur = [k, cur[1] + 1] if cur else [k, 1]
    if cur:
        runs.append(cur)
    marked = [i for i in range(blocks) if i not in examined and classify(i)]
    cost = header_bits + sum(len(run_code(n)) + len(kind_code(two, k)) for k, n in runs)
    if not marked or cost >= 64 * len(marked):
        return None
    if header_bits:
        bits.append(format(header, "0%db" % header_bits))
    for k, n in runs:
        bits.append(run_code(n) + kind_code(two, k))
    return marked


def encode_level(data, f, d, level, magic):
    first, color, words, cw = layout(f)
    blocks = block_count(d)
    blk = lambda i: data[i * words * 4:(i + 1) * words * 4]
    amask, cmask, flags, bits = set(), set(), 0, []
    if has_borders(magic, level, d, f):
        flags |= 16
        for i in range(blocks):
            if is_border(i % 64) or is_border(i // 64):
                amask.add(i)
                cmask.add(i)
    if f == DXT1:
        m = write_pass(bits, blocks, set(cmask),
                       lambda i: int(w32(blk(i), 1) == 0xFFFFFFFF and w32(blk(i), 0) & 0xFFFF <= w32(blk(i), 0) >> 16),
                       False, 0, 0)
        if m:
            flags |= 1
            amask |= set(m)
            cmask |= set(m)
    if f in (DXT2, DXT3, DXT4, DXT5, DXTA, DXTL):
        four = f in (DXT2, DXT3)
        val = (lambda i: explicit_value(blk(i))) if four else (lambda i: interp_value(blk(i)))
        counts, best, best_n = {}, 0, 0
        for i in range(blocks):
            x = val(i)
            if i not in amask and x:
                counts[x] = counts.get(x, 0) + 1
                if counts[x] > best_n:
                    best, best_n = x, counts[x]
        m = write_pass(bits, blocks, set(amask), lambda i: 1 if val(i) == 0 else 2 if best and val(i) == best else 0,
                       True, 4 if four else 8, best)
        if m:
            flags |= 2 if four else 4
            amask |= set(m)
    if color:
        cols = sorted(c for c in (uniform_color(blk(i)[4 * cw:4 * cw + 8]) for i in range(blocks) if i not in cmask)
                      if c is not None)
        common = None
        if cols:
            common = max(sorted(set(cols)), key=lambda c: (cols.count(c), -c))
            if uniform_color(solid_half(common, f)) != common:
                common = None  # the reader's block would show another colour
        if common is not None:
            m = write_pass(bits, blocks, set(cmask), lambda i: int(uniform_color(blk(i)[4 * cw:4 * cw + 8]) == common),
                           False, 24, common)
            if m:
                flags |= 8
                cmask |= set(m)
    stream = "".join(bits)
    stream += "0" * (-len(stream) % 32)
    out = b"".join(struct.pack("<I", int(stream[i:i + 32], 2)) for i in range(0, len(stream), 32))
    if first:
        out += b"".join(blk(i)[:8] for i in range(blocks) if i not in amask)
    if color:
        out += b"".join(blk(i)[4 * cw:4 * cw + 4] for i in range(blocks) if i not in cmask)
        out += b"".join(blk(i)[4 * cw + 4:4 * cw + 8] for i in range(blocks) if i not in cmask)
    return struct.pack("<II", 8 + len(out), flags) + out


def atex_write(levels, f, dims, magic):
    out = struct.pack("<I4sHH", magic, FOURCC[f], dims[0], dims[1])
    for n, data in enumerate(levels[:chain_length(dims)]):
        out += encode_level(data, f, level_dims(dims, n), n, magic)
    return out


class Bits:
    def __init__(self, payload):
        self.words = [w32(payload, i) for i in range(len(payload) // 4)]
        self.pos = 0

    def get(self, n):
        x = 0
        for _ in range(n):
            w = self.words[self.pos // 32] if self.pos // 32 < len(self.words) else 0
            x = x << 1 | ((w >> (31 - self.pos % 32)) & 1)
            self.pos += 1
        return x


def read_pass(bits, blocks, examined, two, apply):
    i = 0
    while True:
        while i < blocks and i in examined:
            i += 1
        if i >= blocks:
            return
        n = 1 if bits.get(1) else 18 if bits.get(1) else 17 - bits.get(4)
        k = bits.get(1)
        if two and k:
            k = 1 + bits.get(1)
        while n and i < blocks:
            if i not in examined:
                if k:
                    apply(i, k)
                n -= 1
            i += 1


def mirror_nibbles(w):
    return sum(((w >> (16 * r + 4 * n)) & 15) << (16 * r + 4 * (3 - n)) for r in range(2) for n in range(4))


def mirror_pairs(w):
    return sum(((w >> (8 * b + 2 * n)) & 3) << (8 * b + 2 * (3 - n)) for b in range(4) for n in range(4))


def rot16(w):
    return ((w >> 16) | (w << 16)) & 0xFFFFFFFF


def decode_level(rec, f, d):
    first, color, words, cw = layout(f)
    blocks = block_count(d)
    out = [bytearray(4 * words) for _ in range(blocks)]
    size, flags = struct.unpack_from("<II", rec, 0)
    payload = rec[8:size]
    amask, cmask = set(), set()
    borders = flags & 16 and d == (256, 256) and f in (DXT2, DXT3)
    if borders:
        for i in range(blocks):
            if is_border(i % 64) or is_border(i // 64):
                amask.add(i)
                cmask.add(i)
    bits = Bits(payload)

    def mark1(i, k):
        out[i][0:8] = struct.pack("<II", 0xFFFFFFFE, 0xFFFFFFFF)
        amask.add(i)
        cmask.add(i)
    if flags & 1 and f == DXT1:
        read_pass(bits, blocks, set(cmask), False, mark1)
    four = f in (DXT2, DXT3)
    if (flags & 2 and four) or (flags & 4 and f in (DXT4, DXT5, DXTA, DXTL)):
        common = bits.get(4 if four else 8)
        half = struct.pack("<II", common * 0x11111111, common * 0x11111111) if four else \
            bytes([common, common]) + bytes(6)

        def mark2(i, k):
            out[i][0:8] = bytes(8) if k == 1 else half
            amask.add(i)
        read_pass(bits, blocks, set(amask), True, mark2)
    if flags & 8 and color:
        half = solid_half(bits.get(24), f)

        def mark8(i, k):
            out[i][4 * cw:4 * cw + 8] = half
            cmask.add(i)
        read_pass(bits, blocks, set(cmask), False, mark8)
    word = (bits.pos + 31) // 32
    nwords = len(payload) // 4

    def nxt():
        nonlocal word
        x = w32(payload, word) if word < nwords else 0
        word += 1
        return struct.pack("<I", x)
    if first:
        for i in range(blocks):
            if i not in amask:
                out[i][0:8] = nxt() + nxt()
    if color:
        for h in range(2):
            for i in range(blocks):
                if i not in cmask:
                    out[i][4 * (cw + h):4 * (cw + h) + 4] = nxt()
    if borders:
        for row in range(64):
            for col in range(64):
                bx, by = is_border(col), is_border(row)
                if not (bx or by):
                    continue
                s = out[(row ^ 3 if by else row) * 64 + (col ^ 3 if bx else col)]
                a0, a1, ends, idx = (w32(s, k) for k in range(4))
                if bx:
                    a0, a1, idx = mirror_nibbles(a0), mirror_nibbles(a1), mirror_pairs(idx)
                if by:
                    a0, a1 = rot16(a1), rot16(a0)
                    idx = int.from_bytes(idx.to_bytes(4, "little"), "big")
                out[row * 64 + col][:] = struct.pack("<IIII", a0, a1, ends, idx)
    return b"".join(bytes(b) for b in out)


def atex_read(data):
    magic, fcc, wd, ht = struct.unpack_from("<I4sHH", data, 0)
    f = [k for k, x in FOURCC.items() if x == fcc][0]
    levels, at, n = [], 12, 0
    while n < chain_length((wd, ht)) and len(data) - at >= 8:
        size = w32(data[at:at + 4], 0)
        levels.append(decode_level(data[at:at + size], f, level_dims((wd, ht), n)))
        at += size
        n += 1
    return f, (wd, ht), levels


# ---------------------------------------------------------------- fixtures
class Lcg:
    def __init__(self, seed):
        self.x = seed

    def byte(self):
        self.x = (self.x * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.x >> 24


COLORS = (0x3366CC, 0xF0E0D0)


def gen_level(rng, f, d):
    first, color, words, cw = layout(f)
    out = b""
    for _ in range(block_count(d)):
        blk = b""
        if first:
            c = rng.byte() % 8
            c = c if c < 5 else 1
            if f in (DXT2, DXT3):
                n = rng.byte() % 16
                blk += bytes(rng.byte() for _ in range(8)) if c == 4 else \
                    [bytes(8), b"\x99" * 8, bytes([n * 17]) * 8, b"\xF0" * 8][c]
            else:
                a, b_, k = rng.byte(), rng.byte(), rng.byte() % 8
                blk += bytes(rng.byte() for _ in range(8)) if c == 4 else \
                    [bytes([0, a]) + bytes(6), bytes([200, b_]) + bytes(6),
                     bytes([a, b_]) + (k * 0x249249249249).to_bytes(6, "little"), b"\xF0" * 8][c]
        if color:
            c = rng.byte() % 8
            c = c if c < 6 else 0
            x, y, k = rng.byte() | rng.byte() << 8, rng.byte() | rng.byte() << 8, rng.byte() % 4
            if c < 2:
                blk += solid_half(COLORS[c], f)
            elif c == 2:
                blk += struct.pack("<HHI", x | 0x8000, y & 0x7FFF, k * 0x55555555)
            elif c == 3:
                blk += struct.pack("<HHI", min(x, y), max(x, y), 0xFFFFFFFF)
            else:
                blk += bytes(rng.byte() for _ in range(8))
        out += blk
    return out


def fnv64(data):
    h = 0xCBF29CE484222325
    for b in data:
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


# (format, dims, levels, magic, seed); seed 0: the pass-8 colour that does not rebuild.
CASES = [(f, (32, 24), 3, ATEX, 100 + f) for f in range(DXT1, DXTN + 1)] + \
    [(f, (8, 8), 4, ATEX, 200 + f) for f in range(DXT1, DXTN + 1)] + \
    [(DXT1, (1, 1), 1, ATEX, 7), (DXT1, (2, 2), 2, ATEX, 8), (DXT5, (4, 4), 1, ATEX, 9), (DXTA, (64, 4), 7, ATEX, 10),
     (DXT3, (256, 256), 2, ATTX, 11), (DXT2, (256, 256), 1, ATTX, 12), (DXT1, (16, 16), 1, ATEX, 0)]


def unrebuildable():
    """Four-colour ends whose index-2 colour no solid block shows."""
    for c0 in range(0x8000, 0x10000, 97):
        half = struct.pack("<HHI", c0, 0x0841, 0xAAAAAAAA)
        col = uniform_color(half)
        if col is not None and uniform_color(solid_half(col, DXT1)) != col:
            return half
    raise RuntimeError


def case_levels(f, dims, levels, seed):
    if seed == 0:
        odd = unrebuildable()
        return [odd * 12 + solid_half(COLORS[0], f) * 4]
    rng = Lcg(seed)
    return [gen_level(rng, f, level_dims(dims, n)) for n in range(levels)]


def main():
    body = "// Generated by gen_atex.py; do not edit.\n"
    body += "struct AtexCase {\n  uint32_t format, dims[2], levels, magic, seed;\n  const uint8_t* file;\n" \
            "  uint32_t fileBytes;\n  uint64_t decodedDigest;\n};\n"
    rows = []
    for i, (f, dims, levels, magic, seed) in enumerate(CASES):
        data = case_levels(f, dims, levels, seed)
        file = atex_write(data, f, dims, magic)
        rf, rd, back = atex_read(file)
        assert rf == f and rd == dims and len(back) == len(data)
        body += "static const uint8_t kAtexFile%d[] = {%s};\n" % (i, ",".join(str(b) for b in file))
        rows.append("  {%d, {%d, %d}, %d, 0x%X, %d, kAtexFile%d, %d, 0x%XULL},\n" % (
            f, dims[0], dims[1], levels, magic, seed, i, len(file), fnv64(b"".join(back))))
    body += "static const AtexCase kAtexCases[] = {\n" + "".join(rows) + "};\n"
    odd = unrebuildable()
    body += "// Four-colour DXT1 ends and indices whose colour no solid block shows.\n"
    body += "static const uint8_t kAtexUnrebuildable[8] = {%s};\n" % ",".join(str(b) for b in odd)
    body += "static const uint32_t kAtexColors[2] = {0x%06X, 0x%06X};\n" % COLORS
    with open(os.path.join(v.HERE, "img_atex.inc"), "w") as out:
        out.write(body)
    seeds = os.path.join(v.HERE, "imgatex_fuzz")
    os.makedirs(seeds, exist_ok=True)
    for i, (f, dims, levels, magic, seed) in enumerate(CASES):
        if dims[0] * dims[1] <= 64 * 64:
            with open(os.path.join(seeds, "case%02d.atex" % i), "wb") as out:
                out.write(atex_write(case_levels(f, dims, levels, seed), f, dims, magic))


if __name__ == "__main__":
    main()
