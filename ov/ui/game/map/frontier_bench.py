#!/usr/bin/python3
"""World 2's frontier: frontier_bench (the release tree's) evaluating and
tracing the field, beside numpy evaluating the same field over the same
raster (exact square roots) and scikit-image's find_contours tracing its
zero curve. Prints the times and the ratio (goal: at most 1x).

Build first: tools/build release -j3 frontier_bench. Run from the
repository with Debian's Python, numpy and scikit-image (python3-skimage):
/usr/bin/python3 ov/ui/game/map/frontier_bench.py
"""
import os
import subprocess
import sys
import time

import numpy as np
from skimage import measure

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))))
BENCH = os.path.join(ROOT, 'build', 'release', 'ov', 'ui', 'game', 'map', 'frontier_bench')
K, START, END, CELL = 1 / 20, 500.0, 1000.0, 25.0


def field(points, xs, ys):
    """The kind-0 value at the raster's samples (rows by y)."""
    m = 1 / (START * K + 1)
    slope = m / (END - START)
    gx, gy = np.meshgrid(xs, ys)
    sums = [np.zeros_like(gx), np.zeros_like(gx)]
    for side, px, py in points:
        d = np.hypot(gx - px, gy - py)
        e = np.where(d < START, 1 / (d * K + 1), np.maximum(END * slope - d * slope, 0))
        e = np.where(d < END, e, 0)
        sums[0 if side == 0 else 1] += e
    return sums[0] / (sums[0] + 1) - sums[1] / (sums[1] + 1)


def best(fn, seconds=0.3):
    runs, start = 0, time.perf_counter()
    while True:
        fn()
        runs += 1
        elapsed = time.perf_counter() - start
        if elapsed >= seconds:
            return elapsed / runs


def main():
    if not os.path.exists(BENCH):
        sys.exit('build first: tools/build release -j3 frontier_bench')
    out = subprocess.run([BENCH], capture_output=True, text=True, check=True).stdout.splitlines()
    points, times = [], {}
    for line in out:
        f = line.split()
        if f[0] == 'point':
            points.append((int(f[1]), float(f[2]), float(f[3])))
        elif f[0] == 'raster':
            x0, y0, nx, ny = float(f[1]), float(f[2]), int(f[3]), int(f[4])
        elif f[0] in ('evaluate', 'trace'):
            times[f[0]] = float(f[1])
    xs = x0 + CELL * np.arange(1, nx + 1)
    ys = y0 + CELL * np.arange(1, ny + 1)
    values = field(points, xs, ys)
    numpy_time = best(lambda: field(points, xs, ys))
    skimage_time = best(lambda: measure.find_contours(values, 0.0))
    ours = times['trace']  # the tracing evaluates the field as it goes
    theirs = numpy_time + skimage_time
    print('%d points, raster %d x %d' % (len(points), nx, ny))
    print('%-28s %9.3f ms   numpy %9.3f ms' % ('field evaluated', times['evaluate'] * 1e3, numpy_time * 1e3))
    print('%-28s %9.3f ms   scikit-image %9.3f ms' % ('traced (with its evaluation)', times['trace'] * 1e3,
                                                     skimage_time * 1e3))
    print('%-28s %9.3f ms   numpy + scikit-image %9.3f ms   ratio %.2fx' % ('evaluated and traced', ours * 1e3,
                                                                          theirs * 1e3, ours / theirs))


if __name__ == '__main__':
    main()
