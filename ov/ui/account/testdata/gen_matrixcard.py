#!/usr/bin/env python3
"""Writes matrixcard_cases.inc: the chi-square bounds the keypad shuffle test
uses (upper 0.1% quantiles), computed from the regularised incomplete gamma
function, and the card cells of every challenge index."""
import math


def chi2_cdf(x, k):
    # P(k/2, x/2) by its series.
    a, z = k / 2.0, x / 2.0
    term = total = 1.0 / a
    n = 1
    while term > total * 1e-16:
        term *= z / (a + n)
        total += term
        n += 1
    return math.exp(-z + a * math.log(z) - math.lgamma(a)) * total


def quantile(p, k):
    lo, hi = 0.0, 10.0 * k + 100
    for _ in range(200):
        mid = (lo + hi) / 2
        if chi2_cdf(mid, k) < p:
            lo = mid
        else:
            hi = mid
    return lo


with open("matrixcard_cases.inc", "w") as f:
    f.write("// Written by gen_matrixcard.py.\n")
    f.write("constexpr double kChi2Slots999 = %.4f;  // 81 degrees of freedom\n" % quantile(0.999, 81))
    f.write("constexpr double kChi2Orders999 = %.4f;  // 119 degrees of freedom\n" % quantile(0.999, 119))
    # Card cell c: row c // 9 + 1, column c % 9 + 1 of the 10 x 10 grid.
    f.write("constexpr uint32_t kGridCells[81] = {\n")
    cells = [(c // 9 + 1) * 10 + c % 9 + 1 for c in range(81)]
    for i in range(0, 81, 9):
        f.write("    " + ", ".join(str(v) for v in cells[i:i + 9]) + ",\n")
    f.write("};\n")
