#!/usr/bin/python3
"""Writes the range files of the font the frame and UI tests draw with.

Every glyph is a solid block, 16 rows high (the font's cell), so that the
real layout gives widths a test can compute: in a font of height 16 the
spacing is 1 pixel and a blank 4, a letter's block is 7 wide and a letter
advances 8 (block and spacing), any other character below U+1100 is an
8-wide block and advances 8, a wide one (U+1100 and up) 16. So at a text
height h: a character h/2, a wide one h, a space or a character the font
lacks (control characters) h/4, and a letter straight after a character
that is not a letter h/16 more.

The characters come in ranges (RANGES), each a file of its own, so that a
font loads only the blocks a text uses.

Run: gen_test_font.py OUT_DIR   (writes testfont_XXXX.fnr, XXXX the range's
first character in hex)
"""
import os
import sys

HEIGHT = 16
RANGES = [(0x21, 0xFF), (0x100, 0x10FF), (0x1100, 0x1FFF)] + [(b, b + 0xFFF) for b in range(0x2000, 0x10000, 0x1000)]


def is_letter(c):
    return 65 <= c <= 90 or 97 <= c <= 122 or 192 <= c <= 383


def width_of(c):
    if c >= 0x1100:
        return 16
    return 7 if is_letter(c) else 8


SPACING = (HEIGHT + 23) // 24
SPACE = (HEIGHT + 3) // 4


def measure(units, limit):
    """Characters of the string (UTF-16 units) that fit in limit pixels of
    the font, and their width in pixels: the layout pen's walk over these
    glyphs (letters placed by their ink, the rest by their box)."""
    x, edge, prev_profiled = 0, 0, True
    width = count = 0
    for c in units:
        if c == 0:
            break
        if c <= 0x20:
            x = max(x, edge) + SPACE
            edge = x
            prev_profiled = True
        elif is_letter(c):
            # Placed against the ink so far, with the spacing before it when
            # the previous glyph was not placed by its ink, and after it.
            x = max(x, edge) + (0 if prev_profiled else SPACING) + SPACING
            edge = max(edge + SPACING, x + width_of(c))
            prev_profiled = True
        else:
            x = max(x, edge)
            edge = max(edge, x + width_of(c))
            prev_profiled = False
        if edge > limit:
            break
        width, count = edge, count + 1
    return count, width


def small(v):
    assert 0 <= v <= 127
    return [v] if v < 8 else [8 + v % 8, v // 8]


def run(length):
    if length <= 15:
        return [length - 1]
    n, rest = [15], length - 16
    while rest >= 15:
        n.append(15)
        rest -= 15
    return n + [rest]


def solid(w):
    """A glyph record: top 0, w x HEIGHT pixels all of full coverage (a
    bilevel record starting with ink, one run)."""
    n = small(0) + small(w - 1) + small(HEIGHT - 1) + [15] + run(w * HEIGHT)
    n += [0] * (len(n) % 2)
    return bytes(n[i] | (n[i + 1] << 4) for i in range(0, len(n), 2))


def write(path, first, last):
    records = {w: solid(w) for w in (7, 8, 16)}
    with open(path + '.tmp', 'wb') as f:
        f.write(b''.join(records[width_of(c)] for c in range(first, last + 1)))
    os.replace(path + '.tmp', path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for first, last in RANGES:
        write(os.path.join(out, 'testfont_%04X.fnr' % first), first, last)


if __name__ == '__main__':
    main()
