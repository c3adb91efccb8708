#!/usr/bin/python3
"""Expected values of the book reader's rules, written as C++ tables.

Written from the rules as stated, independently of the C++ code:
- scripted drags, corner clicks and jumps of the two-page book, one frame
  every 1/60 s: the fold's position, the front, back and target pages, the
  sound of the frame and the two sheets' pages and front flags;
- a sheet's half rectangles, right scroll, strip rectangles and opacity for
  folds across the spread in both directions;
- the contents spread's page ranges;
- the album grid's measure and slot places;
- the cipher book's fold and unfold over frames and its layout.
Floats are numpy float32 like the client's.
"""
import math
import sys

import numpy as np

F = np.float32
DT = F(1.0 / 60.0)
LEAF, RIFFLE, SLOW = 332789, 332791, 332785
ELEMENTS = [(0, 0, 64, 64), (448, 0, 512, 64), (0, 386, 64, 450),
            (448, 386, 512, 450), (0, 0, 256, 450), (256, 0, 512, 450)]


def spring(smooth, dt, pos, target, vel):
    omega = F(2.0) / F(smooth)
    x = omega * F(dt)
    e = F(1.0) / (F(1.0) + x + F(0.5) * x * x + F(0.16666667) * x * x * x)
    change = F(pos) - F(target)
    temp = (F(vel) + omega * change) * F(dt)
    vel = (F(vel) - omega * temp) * e
    pos = F(target) + (change + temp) * e
    return F(pos), F(vel)


def element_at(x, y):
    for i, (x0, y0, x1, y1) in enumerate(ELEMENTS):
        if x0 <= x < x1 and y0 <= y < y1:
            return i
    return 6


class Book:
    def __init__(self, count):
        self.smooth = F(0.15)
        self.pos = F(0)
        self.target = F(0)
        self.vel = F(0)
        self.flags = 0
        self.dir = 2
        self.state = 6
        self.press_t = 0
        self.back = -1
        self.count = count
        self.front = -1
        self.tpage = -1
        self.sheets = [[1, -1], [0, -1]]
        self.reset(0)

    def reset(self, n):
        self.flags &= ~1
        self.pos = self.target = F(0)
        self.smooth = F(0.1)
        self.tpage = self.front = n
        self.state = 6
        self.back = -1
        self.dir = 2
        self.assign()

    def assign(self):
        bs = None
        for i in range(2):
            if bs is None and self.sheets[i][1] == self.back:
                bs = i
        fs = None
        for i in range(2):
            if fs is None and i != bs and self.sheets[i][1] == self.front:
                fs = i
        if bs is None:
            bs = 1 if fs == 0 else 0
        if fs is None:
            fs = 1 if bs == 0 else 0
        assert bs != fs
        self.sheets[bs] = [0, self.back]
        self.sheets[fs] = [1, self.front]

    def step(self, dt):
        if self.pos != self.target:
            self.pos, self.vel = spring(self.smooth, dt, self.pos, self.target, self.vel)
            if abs(float(self.pos) - float(self.target)) < 1.0:
                self.pos = F(self.target)
        sound = 0
        if self.pos == self.target and self.state == 6 and self.front != self.tpage:
            if self.front < self.tpage:
                self.front += 1
                if self.front == self.tpage:
                    self.back = -1
                else:
                    self.pos, self.target, self.back = F(512), F(0), self.front + 1
                    if self.flags & 1:
                        sound = LEAF
            else:
                self.front -= 1
                if self.front == self.tpage:
                    self.back = -1
                else:
                    self.pos, self.target, self.back = F(0), F(512), self.front - 1
                    if self.flags & 1:
                        sound = LEAF
            assert self.front < self.count
        self.assign()
        return sound

    def turn(self, n):
        assert n < self.count
        self.tpage = n
        self.state = 6
        moving = self.pos != self.target
        if self.front < n:
            self.target = F(0)
            if not moving:
                self.pos = F(512)
            self.dir, self.back = 1, self.front + 1
        elif self.front > n:
            self.target = F(512)
            if not moving:
                self.pos = F(0)
            self.dir, self.back = 0, self.front - 1
        self.flags &= ~1
        if abs(n - self.front) < 3:
            self.flags |= 1
            sound = LEAF
        else:
            sound = RIFFLE
        self.smooth = F(0.1)
        return sound

    def jump(self, n):
        snap = None
        if self.front < n and n - self.front >= 4:
            snap = n - 3
        elif self.front > n and self.front - n >= 4:
            snap = n + 3
        if snap is not None:
            self.flags &= ~1
            self.pos = self.target = F(0)
            self.smooth = F(0.1)
            self.dir, self.back = 2, -1
            self.front = self.tpage = snap
            self.state = 6
        return self.turn(n)

    def press(self, x, y, t):
        if self.front != self.tpage:
            return 0
        el = element_at(x, y)
        if el == 6:
            return 0
        side = el % 2
        if side == 1:
            if not self.front < self.count - 1:
                return 0
            self.pos, self.back = F(512), self.front + 1
        else:
            if not self.front > 0:
                return 0
            self.pos, self.back = F(0), self.front - 1
        self.smooth = F(0.15)
        self.target = F(min(max(x, 0), 512))
        self.dir = side
        self.state = el
        self.press_t = t
        return 0

    def move(self, x):
        if self.state != 6:
            self.target = F(min(max(x, 0), 512))
        return 0

    def release(self, x, y, t):
        if self.state == 6:
            return 0
        el = element_at(x, y)
        if el == 6:
            el = 4 if x < 256 else 5
        back = self.dir == 0
        done = (self.state < 4 and el == self.state) or (back and x > 179.2) or (not back and x < 332.8)
        if done:
            self.target = F(512) if back else F(0)
            self.tpage = self.front - 1 if back else self.front + 1
        else:
            self.tpage = self.front
            self.target = F(0) if back else F(512)
        assert 0 <= self.tpage < self.count
        self.state = 6
        return LEAF if done and t - self.press_t < 1000 else SLOW


# Scripts: (name, page count, start page, frames, events); events
# (frame, kind, a, b) with kinds 'press' (x, y), 'move' (x), 'release' (x,
# y), 'jump' (page). Times are frame x 1000 / 60 ms (integer).
SCRIPTS = [
    ('corner click forward', 13, 0, 50, [(1, 'press', 500, 20), (4, 'release', 500, 20)]),
    ('forward drag released at 340 cancels', 13, 0, 60,
     [(1, 'press', 400, 200), (5, 'move', 360, 0), (10, 'move', 340, 0), (12, 'release', 340, 200)]),
    ('forward drag released at 332.8 cancels', 13, 0, 50,
     [(1, 'press', 400, 200), (5, 'move', 332.8, 0), (8, 'release', 332.8, 200)]),
    ('forward drag released at 300 turns', 13, 0, 50,
     [(1, 'press', 400, 200), (5, 'move', 300, 0), (8, 'release', 300, 200)]),
    ('back drag released at 179.2 cancels', 13, 5, 50,
     [(1, 'press', 100, 200), (5, 'move', 179.2, 0), (8, 'release', 179.2, 200)]),
    ('slow back drag released at 190 turns', 13, 5, 120,
     [(1, 'press', 100, 200), (30, 'move', 190, 0), (80, 'release', 190, 200)]),
    ('corner pressed, released on another corner decides by x', 13, 0, 50,
     [(1, 'press', 500, 20), (3, 'move', 30, 0), (4, 'release', 30, 20)]),
    ('back drag refused on the first spread', 13, 0, 20, [(1, 'press', 100, 200), (3, 'release', 400, 200)]),
    ('forward drag refused on the last spread', 13, 12, 20, [(1, 'press', 400, 200), (3, 'release', 100, 200)]),
    ('press outside the elements', 13, 3, 10, [(1, 'press', 600, 200), (3, 'release', 100, 200)]),
    ('jump of 10 forward', 13, 0, 90, [(1, 'jump', 10, 0)]),
    ('jump of 2 forward', 13, 0, 70, [(1, 'jump', 2, 0)]),
    ('jump of 3 forward', 13, 0, 90, [(1, 'jump', 3, 0)]),
    ('jump of 11 back', 13, 12, 90, [(1, 'jump', 1, 0)]),
    ('jump to the shown page', 13, 4, 10, [(1, 'jump', 4, 0)]),
    ('drag refused while a jump turns', 13, 0, 60, [(1, 'jump', 2, 0), (4, 'press', 400, 200), (6, 'release', 100, 200)]),
    ('a drag across the spread and back', 13, 2, 80,
     [(1, 'press', 500, 400), (3, 'move', 250, 0), (6, 'move', 10, 0), (9, 'move', -40, 0),
      (14, 'move', 600, 0), (20, 'release', 600, 400)]),
]


def run_script(count, start, frames, events):
    b = Book(count)
    b.reset(start)
    rows = []
    for f in range(frames):
        t = f * 1000 // 60
        sound = 0
        for (ef, kind, a, c) in events:
            if ef != f:
                continue
            if kind == 'press':
                b.press(a, c, t)
            elif kind == 'move':
                b.move(a)
            elif kind == 'release':
                sound = b.release(a, c, t)
            elif kind == 'jump':
                sound = b.jump(a)
        s2 = b.step(DT)
        rows.append((float(b.pos), b.front, b.back, b.tpage, sound or s2,
                     b.sheets[0][0], b.sheets[0][1], b.sheets[1][0], b.sheets[1][1]))
    return rows


def nearest(v):
    return math.floor(float(v) + 0.5)


def sheet_layout(p, f, d):
    p = F(p)
    out = dict(halves=0, left=(0, 0, 0, 0), right=(0, 0, 0, 0), rscroll=0.0, strips=0, mirror=0,
               s2=(0, 0, 0, 0), s3=(0, 0, 0, 0), opacity=0.0)
    if f == 1:
        w, lx, rx = F(256), F(0), F(256)
        order = None
    elif d == 1:
        lx = p
        w = (F(512) - p) / F(2)
        rx = p + w
        out['mirror'] = 1
        order = (2, 3)
    elif d == 0:
        lx = F(0)
        w = p / F(2)
        rx = w
        order = (3, 2)
    else:
        return out
    out['rscroll'] = 0.0 if f == 1 else -float(F(256) - w)
    shown = f == 1 or w > 8
    out['halves'] = int(shown)
    if not shown:
        return out
    out['left'] = (nearest(lx) + 0.5, 0, nearest(w), 450)
    out['right'] = (nearest(rx), 0, nearest(w), 450)
    if f == 1:
        return out
    out['strips'] = 1
    a = 1.0
    if p + 20 > 448:
        a = float((F(512) - (p + F(20))) / F(64))
    elif p - 20 < 64:
        a = float((p - F(20)) / F(64))
    out['opacity'] = min(max(a, 0.0), 1.0)
    s = min(w, F(128))
    first = (float(rx - s + F(0.5)), 0, float(s), 450)
    second = (float(rx - F(0.5)), 0, float(s), 450)
    out['s%d' % order[0]] = first
    out['s%d' % order[1]] = second
    return out


def toc_ranges(count):
    first = count if count < 2 else 1
    return (first, min(10, count)), (min(10, count), min(19, count))


def album(count, w, h):
    n = count - 1 if count else 0
    mw, mh = 3 * w, math.ceil(n / 3) * h
    places = []
    x, y = 0, mh
    for i in range(n):
        if i % 3 == 0:
            x = 0
            y -= h
        places.append((x, y))
        x += w
    return (mw, mh), places


def cipher_layout(c, W, H):
    c = F(c)
    l = max((c - F(0.75)) * F(4), F(0))
    sw = F(0.25) * F(W) * l
    u = F(1) if c > 0.75 else c * F(1.3333334)
    px = F(0.25) * F(W) + sw - F(0.5)
    pw = F(0.75) * F(W) * u
    return dict(shown=int(l >= F(0.1)), sw=float(sw), sh=H - 40, ss=float(-F(0.25) * F(W) * (F(1) - c)),
                px=float(px), py=20.0, pw=float(pw), ph=H - 40, ps=float(-(F(1) - u) * F(0.75) * F(W)),
                cx=float(px + pw - F(139)), cy=400.0)


def cipher_run(frames, fold_at, settle_at):
    unfolded, cur, tgt, vel = 1, F(1), F(1), F(0)
    rows = []
    for f in range(frames):
        if f == fold_at:
            tgt, unfolded = F(0), 0
        settled = f >= settle_at
        cur, vel = spring(1.0, DT, cur, tgt, vel)
        now = 0
        if not unfolded and cur < F(0.1) and settled:
            tgt, cur, unfolded, now = F(1), F(0.1), 1, 1
        rows.append((float(cur), float(tgt), unfolded, now))
    return rows


def fl(v):
    return repr(float(v)) + 'f'


def main():
    out = []
    w = out.append
    w('// Generated by gen_book.py; do not edit.')
    w('struct TurnEvent { int frame; int kind; float a, b; };  // kind 0 press, 1 move, 2 release, 3 jump')
    w('struct TurnRow { float position; int front, back, target; unsigned sound; int f0, p0, f1, p1; };')
    w('struct TurnScript { const char* name; int count, start, frames, eventCount; const TurnEvent* events;'
      ' const TurnRow* rows; };')
    kinds = {'press': 0, 'move': 1, 'release': 2, 'jump': 3}
    for i, (name, count, start, frames, events) in enumerate(SCRIPTS):
        w('static const TurnEvent kEvents%d[] = {' % i)
        for (ef, kind, a, c) in events:
            w('  {%d, %d, %s, %s},' % (ef, kinds[kind], fl(a), fl(c)))
        w('};')
        w('static const TurnRow kRows%d[] = {' % i)
        for r in run_script(count, start, frames, events):
            w('  {%s, %d, %d, %d, %du, %d, %d, %d, %d},' % ((fl(r[0]),) + r[1:]))
        w('};')
    w('static const TurnScript kTurnScripts[] = {')
    for i, (name, count, start, frames, events) in enumerate(SCRIPTS):
        w('  {"%s", %d, %d, %d, %d, kEvents%d, kRows%d},' % (name, count, start, frames, len(events), i, i))
    w('};')

    w('struct SheetCase { float p; unsigned f, d; int halves; float left[4], right[4], rscroll; int strips;'
      ' unsigned mirror; float s2[4], s3[4], opacity; };')
    w('static const SheetCase kSheetCases[] = {')
    positions = [0, 4, 7.5, 16, 20, 40, 83.6, 100, 255.5, 256, 300, 428, 450, 480, 495, 496.5, 504, 508, 512]
    for f, d in [(1, 2), (0, 1), (0, 0), (0, 2)]:
        for p in positions:
            o = sheet_layout(p, f, d)
            arr = lambda t: '{%s}' % ', '.join(fl(v) for v in t)
            w('  {%s, %du, %du, %d, %s, %s, %s, %d, %du, %s, %s, %s},' % (
                fl(p), f, d, o['halves'], arr(o['left']), arr(o['right']), fl(o['rscroll']), o['strips'],
                o['mirror'], arr(o['s2']), arr(o['s3']), fl(o['opacity'])))
    w('};')

    w('struct TocCase { unsigned count, lmin, lmax, rmin, rmax; };')
    w('static const TocCase kTocCases[] = {')
    for c in [0, 1, 2, 9, 10, 11, 18, 19, 20, 33]:
        (a, b), (c2, d) = toc_ranges(c)
        w('  {%du, %du, %du, %du, %du},' % (c, a, b, c2, d))
    w('};')

    w('struct AlbumCase { unsigned count; float w, h, mw, mh; int n; float x[18], y[18]; };')
    w('static const AlbumCase kAlbumCases[] = {')
    for count, sw, sh in [(5, 64, 64), (1, 64, 64), (2, 64, 64), (4, 64, 64), (7, 70, 60), (19, 64, 64)]:
        (mw, mh), places = album(count, sw, sh)
        xs = [p[0] for p in places] + [0] * (18 - len(places))
        ys = [p[1] for p in places] + [0] * (18 - len(places))
        w('  {%du, %s, %s, %s, %s, %d, {%s}, {%s}},' % (count, fl(sw), fl(sh), fl(mw), fl(mh), len(places),
                                                       ', '.join(fl(v) for v in xs), ', '.join(fl(v) for v in ys)))
    w('};')

    w('struct CipherLayoutCase { float c, w, h; int shown; float sw, sh, ss, px, py, pw, ph, ps, cx, cy; };')
    w('static const CipherLayoutCase kCipherLayoutCases[] = {')
    for c in [0.0, 0.1, 0.3, 0.5, 0.75, 0.76, 0.774, 0.8, 0.9, 1.0]:
        o = cipher_layout(c, 512, 490)
        w('  {%s, 512.0f, 490.0f, %d, %s},' % (fl(c), o['shown'], ', '.join(fl(o[k]) for k in
                                                                      ['sw', 'sh', 'ss', 'px', 'py', 'pw', 'ph',
                                                                       'ps', 'cx', 'cy'])))
    w('};')
    w('struct CipherRow { float current, target; unsigned unfolded; int now; };')
    w('static const int kCipherFoldAt = 5, kCipherSettleAt = 150;')
    w('static const CipherRow kCipherRows[] = {')
    for r in cipher_run(400, 5, 150):
        w('  {%s, %s, %du, %d},' % (fl(r[0]), fl(r[1]), r[2], r[3]))
    w('};')
    with open(sys.argv[1], 'w') as fp:
        fp.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
