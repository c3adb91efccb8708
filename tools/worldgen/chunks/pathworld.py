"""Test maps for the walking tests of the character and the agents: expanded
client maps (header, parameters, an expanded path chunk) on a rectangle of
4 x 4 terrain chunks, whose ground is one path map built from rectangles
(chunks/path.py), with circular obstacles in its grid. Not named worlds:
only these tests open them.

  open      the whole rectangle walkable, no obstacle
  wall      the rectangle but a wall block WALL
  post300   open, an obstacle of radius 50 at (300, 0)
  post600   open, an obstacle of radius 40 at (600, 0)
  post300b  open, an obstacle of radius 60 at (300, 300)

pathworld.inc gives the map names, the wall and the exact shortest ways
(chunks/pathsearch.py's oracle) of the walks around its corner.

Run from tools/: python3 -m worldgen.chunks.pathworld OUTDIR"""
import os
import struct
import sys

from .. import mapfile, strhash
from . import header, params
from . import path as pathdata
from . import pathsearch

FILE_ID = 690001
GUID = (0x78780001, 0x78780002, 0x78780003, 0x78780004)
RECT = params.centred_rect(4, 4)
X0, Y0, X1, Y1 = (float(v) for v in RECT)
# The wall block (x0, y0, x1, y1): far thicker than the location's 50-unit
# tolerance, its left corners nearer the walks below than its right ones.
WALL = (-100.0, 80.0, 400.0, 300.0)
# Walks around the wall: (start, goal).
WALKS = (((50.0, 20.0), (50.0, 400.0)), ((350.0, 20.0), (350.0, 400.0)))


def wall_rects():
    wx0, wy0, wx1, wy1 = WALL
    return [(X0, Y0, X1, wy0), (X0, wy1, X1, Y1), (X0, wy0, wx0, wy1), (wx1, wy0, X1, wy1)]


def _grid(placements):
    columns, rows, cells = pathdata.obstacle_cells(RECT, placements)
    return pathdata.obstacle_grid(columns, rows, [[placements[i] for i in c] for c in cells])


def _map(rects, placements=()):
    layout = pathdata.Layout('ground', rects)
    chunk = pathdata.expanded_chunk([pathdata.path_map(layout)], [0], _grid(list(placements)))
    name = strhash.archive_name(FILE_ID)
    return mapfile.write_bloated({
        mapfile.HEADER: header.write(),
        mapfile.PARAMS: params.write(RECT, 0x03000000, GUID, name),
        mapfile.PATH: chunk,
    })


def maps():
    whole = [(X0, Y0, X1, Y1)]
    return {
        'open': _map(whole),
        'wall': _map(wall_rects()),
        'post300': _map(whole, [(300.0, 0.0, 50.0)]),
        'post600': _map(whole, [(600.0, 0.0, 40.0)]),
        'post300b': _map(whole, [(300.0, 300.0, 60.0)]),
    }


def write(outdir):
    os.makedirs(outdir, exist_ok=True)
    for name, data in maps().items():
        with open(os.path.join(outdir, name + '.map'), 'wb') as f:
            f.write(data)
    lines = ['// Written by tools/worldgen/chunks/pathworld.py: the walking tests\' maps and ways.',
             'static const float kPathWorldWall[4] = {%rf, %rf, %rf, %rf};' % WALL,
             'struct PathWorldWalk { float start[2], goal[2]; uint32_t count; float points[8][2]; };',
             'static const PathWorldWalk kPathWorldWalks[] = {']
    for s, g in WALKS:
        _, pts = pathsearch.shortest(wall_rects(), s, g)
        lines.append('  {{%rf, %rf}, {%rf, %rf}, %d, {%s}},' %
                     (s[0], s[1], g[0], g[1], len(pts), ', '.join('{%rf, %rf}' % p for p in pts)))
    lines.append('};')
    path = os.path.join(outdir, 'pathworld.inc')
    pathdata.write_text(path, '\n'.join(lines) + '\n')


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write(sys.argv[1])
