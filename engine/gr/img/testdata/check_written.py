#!/usr/bin/python3
"""Reads the files that the writers' test left with Pillow and compares
their texels with what our readers gave (each channel to the bits the file
keeps, block texels within a difference of 1: DXT decoders round
differently). Every DCX page is compared; of other files level 0.

    check_written.py FOLDER   (FOLDER/written.txt lists the files)
"""
import os
import sys

from PIL import Image


def main():
    folder = sys.argv[1]
    failures = 0
    lines = open(os.path.join(folder, "written.txt")).read().split("\n")
    checked = 0
    for line in filter(None, lines):
        name, w, h, levels, bits, slack = line.split()
        w, h, levels, bits, slack = int(w), int(h), int(levels), int(bits), int(slack)
        raw = open(os.path.join(folder, name + ".argb"), "rb").read()
        img = Image.open(os.path.join(folder, name))
        pages = levels if name.endswith(".dcx") else 1
        at = 0
        for page in range(pages):
            lw, lh = max(1, w >> page), max(1, h >> page)
            if pages > 1:
                img.seek(page)
            got = list(img.convert("RGBA").getdata())
            if img.size != (lw, lh):
                print("%s page %d: %s, expected %dx%d" % (name, page, img.size, lw, lh))
                failures += 1
                break
            shift = 8 - bits
            for i, (r, g, b, a) in enumerate(got):
                want = raw[at + 4 * i:at + 4 * i + 4]
                mine = (want[2], want[1], want[0], want[3])
                if any(abs((x >> shift) - (y >> shift)) > slack for x, y in zip((r, g, b, a), mine)):
                    print("%s page %d texel %d: Pillow %s, ours %s" % (name, page, i, (r, g, b, a), mine))
                    failures += 1
                    break
            at += 4 * lw * lh
        checked += 1
    print("%d files checked" % checked)
    if failures or not checked:
        sys.exit(1)


main()
