#!/usr/bin/env python3
"""Expected values of the observer browser's and HUD panels' rules, written
from their description alone: categories by game type and event index with
their names and preference flags, entry icons, the order of categories and
games, the refresh's removals and additions, the rotation of automatic
observing on a scripted generator, the countdown, the card's running time
and the parties panel (rosters per width, corners, reports, arrangement).
Writes a C++ include of case tables (argument: the output path)."""
import math
import random
import sys

U32 = 0xFFFFFFFF
BY_TYPE = {1: 7, 2: 3, 3: 4, 4: 5, 5: 8, 6: 9, 7: 6, 8: 2, 9: 1}


def category(gtype, event):
    if gtype >= 10:
        return 13                      # always-open category of unknown types
    if gtype:
        return BY_TYPE[gtype]
    if 1 <= event <= 24:
        return 0
    c = (event + 10) & U32
    return c if c < 12 else 12


def has_event_name(e):
    return 1 <= e <= 24 or 100 <= e <= 102


# name kinds: 0 text id, 1 event name, 2 text 2670 with the number, 3 type name
def category_name(cat, gtype, event):
    if cat in (0, 13):
        return (0, 2663)
    if 10 <= cat <= 12:
        return (1, event) if has_event_name(event) else (2, event)
    return (3, gtype)


def pref_flag(cat):
    return 27 + cat if cat <= 8 else 0


def icon(event, mission, known, kind, word28):
    table = {1: 22, 2: 23, 3: 24, 13: 29, 14: 28}
    if event in table:
        return table[event]
    if 4 <= event <= 12:
        return event
    if mission >= 877 or not known:
        return -1
    if kind == 3:
        return 0
    if kind == 16:
        return 30
    if mission == 75:
        return 3
    if word28 == 0:
        return -1
    return 1 if word28 <= 6 else 2


def vec(values):
    return '{' + ', '.join('%du' % (v & U32) for v in values) + '}'


def category_cases():
    rows = []
    events = [0, 1, 2, 12, 24, 25, 26, 99, 100, 101, 102, 103, 255, U32, U32 - 1, U32 - 9, U32 - 10]
    for t in list(range(0, 12)) + [255, U32]:
        for e in events:
            c = category(t, e)
            k, v = category_name(c, t, e)
            rows.append('{%du, %du, %du, %d, %du, %du}' % (t, e & U32, c, k, v & U32, pref_flag(c)))
    return 'const CategoryCase kCategoryCases[] = {\n  ' + ',\n  '.join(rows) + '};\n'


def icon_cases():
    rows = []
    for e in [0, 1, 2, 3, 4, 8, 12, 13, 14, 15, 24, 100]:
        for (m, known, kind, w) in [(1, 1, 3, 0), (2, 1, 16, 9), (75, 1, 0, 0), (75, 1, 3, 0), (10, 1, 0, 0),
                                    (10, 1, 0, 1), (10, 1, 0, 6), (10, 1, 0, 7), (10, 1, 0, 1000), (876, 1, 0, 3),
                                    (877, 1, 3, 1), (5000, 1, 0, 1), (11, 0, 0, 1)]:
            rows.append('{%du, %du, %s, %du, %du, %d}' % (e, m, 'true' if known else 'false', kind, w,
                                                           icon(e, m, known, kind, w)))
    return 'const IconCase kIconCases[] = {\n  ' + ',\n  '.join(rows) + '};\n'


def order_cases(rnd):
    # Categories (number, name) in the order the list shows them; games by
    # minutes, missing records (None) last.
    out = []
    for _ in range(30):
        n = rnd.randrange(1, 8)
        cats = [(rnd.randrange(0, 14), rnd.choice(['Alpha', 'Beta', 'Gamma', 'alpha', 'B'])) for _ in range(n)]
        order = sorted(range(n), key=lambda i: (cats[i][0], cats[i][1].encode('utf-16-be'), i))
        out.append('{%s, {%s}, %s}' % (vec([c for c, _ in cats]), ', '.join('L"%s"' % s for _, s in cats),
                                       vec(order)))
    cats = 'const CategoryOrderCase kCategoryOrderCases[] = {\n  ' + ',\n  '.join(out) + '};\n'
    out = []
    for _ in range(30):
        n = rnd.randrange(1, 9)
        mins = [None if rnd.random() < 0.2 else rnd.choice([0, 1, 5, 60, 600, U32]) for _ in range(n)]
        order = sorted(range(n), key=lambda i: (mins[i] is None, mins[i] if mins[i] is not None else 0, i))
        out.append('{%s, %s, %s}' % (vec([m if m is not None else 0 for m in mins]),
                                     vec([0 if m is None else 1 for m in mins]), vec(order)))
    return cats + 'const GameOrderCase kGameOrderCases[] = {\n  ' + ',\n  '.join(out) + '};\n'


def refresh_cases(rnd):
    out = []
    for _ in range(40):
        listed = [rnd.randrange(0, 12) for _ in range(rnd.randrange(0, 10))]
        table = [rnd.randrange(0, 12) for _ in range(rnd.randrange(0, 10))]
        remove = sorted(set(listed) - set(table))
        add = sorted(k for k in set(table) - set(listed) if k != 0)
        out.append('{%s, %s, %s, %s}' % (vec(listed), vec(table), vec(remove), vec(add)))
    return 'const RefreshCase kRefreshCases[] = {\n  ' + ',\n  '.join(out) + '};\n'


class Rotation:
    def __init__(self, rand):
        self.pool, self.excluded, self.history = [], [], []
        self.cursor, self.current = 0, 0
        self.rand = rand

    def shuffle(self, v):
        n = len(v)
        for i in range(n):
            j = self.rand() % n
            v[n - 1 - i], v[j] = v[j], v[n - 1 - i]

    def update(self, collapsed, shown):
        self.excluded = sorted(collapsed)
        if shown is None:
            return
        i = 0
        while i < len(self.pool):
            if self.pool[i] not in shown:
                self.pool[i] = self.pool[-1]
                self.pool.pop()
            else:
                i += 1
        i = 0
        while i < len(self.history):
            if self.history[i] not in shown:
                del self.history[i]
                if i < self.cursor:
                    self.cursor -= 1
            else:
                i += 1
        for k in shown:
            if k not in self.pool and k not in self.history:
                self.pool.append(k)
        self.shuffle(self.pool)

    def pick(self):
        for i, k in enumerate(self.pool):
            if k in self.excluded:
                continue
            self.pool[i] = self.pool[-1]
            self.pool.pop()
            self.history.append(k)
            self.current = k
            return k
        n = len(self.history)
        if n == 0:
            return 0
        self.cursor = min(self.cursor, n)
        wrap = not (n == 1 or self.cursor >= n - 1)
        while True:
            if self.cursor > 0:
                self.cursor -= 1
            elif wrap:
                self.cursor = n - 1
                self.shuffle(self.history)
                wrap = False
            k = self.history[self.cursor]
            if k != self.current and k not in self.excluded:
                self.current = k
                return k
            if not wrap and self.cursor == 0:
                return 0


def rotation_cases(rnd):
    """Scenarios of operations: ('U', collapsed, shown), ('E', collapsed) for
    exclusion-only updates, ('P',) picks. The generator returns the script's
    numbers in turn (cycling). Each step records the pick's result and the
    state after it."""
    out = []
    fixed = [
        # one game only: picked once, then 0
        [('U', [], [7]), ('P',), ('P',), ('P',)],
        # every category collapsed: nothing to pick
        [('U', [1, 2], []), ('P',)],
        # three games, picked once each, then from the history
        [('U', [], [1, 2, 3]), ('P',), ('P',), ('P',), ('P',), ('P',), ('P',), ('P',)],
        # a collapse excludes without reshuffling; opening again
        [('U', [], [1, 2, 3, 4]), ('E', [2, 3]), ('P',), ('P',), ('P',), ('E', []), ('P',)],
        # games going and coming between picks
        [('U', [], [5, 6, 7]), ('P',), ('P',), ('U', [], [6, 8]), ('P',), ('P',), ('P',)],
    ]
    scenarios = list(fixed)
    for _ in range(40):
        ops = []
        for _ in range(rnd.randrange(1, 25)):
            r = rnd.random()
            keys = rnd.sample(range(1, 10), rnd.randrange(0, 7))
            split = rnd.randrange(0, len(keys) + 1)
            if r < 0.25:
                ops.append(('U', keys[:split], keys[split:]))
            elif r < 0.35:
                ops.append(('E', keys[:split]))
            else:
                ops.append(('P',))
        scenarios.append(ops)
    for si, ops in enumerate(scenarios):
        script = [rnd.randrange(0, 1 << 32) for _ in range(rnd.randrange(1, 9))] if si else [0]
        state = {'i': 0}

        def rand():
            v = script[state['i'] % len(script)]
            state['i'] += 1
            return v
        rot = Rotation(rand)
        steps = []
        for op in ops:
            if op[0] == 'U':
                rot.update(op[1], op[2])
                steps.append('{0, %s, %s, 0u, %s, %s, %du, %du}' % (vec(op[1]), vec(op[2]), vec(rot.pool),
                                                                   vec(rot.history), rot.cursor, rot.current))
            elif op[0] == 'E':
                rot.update(op[1], None)
                steps.append('{1, %s, {}, 0u, %s, %s, %du, %du}' % (vec(op[1]), vec(rot.pool), vec(rot.history),
                                                                    rot.cursor, rot.current))
            else:
                k = rot.pick()
                steps.append('{2, {}, {}, %du, %s, %s, %du, %du}' % (k, vec(rot.pool), vec(rot.history),
                                                                     rot.cursor, rot.current))
        out.append('{%s, {%s}}' % (vec(script), ',\n    '.join(steps)))
    return 'const RotationCase kRotationCases[] = {\n  ' + ',\n  '.join(out) + '};\n'


def countdown_cases():
    """From -15 (steps exact in binary floats): the elapsed steps; after each, the text changed, ended, and
    the whole seconds shown (floor, sign dropped)."""
    out = []
    for steps in [[1.0] * 16, [0.5] * 31, [0.25, 0.75, 3.0, 10.875, 0.125], [14.9375, 0.0625], [20.0], [0.375] * 60]:
        value, rows = -15.0, []
        for s in steps:
            before = math.floor(value)
            value = value + s
            after = math.floor(value)
            rows.append('{%r, %s, %s, %d}' % (s, 'true' if after != before else 'false',
                                             'true' if after >= 0 else 'false', abs(after)))
            if after >= 0:
                break
        out.append('{{%s}}' % ', '.join(rows))
    return 'const CountdownCase kCountdownCases[] = {\n  ' + ',\n  '.join(out) + '};\n'


UNITS = [1, 60, 3600, 86400, 604800, 2629744, 31556926]


def elapsed(minutes):
    s = minutes * 60
    u = 6
    while u > 0 and s < UNITS[u]:
        u -= 1
    return u, s // UNITS[u]


def elapsed_cases():
    out = []
    for start in [0, 59, 71582788, 71582789, U32 - 1, U32]:
        u, c = elapsed(start)
        out.append('{%du, %du, %du}' % (start, u, c))
    return 'const ElapsedCase kElapsedCases[] = {\n  ' + ',\n  '.join(out) + '};\n'


def card_cases(rnd):
    out = []
    for _ in range(12):
        minutes0, last0 = rnd.randrange(0, 1000), rnd.randrange(0, 1 << 32)
        minutes, last, now = minutes0, last0, last0
        rows = []
        for _ in range(rnd.randrange(1, 10)):
            now = (now + rnd.choice([30000, 30000, 30001, 59999, 60000, 90000, 185000])) & U32
            passed = (now - last) & U32
            ticked = passed >= 60000
            if ticked:
                minutes = (minutes + passed // 60000) & U32
                last = now
            rows.append('{%du, %s, %du}' % (now, 'true' if ticked else 'false', minutes))
        out.append('{%du, %du, {%s}}' % (minutes0, last0, ', '.join(rows)))
    return 'const CardTickCase kCardTickCases[] = {\n  ' + ',\n  '.join(out) + '};\n'


def parties_cases(rnd):
    out = []
    for w in [0, 1, 219, 220, 221, 439, 440, 441, 660, 1000, 1920]:
        for p in [0, 1, 2, 3, 5, 9]:
            n = min(p, math.ceil(w / 220)) if w > 0 else 0
            mw = min(280 * p, w)
            out.append('{%r, %du, %du, %r}' % (float(w), p, n, float(mw)))
    shown = 'const ShownCase kShownCases[] = {\n  ' + ',\n  '.join(out) + '};\n'
    out = []
    for (x, y, w, h, pw, ph) in [(0, 0, 100, 50, 1000, 500), (900, 0, 100, 50, 1000, 500),
                                 (0, 450, 100, 50, 1000, 500), (900, 450, 100, 50, 1000, 500),
                                 (450, 225, 100, 50, 1000, 500), (449, 224, 100, 50, 1000, 500),
                                 (451, 226, 100, 50, 1000, 500)]:
        lower = ph / 2 > y + h / 2
        left = x + w / 2 < pw / 2
        out.append('{%r, %r, %r, %r, %r, %r, %s, %s}' % (float(x), float(y), float(w), float(h), float(pw),
                                                        float(ph), 'true' if lower else 'false',
                                                        'true' if left else 'false'))
    corner = 'const CornerCase kCornerCases[] = {\n  ' + ',\n  '.join(out) + '};\n'
    out = []
    for _ in range(50):
        ids = rnd.sample(range(1, 12), rnd.randrange(0, 8))
        children = [(i, rnd.random() < 0.5) for i in ids]
        parties = rnd.sample(range(1, 12), rnd.randrange(0, 7))
        n = rnd.randrange(0, len(parties) + 1)
        order = [[c[0], c[1], False, True] for c in children]   # party, shown, created, hide
        for pid in parties[:n]:
            for o in order:
                if o[0] == pid:
                    o[3] = False
        changed = False
        cursor = 0
        for pid in parties[:n]:
            at = next((i for i, o in enumerate(order) if o[0] == pid), -1)
            if at >= 0 and order[at][1]:
                continue
            if at >= 0:
                moved = order.pop(at)
                if at < cursor:
                    cursor -= 1
            else:
                moved = [pid, False, True, False]
                changed = True
            p = cursor
            while p < len(order) and not order[p][3]:
                p += 1
            order.insert(p, moved)
            cursor = p + 1
        res = []
        for o in order:
            show = not o[3]
            if show != o[1]:
                changed = True
            res.append((o[0], show, o[2]))
        out.append('{%s, %s, %s, %du, %s, %s, %s, %s}' % (
            vec([c[0] for c in children]), vec([int(c[1]) for c in children]), vec(parties), n,
            vec([r[0] for r in res]), vec([int(r[1]) for r in res]), vec([int(r[2]) for r in res]),
            'true' if changed else 'false'))
    arrange = 'const ArrangeCase kArrangeCases[] = {\n  ' + ',\n  '.join(out) + '};\n'
    return shown + corner + arrange


def main():
    rnd = random.Random(129)
    text = '// Generated by gen_observe.py.\n'
    text += category_cases() + icon_cases() + order_cases(rnd) + refresh_cases(rnd) + rotation_cases(rnd)
    text += countdown_cases() + elapsed_cases() + card_cases(rnd)
    text += parties_cases(rnd)
    with open(sys.argv[1], 'w') as f:
        f.write(text)


if __name__ == '__main__':
    main()
