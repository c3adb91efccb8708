"""Model combining: a character set made for one skeleton, edge cases and
damaged parts, with the combination each should give, computed here from
the rules of combining (not from the client's code).

Writes combine.inc: the cases as part and skeleton descriptions the test
turns into records, with their expected target. Usage:
python3 -m worldgen.models.combine OUT_DIR
"""
import copy
import os
import struct
import sys

import numpy as np

POS_GROUP_NORMAL = 0x7
MAX_GROUPS = 256
MAX_VERTICES = 0x10000
ANCESTOR = 0x10000000


def fvf(sets):
    return POS_GROUP_NORMAL | (((1 << sets) - 1) << 8)


def f2u(x):
    return struct.unpack('<I', struct.pack('<f', float(x)))[0]


def u2f(u):
    return struct.unpack('<f', struct.pack('<I', u))[0]


def rotl3(v):
    return ((v << 3) | (v >> 29)) & 0xFFFFFFFF


# --- descriptions -----------------------------------------------------------
# A slot: [address mode (blit slot when low 5 bits < 6), stage flags,
# texture, texture transform, matrix index, stage op, texture path value].

def slot(path=0, blit=None, op=1, stage=0x3, anim=0):
    return [blit if blit is not None else 6, stage | (0x800 if anim else 0), 0, anim, 0, op, path]


def material(slots, state=0):
    return {'state': state, 'slots': slots}


def geoset(rng, material, verts, groups, bones, sets=1, seams=(), lods=None, tris=None, group_of=None,
           positions=None, uvs=None, synth=False):
    """verts vertices; group_of[v] its group (runs); seams [(vertex, a, b)].
    A synthetic geoset's vertices are all zero (the test makes them so)."""
    if synth:
        return {'material': material, 'sets': sets, 'words': [0] * (verts * (7 + 2 * sets)), 'verts': verts,
                'lists': [list(tris)] * 3, 'counts': [len(tris)] * 3, 'groups': list(groups), 'bones': list(bones),
                'seams': [], 'synth': True}
    if group_of is None:
        group_of = [min(v * len(groups) // verts, len(groups) - 1) for v in range(verts)]
    pos = rng.uniform(-50, 50, (verts, 3)) if positions is None else np.asarray(positions, float)
    nrm = rng.normal(size=(verts, 3))
    nrm /= np.linalg.norm(nrm, axis=1)[:, None]
    uv = rng.uniform(0, 1, (verts, 2 * sets)) if uvs is None else np.asarray(uvs, float)
    words = []
    for v in range(verts):
        words += [f2u(x) for x in pos[v]] + [group_of[v]] + [f2u(x) for x in nrm[v]] + [f2u(x) for x in uv[v]]
    if tris is None:
        n = max(2, verts)
        tris = [int(x) for x in rng.integers(0, verts, 3 * n)]
    full = list(tris)
    if lods is None:
        lods = (len(full), len(full), len(full))
    lists = [full[:lods[0]], full[:lods[1]], full[:lods[2]]]
    return {'material': material, 'sets': sets, 'words': words, 'verts': verts, 'lists': lists,
            'counts': list(lods), 'groups': list(groups), 'bones': list(bones),
            'seams': [w for s in seams for w in s]}


def part(name, materials, geosets, textures=('skin.dds',), skel=0x51, vis=0x77, cls=0x100, flags=0, clouds=(),
         cloths=(), tracks=(), lights=0):
    return {'name': name, 'skel': skel, 'vis': vis, 'class': cls, 'flags': flags, 'textures': list(textures),
            'materials': materials, 'geosets': geosets, 'clouds': list(clouds), 'cloths': list(cloths),
            'tracks': [list(t) for t in tracks], 'lights': lights}


def cloud(bone, material, emitters, keys=1, scale=1.0):
    """emitters: their sort bytes (stored order = sorted by it)."""
    return {'bone': bone, 'material': material, 'scale': scale, 'keys': keys, 'emitters': sorted(emitters)}


def cloth(material, a, b, colliders=()):
    return {'material': material, 'a': list(a), 'b': list(b), 'colliders': list(colliders)}


def skeleton(parents, points=(), vis_tracks=0, bone_lists=(), skel=0x51, vis=0x77, flags=None):
    words = [p | ((flags or {}).get(i, 0)) for i, p in enumerate(parents)]
    return {'skel': skel, 'vis': vis, 'words': words, 'points': [list(p) for p in points],
            'vis_tracks': vis_tracks, 'bone_lists': [list(b) for b in bone_lists]}


# --- the combination ---------------------------------------------------------

def check(p, tcount):
    if p['lights']:
        return 'lights'
    nmat = len(p['materials'])
    for m in p['materials']:
        if len(m['slots']) >= 15:
            return 'shaders'
        for s in m['slots']:
            if (s[6] & 0x7F) >= len(p['textures']):
                return 'texture path'
    for t in p['tracks']:
        for typ, idx in zip(t[0::2], t[1::2]):
            if typ == 0 and idx >= len(p['geosets']) or typ == 2 and idx >= len(p['clouds']) \
                    or typ == 4 and idx >= len(p['cloths']) or typ not in (0, 2, 3, 4):
                return 'visibility'
    for c in p['clouds']:
        if c['material'] >= nmat or not c['scale'] >= 0:
            return 'cloud'
    for c in p['cloths']:
        if c['material'] >= nmat or any(n < 1 or n > 4 for n in c['a']) or sum(c['a']) != len(c['b']) \
                or any(t >= tcount for t in c['b'] + c['colliders']):
            return 'cloth'
    for g in p['geosets']:
        if g['material'] >= nmat or g.get('fvf', fvf(g['sets'])) & 0xFF != POS_GROUP_NORMAL:
            return 'format'
        if any(n < 1 or n > 4 for n in g['groups']) or sum(g['groups']) != len(g['bones']):
            return 'groups'
        if any(t >= tcount for t in g['bones']):
            return 'transform'
        sv = g['seams'][0::3]
        if any(v >= g['verts'] for v in sv) or any(b <= a for a, b in zip(sv, sv[1:])):
            return 'seams'
    return None


def group_key(ts):
    return tuple(sorted(ts))


class Combo:
    def __init__(self, key, typ, vis, mat, paths):
        self.key, self.type, self.vis, self.mat, self.paths = key, typ, vis, mat, paths
        self.fvf = None
        self.geosets, self.clouds, self.cloths = [], [], []
        self.verts = 0
        self.counts = [0, 0, 0]
        self.groups = {}  # key -> dict(flags, copies, number), insertion order
        self.gather_keys = set()


def vertex_group(g, v, stride_words):
    return g['words'][v * stride_words + 3]


def combine(skel, parts, blits):
    tcount = len(skel['words'])
    st = {'combos': [], 'paths': [], 'blit': [None] * 6}
    out_flags = [0] * len(parts)
    logs = []
    target_flags = 0

    def path_index(p):
        low = p.lower()
        for i, q in enumerate(st['paths']):
            if q.lower() == low:
                return i
        st['paths'].append(p)
        return len(st['paths']) - 1

    def combo_set(pt, mi, vis):
        m = pt['materials'][mi]
        if pt['flags'] & 0x10:
            for s in m['slots']:
                if (s[0] & 0x1F) < 6 and not blits & (1 << (s[0] & 0x1F)):
                    return None
        folder = pt['name'].rsplit('\\', 1)[0] + '\\' if '\\' in pt['name'] else ''
        paths = []
        for s in m['slots']:
            b = s[0] & 0x1F
            if b < 6 and st['blit'][b] is not None:
                paths.append(st['blit'][b])
                continue
            idx = path_index(folder + pt['textures'][s[6] & 0x7F])
            if b < 6:
                st['blit'][b] = idx
            paths.append(idx)
        key = (vis, m['state'], len(m['slots']),
               tuple((pi, s[6], s[0] & 0x1F, s[1], s[2], s[3], s[5]) for pi, s in zip(paths, m['slots'])))
        for i, c in enumerate(st['combos']):
            if c.key == key:
                return i
        st['combos'].append(Combo(key, 0, vis, m, paths))
        return len(st['combos']) - 1

    def gather(pt):
        gv = [0] * len(pt['geosets'])
        cv = [0] * len(pt['clouds'])
        tv = [0] * len(pt['cloths'])
        for n, t in enumerate(pt['tracks']):
            for typ, idx in zip(t[0::2], t[1::2]):
                if typ == 0:
                    gv[idx] = n + 1
                elif typ == 2:
                    cv[idx] = n + 1
                elif typ == 4:
                    tv[idx] = n + 1
        for i, c in enumerate(pt['clouds']):
            ci = combo_set(pt, c['material'], cv[i])
            if ci is not None:
                st['combos'][ci].clouds.append((pt, i))
        for i, c in enumerate(pt['cloths']):
            ci = combo_set(pt, c['material'], tv[i])
            if ci is None:
                continue
            co = st['combos'][ci]
            co.cloths.append((pt, i))
            at = 0
            for n in c['a']:
                co.gather_keys.add(group_key(c['b'][at:at + n]))
                at += n
            for k in c['colliders']:
                co.gather_keys.add((k,))
            if len(co.gather_keys) > MAX_GROUPS:
                return 'groups'
        for i, g in enumerate(pt['geosets']):
            ci = combo_set(pt, g['material'], gv[i])
            if ci is None:
                continue
            co = st['combos'][ci]
            f = g.get('fvf', fvf(g['sets']))
            if co.fvf is None:
                co.fvf = f
            elif co.fvf != f:
                return 'format differs'
            if co.verts + g['verts'] > MAX_VERTICES:
                return 'vertices'
            co.verts += g['verts']
            co.counts = [a + b for a, b in zip(co.counts, g['counts'])]
            co.geosets.append({'part': pt, 'g': g})
            sw = 7 + 2 * g['sets']
            used = {vertex_group(g, v, sw) for v in range(g['verts'])}
            at = 0
            for k, n in enumerate(g['groups']):
                if k in used:
                    co.gather_keys.add(group_key(g['bones'][at:at + n]))
                at += n
            if len(co.gather_keys) > MAX_GROUPS:
                return 'groups'
        return None

    for pi, pt in enumerate(parts):
        if pt['skel'] != skel['skel'] or pt['vis'] != skel['vis']:
            continue
        why = check(pt, tcount)
        if why is None:
            saved = copy.deepcopy(st)
            why = gather(pt)
            if why:
                st.clear()
                st.update(saved)
        if why:
            logs.append(pt['name'])
            continue
        out_flags[pi] = pt['class']
        target_flags |= pt['flags']

    combos = st['combos']
    bone = [0] * tcount  # 0 unused, 1 geometry, 2 ancestor or points

    def use(t):
        if not bone[t]:
            bone[t] = 1

    def find_group(co, ts):
        key = group_key(ts)
        if key not in co.groups:
            co.groups[key] = {'flags': 0, 'copies': [], 'number': -1}
        return key

    # Groups.
    for co in combos:
        for pt, i in co.cloths:
            c = pt['cloths'][i]
            at = 0
            for n in c['a']:
                ts = c['b'][at:at + n]
                at += n
                for t in ts:
                    use(t)
                co.groups[find_group(co, ts)]['flags'] |= 2
            for k in c['colliders']:
                use(k)
                co.groups[find_group(co, [k])]['flags'] |= 2
        for cg in co.geosets:
            g = cg['g']
            at = 0
            cg['remap'] = []
            for n in g['groups']:
                cg['remap'].append(find_group(co, g['bones'][at:at + n]))
                at += n
        for pt, i in co.clouds:
            b = pt['clouds'][i]['bone']
            if 0 < b < tcount:
                use(b)

    # Seams and runs. A copy: [combo, geoset, first, count, seam, group key].
    seams = {}  # (a, b) -> dict
    copies = []
    cmds = []
    for ci, co in enumerate(combos):
        for gi, cg in enumerate(co.geosets):
            g = cg['g']
            sw = 7 + 2 * g['sets']
            sl = [g['seams'][k:k + 3] for k in range(0, len(g['seams']), 3)]
            s = 0
            v = 0
            while v < g['verts']:
                if s < len(sl) and sl[s][0] == v:
                    a, b = sl[s][1], sl[s][2]
                    gk = cg['remap'][vertex_group(g, v, sw)]
                    uv = np.array([u2f(x) for x in g['words'][v * sw + 7:(v + 1) * sw]])
                    sv = seams.get((a, b))
                    match = None
                    if sv is None:
                        sv = {'pos': g['words'][v * sw:v * sw + 3], 'nrm': g['words'][v * sw + 4:v * sw + 7],
                              'cmds': [], 'groups': []}
                        seams[(a, b)] = sv
                    else:
                        for cmd in sv['cmds']:
                            if cmd['combo'] != ci:
                                continue
                            fc = copies[cmd['first']]
                            fg = co.geosets[fc[1]]['g']
                            fuv = np.array([u2f(x) for x in fg['words'][fc[2] * sw + 7:(fc[2] + 1) * sw]])
                            if np.all(np.abs(fuv.astype(np.float32) - uv.astype(np.float32)) <= 1 / 256):
                                match = cmd
                                break
                    if (ci, gk) not in sv['groups']:
                        sv['groups'].append((ci, gk))
                    copies.append([ci, gi, v, 1, None, gk])
                    if match is not None:
                        match['further'].append(len(copies) - 1)
                    else:
                        cmd = {'first': len(copies) - 1, 'group': gk, 'combo': ci, 'further': []}
                        cmds.append(cmd)
                        sv['cmds'].append(cmd)
                        copies[-1][4] = sv
                        co.groups[gk]['copies'].append(len(copies) - 1)
                        co.groups[gk]['flags'] |= 1
                    v += 1
                    s += 1
                    continue
                gidx = vertex_group(g, v, sw)
                stop = sl[s][0] if s < len(sl) else g['verts']
                end = v + 1
                while end < stop and vertex_group(g, end, sw) == gidx:
                    end += 1
                gk = cg['remap'][gidx]
                for t in gk:
                    use(t)
                copies.append([ci, gi, v, end - v, None, gk])
                co.groups[gk]['copies'].append(len(copies) - 1)
                co.groups[gk]['flags'] |= 1
                v = end

    # Seam groups.
    seam_logs = 0
    for sv in seams.values():
        got, dropped = [], []
        for ci, gk in sv['groups']:
            for t in gk:
                if bone[t] and t not in got:
                    if len(got) < 4:
                        got.append(t)
                    elif t not in dropped:
                        dropped.append(t)
                        seam_logs += 1
        if not got:
            for ci, gk in sv['groups']:
                for t in gk:
                    use(t)
            continue
        for cmd in sv['cmds']:
            co = combos[cmd['combo']]
            nk = find_group(co, got)
            if nk == cmd['group']:
                continue
            old = co.groups[cmd['group']]
            live = [c for c in old['copies'] if copies[c][5] == cmd['group'] and c != cmd['first']]
            if not live:
                old['flags'] &= ~1
            co.groups[nk]['copies'].append(cmd['first'])
            co.groups[nk]['flags'] |= 1
            copies[cmd['first']][5] = nk
            cmd['group'] = nk

    # Numbering.
    for co in combos:
        n = 0
        for gd in co.groups.values():
            if gd['flags']:
                gd['number'] = n
                n += 1
        co.dropped = n > MAX_GROUPS
        if co.dropped:
            logs.append('Too many groups')

    # Action points: the skeleton's own, then one per emitter.
    own = not (target_flags & 0x10)
    per = [0] * tcount
    points = []  # [transform, vis, emitter index or None, first word]
    for p in skel['points'] if own else []:
        t = p[4] if p[4] < tcount else 0
        if per[t] < 30:
            per[t] += 1
            points.append([t, p[5], None, p[0]])
    geo_index, cloud_first, cloth_first = [], [], []
    ng = ncl = nct = 0
    for co in combos:
        geo_index.append(ng if co.verts and not co.dropped else None)
        if co.verts and not co.dropped:
            ng += 1
        cloud_first.append(ncl)
        cloth_first.append(nct)
        ncl += len(co.clouds)
        nct += len(co.cloths)
    emitters = []  # [cloud, sort byte, point]
    cloud_bones = []
    cloud_emitters = []
    for ci, co in enumerate(combos):
        for k, (pt, i) in enumerate(co.clouds):
            c = pt['clouds'][i]
            b = c['bone']
            if b > 0 and b >= tcount:
                b = 0
            cloud_bones.append(b)
            t = b if b > 0 else 0
            n = 0
            for sort in c['emitters']:
                if per[t] >= 30:
                    continue
                per[t] += 1
                points.append([t, 0, len(emitters), 0])
                emitters.append([cloud_first[ci] + k, sort, None])
                n += 1
            cloud_emitters.append(n)
    for p in points:
        if not bone[p[0]]:
            bone[p[0]] = 2
    counts = [0] * tcount
    for p in points:
        counts[p[0]] += 1
    order = sorted(range(len(points)), key=lambda i: points[i][0])
    points = [points[i] for i in order]
    for i, p in enumerate(points):
        if p[2] is not None:
            emitters[p[2]][2] = i

    # Transforms.
    parent = [w & 0xFF for w in skel['words']]
    for i in reversed(range(tcount)):
        if bone[i] and parent[i] and not bone[parent[i] - 1]:
            bone[parent[i] - 1] = 2
    new_index = [-1] * tcount
    matrix = [-1] * tcount
    words = []
    stack = []
    nn = nm = 0
    for i in range(tcount):
        if not bone[i]:
            continue
        new_index[i] = nn
        nn += 1
        w = skel['words'][i] & 0xC0000000
        if bone[i] == 1:
            matrix[i] = nm
            nm += 1
        else:
            w |= ANCESTOR
        pops = 0
        while stack and stack[-1] != parent[i]:
            stack.pop()
            pops += 1
        words.append(w | pops | (counts[i] << 8))
        stack.append(i + 1)
    bone_lists = [[0 if n == 0 or n > tcount or new_index[n - 1] < 0 else new_index[n - 1] + 1 for n in bl]
                  for bl in skel['bone_lists']]

    # Output geosets.
    out_geosets = []
    for ci, co in enumerate(combos):
        if geo_index[ci] is None:
            continue
        sw = 7 + 2 * co.geosets[0]['g']['sets']
        for cg in co.geosets:
            cg['vremap'] = [None] * cg['g']['verts']
        verts = []
        n = 0
        for gk, gd in co.groups.items():
            if not gd['flags'] & 1:
                continue
            for c in gd['copies']:
                cp = copies[c]
                if cp[5] != gk:
                    continue
                cg = co.geosets[cp[1]]
                g = cg['g']
                for k in range(cp[3]):
                    w = list(g['words'][(cp[2] + k) * sw:(cp[2] + k + 1) * sw])
                    w[3] = gd['number']
                    if cp[4] is not None:
                        w[0:3] = cp[4]['pos']
                        w[4:7] = cp[4]['nrm']
                    verts += w
                    cg['vremap'][cp[2] + k] = n + k
                if cp[4] is not None:
                    for cmd in cp[4]['cmds']:
                        if cmd['first'] == c:
                            for f in cmd['further']:
                                fc = copies[f]
                                co.geosets[fc[1]]['vremap'][fc[2]] = n
                n += cp[3]
        lists = []
        for d in range(3):
            lst = []
            if co.counts[d]:
                for cg in co.geosets:
                    g = cg['g']
                    chosen = g['lists'][0]
                    if d >= 1 and g['counts'][1] != g['counts'][0]:
                        chosen = g['lists'][1]
                    if d == 2 and g['counts'][2] != g['counts'][1]:
                        chosen = g['lists'][2]
                    lst += [cg['vremap'][i] for i in chosen]
            lists.append(lst)
        groups, bones = [], []
        for gk, gd in co.groups.items():
            if gd['number'] >= 0:
                groups.append(len(gk))
                bones += [matrix[t] for t in gk]
        out_geosets.append({'material': None, 'combo': ci, 'verts': verts, 'vcount': n, 'lists': lists, 'counts': co.counts,
                            'groups': groups, 'bones': bones})
    mi = 0
    for co in combos:
        co.out = mi
        mi += 1
    for og in out_geosets:
        og['material'] = combos[og['combo']].out
    cloth_bones = []
    for co in combos:
        for pt, i in co.cloths:
            c = pt['cloths'][i]
            cloth_bones += [matrix[t] for t in c['b']] + [matrix[t] for t in c['colliders']]
    out_cloud_bones = [matrix[b] if b > 0 else b for b in cloud_bones]
    emitters_sorted = sorted(emitters, key=lambda e: e[2] & 0xFF)
    return {'flags': out_flags, 'geosets': out_geosets, 'words': words, 'matrix_count': nm,
            'last_pop': len(stack), 'points': [new_index[p[0]] for p in points], 'paths': st['paths'],
            'emitters': [(e[0], e[2]) for e in emitters_sorted], 'cloud_bones': out_cloud_bones,
            'cloud_emitters': cloud_emitters, 'bone_lists': bone_lists, 'cloth_bones': cloth_bones, 'logs': logs,
            'seam_logs': seam_logs}


# --- the cases ----------------------------------------------------------------

# The character skeleton: root, pelvis, spine, chest, neck, head, arms and
# legs; transform 1 (pelvis) is only ever a parent.
CHAR_PARENTS = [0, 1, 2, 3, 4, 5, 4, 7, 8, 4, 10, 11, 2, 13, 14, 2, 16, 17]


def char_skeleton():
    points = [[0x1000, 0, 0, 0, 5, 1], [0x2000, 0, 0, 0, 9, 0], [0x3000, 0, 0, 0, 12, 2], [0, 0, 0, 0, 3, 1]]
    return skeleton(CHAR_PARENTS, points, vis_tracks=2, bone_lists=[[1, 4, 6, 19], [10, 0, 13]],
                    flags={3: 0x40000000, 9: 0x80000000})


def character(rng, scale=1):
    skin = material([slot(0, blit=0)])
    cloth_m = material([slot(1)])
    hair_m = material([slot(2)])
    texs = ['skin.dds', 'cloth.dds', 'hair.dds']
    n = 40 * scale
    # Body: chest, arms; seams at the neck (keys 1..4) and waist (11..14).
    body = geoset(rng, 0, n, [1, 2, 1, 1], [3, 3, 7, 8, 11],
                  seams=[(2, 1, 0), (5, 2, 0), (9, 3, 0), (n - 4, 11, 0), (n - 2, 12, 0)],
                  lods=(3 * n, 3 * n - 12, 3 * n - 24))
    shirt = geoset(rng, 1, n // 2, [1, 2], [3, 7, 8], lods=(3 * (n // 2), 3 * (n // 2), 3 * (n // 2) - 6))
    head = geoset(rng, 0, n, [1, 1], [5, 6], seams=[(0, 1, 0), (1, 2, 0), (7, 3, 0), (8, 4, 0)])
    hair = geoset(rng, 0, n // 2, [1], [5], sets=2)
    legs = geoset(rng, 0, n, [2, 1, 1], [13, 16, 14, 17], seams=[(0, 11, 0), (3, 12, 0), (4, 13, 0)])
    # Seam vertices of the head take the body's texture coordinates at
    # keys 1 and 2 (one output vertex), not at 3 (two).
    sw = 9
    bw, hw = body['words'], head['words']
    for hv, bv in ((0, 2), (1, 5)):
        hw[hv * sw + 7:hv * sw + 9] = bw[bv * sw + 7:bv * sw + 9]
    hw[7 * sw + 7] = f2u(u2f(bw[9 * sw + 7]) + 0.25)
    parts = [
        part('parts\\body.mdl', [skin, cloth_m], [body, shirt], texs, cls=0x1),
        part('parts\\head.mdl', [skin], [head], texs, cls=0x2),
        part('parts\\hair.mdl', [hair_m], [hair], texs, cls=0x4, tracks=[[0, 0]]),
        part('parts\\legs.mdl', [skin], [legs], texs, cls=0x8),
        part('parts\\torch.mdl', [cloth_m], [geoset(rng, 0, 12, [1], [11])], texs, cls=0x10,
             clouds=[cloud(11, 0, [3, 1, 2], keys=2), cloud(0, 0, [0])]),
        part('parts\\cape.mdl', [cloth_m], [], texs, cls=0x20,
             cloths=[cloth(0, [2, 1], [3, 4, 2], colliders=[15])], tracks=[[], [4, 0]]),
        part('parts\\other.mdl', [skin], [geoset(rng, 0, 10, [1], [3])], texs, skel=0x52, cls=0x40),
    ]
    return char_skeleton(), parts


def cases():
    rng = np.random.default_rng(85)
    out = []

    def add(name, skel, parts, blits=0x3F):
        out.append((name, skel, parts, blits))

    add('character', *character(rng))

    # Two parts in one material and visibility: one geoset.
    sk = skeleton([0, 1, 2])
    m = material([slot(0)])
    add('shared_material', sk, [part('a.mdl', [m], [geoset(rng, 0, 6, [1], [1])]),
                                part('b.mdl', [m], [geoset(rng, 0, 5, [1], [2])])])
    # A transform used only as a parent.
    add('ancestor_only', skeleton([0, 1, 2, 3]), [part('a.mdl', [m], [geoset(rng, 0, 6, [1, 1], [0, 2])])])
    # With geometry flag 0x10 an item without the skin texture loses what samples it.
    skinned = material([slot(0, blit=1)])
    add('missing_skin', sk, [part('item.mdl', [skinned, m], [geoset(rng, 0, 6, [1], [1]),
                                                              geoset(rng, 1, 6, [1], [2])], flags=0x10)],
        blits=0x1)
    # Seams: same keys in two parts; texture coordinates far apart stay two.
    a = geoset(rng, 0, 4, [1], [1], seams=[(1, 7, 7), (3, 8, 8)])
    b = geoset(rng, 0, 4, [1], [2], seams=[(0, 7, 7), (2, 8, 8)])
    b['words'][0 * 9 + 7:0 * 9 + 9] = a['words'][1 * 9 + 7:1 * 9 + 9]
    b['words'][2 * 9 + 7] = f2u(u2f(a['words'][3 * 9 + 7]) + 0.01)
    add('seams', sk, [part('a.mdl', [m], [a]), part('b.mdl', [m], [b])])
    # Within 1/256 the copies merge.
    a = geoset(rng, 0, 3, [1], [1], seams=[(0, 9, 9)])
    b = geoset(rng, 0, 3, [1], [1], seams=[(2, 9, 9)], tris=[2, 0, 1, 1, 2, 0])
    b['words'][2 * 9 + 7] = f2u(u2f(a['words'][7]) + 0.0039)
    b['words'][2 * 9 + 8] = a['words'][8]
    add('seam_merge', sk, [part('a.mdl', [m], [a]), part('b.mdl', [m], [b])])
    # Five used transforms meeting at one seam point.
    sk6 = skeleton([0, 1, 1, 1, 1, 1])
    a = geoset(rng, 0, 3, [3], [1, 2, 3], seams=[(0, 5, 5)])
    b = geoset(rng, 0, 3, [2], [4, 5], seams=[(0, 5, 5)])
    add('seam_five', sk6, [part('a.mdl', [m], [a]), part('b.mdl', [m], [b])])
    # Reduced lists equal to the full one; level 1 equal to level 0 shares it.
    add('lod_shared', sk, [part('a.mdl', [m], [geoset(rng, 0, 6, [1], [1], lods=(18, 18, 18))]),
                           part('b.mdl', [m], [geoset(rng, 0, 6, [1], [1], lods=(18, 18, 12))])])

    # Damaged parts, one rule each, beside a sound one.
    def damaged(name, damage, skel=None, extra=None):
        good = part('good.mdl', [m], [geoset(rng, 0, 6, [1], [1])])
        bad = part('bad.mdl', [m, material([slot(0)], state=1)], [geoset(rng, 1, 6, [1], [2])])
        damage(bad)
        add('fault_' + name, skel or sk, [good, bad] + (extra or []))

    damaged('vis_type1', lambda p: p['tracks'].append([1, 0]))
    damaged('vis_unknown', lambda p: p['tracks'].append([7, 0]))
    damaged('vis_geoset_past', lambda p: p['tracks'].append([0, 5]))
    damaged('material_past', lambda p: p['geosets'][0].update(material=9))
    damaged('texture_path_past', lambda p: p['materials'][1]['slots'][0].__setitem__(6, 5))
    damaged('cloud_scale', lambda p: p['clouds'].append(cloud(1, 0, [0], scale=-1.0)))
    damaged('lights', lambda p: p.update(lights=1))
    damaged('no_normal', lambda p: p['geosets'][0].update(fvf=0x103))
    damaged('five_transforms', lambda p: p['geosets'][0].update(groups=[5], bones=[0, 1, 2, 0, 1]))
    damaged('transforms_left', lambda p: p['geosets'][0].update(bones=[1, 2]))
    damaged('seams_order', lambda p: p['geosets'][0].update(seams=[3, 1, 1, 2, 2, 2]))
    damaged('seams_past', lambda p: p['geosets'][0].update(seams=[6, 1, 1]))
    damaged('cloth_counts', lambda p: p['cloths'].append(cloth(0, [2], [1])))
    damaged('transform_past', lambda p: p['geosets'][0].update(bones=[3]))

    def other_format(p):
        p['geosets'].append(geoset(rng, 1, 4, [1], [2], sets=2))
    damaged('format_differs', other_format)

    def too_many_vertices(p):
        p['geosets'] = [geoset(rng, 0, 40000, [1], [1], tris=[0, 1, 2], synth=True)]
    damaged('vertices', too_many_vertices,
            extra=[part('big.mdl', [m], [geoset(rng, 0, 30000, [1], [2], tris=[0, 1, 2], synth=True)])])

    # 256 groups: the first part fills a combo with 255 transform sets, the
    # second would add two more.
    many = [0] + [1] * 299
    sk_many = skeleton(many)
    g1 = geoset(rng, 0, 255, [1] * 255, list(range(1, 256)), group_of=list(range(255)), tris=[0, 1, 2])
    g2 = geoset(rng, 0, 3, [1, 1, 1], [1, 256, 257], group_of=[0, 1, 2], tris=[0, 1, 2])
    add('fault_groups', sk_many, [part('full.mdl', [m], [g1]), part('bad.mdl', [m], [g2]),
                                  part('good.mdl', [m], [geoset(rng, 0, 3, [1], [2], tris=[0, 1, 2])])])

    # More than 30 action points on a transform: the excess emitters go.
    pts = [[0x100 + i, 0, 0, 0, 1, 0] for i in range(28)]
    add('fault_points', skeleton([0, 1, 2], pts),
        [part('fx.mdl', [m], [geoset(rng, 0, 3, [1], [2], tris=[0, 1, 2])], clouds=[cloud(1, 0, [0, 1, 2, 3])])])
    # Bone-list entries and cloud transforms past the skeleton read as none.
    add('fault_past_numbers', skeleton([0, 1, 2], bone_lists=[[1, 9, 3]]),
        [part('fx.mdl', [m], [geoset(rng, 0, 3, [1], [1], tris=[0, 1, 2])], clouds=[cloud(7, 0, [0])])])
    # A skeleton deeper than 255: nothing combined.
    add('fault_deep', skeleton(list(range(256))), [part('a.mdl', [m], [geoset(rng, 0, 3, [1], [1])])])
    return out


# --- output -------------------------------------------------------------------

def ws(s):
    return 'L"' + s.replace('\\', '\\\\') + '"'


def arr(v, fmt='{}'):
    return '{' + ','.join(fmt.format(x) for x in v) + '}'


def emit_case(name, skel, parts, blits):
    deep = name == 'fault_deep'
    e = combine(skel, parts, blits) if not deep else None
    o = ['{"%s",' % name]
    o.append('{%du,%du,%s,%s,%du,%s},' % (
        skel['skel'], skel['vis'], arr(skel['words'], '0x{:x}u'),
        '{' + ','.join(arr(p) for p in skel['points']) + '}', skel['vis_tracks'],
        '{' + ','.join(arr(b) for b in skel['bone_lists']) + '}'))
    o.append('{')
    for p in parts:
        mats = '{' + ','.join('{%du,{%s}}' % (m['state'], ','.join(arr(s, '{}u') for s in m['slots']))
                              for m in p['materials']) + '}'
        geos = '{' + ','.join(
            '{%du,0x%xu,%du,{%s},%s,{%s},%s,%s,%s}' % (
                g['material'], g.get('fvf', fvf(g['sets'])), g['verts'], ','.join('%du' % c for c in g['counts']),
                '{}' if g.get('synth') else arr(g['words'], '0x{:x}u'), ','.join(arr(l) for l in g['lists']), arr(g['groups'], '{}u'),
                arr(g['bones'], '{}u'), arr(g['seams'], '{}u'))
            for g in p['geosets']) + '}'
        clouds = '{' + ','.join('{%d,%du,%r,%du,%s}' % (c['bone'], c['material'], c['scale'], c['keys'],
                                                         arr(c['emitters'], '{}u'))
                                for c in p['clouds']) + '}'
        cloths = '{' + ','.join('{%du,%s,%s,%s}' % (c['material'], arr(c['a'], '{}u'), arr(c['b'], '{}u'),
                                                     arr(c['colliders'], '{}u')) for c in p['cloths']) + '}'
        tracks = '{' + ','.join(arr(t, '{}u') for t in p['tracks']) + '}'
        o.append('{%s,%du,%du,0x%xu,0x%xu,%du,%s,%s,%s,%s,%s,%s},' % (
            ws(p['name']), p['skel'], p['vis'], p['class'], p['flags'], p['lights'],
            '{' + ','.join(ws(t) for t in p['textures']) + '}', mats, geos, clouds, cloths, tracks))
    o.append('},0x%xu,' % blits)
    if deep:
        o.append('true,{}},')
        return '\n'.join(o)
    geos = '{' + ','.join('{%du,%du,%s,{%s},{%s},%s,%s}' % (
        g['material'], g['vcount'], '{}' if len(g['verts']) > 20000 else arr(g['verts'], '0x{:x}u'), ','.join('%du' % c for c in g['counts']),
        ','.join(arr(l) for l in g['lists']), arr(g['groups'], '{}u'), arr(g['bones'], '{}u'))
        for g in e['geosets']) + '}'
    o.append('false,{%s,%s,%s,%du,%du,%s,%s,%s,%s,%s,%s,%s,%s,%du}},' % (
        arr(e['flags'], '0x{:x}u'), geos, arr(e['words'], '0x{:x}u'), e['matrix_count'], e['last_pop'],
        arr(e['points']), '{' + ','.join(ws(p) for p in e['paths']) + '}',
        '{' + ','.join('{%du,%du}' % x for x in e['emitters']) + '}', arr(e['cloud_bones']),
        arr(e['cloud_emitters'], '{}u'), '{' + ','.join(arr(b, '{}u') for b in e['bone_lists']) + '}',
        arr(e['cloth_bones']), '{' + ','.join(ws(x) for x in e['logs']) + '}', e['seam_logs']))
    return '\n'.join(o)


def write(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    body = ['// Generated by tools/worldgen/models/combine.py: do not edit.', 'static const GenCase kCases[] = {']
    for c in cases():
        body.append(emit_case(*c))
    body.append('};')
    with open(os.path.join(out_dir, 'combine.inc'), 'w') as f:
        f.write('\n'.join(body) + '\n')
    skel, parts = bench_character()
    bench = ['// Generated by tools/worldgen/models/combine.py: do not edit.', 'static const GenCase kBench[] = {',
             emit_case('bench', skel, parts, 0x3F), '};']
    with open(os.path.join(out_dir, 'combine_bench.inc'), 'w') as f:
        f.write('\n'.join(bench) + '\n')


def bench_character():
    """The benchmark's character: twelve parts, about 15,000 vertices: the
    character set scaled up with five armour pieces."""
    rng = np.random.default_rng(86)
    scale = 42
    skel, parts = character(rng, scale)
    n = 40 * scale
    armour = material([slot(1, op=3)])
    bones = [[3, 7], [3, 10], [13, 14], [16, 17], [4, 5]]
    for i, b in enumerate(bones):
        parts.append(part('parts\\armour%d.mdl' % i, [armour], [geoset(rng, 0, n, [1, 1], b)],
                          ['skin.dds', 'cloth.dds'], cls=0x80 << i))
    return skel, parts


if __name__ == '__main__':
    write(sys.argv[1])
