#!/usr/bin/env python3
"""Expected values of the loading screen's rules and of the countdowns.

Writes loading_cases.inc beside this script (standard library only):
  python3 gen_loading_cases.py
"""
import math
import os
import struct

LIMIT = 0x1FFFFF


def f32(x):
    """The value as the program's float holds it."""
    return struct.unpack('<f', struct.pack('<f', x))[0]


def whole_seconds(v):
    if v != v:
        return 0
    return math.floor(min(max(v, -LIMIT), LIMIT))


def countdown_text(v):
    s = abs(whole_seconds(v))
    return '%02d' % (s // 60), '%02d' % (s % 60)


# Countdown values: the floor of -3.5 is -4; values beyond the floor's range
# count as its end; NaN as 0.
COUNTDOWN_VALUES = [-3.5, 125.0, 0.0, -0.25, 59.9, -3.0, 3600.0, -60.5, 1e9, -1e9, float(LIMIT) + 8, float('nan')]

# Steps from the dialog's -3: (seconds added, whole seconds after, changed).
STEP_RUNS = {
    'Frames': [0.4, 0.4, 0.3, 0.5, 0.9, 0.6, 0.5],
    'LongFrame': [3.7],
    'Overflow': [1e30, -1e30],
}


def run_steps(steps):
    v = f32(-3.0)
    out = []
    for s in steps:
        before = whole_seconds(v)
        v = f32(v + f32(s))
        after = whole_seconds(v)
        out.append((s, after, after != before))
    return out


IDLE, KILO, MEGA, PREPARING, DONE, BATCH, FILES, EMPTY = 680, 681, 682, 683, 684, 685, 686, 1


def progress_text(kind, byts, speed):
    kb = byts // 1024
    rate = (speed + 512) // 1024
    if kind == 0:
        return True, IDLE, []
    if kind == 2:
        if kb < 1000:
            return True, KILO, [kb, rate]
        return True, MEGA, [kb // 1000, (kb // 100) % 10, rate]
    if kind == 3:
        return True, PREPARING, []
    if kind == 4:
        return True, DONE, []
    if kind == 5:
        return True, BATCH, []
    return False, IDLE, []


PROGRESS = [
    (2, 999 * 1024, 0), (2, 1000 * 1024, 0), (2, 1000 * 1024 - 1, 511), (2, 1000 * 1024, 512),
    (2, 12345678, 300000), (2, 0xFFFFFFFF, 0xFFFFFFFF), (2, 1023, 1535), (2, 1024, 1536),
    (0, 5000, 5000), (3, 1, 1), (4, 0, 0), (5, 0, 0), (1, 0, 0), (6, 2048, 0), (0xFFFFFFFF, 0, 0),
]

FILES_LEFT = [0xFFFFFFFF, 0, 7, 0xFFFFFFFE]


def files_text(n):
    return (EMPTY, []) if n == 0xFFFFFFFF else (FILES, [n])


def preview_side(v):
    p = 1
    while p < v and p < 1024:
        p *= 2
    return p


PREVIEW = [(1280, 1024), (800, 600), (640, 480), (1, 1), (1025, 3), (512, 512), (1024, 768), (4096, 2160)]

# (now, last redraw, change key, last key) of the 100 ms throttle.
THROTTLE = [
    (1000, 900, 5, 4), (1000, 901, 5, 4), (1000, 900, 4, 4), (1000, 0, 1, 0),
    (0x54, 0xFFFFFFF0, 2, 1), (0x53, 0xFFFFFFF0, 2, 1), (500, 500, 9, 8), (0xFFFFFFFF, 0, 3, 2),
]

REGION_PICTURES = [
    134761, 134767, 134771, 134773, 134769, 134763, 134775, 134765, 164522,
    164516, 164520, 164518, 205497, 205495, 205491, 205493, 205499, 283969,
    283975, 283971, 283973, 293929, 337363, 337357, 337361, 337359, 369352,
]
REGIONS = list(range(27)) + [27, 100, 0xFFFFFFFF]


def region_picture(r):
    return REGION_PICTURES[r] if r < len(REGION_PICTURES) else REGION_PICTURES[0]


def cfloat(v):
    if v != v:
        return 'std::numeric_limits<float>::quiet_NaN()'
    return repr(float(v)) + 'f'


def params(p):
    p = list(p) + [0] * (3 - len(p))
    return '{%uu, %uu, %uu}' % tuple(p)


def main():
    out = ['// Written by gen_loading_cases.py; do not edit.']
    out.append('struct CountdownCase { float value; int32_t seconds; const wchar_t* minutes; const wchar_t* secs; };')
    out.append('const CountdownCase kCountdownCases[] = {')
    for v in COUNTDOWN_VALUES:
        m, s = countdown_text(f32(v) if v == v else v)
        out.append('    {%s, %d, L"%s", L"%s"},' % (cfloat(v), whole_seconds(f32(v) if v == v else v), m, s))
    out.append('};')
    out.append('struct CountdownStep { float add; int32_t seconds; bool changed; };')
    for name, steps in STEP_RUNS.items():
        out.append('const CountdownStep kSteps%s[] = {' % name)
        for add, after, changed in run_steps(steps):
            out.append('    {%s, %d, %s},' % (cfloat(add), after, 'true' if changed else 'false'))
        out.append('};')
    out.append('struct ProgressCase { uint32_t kind, bytes, speed; bool known; uint32_t text, count; uint32_t params[3]; };')
    out.append('const ProgressCase kProgressCases[] = {')
    for kind, b, sp in PROGRESS:
        known, text, p = progress_text(kind, b, sp)
        out.append('    {%uu, %uu, %uu, %s, %uu, %uu, %s},' % (kind, b, sp, 'true' if known else 'false', text, len(p),
                                                              params(p)))
    out.append('};')
    out.append('struct FilesCase { uint32_t left, text, count, param; };')
    out.append('const FilesCase kFilesCases[] = {')
    for n in FILES_LEFT:
        text, p = files_text(n)
        out.append('    {%uu, %uu, %uu, %uu},' % (n, text, len(p), p[0] if p else 0))
    out.append('};')
    out.append('struct PreviewCase { uint32_t w, h, tw, th; };')
    out.append('const PreviewCase kPreviewCases[] = {')
    for w, h in PREVIEW:
        out.append('    {%uu, %uu, %uu, %uu},' % (w, h, preview_side(w), preview_side(h)))
    out.append('};')
    out.append('struct ThrottleCase { uint32_t now, last, key, lastKey; bool due; };')
    out.append('const ThrottleCase kThrottleCases[] = {')
    for now, last, key, lk in THROTTLE:
        due = ((now - last) & 0xFFFFFFFF) >= 100 and key != lk
        out.append('    {%uu, %uu, %uu, %uu, %s},' % (now, last, key, lk, 'true' if due else 'false'))
    out.append('};')
    out.append('struct RegionCase { uint32_t region, file; };')
    out.append('const RegionCase kRegionCases[] = {')
    for r in REGIONS:
        out.append('    {%uu, %uu},' % (r, region_picture(r)))
    out.append('};')
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'loading_cases.inc')
    with open(path, 'w') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
