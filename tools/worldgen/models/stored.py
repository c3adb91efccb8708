"""Stored model geometry (chunk 3000) written from the expanded descriptions
of expanded.py, with the bytes its expansion must give, and the codec test
vectors: delta-coded key times, rotation keys (quaternions from scipy),
packed unit vectors and texture coordinates.

A stored chunk is the 48-byte header, then its sections, each with the
count or head the expanded chunk keeps in its header instead. The expected
expanded chunk is expanded.py's geometry block of the same description,
with the stored header words (flags, reduction limits), the sections
expanded.py does not write (the light tracks in their stored layout, the
0x400 groups) spliced in, no reduced index lists (the test strips the
reduced lists after checking them) and no cloth section (the test splices
in the cloth expansion's own output for the stored cloth section).

Run: /usr/bin/python3 -m tools.worldgen.models.stored OUTDIR"""
import os
import struct
import sys

import numpy as np
from scipy.spatial.transform import Rotation

from . import expanded
from .. import write_file

F32 = np.float32
ANGLE_FACTOR = F32(0.000095875264)
PI = F32(3.1415927)
UNIT_X = F32(0.000030518044)
UNIT_Y = F32(0.00006103702)
FRACTION = F32(0.000015259022)


# --- the codecs -------------------------------------------------------------

def word_bytes(prev, value):
    """The shortest signed delta word taking prev to value (mod 65536)."""
    d = (value - prev) & 0xFFFF
    sign, mag = (0, d) if d < 0x8000 else (1, 0x10000 - d)
    b0 = (mag & 0x3F) | (sign << 6)
    if mag < 0x40:
        return bytes([b0])
    b1 = (mag >> 6) & 0x7F
    if mag < 0x2000:
        return bytes([b0 | 0x80, b1])
    return bytes([b0 | 0x80, b1 | 0x80, mag >> 13])


def dd_bytes(values):
    """Non-decreasing 32-bit values as deltas of deltas."""
    out, last, before = bytearray(), 0, 0
    for v in values:
        pred = (2 * last - before) & 0xFFFFFFFF
        diff = (v - pred) & 0xFFFFFFFF
        sign, mag = (1, diff) if diff < 0x80000000 else (0, 0x100000000 - diff)
        groups = [mag & 0x3F, (mag >> 6) & 0x7F, (mag >> 13) & 0x7F, (mag >> 20) & 0x7F, mag >> 27]
        n = 5
        while n > 1 and not any(groups[n - 1:]):
            n -= 1
        for i in range(n):
            b = groups[i] | ((sign << 6) if i == 0 else 0)
            if i < n - 1:
                b |= 0x80
            out.append(b)
        before, last = last, v
    return bytes(out)


def read_word(data, at, prev):
    """(value, next offset) of a signed delta word, decoded as the format says."""
    b0 = data[at]
    mag, at = b0 & 0x3F, at + 1
    if b0 & 0x80:
        b1 = data[at]
        mag, at = mag | (b1 & 0x7F) << 6, at + 1
        if b1 & 0x80:
            assert data[at] <= 7
            mag, at = mag | data[at] << 13, at + 1
    return ((prev - mag) if b0 & 0x40 else (prev + mag)) & 0xFFFF, at


def read_dd(data, count):
    """(values, bytes used) of a delta-of-delta stream."""
    out, at, last, before = [], 0, 0, 0
    for _ in range(count):
        b = data[at]
        add, mag, at, shift, n = b & 0x40, b & 0x3F, at + 1, 6, 1
        while b & 0x80:
            b = data[at]
            at += 1
            if n == 4:
                assert b < 32
                mag |= b << 27
                break
            mag |= (b & 0x7F) << shift
            shift, n = shift + 7, n + 1
        v = (last + (last - before) + (mag if add else -mag)) & 0xFFFFFFFF
        assert v >= last
        out.append(v)
        before, last = last, v
    return out, at


def trace_quaternion(m):
    """The trace method on a row-vector matrix, as the format describes it."""
    t = m[0][0] + m[1][1] + m[2][2]
    if t > 0:
        s = np.sqrt(t + 1)
        return np.array([(m[1][2] - m[2][1]) * 0.5 / s, (m[2][0] - m[0][2]) * 0.5 / s,
                         (m[0][1] - m[1][0]) * 0.5 / s, 0.5 * s])
    i = 0 if m[0][0] > m[1][1] and m[0][0] > m[2][2] else (1 if m[1][1] > m[2][2] else 2)
    j, k = (i + 1) % 3, (i + 2) % 3
    s = np.sqrt(1 + 2 * m[i][i] - t)
    q = np.zeros(4)
    q[i], q[3] = 0.5 * s, (m[j][k] - m[k][j]) * 0.5 / s
    q[j], q[k] = (m[i][j] + m[j][i]) * 0.5 / s, (m[i][k] + m[k][i]) * 0.5 / s
    return q


def self_check():
    """The encoders read back by decoders written from the format, and
    scipy's quaternions against the format's trace method."""
    rng = np.random.default_rng(5)
    for _ in range(2000):
        prev, value = (int(x) for x in rng.integers(0, 65536, 2))
        data = word_bytes(prev, value)
        assert read_word(data, 0, prev) == (value, len(data))
    for _ in range(200):
        vals = [int(v) for v in np.cumsum(rng.integers(0, int(rng.choice([5, 1 << 12, 1 << 28])), 20))]
        vals = [v for v in vals if v < 1 << 32]
        data = dd_bytes(vals)
        assert read_dd(data, len(vals)) == (vals, len(data))
    for _ in range(500):
        codes = [int(x) for x in rng.integers(0, 65536, 3)]
        a, b, c = (float(angle(k)) for k in codes)
        ca, sa, cb, sb, cc, sc = np.cos(a), np.sin(a), np.cos(b), np.sin(b), np.cos(c), np.sin(c)
        m = np.array([[1, 0, 0], [0, ca, sa], [0, -sa, ca]]) @ np.array([[cb, 0, -sb], [0, 1, 0], [sb, 0, cb]]) @ \
            np.array([[cc, sc, 0], [-sc, cc, 0], [0, 0, 1]])
        q, r = quaternion(codes), trace_quaternion(m)
        assert min(np.abs(q - r).max(), np.abs(q + r).max()) < 1e-9, (codes, q, r)


def angle(code):
    return F32(code) * ANGLE_FACTOR - PI


def quaternion(codes):
    """The unit quaternion (x, y, z, w) of I x Rx x Ry x Rz in the row-vector
    form: scipy's quaternion of the transposed (column-vector) matrix."""
    a, b, c = (float(angle(k)) for k in codes)
    ca, sa, cb, sb, cc, sc = np.cos(a), np.sin(a), np.cos(b), np.sin(b), np.cos(c), np.sin(c)
    rx = np.array([[1, 0, 0], [0, ca, sa], [0, -sa, ca]])
    ry = np.array([[cb, 0, -sb], [0, 1, 0], [sb, 0, cb]])
    rz = np.array([[cc, sc, 0], [-sc, cc, 0], [0, 0, 1]])
    return Rotation.from_matrix((rx @ ry @ rz).T).as_quat()


def rotation_track(rng, count):
    """(stream bytes, times, quaternions, ambiguous flags) of count keys."""
    steps = rng.integers(0, 3000, count)
    times = [int(t) for t in np.cumsum(steps)]
    codes = [[int(v) for v in rng.integers(0, 65536, 3)] for _ in range(count)]
    if count > 1:
        codes[1] = [(codes[0][i] + int(rng.integers(-40, 40))) & 0xFFFF for i in range(3)]
    data = bytearray(dd_bytes(times))
    prev = [0, 0, 0]
    for key in codes:
        for i in range(3):
            data += word_bytes(prev[i], key[i])
            prev[i] = key[i]
    quats, ambiguous, last = [], [], None
    for key in codes:
        q = quaternion(key)
        d = q[3] if last is None else float(np.dot(q, last))
        ambiguous.append(abs(d) < 1e-3)
        if d < 0:
            q = -q
        quats.append(q)
        last = q
    return bytes(data), times, quats, ambiguous


def unit_vector(a, b):
    """The three floats of a packed unit vector, as the client computes them."""
    x = F32(a) * UNIT_X - F32(1)
    y = F32(b & 0x7FFF) * UNIT_Y - F32(1)
    z = np.sqrt(F32(1) - min(F32(1), F32(x * x + y * y)), dtype=F32)
    return [float(x), float(y), float(-z if b & 0x8000 else z)]


def unit_codes(rng, count):
    """count packed vectors whose x^2 + y^2 stays within 1."""
    out = []
    while len(out) < count:
        a, b = int(rng.integers(0, 65536)), int(rng.integers(0, 65536))
        x, y, _ = unit_vector(a, b)
        if x * x + y * y <= 1.0:
            out.append((a, b))
    return out


def tex_value(whole, fraction):
    return float(F32(whole) + F32(fraction) * FRACTION)


def runs(values):
    """Run-length coding of a sequence: (lengths, values)."""
    lengths, vals = [], []
    for v in values:
        if vals and vals[-1] == v and lengths[-1] < 0xFFFF:
            lengths[-1] += 1
        else:
            lengths.append(1)
            vals.append(v)
    return lengths, vals


def f32_bits(n):
    """The float whose bits are the 32-bit integer n (a group word among the
    floats of a vertex)."""
    return float(np.array([n], dtype='<u4').view('<f4')[0])


# --- geosets ----------------------------------------------------------------

def grid_mesh(rng, nx, ny):
    """A bumpy grid of (nx+1) x (ny+1) vertices; 2 nx ny triangles."""
    pos = []
    for j in range(ny + 1):
        for i in range(nx + 1):
            pos.append([float(i * 4), float(j * 4), float(F32(rng.normal(0, 0.7)))])
    idx = []
    for j in range(ny):
        for i in range(nx):
            a = j * (nx + 1) + i
            idx += [a, a + 1, a + nx + 1, a + 1, a + nx + 2, a + nx + 1]
    return pos, idx


def random_geoset(rng, group_flag, limits, loader_ok=False):
    """(stored geoset bytes, expanded.py geoset description). loader_ok: the
    group values (bones per vertex group) add up to the bone count, as the
    model loader requires, and the grid has at least 4 x 4 quads."""
    g0 = 0
    for bit in (0x02, 0x04, 0x08, 0x10, 0x20):
        if rng.random() < 0.3:
            g0 |= bit
    nx, ny = int(rng.integers(4 if loader_ok else 1, 9)), int(rng.integers(4 if loader_ok else 1, 9))
    pos, idx = grid_mesh(rng, nx, ny)
    v = len(pos)
    sets = int(rng.integers(0, 4))
    a_groups = int(rng.integers(1, min(4, v) + 1))
    bones = [int(x) for x in rng.integers(0, 256, int(rng.integers(1, 4)))]
    group_values = [int(x) for x in rng.integers(0, 256, a_groups)]
    if loader_ok:
        group_values, bones = [1] * a_groups, [int(x) for x in rng.integers(0, 256, a_groups)]
    cuts = sorted(int(c) for c in rng.choice(np.arange(1, v), a_groups - 1, replace=False)) if a_groups > 1 else []
    run_lengths = [b - a for a, b in zip([0] + cuts, cuts + [v])]
    normals = unit_codes(rng, v)
    second = unit_codes(rng, v) if g0 & 0x08 else []
    third = unit_codes(rng, v) if g0 & 0x10 else []
    wholes_u = [int(x) for x in rng.choice([-2, -1, 0, 0, 0, 1, 3], sets * v)]
    wholes_v = [int(x) for x in rng.choice([-1, 0, 0, 0, 2], sets * v)]
    fracs = [(int(rng.integers(0, 65536)), int(rng.integers(0, 65536))) for _ in range(sets * v)]
    locked = []
    for _ in range(int(rng.integers(0, 4))):
        locked.append(struct.pack('<H', int(rng.integers(0, v))) + bytes(int(x) for x in rng.integers(0, 256, 10)))
    material = int(rng.integers(0, 65536))
    group = bool(group_flag) or a_groups > 1
    code = (((1 << sets) - 1) << 4) | 1 | 4 | (0x1000 if second else 0) | (0x2000 if third else 0) | (2 if group else 0)

    ul, uv = runs(wholes_u)
    vl, vv = runs(wholes_v)
    head = struct.pack('<8I', g0, material | (int(rng.integers(0, 65536)) << 16), len(idx), v, sets, a_groups,
                       len(bones), len(locked))
    data = bytearray(head)
    data += struct.pack('<%dH' % len(idx), *idx)
    data += struct.pack('<%df' % (3 * v), *[c for p in pos for c in p])
    for vs in (normals, second, third):
        data += b''.join(struct.pack('<HH', a, b) for a, b in vs)
    data += struct.pack('<HH', len(ul), len(vl))
    data += struct.pack('<%dH' % len(ul), *ul) + struct.pack('<%dH' % len(vl), *vl)
    data += struct.pack('<%dh' % len(uv), *uv) + struct.pack('<%dh' % len(vv), *vv)
    data += b''.join(struct.pack('<HH', *f) for f in fracs)
    data += struct.pack('<%dH' % len(run_lengths), *run_lengths)
    data += bytes(group_values) + bytes(bones)
    data += b''.join(locked)

    group_of = [r for r, n in enumerate(run_lengths) for _ in range(n)]
    verts = []
    for i in range(v):
        row = list(pos[i])
        if group:
            row.append(f32_bits(group_of[i]))
        row += unit_vector(*normals[i])
        if second:
            row += unit_vector(*second[i])
        if third:
            row += unit_vector(*third[i])
        for s in range(sets):
            k = s * v + i
            row += [tex_value(wholes_u[k], fracs[k][0]), tex_value(wholes_v[k], fracs[k][1])]
        verts.append(row)
    desc = {'material': material, 'flags': 1 if g0 & 0x20 else 0, 'indices': [idx, idx, idx], 'format': 0,
            'file_format': code, 'vertices': verts, 'groups': group_values, 'bones': bones, 'locked': locked}
    return bytes(data), desc


def unit_code(n):
    """The packed code (a, b) of a unit vector n, the nearest the client's
    decoding (unit_vector) reaches."""
    a = min(65535, max(0, int(round((float(n[0]) + 1.0) / float(UNIT_X)))))
    b = min(0x7FFF, max(0, int(round((float(n[1]) + 1.0) / float(UNIT_Y)))))
    return a, b | (0x8000 if n[2] < 0 else 0)


def boxes_mesh(boxes):
    """Positions, indices, normals (from each box's centre) and texture
    coordinates of boxes (x0, x1, y0, y1, z0, z1) of the box geoset's
    winding."""
    pos, idx, normals, uvs = [], [], [], []
    for x0, x1, y0, y1, z0, z1 in boxes:
        base = len(pos)
        cx, cy, cz = (x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2
        for z in (z0, z1):
            for y in (y0, y1):
                for x in (x0, x1):
                    pos.append([float(x), float(y), float(z)])
                    d = np.array([(x - cx) / (x1 - x0), (y - cy) / (y1 - y0), (z - cz) / (z1 - z0)])
                    normals.append(d / np.linalg.norm(d))
                    uvs.append(((x - x0) / (x1 - x0), (z - z0) / (z1 - z0)))
        idx += [base + i for i in expanded.BOX_INDICES]
    return pos, idx, normals, uvs


def mesh_geoset(pos, idx, normals, uvs, material=0, bone=0):
    """(stored geoset bytes, expanded.py geoset description) of a given mesh:
    positions, triangle indices, unit normals and one texture set (u, v in
    whole units and 1/65535 fractions); one vertex group on one bone (0
    unless named), as the model loader requires."""
    v = len(pos)
    codes = [unit_code(n) for n in normals]
    wholes_u = [int(np.floor(u)) for u, _ in uvs]
    wholes_v = [int(np.floor(w)) for _, w in uvs]
    fracs = [(int(round((u - wu) * 65535)), int(round((w - wv) * 65535)))
             for (u, w), wu, wv in zip(uvs, wholes_u, wholes_v)]
    ul, uv = runs(wholes_u)
    vl, vv = runs(wholes_v)
    data = bytearray(struct.pack('<8I', 0, material, len(idx), v, 1, 1, 1, 0))
    data += struct.pack('<%dH' % len(idx), *idx)
    data += struct.pack('<%df' % (3 * v), *[c for p in pos for c in p])
    data += b''.join(struct.pack('<HH', a, b) for a, b in codes)
    data += struct.pack('<HH', len(ul), len(vl))
    data += struct.pack('<%dH' % len(ul), *ul) + struct.pack('<%dH' % len(vl), *vl)
    data += struct.pack('<%dh' % len(uv), *uv) + struct.pack('<%dh' % len(vv), *vv)
    data += b''.join(struct.pack('<HH', *f) for f in fracs)
    data += struct.pack('<H', v) + bytes([1]) + bytes([bone])
    verts = [list(pos[i]) + unit_vector(*codes[i]) + [tex_value(wholes_u[i], fracs[i][0]),
                                                      tex_value(wholes_v[i], fracs[i][1])] for i in range(v)]
    desc = {'material': material, 'flags': 0, 'indices': [list(idx)] * 3, 'format': 0, 'file_format': 0x15,
            'vertices': verts, 'groups': [1], 'bones': [bone], 'locked': []}
    return bytes(data), desc


# --- cloth (stored records; the test compares with the cloth expansion) ------

def cloth_record(rng, material=None):
    """A stored cloth record: a strip of quads, the first vertices locked."""
    sets = int(rng.integers(0, 3))
    quads = int(rng.integers(1, 6))
    v = 2 * quads + 2
    verts = []
    for i in range(v):
        verts += [float(i % 2) * 3, float(i // 2) * 3, float(F32(rng.normal(0, 0.2)))]
        verts += [0.5 * (i % 2), 0.25 * (i // 2)] * sets
    idx = []
    for q in range(quads):
        a = 2 * q
        idx += [a, a + 1, a + 2, a + 1, a + 3, a + 2]
    locks = int(rng.integers(1, 3))
    flags = int(rng.choice([0, 0x40, 0x02]))
    third = v if flags & 0x40 else locks
    soft = [(int(rng.integers(locks, v)), int(rng.integers(0, 256))) for _ in range(int(rng.integers(0, 3)))]
    material = int(rng.integers(0, 4)) if material is None else material
    head = struct.pack('<IIIBIBBBHIHBH', 1, 1, material, flags, 7, 10, int(rng.integers(0, 2)), sets,
                       v, len(idx), locks, 1, len(soft))
    assert len(head) == 31
    out = bytearray(head)
    out += struct.pack('<II', 3, 0)
    out += struct.pack('<%dI' % third, *[int(x) for x in rng.integers(0, 4, third)])
    out += struct.pack('<%df' % len(verts), *verts)
    out += struct.pack('<%dH' % len(idx), *idx)
    out += bytes(range(36))
    out += b''.join(struct.pack('<HB', *s) for s in soft)
    return bytes(out)


# --- the chunk --------------------------------------------------------------

def random_desc(rng):
    """A random expanded.py description with its stored extras."""
    d = {'header_flags': int(rng.integers(0, 1 << 20))}
    p = 0.6
    if rng.random() < p:
        d['lights'] = [{'type': int(rng.integers(0, 3)), 'rgb': tuple(int(x) for x in rng.integers(0, 256, 3)),
                        'intensity': 1.5, 'near': 1.0, 'far': 9.0} for _ in range(int(rng.integers(0, 5)))]
    if rng.random() < p:
        d['tracks'] = []
        for _ in range(int(rng.integers(1, 4))):
            vals = [int(x) for x in rng.integers(0, 1 << 32, 2)] + [int(x) for x in rng.integers(0, 4, 4)]
            d['tracks'].append(vals)
    if rng.random() < p:
        d['slot_mode'] = int(rng.integers(0, 8))
        d['plain'] = [expanded.plain_material(int(rng.integers(1, 3))) for _ in range(int(rng.integers(1, 3)))]
        for m in d['plain']:
            for s in m['slots']:
                s['address'] = 1
    if rng.random() < p:
        d['binary'] = [{'flags': 2, 'kind': 1, 'constants': [{'kind': 2, 'hash': 7, 'name': 'Tint'}]}]
        d['binary_textures'] = [{'stage': 0x103, 'texture': 0, 'address': 2}]
        d['tex_transforms'] = [{'flags': 0, 'hash': 5}] * int(rng.integers(0, 3))
    if rng.random() < p:
        d['cloth_records'] = [cloth_record(rng) for _ in range(int(rng.integers(1, 3)))]
    if rng.random() < p:
        d['lightnings'] = [{'material': 0, 'sources': [int(x) for x in rng.integers(0, 3, int(rng.integers(1, 3)))],
                            'targets': int(rng.integers(1, 3))} for _ in range(int(rng.integers(1, 3)))]
    if rng.random() < 0.8:
        d['group_flag'] = int(rng.integers(0, 2))
        d['limits'] = [float(F32(x)) for x in rng.choice([0.0, 0.0, 0.5, 2.0, 1000.0], 2)]
        d['stored_geosets'], d['geosets'] = [], []
        for _ in range(int(rng.integers(0, 4))):
            s, g = random_geoset(rng, d['group_flag'], d['limits'])
            d['stored_geosets'].append(s)
            d['geosets'].append(g)
    if rng.random() < p:
        d['collision'] = [{'indices': [0, 1, 2][:int(rng.integers(1, 4))],
                           'points': [[float(k), 0.0, 1.0] for k in range(int(rng.integers(1, 3)))]}
                          for _ in range(int(rng.integers(0, 3)))]
    if rng.random() < p:
        d['groups400'] = [(int(rng.integers(0, 99)), [int(x) for x in rng.integers(0, 9, int(rng.integers(1, 4)))],
                           int(rng.integers(1, 3))) for _ in range(int(rng.integers(0, 3)))]
    if rng.random() < p:
        d['streaks'] = [{'material': 0, 'bone': -1} for _ in range(int(rng.integers(1, 4)))]
        d['streak_emitters'] = [{'flags': 1, 'streak': 0, 'lifetime': 1.0, 'period': 0.5, 'value': 2.0}
                                for _ in range(int(rng.integers(1, 3)))]
    if rng.random() < p:
        d['geometry_tracks'] = [int(x) for x in rng.integers(0, 4, int(rng.integers(0, 3)))]
    if rng.random() < p:
        d['clouds'] = {'clouds': [{'bone': 0, 'material': 0, 'scale': 1.0, 'emitters': 1, 'keys': 1}],
                       'emitters': [{'sort': 1, 'kind': 0}], 'keys': [2]}
    return d


def build(d, change=None):
    """(stored chunk, expected expanded chunk, manifest) of a description.
    change(name, bytes) -> bytes may alter each stored part (for damaged
    chunks). The manifest: class flags, the offset of the cloth section in
    the expected chunk (or -1) and each geoset's offset there."""
    change = change or (lambda name, data: data)
    e = dict(d)
    for k in ('tracks', 'cloth_records', 'groups400', 'cloths'):
        e.pop(k, None)
    marks = []
    g = bytearray(expanded.geometry(e, marks))
    sec = {name: bytes(g[s:t]) for name, s, t in marks}
    at = {name: (s, t) for name, s, t in marks}
    lights, tracks = d.get('lights'), d.get('tracks')
    plain, binary = d.get('plain', []), d.get('binary', [])
    cloth = d.get('cloth_records')
    lightnings, geosets = d.get('lightnings'), d.get('stored_geosets')
    collision, g400 = d.get('collision'), d.get('groups400')
    streaks, gtracks, clouds = d.get('streaks'), d.get('geometry_tracks'), d.get('clouds')
    flags = (d.get('group_flag', 0) | (0x02 if lights is not None else 0) | (0x04 if clouds is not None else 0) |
             (0x08 if geosets is not None else 0) | (0x10 if collision is not None else 0) |
             (0x20 if cloth is not None else 0) | (0x40 if tracks is not None else 0) |
             (0x80 if lightnings is not None else 0) | (0x100 if gtracks is not None else 0) |
             (0x200 if streaks is not None else 0) | (0x400 if g400 is not None else 0))
    limits = d.get('limits', [0.0, 0.0])
    struct.pack_into('<I', g, 8, flags)
    struct.pack_into('<ff', g, 40, *limits)
    track_bytes = b''
    for t in tracks or []:
        track_bytes += struct.pack('<6I', *t) + bytes((7 * t[2] + 8 * (t[3] + t[4] + t[5])))
    g400_bytes = b''
    for x, ind, pts in g400 or []:
        g400_bytes += struct.pack('<III', x, len(ind), pts) + struct.pack('<%dH' % len(ind), *ind) + bytes(12 * pts)
    struct.pack_into('<HH', g, 78, len(g400 or []), len(tracks or []))

    parts = [('header', bytes(g[:48]))]
    if flags & 0x02:
        parts.append(('lights', struct.pack('<I', len(lights)) + sec['lights']))
    if flags & 0x40:
        parts.append(('tracks', struct.pack('<I', len(tracks)) + track_bytes))
    if plain:
        parts.append(('plain', sec['plain']))
    if binary:
        parts.append(('binary', sec['binary']))
    if flags & 0x20:
        records = b''.join(cloth)
        parts.append(('cloth', struct.pack('<II', len(records), len(cloth)) + records))
    if flags & 0x80:
        sources = sum(len(expanded.lightning_points(ln['sources'])) for ln in lightnings)
        targets = sum(len(expanded.lightning_points(ln['targets'])) for ln in lightnings)
        parts.append(('lightnings', struct.pack('<III', len(lightnings), sources, targets) + sec['lightnings']))
    if flags & 0x08:
        parts.append(('geosets', struct.pack('<I', len(geosets)) + b''.join(geosets)))
    if flags & 0x10:
        parts.append(('collision', struct.pack('<I', len(collision)) + sec['collision']))
    if flags & 0x400:
        parts.append(('groups400', struct.pack('<I', len(g400)) + g400_bytes))
    if flags & 0x200:
        parts.append(('streaks', struct.pack('<II', len(streaks), len(d['streak_emitters'])) + sec['streaks']))
    if flags & 0x100:
        parts.append(('geometry_tracks', struct.pack('<I', len(gtracks)) + sec['geometry_tracks']))
    if flags & 0x04:
        cl = sec['clouds']
        parts.append(('clouds', struct.pack('<IIII', len(cl), *struct.unpack_from('<III', g, 0x38)) + cl))
    changed = [(name, change(name, data)) for name, data in parts]
    stored = b''.join(data for _, data in changed)
    cloth_stored_at, o = -1, 0
    for name, data in changed:
        if name == 'cloth':
            cloth_stored_at = o
        o += len(data)

    # The expected chunk: splices from the end backwards so earlier offsets hold.
    cloth_at = at['cloths'][0] if flags & 0x20 else -1
    expect = bytes(g)
    expect = expect[:at['collision'][1]] + g400_bytes + expect[at['collision'][1]:]
    expect = expect[:at['lights'][1]] + track_bytes + expect[at['lights'][1]:]
    shift = len(track_bytes)
    if cloth_at >= 0:
        cloth_at += shift
    offsets, o = [], at['geosets'][0] + shift
    for gs in d.get('geosets', []):
        offsets.append((o, o + geoset_size(gs)))
        o += geoset_size(gs)
    g0 = [struct.unpack_from('<I', gs, 0)[0] for gs in geosets or []]
    return stored, expect, {'class_flags': d.get('header_flags', 0), 'cloth_at': cloth_at,
                            'cloth_stored_at': cloth_stored_at,
                            'geosets': [(o, t, f) for (o, t), f in zip(offsets, g0)]}


def geoset_size(gs):
    verts = np.asarray(gs['vertices'], dtype='<f4')
    return 36 + 2 * len(gs['indices'][0]) + verts.nbytes + 4 * (len(gs['groups']) + len(gs['bones'])) + \
        12 * len(gs['locked'])


def manifest_bytes(m):
    """Little-endian 32-bit words: class flags, the cloth section's offset in
    the expected and in the stored chunk (-1 none), the geoset count, then
    per geoset its offset and end in the expected chunk and its stored
    flags g0."""
    return struct.pack('<IiiI', m['class_flags'], m['cloth_at'], m['cloth_stored_at'], len(m['geosets'])) + \
        b''.join(struct.pack('<III', *g) for g in m['geosets'])


def loadable():
    """expanded.py's chunk with every section (its sink model) in stored form,
    its cloth and geosets replaced by stored ones of material 0 and limits
    that reduce: what the model loader must read after expansion. The light
    tracks are left out (the loader reads their heads differently)."""
    d = dict(expanded.kitchen_sink()['geom'])
    d.pop('anim_tracks')
    rng = np.random.default_rng(21)
    d['cloth_records'] = [cloth_record(rng, 0), cloth_record(rng, 0)]
    d['limits'], d['group_flag'] = [10.0, 100.0], 1
    d['stored_geosets'], d['geosets'] = [], []
    while len(d['geosets']) < 3:
        s, g = random_geoset(rng, 1, d['limits'], True)
        if g['file_format'] & 0x3000:
            continue  # the loader's formats have no vector sets
        d['stored_geosets'].append(s[:4] + struct.pack('<I', struct.unpack_from('<I', s, 4)[0] & 0xFFFF0000) + s[8:])
        d['geosets'].append(dict(g, material=0))
    return d


# --- damaged chunks ---------------------------------------------------------

def base_desc():
    """Every section, one geoset of two triangles."""
    rng = np.random.default_rng(4)
    d = random_desc(np.random.default_rng(11))
    d.update({'lights': [{'type': 0, 'rgb': (1, 2, 3), 'intensity': 1.0, 'near': 0.0, 'far': 1.0}],
              'tracks': [[5, 6, 1, 1, 0, 0]],
              'plain': [{'flags': 0, 'shader': 1, 'slots': [{'stage': 3, 'texture': 0, 'op': 1, 'coord': 0,
                                                             'address': 1}]}], 'slot_mode': 1,
              'binary': [{'flags': 2, 'kind': 1, 'constants': [{'kind': 2, 'hash': 7, 'name': 'Tint'}]}],
              'binary_textures': [{'stage': 0x103, 'texture': 0, 'address': 2}],
              'tex_transforms': [{'flags': 0, 'hash': 5}],
              'cloth_records': [cloth_record(rng)],
              'lightnings': [{'material': 0, 'sources': [1], 'targets': 2}],
              'collision': [{'indices': [0, 1, 2], 'points': [[0.0, 0.0, 1.0]]}],
              'groups400': [(1, [0, 1], 1)],
              'streaks': [{'material': 0, 'bone': -1}],
              'streak_emitters': [{'flags': 1, 'streak': 0, 'lifetime': 1.0, 'period': 0.5, 'value': 2.0}],
              'geometry_tracks': [1], 'limits': [0.0, 0.0], 'group_flag': 0,
              'clouds': {'clouds': [{'bone': 0, 'material': 0, 'scale': 1.0, 'emitters': 1, 'keys': 1}],
                         'emitters': [{'sort': 1, 'kind': 0}], 'keys': [2]}})
    s, gd = random_geoset(np.random.default_rng(5), 0, [0, 0])
    d['stored_geosets'], d['geosets'] = [s], [gd]
    return d


def geoset_fields(data):
    """(head, offsets of its parts) of a stored geoset."""
    g = list(struct.unpack_from('<8I', data, 0))
    o = {'indices': 32}
    o['positions'] = 32 + 2 * g[2]
    o['normals'] = o['positions'] + 12 * g[3]
    nsets = 1 + (1 if g[0] & 8 else 0) + (1 if g[0] & 0x10 else 0)
    o['runs'] = o['normals'] + 4 * g[3] * nsets
    a, b = struct.unpack_from('<HH', data, o['runs'])
    o['u_lengths'] = o['runs'] + 4
    o['v_lengths'] = o['u_lengths'] + 2 * a
    o['fractions'] = o['v_lengths'] + 2 * b + 2 * (a + b)
    o['group_runs'] = o['fractions'] + 4 * g[4] * g[3]
    o['locked'] = o['group_runs'] + 3 * g[5] + g[6]
    return g, o, (a, b)


def damaged():
    """{name: stored chunk} that expansion must refuse: the limits of each
    count, zeros where a count must not be 0, cut sections, a spare byte,
    and the faults of the file format the expansion refuses."""
    d = base_desc()
    good, _, _ = build(d)
    out = {}

    def patch(section, offset, fmt, value):
        def f(name, data):
            if name != section:
                return data
            b = bytearray(data)
            struct.pack_into(fmt, b, offset, value)
            return bytes(b)
        return build(d, f)[0]

    def replace(section, data):
        return build(d, lambda name, old: data if name == section else old)[0]

    def header(offset, fmt, value):
        return patch('header', offset, fmt, value)

    out['lights_5'] = build(dict(d, lights=[d['lights'][0]] * 5))[0]
    out['plain_255'] = header(24, '<B', 255)
    out['binary_255'] = header(25, '<B', 255)
    out['constants_256'] = header(26, '<H', 256)
    out['slots_128'] = header(28, '<B', 128)
    out['xforms_256'] = header(30, '<H', 256)
    out['selector_8'] = header(32, '<I', 8)
    out['slots_without_plain'] = header(24, '<B', 0)
    out['geosets_255'] = patch('geosets', 0, '<I', 255)
    out['cloth_count_0'] = patch('cloth', 4, '<I', 0)
    out['cloth_size_short'] = patch('cloth', 0, '<I', len(d['cloth_records'][0]) - 1)
    out['lightning_u_0'] = patch('lightnings', 0, '<I', 0)
    out['lightning_v_0'] = patch('lightnings', 4, '<I', 0)
    out['lightning_sources_sum'] = patch('lightnings', 12 + 40, '<I', 2)  # the record's count, not the head's
    out['lightning_u_wide'] = patch('lightnings', 0, '<I', 0x10001)
    out['streaks_p_0'] = patch('streaks', 0, '<I', 0)
    out['streaks_p_33'] = patch('streaks', 0, '<I', 33)
    out['streaks_q_0'] = patch('streaks', 4, '<I', 0)
    out['streaks_q_256'] = patch('streaks', 4, '<I', 256)
    out['collision_a_0'] = patch('collision', 4, '<I', 0)
    # 0x15555556 points of 12 bytes wrap to 8 bytes in 32 bits.
    out['collision_wrap'] = replace('collision', struct.pack('<III', 1, 3, 0x15555556) + bytes(6 + 8))
    out['collision_count_wide'] = replace('collision', struct.pack('<I', 0x10000) +
                                          (struct.pack('<IIH', 1, 1, 0) + bytes(12)) * 0x10000)
    out['groups400_a_0'] = patch('groups400', 8, '<I', 0)
    out['groups400_count_wide'] = patch('groups400', 0, '<I', 0x10001)
    # 0x24924925 keys of 7 bytes wrap to 3 bytes in 32 bits.
    out['tracks_wrap'] = replace('tracks', struct.pack('<7I', 1, 5, 6, 0x24924925, 0, 0, 0) + bytes(3))
    out['tracks_count_wide'] = patch('tracks', 0, '<I', 0x10001)
    out['gtracks_wrap'] = replace('geometry_tracks', struct.pack('<II', 1, 0x20000000))  # x 8 wraps to 0
    out['clouds_a_0'] = patch('clouds', 4, '<I', 0)
    out['clouds_size_past'] = patch('clouds', 0, '<I', 0xFFFFFFF0)
    out['spare_byte'] = good + b'\0'
    out['one_short'] = good[:-1]
    out['header_only_cut'] = good[:47]

    gs = d['stored_geosets'][0]
    head, o, (ra, rb) = geoset_fields(gs)

    def geoset(offset, fmt, value, data=None):
        b = bytearray(data or gs)
        struct.pack_into(fmt, b, offset, value)
        return build(dict(d, stored_geosets=[bytes(b)]))[0]

    out['geoset_g2_0'] = geoset(8, '<I', 0)
    out['geoset_g3_0'] = geoset(12, '<I', 0)
    out['geoset_index_past'] = geoset(o['indices'] + 2, '<H', head[3])
    out['geoset_locked_past'] = geoset(o['locked'], '<H', head[3]) if head[7] else \
        build(dict(d, stored_geosets=[gs[:28] + struct.pack('<I', 1) + gs[32:] + struct.pack('<H', head[3]) +
                                      bytes(10)]))[0]
    out['geoset_normal_long'] = geoset(o['normals'], '<I', 0x7FFFFFFF)  # x = y = 1
    out['geoset_group_runs_short'] = geoset(o['group_runs'], '<H', struct.unpack_from('<H', gs, o['group_runs'])[0] - 1)
    out['geoset_group_runs_long'] = geoset(o['group_runs'], '<H', struct.unpack_from('<H', gs, o['group_runs'])[0] + 1)
    out['geoset_tex_sets_9'] = geoset(16, '<I', 9)
    out['geoset_cut'] = build(dict(d, stored_geosets=[gs[:-1]]))[0]
    if ra:
        out['geoset_u_runs_short'] = geoset(o['u_lengths'], '<H', struct.unpack_from('<H', gs, o['u_lengths'])[0] - 1)
        out['geoset_v_runs_long'] = geoset(o['v_lengths'], '<H', struct.unpack_from('<H', gs, o['v_lengths'])[0] + 1)
    return out


# The expansion's logged reason for each damaged chunk.
REASONS = {
    'binary_255': 'header count past its limit', 'constants_256': 'header count past its limit',
    'plain_255': 'header count past its limit', 'selector_8': 'header count past its limit',
    'slots_128': 'header count past its limit', 'xforms_256': 'header count past its limit',
    'slots_without_plain': 'material parts without materials',
    'cloth_count_0': 'cloth', 'cloth_size_short': 'cloth',
    'clouds_a_0': 'clouds', 'clouds_size_past': 'clouds', 'one_short': 'clouds',
    'collision_a_0': 'collision groups', 'collision_count_wide': 'collision groups',
    'collision_wrap': 'collision groups', 'geoset_cut': 'collision groups',
    'geoset_g2_0': 'geoset without indices or vertices', 'geoset_g3_0': 'geoset without indices or vertices',
    'geoset_group_runs_long': 'vertex group runs do not cover the vertices',
    'geoset_group_runs_short': 'vertex group runs do not cover the vertices',
    'geoset_index_past': 'geoset index past its vertices',
    'geoset_locked_past': "locked vertex past the geoset's vertices",
    'geoset_normal_long': 'unit vector out of length',
    'geoset_tex_sets_9': 'geoset with more than 8 texture sets',
    'geoset_u_runs_short': 'texture coordinate runs do not cover the coordinates',
    'geoset_v_runs_long': 'texture coordinate runs do not cover the coordinates',
    'geosets_255': 'more than 254 geosets',
    'groups400_a_0': 'index groups', 'groups400_count_wide': 'index groups',
    'gtracks_wrap': 'geometry tracks cut', 'header_only_cut': 'header cut',
    'lightning_sources_sum': 'lightning point counts differ from the records',
    'lightning_u_0': 'lightning counts', 'lightning_u_wide': 'lightning counts', 'lightning_v_0': 'lightning counts',
    'lights_5': 'lights', 'spare_byte': 'bytes after the last section',
    'streaks_p_0': 'streak counts', 'streaks_p_33': 'streak counts', 'streaks_q_0': 'streak counts',
    'streaks_q_256': 'streak counts', 'tracks_count_wide': 'light track count past 16 bits',
    'tracks_wrap': 'light track cut',
}


# --- the codec vectors ------------------------------------------------------

def flit(v):
    """A C++ float literal."""
    return '%.9ef' % float(v)


def codec_inc():
    lines = ['// Written by tools/worldgen/models/stored.py: codec test vectors.']
    lines.append('struct RotationTrack { uint32_t count; const uint8_t* data; uint32_t size; const uint32_t* times;'
                 ' const float (*quats)[4]; const uint8_t* ambiguous; };')
    tracks = []
    for seed in range(12):
        rng = np.random.default_rng(1000 + seed)
        count = int(rng.integers(1, 40))
        data, times, quats, amb = rotation_track(rng, count)
        lines.append('static const uint8_t kRotData%d[] = {%s};' % (seed, ', '.join(str(b) for b in data)))
        lines.append('static const uint32_t kRotTimes%d[] = {%s};' % (seed, ', '.join('%du' % t for t in times)))
        lines.append('static const float kRotQuats%d[][4] = {%s};' % (seed, ', '.join(
            '{%s}' % ', '.join(flit(c) for c in q) for q in quats)))
        lines.append('static const uint8_t kRotAmbiguous%d[] = {%s};' % (seed, ', '.join(str(int(a)) for a in amb)))
        tracks.append('{%d, kRotData%d, %d, kRotTimes%d, kRotQuats%d, kRotAmbiguous%d}' % (
            count, seed, len(data), seed, seed, seed))
    lines.append('static const RotationTrack kRotationTracks[] = {%s};' % ', '.join(tracks))
    # Single keys: the angle codes and scipy's quaternion (sign fixed to w >= 0).
    rng = np.random.default_rng(77)
    singles = [[0, 0, 0], [65535, 65535, 65535], [32768, 32768, 32768], [0, 32768, 16384], [49151, 16384, 0]]
    singles += [[int(x) for x in rng.integers(0, 65536, 3)] for _ in range(40)]
    rows = []
    for c in singles:
        q = quaternion(c)
        if q[3] < 0:
            q = -q
        rows.append('{{%d, %d, %d}, {%s}}' % (*c, ', '.join(flit(x) for x in q)))
    lines.append('struct RotationKey { uint16_t codes[3]; float quat[4]; };')
    lines.append('static const RotationKey kRotationKeys[] = {%s};' % ', '.join(rows))
    # Delta-of-delta streams: values and bytes.
    rng = np.random.default_rng(78)
    rows = []
    for n in range(20):
        count = int(rng.integers(1, 30))
        scale = int(rng.choice([10, 1000, 1 << 20, 1 << 30]))
        vals = [int(v) for v in np.cumsum(rng.integers(0, scale, count)) if v < (1 << 32)]
        data = dd_bytes(vals)
        lines.append('static const uint32_t kDdValues%d[] = {%s};' % (n, ', '.join('%du' % v for v in vals)))
        lines.append('static const uint8_t kDdBytes%d[] = {%s};' % (n, ', '.join(str(b) for b in data)))
        rows.append('{%d, kDdValues%d, kDdBytes%d, %d}' % (len(vals), n, n, len(data)))
    lines.append('struct DdStream { uint32_t count; const uint32_t* values; const uint8_t* data; uint32_t size; };')
    lines.append('static const DdStream kDdStreams[] = {%s};' % ', '.join(rows))
    # Unit vectors.
    rows = []
    for a, b in [(65535, 0x3FFF), (0, 0x3FFF), (32768, 0x3FFF | 0x8000)] + unit_codes(np.random.default_rng(79), 60):
        rows.append('{%d, %d, {%s}}' % (a, b, ', '.join(flit(x) for x in unit_vector(a, b))))
    lines.append('struct UnitCase { uint16_t a, b; float v[3]; };')
    lines.append('static const UnitCase kUnitCases[] = {%s};' % ', '.join(rows))
    return '\n'.join(lines) + '\n'


SEEDS = 60


def write(out_dir, write_file):
    """models/stored/NAME.{stored,expect,manifest} for the generated chunks,
    models/stored/damaged/NAME.stored, models/stored/codec.inc and
    models/stored/stored.inc (the names)."""
    self_check()
    base = os.path.join(out_dir, 'models', 'stored')
    names = []
    for seed in range(SEEDS):
        d = random_desc(np.random.default_rng(seed))
        stored, expect, man = build(d)
        name = 'seed%02d' % seed
        names.append(name)
        write_file(os.path.join(base, name + '.stored'), stored)
        write_file(os.path.join(base, name + '.expect'), expect)
        write_file(os.path.join(base, name + '.manifest'), manifest_bytes(man))
    stored, expect, man = build(loadable())
    names.append('loadable')
    write_file(os.path.join(base, 'loadable.stored'), stored)
    write_file(os.path.join(base, 'loadable.expect'), expect)
    write_file(os.path.join(base, 'loadable.manifest'), manifest_bytes(man))
    stored, expect, man = build(base_desc())
    names.append('every_section')
    write_file(os.path.join(base, 'every_section.stored'), stored)
    write_file(os.path.join(base, 'every_section.expect'), expect)
    write_file(os.path.join(base, 'every_section.manifest'), manifest_bytes(man))
    bad = damaged()
    for name, data in bad.items():
        write_file(os.path.join(base, 'damaged', name + '.stored'), data)
    inc = ['// Written by tools/worldgen/models/stored.py: the generated stored chunks.']
    inc.append('static const char* const kStoredChunks[] = {%s};' % ', '.join('"%s"' % n for n in names))
    inc.append('struct DamagedChunk { const char* name; const char* reason; };')
    inc.append('static const DamagedChunk kDamagedChunks[] = {%s};' % ', '.join(
        '{"%s", "%s"}' % (n, REASONS[n]) for n in sorted(bad)))
    write_file(os.path.join(base, 'stored.inc'), ('\n'.join(inc) + '\n').encode())
    write_file(os.path.join(base, 'codec.inc'), codec_inc().encode())


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write(sys.argv[1], write_file)
