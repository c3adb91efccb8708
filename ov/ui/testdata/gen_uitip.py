#!/usr/bin/env python3
"""Writes uitip_expected.inc: the sizes tooltips measure for texts of
nine-letter words. The tests' font draws a letter half the 14-unit line
height wide and a space a quarter (8 and 4 of its 16 pixels: the width
limit is rounded to its pixels), and marked-up text leaves 2 units between
lines; a line takes as many words as fit the width limit (200 with style
0x1000, 600 with 0x2000, else 400; the available width when smaller).

Run: python3 gen_uitip.py > uitip_expected.inc
"""
import math
import sys

LINE, GAP, WORD = 14, 2, 9
FONT, LETTER, SPACE = 16, 8, 4  # the font's height and widths, in its pixels


def measure(styles, words, available):
    limit = 200 if styles & 0x1000 else 600 if styles & 0x2000 else 400
    limit = min(limit, available)
    pixels = int((FONT * limit + LINE / 2) / LINE)
    per_line = max(1, (pixels + SPACE) // (WORD * LETTER + SPACE))
    per_line = min(per_line, words)
    width = (per_line * WORD * LETTER + (per_line - 1) * SPACE) * LINE / FONT
    lines = math.ceil(words / per_line)
    return width, lines * LINE + (lines - 1) * GAP


out = sys.stdout
out.write('// Written by gen_uitip.py: {styles, words, available width, width, height}.\n')
out.write('#define UI_TIP_MEASURES \\\n')
for styles in (0, 0x1000, 0x2000, 0x3000):
    for words in (1, 5, 6, 40):
        for available in (1000, 150):
            w, h = measure(styles, words, available)
            out.write('  {0x%x, %d, %d, %g, %d}, \\\n' % (styles, words, available, w, h))
out.write('\n')
