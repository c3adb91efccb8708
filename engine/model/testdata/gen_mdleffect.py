"""Expected values of the key-driven model effects, computed with numpy from
their rules, and the model files they run on, written into OUTDIR:

- effect.mdl: four boxes whose materials take colour curve 1 on the clock,
  curve 2 on the slot, none, and curve 1 behind a pixel shader (none);
  two lights and three light tracks (light 2, light 0, light 3 of 2); four
  curve lists (colour, float, byte, vector); five visibility tracks with
  their geometry objects (the fourth naming objects the model has not, the
  fifth gated by its own bit); three texture animations with their keys.
- the worldgen figure's texture animations (tools/worldgen/models/expanded.py)
  at a few times, in kFigureTexCases.
- spawn_timed.mdl: a spawn event at 0.5 s (and the figure it spawns).
- chain0.mdl .. chain9.mdl: each spawns the next at creation.
- mdleffect.inc: the tables below.

Rules (independent of the code): a curve key is {ticks, value}; values are
held before the first and after the last key and linear between (fraction
in float32, colour bytes truncated); on the clock a curve's time is the
clock modulo (last - first key time), 0 when that is 0. Constants: kind
bits 1 and 2 the byte list (/255), bit 1 the float list, bit 2 the colour
list (/255), neither the vector list; bit 0 the slot time. A visibility
track's state is the parity of the index of the last key at or before the
time (0 before the first), its initial state without keys; it is on when
its gate bit (a word of its own, all set) is set and the state differs
from the initial one. A texture animation's matrix is the product
T(base + key) S(scale) T(-0.5, -0.5, 0) [T(0.5, 0.5, 0) S(0.5, -0.5, 1)],
the blend slot weighing in by w.

Run: /usr/bin/python3 gen_mdleffect.py OUTDIR"""
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'tools'))
from worldgen.models import expanded  # noqa: E402
import gen_mdlanim  # noqa: E402

f32 = np.float32
START_EVENT = 0x7FFFFFFF

# --- the data ---------------------------------------------------------------

COLOUR_CURVES = [
    (0xC0, [(0, (10, 20, 30, 255)), (100000, (110, 220, 130, 55)), (300000, (250, 0, 60, 128))]),
    (0xC1, [(50000, (0, 0, 0, 0)), (250000, (200, 100, 50, 250))]),
    (0xC2, [(70000, (1, 2, 3, 4)), (70000, (9, 9, 9, 9))]),  # every key at one time
]
FLOAT_CURVES = [(0xF1, [(0, 1.0), (200000, 3.0)])]
BYTE_CURVES = [(0xB1, [(0, 0), (100000, 255)])]
VECTOR_CURVES = [(0xE1, [(0, (1.0, 2.0, 3.0, 4.0)), (100000, (5.0, 6.0, 7.0, -8.0))])]

LIGHTS = [{'type': 0, 'rgb': (200, 100, 50), 'intensity': 1.5, 'near': 10.0, 'far': 100.0},
          {'type': 0, 'rgb': (1, 2, 3), 'intensity': 0.5, 'near': 0.0, 'far': 0.0}]
# Light tracks: light id, then (seconds, value) runs: colour, intensity, near, far.
LIGHT_TRACKS = [
    (2, [(0.0, (0, 0, 0)), (1.0, (255, 128, 64))], [(0.5, 2.0), (1.5, 4.0)], [], [(0.0, 50.0), (2.0, 250.0)]),
    (0, [(0.0, (9, 9, 9))], [], [], []),
    (3, [], [(0.0, 1.0)], [], []),
]

# Visibility tracks: gate bit, initial state, key times; and their objects.
VIS_TRACKS = [(0, 0, [50000, 150000]), (0, 1, []), (2, 0, [0, 100000]), (3, 0, [0]), (4, 0, [100000, 200000, 300000])]
VIS_OBJECTS = [[(0, 0)], [(5, 1), (1, 0)], [(3, 0), (1, 1)], [(7, 0), (0, 99), (2, 5), (1, 7), (4, 0)], [(0, 2)]]
VIS_TIMES = [0, 60000, 120000, 160000, 250000, 350000, 250000, 0]

# Texture animations: base, flags, translation keys, scale keys (ticks, 3
# floats).
TEX_ANIMS = [((0.1, 0.2, 0.0), 0, [(0, (0.0, 0.0, 0.0)), (100000, (1.0, 0.5, 0.0))],
              [(0, (1.0, 1.0, 1.0)), (100000, (2.0, 4.0, 1.0))]),
             ((0.0, 0.0, 0.0), 1 << 27, [(0, (0.0, 0.0, 0.0)), (200000, (1.0, 1.0, 0.0))], []),
             ((0.25, 0.0, 0.0), 1 << 29, [], [(0, (1.0, 1.0, 1.0)), (100000, (3.0, 3.0, 1.0))])]
TEX_CASES = [  # t1, clock, t2, w
    (50000, 1000, 0, 0.0), (150000, 250000, 0, 0.0), (50000, 1000, 80000, 0.5), (50000, 1000, 80000, 0.999),
    (-5, 0, 0, 0.0)]
FIGURE_TEX_CASES = [(0, 0, 0, 0.0), (75000, 160000, 0, 0.0), (175000, 449999, 0, 0.0), (299999, 1000, 0, 0.0),
                    (120000, 70000, 220000, 0.25)]

# Constants: kind flags, 1-based curve index.
CONSTANTS = [(6, 1), (7, 1), (2, 1), (4, 1), (5, 2), (0, 1), (0, 0), (2, 9)]
CONST_CASES = [(0, 0), (50000, 150000), (250000, 30000)]  # slot time, clock

# The bone's one translation key, action point 0 and the placement the
# test gives the model (position, forward, up, scale).
BONE_T = (1.0, 2.0, 3.0)
POINT = (3.0, -2.0, 5.0)
PLACEMENT = ((100.0, -50.0, 7.0), (0.6, 0.8, 0.0), (0.0, 0.0, -1.0), 1.5)

# The binary material's constants (kind, curve hash, name): the colour
# curve on the clock, the byte curve on the slot, no curve.
BINARY_CONSTANTS = [(4, 0xC0, 'Tint'), (7, 0xB1, 'Pulse'), (4, 0, 'Bare')]

# Colour cases: clock, slot time, opacity.
COLOUR_CASES = [(1000, 0, 255), (150000, 120000, 255), (450000, 260000, 128), (299999, 40000, 128)]
LIGHT_TIMES = [-1000, 0, 25000, 50000, 100000, 125000, 200000, 300000]


# --- the rules --------------------------------------------------------------

def lookup(times, t):
    n = len(times)
    if n < 2 or t <= times[0]:
        return 0, f32(0)
    if t >= times[-1]:
        return n - 1, f32(0)
    lo = int(np.searchsorted(np.asarray(times), t, side='right')) - 1
    return lo, f32(t - times[lo]) / f32(times[lo + 1] - times[lo])


def lerp_byte(a, b, f):
    return int(np.clip(int(f32(a) + f32(b - a) * f), 0, 255))


def lerp(a, b, f):
    return f32(f32(a) + (f32(b) - f32(a)) * f)


def clock_time(keys, clock):
    length = keys[-1][0] - keys[0][0]
    return clock % length if length > 0 else 0


def colour_at(keys, t):
    lo, f = lookup([k[0] for k in keys], t)
    hi = min(lo + 1, len(keys) - 1)
    return tuple(lerp_byte(keys[lo][1][i], keys[hi][1][i], f) for i in range(4))


def value_at(keys, t, width):
    lo, f = lookup([k[0] for k in keys], t)
    hi = min(lo + 1, len(keys) - 1)
    a = np.atleast_1d(np.asarray(keys[lo][1], dtype=f32))
    b = np.atleast_1d(np.asarray(keys[hi][1], dtype=f32))
    return [float(lerp(a[i], b[i], f)) for i in range(width)]


def constant(kind, index, slot, clock):
    curves = {6: BYTE_CURVES, 2: FLOAT_CURVES, 4: COLOUR_CURVES, 0: VECTOR_CURVES}[kind & 6]
    if not index or index > len(curves):
        return [0.0] * 4
    keys = curves[index - 1][1]
    t = slot if kind & 1 else clock_time(keys, clock)
    if (kind & 6) == 6:
        lo, f = lookup([k[0] for k in keys], t)
        hi = min(lo + 1, len(keys) - 1)
        v = float(f32(f32(keys[lo][1]) + f32(keys[hi][1] - keys[lo][1]) * f) / f32(255))
        return [v] * 4
    if kind & 6 == 2:
        return value_at(keys, t, 1) * 4
    if kind & 6 == 4:
        return [float(f32(c) / f32(255)) for c in colour_at(keys, t)]
    return value_at(keys, t, 4)


def light_state(track, light, t):
    _, colour, inten, near, far = track
    rgb = list(light['rgb'])
    vals = [light['intensity'], light['near'], light['far']]
    ticks = lambda run: [int(f32(s) * f32(100000)) for s, _ in run]  # noqa: E731
    if colour:
        lo, f = lookup(ticks(colour), t)
        hi = min(lo + 1, len(colour) - 1)
        rgb = [lerp_byte(colour[lo][1][i], colour[hi][1][i], f) for i in range(3)]
    for j, run in enumerate((inten, near, far)):
        if run:
            lo, f = lookup(ticks(run), t)
            hi = min(lo + 1, len(run) - 1)
            vals[j] = float(lerp(run[lo][1], run[hi][1], f))
    return rgb, vals


def tex_value(keys, t):
    if not keys:
        return None
    return np.asarray(value_at(keys, t, 3), dtype=np.float64)


def translate(v):
    m = np.eye(4)
    m[:3, 3] = v
    return m


def scale(v):
    return np.diag([v[0], v[1], v[2], 1.0])


def tex_rows(anim, t1, clock, blend, t2, w):
    base, flags, tkeys, skeys = anim
    on_clock = bool(flags & (1 << 27))
    if on_clock:
        length = max(tkeys[-1][0] if tkeys else 0, skeys[-1][0] if skeys else 0)
        t1 = clock % length if length > 0 else 0
    key = tex_value(tkeys, t1)
    sc = tex_value(skeys, t1)
    key = np.zeros(3) if key is None else key
    if not on_clock and blend is not None and w > 0:
        other = tex_value(blend[2], t2)
        other = np.asarray(blend[0], dtype=np.float64) if other is None else other
        key = (1 - w) * key + w * other
        if sc is not None:
            s2 = tex_value(blend[3], t2)
            s2 = np.ones(3) if s2 is None else s2
            sc = (1 - w) * sc + w * s2
    m = translate(np.asarray(base) + key)
    if sc is not None:
        m = m @ scale(sc)
    m = m @ translate((-0.5, -0.5, 0.0))
    if flags & (1 << 29):
        m = m @ translate((0.5, 0.5, 0.0)) @ scale((0.5, -0.5, 1.0))
    return m[:3, :]


def vis_states():
    """Per time of VIS_TIMES: the applied bits and the shown flags of the four
    submodels, of action-point slot 0 and of the two lights (a light is on
    with its track, as the other objects), gates and applied bits apart."""
    applied, gates = 0xFFFFFFFF, 0xFFFFFFFF
    shown, slot, lights = [1, 1, 1, 1], 1, [1, 1]
    out = []
    for t in VIS_TIMES:
        for i, (g, s0, times) in enumerate(VIS_TRACKS):
            if times:
                idx = max(0, int(np.searchsorted(np.asarray(times), t, side='right')) - 1)
                state = idx & 1
            else:
                state = s0
            on = bool(gates >> g & 1) and state != s0
            if on == bool(applied >> i & 1):
                continue
            applied ^= 1 << i
            for typ, index in VIS_OBJECTS[i]:
                if typ in (0, 5) and index < 4:
                    shown[index] = int(on)
                elif typ == 3 and index == 0:
                    slot = int(on)
                elif typ == 1 and index < 2:
                    lights[index] = int(on)
        out.append((t, applied & 0x1F, list(shown), slot, list(lights)))
    return out


# --- the files --------------------------------------------------------------

def curve_bytes(curves, pack):
    out = b''
    for h, keys in curves:
        out += struct.pack('<II', h, len(keys)) + b''.join(pack(k) for k in keys)
    return out


def splice(blob, sections, replacements):
    """Replaces whole sections (name -> bytes), last first."""
    spans = {n: (s, e) for n, s, e in sections}
    for name in sorted(replacements, key=lambda n: -spans[n][0]):
        s, e = spans[name]
        blob = blob[:s] + replacements[name] + blob[e:]
    return blob


def effect_model():
    mat = expanded.plain_material
    geom_desc = {
        'plain': [dict(mat(), curve=0xC0), dict(mat(), curve=0xC1, flags=0x10), mat(),
                  dict(mat(), curve=0xC0, pixel_shader=1)],
        'binary': [{'flags': 0, 'kind': 1, 'constants': [dict(zip(('kind', 'hash', 'name'), c))
                                                         for c in BINARY_CONSTANTS]}],
        'geosets': [expanded.box_geoset(i) for i in range(5)],
        'lights': LIGHTS,
        'anim_tracks': [{'counts': (0, 0, 0, 0)}] * len(LIGHT_TRACKS),
        'geometry_tracks': [len(o) for o in VIS_OBJECTS],
        # A cloud on the bone and one that follows none, an emitter each at
        # action point 0.
        'clouds': {'clouds': [{'bone': 0, 'material': 2, 'scale': 1.0, 'emitters': 1, 'keys': 0},
                              {'bone': -1, 'material': 2, 'scale': 1.0, 'emitters': 1, 'keys': 0}],
                   'emitters': [{'sort': 0, 'kind': 0}, {'sort': 0, 'kind': 0}], 'keys': []},
    }
    sections = []
    geom = expanded.geometry(geom_desc, sections)
    tracks = b''
    for light, *runs in LIGHT_TRACKS:
        tracks += struct.pack('<II4I', light, 0, *[len(r) for r in runs])
        for j, run in enumerate(runs):
            tracks += b''.join(struct.pack('<f', s) for s, _ in run)
            tracks += b''.join(bytes(v) if j == 0 else struct.pack('<f', v) for _, v in run)
    objects = b''.join(struct.pack('<I', len(o)) + b''.join(struct.pack('<II', *x) for x in o)
                       for o in VIS_OBJECTS)
    geom = splice(geom, sections, {'anim_tracks': tracks, 'geometry_tracks': objects})

    skel_desc = dict(expanded.ONE_SEQUENCE, cylinders=[(0, 14.0, 20.0, 0.0)])
    skel_desc['sequences'] = [{'bank': 0, 'id': 1, 'start': 0, 'end': 400000, 'first_key': 0, 'end_key': 0}]
    skel_desc['bones'] = [{'flags': 1 << 8, 't': [(0, BONE_T)], 'r': [], 's': []}]
    skel_desc['action_points'] = [{'key': 0x1000, 'rest': (*POINT, 0.0, 0.0)}]
    skel_desc['records12'] = [len(t) for _, _, t in VIS_TRACKS]
    skel_desc['tex_anims'] = [{'key': 0x7A0 + i, 'base': base, 'flags': flags, 't': tk, 's': sk}
                              for i, (base, flags, tk, sk) in enumerate(TEX_ANIMS)]
    skel_desc['colour_curves'] = [{'hash': h, 'keys': len(k)} for h, k in COLOUR_CURVES]
    skel_desc['float_curves'] = [{'hash': h, 'keys': len(k)} for h, k in FLOAT_CURVES]
    skel_desc['curves5'] = [{'hash': h, 'keys': len(k)} for h, k in BYTE_CURVES]
    skel_desc['curves20'] = [{'hash': h, 'keys': len(k)} for h, k in VECTOR_CURVES]
    sections = []
    skel = expanded.skeleton(skel_desc, sections)
    skel = splice(skel, sections, {
        'records12': b''.join(struct.pack('<III', g, s0, len(t)) + struct.pack('<%di' % len(t), *t)
                              for g, s0, t in VIS_TRACKS),
        'colour_curves': curve_bytes(COLOUR_CURVES, lambda k: struct.pack('<i4B', k[0], *k[1])),
        'float_curves': curve_bytes(FLOAT_CURVES, lambda k: struct.pack('<if', *k)),
        'curves5': curve_bytes(BYTE_CURVES, lambda k: struct.pack('<iB', *k)),
        'curves20': curve_bytes(VECTOR_CURVES, lambda k: struct.pack('<i4f', k[0], *k[1])),
    })
    return expanded.model_file(geom, skel, ['effect.dds'])


def spawning(files, events):
    geom = expanded.geometry(expanded.box()['geom'])
    skel = dict(expanded.ONE_SEQUENCE, cylinders=[(0, 14.0, 20.0, 0.0)], action_points=[{'key': 0x2000}],
                events=events, link_key=0x2000)
    return expanded.model_file(geom, expanded.skeleton(skel), ['box.dds'], sound_files=files)


# --- the tables -------------------------------------------------------------

def literal(x):
    text = '%.9g' % float(x)
    return text + ('f' if ('.' in text or 'e' in text) else '.0f')


def floats(v):
    return ', '.join(literal(x) for x in np.ravel(v))


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, 'effect.mdl'), 'wb') as f:
        f.write(effect_model())
    # A spawn event at 0.5 s of a sequence of 1 s, and the model it spawns.
    skel = dict(expanded.ONE_SEQUENCE, cylinders=[(0, 14.0, 20.0, 0.0)], action_points=[{'key': 0x2000}],
                events=[(50000, 0, 0)])
    with open(os.path.join(out_dir, 'spawn_timed.mdl'), 'wb') as f:
        f.write(expanded.model_file(expanded.geometry(expanded.box()['geom']), expanded.skeleton(skel),
                                    ['box.dds'], sound_files=['chain9.mdl']))
    for i in range(10):
        nxt = ['chain%d.mdl' % (i + 1)] if i < 9 else []
        with open(os.path.join(out_dir, 'chain%d.mdl' % i), 'wb') as f:
            f.write(spawning(nxt, [(START_EVENT, 0, 0)] if nxt else []))

    lines = ['// Written by gen_mdleffect.py: expected key-driven effects.']
    lines.append('struct ColourCase { uint32_t clock, slot, opacity; uint32_t argb[4]; float constants[3][4]; };')
    rows = []
    for clock, slot, opacity in COLOUR_CASES:
        factor = f32(opacity) / f32(255)
        base = (opacity << 24) | (102 << 16) | (102 << 8) | 127
        argb = []
        for keys, on_slot in ((COLOUR_CURVES[0][1], False), (COLOUR_CURVES[1][1], True)):
            r, g, b, a = colour_at(keys, slot if on_slot else clock_time(keys, clock))
            a = int(f32(a) * factor)
            argb.append(a << 24 | r << 16 | g << 8 | b)
        argb += [base, base]
        hashes = {0xC0: 1, 0xB1: 1, 0: 0}
        consts = [constant(kind, hashes[h], slot, clock) for kind, h, _ in BINARY_CONSTANTS]
        rows.append('{%u, %u, %u, {%s}, {%s}}' % (clock, slot, opacity, ', '.join('0x%08Xu' % x for x in argb),
                                                  ', '.join('{%s}' % floats(c) for c in consts)))
    lines.append('static const ColourCase kColourCases[] = {%s};' % ',\n  '.join(rows))
    # The curve on the clock whose keys share one time: its first value.
    lines.append('static const uint8_t kOneTimeColour[4] = {%s};' %
                 ', '.join(str(x) for x in colour_at(COLOUR_CURVES[2][1], clock_time(COLOUR_CURVES[2][1], 123457))))

    lines.append('struct ConstCase { uint32_t kind, index; int32_t slot; uint32_t clock; float value[4]; };')
    rows = []
    for slot, clock in CONST_CASES:
        for kind, index in CONSTANTS:
            rows.append('{%u, %u, %d, %u, {%s}}' % (kind, index, slot, clock,
                                                    floats(constant(kind, index, slot, clock))))
    lines.append('static const ConstCase kConstCases[] = {%s};' % ',\n  '.join(rows))

    lines.append('struct LightCase { uint32_t track; int32_t t; uint8_t rgb[3]; float values[3]; };')
    rows = []
    for t in LIGHT_TIMES:
        rgb, vals = light_state(LIGHT_TRACKS[0], LIGHTS[1], t)
        rows.append('{0, %d, {%s}, {%s}}' % (t, ', '.join(map(str, rgb)), floats(vals)))
    lines.append('static const LightCase kLightCases[] = {%s};' % ',\n  '.join(rows))

    lines.append('struct TexKeys { uint32_t count[2]; int32_t times[2][2]; float values[2][6]; };')
    rows = []
    for _, _, tk, sk in TEX_ANIMS:
        def pad(keys):
            t = [k[0] for k in keys] + [0] * (2 - len(keys))
            v = [x for k in keys for x in k[1]] + [0.0] * (6 - 3 * len(keys))
            return t, v
        (t0, v0), (t1, v1) = pad(tk), pad(sk)
        rows.append('{{%d, %d}, {{%d, %d}, {%d, %d}}, {{%s}, {%s}}}' % (len(tk), len(sk), *t0, *t1,
                                                                        floats(v0), floats(v1)))
    lines.append('static const TexKeys kTexKeys[] = {%s};' % ',\n  '.join(rows))
    lines.append('struct TexCase { int32_t t1; uint32_t clock; int32_t t2; float w; float rows[3][12]; };')
    rows = []
    for t1, clock, t2, w in TEX_CASES:
        m = [tex_rows(a, t1, clock, a, t2, w) for a in TEX_ANIMS]
        rows.append('{%d, %u, %d, %s, {%s}}' % (t1, clock, t2, literal(w), ', '.join('{%s}' % floats(x) for x in m)))
    lines.append('static const TexCase kTexCases[] = {%s};' % ',\n  '.join(rows))
    # The worldgen figure's texture animations as its file carries them.
    fig = [(a.get('base', (0, 0, 0)), a.get('flags', 0), a.get('t', []), a.get('s', []))
           for a in expanded.FIGURE_TEX_ANIMS]
    rows = []
    for t1, clock, t2, w in FIGURE_TEX_CASES:
        m = [tex_rows(a, t1, clock, a, t2, w) for a in fig]
        rows.append('{%d, %u, %d, %s, {%s}}' % (t1, clock, t2, literal(w), ', '.join('{%s}' % floats(x) for x in m)))
    lines.append('static const TexCase kFigureTexCases[] = {%s};' % ',\n  '.join(rows))

    # Emitter transforms: the bone's matrix at the point, or (a cloud on no
    # bone) the placement at the point.
    world = np.vstack([gen_mdlanim.model_rows(*PLACEMENT), [0, 0, 0, 1]])
    bone = world @ translate(BONE_T)
    lines.append('static const float kPlacement[10] = {%s};' % floats([x for v in PLACEMENT[:3] for x in v] +
                                                                      [PLACEMENT[3]]))
    lines.append('static const float kEmitterRows[2][12] = {{%s}, {%s}};' % (
        floats((bone @ translate(POINT))[:3]), floats((world @ translate(POINT))[:3])))

    lines.append('struct VisCase { int32_t t; uint32_t applied; uint32_t shown[4]; uint32_t slot, lights[2]; };')
    rows = ['{%d, 0x%Xu, {%s}, %d, {%s}}' % (t, a, ', '.join(map(str, s)), sl, ', '.join(map(str, li)))
            for t, a, s, sl, li in vis_states()]
    lines.append('static const VisCase kVisCases[] = {%s};' % ',\n  '.join(rows))
    with open(os.path.join(out_dir, 'mdleffect.inc'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
