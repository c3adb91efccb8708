#!/usr/bin/env python3
"""Expected values of the agent shadows' tests (avshadow_test.cpp), worked
out from the shadow rules in single precision (numpy.float32), as the
client computes them. Prints the C++ tables that the test holds."""
import numpy as np

f = np.float32


def darkness(ambient, intensity, bias):
    lum = f(0.212671) * f(ambient[0]) + f(0.71516) * f(ambient[1]) + f(0.072169) * f(ambient[2])
    return min(f(1) - lum * f(intensity) / f(255) + f(bias), f(0.75))


def channel(v, dark, c):
    x = f(v) * (f(255) - dark * f(c))
    return int(np.floor(np.float64(x) + 0.5))  # rounded half away from zero (x >= 0)


def visibility(distance, far):
    if distance <= 1000:
        return f(1)
    return max(f(0), min(f(1), (f(far) - f(distance)) / (f(far) - f(1000))))


# The map's default light until its environment lands: white colour and
# ambient, intensity 0.5, bias 0.
DARK = darkness((255, 255, 255), 0.5, 0.0)

print("// {distance, wide, grey}: the overlay's grey (red = green = blue)")
for wide in (False, True):
    far = 2500 if wide else 1500
    for d in (0, 1000, 1250, 1400, 1500, 1600, 1750, 2000, 2500):
        v = visibility(d, far)
        print("{%g, %s, %d}," % (d, "true" if wide else "false", channel(v, DARK, 255)))

# Blob sizes: min(scale x radius x 0.75, 150).
print("// {radius, scale, size}")
for r, s in ((200, 1), (40, 1), (40, 1.5), (100, 2), (10, 0.5)):
    size = min(f(s) * f(r) * f(0.75), f(150))
    print("{%g, %g, %.6g}," % (r, s, size))

# The swap at quality 2: fade out at 4 per second, swapped at the end of the
# update after it reached 0, faded in at 4 per second; steps of 0.1 s.
print("// fade after each 0.1-s frame: out, then (after the swap) in")
fade, rate, out = f(1), f(4), []
while rate != 0:
    fade = min(f(1), max(f(0), fade - rate * f(0.1)))
    if fade in (0, 1):
        rate = f(0)
    out.append(float(fade))
print("out", ["%.6g" % x for x in out])
fade, rate, back = f(0), f(-4), []
while rate != 0:
    fade = min(f(1), max(f(0), fade - rate * f(0.1)))
    if fade in (0, 1):
        rate = f(0)
    back.append(float(fade))
print("in", ["%.6g" % x for x in back])
# A grey at fade 0.6 (camera near): the fade limits v.
print("grey at 0.6:", channel(f(0.6), DARK, 255), "at 0.2:", channel(f(0.2), DARK, 255))

# A fade-out over 5 s (the end of a death), steps of 2, 2, 1, 1 and 10 s:
# v is the fade value while it runs and stays 0 once it has ended.
print("// {seconds, grey}")
fade, rate = f(1), f(1) / f(5)
for step in (2, 2, 1, 1, 10):
    if rate != 0:
        fade = min(f(1), max(f(0), fade - rate * f(step)))
        if fade in (0, 1):
            rate = f(0)
    print("{%g, %d}," % (step, channel(min(f(1), fade), DARK, 255)))
