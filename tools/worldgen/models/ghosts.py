"""The world pack's ghost models of the character views' effects, small and
simple (stored model files as models/water.py's: a texture name, geometry
of boxes, a skeleton), each with one sequence played once:

  DAMAGE     the damage ghost (9182): red shards bursting from the chest
             outward and falling, 1 s; drawn scaled to the character's
             height / 14, so its units are those of a character 14 high;
  HEAL       the heal and energy ghost (9185): green drops in a ring rising
             from the feet over the head, 1 s; scaled as the damage ghost;
  LEVEL      the level ghost (9190): a golden ring rising from the feet
             over the head of a character 72 units high, 1.5 s;
  INTERRUPT  the interrupt ghost (22223): a yellow ring over the head
             widening, 0.6 s;
  HITS       the hit ghosts between two characters (9172 a hit, 284021 a
             blocked one, 80843 a heavy hit): sparks bursting from the
             point, 0.4 s (the heavy hit's wider and 0.5 s).

A burst's shards are geosets of their own, each on its own bone (the root,
still, carries the centre), whose translation carries the shard from the
centre outward. Sequence key times count in 1/100,000 s from the
sequence's start; z up is negative.

pack_files() gives [(file id, stored bytes)], models then their textures."""
import math

from . import expanded, storedskel, stored, textures

DAMAGE, HEAL, LEVEL, INTERRUPT = 9182, 9185, 9190, 22223
HITS = (9172, 284021, 80843)
SEQUENCE = 0x51
TICKS = 100000  # a second

# Each model's texture (ids of the world pack's own range) and colour.
TEXTURES = {m: 600951 + i for i, m in enumerate((DAMAGE, HEAL, LEVEL, INTERRUPT) + HITS)}
COLOURS = {DAMAGE: (255, 60, 30), HEAL: (70, 230, 110), LEVEL: (250, 210, 60), INTERRUPT: (255, 240, 120),
           9172: (255, 170, 40), 284021: (200, 220, 255), 80843: (255, 80, 30)}

# Bursts: shard count, side, centre height, radius at the start and the
# end, the fall at the end, length (ticks); the heights and sizes in the
# model's units.
BURSTS = {DAMAGE: (8, 1.8, -9.0, 1.0, 6.0, 3.0, TICKS),
          9172: (6, 4.0, 0.0, 2.0, 16.0, 4.0, 40000),
          284021: (4, 4.0, 0.0, 2.0, 14.0, 0.0, 40000),
          80843: (8, 6.0, 0.0, 3.0, 26.0, 6.0, 50000)}


def _ring(radius, size, low, high, count):
    """count boxes of side size around a circle of the radius, from low to
    high."""
    boxes = []
    for i in range(count):
        a = 2 * math.pi * i / count
        x, y = radius * math.cos(a), radius * math.sin(a)
        boxes.append((x - size / 2, x + size / 2, y - size / 2, y + size / 2, low, high))
    return boxes


def _bone(t=()):
    return {'pivot': (0.0, 0.0, 0.0), 'flags': 0, 't': list(t), 'r': [], 's': []}


def _burst(model):
    """[(boxes, bone)] and the bones: a small centre on the still root, each
    shard at the centre on its own bone moving out along its direction (up
    and down a little in turn) and falling by the end."""
    count, size, z, r0, r1, fall, length = BURSTS[model]
    h = size / 2
    parts = [([(-h / 2, h / 2, -h / 2, h / 2, z - h / 2, z + h / 2)], 0)]
    bones = [_bone()]
    for i in range(count):
        a = 2 * math.pi * (i + 0.5) / count
        dx, dy, dz = math.cos(a), math.sin(a), 0.35 * (1 if i % 2 else -1)
        parts.append(([(-h, h, -h, h, z - h, z + h)], i + 1))

        def at(r, down):
            return (dx * r, dy * r, dz * r + down)
        bones.append(_bone([(0, at(r0, 0.0)), (length * 3 // 10, at(r0 + 0.7 * (r1 - r0), fall * 0.2)),
                            (length, at(r1, fall))]))
    return parts, bones, length


def _parts(model):
    """[(boxes, bone)], the bones and the sequence's length."""
    if model in BURSTS:
        return _burst(model)
    if model == HEAL:
        rise = [(0, (0.0, 0.0, 0.0)), (TICKS, (0.0, 0.0, -16.0))]
        return [(_ring(4.0, 1.2, -2.0, -0.8, 6) + _ring(2.5, 0.8, -4.0, -3.2, 6), 0)], [_bone(rise)], TICKS
    if model == LEVEL:
        rise = [(0, (0.0, 0.0, 0.0)), (3 * TICKS // 2, (0.0, 0.0, -100.0))]
        return [(_ring(36.0, 6.0, -6.0, 0.0, 12), 0)], [_bone(rise)], 3 * TICKS // 2
    # The interrupt: a ring over the head, widening as it lifts (its
    # quarters on bones of their own moving apart).
    length = 60000
    parts, bones = [([], 0)], [_bone()]
    for q in range(4):
        parts.append(([], q + 1))
        a = (q + 0.5) * math.pi / 2
        bones.append(_bone([(0, (0.0, 0.0, 0.0)), (length, (10.0 * math.cos(a), 10.0 * math.sin(a), -8.0))]))
    for i, b in enumerate(_ring(16.0, 4.0, -86.0, -82.0, 16)):
        parts[1 + i // 4][0].append(b)
    parts[0][0].append((-1.0, 1.0, -1.0, 1.0, -85.0, -83.0))
    return parts, bones, length


def _skeleton(model):
    parts, bones, length = _parts(model)
    # The cylinder holds every box wherever its bone takes it.
    radius = height = 1.0
    for boxes, bone in parts:
        for _, (x, y, z) in bones[bone]['t'] or [(0, (0.0, 0.0, 0.0))]:
            for b in boxes:
                radius = max(radius, max(abs(b[0] + x), abs(b[1] + x)) + max(abs(b[2] + y), abs(b[3] + y)))
                height = max(height, -(b[4] + z))
    return {'cylinders': [(0, float(radius), float(height), 0.0)], 'bones': bones,
            'sequences': [{'id': SEQUENCE, 'start': 0, 'end': length, 'first': 0, 'last': 0, 'loop': 0,
                           'value': 1.0}]}


def length(model):
    """The sequence's length in seconds."""
    return _parts(model)[2] / TICKS


def stored_model(model):
    """The stored model file: its texture's name, a geoset of boxes per
    bone and the skeleton."""
    geosets = [stored.mesh_geoset(*stored.boxes_mesh(boxes), bone=bone) for boxes, bone in _parts(model)[0]]
    return storedskel.box_model(geosets, TEXTURES[model], _skeleton(model), expanded.plain_material())


def models():
    return [DAMAGE, HEAL, LEVEL, INTERRUPT] + list(HITS)


def pack_files():
    """[(file id, stored bytes)]: the models, then their textures."""
    return ([(m, stored_model(m)) for m in models()] +
            [(TEXTURES[m], textures.dds(textures.gradient(16, COLOURS[m]), b'DXT1')) for m in models()])
