#!/usr/bin/python3
"""Decodes the JPEG that the writer's test left and compares it with the
source texels (B, G, R, X bytes, rows top-down): same size, PSNR >= 30 dB.

    check_jpeg.py SHOT.jpg SHOT.raw WIDTH HEIGHT
"""
import math
import sys

from PIL import Image


def main():
    jpg, raw, w, h = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    data = open(jpg, "rb").read()
    if data[:2] != b"\xff\xd8" or data[-2:] != b"\xff\xd9":
        sys.exit("%s does not run from FFD8 to FFD9" % jpg)
    img = Image.open(jpg)
    if img.format != "JPEG" or img.size != (w, h):
        sys.exit("%s: %s %s, expected JPEG %dx%d" % (jpg, img.format, img.size, w, h))
    got = img.convert("RGB").tobytes()
    src = open(raw, "rb").read()
    if len(src) != w * h * 4:
        sys.exit("%s: %d bytes, expected %d" % (raw, len(src), w * h * 4))
    err = 0
    for i in range(w * h):
        b, g, r = src[4 * i], src[4 * i + 1], src[4 * i + 2]
        for a, e in zip(got[3 * i:3 * i + 3], (r, g, b)):
            err += (a - e) ** 2
    mse = err / (w * h * 3)
    psnr = 99.0 if mse == 0 else 10 * math.log10(255 * 255 / mse)
    print("%dx%d, %d bytes, PSNR %.1f dB" % (w, h, len(data), psnr))
    if psnr < 30:
        sys.exit("PSNR %.1f dB is below 30" % psnr)


main()
