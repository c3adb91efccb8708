#!/usr/bin/python3
"""Expected answers of the map windows' shared utilities, as C++ tables.

A small synthetic mission table (rows by word meaning: world, kind, flags,
threshold, controlling faction, successor, continent position, outpost and
game-map rectangles, map image) and the neighbours' states, with the answers
worked out here from the rules as written for the map utilities.
"""
import math
import sys

import numpy as np

MISSIONS = 877
WORLDS = 9
OUTPOST, GAME = 0, 1
INF = math.inf

# id, world, kind, flags, threshold, state, successor, x, y, A, B, image
ROWS = [
    (3, 0, 1, 0, 0, 0, MISSIONS, 100, 200, (10, 20, 30, 40), (50, 60, 70, 80), 0),
    (4, 0, 2, 0, 0, 0, MISSIONS, 0, 0, (10, 20, 30, 41), (0, 0, 0, 0), 0),
    (5, 0, 14, 0, 0, 0, MISSIONS, 5, 5, (0, 0, 0, 0), (1, 2, 5, 8), 0),
    (6, 1, 17, 0, 0, 0, MISSIONS, 7, 9, (0, 0, 0, 0), (0, 0, 0, 0), 0),
    (7, 1, 18, 0, 0, 0, MISSIONS, 0, 0, (2, 4, 6, 8), (0, 0, 0, 0), 0),
    (8, 0, 4, 0x20, 0, 0, MISSIONS, 11, 12, (0, 0, 0, 0), (0, 0, 0, 0), 0),
    (9, 0, 1, 0x10000, 0, 0, MISSIONS, 13, 14, (0, 0, 0, 0), (0, 0, 0, 0), 0),
    (10, 0, 1, 0x8000000, 0, 0, 4, 15, 16, (0, 0, 0, 0), (0, 0, 0, 0), 0),
    (11, 0, 1, 0x8000000, 0, 0, 5, 15, 16, (0, 0, 0, 0), (0, 0, 0, 0), 0),
    (12, 0, 1, 0, 0, 0, MISSIONS, 0, 0, (0, 0, 0, 0), (0, 0, 0, 0), 0),
    (13, 0, 1, 0, 0, 0, MISSIONS, 300, 20, (0, 0, 0, 0), (0, 0, 0, 0), 0),
    (14, 0, 1, 0x40000, 0, 0, MISSIONS, 300, 34, (0, 0, 0, 0), (0, 0, 0, 0), 4321),
    (15, 0, 1, 0x40000, 0, 0, MISSIONS, 300, 0, (0, 0, 0, 0), (0, 0, 0, 0), 0),
    (20, 2, 1, 0, 0, 0, MISSIONS, 1, 1, (0, 0, 0, 0), (0, 0, 0, 0), 0),
    (21, 2, 1, 0, 0, 1, MISSIONS, 1, 1, (0, 0, 0, 0), (0, 0, 0, 0), 0),
    (22, 2, 1, 0, 500, 4, MISSIONS, 1, 1, (0, 0, 0, 0), (0, 0, 0, 0), 0),
    (23, 2, 1, 0, 0, 4, MISSIONS, 1, 1, (0, 0, 0, 0), (0, 0, 0, 0), 0),
    (24, 1, 1, 0, 500, 4, MISSIONS, 1, 1, (0, 0, 0, 0), (0, 0, 0, 0), 0),
    (25, 0, 1, 0, 0, 0, MISSIONS, 0, 0, (0xFFFFFFF0, 4, 0xFFFFFFFE, 7), (0, 0, 0, 0), 0),
    # ports: chapters 0..5 and the extra port
    (100, 0, 1, 0, 0, 0, MISSIONS, 1, 1, (0, 0, 0, 0), (0, 0, 0, 0), 0),
    (101, 1, 1, 0, 0, 0, MISSIONS, 1, 1, (0, 0, 0, 0), (0, 0, 0, 0), 0),
    (102, 2, 1, 0, 0, 0, MISSIONS, 1, 1, (0, 0, 0, 0), (0, 0, 0, 0), 0),
    (103, 3, 1, 0, 0, 0, MISSIONS, 1, 1, (0, 0, 0, 0), (0, 0, 0, 0), 0),
    (105, 4, 1, 0, 0, 0, MISSIONS, 1, 1, (0, 0, 0, 0), (0, 0, 0, 0), 0),
    (857, 1, 1, 0, 0, 0, MISSIONS, 1, 1, (0, 0, 0, 0), (0, 0, 0, 0), 0),
]
R = {r[0]: r for r in ROWS}
CHAPTER_PORTS = [100, 101, 102, 103, MISSIONS, 105]


def row(m):
    if m in R:
        return R[m]
    return (m, WORLDS, 0, 0, 0, 0, MISSIONS, 0, 0, (0, 0, 0, 0), (0, 0, 0, 0), 0)


def rect(m, kind):
    r = row(m)
    a, b = r[9], r[10]
    if kind != OUTPOST:
        return b if any(b) else a
    return a if any(a) else b


def travel(m, known, quest):
    r = row(m)
    if r[3] & 0x8000000:
        m = r[6]
        r = row(m)
    kind = r[2]
    t, s1, s2 = {2: (0, 0, 1), 14: (0, 0, 0), 17: (0, 1, 0), 18: (0, 1, 0)}.get(kind, (1, 1, 1))
    locked = not (r[3] & 0x10000) and m not in known
    nopos = s1 and r[7] == 0 and r[8] == 0
    hidden = bool(r[3] & 0x20) or locked or nopos
    return (int(t and not hidden)) | (int(s1 and not hidden) << 1) | (int(s2 and (m == quest or not hidden)) << 2)


def ports(world, observer, pvp, mask, known):
    out = []
    if observer:
        return out
    if not pvp:
        for c in (5, 4, 3, 2, 1):
            p = CHAPTER_PORTS[c]
            if mask >> c & 1 and p != MISSIONS and p in known:
                out.append(p)
        if out and CHAPTER_PORTS[0] != MISSIONS:
            out.append(CHAPTER_PORTS[0])
    elif world != 3 and CHAPTER_PORTS[0] != MISSIONS:
        out.append(CHAPTER_PORTS[0])
    if 857 in known and any(row(x)[1] == row(857)[1] for x in reversed(out)):
        out.append(857)
    return out


def faction(m, value):
    r = row(m)
    if r[1] != 2:
        return 4
    if r[5] != 4:
        return r[5]
    if r[4] == 0:
        return 4
    return 1 if value < r[4] else 0


def marker(m, world, kind, rct):
    if m >= MISSIONS or not (rct[0] < rct[2] and rct[1] < rct[3]):
        return (INF, INF)
    r = row(m)
    if r[1] != world:
        return (INF, INF)
    if r[7] or r[8]:
        return (float(r[7]), float(np.float32(r[8] - 35)))
    x0, y0, x1, y1 = rect(m, kind)
    if not (x0 or y0 or x1 or y1):
        return (INF, INF)
    return (float(np.float32(((x0 + x1) // 2) & 0xFFFFFFFF)), float(np.float32(((y0 + y1) // 2) & 0xFFFFFFFF)))


def explored(dims, words, x, y):
    w, h = dims
    if w == 0:
        return 1
    if math.isnan(x) or math.isnan(y):
        return 0
    bx = 0.0 if x < 0 else float(np.floor(np.float64(np.float32(x)) / 32))
    by = 0.0 if y < 0 else float(np.floor(np.float64(np.float32(y)) / 32))
    if bx >= w or by >= h:
        return 0
    bit = int(bx) + int(by) * w
    if bit // 32 >= len(words):
        return 0
    return (words[bit // 32] >> (bit % 32)) & 1


def f(v):
    if math.isinf(v):
        return "kInf" if v > 0 else "-kInf"
    if math.isnan(v):
        return "kNaN"
    return repr(float(np.float32(v))) + "f"


def main():
    out = []
    w = out.append
    w("// Generated by gen_maphelpers_cases.py: do not edit.")
    w("struct RowCase { uint32_t id, world, type, flags, threshold, state, successor, x, y, a[4], b[4], image; };")
    w("const RowCase kRows[] = {")
    for r in ROWS:
        w("  {%u, %u, %u, 0x%x, %u, %u, %u, %u, %u, {%s}, {%s}, %u}," % (
            r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], ", ".join("%uu" % v for v in r[9]),
            ", ".join("%uu" % v for v in r[10]), r[11]))
    w("};")
    w("const uint32_t kChapterPorts[6] = {%s};" % ", ".join(str(p) for p in CHAPTER_PORTS))

    ids = [r[0] for r in ROWS] + [0, 876]
    w("struct RectCase { uint32_t mission, kind, r[4]; };")
    w("const RectCase kRectCases[] = {")
    for m in ids:
        for k in (OUTPOST, GAME):
            w("  {%u, %u, {%s}}," % (m, k, ", ".join("%uu" % v for v in rect(m, k))))
    w("};")

    contexts = [
        (set(), MISSIONS),
        ({3, 4, 5, 6, 7, 8, 12, 13, 14}, MISSIONS),
        ({3, 6, 8}, 13),
        ({3, 4, 5, 6, 7, 8, 12, 13, 14}, 8),
        ({4, 5}, 5),
    ]
    w("struct TravelContext { uint32_t known[16]; uint32_t knownCount, quest; };")
    w("const TravelContext kTravelContexts[] = {")
    for known, quest in contexts:
        ks = sorted(known)
        w("  {{%s}, %u, %u}," % (", ".join(str(v) for v in ks) or "0", len(ks), quest))
    w("};")
    w("struct TravelCase { uint32_t context, mission, flags; };")
    w("const TravelCase kTravelCases[] = {")
    for ci, (known, quest) in enumerate(contexts):
        for m in ids:
            w("  {%u, %u, %u}," % (ci, m, travel(m, known, quest)))
    w("};")

    port_cases = []
    for world in (0, 3):
        for observer in (0, 1):
            for pvp in (0, 1):
                for mask in (0, 0x3F, 0x2A, 0x01):
                    for known in (set(), {101, 103, 105}, {101, 102, 103, 105, 857}, {105, 857}, {102, 857}):
                        port_cases.append((world, observer, pvp, mask, known, ports(world, observer, pvp, mask, known)))
    w("struct PortCase { uint32_t world, observer, pvp, mask, known[8], knownCount, ports[8], count; };")
    w("const PortCase kPortCases[] = {")
    for world, obs, pvp, mask, known, res in port_cases:
        ks = sorted(known)
        w("  {%u, %u, %u, 0x%x, {%s}, %u, {%s}, %u}," % (world, obs, pvp, mask, ", ".join(map(str, ks)) or "0", len(ks),
                                                    ", ".join(map(str, res)) or "0", len(res)))
    w("};")

    w("struct FactionCase { uint32_t mission, value, faction; };")
    w("const FactionCase kFactionCases[] = {")
    for m in (3, 20, 21, 22, 23, 24, 876):
        for v in (0, 499, 500, 0xFFFFFFFF):
            w("  {%u, %u, %u}," % (m, v, faction(m, v)))
    w("};")

    rects = [(0, 0, 10, 10), (5, 5, 5, 9), (0, 0, 0, 0), (3, 3, 2, 9)]
    w("struct MarkerCase { uint32_t mission, world, kind; float rect[4]; float x, y; };")
    w("const MarkerCase kMarkerCases[] = {")
    for m in ids + [MISSIONS, 0xFFFFFFFF]:
        for world in (0, 1):
            for k in (OUTPOST, GAME):
                for rc in rects:
                    x, y = marker(m, world, k, rc)
                    w("  {%uu, %u, %u, {%s}, %s, %s}," % (m, world, k, ", ".join(f(v) for v in rc), f(x), f(y)))
    w("};")

    # World to continent: x = (wx - map.x0) / 96 + r.x0, y = (map.y1 - wy) / 96 + r.y0.
    maps = [(-4800.0, -9600.0, 4800.0, 9600.0), (0.0, 0.0, 96000.0, 48000.0)]
    wrects = [(100.0, 200.0, 300.0, 400.0), (7.5, 2.25, 8.0, 3.0), (10.0, 20.0, 10.0, 30.0), (5.0, 6.0, 1.0, 2.0)]
    points = [(0.0, 0.0), (-4800.0, 9600.0), (1234.5, -678.25), (96000.0, 0.0)]
    w("struct WorldCase { float map[4], rect[4], wx, wy, x, y; };")
    w("const WorldCase kWorldCases[] = {")
    for mp in maps:
        for rc in wrects:
            for wx, wy in points:
                if rc[0] < rc[2] and rc[1] < rc[3]:
                    s = np.float32
                    x = (s(wx) - s(mp[0])) / s(96) + s(rc[0])
                    y = (s(mp[3]) - s(wy)) / s(96) + s(rc[1])
                else:
                    x, y = rc[0], rc[1]
                w("  {{%s}, {%s}, %s, %s, %s, %s}," % (", ".join(f(v) for v in mp), ", ".join(f(v) for v in rc), f(wx),
                                                     f(wy), f(x), f(y)))
    w("};")

    bitmaps = [
        ((0, 0), []),
        ((64, 2), [0x00000001, 0x80000000, 0x00000010, 0x00000000]),
        ((64, 4), [0x00000001, 0x80000000]),  # words shorter than the dimensions say
        ((40, 3), [0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF]),
    ]
    pts = [(0.0, 0.0), (31.9, 31.9), (32.0, 0.0), (-5.0, -100.0), (63 * 32 + 1.0, 0.0), (64 * 32.0, 0.0),
           (4 * 32.0, 32.0), (39 * 32.0 + 5, 2 * 32.0 + 5), (0.0, 3 * 32.0 + 1), (1e30, 1e30), (INF, 0.0),
           (-INF, -INF), (math.nan, 0.0), (0.0, math.nan), (32.0, 100.0), (68 * 32.0, 0.0)]
    w("struct BitmapCase { uint32_t width, height, words[4], wordCount; };")
    w("const BitmapCase kBitmaps[] = {")
    for (wd, ht), words in bitmaps:
        w("  {%u, %u, {%s}, %u}," % (wd, ht, ", ".join("0x%xu" % v for v in words) or "0", len(words)))
    w("};")
    w("struct ExploreCase { uint32_t bitmap; float x, y; bool explored; };")
    w("const ExploreCase kExploreCases[] = {")
    for bi, (dims, words) in enumerate(bitmaps):
        for x, y in pts:
            w("  {%u, %s, %s, %s}," % (bi, f(x), f(y), "true" if explored(dims, words, x, y) else "false"))
    w("};")
    with open(sys.argv[1], "w") as fh:
        fh.write("\n".join(out) + "\n")


main()
