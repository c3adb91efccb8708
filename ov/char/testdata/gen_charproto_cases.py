#!/usr/bin/env python3
"""Cases of the incoming character messages: wire bytes and the operation
call that each must produce, written as text the way the character client's
stand-in operations report them ("Op 1 2 \"text\" (x,y,plane,0) [w,w]").

Each message gets distinct field values; the expected call follows the
message's own argument mapping, computed here from the field readings.
Usage: gen_charproto_cases.py OUT.inc
       gen_charproto_cases.py --seeds FOLDER   (the fuzz target's seeds)
"""
import struct
import sys

# id, field readings, operation.
MESSAGES = [
    (48, "s32 i4 i4 i4 i4 i4 i4", "CharCliOnAccountName"),
    (49, "s32", "CharCliOnAccountNameChange"),
    (50, "i4 i4 i4 i4 i4 i4", "CharCliOnAccountValues"),
    (51, "s64", "CharCliOnAccountNotice"),
    (52, "i2 w", "CharCliOnPartyNotice"),
    (53, "w i4 i4", "CharCliOnAgentMotion"),
    (54, "w i4", "CharCliOnAttribAck"),
    (55, "w i1 i1", "CharCliOnAttribCreate"),
    (56, "w i1", "CharCliOnAttribPointsAvail"),
    (57, "w i1", "CharCliOnAttribPointsTotal"),
    (58, "w a48x4", "CharCliOnAttribSetAll"),
    (59, "w i1 i1 i1", "CharCliOnAttribSetOne"),
    (60, "s8 s128 i1 i4", "CharCliOnNotice60"),
    (61, "w", "CharCliOnAgentDropped"),
    (62, "w w i2 i4 i4", "CharCliOnBuffSourceAdd"),
    (63, "w i4", "CharCliOnBuffSourceRemove"),
    (64, "w w i2 i4 i4", "CharCliOnBuffTargetAdd"),
    (65, "w i2 i4 i4 i4", "CharCliOnBuffTargetAddTimed"),
    (66, "w i4 i4 i4", "CharCliOnBuffTargetExtend"),
    (67, "w i4", "CharCliOnBuffTargetRemove"),
    (68, "i4 i4", "CharCliOnNotice68"),
    (69, "i4 i4 w", "CharCliOnNotice69"),
    (70, "i4 i4 f2 i2", "CharCliOnNotice70"),
    (71, "w i1", "CharCliOnAgentNotice71"),
    (72, "i4 f2 i2 i2 i4 s8 s8 s8 i2", "CharCliOnQuestUpdate"),
    (73, "i4", "CharCliOnQuestFinished"),
    (74, "a64x4", "CharCliOnFinishedQuests"),
    (75, "i4 s128 s128", "CharCliOnQuestTexts"),
    (76, "i4 f2 i2 i2", "CharCliOnQuestMarkerMoved"),
    (77, "i4 i4 i4", "CharCliOnQuestNotice"),
    (79, "i4 i4 s8 s8 s8 i2", "CharCliOnQuestAdd"),
    (80, "i4 f2 i2 i2", "CharCliOnQuestMarker"),
    (81, "i4", "CharCliOnQuestRemove"),
    (82, "i4 f2 i2 i2", "CharCliOnQuestActivate"),
    (83, "i4 s128", "CharCliOnQuestText2"),
    (85, "i4 i4 i4 i4 i4 i4 i1 i1 s8", "CharCliOnMonsterClass"),
    (86, "i4 a8x4", "CharCliOnMonsterClassComposites"),
    (87, "i4 s32", "CharCliOnPlayerInfo"),
    (88, "i4 w i4 i1 i4 i4 s32", "CharCliOnPlayer"),
    (89, "i4", "CharCliOnPlayerRemove"),
    (90, "i4", "CharCliOnClientFlags"),
    (91, "w w i4", "CharCliOnControlledNotice"),
    (92, "s122", "CharCliChatAppend"),
    (93, "i2 i1", "CharCliChatLocal"),
    (94, "w i1 s8", "CharCliChatNamed"),
    (95, "i1 s32 s6", "CharCliChatWhisper"),
    (96, "i2 i1", "CharCliChatPlayer"),
    (97, "w i4", "CharCliOnAiMode"),
    (98, "w w", "CharCliOnTargetAgent"),
    (99, "w i1 i1", "CharCliOnHotKeyFlag"),
    (100, "w i1", "CharCliOnHotKeyFlags"),
    (101, "w f2 i2", "CharCliOnHeroMovePoint"),
    (102, "f2 i2", "CharCliOnServerPosition"),
    (103, "w i2 i4", "CharCliOnHotKeyActive"),
    (104, "w", "CharCliOnHotKeyInactive"),
    (105, "i4", "CharCliOnRequestFile"),
    (106, "i1 i4", "CharCliOnRating"),
    (107, "i4 i4 i4", "CharCliOnNotice107"),
    (108, "w i4 i4", "CharCliOnEquipment2"),
    (109, "w i4 i4 i4 i4 i4 i4 i4 i4 i4", "CharCliOnEquipment9"),
    (110, "w i4 i4", "CharCliOnEquipmentSlot"),
    (111, "i1", "CharCliOnValue111"),
    (112, "w", "CharCliOnHenchman"),
    (113, "i2 w i4 i4", "CharCliOnHeroActivate"),
    (114, "i2 i1 i1 i1 i4 i4 i1 i1", "CharCliOnHeroDataAdd"),
    (115, "i2 i1 i1 i1 i4 i4 i1 i1 i4 i4 i4 i4 i4 i4 i4 i4 i4 i4 i4 s32", "CharCliOnHeroDataAdd"),
    (116, "w", "CharCliOnHeroDeactivate"),
    (117, "i2", "CharCliOnHeroDisable"),
    (118, "i2", "CharCliOnHeroEnable"),
    (119, "i1 r32{i2 i1 i4 i4 i1}", "CharCliOnRecordList"),
    (120, "i2 i4", "CharCliOnHeroValue"),
    (121, "i4 s8 i4 i4 i4", "CharCliOnHint"),
    (122, "i4", "CharCliOnHintRemove"),
    (123, "i4", "CharCliOnValue123"),
    (124, "i4", "CharCliOnValue124"),
    (125, "i1 s128 i4 i4", "CharCliOnDialogOffer"),
    (127, "s122", "CharCliDialogAppend"),
    (128, "w", "CharCliOnDialogText"),
    (129, "w i2", "CharCliOnSkillOffer"),
    (130, "w i1 i4", "CharCliOnDialogState"),
    (131, "a16x4", "CharCliOnAccumValues"),
    (132, "i1", "CharCliOnAccumDone"),
    (133, "i1", "CharCliOnAccumPairsDone"),
    (134, "i1 i4 i4 i4 i4 i4 i4 i4 i2 i2 i2 i2 i2 i1 i1 i1 i1 i1", "CharCliOnPreviewModel"),
    (135, "i1", "CharCliOnPreviewClear"),
    (136, "i1 f3 f2", "CharCliOnPreviewPlace"),
    (137, "a64x4", "CharCliOnMapBitsData"),
    (138, "i4 i4 i4", "CharCliOnMapBitsStart"),
    (139, "i4 i4", "CharCliOnMapExplore"),
    (140, "i4 f2 i2 i1 i4 i4 s8", "CharCliOnMarkerSet"),
    (141, "i4", "CharCliOnMarkerRemove"),
    (142, "i4 i1", "CharCliOnMarkerKind"),
    (143, "i4 i4", "CharCliOnMarkerValue2"),
    (144, "i2 i4 a16x4", "CharCliOnMinimapDraw"),
    (145, "i4 i4", "CharCliOnMinimapPoint"),
    (146, "w i4", "CharCliOnAgentPair"),
    (147, "a32x4 a32x4 a32x4 a32x4 a32x4", "CharCliOnMissionBits"),
    (148, "i2 i4", "CharCliOnMissionBit"),
    (149, "i4 i4 i4 i4 i4", "CharCliOnNotice149"),
    (150, "i1 s128", "CharCliOnItemAccumDone"),
    (151, "i1 i4 i4 i4", "CharCliOnItemAccum"),
    (152, "i2 i1", "CharCliOnMissionUnlocked"),
    (153, "w i4", "CharCliOnAgentPackedAppearance"),
    (154, "w s32", "CharCliOnAgentName"),
    (155, "w i4", "CharCliOnMorale"),
    (156, "w i4 i4", "CharCliOnAgentPoolRates"),
    (157, "w s32 i1 s122", "CharCliOnAgentSpeak"),
    (158, "i4 w i4", "CharCliOnAgentValue"),
    (159, "i4 w w i4", "CharCliOnAgentValue"),
    (160, "f2 i2 w i2 i1 i1", "CharCliOnAgentMarkEvent"),
    (161, "i4 w i4", "CharCliOnAgentValueF"),
    (162, "i4 w w i4", "CharCliOnAgentValueF"),
    (163, "w f2 i2 i4 i4 i4 i1", "CharCliOnAgentEvent"),
    (164, "w s122", "CharCliOnAgentText"),
    (165, "w i1 i1", "CharCliOnAgentColors"),
    (166, "w i4 i4", "CharCliOnAgentEvent2"),
    (167, "f2 i2 i4", "CharCliOnPointSound"),
    (168, "w i4", "CharCliOnAgentSpeech"),
    (169, "w i4 i4", "CharCliOnNpcMember"),
    (170, "", "CharCliOnMissionEntriesClear"),
    (171, "w i1", "CharCliOnObserveAgent"),
    (172, "i4 i1", "CharCliOnObserveMarker"),
    (173, "w i4", "CharCliOnAgentDisplayClass"),
    (174, "s32", "CharCliOnControlledName"),
    (175, "i2 i1", "CharCliOnPlayerAux"),
    (176, "i2 i2", "CharCliOnPlayerObserve"),
    (177, "w w s32 i4 i4 i4", "CharCliOnPetAdd"),
    (178, "w", "CharCliOnPetRemove"),
    (179, "w s32", "CharCliOnPetRename"),
    (180, "a256x1", "CharCliOnAccountPrefs"),
    (181, "w i4", "CharCliOnSecondaryBits"),
    (182, "w i1 i1 i1", "CharCliOnProfessions"),
    (183, "", "CharCliOnMessageNotice"),
    (184, "s128 i4", "CharCliOnMessageAdd"),
    (185, "", "CharCliOnMessagesClear"),
    (186, "i4 i4 s128", "CharCliOnMissionEntry"),
    (187, "i4", "CharCliOnMissionEntryDone"),
    (188, "i4 s128", "CharCliOnMissionEntryText"),
    (189, "w", "CharCliOnAgentRefresh"),
    (190, "a64x4", "CharCliOnScoreWords"),
    (191, "i4 i4 i4 s128 s128", "CharCliOnScoreNotice"),
    (192, "i4 i4", "CharCliOnScoresDone"),
    (193, "i4 i4", "CharCliOnScoresUpdate"),
    (194, "i1 i4", "CharCliOnTransactValue"),
    (195, "w", "CharCliOnTransactPartner"),
    (196, "i1 s122", "CharCliOnTransactText"),
    (197, "i1 i4", "CharCliOnTransactNotice"),
    (198, "i1 i4 a16x4", "CharCliOnTransactItems"),
    (199, "i1 i4 i4", "CharCliOnTransactPair"),
    (200, "i1 i1", "CharCliOnTransactByte"),
    (201, "i1 i4", "CharCliOnTransactRate"),
    (202, "i1", "CharCliOnTransactSkillList"),
    (203, "i1", "CharCliOnTransactState"),
    (204, "i1 i4 i1 i1", "CharCliOnTradeQuote"),
    (205, "i4 i4", "CharCliOnTransactDone"),
    (206, "w i4", "CharCliOnAdrenalineGain"),
    (207, "w", "CharCliOnAdrenalineClear"),
    (208, "w i2 i4 i4", "CharCliOnAdrenalineSet"),
    (209, "w i2 i4", "CharCliOnAdrenalineSpent"),
    (210, "a128x4", "CharCliOnInventoryWords"),
    (211, "", "CharCliOnAccumSwap"),
    (212, "", "CharCliOnSkillsNotice"),
    (213, "i2 i2 i4", "CharCliOnSkillSubstitute"),
    (214, "a8x4", "CharCliOnAccumValues"),
    (215, "a4x4", "CharCliOnAccumValues2"),
    (216, "w i1 i2 i4", "CharCliOnHotKeySet"),
    (217, "w a8x4 a8x4 i1", "CharCliOnSkillBar"),
    (218, "a128x4", "CharCliOnSkillBits"),
    (219, "i2 i4", "CharCliOnSkillAdd"),
    (220, "i2 i4", "CharCliOnSkillCopies"),
    (221, "i2", "CharCliOnSkillRemove"),
    (222, "w i4", "CharCliOnPrefsReset"),
    (223, "i1 a16x4", "CharCliOnAccumValuesTo"),
    (224, "i1", "CharCliOnAccumBothDone"),
    (225, "w i2 i4", "CharCliOnSkillRelease"),
    (226, "w i2 i4", "CharCliOnSkillRelease"),
    (227, "w i2 i4", "CharCliOnSkillPending"),
    (228, "w i2 i4 i4", "CharCliOnRechargeStart"),
    (229, "w i2 i4", "CharCliOnRechargeClear"),
    (230, "w i2 i4", "CharCliOnRechargeDisabled"),
    (231, "w i2 i4 i4 i4", "CharCliOnRecharge"),
    (232, "i4 i4 i4 i4 i4 i4 i4 i4 i4 i4 i4 i4 i4 i4 i4", "CharCliOnStats"),
    (233, "i4", "CharCliOnFactionValue"),
    (234, "i4", "CharCliOnFactionValue"),
    (235, "i4", "CharCliOnFactionValue"),
    (236, "i4", "CharCliOnFactionValue"),
    (237, "i4 i4", "CharCliOnStatDelta"),
    (238, "i4 i4", "CharCliOnDisplayFlags"),
    (239, "w i4", "CharCliOnAgentFlags"),
    (240, "w i4", "CharCliOnAgentFlags2"),
    (241, "i4", "CharCliOnTeamToken"),
    (242, "i4 i4 i4 s8", "CharCliOnTitleTier"),
    (243, "i2 i4", "CharCliOnPlayerValue"),
    (244, "i4 i4", "CharCliOnTitleValue"),
    (245, "i4 i4 i4 i4 i4 i4 i4 i4 i4 s8 s8", "CharCliOnTitle"),
    (246, "i4 i4", "CharCliOnNotice246"),
    (247, "w", "CharCliRemoveAgent"),
    (248, "a16x4", "CharCliOnAccumValues2"),
    (249, "a32x4", "CharCliOnLocationBits"),
    (250, "i2 i4 i4", "CharCliOnLocationBit"),
    (251, "i4 i4", "CharCliOnValues251"),
    (252, "s32 i1", "CharCliOnNotice252"),
]

# Operations built (tested on their own), not traced: the model's, the
# skill bar's, the attributes' and professions', the heroes' and pets', the
# display flags, the server position and the character preference block.
MODEL = {48, 49, 50, 51, 85, 86, 87, 88, 89, 90, 153, 154, 173, 174, 175, 176, 243,
         99, 100, 103, 104, 206, 207, 208, 209, 210, 213, 216, 217, 218, 219, 220, 221,
         225, 226, 227, 228, 229, 230, 231, 247, 54, 55, 56, 57, 58, 59, 181, 182,
         97, 98, 101, 113, 114, 115, 116, 117, 118, 120, 177, 178, 179, 238, 102, 180,
         158, 159, 239, 240, 62, 63, 64, 65, 66, 67,
         92, 93, 94, 95, 96, 121, 122, 125, 127, 128, 129, 130,
         156, 161, 162, 163, 166,
         52, 53, 71, 105, 108, 109, 110, 134, 135, 136, 157, 160, 164, 165, 167, 168, 189}


class Field:
    def __init__(self, code, value):
        self.code = code
        self.value = value


def sample(mid, codes):
    """Distinct values for each reading of a message."""
    fields = []
    for k, code in enumerate(codes):
        seed = mid * 64 + k * 7 + 1
        if code == "i1":
            v = (seed * 37) & 0xFF or 1
        elif code == "i2":
            v = (seed * 2654435761) & 0xFFFF or 1
        elif code in ("i4", "w"):
            v = (seed * 2654435761 + 0x9E3779B9) & 0xFFFFFFFF
        elif code[0] == "s":
            v = "m%dk%d" % (mid, k)
        elif code[0] == "a":
            n, size = code[1:].split("x")
            count = min(int(n), 5)
            mask = (1 << (8 * int(size))) - 1
            v = [((seed + 13 * i) * 2654435761) & mask for i in range(count)]
        elif code == "f2":
            v = [0.5 + k, -1.25 - k]
        elif code == "f3":
            v = [1.5, 2.5 + k, -3.0]
        elif code[0] == "r":
            v = []  # filled by the caller
        else:
            raise ValueError(code)
        fields.append(Field(code, v))
    return fields


def wire(mid, fields):
    out = struct.pack("<H", mid)
    for f in fields:
        c = f.code
        if c == "i1":
            out += struct.pack("<B", f.value)
        elif c == "i2":
            out += struct.pack("<H", f.value)
        elif c in ("i4", "w"):
            out += struct.pack("<I", f.value)
        elif c[0] == "s":
            out += struct.pack("<H", len(f.value)) + f.value.encode("utf-16-le")
        elif c[0] == "a":
            size = int(c.split("x")[1])
            out += struct.pack("<H", len(f.value))
            for e in f.value:
                out += e.to_bytes(size, "little")
        elif c in ("f2", "f3"):
            out += struct.pack("<%df" % len(f.value), *f.value)
        elif c[0] == "r":
            elems, readings = f.value
            out += struct.pack("<B", len(elems))
            for e in elems:
                for r, v in zip(readings, e):
                    out += struct.pack({"i1": "<B", "i2": "<H", "i4": "<I"}[r], v)
        else:
            raise ValueError(c)
    return out


def fmt_float(v):
    return "%g" % struct.unpack("<f", struct.pack("<f", v))[0]


def as_float(word):
    return fmt_float(struct.unpack("<f", struct.pack("<I", word))[0])


def words(values):
    return "[" + ",".join(str(v) for v in values) + "]"


def text(s):
    return '"%s"' % s


def position(f2, plane):
    return "(%s,%s,%d,0)" % (fmt_float(f2.value[0]), fmt_float(f2.value[1]), plane.value)


def s16(v):
    return v - 0x10000 if v & 0x8000 else v


def in_order(fields):
    args = []
    for f in fields:
        c = f.code
        if c in ("i1", "i2", "i4", "w"):
            args.append(str(f.value))
        elif c[0] == "s":
            args.append(text(f.value))
        elif c[0] == "a":
            args += [str(len(f.value)), words(f.value)]
        elif c in ("f2", "f3"):
            args.append("[" + ",".join(fmt_float(v) for v in f.value) + "]")
    return args


def mapping(mid, f):
    """The arguments of the operation, by the message's argument mapping."""
    v = lambda i: str(f[i - 1].value)  # field i as a number
    t = lambda i: text(f[i - 1].value)
    pos = lambda i: position(f[i - 1], f[i])
    if mid == 58:
        arr = f[1].value
        n = len(arr) // 3
        return [v(1), str(n), words(arr[:n]), words(arr[n:2 * n]), words(arr[2 * n:3 * n])]
    if mid == 70:
        return [as_float(f[0].value), as_float(f[1].value), pos(3)]
    if mid == 72:
        return [v(1), pos(2), v(4), v(5), t(6), t(7), t(8), v(9)]
    if mid in (74, 210, 249):
        return [str(4 * len(f[0].value)), words(f[0].value)]
    if mid in (76, 80, 82):
        return [v(1), pos(2), v(4)]
    if mid == 94:
        return [v(1), t(3), v(2)]
    if mid == 95:
        return [t(2), t(3), v(1)]
    if mid == 101:
        return [v(1), pos(2)]
    if mid == 102:
        return [pos(1)]
    if mid == 108:
        return [v(1), words([f[1].value, f[2].value])]
    if mid == 109:
        return [v(1), words([x.value for x in f[1:10]])]
    if mid == 114:
        return [v(i) for i in range(1, 9)] + [words([0] * 5), words([0] * 5), '""']
    if mid == 115:
        return [v(i) for i in range(1, 9)] + [words([x.value for x in f[8:13]]),
                                              words([x.value for x in f[13:18]]), t(20)]
    if mid == 119:
        elems = f[1].value[0]
        recs = []
        for e in elems:
            r = [0] * 30
            r[0], r[2], r[3], r[5], r[6] = e[0], 20, e[1], e[2], e[3]
            r[8] = 2 if e[4] else 0
            recs += r
        return [v(1), str(len(elems)), words(recs)]
    if mid == 125:
        return [v(1), t(2), v(3), v(4)]
    if mid == 130:
        return [words([f[0].value, f[1].value, f[2].value])]
    if mid == 134:
        return [v(1), v(2), v(3), words([x.value for x in f[3:8]]), words([x.value for x in f[8:13]]),
                words([x.value for x in f[13:18]])]
    if mid == 138:
        return [words([f[0].value, f[1].value]), v(3)]
    if mid == 139:
        return [words([f[0].value, f[1].value])]
    if mid == 140:
        return [v(1), pos(2), v(4), v(5), v(6), t(7)]
    if mid == 144:
        knots = []
        for k in f[2].value:
            knots += [s16(k & 0xFFFF), s16(k >> 16)]
        return [v(1), v(2), str(len(f[2].value)), words(knots)]
    if mid == 145:
        k = f[0].value
        return [words([s16(k & 0xFFFF), s16(k >> 16)]), v(2)]
    if mid == 147:
        out = []
        for a in f:
            out += [str(4 * len(a.value)), words(a.value)]
        return out
    if mid == 157:
        return [v(1), t(2), t(4), v(3)]
    if mid in (158, 161):
        return [v(1), v(2), "0", v(3)]
    if mid == 160:
        return [pos(1), v(3), v(4), v(5), v(6)]
    if mid == 163:
        return [v(1), pos(2), as_float(f[3].value), v(5), v(6), v(7)]
    if mid == 167:
        return [pos(1), v(3)]
    if mid == 191:
        return [v(1), t(4), v(2), t(5), v(3)]
    if mid == 198:
        return [v(1), v(2), str(len(f[2].value)), words(f[2].value)]
    if mid == 217:
        copies = (f[2].value + [0] * 8)[:8]
        return [v(1), str(len(f[1].value)), words(f[1].value), words(copies), v(4)]
    if mid == 223:
        return ["1" if f[0].value == 2 else "0", str(len(f[1].value)), words(f[1].value)]
    if mid == 232:
        return [words([x.value for x in f])]
    if mid == 242:
        return [v(1), words([f[1].value, f[2].value]), t(4)]
    if mid == 245:
        return [v(1), words([x.value for x in f[1:9]]), t(10), t(11)]
    return in_order(f)


def cases():
    out = []
    for mid, readings, op in MESSAGES:
        if mid in MODEL:
            continue
        codes = readings.split()
        # A struct array takes the rest of the readings as its element.
        if any(c.startswith("r") for c in codes):
            at = [i for i, c in enumerate(codes) if c.startswith("r")][0]
            inner = [c.strip("{}") for c in codes[at:]]
            inner[0] = inner[0].split("{")[1]
            fields = sample(mid, codes[:at + 1])
            elems = [[(mid * 31 + e * 5 + j + 1) & {"i1": 0xFF, "i2": 0xFFFF, "i4": 0xFFFFFFFF}[r]
                      for j, r in enumerate(inner)] for e in range(3)]
            elems[1][-1] = 0
            fields[at].value = (elems, inner)
        else:
            fields = sample(mid, codes)
        variants = [fields]
        if mid == 58:  # 47 words: three arrays of 15, the rest ignored
            fields[1].value = [(i * 977 + 5) & 0xFFFFFFFF for i in range(47)]
        if mid == 145:
            fields[0].value = 0xFFFF0001
        if mid == 223:
            other = sample(mid, codes)
            other[0].value = 2
            variants.append(other)
        if mid == 217:  # then a shorter copies array: its missing words read 0
            short = sample(mid, codes)
            short[2].value = short[2].value[:2]
            variants.append(short)
        for fs in variants:
            out.append((mid, wire(mid, fs), " ".join([op] + mapping(mid, fs))))
    return out


def main():
    lines = ["// Written by gen_charproto_cases.py: {id, wire bytes, byte count, expected call}."]
    for mid, data, call in cases():
        hexs = "".join("\\x%02x" % b for b in data)
        lines.append('{%d, "%s", %d, "%s"},' % (mid, hexs, len(data), call.replace('"', '\\"')))
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(lines) + "\n")





def outpost_session():
    """The messages of the realm's outpost world, in its order (fuzz seed)."""
    out = b""
    out += struct.pack("<HHHH", 15, 1, 1, 0)
    out += struct.pack("<HHI", 29, 1, 15)
    out += struct.pack("<HH", 48, 12) + "Realm Player".encode("utf-16-le") + struct.pack("<6I", 1, 2, 3, 4, 5, 6)
    out += struct.pack("<HI", 90, 0) + struct.pack("<HI", 241, 1)
    out += struct.pack("<HIIIBII", 88, 1, 100, 0x03020100, 20, 0, 0) + struct.pack("<H", 4) + "Aria".encode("utf-16-le")
    out += struct.pack("<HIBBB", 182, 100, 0, 0, 1)
    out += struct.pack("<HIBB", 55, 100, 0, 0) + struct.pack("<HIB", 56, 100, 0) + struct.pack("<HIB", 57, 100, 0)
    out += struct.pack("<HIH", 58, 100, 0)
    out += struct.pack("<HIH8IH8IB", 217, 100, 8, *([0] * 8), 8, *([0] * 8), 1)
    out += struct.pack("<HHI", 218, 1, 1)
    out += struct.pack("<H15I", 232, *([0] * 15))
    out += struct.pack("<HB", 365, 0)
    out += struct.pack("<HIHBIBBIffHBB", 419, 1, 1, 0, 1, 0, 0, 600001, -108.0, 47.0, 0, 65, 0xBB)
    out += struct.pack("<H", 4) + "Aria".encode("utf-16-le") + bytes(8)
    return out


def write_seeds(folder):
    """Fuzz seeds: every handler's case in one stream, and the outpost world."""
    import os
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "handlers.bin"), "wb") as f:
        f.write(b"\0" + b"".join(data for _, data, _ in cases()))
    with open(os.path.join(folder, "outpost.bin"), "wb") as f:
        f.write(b"\0" + outpost_session())


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--seeds":
        write_seeds(sys.argv[2])
    else:
        main()
