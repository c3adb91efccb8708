"""The named worlds' props chunks: a house with a yard outline, three trees,
a rock and a door (id 40) around the world's first start point, standing on
its terrain, over props.py's house, tree, rock and door models. The string
pack names the models by the archive names of MODEL_IDS; the world pack
does not hold those files, so the conversion gives the props no model
outline and radius 0 (the yard's outline points are the record's own)."""
import numpy as np

from ..strhash import archive_name
from . import props

# Archive file ids of the props' models, in string pack order.
MODEL_IDS = {'house': 600201, 'tree': 600202, 'rock': 600203, 'door': 600204}
DOOR_ID = 40
# (model, offset from the start point, yaw byte, scale code, outline offsets)
PLACES = [
    ('house', (500.0, 300.0), 0, 128, [(-300, -250), (300, -250), (300, 250), (-300, 250)]),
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
    house's outline offsets."""
    out = ['struct WorldgenProp { uint32_t fileId; float dx, dy; uint8_t yaw, scale; };',
           'static const WorldgenProp kWorldgenProps[] = {']
    out += ['    {%d, %r, %r, %d, %d},' % (MODEL_IDS[m], dx, dy, yaw, scale) for m, (dx, dy), yaw, scale, _ in PLACES]
    out.append('};')
    door = [i for i, p in enumerate(PLACES) if p[0] == 'door'][0]
    out.append('static const uint32_t kWorldgenPropsDoor[2] = {%d, %d};  // id, index' % (DOOR_ID, door))
    out.append('static const int16_t kWorldgenPropsYard[][2] = {%s};' %
               ', '.join('{%d, %d}' % o for o in PLACES[0][4]))
    return out
