#!/usr/bin/env python3
"""Writes form_cases.inc: where a form control lands for a table of anchor
flags and parent sizes, computed independently of the frame code.

Design 400 x 300; the control is at (20, 30), 100 x 50, in top-down design
units. Each row: flags text, parent width, parent height, then the expected
rectangle in the frame system's bottom-up coordinates (x0, y0, x1, y1)."""

import os

DW, DH = 400, 300
X, Y, W, H = 20, 30, 100, 50
FLAGS = ["", "L", "R", "LR", "T", "B", "TB", "LT", "RB", "LRTB", "lrtb", "BR", "TX"]
PARENTS = [(600, 400), (400, 300), (300, 200), (1024, 768), (333, 251)]


def half(v):
    return v // 2  # Python floors, as the form code rounds halves down


def place(flags, pw, ph):
    f = set(flags.upper())
    w = W
    if "L" in f and "R" in f:
        w = max(1, w + pw - DW)
    h = H
    if "T" in f and "B" in f:
        h = max(1, h + ph - DH)
    if "L" in f:
        x = X
    elif "R" in f:
        x = X + W + pw - DW - w
    else:
        x = half(W) + half(pw) + X - half(DW) - half(w)
    if "T" in f:
        y = Y
    elif "B" in f:
        y = Y + H + ph - DH - h
    else:
        y = half(ph) + half(H) + Y - half(DH) - half(h)
    y0 = ph - y - h  # bottom-up
    return x, y0, x + w, y0 + h


def main():
    rows = []
    for flags in FLAGS:
        for pw, ph in PARENTS:
            x0, y0, x1, y1 = place(flags, pw, ph)
            rows.append(f'    {{L"{flags}", {pw}, {ph}, {x0}, {y0}, {x1}, {y1}}},')
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "form_cases.inc"), "w") as out:
        out.write("// Written by gen_form_cases.py.\n")
        out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
