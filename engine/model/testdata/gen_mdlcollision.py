"""Collision test data and expected answers, written from the rules of the
collision data and queries, independent of the C++:

- the house, rock and grass cluster models and their collision files
  (tools/worldgen/models/expanded.py), and damaged collision files with
  what the readers must make of them;
- numpy ray-triangle answers of the three layer queries over the house,
  placed at the origin and through a rotated, scaled placement: the height
  under a point (a ray down from 12,000 units above it, nearest front face),
  the first layer a segment meets in layer order, and the triangles of a
  layer found below a point (ray or vertical cylinder) in world space.

Run: /usr/bin/python3 gen_mdlcollision.py OUTDIR (writes OUTDIR/collision/*
and OUTDIR/mdlcollision.inc)."""
import math
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'tools'))
from worldgen import riff  # noqa: E402
from worldgen.models import expanded  # noqa: E402

RISE = 12000.0
KIND_FLAGS = [12, 13, 14, 4, 8]


def f(v):
    v = float(v)
    if math.isinf(v):
        return 'INFINITY' if v > 0 else '-INFINITY'
    return repr(float(np.float32(v))) + 'f'


# --- placement -------------------------------------------------------------

def placement(position, forward, up, scale):
    """The model matrix: rows (-c.x, c.y, -c.z), (-f.x, f.y, -f.z),
    (-u.x, u.y, -u.z) with c = f x u, scaled, then the position."""
    fw, u = np.asarray(forward, np.float64), np.asarray(up, np.float64)
    c = np.cross(fw, u)
    m = np.array([[-c[0], c[1], -c[2]], [-fw[0], fw[1], -fw[2]], [-u[0], u[1], -u[2]]]) * scale
    return m, np.asarray(position, np.float64)


A30 = math.radians(30.0)
PLACEMENTS = [
    {'position': (0.0, 0.0, 0.0), 'forward': (0.0, 1.0, 0.0), 'up': (0.0, 0.0, -1.0), 'scale': 1.0},
    {'position': (40.0, 25.0, 30.0), 'forward': (math.sin(A30), math.cos(A30), 0.0), 'up': (0.0, 0.0, -1.0),
     'scale': 1.5},
]


def world_layers(p):
    m, t = placement(p['position'], p['forward'], p['up'], p['scale'])
    out = []
    for ly in expanded.house_layers():
        pts = np.asarray(ly['points'], np.float64) @ m.T + t
        tris = np.asarray(ly['indices']).reshape(-1, 3)
        out.append((pts, tris))
    return out


# --- ray and cylinder tests --------------------------------------------------

def front(a, b, c, d):
    return np.dot(np.cross(b - a, c - a), d) <= 0


def ray_triangle(o, d, a, b, c):
    """Distance along the unit direction to the triangle (either side), or None."""
    e1, e2 = b - a, c - a
    p = np.cross(d, e2)
    det = np.dot(e1, p)
    if abs(det) < 1e-12:
        return None
    s = o - a
    u = np.dot(s, p) / det
    q = np.cross(s, e1)
    v = np.dot(d, q) / det
    if u < 0 or v < 0 or u + v > 1:
        return None
    return np.dot(e2, q) / det


def edge_margin(px, py, a, b, c):
    """The 2-D distance from the point to the triangle's nearest edge."""
    best = float('inf')
    for p0, p1 in ((a, b), (b, c), (c, a)):
        e = p1[:2] - p0[:2]
        w = np.array([px, py]) - p0[:2]
        t = min(1.0, max(0.0, np.dot(w, e) / np.dot(e, e)))
        best = min(best, float(np.linalg.norm(w - t * e)))
    return best


def inside2d(px, py, a, b, c):
    def side(p0, p1):
        return (p1[0] - p0[0]) * (py - p0[1]) - (p1[1] - p0[1]) * (px - p0[0])
    s = [side(a, b), side(b, c), side(c, a)]
    return all(x >= 0 for x in s) or all(x <= 0 for x in s)


def first_hit(pts, tris, o, d, limit):
    best = None
    for t in tris:
        a, b, c = pts[t[0]], pts[t[1]], pts[t[2]]
        if not front(a, b, c, d):
            continue
        h = ray_triangle(o, d, a, b, c)
        if h is not None and 0 <= h < limit and (best is None or h < best):
            best = h
    return best


def clear_of_edges(layers, px, py, margin=0.5):
    for pts, tris in layers:
        for t in tris:
            if edge_margin(px, py, pts[t[0]], pts[t[1]], pts[t[2]]) < margin:
                return False
    return True


def collected(pts, tris, px, py, start_z, radius):
    """Triangles (in index order) met by the vertical ray or cylinder going
    down (+z) from (px, py, start_z): front faces, not wholly behind the start."""
    out = []
    for t in tris:
        a, b, c = pts[t[0]], pts[t[1]], pts[t[2]]
        if not front(a, b, c, np.array([0.0, 0.0, 1.0])):
            continue
        if max(a[2], b[2], c[2]) < start_z:
            continue
        if radius == 0:
            ok = inside2d(px, py, a, b, c)
        else:
            ok = inside2d(px, py, a, b, c) or edge_margin(px, py, a, b, c) <= radius
        if ok:
            out.append((a, b, c))
    return out


# --- cases -------------------------------------------------------------------

def height_cases():
    rng = np.random.default_rng(79)
    cases = []
    for pi, p in enumerate(PLACEMENTS):
        layers = world_layers(p)
        m, t = placement(p['position'], p['forward'], p['up'], p['scale'])
        for layer in (1, 2, 3):
            n = 0
            while n < 40:
                mx, my = rng.uniform(-260, 260), rng.uniform(-200, 200)
                w = np.array([mx, my, 0.0]) @ m.T + t
                z = 0.0 if pi == 0 else -6000.0
                if not clear_of_edges(layers, w[0], w[1]):
                    continue
                pts, tris = layers[layer - 1]
                o = np.array([w[0], w[1], z - RISE])
                h = first_hit(pts, tris, o, np.array([0.0, 0.0, 1.0]), float('inf'))
                cases.append((pi, layer, (w[0], w[1], z), h is not None, (z - RISE) + h if h is not None else 0.0))
                n += 1
    # The high slab of the unmoved house: 11,990 above the point is found,
    # 12,010 above is not.
    cases.append((0, 3, (-150.0, 10.0, 0.0), True, -11990.0))
    cases.append((0, 3, (150.0, 10.0, 0.0), False, 0.0))
    return cases


def line_cases():
    rng = np.random.default_rng(80)
    cases = []
    for pi, p in enumerate(PLACEMENTS):
        layers = world_layers(p)
        m, t = placement(p['position'], p['forward'], p['up'], p['scale'])
        n = 0
        while n < 40:
            a = np.array([rng.uniform(-260, 260), rng.uniform(-200, 200), rng.uniform(-700, -300)]) @ m.T + t
            b = np.array([rng.uniform(-260, 260), rng.uniform(-200, 200), rng.uniform(50, 300)]) @ m.T + t
            if n < 8:  # straight down over the ramp: both layers below
                mx, my = rng.uniform(20, 180), rng.uniform(-130, 130)
                a = np.array([mx, my, -700.0]) @ m.T + t
                b = np.array([mx, my, 100.0]) @ m.T + t
            d = b - a
            length = float(np.linalg.norm(d))
            d = d / length
            hits, near_edge = [], False
            for li, (pts, tris) in enumerate(layers):
                h = first_hit(pts, tris, a, d, length)
                hits.append(h)
                # Skip segments that pass close to an edge or end near a face.
                for tr in tris:
                    A, B, C = pts[tr[0]], pts[tr[1]], pts[tr[2]]
                    nrm = np.cross(B - A, C - A)
                    nrm /= np.linalg.norm(nrm)
                    den = np.dot(nrm, d)
                    if abs(den) < 1e-6:
                        continue
                    s = np.dot(nrm, A - a) / den
                    if 0 <= s <= length:
                        q = a + s * d
                        # distance of the crossing point to the triangle's edges (in its plane)
                        for p0, p1 in ((A, B), (B, C), (C, A)):
                            e = p1 - p0
                            tt = min(1.0, max(0.0, np.dot(q - p0, e) / np.dot(e, e)))
                            if np.linalg.norm(q - p0 - tt * e) < 0.5:
                                near_edge = True
                    if abs(s - length) < 0.5:
                        near_edge = True
            if near_edge:
                continue
            layer = next((i + 1 for i, h in enumerate(hits) if h is not None), 0)
            dist = hits[layer - 1] if layer else 0.0
            both = sum(h is not None for h in hits[:2]) == 2
            cases.append((pi, tuple(a), tuple(b), layer, dist, both))
            n += 1
    return cases


def geoset_steps():
    """Call sequences of the geoset query: (placement, layer, point, radius,
    expected changed, expected triangles (world), same-as-before)."""
    steps = []
    def tri_list(pi, layer, pt, radius):
        layers = world_layers(PLACEMENTS[pi])
        pts, tris = layers[layer - 1]
        return collected(pts, tris, pt[0], pt[1], pt[2] - RISE, radius)
    west = (-137.3, 21.9, 0.0)
    steps.append((0, 1, west, 0.0, 1, tri_list(0, 1, west, 0.0)))
    steps.append((0, 1, west, 0.0, 0, tri_list(0, 1, west, 0.0)))
    steps.append((1, 1, west, 0.0, 1, tri_list(1, 1, west, 0.0)))  # the model moved
    outside = (5000.0, 5000.0, 0.0)
    steps.append((1, 1, outside, 0.0, 1, []))
    steps.append((1, 1, outside, 0.0, 1, []))
    steps.append((0, 2, (60.7, -33.1, 0.0), 0.0, 1, tri_list(0, 2, (60.7, -33.1, 0.0), 0.0)))
    steps.append((0, 2, (60.7, -33.1, 0.0), 0.0, 0, tri_list(0, 2, (60.7, -33.1, 0.0), 0.0)))
    steps.append((0, 1, (-103.0, 4.0, 0.0), 40.0, 1, tri_list(0, 1, (-103.0, 4.0, 0.0), 40.0)))
    steps.append((0, 9, west, 0.0, 1, []))  # a layer past the model's: nothing
    return steps


# --- reader fixtures --------------------------------------------------------------

def plane_bytes(kind, planes):
    return struct.pack('<II', kind, len(planes)) + b''.join(struct.pack('<4f', *p) for p in planes)


def fixtures():
    """name -> (bytes, expected dict)."""
    box = expanded.box_solid(0, 1, 0, 1, 0, 1)
    out = {}

    def exp(flag=0, second=0, outlines=0, records=0, plane_flags=(), counts=(), touched=True):
        return {'flag': flag, 'second': second, 'outlines': outlines, 'records': records,
                'plane_flags': list(plane_flags), 'counts': list(counts), 'touched': touched}

    out['versions'] = (expanded.collision_stream(
        5, 6, [(0, 2, 0, 0, 1.0, 2.0, 3.0)], [(0, 1.0, 2.0, 0)], [(0, box)],
        versions={4012: 2, 4004: 1, 4007: 2, 4011: 2}), exp())
    out['short'] = (riff.write(2, [
        (4012, struct.pack('<II', 1, 5)),
        (4004, struct.pack('<II', 2, 3) + expanded.outline_entry(0, 0, 0, 0, 1, 2, 3) * 2),
        (4007, struct.pack('<II', 1, 2) + struct.pack('<Iff', 0, 1.0, 2.0) + bytes(12)),
        (4011, struct.pack('<II', 1, 1) + struct.pack('<I', 0))]), exp())
    out['zero'] = (riff.write(2, [
        (4012, struct.pack('<III', 1, 9, 8) + bytes(4)),
        (4004, struct.pack('<II', 2, 0)),
        (4007, struct.pack('<II', 1, 0) + struct.pack('<Iff I'.replace(' ', ''), 0, 1.0, 2.0, 0)),
        (4011, struct.pack('<II', 1, 0) + plane_bytes(0, box))]), exp(9, 8))
    out['truncated'] = (riff.write(2, [
        (4011, struct.pack('<II', 1, 3) + plane_bytes(1, box) + plane_bytes(3, box[:2]) +
         plane_bytes(2, box)[:8 + 16 * 5 + 4])]), exp(plane_flags=(13, 4), counts=(6, 2)))
    out['kind5'] = (riff.write(2, [
        (4011, struct.pack('<II', 1, 3) + plane_bytes(4, box[:1]) + plane_bytes(5, box) + plane_bytes(0, box))]),
        exp(plane_flags=(8,), counts=(1,)))
    big = 0x10000001  # times 16 wraps to 16 in 32 bits
    out['wrapping'] = (riff.write(2, [
        (4004, struct.pack('<II', 2, big) + expanded.outline_entry(0, 0, 0, 0, 1, 2, 3)),
        (4007, struct.pack('<II', 1, big) + struct.pack('<Iff I'.replace(' ', ''), 0, 1.0, 2.0, 0)),
        (4011, struct.pack('<II', 1, 2) + plane_bytes(2, box[:1]) + struct.pack('<II', 0, big) +
         struct.pack('<4f', *box[0]))]), exp(plane_flags=(14,), counts=(1,)))
    out['not_riff'] = (b'hello, not a chunk file', exp(touched=False))
    out['other_type'] = (riff.write(3, [(4012, struct.pack('<III', 1, 1, 1))]), exp(touched=False))
    return out


# --- output -----------------------------------------------------------------------

def main(out_dir):
    col = os.path.join(out_dir, 'collision')
    os.makedirs(col, exist_ok=True)

    def put(rel, data):
        path = os.path.join(col, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as fh:
            fh.write(data)

    put('house.mdl', expanded.build(expanded.house()))
    # Loose model files are their own collision files: the debug views' models.
    def joined(model, stream):
        _, a = riff.read(expanded.build(model))
        _, b = riff.read(stream)
        return riff.write(2, a + b)
    sounding = expanded.house()
    sounding['skel'] = dict(sounding['skel'], sounds=[
        {'sequence': 5, 'file': 0, 'volume': 1.0, 'at': (10, 20, -30)},
        {'sequence': 5, 'file': 0, 'volume': 1.0, 'at': (-40, 0, 0)}])
    sounding['sound_files'] = ['hum.wav']
    put('views/house.mdl', joined(sounding, expanded.house_collision()))
    # A run of outline entries without its end flag, after a sound one.
    open_run = expanded.collision_stream(0, 0, [(0, 0, 0, 0, 0.0, 0.0, 0.0), (0, 0x02, 0, 0, 10.0, 0.0, 0.0),
                                                (1, 0, 0, 0, 0.0, 5.0, 0.0), (1, 0, 0, 0, 5.0, 5.0, 0.0)])
    put('views/open_run.mdl', joined(expanded.house(), open_run))
    # Nearly parallel planes far out: their crossings do not land on the planes.
    far = [(0.6, 0.0, 0.8, -1.0e6), (0.6, 0.001, 0.8, -1.0e6 + 10.0), (-0.6, 0.0, -0.8, 1.0e6 - 20.0)]
    put('views/far_planes.mdl', joined(expanded.house(), expanded.collision_stream(solids=[(0, far)])))
    # The header word after the flag word set (view 9), and geosets of groups
    # of 1 to 4 bones (view 6).
    marker = expanded.build(expanded.house())
    kind, chunks = riff.read(marker)
    chunks = [(i, d[:0x28] + struct.pack('<I', 0x77) + d[0x2C:] if i == 4000 else d) for i, d in chunks]
    put('views/marker.mdl', riff.write(kind, chunks))
    bones = expanded.house()
    bones['geom'] = dict(bones['geom'], geosets=[expanded.box_geoset(0, bones=tuple(range(n))) for n in (1, 2, 3, 4)],
                         collision=[])
    put('views/bones.mdl', expanded.build(bones))
    # Every kind of component (views 5 and 6 keep the clouds, cloths,
    # lightnings and streaks).
    put('views/effects.mdl', expanded.build(expanded.kitchen_sink()))
    # The house's box beside a rug: a cloth every vertex of which is locked
    # to the one bone (it draws as laid), for the views' pictures.
    rug = expanded.house()
    rug['geom'] = dict(rug['geom'], collision=[], cloths=[
        {'material': 0, 'flags': 0x3, 'sets': 1, 'vertices': 8, 'locks': 8, 'size': 12.0, 'lock_bones': 1,
         'rigidness': 4, 'weight': 1.0}])
    rug['texture_names'] = ['rug.dds']
    put('views/rug.mdl', expanded.build(rug))
    put('house.col', expanded.house_collision())
    put('fence.col', expanded.fence_collision())
    put('rock.mdl', expanded.build(expanded.rock()))
    put('rock.col', expanded.rock_collision())
    for rel, m in expanded.grass_clusters().items():
        put(os.path.join('clusters', rel), expanded.build(m))
    fx = fixtures()
    for name, (data, _) in fx.items():
        put(os.path.join('fixtures', name + '.col'), data)

    inc = ['// Written by gen_mdlcollision.py.']
    # The house's collision file as the readers must give it.
    h = expanded.house_collision()
    _, chunks = riff.read(h)
    ch = dict(chunks)
    w = struct.unpack_from('<III', ch[4012])
    inc.append('static const uint32_t kHouseFlagWord = 0x%x, kHouseSecondWord = 0x%x;' % (w[1], w[2]))
    n = struct.unpack_from('<I', ch[4004], 4)[0]
    ents = [struct.unpack_from('<BBBB3f', ch[4004], 8 + 16 * i) for i in range(n)]
    inc.append('static const ModelOutlineEntry kHouseOutlines[] = {%s};' % ', '.join(
        '{%d, %d, %d, %d, %s, %s, %s}' % (e[0], e[1], e[2], e[3], f(e[4]), f(e[5]), f(e[6])) for e in ents))
    n = struct.unpack_from('<I', ch[4007], 4)[0]
    recs = [struct.unpack_from('<IffI', ch[4007], 8 + 16 * i) for i in range(n)]
    inc.append('static const ModelCollisionRecord kHouseRecords[] = {%s};' % ', '.join(
        '{%d, %s, %s, %d}' % (r[0], f(r[1]), f(r[2]), r[3]) for r in recs))
    body = ch[4011]
    count = struct.unpack_from('<I', body, 4)[0]
    at, flags, counts, planes = 8, [], [], []
    for _ in range(count):
        kind, k = struct.unpack_from('<II', body, at)
        at += 8
        flags.append(KIND_FLAGS[kind])
        counts.append(k)
        for j in range(k):
            planes.append(struct.unpack_from('<4f', body, at))
            at += 16
    inc.append('static const uint8_t kHousePlaneFlags[] = {%s};' % ', '.join(map(str, flags)))
    inc.append('static const uint32_t kHousePlaneCounts[] = {%s};' % ', '.join(map(str, counts)))
    inc.append('static const ModelCollisionPlane kHousePlanes[] = {%s};' % ', '.join(
        '{%s}' % ', '.join(f(x) for x in p) for p in planes))
    inc.append('static const uint32_t kFenceFlagWord = 0x40;')
    # Layer colours of the house's plane records: alpha 255 for flags 0 else
    # 96; bit 0 green, else bit 1 blue, else exactly 12 (207, 96, 96), else
    # bit 2 yellow, else bit 3 cyan, else black.
    def colour(fl):
        a = 255 if fl == 0 else 96
        r = g = b = 0
        if fl & 1:
            g = 255
        elif fl & 2:
            b = 255
        elif fl == 12:
            r, g, b = 207, 96, 96
        elif fl & 4:
            r = g = 255
        elif fl & 8:
            g = b = 255
        return (a << 24) | (r << 16) | (g << 8) | b
    inc.append('static const uint32_t kHouseLayerColours[] = {%s};' % ', '.join('0x%08x' % colour(x) for x in flags))
    inc.append('static const uint32_t kLayerColourCases[][2] = {%s};' % ', '.join(
        '{%d, 0x%08x}' % (x, colour(x)) for x in (0, 1, 2, 3, 4, 8, 12, 13, 14, 6, 16, 255)))

    inc.append('struct ReaderFixture { const char* name; bool touched; uint32_t flag, second, outlines, records;'
               ' uint32_t planeRecords; uint8_t planeFlags[4]; uint32_t planeCounts[4]; };')
    rows = []
    for name, (_, e) in fx.items():
        pf = e['plane_flags'] + [0] * (4 - len(e['plane_flags']))
        pc = e['counts'] + [0] * (4 - len(e['counts']))
        rows.append('{"%s", %s, %d, %d, %d, %d, %d, {%s}, {%s}}' % (
            name, 'true' if e['touched'] else 'false', e['flag'], e['second'], e['outlines'], e['records'],
            len(e['plane_flags']), ', '.join(map(str, pf)), ', '.join(map(str, pc))))
    inc.append('static const ReaderFixture kReaderFixtures[] = {%s};' % ',\n    '.join(rows))

    inc.append('struct Placement { float position[3], forward[3], up[3], scale; };')
    inc.append('static const Placement kPlacements[] = {%s};' % ', '.join(
        '{{%s}, {%s}, {%s}, %s}' % (', '.join(map(f, p['position'])), ', '.join(map(f, p['forward'])),
                                     ', '.join(map(f, p['up'])), f(p['scale'])) for p in PLACEMENTS))

    hc = height_cases()
    inc.append('struct HeightCase { uint32_t placement, layer; float point[3]; bool hit; float height; };')
    inc.append('static const HeightCase kHeightCases[] = {%s};' % ',\n    '.join(
        '{%d, %d, {%s}, %s, %s}' % (c[0], c[1], ', '.join(map(f, c[2])), 'true' if c[3] else 'false', f(c[4]))
        for c in hc))
    lc = line_cases()
    inc.append('struct LineCase { uint32_t placement; float from[3], to[3]; uint32_t layer; float dist;'
               ' bool bothLayers; };')
    inc.append('static const LineCase kLineCases[] = {%s};' % ',\n    '.join(
        '{%d, {%s}, {%s}, %d, %s, %s}' % (c[0], ', '.join(map(f, c[1])), ', '.join(map(f, c[2])), c[3], f(c[4]),
                                          'true' if c[5] else 'false') for c in lc))
    gs = geoset_steps()
    inc.append('struct GeosetStep { uint32_t placement, layer; float point[3], radius; uint32_t changed;'
               ' uint32_t triangles; uint32_t first; };')
    verts, rows = [], []
    for s in gs:
        first = len(verts) // 9
        for tri in s[5]:
            for v in tri:
                verts += [v[0], v[1], v[2]]
        rows.append('{%d, %d, {%s}, %s, %d, %d, %d}' % (s[0], s[1], ', '.join(map(f, s[2])), f(s[3]), s[4],
                                                        len(s[5]), first))
    inc.append('static const GeosetStep kGeosetSteps[] = {%s};' % ',\n    '.join(rows))
    inc.append('static const float kGeosetTriangles[] = {%s};' % ', '.join(map(f, verts or [0.0])))
    # Cluster info of the grass files in this order (and one that is absent):
    # simple by the cluster rules, textures shared by folder and name
    # (letter case ignored), flags from header flag 0x1000 and format 0x300.
    order = ['grass1/tuft.mdl', 'grass1/clump.mdl', 'grass2/tuft.mdl', 'grass1/bare.mdl', 'grass1/complex.mdl',
             'grass1/empty.mdl', 'grass1/absent.mdl']
    models = expanded.grass_clusters()
    table, rows = [], []
    for rel in order:
        m = models.get(rel)
        geom = m['geom'] if m else {}
        parts = len(geom.get('geosets', []))
        if not parts:
            rows.append('{"%s", 0, 0, 0, 0}' % rel)
            continue
        mats = geom.get('plain', []) + geom.get('binary', [])
        simple = parts == 1 and len(mats) == 1 and geom.get('slot_mode', 0) == 0
        if simple and geom.get('plain'):
            mt = geom['plain'][0]
            state = 0x80 if mt['flags'] & 1 else 0  # file flag 1 is the culling flag; the others are unset here
            sl = mt['slots'][0]
            simple = (mt['flags'] & ~1) == 0 and (expanded.stage_flags(sl['stage']) & ~0x40000) == 0 and \
                expanded.stage_op(sl['op']) == 7
        if not simple:
            rows.append('{"%s", 2, 0, 0, 0}' % rel)
            continue
        key = (os.path.dirname(rel).lower(), m['texture_names'][0].lower())
        if key not in table:
            table.append(key)
        flags = (1 if geom.get('header_flags', 0) & 0x1000 else 0) | (2 if geom['geosets'][0]['format'] & 0x300 else 0)
        warn = 0 if geom['plain'][0]['flags'] & 1 else 1
        rows.append('{"%s", %d, %d, %d, %d}' % (rel, warn, 1, table.index(key), flags))
    inc.append('struct ClusterCase { const char* file; uint32_t log; uint32_t geoset, texture, flags; };')
    inc.append('// log: 0 none, 1 the culling warning, 2 the failure line')
    inc.append('static const ClusterCase kClusterCases[] = {%s};' % ', '.join(rows))
    inc.append('static const uint32_t kClusterTextures = %d;' % len(table))
    # Views 5 and 6 of the effects model, submodel by submodel: a positioned
    # geoset becomes a geoset of the view's own (own 1) of so many vertices:
    # two per vector (the normal or the fixed one, the tangent, the
    # bitangent) for view 5, its own vertices for view 6; a geoset without
    # positions, and then every cloud, cloth, lightning and streak, is the
    # model's component at that index with its material (own 0).
    geom = expanded.kitchen_sink()['geom']
    rows = {5: [], 6: []}
    for gs in geom['geosets']:
        fmt, n = gs['format'], len(gs['vertices'])
        if fmt & 1:
            vectors = 1 + (1 if fmt & 0x10 else 0) + (1 if fmt & 0x20 else 0)
            rows[5].append('{1, %d, 0}' % (2 * vectors * n))
            rows[6].append('{1, %d, 0}' % n)
        else:
            for k in rows:
                rows[k].append('{0, 0, %d}' % gs['material'])
    others = geom['clouds']['clouds'] + geom['cloths'] + geom['lightnings'] + geom['streaks']
    for c in others:
        for k in rows:
            rows[k].append('{0, 0, %d}' % c['material'])
    inc.append('struct ViewPart { uint32_t own, vertices, material; };')
    inc.append('static const ViewPart kEffectsView5[] = {%s};' % ', '.join(rows[5]))
    inc.append('static const ViewPart kEffectsView6[] = {%s};' % ', '.join(rows[6]))
    with open(os.path.join(out_dir, 'mdlcollision.inc'), 'w') as fh:
        fh.write('\n'.join(inc) + '\n')


if __name__ == '__main__':
    main(sys.argv[1])
