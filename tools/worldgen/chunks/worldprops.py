"""The named worlds' props chunks: a house with a yard outline, three trees,
a rock and a door (id 40) around the world's first start point, standing on
its terrain, over props.py's house, tree, rock and door models. The string
pack names the models by the archive names of MODEL_IDS; the world pack
holds them as stored model files (model_files: geometry, a skeleton with
its collision cylinder, outline entries; their textures TEXTURE_IDS), and
the expander converts the chunk with their outlines (collision_files: the
collision stream the client's expansion writes of each)."""
import math
import struct

import numpy as np

from .. import riff
from ..models import expanded, storedskel, stored, textures
from ..strhash import archive_name
from . import props

# Archive file ids of the props' models, in string pack order.
MODEL_IDS = {'house': 600201, 'tree': 600202, 'rock': 600203, 'door': 600204}
DOOR_ID = 40
# Archive file ids of their textures (plain DDS, one colour each).
TEXTURE_IDS = {'house': 600205, 'tree': 600206, 'rock': 600207, 'door': 600208}
TEXTURE_COLOURS = {'house': (200, 170, 120), 'tree': (40, 110, 40), 'rock': (120, 120, 125), 'door': (110, 70, 40)}
# The drawn boxes (x0, x1, y0, y1, z0, z1; z up negative) and the collision
# cylinder (radius, height) of each model, as props.py's drawable models.
BOXES = {
    'house': ([(-200, 200, -150, 150, -260, 0), (-230, 230, -180, 180, -320, -260)], (250.0, 320.0)),
    'tree': ([(-14, 14, -14, 14, -220, 0), (-90, 90, -90, 90, -520, -200)], (90.0, 520.0)),
    'rock': ([(-40, 40, -30, 30, -50, 0)], (50.0, 50.0)),
    'door': ([(-90, -70, -12, 12, -240, 0), (70, 90, -12, 12, -240, 0), (-90, 90, -12, 12, -270, -240)],
             (95.0, 270.0)),
}


def _ring(points, z=0.0):
    """A closed ground outline (plane 0) through points: the first point
    again ends it (flag 2, the last entry, joins no next point)."""
    points = list(points) + [points[0]]
    return [(0, 0x02 if k + 1 == len(points) else 0, 0, 0, x, y, z) for k, (x, y) in enumerate(points)]


# The outline entries (plane, flags, portal, other plane, x, y, z): the
# house's walls, the tree's trunk (an octagon), the rock's foot and the
# door's two posts.
OUTLINES = {
    'house': _ring([(-200.0, -150.0), (200.0, -150.0), (200.0, 150.0), (-200.0, 150.0)]),
    'tree': _ring([(14.0 * math.cos(math.pi * k / 4), 14.0 * math.sin(math.pi * k / 4)) for k in range(8)]),
    'rock': _ring([(-40.0, -30.0), (40.0, -30.0), (40.0, 30.0), (-40.0, 30.0)]),
    'door': _ring([(-90.0, -12.0), (-70.0, -12.0), (-70.0, 12.0), (-90.0, 12.0)]) +
            _ring([(70.0, -12.0), (90.0, -12.0), (90.0, 12.0), (70.0, 12.0)]),
}
# (model, offset from the start point, yaw byte, scale code, outline offsets:
# the yard's, closed by its first point again)
PLACES = [
    ('house', (500.0, 300.0), 0, 128, [(-300, -250), (300, -250), (300, 250), (-300, 250), (-300, -250)]),
    ('tree', (-300.0, 400.0), 0, 128, []),
    ('tree', (200.0, -450.0), 90, 160, []),
    ('tree', (-450.0, -200.0), 30, 100, []),
    ('rock', (350.0, -150.0), 40, 200, []),
    ('door', (-100.0, 600.0), 0, 128, []),
]


def names():
    return [archive_name(i) for i in MODEL_IDS.values()]


def _ground(heights, rect, x, y):
    """The terrain's height at (x, y): the mean of the four samples around it
    (None: no terrain, height 0)."""
    if heights is None:
        return 0.0
    rows, cols = heights.shape
    step = (rect[2] - rect[0]) / cols
    fx, fy = (x - rect[0]) / step, (y - rect[1]) / step
    ix, iy = min(max(int(fx), 0), cols - 2), min(max(int(fy), 0), rows - 2)
    return float(np.float32(heights[iy:iy + 2, ix:ix + 2].mean()))


def chunk(start, rect, heights=None):
    """(stripped props chunk, string pack names) of a world whose first start
    point is start (x, y) and whose terrain heights (rows of float32) cover
    rect."""
    index = {m: i for i, m in enumerate(MODEL_IDS)}
    records = []
    for model, (dx, dy), yaw, scale, outline in PLACES:
        x, y = float(start[0] + dx), float(start[1] + dy)
        z = _ground(heights, rect, x, y)
        records.append(props.record(index[model], x, y, z, 0, 0, yaw, scale, 0, outline))
    door = [i for i, p in enumerate(PLACES) if p[0] == 'door'][0]
    return props.chunk(records, [(DOOR_ID, door)]), names()


def inc():
    """The props' lines of worldgen.inc: each prop's model file id, offset from
    the start point, yaw byte and scale code; the door's id and index; the
    house's outline offsets; the models' file ids and cylinders."""
    out = ['struct WorldgenProp { uint32_t fileId; float dx, dy; uint8_t yaw, scale; };',
           'static const WorldgenProp kWorldgenProps[] = {']
    out += ['    {%d, %r, %r, %d, %d},' % (MODEL_IDS[m], dx, dy, yaw, scale) for m, (dx, dy), yaw, scale, _ in PLACES]
    out.append('};')
    door = [i for i, p in enumerate(PLACES) if p[0] == 'door'][0]
    out.append('static const uint32_t kWorldgenPropsDoor[2] = {%d, %d};  // id, index' % (DOOR_ID, door))
    out.append('static const int16_t kWorldgenPropsYard[][2] = {%s};' %
               ', '.join('{%d, %d}' % o for o in PLACES[0][4]))
    out.append('static const uint32_t kWorldgenPropModels[] = {%s};' % ', '.join(str(i) for i in MODEL_IDS.values()))
    out.append('static const float kWorldgenPropCylinders[][2] = {%s};  // radius, height' %
               ', '.join('{%rf, %rf}' % BOXES[m][1] for m in MODEL_IDS))
    return out


def _skeleton(model):
    radius, height = BOXES[model][1]
    return {'cylinders': [(0, radius, height, 0.0)],
            'bones': [{'pivot': (0.0, 0.0, 0.0), 'flags': 0, 't': [], 'r': [], 's': []}],
            'sequences': [{'id': 0x51, 'start': 0, 'end': 100000, 'first': 0, 'last': 0, 'loop': 0, 'value': 0.0}]}


def stored_model(model):
    """The stored model file of a prop model (what the realm serves): its
    texture's name, the geometry (one geoset of its boxes, a plain
    material), the skeleton (one bone, one sequence, the collision cylinder)
    and the
    outline entries."""
    geoset, desc = stored.mesh_geoset(*stored.boxes_mesh(BOXES[model][0]))
    geom, _, _ = stored.build({'plain': [expanded.plain_material()], 'geosets': [desc], 'stored_geosets': [geoset]})
    outlines = OUTLINES[model]
    return riff.write(2, [
        (3003, struct.pack('<I', 1) + storedskel.names_payload([archive_name(TEXTURE_IDS[model])])),
        (3000, geom),
        (3001, storedskel.skeleton(_skeleton(model))[0]),
        (3002, struct.pack('<II', 2, len(outlines)) + b''.join(expanded.outline_entry(*o) for o in outlines)),
    ])


def collision_stream(model):
    """The collision stream (archive stream 11) the client's expansion writes
    of a stored prop model: the flag words, its outline entries and its
    cylinder as the collision record."""
    radius, height = BOXES[model][1]
    return expanded.collision_stream(0, 0, OUTLINES[model], [(0, radius, height, 0)])


def model_files():
    """[(file id, stored bytes)]: the prop models, then their textures."""
    return ([(MODEL_IDS[m], stored_model(m)) for m in MODEL_IDS] +
            [(TEXTURE_IDS[m], textures.dds(textures.gradient(32, TEXTURE_COLOURS[m]), b'DXT1')) for m in MODEL_IDS])


def collision_files():
    """{archive name of a prop model: its collision stream}."""
    return {archive_name(MODEL_IDS[m]): collision_stream(m) for m in MODEL_IDS}
