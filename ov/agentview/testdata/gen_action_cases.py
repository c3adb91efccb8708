#!/usr/bin/env python3
"""Expected values of the character actions' tests (avcharaction_test.cpp):
the attack timing (ready pose or speed-up, the moments of the hit, the
release and the attack's start) and the damage numbers, worked out from the
rules in single precision."""
import numpy as np

f = np.float32


def F(x):
    if np.isinf(x):
        return "INFINITY"
    t = "%.9g" % float(x)
    return (t if "." in t or "e" in t else t + ".0") + "f"


def attack(duration, hit_event, marked, length):
    """(ready, start delay, time scale, hit trigger, release, reaction)"""
    duration, length = f(duration), f(length)
    hit_event = f(hit_event) if hit_event is not None and hit_event >= 0.001 else f(0.001)
    hit = duration * (f(0.4) if marked else f(0.5))
    event_c = hit + duration * f(0.3) if marked else f(np.inf)
    if hit <= hit_event + f(0.05):
        s = hit / hit_event
        scale = length / (length * s)
        return (False, f(0), scale, hit - f(0.05), hit, event_c * s)
    wait = hit - hit_event
    return (True, wait, f(1), hit - f(0.05), hit, event_c + wait)


ATTACKS = [(2.0, 0.5, False, 1.5), (0.8, 0.6, False, 1.5), (1.0, 0.0, False, 1.5), (1.0, None, False, 1.5),
           (1.25, 0.3, True, 1.0), (0.5, 0.4, True, 1.2)]
print("// duration, hit event (-1: none), marked, length -> ready, start, time scale, hit, release, reaction")
for d, e, m, l in ATTACKS:
    r = attack(d, e, m, l)
    ev = -1 if e is None else e
    print("      {%s, %s, %s, %s, %s, %s, %s, %s, %s, %s}," % (
        F(d), F(ev), "true" if m else "false", F(l), "true" if r[0] else "false",
        F(r[1]), F(r[2]), F(r[3]), F(r[4]), F(r[5])))

print("// amount, maximum -> points (halves to even)")
for amount, maximum in [(-0.3, 500), (-0.001, 500), (-0.003, 500), (-0.005, 500), (-1.0, 480), (0.25, 480)]:
    p = f(amount) * f(maximum)
    print("      {%s, %d, %d}," % (F(f(amount)), maximum, int(np.rint(p))))
