"""Model sound keys: a model file whose sequences carry sound keys at their
loop seams (and a key naming a path past the sound table), and the sounds
that frames of the update pass start, worked out from the rules: a slot's
advance fires the sequence-relative ranges of the animation rules (loop,
loop offset), each key of the advancing sequence with from <= time < to
plays its path (a relative path joined to the model file's folder) at its
offset taken to the world by the model's oriented rows (no scale), with
the key's volume; a path index past the table is skipped. Writes
OUTDIR/sound.mdl and OUTDIR/mdlsound.inc.

Streak colours (the worldgen sink's emitters, whose colour curve is the
skeleton's colour curve 1): the curve at the clock modulo its length, or at
the primary slot time for an emitter with flag bit 3; linear between keys
and held beyond them, each byte's blend truncated (float32); the alpha
times opacity / 255, truncated; ARGB.

Run: /usr/bin/python3 gen_mdlsound.py OUTDIR (from tools/ on the path)."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'tools'))
from worldgen.models import expanded  # noqa: E402

SEQUENCES = [  # start, end, loop offset (ticks)
    {'bank': 0, 'id': 0x10, 'start': 0, 'end': 100000, 'first_key': 0, 'end_key': 0},
    {'bank': 0, 'id': 0x20, 'start': 100000, 'end': 300000, 'first_key': 0, 'end_key': 0, 'loop': 50000},
]
FILES = ['step.wav', 'swing.wav']
# (sequence, time, file, volume, offset); sequence 9 is past the table: an
# ambient sound. Sorted by sequence.
KEYS = [
    (0, 0, 0, 1.0, (0, 0, 0)),          # at the loop seam of a whole-sequence loop
    (0, 40000, 1, 0.5, (10, -20, 30)),
    (0, 60000, 5, 0.75, (1, 1, 1)),     # path index past the table: skipped
    (0, 100000, 0, 0.25, (0, 0, 0)),    # at the end: never inside a range
    (1, 50000, 1, 0.125, (-5, 6, -7)),  # at the seam of the loop offset
    (1, 150000, 0, 1.0, (3, 0, 0)),
    (9, 0, 1, 0.5, (0, 0, 8)),          # ambient
]
POSITION = (100.0, 200.0, -50.0)
FORWARD = (0.6, 0.8, 0.0)
UP = (0.0, 0.0, -1.0)
# Frames: (sequence played from its start, frame ticks).
SCRIPTS = [(0, [25000] * 10), (1, [37500] * 12), (0, [250000, 12500])]


f32 = np.float32
SINK_COLOUR_KEYS = [expanded.colour_key(k) for k in range(expanded.kitchen_sink()['skel']['colour_curves'][0]['keys'])]
# (clock, slot time, opacity) for the sink's emitters 0 (on the clock) and 1
# (flag bit 3: on the slot time); the last clock lies past a whole length.
STREAK_CASES = [(1000, 0, 255), (20000, 40000, 255), (123456, 60000, 128), (50000, -5, 3)]


def streak_colour(keys, t, opacity):
    times = [k[0] for k in keys]
    if len(keys) < 2 or t <= times[0]:
        lo, f = 0, f32(0)
    elif t >= times[-1]:
        lo, f = len(keys) - 1, f32(0)
    else:
        lo = int(np.searchsorted(times, t, side='right')) - 1
        f = f32(t - times[lo]) / f32(times[lo + 1] - times[lo])
    hi = min(lo + 1, len(keys) - 1)
    r, g, b, a = (int(np.clip(int(f32(keys[lo][1 + i]) + f32(keys[hi][1 + i] - keys[lo][1 + i]) * f), 0, 255))
                  for i in range(4))
    a = int(f32(a) * (f32(opacity) / f32(255)))
    return a << 24 | r << 16 | g << 8 | b


def streak_lines():
    length = SINK_COLOUR_KEYS[-1][0] - SINK_COLOUR_KEYS[0][0]
    out = ['struct StreakColourCase { uint32_t clock; int32_t slotTime; uint32_t opacity; uint32_t colour[2]; };',
           'static const StreakColourCase kStreakColours[] = {']
    for clock, slot, opacity in STREAK_CASES:
        c0 = streak_colour(SINK_COLOUR_KEYS, clock % length, opacity)
        c1 = streak_colour(SINK_COLOUR_KEYS, slot, opacity)
        out.append('  {%d, %d, %d, {0x%08Xu, 0x%08Xu}},' % (clock, slot, opacity, c0, c1))
    return out + ['};']


def advance(S, E, L, t, d):
    """A looping slot's advance: (new time, sound ranges (sequence-relative))."""
    LS = S + L
    t2 = t + d
    if S <= t2 < E:
        return t2, [(t - S, t2 - S)]
    span = E - LS
    w = LS + (t2 - LS) % span if t2 >= E else E - (E - t2) % span
    return w, [(t - S, E - S), (L, w - S)]


def rows(p, f, u):
    c = np.cross(f, u)
    m = np.array([[-c[0], c[1], -c[2]], [-f[0], f[1], -f[2]], [-u[0], u[1], -u[2]]], dtype=np.float64)
    return np.hstack([m, np.array(p, np.float64).reshape(3, 1)])


def plays(seq, frames):
    q = SEQUENCES[seq]
    S, E, L = q['start'], q['end'], q.get('loop', 0)
    t = S
    r = rows(POSITION, FORWARD, UP)
    out = []
    for d in frames:
        t, ranges = advance(S, E, L, t, d)
        frame = []
        for a, b in ranges:
            for k_seq, time, f, vol, at in KEYS:
                if k_seq != seq or not (a <= time < b) or f >= len(FILES):
                    continue
                w = r @ np.array([*at, 1.0])
                frame.append((f, vol, w))
        out.append(frame)
    return out


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    geom = expanded.geometry({'plain': [expanded.plain_material()], 'geosets': [expanded.box_geoset(0)],
                              # A light makes the model animate every frame.
                              'lights': [{'type': 1, 'rgb': (1, 2, 3), 'intensity': 1.0, 'near': 0.0,
                                          'far': 0.0}]})
    skel = expanded.skeleton({'sequences': SEQUENCES,
                              'sounds': [{'sequence': s, 'time': t, 'file': f, 'volume': v, 'at': at}
                                         for s, t, f, v, at in KEYS]})
    with open(os.path.join(out_dir, 'sound.mdl'), 'wb') as fp:
        fp.write(expanded.model_file(geom, skel, ['sound.dds'], FILES))
    lines = ['// Written by gen_mdlsound.py.',
             'struct SoundPlay { uint32_t frame; uint32_t file; float volume; float at[3]; };',
             'struct SoundScript { uint32_t sequence; uint32_t frameCount; int32_t frames[12]; '
             'uint32_t playCount; SoundPlay plays[16]; };',
             'static const wchar_t* const kSoundFiles[] = {%s};' % ', '.join('L"%s"' % f for f in FILES),
             'static const float kSoundPosition[3] = {%r, %r, %r};' % POSITION,
             'static const float kSoundForward[3] = {%r, %r, %r};' % FORWARD,
             'static const float kSoundUp[3] = {%r, %r, %r};' % UP,
             'static const SoundScript kSoundScripts[] = {']
    for seq, frames in SCRIPTS:
        ps = [(i, f, v, w) for i, fr in enumerate(plays(seq, frames)) for f, v, w in fr]
        assert len(ps) <= 16 and len(frames) <= 12
        lines.append('  {%d, %d, {%s}, %d, {%s}},' % (
            seq, len(frames), ', '.join(str(d) for d in frames), len(ps),
            ', '.join('{%d, %d, %rf, {%.6ff, %.6ff, %.6ff}}' % (i, f, v, *w) for i, f, v, w in ps)))
    lines.append('};')
    lines += streak_lines()
    with open(os.path.join(out_dir, 'mdlsound.inc'), 'w') as fp:
        fp.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
