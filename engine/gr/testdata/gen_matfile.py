#!/usr/bin/python3
"""Material file fixtures and expected conversions, standard library only.

Writes the fuzz seeds (grmatfile_fuzz/*.amat here, and the same files for the
stage program compiler's fuzz target in dx9/stage/testdata/dxstage_fuzz) and
gr_matfile.inc beside this script: the layer flag conversion of random file flag words, the operation
map and the sort order of every class, each worked out here from the rules
as stated, bit by bit, without the client's tables:

    /usr/bin/python3 engine/gr/testdata/gen_matfile.py
"""
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = [os.path.join(HERE, "grmatfile_fuzz"), os.path.join(HERE, "..", "dx9", "stage", "testdata", "dxstage_fuzz")]
rnd = random.Random(105)

# File bit -> layer bit; anything else is dropped.
MOVES = {0x1: 0x1, 0x2: 0x2, 0x200000: 0x4}
for i, bit in enumerate(range(2, 15)):  # 0x4 .. 0x4000 move up one place
    MOVES[1 << bit] = 1 << (bit + 1)
MOVES.update({0x10000: 0x20000, 0x20000: 0x40000, 0x100000: 0x200000})


def layer_flags(word):
    f = 0
    for src, dst in MOVES.items():
        if word & src:
            f |= dst
    ops = [b for b in (0x1, 0x2, 0x4) if f & b]
    if len(ops) > 1:
        f &= ~0x7
    if f & 0x8 and f & 0x20:
        f &= ~0x28
    if f & 0x10 and f & 0x40:
        f &= ~0x50
    if not f & 0x7:
        f &= ~0x7F
    elif not f & 0x78:
        f &= ~0x7
    return f


def layer_op(code):
    table = {6: 7, 7: 8, 8: 9, 9: 10, 10: 11, 11: 12, 12: 13, 13: 14, 14: 15, 15: 6}
    if code <= 5:
        return code
    return table.get(code, 0)


SORT = [1, 2, 3, 4, 7, 5, 6, 10, 11, 15, 16, 9]


def chunk(tag, data):
    return tag + struct.pack("<I", len(data)) + data


def grmt(tex_range=2, tex_count=2, xf_range=1, sort_class=1, flags=0, types=0, masks=(3, 3, 3, 3)):
    return chunk(b"GRMT", struct.pack("<BBBBHH4I", tex_range, tex_count, xf_range, sort_class, flags, types, *masks))


def grsn(ops, tex, xf, flags, values):
    n = len(ops)
    head = 24
    # Offsets count from their own field (data bytes 4, 8, 12, 16, 20).
    offs = [head + 4 * n * k - (4 + 4 * k) for k in range(5)]
    data = struct.pack("<I5i", n, *offs)
    for arr in (ops, tex, xf, flags, values):
        data += struct.pack("<%di" % n, *arr)
    return chunk(b"GRSN", data)


def amat(*chunks, version=4):
    return b"AMAT" + struct.pack("<I", version) + b"".join(chunks)


def seeds():
    out = {
        "empty.amat": amat(),
        "header_only.amat": amat(grmt()),
        "one_layer.amat": amat(grmt(), grsn([0], [0], [-1], [0], [0])),
        "two_layers.amat": amat(grmt(), grsn([0, 3], [0, 1], [-1, 0], [0, 0x401], [0, 5])),
        "new_pass.amat": amat(grmt(flags=0x80), grsn([0, 3, 4], [0, 1, -1], [-1, -1, -1], [0, 0x1, 0x100001],
                                                    [1, 2, 3])),
        "with_dx9s.amat": amat(grmt(), chunk(b"DX9S", bytes(32)), grsn([0], [0], [-1], [0], [0])),
        "bad_version.amat": amat(grmt(), version=3),
    }
    for i in range(6):
        n = rnd.randint(1, 8)
        out["random%d.amat" % i] = amat(grmt(sort_class=rnd.randint(0, 13), flags=rnd.getrandbits(9)), grsn(
            [rnd.randint(0, 17) for _ in range(n)], [rnd.randint(-4, 3) for _ in range(n)],
            [rnd.choice([-1, 0, 1]) for _ in range(n)], [rnd.getrandbits(24) for _ in range(n)],
            [rnd.randint(0, 9) for _ in range(n)]))
    return out


def main():
    files = seeds()
    for folder in SEEDS:
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
    words = [0, 0xFFFFFFFF, 0x200000, 0x100000, 0x1 | 0x4 | 0x10, 0x2 | 0x8, 0x1 | 0x2]
    words += [rnd.getrandbits(32) for _ in range(40)]
    words += [rnd.getrandbits(24) & 0x13F7FF for _ in range(40)]
    lines = ["// Written by gen_matfile.py; do not edit.",
             "struct MatFlagCase { uint32_t word, flags; };",
             "const MatFlagCase kMatFlagCases[] = {"]
    lines += ["    {0x%08X, 0x%08X}," % (w, layer_flags(w)) for w in words]
    lines += ["};", "const uint32_t kMatOps[20] = {%s};" % ", ".join(str(layer_op(c)) for c in range(20)),
              "const uint32_t kMatSortOrders[14] = {%s};" % ", ".join(str(SORT[c] if c < 12 else 2)
                                                                     for c in range(14)), ""]
    with open(os.path.join(HERE, "gr_matfile.inc"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
