"""The world pack's gadget, dropped-item and flag models, small and simple
(stored model files as the props' models, chunks/worldprops.py: a texture
name, geometry of boxes, a skeleton):

  CHEST      a chest (gadget) standing on z = 0 with an idle (closed), an
             active (its lid opens and stays open) and a launch sequence
             (the lid opens and shuts), the last two with the event key 1
             (the moment the chest's items fall, the moment a projectile
             leaves), and action point 0x884E above its lid (the
             projectile's start); the lid is its own geoset on a second
             bone turning about the hinge at its back edge;
  LAUNCHER   a siege launcher (gadget): the same sequences on a tall frame,
             action point 0x884E at the arm's top;
  ITEM       an item lying on the ground (a small bundle) whose material
             draws blit texture 1 (the texture an item's colour dyes), with
             the item views' standing sequence 0x303E5306;
  MARKER     the marker under items (file 23098): a flat square;
  DROP       the drop animation (file 84584): one bone falling from 60 units
             up to the ground in 0.8 s, carrying action point 0x8EBF (the
             item rides on it);
  FLAGS      the compass's flag models (254690, 254695 to 254697): a pole
             with a banner, each banner its own colour;
  BLADE      a raised blade standing 60 units out from the model's axis,
             with a still sequence and the two trail points 0x5D820664
             (base and tip) that weapon streaks follow: turned about the
             axis it sweeps a curved band;
  ARROW      an arrow along y (its flight's forward, 180 units long) with
             the projectile sequence 0xF60D3909 and two trail points
             0x5D820664 above and below its tail;
  FOOTPRINTS the footprints' atlases (87548 the fixed form's, 191423 the
             shader form's): four columns of prints (boots in the first two,
             bare feet in the last two, the toes up) in two rows (pale
             prints for snow and sand, dark ones for earth), the alpha the
             print's depth, deepest at the sole's middle.

Sequence key times count in 1/100,000 s from the sequence's start; keys
carry their value (1: the event) in the byte beside the time. Bone tracks
run on the model's one timeline: the chest's and launcher's sequences lie
apart on it (SEQUENCE_START) so that each poses the lid its own way.

pack_files() gives [(file id, stored bytes)], models then their textures.
Usage: python3 -m worldgen.models.gadgetitem OUT_DIR writes gadgetitem.inc
(the ids, sequence keys and event times, and the items' sound ids, for the
tests and the realm)."""
import math
import os
import sys

from . import expanded, storedskel, stored, textures
from .. import itemsounds

CHEST, LAUNCHER, ITEM = 600401, 600402, 600403
BLADE, ARROW = 600404, 600405
FOOTPRINTS = (87548, 191423)
FOOTPRINT_COLOURS = ((225, 225, 235), (70, 50, 30))  # by atlas row
MARKER, DROP = 23098, 84584
FLAGS = {0: 254690, 1: 254695, 2: 254696, 3: 254697}
TEXTURES = {CHEST: 600411, LAUNCHER: 600412, ITEM: 600413, MARKER: 600414, DROP: 600415,
            254690: 600416, 254695: 600417, 254696: 600418, 254697: 600419, BLADE: 600420, ARROW: 600421}
COLOURS = {CHEST: (120, 80, 40), LAUNCHER: (90, 90, 100), ITEM: (200, 200, 200), MARKER: (250, 220, 80),
           DROP: (255, 255, 255), 254690: (220, 40, 40), 254695: (40, 80, 220), 254696: (40, 180, 60),
           254697: (230, 200, 40), BLADE: (210, 215, 230), ARROW: (150, 110, 60)}

IDLE, ACTIVE, LAUNCH, STILL = 0x36F05E31, 0x35E6AE29, 0x6EBF21C4, 0x51
ITEM_STAND = 0x303E5306
LAUNCH_POINT, DROP_BONE_POINT = 0x884E, 0x8EBF
TRAIL_POINT, BLADE_STILL, FLIGHT = 0x5D820664, 0x2F3A5B01, 0xF60D3909
TICKS = 100000  # a second
# Sequence lengths and event times (ticks).
ACTIVE_LENGTH, ACTIVE_EVENT = 80000, 50000
LAUNCH_LENGTH, LAUNCH_EVENT = 100000, 40000
DROP_LENGTH = 80000
DROP_HEIGHT = 60.0
# Where each gadget sequence starts on the timeline.
SEQUENCE_START = {IDLE: 0, ACTIVE: 200000, LAUNCH: 400000}
# The chest's lid: its box, the hinge (pivot of bone 1) and how far it
# turns when it opens (degrees about the x axis: the sign that lifts its
# front edge, up being -z).
LID_BOX = (-26, 26, -18, 18, -36, -28)
LID_HINGE = (0.0, 18.0, -28.0)
LID_OPEN = -100.0

BOXES = {
    CHEST: ([(-24, 24, -16, 16, -28, 0)], (30.0, 36.0)),
    LAUNCHER: ([(-40, 40, -30, 30, -20, 0), (-6, 6, -6, 6, -140, -20), (-6, 60, -4, 4, -150, -140)], (50.0, 150.0)),
    ITEM: ([(-8, 8, -6, 6, -10, 0)], (10.0, 10.0)),
    MARKER: ([(-20, 20, -20, 20, -1, 0)], (20.0, 1.0)),
    DROP: ([(-1, 1, -1, 1, -1, 0)], (1.0, 1.0)),
    BLADE: ([(58, 66, -3, 3, -150, -40), (52, 72, -4, 4, -40, -34), (59, 65, -2, 2, -34, -10)], (72.0, 150.0)),
    ARROW: ([(-4, 4, -90, 78, -4, 4), (-10, 10, 78, 102, -10, 10), (-1.5, 1.5, -90, -54, -18, 18)], (102.0, 36.0)),
}
for _f in FLAGS.values():
    BOXES[_f] = ([(-2, 2, -2, 2, -120, 0), (2, 42, -1, 1, -120, -90)], (42.0, 120.0))
POINTS = {CHEST: [(LAUNCH_POINT, (0.0, 0.0, -40.0, 0.0, 0.0))],
          LAUNCHER: [(LAUNCH_POINT, (56.0, 0.0, -150.0, 0.0, 0.0))],
          DROP: [(DROP_BONE_POINT, (0.0, 0.0, 0.0, 0.0, 0.0))],
          BLADE: [(TRAIL_POINT, (62.0, 0.0, -40.0, 0.0, 0.0)), (TRAIL_POINT, (62.0, 0.0, -150.0, 0.0, 0.0))],
          ARROW: [(TRAIL_POINT, (0.0, -84.0, -20.0, 0.0, 0.0)), (TRAIL_POINT, (0.0, -84.0, 20.0, 0.0, 0.0))]}
# The blit selector of a material slot (1 + blit id).
BLIT_1 = 2


def _sequence(sid, length, first=0, last=0, start=0):
    return {'id': sid, 'start': start, 'end': start + length, 'first': first, 'last': last, 'loop': 0,
            'value': 1.0}


def _angle_code(degrees):
    """The stored rotation code of an angle (code 32768 is 0)."""
    return int(round((math.radians(degrees) + math.pi) / float(stored.ANGLE_FACTOR)))


def _lid_keys():
    """The lid's rotation keys: shut through idle, opening by the active
    sequence's event and held open, opening by the launch's event and shut
    again at its end."""
    a, l = SEQUENCE_START[ACTIVE], SEQUENCE_START[LAUNCH]
    keys = [(0, 0.0), (a, 0.0), (a + ACTIVE_EVENT, LID_OPEN), (a + ACTIVE_LENGTH, LID_OPEN),
            (l, 0.0), (l + LAUNCH_EVENT, LID_OPEN), (l + LAUNCH_LENGTH, 0.0)]
    return [(t, (_angle_code(d), _angle_code(0.0), _angle_code(0.0))) for t, d in keys]


def _gadget_skeleton(model):
    """Idle, active and launch sorted by id; the active and launch
    sequences' keys: the event 1 at its time. The chest's second bone (a
    child of the root) carries the lid."""
    radius, height = BOXES[model][1]
    seqs = sorted([_sequence(IDLE, TICKS, start=SEQUENCE_START[IDLE]),
                   _sequence(ACTIVE, ACTIVE_LENGTH, 0, 1, SEQUENCE_START[ACTIVE]),
                   _sequence(LAUNCH, LAUNCH_LENGTH, 1, 2, SEQUENCE_START[LAUNCH])], key=lambda q: q['id'])
    bones = [{'pivot': (0.0, 0.0, 0.0), 'flags': 0, 't': [], 'r': [], 's': []}]
    if model == CHEST:
        bones.append({'pivot': LID_HINGE, 'flags': 0, 't': [], 'r': _lid_keys(), 's': []})
    return {'cylinders': [(0, radius, height, 0.0)], 'points': POINTS[model], 'bones': bones,
            'key_times': [(ACTIVE_EVENT, 1), (LAUNCH_EVENT, 1)], 'sequences': seqs}


def _skeleton(model):
    radius, height = BOXES[model][1]
    if model in (BLADE, ARROW):
        # The trail points on the root bone (its flags count them).
        return {'cylinders': [(0, radius, height, 0.0)], 'points': POINTS[model],
                'bones': [{'pivot': (0.0, 0.0, 0.0), 'flags': 2 << 8, 't': [], 'r': [], 's': []}],
                'sequences': [_sequence(BLADE_STILL if model == BLADE else FLIGHT, TICKS)]}
    if model in (CHEST, LAUNCHER):
        return _gadget_skeleton(model)
    if model == DROP:
        # The root bone falls from DROP_HEIGHT (z up is negative) to 0; the
        # item rides on its action point (the bone's flags count it).
        fall = [(0, (0.0, 0.0, -DROP_HEIGHT)), (DROP_LENGTH // 2, (0.0, 0.0, -DROP_HEIGHT / 4)),
                (DROP_LENGTH, (0.0, 0.0, 0.0))]
        return {'cylinders': [(0, radius, height, 0.0)], 'points': POINTS[DROP],
                'bones': [{'pivot': (0.0, 0.0, 0.0), 'flags': 1 << 8, 't': fall, 'r': [], 's': []}],
                'sequences': [_sequence(STILL, DROP_LENGTH)]}
    sid = ITEM_STAND if model == ITEM else STILL
    return {'cylinders': [(0, radius, height, 0.0)],
            'bones': [{'pivot': (0.0, 0.0, 0.0), 'flags': 0, 't': [], 'r': [], 's': []}],
            'sequences': [_sequence(sid, TICKS)]}


def stored_model(model):
    """The stored model file: its texture's name, the geometry (one geoset
    of its boxes; the item's material draws blit texture 1) and the
    skeleton."""
    geosets = [stored.mesh_geoset(*stored.boxes_mesh(BOXES[model][0]))]
    if model == CHEST:
        geosets.append(stored.mesh_geoset(*stored.boxes_mesh([LID_BOX]), bone=1))
    material = expanded.plain_material()
    if model == ITEM:
        material = {'flags': 0, 'shader': 1,
                    'slots': [{'stage': 0x3, 'texture': 0, 'op': 1, 'coord': 0, 'address': BLIT_1}]}
    return storedskel.box_model(geosets, TEXTURES[model], _skeleton(model), material)


def models():
    return [CHEST, LAUNCHER, ITEM, MARKER, DROP] + sorted(FLAGS.values()) + [BLADE, ARROW]


def footprint_atlas():
    """The 128 x 128 atlas: cells of 32 x 64, a sole (an ellipse for the
    ball and toes, a smaller one for the heel) whose alpha is its depth."""
    import numpy as np
    img = np.zeros((128, 128, 4), np.float64)
    y, x = np.mgrid[0:64, 0:32].astype(np.float64) + 0.5
    for row in range(2):
        for col in range(4):
            bare = col >= 2
            # Ball and heel: centre x, y and half axes; the second column of
            # each kind a little narrower.
            narrow = 1.0 - 0.1 * (col % 2)
            ball = ((x - 16) / (10 * narrow)) ** 2 + ((y - 20) / 15) ** 2
            heel = ((x - 16) / (7.5 * narrow)) ** 2 + ((y - 49) / 10) ** 2
            d = np.minimum(ball, heel)
            if not bare:  # the boot's waist joins them
                d = np.minimum(d, np.where((np.abs(x - 16) < 5.5 * narrow) & (y > 20) & (y < 49), 0.9, 9.0))
            depth = np.clip(1.0 - d, 0.0, 1.0) ** 0.5
            if bare:  # toes above the ball
                for k, tx in enumerate((9.5, 13.5, 17.5, 21.0, 24.0)):
                    t = ((x - tx) / 2.2) ** 2 + ((y - (5.0 + 0.6 * abs(k - 1.5))) / 2.6) ** 2
                    depth = np.maximum(depth, np.clip(1.0 - t, 0.0, 1.0) ** 0.5)
            cell = img[row * 64:(row + 1) * 64, col * 32:(col + 1) * 32]
            for c in range(3):
                cell[..., c] = FOOTPRINT_COLOURS[row][c] * (1.0 - 0.25 * depth)
            cell[..., 3] = 255 * depth
    return np.clip(np.round(img), 0, 255).astype(np.uint8)


def pack_files():
    """[(file id, stored bytes)]: the models, then their textures, then the
    footprints' atlases."""
    atlas = textures.dds(footprint_atlas(), b'DXT3')
    return ([(m, stored_model(m)) for m in models()] +
            [(TEXTURES[m], textures.dds(textures.gradient(32, COLOURS[m]), b'DXT1')) for m in models()] +
            [(f, atlas) for f in FOOTPRINTS])


def inc():
    return ('// Written by tools/worldgen/models/gadgetitem.py: the gadget, item and flag models.\n'
            'constexpr uint32_t kGadgetChest = %d, kGadgetLauncher = %d, kGadgetItem = %d, kGadgetMarker = %d, '
            'kGadgetDrop = %d;\n'
            'constexpr uint32_t kGadgetFlags[4] = {%d, %d, %d, %d};\n'
            '// The effects\' blade (its still sequence) and arrow, and the footprint atlases (packed after the\n'
            '// models\' textures).\n'
            'constexpr uint32_t kEffectBlade = %d, kEffectBladeStill = 0x%X, kEffectArrow = %d;\n'
            'constexpr uint32_t kFootprintAtlases[2] = {%d, %d};\n'
            'constexpr float kGadgetActiveEvent = %r, kGadgetLaunchEvent = %r, kGadgetDropLength = %r;\n'
            '// The dropped items\' sounds (itemsounds.py), packed after the footprint atlases.\n'
            'constexpr uint32_t kItemSounds[%d] = {%s};\n' % (
                CHEST, LAUNCHER, ITEM, MARKER, DROP, FLAGS[0], FLAGS[1], FLAGS[2], FLAGS[3], BLADE, BLADE_STILL, ARROW, FOOTPRINTS[0], FOOTPRINTS[1],
                ACTIVE_EVENT / TICKS, LAUNCH_EVENT / TICKS, DROP_LENGTH / TICKS, len(itemsounds.ids()),
                ', '.join('%d' % i for i in itemsounds.ids())))


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, 'gadgetitem.inc'), 'w') as f:
        f.write(inc())


if __name__ == '__main__':
    main(sys.argv[1])
