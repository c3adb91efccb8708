"""The props chunk's expected expansion, worked out from the rules of the
chunk and of the collision outlines, independent of the C++: the records
turned from angle bytes and scale codes into vectors and scales (sines and
cosines in double precision, stored as float32), the outlines of the props'
model collision files simplified (entries within 2 units of the line from
the last kept entry to the entry after them dropped; the reciprocal square
root is the runtime's table approximation, tools/worldgen/fastmath.py),
turned, scaled, placed and rounded (float32 throughout, in the client's
order), their planes and portals numbered map-wide, the plane owners and the
portal ends.

Run: /usr/bin/python3 gen_propscollision.py OUTDIR (writes OUTDIR/props/*.col,
OUTDIR/chunks/NAME.strip and, for those that convert, NAME.bloat, and
OUTDIR/propsref.inc)."""
import math
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', '..', 'tools'))
from worldgen import fastmath, riff  # noqa: E402
from worldgen.chunks import props  # noqa: E402

F = np.float32
COORD_MAX = 2000000.0


class Refused(Exception):
    pass


def read_collision(data):
    """(outline entries, radius) of a collision file: chunk 4004 version 2,
    chunk 4007 version 1."""
    _, chunks = riff.read(data)
    entries, records = [], []
    for cid, body in chunks:
        if cid == 4004:
            version, count = struct.unpack_from('<II', body)
            assert version == 2
            for k in range(count):
                entries.append(struct.unpack_from('<BBBB3f', body, 8 + 16 * k))
        elif cid == 4007:
            version, count = struct.unpack_from('<II', body)
            for k in range(count):
                records.append(struct.unpack_from('<Iff I'.replace(' ', ''), body, 8 + 16 * k))
    radius = 0.0
    for kind, r, _, _ in records:
        radius = r
        if kind == 0:
            break
    return entries, F(radius)


def simplify(entries):
    out, i, n = [], 0, len(entries)
    while i < n:
        a = entries[i]
        out.append(a)
        i += 1
        if a[1] & 0x3:
            continue
        while i + 1 < n and not entries[i][1] & 0x2 and entries[i][:3] == a[:3]:
            p, b = entries[i], entries[i + 1]
            dx, dy = F(F(b[4]) - F(a[4])), F(F(b[5]) - F(a[5]))
            px, py = F(F(p[4]) - F(a[4])), F(F(p[5]) - F(a[5]))
            len2 = F(F(dx * dx) + F(dy * dy))
            if len2 > 0:
                r = F(fastmath.recip_sqrt(len2))
                dist = abs(F(F(px * F(dy * r)) - F(py * F(dx * r))))
            else:
                dist = F(math.sqrt(float(F(F(px * px) + F(py * py)))))
            if not dist < 2.0:
                break
            i += 1
    return out


def round22(v):
    return float(int(F(F(v) + F(14680064.0))) - 14680064)


def expand(strip, names, files):
    """The expanded chunk of a stripped one; Refused when it does not convert."""
    at = 0

    def take(n):
        nonlocal at
        if at + n > len(strip):
            raise Refused('short')
        b = strip[at:at + n]
        at += n
        return b

    magic, version = struct.unpack('<IB', take(5))
    if magic != props.MAGIC or version not in (17, 18):
        raise Refused('header')
    out = bytearray(struct.pack('<IB', props.MAGIC, 17))

    def field(tag, body):
        out.extend(struct.pack('<BI', tag, len(body)) + body)

    if take(1) != b'\x00':
        raise Refused('tag 0')
    (count,) = struct.unpack('<H', take(2))
    turn = F(F(6.2831855) / F(256.0))
    recs = []
    for _ in range(count):
        name, x, y, z, a, b, c, code, flags, n = struct.unpack('<H3f4BBB', take(20))
        if not all(math.isfinite(v) for v in (x, y, z)):
            raise Refused('position')
        aa, bb, cc = (float(F(F(v) * turn)) for v in (a, b, c))
        sa, ca, sb, cb, sc, ccos = math.sin(aa), math.cos(aa), math.sin(bb), math.cos(bb), math.sin(cc), math.cos(cc)
        fwd = (F(sc * cb - ccos * sa * sb), F(ccos * ca), F(-sc * sb - ccos * sa * cb))
        up = (F(-sb * ca), F(-sa), F(-ca * cb))
        scale = F(F(F(F(code) * F(1.9921875)) / F(256.0)) + F(1.0 / 128.0))
        pts = []
        for _ in range(n):
            dx, dy = struct.unpack('<hh', take(4))
            pts.append((F(F(x) + F(dx)), F(F(y) + F(dy))))
        recs.append({'name': name, 'pos': (F(x), F(y), F(z)), 'up': up, 'fwd': fwd, 'scale': scale, 'flags': flags,
                     'pts': pts, 'radius': F(0)})

    # The collision pass.
    plane_base = portal_base = 0
    owners, layer, ground = [], [], []
    cache = {}
    for i, r in enumerate(recs):
        if r['name'] >= len(names):
            raise Refused('name')
        fname = names[r['name']]
        if fname.lower() not in cache:
            cache[fname.lower()] = read_collision(files[fname]) if fname in files else ([], F(0))
        entries, radius = cache[fname.lower()]
        for k, (px, py) in enumerate(r['pts']):
            ground.append([px, py, F(0), 0, 0x02 if k + 1 == len(r['pts']) else 0, 0, 0])
        r['radius'] = F(r['scale'] * radius)
        if not entries or r['flags'] & 0x01:
            continue
        s, (x0, y0, z0), fx, fy = r['scale'], r['pos'], r['fwd'][0], r['fwd'][1]
        last = (math.inf, math.inf, math.inf, 255, 0)
        max_plane = max_portal = 0
        for e in simplify(entries):
            plane, eflags, portal, other, px, py, pz = e
            px, py, pz = F(px), F(py), F(pz)
            xf = F(x0 + F(s * F(F(fy * px) + F(fx * py))))
            yf = F(y0 + F(s * F(F(fy * py) - F(fx * px))))
            if not (abs(xf) < COORD_MAX and abs(yf) < COORD_MAX):
                raise Refused('range')
            X, Y, Z = round22(xf), round22(yf), F(z0 + F(s * pz))
            if (X, Y, float(Z), plane) == last[:4] and not last[4] & 0x02:
                continue
            if plane + plane_base > 65535 or other + plane_base > 65535 or portal + portal_base > 65535:
                raise Refused('numbers')
            pt = [F(X), F(Y), Z, plane + plane_base if plane else 0, eflags, 0, 0]
            if portal:
                pt[5] = portal + portal_base
                pt[6] = other + plane_base if other else 0
                pt[4] |= 0x04
            (layer if plane else ground).append(pt)
            last = (X, Y, float(Z), plane, eflags)
            max_plane, max_portal = max(max_plane, plane), max(max_portal, portal)
        portal_base += max_portal
        if max_plane:
            owners += [0] * (plane_base + max_plane + 1 - len(owners))
            for k in range(1, max_plane + 1):
                owners[plane_base + k] = i
            plane_base += max_plane
    ends = []
    for k, g in enumerate(ground):
        if g[4] & 0x04 and k + 1 < len(ground):
            ends += [g, ground[k + 1]]

    body = bytearray(struct.pack('<H', count))
    for r in recs:
        body += struct.pack('<H3f3f3fffBB', r['name'], *r['pos'], *r['up'], *r['fwd'], r['scale'], r['radius'],
                            r['flags'], len(r['pts']))
        body += b''.join(struct.pack('<2f', *p) for p in r['pts'])
    field(0, bytes(body))
    pts = ground + layer
    field(1, struct.pack('<I', len(pts)) + b''.join(struct.pack('<3fIIHH', *p) for p in pts))
    field(2, struct.pack('<I', len(owners)) + b''.join(struct.pack('<H', o) for o in owners))
    field(3, struct.pack('<I', len(ends)) + b''.join(struct.pack('<2f', e[0], e[1]) for e in ends))
    if take(1) != b'\x04':
        raise Refused('tag 4')
    (nid,) = struct.unpack('<H', take(2))
    field(4, struct.pack('<H', nid) + take(4 * nid))
    if at < len(strip) and strip[at] == 6:
        take(1)
        if take(1) != b'\x00':
            raise Refused('tag 6')
        (nt,) = struct.unpack('<H', take(2))
        field(6, b'\x00' + struct.pack('<H', nt) + take(4 * nt))
    if take(1) != b'\xff':
        raise Refused('end')
    field(255, b'')
    return bytes(out), {'points': len(pts), 'owners': owners, 'ends': len(ends) // 2}


def main(out_dir):
    def put(rel, data):
        path = os.path.join(out_dir, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path + '.tmp', 'wb') as fh:
            fh.write(data)
        os.replace(path + '.tmp', path)

    files = props.collision_files()
    for name, data in files.items():
        put(os.path.join('props', name), data)
    inc = ['// Written by gen_propscollision.py: the props chunks and their expansions.']
    inc.append('static const char* const kPropsNames[] = {%s};' % ', '.join('"%s"' % n for n in props.NAMES))
    inc.append('struct PropsChunkCase { const char* name; bool converts; uint32_t points, owners, portals; };')
    inc.append('static const PropsChunkCase kPropsChunks[] = {')
    for name, (strip, converts) in props.chunks().items():
        put(os.path.join('chunks', name + '.strip'), strip)
        try:
            bloat, info = expand(strip, props.NAMES, files)
        except Refused:
            if converts:
                raise
            inc.append('    {"%s", false, 0, 0, 0},' % name)
            continue
        if not converts:
            sys.exit('gen_propscollision: %s converts' % name)
        put(os.path.join('chunks', name + '.bloat'), bloat)
        inc.append('    {"%s", true, %d, %d, %d},' % (name, info['points'], len(info['owners']), info['ends']))
        if name == 'two_houses':
            owners = info['owners']
    inc.append('};')
    inc.append('static const uint16_t kTwoHousesOwners[] = {%s};' % ', '.join(map(str, owners)))
    put('propsref.inc', ('\n'.join(inc) + '\n').encode())


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
