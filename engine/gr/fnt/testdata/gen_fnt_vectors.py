#!/usr/bin/python3
"""Writes the glyph and text vectors of the font tests.

Glyphs come from FreeType (through Pillow) rendering DejaVu fonts (Debian
fonts-dejavu-core), quantised to the coverage table and written as range
files by an encoder of this script's own. Histograms, modes and percentiles
come from numpy; colour ramps and effect converter output are computed here
from their definitions.

Also writes the built-in range of the default font (fntdefault.inc in the
folder above): DejaVu Sans at 17 pixels, '!' to '~', for a cell of 21 rows
and glyphs at most 18 pixels wide.

The text vectors (fnt_text_vectors.inc) lay strings out with fonts over
those ranges, measure them and rasterise them into glyph pages, all from
the definitions of the layout, the bands and the ramps.

Run: /usr/bin/python3 gen_fnt_vectors.py   (writes fnt_vectors.inc,
fnt_text_vectors.inc and the
fuzz seeds in fnt_fuzz/ and fntfont_fuzz/ beside this script, and ../fntdefault.inc)
"""
import os
import random

import numpy as np
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = '/usr/share/fonts/truetype/dejavu/'
COVERAGE = [0, 102, 121, 141, 151, 165, 175, 189, 198, 206, 214, 222, 231, 239, 247, 255]
FIRST, LAST = 0x21, 0x7E

# (name, font file, pixel size, anti-aliased)
RANGES = [
    ('sans_11', 'DejaVuSans.ttf', 11, True),
    ('serif_bold_19', 'DejaVuSerif-Bold.ttf', 19, True),
    ('sans_mono_15_bilevel', 'DejaVuSansMono.ttf', 15, False),
]


def render(font, ch, antialiased):
    left, top, right, bottom = font.getbbox(ch)
    w, h = right - left, bottom - top
    if w <= 0 or h <= 0:
        return 0, np.zeros((1, 1), dtype=np.uint8)
    img = Image.new('L', (w, h), 0)
    draw = ImageDraw.Draw(img)
    draw.fontmode = 'L' if antialiased else '1'
    draw.text((-left, -top), ch, font=font, fill=255)
    a = np.array(img, dtype=np.int32)
    table = np.array(COVERAGE)
    q = table[np.abs(a[:, :, None] - table[None, None, :]).argmin(axis=2)]
    assert 0 <= top <= 127 and w <= 128 and h <= 128
    return top, q.astype(np.uint8)


class Nibbles:
    def __init__(self):
        self.n = []

    def small(self, v):
        assert 0 <= v <= 127
        if v < 8:
            self.n.append(v)
        else:
            self.n += [8 + v % 8, v // 8]

    def run(self, length):
        assert length >= 1
        if length <= 15:
            self.n.append(length - 1)
            return
        self.n.append(15)
        rest = length - 16
        while rest >= 15:
            self.n.append(15)
            rest -= 15
        self.n.append(rest)

    def bytes(self):
        n = self.n + [0] * (len(self.n) % 2)
        return bytes(n[i] | (n[i + 1] << 4) for i in range(0, len(n), 2))


def runs(pixels):
    out = []
    for p in pixels:
        if out and out[-1][0] == p:
            out[-1][1] += 1
        else:
            out.append([p, 1])
    return out


def encode(top, q):
    h, w = q.shape
    e = Nibbles()
    e.small(top)
    e.small(w - 1)
    e.small(h - 1)
    flat = [int(v) for v in q.reshape(-1)]
    if set(flat) <= {0, 255}:
        kind = 0 if flat[0] == 0 else 15
        e.n.append(kind)
        for _, length in runs(flat):
            e.run(length)
    else:
        e.n.append(1)
        for value, length in runs(flat):
            i = COVERAGE.index(value)
            if i in (0, 15):
                e.n.append(i)
                e.run(length)
            else:
                e.n += [i] * length
    return e.bytes()


def c_bytes(data, per_line=24):
    lines = []
    for i in range(0, len(data), per_line):
        lines.append('    ' + ', '.join(str(b) for b in data[i:i + per_line]) + ',')
    return '\n'.join(lines)


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def pack(fmt, a, r, g, b):
    if fmt == 0:  # ARGB 8888
        return (a << 24) | (r << 16) | (g << 8) | b
    # The image library narrows 8-bit channels to 4 bits as (v - v / 16 + 8) / 16.
    n = lambda v: (v - (v >> 4) + 8) >> 4
    return (n(a) << 12) | (n(r) << 8) | (n(g) << 4) | n(b)


def ramp(fmt, argb, levels):
    A, R, G, B = (argb >> 24) & 255, (argb >> 16) & 255, (argb >> 8) & 255, argb & 255
    L0, L1, L2, L3 = levels
    m = min(L1, L2)
    low = [c * m // L2 for c in (R, G, B)]
    high = [min(255, (max(G, B) + 5 * R) // 3), min(255, (max(R, B) + 5 * G) // 3),
            min(255, (max(R, G) + 5 * B) // 3)]
    col = [R, G, B]

    def alpha(j):
        if j <= L0:
            return 0
        if j < L1:
            return tdiv(A * (j - L0), L1 - L0)
        return A

    def colour(j):
        if j <= L1:
            return low
        if j <= L2:
            return [lo + tdiv((c - lo) * (j - L1), L2 - L1) for lo, c in zip(low, col)]
        if j < L3:
            return [c + tdiv((hi - c) * (j - L2), L3 - L2) for c, hi in zip(col, high)]
        return high

    out = [pack(fmt, alpha(j), *colour(j)) for j in range(256)]
    for s in range(16):
        a_s = alpha(16 * s)
        for j in range(256):
            aj = alpha(j)
            c = 255 - (255 - a_s) * (255 - aj) // 255
            ch = colour(j) if c == 0 else [v * aj // c for v in colour(j)]
            out.append(pack(fmt, c, *ch))
    assert out[256:512] == out[:256]
    return out


def convert(effects, bpp, cov, ramp_entries):
    h, w = cov.shape
    mask = {1: 0xFF, 2: 0xFFFF, 4: 0xFFFFFFFF}[bpp]
    normal = lambda v: ramp_entries[v] & mask
    shadow = lambda s, v: ramp_entries[256 + 256 * s + v] & mask

    def window(x, y, r):
        return int(cov[max(0, y - r):y + r + 1, max(0, x - r):x + r + 1].sum())

    out = []
    for y in range(h):
        for x in range(w):
            v = int(cov[y, x])
            if effects == 0:
                p = normal(v)
            elif effects == 1:
                left = int(cov[y, x - 1]) if x > 0 else 0
                p = normal(left if left != 0 and left >= v else v)
            elif effects == 4:
                p = normal(255 - v)
            elif effects == 8:
                s = window(x, y, 1)
                p = shadow(15, v) if s >= 512 else shadow(s // 32, v) if s >= 2 else normal(v)
            elif effects in (0x10, 0x20):
                if effects == 0x10:
                    b = int(cov[y - 1, x - 1]) if x > 0 and y > 0 else 0
                else:
                    b = int(cov[y + 1, x + 1]) if x + 1 < w and y + 1 < h else 0
                p = shadow(b // 16, v) if b else normal(v)
            elif effects == 0x40:
                s = window(x, y, 2)
                p = shadow(15, v) if s // 12 >= 256 else shadow(s // 192, v) if s // 12 >= 1 else normal(v)
            out.append(p)
    return out


CONVERTERS = [(1, 0), (2, 0), (4, 0), (2, 1), (1, 4), (2, 4), (4, 4), (2, 8),
              (1, 0x10), (2, 0x10), (4, 0x10), (2, 0x20), (2, 0x40)]

# ---- Text: fonts, layout, bands and pages, from their definitions ----

def is_letter(c):
    return 65 <= c <= 90 or 97 <= c <= 122 or 192 <= c <= 383


def walk_percentile(hist, first, last, pct):
    total = int(hist[first:last + 1].sum())
    if total == 0:
        return first
    target = pct * total // 100
    for v in range(first, last + 1):
        if hist[v] > target:
            return v
        target -= int(hist[v])
    return last


class TextFont:
    """A font over one range of glyphs (top, coverage) from FIRST up."""

    def __init__(self, glyphs, height, automatic):
        self.height = height
        self.max_width = max(q.shape[1] for _, q in glyphs)
        self.glyphs = {FIRST + k: g for k, g in enumerate(glyphs)}
        L = [0, 255, 255, 255]
        if automatic:
            hist = np.bincount(np.concatenate([q.reshape(-1) for _, q in glyphs]), minlength=256)
            L = [0, 0, 255, 0]
            median = walk_percentile(hist, 1, 254, 50)
            part = hist[median:255]
            L[2] = min(L[2], median + int(np.argmax(part)))
            lo = L[2] - 1 if L[2] > 1 else L[2]
            hi = L[2] + 1 if L[2] < 255 else L[2]
            L[1] = max(L[1], walk_percentile(hist, 1, lo, 90))
            L[3] = max(L[3], walk_percentile(hist, hi, 255, 95))
        self.threshold = (L[1] + L[0]) // 2
        L[1] = max(L[0], L[1])
        L[3] = max(L[2], L[3])
        self.levels = L
        self.spacing = (height + 23) // 24
        self.space = (height + 3) // 4
        self.profiles = {c: self.profile(c) for c in self.glyphs}

    def profile(self, c):
        top, q = self.glyphs[c]
        h, w = q.shape
        if not is_letter(c):
            return (True, [0] * 4, [w] * 4, False)
        cols = [[] for _ in range(4)]
        for r in range(h):
            quarter = min(3, 4 * (top + r) // self.height)
            cols[quarter] += [x for x in range(w) if q[r, x] >= self.threshold]
        left = [min(c_) if c_ else 0xFFFFFFFF for c_ in cols]
        width = [max(c_) - min(c_) + 1 if c_ else 0 for c_ in cols]
        return (True, left, width, True)


class Pen:
    def __init__(self, v):
        self.x = v
        self.edge = [v] * 4

    def place(self, prof, gap, force):
        _, left, width, valid = prof
        if not valid and not force:
            self.x = max(self.x, self.edge[0]) + gap
            return self.x
        x, right = self.x, 0
        for q in range(4):
            if width[q]:
                x = max(x, self.edge[q] - left[q] if left[q] <= self.edge[q] else self.edge[q])
                right = max(right, left[q] + width[q])
        x += gap
        right //= 3
        for q in range(4):
            if self.edge[q] >= right:
                x = max(x, self.edge[q] - right)
        self.x = x
        return x

    def advance(self, prof, gap):
        _, left, width, valid = prof
        self.x += gap
        if valid:
            for q in range(4):
                self.edge[q] = max(self.edge[q] + gap, self.x + (left[q] + width[q] if width[q] else 0))
            return max([self.x] + self.edge)
        e = max(self.edge[0] + gap, self.x + width[0])
        self.edge = [e] * 4
        return e

    def blank(self, s):
        r = max([self.x] + self.edge)
        self.x = r + s
        self.edge = [self.x] * 4
        return self.x


def layout(font, text, flags, start=0, pen=0, marked=False):
    """(index, char, origin or None, extent, skipped, marked) per character."""
    S = font.spacing + (1 if flags & 1 else 0)
    p = Pen(pen)
    prev_profiled, d, after_mark = True, 0, marked
    for i in range(start, len(text)):
        c = ord(text[i])
        if flags & 2 and c == ord('_') and not after_mark:
            after_mark = True
            yield i, c, None, d, True, False
            continue
        mark, after_mark = after_mark, False
        if c != 32 and c in font.glyphs:
            prof = font.profiles[c]
            valid = prof[3]
            o = p.place(prof, S if valid and not prev_profiled else 0, prev_profiled)
            d = p.advance(prof, S if valid else (1 if flags & 1 else 0))
            prev_profiled = valid
            yield i, c, o, d, False, mark
        else:
            d = p.blank(font.space)
            prev_profiled = True
            yield i, c, None, d, False, mark


def measure(font, text, flags, limit=0xFFFFFFFF):
    d, n = 0, 0
    for _, _, _, extent, _, _ in layout(font, text, flags):
        if extent > limit:
            break
        d, n = extent, n + 1
    return d, n


def pow2(v, least=4):
    p = least
    while p < v:
        p <<= 1
    return p


def text_pages(font, text, flags, argb):
    """The page images (ARGB 4444) of a string drawn unclipped."""
    W, H = measure(font, text, flags)[0], font.height
    x0, y0, x1, y1 = 0, 0, W, H
    bw, bh = pow2(min(x1 - x0 + 2, 256)), pow2(min(y1 - y0 + 1, 256))
    per_page = max(1, 256 // bh)
    bands = (x1 - x0 + 255) // 255
    pages = (bands + per_page - 1) // per_page
    on_last = bands - (pages - 1) * per_page
    if on_last >= 2:
        lw, lh = 256, pow2(on_last * bh)
    else:
        needed = x1 - x0 + 2
        if needed > 256:
            needed = (x1 - x0 + 255) % 255 + 2
        lw, lh = pow2(max(needed, bh)), bh
    while lw.bit_length() - lh.bit_length() > 3:
        lh *= 2
    dims = [(256, 256)] * (pages - 1) + [(lw, lh)]
    images = [np.zeros((h, w), dtype=np.uint16) for w, h in dims]
    entries = ramp(2, argb, font.levels)
    cursor, carry_origin, carry_mark = 0, 0, False
    for i in range(bands):
        start = x0 + i * (bw - 1)
        end = start + bw - 1 if start + bw - 3 < x1 else x1 + 1
        clip0, clip1, restart = start - 1, end, end - 1
        cov = np.zeros((bh, bw), dtype=np.int32)
        d = min(y1, H)
        underline = None
        for idx, c, o, _, skipped, mark in layout(font, text, flags, cursor, carry_origin, carry_mark):
            if o is None:
                continue
            if o >= clip1:
                break
            if o <= restart:
                cursor, carry_origin, carry_mark = idx, o, mark
            if o + font.max_width <= clip0:
                continue
            top, q = font.glyphs[c]
            for r in range(q.shape[0]):
                row = top + r - y0
                if not 0 <= row < min(y1 - y0, bh):
                    continue
                for x in range(q.shape[1]):
                    col = o - clip0 + x
                    if 0 <= col < bw:
                        cov[row, col] = max(cov[row, col], int(q[r, x]))
            if mark and underline is None:
                underline = (o - clip0, o - clip0 + q.shape[1])
        width = min(bw, pow2(x1 - start + 2) if end == x1 + 1 else bw)
        if flags & 0x100:
            cov[d - 1 - y0, 0:width] = 255
        elif underline:
            cov[d - 1 - y0, max(0, underline[0]):min(width, underline[1])] = 255
        if flags & 0x80:
            cov[(d - y0) // 2, 0:width] = 255
        page, py = i // per_page, (i % per_page) * bh
        pw = dims[page][0]
        effects = flags & 0x7D
        if (2, effects) not in CONVERTERS:
            effects = 0
        part = cov[:, 0:min(bw, pw)]
        pixels = np.array(convert(effects, 2, part, entries), dtype=np.uint32).reshape(part.shape)
        images[page][py:py + bh, 0:part.shape[1]] = pixels
    return W, dims, images


# (range, automatic levels, text, flags, colour)
TEXTS = [
    ('sans_11', False, 'Hello, World', 0, 0xFFFFFFFF),
    ('sans_11', False, 'AVAWAY To fly; jig', 1, 0xC0FF8020),
    ('sans_11', True, '_File _Edit __x', 2, 0xFF20C0FF),
    ('sans_11', False, 'Underline and strike', 0x180, 0xFFFFFFFF),
    ('serif_bold_19', True, 'Quick brown fox, 0123', 0, 0xFFE0E0A0),
    ('serif_bold_19', False, 'The quick brown fox jumps over the lazy dog. {[(|)]} @#$%', 0, 0xFF80FF80),
    ('sans_mono_15_bilevel', False, 'mono: ~!@#$%^&*', 0x100, 0xFF000000),
]

# (range, text, flags, width limit): counts and widths of measuring.
MEASURES = [
    ('sans_11', 'A B', 0, 0xFFFFFFFF), ('sans_11', 'A', 0, 0xFFFFFFFF), ('sans_11', 'B', 0, 0xFFFFFFFF),
    ('sans_11', '_File', 2, 0xFFFFFFFF), ('sans_11', 'File', 0, 0xFFFFFFFF), ('sans_11', '__', 2, 0xFFFFFFFF),
    ('sans_11', 'Wide text here', 0, 40), ('sans_11', 'Wide text here', 1, 40), ('sans_11', 'W', 0, 3),
    ('serif_bold_19', 'Tj AV fi ll', 0, 0xFFFFFFFF), ('serif_bold_19', 'Tj AV fi ll', 1, 60),
    ('sans_mono_15_bilevel', 'iiii mmmm', 0, 0xFFFFFFFF),
]


def write_text(glyph_sets):
    out = ['// Written by gen_fnt_vectors.py: do not edit.', '']
    heights = {}
    for name, glyphs in glyph_sets.items():
        heights[name] = max(t + q.shape[0] for t, q in glyphs)
    out.append('static const FntTextFont k_textFonts[] = {')
    for name in glyph_sets:
        fa = TextFont(glyph_sets[name], heights[name], True)
        out.append(f'    {{"{name}", {fa.max_width}, {heights[name]}, {{{", ".join(map(str, fa.levels))}}}}},')
    out.append('};')
    fonts = {}
    for name in glyph_sets:
        for auto in (False, True):
            fonts[(name, auto)] = TextFont(glyph_sets[name], heights[name], auto)
    rows = []
    for k, (name, auto, text, flags, argb) in enumerate(TEXTS):
        W, dims, images = text_pages(fonts[(name, auto)], text, flags, argb)
        assert len(images) == 1
        w, h = dims[0]
        out.append(f'static const uint16_t k_textPage{k}[{w * h}] = {{\n' +
                   c_bytes(images[0].reshape(-1).tolist(), 16) + '\n};')
        rows.append(f'    {{"{name}", {int(auto)}, L"{text}", 0x{flags:X}, 0x{argb:08X}u, {W}, {w}, {h}, '
                    f'k_textPage{k}}},')
    out.append('static const FntTextVector k_texts[] = {')
    out += rows
    out.append('};')
    out.append('static const FntMeasureVector k_measures[] = {')
    for name, text, flags, limit in MEASURES:
        d, n = measure(fonts[(name, False)], text, flags, limit)
        out.append(f'    {{"{name}", L"{text}", 0x{flags:X}, {limit}u, {d}, {n}}},')
    out.append('};')
    with open(os.path.join(HERE, 'fnt_text_vectors.inc'), 'w') as f:
        f.write('\n'.join(out) + '\n')



def write_default():
    font = ImageFont.truetype(FONTS + 'DejaVuSans.ttf', 17)
    glyphs = [render(font, chr(c), True) for c in range(FIRST, LAST + 1)]
    for t, q in glyphs:
        assert t + q.shape[0] <= 21 and q.shape[1] <= 18
    data = b''.join(encode(t, q) for t, q in glyphs)
    with open(os.path.join(HERE, '..', 'fntdefault.inc'), 'w') as f:
        f.write('// Written by testdata/gen_fnt_vectors.py: do not edit.\n')
        f.write(f'static const uint8_t k_fontDefaultRange[{len(data)}] = {{\n{c_bytes(data)}\n}};\n')


def main():
    write_default()
    rng = random.Random(20261212)
    out = ['// Written by gen_fnt_vectors.py: do not edit.', '']
    ranges = []
    glyph_sets = {}
    for name, file, size, aa in RANGES:
        font = ImageFont.truetype(FONTS + file, size)
        glyphs = [render(font, chr(c), aa) for c in range(FIRST, LAST + 1)]
        glyph_sets[name] = glyphs
        data = b''.join(encode(t, q) for t, q in glyphs)
        for folder in ('fnt_fuzz', 'fntfont_fuzz'):
            with open(os.path.join(HERE, folder, name + '.fnr'), 'wb') as f:
                f.write(data)
        expect = bytearray()
        for t, q in glyphs:
            expect += bytes([t, q.shape[1], q.shape[0]]) + q.tobytes()
        hist = np.bincount(np.concatenate([q.reshape(-1) for _, q in glyphs]), minlength=256)
        queries = [(0, 255, 50), (1, 255, 50), (1, 254, 10), (1, 254, 90), (100, 200, 0), (100, 200, 100),
                   (2, 60, 50), (128, 255, 75), (1, 254, 99)]
        stats = []
        for first, last, pct in queries:
            part = hist[first:last + 1]
            mode = first + int(np.argmax(part))
            total = int(part.sum())
            if total == 0:
                percentile = first
            else:
                target = pct * total // 100
                cum = np.cumsum(part)
                i = int(np.searchsorted(cum, target, side='right'))
                percentile = first + min(i, last - first)
            stats.append((first, last, pct, mode, percentile))
        ranges.append(name)
        out.append(f'static const uint8_t k_{name}_data[] = {{\n{c_bytes(data)}\n}};')
        out.append(f'static const uint8_t k_{name}_glyphs[] = {{\n{c_bytes(expect)}\n}};')
        out.append(f'static const uint32_t k_{name}_histogram[256] = {{\n' +
                   c_bytes([int(v) for v in hist], 16) + '\n};')
        out.append(f'static const FntStat k_{name}_stats[] = {{\n' +
                   '\n'.join('    {%d, %d, %d, %d, %d},' % s for s in stats) + '\n};')
        out.append('')
    out.append('static const FntRangeVector k_ranges[] = {')
    for name in ranges:
        out.append(f'    {{"{name}", k_{name}_data, sizeof(k_{name}_data), k_{name}_glyphs, sizeof(k_{name}_glyphs), '
                   f'k_{name}_histogram, k_{name}_stats, sizeof(k_{name}_stats) / sizeof(k_{name}_stats[0])}},')
    out.append('};')
    out.append('')

    # Ramps: random colours and sorted random levels, in ARGB 4444 and 8888.
    ramps = []
    for k in range(4):
        fmt = 0 if k == 3 else 2
        argb = rng.getrandbits(32)
        levels = sorted(rng.sample(range(1, 255), 4))
        ramps.append((fmt, argb, levels, ramp(fmt, argb, levels)))
    for k, (fmt, argb, levels, entries) in enumerate(ramps):
        out.append(f'static const uint32_t k_ramp{k}[4352] = {{\n' + c_bytes(entries, 12) + '\n};')
    out.append('static const FntRampVector k_ramps[] = {')
    for k, (fmt, argb, levels, _) in enumerate(ramps):
        out.append(f'    {{{fmt}, 0x{argb:08X}u, {{{", ".join(map(str, levels))}}}, k_ramp{k}}},')
    out.append('};')
    out.append('')

    # A 16 x 8 band: glyph-like coverage, sparse with bright strokes.
    cov = np.zeros((8, 16), dtype=np.uint8)
    for y in range(8):
        for x in range(16):
            r = rng.random()
            cov[y, x] = 0 if r < 0.45 else 255 if r < 0.7 else rng.choice(COVERAGE[1:15])
    out.append('static const uint8_t k_band[8 * 16] = {\n' + c_bytes(cov.reshape(-1).tolist(), 16) + '\n};')
    out.append('static const FntConvertVector k_converts[] = {')
    for bpp, effects in CONVERTERS:
        entries = ramps[0][3] if bpp == 2 else ramps[3][3]
        ramp_index = 0 if bpp == 2 else 3
        pixels = convert(effects, bpp, cov, entries)
        out.append(f'    {{{bpp}, 0x{effects:X}, {ramp_index}, {{{", ".join(str(p) for p in pixels)}}}}},')
    out.append('};')
    with open(os.path.join(HERE, 'fnt_vectors.inc'), 'w') as f:
        f.write('\n'.join(out) + '\n')
    write_text(glyph_sets)


if __name__ == '__main__':
    main()
