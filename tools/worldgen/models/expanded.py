"""Expanded model files (chunk container type 2) from Python descriptions:
the geometry block (chunk 4000), the skeleton block (chunk 4001) and the
name lists (4005, 4013 geometry; 4006, 4008, 4014 skeleton). Also the
material code tables and one fixture per reader error code, each with the
code the reader must report.

Every record is written field by field from the model file layout; the
tests compare what the reader makes of these files with the descriptions
below, never with the reader's own output."""
import struct

import numpy as np

from .. import riff

VERSION = 38
COLLISION_KEY = 0x64B0B3FA


def names(strings):
    out = struct.pack('<I', len(strings))
    for s in strings:
        out += s.encode('utf-16-le') + b'\0\0'
    return out


def file_format(gr_format):
    """The file vertex format whose graphics format is gr_format (the
    inverse of ((v & 0xFF0) << 4) | ((v >> 8) & 0x30) | (v & 0xF) for
    formats without bits 4-5)."""
    return ((gr_format >> 4) & 0xFF0) | (gr_format & 0xF)


def vertex_size(gr_format):
    size = 12 if gr_format & 1 else 0
    size += 12 if gr_format & 4 else 0
    sets = bin((gr_format >> 8) & 0xFF).count('1')
    return size + 8 * sets


# --- geometry ---------------------------------------------------------------

# Values of the effect records; the tests expect exactly these handed on.
CLOUD_FORCE = (1.0, 2.0, 3.0)
CLOUD_ACCELERATION = (4.0, 5.0, 6.0)
CLOUD_LIFETIME = (7.0, 8.0)
# shape size, velocity, inherit, speed, random velocity, particle mass
EMITTER_PARAMS = (1.0, 2.0, 0.0, 0.0, 1.0, 0.0, 0.5, 1.0, 2.0, 0.0, 1.0, 1.0, 2.0)
LIGHTNING_LIFETIME = (0.2, 0.5)
LIGHTNING_FLICKER = 10.0
LIGHTNING_SEGMENTS = 3
LIGHTNING_FLOATS = (1.0, 2.0, 3.0, 0.5)  # scroll rate, texture length, width, jitter
LIGHTNING_PERIOD = 0.1
LIGHTNING_SIZE = (1.0, 2.0)


def lightning_points(points):
    """The kinds of a lightning's sources or targets (a count: kind 0)."""
    return points if isinstance(points, list) else [0] * points


def cloth_data(c):
    """The arrays of a cloth description: a strip of quads, the first
    'locks' vertices locked, the second level keeping lod_vertices; quads
    of 'size' units a side, locked vertices on 'lock_bones' bones in turn."""
    v, sets, size = c['vertices'], c['sets'], c.get('size', 1.0)
    verts = []
    for i in range(v):
        verts += [size * (i % 2), size * (i // 2), 0.0] + [0.5 * (i % 2), 0.5 * (i // 2)] * sets
    tris = []
    for q in range(v // 2 - 1):
        a = 2 * q
        tris += [a, a + 1, a + 2, a + 1, a + 3, a + 2]
    pairs0 = [(i, i + 1) for i in range(v - 1)]
    lod_v = c.get('lod_vertices', 0 if c['flags'] & 2 else max(c['locks'], v - 1))
    lod_tris = [0, 1, 2] if lod_v >= 3 else []
    pairs1 = [(i, i + 1) for i in range(lod_v - 1)] if lod_v else []
    dropped = v - lod_v if lod_v else 0
    locks = v if c['flags'] & 0x40 else c['locks']
    return {'bone_a': [1], 'bone_b': [0], 'vertices': verts, 'indices': tris,
            'lock_bones': [i % c.get('lock_bones', 2) for i in range(locks)],
            'colliders': [(2, 0, (0.0, 0.0, 0.0), (0.0, 0.0, 1.0), 1.5)],
            'soft': [0.5] * c.get('soft', 0), 'pairs': [pairs0, pairs1],
            'rest': [[size * (1.0 + 0.5 * i) for i in range(len(pairs0))], [size * 2.0] * len(pairs1)],
            'lod_vertices': lod_v, 'lod_indices': lod_tris,
            'lod_weights': [0.25, 0.25, 0.5] * dropped, 'lod_parents': [0, 1, 2] * dropped}


def cloth_record(c):
    d = cloth_data(c)
    hdr = bytearray(46)
    struct.pack_into('<III', hdr, 0, len(d['bone_a']), len(d['bone_b']), c['material'])
    hdr[12] = c['flags']
    hdr[13] = c.get('rigidness', 0)
    struct.pack_into('<f', hdr, 14, c.get('weight', 0.0))
    hdr[19] = c['sets']
    struct.pack_into('<HIIIH', hdr, 20, c['vertices'], len(d['indices']), c['locks'], len(d['colliders']),
                     len(d['soft']))
    struct.pack_into('<HHHI', hdr, 36, len(d['pairs'][0]), len(d['pairs'][1]), d['lod_vertices'],
                     len(d['lod_indices']))
    out = bytes(hdr)
    out += struct.pack('<%dI' % len(d['bone_a']), *d['bone_a']) + struct.pack('<%dI' % len(d['bone_b']), *d['bone_b'])
    out += struct.pack('<%df' % len(d['vertices']), *d['vertices'])
    out += struct.pack('<%dH' % len(d['indices']), *d['indices'])
    out += struct.pack('<%dI' % len(d['lock_bones']), *d['lock_bones'])
    for t, b, ctr, ax, r in d['colliders']:
        out += struct.pack('<II3f3ff', t, b, *ctr, *ax, r)
    out += struct.pack('<%df' % len(d['soft']), *d['soft'])
    for lv in range(2):
        out += b''.join(struct.pack('<HH', *p) for p in d['pairs'][lv])
        out += struct.pack('<%df' % len(d['rest'][lv]), *d['rest'][lv])
    out += struct.pack('<%dH' % len(d['lod_indices']), *d['lod_indices'])
    out += struct.pack('<%df' % len(d['lod_weights']), *d['lod_weights'])
    out += struct.pack('<%dH' % len(d['lod_parents']), *d['lod_parents'])
    return out

def geometry(desc, sections=None):
    """desc: dict with the lists below (missing ones empty). sections, when a
    list, receives (name, start, end) of each body section."""
    lights = desc.get('lights', [])
    tracks = desc.get('anim_tracks', [])
    plain = desc.get('plain', [])
    slots = [s for m in plain for s in m['slots']]
    mode = desc.get('slot_mode', 0)
    binary = desc.get('binary', [])
    btex = desc.get('binary_textures', [])
    consts = [c for m in binary for c in m['constants']]
    xforms = desc.get('tex_transforms', [])
    cloths = desc.get('cloths')
    lightnings = desc.get('lightnings')
    geosets = desc.get('geosets', [])
    layers = desc.get('collision', [])
    streaks = desc.get('streaks', [])
    emitters = desc.get('streak_emitters', [])
    gtracks = desc.get('geometry_tracks', [])
    clouds = desc.get('clouds')

    h = bytearray(84)
    content = (0x20 if cloths is not None else 0) | (0x80 if lightnings is not None else 0)
    struct.pack_into('<IIIII', h, 0, desc.get('version', VERSION), 0, content, 0x1111, 0x2222)
    struct.pack_into('<BBHBBHI', h, 0x18, len(plain), len(binary), len(consts), len(slots), len(btex),
                     len(xforms), mode)
    struct.pack_into('<I', h, 0x24, desc.get('header_flags', 0))
    struct.pack_into('<BBB', h, 0x30, len(lights), len(streaks), len(emitters))
    body = bytearray()

    def mark(name, start):
        if sections is not None:
            sections.append((name, 84 + start, 84 + len(body)))

    s = len(body)
    for l in lights:
        body += struct.pack('<B3Bfff12x', l['type'], *l['rgb'], l['intensity'], l['near'], l['far'])
    mark('lights', s)

    s = len(body)
    for t in tracks:
        counts = t['counts']
        body += struct.pack('<II4I', t.get('light', 0), 0, *counts)  # light, spare word, key counts
        if sum(counts) > 1000:
            continue  # a count that does not fit: no data follows
        for run, n in enumerate(counts):
            body += struct.pack('<%df' % n, *[0.5 * (k + 1) for k in range(n)])
            body += bytes((3 if run == 0 else 4) * n)
    struct.pack_into('<H', h, 0x50, len(tracks))
    mark('anim_tracks', s)

    s = len(body)
    for m in plain:
        body += struct.pack('<BBIBB', m['flags'], m['shader'], m.get('curve', 0), m.get('pixel_shader', 0),
                            m.get('slot_count', len(m['slots'])))
    body += b''.join(struct.pack('<H', sl['stage']) for sl in slots)
    body += b''.join(struct.pack('<b', sl['texture']) for sl in slots)
    body += b''.join(struct.pack('<I', sl.get('hash', 0)) for sl in slots)
    body += b''.join(struct.pack('<B', sl['op']) for sl in slots)
    body += b''.join(struct.pack('<B', sl['coord']) for sl in slots)
    if mode:
        body += b''.join(struct.pack('<B', sl['address']) for sl in slots)
    mark('plain', s)

    s = len(body)
    for m in binary:
        body += struct.pack('<BBIBBB', m['flags'], m['kind'], m.get('curve', 0), 0,
                            m.get('const_count', len(m['constants'])), 0)
    for t in btex:
        body += struct.pack('<Hb', t['stage'], t['texture'])
        if mode:
            body += struct.pack('<B', t['address'])
    body += b''.join(struct.pack('<I', c['kind']) for c in consts)
    body += b''.join(struct.pack('<I', c['hash']) for c in consts)
    body += b''.join(c['name'].encode() + b'\0' for c in consts)
    body += b''.join(struct.pack('<I', x['flags']) for x in xforms)
    body += b''.join(struct.pack('<I', x['hash']) for x in xforms)
    mark('binary', s)

    s = len(body)
    if cloths is not None:
        body += struct.pack('<II', 0, len(cloths))
        for c in cloths:
            body += cloth_record(c)
    mark('cloths', s)

    s = len(body)
    if lightnings is not None:
        for ln in lightnings:
            body += struct.pack('<II2ffI4fII', ln.get('flags', 4), ln['material'], *LIGHTNING_LIFETIME,
                                LIGHTNING_FLICKER, LIGHTNING_SEGMENTS, *LIGHTNING_FLOATS,
                                len(ln['sources']) if isinstance(ln['sources'], list) else ln['sources'],
                                len(ln['targets']) if isinstance(ln['targets'], list) else ln['targets'])
        for ln in lightnings:
            for kind in lightning_points(ln['sources']):
                body += struct.pack('<II3fI', 0, kind, LIGHTNING_PERIOD, *LIGHTNING_SIZE, 0xFFFFFFFF)
        for ln in lightnings:
            for kind in lightning_points(ln['targets']):
                body += struct.pack('<II2f', 0, kind, *LIGHTNING_SIZE)
        struct.pack_into('<H', h, 0x52, len(lightnings))
    mark('lightnings', s)

    s = len(body)
    for g in geosets:
        lod = g['indices']  # three lists
        counts = [len(x) for x in lod]
        fmt = g['format']
        verts = np.asarray(g['vertices'], dtype='<f4')
        locked = g.get('locked', [])  # 12-byte records
        body += struct.pack('<HHIIIIIIII', g['material'], g.get('flags', 0), counts[0], counts[1], counts[2],
                            len(verts), g.get('file_format', file_format(fmt)), len(g['groups']), len(g['bones']),
                            len(locked))
        body += np.asarray(lod[0], dtype='<u2').tobytes()
        if counts[1] != counts[0]:
            body += np.asarray(lod[1], dtype='<u2').tobytes()
        if counts[2] != counts[1]:
            body += np.asarray(lod[2], dtype='<u2').tobytes()
        body += verts.tobytes()
        body += np.asarray(g['groups'], dtype='<u4').tobytes()
        body += np.asarray(g['bones'], dtype='<u4').tobytes()
        body += b''.join(locked)
    struct.pack_into('<I', h, 0x44, len(geosets))
    mark('geosets', s)

    s = len(body)
    for ly in layers:
        body += struct.pack('<II', len(ly['indices']), len(ly['points']))
        body += np.asarray(ly['indices'], dtype='<u2').tobytes()
        body += np.asarray(ly['points'], dtype='<f4').tobytes()
    struct.pack_into('<H', h, 0x4C, len(layers))
    mark('collision', s)

    s = len(body)
    for st in streaks:
        body += struct.pack('<IIiI', 0, st['material'], st['bone'], 0)
    for e in emitters:
        body += struct.pack('<II60xfffI', e['flags'], e['streak'], e['lifetime'], e['period'], e['value'],
                            e.get('curve', 0))
    mark('streaks', s)

    s = len(body)
    for n in gtracks:
        body += struct.pack('<I', n) + bytes(8 * n)
    struct.pack_into('<I', h, 0x48, len(gtracks))
    mark('geometry_tracks', s)

    s = len(body)
    if clouds is not None:
        block = bytearray()
        cl_list, em_list, keys = clouds['clouds'], clouds['emitters'], clouds['keys']
        for c in cl_list:
            block += struct.pack('<IiIIfff3f3f2fIIIIfII', c.get('word', 0), c['bone'], c['material'],
                                 c.get('scale_hash', 0), c['scale'], 0, c.get('drag', 0.0), *CLOUD_FORCE,
                                 *CLOUD_ACCELERATION, *CLOUD_LIFETIME, *c.get('flipbook', (0, 0, 0, 0, 0.0)),
                                 c['emitters'], c['keys'])
        for e in em_list:
            rec = bytearray(80)
            rec[16] = e['sort']
            struct.pack_into('<If', rec, 20, e['kind'], e.get('period', 1.5))
            struct.pack_into('<13f', rec, 28, *EMITTER_PARAMS)
            block += rec
        for k in range(len(keys)):
            block += struct.pack('<4f', 0.0, 0.0, 1.0, -float(k))
        block += b''.join(struct.pack('<f', 0.25 * k) for k in range(len(keys)))
        block += b''.join(struct.pack('<I', k) for k in keys)
        struct.pack_into('<IIII', h, 0x34, len(block), len(cl_list), len(em_list), len(keys))
        body += block
    mark('clouds', s)
    return bytes(h) + bytes(body)


# --- skeleton ---------------------------------------------------------------

def colour_key(k):
    """Key k of a colour curve: time in ticks, then red, green, blue, alpha."""
    return (50000 * k, 10 * k + 1, 20 * k + 2, 30 * k + 3, 255 - k)


def float_key(k):
    return (50000 * k, 1.0 + k)


def skeleton(desc, sections=None):
    cyl = desc.get('cylinders', [])
    points = desc.get('action_points', [])
    bones = desc.get('bones', [{'t': [], 'r': [], 's': []}])
    rec12 = desc.get('records12', [])
    seq_keys = desc.get('sequence_keys', [])
    seqs = desc.get('sequences', [])
    rec16 = desc.get('records16', [])
    sounds = desc.get('sounds', [])
    sound_keys = desc.get('sound_keys', [])
    tex_anims = desc.get('tex_anims', [])
    curves = [desc.get(k, []) for k in ('colour_curves', 'float_curves', 'curves8', 'curves5', 'curves20')]
    events = desc.get('events', [])

    h = bytearray(88)
    struct.pack_into('<IIIII', h, 0, desc.get('version', VERSION), 0, desc.get('header_flags', 0), 0x3333, 0x4444)
    struct.pack_into('<IIIfIfIiIIHHIII', h, 0x14, len(cyl), len(seqs), desc.get('skeleton_word', 0),
                     desc.get('impostor_distance', 0.0), desc.get('link_key', 0), desc.get('scale', 0.0),
                     len(bones), desc.get('bone_word', 0), len(points), len(rec12), len(seq_keys), len(events),
                     len(sounds), len(sound_keys), len(tex_anims))
    struct.pack_into('<HHBBBB', h, 0x50, len(curves[0]), len(rec16), len(curves[1]), len(curves[2]),
                     len(curves[3]), len(curves[4]))
    body = bytearray()

    def mark(name, start):
        if sections is not None:
            sections.append((name, 88 + start, 88 + len(body)))

    s = len(body)
    for c in cyl:
        body += struct.pack('<Ifff', *c)
    mark('cylinders', s)
    s = len(body)
    for p in points:
        body += struct.pack('<I5f', p['key'], *p.get('rest', (0, 0, 0, 0, 0)))
    mark('action_points', s)
    s = len(body)
    for b in bones:
        body += struct.pack('<fffI', *b.get('pivot', (0, 0, 0)), b.get('flags', 0))
    # Key blocks: the counts, then per kind all times (ticks) and all values.
    # A key is a time in seconds (default values) or (ticks, values).
    defaults = {'t': (1, 2, 3), 'r': (0, 0, 0, 1), 's': (1, 1, 1)}
    for b in bones:
        body += struct.pack('<HHH', len(b['t']), len(b['r']), len(b['s']))
        for kind in 't', 'r', 's':
            keys = [k if isinstance(k, tuple) else (int(round(k * 100000)), defaults[kind]) for k in b[kind]]
            body += b''.join(struct.pack('<i', k[0]) for k in keys)
            body += b''.join(struct.pack('<%df' % len(k[1]), *k[1]) for k in keys)
    mark('bones', s)
    s = len(body)
    for n in rec12:
        body += struct.pack('<III', 0, 0, n) + bytes(4 * n)
    mark('records12', s)
    s = len(body)
    body += b''.join(struct.pack('<I', t) for t, _ in seq_keys)
    body += bytes(v for _, v in seq_keys)
    mark('sequence_keys', s)
    s = len(body)
    for q in seqs:
        body += struct.pack('<BIIIBBIf', q['bank'], q['id'], q['start'], q['end'], q['first_key'], q['end_key'],
                            q.get('loop', 0), q.get('value', 0.0))
    mark('sequences', s)
    s = len(body)
    # A 16-byte record: a bone count (zero bones), or a deformer set
    # (sequence id, sub-key, bones 1-based) with a kept word of 0.
    for r in rec16:
        sid, sub, bl = (0, 0, [0] * r) if isinstance(r, int) else r
        body += struct.pack('<IIII', sid, sub, 0, len(bl)) + b''.join(struct.pack('<I', b) for b in bl)
    mark('records16', s)
    s = len(body)
    body += b''.join(struct.pack('<I', sd['sequence']) for sd in sounds)
    body += b''.join(struct.pack('<iIfhhh', sd.get('time', 0), sd['file'], sd['volume'], *sd['at']) for sd in sounds)
    body += b''.join(struct.pack('<III', k['file'], 0, k['key']) for k in sound_keys)
    mark('sounds', s)
    s = len(body)
    # Texture animations: a key alone, or {key, base, flags, t, s} with
    # translation and scale keys (ticks, 3 floats); every 20-byte head, then
    # every key block.
    tex_anims = [{'key': a} if isinstance(a, int) else a for a in tex_anims]
    for a in tex_anims:
        body += struct.pack('<3fII', *a.get('base', (0, 0, 0)), a.get('flags', 0), a['key'])
    for a in tex_anims:
        t, sc = a.get('t', []), a.get('s', [])
        body += struct.pack('<HH', len(t), len(sc))
        for keys in t, sc:
            body += b''.join(struct.pack('<i', k[0]) for k in keys)
            body += b''.join(struct.pack('<3f', *k[1]) for k in keys)
    mark('tex_anims', s)
    for name, key_bytes, lst in zip(('colour_curves', 'float_curves', 'curves8', 'curves5', 'curves20'),
                                    (8, 8, 8, 5, 20), curves):
        s = len(body)
        for c in lst:
            body += struct.pack('<II', c['hash'], c['keys'])
            if name == 'colour_curves':
                body += b''.join(struct.pack('<I4B', *colour_key(k)) for k in range(c['keys']))
            elif name == 'float_curves':
                body += b''.join(struct.pack('<If', *float_key(k)) for k in range(c['keys']))
            else:
                body += bytes(key_bytes * c['keys'])
        mark(name, s)
    s = len(body)
    # An event: a time, or (time, skip word, file index).
    events = [e if isinstance(e, tuple) else (e, 0, 0) for e in events]
    body += b''.join(struct.pack('<I', e[0]) for e in events)
    body += b''.join(struct.pack('<II', e[1], e[2]) for e in events)
    mark('events', s)
    return bytes(h) + bytes(body)


def model_file(geom=None, skel=None, texture_names=None, sound_files=None, lineage=None, extra=()):
    chunks = []
    if texture_names is not None:
        chunks.append((4005, names(texture_names)))
    if geom is not None:
        chunks.append((4000, geom))
    if sound_files is not None:
        chunks.append((4006, names(sound_files)))
    if lineage is not None:
        chunks.append((4008, names(lineage)))
    if skel is not None:
        chunks.append((4001, skel))
    chunks.extend(extra)
    return riff.write(2, chunks)


# --- the models -------------------------------------------------------------

BOX_VERTICES = [[x, y, z, 0, 0, 1, x / 20 + 0.5, y / 20 + 0.5]
                for z in (-20.0, 0.0) for y in (-10.0, 10.0) for x in (-10.0, 10.0)]
BOX_INDICES = [0, 1, 2, 2, 1, 3, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5, 2, 3, 6, 6, 3, 7, 0, 2, 4, 4, 2, 6,
               1, 5, 3, 3, 5, 7]
FMT = 0x105  # position, normal, one texture set


def box_geoset(material=0, lods=(36, 36, 36), bones=(0,)):
    lists = [BOX_INDICES[:n] for n in lods]
    return {'material': material, 'indices': lists, 'format': FMT, 'vertices': BOX_VERTICES,
            'groups': [len(bones)], 'bones': list(bones)}


def plain_material(slots=1):
    return {'flags': 0, 'shader': 1, 'slots': [{'stage': 0x3, 'texture': 0, 'op': 1, 'coord': 0}] * slots}


ONE_SEQUENCE = {'sequences': [{'bank': 0, 'id': 0x51, 'start': 0, 'end': 100000, 'first_key': 0, 'end_key': 0}]}


def box():
    geom = {'plain': [plain_material()], 'geosets': [box_geoset()]}
    skel = dict(ONE_SEQUENCE, cylinders=[(0, 14.0, 20.0, 0.0)])
    return {'geom': geom, 'skel': skel, 'texture_names': ['box.dds']}


FIGURE_POINTS = [0x1000, 0x2000, 0x2000, COLLISION_KEY, 0x3000]


# The figure's face deformer sets {sequence id, sub-key, bones (1-based)},
# written out of order (the reader sorts them by id and sub-key): the face
# (bones 3 and 2) for sequence 0x20, bone 1 for 0x10 under sub-key 1.
FIGURE_DEFORMERS = [(0x20, 0, [3, 2]), (0x10, 1, [1])]
# Its texture animations: on the slot with translation and scale keys, on
# the clock with translation keys, projective with scale keys.
FIGURE_TEX_ANIMS = [
    {'key': 0x7F0, 'base': (0.1, 0.2, 0.0), 'flags': 0,
     't': [(0, (0.0, 0.0, 0.0)), (100000, (1.0, 0.5, 0.0)), (250000, (0.0, 2.0, 0.0))],
     's': [(50000, (1.0, 1.0, 1.0)), (200000, (2.0, 4.0, 1.0))]},
    {'key': 0x7F1, 'base': (0.0, 0.0, 0.0), 'flags': 1 << 27, 't': [(0, (0.0, 0.0, 0.0)), (150000, (1.0, 1.0, 0.0))]},
    {'key': 0x7F2, 'base': (0.25, 0.0, 0.0), 'flags': 1 << 29, 's': [(0, (1.0, 1.0, 1.0)), (100000, (3.0, 3.0, 1.0))]},
]


def figure():
    """Three bones, two sequences, three geosets (materials 1, 0, 1), action
    points with a shared key and the collision key, cylinders 0 and 2, two
    lights, ambient sounds after one sequence sound, face deformer sets and
    texture animations with keys."""
    geom = {
        'plain': [plain_material(), plain_material()],
        'geosets': [box_geoset(1, bones=(0, 1)), box_geoset(0, (36, 24, 24), bones=(2,)), box_geoset(1)],
        'lights': [{'type': 0, 'rgb': (255, 128, 0), 'intensity': 2.0, 'near': 10.0, 'far': 300.0},
                   {'type': 1, 'rgb': (10, 20, 30), 'intensity': 0.5, 'near': 0.0, 'far': 0.0},
                   {'type': 7, 'rgb': (1, 2, 3), 'intensity': 1.0, 'near': 0.0, 'far': 0.0}],
    }
    skel = {
        'link_key': 0x2000, 'scale': 1.25, 'header_flags': 0, 'skeleton_word': 0xABCD,
        'cylinders': [(0, 40.0, 90.0, 0.0), (2, 25.0, 60.0, 5.0)],
        'action_points': [{'key': k} for k in FIGURE_POINTS],
        'bones': [{'t': [0.0, 0.5, 1.0], 'r': [0.0, 1.0], 's': []}, {'t': [], 'r': [0.0], 's': [0.0, 2.0]},
                  {'t': [], 'r': [], 's': []}],
        'sequence_keys': [(0, 1), (50000, 2), (100000, 3)],
        'sequences': [{'bank': 0, 'id': 0x10, 'start': 0, 'end': 100000, 'first_key': 0, 'end_key': 2},
                      {'bank': 0, 'id': 0x20, 'start': 100000, 'end': 300000, 'first_key': 1, 'end_key': 3,
                       'loop': 50000}],
        'sounds': [{'sequence': 1, 'file': 0, 'volume': 1.0, 'at': (0, 0, 0)},
                   {'sequence': 2, 'file': 1, 'volume': 0.5, 'at': (10, -20, 30)},
                   {'sequence': 9, 'file': 2, 'volume': 0.25, 'at': (-5, 6, -7)}],
        'sound_keys': [{'file': 0, 'key': 5}, {'file': 2, 'key': 9}, {'file': 1, 'key': 9}],
        'records16': FIGURE_DEFORMERS,
        'tex_anims': FIGURE_TEX_ANIMS,
    }
    return {'geom': geom, 'skel': skel, 'texture_names': ['figure.dds'],
            'sound_files': ['step.wav', 'wind.wav', '\\abs\\hum.wav']}


def prop():
    """Three level-of-detail lists: 36, 24, 12 indices."""
    geom = {'plain': [plain_material()], 'geosets': [box_geoset(0, (36, 24, 12))],
            'anim_tracks': [{'counts': (2, 1, 0, 3)}]}
    skel = dict(ONE_SEQUENCE, cylinders=[(0, 10.0, 1.5, 0.0)], header_flags=2)
    return {'geom': geom, 'skel': skel, 'texture_names': ['prop.dds']}


def kitchen_sink():
    """Every body section non-empty: the source of the truncated fixtures."""
    geom = {
        'lights': [{'type': 0, 'rgb': (1, 2, 3), 'intensity': 1.0, 'near': 0.0, 'far': 0.0}],
        'anim_tracks': [{'counts': (1, 1, 1, 1)}],
        # Material 0 has a colour curve and colour animation (stage bit 0x8).
        'plain': [dict(plain_material(), curve=7, slots=[{'stage': 0x9, 'texture': 0, 'op': 1, 'coord': 0}]),
                  plain_material()],
        'binary': [{'flags': 2, 'kind': 1, 'constants': [{'kind': 2, 'hash': 7, 'name': 'Tint'},
                                                         {'kind': 0, 'hash': 0, 'name': 'Glow'}]}],
        'binary_textures': [{'stage': 0x103, 'texture': 0}],
        'tex_transforms': [{'flags': 0, 'hash': 0}],
        'cloths': [{'material': 0, 'flags': 0x41, 'sets': 1, 'vertices': 4, 'locks': 1, 'soft': 3}],
        'lightnings': [{'material': 0, 'sources': [5], 'targets': [1, 2]}],
        'geosets': [box_geoset(0)],
        'collision': [{'indices': [0, 1, 2], 'points': [[0, 0, 0], [1, 0, 0], [0, 1, 0]]}],
        'streaks': [{'material': 2, 'bone': -1}],
        'streak_emitters': [{'flags': 5, 'streak': 0, 'lifetime': 1.0, 'period': 0.1, 'value': 2.0, 'curve': 7},
                            {'flags': 0xFF, 'streak': 0, 'lifetime': 2.0, 'period': 0.5, 'value': 1.0, 'curve': 99}],
        'geometry_tracks': [2],
        'clouds': {'clouds': [{'bone': 0, 'material': 0, 'scale': 1.0, 'emitters': 3, 'keys': 1, 'scale_hash': 8,
                               'word': 1, 'drag': 0.25},
                              {'bone': -1, 'material': 2, 'scale': 0.5, 'emitters': 3, 'keys': 2,
                               'scale_hash': 0x77, 'flipbook': (4, 4, 0, 16, 10.0)}],
                   'emitters': [{'sort': 3, 'kind': 0}, {'sort': 1, 'kind': 1}, {'sort': 2, 'kind': 2},
                                {'sort': 6, 'kind': 3}, {'sort': 4, 'kind': 4}, {'sort': 5, 'kind': 9}],
                   'keys': [0, 2, 9]},
    }
    skel = {
        'cylinders': [(0, 5.0, 10.0, 0.0)],
        'action_points': [{'key': 1}],
        'bones': [{'t': [0.0], 'r': [], 's': []}],
        'records12': [2],
        'sequence_keys': [(0, 1)],
        'sequences': [{'bank': 0, 'id': 1, 'start': 0, 'end': 10, 'first_key': 0, 'end_key': 1}],
        'records16': [1],
        'sounds': [{'sequence': 0, 'file': 0, 'volume': 1.0, 'at': (0, 0, 0)}],
        'sound_keys': [{'file': 0, 'key': 1}],
        'tex_anims': [{'key': 0x99, 't': [(0, (0.0, 0.0, 0.0)), (10, (1.0, 0.0, 0.0))]}],
        'colour_curves': [{'hash': 7, 'keys': 2}],
        'float_curves': [{'hash': 8, 'keys': 2}],
        'curves8': [{'hash': 9, 'keys': 1}],
        'curves5': [{'hash': 10, 'keys': 3}],
        'curves20': [{'hash': 11, 'keys': 1}],
        'events': [0x7FFFFFFE],
    }
    return {'geom': geom, 'skel': skel, 'texture_names': ['sink.dds'], 'sound_files': ['sink.wav']}


START_EVENT = 0x7FFFFFFF


def spawners():
    """{name: model}: start events (the last event at the end of time) that
    spawn a model of the skeleton's file table beside the file. spawner
    spawns the figure at its link key (an earlier event does not start);
    spawn_self and spawn_a/spawn_b spawn themselves."""
    def one(files, events):
        skel = dict(ONE_SEQUENCE, cylinders=[(0, 14.0, 20.0, 0.0)],
                    action_points=[{'key': 0x1000}, {'key': figure()['skel']['link_key']}], events=events)
        return {'geom': box()['geom'], 'skel': skel, 'texture_names': ['box.dds'], 'sound_files': files}
    return {'spawner': one(['figure.mdl', 'box.mdl'], [(5, 0, 1), (START_EVENT, 0, 0)]),
            'spawn_skipped': one(['figure.mdl'], [(START_EVENT, 1, 0)]),
            'spawn_self': one(['spawn_self.mdl'], [(START_EVENT, 0, 0)]),
            'spawn_a': one(['spawn_b.mdl'], [(START_EVENT, 0, 0)]),
            'spawn_b': one(['spawn_a.mdl'], [(START_EVENT, 0, 0)])}


def statue():
    """The figure's geometry on a skeleton that allows impostors (header
    flag 2), 90 units high, with its own impostor distance."""
    f = figure()
    skel = dict(f['skel'], header_flags=2, impostor_distance=500.0)
    return {'geom': f['geom'], 'skel': skel, 'texture_names': ['figure.dds'], 'sound_files': f['sound_files']}


def composite():
    """A composite skeleton (header flag 1, the figure's action points) and
    two part geometries."""
    skel = dict(figure()['skel'], header_flags=1)
    parts = {'part_a': {'geom': {'plain': [plain_material()], 'geosets': [box_geoset(0)]}, 'texture_names': ['a.dds']},
             'part_b': {'geom': {'plain': [plain_material(), plain_material()],
                                 'geosets': [box_geoset(1), box_geoset(0, (36, 24, 12))]},
                        'texture_names': ['b.dds']}}
    return {'skel': skel, 'sound_files': figure()['sound_files']}, parts



# --- collision streams and the collision models --------------------------------
# A model's collision file (archive stream 11) is a chunk container of type 2:
# 4012 {version 1, flag word, second word}, 4004 {version 2, count, outline
# entries}, 4007 {version 1, count, collision records}, 4011 {version 1,
# record count, records {kind 0..4, plane count, planes}}.

def outline_entry(plane, flags, portal, other, x, y, z):
    return struct.pack('<BBBB3f', plane, flags, portal, other, x, y, z)


def collision_stream(flag_word=0, second_word=0, outlines=(), records=(), solids=(), versions=None, extra=()):
    """outlines: (plane, flags, portal, other plane, x, y, z) tuples;
    records: (kind, radius, height, word); solids: (kind, [(a, b, c, d), ...]).
    versions: chunk id -> version to write instead (fixtures)."""
    v = {4012: 1, 4004: 2, 4007: 1, 4011: 1}
    v.update(versions or {})
    chunks = [(4012, struct.pack('<III', v[4012], flag_word, second_word))]
    if outlines:
        chunks.append((4004, struct.pack('<II', v[4004], len(outlines)) +
                       b''.join(outline_entry(*o) for o in outlines)))
    if records:
        chunks.append((4007, struct.pack('<II', v[4007], len(records)) +
                       b''.join(struct.pack('<Iff I'.replace(' ', ''), *r) for r in records)))
    if solids:
        body = struct.pack('<II', v[4011], len(solids))
        for kind, planes in solids:
            body += struct.pack('<II', kind, len(planes)) + b''.join(struct.pack('<4f', *pl) for pl in planes)
        chunks.append((4011, body))
    chunks.extend(extra)
    return riff.write(2, chunks)


def up_facing(points, tris):
    """Triangle indices wound so that every face looks up (normal towards
    -z, the side the vertical queries come from)."""
    out = []
    pts = np.asarray(points, dtype=np.float64)
    for a, b, c in tris:
        n = np.cross(pts[b] - pts[a], pts[c] - pts[a])
        out += [a, b, c] if n[2] < 0 else [a, c, b]
    return out


def grid_layer(x0, x1, y0, y1, z_of, steps=2):
    """A layer of (steps x steps) cells over the rectangle, heights z_of(x, y)."""
    pts, tris = [], []
    for j in range(steps + 1):
        for i in range(steps + 1):
            x = x0 + (x1 - x0) * i / steps
            y = y0 + (y1 - y0) * j / steps
            pts.append([x, y, z_of(x, y)])
    w = steps + 1
    for j in range(steps):
        for i in range(steps):
            a = j * w + i
            tris += [(a, a + 1, a + w), (a + 1, a + w + 1, a + w)]
    return {'points': pts, 'indices': up_facing(pts, tris)}


def box_solid(x0, x1, y0, y1, z0, z1):
    """The six planes (a x + b y + c z + d = 0, inside <= 0) of a box."""
    return [(-1.0, 0.0, 0.0, x0), (1.0, 0.0, 0.0, -x1), (0.0, -1.0, 0.0, y0), (0.0, 1.0, 0.0, -y1),
            (0.0, 0.0, -1.0, z0), (0.0, 0.0, 1.0, -z1)]


def house_layers():
    """Layer 1 the floor (10 up), layer 2 a ramp over the east half rising
    from 20 to 200, layer 3 two high slabs: one 11,990 above the ground
    (within the queries' reach), one 12,010 above (beyond it)."""
    floor = grid_layer(-200.0, 200.0, -150.0, 150.0, lambda x, y: -10.0, 4)
    ramp = grid_layer(0.0, 200.0, -150.0, 150.0, lambda x, y: -20.0 - 0.9 * x, 3)
    hi = grid_layer(-200.0, -100.0, -50.0, 50.0, lambda x, y: -11990.0, 1)
    top = grid_layer(100.0, 200.0, -50.0, 50.0, lambda x, y: -12010.0, 1)
    n = len(hi['points'])
    slabs = {'points': hi['points'] + top['points'], 'indices': hi['indices'] + [i + n for i in top['indices']]}
    return [floor, ramp, slabs]


def house():
    geom = {'plain': [plain_material()], 'geosets': [box_geoset()], 'collision': house_layers()}
    skel = dict(ONE_SEQUENCE, cylinders=[(0, 250.0, 300.0, 0.0)])
    return {'geom': geom, 'skel': skel, 'texture_names': ['house.dds']}


def house_collision():
    """Ground outline with a door portal into the floor, the floor's outline
    with a seed and a portal up the ramp, the ramp's outline; one convex
    solid of each kind 0..4; two collision records."""
    outlines = [
        (0, 0, 0, 0, -200.0, -150.0, 0.0), (0, 0, 0, 0, 200.0, -150.0, 0.0), (0, 0, 0, 0, 200.0, 150.0, 0.0),
        (0, 0x08, 1, 1, 20.0, 150.0, 0.0), (0, 0x10, 1, 1, -20.0, 150.0, 0.0), (0, 0x02, 0, 0, -200.0, 150.0, 0.0),
        (1, 0x01, 0, 0, -100.0, 0.0, -10.0),
        (1, 0, 0, 0, -190.0, -140.0, -10.0), (1, 0x08, 2, 2, 0.0, -140.0, -10.0), (1, 0x10, 2, 2, 0.0, 140.0, -10.0),
        (1, 0x02, 0, 0, -190.0, 140.0, -10.0),
        (2, 0x01, 0, 0, 100.0, 0.0, -110.0), (2, 0, 0, 0, 0.0, -140.0, -20.0), (2, 0, 0, 0, 190.0, -140.0, -191.0),
        (2, 0x02, 0, 0, 190.0, 140.0, -191.0),
    ]
    records = [(0, 250.0, 300.0, 7), (1, 30.0, 40.0, 0)]
    solids = [(k, box_solid(-200.0 + 80 * k, -140.0 + 80 * k, -150.0, -100.0, -100.0, 0.0)) for k in range(5)]
    return collision_stream(0x21, 0x5EC0, outlines, records, solids)


def fence_collision():
    """A fence: flag word bit 6 (never ray-tested for occlusion)."""
    return collision_stream(0x40, 0, [(0, 0x02, 0, 0, 0.0, 0.0, 0.0)], [(0, 5.0, 50.0, 0)])


def rock():
    layer = {'points': [[0.0, 0.0, -40.0], [30.0, 0.0, 0.0], [-15.0, 26.0, 0.0], [-15.0, -26.0, 0.0]],
             'indices': up_facing([[0.0, 0.0, -40.0], [30.0, 0.0, 0.0], [-15.0, 26.0, 0.0], [-15.0, -26.0, 0.0]],
                                  [(0, 1, 2), (0, 2, 3), (0, 3, 1)])}
    geom = {'plain': [plain_material()], 'geosets': [box_geoset()], 'collision': [layer]}
    skel = dict(ONE_SEQUENCE, cylinders=[(0, 30.0, 40.0, 0.0)])
    return {'geom': geom, 'skel': skel, 'texture_names': ['rock.dds']}


def rock_collision():
    return collision_stream(0, 0, [(0, 0, 0, 0, 30.0, 0.0, 0.0), (0, 0, 0, 0, -15.0, 26.0, 0.0),
                                   (0, 0x02, 0, 0, -15.0, -26.0, 0.0)], [(0, 30.0, 40.0, 0)])


# Cluster models: the material's file flag byte 1 is the culling flag; slot
# stage flag 0x20 and operation byte 4 are the cluster's allowed ones.
def cluster_material(cull=True, stage=0x20, op=4):
    return {'flags': 1 if cull else 0, 'shader': 1, 'slots': [{'stage': stage, 'texture': 0, 'op': op, 'coord': 0}]}


def grass_cluster(texture, cull=True, geosets=1, header_flags=0x1000):
    geom = {'plain': [cluster_material(cull)], 'geosets': [box_geoset()] * geosets, 'header_flags': header_flags}
    return {'geom': geom, 'skel': ONE_SEQUENCE, 'texture_names': [texture]}


def grass_clusters():
    """folder/name -> model: two files sharing a texture in one folder (the
    name's case differs), the same texture name in a second folder, one
    without the culling flag, one too complex (two geosets), one without
    parts."""
    return {
        'grass1/tuft.mdl': grass_cluster('grass.dds'),
        'grass1/clump.mdl': grass_cluster('GRASS.dds', header_flags=0),
        'grass2/tuft.mdl': grass_cluster('grass.dds'),
        'grass1/bare.mdl': grass_cluster('blade.dds', cull=False),
        'grass1/complex.mdl': grass_cluster('grass.dds', geosets=2),
        'grass1/empty.mdl': {'geom': {}, 'skel': ONE_SEQUENCE, 'texture_names': ['grass.dds']},
    }

def build(m, lineage=None):
    return model_file(geometry(m['geom']) if m.get('geom') is not None else None,
                      skeleton(m['skel']) if m.get('skel') is not None else None,
                      m.get('texture_names'), m.get('sound_files'), lineage)


GEOMETRY_CODES = {'lights': 20, 'anim_tracks': 20, 'plain': 11, 'binary': 11, 'cloths': 16, 'lightnings': 27,
                  'geosets': 14, 'collision': 14, 'streaks': 29, 'geometry_tracks': 28, 'clouds': 15}
SKELETON_CODES = {'cylinders': 19, 'action_points': 9, 'bones': 12, 'records12': 17, 'sequence_keys': 23,
                  'sequences': 8, 'records16': 33, 'sounds': 25, 'tex_anims': 13, 'colour_curves': 18,
                  'float_curves': 15, 'curves8': 30, 'curves5': 31, 'curves20': 32, 'events': 34}


def _replace_chunk(data, cid, block):
    kind, chunks = riff.read(data)
    return riff.write(kind, [(i, block if i == cid else d) for i, d in chunks])


def fixtures():
    """{name: (file bytes, kind 'G' or 'S', code)}: one block cut inside each
    section, and the faults the reader must refuse."""
    out = {}
    sink = kitchen_sink()
    good = build(sink)
    gsec, ssec = [], []
    g = geometry(sink['geom'], gsec)
    s = skeleton(sink['skel'], ssec)
    for name, start, end in gsec:
        assert end > start, name
        out['cut_g_' + name] = (_replace_chunk(good, 4000, g[:end - 1]), 'G', GEOMETRY_CODES[name])
    for name, start, end in ssec:
        assert end > start, name
        out['cut_s_' + name] = (_replace_chunk(good, 4001, s[:end - 1]), 'S', SKELETON_CODES[name])
    out['g_header'] = (_replace_chunk(good, 4000, g[:40]), 'G', 3)
    out['g_spare_byte'] = (_replace_chunk(good, 4000, g + b'\0'), 'G', 4)
    out['g_version'] = (_replace_chunk(good, 4000, struct.pack('<I', 37) + g[4:]), 'G', 6)
    out['g_short_version'] = (_replace_chunk(good, 4000, g[:3]), 'G', 6)
    out['s_header'] = (_replace_chunk(good, 4001, s[:50]), 'S', 3)
    out['s_version'] = (_replace_chunk(good, 4001, struct.pack('<I', 39) + s[4:]), 'S', 6)

    def variant(kind, code, change):
        m = kitchen_sink()
        change(m)
        return (build(m), kind, code)

    def set_(path, value):
        def f(m):
            obj = m
            for p in path[:-1]:
                obj = obj[p]
            obj[path[-1]] = value
        return f
    out['g_pixel_shader_8'] = variant('G', 11, set_(('geom', 'plain', 0, 'pixel_shader'), 8))
    out['g_texture_minus4'] = variant('G', 11, lambda m: m['geom']['plain'].__setitem__(
        0, {'flags': 0, 'shader': 1, 'slots': [{'stage': 0x3, 'texture': -4, 'op': 1, 'coord': 0}]}))
    out['g_slot_total'] = variant('G', 11, set_(('geom', 'plain', 0, 'slot_count'), 2))
    out['g_const_total'] = variant('G', 11, set_(('geom', 'binary', 0, 'const_count'), 3))
    out['g_coord_source'] = variant('G', 11, lambda m: m['geom']['plain'].__setitem__(
        0, {'flags': 0, 'shader': 1, 'slots': [{'stage': 0x3, 'texture': 0, 'op': 1, 'coord': 5}]}))
    out['g_geoset_material'] = variant('G', 14, lambda m: m['geom']['geosets'].__setitem__(0, box_geoset(9)))
    out['g_geoset_index'] = variant('G', 14, lambda m: m['geom']['geosets'][0]['indices'][0].__setitem__(5, 8))
    out['g_geoset_groups'] = variant('G', 14, set_(('geom', 'geosets', 0, 'groups'), [2]))
    out['g_cloth_material'] = variant('G', 16, set_(('geom', 'cloths', 0, 'material'), 3))
    out['g_cloth_soft_locks'] = variant('G', 16, set_(('geom', 'cloths', 0, 'soft'), 2))
    out['g_lightning_material'] = variant('G', 27, set_(('geom', 'lightnings', 0, 'material'), 3))
    out['g_lightning_none'] = variant('G', 27, set_(('geom', 'lightnings'), []))
    out['g_streak_material'] = variant('G', 29, set_(('geom', 'streaks', 0, 'material'), 3))
    out['g_streak_emitter_index'] = variant('G', 29, set_(('geom', 'streak_emitters', 0, 'streak'), 1))
    out['g_streak_period'] = variant('G', 29, set_(('geom', 'streak_emitters', 0, 'period'), 0.0))
    out['g_cloud_scale'] = variant('G', 15, set_(('geom', 'clouds', 'clouds', 0, 'scale'), -1.0))
    out['g_cloud_material'] = variant('G', 15, set_(('geom', 'clouds', 'clouds', 0, 'material'), 3))
    out['g_cloud_flipbook'] = variant('G', 15, set_(('geom', 'clouds', 'clouds', 0, 'flipbook'), (0, 2, 0, 0, 0.0)))
    out['g_cloud_emitters'] = variant('G', 15, set_(('geom', 'clouds', 'clouds', 0, 'emitters'), 4))
    # Counts whose 32-bit products wrap: 0x24924925 keys of 7 bytes is 2^32 + 3.
    out['g_wrapping_track'] = variant('G', 20, set_(('geom', 'anim_tracks', 0, 'counts'), (0x24924925, 0, 0, 0)))
    out['s_key_times'] = variant('S', 12, set_(('skel', 'bones', 0, 't'), [0.0, 1.0, 1.0]))
    out['s_no_bones'] = variant('S', 12, set_(('skel', 'bones'), []))
    out['s_tex_key_times'] = variant('S', 13, set_(('skel', 'tex_anims'), [
        {'key': 0x99, 's': [(5, (1.0, 1.0, 1.0)), (5, (2.0, 2.0, 2.0))]}]))
    out['s_no_sequences'] = variant('S', 8, set_(('skel', 'sequences'), []))
    base_seq = {'bank': 0, 'id': 1, 'start': 0, 'end': 10, 'first_key': 0, 'end_key': 1}
    for name, change in (('keys_backwards', {'first_key': 1, 'end_key': 0}), ('keys_past', {'end_key': 2}),
                         ('bank', {'bank': 1}), ('end_before_start', {'start': 20}), ('loop', {'loop': 10})):
        out['s_sequence_' + name] = variant('S', 8, set_(('skel', 'sequences'), [dict(base_seq, **change)]))
    return out


def lineage_files():
    """{name: file bytes} of the lineage cases, loose files in one folder:
    base (a skeleton with sequences), child (names base), empty_base (no
    sequences), orphan (names empty_base), self (names itself), cycle_a and
    cycle_b (name each other)."""
    base = dict(ONE_SEQUENCE, cylinders=[(0, 3.0, 6.0, 0.0)])
    child = dict(base)
    child['sequences'] = [{'bank': 1, 'id': 2, 'start': 0, 'end': 10, 'first_key': 0, 'end_key': 0}]
    geom = box()['geom']
    out = {'base.mdl': model_file(None, skeleton(base)),
           'child.mdl': model_file(geometry(geom), skeleton(child), ['x.dds'], lineage=['base.mdl']),
           'empty_base.mdl': model_file(geometry(geom), None, ['x.dds']),
           'orphan.mdl': model_file(geometry(geom), skeleton(child), ['x.dds'], lineage=['empty_base.mdl']),
           'self.mdl': model_file(geometry(geom), skeleton(child), ['x.dds'], lineage=['self.mdl']),
           'cycle_a.mdl': model_file(geometry(geom), skeleton(child), ['x.dds'], lineage=['cycle_b.mdl']),
           'cycle_b.mdl': model_file(geometry(geom), skeleton(child), ['x.dds'], lineage=['cycle_a.mdl']),
           # Its lineage name grows by a step that leads back to itself.
           'growing.mdl': model_file(geometry(geom), skeleton(child), ['x.dds'],
                                     lineage=['sub\\..\\growing.mdl'])}
    return out


# --- the material code tables, written from the file layout ---------------

SHADER_KINDS = [0, 1, 2, 3, 4, 5, 5, 5, 11, 11, 15]
STAGE_OPS = [0, 3, 4, 5, 7, 8, 13, 14, 1, 2, 9, 10, 6]
ADDRESS_MODES = [6, 0, 1, 2, 3, 4, 5]
STAGE_BITS = [(0x1, 0x1), (0x2, 0x2), (0x4, 0x8), (0x8, 0x20), (0x10, 0x200000), (0x20, 0x40000),
              (0x40, 0x800), (0x80, 0x80), (0x100, 0x100), (0x200, 0x200), (0x400, 0x400), (0x800, 0x10),
              (0x1000, 0x40), (0x2000, 0x4000), (0x4000, 0x8000), (0x8000, 0x20000), (0x10000, 0x80000)]


def shader_kind(b):
    b &= 0x7F
    return SHADER_KINDS[b] if b < len(SHADER_KINDS) else 0


def stage_op(b):
    return STAGE_OPS[b] if b < len(STAGE_OPS) else 0


def address_mode(b, coord):
    m = b & 0x1F
    if m >= 7 or (m == 5 and not coord & 0x80):
        return 6
    return ADDRESS_MODES[m] | (b & 0x20)


def stage_flags(s):
    g = 0
    for f, t in STAGE_BITS:
        if s & f:
            g |= t
    for pair in (0x3, 0x28, 0x50):
        if g & pair == pair:
            g &= ~pair
    if not g & 0x3:
        g &= ~0x78
    if not g & 0x78:
        g &= ~0x3
    return g


def tables_inc():
    lines = ['// Written by tools/worldgen: the model material code tables.']
    lines.append('static const uint32_t kShaderKinds[256] = {%s};' % ', '.join(str(shader_kind(b)) for b in range(256)))
    lines.append('static const uint32_t kStageOps[256] = {%s};' % ', '.join(str(stage_op(b)) for b in range(256)))
    lines.append('static const uint32_t kAddressModes[2][256] = {{%s}, {%s}};' % (
        ', '.join(str(address_mode(b, 0)) for b in range(256)),
        ', '.join(str(address_mode(b, 0x80)) for b in range(256))))
    rng = np.random.default_rng(66)
    words = [0, 1, 2, 3, 4, 0x9, 0x21, 0x41, 0x29, 0x51, 0x1FFFF, 0x10, 0x804] + \
        [int(v) for v in rng.integers(0, 0x20000, 200)]
    lines.append('struct StageCase { uint32_t file, gr; };')
    lines.append('static const StageCase kStageFlags[] = {%s};' % ', '.join(
        '{0x%x, 0x%x}' % (w, stage_flags(w)) for w in words))
    return '\n'.join(lines) + '\n'


def _f(v):
    """A C++ float literal."""
    text = '%.9g' % v
    if '.' not in text and 'e' not in text and 'n' not in text:
        text += '.0'
    return text + 'f'


def _cyl_expected(entries):
    """The three bound cylinders of a skeleton's entries (the first entry
    stands in for an index without its own)."""
    if not entries:
        return [(36.0, 72.0, 0.0)] * 3
    out, nxt = [], 0
    for i in range(3):
        use = 0
        if nxt < len(entries) and entries[nxt][0] == i:
            use, nxt = nxt, nxt + 1
        out.append(tuple(entries[use][1:]))
    return out


def write(out_dir, write_file):
    """Writes models/*.mdl (and the walker's *.dds), models/fixtures/*.mdl, models/lineage/*.mdl and
    models/models.inc under out_dir."""
    import os
    inc = [tables_inc()]
    named = {'box': box(), 'figure': figure(), 'prop': prop(), 'sink': kitchen_sink(), 'statue': statue()}
    named.update(spawners())
    comp, parts = composite()
    named['composite'] = comp
    named.update(parts)
    for name, m in named.items():
        write_file(os.path.join(out_dir, 'models', name + '.mdl'), build(m))
    # The world viewer's textured, animated figure with its textures.
    from . import walker
    write_file(os.path.join(out_dir, 'models', 'walker.mdl'), build(walker.model()))
    for name, data in walker.textures_of().items():
        write_file(os.path.join(out_dir, 'models', name), data)
    # Skeleton-only and geometry-only files, and an empty skeleton chunk.
    write_file(os.path.join(out_dir, 'models', 'no_skeleton.mdl'), model_file(geometry(box()['geom']), None, ['b.dds']))
    write_file(os.path.join(out_dir, 'models', 'not_a_model.mdl'), riff.write(3, [(4000, b'x')]))
    # A geoset the reader accepts and the graphics layer refuses: one group
    # placed by five transforms.
    refused = box()
    refused['geom']['geosets'] = [box_geoset(0, bones=(0, 1, 2, 3, 4))]
    write_file(os.path.join(out_dir, 'models', 'refused_geoset.mdl'), build(refused))
    inc.append('struct ModelFixture { const char* name; char kind; uint32_t code; };')
    inc.append('static const ModelFixture kModelFixtures[] = {')
    for name, (data, kind, code) in sorted(fixtures().items()):
        write_file(os.path.join(out_dir, 'models', 'fixtures', name + '.mdl'), data)
        inc.append('    {"%s", \'%s\', %d},' % (name, kind, code))
    inc.append('};')
    for name, data in lineage_files().items():
        write_file(os.path.join(out_dir, 'models', 'lineage', name), data)
    f = figure()
    cyl = _cyl_expected(f['skel']['cylinders'])
    inc.append('static const float kFigureCylinders[3][3] = {%s};' % ', '.join(
        '{%s, %s, %s}' % tuple(map(_f, c)) for c in cyl))
    inc.append('static const float kBoxCylinders[3][3] = {%s};' % ', '.join(
        '{%s, %s, %s}' % tuple(map(_f, c)) for c in _cyl_expected(box()['skel']['cylinders'])))
    sink = kitchen_sink()
    inc.append('static const uint32_t kSinkTexAnims = %d;' % len(sink['skel']['tex_anims']))
    inc.append('static const uint32_t kSinkGeosets = %d;' % len(sink['geom']['geosets']))
    inc.append('static const uint32_t kSinkStreaks = %d;' % len(sink['geom']['streaks']))
    # Each emitter's colour curve: the 1-based position of the skeleton
    # colour curve with its hash, 0 when none has it.
    hashes = [c['hash'] for c in sink['skel']['colour_curves']]
    inc.append('static const uint32_t kSinkStreakCurves[] = {%s};' % ', '.join(
        str(hashes.index(e['curve']) + 1 if e.get('curve') in hashes else 0) for e in sink['geom']['streak_emitters']))
    # The effects of the sink as the builder hands them on: emitters sorted by
    # their sort byte (stable), each added to its cloud with graphics shape
    # 0, 1, 2, 4, 3 for kinds 0..4 (4 beyond); each cloud's run of keys.
    cl = sink['geom']['clouds']
    owner = [i for i, c in enumerate(cl['clouds']) for _ in range(c['emitters'])]
    order = sorted(range(len(cl['emitters'])), key=lambda i: cl['emitters'][i]['sort'])
    shapes = [0, 1, 2, 4, 3]
    inc.append('struct SinkEmitter { uint32_t cloud, shape; };')
    inc.append('static const SinkEmitter kSinkCloudEmitters[] = {%s};' % ', '.join(
        '{%d, %d}' % (owner[i], shapes[cl['emitters'][i]['kind']] if cl['emitters'][i]['kind'] < 5 else 4)
        for i in order))
    inc.append('struct SinkObstacle { uint32_t cloud; float plane[4]; uint32_t type; float friction; };')
    obst, k = [], 0
    for ci, c in enumerate(cl['clouds']):
        for _ in range(c['keys']):
            w = cl['keys'][k]
            obst.append('{%d, {0.0f, 0.0f, 1.0f, %s}, %d, %s}' % (ci, _f(-float(k)), w if w <= 3 else 0, _f(0.25 * k)))
            k += 1
    inc.append('static const SinkObstacle kSinkObstacles[] = {%s};' % ', '.join(obst))
    inc.append('static const uint32_t kSinkClouds = %d, kSinkCloths = %d, kSinkLightnings = %d;' % (
        len(cl['clouds']), len(sink['geom']['cloths']), len(sink['geom']['lightnings'])))
    inc.append('static const float kCloudForce[3] = {%s}, kCloudAcceleration[3] = {%s}, kCloudLifetime[2] = {%s};'
               % (', '.join(map(_f, CLOUD_FORCE)), ', '.join(map(_f, CLOUD_ACCELERATION)),
                  ', '.join(map(_f, CLOUD_LIFETIME))))
    # Cloud 0's material has colour curve 1 (hash 7) and colour animation:
    # its first key as a graphics colour (A, R, G, B); its scale curve
    # (hash 8) makes the particle size the largest key value.
    ck = colour_key(0)
    inc.append('static const uint32_t kSinkCloudColour0 = 0x%02x%02x%02x%02x;' % (ck[4], ck[1], ck[2], ck[3]))
    fc = next(c for c in sink['skel']['float_curves'] if c['hash'] == 8)
    inc.append('static const float kSinkCloudSize0 = %s;' % _f(max(float_key(k)[1] for k in range(fc['keys']))))
    inc.append('static const float kSinkCloudSize1 = %s;' % _f(cl['clouds'][1]['scale']))
    inc.append('static const uint32_t kSinkFlipbook[4] = {%d, %d, %d, %d}; static const float kSinkFlipFps = %s;' % (
        *cl['clouds'][1]['flipbook'][:4], _f(cl['clouds'][1]['flipbook'][4])))
    ln = sink['geom']['lightnings'][0]
    inc.append('static const float kLightningLifetime[2] = {%s}, kLightningFloats[5] = {%s};' % (
        ', '.join(map(_f, LIGHTNING_LIFETIME)), ', '.join(map(_f, (LIGHTNING_FLICKER,) + LIGHTNING_FLOATS))))
    inc.append('static const uint32_t kLightningSegments = %d, kLightningPhase = %d;' % (
        LIGHTNING_SEGMENTS, (ln.get('flags', 4) >> 2) & 1))
    inc.append('static const float kLightningPeriod = %s, kLightningSize[2] = {%s};' % (
        _f(LIGHTNING_PERIOD), ', '.join(map(_f, LIGHTNING_SIZE))))
    # Kinds 0..2 pass, others become 0.
    inc.append('static const uint32_t kLightningSourceShapes[] = {%s};' % ', '.join(
        str(k if k <= 2 else 0) for k in lightning_points(ln['sources'])))
    inc.append('static const uint32_t kLightningTargetShapes[] = {%s};' % ', '.join(
        str(k if k <= 2 else 0) for k in lightning_points(ln['targets'])))
    cd = cloth_data(sink['geom']['cloths'][0])
    cf = sink['geom']['cloths'][0]['flags']
    inc.append('static const uint32_t kSinkClothFlags = 0x%x;  // without the normalising bit' % (
        (cf & 1) | (4 if cf & 0x40 else 0)))
    inc.append('static const uint32_t kSinkClothConstraints[2] = {%d, %d}, kSinkClothLodVertices = %d;' % (
        len(cd['pairs'][0]), len(cd['pairs'][1]), cd['lod_vertices']))
    inc.append('static const uint32_t kSinkClothColliders = %d, kSinkClothSoftLocks = %d;' % (
        len(cd['colliders']), len(cd['soft'])))
    inc.append('static const uint32_t kPartGeosets[] = {%s};' % ', '.join(
        str(len(p['geom']['geosets'])) for p in parts.values()))
    inc.append('static const float kStatueDistance = %s;' % _f(statue()['skel']['impostor_distance']))
    inc.append('static const uint32_t kFigureKeys[] = {%s};' % ', '.join('0x%x' % k for k in FIGURE_POINTS))
    inc.append('static const uint32_t kFigureLinkKey = 0x%x;' % f['skel']['link_key'])
    inc.append('static const float kFigureScale = %s;' % _f(f['skel']['scale']))
    inc.append('static const uint32_t kFigureSkeletonWord = 0x%x;' % f['skel']['skeleton_word'])
    inc.append('static const uint32_t kFigureGeosetMaterials[] = {%s};' % ', '.join(
        str(g['material']) for g in f['geom']['geosets']))
    inc.append('static const uint32_t kFigureLodCounts[][3] = {%s};' % ', '.join(
        '{%d, %d, %d}' % tuple(len(x) for x in g['indices']) for g in f['geom']['geosets']))
    # Lights: graphics type 1 for record type 0, 0 for 1, 1 otherwise.
    inc.append('struct FigureLight { uint32_t type; uint8_t rgb[3]; float intensity, nearDist, farDist; };')
    inc.append('static const FigureLight kFigureLights[] = {%s};' % ', '.join(
        '{%d, {%d, %d, %d}, %s, %s, %s}' % ((0 if l['type'] == 1 else 1), *l['rgb'], _f(l['intensity']),
                                               _f(l['near']), _f(l['far'])) for l in f['geom']['lights']))
    # Ambient sounds: the trailing sounds of no sequence (index >= count).
    seqs = len(f['skel']['sequences'])
    amb = []
    sounds = f['skel']['sounds']
    first = len(sounds)
    while first > 0 and sounds[first - 1]['sequence'] >= seqs:
        first -= 1
    for sd in sounds[first:]:
        amb.append(sd)
    inc.append('struct FigureSound { const wchar_t* file; float volume; float at[3]; };')
    inc.append('static const FigureSound kFigureAmbient[] = {%s};' % ', '.join(
        '{L"%s", %s, {%s, %s, %s}}' % (f['sound_files'][sd['file']].replace('\\', '\\\\'), _f(sd['volume']),
                                             *map(_f, sd['at'])) for sd in amb))
    keys = sorted(f['skel']['sound_keys'], key=lambda k: k['key'])
    inc.append('static const wchar_t* const kFigureFilesKey9[] = {%s};' % ', '.join(
        'L"%s"' % f['sound_files'][k['file']].replace('\\', '\\\\') for k in f['skel']['sound_keys'] if k['key'] == 9))
    write_file(os.path.join(out_dir, 'models', 'models.inc'), ('\n'.join(inc) + '\n').encode())
