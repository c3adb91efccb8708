#!/usr/bin/python3
"""Expected colours of the generated-shader drawing tests (dxshader_test.cpp).

The quad's world matrix sends every vertex to one world point P with one
world normal, so each draw is one flat colour; numpy evaluates the lighting
and the texture-coordinate vectors from their formulas:
  directional: c = N.(-dir); half-Lambert (0.5 c + 0.5)^2; facing c * (E.N)
  point: Q * (N.L) * (E.N) * P.w / d while d < range
  output: (ambient + sum) * 0.5, alpha 1
and a vector v written to a colour output as 0.5 v + 0.5.

    python3 gen_lit_quad.py > lit_quad.inc
"""
import numpy as np


def unit(v):
    v = np.asarray(v, dtype=np.float64)
    return v / np.linalg.norm(v)


POINT = np.array([0.4, -0.3, 1.2])
NORMAL = np.array([0.2, 0.3, -0.9])
CAMERA = np.array([0.5, 0.8, -3.0])
AMBIENT = np.array([0.15, 0.1, 0.05, 1.0])
DIR_DIR = np.array([0.3, -0.2, 0.9])     # the direction the light shines
DIR_DIFFUSE = np.array([0.8, 0.6, 0.4, 1.0])
PT_POS = np.array([1.0, 0.5, -1.5, 2.5])  # w: reciprocal attenuation
PT_DIFFUSE = np.array([0.9, 0.7, 0.5, 6.0])  # w: range
DIR_DIR1 = np.array([-0.5, -0.6, 0.4])
DIR_DIFFUSE1 = np.array([0.3, 0.5, 0.7, 1.0])
DUAL_AMBIENT = np.array([0.2, -0.6, 0.1, 1.0])  # green goes below zero
TEX_TRANS = np.array([[0.5, 0.2, 0.0, 0.1],
                      [-0.3, 0.4, 0.6, -0.2],
                      [0.1, -0.7, 0.3, 0.25]])  # rows
VIEW = np.array([[0.8, 0.0, -0.6, 0.1],
                 [0.0, 1.0, 0.0, -0.2],
                 [0.6, 0.0, 0.8, 3.0]])   # rows


def flt(v):
    s = '%.9g' % v
    return s + ('f' if '.' in s or 'e' in s else '.0f')


def byte(x):
    return int(np.clip(np.floor(x * 255.0 + 0.5), 0, 255))


def argb(rgb, alpha=1.0):
    return byte(alpha) << 24 | byte(rgb[0]) << 16 | byte(rgb[1]) << 8 | byte(rgb[2])


def lit(range_):
    n = unit(NORMAL)
    e = unit(CAMERA - POINT)
    facing = e @ n
    colour = AMBIENT[:3].copy()
    c = n @ -DIR_DIR
    c = (0.5 * c + 0.5) ** 2
    colour += c * facing * DIR_DIFFUSE[:3]
    g = PT_POS[:3] - POINT
    d = np.linalg.norm(g)
    e_pt = (n @ (g / d)) * facing / d * PT_POS[3]
    if d < range_:
        colour += e_pt * PT_DIFFUSE[:3]
    return colour * 0.5


def dual():
    """oD0 = light 0 plus the negative part of oD1 = ambient + light 1."""
    n = unit(NORMAL)
    lit0 = max(0.0, n @ -DIR_DIR) * DIR_DIFFUSE[:3]
    d = DUAL_AMBIENT[:3] + max(0.0, n @ -DIR_DIR1) * DIR_DIFFUSE1[:3]
    return lit0 + np.minimum(d, 0), d


def coords():
    """Texture coordinates drawn by a pixel shader as red and green."""
    e = unit(CAMERA - POINT)
    uv = np.array([0.5 * e[0] + 0.5, 0.5 - 0.5 * e[1]])
    t = TEX_TRANS @ np.array([uv[0], uv[1], 1.0, 1.0])
    return [('mapped world eye', 0x438, uv), ('mapped world eye by transform 0', 0x8438, t[:2])]


def vectors():
    n = unit(NORMAL)
    e = unit(CAMERA - POINT)
    h = unit(e - DIR_DIR)
    hv = unit(VIEW[:, :3] @ h)
    refl = 2 * (e @ n) * n - e
    return [('world eye', 0x38, e), ('world normal', 0x3B, n), ('world half-angle', 0x39, h),
            ('view half-angle', 0x29, hv), ('reflected world eye', 0x2038, refl),
            ('world light', 0x3A, -DIR_DIR),
            ('world normal by transform 0', 0x3B | 0x10000 | 0x100, TEX_TRANS @ np.append(n, 1.0))]


def main():
    print('// Written by gen_lit_quad.py: do not edit.')
    for name, value in (('kPoint', POINT), ('kNormal', NORMAL), ('kCamera', CAMERA)):
        print('const float %s[3] = {%s};' % (name, ', '.join(flt(v) for v in value)))
    for name, value in (('kAmbient', AMBIENT), ('kDirDir', np.append(DIR_DIR, 0)), ('kDirDiffuse', DIR_DIFFUSE),
                        ('kPtPos', PT_POS), ('kPtDiffuse', PT_DIFFUSE), ('kDirDir1', np.append(DIR_DIR1, 0)),
                        ('kDirDiffuse1', DIR_DIFFUSE1), ('kDualAmbient', DUAL_AMBIENT)):
        print('const float %s[4] = {%s};' % (name, ', '.join(flt(v) for v in value)))
    print('const float kView[12] = {%s};' % ', '.join(flt(v) for v in VIEW.flatten()))
    print('const float kTexTrans[12] = {%s};' % ', '.join(flt(v) for v in TEX_TRANS.flatten()))
    d0, d1 = dual()
    print('const struct { const char* name; uint32_t descriptor, colour; } kCoords[] = {')
    for name, desc, uv in coords():
        print('  {"%s", 0x%X, 0x%06X},' % (name, desc, argb([uv[0], uv[1], 0.0]) & 0xFFFF00))
    print('};')
    print('const uint32_t kDualD0 = 0x%06X, kDualD1 = 0x%06X;' % (argb(d0) & 0xFFFFFF, argb(d1) & 0xFFFFFF))
    # In range, and with a range short of the light's distance (about 2.9).
    print('const uint32_t kLitInRange = 0x%06X;' % (argb(lit(PT_DIFFUSE[3])) & 0xFFFFFF))
    print('const float kShortRange = 2.0f;')
    print('const uint32_t kLitOutOfRange = 0x%06X;' % (argb(lit(2.0)) & 0xFFFFFF))
    print('const struct { const char* name; uint32_t descriptor, colour; } kVectors[] = {')
    for name, desc, v in vectors():
        c = 0.5 * np.asarray(v) + 0.5
        print('  {"%s", 0x%X, 0x%06X},' % (name, desc, argb(c) & 0xFFFFFF))
    print('};')


if __name__ == '__main__':
    main()
