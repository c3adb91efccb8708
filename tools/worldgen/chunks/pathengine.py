"""The external path engine's chunk (kind 22): a mesh in the stand-in
library's "tok" text (engine/map/pathengine/testing/pestub/tokmesh.h), and
a test map carrying it.

The test mesh is an L of three cells with a triangle on the right:

    (0,2000) +------+ (1000,2000)
             |  c2  |
    (0,1000) +------+------+ (2000,1000)
             |  c0  |  c1  |\\
      (0,0)  +------+------+ \\ c3 (3000,333)
                    (1000,0) (2000,0)

Heights rise with y in c0 and c2 and tilt across c1; the walls are the
outline (the notch above c1 included)."""
import struct

from .. import mapfile, strhash
from . import header, params

# (x, y, height)
VERTICES = [
    (0, 0, 0), (1000, 0, 0), (1000, 1000, 100), (0, 1000, 100),
    (2000, 0, -50), (2000, 1000, 50), (1000, 2000, 200), (0, 2000, 200),
    (3000, 333, 0),
]
# Convex cells, counter-clockwise, by vertex index.
CELLS = [[0, 1, 2, 3], [1, 4, 5, 2], [3, 2, 6, 7], [5, 4, 8]]

FILE_ID = 600022
GUID = (0x70617468, 0x656E6769, 0x6E650000, 22)
RECT = params.centred_rect(2, 2)


def mesh_text(vertices=VERTICES, cells=CELLS):
    lines = ['tok 1', '# the path engine test mesh']
    lines += ['v %d %d %s' % (x, y, repr(float(h))) for x, y, h in vertices]
    lines += ['c %d %s' % (len(c), ' '.join(str(i) for i in c)) for c in cells]
    return ('\n'.join(lines) + '\n').encode('ascii')


def write_map(stage=mapfile.BLOAT):
    """The map of file FILE_ID (2 x 2 chunks about the origin, no ground):
    its parameters and the engine's chunk, stripped or expanded (the chunk
    is the same in both)."""
    chunks = {
        mapfile.HEADER: header.write(),
        mapfile.PARAMS: params.write(RECT, 0x03000000, GUID, strhash.archive_name(FILE_ID)),
        mapfile.PATHENGINE: mesh_text(),
    }
    return mapfile.write_bloated(chunks) if stage == mapfile.BLOAT else mapfile.write_stripped(chunks)
