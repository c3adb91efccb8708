"""Expected states of sequence switching, blends and actions, computed by a
Python model written from the switching rules: scripts of calls (switch by
index or id with the fallback table, ModelPlaySequence, actions, phases,
removal, weights) interleaved with sequence steps, and after every call the
primary and blend slots, the blend state, the step's weight and the
deformer entries; and the billboard rows of view directions. Written into
OUTDIR/mdlseq.inc.

Run: /usr/bin/python3 gen_mdlseq.py OUTDIR."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'tools'))
from gen_mdlanim import advance, seam  # noqa: E402
from worldgen.models import expanded  # noqa: E402

f32 = np.float32
MASK = 0xFFFFFFFF

# The sequence table {id, start, end, loop}: sorted by id, three rows
# sharing id 0x20, a play-once length and a long loop with a loop offset.
SEQS = [(0x10, 0, 100000, 0), (0x20, 100000, 130000, 0), (0x20, 130000, 160000, 0), (0x20, 160000, 170000, 0),
        (0x30, 200000, 400000, 50000), (0x40, 400000, 410000, 0)]
# Deformer sets {id, sub-key, bones (1-based)}, sorted by (id, sub-key).
DEFORMERS = [(0x20, 0, [3, 1]), (0x30, 2, [2]), (0x40, 0, [4, 2])]
FALLBACKS = [(0x99, 0x30), (0x98, MASK), (0x97, 0x96)]
PLAYING = 0x10000


def envelope(e, D, a, b):
    if e < a:
        return f32(e) / f32(a)
    if e > D - b:
        return f32(D - e) / f32(b)
    return f32(1)


class Model:
    def __init__(self, seqs=None, defs=None):
        self.seqs = SEQS if seqs is None else seqs
        self.defs = DEFORMERS if defs is None else defs
        self.slots = [[0, self.seqs[0][1], 0], [0, 0, 0]]
        self.elapsed = self.duration = self.ramp_in = self.ramp_out = 0
        self.ratio = f32(0)
        self.playing = False
        self.deformers = []  # [flags, time, sequence, bone, ratio]
        self.w = f32(0)

    def first(self, i):
        for n, s in enumerate(self.seqs):
            if s[0] == i:
                return n
        return None

    def by_id(self, i):
        n = self.first(i)
        if n is None:
            fb = dict(FALLBACKS).get(i)
            if fb is not None and fb != MASK:
                n = self.first(fb)
        return 0 if n is None else n

    def switch(self, s, f):
        p = self.slots[0]
        if f & 0x10 and p[2] == s:
            p[0] = f
            return
        if f & 0x2:
            self.ratio = f32(0)
            self.elapsed = self.duration = 0
            self.playing = False
        elif self.playing:
            a = envelope(self.elapsed, self.duration, self.ramp_in, self.ramp_out) * self.ratio
            if a < f32(0.5):
                self.slots[1] = list(p)
                self.ratio = f32(1) - a
                self.duration = int(a * f32(0.2) * f32(100000))
                self.ramp_in = 0
                self.ramp_out = self.duration
        elif (self.elapsed >= self.duration or
              envelope(self.elapsed, self.duration, self.ramp_in, self.ramp_out) * self.ratio < f32(0.5)):
            self.slots[1] = list(p)
            self.ratio = f32(1)
            self.duration = 20000
            self.ramp_in = 0
            self.ramp_out = 20000
            self.elapsed = 0
        q = self.seqs[s]
        self.slots[0] = [f, q[2] if f & 0x1 else q[1], s]

    def play(self, index, offset, blend, rin, rout, ratio):
        if self.playing:
            return
        q = self.seqs[index]
        self.duration = int(f32(blend) * f32(100000))
        self.ratio = f32(ratio)
        self.elapsed = 0
        self.slots[1] = [0, min(q[1] + int(f32(offset) * f32(100000)), q[2]), index]
        self.playing = True
        self.ramp_in = int(f32(rin) * f32(100000))
        self.ramp_out = int(f32(rout) * f32(100000))

    def adv(self, slot, d):
        _, S, E, L = self.seqs[slot[2]]
        t, animating, _ = advance(S, E, L, slot[0], slot[1], d)
        slot[1] = t
        return animating

    def step(self, d):
        self.adv(self.slots[0], d)
        w = f32(0)
        done = False
        if self.playing:
            self.elapsed += d
            if 0 < self.elapsed < self.duration:
                w = envelope(self.elapsed, self.duration, self.ramp_in, self.ramp_out) * self.ratio
                self.adv(self.slots[1], d)
                done = True
            else:
                self.elapsed = self.duration = 0
                self.playing = False
        if not done and self.duration:
            self.elapsed += d
            if 0 < self.elapsed < self.duration:
                w = envelope(self.elapsed, self.duration, self.ramp_in, self.ramp_out) * self.ratio
                self.adv(self.slots[1], d)
            else:
                self.elapsed = self.duration = 0
            done = True
        if not done:
            p = self.slots[0]
            _, S, E, L = self.seqs[p[2]]
            if not p[0] & 0x6 and L == 0:
                bt, sw = seam(S, E, p[1])
                if bt >= 0:
                    self.slots[1] = [p[0], bt, p[2]]
                    self.ratio = f32(0)
                    w = f32(sw)
        self.w = w
        self.deformers = [e for e in self.deformers if self.adv(e, d)]

    def action(self, i, ratio, f):
        n = self.first(i)
        if n is None:
            return
        ratio = min(f32(ratio), f32(1)) if ratio > 0 else f32(0)
        mine = [e for e in self.deformers if e[2] == n]
        if mine:
            for e in mine:
                e[0] = f
                if not f & 0x10:
                    e[1] = self.seqs[n][1]
            return
        sets = [x for x in self.defs if (x[0], x[1]) >= (i, 0)]
        if not sets or sets[0][0] != i:
            return
        for b in sets[0][2]:
            self.deformers.append([f, self.seqs[n][1], n, b - 1, ratio])
        self.deformers.sort(key=lambda e: e[3])  # stable, as the module's sort

    def phase(self, i, ph):
        n = self.first(i)
        if n is None:
            return
        ph = min(f32(ph), f32(1)) if ph > 0 else f32(0)
        _, S, E, _ = self.seqs[n]
        t = S + int(ph * f32(E - S))
        for e in self.deformers:
            if e[2] == n:
                e[1] = t

    def remove(self, i):
        n = self.first(i)
        self.deformers = [e for e in self.deformers if e[2] != n]

    def weight(self, i, w):
        n = self.first(i)
        if n is None:
            return
        w = min(f32(w), f32(1)) if w > 0 else f32(0)
        for e in self.deformers:
            if e[2] == n:
                e[4] = w


# Operations: 0 step d; 1 by index (index, flags); 2 by id (id, flags);
# 3 ModelPlaySequence (index, offset, blend, in, out, ratio); 4 action (id,
# ratio, flags); 5 phase (id, phase); 6 remove (id); 7 weight (id, weight).
SCRIPTS = {
    # Cross-fades: a switch, a second switch within 0.1 s (kept), a third
    # later (a new fade from the second's sequence), 0x10 on the playing
    # sequence, the same sequence without it (restart), 0x2 (no fade),
    # 0x1 (from the end), play once and hold.
    'switching': [(1, 1, 0), (0, 3000), (0, 3000), (1, 4, 0), (0, 4000), (0, 8000), (1, 5, 0), (0, 5000),
                  (1, 5, 0x10), (0, 2000), (1, 5, 0), (0, 25000), (0, 1000), (1, 0, 0x2), (0, 1000),
                  (1, 2, 0x1), (0, 30000), (1, 3, 0x4), (0, 9000), (0, 9000), (1, 4, 0x8), (0, 30000),
                  (1, 0, 0), (0, 10000), (1, 0, 0x10), (0, 5000)],
    # By id: the first of three rows, a fallback, a fallback to none, a
    # fallback whose target is missing too (one step only), an unknown id.
    'by id': [(2, 0x20, 0), (0, 25000), (2, 0x99, 0x2), (0, 25000), (2, 0x98, 0x2), (0, 1000), (2, 0x40, 0x2),
              (2, 0x97, 0x2), (2, 0x40, 0x2), (2, 0x12345, 0), (0, 7000)],
    # ModelPlaySequence: its envelope with ramps, a second call while it
    # runs, an offset past the end, its end; a switch during a weak blend
    # (a short fade out) and during a strong one (left alone).
    'blend': [(3, 4, 0.05, 0.5, 0.1, 0.2, 0.8), (0, 4000), (0, 6000), (3, 1, 0.0, 1.0, 0.0, 0.0, 1.0), (0, 20000),
              (0, 15000), (0, 5000), (0, 4000), (0, 1000), (0, 1000),
              (3, 5, 9.0, 0.3, 0.0, 0.3, 0.5), (0, 2000), (1, 1, 0), (0, 3000), (0, 3000),
              (0, 30000), (3, 2, 0.0, 0.4, 0.1, 0.1, 1.0), (0, 20000), (1, 3, 0), (0, 5000), (0, 30000),
              (0, 30000)],
    # Actions: sorted by bone over two sets, restart unless 0x10, phase,
    # weight, removal keeping the others' order, a play-once action ending,
    # an id without rows, one whose set has another sub-key, none.
    'actions': [(4, 0x20, 0.7, 0), (4, 0x40, 1.5, 0x4), (0, 3000), (4, 0x20, 0.2, 0x10), (0, 1000),
                (4, 0x20, 0.2, 0), (5, 0x20, 0.25), (5, 0x40, -1.0), (7, 0x20, 0.4), (0, 6000),
                (4, 0x30, -2.0, 0), (0, 2000), (6, 0x20), (0, 9000), (0, 2000), (4, 0x77, 1.0, 0), (6, 0x77),
                (4, 0x10, 1.0, 0), (5, 0x30, 2.0), (0, 1000), (6, 0x30), (0, 1000)],
}


# The worldgen figure's table and face deformer sets as its file carries
# them (the sets sorted by id and sub-key), and a script of actions on them:
# the face, bone 1 played once through the set of another sub-key, a phase,
# the play-once action ending, removal.
FIGURE_SEQS = [(q['id'], q['start'], q['end'], q.get('loop', 0)) for q in expanded.figure()['skel']['sequences']]
FIGURE_DEFS = sorted(expanded.FIGURE_DEFORMERS, key=lambda d: (d[0], d[1]))
FIGURE_SCRIPT = [(4, 0x20, 0.6, 0), (0, 3000), (4, 0x10, 1.0, 0x4), (0, 20000), (5, 0x20, 0.5), (7, 0x20, 0.3),
                 (0, 50000), (0, 40000), (4, 0x20, 0.9, 0x10), (0, 1000), (6, 0x20), (0, 1000)]


def replay(m, ops):
    rows = []
    for op in ops:
        kind, args = op[0], list(op[1:])
        if kind == 0:
            m.step(args[0])
        elif kind == 1:
            m.switch(args[0], args[1])
        elif kind == 2:
            m.switch(m.by_id(args[0]), args[1])
        elif kind == 3:
            m.play(*args)
        elif kind == 4:
            m.action(*args)
        elif kind == 5:
            m.phase(*args)
        elif kind == 6:
            m.remove(*args)
        elif kind == 7:
            m.weight(*args)
        a = ', '.join('%.9g' % x for x in args + [0] * (6 - len(args)))
        s = ', '.join('%du' % (x & MASK) for x in m.slots[0] + m.slots[1])
        de = ', '.join('{%du, %du, %du, %d, %.9g}' % (e[0], e[1] & MASK, e[2], e[3], e[4]) for e in m.deformers)
        rows.append('{%d, {%s}, {%s}, %d, %d, %d, %d, %.9g, %s, %.9g, {%s}}' % (
            kind, a, s, m.elapsed, m.duration, m.ramp_in, m.ramp_out, m.ratio,
            'true' if m.playing else 'false', m.w, de))
    return rows


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    lines = ['// Written by engine/model/testdata/gen_mdlseq.py: sequence switching states.']
    lines.append('struct SeqRow { uint32_t id; int32_t start, end, loop; };')
    lines.append('static const SeqRow kSeqs[] = {%s};' % ', '.join('{%d, %d, %d, %d}' % s for s in SEQS))
    lines.append('struct DefSet { uint32_t id, subKey; std::vector<uint32_t> bones; };')
    lines.append('static const DefSet kDeformerSets[] = {%s};' % ', '.join(
        '{%d, %d, {%s}}' % (i, k, ', '.join(map(str, b))) for i, k, b in DEFORMERS))
    lines.append('static const ModelSequenceFallback kFallbacks[] = {%s};' % ', '.join(
        '{%du, %du}' % f for f in FALLBACKS))
    lines.append('struct SeqEntry { uint32_t flags, time, sequence; int32_t bone; float ratio; };')
    lines.append('struct SeqOp { int op; double a[6]; uint32_t slots[6]; int32_t elapsed, duration, rampIn, '
                 'rampOut; float ratio; bool playing; float w; std::vector<SeqEntry> deformers; };')
    lines.append('struct SeqScript { const char* name; std::vector<SeqOp> ops; };')
    scripts = []
    for name, ops in SCRIPTS.items():
        scripts.append('{"%s", {%s}}' % (name, ',\n  '.join(replay(Model(), ops))))
    lines.append('static const SeqScript kScripts[] = {%s};' % ',\n'.join(scripts))
    lines.append('static const SeqScript kFigureScript = {"figure", {%s}};' % ',\n  '.join(
        replay(Model(FIGURE_SEQS, FIGURE_DEFS), FIGURE_SCRIPT)))
    # Billboard rows of a view direction (float64; e = -d, h the side
    # vector in the plane, q the direction back to the viewer).
    rows = []
    for d in [(0, 1, 0), (1, 0, 0), (0.6, -0.8, 0), (0.3, 0.4, -0.866), (-2, 1, 3)]:
        e = -np.asarray(d, float)
        h = np.array([e[1], -e[0]]) / np.hypot(e[0], e[1])
        q = e / np.linalg.norm(e)
        facing = [h[0], q[0], q[2] * h[1], 0, h[1], q[1], -h[0] * q[2], 0, 0, q[2], h[0] * q[1] - h[1] * q[0], 0]
        upright = [h[0], -h[1], 0, 0, h[1], h[0], 0, 0, 0, 0, 1, 0]
        rows.append('{{%s}, {%s}, {%s}}' % (', '.join('%.9g' % x for x in d), ', '.join('%.9g' % x for x in facing),
                                            ', '.join('%.9g' % x for x in upright)))
    lines.append('struct ViewRows { float d[3], facing[12], upright[12]; };')
    lines.append('static const ViewRows kViewRows[] = {%s};' % ',\n'.join(rows))
    with open(os.path.join(out_dir, 'mdlseq.inc'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
