"""Props chunks, stripped form (versions 17 and 18): prop records over
worldgen's house, tree, rock and door models (their collision files: outline
entries and collision records), ids, texture names and outline points, and
the map's string pack of model and texture names."""
import math
import struct

from ..models import expanded

MAGIC = 0x39583392


def tree_collision():
    """A trunk: an octagon of radius 24 on the ground, one record."""
    pts = [(24.0 * math.cos(2 * math.pi * k / 8), 24.0 * math.sin(2 * math.pi * k / 8)) for k in range(8)]
    outlines = [(0, 0x02 if k == 7 else 0, 0, 0, x, y, 0.0) for k, (x, y) in enumerate(pts)]
    return expanded.collision_stream(0, 0, outlines, [(0, 60.0, 400.0, 0)])


def door_collision():
    """A gate: a ground outline whose side is a portal into layer 1 (the
    arch's walkway), the walkway's outline with a portal back, and collinear
    runs that the simplification drops; no record of key 0 (the last counts)."""
    outlines = [
        (0, 0, 0, 0, -80.0, -10.0, 0.0), (0, 0, 0, 0, -40.0, -10.5, 0.0), (0, 0, 0, 0, 0.0, -11.0, 0.0),
        (0, 0, 0, 0, 40.0, -10.5, 0.0), (0, 0, 0, 0, 80.0, -10.0, 0.0), (0, 0x08, 1, 1, 80.0, 10.0, 0.0),
        (0, 0x10, 1, 1, -80.0, 10.0, 0.0), (0, 0x02, 0, 0, -80.0, 10.0, 0.0),
        (1, 0x01, 0, 0, 0.0, 0.0, -120.0),
        (1, 0, 0, 0, -70.0, -8.0, -120.0), (1, 0, 0, 0, 0.0, -8.0, -120.0), (1, 0, 0, 0, 70.0, -8.0, -120.0),
        (1, 0x08, 2, 0, 70.0, 8.0, -120.0), (1, 0x02, 0, 0, -70.0, 8.0, -120.0),
    ]
    return expanded.collision_stream(0, 0, outlines, [(3, 90.0, 200.0, 0), (4, 85.0, 200.0, 0)])


def line_collision(offset):
    """Three ground entries A, P, B on a line but for P's offset from it."""
    return expanded.collision_stream(0, 0, [(0, 0, 0, 0, 0.0, 0.0, 0.0), (0, 0, 0, 0, 10.0, offset, 0.0),
                                            (0, 0x02, 0, 0, 20.0, 0.0, 0.0)], [(0, 12.0, 10.0, 0)])


def point_collision():
    """One model point (1, 1) on the ground, repeated: emitted once."""
    return expanded.collision_stream(0, 0, [(0, 0, 0, 0, 1.0, 1.0, 0.0), (0, 0, 0, 0, 1.0, 1.0, 0.0),
                                            (0, 0x02, 0, 0, 1.0, 1.0, 0.0)], [(0, 2.0, 2.0, 0)])


def portal_last_collision():
    """A ground outline whose last entry begins a portal."""
    return expanded.collision_stream(0, 0, [(0, 0, 0, 0, 0.0, 0.0, 0.0), (0, 0x08 | 0x02, 3, 0, 30.0, 0.0, 0.0)],
                                     [(0, 30.0, 10.0, 0)])


def collision_files():
    """File name -> collision file bytes (models read as paths)."""
    return {'house.col': expanded.house_collision(), 'tree.col': tree_collision(), 'rock.col': expanded.rock_collision(),
            'door.col': door_collision(), 'line_near.col': line_collision(1.5), 'line_far.col': line_collision(2.5),
            'point.col': point_collision(), 'portal_last.col': portal_last_collision()}


# The string pack: model files, texture files, then a name of an archive
# file the archive lacks (the tests write that one as a file id).
NAMES = ['house.col', 'tree.col', 'rock.col', 'door.col', 'line_near.col', 'line_far.col', 'point.col',
         'portal_last.col', 'house.dds', 'bark.dds', 'MISSING']
N = {n: i for i, n in enumerate(NAMES)}


def record(name, x, y, z, a=0, b=0, c=0, scale_code=128, flags=0, outline=()):
    out = struct.pack('<H3f4BB', N[name] if isinstance(name, str) else name, x, y, z, a, b, c, scale_code, flags)
    out += struct.pack('<B', len(outline))
    return out + b''.join(struct.pack('<hh', dx, dy) for dx, dy in outline)


def chunk(records, ids=(), textures=None, version=17, tex_first=0, tail=b''):
    out = struct.pack('<IB', MAGIC, version)
    out += b'\x00' + struct.pack('<H', len(records)) + b''.join(records)
    out += b'\x04' + struct.pack('<H', len(ids)) + b''.join(struct.pack('<HH', i, p) for i, p in ids)
    if textures is not None:
        out += b'\x06' + bytes([tex_first]) + struct.pack('<H', len(textures))
        out += b''.join(struct.pack('<HH', p, s) for p, s in textures)
    return out + b'\xff' + tail


def scene_records():
    """Every flag, angles, scales and outline points over the four models."""
    return [
        record('house.col', 100.5, 200.0, -5.0, 0, 0, 0, 128, 0x00, [(-3, 5), (40, 0), (0, 40)]),
        record('tree.col', 1000.4, 20.6, 0.0, 0, 0, 0, 128, 0x02),
        record('rock.col', -300.0, 450.25, 2.0, 64, 0, 0, 200, 0x04),
        record('door.col', 812.0, -640.0, -12.5, 0, 0, 32, 100, 0x08),
        record('house.col', -2000.0, 1500.0, 0.0, 10, 20, 30, 0, 0x10),
        record('tree.col', 50.0, -50.0, 0.0, 0, 0, 100, 255, 0x20),
        record('rock.col', 1234.5, -987.25, -40.0, 200, 100, 50, 60, 0x40),
        record('door.col', -700.0, -700.0, 0.0, 0, 0, 192, 128, 0x80, [(0, 0), (10, 10)]),
        record('house.col', 3000.0, 3000.0, 0.0, 0, 0, 64, 128, 0x01, [(5, 5), (-5, 5), (0, -5)]),
        record('tree.col', 2500.0, -2500.0, 0.0, 0, 0, 0, 128, 0xFF),
    ]


SCENE_IDS = [(7, 3), (9, 2), (1000, 0), (65535, 9), (12, 4)]
SCENE_TEXTURES = [(0, N['house.dds']), (1, N['bark.dds']), (5, 999)]


def chunks():
    """Name -> (stripped chunk, whether it converts)."""
    recs = scene_records()
    out = {
        'scene': (chunk(recs, SCENE_IDS, SCENE_TEXTURES), True),
        'scene18': (chunk(recs, SCENE_IDS, SCENE_TEXTURES, version=18), True),
        'no_textures': (chunk(recs, SCENE_IDS), True),
        'empty': (chunk([]), True),
        'two_houses': (chunk([record('house.col', 0.0, 0.0, 0.0), record('house.col', 5000.0, 0.0, 0.0)]), True),
        'line_near': (chunk([record('line_near.col', 0.0, 0.0, 0.0)]), True),
        'line_far': (chunk([record('line_far.col', 0.0, 0.0, 0.0)]), True),
        'point': (chunk([record('point.col', 1000.4, 20.6, 0.0, scale_code=127)]), True),
        'portal_last': (chunk([record('portal_last.col', 0.0, 0.0, 0.0)]), True),
        'missing': (chunk([record('MISSING', 10.0, 10.0, 0.0), record('rock.col', 0.0, 0.0, 0.0)]), True),
        # Refused.
        'bad_magic': (b'\x00' + chunk(recs)[1:], False),
        'bad_version': (chunk(recs, version=16), False),
        'textures_nonzero': (chunk(recs, SCENE_IDS, SCENE_TEXTURES, tex_first=1), False),
        'short_record': (chunk(recs)[:5 + 3 + 10], False),
        'no_end': (chunk(recs, SCENE_IDS)[:-1], False),
        'name_past_pack': (chunk([record(len(NAMES) + 3, 0.0, 0.0, 0.0)]), False),
        'position_nan': (chunk([record('rock.col', float('nan'), 0.0, 0.0)]), False),
        'outline_past_end': (chunk([record('rock.col', 0.0, 0.0, 0.0, outline=[(1, 1)] * 3)])[:5 + 3 + 20 + 6], False),
        'position_huge': (chunk([record('house.col', 3.0e6, 0.0, 0.0)]), False),
    }
    return out


# Drawable prop models (models/props/*.mdl, with their collision streams in
# *.col beside them for the map viewer): boxes of the box geoset's winding,
# z up negative, standing on z = 0.
def _cuboids(boxes):
    verts, idx = [], []
    for x0, x1, y0, y1, z0, z1 in boxes:
        base = len(verts)
        for z in (z0, z1):
            for y in (y0, y1):
                for x in (x0, x1):
                    verts.append([x, y, z, 0, 0, 1, (x - x0) / (x1 - x0), (y - y0) / (y1 - y0)])
        idx += [base + i for i in expanded.BOX_INDICES]
    return {'material': 0, 'indices': [idx, idx, idx], 'format': expanded.FMT, 'vertices': verts, 'groups': [1],
            'bones': [0]}


def _model(boxes, radius, top, texture):
    geom = {'plain': [expanded.plain_material()], 'geosets': [_cuboids(boxes)]}
    skel = dict(expanded.ONE_SEQUENCE, cylinders=[(0, radius, top, 0.0)])
    return expanded.build({'geom': geom, 'skel': skel, 'texture_names': [texture]})


def model_files():
    """File name -> model file: a house (walls and a roof), a tree (trunk and
    crown), a rock and a door (two posts and a lintel)."""
    return {
        'house.mdl': _model([(-200, 200, -150, 150, -260, 0), (-230, 230, -180, 180, -320, -260)], 250.0, 320.0,
                            'house.dds'),
        'tree.mdl': _model([(-14, 14, -14, 14, -220, 0), (-90, 90, -90, 90, -520, -200)], 90.0, 520.0, 'tree.dds'),
        'rock.mdl': _model([(-40, 40, -30, 30, -50, 0)], 50.0, 50.0, 'rock.dds'),
        'door.mdl': _model([(-90, -70, -12, 12, -240, 0), (70, 90, -12, 12, -240, 0), (-90, 90, -12, 12, -270, -240)],
                           95.0, 270.0, 'door.dds'),
    }
