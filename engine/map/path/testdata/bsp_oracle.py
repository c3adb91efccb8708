"""Cut lists of random segment soups, in exact rational arithmetic.

Each new segment is cut against every earlier stored segment (brute force,
no tree): at proper crossings (a new vertex, flag 1), at earlier segments'
end points on it (flag 0), and along collinear overlaps, whose covered
ranges drop the cuts strictly inside them; a segment wholly covered adds
nothing. The stored segment is the new one clipped to its first and last
cut. Writes bspcases.inc: the soups and the expected cut lists.
"""
import random
import sys
from fractions import Fraction as F


def order(p, q):
    # Start at the larger y; equal y, the larger x (q when equal too).
    if q[1] > p[1] or (q[1] == p[1] and q[0] >= p[0]):
        return q, p
    return p, q


def cut(stored, a, b):
    d = (b[0] - a[0], b[1] - a[1])
    work = [[F(0), 1], [F(1), 1]]
    ranges = []

    def flag0(t):
        for w in work:
            if w[0] == t:
                w[1] = 0

    for (na, nb) in stored:
        e = (nb[0] - na[0], nb[1] - na[1])
        k = d[0] * e[1] - d[1] * e[0]
        if k != 0:
            w = (na[0] - a[0], na[1] - a[1])
            u = (w[0] * e[1] - w[1] * e[0]) / k
            v = (w[0] * d[1] - w[1] * d[0]) / k
            vend = v == 0 or v == 1
            if u == 0 and vend:
                flag0(F(0))
            elif u == 1 and vend:
                flag0(F(1))
            if 0 < u < 1:
                if vend:
                    work.append([u, 0])
                elif 0 < v < 1:
                    work.append([u, 1])
        elif (na[0] - a[0]) * d[1] == (na[1] - a[1]) * d[0]:
            if a == na or a == nb:
                flag0(F(0))
            if b == na or b == nb:
                flag0(F(1))
            if abs(d[1]) >= abs(d[0]):
                t0, t1 = (na[1] - a[1]) / d[1], (nb[1] - a[1]) / d[1]
            else:
                t0, t1 = (na[0] - a[0]) / d[0], (nb[0] - a[0]) / d[0]
            t0, t1 = min(t0, t1), max(t0, t1)
            if 0 < t0 < 1:
                work.append([t0, 0])
            if t1 > 0:
                if t1 < 1:
                    work.append([t1, 0])
                if t0 < 1:
                    ranges.append((t0, t1))
    # Touching or overlapping ranges become one.
    ranges.sort()
    merged = []
    for r in ranges:
        if merged and r[0] <= merged[-1][1]:
            merged[-1] = (merged[-1][0], max(merged[-1][1], r[1]))
        else:
            merged.append(r)
    for r in merged:
        if r[1] < 0:
            continue
        if r[0] <= 0 and r[1] >= 1:
            return [], None
        break
    work.sort(key=lambda w: w[0])
    out = []
    for t, f in work:
        inside = False
        for r in merged:
            if r[1] > t:
                inside = t > r[0]
                break
        if inside:
            continue
        if out and out[-1][0] == t:
            out[-1][1] &= f
        else:
            out.append([t, f])
    if len(out) < 2:
        return [], None
    t0, t1 = out[0][0], out[-1][0]
    clip = ((a[0] + t0 * d[0], a[1] + t0 * d[1]), (a[0] + t1 * d[0], a[1] + t1 * d[1]))
    return out, clip


def main(outdir):
    rnd = random.Random(82)
    soups = []
    for i in range(1000):
        span = rnd.choice([2, 3, 5, 40])
        n = rnd.randint(2, 14)
        segs = []
        while len(segs) < n:
            p = (rnd.randint(-span, span), rnd.randint(-span, span))
            q = (rnd.randint(-span, span), rnd.randint(-span, span))
            if p == q:
                continue
            segs.append(order(p, q))
        stored = []
        expected = []
        for a, b in segs:
            a = (F(a[0]), F(a[1]))
            b = (F(b[0]), F(b[1]))
            cuts, clip = cut(stored, a, b)
            if clip:
                stored.append(clip)
            expected.append(cuts)
        soups.append((segs, expected))
    lines = ['// Written by engine/map/path/testdata/bsp_oracle.py.',
             'struct BspCaseSeg { double ax, ay, bx, by; uint32_t first, count; };',
             'struct BspCaseCut { double t; uint32_t flag; };']
    segrows, cutrows, souprows = [], [], []
    for segs, expected in soups:
        souprows.append('{%d, %d}' % (len(segrows), len(segs)))
        for (a, b), cuts in zip(segs, expected):
            segrows.append('{%d, %d, %d, %d, %d, %d}' % (a[0], a[1], b[0], b[1], len(cutrows), len(cuts)))
            for t, f in cuts:
                cutrows.append('{%r, %d}' % (float(t), f))
    lines.append('static const BspCaseSeg kBspSegs[] = {\n' + ',\n'.join(segrows) + '};')
    lines.append('static const BspCaseCut kBspCuts[] = {\n' + ',\n'.join(cutrows) + '};')
    lines.append('static const uint32_t kBspSoups[][2] = {\n' + ',\n'.join(souprows) + '};')
    with open(outdir + '/bspcases.inc', 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main(sys.argv[1])
