"""Expected values of the map window's rules, worked out from the rules with
numpy in single precision: the view's conversions, clamping, fitting to a
clipped client rectangle, zoom, following and holding, the press order, the
callout tail, the layers a window gets, the arrow's direction, the marker
table's cells and pages with the hover, marker and flag quads, flag rows,
agent colours and dots, and the mission image's DXT1 tiles.

    python3 gen_mapwindow.py OUT.inc
"""
import math
import sys

import numpy as np

f32 = np.float32
INF = float('inf')


def F(v):
    v = float(v)
    if math.isinf(v):
        return 'kInf' if v > 0 else '-kInf'
    if math.isnan(v):
        return 'kNaN'
    s = '%.9g' % v
    if '.' not in s and 'e' not in s:
        s += '.0'
    return s + 'f'


def B(v):
    return 'true' if v else 'false'


out = []


def emit(line):
    out.append(line)


# --- conversions --------------------------------------------------------------

def norm_to_map(fw, fh, z, cx, cy, nx, ny):
    fw, fh, z, cx, cy, nx, ny = map(f32, (fw, fh, z, cx, cy, nx, ny))
    return nx * (fw / z) * f32(0.5) + cx, -ny * (fh / z) * f32(0.5) + cy


NORM = [(640, 480, 1, 100, 200, 0, 0), (640, 480, 1, 100, 200, 1, 1), (640, 480, 2, 100, 200, -1, 1),
        (300, 200, 3.5, -20, 55.5, 0.25, -0.75), (1024, 768, 2.5, 4000, 3000, -0.5, -1)]
emit('const NormCase kNorm[] = {')
for c in NORM:
    x, y = norm_to_map(*c)
    emit('  {%s, %s, %s},' % (', '.join(F(v) for v in c), F(x), F(y)))
emit('};')


def map_to_world(origin, mrect, x, y):
    ox, oy = f32(origin[0]), f32(origin[1])
    return (f32(x) - ox) * f32(96) + f32(mrect[0]), f32(mrect[3]) - (f32(y) - oy) * f32(96)


M2W = [((0, 0, 50, 40), (-2400, -1920, 2400, 1920), 25, 20), ((100, 200, 160, 240), (-5000, -3000, 5000, 3000), 100, 200),
       ((100, 200, 160, 240), (-5000, -3000, 5000, 3000), 130.5, 222.25), ((0, 0, 0, 0), (0, 0, 96, 96), -1, -1)]
emit('const MapToWorldCase kMapToWorld[] = {')
for o, r, x, y in M2W:
    wx, wy = map_to_world(o, r, x, y)
    emit('  {{%su, %su, %su, %su}, {%s}, %s, %s, %s, %s},' % (o + (', '.join(F(v) for v in r), F(x), F(y), F(wx), F(wy))))
emit('};')


def clamp_axis(lo, hi, vis, v):
    lo, hi, vis, v = f32(lo), f32(hi), f32(vis), f32(v)
    mid = (lo + hi) * f32(0.5)
    if not (vis < hi - lo) or not math.isfinite(v):
        return mid
    return min(max(v, lo + vis * f32(0.5)), hi - vis * f32(0.5))


CLAMP = [((0, 0, 1000, 800), 200, 100, 500, 400), ((0, 0, 1000, 800), 200, 100, 10, 790),
         ((0, 0, 1000, 800), 200, 100, 2000, -50), ((0, 0, 1000, 800), 1200, 100, 10, 10),
         ((0, 0, 1000, 800), 200, 900, 990, 10), ((100, 100, 100, 100), 50, 50, 0, 0),
         ((0, 0, 1000, 800), 1000, 800, 300, 300), ((0, 0, 1000, 800), 200, 100, float('nan'), 50)]
emit('const ClampCase kClamp[] = {')
for r, w, h, x, y in CLAMP:
    emit('  {{%uu, %uu, %uu, %uu}, %s, %s, %s, %s, %s, %s},' % (r + tuple(F(v) for v in (w, h, x, y,
                                                                                  clamp_axis(r[0], r[2], w, x),
                                                                                  clamp_axis(r[1], r[3], h, y)))))
emit('};')


def fit(w, h, cx, cy, client):
    w, h, cx, cy = map(f32, (w, h, cx, cy))
    x0, y0, x1, y1 = map(f32, client)
    w2, h2 = x1 - x0, y1 - y0
    before = cx
    if x0 < 1:
        cx = cx + (w - w2)
    if y0 < 1:
        cy = cy - (h - h2)
    if w > w2:
        cx = cx + ((w2 - w) * f32(-1.5) if before > cx else (w2 - w) * f32(0.5))
    if h > h2:
        cy = cy + (h2 - h) * f32(-0.5)
    return w2, h2, cx, cy


FIT = [(400, 300, 50, 40, (0, 0, 400, 300)), (400, 300, 50, 40, (10, 10, 410, 310)),
       (400, 300, 50, 40, (0, 0, 300, 300)), (400, 300, 50, 40, (100, 0, 400, 300)),
       (400, 300, 50, 40, (0, 0, 400, 220)), (400, 300, 50, 40, (0.5, 30, 350, 300)),
       (400, 300, 50, 40, (-60, -40, 300, 200))]
emit('const FitCase kFit[] = {')
for w, h, cx, cy, cl in FIT:
    r = fit(w, h, cx, cy, cl)
    emit('  {%s, {%s}, %s},' % (', '.join(F(v) for v in (w, h, cx, cy)), ', '.join(F(v) for v in cl),
                               ', '.join(F(v) for v in r)))
emit('};')


def clamp_zoom(z):
    z = f32(z)
    if math.isnan(z):
        return f32(1)
    return min(max(z, f32(1)), f32(3.5))


WHEEL = [(1, 120), (1, -120), (2, 240), (3.4, 120), (3.5, 120), (1.2, -240), (2, 0), (1, 600), (3.5, -1200)]
emit('const WheelCase kWheel[] = {')
for z, d in WHEEL:
    emit('  {%s, %d, %s},' % (F(z), d, F(clamp_zoom(f32(z) + f32(d) * f32(0.004166667)))))
emit('};')
DRAG = [(1, 2), (1, -2), (2, 1), (2, -1), (3, 4), (1.5, 0.1)]
emit('const DragZoomCase kDragZoom[] = {')
for z, dy in DRAG:
    emit('  {%s, %s, %s},' % (F(z), F(dy), F(clamp_zoom(f32(z) + f32(dy) * f32(0.25)))))
emit('};')


def image_rects(r):
    def units(lo, hi):
        d = math.floor(float((f32(hi) - f32(lo)) / f32(96)))
        return max(0, d)
    return (0, 0, units(r[0], r[2]), units(r[1], r[3]))


IMG = [(-2400, -1920, 2400, 1920), (0, 0, 95, 1000), (100, 100, 50, 50), (-4800.5, 0, 4800, 9600)]
emit('const ImageRectCase kImageRects[] = {')
for r in IMG:
    emit('  {{%s}, {%uu, %uu, %uu, %uu}},' % ((', '.join(F(v) for v in r),) + image_rects(r)))
emit('};')


def continent_rects(m, px, py, c):
    o = m if any(m) else (px, py, px, py)
    ov = max(o[0], c[0]) < min(o[2], c[2]) and max(o[1], c[1]) < min(o[3], c[3])
    return o, (c if ov else o)


CONT = [((100, 200, 300, 400), 0, 0, (0, 0, 8192, 16384)), ((0, 0, 0, 0), 150, 250, (0, 0, 8192, 16384)),
        ((9000, 100, 9100, 200), 0, 0, (0, 0, 8192, 16384)), ((8000, 100, 9000, 200), 0, 0, (0, 0, 8192, 16384)),
        ((0, 0, 0, 0), 0, 0, (0, 0, 0, 0)), ((100, 200, 300, 400), 0, 0, (0, 400, 8192, 800))]
emit('const ContinentRectCase kContinentRects[] = {')
for m, px, py, c in CONT:
    o, cl = continent_rects(m, px, py, c)
    emit('  {{%uu, %uu, %uu, %uu}, %uu, %uu, {%uu, %uu, %uu, %uu}, {%uu, %uu, %uu, %uu}, {%uu, %uu, %uu, %uu}},' %
         (m + (px, py) + c + o + cl))
emit('};')

# --- following and holding ----------------------------------------------------


def follow_seq(steps):
    last = [f32(0), f32(0)]
    hold = f32(0)
    res = []
    for tx, ty, t, drag, obs, view in steps:
        tx, ty, t = f32(tx), f32(ty), f32(t)
        dx, dy = tx - last[0], ty - last[1]
        moved = dx * dx + dy * dy > f32(0.0004)
        last = [tx, ty]
        if hold > 0:
            hold = max(hold - t, f32(0))
        if drag:
            if moved:
                hold = f32(6) if obs else f32(1)
            elif obs:
                hold = f32(6)
            rc = False
        elif hold > 0:
            rc = False
        elif not obs:
            rc = moved
        else:
            x0, y0, x1, y1 = map(f32, view)
            m = min(x1 - x0, y1 - y0) / f32(8)
            rc = tx < x0 + m or tx > x1 - m or ty < y0 + m or ty > y1 - m
        res.append((rc, hold))
    return res


V = (0, 0, 80, 80)
SEQS = [
    # walking: each step re-centres; a step below 0.02 units does not
    [(1, 1, 0.1, 0, 0, V), (2, 1, 0.1, 0, 0, V), (2.01, 1, 0.1, 0, 0, V), (2.01, 1, 0.1, 0, 0, V)],
    # a drag while walking holds 1 s after the last movement
    [(1, 1, 0.1, 0, 0, V), (2, 1, 0.1, 1, 0, V), (3, 1, 0.25, 0, 0, V), (4, 1, 0.25, 0, 0, V),
     (5, 1, 0.25, 0, 0, V), (6, 1, 0.25, 0, 0, V), (7, 1, 0.25, 0, 0, V)],
    # a drag while standing sets no hold outside observer mode
    [(1, 1, 0.1, 1, 0, V), (1, 1, 0.1, 1, 0, V), (2, 1, 0.1, 0, 0, V)],
    # observing: 6 s after the drag, even with the target standing still
    [(40, 40, 0.1, 1, 1, V), (40, 40, 2.5, 0, 1, V), (79, 40, 2.5, 0, 1, V), (79, 40, 1.5, 0, 1, V),
     (79, 40, 0.1, 0, 1, V)],
    # observing: the margin of 1/8 of the smaller side (10 units here)
    [(40, 40, 0.1, 0, 1, V), (69.9, 40, 0.1, 0, 1, V), (70.1, 40, 0.1, 0, 1, V), (40, 9.9, 0.1, 0, 1, V),
     (40, 10.1, 0.1, 0, 1, (0, 0, 80, 200))],
]
emit('const FollowStep kFollow[][8] = {')
for seq in SEQS:
    res = follow_seq(seq)
    emit('  {')
    for (tx, ty, t, d, o, v), (rc, hold) in zip(seq, res):
        emit('    {%s, %s, %s, %s, %s, {%s}, %s, %s},' % (F(tx), F(ty), F(t), B(d), B(o), ', '.join(F(a) for a in v),
                                                         B(rc), F(hold)))
    emit('  },')
emit('};')
emit('const uint32_t kFollowLen[] = {%s};' % ', '.join('%du' % len(s) for s in SEQS))

# --- the press ---------------------------------------------------------------

PRESS = [(0, 0, (0, 0, 0)), (0, 0, (1, 1, 0)), (0, 0, (1, 0, 1)), (0, 0, (0, 1, 0)), (1, 6, (1, 1, 1)),
         (1, 2, (0, 1, 0)), (0, 6, (0, 0, 1)), (1, 7, (0, 0, 0)), (1, 4, (0, 0, 0)), (0, 0, ())]
emit('const PressCase kPress[] = {')
for priv, mods, answers in PRESS:
    if priv and (mods & 6) == 6:
        r = 'GM_MAP_PRESS_MOVE'
    else:
        r = 'GM_MAP_PRESS_DRAG'
        for i in reversed(range(len(answers))):
            if answers[i]:
                r = '%du' % i
                break
    emit('  {%s, %du, %du, {%s}, %s},' % (B(priv), mods, len(answers), ', '.join(B(a) for a in answers) or 'false', r))
emit('};')

# --- the callout tail ----------------------------------------------------------


def callout(c, ax, ay):
    x0, y0, x1, y1 = f32(c[0]) + 5, f32(c[1]) + 4, f32(c[2]) - 4, f32(c[3]) + 3
    ax, ay = f32(ax), f32(ay)
    vert = ay > y1 or ay < y0
    hor = ax > x1 or ax < x0
    right, top = ax > (x0 + x1) * f32(0.5), ay > (y0 + y1) * f32(0.5)
    sx, ox = (x1, x0) if right else (x0, x1)
    sy, oy = (y1, y0) if top else (y0, y1)
    pts = [(ax, ay), (sx, sy), (ox, sy), (sx, oy)]
    idx = ([0, 2, 1] if vert else []) + ([0, 1, 3] if hor else [])
    return pts, idx


CALL = [((0, 0, 200, 100), 100, 300), ((0, 0, 200, 100), 400, 50), ((0, 0, 200, 100), -50, -80),
        ((0, 0, 200, 100), 100, 50), ((10, 20, 210, 120), 30, 0), ((0, 0, 200, 100), 202, 50)]
emit('const CalloutCase kCallout[] = {')
for c, ax, ay in CALL:
    pts, idx = callout(c, ax, ay)
    emit('  {{%s}, %s, %s, {%s}, %du, {%s}},' % (', '.join(F(v) for v in c), F(ax), F(ay),
                                                ', '.join('{%s, %s}' % (F(x), F(y)) for x, y in pts), len(idx),
                                                ', '.join(str(i) for i in idx) or '0'))
emit('};')

# --- the layers ------------------------------------------------------------------

LAYERS = []
for obs in (0, 1):
    for img in (0, 50):
        for flags in (0, 0x40000):
            for kind in (0, 1):
                for lead, heroes in ((0, 0), (1, 0), (0, 2)):
                    image = obs or (img and (flags & 0x40000) and kind != 0)
                    l = 2 if image else 1
                    if kind != 0 and (lead or heroes):
                        l |= 4
                    l |= 8
                    if obs:
                        l |= 16
                    LAYERS.append((obs, img, flags, kind, lead, heroes, bool(image), l))
emit('const LayerCase kLayers[] = {')
for obs, img, flags, kind, lead, heroes, image, l in LAYERS:
    emit('  {{%s, %du, 0x%Xu, %du, %s, %du}, %s, 0x%Xu},' % (B(obs), img, flags, kind, B(lead), heroes, B(image), l))
emit('};')

ARROW = [((0, 1), 3, 4), ((0, 1), 0, 0), ((0.6, 0.8), -2, 0), ((1, 0), 1e-30, 0), ((0, -1), float('nan'), 1),
         ((0, 1), 0.001, -0.001)]
emit('const ArrowCase kArrow[] = {')
for last, x, y in ARROW:
    fx, fy = f32(x), f32(y)
    l2 = fx * fx + fy * fy
    if not (l2 > f32(1e-12)) or not math.isfinite(l2):
        d = last
    else:
        n = math.sqrt(float(x) ** 2 + float(y) ** 2)
        d = (x / n, y / n)
    emit('  {{%s, %s}, %s, %s, {%s, %s}},' % (F(last[0]), F(last[1]), F(x), F(y), F(d[0]), F(d[1])))
emit('};')

# --- markers ----------------------------------------------------------------------

# Operations: (id, present, visible); the answer {ok, new, newPage, dirty, cell}.
OPS = [(5, 1, 1), (3, 1, 0), (5, 1, 1), (3, 1, 1), (5, 0, 0), (5, 1, 1), (0xFFFFFFF0, 1, 1), (77, 0, 0)]
OPS += [(100 + i, 1, i % 2) for i in range(14)]  # cells 3 to 16: the 17th marker starts page 2
OPS += [(3, 0, 0), (3, 1, 0), (1000, 1, 1)]
emit('const MarkerOp kMarkerOps[] = {')
table = {}
for mid, present, vis in OPS:
    if present:
        if mid in table:
            dirty = table[mid][1] != bool(vis)
            table[mid][1] = bool(vis)
            r = (1, 0, 0, dirty, table[mid][0])
        else:
            cell = len(table)
            table[mid] = [cell, bool(vis)]
            r = (1, 1, cell % 16 == 0, 1, cell)
    else:
        if mid in table:
            table[mid][1] = False
            r = (1, 0, 0, 1, table[mid][0])
        else:
            r = (1, 0, 0, 0, 0)
    emit('  {0x%Xu, %s, %s, {%s, %s, %s, %s, %du}},' % (mid, B(present), B(vis), B(r[0]), B(r[1]), B(r[2]), B(r[3]),
                                                       r[4]))
emit('};')
emit('const uint32_t kMarkerOpsCount = %du, kMarkerOpsPages = %du;' % (len(table), (len(table) + 15) // 16))

# Hover: markers {id, x, y, visible} in map units, queries (x, y, zoom) -> id.
HM = [(9, 100, 100, 1), (4, 110, 100, 1), (12, 90, 100, 1), (7, 200, 200, 0), (30, 300, 300, 1), (31, 300, 300, 1)]
HQ = [(105, 100, 1), (100, 100, 1), (95, 100, 1), (200, 200, 1), (300, 312.9, 1), (300, 313.1, 1), (300, 306, 2),
      (300, 307, 2), (150, 150, 1), (101, 110, 1)]
emit('const HoverMarker kHoverMarkers[] = {')
for m in HM:
    emit('  {%du, %s, %s, %s},' % (m[0], F(m[1]), F(m[2]), B(m[3])))
emit('};')
emit('const HoverQuery kHoverQueries[] = {')
for qx, qy, z in HQ:
    r2 = (f32(13) / f32(z)) ** 2
    best, hit = r2, 0
    for mid, mx, my, vis in sorted(HM):
        if not vis:
            continue
        dx, dy = f32(mx) - f32(qx), f32(my) - f32(qy)
        d = dx * dx + dy * dy
        if d < best:
            best, hit = d, mid
    emit('  {%s, %s, %s, %du},' % (F(qx), F(qy), F(z), hit))
emit('};')

MQ = [((10, 20), 1, 0, 1), ((10, 20), 2, 5, 1), ((-3.5, 7.25), 3.5, 17, 0), ((0, 0), 1, 15, 1)]
emit('const MarkerQuadCase kMarkerQuads[] = {')
for (x, y), z, cell, vis in MQ:
    h = f32(16) / f32(z)
    u0, v0 = f32((cell % 4) * 32) / f32(128), f32(((cell // 4) % 4) * 32) / f32(128)
    X, Y = f32(x), -f32(y)
    c = 0xFFFFFFFF if vis else 0x00FFFFFF
    vs = [(X - h, Y + h, u0, v0), (X + h, Y + h, u0 + f32(0.25), v0), (X - h, Y - h, u0, v0 + f32(0.25)),
          (X + h, Y - h, u0 + f32(0.25), v0 + f32(0.25))]
    emit('  {{%s, %s}, %s, %du, %s, 0x%08Xu, {%s}},' % (F(x), F(y), F(z), cell, B(vis), c,
                                                       ', '.join('{%s, %s, %s, %s}' % tuple(F(a) for a in v)
                                                                 for v in vs)))
emit('};')

# --- flags -----------------------------------------------------------------------

FR = [((1000, 1000), [(1383, 1000)], 1), ((1000, 1000), [(1384, 1000)], 0), ((1000, 1000), [(1271.5, 1271.5)], 1),
      ((1000, 1000), [], 0), ((0, 0), [(5000, 0), (-100, 350)], 1), ((0, 0), [(272, 272)], 0)]
emit('const FlagRowCase kFlagRows[] = {')
for (x, y), ms, _ in FR:
    row = 0
    for mx, my in ms:
        dx, dy = f32(mx) - f32(x), f32(my) - f32(y)
        if dx * dx + dy * dy < f32(147456):
            row = 1
    emit('  {%s, %s, %du, {%s}, %du},' % (F(x), F(y), len(ms), ', '.join('{%s, %s}' % (F(a), F(b)) for a, b in ms)
                                        or '{0, 0}', row))
emit('};')

# --- agents -----------------------------------------------------------------------

GROUPS = [(0xFC0008, 1), (0x140900, 1), (0x40001, 1), (0x1F8D0, 2), (0x1F808, 0), (0x5F900, 0), (0x801, 0)]
emit('const uint32_t kGroups[][2] = {%s};' % ', '.join('{0x%Xu, %du}' % g for g in GROUPS))


def color(argb, flags):
    if not flags & 1:
        return argb
    a = argb >> 24
    r, g, b = (argb >> 16) & 255, (argb >> 8) & 255, argb & 255
    return (a << 24) | ((r // 2) << 16) | ((g // 2) << 8) | (b // 2)


COLS = [(0xFFFF8040, 0), (0xFFFF8040, 1), (0x80FFFFFF, 1), (0x01010101, 1), (0xFFFF8040, 2), (0xC0A0B0C0, 3)]
emit('const ColorCase kColors[] = {%s};' % ', '.join('{0x%08Xu, %du, 0x%08Xu}' % (c, f, color(c, f)) for c, f in COLS))

DOTS = [(11, 10, -20, 0xFF00FF00, 1), (12, 30, -5, 0xFFFF0000, 2), (13, -4, 8, 0xFF8080FF, 0), (14, 30.5, -5, 0xFFFFFFFF, 0)]
emit('const DotCase kDots[] = {%s};' % ', '.join('{%du, %s, %s, 0x%08Xu, %du}' % (a, F(x), F(y), c, f)
                                                 for a, x, y, c, f in DOTS))
for z in (1, 2.5):
    m = f32(7) / f32(z)
    verts, bx0, by0, bx1, by1 = [], INF, INF, -INF, -INF
    ring = None
    for a, x, y, c, fl in DOTS:
        x, y = f32(x), f32(y)
        u0 = f32(0.5) if fl & 2 else f32(0)
        col = color(c, fl)
        verts += [(x - m, y + m, col, u0, 0), (x + m, y + m, col, u0 + f32(0.5), 0), (x - m, y - m, col, u0, 0.484375),
                  (x + m, y - m, col, u0 + f32(0.5), 0.484375)]
        bx0, by0, bx1, by1 = min(bx0, x - m), min(by0, y - m), max(bx1, x + m), max(by1, y + m)
        if a == 12:
            ring = (x, y, f32(3) * m, u0)
    tag = 'Z1' if z == 1 else 'Z25'
    emit('const float kDotZoom%s = %s;' % (tag, F(z)))
    emit('const DotVertex kDotVerts%s[] = {%s};' % (tag, ', '.join('{%s, %s, 0x%08Xu, %s, %s}' % (F(a), F(b), c, F(u), F(v))
                                                                 for a, b, c, u, v in verts)))
    emit('const float kDotBounds%s[4] = {%s, %s, %s, %s};' % (tag, F(bx0), F(by0), F(bx1), F(by1)))
    emit('const float kDotRing%s[4] = {%s};' % (tag, ', '.join(F(v) for v in ring)))

# Hit tests on the dots (map points, y down): nearest within 7 / zoom, the earlier on ties.
AQ = [(10, 20, 1, ()), (16.9, 20, 1, ()), (17.1, 20, 1, ()), (30.25, 5, 1, ()), (30.25, 5, 1, (12,)), (-4, -8, 1, ()),
      (10, 22.9, 2.5, ()), (10, 23.1, 2.5, ())]
emit('const AgentQuery kAgentQueries[] = {')
for qx, qy, z, invalid in AQ:
    r2 = (f32(7) / f32(z)) ** 2
    best, hit = r2, 0
    for a, x, y, c, fl in DOTS:
        dx, dy = f32(x) - f32(qx), f32(y) - (-f32(qy))
        d = dx * dx + dy * dy
        if d < best and a not in invalid:
            best, hit = d, a
    emit('  {%s, %s, %s, %du, %du},' % (F(qx), F(qy), F(z), invalid[0] if invalid else 0, hit))
emit('};')

# --- the mission image's tiles --------------------------------------------------------


def source_byte(i):
    return ((i * 2654435761) >> 13) & 255


def fnv(data):
    h = 2166136261
    for b in data:
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


TILES = [(15, 300, 200, None), (15, 302, 198, None), (15, 4, 4, None), (15, 1, 1, None), (15, 257, 513, None),
         (15, 512, 256, None), (17, 300, 200, None), (15, 0, 10, None), (15, 8193, 4, None), (15, 8192, 4, None),
         (15, 300, 200, 75 * 50 * 8 - 1), (15, 65535, 65535, None)]
emit('const TileCase kTiles[] = {')
for fmt, w, h, count in TILES:
    bw, bh = (w + 3) // 4, (h + 3) // 4
    need = bw * bh * 8
    if count is None:
        count = need
    ok = fmt == 15 and 0 < w <= 8192 and 0 < h <= 8192 and count >= need
    cols, rows = ((w + 255) // 256, (h + 255) // 256) if ok else (0, 0)
    hashes = []
    if ok and w * h <= 600 * 600:
        src = bytes(source_byte(i) for i in range(need))
        for ty in range(rows):
            for tx in range(cols):
                tile = bytearray(64 * 64 * 8)
                for r in range(64):
                    sy = ty * 64 + r
                    if sy >= bh:
                        continue
                    n = max(0, min(64, bw - tx * 64))
                    tile[r * 512:r * 512 + n * 8] = src[(sy * bw + tx * 64) * 8:(sy * bw + tx * 64 + n) * 8]
                hashes.append(fnv(tile))
    emit('  {%du, %du, %du, %du, %s, %du, %du, %du, {%s}},' % (fmt, w, h, count, B(ok), cols, rows, len(hashes),
                                                             ', '.join('0x%08Xu' % x for x in hashes) or '0'))
emit('};')

# Pages: 18 markers set in this order (cells in order), 19 then removed;
# each page's quads in id order, a removed marker transparent at (0, 0).
PAGE_IDS = [40, 7, 19, 3, 25, 8, 11, 2, 50, 60, 61, 62, 63, 64, 65, 66, 70, 5]
PAGE_ZOOM = 2


def page_pos(mid):
    return f32(mid * 1.5), f32(mid * -2 + 7)


emit('const uint32_t kPageIds[] = {%s};' % ', '.join('%du' % i for i in PAGE_IDS))
emit('const float kPageZoom = %s;' % F(PAGE_ZOOM))
cells = {mid: (i, bool(i % 3)) for i, mid in enumerate(PAGE_IDS)}
cells[19] = (cells[19][0], False)
for page in (0, 1):
    verts = []
    for mid in sorted(cells):
        cell, vis = cells[mid]
        if cell // 16 != page:
            continue
        x, y = (f32(0), f32(0)) if mid == 19 else page_pos(mid)
        h = f32(16) / f32(PAGE_ZOOM)
        u0, v0 = f32((cell % 4) * 32) / f32(128), f32(((cell // 4) % 4) * 32) / f32(128)
        X, Y = x, -y
        c = 0xFFFFFFFF if vis else 0x00FFFFFF
        verts += [(X - h, Y + h, c, u0, v0), (X + h, Y + h, c, u0 + f32(0.25), v0), (X - h, Y - h, c, u0, v0 + f32(0.25)),
                  (X + h, Y - h, c, u0 + f32(0.25), v0 + f32(0.25))]
    emit('const DotVertex kPage%d[] = {%s};' % (page, ', '.join('{%s, %s, 0x%08Xu, %s, %s}' % (F(a), F(b), c, F(u), F(v))
                                                               for a, b, c, u, v in verts)))

with open(sys.argv[1], 'w') as f:
    f.write('// Written by gen_mapwindow.py: do not edit.\n')
    f.write('\n'.join(out) + '\n')
