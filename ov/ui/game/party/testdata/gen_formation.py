#!/usr/bin/python3
"""Expected values of the party window's and formation controls' rules,
written as C++ tables.

Worked out from the rules as stated for the party buttons, the mode
selector, the join panel, the formation panel, the party window and the
observer switch: remove button enabling and tips, leave button, captions,
mode pictures, join buttons, formation children by mission kind, flags and
start-menu availability, the invitation test and throttle, the enter
button's visibility, enabling, captions, confirmation and request, the
window's situation, flags, titles and sizes and the switch rows.
"""
import itertools
import sys

HENCH, HERO, INV_IN, INV_OUT, PLAYER = 2, 3, 4, 5, 9
FORMATION_KINDS = {0, 1, 4, 5, 6, 7, 8, 9, 11, 12, 15}
OWN = 21


def b(v):
    return "true" if v else "false"


def remove_rows():
    rows = []
    sels = [(0, 0, 0), (HENCH, 1, 5000), (HERO, 1, OWN << 16 | 7), (HERO, 1, 30 << 16 | 7),
            (INV_IN, 1, 44), (INV_OUT, 1, 45), (PLAYER, 1, OWN), (PLAYER, 1, 30), (HERO, 0, OWN << 16 | 7)]
    for locked, leader in itertools.product((False, True), repeat=2):
        for t, sel, i in sels:
            enabled = False
            if sel and not locked:
                if t == HERO:
                    enabled = (i >> 16) == OWN
                elif t == PLAYER:
                    enabled = leader and i != OWN
                else:
                    enabled = leader
            if not sel:
                tip = 1209
            elif enabled:
                tip = 1211 if t == INV_OUT else 1209
            elif t == HERO:
                tip = 51805
            elif t == PLAYER and leader:
                tip = 1209
            else:
                tip = 51806
            rows.append("{%s, %s, {%d, %d, 0x%Xu}, %s, %s, %d}" % (b(locked), b(leader), t, sel, i, b(not locked),
                                                                    b(enabled), tip))
    return rows


def leave_rows():
    rows = []
    for p, h, e, locked in [(1, 0, 0, False), (2, 0, 0, False), (1, 1, 0, False), (1, 0, 1, False),
                            (2, 0, 0, True), (0, 0, 0, False), (0, 0, 2, False), (0xFFFFFFFF, 1, 0, False)]:
        rows.append("{%du, %du, %du, %s, %s}" % (p, h, e, b(locked), b(p + h + e >= 2 and not locked)))
    return rows


def mode_rows():
    rows = []
    for mode, cur, leader, locked in itertools.product((0, 1), (0, 1), (False, True), (False, True)):
        img = 1 if mode == cur else (2 if (not leader or locked) else 0)
        rows.append("{%d, %d, %s, %s, %d}" % (mode, cur, b(leader), b(locked), img + 3 * mode))
    return rows


def join_rows():
    rows = []
    for leader in (False, True):
        for t, sel, i in [(0, 0, 0), (INV_IN, 1, 44), (INV_IN, 1, 0), (INV_OUT, 1, 44), (INV_IN, 0, 44),
                          (PLAYER, 1, 44)]:
            rows.append("{%s, {%d, %d, %d}, %s, %s}" % (b(leader), t, sel, i, b(leader),
                                                        b(leader and t == INV_IN and sel and i != 0)))
    return rows


def children_rows():
    rows = []
    for kind in (0, 3, 4, 9, 10, 15, 16):
        for flags in (0, 0x80000, 0x1000000):
            for search, mode in itertools.product((False, True), repeat=2):
                form_mission = kind in FORMATION_KINDS and not flags & 0x1000000
                can_form = not flags & 0x80000
                mask = 0
                if form_mission:
                    mask |= 1
                if can_form:
                    mask |= (1 << 1) | (1 << 2) | (1 << 6) | (1 << 8) | (1 << 9)
                if search:
                    mask |= 1 << 4
                if mode:
                    mask |= 1 << 7
                rows.append("{%du, 0x%Xu, %s, %s, 0x%Xu}" % (kind, flags, b(search), b(mode), mask))
    return rows


def invite_rows():
    rows = []
    cases = [(True, False, 0, 8, 1, 8, 8), (True, False, 0, 7, 7, 8, 8), (True, False, 0, 7, 8, 8, 8),
             (True, False, 4, 8, 8, 8, 8), (True, False, 4, 12, 12, 8, 8), (False, False, 4, 1, 1, 8, 8),
             (True, True, 4, 1, 1, 8, 8), (True, True, 0, 1, 1, 8, 8), (False, False, 0, 1, 1, 8, 8),
             (True, False, 0, 0xFFFFFFFF, 1, 8, 8), (True, False, 0, 3, 2, 4, 2), (True, False, 0, 3, 1, 4, 2)]
    for leader, locked, kind, size, players, maxsize, maxplayers in cases:
        ok = leader and not locked and (kind == 4 or (size < maxsize and players < maxplayers))
        rows.append("{%s, %s, %d, %du, %du, %d, %d, %s}" % (b(leader), b(locked), kind, size, players, maxsize,
                                                            maxplayers, b(ok)))
    return rows


def throttle_rows():
    rows = []
    for last, now in [(0, 0), (0, 5), (5000, 5999), (5000, 6000), (5000, 6001), (5000, 5000),
                      (0xFFFFFF00, 0x000002E7), (0xFFFFFF00, 0x000002E8), (1, 1000), (1, 1001)]:
        ok = last == 0 or ((now - last) & 0xFFFFFFFF) >= 1000
        rows.append("{0x%Xu, 0x%Xu, %s}" % (last, now, b(ok)))
    return rows


def enter_rows():
    rows = []
    for kind in (0, 4, 9, 15, 7):
        for flags in (0, 0x40000, 0x100000, 0x140000, 0x100):
            for hall in (False, True):
                if flags & 0x100000:
                    cap = 1214
                elif not hall:
                    cap = 36701 if kind == 9 else (31436 if flags & 0x40000 else 31437)
                else:
                    cap = 61768 if kind == 15 else 61767
                rows.append("{%d, 0x%Xu, %s, %d}" % (kind, flags, b(hall), cap))
    return rows


def confirm_rows():
    rows = []
    for flags in (0, 0x100, 0x80000, 0x80100, 0x100100):
        for size, mn in [(1, 4), (4, 4), (5, 4), (0, 1)]:
            need = bool(flags & 0x100) and not flags & 0x80000 and size < mn
            rows.append("{0x%Xu, %d, %d, %s}" % (flags, size, mn, b(need)))
    return rows


def action_rows():
    # (hall, flags, entering, waiting) -> action, bit; actions: 0 hall 150, 1 hall cancel 151,
    # 2 current 163, 3 cancel waiting 161, 4 mission list 152. Bits: 1 waiting, 2 request.
    rows = []
    for hall, flags, entering, waiting in itertools.product((False, True), (0, 0x100000), (False, True),
                                                            (False, True)):
        if hall:
            act, bit = (1 if entering else 0), 2
        elif not flags & 0x100000:
            act, bit = (3 if waiting else 2), 2
        elif waiting:
            act, bit = 3, 2
        else:
            act, bit = 4, 1
        rows.append("{%s, 0x%Xu, %s, %s, %d, %d}" % (b(hall), flags, b(entering), b(waiting), act, bit))
    return rows


def frame_rows():
    # observer, map kind, can form -> situation, child, dialog flags, title (no observed party, formation
    # panel present when the situation makes it)
    rows = []
    for observer, mapkind, can_form in itertools.product((False, True), (0, 1), (False, True)):
        sit = 0 if observer else (1 if mapkind == 1 else 2)
        child = {0: 2, 1: 0, 2: 1}[sit]
        flags = 0x5B if sit != 2 else (0x58 if can_form else 0x40)
        title = 1207
        if sit == 2 and can_form:
            title = 52068
        rows.append("{%s, %d, %s, %d, %d, 0x%Xu, %d}" % (b(observer), mapkind, b(can_form), sit, child, flags,
                                                         title))
    return rows


def switch_rows():
    rows = []
    for n, width in [(1, 200), (2, 200), (3, 200), (9, 200), (9, 100), (5, 60), (2, 10), (4, 49), (4, 50),
                     (4, 57), (4, 58), (0, 200)]:
        places = []
        x = y = 0
        for i in range(n):
            if x > 0 and x > width - 24:
                x, y = 0, y + 25
            places.append((x, y))
            x += 24 + (8 if i + 2 == n else 1)
        h = y + 24 if n else 0
        flat = ", ".join("{%d, %d}" % p for p in places) if places else "{0, 0}"
        rows.append("{%d, %d, %d, {%s}}" % (n, width, h, flat))
    return rows


def table(out, decl, rows):
    out.append("const %s[] = {" % decl)
    out.extend("    %s," % r for r in rows)
    out.append("};")


def main():
    out = ["// Generated by gen_formation.py; do not edit."]
    table(out, "RemoveCase kRemoveCases", remove_rows())
    table(out, "LeaveCase kLeaveCases", leave_rows())
    table(out, "ModeCase kModeCases", mode_rows())
    table(out, "JoinCase kJoinCases", join_rows())
    table(out, "ChildrenCase kChildrenCases", children_rows())
    table(out, "InviteCase kInviteCases", invite_rows())
    table(out, "ThrottleCase kThrottleCases", throttle_rows())
    table(out, "EnterCase kEnterCases", enter_rows())
    table(out, "ConfirmCase kConfirmCases", confirm_rows())
    table(out, "ActionCase kActionCases", action_rows())
    table(out, "FrameCase kFrameCases", frame_rows())
    table(out, "SwitchCase kSwitchCases", switch_rows())
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
