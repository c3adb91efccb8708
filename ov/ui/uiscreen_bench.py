#!/usr/bin/python3
"""Prints a 1024 x 768 screenshot's costs side by side: uiscreen_bench.exe
under Wine (read-back, JPEG through GDI+, BMP), uiscreen_bench of the release
tree (libjpeg-turbo and the BMP writer on the host) and Pillow's JPEG encoder
(libjpeg-turbo) on the same picture.

Build first: tools/build win64 -j3 uiscreen_bench; tools/build release -j3
uiscreen_bench. Run from the repository with Debian's Python and Pillow:
/usr/bin/python3 ov/ui/uiscreen_bench.py
(under xvfb-run -a when there is no display).
"""

import io
import os
import re
import subprocess
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
W, H = 1024, 768


def rows(command):
    """{row name: (ms, bytes or None)} of a bench's output."""
    try:
        out = subprocess.run(command, cwd=ROOT, capture_output=True, text=True, timeout=600).stdout
    except (OSError, subprocess.TimeoutExpired):
        return {}
    found = {}
    for line in out.splitlines():
        m = re.match(r'\s+(.*?)\s{2,}([\d.]+) ms(?:\s+(\d+) bytes)?', line)
        if m:
            found[m.group(1)] = (float(m.group(2)), m.group(3))
    return found


def pillow_ms():
    try:
        from PIL import Image
    except ImportError:
        return None
    rgb = bytearray(W * H * 3)
    for y in range(H):
        for x in range(W):
            i = (y * W + x) * 3
            rgb[i] = x * 255 // W
            rgb[i + 1] = y * 255 // H
            rgb[i + 2] = (x ^ y) & 0xFF
    image = Image.frombytes('RGB', (W, H), bytes(rgb))
    best = None
    for _ in range(20):
        start = time.perf_counter()
        image.save(io.BytesIO(), 'JPEG', quality=95)
        ms = (time.perf_counter() - start) * 1000
        best = ms if best is None else min(best, ms)
    return best


def main():
    ours = rows([os.path.join(ROOT, 'tools/wine-run'), 'build/win64/ov/ui/uiscreen_bench.exe'])
    host = rows([os.path.join(ROOT, 'build/release/ov/ui/uiscreen_bench')])
    pil = pillow_ms()

    def get(table, prefix):
        for name, value in table.items():
            if name.startswith(prefix):
                return '%8.2f ms' % value[0]
        return '%11s' % 'n/a'

    print('screenshot %u x %u            ours (Wine)   reference' % (W, H))
    print('read-back, clear and present  %s' % get(ours, 'read-back'))
    print('JPEG quality 95               %s   %s libjpeg-turbo   %s Pillow' %
          (get(ours, 'JPEG'), get(host, 'JPEG'), '%8.2f ms' % pil if pil is not None else 'n/a'))
    print('BMP (RGB 888 and writer)      %s   %s the same code on the host' % (get(ours, 'BMP'), get(host, 'BMP')))


if __name__ == '__main__':
    main()
