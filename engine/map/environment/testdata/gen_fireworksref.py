"""The fireworks' particles from scripted random numbers, worked in numpy
from the display's description: three updates (0.03 s, 1.0 s, 0.1 s) after a
start with colour choice 0, the launch timers scripted long enough that
nothing is launched after the first update. Writes fireworksref.inc: the
scripted uniforms (the context generator's) and C-library numbers, how many
of each the updates take, and every particle of rows 0 to 2 afterwards
(position, velocity, start and end size, fade-in, hold, colour).

Run: python3 gen_fireworksref.py OUTDIR"""
import os
import sys

import numpy as np

RADIUS = 14036.0
RISE = 1.0
TRAIL_EVERY = RISE / 40
INTERVALS = [(5.0, 1.0), (3.0, 0.25), (3.0, 0.5)]
COLOURS_A = [0xFF10F7FF, 0xFF0096E9, 0xFF00D3FF, 0xFFEE4500, 0xFFC82900, 0xFFF79E00]
UPDATES = [0.03, 1.0, 0.1]


def script():
    rng = np.random.RandomState(145)
    # Per kind: the interval's uniform 0 (the first bound), the timer's 0.9
    # of it (4.5, 2.7, 2.7 s: no second launch); the shells' launch
    # positions, the flash's position, then the ring's s, fade-in and hold.
    launch = lambda: list(rng.uniform(0, 1, 2))
    u = [0.0, 0.9] + [0.0, 0.9] + launch() + [0.0, 0.9] + launch() + launch() + list(rng.uniform(0, 1, 3))
    r = list(rng.randint(0, 32768, 1200))
    # A few directions shorter than 0.1 and one close to the ring's axis.
    r[6:9] = [16383, 16384, 16383]
    return u, r


def F(x):
    """A float literal."""
    return '%.9ef' % x


class Source:
    def __init__(self, values):
        self.values, self.used = values, 0

    def __call__(self):
        v = self.values[self.used]
        self.used += 1
        return v


def launch_position(uni):
    a = -np.pi + uni() * np.pi
    b = np.pi / 16 + uni() * (2 * np.pi / 5 - np.pi / 16)
    return np.array([np.cos(a) * RADIUS, np.sin(a) * RADIUS, -np.sin(b) * RADIUS])


def normalise(v):
    n = np.sqrt(v @ v)
    return v / n if n > 0 else np.array([0.0, 0.0, -1.0])


def direction(crand):
    d = np.array([crand() * 2.0 / 32767 - 1 for _ in range(3)])
    return np.array([0.0, 0.0, -1.0]) if d @ d < 0.01 else d


def particle(p, v, life, s0, s1, colour, fade_in, hold):
    return dict(p=np.array(p, float), v=np.array(v, float), age=0.0, life=life, s0=s0, s1=s1, colour=colour,
                fade_in=fade_in, hold=hold)


def simulate(u, r):
    uni, crand = Source(u), Source(r)
    rows = [[], [], [], []]
    timers = [0.0, 0.0, 0.0]
    objects = []
    for t in UPDATES:
        for k in range(3):
            timers[k] -= t
            if timers[k] > 0:
                continue
            first, second = INTERVALS[k]
            interval = first + (second - first) * uni()
            timers[k] = uni() * interval
            o = dict(kind=k, age=0.0, trail=0.0)
            if k:
                o['burst'] = launch_position(uni)
                o['start'] = np.array([o['burst'][0], o['burst'][1], 0.0])
            objects.append(o)
        for row in rows:
            i = len(row)
            while i > 0:
                i -= 1
                e = row[i]
                e['age'] += t
                if e['age'] > e['life']:
                    row[i] = row[-1]
                    row.pop()
                    continue
                e['p'] = e['p'] + t * e['v']  # no acceleration
        alive = []
        for o in objects:
            if o['kind'] == 0:
                rows[0].append(particle(launch_position(uni), (0, 0, 0), 0.6, 250, 5000, 0xFFFFFFFF, 0.1, 0))
                continue
            o['age'] += t
            p = o['start'] + (o['burst'] - o['start']) * min(o['age'] / RISE, 1.0)
            o['trail'] += t
            if o['trail'] > TRAIL_EVERY:
                o['trail'] = 0.0
                rows[2].append(particle(p, (0, 0, 0), 2.0, 100, 2000, 0x30FFFFFF, 0.1, 0.4))
            if o['age'] > RISE:
                at = o['burst']
                if o['kind'] == 1:
                    s = uni()
                    speed = 1200 + s * 1300
                    axis = normalise(direction(crand))
                    fade_in = 0.05 + uni() * 0.1
                    hold = uni() * 0.6
                    rows[0].append(particle(at, (0, 0, 0), 0.6, 250, 4000 + s * 3500, 0xFFFFFFFF, fade_in, hold))
                    c = COLOURS_A[crand() % 6]
                    for i in range(60):
                        d = normalise(direction(crand))
                        if axis @ d >= 0.95:
                            d = normalise(direction(crand))
                        v = normalise(d - axis * (axis @ d)) * speed
                        last = i == 59
                        rows[0].append(particle(at, (0, 0, 0) if last else v, 2.0, 0 if last else 100,
                                                0 if last else 500, c, 0.1, 0.3))
                else:
                    c = COLOURS_A[crand() % 6]
                    for i in range(100):
                        last = i == 99
                        v = (0, 0, 0) if last else normalise(direction(crand)) * 2000
                        rows[1].append(particle(at, v, 2.0, 0 if last else 100, 0 if last else 1000, c, 0.1, 0.3))
            if o['age'] < RISE:
                alive.append(o)
        objects = alive
    return rows[:3], uni.used, crand.used


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    u, r = script()
    rows, used_u, used_r = simulate(u, r)
    lines = ['// Written by gen_fireworksref.py: scripted random numbers and the particles they give.']
    lines.append('static const float kFwUniforms[] = {%s};' % ', '.join(F(x) for x in u))
    lines.append('static const int kFwCRands[] = {%s};' % ', '.join(str(int(x)) for x in r))
    lines.append('static const unsigned kFwUniformsUsed = %d, kFwCRandsUsed = %d;' % (used_u, used_r))
    lines.append('static const float kFwUpdates[] = {%s};' % ', '.join(F(t) for t in UPDATES))
    lines.append('struct FwParticle { float p[3], v[3], startSize, endSize, fadeIn, hold; uint32_t colour; };')
    for i, row in enumerate(rows):
        lines.append('static const FwParticle kFwRow%d[] = {' % i)
        for e in row:
            lines.append('    {{%s}, {%s}, %s, %s, %s, %s, 0x%08Xu},' % (
                ', '.join(F(x) for x in e['p']), ', '.join(F(x) for x in e['v']), F(e['s0']), F(e['s1']),
                F(e['fade_in']), F(e['hold']), e['colour']))
        lines.append('};')
    with open(os.path.join(out, 'fireworksref.inc'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
