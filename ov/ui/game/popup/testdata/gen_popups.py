#!/usr/bin/env python3
"""Expected values of the pop-up panels' rules, written from their
description alone: the notice blurb's lines after sequences of notices and
clears, the display times of notify texts, hints and unlock blurbs, the
hint's picture side, the promotion notice's texts for every feature, type
and row, its feature choice and countdown, and the performance figures.
Writes a C++ include of case tables (argument: the output path)."""
import math
import random
import sys

HEADING, REPLACE = 1, 2
MAX_LINES = 50


def blurb_run(events):
    """Replays notices ('N', flags) and clears ('C'); returns the lines
    (heading, bullet shown) and the number of times a notice found the
    list empty (each sets the sound pending)."""
    lines, clear_pending, sounds = [], False, 0
    for ev in events:
        if ev[0] == 'C':
            clear_pending = True
            continue
        flags = ev[1]
        if clear_pending or flags & REPLACE:
            clear_pending = False
            lines = []
        if len(lines) >= MAX_LINES:
            lines = lines[len(lines) - (MAX_LINES - 1):]
        if not lines:
            sounds += 1
        had = bool(lines)
        # A new line's bullet shows unless it is a heading; the first
        # line's is set by the notice that follows: shown once there are
        # two lines, hidden when alone.
        lines.append([bool(flags & HEADING), not (flags & HEADING)])
        if not lines[0][0]:
            lines[0][1] = had
    return lines, sounds


def blurb_cases():
    fixed = [
        [('N', 0)],
        [('N', 0), ('N', 0)],
        [('N', 0), ('N', 0), ('N', REPLACE)],
        [('N', 0), ('C',), ('N', 0)],
        [('N', HEADING)],
        [('N', HEADING), ('N', 0)],
        [('N', 0), ('N', HEADING), ('N', 0)],
        [('C',), ('C',), ('N', REPLACE | HEADING), ('N', 0)],
        [('N', 0)] * 60,
        [('N', HEADING)] + [('N', 0)] * 55,
    ]
    rnd = random.Random(131)
    for _ in range(40):
        n = rnd.randrange(1, 120)
        ev = []
        for _ in range(n):
            if rnd.random() < 0.05:
                ev.append(('C',))
            else:
                ev.append(('N', rnd.choice([0, 0, 0, HEADING, REPLACE, HEADING | REPLACE])))
        fixed.append(ev)
    return fixed


def notify_seconds(chars, shows):
    s = 1 + 0.075 * chars
    out = []
    for _ in range(shows):
        s = max(s + 1, 4)
        out.append(s)
    return out


def round_half_up(x):
    return int(math.floor(x + 0.5)) if x > 0 else 0


ROWS = {0: (91, 164429, 73491), 3: (91, 164429, 73491), 4: (91, 164429, 73491),
        1: (92, 164431, 73491), 5: (92, 164431, 73491),
        2: (51763, 205456, 73491), 6: (51763, 205456, 73491),
        7: (57877, 326477, 73491), 8: (82798, 257830, 73491), 9: (82798, 257830, 73491)}


def feature_row(code):
    """body texts by type, name override, link override, trailer"""
    if code == 78:
        return (82404, 82799, 82800), None, None, None
    bodies = (81955 if code == 132 else 82405, 81953, 81954)
    if code == 79:
        return bodies, 82764, 82766, (82767, 345011)
    if code == 81:
        return bodies, None, 88083, (91505, 359267)
    if code == 82:
        return bodies, None, 88082, None
    return bodies, None, None, None


def hours(secs):
    # Text 59835 of the hours' text 1638 and the minutes' text 1637, each
    # with its number.
    return '59835[10=1638[1=#%d],11=1637[1=#%d]]' % (secs // 3600, secs % 3600 // 60)


def promo_text(ptype, feature, promotion, start, flag, seconds):
    name_r, number, link_r = ROWS[promotion]
    bodies, name_o, link_o, trailer = feature_row(feature)
    name = name_o if name_o else name_r
    link = link_o if link_o else link_r
    secs = round_half_up(seconds)
    common = '1=#%d,10=@%d' % (number, name)
    if ptype == 2 and flag:
        return '83571[%s,11=@%d]' % (common, link)
    if ptype == 0:
        s = '%d[%s,11=@%d]' % (bodies[0], common, link)
        if trailer:
            s += '+%d[1=#%d]' % trailer
        return s
    if ptype == 1:
        s = '%d[%s,11=D%d,12=%s]' % (bodies[1], common, start, hours(secs))
    else:
        left = ('1635[1=#%d,10=@1636]' % secs) if seconds < 60 else hours(secs)
        s = '%d[%s,11=%s]' % (bodies[2], common, left)
    if feature != 78:
        s += '+82406[10=@%d]' % link
        s += ('+%d[1=#%d]' % trailer) if trailer else '+82765[]'
    return s


def promo_cases():
    out = []
    features = list(range(78, 98)) + [132]
    rnd = random.Random(211)
    for f in features:
        for p in range(10):
            for t in range(3):
                for flag in ([0, 1] if t == 2 else [0]):
                    secs = rnd.choice([0.0, 0.4, 0.5, 12.6, 59.4, 59.6, 60.0, 3599.5, 3661.0, 90061.2])
                    start = rnd.randrange(0, 2 ** 31)
                    out.append((t, f, p, start, flag, secs, promo_text(t, f, p, start, flag, secs)))
    return out


def pick_feature(held):
    for c in range(78, 98):
        if (c - 11) in held:
            return c
    return 132


def main():
    out = []
    w = out.append
    w('// Generated by gen_popups.py: do not edit.')
    # blurb
    cases = blurb_cases()
    for i, ev in enumerate(cases):
        seq = ','.join('%d' % (-1 if e[0] == 'C' else e[1]) for e in ev)
        w('static const int kBlurbEvents%d[] = {%s};' % (i, seq))
    w('struct BlurbCase { const int* events; unsigned count; const char* lines; unsigned sounds; };')
    w('static const BlurbCase kBlurbCases[] = {')
    for i, ev in enumerate(cases):
        lines, sounds = blurb_run(ev)
        shape = ''.join(('H' if h else ('b' if b else '-')) for h, b in lines)
        w('  {kBlurbEvents%d, %d, "%s", %d},' % (i, len(ev), shape, sounds))
    w('};')
    # notify text: characters, then the first three shows' times
    w('struct NotifyCase { unsigned chars; float shows[3]; };')
    w('static const NotifyCase kNotifyCases[] = {')
    for n in [0, 1, 10, 26, 27, 40, 100, 400]:
        s = notify_seconds(n, 3)
        w('  {%d, {%.6ff, %.6ff, %.6ff}},' % (n, s[0], s[1], s[2]))
    w('};')
    # waiting bound: waiting count -> dropped before one more
    w('static const unsigned kNotifyDrop[][2] = {')
    for n in [0, 1, 15, 16, 17, 40]:
        w('  {%d, %d},' % (n, max(0, n - 15)))
    w('};')
    # hints: milliseconds, characters -> display seconds (0 ms: from the
    # text), timer
    w('struct HintCase { unsigned ms; unsigned chars; float display; float timer; };')
    w('static const HintCase kHintCases[] = {')
    for ms, n in [(0, 0), (0, 20), (0, 100), (4500, 3), (10500, 300), (1, 0)]:
        d = ms / 1000.0 if ms else 1 + 0.075 * n
        w('  {%d, %d, %.6ff, %.6ff},' % (ms, n, d, d + 1))
    w('};')
    w('struct HintSideCase { float centre, screen; bool left; };')
    w('static const HintSideCase kHintSides[] = {')
    for c, s in [(100, 1000), (499.9, 1000), (500, 1000), (900, 1000), (0, 0)]:
        w('  {%.1ff, %.1ff, %s},' % (c, s, 'true' if c < s / 2 else 'false'))
    w('};')
    # hint slots
    w('static const int kHintSlots[][2] = {')
    for n in [0, 5, 6, 9, 13, 14, 18, 0xFFFFFFFF]:
        w('  {%d, %d},' % (n if n < 2 ** 31 else -1, n - 6 if 6 <= n <= 13 else -1))
    w('};')
    # unlocks: characters (-1 no description) -> display, timer
    w('struct UnlockCase { int chars; float display; float timer; };')
    w('static const UnlockCase kUnlockCases[] = {')
    for n in [-1, 0, 10, 66, 67, 200, 1000]:
        d = 6.0 if n < 0 else max(1 + 0.075 * n, 6.0)
        w('  {%d, %.6ff, %.6ff},' % (n, d, d + 1))
    w('};')
    w('struct UnlockKindCase { unsigned type; unsigned header, chat; int child; float w, h; };')
    w('static const UnlockKindCase kUnlockKinds[] = {')
    for t, row in enumerate([(55785, 55786, 1, 64, 64), (1154, 1157, 0, 52, 64), (1155, 1158, 3, 64, 64),
                             (1156, 1159, 2, 64, 64)]):
        w('  {%d, %d, %d, %d, %.1ff, %.1ff},' % ((t,) + row))
    w('};')
    # promotions
    w('struct PromoCase { unsigned type, feature, promotion, start, flag; float seconds; const char* text; };')
    w('static const PromoCase kPromoCases[] = {')
    for t, f, p, start, flag, secs, text in promo_cases():
        w('  {%d, %d, %d, %du, %d, %.6ff, "%s"},' % (t, f, p, start, flag, secs, text))
    w('};')
    # the feature choice: held account features -> code
    w('struct PickCase { unsigned held[4]; unsigned count; unsigned code; };')
    w('static const PickCase kPickCases[] = {')
    for held in [[], [66], [67], [86], [87], [70, 68], [131, 0], [75, 86, 67]]:
        pad = held + [0] * (4 - len(held))
        w('  {{%s}, %d, %d},' % (', '.join(str(h) for h in pad), len(held), pick_feature(set(held))))
    w('};')
    # the countdown: seconds and steps -> the seconds after each step
    w('struct CountCase { float seconds; float steps[4]; float left[4]; };')
    w('static const CountCase kCountCases[] = {')
    for secs, steps in [(3.0, [1.0, 1.0, 1.0, 1.0]), (2.5, [1.0, 1.0, 1.0, 1.0]), (10.0, [0.5, 4.0, 6.0, 1.0]),
                        (0.0, [1.0, 1.0, 1.0, 1.0])]:
        left, s = [], secs
        for e in steps:
            s = max(s - e, 0.0)
            left.append(s)
        w('  {%.6ff, {%s}, {%s}},' % (secs, ', '.join('%.6ff' % e for e in steps),
                                     ', '.join('%.6ff' % e for e in left)))
    w('};')
    # the perf figures: counters and rates -> the line's numbers
    w('struct PerfCase { unsigned frame, draw; unsigned long long rate1, rate0; unsigned out[3]; };')
    w('static const PerfCase kPerfCases[] = {')
    for fr, dr, r1, r0 in [(60, 1200, 0, 0), (30, 5, 2048, 1024), (1, 2, 7, 90000), (0, 0, 2 ** 40, 3)]:
        w('  {%d, %d, %dull, %dull, {%d, %d, %du}},' % (fr, dr, r1, r0, fr, dr, min(max(r1, r0), 2 ** 32 - 1)))
    w('};')
    with open(sys.argv[1], 'w') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
