#!/usr/bin/env python3
"""Expected tables of the game view's floating dialogs and key commands,
written out from the rules (not from the code under test):

- the 57 floating dialogs: name, dialog style, create style, flags, title
  text, key command, start-menu item, window-preference slot, and which
  rows share one window procedure (by the first row of the group);
- the start-menu items: key command and the dialog each toggles (or the
  other action);
- the key commands the view registers for players and for everyone, and
  the game-master keys.

  python3 gen_gmview_tables.py out.inc
"""
import sys

NONE_TITLE, NONE_KEY, NONE_MENU, NONE_PREF = 100298, 298, 17, 102

# i: name, dialog style, create style, flags, title, key, menu, pref
ROWS = [
    ("AgentCommander0", 0x63, 0x20, 1, None, 220, None, 51),
    ("AgentCommander1", 0x63, 0x20, 1, None, 221, None, 52),
    ("AgentCommander2", 0x63, 0x20, 1, None, 222, None, 53),
    ("AgentCommander3", 0x63, 0x20, 1, None, 294, None, 94),
    ("AgentCommander4", 0x63, 0x20, 1, None, 295, None, 95),
    ("AgentCommander5", 0x63, 0x20, 1, None, 296, None, 96),
    ("AgentCommander6", 0x63, 0x20, 1, None, 297, None, 97),
    ("Announcement", 0x59, 0x20, 0, 823, None, None, None),
    ("Attributes", 0x59, 0x20, 1, 706, 138, 1, 54),
    ("AutoTourn", 0x59, 0x20, 0, None, None, None, 55),
    ("DeckBuilder", 0x59, 0x20, 1, None, 143, 2, 56),
    ("Dye", 0x59, 0x20, 0, 56399, None, None, 57),
    ("FeatBoard", 0x59, 0x20, 0, None, None, None, None),
    ("Friends", 0x59, 0x20, 1, 1343, 185, 4, 58),
    ("Guild", 0x59, 0x20, 1, 1344, 186, 5, 59),
    ("HairStyle", 0x41, 0x20, 0, 84433, None, None, 60),
    ("HelpGuide", 0x59, 0x20, 1, 69097, 228, 6, 61),
    ("Inventory", 0x41, 0x20, 1, None, 139, 7, 62),
    ("InvAccount", 0x41, 0x20, 0, 795, None, None, 63),
    ("InvAggregate", 0x59, 0x20, 1, 843, 184, 0, 64),
    ("InvAuxiliary", 0x41, 0, 0x20, 802, None, None, 65),
    ("InvEquipSet", 0x41, 0x20, 0, 1161, None, None, None),
    ("InvUpgrade", 0x41, 0x30, 0, 39909, None, None, 91),
    ("MapWindow", 0x59, 0x20, 1, None, 182, 9, 66),
    ("MercenaryRoster", 0x41, 0x20, 0, 93655, None, None, None),
    ("NPCInteract", 0x1, 0x20, 0, None, None, None, None),
    ("ObserveSelect", 0x59, 0x20, 1, 827, 194, 10, 68),
    ("PartyBattle", 0x59, 0x20, 0, None, None, None, 71),
    ("PartyMinions", 0x59, 0x20, 3, 88052, 253, None, 93),
    ("PartySearch", 0x59, 0x20, 1, 52266, 191, 14, 73),
    ("PetCommanderPlayer", 0x63, 0x20, 0, None, 223, None, 74),
    ("PetCommanderHero0", 0x63, 0x20, 0, None, 224, None, 75),
    ("PetCommanderHero1", 0x63, 0x20, 0, None, 225, None, 76),
    ("PetCommanderHero2", 0x63, 0x20, 0, None, 226, None, 77),
    ("PetCommanderHero3", 0x63, 0x20, 0, None, 254, None, 98),
    ("PetCommanderHero4", 0x63, 0x20, 0, None, 255, None, 99),
    ("PetCommanderHero5", 0x63, 0x20, 0, None, 256, None, 100),
    ("PetCommanderHero6", 0x63, 0x20, 0, None, 257, None, 101),
    ("PvpItemCreate", 0x59, 0x20, 0, 50515, 218, None, 78),
    ("Quest", 0x59, 0x20, 1, 1116, 142, 15, 79),
    ("Salvage", 0x41, 0x30, 0, 38526, None, None, 80),
    ("ScoreChart", 0x59, 0x20, 1, 1151, 189, 16, 81),
    ("SelectMission", 0x59, 0x20, 0, 836, None, None, 83),
    ("DlgSkillCapture", 0x59, 0x20, 0, 860, None, None, None),
    ("DlgSkillPlace", 0x1, 0x20, 0, None, None, None, None),
    ("SkillTome", 0x59, 0x20, 0, None, None, None, 84),
    ("TempltCodeEquip", 0x41, 0x20, 0, 50525, 209, None, None),
    ("TempltCodeSkill", 0x41, 0x20, 0, 50526, 210, None, None),
    ("TempltLoadEquip", 0x59, 0x20, 0, 50525, 209, None, 85),
    ("TempltLoadSkill", 0x59, 0x20, 0, 50526, 210, None, 85),
    ("TempltManage", 0x59, 0x20, 0, 54203, 211, None, 87),
    ("TempltSaveEquip", 0x59, 0x20, 0, 50530, 212, None, 88),
    ("TempltSaveSkill", 0x59, 0x20, 0, 50531, 213, None, 89),
    ("DlgTrade", 0x41, 0x20, 0, None, None, None, 90),
    ("Vendor", 0x59, 0x20, 0, None, None, None, None),
    ("NPCInteract", 0x41, 0x20, 0, None, None, None, None),
    ("Vote", 0, 0x30, 0, None, None, None, None),
]
assert len(ROWS) == 57

# Rows that share one window procedure.
SHARED = [range(0, 7), range(30, 38), (46, 47), (48, 49), (51, 52), (54, 55)]


def proc_group(i):
    for group in SHARED:
        if i in group:
            return min(group)
    return i


# Start-menu items: key command, dialog toggled (-1: another action).
START_MENU = [
    (184, 19), (138, 8), (143, 10), (135, -1), (185, 13), (186, 14), (228, 16), (139, 17), (140, -1),
    (182, 23), (194, 26), (194, -1), (141, -1), (191, -1), (191, 29), (142, 39), (189, 41),
]
assert len(START_MENU) == 17


def span(a, b):
    return list(range(a, b + 1))


PLAYER_KEYS = ([175, 204] + span(129, 132) + span(178, 181) + [205, 134, 143, 138, 139, 194, 253, 142, 202, 203, 184,
                                                                 301] + span(164, 171) + span(229, 236) +
               span(237, 244) + span(245, 252) + span(262, 269) + span(270, 277) + span(278, 285) + span(286, 293))
COMMON_KEYS = ([128, 176, 206, 207, 133, 140, 185, 186, 228, 194, 191, 189, 182, 302, 303] + span(209, 213) +
               [144, 208, 218, 136, 190, 161, 137, 148, 304] + span(150, 157) + span(198, 201) +
               [147, 188, 195, 149, 227, 158, 196, 197, 159, 160, 300, 305, 306] + span(214, 217) + span(258, 261) +
               [219] + span(220, 222) + span(294, 297) + span(223, 226) + span(254, 257))
GM_KEYS = [65, 68, 69, 70, 75, 76, 79, 80, 82, 83, 84, 86, 90] + span(33, 42) + [26, 27]


def r(a, b):
    return list(range(a, b + 1))


# The UI messages the view registers at creation: handled, then without an
# effect; 0x10000112 for players or 0x10000129 for observers comes on top.
MESSAGES = ([0x10000001, 0x10000007, 0x10000008, 0x10000009] + r(0x1000000c, 0x10000012) + r(0x10000017, 0x1000001b) +
            r(0x1000001f, 0x10000022) + [0x10000028, 0x10000029] + r(0x1000006e, 0x10000073) +
            [0x1000002d, 0x10000030, 0x10000034, 0x10000038, 0x1000003a] + r(0x10000040, 0x10000045) +
            [0x10000048, 0x1000004f, 0x10000052, 0x10000055, 0x10000057, 0x10000066, 0x1000006d, 0x10000075,
             0x10000079, 0x1000007e, 0x1000007f, 0x10000081, 0x10000083] + r(0x10000089, 0x1000008c) +
            [0x10000090, 0x10000097, 0x100000a0, 0x100000a3, 0x100000a4] + r(0x100000b1, 0x100000b3) +
            [0x100000bc, 0x100000be, 0x100000c0, 0x100000c1, 0x100000c3, 0x100000c9, 0x100000ca, 0x100000d3,
             0x100000d8, 0x100000df, 0x100000e0, 0x100000e1, 0x100000ef, 0x100000f2, 0x100000f4, 0x100000f7,
             0x100000fb, 0x100000fc] + r(0x100000fe, 0x10000101) + r(0x10000104, 0x10000108) +
            [0x10000116, 0x10000117, 0x1000011c, 0x1000011d, 0x10000121, 0x10000128, 0x1000012d, 0x1000012e,
             0x10000135, 0x10000138, 0x1000013f, 0x10000141] + r(0x10000144, 0x10000146) + [0x10000149] +
            r(0x10000150, 0x10000154) + [0x10000158, 0x10000160] + r(0x10000169, 0x1000016b) +
            [0x10000185, 0x10000187, 0x1000018d] + r(0x10000190, 0x10000193) + r(0x10000196, 0x10000199) +
            [0x1000019b, 0x1000019d, 0x1000019e, 0x100001a0, 0x100001a1, 0x100001a3, 0x100001a8, 0x100001aa,
             0x100001ad, 0x100001af] + r(0x100001b4, 0x100001b9))
NO_EFFECT = [0x10000091, 0x10000092, 0x100000a2, 0x100000fd, 0x1000010a, 0x1000012b, 0x1000019f]
assert len(set(MESSAGES)) == len(MESSAGES) == 144


def ints(values):
    return ", ".join(str(v) for v in values)


def main(path):
    out = []
    out.append("// Generated by gen_gmview_tables.py; do not edit.")
    out.append("struct ExpectedDialogRow {")
    out.append("  const wchar_t* name;")
    out.append("  uint32_t dlgStyle, createStyle, flags, title, key, menu, pref, procGroup;")
    out.append("};")
    out.append("const ExpectedDialogRow kExpectedDialogs[57] = {")
    for i, (name, style, create, flags, title, key, menu, pref) in enumerate(ROWS):
        out.append('    {L"%s", 0x%x, 0x%x, 0x%x, %d, %d, %d, %d, %d},' % (
            name, style, create, flags, NONE_TITLE if title is None else title, NONE_KEY if key is None else key,
            NONE_MENU if menu is None else menu, NONE_PREF if pref is None else pref, proc_group(i)))
    out.append("};")
    out.append("const int32_t kExpectedStartMenu[17][2] = {%s};" %
               ", ".join("{%d, %d}" % item for item in START_MENU))
    out.append("const uint32_t kExpectedPlayerKeys[] = {%s};" % ints(PLAYER_KEYS))
    out.append("const uint32_t kExpectedCommonKeys[] = {%s};" % ints(COMMON_KEYS))
    out.append("const uint32_t kExpectedGameMasterKeys[] = {%s};" % ints(GM_KEYS))
    out.append("const uint32_t kExpectedMessages[] = {%s};" % ", ".join("0x%x" % m for m in MESSAGES))
    out.append("const uint32_t kExpectedNoEffect[] = {%s};" % ", ".join("0x%x" % m for m in NO_EFFECT))
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
