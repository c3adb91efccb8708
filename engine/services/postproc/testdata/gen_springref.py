"""Expected positions and velocities of the screen effects' critically damped
spring, stepped in float64 with numpy from its definition: omega = 2 / T,
x = omega dt, k = 1 / (1 + x + x^2 / 2 + x^3 / 6), d = position - target,
m = dt (velocity + omega d), position = target + k (d + m),
velocity = k (velocity - omega m). Beside each, the exact critically damped
motion target + (d0 + (v0 + omega d0) t) exp(-omega t) at the same time."""
import sys

import numpy as np

CASES = [  # name, T, dt, steps, position, velocity, target
    ('fade_in', 1.0, 1 / 60, 120, 0.0, 0.0, 1.0),
    ('slow_fade', 2.5, 0.05, 80, 0.0, 0.0, 1.0),
    ('fade_out', 0.3, 1 / 30, 40, 1.0, 0.0, 0.0),
    ('moving_start', 0.5, 0.02, 100, -2.0, 3.0, 0.75),
    ('long_steps', 0.2, 0.25, 12, 5.0, -1.0, -3.0),
]


def lit(x):
    """A C++ float literal."""
    s = '%.9g' % x
    if '.' not in s:
        s = s.replace('e', '.0e') if 'e' in s else s + '.0'
    return s + 'f'


def main(out):
    lines = ['// Written by gen_springref.py: do not edit.',
             'struct SpringCase { const char* name; float time, dt; int steps; float position, velocity, target;',
             '                    const float* expect; const float* exact; };']
    for name, T, dt, steps, x0, v0, target in CASES:
        omega = 2.0 / T
        x = omega * dt
        k = 1.0 / (1.0 + x + x * x / 2 + x ** 3 / 6)
        p, v = np.float64(x0), np.float64(v0)
        expect, exact = [], []
        d0 = x0 - target
        for i in range(1, steps + 1):
            d = p - target
            m = dt * (v + omega * d)
            p = target + k * (d + m)
            v = k * (v - omega * m)
            expect += [p, v]
            t = i * dt
            exact.append(target + (d0 + (v0 + omega * d0) * t) * np.exp(-omega * t))
        lines.append('const float kSpring_%s[] = {%s};' % (name, ', '.join(lit(e) for e in expect)))
        lines.append('const float kSpringExact_%s[] = {%s};' % (name, ', '.join(lit(e) for e in exact)))
    lines.append('const SpringCase kSpringCases[] = {')
    for name, T, dt, steps, x0, v0, target in CASES:
        lines.append('    {"%s", %s, %s, %d, %s, %s, %s, kSpring_%s, kSpringExact_%s},' %
                     (name, lit(T), lit(dt), steps, lit(x0), lit(v0), lit(target), name, name))
    lines.append('};')
    with open(out, 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main(sys.argv[1])
