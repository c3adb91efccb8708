"""The completion display's six models A to F (stored model files, as the
gadget models of gadgetitem.py: a texture name, geometry of boxes, a
skeleton): a medal on a ribbon, its colour and shape its own, whose single
bone rises and settles over 2 s. Each model carries a sequence for every
action id the display plays it with, sorted by id; a sequence's length is
the animation's time.

  A  0x35E6AE29                     a quest completed
  B  0x35E6AE29                     a quest completed, rewards posted
  C  0xD08981E2, the mission-mode medal and objective actions
  D  the medal actions of world 2
  E  the medal actions of worlds 4 and 5
  F  the objective actions

pack_files() gives [(file id, stored bytes)]: the models, then their
textures."""
import struct

from . import expanded, storedskel, stored, textures
from .. import riff
from ..strhash import archive_name

# The display's model files, in the order A to F (missionwnd.h).
MODELS = [1990110, 1990111, 1990112, 1990113, 1990114, 1990115]
TEXTURES = {m: 1990120 + i for i, m in enumerate(MODELS)}
COLOURS = {MODELS[0]: (200, 170, 60), MODELS[1]: (220, 190, 80), MODELS[2]: (180, 180, 200),
           MODELS[3]: (205, 127, 50), MODELS[4]: (230, 200, 40), MODELS[5]: (120, 200, 220)}

QUEST = 0x35E6AE29
PROGRESS = 0xD08981E2
MEDAL_1, MEDAL_1_WORLD, MEDAL_2, MEDAL_3 = 0xEED59343, 0x31E4DA33, 0x36375250, 0x3000A470
PRIMARY_HELD, SECONDARY, SECONDARY_HELD = 0xCB8A2E7F, 0xEFFC3528, 0xB23844D1
ACTIONS = {
    MODELS[0]: [QUEST],
    MODELS[1]: [QUEST],
    MODELS[2]: [PROGRESS, MEDAL_1, MEDAL_2, MEDAL_3, SECONDARY],
    MODELS[3]: [MEDAL_1_WORLD, MEDAL_2, MEDAL_3],
    MODELS[4]: [MEDAL_1_WORLD, MEDAL_2, MEDAL_3],
    MODELS[5]: [MEDAL_1, PRIMARY_HELD, SECONDARY_HELD, SECONDARY],
}
TICKS = 100000  # a second
LENGTH = 2 * TICKS
# Boxes (x0, x1, y0, y1, z0, z1; z up is negative): the ribbon over the
# disc, each model a little apart.
BOXES = {
    MODELS[0]: [(-6, 6, -2, 2, -80, -50), (-24, 24, -3, 3, -50, -2)],
    MODELS[1]: [(-6, 6, -2, 2, -80, -50), (-22, 22, -3, 3, -50, -6), (-14, 14, -4, 4, -6, 0)],
    MODELS[2]: [(-8, 8, -2, 2, -84, -54), (-28, 28, -3, 3, -54, 0)],
    MODELS[3]: [(-5, 5, -2, 2, -76, -48), (-20, 20, -3, 3, -48, -8)],
    MODELS[4]: [(-5, 5, -2, 2, -76, -48), (-26, 26, -3, 3, -48, -2)],
    MODELS[5]: [(-30, 30, -2, 2, -70, -60), (-18, 18, -3, 3, -60, -10)],
}


def _skeleton(model):
    rise = [(0, (0.0, 0.0, 40.0)), (LENGTH // 2, (0.0, 0.0, -10.0)), (LENGTH, (0.0, 0.0, 0.0))]
    seqs = [{'id': sid, 'start': 0, 'end': LENGTH, 'first': 0, 'last': 0, 'loop': 0, 'value': 1.0}
            for sid in sorted(ACTIONS[model])]
    return {'cylinders': [(0, 30.0, 84.0, 0.0)],
            'bones': [{'pivot': (0.0, 0.0, 0.0), 'flags': 0, 't': rise, 'r': [], 's': []}],
            'sequences': seqs}


def stored_model(model):
    geoset, desc = stored.mesh_geoset(*stored.boxes_mesh(BOXES[model]))
    geom, _, _ = stored.build({'plain': [expanded.plain_material()], 'geosets': [desc], 'stored_geosets': [geoset]})
    return riff.write(2, [
        (3003, struct.pack('<I', 1) + storedskel.names_payload([archive_name(TEXTURES[model])])),
        (3000, geom),
        (3001, storedskel.skeleton(_skeleton(model))[0]),
    ])


def pack_files():
    """[(file id, stored bytes)]: the models, then their textures."""
    return ([(m, stored_model(m)) for m in MODELS] +
            [(TEXTURES[m], textures.dds(textures.gradient(32, COLOURS[m]), b'DXT1')) for m in MODELS])
