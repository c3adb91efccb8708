#!/usr/bin/python3
"""Expected cloud alpha pixels, with numpy.

A terrain height grid of w x d samples (smooth hills; the altitude is the
negated height) and, for a layer at altitude h with terrain fade factor f,
the alpha image the cloud layers make from it: W x D pixels, W the power of
two at or above half of w (D likewise); pixel (c, r) reads sample
(floor(c w / W), floor(r d / D)); alpha 1 at or below h - 2 h f, falling
linearly to 0 at h, as a byte truncated. With each pixel a DXT5 tolerance:
its 4 x 4 block's alpha range over 14 (the coarsest step of the eight-alpha
block) plus 2 (rounded interpolation and endpoints).

    /usr/bin/python3 testdata/gen_cloudalpha.py OUTDIR   (writes cloudalpha.inc)
"""
import os
import sys

import numpy as np

W_SAMPLES, D_SAMPLES = 40, 24
ALTITUDE, FADE = 1000.0, 0.25


def heights():
    y, x = np.mgrid[0:D_SAMPLES, 0:W_SAMPLES].astype(np.float64)
    alt = 750 + 700 * np.sin(x / 6.0) * np.cos(y / 5.0)
    return (-alt).astype(np.float32)


def pow2_half(n):
    half = (n + 1) // 2
    p = 1
    while p < half:
        p *= 2
    return p


def alpha(h):
    W, D = pow2_half(W_SAMPLES), pow2_half(D_SAMPLES)
    c = np.arange(W)
    r = np.arange(D)
    xs = (c * W_SAMPLES) // W
    ys = (r * D_SAMPLES) // D
    g = -h[np.ix_(ys, xs)].astype(np.float32)
    span = np.float32(2 * ALTITUDE * FADE)
    low = np.float32(ALTITUDE) - span
    a = np.where(g <= low, np.float32(1), np.float32(1) - (g - low) / span)
    a = np.maximum(a, 0)
    return W, D, (a * np.float32(255)).astype(np.int64)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    h = heights()
    W, D, a = alpha(h)
    tol = np.zeros_like(a, dtype=np.float64)
    for by in range(0, D, 4):
        for bx in range(0, W, 4):
            b = a[by:by + 4, bx:bx + 4]
            tol[by:by + 4, bx:bx + 4] = (b.max() - b.min()) / 14.0 + 2
    lines = ["// Written by gen_cloudalpha.py; do not edit.",
             "constexpr uint32_t kCloudW = %d, kCloudD = %d, kCloudWidth = %d, kCloudHeight = %d;"
             % (W_SAMPLES, D_SAMPLES, W, D),
             "constexpr float kCloudAltitude = %r, kCloudFade = %r;" % (ALTITUDE, FADE),
             "const float kCloudHeights[] = {%s};" % ", ".join("%.9ef" % v for v in h.ravel()),
             "const uint8_t kCloudAlpha[] = {%s};" % ", ".join(str(v) for v in a.ravel()),
             "const float kCloudAlphaTolerance[] = {%s};" % ", ".join("%.4ef" % v for v in tol.ravel()), ""]
    with open(os.path.join(out, "cloudalpha.inc"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
