#!/usr/bin/python3
"""Expected values of the mission HUD's rules, worked out from the rules as
written (the letter-box bars, label times, status lines and clocks, pane,
container and box layouts, summary flashes, the progress spring, completion
models and reward texts), written as C++ tables for missionhud_test.cpp."""
import math
import random
import sys

out = []


def emit(name, ctype, rows):
    out.append("const %s %s[] = {" % (ctype, name))
    for r in rows:
        out.append("    {%s}," % ", ".join(fmt(v) for v in r))
    out.append("};")


def fmt(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, float):
        return repr(float(v)) + ("" if "e" in repr(v) or "." in repr(v) else ".0")
    return str(v) + ("u" if v >= 0 else "")


rnd = random.Random(126)

# ---- the bars: b = clamp(H - W / 1.85, H / 8, H / 2) / 2 ----
sizes = [(1024, 768), (800, 600), (1920, 1080), (2560, 1080), (3440, 1440), (1280, 1024),
         (600, 1000), (1850, 1000), (1000, 1000), (1, 1000), (5000, 1000)]
sizes += [(rnd.uniform(100, 4000), rnd.uniform(100, 3000)) for _ in range(40)]
bars = []
for w, h in sizes:
    e = h - w / 1.85
    e = max(min(e, h / 2), h / 8)
    bars.append((float(w), float(h), e / 2))
emit("kBars", "BarCase", bars)

# ---- label times packed (show << 16) | fade, whole seconds, 0..65535 ----


def whole(s):
    if s != s or s <= 0:
        return 0
    if s >= 65535:
        return 65535
    return round(s)  # ties to even


labels = []
for show, fade in [(6, 2), (4, 2), (5000, 2), (2.5, 1.5), (3.5, 0.4), (0.49, 0.51), (65534.6, 2),
                   (70000, 2), (4294967.295, 2), (-1, 2), (1e30, 1e30)]:
    labels.append((float(show), float(fade), whole(show) << 16 | whole(fade)))
emit("kLabelTimes", "LabelTimeCase", labels)

# ---- the map name's sub-text by map kind ----
sub = {0: 819, 1: 23682, 12: 23682, 15: 23682, 2: 23681, 14: 23681, 4: 510, 5: 31435, 6: 31435,
       7: 818, 8: 1213, 9: 820, 10: 32240, 11: 31434, 13: 32241, 18: 71287, 19: 77605}
emit("kMapSubTexts", "MapSubCase", [(k, sub.get(k, 0)) for k in range(0, 24)])
shown = []
for mission in (0, 5, 646, 647):
    for game in (False, True):
        for k in range(0, 21):
            shown.append((mission, game, k, mission != 646 and (not game or k in (2, 14, 18))))
emit("kMapShown", "MapShownCase", shown)

# ---- status line records ----
wait = []
for f in range(0, 8):
    for secs in (0, 90):
        flags = 0x10 | (0x08 if f & 2 else 0) | (0x40 if f & 4 else 0) | (0x03 if f & 1 else 0)
        wait.append((f, secs, flags, 1 if secs else 0))
emit("kPartyWait", "PartyWaitCase", wait)
clock = []
for a in (0, 1):
    for b in (0, 1):
        for outpost in (False, True):
            for kind in (3, 4):
                for waiting in (False, True):
                    for leader in (False, True):
                        flags = (0x10 if a else 0) | (0x08 if outpost and kind != 4 and waiting and leader else 0)
                        clock.append((a, b, outpost, kind, waiting, leader, flags, 3 if b == 0 else 0))
emit("kClockLine", "ClockLineCase", clock)

# ---- clocks: a countdown of 45 s with button 0, steps of 0.25 s ----


def shown_of(t):
    if not t > 0:
        return 0
    if t >= 0x3FFFFF:
        return 0x3FFFFF
    return round(t)


runs = []
for ttype, start, steps, flags in [(1, 45.0, 80, 0x02), (1, 31.0, 12, 0x02), (1, 2.0, 16, 0x00),
                                   (2, 0.0, 12, 0x02), (1, 4294967295.0, 4, 0x02)]:
    t = start
    f = flags
    for i in range(steps):
        t = max(0.0, t - 0.25) if ttype == 1 else t + 0.25
        if (f & 0x02) and ttype == 1:
            f = (f & ~0x04) if t > 30 else (f | 0x04)
        runs.append((ttype, start, flags, i + 1, t, shown_of(t), f))
emit("kClockRuns", "ClockRunCase", runs)

# ---- the status pane's layout ----


def pane(w, h, sizes, present, bw, bh):
    wide = bh < bw
    boxes = not present[0] and not present[1]
    line = [(0.0, 0.0, 0.0, 0.0)] * 3
    band = 0.0
    n = sum(present)
    if wide:
        tall = 0.0
        xs = [0.0] * 3
        if n == 1:
            for i in range(3):
                if present[i]:
                    xs[i] = w / 2 - sizes[i][0] / 2
        else:
            if present[0]:
                xs[0] = w / 2 - sizes[0][0] - 5
            if present[2]:
                xs[2] = w / 2 + 5
            if present[1]:
                if present[0] and present[2]:
                    xs[1] = w / 2 + 5 + sizes[2][0] + 10
                elif present[0]:
                    xs[1] = w / 2 + 5
                else:
                    xs[1] = w / 2 - sizes[1][0] - 5
        for i in range(3):
            if present[i]:
                tall = max(tall, sizes[i][1])
                line[i] = (xs[i], h - sizes[i][1], sizes[i][0], sizes[i][1])
        band = tall + 10
    else:
        top = h
        for i in (0, 2, 1):
            if present[i]:
                line[i] = ((w - sizes[i][0]) / 2, top - sizes[i][1], sizes[i][0], sizes[i][1])
                top -= sizes[i][1] + 10
                band += sizes[i][1] + 10
    box = ((w - bw) / 2, h - band - bh, bw, bh) if boxes else (0.0, 0.0, 0.0, 0.0)
    # measure
    mw = mh = 0.0
    c = 0
    for i in range(3):
        if present[i]:
            if wide:
                mw += sizes[i][0] + (10 if c else 0)
                mh = max(mh, sizes[i][1])
            else:
                mw = max(mw, sizes[i][0])
                mh += sizes[i][1] + (10 if c else 0)
            c += 1
    if boxes:
        mh += bh + 10
    return wide, boxes, line, band, box, (max(mw, w), max(mh, h))


panes = []
for mask in range(8):
    for bw, bh in ((466.0, 208.0), (308.0, 316.0)):
        for _ in range(3):
            sizes = [(float(rnd.randint(60, 300)), float(rnd.randint(20, 90))) for _ in range(3)]
            present = [bool(mask & (1 << i)) for i in range(3)]
            w, h = float(rnd.randint(300, 900)), float(rnd.randint(300, 700))
            wide, boxes, line, band, box, meas = pane(w, h, sizes, present, bw, bh)
            row = [w, h] + [v for s in sizes for v in s] + present + [bw, bh, wide, boxes]
            row += [v for l in line for v in l] + [band] + list(box) + list(meas)
            panes.append(tuple(row))
emit("kPanes", "PaneCase", panes)

# ---- score box container: per quadrant and orientation ----


def main_pos(box, m, d):
    p0 = m / 2 - (1.5 * d + 8)
    return {1: p0, 0: p0 + d + 8, 2: p0 + 2 * (d + 8), 4: m / 2 - d - 4, 5: m / 2 + 4, 3: m / 2 - d / 2}[box]


cont = []
for cx, cy, rw, rh, w, h in [(900, 100, 1000, 800, 466, 208), (100, 700, 1000, 800, 466, 208),
                             (900, 700, 1000, 800, 308, 316), (100, 100, 1000, 800, 308, 316),
                             (500, 100, 1000, 800, 600, 250), (700, 300, 1000, 800, 200, 500)]:
    flags = (1 if cx > rw / 2 else 0) | (2 if cy < rh / 2 else 0) | (4 if w < h else 0)
    for box in range(6):
        bh = float(rnd.randint(30, 100))
        if not flags & 4:
            row = 0 if flags & 2 else h - 100
            x = main_pos(box, w, 150)
            y = row
            if box == 3:
                y = row + 108 if flags & 2 else row - 108
        else:
            col = w - 150 if flags & 1 else 0
            y = main_pos(box, h, 100)
            x = col
            if box == 3:
                x = col - 158 if flags & 1 else col + 158
        cont.append((float(cx), float(cy), float(rw), float(rh), float(w), float(h), flags, box, bh,
                     float(x), float(y + 100 - bh)))
emit("kContainer", "ContainerCase", cont)

# ---- a box's layout with and without icon ----
boxes = []
for title in (False, True):
    for value in (False, True):
        for icon in (False, True):
            for tip in (False, True):
                th, vh, vw, w, left = 18.0, float(rnd.randint(10, 80)), float(rnd.randint(20, 120)), 150.0, 0.0
                hgt = (th + 4 if title else 0) + (max(vh, 52) if value and icon else vh if value else 52 if icon else 0)
                vleft = left + (w - left - vw) / 2 - (26 if tip else 0)
                boxes.append((title, th, value, vh, vw, icon, tip, w, hgt, vleft))
emit("kBoxes", "BoxCase", boxes)
emit("kIcons", "IconCase", [(i, i <= 10 or i in (14, 16, 17)) for i in range(0, 24)] + [(0xFFFFFFFF, False)])

# ---- summary flashes ----
fl = []
for side in (0, 1):
    for x0, y0, x1, y1 in [(0, 10, 200, 24), (500, 40, 900, 100), (10, 0, 20, 30)]:
        x = x0 + 12 if side == 0 else x1 - 12
        fl.append((side, float(x0), float(y0), float(x1), float(y1), float(x), (y0 + y1) / 2,
                   2 * max(y1 - y0, 24.0)))
emit("kFlashes", "FlashCase", fl)

# ---- the progress spring: 60 steps a second in mission 467 ----


def spring(shown, vel, target, dt):
    w = 2 / 0.5
    x = w * dt
    k = 1 / (1 + x + x * x / 2 + x ** 3 / 6)
    c = shown - target
    t = dt * (vel + w * c)
    return target + k * (c + t), k * (vel - w * t)


sp = []
for target, fps, secs in [(1.0, 60, 1.0), (0.5, 30, 1.0), (1.0, 60, 0.5), (0.25, 20, 2.0), (1.0, 10, 1.0)]:
    s, v = 0.0, 0.0
    for _ in range(int(fps * secs)):
        s, v = spring(s, v, target, 1.0 / fps)
    sp.append((target, fps, secs, s, v))
emit("kSpring", "SpringCase", sp)


def fixed(v):
    if v != v or v <= 0:
        return 0
    if v >= 1:
        return 2048
    return round(v * 2048)


emit("kFixed", "FixedCase", [(v, fixed(v)) for v in (0.0, 0.5, 1.0, 0.25, 0.0001, 0.9999, 1.5, -0.5, 1e30)])


def item_origin(w, h, lower, left, before, iw, ih):
    if h < w:
        return (0 if left else w - iw), (before if lower else h - before - ih)
    return (before if left else w - before - iw), (0 if lower else h - ih)


items = []
for w, h in ((400.0, 120.0), (120.0, 400.0)):
    for lower in (False, True):
        for left in (False, True):
            before = 0.0
            for i in range(3):
                iw, ih = (w, float(rnd.randint(20, 40))) if h < w else (float(rnd.randint(16, 30)), h)
                x, y = item_origin(w, h, lower, left, before, iw, ih)
                items.append((w, h, lower, left, before, iw, ih, float(x), float(y)))
                before += (ih + 3) if h < w else (iw + 2)
emit("kItems", "ItemCase", items)

# ---- completion models and actions ----
A, B, C, D, E, F, NONE = range(7)
comp = []
for msg in range(0x10000150, 0x10000155):
    for world in range(0, 7):
        for mode in (False, True):
            for medal in range(0, 5):
                for held in range(4):
                    for gained in range(4):
                        model, action, post = NONE, 0, True
                        if msg == 0x10000150:
                            model, action, post = A, 0x35E6AE29, False
                        elif msg == 0x10000151:
                            model, action = B, 0x35E6AE29
                        elif msg == 0x10000154:
                            model, action = C, 0xD08981E2
                        elif msg == 0x10000152:
                            if 1 <= medal <= 3:
                                second = {2: 0x36375250, 3: 0x3000A470}
                                if mode and world in (2, 4, 5):
                                    model, action = C, second.get(medal, 0xEED59343)
                                elif not mode and world == 2:
                                    model, action = D, second.get(medal, 0x31E4DA33)
                                elif not mode and world in (4, 5):
                                    model, action = E, second.get(medal, 0x31E4DA33)
                        else:
                            if world in (0, 1):
                                h = held | gained
                                if mode:
                                    if h & 1:
                                        model, action = C, (0x36375250 if h & 2 else 0xEED59343)
                                    elif h & 2:
                                        model, action = C, 0xEFFC3528
                                else:
                                    if gained & 1:
                                        model, action = F, (0xCB8A2E7F if held & 2 else 0xEED59343)
                                    elif gained & 2:
                                        model, action = F, (0xB23844D1 if held & 1 else 0xEFFC3528)
                        if msg != 0x10000152 and medal:
                            continue  # the medal is read for 0x10000152 only
                        if msg != 0x10000153 and (held or gained):
                            continue
                        comp.append((msg, world, mode, medal, held, gained, model, action, post))
emit("kCompletion", "CompletionCase", comp)

rew = []
for a1 in (0, 7):
    for a2 in (0, 30):
        for a3 in (0, 500):
            if not a1:
                rew.append((a1, a2, a3, 3, 0, 0, 0, 0))
                continue
            params = [a1] + ([a2] if a2 else []) + ([a3] if a3 else [])
            text = 61803 if a2 and a3 else 61802 if a2 else 64899 if a3 else 1237
            rew.append((a1, a2, a3, text, len(params), *(params + [0, 0])[:3]))
emit("kRewards", "RewardCase", rew)

with open(sys.argv[1], "w") as f:
    f.write("// Generated by gen_missionhud.py.\n" + "\n".join(out) + "\n")
