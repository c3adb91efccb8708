"""Expected values of the world map screen's rules, derived from the rules
themselves: the location tags' token sets for every chapter, kind,
completion and bonus, mission mode, faction, overview style and hover; the
resolved geometry of all 58 image lists; the camera's rectangle, clamp and
zoom phases (single precision through numpy); the wanted tags; the travel
panel's and mission map's places.

    python3 gen_maptags.py OUT.inc
"""
import itertools
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from maptag_tables import count, layouts, lists  # noqa: E402


def B(v):
    return 'true' if v else 'false'


f32 = np.float32
out = []
emit = out.append


def F(v):
    s = '%.9g' % float(v)
    if '.' not in s and 'e' not in s and 'inf' not in s and 'nan' not in s:
        s += '.0'
    return s + 'f'


# --- token rules ---------------------------------------------------------------
LIST, COLOR, BG, EMBLEM = 3, 2, 0, 1
PULSE = 1


def playable(ch, kind, c, d):
    if ch == 0:
        return kind == 5 and not c
    if ch == 2:
        return kind in (5, 6) and d == 0
    if ch in (4, 5):
        return kind == 5 and d == 0
    return False


OVERVIEW_RANGES = {1: (10, 5), 12: (10, 5), 15: (10, 5), 4: (15, 1), 5: (0, 5), 6: (0, 5), 7: (0, 5), 9: (0, 5),
                   13: (5, 5), 19: (5, 5)}
# Plain list per kind of the basic rule (the hover index as image).
BASIC_PLAIN = {1: 11, 12: 11, 15: 11, 4: 0, 10: 12, 11: 5, 13: 13, 19: 6}


def basic(s):
    h, S, m, k = s['h'], s['S'], s['mode'], s['kind']
    c, e = s['c'], s['e']
    if s['flags'] & 0x10000:
        return [(LIST, 3 + S, h, 0)]
    if S:
        if k not in OVERVIEW_RANGES:
            return []
        start, n = OVERVIEW_RANGES[k]
        img = start + s['mission'] % n
        t = [(LIST, 1, img, 0)]
        if playable(s['ch'], k, c, s['d']):
            t.append((LIST, 2, img, PULSE))
        return t
    if k in BASIC_PLAIN:
        return [(LIST, BASIC_PLAIN[k], h, 0)]
    if k == 2:
        return [(LIST, 49, 0 if s['loc'] else 1, 0)] if m else []
    if k == 5:
        t = []
        if e:
            t.append((LIST, 53 if m else 10, 0, 0))
        if c:
            t.append((LIST, 52 if m else 9, 0, 0))
        t.append((LIST, (55 if (c and e) else 50) if m else 7, h, 0))
        if playable(s['ch'], k, c, s['d']):
            t.append((LIST, 51 if m else 8, 0, PULSE))
        return t
    if k == 17:
        return [(LIST, 56 if m else 47, int(c), 0)]
    if k == 18:
        return [(LIST, 57 if m else 48, int(c), 0)]
    return [(COLOR, 0, h, 0)]


def fills(h):
    return [(BG, 58, h, 0), (EMBLEM, 58, h, 0)]


def levelled(s, base, lv, pulse, with_fills):
    h, m, d = s['h'], s['mode'], s['d']
    t = []
    if not m:
        t.append((LIST, base, h, 0))
    if with_fills and s['f'] != 4:
        t += fills(h)
    for i, (mm, plain) in enumerate(zip((52, 53, 54), lv)):
        if d > i:
            t.append((LIST, mm if m else plain, 0, 0))
    if playable(s['ch'], s['kind'], s['c'], d):
        t.append((LIST, 51 if m else pulse, 0, PULSE))
    if m:
        t.append((LIST, 50 if d < 3 else 55, h, 0))
    return t


def chapter_rule(s, table, levels):
    k, h = s['kind'], s['h']
    if k in levels:
        return levelled(s, *levels[k])
    if k in table:
        entry = table[k]
        if entry == 'basic':
            return basic(s)
        lst, with_fills = entry
        t = [(LIST, lst, h, 0)]
        if with_fills and s['f'] != 4:
            t += fills(h)
        return t
    return [(COLOR, 0, h, 0)]


CH2 = {1: (21, False), 12: (21, False), 15: (21, False), 2: 'basic', 18: 'basic', 7: (15, True), 9: (15, True),
       10: (22, True), 13: (23, True)}
CH2_LEVELS = {5: (16, (18, 19, 20), 17, True), 6: (16, (18, 19, 20), 17, True)}
CH4 = {1: (34, False), 2: 'basic', 18: 'basic', 9: (29, False), 10: (35, False), 13: (36, False)}
CH4_LEVELS = {5: (30, (31, 32, 33), 24, False)}
CH5 = {2: 'basic', 8: (37, False), 9: (38, False), 10: (43, False), 13: (44, False)}
CH5_LEVELS = {5: (39, (40, 41, 42), 24, False)}


def tokens(s):
    h, S = s['h'], s['S']
    if s['flags'] & 0x8000000:
        if s['mission'] in (374, 383):
            return [(LIST, 25 + 2 * S, 0, 0), (LIST, 26 + 2 * S, h, 0)]
        if 756 <= s['mission'] <= 758:
            return [(LIST, 45 + S, h, 0)]
        return [(COLOR, 0, h, 0)]
    ch = s['ch']
    if ch in (0, 1, 3):
        return basic(s)
    if ch > 5:
        return [(COLOR, 0, h, 0)]
    if S or (s['flags'] & 0x10000):
        return basic(s)
    return {2: lambda: chapter_rule(s, CH2, CH2_LEVELS), 4: lambda: chapter_rule(s, CH4, CH4_LEVELS),
            5: lambda: chapter_rule(s, CH5, CH5_LEVELS)}[ch]()


cases = []
KINDS = list(range(0, 21))
for ch in range(0, 7):
    for kind in KINDS:
        for d in range(4):
            c, e = bool(d & 2), bool(d & 1)
            for mode, S, h, f, ports in itertools.product((0, 1), (0, 1), (0, 1), (0, 4), (0, 1)):
                if ports and (mode or d or h):
                    continue
                mission = 100 + kind * 7 + ch
                for loc in ((0, 1) if kind == 2 and mode else (0,)):
                    cases.append(dict(mission=mission, ch=ch, kind=kind, flags=0x10000 if ports else 0, h=h, S=S,
                                      mode=mode, c=c, e=e, d=d, loc=loc, f=f))
for mission in (374, 383, 756, 757, 758, 500):
    for S, h in itertools.product((0, 1), (0, 1)):
        cases.append(dict(mission=mission, ch=1, kind=5, flags=0x8000000, h=h, S=S, mode=0, c=0, e=0, d=0, loc=0,
                          f=4))

emit('const TokenCase kTokenCases[] = {')
for s in cases:
    t = tokens(s)
    assert len(t) <= 8
    toks = ', '.join('{%d, %d, %d, %d}' % x for x in t)
    emit('  {{%d, %d, %d, 0x%X, %s, %s, %s, %s, %s, %d, %s, %d}, %d, {%s}},' % (
        s['mission'], s['ch'], s['kind'], s['flags'], B(s['h']), B(s['S']), B(s['mode']), B(s['c']), B(s['e']),
        s['d'], B(s['loc']), s['f'], len(t), toks))
emit('};')

# --- image lists ----------------------------------------------------------------
emit('const ListCase kListCases[] = {')
for i in range(58):
    file, single, fmt, row, op = lists[i]
    (aw, ah), (iw, ih), ins, (ax, ay) = layouts[row]
    emit('  {%d, %d, %s, %d, %d, %d, %d, %d, %d, %d, {%d, %d, %d, %d}, %d, %d, %d},' % (
        i, file, B(single), fmt, row, op, aw, ah, iw, ih, *ins, ax, ay, count(i)))
emit('};')

# Resolved geometry of tokens, including refused ones (valid false).
res = []
for i in range(58):
    for img in range(count(i) + 1):
        res.append(((LIST, i, img, 0), img < count(i), i))
res += [((LIST, 58, 0, 0), False, None), ((BG, 58, 0, 0), True, 14), ((BG, 58, 1, 0), True, 14),
        ((BG, 58, 2, 0), False, None), ((EMBLEM, 58, 0, 0), True, 'E'), ((EMBLEM, 58, 1, 0), True, 'E'),
        ((EMBLEM, 58, 2, 0), False, None), ((COLOR, 0, 0, 0), True, 'C'), ((COLOR, 0, 1, 0), True, 'C'),
        ((7, 0, 0, 0), False, None)]
emit('const ResolveCase kResolveCases[] = {')
for tok, valid, src in res:
    if not valid:
        g = (0, 0, 0, 0, (0, 0, 0, 0))
    elif src == 'E':
        g = (12, 12, 24, 24, (0, 0, 0, 0))
    elif src == 'C':
        g = (32, 32, 64, 64, (0, 0, 0, 0))
    else:
        _, (iw, ih), ins, (ax, ay) = layouts[lists[src][3]]
        g = (ax, ay, iw, ih, ins)
    emit('  {{%d, %d, %d, %d}, %s, %d, %d, %d, %d, {%d, %d, %d, %d}},' % (*tok, B(valid), *g[:4], *g[4]))
emit('};')


def measure(toks):
    w = h = 0
    for t in toks:
        if t[0] == LIST and (t[1] >= 58 or t[2] >= count(t[1])):
            continue
        if t[0] == COLOR:
            sw, sh, ins = 64, 64, (0, 0, 0, 0)
        elif t[0] == EMBLEM:
            sw, sh, ins = 24, 24, (0, 0, 0, 0)
        else:
            _, (sw, sh), ins, _ = layouts[lists[14 if t[0] == BG else t[1]][3]]
        w, h = max(w, sw - ins[0] - ins[2]), max(h, sh - ins[1] - ins[3])
    return w, h


emit('const MeasureCase kMeasureCases[] = {')
for s in cases[::97]:
    t = tokens(s)
    w, h = measure(t)
    emit('  {%d, {%s}, %d, %d},' % (len(t), ', '.join('{%d, %d, %d, %d}' % x for x in t) or '{}', w, h))
emit('};')

# --- camera --------------------------------------------------------------------


def cam_rect(m, fw, fh, w, cx, cy):
    m, fw, fh, cx, cy = map(f32, (m, fw, fh, cx, cy))
    x0, y0, x1, y1 = map(f32, w)
    one, two = f32(1), f32(2)
    x = m * cx + (one - m) * ((x0 + x1) / two)
    y = m * cy + (one - m) * ((y0 + y1) / two)
    fit = (x1 - x0) / fw if fw < fh else (y1 - y0) / fh
    hw = (fw * fit * (one - m) + fw * m) / two
    hh = (fh * m + fh * fit * (one - m)) / two
    return x - hw, y - hh, x + hw, y + hh


WORLDS = [(0, 0, 16384, 32768), (0, 0, 4096, 8192), (0, 0, 2048, 2048), (100, 50, 1100, 900)]
emit('const CameraCase kCameraCases[] = {')
for w in WORLDS:
    for (fw, fh) in ((1000, 500), (500, 1000), (1280, 960)):
        for m in (1, 0.75, 0.5, 0.1, 0):
            for (cx, cy) in ((w[2] / 3, w[3] / 4), (w[0] + 10, w[3] - 10)):
                r = cam_rect(m, fw, fh, w, cx, cy)
                emit('  {%s, %s, %s, {%d, %d, %d, %d}, %s, %s, {%s}},' % (
                    F(m), F(fw), F(fh), *w, F(cx), F(cy), ', '.join(F(v) for v in r)))
emit('};')


def clamp_axis(frame, lo, hi, v):
    frame, lo, hi, v = map(f32, (frame, lo, hi, v))
    if frame < hi - lo:
        return min(max(v, lo + frame / f32(2)), hi - frame / f32(2))
    return (lo + hi) / f32(2)


emit('const ClampCase kClampCases[] = {')
for w in WORLDS:
    for (fw, fh) in ((1000, 500), (1280, 960), (5000, 40000)):
        for (tx, ty) in ((-50, -50), (w[2] / 2, w[3] / 3), (1e6, 1e6), (w[0] + 600, w[3] - 300)):
            emit('  {%s, %s, {%d, %d, %d, %d}, %s, %s, %s, %s},' % (
                F(fw), F(fh), *w, F(tx), F(ty), F(clamp_axis(fw, w[0], w[2], tx)), F(clamp_axis(fh, w[1], w[3], ty))))
emit('};')


def blend(p):
    p = min(max(f32(p), f32(0)), f32(1))
    return f32(3) * p * p - f32(2) * p * p * p


# Zoom sequences: per step (t) the phase, blend, tag phase, events (1 restyle, 2 fade, 4 done).
def zoom_seq(inward, steps):
    phase, tag = f32(0), 2 if inward else 0
    rows = []
    for t in steps:
        phase = f32(phase + f32(t) / f32(0.4))
        ev = 0
        if inward:
            if tag == 2 and phase >= f32(0.4):
                tag, ev = 1, ev | 1
            if tag == 1 and phase >= f32(0.8):
                tag, ev = 0, ev | 3
            b = f32(1) if phase >= 1 else blend(phase)
        else:
            if tag == 0 and phase >= f32(0.2):
                tag, ev = 1, ev | 1
            if tag == 1 and phase >= f32(0.6):
                tag, ev = 2, ev | 3
            b = f32(0) if phase >= 1 else blend(f32(1) - phase)
        if phase >= 1:
            ev |= 4
        rows.append((t, phase, b, tag, ev))
        if phase >= 1:
            break
    return rows


emit('const ZoomCase kZoomCases[] = {')
for inward in (True, False):
    for steps in ([0.05] * 10, [0.016] * 30, [0.1, 0.25, 0.2], [0.5]):
        for t, phase, b, tag, ev in zoom_seq(inward, steps):
            emit('  {%s, %s, %s, %s, %d, %d},' % (B(inward), F(t), F(phase), F(b), tag, ev))
        emit('  {%s, -1.0f, 0, 0, 0, 0},' % B(inward))
emit('};')

# --- tags and panels -------------------------------------------------------------


def area(r, fw, fh):
    x0, y0, x1, y1 = map(f32, r)
    dx = f32(200) / f32(fw) * (x1 - x0)
    dy = f32(100) / f32(fh) * (y1 - y0)
    return x0 - dx, y0 - dy, x1 + dx, y1 + dy


emit('const AreaCase kAreaCases[] = {')
for r, fw, fh in (((100, 200, 1100, 700), 1000, 500), ((0, 0, 16384, 32768), 800, 600), ((-5, 3, 95, 53), 100, 50)):
    emit('  {{%s}, %s, %s, {%s}},' % (', '.join(F(v) for v in r), F(fw), F(fh), ', '.join(F(v) for v in area(r, fw, fh))))
emit('};')

# Wanted tags: presence, flags, kind, travel flags, in area; world: ports, halls only, own hall.
MISSIONS = 877
emit('const WantCase kWantCases[] = {')
for mission, presence, flags, kind, tf, inarea, ports, halls, hall in itertools.product(
        (40, 41), (0, 1), (0, 0x10000), (4, 5), (0, 1, 2, 4, 6), (0, 1), (0, 1), (0, 1), (40, MISSIONS)):
    want = (presence and inarea and (not (flags & 0x10000) or ports) and (not halls or kind == 4) and
            (kind != 4 or mission == hall) and (tf & 6) != 0)
    emit('  {%d, {%s, 0x%X, %d, %d, %s}, {%s, %s, %d}, %s},' % (
        mission, B(presence), flags, kind, tf, B(inarea), B(ports), B(halls), hall, B(want)))
emit('};')

emit('const PanelCase kPanelCases[] = {')
for px, py, w, h, fw, fh in ((100, 100, 300, 200, 1000, 800), (900, 100, 300, 200, 1000, 800),
                             (900, 700, 300, 200, 1000, 800), (500, 400, 300, 200, 1000, 800),
                             (499, 399, 300, 200, 1000, 800)):
    x = px + 28 if fw / 2 > px else px - w - 28
    y = py + 28 if fh / 2 > py else py - h - 28
    emit('  {%s, %s, %s, %s, %s, %s, %s, %s},' % tuple(F(v) for v in (px, py, w, h, fw, fh, x, y)))
emit('};')

with open(sys.argv[1], 'w') as fh:
    fh.write('// Generated by gen_maptags.py: do not edit.\n' + '\n'.join(out) + '\n')
