#!/usr/bin/env python3
"""Expected values of the agent effects' tests, worked out from the rules in
single precision (numpy): the whoosh's length and place, and the hit-rate
window (which hits of a steady fight may bring the crowd's cheer).
Run it and compare with the constants in avsound_test.cpp."""
import numpy as np

f = np.float32


def whoosh(flight, frm, to):
    ms = max(f(100), (f(flight) - f(0.22)) * f(1000))
    at = [f(a) + f(0.9) * (f(b) - f(a)) for a, b in zip(frm, to)]
    return int(ms), at


def window(times, slot=f(1.5), slots=4):
    """For hits at the clock times, the window's total after each hit."""
    start, head, counts, total, out = f(0), 0, [0] * slots, 0, []
    for now in times:
        now = f(now)
        if now - start >= slot * 8 or now < start:
            start, head, counts, total = now, 0, [0] * slots, 0
        k = int(np.floor((now - start) / slot))
        if k >= slots:
            for _ in range(k - (slots - 1)):
                total -= counts[head]
                counts[head] = 0
                start = f(start + slot)
                head = (head + 1) % slots
            k = slots - 1
        counts[(head + k) % slots] += 1
        total += 1
        out.append(total)
    return out


if __name__ == "__main__":
    for flight in (0.25, 1.0):
        print("whoosh", flight, whoosh(flight, (0, 0, 0), (100, 200, -50)))
    # A hit every 0.35 s from 0.1 s (the window cleared at 0): 16 hits
    # within 6 s; the crowd may cheer once the total passes 15.
    steady = window([0.1 + 0.35 * i for i in range(20)])
    print("steady totals", steady)
    print("first hit with a cheer", next(i + 1 for i, t in enumerate(steady) if t > 15))
    # A hit every 0.5 s: 12 within the 6 s window, never more.
    # The clock set back to 0 after 30 hits (the window's start moved on):
    # the window starts again.
    busy = window([0.1 + 0.35 * i for i in range(30)] + [0.05])
    print("before and after a reset", busy[-2], busy[-1])
    print("slow max", max(window([0.5 * (i + 1) for i in range(40)])))
