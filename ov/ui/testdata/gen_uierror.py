#!/usr/bin/env python3
"""Writes uierror_expected.inc: the error texts the UI must build for result
records of every request kind, written out from the rules here (generic code
table, per-kind cases, sub-codes, suspensions, territories, addresses).

A coded text is described as its pieces joined by '+': a text id with its
parameters "(kind=value,...)"; numbers in decimal, literal texts quoted with
the encoder's escapes ('[', '\\' and ']' after a backslash), nested texts
described the same way. Run: python3 gen_uierror.py > uierror_expected.inc
"""
import struct
import sys

UNKNOWN = 1272

GENERIC = {5: 1258, 6: 1255, 7: 1257, 9: 1283, 11: 1265, 12: 1256, 17: 1279, 26: 1264, 34: 1302,
           35: 1282, 41: 1266, 43: 1267, 44: 1268, 45: 1271, 47: 1281, 49: 1263, 58: 1253, 93: 1284,
           94: 1299, 95: 1300, 102: 1244, 103: 1243, 104: 1246, 105: 1247, 107: 1254, 116: 1288,
           119: 1250, 120: 1248, 121: 1249, 122: 1251, 125: 1297, 126: 1298, 133: 1245, 140: 1306,
           141: 1305, 164: 1259, 165: 1260, 180: 61773, 181: 41983, 186: 47358, 207: 59815,
           223: 81475, 247: 99707}
for c in (3, 4, 10, 13, 15, 16, 19, 20, 24, 40, 42, 46, 48, 50, 56, 57, 72, 109, 127, 241):
    GENERIC[c] = 1262


def t(text_id, *params):
    if not params:
        return str(text_id)
    return '%d(%s)' % (text_id, ','.join('%d=%s' % p for p in params))


def lit(s):
    out = ''
    for ch in s:
        if ch in '[\\]':
            out += '\\'
        out += ch
    return "'" + out + "'"


def literal_text(s):
    return t(8, (7, lit(s)))


def generic(code):
    if code == 128:
        return t(81872, (10, t(81862)))
    if code == 167:
        return t(31413, (10, t(31412)))
    return t(GENERIC.get(code, UNKNOWN))


# Sub-codes of codes 175 and 179: (first, last, first text, last text).
SUB_RUNS = [(1001, 1008, 39379, 39386), (1009, 1021, 39388, 39400), (1022, 1022, 38529, 38529),
            (1023, 1032, 39401, 39410), (1036, 1049, 39411, 39424), (1051, 1071, 39425, 39445),
            (1072, 1072, 40463, 40463), (1073, 1078, 39446, 39451), (1079, 1080, 38534, 38535),
            (1081, 1082, 39452, 39453), (1083, 1087, 39372, 39376), (1088, 1089, 39454, 39455),
            (1090, 1090, 39377, 39377), (1091, 1092, 39456, 39457), (1093, 1093, 39378, 39378),
            (1094, 1110, 39458, 39474), (1111, 1111, 39387, 39387), (1112, 1125, 39475, 39488),
            (1126, 1126, 40833, 40833), (1129, 1129, 78168, 78168), (1131, 1131, 38529, 38529),
            (1132, 1132, 77601, 77601), (1133, 1133, 77643, 77643), (1175, 1175, 58887, 58887),
            (1187, 1187, 68153, 68153), (1188, 1188, 77602, 77602), (1189, 1189, 81086, 81086),
            (1190, 1203, 81326, 81339), (1204, 1204, 81088, 81088), (1205, 1238, 81340, 81373),
            (1239, 1240, 81089, 81090), (1241, 1252, 81374, 81385), (1253, 1253, 81091, 81091),
            (1254, 1255, 81386, 81387), (1256, 1257, 81092, 81093), (1258, 1288, 81388, 81418),
            (1289, 1289, 81094, 81094), (1290, 1296, 81419, 81425), (1297, 1297, 81095, 81095),
            (1298, 1322, 81426, 81450), (1323, 1323, 81096, 81096), (1324, 1338, 81451, 81465),
            (1339, 1339, 81087, 81087), (1340, 1346, 81466, 81472)]
SUB = {}
for first, last, a, b in SUB_RUNS:
    assert b - a == last - first
    for s in range(first, last + 1):
        assert s not in SUB
        SUB[s] = a + s - first
assert len(SUB) == 287
NO_ENTRY = set(range(1033, 1036)) | {1050, 1127, 1128, 1130} | set(range(1134, 1175)) | set(range(1176, 1187))
assert NO_ENTRY | set(SUB) == set(range(1001, 1347))

TERRITORY_NAMES = {0: 2576, 1: 2580, 2: 2578, 3: 2581, 4: 2579, 5: 2577, 6: 2577, -2: 2575}

PERMANENT = {4: 1315, 5: 1309, 6: 1308, 7: 1307, 16: 1311, 17: 1312, 18: 1313, 19: 1314, 20: 81870,
             26: 81875, 27: 81874, 29: 88053, 30: 88053}
TIMED = {1: 1319, 2: 1321, 4: 1322, 5: 1318, 6: 1317, 7: 1316, 10: 1320, 12: 1324, 13: 1325, 14: 1326,
         15: 1327, 16: 1328, 17: 1329, 18: 1330, 19: 1331, 21: 1333, 22: 1334, 28: 85985, 29: 88053,
         30: 88053}


def suspension(d, r):
    if d == 0:
        return t(1271)
    n = max(1, (d + 59) // 60)  # exact integers: no wrap
    if n > 8759:
        return t(PERMANENT.get(r, 1310))
    if r == 25:
        return t(79423, (10, t(81877)), (1, n))
    return t(TIMED.get(r, 1323), (1, n))


def addr(ip, port):
    return struct.pack('<H', 2) + port.to_bytes(2, 'big') + bytes(ip) + bytes(16)


def addr_text(ip, port):
    return '%d.%d.%d.%d:%d' % (*ip, port)


def territory(terr, address):
    name = t(TERRITORY_NAMES.get(terr, 100298))
    if address:
        return t(1296, (10, name), (11, literal_text(addr_text(*address))), (12, t(17))), True
    return t(1295, (10, name), (11, t(17))), False


def wrap(code, text, address, reconnect):
    first, second = address, None
    if code == 7 and reconnect:
        if not first:
            first = reconnect
        elif addr(*first) != addr(*reconnect):
            second = reconnect
    if not first:
        return text
    if not second:
        return t(1241, (10, text), (11, literal_text(addr_text(*first))))
    return t(38864, (10, text), (11, literal_text(addr_text(*first))), (12, literal_text(addr_text(*second))))


def put(rec, at, data):
    if len(rec) < at + len(data):
        rec.extend(bytes(at + len(data) - len(rec)))
    rec[at:at + len(data)] = data


def name_bytes(s):
    return s.encode('utf-16-le')


def name_shown(s, chars):
    out = ''
    for ch in s[:chars]:
        if ch == '\0':
            break
        out += '?' if ord(ch) < 10 else ch
    return out


CASES = []


def case(kind, rec, text, code, reconnect=None, home=-1, size=None):
    data = bytes(rec)
    if size is not None:
        data = data[:size]
    CASES.append((kind, data, addr(*reconnect) if reconnect else b'', home, text, code))


A = ((10, 1, 2, 3), 6112)
B = ((127, 0, 0, 2), 80)
NAME = 'Ann [Smith]\x05x'

# Generic codes through a kind without special cases, and the table itself.
for code in sorted(set(GENERIC) | {0, 1, 2, 8, 14, 128, 167, 999, 0xFFFFFFFF}):
    case(1, struct.pack('<I', code), generic(code), code)

# Kind 13: the request's name and address.
for code, text in ((22, t(1270, (7, lit(name_shown(NAME, 64))))), (3, generic(3))):
    rec = bytearray(184)
    put(rec, 0, struct.pack('<I', code))
    put(rec, 24, name_bytes(NAME))
    put(rec, 152, addr(*A))
    CASES.append((13, bytes(rec), b'', -1, t(1241, (10, text), (11, literal_text(addr_text(*A)))), code))


def login(code, address=None, terr=0, detail=(0, 0, 0, 0), susp=(0, 0), name='Ann'):
    rec = bytearray(304)
    put(rec, 0, struct.pack('<I', code))
    put(rec, 4, name_bytes(name))
    if address:
        put(rec, 172, addr(*address))
    put(rec, 196, struct.pack('<i', terr))
    put(rec, 200, struct.pack('<hHHh', *detail))
    put(rec, 280, struct.pack('<II', *susp))
    return rec


KIND14 = {18: t(1280), 21: t(1277, (7, lit('Ann'))), 32: t(1261), 128: t(81872, (10, t(81862))),
          224: t(81871), 225: t(81873, (10, t(81864))), 226: t(82873), 227: t(89055),
          244: t(99708, (7, lit('Ann'))), 249: t(1272), 5: generic(5), 7: generic(7), 45: t(1271)}
for code, text in KIND14.items():
    for address in (None, A):
        case(14, login(code, address), wrap(code, text, address, None), code)
for terr in (0, 1, 2, 3, 4, 5, 6, -2, 7, -1):
    for address in (None, A):
        text, _ = territory(terr, address)
        case(14, login(8, address, terr), text, 8)  # the text shows the address itself
for detail in ((0, 1, 2, 3), (-5, 1, 2, 3), (-32768, 65535, 0, 32767)):
    text = KIND14[32]
    if detail[0]:
        line = '\n\n[%d:%u:%u:%d]' % detail
        text += '+' + literal_text(line)
    case(14, login(32, A, detail=detail), wrap(32, text, A, None), 32)
for d in (0, 1, 59, 60, 61, 3600, 525480, 525481, 525540, 525541, 0xFFFFFFC4, 0xFFFFFFC5, 0xFFFFFFFF):
    for r in range(32):
        case(14, login(45, susp=(d, r)), suspension(d, r), 45)
# Fields past the record's end read 0; the name stops at the end.
case(14, login(45, A, susp=(600, 1)), wrap(45, t(1271), A, None), 45, size=280)
case(14, login(45, A, susp=(600, 1)), t(1271), 45, size=190)  # the address cut short reads 0
case(14, login(8, A, terr=3), territory(0, None)[0], 8, size=172)
case(14, login(21, name='Annabel'), t(1277, (7, lit('Ann'))), 21, size=11)
case(14, login(21, name='Annabel'), t(1277, (7, lit(''))), 21, size=5)
case(14, b'', generic(0), 0)

# Kind 16: the new e-mail of the request.
for code, text in ((22, t(1270, (7, lit('new@x')))), (70, t(1252)), (5, generic(5))):
    rec = bytearray(260)
    put(rec, 0, struct.pack('<I', code))
    put(rec, 4, name_bytes('old@x'))
    put(rec, 132, name_bytes('new@x'))
    case(16, rec, text, code)

# Kind 18.
for code, text in ((21, t(1277, (7, lit('a@b')))), (67, t(1278, (7, lit('a@b')))), (68, t(1269)),
                   (9, generic(9))):
    rec = bytearray(132)
    put(rec, 0, struct.pack('<I', code))
    put(rec, 4, name_bytes('a@b'))
    case(18, rec, text, code)

# Kinds 22 and 30: the record's own address.
for kind, at in ((22, 4), (30, 12)):
    for code in (5, 7):
        rec = bytearray(48)
        put(rec, 0, struct.pack('<I', code))
        put(rec, at, addr(*A))
        case(kind, rec, wrap(code, generic(code), A, None), code)


def enter(code, address, flag):
    rec = bytearray(84)
    put(rec, 0, struct.pack('<I', code))
    if address:
        put(rec, 56, addr(*address))
    put(rec, 80, struct.pack('<I', flag))
    return rec


for code, flag, text in ((19, 0, t(1289)), (19, 1, t(1290)), (33, 0, t(1291)), (12, 0, generic(12))):
    case(29, enter(code, A, flag), wrap(code, text, A, None), code)
# Code 7: the reconnect record's address beside the request's.
for address, reconnect in ((A, B), (A, A), (None, B), (A, None), (None, None)):
    case(29, enter(7, address, 0), wrap(7, generic(7), address, reconnect), 7, reconnect=reconnect)
case(1, struct.pack('<I', 7), wrap(7, generic(7), None, B), 7, reconnect=B)
case(1, struct.pack('<I', 6), generic(6), 6, reconnect=B)


# Kind 35: the home territory.
def select(code, address):
    rec = bytearray(88)
    put(rec, 0, struct.pack('<I', code))
    if address:
        put(rec, 60, addr(*address))
    return rec


for home in (3, -1):
    for address in (A, None):
        case(35, select(8, address), territory(home, address)[0], 8, home=home)
case(35, select(9, A), wrap(9, generic(9), A, None), 9)

# Kinds 37 and 203: the record's (new) name.
for kind in (37, 203):
    for code in (25, 29, 31, 232, 235, 4):
        rec = bytearray(84)
        put(rec, 0, struct.pack('<I', code))
        put(rec, 4, name_bytes('Bjorn Ironside Long Name'))
        put(rec, 44, name_bytes('Old'))
        name = lit(name_shown('Bjorn Ironside Long Name', 20))
        text = {25: t(1273, (7, name)), 29: t(1274, (7, name)), 31: t(1275, (7, name))}.get(code)
        if kind == 203 and code == 232:
            text = t(88054, (7, name))
        if kind == 203 and code == 235:
            text = t(87738, (7, name))
        case(kind, rec, text or generic(code), code)

# Kinds 55, 59 and 60: the sub-coded errors.
for kind in (55, 59, 60):
    case(kind, struct.pack('<II', 173, 0), t(40825), 173)
    case(kind, struct.pack('<II', 174, 0), t(41252), 174, reconnect=B)
    case(kind, struct.pack('<II', 7, 0), generic(7), 7, reconnect=B)
    case(kind, struct.pack('<II', 12, 1022), generic(12), 12)
for code in (175, 179):
    for sub in range(999, 1349):
        if sub in SUB:
            case(55, struct.pack('<II', code, sub), t(SUB[sub]), code * 10000 + sub)
        else:
            case(55, struct.pack('<II', code, sub), generic(code), code)
case(59, struct.pack('<II', 175, 1022), t(38529), 1751022)
case(60, struct.pack('<II', 175, 1131), t(38529), 1751131)
case(60, struct.pack('<I', 175), generic(175), 175)
case(60, struct.pack('<II', 175, 1022), generic(175), 175, size=6)  # a field cut short reads 0


def c_bytes(data):
    return '"' + data.hex() + '"'


def c_text(s):
    return '"' + s.replace('\\', '\\\\').replace('\n', '\\n').replace('"', '\\"') + '"'


def text_ids():
    """Every text id an error box can show: the ids in the tables above and
    in the texts of every case (a described text's ids: the leading number of
    each piece and of each nested text, parameters 10 to 12)."""
    ids = {UNKNOWN, 1240, 23, 24, 8, 17, 1241, 38864, 1295, 1296, 1271, 1310, 1323, 79423, 81877,
           81872, 81862, 31413, 31412}
    ids |= set(GENERIC.values()) | set(SUB.values()) | set(TERRITORY_NAMES.values())
    ids |= set(PERMANENT.values()) | set(TIMED.values())

    def walk(s, i):
        j = i
        while j < len(s) and s[j].isdigit():
            j += 1
        ids.add(int(s[i:j]))
        if j < len(s) and s[j] == '(':
            j += 1
            while s[j] != ')':
                k = s.index('=', j)
                key = int(s[j:k])
                j = k + 1
                if s[j] == "'":
                    j += 1
                    while s[j] != "'":
                        j += 2 if s[j] == '\\' else 1
                    j += 1
                elif key >= 10:
                    j = walk(s, j)
                else:
                    while s[j].isdigit() or s[j] == '-':
                        j += 1
                if s[j] == ',':
                    j += 1
            j += 1
        if j < len(s) and s[j] == '+':
            return walk(s, j + 1)
        return j

    for _, _, _, _, text, _ in CASES:
        assert walk(text, 0) == len(text), text
    ids.discard(100298)  # the id that stands for no text
    return ids


def main():
    out = sys.stdout
    out.write('// Written by gen_uierror.py: {kind, record (hex), reconnect address (hex), home territory,\n'
              '// expected text, expected code}.\n')
    for kind, data, reconnect, home, text, code in CASES:
        out.write('{%d, %s, %s, %d, %s, %du},\n' % (kind, c_bytes(data), c_bytes(reconnect), home, c_text(text), code))


if __name__ == '__main__':
    main()
