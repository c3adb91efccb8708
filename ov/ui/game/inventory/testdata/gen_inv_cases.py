#!/usr/bin/python3
"""The inventory rules' cases for inventory_test.cpp: bag layouts (cell
corners and measures, continuous and width-driven), the aggregate stack,
material cells, the storage panes and tabs, gold transfers in Python's
integers, and the salvage percentage in numpy's float32 and float64 (the
single-precision sum and factor, the double-precision subtraction and
scaling, cut toward zero)."""
import sys

import numpy as np

PITCH_X, PITCH_Y = 41, 50


def columns(width_driven, width):
    if not width_driven:
        return 5
    return max(5, int(np.floor(np.float32(width) / np.float32(PITCH_X))))


def bag(positions, cols, continuous, before):
    first = before % cols if continuous else 0
    left = positions if first == 0 else max(0, positions - (cols - first))
    rows = -(-left // cols)
    width = cols * PITCH_X + 6
    height = rows * PITCH_Y + (0 if continuous else 6) if rows else 1
    top = 4 if not continuous else (2 if first == 0 else 0)
    cells = []
    for i in range(positions):
        k = first + i
        x = 4 + (k % cols) * PITCH_X
        y = top + (k // cols) * PITCH_Y - (PITCH_Y if first else 0)
        cells.append((x, y))
    return first, rows, width, height, cells


def aggregate(heights, collapse):
    y = 0.0
    tops = []
    for h in heights:
        tops.append(y)
        if collapse:
            if h > 1.0001:
                y += h
        else:
            y += h + 4
    if not collapse and heights:
        y -= 4
    return tops, max(y, 0.0)


def usable(mask, feature, extra):
    return min(1 + bin(mask & ~1).count('1'), 4) + min(feature, 9) + (1 if extra else 0)


TIP = [47760, 47761, 47762, 47763, 87534, 87535, 87536, 87537, 87538, 100282, 100283, 100284, 100285, 100279, 18435]
ICON = [0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 16, 17]


def tab(p, a, extra):
    if p == 14:
        col = 14
    elif extra and a >= 1 and p == a - 1:
        col = 13
    elif extra and a >= 1 and p > a - 1:
        col = p - 1
    else:
        col = p
    return TIP[col], ICON[col], (p >= a and ICON[col] != 17)


def transfer(deposit, amount, gold, storage):
    if deposit:
        most = 0 if storage > 999999 else min(gold, 1000000 - storage)
    else:
        most = 0 if gold > 99999 else min(storage, 100000 - gold)
    c = min(amount, most)
    if c == 0:
        return most, 0, gold, storage
    return (most, 1, gold - c, storage + c) if deposit else (most, 1, gold + c, storage - c)


def salvage_pct(tool, t45, t46):
    if tool == 6:
        return 0
    part = np.float32(t45 + t46) * np.float32(0.03)
    pct = (np.float64(0.5) - np.float64(part)) * np.float64(100)
    return max(0, int(np.trunc(pct)))


def main():
    out = []
    w = out.append
    # Bags: positions, width-driven, width, continuous, before.
    bags = [(20, False, 0, False, 0), (12, False, 0, True, 20), (12, False, 0, True, 18),
            (20, False, 0, True, 0), (5, False, 0, True, 18), (1, False, 0, True, 19),
            (10, True, 180, False, 0), (10, True, 280, False, 0), (25, True, 300, True, 13),
            (0, False, 0, False, 0), (0, False, 0, True, 3), (15, True, 0, False, 0),
            (8, False, 0, True, 2), (45, True, 665, True, 45)]
    w('constexpr BagCase kBagCases[] = {')
    for (n, wd, width, cont, before) in bags:
        cols = columns(wd, width)
        first, rows, bw, bh, cells = bag(n, cols, cont, before)
        cs = ', '.join('{%d, %d}' % c for c in cells) or '{0, 0}'
        w('  {%d, %s, %.4ff, %s, %d, %d, %d, %d, %.4ff, %.4ff, {%s}},' % (
            n, 'true' if wd else 'false', width, 'true' if cont else 'false', before, cols, first, rows, bw, bh, cs))
    w('};')
    # Aggregate stacks: with bags of 20, 12, 5 and 1 continuous (collapse) or not.
    stacks = [([126.0, 106.0, 56.0], False), ([100.0, 150.0, 1.0, 50.0], True), ([1.0], False), ([], False),
              ([1.0, 1.0], True), ([1.0001, 2.0], True)]
    w('constexpr AggCase kAggCases[] = {')
    for hs, col in stacks:
        tops, total = aggregate(hs, col)
        w('  {%d, {%s}, %s, {%s}, %.4ff},' % (len(hs), ', '.join('%.4ff' % h for h in hs) or '0',
                                          'true' if col else 'false', ', '.join('%.4ff' % t for t in tops) or '0', total))
    w('};')
    w('constexpr MaterialCase kMaterialCases[] = {')
    for n in [0, 1, 2, 3, 17, 35, 36, 37]:
        w('  {%d, %d, %d},' % (n, 4 + (n % 3) * 70, 4 + (n // 3) * 20))
    w('};')
    w('constexpr StorageCase kStorageCases[] = {')
    for mask, feat, extra in [(1, 0, False), (0x1F, 0, False), (0xF, 2, False), (0x3, 9, False), (0xFF, 20, True),
                              (0, 0, True), (0x6, 1, True), (0xFFFFFFFF, 0xFFFFFFFF, False)]:
        w('  {0x%Xu, %du, %s, %d},' % (mask, feat, 'true' if extra else 'false', usable(mask, feat, extra)))
    w('};')
    w('constexpr TabCase kTabCases[] = {')
    for a, extra in [(6, False), (6, True), (14, True), (1, True), (14, False), (3, True)]:
        for p in range(15):
            tip, icon, faded = tab(p, a, extra)
            w('  {%d, %d, %s, %d, %d, %s},' % (p, a, 'true' if extra else 'false', tip, icon, 'true' if faded else 'false'))
    w('};')
    w('constexpr GoldCase kGoldCases[] = {')
    for dep, amt, g, s in [(True, 1, 1, 0), (False, 10, 99990, 50), (False, 50, 99990, 50), (False, 5, 100000, 50),
                           (True, 500, 300, 999900), (True, 5, 0, 10), (True, 10, 10, 1000000),
                           (False, 1000, 100, 400), (True, 70000, 100000, 0), (False, 0, 10, 10),
                           (True, 999999, 100000, 950000), (False, 4000000000, 0, 1000000)]:
        most, sends, ng, ns = transfer(dep, amt, g, s)
        w('  {%s, %du, %du, %du, %du, %s, %du, %du},' % ('true' if dep else 'false', amt, g, s, most,
                                                       'true' if sends else 'false', ng, ns))
    w('};')
    w('constexpr SalvageCase kSalvageCases[] = {')
    for tool, a, b in [(2, 5, 3), (2, 1, 0), (2, 0, 1), (2, 0, 0), (6, 0, 0), (6, 5, 3), (3, 17, 0), (2, 9, 8),
                       (2, 8, 8), (2, 3, 0), (2, 7, 0), (2, 11, 0), (2, 13, 0), (2, 15, 0), (3, 2, 4), (2, 1000, 1)]:
        w('  {%d, %d, %d, %d},' % (tool, a, b, salvage_pct(tool, a, b)))
    w('};')
    with open(sys.argv[1], 'w') as f:
        f.write('\n'.join(out) + '\n')


main()
