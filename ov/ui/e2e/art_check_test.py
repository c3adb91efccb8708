#!/usr/bin/python3
"""The end-to-end runs' art check (e2e.check_art_corners) on screens drawn
here from the data set's pictures: a texture drawn as it is passes; drawn
flipped, turned, shifted by a few pixels, cut from the wrong cell or a few
texels into the next, it fails. (A whole picture's texture coordinates a few
texels off, wrapping round, stay within the leeway the fit gives a grid's
corners; the cells show that fault.) Each screen is the pregame's clear
colour with the picture drawn (nearest texel) over a quad at a scale of the
UI's, its body's box found by its colour as the runs find it.

Exit code 0 when every case comes out as expected, 1 otherwise.
"""
import os
import sys

import numpy
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import e2e  # noqa: E402
import gen_uidata  # noqa: E402  (e2e puts its folder on the path)

CLEAR = (0x11, 0x15, 0x23)


def draw(texture, quad, size=(400, 300)):
    """The texture (rows from the top) drawn over the quad (x0, y0, x1, y1)
    on the clear colour, sampling the nearest texel of each pixel's middle."""
    screen = numpy.zeros((size[1], size[0], 3), dtype=numpy.uint8)
    screen[:, :] = CLEAR
    th, tw = texture.shape[:2]
    x0, y0, x1, y1 = quad
    for y in range(max(0, int(y0)), min(size[1], int(numpy.ceil(y1)))):
        cy = y + 0.5
        if not y0 <= cy < y1:
            continue
        v = min(th - 1, int((cy - y0) / (y1 - y0) * th))
        for x in range(max(0, int(x0)), min(size[0], int(numpy.ceil(x1)))):
            cx = x + 0.5
            if x0 <= cx < x1:
                screen[y, x] = texture[v, min(tw - 1, int((cx - x0) / (x1 - x0) * tw))]
    return Image.fromarray(screen, "RGB")


def cell_of(art, cell):
    return numpy.asarray(e2e.art_picture(art, cell), dtype=numpy.uint8)


def main():
    outcomes = []

    def case(name, picture, art, cell, expect):
        results = []
        box = e2e.art_box(picture, art)
        if box is None:
            ok = False
            detail = "the art is not found by its colour"
        else:
            e2e.check_art_corners(lambda what, ok_, detail_="": results.append((ok_, detail_)), picture, art, box,
                                  name, cell)
            ok, detail = results[0]
        right = ok == expect
        outcomes.append(right)
        print("%s %s: the check %s (%s)" % ("ok    " if right else "WRONG ", name, "passes" if ok else "fails",
                                           detail))

    # The dialog body (a grid of nine: its corners at the screen's scale)
    # and a title button's cell, at the scales the runs see.
    dialog = cell_of(e2e.DIALOG_ART, None)
    title = cell_of(e2e.TITLE_ART, 2)
    for scale in (0.88, 1.0):
        quad = (60.3, 40.6, 60.3 + 128 * scale, 40.6 + 128 * scale)
        case("dialog at %.2f" % scale, draw(dialog, quad), e2e.DIALOG_ART, None, True)
        case("dialog flipped vertically at %.2f" % scale, draw(dialog[::-1], quad), e2e.DIALOG_ART, None, False)
        case("dialog flipped horizontally at %.2f" % scale, draw(dialog[:, ::-1], quad), e2e.DIALOG_ART, None,
             False)
        case("dialog turned at %.2f" % scale, draw(dialog[::-1, ::-1], quad), e2e.DIALOG_ART, None, False)
        cell_quad = (300.2, 20.4, 300.2 + 21 * scale, 20.4 + 21 * scale)
        case("title cell 2 at %.2f" % scale, draw(title, cell_quad), e2e.TITLE_ART, 2, True)
        case("title cell 0 for 2 at %.2f" % scale, draw(cell_of(e2e.TITLE_ART, 0), cell_quad), e2e.TITLE_ART, 2,
             False)
        case("title cell 2 flipped at %.2f" % scale, draw(title[::-1], cell_quad), e2e.TITLE_ART, 2, False)
        # The cell's rectangle three texels into the next cell.
        sheet = numpy.asarray(e2e.art_picture(e2e.TITLE_ART), dtype=numpy.uint8)
        case("title cell 2 cut 3 texels right at %.2f" % scale, draw(sheet[0:21, 45:66], cell_quad), e2e.TITLE_ART,
             2, False)
    # Drawn a few pixels away from where its body's box says: the body
    # found in one picture, the corners looked for in a shifted one.
    picture = draw(dialog, (60.3, 40.6, 172.9, 153.2))
    box = e2e.art_box(picture, e2e.DIALOG_ART)
    moved = Image.new("RGB", picture.size, CLEAR)
    moved.paste(picture, (4, 3))
    results = []
    e2e.check_art_corners(lambda what, ok_, detail_="": results.append((ok_, detail_)), moved, e2e.DIALOG_ART,
                          box, "dialog moved 4, 3")
    outcomes.append(not results[0][0])
    print("%s dialog moved 4, 3 pixels: the check %s (%s)" % ("ok    " if not results[0][0] else "WRONG ",
                                                               "passes" if results[0][0] else "fails", results[0][1]))
    assert gen_uidata.frame_width(128, 128) == 2
    print("%d cases, %d wrong" % (len(outcomes), outcomes.count(False)))
    return 0 if all(outcomes) else 1


if __name__ == "__main__":
    sys.exit(main())
