"""Expected values of model animation, computed with numpy from the rules
of the model animation: key lookup (float32 fraction), nlerp with its
Newton step, rotation rows, the model matrix, slot advances (times, result,
fired sound-key and spawn ranges), seam smoothing, and the palette of a
posed four-bone skeleton, written into OUTDIR/mdlanim.inc with the model
file OUTDIR/anim.mdl that carries that skeleton.

Run: /usr/bin/python3 gen_mdlanim.py OUTDIR (from tools/ on the path)."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'tools'))
from worldgen.models import expanded  # noqa: E402

f32 = np.float32


def key_lookup(times, t):
    n = len(times)
    if t <= times[0]:
        return 0, f32(0)
    if t >= times[-1]:
        return n - 2, f32(1)
    lo = int(np.searchsorted(times, t, side='right')) - 1
    return lo, f32(t - times[lo]) / f32(times[lo + 1] - times[lo])


def nlerp(q0, q1, f):
    q0 = np.asarray(q0, f32)
    q1 = np.asarray(q1, f32)
    f = f32(f)
    if np.dot(q0, q1) < 0:
        q1 = -q1
    q = (f32(1) - f) * q0 + f * q1
    s = f32(np.dot(q, q))
    if s > f32(1.1) or s < f32(0.9):
        return q / np.sqrt(s)
    h = f32(3) - s
    return q * (h * (f32(12) - s * h * h) / f32(16))


def rotation_rows(q, p):
    x, y, z, w = [float(v) for v in q]
    return np.array([[1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), p[0]],
                     [2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), p[1]],
                     [2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), p[2]]])


def model_rows(p, f, u, scale):
    c = np.cross(f, u)
    m = np.array([[-c[0], c[1], -c[2]], [-f[0], f[1], -f[2]], [-u[0], u[1], -u[2]]]) * scale
    return np.hstack([m, np.array(p, float).reshape(3, 1)])


def advance(S, E, L, flags, t, d):
    """(new time, animating, ranges [(kind, from, to)]): kind 0 sound keys
    (sequence-relative), 1 spawn events (absolute)."""
    LS = S + L
    if flags & 0x8:
        return t, E != S, []
    t2 = t + d
    if S <= t2 < E:
        return t2, True, [(0, t - S, t2 - S), (1, t, t2)]
    if E == S:
        return t2, False, []
    if flags & 0x4:
        if t >= E:
            return E, False, []
        return E, True, [(0, t - S, E - S), (1, t, E)]
    span = E - LS
    if t2 >= E:
        w = LS + (t2 - LS) % span
    else:
        w = E - (E - t2) % span
    return w, True, [(0, t - S, E - S), (0, L, w - S), (1, t, E), (1, LS, w)]


def seam(S, E, t):
    """(blend time or -1, weight)."""
    if E - S <= 20000:
        return -1, 0.0
    if t - S < 10000:
        return E, 0.5 - (t - S) / 20000.0
    if E - t < 10000:
        return S, 0.5 - (E - t) / 20000.0
    return -1, 0.0


def quat(axis, angle):
    axis = np.asarray(axis, float)
    axis = axis / np.linalg.norm(axis)
    return tuple(float(v) for v in np.append(axis * np.sin(angle / 2), np.cos(angle / 2)))


# The posed skeleton: bone 0 the root, 1 its child, 2 a sibling of 1 with
# scale keys, 3 a child of 2; bone 2 has no palette slot (bit 28).
BONES = [
    {'pivot': (0, 0, 0), 'flags': 0,
     't': [(0, (0, 0, 0)), (50000, (10, 0, -5)), (100000, (20, 5, -10))],
     'r': [(0, quat((0, 0, 1), 0.0)), (100000, quat((0, 0, 1), 1.2))], 's': []},
    {'pivot': (0, 10, -20), 'flags': 0, 't': [],
     'r': [(0, quat((1, 0, 0), 0.3)), (40000, quat((1, 1, 0), -0.8)), (100000, quat((0, 1, 1), 2.9))], 's': []},
    {'pivot': (5, 0, -30), 'flags': 1 | (1 << 28),
     't': [(20000, (1, 2, 3))], 'r': [],
     's': [(0, (1, 1, 1)), (100000, (2, 0.5, 1.5))]},
    {'pivot': (5, 5, -40), 'flags': 0, 't': [(0, (0, 0, 0)), (100000, (0, 0, -8))],
     'r': [(0, quat((0, 1, 0), -1.0)), (60000, quat((0, 1, 0), 1.5))], 's': []},
]
# Action points: bone 1 carries two, bone 2 (no palette slot) one, bone 3
# one and a light (bit 26); positions in the bone's space.
POINT_BONES = {1: 2, 2: 1, 3: 1}
ACTION_POINTS = [(0x1001, (1.0, 2.0, 3.0)), (0x1002, (-4.0, 0.5, 10.0)), (0x1003, (0.0, 0.0, -6.0)),
                 (0x1004, (2.5, -1.5, 0.25))]
LIGHT_BONES = [3]
for _b, _k in POINT_BONES.items():
    BONES[_b]['flags'] |= _k << 8
for _b in LIGHT_BONES:
    BONES[_b]['flags'] |= 1 << 26
POSE_CASES = [(0, 0, 0.0), (25000, 0, 0.0), (70000, 10000, 0.0), (130000, 0, 0.0), (30000, 90000, 0.35),
              (99999, 1, 0.5)]
PLACEMENT = ((100.0, -50.0, 25.0), (0.0, 1.0, 0.0), (0.0, 0.0, -1.0), 1.5)


def track(b, kind, t):
    keys = b[kind]
    if not keys:
        return None
    times = [k[0] for k in keys]
    vals = [np.asarray(k[1], f32) for k in keys]
    if len(keys) == 1:
        return vals[0]
    lo, f = key_lookup(times, t)
    if kind == 'r':
        return nlerp(vals[lo], vals[lo + 1], f)
    return vals[lo] + (vals[lo + 1] - vals[lo]) * f


def strip(m):
    """The matrix without its rotation: each axis keeps its length."""
    out = np.eye(4)
    out[:3, 3] = m[:3, 3]
    for c in range(3):
        out[c, c] = np.linalg.norm(m[:3, c])
    return out


def pose(t1, t2, w, world, deformers=(), billboards=None, bones=None, emitters=(), streaks=()):
    """deformers: (bone, time, ratio), the first per bone used; billboards:
    (facing rows, upright rows) for bones with bit 30 or 31; emitters: the
    action point of each cloud emitter (rising), streaks: (point, vector 1,
    vector 2) of each streak emitter. Each cloud emitter met keeps the level
    below it as a mark and translates the top to its point; the pivot's
    translation and the palette slot then take that top."""
    out = []
    marks = []
    cur = world
    global POSED_POINTS, POSED_LIGHTS, POSED_STREAKS, MET
    POSED_POINTS, POSED_LIGHTS, POSED_STREAKS = [], [], []
    met_e = met_s = 0
    for i, b in enumerate(bones or BONES):
        pop = b['flags'] & 0xFF
        marks.append(cur)
        del marks[len(marks) - pop:]
        cur = marks[-1]
        T1 = track(b, 't', t1)
        R1 = track(b, 'r', t1)
        S1 = track(b, 's', t1)
        if w:
            T2, R2, S2 = track(b, 't', t2), track(b, 'r', t2), track(b, 's', t2)
        else:
            T2, R2, S2 = None, None, None
        zero, ident, one = np.zeros(3), np.array([0, 0, 0, 1.0]), np.ones(3)
        has_r = R1 is not None or R2 is not None
        has_s = S1 is not None or S2 is not None
        T1 = zero if T1 is None else T1
        T2 = zero if T2 is None else T2
        R1 = ident if R1 is None else R1
        R2 = ident if R2 is None else R2
        S1 = one if S1 is None else S1
        S2 = one if S2 is None else S2
        piv = np.asarray(b['pivot'], float)
        dfm = [d for d in deformers if d[0] == i][:1]
        if dfm:
            _, td, r = dfm[0]
            Td, Rd, Sd = track(b, 't', td), track(b, 'r', td), track(b, 's', td)
            has_r = has_r or Rd is not None
            has_s = has_s or Sd is not None
            Td = zero if Td is None else Td
            Rd = ident if Rd is None else Rd
            Sd = one if Sd is None else Sd
            P = piv + (1 - r) * T1 + r * Td
            Q = nlerp(R1, Rd, r)
            Sc = (1 - r) * S1 + r * Sd
        elif w:
            P = piv + (1 - w) * T1 + w * T2
            Q = nlerp(R1, R2, w)
            Sc = (1 - w) * S1 + w * S2
        else:
            P, Q, Sc = piv + T1, R1, S1
        local = np.eye(4)
        if has_r:
            local[:3, :] = rotation_rows(Q, P)
        else:
            local[:3, 3] = P
        if b['flags'] & 0xC0000000:
            rows = np.eye(4)
            rows[:3, :] = billboards[1 if b['flags'] & 0x80000000 else 0]
            cur = strip(cur @ local) @ rows
            local = np.eye(4)
        if has_s:
            local = local @ np.diag([Sc[0], Sc[1], Sc[2], 1.0])
        bone = cur @ local
        top = bone.copy()
        for _ in range((b['flags'] >> 8) & 0x1F):
            point = len(POSED_POINTS)
            ap = np.asarray(ACTION_POINTS[point][1], float)
            at = bone.copy()
            at[:3, 3] = (bone @ np.append(ap, 1.0))[:3]
            POSED_POINTS.append(at[:3, :])
            while met_e < len(emitters) and emitters[met_e] == point:
                marks.append(top.copy())
                move = np.eye(4)
                move[:3, 3] = ap
                top = top @ move
                met_e += 1
            while met_s < len(streaks) and streaks[met_s][0] == point:
                POSED_STREAKS.append([bone[:3, :3] @ np.asarray(v, float) for v in streaks[met_s][1:]])
                met_s += 1
        MET = (met_e, met_s)
        if b['flags'] & (1 << 26):
            POSED_LIGHTS.append(bone[:3, :].copy())
        back = np.eye(4)
        back[:3, 3] = -piv
        cur = top @ back
        if not b['flags'] & (1 << 28):
            out.append(cur[:3, :].copy())
    return out


def floats(v):
    return ', '.join('%.9g' % float(x) for x in np.ravel(v))


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    rng = np.random.default_rng(109)
    lines = ['// Written by engine/model/testdata/gen_mdlanim.py (numpy): model animation values.']

    times = [-5000, 0, 1000, 3000, 3001]
    lines.append('static const int32_t kKeyTimes[] = {%s};' % ', '.join(map(str, times)))
    rows = []
    for t in [-10000, -5000, -4999, -1, 0, 500, 999, 1000, 2999, 3000, 3001, 5000]:
        lo, f = key_lookup(times, t)
        rows.append('{%d, %d, %.9g}' % (t, lo, f))
    lines.append('struct KeyCase { int32_t t; uint32_t lo; float f; };')
    lines.append('static const KeyCase kKeyCases[] = {%s};' % ', '.join(rows))

    rows = []
    for i in range(40):
        q0 = rng.normal(size=4)
        q0 /= np.linalg.norm(q0)
        q1 = rng.normal(size=4)
        q1 /= np.linalg.norm(q1)
        if i % 4 == 0:
            q1 = -q0 + rng.normal(size=4) * 0.05  # nearly opposite: a short vector
            q1 /= np.linalg.norm(q1)
        f = float(rng.uniform(0, 1)) if i % 5 else 0.5
        q0, q1 = q0.astype(f32), q1.astype(f32)
        rows.append('{{%s}, {%s}, %.9g, {%s}}' % (floats(q0), floats(q1), f, floats(nlerp(q0, q1, f))))
    lines.append('struct NlerpCase { float q0[4], q1[4], f, out[4]; };')
    lines.append('static const NlerpCase kNlerpCases[] = {%s};' % ',\n  '.join(rows))

    rows = []
    for _ in range(10):
        q = rng.normal(size=4)
        q = (q / np.linalg.norm(q)).astype(f32)
        p = rng.uniform(-100, 100, 3).astype(f32)
        rows.append('{{%s}, {%s}, {%s}}' % (floats(q), floats(p), floats(rotation_rows(q, p))))
    lines.append('struct RowsCase { float q[4], p[3], rows[12]; };')
    lines.append('static const RowsCase kRowsCases[] = {%s};' % ',\n  '.join(rows))

    rows = []
    for i in range(8):
        fwd = rng.normal(size=3)
        fwd /= np.linalg.norm(fwd)
        up = np.cross(fwd, rng.normal(size=3))
        up /= np.linalg.norm(up)
        p = rng.uniform(-1000, 1000, 3)
        scale = [1.0, 2.5, 0.25, 1.0][i % 4]
        rows.append('{{%s}, {%s}, {%s}, %.9g, {%s}}' % (floats(p.astype(f32)), floats(fwd.astype(f32)),
                                                       floats(up.astype(f32)), scale,
                                                       floats(model_rows(p.astype(f32).astype(float),
                                                                         fwd.astype(f32).astype(float),
                                                                         up.astype(f32).astype(float), scale))))
    lines.append('struct PlaceCase { float p[3], f[3], u[3], scale, rows[12]; };')
    lines.append('static const PlaceCase kPlaceCases[] = {%s};' % ',\n  '.join(rows))

    # Advances: sequences {start, end, loop}, then cases.
    seqs = [(1000, 101000, 0), (0, 50000, 20000), (200000, 200000, 0)]
    rows = []
    cases = [(0, 0x0, 1000, 1600), (0, 0x0, 99000, 2000), (0, 0x0, 100000, 1000), (0, 0x0, 50000, 250000),
             (0, 0x0, 5000, -10000), (0, 0x4, 99000, 5000), (0, 0x4, 101000, 5000), (0, 0x8, 3000, 5000),
             (1, 0x0, 45000, 10000), (1, 0x0, 49999, 1), (1, 0x0, 30000, 95000), (1, 0x4, 40000, 1600),
             (2, 0x0, 200000, 100), (2, 0x8, 200000, 100), (0, 0x2, 100999, 1)]
    for s, flags, t, d in cases:
        S, E, L = seqs[s]
        t2, anim, ranges = advance(S, E, L, flags, t, d)
        r = ranges + [(9, 0, 0)] * (4 - len(ranges))
        rows.append('{%d, 0x%x, %d, %d, %d, %d, %d, {%s}}' % (s, flags, t, d, t2, int(anim), len(ranges),
                                                           ', '.join('{%d, %d, %d}' % x for x in r)))
    lines.append('static const int32_t kAdvanceSequences[][3] = {%s};' % ', '.join(
        '{%d, %d, %d}' % x for x in seqs))
    lines.append('struct AdvanceCase { uint32_t sequence, flags; int32_t t, d, t2; int animating; '
                 'uint32_t rangeCount; int32_t ranges[4][3]; };')
    lines.append('static const AdvanceCase kAdvanceCases[] = {%s};' % ',\n  '.join(rows))

    rows = []
    for S, E, t in [(0, 100000, 0), (0, 100000, 4000), (0, 100000, 9999), (0, 100000, 10000), (0, 100000, 50000),
                    (0, 100000, 90001), (0, 100000, 99999), (0, 20000, 1000), (0, 20001, 1000)]:
        bt, w = seam(S, E, t)
        rows.append('{%d, %d, %d, %d, %.9g}' % (S, E, t, bt, w))
    lines.append('struct SeamCase { int32_t start, end, t, blendTime; float w; };')
    lines.append('static const SeamCase kSeamCases[] = {%s};' % ', '.join(rows))

    p, fwd, up, scale = PLACEMENT
    world = np.eye(4)
    world[:3, :] = model_rows(np.array(p), np.array(fwd), np.array(up), scale)
    rows = []
    for t1, t2, w in POSE_CASES:
        pal = pose(t1, t2, w, world)
        rows.append('{%d, %d, %.9g, {%s}}' % (t1, t2, w, floats(np.array(pal))))
    lines.append('static const float kPosePlacement[10] = {%s, %s, %s, %.9g};' % (
        floats(p), floats(fwd), floats(up), scale))
    lines.append('struct PoseCase { int32_t t1, t2; float w; float palette[3][12]; };')
    lines.append('static const PoseCase kPoseCases[] = {%s};' % ',\n  '.join(rows))

    rows = []
    for t1 in (0, 70000):
        pose(t1, 0, 0.0, world)
        rows.append('{%d, {%s}, {%s}}' % (t1, floats(np.array(POSED_POINTS)), floats(np.array(POSED_LIGHTS))))
    lines.append('static const float kActionPointPositions[%d][3] = {%s};' % (
        len(ACTION_POINTS), ', '.join('{%s}' % floats(p) for _, p in ACTION_POINTS)))
    lines.append('static const uint32_t kActionPointKeys[%d] = {%s};' % (
        len(ACTION_POINTS), ', '.join('0x%x' % k for k, _ in ACTION_POINTS)))
    lines.append('struct PointCase { int32_t t1; float points[%d][12]; float lights[%d][12]; };' % (
        len(ACTION_POINTS), len(LIGHT_BONES)))
    lines.append('static const PointCase kPointCases[] = {%s};' % ',\n  '.join(rows))

    # Deformers over the primary pose (bone 3 twice: the first entry plays)
    # and billboard bones (1 facing, 3 upright) turned by the view's rows.
    facing = rotation_rows(quat((0.2, 0.5, 1), 0.7), np.zeros(3))
    upright = rotation_rows(quat((0, 0, 1), -1.1), np.zeros(3))
    bb = [dict(b) for b in BONES]
    bb[1]['flags'] |= 1 << 30
    bb[3]['flags'] |= (1 << 31) | (1 << 30)
    rows = []
    for t1, dfm, billboard in [(30000, [(1, 80000, 0.25), (3, 10000, 0.6), (3, 90000, 1.0)], False),
                               (70000, [(0, 0, 1.0), (2, 50000, 0.5)], False),
                               (40000, [], True), (40000, [(3, 95000, 0.4)], True)]:
        pal = pose(t1, 0, 0.0, world, dfm, (facing, upright), bb if billboard else BONES)
        d = dfm + [(0, 0, 0.0)] * (3 - len(dfm))
        rows.append('{%d, %d, {%s}, %d, {%s}}' % (t1, len(dfm), ', '.join('{%d, %d, %.9g}' % x for x in d),
                                                 int(billboard), floats(np.array(pal))))
    lines.append('static const float kBillboardRows[2][12] = {{%s}, {%s}};' % (floats(facing), floats(upright)))
    lines.append('struct DeformerCase { int32_t t1; uint32_t count; struct { int32_t bone, time; float ratio; } '
                 'entries[3]; int billboard; float palette[3][12]; };')
    lines.append('static const DeformerCase kDeformerCases[] = {%s};' % ',\n  '.join(rows))

    # Emitters at the action points: cloud emitters leave levels the later
    # bones' pop counts climb; streak emitters' vectors turn with the bone.
    # Emitters at a point the skeleton does not have are not met.
    rows = []
    for t1, ems, sts in [(30000, [0, 0, 2], [(1, (1, 0, 0), (0, 2, 0)), (3, (0, 0, 1), (1, 1, 1))]),
                         (70000, [1, 3], [(0, (0.5, -1, 2), (3, 0, -1))]),
                         (70000, [2, 9], [(3, (1, 0, 0), (0, 1, 0)), (2, (1, 0, 0), (0, 1, 0))])]:
        pal = pose(t1, 0, 0.0, world, emitters=ems, streaks=sts)
        e = ems + [255] * (3 - len(ems))
        s = [(p, floats(np.array(a)), floats(np.array(b))) for p, a, b in sts]
        s += [(255, '0, 0, 0', '0, 0, 0')] * (2 - len(s))
        posed = [floats(np.array(v)) for v in POSED_STREAKS] + ['0, 0, 0, 0, 0, 0'] * (2 - len(POSED_STREAKS))
        rows.append('{%d, %d, {%s}, %d, {%s}, %d, %d, {%s}, {%s}}' % (
            t1, len(ems), ', '.join(str(x) for x in e), len(sts),
            ', '.join('{%d, {%s, %s}}' % x for x in s), MET[0], MET[1],
            ', '.join('{%s}' % x for x in posed), floats(np.array(pal))))
    lines.append('struct EmitterCase { int32_t t1; uint32_t emitters; uint8_t points[3]; uint32_t streaks; '
                 'struct { uint32_t point; float vectors[6]; } streak[2]; uint32_t emittersMet, streaksMet; '
                 'float posed[2][6]; float palette[3][12]; };')
    lines.append('static const EmitterCase kEmitterCases[] = {%s};' % ',\n  '.join(rows))

    geom = expanded.geometry({'plain': [expanded.plain_material()],
                              'geosets': [expanded.box_geoset(0, bones=(0, 1, 2, 3))],
                              'lights': [{'type': 0, 'rgb': (255, 200, 100), 'intensity': 1.0, 'near': 10.0,
                                          'far': 100.0}]})
    skel = expanded.skeleton({'bones': BONES,
                              'action_points': [{'key': k, 'rest': (*p, 0.0, 0.0)} for k, p in ACTION_POINTS],
                              'sequences': [{'bank': 0, 'id': 1, 'start': 0, 'end': 100000, 'first_key': 0,
                                             'end_key': 0}]})
    with open(os.path.join(out_dir, 'anim.mdl'), 'wb') as f:
        f.write(expanded.model_file(geom, skel, ['anim.dds']))
    # Skeletons the reader refuses (code 12): a first bone that climbs, and
    # nesting deeper than the transform stack's marks.
    bad = {'bad_pop': [{'flags': 1, 't': [], 'r': [], 's': []}],
           'too_deep': [{'flags': 0, 't': [], 'r': [], 's': []}] * 29}
    for name, bones in bad.items():
        with open(os.path.join(out_dir, name + '.mdl'), 'wb') as f:
            f.write(expanded.model_file(geom, expanded.skeleton(
                {'bones': bones, 'sequences': [{'bank': 0, 'id': 1, 'start': 0, 'end': 100000, 'first_key': 0,
                                                'end_key': 0}]}), ['anim.dds']))
    with open(os.path.join(out_dir, 'mdlanim.inc'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
