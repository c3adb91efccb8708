#!/usr/bin/env python3
"""Writes weblink_cases.inc: the addresses the web links must open and the
rows of the address buttons, worked out here from the address rules apart
from the code under test (English, the wiki at http://wiki.orvanta.example).

    python3 ov/ui/controls/testdata/gen_weblink_cases.py > ov/ui/controls/testdata/weblink_cases.inc
"""

WIKI = "http://wiki.orvanta.example/wiki/"
PLAIN = set(b"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_")


def utf16_units(text):
    data = text.encode("utf-16-le", "surrogatepass")
    return [data[i] | data[i + 1] << 8 for i in range(0, len(data), 2)]


def utf8_per_unit(units):
    """Each UTF-16 unit on its own, surrogate halves as three bytes each."""
    out = bytearray()
    for u in units:
        if u < 0x80:
            out.append(u)
        elif u < 0x800:
            out += bytes([0xC0 | u >> 6, 0x80 | u & 0x3F])
        else:
            out += bytes([0xE0 | u >> 12, 0x80 | (u >> 6) & 0x3F, 0x80 | u & 0x3F])
    return bytes(out)


def escape(data):
    out = []
    for b in data:
        if b in PLAIN:
            out.append(chr(b))
        elif b == 0x20:
            out.append("+")
        else:
            out.append("%%%02X" % b)
    return "".join(out)


def guild_address(units):
    units = [0x5F if u == 0x20 else u for u in units]
    return WIKI + "Guild:" + escape(utf8_per_unit(units))


def wide(units):
    return "{" + ", ".join("0x%04X" % u for u in units + [0]) + "}"


GUILDS = [
    utf16_units("Two Words"),
    utf16_units("A"),
    utf16_units("Zürich Drachen"),
    utf16_units("龍の騎士団"),
    utf16_units("Feuer 🔥 Klan"),
    [0x0041, 0xD800, 0x0042],          # lone high surrogate
    [0xDC00],                          # lone low surrogate
    utf16_units("a.b-c/d?e&f=g%h+i"),
    utf16_units("G" * 64),
    utf16_units("龍" * 64),
    utf16_units("🔥" * 32),            # 64 units
]

print("// Written by gen_weblink_cases.py; do not edit.")
print("struct WebLinkGuildCase {\n  wchar_t     name[65];\n  const char* address;\n};")
print("const WebLinkGuildCase kWebLinkGuildCases[] = {")
for g in GUILDS:
    assert len(g) <= 64
    print('    {%s,\n     "%s"},' % (wide(g), guild_address(g)))
print("};")

# {message, value, address}
IDS = [
    (71, 0, WIKI + "Game_link:Quest_0"),
    (71, 1439, WIKI + "Game_link:Quest_1439"),
    (74, 0, WIKI + "Game_link:Skill_0"),
    (74, 3432, WIKI + "Game_link:Skill_3432"),
    (75, 0, WIKI + "Game_link:Skills_for_profession_0"),
    (75, 10, WIKI + "Game_link:Skills_for_profession_10"),
    (70, 4, "http://www.orvanta.example/en"),
    (70, 20, WIKI + "Main_Page"),
    (70, 29, "http://store.orvanta.example/"),
    (70, 51, "http://www.orvanta.example/herald/default.php?id=23&lang=en"),
]
print("struct WebLinkIdCase {\n  uint32_t    msg, value;\n  const char* address;\n};")
print("const WebLinkIdCase kWebLinkIdCases[] = {")
for msg, value, address in IDS:
    print('    {%d, %d, "%s"},' % (msg, value, address))
print("};")

# Values each kind refuses: the first one past its range.
REFUSED = [(70, 0), (70, 52), (71, 1440), (74, 3433), (75, 11), (71, 0xFFFFFFFF)]
print("const WebLinkIdCase kWebLinkRefusedCases[] = {")
for msg, value in REFUSED:
    print('    {%d, %du, ""},' % (msg, value))
print("};")

# The address buttons: row -> {URL id, caption}.
ROWS = [(26, 40153), (27, 13), (28, 14), (29, 16), (30, 15), (31, 40153), (32, 13), (33, 89069), (34, 16),
        (35, 15), (36, 15), (4, 12), (8, 31412), (17, 59044), (40, 87515), (41, 87516), (42, 87517),
        (43, 87518), (44, 87519), (45, 87520), (46, 87521), (47, 87522), (48, 87523), (49, 87524),
        (50, 87524), (51, 87523)]
print("const uint32_t kUrlRows[][2] = {")
for url, caption in ROWS:
    print("    {%d, %d}," % (url, caption))
print("};")
