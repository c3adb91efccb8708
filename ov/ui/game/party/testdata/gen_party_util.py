#!/usr/bin/python3
"""Expected values of the party windows' shared rules, written as C++ tables.

Worked out from the rules as stated for the party utilities, the team agent
row, the player, hero and henchman entries, the party entry and the roster:
search type order and names, hero keys, party sizes, the mission tests, the
invitation test, status bar styles, pet numbers, hero slots under adds and
removals, the add-hero list, the assist button, the ready menu, the party
entry's form and tip lines, and the roster's shape by style and map.
"""
import random
import sys

SEARCH_ORDER = [1, 2, 0, 4, 3]
SEARCH_NAMES = {0: 57782, 1: 57784, 2: 57785, 3: 57786, 4: 57833}
FORMATION_KINDS = {0, 1, 4, 5, 6, 7, 8, 9, 11, 12, 15}
HERO_LIMIT = 0xFFFFFFFC


def b(v):
    return "true" if v else "false"


def search_rows():
    rows = []
    for v in range(8):
        at = SEARCH_ORDER[v] if v < 5 else 5
        idx = SEARCH_ORDER.index(v) if v in SEARCH_ORDER else -1
        rows.append("{%d, %d, %d, %d}" % (v, at, idx, SEARCH_NAMES.get(v, 100298)))
    return rows


def hero_key_rows(rng):
    pairs = [(3, 7), (0, 0), (1, 0xFFFE), (0xFFFE, 1), (0xFFFF, 1), (1, 0xFFFF), (0x12345, 2), (2, 0x10000)]
    pairs += [(rng.randrange(0x20000), rng.randrange(0x20000)) for _ in range(12)]
    rows = []
    for p, h in pairs:
        ok = p < 0xFFFF and h < 0xFFFF
        rows.append("{%du, %du, %s, 0x%08Xu}" % (p, h, b(ok), (p << 16 | h) if ok else 0))
    return rows


def size_rows(rng):
    rows = []
    for _ in range(16):
        c = [rng.randrange(9) for _ in range(4)]
        rows.append("{%d, %d, %d, %d, %d, %d}" % (c[0], c[1], c[2], c[3], sum(c), c[0] + c[1] + c[3]))
    rows.append("{0xFFFFFFFFu, 1, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}")
    return rows


def mission_rows():
    rows = []
    for kind in list(range(20)) + [31, 32, 40, 0xFFFFFFFF]:
        for flags in (0, 0x80000, 0x1000000, 0x1080000):
            for mapkind in (0, 1, 2):
                formation = kind in FORMATION_KINDS and not flags & 0x1000000
                hall = kind in (4, 15) and mapkind == 0
                rows.append("{%du, 0x%Xu, %d, %s, %s, %s}" % (kind, flags, mapkind, b(not flags & 0x80000),
                                                               b(formation), b(hall)))
    return rows


def invite_rows():
    rows = []
    for player in (0, 5):
        for own in (0, 1):
            for listed in (0, 1):
                for recruit in (0, 1):
                    for hench in (0, 1):
                        ok = (not own and not listed) if player else (recruit and not hench)
                        rows.append("{%d, %s, %s, %s, %s, %s}" % (player, b(own), b(listed), b(recruit),
                                                                  b(hench), b(ok)))
    return rows


def bar_rows(rng):
    rows = []
    for s in [0, 0x1000, 0x2000, 0x4000, 0x7000, 0x300, 0x1300] + [rng.randrange(0x10000) for _ in range(8)]:
        v = 0x469000 if s & 0x1000 else 0x468000
        if s & 0x2000:
            v |= 0x100000
        if s & 0x4000:
            v |= 0x200000
        rows.append("{0x%X, 0x%X}" % (s, v))
    return rows


def pet_rows(rng):
    cases = [([11, 12], 11, 2), ([11, 12], 12, 2), ([11, 12], 13, 2), ([], 9, 0), ([5], 5, 0), ([5, 6, 7], 7, 7)]
    for _ in range(6):
        pets = rng.sample(range(1, 40), rng.randrange(0, 5))
        agent = rng.choice(pets + [99]) if pets else 99
        cases.append((pets, agent, rng.randrange(8)))
    rows = []
    for pets, agent, heroes in cases:
        place = pets.index(agent) if agent in pets else len(pets)
        p = pets + [0] * (5 - len(pets))
        rows.append("{{%s}, %d, %d, %d, %d}" % (", ".join(map(str, p)), len(pets), agent, heroes, place + 1 + heroes))
    return rows


def slot_ops(rng):
    """Sequences of hero adds (+agent) and removals (-agent) with the slot
    answered and the slots after each step."""
    seqs = [[(1, 10), (1, 11), (1, 12), (0, 11)],                       # the renumbering case
            [(1, a) for a in range(1, 9)],                              # an eighth hero
            [(1, 5), (1, 5), (0, 6), (1, HERO_LIMIT), (1, 0xFFFFFFFF), (1, HERO_LIMIT - 1), (1, 0)]]
    for _ in range(6):
        seqs.append([(rng.randrange(2), rng.randrange(1, 10)) for _ in range(12)])
    out = []
    for seq in seqs:
        slots = [0] * 7
        steps = []
        for add, agent in seq:
            if add:
                if agent == 0 or agent >= HERO_LIMIT or agent in slots or 0 not in slots:
                    r = -1
                else:
                    r = slots.index(0)
                    slots[r] = agent
            else:
                if agent in slots:
                    r = slots.index(agent)
                    slots = slots[:r] + slots[r + 1:] + [0]
                else:
                    r = -1
            steps.append("{%s, %uu, %d, {%s}}" % (b(add), agent, r, ", ".join("%uu" % s for s in slots)))
        out.append(steps)
    return out


def add_hero_rows(rng):
    pools = []
    for _ in range(6):
        pool = []
        for i in range(rng.randrange(0, 10)):
            pool.append((100 + i, rng.randrange(0, 12), rng.random() < 0.3, rng.random() < 0.3))
        pools.append(pool)
    pools.append([(7, 3, False, False), (8, 1, False, True), (9, 3, True, False), (10, 10, False, False),
                  (11, 0, False, False), (12, 11, False, False), (13, 1, False, False)])
    rows = []
    for pool in pools:
        order = [h for prof in range(1, 11) for (h, p, act, _u) in pool if p == prof and not act]
        padded = pool + [(0, 0, False, False)] * (10 - len(pool))
        rows.append("{%d, {%s}, %d, {%s}}" % (
            len(pool), ", ".join("{%d, %d, %s, %s}" % (h, p, b(a), b(u)) for h, p, a, u in padded),
            len(order), ", ".join(map(str, order + [0] * (10 - len(order))))))
    vis = []
    for size in (3, 7, 8, 9):
        for limit in (0, 8):
            for active in (0, 3, 6, 7):
                for maxa in (3, 7, 9):
                    vis.append("{%d, %d, %d, %d, %s}" % (size, limit, active, maxa,
                                                         b(size < limit and active < min(maxa, 7))))
    present = []
    for local in (0, 1):
        for mapkind in (0, 1):
            for flags in (0, 0x4000000, 0x4000):
                for pool in (0, 1, 4):
                    present.append("{%s, %d, 0x%X, %d, %s}" % (b(local), mapkind, flags, pool,
                                                               b(local and mapkind == 0 and not flags & 0x4000000
                                                                 and pool >= 1)))
    return rows, vis, present


def assist_rows():
    side = []
    for cx, w in ((100, 1000), (500, 1000), (500.5, 1000), (900, 1000), (0, 0)):
        side.append("{%.1ff, %.1ff, %s}" % (cx, w, b(cx <= w / 2)))
    image = ["{%s, %s, %d}" % (b(h), b(r), 2 * h + r) for h in (0, 1) for r in (0, 1)]
    caption = ["{%s, %d, %s}" % (b(h), n, b(h and 1 <= n <= 2)) for h in (0, 1) for n in (0, 1, 2, 3)]
    # Call sequences for player 7: {caller, target, ended} and the state after.
    seqs = [
        (5, 7, [(7, 40, 0), (8, 41, 0), (0, 0, 7)]),  # own call, another's call keeps the target, own call ends
        (0, 8, [(7, 0, 0), (7, 42, 8), (0, 0, 8)]),
        (40, 8, [(0, 0, 9), (9, 50, 0), (7, 51, 7)]),
    ]
    calls = []
    for target, latest, steps in seqs:
        st = {"t": target, "s": target != 0, "h": target != 0 and latest == 7}
        out = []
        for caller, tgt, ended in steps:
            if ended == 7:
                st["t"], st["s"] = 0, False
            if caller == 7:
                st["t"], st["s"], st["h"] = tgt, tgt != 0, True
            elif caller:
                st["h"] = False
            out.append("{%d, %d, %d, %d, %s, %s}" % (caller, tgt, ended, st["t"], b(st["s"]), b(st["h"])))
        start_h = target != 0 and latest == 7
        calls.append("{%d, %d, %s, %s, {%s}}" % (target, latest, b(target != 0), b(start_h), ", ".join(out)))
    return side, image, caption, calls


def ready_rows():
    rows = []
    for value in (0, 1, 2, 3):
        for ready in (0, 1):
            if value == 1 and not ready:
                rows.append("{%d, %s, true, 1}" % (value, b(ready)))
            elif value == 2 and ready:
                rows.append("{%d, %s, true, 0}" % (value, b(ready)))
            else:
                rows.append("{%d, %s, false, 0}" % (value, b(ready)))
    return rows


def entry_rows(rng):
    forms = ["{%d, %s, L\"%s\", %d}" % (n, b(n >= 2), "PartyEntry" if n >= 2 else "PartyEntry-NoCount",
                                       1221 if n >= 2 else 0) for n in (0, 1, 2, 3, 12)]
    tips = []
    parties = [([4, 5], [4, 5, 4], 1), ([9], [], 0), ([1, 2, 3], [3, 8, 1], 2)]
    for _ in range(4):
        players = rng.sample(range(1, 12), rng.randrange(1, 4))
        owners = [rng.choice(players + [20]) for _ in range(rng.randrange(0, 5))]
        parties.append((players, owners, rng.randrange(0, 3)))
    for players, owners, hench in parties:
        lines = []
        for pi, p in enumerate(players):
            lines.append((1222, 0, pi))
            lines += [(50540, 1, hi) for hi, o in enumerate(owners) if o == p]
        lines += [(1222, 2, i) for i in range(hench)]
        tips.append("{%d, {%s}, %d, {%s}, %d, %d, {%s}}" % (
            len(players), ", ".join(map(str, players + [0] * (4 - len(players)))),
            len(owners), ", ".join(map(str, owners + [0] * (6 - len(owners)))), hench, len(lines),
            ", ".join("{%d, %d, %d}" % l for l in lines + [(0, 0, 0)] * (16 - len(lines)))))
    sel = []
    for style in (0, 0x8000, 0x8300):
        for mt in (4, 5, 9):
            for pid in (6, 7):
                want = (4 if style & 0x8000 else 5) == mt and pid == 6
                sel.append("{0x%X, %d, %d, %s}" % (style, mt, pid, b(want)))
    return forms, tips, sel


def shape_rows():
    rows = []
    for style in (0, 0x8000, 0x10000, 0x14000, 0x4000, 0x18000, 0x1300):
        for mapkind in (0, 1, 2):
            inc = bool(style & 0x8000)
            outpost = mapkind == 0
            lists = [not inc, not inc, inc and outpost, not inc, not inc, (not inc) and outpost]
            name = bool(style & 0x10000)
            opacity = 0.7 if name and style & 0x4000 else 1.0
            msgs = []
            if outpost:
                msgs += [0x1000011E if inc else 0x1000011F, 0x1000012F]
            if not inc:
                msgs += [0x10000119, 0x1000011A, 0x1000011B, 0x10000121, 0x10000126, 0x10000139, 0x1000013A]
            rows.append("{0x%X, %d, {%s}, %s, %s, %.1ff, %d, {%s}}" % (
                style, mapkind, ", ".join(b(x) for x in lists), b(not inc), b(name), opacity, len(msgs),
                ", ".join("0x%X" % m for m in msgs + [0] * (12 - len(msgs)))))
    agents = []
    for style in (0, 0x1000):
        for flags in (0, 0x400, 0x4000, 0x100, 0x4400):
            for pet in (0, 1):
                if style & 0x1000 and not flags & 0x400:
                    lst = 6
                elif pet:
                    lst = 3
                else:
                    lst = 6 if flags & 0x4100 else 4
                agents.append("{0x%X, 0x%X, %s, %d}" % (style, flags, b(pet), lst))
    return rows, agents


def table(out, decl, rows):
    out.append("const %s[] = {" % decl)
    out += ["    %s," % r for r in rows]
    out.append("};")


def main():
    rng = random.Random(121)
    out = ["// Generated by gen_party_util.py: do not edit."]
    table(out, "SearchCase kSearchCases", search_rows())
    table(out, "HeroKeyCase kHeroKeyCases", hero_key_rows(rng))
    table(out, "SizeCase kSizeCases", size_rows(rng))
    table(out, "MissionCase kMissionCases", mission_rows())
    table(out, "InviteCase kInviteCases", invite_rows())
    table(out, "BarCase kBarCases", bar_rows(rng))
    table(out, "PetCase kPetCases", pet_rows(rng))
    seqs = slot_ops(rng)
    for i, steps in enumerate(seqs):
        table(out, "SlotStep kSlotSeq%d" % i, steps)
    out.append("const SlotSeq kSlotSeqs[] = {%s};" % ", ".join(
        "{kSlotSeq%d, sizeof(kSlotSeq%d) / sizeof(kSlotSeq%d[0])}" % (i, i, i) for i in range(len(seqs))))
    order, vis, present = add_hero_rows(rng)
    table(out, "AddHeroOrderCase kAddHeroOrderCases", order)
    table(out, "AddHeroVisibleCase kAddHeroVisibleCases", vis)
    table(out, "AddHeroPresentCase kAddHeroPresentCases", present)
    side, image, caption, calls = assist_rows()
    table(out, "AssistSideCase kAssistSideCases", side)
    table(out, "AssistImageCase kAssistImageCases", image)
    table(out, "AssistCaptionCase kAssistCaptionCases", caption)
    table(out, "AssistCallCase kAssistCallCases", calls)
    table(out, "ReadyCase kReadyCases", ready_rows())
    forms, tips, sel = entry_rows(rng)
    table(out, "EntryFormCase kEntryFormCases", forms)
    table(out, "TipCase kTipCases", tips)
    table(out, "EntrySelCase kEntrySelCases", sel)
    shapes, agents = shape_rows()
    table(out, "ShapeCase kShapeCases", shapes)
    table(out, "TeamAgentCase kTeamAgentCases", agents)
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


main()
