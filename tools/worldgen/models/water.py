"""The world pack's water effect models, small and simple (stored model files
as models/gadgetitem.py's: a texture name, geometry of boxes, a skeleton):

  STEP_SPLASHES  the splash of a step on a wet surface (9167 water, 51367,
                 74041 and 153614 the other wet surfaces): a ring of drops
                 on a bone that jumps up and falls back in 0.4 s, one play;
  ENTRY_SPLASHES the splash of a character entering the water (43043 and
                 74047, environments 1 and 2): a wider ring, higher, 0.6 s;
  RIPPLES        the ring on the water around a wading character (42631,
                 74046 and 143790, environments 1 to 3): a flat ring with
                 the moving sequence 0x58EF8DB8 (the ring swaying, 0.5 s)
                 and the still one 0xC45A93E0 (standing, 1 s), both looping.

Sequence key times count in 1/100,000 s from the sequence's start.
pack_files() gives [(file id, stored bytes)], models then their textures."""
import struct

from . import expanded, storedskel, stored, textures
from .. import riff
from ..strhash import archive_name

STEP_SPLASHES = (9167, 51367, 74041, 153614)
ENTRY_SPLASHES = (43043, 74047)
RIPPLES = (42631, 74046, 143790)
RIPPLE_MOVING, RIPPLE_STILL, SPLASH = 0x58EF8DB8, 0xC45A93E0, 0x51
TICKS = 100000  # a second
STEP_LENGTH, ENTRY_LENGTH = 40000, 60000

# Each model's texture (ids of the world pack's own range) and colour.
TEXTURES = {m: 600881 + i for i, m in enumerate(STEP_SPLASHES + ENTRY_SPLASHES + RIPPLES)}
COLOURS = {9167: (200, 225, 255), 51367: (150, 130, 100), 74041: (120, 150, 110), 153614: (230, 240, 250),
           43043: (210, 230, 255), 74047: (210, 230, 255), 42631: (180, 210, 240), 74046: (180, 210, 240),
           143790: (190, 200, 220)}


def _ring(radius, size, low, high, count=8):
    """count boxes of side size around a circle of the radius, from low to
    high (z up is negative)."""
    import math
    boxes = []
    for i in range(count):
        a = 2 * math.pi * i / count
        x, y = radius * math.cos(a), radius * math.sin(a)
        boxes.append((round(x - size / 2), round(x + size / 2), round(y - size / 2), round(y + size / 2), low, high))
    return boxes


def _boxes(model):
    if model in STEP_SPLASHES:
        return _ring(6, 2, -4, 0), (8.0, 16.0)
    if model in ENTRY_SPLASHES:
        return _ring(14, 3, -8, 0), (18.0, 40.0)
    return _ring(22, 6, -1, 0, 12), (26.0, 1.0)


def _sequence(sid, start, length):
    return {'id': sid, 'start': start, 'end': start + length, 'first': 0, 'last': 0, 'loop': 0, 'value': 1.0}


def _skeleton(model):
    radius, height = _boxes(model)[1]
    if model in RIPPLES:
        # Moving first on the timeline (0 .. 0.5 s, the ring swaying a unit
        # each way), then still (0.5 .. 1.5 s, no keys).
        sway = [(0, (0.0, 0.0, 0.0)), (12500, (1.0, 0.0, 0.0)), (37500, (-1.0, 0.0, 0.0)), (50000, (0.0, 0.0, 0.0))]
        seqs = sorted([_sequence(RIPPLE_MOVING, 0, 50000), _sequence(RIPPLE_STILL, 50000, TICKS)],
                      key=lambda q: q['id'])
        return {'cylinders': [(0, radius, height, 0.0)],
                'bones': [{'pivot': (0.0, 0.0, 0.0), 'flags': 0, 't': sway, 'r': [], 's': []}],
                'sequences': seqs}
    length = STEP_LENGTH if model in STEP_SPLASHES else ENTRY_LENGTH
    jump = 12.0 if model in STEP_SPLASHES else 30.0
    rise = [(0, (0.0, 0.0, 0.0)), (length // 2, (0.0, 0.0, -jump)), (length, (0.0, 0.0, 0.0))]
    return {'cylinders': [(0, radius, height, 0.0)],
            'bones': [{'pivot': (0.0, 0.0, 0.0), 'flags': 0, 't': rise, 'r': [], 's': []}],
            'sequences': [_sequence(SPLASH, 0, length)]}


def stored_model(model):
    """The stored model file: its texture's name, one geoset of its boxes
    and the skeleton."""
    geoset, desc = stored.mesh_geoset(*stored.boxes_mesh(_boxes(model)[0]))
    geom, _, _ = stored.build({'plain': [expanded.plain_material()], 'geosets': [desc], 'stored_geosets': [geoset]})
    return riff.write(2, [
        (3003, struct.pack('<I', 1) + storedskel.names_payload([archive_name(TEXTURES[model])])),
        (3000, geom),
        (3001, storedskel.skeleton(_skeleton(model))[0]),
    ])


def models():
    return list(STEP_SPLASHES + ENTRY_SPLASHES + RIPPLES)


def pack_files():
    """[(file id, stored bytes)]: the models, then their textures."""
    return ([(m, stored_model(m)) for m in models()] +
            [(TEXTURES[m], textures.dds(textures.gradient(16, COLOURS[m]), b'DXT1')) for m in models()])
