"""The walkable tile maps of the generator's path layouts
(tools/worldgen/chunks/path.py), rasterised here row by row as the client
does: each trapezoid walked down from its top edge in 96-unit steps, a step
marking the tile of its left x and one more per whole 96 units to its right
x, in the row of its distance below the map's top; tiles outside the map
are dropped. Two map rectangles: one holding every layout, one cutting them.

Run: python3 gen_pathtiles.py OUTDIR  (writes OUTDIR/pathtiles.inc)"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', '..', 'tools'))
from worldgen.chunks import path  # noqa: E402

TILE = 96.0
RECTS = [(-200.0, -150.0, 1240.0, 1190.0), (300.0, 100.0, 780.0, 580.0)]


def tiles(layout, rect):
    x0, y0, x1, y1 = rect
    w, h = round((x1 - x0) / TILE), round((y1 - y0) / TILE)
    grid = [[1] * w for _ in range(h)]
    for t in layout.traps:
        if t.ty == t.by:
            continue
        height = t.ty - t.by
        sl, sr = (t.blx - t.tlx) / height, (t.brx - t.trx) / height
        k = 0
        while True:
            c = (y1 - t.ty) + k * TILE
            if c >= y1 - t.by:
                break
            l, r = t.tlx - x0 + k * TILE * sl, t.trx - x0 + k * TILE * sr
            row = math.floor(c / TILE)
            first = math.floor(l / TILE)
            for col in range(first, first + math.floor((r - l) / TILE) + 1):
                if 0 <= row < h and 0 <= col < w:
                    grid[row][col] = 0
            k += 1
    return w, h, [''.join('#' if v else '.' for v in row) for row in grid]


def main(out):
    os.makedirs(out, exist_ok=True)
    lines = ['// Written by gen_pathtiles.py.', 'struct PathTilesCase {', '  const char* layout;',
             '  MathRect    rect;', '  uint32_t    w, h;', '  const char* rows;  // top first, "#" not walkable',
             '};', 'static const PathTilesCase kPathTilesCases[] = {']
    for layout in path.layouts():
        for rect in RECTS:
            w, h, rows = tiles(layout, rect)
            lines.append('    {"%s", {%r, %r, %r, %r}, %d, %d, "%s"},' % (layout.name, *rect, w, h, ''.join(rows)))
    lines.append('};')
    with open(os.path.join(out, 'pathtiles.inc'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main(sys.argv[1])
