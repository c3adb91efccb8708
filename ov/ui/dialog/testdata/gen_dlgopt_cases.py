#!/usr/bin/env python3
"""Expected values of the option pages' conversions, written as C++ tables.

Gamma is 16.16 fixed point (0 means 1.0); the slider spans gamma 0.5 to 3.5
in 1000 steps. Applying rounds to the nearest fixed-point value; reading
floors after adding 0.005 and clamps to 0..1000. Computed with exact
fractions. Also counts how many positions the floor-both-ways rule loses,
and which volumes a float32 round trip truncates below themselves.

    python3 gen_dlgopt_cases.py > dlgopt_cases.inc
"""
from fractions import Fraction
import math
import struct


def apply_gamma(slider):
    g = (Fraction(slider, 1000) * 3 + Fraction(1, 2)) * 65536
    return math.floor(g + Fraction(1, 2))


def read_gamma(gamma):
    g = Fraction(gamma, 65536) if gamma else Fraction(1)
    position = math.floor((g - Fraction(1, 2)) / 3 * 1000 + Fraction(5, 1000))
    return min(max(position, 0), 1000)


def floor_both_ways_loses(slider):
    g = math.floor((Fraction(slider, 1000) * 3 + Fraction(1, 2)) * 65536)
    back = math.floor((Fraction(g, 65536) - Fraction(1, 2)) / 3 * 1000)
    return back != slider


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def main():
    out = []
    out.append('// Written by gen_dlgopt_cases.py; do not edit.')
    out.append('struct GammaCase {')
    out.append('  uint32_t slider, gamma;')
    out.append('};')
    sliders = [0, 1, 2, 165, 166, 167, 333, 500, 666, 998, 999, 1000]
    out.append('const GammaCase kGammaApply[] = {')
    for s in sliders:
        out.append('    {%d, %d},' % (s, apply_gamma(s)))
    out.append('};')
    gammas = [0, 0x4000, 0x7FFF, 0x8000, 0x8001, 65404, 65405, 65536, 0x20000, 0x38000, 0x38001, 0x40000, 0xFFFFFFFF]
    out.append('const GammaCase kGammaRead[] = {')
    for g in gammas:
        out.append('    {%d, %du},' % (read_gamma(g), g))
    out.append('};')
    losses = sum(1 for s in range(1001) if floor_both_ways_loses(s))
    out.append('// Positions that flooring on apply and read would lose: %d of 1001.' % losses)
    out.append('const uint32_t kGammaFloorLosses = %d;' % losses)
    truncated = [v for v in range(101) if int(f32(f32(v / 100) * 100)) != v]
    out.append('// Volumes a float32 round trip truncates below themselves.')
    out.append('const uint32_t kVolumesTruncated[] = {%s};' % ', '.join(str(v) for v in truncated))
    # The quality slider from terrain 0..4, post-processing, reflections and
    # shadows: terrain 0 and 1 read 0, 2 reads 1, 3 and above 2; post-processing
    # raises to 2; reflections 3 with shadows 4 give 3.
    out.append('struct QualityCase {')
    out.append('  uint32_t terrain;')
    out.append('  bool     postProcess;')
    out.append('  uint32_t reflections, shadows, level;')
    out.append('};')
    out.append('const QualityCase kQuality[] = {')
    for terrain in range(5):
        for post in (False, True):
            for refl, shadows in ((0, 0), (3, 3), (2, 4), (3, 4)):
                level = 0 if terrain <= 1 else 1 if terrain == 2 else 2
                if post:
                    level = max(level, 2)
                if refl == 3 and shadows == 4:
                    level = 3
                out.append('    {%d, %s, %d, %d, %d},' % (terrain, 'true' if post else 'false', refl, shadows, level))
    out.append('};')
    print('\n'.join(out))


if __name__ == '__main__':
    main()
