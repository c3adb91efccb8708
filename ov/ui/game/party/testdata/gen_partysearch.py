#!/usr/bin/python3
"""Expected values of the party search window's, battle guide's and minion
roster's rules, written as C++ tables.

Worked out from the rules as stated: which buttons are shown and enabled
for every selection, leadership, request bits, size limit and district;
the double click; titles; the entries' count, district, description and
mark texts; the filter and the order of advertisements; category headers
and preferences; the hero list's order; the battle guide's sort codes,
enter captions and enabling and item texts by outpost kind; the minion
groups. Buttons are named by their child codes here, not by mask bits.
"""
import itertools
import sys

# Mask bit of each button code (4, the close button, has none).
BIT_OF = {1: 0, 2: 1, 0: 2, 3: 3, 5: 4, 6: 5, 7: 6, 8: 7, 9: 8}
ACCEPT, HERO_ADD, HENCH_ADD, DECLINE, CLOSE, MERGE, REMOVE, WITHDRAW, WHISPER, VOTE = range(10)


def b(v):
    return "true" if v else "false"


def masks(visible, enabled):
    s = sum(1 << BIT_OF[x] for x in visible)
    d = sum(1 << BIT_OF[x] for x in visible if x not in enabled)
    return s, d


def party_rows():
    rows = []
    for exists, own, leader, to, frm, same in itertools.product((False, True), repeat=6):
        for limit, own_size, entry_size in [(8, 4, 4), (8, 4, 5), (8, 1, 1), (4, 4, 1), (0xFFFFFFFF, 0xFFFFFFFF, 1)]:
            visible, enabled = set(), set()
            if exists:
                visible.add(WHISPER)
                enabled.add(WHISPER)
                if not own:
                    visible.add(VOTE)
                    if same:
                        enabled.add(VOTE)
                if leader and own:
                    enabled.discard(WHISPER)
                elif leader and not (to and frm):
                    fits = own_size + entry_size <= limit
                    if to:
                        visible.add(WITHDRAW)
                        enabled.add(WITHDRAW)
                    elif frm:
                        visible |= {ACCEPT, DECLINE}
                        enabled.add(DECLINE)
                        if fits:
                            enabled.add(ACCEPT)
                    else:
                        visible.add(MERGE)
                        if fits:
                            enabled.add(MERGE)
            s, d = masks(visible, enabled)
            rows.append("{{%s, %s, %s, %s, %s, %s, %du, %du, %du}, 0x%Xu, 0x%Xu}" % (
                b(exists), b(own), b(leader), b(to), b(frm), b(same), limit, own_size, entry_size, s, d))
    return rows


def hero_rows():
    rows = []
    for sel, known, inparty in itertools.product((False, True), repeat=3):
        if sel and known:
            s, d = masks({HERO_ADD, REMOVE}, {REMOVE} if inparty else {HERO_ADD})
        else:
            s, d = 0, 0
        rows.append("{%s, %s, %s, 0x%Xu, 0x%Xu}" % (b(sel), b(known), b(inparty), s, d))
    return rows


def hench_rows():
    rows = []
    for leader, agent, hench in itertools.product((False, True), (0, 77), (False, True)):
        if leader and agent:
            s, d = masks({HENCH_ADD, REMOVE}, {REMOVE} if hench else {HENCH_ADD})
        else:
            s, d = 0, 0
        rows.append("{%s, %du, %s, 0x%Xu, 0x%Xu}" % (b(leader), agent, b(hench), s, d))
    return rows


def double_rows():
    # Only an enabled button is pressed.
    firsts = {0: (MERGE, ACCEPT), 1: (HERO_ADD, REMOVE), 2: (HENCH_ADD, REMOVE)}
    rows = []
    for lst in (0, 1, 2, 3):
        cands = [ACCEPT, MERGE, HERO_ADD, HENCH_ADD, REMOVE, WHISPER]
        for vis_bits in range(0, 1 << len(cands), 3):
            visible = {c for i, c in enumerate(cands) if vis_bits >> i & 1}
            for en_bits in (0, 0x15, 0x2A, 0x3F):
                enabled = {c for i, c in enumerate(cands) if en_bits >> i & 1} & visible
                s, d = masks(visible, enabled)
                press = -1
                if lst in firsts:
                    for x in firsts[lst]:
                        if x in enabled:
                            press = x
                            break
                rows.append("{%du, 0x%Xu, 0x%Xu, %d}" % (lst, s, d, press))
    return rows


def title_rows():
    rows = []
    for lst, leader, adv, empty in itertools.product((0, 1, 2), (False, True), (False, True), (False, True)):
        if lst == 1:
            t, p = 57769, 0
        elif lst == 2:
            t, p = (57766, 0) if leader else (57767, 1)
        elif leader:
            t, p = 52135, 0
        elif adv:
            t, p = (57317, 0) if empty else (57764, 2)
        else:
            t, p = 57318, 1
        rows.append("{%du, %s, %s, %s, %du, %du}" % (lst, b(leader), b(adv), b(empty), t, p))
    return rows


def count_rows():
    texts = {(0, 0): 52271, (0, 1): 57787, (0, 2): 57788, (3, 0): 52272, (3, 1): 57789, (3, 2): 57790,
             (6, 0): 52273, (6, 1): 57791, (6, 2): 57792}
    rows = []
    for own, (own_size, limit, n), second, tip in itertools.product(
            (False, True), [(2, 8, 3), (4, 8, 4), (5, 8, 4), (1, 1, 0), (0xFFFFFFFF, 0xFFFFFFFF, 1)], (0, 2),
            (False, True)):
        total = own_size + n
        row = 0 if own or total < limit else 3 if total == limit else 6
        col = 0 if second == 0 else 1 if tip else 2
        rows.append("{%s, %du, %du, %du, %du, %s, %du}" % (b(own), own_size, limit, n, second, b(tip),
                                                           texts[(row, col)]))
    return rows


def district_rows():
    rows = []
    for own, (d, l), territory in itertools.product((False, True), [(3, 1), (3, 2), (4, 1), (4, 2)], (0, 1, 2)):
        same = not own and d == 3 and l == 1
        if territory == 2:
            t = 57762 if same else 57761
        else:
            t = 52270 if same else 52269
        rows.append("{%s, %du, %du, %du, %s, %du}" % (b(own), d, l, territory, b(same), t))
    return rows


def entry_rows():
    rows = []
    for own, mode, mission in itertools.product((False, True), (0, 1, 2, 3), (0, 1)):
        if mode & 1:
            outer = 64898 if own else (64057 if mission == 1 else 64056)
        else:
            outer = 8
        rows.append("{%s, %du, %du, %du}" % (b(own), mode, mission, outer))
    return rows


def filter_rows():
    rows = []
    for t2, marks, alld, lang in itertools.product((False, True), (0, 1, 2, 3), (False, True), (1, 5)):
        hidden = t2 and marks == 0 and not alld and lang != 1
        rows.append("{%s, %du, %s, %du, %s}" % (b(t2), marks, b(alld), lang, b(hidden)))
    return rows


def ranked(marks):
    return {3: 0, 2: 1, 1: 2, 0: 3}[marks]


def order_rows():
    # Insertion sequences and the list order they end in (stable for equals).
    seqs = [
        [(1, 0, 5), (2, 1, 9), (3, 2, 9), (4, 3, 9), (5, 0, 1)],
        [(10, 0, 3), (11, 0, 3), (12, 0, 1), (13, 3, 7), (14, 2, 2), (15, 2, 1)],
        [(20, 1, 0), (21, 2, 0), (22, 3, 0), (23, 0, 0)],
        [(30, 0, 0xFFFFFFFF), (31, 0, 0), (32, 1, 0xFFFFFFFF)],
    ]
    rows = []
    for seq in seqs:
        ordered = sorted(range(len(seq)), key=lambda i: (ranked(seq[i][1]), seq[i][2], i))
        items = ", ".join("{%du, %du, %du}" % x for x in seq)
        rows.append("{%d, {%s}, {%s}}" % (len(seq), items, ", ".join("%du" % seq[i][0] for i in ordered)))
    return rows


def header_rows():
    rows = []
    for shown, total in [(0, 0), (1, 1), (0, 1), (2, 5), (5, 5)]:
        rows.append("{%du, %du, %du}" % (shown, total, 57885 if shown < total else 57884))
    return rows


def hero_order_rows():
    pools = [
        [(5, 3), (6, 1), (7, 3), (8, 10), (9, 0), (10, 11), (11, 2)],
        [(1, 0), (2, 12)],
        [(40, 10), (41, 9), (42, 8), (43, 7), (44, 6), (45, 5), (46, 4), (47, 3), (48, 2), (49, 1)],
    ]
    rows = []
    for pool in pools:
        order = [h for prof in range(1, 11) for h, p in pool if p == prof]
        rows.append("{%d, {%s}, %d, {%s}}" % (len(pool), ", ".join("{%du, %du}" % x for x in pool), len(order),
                                               ", ".join("%du" % x for x in order) or "0u"))
    return rows


def battle_rows():
    sort = {0: 2, 1: 3, 2: 5, 3: 4, 4: 7, 5: 6, 6: 0, 7: 1}
    rows = []
    for t in range(13):
        rows.append("{%du, %du, %s, %s, %s}" % (t, sort.get(t, 0), b(t not in (8, 9)), b(6 <= t <= 10), b(t == 3)))
    return rows


def enter_rows():
    rows = []
    for sel, t, typed, known, ticket in itertools.product((False, True), range(12), (False, True), (False, True),
                                                          (0, 1)):
        if not sel:
            cap, en = 59780, False
        elif t in (0, 1, 2, 4):
            cap, en = 59871, True
        elif t == 3:
            cap, en = 63140, typed
        elif t == 5:
            cap, en = 63140, True
        elif t == 6:
            cap, en = 59783, True
        elif t == 7:
            cap, en = 59784, known and ticket != 1
        elif t == 10:
            cap, en = 59783, False
        else:
            cap, en = 59780, False
        rows.append("{%s, %du, %s, %s, %du, %du, %s}" % (b(sel), t, b(typed), b(known), ticket, cap, b(en)))
    return rows


def text_rows():
    hall = {0: (59785, 59786, 0, 0, 1), 2: (59807, 59808, 1, 1, 0), 3: (59805, 59806, 0, 0, 0),
            4: (59791, 59792, 1, 2, 0), 5: (59789, 59790, 0, 0, 0), 6: (59795, 59796, 3, 4, 2),
            7: (59797, 59798, 3, 0, 3), 10: (63135, 63136, 0, 0, 2)}
    arena = {0: (59787, 59788, 0, 0, 1), 1: (59892, 59893, 0, 0, 0), 2: (59811, 59812, 1, 1, 0),
             3: (59809, 59810, 0, 0, 0), 4: (59874, 59875, 1, 2, 0), 5: (59872, 59873, 0, 0, 0),
             6: (59801, 59802, 3, 4, 2), 7: (59803, 59804, 3, 0, 3), 10: (63137, 63138, 0, 0, 2)}
    hall[1] = arena[1]  # settled: type 1 in a guild hall takes the kind-15 texts
    rows = []
    for kind, t, known in itertools.product((4, 15, 0, 5), range(12), (False, True)):
        table = hall if kind == 4 else arena if kind == 15 else {}
        row = table.get(t)
        if row and t in (6, 7) and not known:
            row = None
        if row:
            title, desc, tp, dp, icon = row
        else:
            title, desc, tp, dp, icon = 3, 3, 0, 0, 0
        rows.append("{%du, %du, %s, %du, %du, %du, %du, %du}" % (kind, t, b(known), title, tp, desc, dp, icon))
    return rows


def minion_rows():
    rows = []
    for flags, style in itertools.product((0, 0x100, 0x4000, 0x4100, 0x500, 0x4400, 0x400, 0x200), (0, 0x1000, 0x300)):
        if not flags & 0x4100 or (style & 0x1000 and not flags & 0x400):
            g = 2
        else:
            g = 1 if flags & 0x4000 else 0
        rows.append("{0x%Xu, 0x%Xu, %du}" % (flags, style, g))
    return rows


def table(name, rows):
    return "const %s[] = {\n    %s,\n};\n" % (name, ",\n    ".join(rows))


def main():
    out = [
        "// Generated by gen_partysearch.py; do not edit.\n",
        table("PartyMaskCase kPartyMaskCases", party_rows()),
        table("HeroMaskCase kHeroMaskCases", hero_rows()),
        table("HenchMaskCase kHenchMaskCases", hench_rows()),
        table("DoubleCase kDoubleCases", double_rows()),
        table("TitleCase kTitleCases", title_rows()),
        table("CountCase kCountCases", count_rows()),
        table("DistrictCase kDistrictCases", district_rows()),
        table("OuterCase kOuterCases", entry_rows()),
        table("FilterCase kFilterCases", filter_rows()),
        table("OrderCase kOrderCases", order_rows()),
        table("HeaderCase kHeaderCases", header_rows()),
        table("HeroOrderCase kHeroOrderCases", hero_order_rows()),
        table("BattleCase kBattleCases", battle_rows()),
        table("EnterCase kEnterCases", enter_rows()),
        table("TextCase kTextCases", text_rows()),
        table("MinionCase kMinionCases", minion_rows()),
    ]
    with open(sys.argv[1], "w") as f:
        f.write("".join(out))


if __name__ == "__main__":
    main()
