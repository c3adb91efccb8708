"""The environment's expected values, computed from the generator's
descriptions of its chunks (tools/worldgen/chunks/env.py), not from the
chunk reader: each record's settings, and the blend of the zones world
along a scripted camera path, with Shapely for polygon insides and edge
distances and numpy for the weighted means.

Run: python3 gen_envref.py OUTDIR  (writes envref.inc)"""
import math
import os
import sys

import numpy as np
from shapely.geometry import Point, Polygon

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', '..', 'tools'))
from worldgen.chunks import env  # noqa: E402

BLOCK_BITS = {env.SCREEN: 0x2, env.HAZE: 0x4, env.LIGHTS: 0x8, env.SKY: 0x40, env.WATER: 0x80, env.WIND: 0x100}


def weight(rec, p):
    """None outside, else the zone's weight at p."""
    if rec['polygon']:
        poly = Polygon(rec['polygon'])
        if not poly.contains(Point(p)):
            return None
        if rec['innerSq'] == 0:
            return 1.0
        d = poly.exterior.distance(Point(p))
        return min(d * d / rec['innerSq'], 1.0)
    d2 = (p[0] - rec['x']) ** 2 + (p[1] - rec['y']) ** 2
    if rec['outerSq'] < d2:
        return None
    if d2 < rec['innerSq'] or rec['outerSq'] == rec['innerSq']:
        return 1.0
    return (rec['outerSq'] - d2) / (rec['outerSq'] - rec['innerSq'])


def ambiguous(rec, p):
    """Points the test leaves out: within 1 % of a zone's filed radius (the
    partition files zones with a table square root) or 1 unit of a polygon's
    edge."""
    d = math.hypot(p[0] - rec['x'], p[1] - rec['y'])
    r = math.sqrt(rec['outerSq'])
    if 0.99 * r < d <= 1.01 * r:
        return True
    if rec['polygon']:
        return Polygon(rec['polygon']).exterior.distance(Point(p)) < 1.0
    return False


def blend(recs, p):
    """The blended record, the cloud and sky selections (two heaviest), or
    None when the outcome depends on the order zones are found in."""
    g = recs[0]
    zones = []
    for i, z in enumerate(recs[1:]):
        if ambiguous(z, p):
            return None
        w = weight(z, p)
        if w is None or (z['tag'] and z['tag'][1]):
            continue
        zones.append((i, z, w))
    total = sum(w for _, _, w in zones)
    out = dict(g)
    # Strongest records of the cloud, sky and water blocks; a tie between
    # differing records is left out.
    strongest = {}
    for bit, fields in ((0x1, ['cloudOpacity', 'cloudTerrainFade', 'cloudAltitude', 'cloudTexScale',
                               'cloudWindScroll', 'cloudTexture']),
                        (0x40, ['sunTexture']),
                        (0x80, ['waterKind', 'waterFlags', 'waterHeight', 'waterPattern', 'waterPerturbation'])):
        cands = [(w, z) for _, z, w in zones if z['flags'] & bit]
        best = g
        if cands:
            top = max(w for w, _ in cands)
            tops = [z for w, z in cands if w == top]
            if any(any(t[f] != tops[0][f] for f in fields) for t in tops):
                return None
            best = tops[0]
        strongest[bit] = best
    for block, fields in env.BLOCK_FIELDS.items():
        acc = np.zeros(len(fields))
        for _, z, w in zones:
            src = z if z['flags'] & BLOCK_BITS[block] else g
            acc += w * np.array([src[f] for f in fields], dtype=np.float64)
        if total < 1:
            acc += (1 - total) * np.array([g[f] for f in fields], dtype=np.float64)
        acc /= max(total, 1.0)
        for f, v in zip(fields, acc):
            out[f] = float(np.floor(v + 0.5)) if f in env.BYTE_FIELDS else float(v)
    c = strongest[0x1]
    for f in ['cloudOpacity', 'cloudTerrainFade', 'cloudAltitude', 'cloudTexScale', 'cloudWindScroll',
              'cloudTexture']:
        out[f] = c[f]
    out['sunTexture'] = strongest[0x40]['sunTexture']
    wr = strongest[0x80]
    for f in ['waterKind', 'waterFlags', 'waterHeight']:
        out[f] = wr[f]
    out['waterPattern'] = wr['waterPattern'] or g['waterPattern']
    out['waterPerturbation'] = wr['waterPerturbation'] or g['waterPerturbation']
    sels = []
    for bit in (0x1, 0x40):
        sel = {}
        for i, z, w in zones:
            k = i if z['flags'] & bit else -1
            sel[k] = sel.get(k, 0.0) + w
        if total >= 1:
            sel = {k: v / total for k, v in sel.items()}
        else:
            sel[-1] = sel.get(-1, 0.0) + 1 - total
        pairs = sorted(sel.items(), key=lambda kv: -kv[1])
        if len(pairs) > 2:
            if abs(pairs[1][1] - pairs[2][1]) < 1e-4:
                return None
            s = pairs[0][1] + pairs[1][1]
            pairs = [(k, v / s) for k, v in pairs[:2]]
        sels.append(pairs)
    return out, sels, len(zones)


def path():
    """The camera's focus points: lines across the zones world and a ring."""
    pts = []
    for t in np.linspace(0, 1, 61):
        pts.append((-4500 + 9000 * t, 150.0))
        pts.append((2100.0, -4500 + 8000 * t))
        pts.append((-3900 + 4000 * t, -3900 + 3000 * t))
    for a in np.linspace(0, 2 * math.pi, 40, endpoint=False):
        pts.append((-1300 + 900 * math.cos(a), 200 + 900 * math.sin(a)))
    return [(float(np.float32(x)), float(np.float32(y))) for x, y in pts]


def wstr(s):
    if s is None:
        return 'nullptr'
    return 'L"%s"' % s.replace('\\', '\\\\')


def flat(rec):
    return ', '.join('%.9g' % float(rec[f]) for f in env.FLAT_FIELDS)


def dome(far):
    """The sky dome's vertices (x, y, z, colour, u, v) and indices."""
    rings = [(0, 1, 1), (0.03125, 1, 0.96875), (0.0625, 1, 0.9375), (0.125, 1, 0.875), (0.25, 1, 0.75),
             (1, 1, 0.25), (1, 0.5, 0.125), (1, 0.25, 0.0625), (1, 0.125, 0.03125), (1, 0.0625, 0.015625),
             (1, 0, 0.001953)]
    k = np.arange(24)
    a = 2 * np.pi * k / 23
    verts = []
    for h, r, v in rings:
        grey = int(max(255 * (1 - v) ** 2, 1))
        for i in k:
            verts.append((math.cos(a[i]) * r * far, math.sin(a[i]) * r * far, -h * far,
                          0xFF000000 | grey * 0x010101, 1 - i / 23, v))
    return verts, bands(0, 10)


def bands(first, count):
    idx = []
    for j in range(count):
        for m in range(23):
            a, b = first + 24 * j + m, first + 24 * (j + 1) + m
            idx += [a, b + 1, a + 1, a, b, b + 1]
    return idx


def disc():
    verts = [(0.0, 0.0, 0.0, 0xFFFFFFFF, 0.0, 0.0)]
    for r in range(7):
        t = r / 6
        alpha = int(255 * (1 - t * t))
        for i in range(24):
            a = 2 * math.pi * i / 23
            verts.append((math.cos(a) * 28072 * t, math.sin(a) * 28072 * t, 0.0, alpha << 24 | 0xFFFFFF,
                          0.5 * t * math.cos(a), 0.5 * t * math.sin(a)))
    idx = []
    for f in range(23):
        idx += [0, f + 1, f + 2]
    idx += [0, 24, 1]
    return verts, idx + bands(1, 6)


def geo_inc(name, verts, idx):
    out = ['static const EnvVertex kEnvRef%sVertices[] = {' % name]
    for x, y, z, c, u, v in verts:
        out.append('    {%.9g, %.9g, %.9g, 0x%08xu, %.9g, %.9g},' % (x, y, z, c, u, v))
    out.append('};')
    out.append('static const uint16_t kEnvRef%sIndices[] = {%s};' % (name, ', '.join(str(i) for i in idx)))
    return out


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    n = len(env.FLAT_FIELDS)
    inc = ['// Written by gen_envref.py: expected environment records and blends.',
           'constexpr unsigned kEnvRefFlat = %d;' % n,
           'static const char* const kEnvRefFields[] = {%s};' % ', '.join('"%s"' % f for f in env.FLAT_FIELDS),
           'static const bool kEnvRefByte[] = {%s};' % ', '.join(
               'true' if f in env.BYTE_FIELDS else 'false' for f in env.FLAT_FIELDS),
           'struct EnvRefRecord { float flat[kEnvRefFlat]; const wchar_t* names[8]; uint32_t polygonCount; '
           'int32_t tagId; uint32_t inactive; };']
    for name, e in env.named_envs().items():
        inc.append('static const EnvRefRecord kEnvRef_%s[] = {' % name)
        for r in env.records(e):
            tag = r['tag'] or (-1, 0)
            inc.append('    {{%s}, {%s}, %d, %d, %d},' % (flat(r), ', '.join(wstr(r[f]) for f in env.NAME_FIELDS),
                                                     len(r['polygon'] or []), tag[0], tag[1]))
        inc.append('};')
    inc.append('struct EnvRefSel { int32_t index; float weight; };')
    inc.append('struct EnvRefPoint { float x, y; float flat[kEnvRefFlat]; const wchar_t* names[8]; uint32_t zones; '
               'uint32_t cloudCount; EnvRefSel cloud[2]; uint32_t skyCount; EnvRefSel sky[2]; };')
    inc.append('static const EnvRefPoint kEnvRefPath[] = {')
    recs = env.records(env.zones_env())
    kept, multi = 0, 0
    for p in path():
        b = blend(recs, p)
        if b is None:
            continue
        rec, (cloud, sky), nz = b
        kept += 1
        multi += nz >= 2

        def sel(pairs):
            pairs = pairs + [(0, 0.0)] * (2 - len(pairs))
            return ', '.join('{%d, %.9g}' % (k, v) for k, v in pairs)
        inc.append('    {%.9g, %.9g, {%s}, {%s}, %d, %d, {%s}, %d, {%s}},' % (
            p[0], p[1], flat(rec), ', '.join(wstr(rec[f]) for f in env.NAME_FIELDS), nz, len(cloud), sel(cloud),
            len(sky), sel(sky)))
    inc.append('};')
    inc += geo_inc('Dome', *dome(33941.0))
    inc += geo_inc('Disc', *disc())
    if kept < 150 or multi < 30:
        sys.exit('gen_envref: the path keeps too few points (%d, %d in two zones or more)' % (kept, multi))
    with open(os.path.join(out, 'envref.inc.tmp'), 'w') as f:
        f.write('\n'.join(inc) + '\n')
    os.replace(os.path.join(out, 'envref.inc.tmp'), os.path.join(out, 'envref.inc'))


if __name__ == '__main__':
    main()
