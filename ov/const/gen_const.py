#!/usr/bin/env python3
"""Checks the constant tables in data/ and writes them as const C++ arrays.

Usage: gen_const.py DATA_DIR OUT_CPP

Every table is a TSV file (first line: column names; lines starting with '#'
are comments). A bad value stops the build with "file:line: message". Only
the standard library is used: a fresh machine has nothing else.
"""
import json
import math
import struct
import zlib
import os
import re
import sys

TEXT_IDS = 100298
TEXT_NONE = 100298
OWN_FILE_FIRST = 1048576
OWN_TEXT_FIRST, OWN_TEXT_END = 98000, 99000


class DataError(Exception):
    pass


def fail(where, message):
    raise DataError(f"{where}: {message}")


class Row:
    def __init__(self, file, line, values):
        self.file, self.line, self.values = file, line, values

    @property
    def where(self):
        return f"{self.file}:{self.line}"

    def str(self, col):
        return self.values[col]

    def int(self, col, lo=None, hi=None):
        text = self.values[col]
        try:
            value = int(text, 0)
        except ValueError:
            fail(self.where, f"column '{col}': '{text}' is not a number")
        if lo is not None and value < lo:
            fail(self.where, f"column '{col}': {value} is below {lo}")
        if hi is not None and value > hi:
            fail(self.where, f"column '{col}': {value} is above {hi}")
        return value

    def float(self, col):
        text = self.values[col]
        m = re.fullmatch(r"(-?[0-9.]*)\*?pi", text)
        try:
            if m:
                return (float(m.group(1)) if m.group(1) not in ("", "-") else (-1.0 if m.group(1) == "-" else 1.0)) * math.pi
            return float(text)
        except ValueError:
            fail(self.where, f"column '{col}': '{text}' is not a number")


class Data:
    def __init__(self, folder):
        self.folder = folder
        self.inputs = []
        # Text ids that tables use, with where they are used.
        self.used_texts = []
        # Our own file ids, each owned by one row.
        self.files = {}

    def use_file(self, where, file_id, what):
        if file_id in self.files:
            fail(where, f"file id {file_id} ({what}) is also {self.files[file_id]}")
        self.files[file_id] = f"{what} at {where}"

    def read(self, name, columns):
        path = os.path.join(self.folder, name)
        self.inputs.append(path)
        if not os.path.exists(path):
            fail(name, "missing")
        rows = []
        header = None
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                line = line.rstrip("\n")
                if not line or line.startswith("#"):
                    continue
                cells = line.split("\t")
                if header is None:
                    header = cells
                    if header != columns:
                        fail(f"{name}:{number}", f"columns {header}, expected {columns}")
                    continue
                if len(cells) != len(columns):
                    fail(f"{name}:{number}", f"{len(cells)} columns, expected {len(columns)}")
                rows.append(Row(name, number, dict(zip(columns, cells))))
        if header is None:
            fail(name, "no header")
        return rows

    def use_text(self, where, text_id):
        self.used_texts.append((where, text_id))


def expect_count(name, rows, count):
    if len(rows) != count:
        where = rows[-1].where if rows else name
        fail(where, f"{len(rows)} rows, expected {count}")


def expect_index(rows, col, start=0):
    for i, row in enumerate(rows):
        if row.int(col) != start + i:
            fail(row.where, f"column '{col}' is {row.int(col)}, expected {start + i} (rows in order, no gaps or duplicates)")


def expect_exact(row, col, value, got=None):
    got = row.int(col) if got is None else got
    if got != value:
        fail(row.where, f"column '{col}' is {got}, expected {value}")


def unescape(row, col):
    text = row.str(col)
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "n":
                out.append("\n"); i += 2; continue
            if n == "t":
                out.append("\t"); i += 2; continue
            if n == "\\":
                out.append("\\"); i += 2; continue
            if n == "x" and re.fullmatch(r"[0-9A-Fa-f]{2}", text[i + 2:i + 4]):
                out.append(chr(int(text[i + 2:i + 4], 16))); i += 4; continue
            fail(row.where, f"column '{col}': unknown escape '\\{n}'")
        out.append(c)
        i += 1
    return "".join(out)


def c_narrow(text):
    """A narrow C string literal of code points 0..255 (bytes of the code page)."""
    out = ['"']
    for ch in text:
        b = ord(ch)
        if b > 255:
            raise ValueError(ch)
        if ch == '"' or ch == "\\":
            out.append("\\" + ch)
        elif 32 <= b < 127 and ch != "?":
            out.append(ch)
        else:
            out.append('\\%03o' % b)
    out.append('"')
    return "".join(out)


def c_wide(text):
    parts, cur = [], ""
    for ch in text:
        b = ord(ch)
        if ch == '"' or ch == "\\":
            cur += "\\" + ch
        elif 32 <= b < 127 and ch != "?":
            cur += ch
        else:
            parts.append(cur + "\\x%04X" % b)  # a new literal ends the hex escape
            cur = ""
    parts.append(cur)
    return " ".join('L"%s"' % p for p in parts)


def archive_name(file_id):
    """The two-character archive name of a numeric file id."""
    c0 = (file_id - 1) % 65280 + 256
    c1 = (file_id - 1) // 65280 + 256
    return chr(c0) + chr(c1)


def printf_conversions(text):
    return re.findall(r"%[-+ #0]*[0-9*]*(?:\.[0-9*]+)?(?:hh|h|ll|l|I64|z)?[diouxXcsSfeEgGp%]", text)


class Out:
    def __init__(self):
        self.lines = []

    def __call__(self, text=""):
        self.lines.append(text)


# ---------------------------------------------------------------------------
# Texts, string files, embedded texts.

# English embedded texts that callers quote.
EMB_EXACT = {
    0: "Orvanta is currently installed at this location:",
    1: "What would you like to do?",
    2: "Internet Cafe Setup",
    3: "> Run Orvanta from its current location",
    4: "> Reinstall Orvanta to its current location",
    5: "> Uninstall Orvanta",
    6: "> Patch Orvanta",
    7: "Repairing data archive...",
    8: "Unable To Connect\n\nOrvanta is unable to connect to the Tarnwick network. Please verify that your Internet connection is working, or try again in a few minutes.",
    9: "Unable To Install\n\nThe installer could not write Orvanta to the specified directory. Please check that you have administrative access, that you have permission to install programs in the specified directory, and that there is sufficient space available on the drive.",
    10: "Unable To Open Archive File\n\nOrvanta is unable to access its archive file %S. Please verify that this file is accessible and writeable, and that no other program is currently using it.",
    11: "Already Running\n\nOrvanta is unable to start because another copy is already running on this computer, or because the application has insufficient rights to successfully detect whether another copy is already running on this computer.",
    12: "Change...",
    13: "OK",
    14: "Connecting to Tarnwick",
    15: "Connecting to Tarnwick...",
    17: "Downloading %u.%uMB (%uKB/sec)",
    18: "Downloading %uKB (%uKB/sec)",
    19: "Decompressing",
    20: "Loading",
    21: "Download failed!",
    22: "%u file remaining",
    23: "%u files remaining",
    24: "Installing data archive...",
    25: "Please insert disc %u.",
    26: "Disable virus scanner if you experience installation issues.",
    27: "Orvanta",
    28: "&Location",
    29: "&Folders",
    30: "Select installation folder",
    31: "Invalid folder name",
    32: "Error: unable to create folder.",
    33: "OK",
    34: "Cancel",
    35: "C:\\Program Files",
    36: "Orvanta Web Site",
    37: "Orvanta Support Web Site",
    42: "&Send report to Tarnwick",
    43: "Don't send",
    44: "A serious error has occurred that prevents the program from continuing to run; however, your help can help prevent this error from occurring in the future by reporting the error to Tarnwick. Please press the send button to report this error.",
    45: "Your assistance in tracking this error is greatly appreciated, and your email address will not be used for any purpose other than in relation to this error report.",
    46: "&Please enter any notes you think might be helpful to solving this problem.",
    47: "&Include email reply address",
    48: "Your error log has been sent to Tarnwick. Your help is appreciated!",
    49: "An error prevented your email from being sent to Tarnwick!",
    50: "Cancel send:%u",
    51: "Sho&w details >>",
    52: "Orvanta",
    53: "Yes",
    54: "No",
    55: "OK",
    56: "Do you want to continue?",
    57: "Orvanta has detected that your System\u2019s Video Card is an unsupported hardware device. Please be certain that your Video Card meets the minimum system requirements to play Orvanta as intended.",
    58: "Orvanta has encountered an unrecoverable graphics driver error and must terminate.\n\nClicking on the URL below will open a web page with more information.",
    59: "Unable to initialize 3D output. Please verify that you have installed DirectX 8 and an updated video driver.\n\nClick the URL below to open a web page with more information.",
}
# Texts whose wording the callers give but which only Windows code page 1252
# can show as typed: the 7-bit default keeps an ASCII spelling.
EMB_DEFAULT_ASCII = {57: EMB_EXACT[57].replace("\u2019", "'")}
TEXT_LANGUAGES_FILLED = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17]


def gen_texts(data, out):
    secured = data.read("secured.tsv", ["first", "end", "what"])
    secured_ids = set()
    for row in secured:
        first, end = row.int("first", 0, TEXT_IDS), row.int("end", 0, TEXT_IDS)
        if end <= first:
            fail(row.where, "empty block")
        for i in range(first, end):
            if i in secured_ids:
                fail(row.where, f"text id {i} secured twice")
            secured_ids.add(i)
    data.secured_ids = secured_ids

    texts = {}
    for row in data.read("text_en.tsv", ["id", "text"]) + data.read("text_game_en.tsv", ["id", "text"]):
        i = row.int("id", 0, TEXT_IDS - 1)
        if i in texts:
            fail(row.where, f"duplicate text id {i}")
        t = unescape(row, "text")
        if not t:
            fail(row.where, "empty text")
        texts[i] = t
    data.texts = texts

    files = data.read("textfile.tsv", ["language", "firstFileId"])
    seen = {}
    for row in files:
        lang = row.int("language", 0, 17)
        if lang in seen:
            fail(row.where, f"duplicate language {lang}")
        seen[lang] = row.int("firstFileId", OWN_FILE_FIRST, 0xFFFFFFFF - 99)
        for i in range(99):
            data.use_file(row.where, seen[lang] + i, f"string file {i} of language {lang}")
    if sorted(seen) != TEXT_LANGUAGES_FILLED:
        fail(files[-1].where if files else "textfile.tsv", f"languages {sorted(seen)}, expected {TEXT_LANGUAGES_FILLED}")
    out("static const wchar_t kTextFileNames[18][99][3] = {")
    for lang in range(18):
        if lang in seen:
            names = ", ".join("{%s}" % ", ".join("0x%04X" % ord(c) for c in archive_name(seen[lang] + i)) + "" for i in range(99))
            out(f"  {{{names}}},")
        else:
            out("  {},")
    out("};")
    out("const wchar_t* const kTextFiles[18][99] = {")
    for lang in range(18):
        if lang in seen:
            out("  {" + ", ".join(f"kTextFileNames[{lang}][{i}]" for i in range(99)) + "},")
        else:
            out("  {},")
    out("};")
    words = [0] * ((TEXT_IDS + 31) // 32)
    for i in secured_ids:
        words[i // 32] |= 1 << (i % 32)
    out(f"const uint32_t kTextSecuredBits[{len(words)}] = {{")
    for i in range(0, len(words), 12):
        out("  " + ", ".join("0x%08X" % w for w in words[i:i + 12]) + ",")
    out("};")

    # Embedded texts.
    emb = {}
    for row in data.read("txtemb.tsv", ["id", "variant", "text"]):
        i = row.int("id", 0, 71)
        v = row.int("variant", 0, 10)
        if (i, v) in emb:
            fail(row.where, f"duplicate embedded text {i} variant {v}")
        t = unescape(row, "text")
        if any(ord(c) > 255 for c in t):
            fail(row.where, "embedded texts are narrow: use \\xNN for the code page's bytes")
        emb[(i, v)] = (row, t)
    for i in range(72):
        if (i, 0) not in emb:
            fail("txtemb.tsv", f"embedded text {i} has no default variant")
        row, t = emb[(i, 0)]
        if any(ord(c) > 127 for c in t):
            fail(row.where, "the default variant must be 7-bit: every code page shows it")
        if i in EMB_EXACT:
            expected = EMB_DEFAULT_ASCII.get(i, EMB_EXACT[i])
            if t != expected:
                fail(row.where, f"embedded text {i} is {t!r}, expected {expected!r}")
    for (i, v), (row, t) in emb.items():
        if v and printf_conversions(t) != printf_conversions(emb[(i, 0)][1]):
            fail(row.where, f"variant {v} of embedded text {i} has the conversions {printf_conversions(t)}, the default {printf_conversions(emb[(i, 0)][1])}")
    out(f"const char* const kTxtEmb[72][12] = {{")
    for i in range(72):
        cells = [c_narrow(emb[(i, v)][1]) if (i, v) in emb else "nullptr" for v in range(11)] + ["nullptr"]
        out("  {" + ", ".join(cells) + "},")
    out("};")


# ---------------------------------------------------------------------------
# Fonts and text styles.

STYLES_EXACT = [
    (0, 0, 0, 240, 240, 240, "Body"), (1, 1, 0, 255, 255, 255, "Emphasis"), (2, 0, 0, 180, 180, 180, "Deemphasis"),
    (3, 0, 0x42, 255, 234, 184, ""), (4, 0, 0x42, 160, 160, 160, ""), (5, 0, 0x42, 255, 245, 223, ""),
    (6, 2, 0x40, 255, 241, 215, ""), (7, 3, 0x40, 255, 245, 223, "Header1"), (8, 4, 0x40, 255, 234, 184, "Header2"),
    (9, 6, 0x10, 235, 215, 160, "BannerSub"), (10, 7, 0x10, 255, 235, 180, ""), (11, 5, 0x40, 240, 240, 240, ""),
    (12, 0, 0, 15, 15, 15, ""), (13, 3, 0, 0, 10, 32, ""), (14, 4, 0, 0, 21, 71, ""),
]
RANGES_EXACT = [(0x21, 0x7F), (0xA1, 0xFF), (0x100, 0x180), (0x391, 0x460), (0x2010, 0x266B), (0x3000, 0x3020),
                (0x3041, 0x3100), (0x3105, 0x312A), (0x3131, 0x318F), (0xAC00, 0xD7A4), (0x4E00, 0x9FA6),
                (0xF900, 0xFA6B), (0xFF01, 0xFFE7)]
FONT_FACES = [0, 1, 6, 7, 8]


def gen_fonts(data, out):
    rows = data.read("textstyle.tsv", ["id", "font", "flags", "red", "green", "blue", "name"])
    expect_count("textstyle.tsv", rows, 15)
    expect_index(rows, "id")
    out("const ConstTextStyle kTextStyles[15] = {")
    for row, exact in zip(rows, STYLES_EXACT):
        got = (row.int("id"), row.int("font"), row.int("flags"), row.int("red"), row.int("green"), row.int("blue"), row.str("name"))
        if got != exact:
            fail(row.where, f"text style {got} differs from {exact}")
        out(f"  {{{got[0]}, {got[1]}, 0x{got[2]:X}, {got[3]}, {got[4]}, {got[5]}, {c_wide(got[6])}}},")
    out("};")

    rows = data.read("fontrange.tsv", ["first", "end"])
    expect_count("fontrange.tsv", rows, 13)
    out("const ConstFontRange kFontRanges[13] = {")
    for row, exact in zip(rows, RANGES_EXACT):
        got = (row.int("first"), row.int("end"))
        if got != exact:
            fail(row.where, f"range {got[0]:#x}-{got[1]:#x}, expected {exact[0]:#x}-{exact[1]:#x}")
        out(f"  {{0x{got[0]:X}, 0x{got[1]:X}}},")
    out("};")

    rows = data.read("font.tsv", ["font", "face", "variant", "sizeStep", "flag", "height", "heightAlt", "files"])
    expect_count("font.tsv", rows, 120)
    expect_index(rows, "font")
    seen = set()
    flags = 0
    names = []
    out("const ConstFont kFonts[120] = {")
    for row in rows:
        face = row.int("face")
        if face not in FONT_FACES:
            fail(row.where, f"face {face} is none of {FONT_FACES}")
        key = (face, row.int("variant", 0, 2), row.int("sizeStep", 0, 7))
        if key in seen:
            fail(row.where, f"duplicate face, variant and size step {key}")
        seen.add(key)
        flag = row.int("flag", 0, 1)
        flags += flag
        h, ha = row.int("height", 12, 70), row.int("heightAlt", 12, 70)
        files = row.str("files").split(",")
        if len(files) != 13:
            fail(row.where, f"{len(files)} range files, expected 13")
        cells = []
        for f in files:
            if f == "-":
                cells.append("nullptr")
                continue
            if not re.fullmatch(r"[0-9]+", f) or int(f) < OWN_FILE_FIRST:
                fail(row.where, f"range file '{f}' is no file id from {OWN_FILE_FIRST}")
            data.use_file(row.where, int(f), f"range file of font {row.int('font')}")
            cells.append(f"kFontFile{len(names)}")
            names.append(int(f))
        out(f"  {{{face}, {key[1]}, {key[2]}, {flag}, {h}, {ha}, {{{', '.join(cells)}}}}},")
    out("};")
    if flags != 3:
        fail(rows[-1].where, f"{flags} fonts have the flag, expected 3")
    pre = [f"static const wchar_t kFontFile{i}[3] = {{0x{ord(archive_name(f)[0]):04X}, 0x{ord(archive_name(f)[1]):04X}, 0}};"
           for i, f in enumerate(names)]
    return pre


# ---------------------------------------------------------------------------
# Colours.

HAIR_COLOR_COUNTS = [24, 27, 24, 28, 30, 30, 7, 7, 16, 16]
SKIN_COLOR_COUNTS = [22, 21, 20, 20, 18, 22, 6, 7, 8, 8]
STARTERS_EXACT = [9, 2, 3, 4, 5, 6, 7, 8]
LEGACY_EXACT = [(2, 14, -0.25, 0.0), (2, 12, 0.5, 1.25), (5, 7, 0.0, 2 * math.pi), (5, 2, 0.0, 2.214), (2, 0, 1.0, 1.3)]


def f32(x):
    return repr(float(x)) + "f"


def gen_colors(data, out):
    for kind, size, name in (("hair", 243, "Hair"), ("skin", 161, "Skin")):
        file = f"color{kind}.tsv"
        cols = ["index", "flags"] + [f"s{s}b{b}" for s in (0, 1) for b in range(5)]
        rows = data.read(file, cols)
        expect_count(file, rows, size)
        expect_index(rows, "index")
        entries = [[[row.int(f"s{s}b{b}", 0, 255) for b in range(5)] for row in rows] for s in (0, 1)]
        out(f"const ConstColorEntry k{name}Colors[2][{size}] = {{")
        for s in (0, 1):
            out("  {" + ", ".join("{%d, %d, %d, %d, %d}" % tuple(e) for e in entries[s]) + "},")
        out("};")
        out(f"const uint32_t k{name}Flags[{size}] = {{" + ", ".join("0x%X" % row.int("flags", 0, 0xFFFFFFFF) for row in rows) + "};")

    rows = data.read("colorinfo.tsv", ["kind", "race", "profession", "first", "count"])
    info = {"hair": {}, "skin": {}}
    for row in rows:
        kind = row.str("kind")
        if kind not in info:
            fail(row.where, f"kind '{kind}' is neither hair nor skin")
        key = (row.int("race", 0, 3), row.int("profession", 0, 10))
        if key in info[kind]:
            fail(row.where, f"duplicate {kind} colours of race {key[0]}, profession {key[1]}")
        size = 243 if kind == "hair" else 161
        first, count = row.int("first", 0, size), row.int("count", 0, size)
        if first + count > size:
            fail(row.where, f"entries {first}..{first + count - 1} pass the list of {size}")
        if key[1] == 0 and count:
            fail(row.where, "profession 0 has no colours")
        expected = (HAIR_COLOR_COUNTS if kind == "hair" else SKIN_COLOR_COUNTS)[key[1] - 1] if key[1] else 0
        if count and count != expected:
            fail(row.where, f"{count} {kind} colours for profession {key[1]}: the appearance choices are {expected}")
        info[kind][key] = (first, count)
    for kind, name in (("hair", "Hair"), ("skin", "Skin")):
        out(f"const ConstColorInfo k{name}Info[4][11] = {{")
        for race in range(4):
            out("  {" + ", ".join("{%d, %d}" % info[kind].get((race, p), (0, 0)) for p in range(11)) + "},")
        out("};")

    rows = data.read("itemcolorstarter.tsv", ["index", "packed"])
    expect_count("itemcolorstarter.tsv", rows, 8)
    expect_index(rows, "index")
    for row, exact in zip(rows, STARTERS_EXACT):
        expect_exact(row, "packed", exact)
    out("const uint32_t kItemColorStarters[8] = {" + ", ".join(str(v) for v in STARTERS_EXACT) + "};")

    rows = data.read("itemcolorlegacy.tsv", ["channel", "width", "position", "min", "max"])
    expect_count("itemcolorlegacy.tsv", rows, 5)
    expect_index(rows, "channel")
    out("const ConstLegacyChannel kLegacyChannels[5] = {")
    for row, exact in zip(rows, LEGACY_EXACT):
        got = (row.int("width"), row.int("position"), row.float("min"), row.float("max"))
        if got[:2] != exact[:2] or abs(got[2] - exact[2]) > 1e-9 or abs(got[3] - exact[3]) > 1e-9:
            fail(row.where, f"channel {got}, expected {exact}")
        mask = (1 << got[0]) - 1
        scale = mask / (got[3] - got[2])
        out(f"  {{{got[0]}, {got[1]}, {f32(got[2])}, {f32(got[3])}, {f32(scale)}, {f32(1 / scale)}}},")
    out("};")


# ---------------------------------------------------------------------------
# Composite textures.

COMPONENTS_EXACT = [8, 8, 8, 3, 6, 4, 5, 7, 7, 7, 0, 0, 2, 2, 6, 3, 4, 2, 5, 1]
BLITS_EXACT = [(512, 256, 15), (512, 512, 19), (256, 128, 19), (0, 0, 23), (0, 0, 23), (0, 0, 23)]


def gen_composite(data, out):
    rows = data.read("compositepart.tsv", ["type", "component"])
    expect_count("compositepart.tsv", rows, 20)
    expect_index(rows, "type")
    for row, exact in zip(rows, COMPONENTS_EXACT):
        expect_exact(row, "component", exact)
    out("const uint8_t kCompositeComponents[20] = {" + ", ".join(map(str, COMPONENTS_EXACT)) + "};")
    rows = data.read("compositeblit.tsv", ["blit", "width", "height", "format"])
    expect_count("compositeblit.tsv", rows, 6)
    expect_index(rows, "blit")
    for row, exact in zip(rows, BLITS_EXACT):
        for col, v in zip(("width", "height", "format"), exact):
            expect_exact(row, col, v)
    out("const ConstDims kCompositeDims[6] = {" + ", ".join("{%d, %d}" % b[:2] for b in BLITS_EXACT) + "};")
    out("const uint32_t kCompositeFormats[6] = {" + ", ".join(str(b[2]) for b in BLITS_EXACT) + "};")
    # The rectangle of blit 2, which the entries of that blit refer to.
    out("const ConstRect kCompositeBlit2Rect = {0, 0, %d, %d};" % BLITS_EXACT[2][:2])

    rows = data.read("compositetex.tsv", ["profession", "sex", "blit", "component", "fileId", "rect"])
    lists = {}
    prev = None
    for row in rows:
        key = (row.int("profession", 0, 10), row.int("sex", 0, 1), row.int("blit", 0, 5), row.int("component", 0, 7))
        if prev is not None and key < prev:
            fail(row.where, "rows must be sorted by profession, sex, blit and component")
        prev = key
        fid = row.int("fileId", OWN_FILE_FIRST)
        data.use_file(row.where, fid, "composite texture")
        rect = row.str("rect")
        if rect not in ("-", "blit2"):
            # x0,y0,x1,y1: a rectangle inside the blit texture.
            parts = rect.split(",")
            w, h = BLITS_EXACT[key[2]][:2]
            if len(parts) != 4 or not all(re.fullmatch(r"[0-9]+", v) for v in parts):
                fail(row.where, f"rect '{rect}' is neither '-', 'blit2' nor x0,y0,x1,y1")
            x0, y0, x1, y1 = map(int, parts)
            if not (x0 < x1 <= w and y0 < y1 <= h):
                fail(row.where, f"rect '{rect}' is empty or outside blit {key[2]}'s {w} x {h}")
            rect = (x0, y0, x1, y1)
        lists.setdefault(key[:3], []).append((key[3], fid, rect))
    entries = []
    offsets = {}
    for p in range(11):
        for s in range(2):
            for b in range(6):
                items = lists.get((p, s, b), [])
                offs = []
                for c in range(9):
                    offs.append(len(entries) + sum(1 for it in items if it[0] < c))
                entries.extend(items)
                offsets[(p, s, b)] = offs
    rects = sorted({r for _, _, r in entries if isinstance(r, tuple)})
    out(f"const ConstRect kCompositeRects[{max(1, len(rects))}] = {{")
    for r in rects or [(0, 0, 0, 0)]:
        out("  {%d, %d, %d, %d}," % r)
    out("};")
    def rect_ref(rect):
        if rect == "blit2":
            return "&kCompositeBlit2Rect"
        return f"&kCompositeRects[{rects.index(rect)}]" if isinstance(rect, tuple) else "nullptr"
    out(f"const ConstCompositeTexture kCompositeTextures[{max(1, len(entries))}] = {{")
    for _, fid, rect in entries or [(0, 0, "-")]:
        out(f"  {{{fid}, {rect_ref(rect)}}},")
    out("};")
    out("const uint16_t kCompositeOffsets[11][2][6][9] = {")
    for p in range(11):
        out("  {" + ", ".join("{" + ", ".join("{" + ", ".join(map(str, offsets[(p, s, b)])) + "}" for b in range(6)) + "}" for s in range(2)) + "},")
    out("};")


# ---------------------------------------------------------------------------


def check_texts(data):
    for where, text_id in data.used_texts:
        if text_id == TEXT_NONE:
            continue
        if text_id in data.secured_ids:
            fail(where, f"text id {text_id} is secured: the client cannot show it")
        if text_id not in data.texts:
            fail(where, f"text id {text_id} has no English text in text_en.tsv")


def generate(folder):
    data = Data(folder)
    data.pre = []
    out = Out()
    gen_texts(data, out)
    pre = gen_fonts(data, out)
    gen_colors(data, out)
    gen_composite(data, out)
    GENERATORS_MORE(data, out)
    check_texts(data)
    head = ["// Written by gen_const.py from ov/const/data: do not edit.", '#include "ov/const/constdata.h"', ""]
    return "\n".join(head + pre + data.pre + out.lines) + "\n"


LANGUAGES_EXACT = [(0, 2563, 57796), (1, 2564, 57797), (2, 2565, 57798), (3, 2566, 57799), (4, 2567, 57800),
                   (5, 2568, 57801), (6, 2569, 57802), (7, 2570, 57803), (8, 57795, 57804), (9, 44179, 57805),
                   (10, 58781, 58782), (17, 2572, 57806)]


def gen_languages(data, out):
    rows = data.read("language.tsv", ["id", "name", "altName"])
    expect_count("language.tsv", rows, 12)
    out("const ConstLanguage kLanguages[12] = {")
    for row, exact in zip(rows, LANGUAGES_EXACT):
        got = (row.int("id"), row.int("name"), row.int("altName"))
        if got != exact:
            fail(row.where, f"language {got}, expected {exact}")
        data.use_text(row.where, got[1])
        data.use_text(row.where, got[2])
        out("  {%d, %d, %d}," % got)
    out("};")


def read_table(data, name, tables, value_col="text"):
    """Rows {table, index, value}: returns {table: {index: (value, row)}} with the given index ranges."""
    rows = data.read(name, ["table", "index", value_col])
    found = {t: {} for t in tables}
    for row in rows:
        t = row.str("table")
        if t not in tables:
            fail(row.where, f"unknown table '{t}'")
        lo, hi = tables[t]
        i = row.int("index", lo, hi)
        if i in found[t]:
            fail(row.where, f"duplicate index {i} of table '{t}'")
        found[t][i] = (row.int(value_col, 0, 0xFFFFFFFF), row)
    for t, (lo, hi) in tables.items():
        missing = [i for i in range(lo, hi + 1) if i not in found[t]]
        if missing:
            fail(name, f"table '{t}' lacks the indexes {missing}")
    return found


def emit_texts(data, out, name, table, lo, hi, size, texts=True):
    values = [0] * size
    for i in range(lo, hi + 1):
        v, row = table[i]
        if texts:
            data.use_text(row.where, v)
        values[i] = v
    out(f"const uint32_t {name}[{size}] = {{" + ", ".join(map(str, values)) + "};")
    return values


def gen_time(data, out):
    t = read_table(data, "timetext.tsv", {"month": (1, 12), "monthAlt": (1, 12), "day": (0, 6), "unit": (0, 6)})
    months = [0] * 26
    for m in range(1, 13):
        months[m] = t["month"][m][0]
        months[m + 13] = t["monthAlt"][m][0]
        data.use_text(t["month"][m][1].where, months[m])
        data.use_text(t["monthAlt"][m][1].where, months[m + 13])
    months[0] = months[13] = TEXT_NONE
    out("const uint32_t kMonthText[26] = {" + ", ".join(map(str, months)) + "};")
    emit_texts(data, out, "kDayText", t["day"], 0, 6, 7)
    emit_texts(data, out, "kUnitText", t["unit"], 0, 6, 7)
    for i in (1631, 1630, 61774, 31896, 31895, 1635, 59835, 1638, 1637, 1634, 1632, 1633, 100275):
        data.use_text("consttime.cpp", i)


CHAR_EXACT = {
    "condition": [24968 + 2 * i for i in range(9)],
    "faction": [27709, 27710, 27711, 95122],
    "medal": [None, 33633, 33635, 33634],
    "profession": [2040 + i for i in range(9)] + [31548, 31549],
    "professionAbbrev": [2049 + i for i in range(9)] + [31553, 31554],
    "professionLabel": [2058 + i for i in range(9)] + [31556, 34524],
    "chapter": [0, 0, 0, 0, 0, 0, 0, 2, 2, 3, 3],
}


def gen_char(data, out):
    tables = {"condition": (0, 8), "damage": (0, 13), "damageAlt": (0, 13), "faction": (0, 3), "kind": (0, 11),
              "kindSlaying": (0, 11), "medal": (1, 3), "profession": (0, 10), "professionAbbrev": (0, 10),
              "professionLabel": (0, 10), "chapter": (0, 10)}
    t = read_table(data, "chartext.tsv", tables, "value")
    for name, exact in CHAR_EXACT.items():
        for i, v in enumerate(exact):
            if v is not None and t[name][i][0] != v:
                fail(t[name][i][1].where, f"{name} {i} is {t[name][i][0]}, expected {v}")
    names = {"condition": ("kCharCondition", 9), "damage": ("kCharDamage", 14), "damageAlt": ("kCharDamageAlt", 14),
             "faction": ("kCharFaction", 4), "kind": ("kCharKind", 12), "kindSlaying": ("kCharKindSlaying", 12),
             "medal": ("kCharMissionMedal", 4), "profession": ("kCharProfession", 11),
             "professionAbbrev": ("kCharProfessionAbbrev", 11), "professionLabel": ("kCharProfessionLabel", 11),
             "chapter": ("kProfChapter", 11)}
    for name, (cname, size) in names.items():
        lo, hi = tables[name]
        emit_texts(data, out, cname, t[name], lo, hi, size, texts=name != "chapter")


APPEARANCE_COUNTS = {
    ("hairStyle", 0): [26, 27, 28, 27, 25, 27, 8, 9, 11, 12],
    ("hairStyle", 1): [29, 29, 26, 32, 29, 28, 10, 10, 13, 11],
    ("skinColor", None): [22, 21, 20, 20, 18, 22, 6, 7, 8, 8],
    ("hairColor", None): [24, 27, 24, 28, 30, 30, 7, 7, 16, 16],
}
APPEARANCE_ROWS = [("face", 0, "0", [9, 11, 10, 11, 12, 11, 0, 0, 0, 0]), ("face", 0, "1", [16, 13, 11, 15, 13, 12, 0, 0, 0, 0]),
    ("face", 1, "0", [7, 7, 7, 7, 7, 7, 7, 7, 0, 0]), ("face", 1, "1", [7, 7, 7, 7, 7, 8, 7, 7, 0, 0]),
    ("face", 2, "0", [8, 8, 8, 8, 8, 8, 0, 0, 10, 8]), ("face", 2, "1", [8, 8, 8, 8, 8, 8, 0, 0, 9, 9]),
    ("hairColor", 0, "both", [8, 7, 5, 11, 8, 10, 0, 0, 0, 0]), ("hairColor", 1, "both", [8, 8, 5, 11, 8, 10, 7, 7, 0, 0]),
    ("hairColor", 2, "both", [16, 16, 16, 16, 16, 16, 0, 0, 16, 16]),
    ("hairStyle", 0, "0", [9, 10, 12, 9, 8, 9, 0, 0, 0, 0]), ("hairStyle", 0, "1", [10, 10, 10, 11, 10, 9, 0, 0, 0, 0]),
    ("hairStyle", 1, "0", [9, 8, 8, 8, 8, 9, 8, 9, 0, 0]), ("hairStyle", 1, "1", [10, 10, 10, 10, 10, 10, 10, 10, 0, 0]),
    ("hairStyle", 2, "0", [9, 9, 10, 10, 9, 9, 0, 0, 11, 12]), ("hairStyle", 2, "1", [9, 9, 8, 11, 9, 9, 0, 0, 13, 11]),
    ("skinColor", 0, "both", [8, 7, 7, 7, 6, 9, 0, 0, 0, 0]), ("skinColor", 1, "both", [7, 7, 6, 6, 6, 6, 6, 7, 0, 0]),
    ("skinColor", 2, "both", [8, 8, 8, 8, 8, 8, 0, 0, 8, 8])]
ASPECT_SLOT = {"face": 0, "hairColor": 1, "hairStyle": 2, "skinColor": 7}


def appearance_lists(choices, exc):
    """The combined lists per (aspect, profession, sex) and the join tables."""
    lists = {}
    for aspect in ("hairColor", "hairStyle", "skinColor"):
        for p in range(1, 11):
            for sex in (0, 1):
                key = f"{p}/{sex}" if aspect == "hairStyle" else str(p)
                combined = []
                for ch in range(3):
                    n = choices[(aspect, ch, sex)][p - 1]
                    e = exc[aspect]
                    if "offered" in e and key in e["offered"] and str(ch) in e["offered"][key]:
                        offered = e["offered"][key][str(ch)]
                    else:
                        lacks = e.get("lacks", {}).get(key, {}).get(str(ch), [])
                        offered = [i for i in range(n) if i not in lacks]
                    combined += [(ch, i) for i in offered]
                join = [[0] * 32 for _ in range(3)]
                for ch in range(3):
                    for i in range(32):
                        if ch == 0:
                            join[ch][i] = i
                        elif (ch, i) in combined:
                            join[ch][i] = combined.index((ch, i))
                        else:
                            join[ch][i] = int(exc[aspect]["join"].get(key, {}).get(str(ch), {}).get(str(i), 0))
                lists[(aspect, p, sex)] = (combined, join)
    return lists


def gen_appearance(data, out):
    rows = data.read("appearance.tsv", ["aspect", "chapter", "sex"] + [f"p{i}" for i in range(1, 11)])
    expect_count("appearance.tsv", rows, len(APPEARANCE_ROWS))
    choices = {}
    for row, exact in zip(rows, APPEARANCE_ROWS):
        got = (row.str("aspect"), row.int("chapter", 0, 2), row.str("sex"), [row.int(f"p{i}", 0, 31) for i in range(1, 11)])
        if got != exact:
            fail(row.where, f"appearance row {got}, expected {exact}")
        for sex in ((0, 1) if got[2] == "both" else (int(got[2]),)):
            choices[(got[0], got[1], sex)] = got[3]
    path = os.path.join(data.folder, "appearance.json")
    data.inputs.append(path)
    try:
        exc = json.load(open(path, encoding="utf-8"))
    except ValueError as e:
        fail("appearance.json", str(e))
    lists = appearance_lists(choices, exc)
    for (aspect, sex), counts in APPEARANCE_COUNTS.items():
        for p in range(1, 11):
            n = len(lists[(aspect, p, sex or 0)][0])
            if n != counts[p - 1]:
                fail("appearance.json", f"{aspect} of profession {p}{'' if sex is None else f', sex {sex}'}: {n} offered choices, expected {counts[p - 1]}")
    out("const uint8_t kAppearanceChoices[8][3][2][11] = {")
    for slot in range(8):
        aspect = [a for a, s in ASPECT_SLOT.items() if s == slot]
        cells = []
        for ch in range(3):
            cells.append("{" + ", ".join("{" + ", ".join(["0"] + [str(choices[(aspect[0], ch, sex)][p - 1]) if aspect else "0" for p in range(1, 11)]) + "}" for sex in (0, 1)) + "}")
        out("  {" + ", ".join(cells) + "},")
    out("};")
    out("const ConstAppearanceList kAppearanceLists[3][11][2] = {")
    for aspect in ("hairColor", "hairStyle", "skinColor"):
        items = []
        for p in range(11):
            for sex in (0, 1):
                if p == 0:
                    items.append("{}")
                    continue
                combined, join = lists[(aspect, p, sex)]
                items.append("{%d, {%s}, {%s}, {%s}}" % (len(combined), ", ".join(str(c) for c, _ in combined),
                             ", ".join(str(i) for _, i in combined), ", ".join("{" + ", ".join(map(str, j)) + "}" for j in join)))
        out("  {" + ", ".join("{" + items[2 * p] + ", " + items[2 * p + 1] + "}" for p in range(11)) + "},")
    out("};")


SEALED_EXACT = {1: (102, [], 1, 36, 3, 17), 2: (102, [], 2, 35, 4, 19), 3: (104, [], 1, 35, 4, 16), 4: (100, [5], 1, 34, 5, 20),
                5: (101, [], 1, 32, 5, 20), 6: (107, [], 1, 35, 5, 20), 7: (69, [9, 5], 1, 24, 3, 17),
                8: (65, [19], 1, 25, 4, 16), 9: (68, [], 1, 15, 3, 17), 10: (67, [], 1, 15, 3, 17)}
SEALED_SEEDS = {1: (5, 15), 2: (6, 16), 3: (4, 14), 4: (2, 12), 5: (1, 11), 6: (3, 13), 7: (0, 10), 8: (8, 18), 9: (9, 19), 10: (7, 17)}


def gen_sealed(data, out):
    path = os.path.join(data.folder, "sealeddeck.json")
    data.inputs.append(path)
    try:
        decks = json.load(open(path, encoding="utf-8"))["professions"]
    except (ValueError, KeyError) as e:
        fail("sealeddeck.json", f"not a deck file: {e}")
    pool = []
    out("extern const uint16_t kSealedSkills[];")
    rows = []
    seen = {}
    for p in range(1, 11):
        d = decks.get(str(p))
        if d is None:
            fail("sealeddeck.json", f"profession {p} missing")
        where = f"sealeddeck.json: profession {p}"
        r, extra, fx, el, ec, rc = SEALED_EXACT[p]
        got = (len(d["regular"]), [len(x) for x in d["extra"]], len(d["fixed"]), len(d["elite"]), d["eliteCount"], d["regularCount"])
        if got != SEALED_EXACT[p]:
            fail(where, f"pools and counts {got}, expected {SEALED_EXACT[p]}")
        if (d["regularSeed"], d["eliteSeed"]) != SEALED_SEEDS[p]:
            fail(where, f"draw seeds {(d['regularSeed'], d['eliteSeed'])}, expected {SEALED_SEEDS[p]}")
        offsets = []
        for name, skills in [("fixed", d["fixed"]), ("regular", d["regular"])] + [(f"extra {i}", x) for i, x in enumerate(d["extra"])] + [("elite", d["elite"])]:
            offsets.append(len(pool))
            for s in skills:
                if not isinstance(s, int) or s < 0 or s > 3433:
                    fail(where, f"{name} skill {s!r} is no skill id")
                if s in (0, 2):
                    fail(where, f"{name} skill {s} is a common skill of every deck")
                if s != 3433 and s in seen:
                    fail(where, f"{name} skill {s} is also in {seen[s]}")
                seen[s] = f"profession {p} {name}"
                pool.append(s)
        sizes = [len(d["fixed"]), len(d["regular"])] + [len(x) for x in d["extra"]] + [0] * (2 - len(d["extra"])) + [len(d["elite"])]
        offs = offsets[:2] + (offsets[2:2 + len(d["extra"])]) + [0] * (2 - len(d["extra"])) + [offsets[-1]]
        rows.append((offs, sizes, rc, ec, d["regularSeed"], d["eliteSeed"]))
    out("const uint16_t kSealedSkills[%d] = {" % len(pool))
    for i in range(0, len(pool), 20):
        out("  " + ", ".join(map(str, pool[i:i + 20])) + ",")
    out("};")
    out("const ConstSealedProfession kSealedProfessions[11] = {")
    out("  {},")
    for offs, sizes, rc, ec, rs, es in rows:
        out("  {{%s}, {%s}, %d, %d, %d, %d}," % (", ".join(map(str, offs)), ", ".join(map(str, sizes)), rc, ec, rs, es))
    out("};")


KEYMAP_EXACT = {0: 137, 1: 148, 2: 208, 16: 174, 42: 141, 43: 135, 17: 187, 49: 164, 50: 165, 51: 166, 52: 167,
                53: 168, 54: 169, 55: 170, 56: 171,
                # Enter opens the chat line (the game view's open-chat command)
                20: 136,
                # C opens the attributes window, K the deck builder (its attribute list)
                67: 138, 75: 143,
                # I opens the inventory window
                73: 139,
                # walking: W forward, S backward, A and D turn, Q and E strafe, R auto-run, X about-face
                87: 173, 83: 172, 65: 162, 68: 163, 81: 145, 69: 146, 82: 183, 88: 177}
KEYMAP_OWN = [5, 6, 7, 8, 11, 12, 19, 23, 24, 25, 26, 27] + list(range(91, 105))


def gen_keys(data, out):
    rows = data.read("keymap.tsv", ["key", "action"])
    expect_count("keymap.tsv", rows, 117)
    expect_index(rows, "key")
    values = []
    for row in rows:
        k = row.int("key")
        a = row.int("action", 0, 297)
        if a != k and a < 128:
            fail(row.where, f"key {k} gives {a}: neither itself nor an action 128..297")
        if k in KEYMAP_EXACT and a != KEYMAP_EXACT[k]:
            fail(row.where, f"key {k} gives {a}, expected {KEYMAP_EXACT[k]}")
        if k in KEYMAP_OWN and a != k:
            fail(row.where, f"key {k} gives {a}, expected itself")
        values.append(a)
    out("const uint32_t kKeyDefaultMap[117] = {" + ", ".join(map(str, values)) + "};")
    rows = data.read("keyname.tsv", ["code", "text"])
    expect_count("keyname.tsv", rows, 117 + 170)
    codes = list(range(117)) + list(range(128, 298))
    names = []
    for row, code in zip(rows, codes):
        expect_exact(row, "code", code)
        v = row.int("text", 0, TEXT_IDS)
        data.use_text(row.where, v)
        names.append(v)
    out("const uint32_t kKeyName[117] = {" + ", ".join(map(str, names[:117])) + "};")
    out("const uint32_t kKeyInfo[170] = {" + ", ".join(map(str, names[117:])) + "};")
    data.use_text("constkey.cpp", 98199)


def indexed(data, name, columns, count, start=0):
    rows = data.read(name, [columns[0]] + columns[1:])
    expect_count(name, rows, count)
    expect_index(rows, columns[0], start)
    return rows


def file_col(data, row, col, what, zero=False):
    v = row.int(col, 0 if zero else OWN_FILE_FIRST, 0xFFFFFFFF)
    if v:
        data.use_file(row.where, v, what)
    return v


TEAM_TEXTS = [2174, 2175, 2176, 2177, 2178, 2179, 2180]
OBSERVER_CATEGORIES = [2663, 2664, 2665, 2666, 2667, 2668, 2669, 65454, 69103, 69104]
OBSERVER_EVENTS = dict(zip(range(1, 25), [2684 + i for i in range(13)] + [34457, 59961, 59960, 59959, 59958, 59957, 59966,
                                                                         59965, 59964, 59963, 59962]))
OBSERVER_EVENTS.update({100: 2697, 101: 2698, 102: 31743})
TICKETS = [59135, 75506] + list(range(81892, 81922))
GUILD_PRICES = [1000, 10000, 100000, 50000, 100000, 100000, 25000, 50000, 100000, 10000, 25000, 10000, 10000, 10000, 10000]
ACCOUNT_EXACT = {1: 2073, 2: 2074, 44: 2074, 3: 2075, 45: 2075, 4: 2077, 5: 2076, 36: 78987}
EULA_EXACT = [(17, {2: 151419, 5: 156337}, 144741), (1, {}, 350944),
              (23, {2: 144743, 3: 144744, 4: 144745, 5: 144746, 9: 276452, 10: 331960}, 144742), (10, {}, 156332),
              (0, {}, 144741), (0, {}, 144741), (0, {}, 144741)]
COUNTRY_CODES = ("AF AL DZ AD AR AU AT BY BE BA BR BG CA CL CN CO CR HR CY CZ DK EC EG SV EE FO FI FR DE GI GR GL HK HU IS IN "
                 "ID IE IL IT JP JO KP KR LV LB LI LT LU MK MY MT MX MD MC MA NL NZ NO PK PE PH PL PT PR RO RU SM SA RS SG SK "
                 "SI ZA ES SE CH TW TH TR UM UA AE GB US VA VE ME AO AG AM AW AZ BS BH BD BB BZ BJ BM BO BW BN BF BI KH CM CV "
                 "KY TD CG CU DJ DM DO ET FK FJ GF PF GA GM GH GD GP GT GN GY HT AN HN IR IQ CI JM KZ KE KW KG LA LS LY MO MG "
                 "MW MV MQ MR MU YT MN MZ MM NA NP AN NC NI NE NG OM PA PG PY QA RW LC SV SN SC SK SO LK KN LC VC SD SR PF TJ "
                 "TZ AU TG TO TT TN TM TV UG UY UZ VU VN YE ZM ZW").split()
STATE_CODES = ("AL AK AS AZ AR CA CZ CO CT DE DC FL GA GU HI ID IL IN IA KS KY LA ME MP MD MA MI MN MS MO MT NE NV NH NJ NM NY "
               "NC ND OH OK OR PA PR RI SC SD TN TX UT VT VI VA WA WV WI WY AE AA AP Ot").split()


def gen_misc(data, out):
    # Countries and states.
    for name, codes, first, cname in (("country.tsv", COUNTRY_CODES, 203, "kCountries"), ("state.tsv", STATE_CODES, 40400, "kStates")):
        rows = indexed(data, name, ["index", "code", "text"], len(codes))
        out(f"const ConstCodeName {cname}[{len(codes)}] = {{")
        for i, (row, code) in enumerate(zip(rows, codes)):
            if row.str("code") != code:
                fail(row.where, f"code '{row.str('code')}', expected '{code}'")
            expect_exact(row, "text", first + i)
            data.use_text(row.where, first + i)
            out(f"  {{{c_wide(code)}, {first + i}}},")
        out("};")
    # Team colours.
    rows = indexed(data, "teamcolor.tsv", ["id", "argb", "argbAlt", "text", "b0", "b1", "b2", "b3", "b4"], 7, 1)
    out("const ConstTeamColor kTeamColors[8] = {")
    out("  {},")
    for i, row in enumerate(rows):
        expect_exact(row, "text", TEAM_TEXTS[i])
        data.use_text(row.where, TEAM_TEXTS[i])
        out("  {0x%08X, 0x%08X, %d, {%s}}," % (row.int("argb", 0, 0xFFFFFFFF), row.int("argbAlt", 0, 0xFFFFFFFF), TEAM_TEXTS[i],
                                             ", ".join(str(row.int(f"b{b}", 0, 255)) for b in range(5))))
    out("};")
    rows = indexed(data, "guildcolor.tsv", ["id", "contrast", "hue", "saturation", "lightness", "min", "max"], 16)
    out("const ConstGuildColor kGuildColors[16] = {")
    for row in rows:
        lo, hi = row.float("min"), row.float("max")
        if lo > hi:
            fail(row.where, "brightness range ends below its start")
        out("  {%s}," % ", ".join(f32(row.float(c)) for c in ("contrast", "hue", "saturation", "lightness", "min", "max")))
    out("};")
    # Observer, tickets, guild services.
    t = read_table(data, "observer.tsv", {"category": (0, 9)}, "text") if False else None
    rows = data.read("observer.tsv", ["table", "index", "text"])
    cats, events = {}, {}
    for row in rows:
        tab = row.str("table")
        target = cats if tab == "category" else events if tab == "event" else None
        if target is None:
            fail(row.where, f"unknown table '{tab}'")
        i = row.int("index", 0, 102)
        if i in target:
            fail(row.where, f"duplicate {tab} {i}")
        target[i] = row.int("text", 0, TEXT_IDS)
        data.use_text(row.where, target[i])
        exact = (OBSERVER_CATEGORIES[i] if i < 10 else None) if tab == "category" else OBSERVER_EVENTS.get(i)
        if target[i] != exact:
            fail(row.where, f"{tab} {i} is {target[i]}, expected {exact}")
    if sorted(cats) != list(range(10)) or sorted(events) != sorted(OBSERVER_EVENTS):
        fail("observer.tsv", "categories 0..9 and events 1..24, 100..102 expected")
    out("const uint32_t kObserverCategory[10] = {" + ", ".join(str(cats[i]) for i in range(10)) + "};")
    out("const uint32_t kObserverEvent[103] = {" + ", ".join(str(events.get(i, TEXT_NONE)) for i in range(103)) + "};")
    data.use_text("consttournament.cpp", 2670)
    rows = indexed(data, "ticket.tsv", ["index", "text"], 32)
    for row, exact in zip(rows, TICKETS):
        expect_exact(row, "text", exact)
        data.use_text(row.where, exact)
    out("const uint32_t kTicketName[32] = {" + ", ".join(map(str, TICKETS)) + "};")
    for i in (73504, 73499, 73500, 73501, 73497, 73496):
        data.use_text("consttournament.cpp", i)
    rows = indexed(data, "guildservice.tsv", ["service", "price", "price2"], 15)
    for row, exact in zip(rows, GUILD_PRICES):
        expect_exact(row, "price", exact)
        expect_exact(row, "price2", 0)
    out("const ConstGuildService kGuildServices[15] = {" + ", ".join("{%d, 0}" % p for p in GUILD_PRICES) + "};")
    # Emblems, capes.
    rows = indexed(data, "emblem.tsv", ["index", "fileId"], 174)
    out("const uint32_t kEmblems[174] = {" + ", ".join(str(file_col(data, r, "fileId", "emblem")) for r in rows) + "};")
    rows = indexed(data, "capepattern.tsv", ["index", "base", "overlay"], 9)
    out("const ConstCapePattern kCapePatterns[9] = {" + ", ".join(
        "{%d, %d}" % (file_col(data, r, "base", "cape pattern"), file_col(data, r, "overlay", "cape overlay")) for r in rows) + "};")
    rows = indexed(data, "capetrim.tsv", ["index", "fileId"], 32)
    out("const uint32_t kCapeTrims[32] = {" + ", ".join(str(file_col(data, r, "fileId", "cape trim", zero=True)) for r in rows) + "};")
    # Costumes.
    path = os.path.join(data.folder, "costume.json")
    data.inputs.append(path)
    try:
        cos = json.load(open(path, encoding="utf-8"))
        body, hat = cos["body"], cos["hat"]
    except (ValueError, KeyError) as e:
        fail("costume.json", f"not a costume file: {e}")
    if len(body) != 23 or len(hat) != 59:
        fail("costume.json", f"{len(body)} body and {len(hat)} hat sets, expected 23 and 59")

    def costume_aura(s, where):
        # An index of the aura table, or 44 (the table's size) for none.
        aura = s.get("aura")
        if not isinstance(aura, int) or not 0 <= aura <= 44:
            fail("costume.json", f"{where}: aura 0..44 expected, not {aura!r}")
        return aura

    out("const ConstCostumeBody kCostumeBodies[23] = {")
    for i, s in enumerate(body):
        if len(s["slots"]) != 11 or any(len(x) != 4 for x in s["slots"]):
            fail("costume.json", f"body set {i + 1}: 11 professions of 4 slots expected")
        for x in s["slots"]:
            for v in x:
                data.use_file(f"costume.json: body set {i + 1}", v, "costume item")
        out("  {%d, {%s}, %d}," % (s["value"], ", ".join("{" + ", ".join(map(str, x)) + "}" for x in s["slots"]),
                                   costume_aura(s, f"body set {i + 1}")))
    out("};")
    out("const ConstCostumeHat kCostumeHats[59] = {")
    for i, s in enumerate(hat):
        if len(s["professions"]) != 11:
            fail("costume.json", f"hat set {i + 1}: 11 professions expected")
        for v in s["professions"]:
            data.use_file(f"costume.json: hat set {i + 1}", v, "costume hat")
        out("  {%d, {%s}, %d}," % (s["value"], ", ".join(map(str, s["professions"])), costume_aura(s, f"hat set {i + 1}")))
    out("};")
    # Small rows.
    rows = indexed(data, "glow.tsv", ["index", "id", "rgb"], 11)
    out("const ConstGlow kGlows[11] = {" + ", ".join("{%d, 0x%06X}" % (r.int("id"), r.int("rgb", 0, 0xFFFFFF)) for r in rows) + "};")
    rows = indexed(data, "npcbang.tsv", ["index", "id", "fileId"], 8)
    out("const ConstNpcBang kNpcBangs[8] = {" + ", ".join("{%d, %d}" % (r.int("id"), file_col(data, r, "fileId", "marker")) for r in rows) + "};")
    rows = indexed(data, "effect.tsv", ["index", "id", "fileId", "fileId2", "flags"], 2077)
    out("const ConstEffect kEffects[2077] = {")
    for r in rows:
        out("  {%d, %d, %d, 0x%X}," % (r.int("id"), file_col(data, r, "fileId", "effect"), file_col(data, r, "fileId2", "effect", zero=True), r.int("flags")))
        expect_exact(r, "flags", 0x64000000)
    out("};")
    rows = indexed(data, "aura.tsv", ["index", "id", "fileId", "flags"], 44)
    for r in rows:
        expect_exact(r, "flags", 0x64000000)
    out("const ConstAura kAuras[44] = {" + ", ".join("{%d, %d, 0x64000000}" % (r.int("id"), file_col(data, r, "fileId", "aura")) for r in rows) + "};")
    rows = indexed(data, "streakclass.tsv", ["index", "id", "a", "b", "c"], 12)
    out("const ConstStreakClass kStreakClasses[12] = {" + ", ".join("{%d, %d, %d, %d}" % (r.int("id"), r.int("a", 0, 255), r.int("b", 0, 255), r.int("c", 0, 255)) for r in rows) + "};")
    rows = indexed(data, "feat.tsv", ["index", "id", "value", "text", "value2"], 13)
    for r in rows:
        data.use_text(r.where, r.int("text"))
    out("const ConstFeat kFeats[13] = {" + ", ".join("{%d, %d, %d, %d}" % (r.int("id"), r.int("value"), r.int("text"), r.int("value2")) for r in rows) + "};")
    rows = indexed(data, "musiccue.tsv", ["index", "mode", "cue"], 23)
    for i, r in enumerate(rows):
        expect_exact(r, "mode", 4 if i < 22 else 0)
    out("const ConstMusicCue kMusicCues[23] = {" + ", ".join("{%d, 0x%X}" % (r.int("mode"), r.int("cue", 0, 0xFFFFFFFF)) for r in rows) + "};")
    # Manifests.
    rows = data.read("manifest.tsv", ["manifest", "first", "count"])
    lists = {0: [], 1: [], 2: []}
    for r in rows:
        m = r.int("manifest", 0, 2)
        first, count = r.int("first", 1, 0xFFFFFFFF), r.int("count", 1, 100000)
        for fidv in range(first, first + count):
            data.use_file(r.where, fidv, f"file of manifest {m}")
        lists[m] += list(range(first, first + count))
    for m, n in ((0, 4711), (1, 3659), (2, 109)):
        if len(lists[m]) != n:
            fail("manifest.tsv", f"manifest {m} holds {len(lists[m])} files, expected {n}")
        out(f"const uint32_t kManifest{m}[{n}] = {{")
        for i in range(0, n, 16):
            out("  " + ", ".join(map(str, lists[m][i:i + 16])) + ",")
        out("};")
    # Agreements.
    rows = indexed(data, "eula.tsv", ["territory", "version"] + [f"lang{i}" for i in range(11)], 7)
    out("const ConstEula kEulas[7] = {")
    for i, r in enumerate(rows):
        version, special, other = EULA_EXACT[i]
        expect_exact(r, "version", version)
        files = []
        for lang in range(11):
            expect_exact(r, f"lang{lang}", special.get(lang, other))
            files.append(special.get(lang, other))
        out("  {%d, %d, {%s}}," % (i, version, ", ".join("kEulaName%d" % f for f in files)))
    out("};")
    names = sorted({f for _, s, o in EULA_EXACT for f in list(s.values()) + [o]})
    data.pre += [f"static const wchar_t kEulaName{f}[3] = {{0x{ord(archive_name(f)[0]):04X}, 0x{ord(archive_name(f)[1]):04X}, 0}};" for f in names]
    # Credits.
    rows = indexed(data, "credits.tsv", ["index", "category", "text0", "text1", "text2", "text3"], 209)
    prev = 0
    out("const ConstCredit kCredits[209] = {")
    for r in rows:
        c = r.int("category", 2, 4)
        if c < prev:
            fail(r.where, "rows must be sorted by category")
        prev = c
        tx = [r.int(f"text{i}", 0, TEXT_IDS) for i in range(4)]
        for v in tx:
            data.use_text(r.where, v)
        out("  {%d, {%s}}," % (c, ", ".join(map(str, tx))))
    out("};")
    # Account.
    rows = data.read("account.tsv", ["feature", "text"])
    feats = {}
    for r in rows:
        f = r.int("feature", 0, 131)
        if f in feats:
            fail(r.where, f"duplicate feature {f}")
        feats[f] = r.int("text", 0, TEXT_IDS)
        data.use_text(r.where, feats[f])
    if feats != ACCOUNT_EXACT:
        fail("account.tsv", f"features {feats}, expected {ACCOUNT_EXACT}")
    out("const uint32_t kAccountFeatureText[132] = {" + ", ".join(str(feats.get(i, TEXT_NONE)) for i in range(132)) + "};")
    rows = indexed(data, "promotion.tsv", ["index", "text", "fileId", "text2"], 10)
    for r in rows:
        expect_exact(r, "text2", 73491)
        data.use_text(r.where, r.int("text"))
        data.use_text(r.where, 73491)
    out("const ConstPromotion kPromotions[10] = {" + ", ".join("{%d, %d, %d}" % (r.int("text"), file_col(data, r, "fileId", "promotion image"), 73491) for r in rows) + "};")
    for i in (82766, 88083, 88082, 82764, 82404, 82405, 81955, 82799, 82800, 81953, 81954):
        data.use_text("constaccount.cpp", i)


def GENERATORS_MORE(data, out):
    gen_misc(data, out)
    gen_languages(data, out)
    gen_time(data, out)
    gen_char(data, out)
    gen_appearance(data, out)
    gen_sealed(data, out)
    gen_keys(data, out)
    gen_game(data, out)



# ---------------------------------------------------------------------------
# Game data: skills, the energy table, missions, chapter data, world lists.

SKILLS, MISSIONS, CHAPTERS, WORLDS = 3433, 877, 6, 9
EFFECTS_NONE, TITLES, ATTRIB_NONE = 2077, 48, 51
ENERGY_EXACT = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 25, 40, 60, 90, 135, 200, -1]
WORLD_COUNTS = [362, 15, 168, 183, 123, 24]
# The attribute index in the order the character client lists it.
ATTRIB_ORDER = {1: [20, 21, 17, 19, 18], 2: [25, 22, 23, 24], 3: [16, 15, 13, 14], 4: [6, 7, 5, 4], 5: [0, 3, 1, 2],
                6: [11, 8, 10, 9, 12], 7: [31, 35, 29, 30], 8: [36, 32, 34, 33], 9: [37, 39, 40, 38],
                10: [44, 41, 43, 42], 11: [27, 26, 28, 45, 46, 47, 48, 49, 50]}
ATTACK_COMPAT = {0, 1, 2, 8, 16, 32, 64, 128, 70, 185, 255}
GAME_TEXT_RANGES = [(18500, 20000), (28250, 29851), (66650, 68101)]
SKILLFLAG_TOUCH, SKILLFLAG_ELITE, SKILLFLAG_HALF_RANGE = 0x2, 0x4, 0x8
SKILL_UPKEEP = 0x20000
MISSION_FLAG_SUCCESSOR = 0x8000000

SKILL_COLUMNS = ["id", "group", "chapter", "type", "flags", "comboLink", "unread7", "unread8", "unread9", "attackCompat",
                 "profession", "attribute", "title", "relatedSkill", "comboState", "targetKind", "useKind", "skillKind",
                 "extraStat", "energy", "healthSacrifice", "adrenaline", "activation", "aftercast", "scale3Min",
                 "scale3Max", "recharge", "useValue0", "useValue1", "unread28", "scale1Min", "scale1Max", "scale2Min",
                 "scale2Max", "range0", "range1", "effects", "icon", "iconAlt", "name", "conciseDescription",
                 "description"]
# Byte layout of a skill row (160 bytes, no pointers): struct format, the
# fields in order; 'x' bytes are the explicit zero fillers of the row.
SKILL_STRUCT = struct.Struct("<10I3BxI7BxHxxff3I3I4I2f6I2I3I")
MISSION_COLUMNS = ["id", "chapter", "world", "region", "type", "flags", "mapFileId", "minPartySize", "maxPartySize",
                   "partyReserve", "maxPartySizeAlt", "threshold", "state", "minLevel", "maxLevel", "unlockBit",
                   "successor", "iconX", "iconY", "area0", "area1", "imageFileId", "unread20", "unread21", "name",
                   "description"]
MISSION_STRUCT = struct.Struct("<31I")


def game_text(data, row, col):
    v = row.int(col, 0, TEXT_IDS - 1)
    if not any(lo <= v < hi for lo, hi in GAME_TEXT_RANGES):
        fail(row.where, f"column '{col}': text id {v} is outside the game data's text ids")
    data.use_text(row.where, v)
    return v


def int_list(row, col, count, lo, hi):
    text = row.str(col)
    parts = text.split(",") if text else []
    if count is not None and len(parts) != count:
        fail(row.where, f"column '{col}': {len(parts)} values, expected {count}")
    values = []
    for p in parts:
        try:
            v = int(p, 0)
        except ValueError:
            fail(row.where, f"column '{col}': '{p}' is not a number")
        if v < lo or v > hi:
            fail(row.where, f"column '{col}': {v} is outside {lo}..{hi}")
        values.append(v)
    return values


def c_float(x):
    """A float literal of the single-precision value of x."""
    v = struct.unpack("<f", struct.pack("<f", x))[0]
    return repr(v) + "f"


def emit_crc(out, name, blob):
    out(f"extern const uint32_t {name};")
    out(f"const uint32_t {name} = 0x{zlib.crc32(blob) & 0xFFFFFFFF:08X}u;")


# The skill windows' type labels: the flags each type's labels have no form
# for (types 0, 17 and 18 have no label and take any).
LABEL_NEVER = {t: SKILLFLAG_ELITE | SKILLFLAG_HALF_RANGE | SKILLFLAG_TOUCH for t in (1, 2, 13, 23, 29)}
LABEL_NEVER.update({t: SKILLFLAG_HALF_RANGE | SKILLFLAG_TOUCH
                    for t in (3, 8, 9, 11, 12, 15, 16, 19, 20, 21, 22, 24, 25, 26, 27, 28)})
LABEL_NEVER.update({6: SKILLFLAG_HALF_RANGE, 4: 0, 5: 0, 7: 0, 10: 0, 0: 0, 17: 0, 18: 0})
FLAG_NAMES = ((SKILLFLAG_ELITE, "elite"), (SKILLFLAG_TOUCH, "touch"), (SKILLFLAG_HALF_RANGE, "half range"))


def label_flags_fit(row, r):
    """Refuses a row whose elite, touch or half-range flag has no form in its
    type's label (the skill windows would have no text for it)."""
    t, f = r["type"], r["flags"]
    if t == 14:
        variant = {(0, 2): SKILLFLAG_HALF_RANGE, (0, 64): SKILLFLAG_TOUCH}.get((r["comboState"], r["attackCompat"]), 0)
        never = (SKILLFLAG_HALF_RANGE | SKILLFLAG_TOUCH) & ~variant
    else:
        never = LABEL_NEVER[t]
    bad = [name for bit, name in FLAG_NAMES if f & never & bit]
    if bad:
        fail(row.where, f"a skill of type {t} has no {' or '.join(bad)} label (flags 0x{f:X}, attackCompat "
                        f"{r['attackCompat']}, combo state {r['comboState']})")


def gen_skills(data, out):
    rows = indexed(data, "skill.tsv", SKILL_COLUMNS, SKILLS)
    attrib_prof = {a: p for p, attrs in ATTRIB_ORDER.items() for a in attrs}
    skills = []
    blob = bytearray()
    for row in rows:
        r = {}
        for col in ("group",):
            r[col] = row.int(col, 1, 37057) if row.int("id") else row.int(col, 0, 37057)
        r["chapter"] = row.int("chapter", 0, 5)
        r["type"] = row.int("type", 0, 29)
        r["flags"] = row.int("flags", 0, 0xFFFFFFFF)
        r["comboLink"] = row.int("comboLink", 0, 0x10)
        r["unread7"] = row.int("unread7", 0, 0x1000)
        r["unread8"] = row.int("unread8", 0, 0x800)
        r["unread9"] = row.int("unread9", 0, 0x20000)
        r["attackCompat"] = row.int("attackCompat", 0, 255)
        if r["attackCompat"] not in ATTACK_COMPAT:
            fail(row.where, f"column 'attackCompat': {r['attackCompat']} is no weapon class set")
        r["profession"] = row.int("profession", 0, 10)
        r["attribute"] = row.int("attribute", 0, ATTRIB_NONE)
        if r["attribute"] != ATTRIB_NONE and attrib_prof[r["attribute"]] != r["profession"]:
            fail(row.where, f"attribute {r['attribute']} is not of profession {r['profession']}")
        r["title"] = row.int("title", 0, TITLES)
        r["relatedSkill"] = row.int("relatedSkill", 0, SKILLS)
        r["comboState"] = row.int("comboState", 0, 3)
        r["targetKind"] = row.int("targetKind", 0, 16)
        r["useKind"] = row.int("useKind", 0, 7)
        r["skillKind"] = row.int("skillKind", 0, 3)
        r["extraStat"] = row.int("extraStat", 0, 99)
        if r["extraStat"] not in (5, 10, 15, 20, 99):
            fail(row.where, f"column 'extraStat': {r['extraStat']} is not 5, 10, 15, 20 or 99")
        if r["flags"] & 0x1 and r["extraStat"] == 99:
            fail(row.where, "flag 0x1 shows an extra statistic the row does not have")
        r["energy"] = row.int("energy", 0, 12)
        r["healthSacrifice"] = row.int("healthSacrifice", 0, 100)
        r["adrenaline"] = row.int("adrenaline", 0, 250)
        r["activation"] = row.float("activation")
        r["aftercast"] = row.float("aftercast")
        if not (0 <= r["activation"] <= 60 and 0 <= r["aftercast"] <= 60):
            fail(row.where, "activation and aftercast are seconds from 0 to 60")
        for col in ("scale3Min", "scale3Max", "recharge", "useValue0", "useValue1", "scale1Min", "scale1Max",
                    "scale2Min", "scale2Max"):
            r[col] = row.int(col, 0, 0xFFFFFFFF)
        r["unread28"] = row.int("unread28", 0, 7)
        r["range0"], r["range1"] = row.float("range0"), row.float("range1")
        r["effects"] = int_list(row, "effects", 6, 0, EFFECTS_NONE)
        r["icon"] = file_col(data, row, "icon", "skill icon")
        r["iconAlt"] = file_col(data, row, "iconAlt", "alternate skill icon", zero=True)
        r["name"] = game_text(data, row, "name")
        r["conciseDescription"] = game_text(data, row, "conciseDescription")
        r["description"] = game_text(data, row, "description")
        # Rules the windows and the bar rely on.
        f = r["flags"]
        if f & SKILLFLAG_TOUCH and f & SKILLFLAG_HALF_RANGE:
            fail(row.where, "touch and half range together")
        if r["energy"] and r["adrenaline"]:
            fail(row.where, "an energy cost together with adrenaline")
        if r["scale3Min"] == SKILL_UPKEEP and r["healthSacrifice"]:
            fail(row.where, "a health sacrifice on an upkeep skill")
        if row.int("id") == 0 and (f or r["title"] != TITLES or r["profession"] or r["attribute"] != ATTRIB_NONE):
            fail(row.where, "skill 0 stands for an empty bar slot: no flags, no title, no profession, no attribute")
        if f & 0x400000 and r["relatedSkill"] == SKILLS:
            fail(row.where, "flag 0x400000 without a related skill")
        label_flags_fit(row, r)
        skills.append((row, r))
        blob += SKILL_STRUCT.pack(row.int("id"), r["group"], r["chapter"], r["type"], f, r["comboLink"], r["unread7"],
                                  r["unread8"], r["unread9"], r["attackCompat"], r["profession"], r["attribute"],
                                  r["title"], r["relatedSkill"], r["comboState"], r["targetKind"], r["useKind"],
                                  r["skillKind"], r["extraStat"], r["energy"], r["healthSacrifice"], r["adrenaline"],
                                  r["activation"], r["aftercast"], r["scale3Min"], r["scale3Max"], r["recharge"],
                                  r["useValue0"], r["useValue1"], r["unread28"], r["scale1Min"], r["scale1Max"],
                                  r["scale2Min"], r["scale2Max"], r["range0"], r["range1"], *r["effects"], r["icon"],
                                  r["iconAlt"], r["name"], r["conciseDescription"], r["description"])
    # Each tested rule has rows to test it with.
    have = lambda test: any(test(r) for _, r in skills)
    needs = [("flag 0x1", lambda r: r["flags"] & 0x1), ("flag 0x10", lambda r: r["flags"] & 0x10),
             ("flag 0x80000", lambda r: r["flags"] & 0x80000), ("flag 0x400000", lambda r: r["flags"] & 0x400000),
             ("flag 0x800000", lambda r: r["flags"] & 0x800000), ("flag 0x2000000", lambda r: r["flags"] & 0x2000000),
             ("elite", lambda r: r["flags"] & SKILLFLAG_ELITE), ("touch", lambda r: r["flags"] & SKILLFLAG_TOUCH),
             ("half range", lambda r: r["flags"] & SKILLFLAG_HALF_RANGE), ("title 5", lambda r: r["title"] == 5),
             ("title 6", lambda r: r["title"] == 6), ("upkeep", lambda r: r["scale3Min"] == SKILL_UPKEEP)]
    needs += [(f"type {t}", lambda r, t=t: r["type"] == t) for t in (8, 14, 17, 18, 22, 29)]
    for what, test in needs:
        if not have(test):
            fail("skill.tsv", f"no row with {what}")
    # Sealed-deck pools: their skills are of the pool's profession; elite
    # pools hold exactly elite skills.
    decks = json.load(open(os.path.join(data.folder, "sealeddeck.json"), encoding="utf-8"))["professions"]
    by_id = {row.int("id"): (row, r) for row, r in skills}
    for p, d in decks.items():
        pools = [("fixed", d["fixed"]), ("regular", d["regular"]), ("elite", d["elite"])]
        pools += [(f"extra {i}", x) for i, x in enumerate(d["extra"])]
        for name, pool in pools:
            for s in pool:
                if s == SKILLS:
                    continue
                row, r = by_id[s]
                if r["profession"] != int(p):
                    fail(row.where, f"skill {s} of the {name} pool of profession {p} has profession {r['profession']}")
                if bool(r["flags"] & SKILLFLAG_ELITE) != (name == "elite"):
                    fail(row.where, f"skill {s} in the {name} pool of profession {p}: elite pools hold exactly elite skills")
    out(f"const ConstSkill kSkills[{SKILLS}] = {{")
    for row, r in skills:
        out("  {%d, %d, %d, %d, 0x%X, %d, %d, %d, %d, %d, %d, %d, %d, 0, %d, %d, %d, %d, %d, %d, %d, %d, 0, %d, 0, %s, %s, "
            "%d, %d, %d, {%d, %d}, %d, %d, %d, %d, %d, {%s, %s}, {%s}, %d, %d, %d, %d, %d}," % (
                row.int("id"), r["group"], r["chapter"], r["type"], r["flags"], r["comboLink"], r["unread7"],
                r["unread8"], r["unread9"], r["attackCompat"], r["profession"], r["attribute"], r["title"],
                r["relatedSkill"], r["comboState"], r["targetKind"], r["useKind"], r["skillKind"], r["extraStat"],
                r["energy"], r["healthSacrifice"], r["adrenaline"], c_float(r["activation"]), c_float(r["aftercast"]),
                r["scale3Min"], r["scale3Max"], r["recharge"], r["useValue0"], r["useValue1"], r["unread28"],
                r["scale1Min"], r["scale1Max"], r["scale2Min"], r["scale2Max"], c_float(r["range0"]),
                c_float(r["range1"]), ", ".join(map(str, r["effects"])), r["icon"], r["iconAlt"], r["name"],
                r["conciseDescription"], r["description"]))
    out("};")
    emit_crc(out, "kSkillsCrc", bytes(blob))
    return skills


def gen_energy(data, out):
    rows = indexed(data, "energy.tsv", ["index", "cost"], len(ENERGY_EXACT))
    values = []
    for row, exact in zip(rows, ENERGY_EXACT):
        expect_exact(row, "cost", exact, row.int("cost", -1, 200))
        values.append(exact)
    out(f"const int32_t kEnergyTable[{len(values)}] = {{" + ", ".join(map(str, values)) + "};")
    emit_crc(out, "kEnergyTableCrc", struct.pack(f"<{len(values)}i", *values))


MISSION_PLACES = []


def gen_missions(data, out):
    rows = indexed(data, "mission.tsv", MISSION_COLUMNS, MISSIONS)
    missions = []
    blob = bytearray()
    for row in rows:
        r = {}
        r["chapter"] = row.int("chapter", 0, 5)
        r["world"] = row.int("world", 0, WORLDS)
        if r["world"] not in (0, 1, 2, 3, 4, 5, WORLDS):
            fail(row.where, f"world {r['world']}: a map is on world 0..5 or on none ({WORLDS})")
        r["region"] = row.int("region", 0, 27)
        r["type"] = row.int("type", 0, 21)
        r["flags"] = row.int("flags", 0, 0xFFFFFFFF)
        r["mapFileId"] = file_col(data, row, "mapFileId", "map file")
        r["minPartySize"] = row.int("minPartySize", 1, 8)
        r["maxPartySize"] = row.int("maxPartySize", r["minPartySize"], 12)
        r["partyReserve"] = row.int("partyReserve", 1, 4)
        if r["partyReserve"] >= r["maxPartySize"] and r["partyReserve"] != 1:
            fail(row.where, "the party reserve leaves no room in the party")
        r["maxPartySizeAlt"] = row.int("maxPartySizeAlt", 1, 12)
        r["threshold"] = row.int("threshold", 0, 18)
        r["state"] = row.int("state", 0, 4)
        r["minLevel"] = row.int("minLevel", 1, 20)
        if r["minLevel"] not in (1, 20):
            fail(row.where, f"column 'minLevel': {r['minLevel']} is not 1 or 20")
        r["maxLevel"] = row.int("maxLevel", max(10, r["minLevel"]), 20)
        r["unlockBit"] = row.int("unlockBit", 0, 1440)
        r["successor"] = row.int("successor", 0, MISSIONS)
        if r["flags"] & MISSION_FLAG_SUCCESSOR and r["successor"] == MISSIONS:
            fail(row.where, "flag 0x8000000 without a successor")
        r["iconX"], r["iconY"] = row.int("iconX", 0, 0xFFFFFFFF), row.int("iconY", 0, 0xFFFFFFFF)
        r["area0"] = int_list(row, "area0", 4, 0, 0xFFFFFFFF)
        r["area1"] = int_list(row, "area1", 4, 0, 0xFFFFFFFF)
        for k in ("area0", "area1"):
            a = r[k]
            if any(a) and (a[2] < a[0] or a[3] < a[1]):
                fail(row.where, f"column '{k}': the rectangle is inverted")
        r["imageFileId"] = file_col(data, row, "imageFileId", "map image", zero=True)
        r["unread20"], r["unread21"] = row.int("unread20", 0, 25), row.int("unread21", 0, 11)
        r["name"] = game_text(data, row, "name")
        r["description"] = game_text(data, row, "description")
        missions.append((row, r))
        blob += MISSION_STRUCT.pack(r["chapter"], r["world"], r["region"], r["type"], r["flags"], r["mapFileId"],
                                    r["minPartySize"], r["maxPartySize"], r["partyReserve"], r["maxPartySizeAlt"],
                                    r["threshold"], r["state"], r["minLevel"], r["maxLevel"], r["unlockBit"],
                                    r["successor"], r["iconX"], r["iconY"], *r["area0"], *r["area1"],
                                    r["imageFileId"], r["unread20"], r["unread21"], r["name"], r["description"])
    if sum(r["partyReserve"] != 1 for _, r in missions) != 1:
        fail("mission.tsv", "the party reserve is 1 in all rows but one")
    # "Stands for its successor" is followed until a map without the flag.
    for row, r in missions:
        seen, m = set(), r
        i = row.int("id")
        while m["flags"] & MISSION_FLAG_SUCCESSOR:
            if i in seen:
                fail(row.where, "the successors of maps with flag 0x8000000 run in a loop")
            seen.add(i)
            i = m["successor"]
            m = missions[i][1]
    for what, test in [("type %d" % t, lambda r, t=t: r["type"] == t) for t in (1, 2, 4, 14, 17, 18, 19)] + \
                      [("flag 0x%X" % b, lambda r, b=b: r["flags"] & b == b)
                       for b in (0x20, 0x100, 0x10000, 0x40000, 0x80000, 0x8000000, 0x8010000)]:
        if not any(test(r) for _, r in missions):
            fail("mission.tsv", f"no row with {what}")
    # The places gen_worlds checks against the worlds' rectangles.
    MISSION_PLACES[:] = [(row.where, r["world"], r["iconX"], r["iconY"], r["area0"], r["area1"]) for row, r in missions]
    out(f"const ConstMission kMissions[{MISSIONS}] = {{")
    for row, r in missions:
        out("  {%d, %d, %d, %d, 0x%X, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, {{%s}, {%s}}, %d, %d, %d, %d, %d}," % (
            r["chapter"], r["world"], r["region"], r["type"], r["flags"], r["mapFileId"], r["minPartySize"],
            r["maxPartySize"], r["partyReserve"], r["maxPartySizeAlt"], r["threshold"], r["state"], r["minLevel"],
            r["maxLevel"], r["unlockBit"], r["successor"], r["iconX"], r["iconY"], ", ".join(map(str, r["area0"])),
            ", ".join(map(str, r["area1"])), r["imageFileId"], r["unread20"], r["unread21"], r["name"],
            r["description"]))
    out("};")
    emit_crc(out, "kMissionsCrc", bytes(blob))

    # World lists: the ascending ids of each world's maps.
    for w, count in enumerate(WORLD_COUNTS):
        ids = [row.int("id") for row, r in missions if r["world"] == w]
        if len(ids) != count:
            fail("mission.tsv", f"world {w} has {len(ids)} maps, expected {count}")
        out(f"static const uint32_t kWorldMissionIds{w}[{count}] = {{" + ", ".join(map(str, ids)) + "};")
    out(f"const ConstWorldMissions kWorldMissions[{len(WORLD_COUNTS)}] = {{" +
        ", ".join(f"{{{c}, kWorldMissionIds{w}}}" for w, c in enumerate(WORLD_COUNTS)) + "};")

    rows = indexed(data, "missionchapter.tsv", ["chapter", "port", "mission1", "mission2", "values"], CHAPTERS)
    chapters = []
    for row in rows:
        ids = [row.int(c, 0, MISSIONS) for c in ("port", "mission1", "mission2")]
        values = int_list(row, "values", None, 0, 5)
        if row.int("chapter") >= 4 and (ids != [MISSIONS] * 3 or values):
            fail(row.where, "chapters 4 and 5 have no maps and no values")
        chapters.append((ids, values))
        if values:
            out(f"static const uint32_t kChapterValues{row.int('chapter')}[{len(values)}] = {{" + ", ".join(map(str, values)) + "};")
    out(f"const ConstMissionChapter kMissionChapters[{CHAPTERS}] = {{")
    for c, (ids, values) in enumerate(chapters):
        out("  {%d, %d, %d, %d, %s}," % (*ids, len(values), f"kChapterValues{c}" if values else "nullptr"))
    out("};")


# ---------------------------------------------------------------------------
# Game data: items, attributes, titles, heroes, chapters, store, worlds.

ITEM_COLOR_NAMES = [2156, 2157, 2158, 2159, 2160, 2161, 2162, 2163, 2164, 2165, 2166, 53231, 53649, 92318]
HERO_PRICES = {3000, 6000, 7777, 10000, 999999}
STORE_LIMITS = {1, 4, 8, 26, 250}
DETAILED_TILES = [512, 32, 192, 32, 192, 32, 128]
WORLDS_WITH_TILES = 7


def any_text(data, row, col):
    """A text id from the game data's ranges or CONST_TEXT_NONE."""
    v = row.int(col, 0, TEXT_IDS)
    if v != TEXT_NONE:
        game_text(data, row, col)
    return v


def pairs(row, col, fields, lo_hi):
    """'a:b;c:d' -> [(a, b), (c, d)] with each field's range."""
    text = row.str(col)
    out = []
    for part in text.split(";") if text else []:
        cells = part.split(":")
        if len(cells) != fields:
            fail(row.where, f"column '{col}': '{part}' is not {fields} values joined by ':'")
        values = []
        for cell_text, (lo, hi) in zip(cells, lo_hi):
            try:
                v = int(cell_text, 0)
            except ValueError:
                fail(row.where, f"column '{col}': '{cell_text}' is not a number")
            if v < lo or v > hi:
                fail(row.where, f"column '{col}': {v} is outside {lo}..{hi}")
            values.append(v)
        out.append(tuple(values))
    return out


def u32_array(out, name, values, static=False):
    out(("static " if static else "") + f"const uint32_t {name}[{len(values)}] = {{")
    for i in range(0, len(values), 16):
        out("  " + ", ".join(map(str, values[i:i + 16])) + ",")
    out("};")


def gen_items(data, out):
    rows = indexed(data, "itemattribute.tsv", ["index", "value"], 549)
    values = [r.int("value", 0, 0xFFFFFFFF) for r in rows]
    u32_array(out, "kItemAttributes", values)
    emit_crc(out, "kItemAttributesCrc", struct.pack("<549I", *values))
    rows = indexed(data, "itemdescription.tsv", ["index", "text"], 355)
    values = [any_text(data, r, "text") for r in rows]
    u32_array(out, "kItemDescriptions", values)
    rows = indexed(data, "itemcolor.tsv", ["index", "name"], 14)
    for r, exact in zip(rows, ITEM_COLOR_NAMES):
        expect_exact(r, "name", exact)
        data.use_text(r.where, exact)
    u32_array(out, "kItemColorNames", ITEM_COLOR_NAMES)

    rows = data.read("itemcolormaterial.tsv", ["material", "color", "b0", "b1", "b2", "b3", "b4"])
    expect_count("itemcolormaterial.tsv", rows, 14 * 50)
    blob = bytearray()
    out("const ConstColorEntry kItemColorMaterial[ITEM_MATERIALS][ITEM_COLORS] = {")
    for i, r in enumerate(rows):
        expect_exact(r, "material", i // 14)
        expect_exact(r, "color", i % 14)
        e = [r.int(f"b{k}", 0, 255) for k in range(5)]
        blob += bytes(e)
        out(("  {" if i % 14 == 0 else "   ") + "{%d, %d, %d, %d, %d}," % tuple(e) + ("}," if i % 14 == 13 else ""))
    out("};")
    emit_crc(out, "kItemColorMaterialCrc", bytes(blob))

    rows = indexed(data, "element.tsv", ["index", "name", "kind", "value"], 41)
    out("const ConstItemElement kItemElements[ITEM_ELEMENTS] = {")
    blob = bytearray()
    for r in rows:
        e = (game_text(data, r, "name"), r.int("kind", 0, 3), r.int("value", 0, 37))
        blob += struct.pack("<3I", *e)
        out("  {%d, %d, %d}," % e)
    out("};")
    emit_crc(out, "kItemElementsCrc", bytes(blob))

    rows = indexed(data, "formula.tsv", ["index", "unread", "goldCost", "altCost", "elements"], 1498)
    costs, formulas = [], []
    for r in rows:
        els = pairs(r, "elements", 2, [(0, 40), (1, 0xFFFFFFFF)])
        if not 1 <= len(els) <= 4:
            fail(r.where, f"column 'elements': {len(els)} elements, expected 1 to 4")
        if len({e for e, _ in els}) != len(els):
            fail(r.where, "column 'elements': an element twice")
        alt = r.int("altCost", 0, 15)
        if alt not in (0, 1, 15):
            fail(r.where, f"column 'altCost': {alt} is not 0, 1 or 15")
        formulas.append((c_float(r.float("unread")), r.int("goldCost", 1, 15000), alt, len(els), len(costs)))
        costs += els
    out(f"static const ConstItemFormulaCost kFormulaCosts[{len(costs)}] = {{" + ", ".join("{%d, %d}" % c for c in costs) + "};")
    out("const ConstItemFormula kItemFormulas[ITEM_FORMULAS] = {")
    for f in formulas:
        out("  {%s, %d, %d, %d, kFormulaCosts + %d}," % f)
    out("};")

    rows = indexed(data, "book.tsv", ["index", "id", "bookType", "value", "text", "fileId", "pages"], 33)
    pages, books = [], []
    empty = 0
    for r in rows:
        bid = r.int("id", 0, 33)
        if bid not in (r.int("index"), 33):
            fail(r.where, f"column 'id': {bid}, expected the index or 33 (no content)")
        pg = pairs(r, "pages", 4, [(-1, 0x7FFFFFFF), (0, 0xFFFFFFFF), (0, 0xFFFFFFFF), (0, 0xFFFFFFFF)])
        if bid == 33:
            empty += 1
            if pg:
                fail(r.where, "a book without content has pages")
        for _, _, _, f in pg:
            if f:
                data.use_file(r.where, f, "book page")
        books.append((bid, r.int("bookType", 0, 4), r.int("value", 0, 3), any_text(data, r, "text"),
                      file_col(data, r, "fileId", "book art", zero=True), len(pages), len(pages) + len(pg)))
        pages += pg
    if empty != 5:
        fail("book.tsv", f"{empty} books without content, expected 5")
    out(f"static const ConstItemBookPage kBookPages[{len(pages) + 1}] = {{" + ", ".join("{%d, %d, %d, %d}" % p for p in pages) + ", {-1, 0, 0, 0}};")
    out("const ConstItemBook kItemBooks[ITEM_BOOKS] = {")
    for b in books:
        out("  {%d, %d, %d, %d, %d, kBookPages + %d, kBookPages + %d}," % b)
    out("};")

    rows = data.read("starteritem.tsv", ["chapter", "type", "profession", "item", "value"])
    expect_count("starteritem.tsv", rows, 5 * 6 * 11)
    values = []
    for i, r in enumerate(rows):
        expect_exact(r, "chapter", 1 + i // 66)
        expect_exact(r, "type", i // 11 % 6)
        expect_exact(r, "profession", i % 11)
        values.append("{%d, %d}" % (r.int("item", 0, 0xFFFFFFFF), r.int("value", 0, 0xFFFFFFFF)))
    out("const ConstStarterItem kStarterItems[MISSION_CHAPTER_COUNT][ITEM_STARTER_TYPES][CHAR_PROFESSIONS] = {" +
        ", ".join("{" + ", ".join("{" + ", ".join(values[(c * 6 + t) * 11:(c * 6 + t + 1) * 11]) + "}" for t in range(6)) + "}"
                  for c in range(5)) + "};")

    rows = indexed(data, "pvpitem.tsv", ["index", "item", "name", "itemType", "subKind", "profession", "kind", "packed",
                                         "small", "requirements"], 340)
    lists, items = [], []
    for r in rows:
        req = int_list(r, "requirements", None, 0, 0xFFFFFFFF)
        item = r.int("item", 0, 0xFFFFFFFF)
        if item:
            data.use_file(r.where, item, "PvP item model")
        items.append((item, any_text(data, r, "name"), r.int("itemType", 2, 46), r.int("subKind", 0, 33),
                      r.int("profession", 1, 11), r.int("kind", 0, 3), r.int("packed", 0, 0xFFFFFFFF),
                      r.int("small", 0, 6), len(req), len(lists)))
        lists += req
    unlock_rows = indexed(data, "pvpunlock.tsv", ["index", "item", "name", "itemType", "kind", "packed", "flags",
                                                  "profession", "unlockId", "small", "extra"], 390)
    unlocks, ids = [], {}
    for r in unlock_rows:
        extra = int_list(r, "extra", None, 0, 0xFFFFFFFF)
        uid = r.int("unlockId", 0, 0xFFFFFFFF)
        if uid in ids:
            fail(r.where, f"unlock id {uid} is also the unlock id of {ids[uid]}")
        ids[uid] = r.where
        unlocks.append((r.int("item", 0, 0xFFFFFFFF), any_text(data, r, "name"), r.int("itemType", 0, 46),
                        r.int("kind", 0, 3), r.int("packed", 0, 0xFFFFFFFF), r.int("flags", 0, 2),
                        r.int("profession", 1, 11), uid, r.int("small", 0, 5), len(extra), len(lists)))
        lists += extra
    u32_array(out, "kPvpLists", lists + [0], static=True)
    out("const ConstItemPvpItem kPvpItems[ITEM_PVP_ITEM_COUNT] = {")
    for it in items:
        out("  {%d, %d, %d, %d, %d, %d, 0x%X, %d, %d, kPvpLists + %d}," % it)
    out("};")
    out("const ConstItemPvpUnlock kPvpUnlocks[ITEM_PVP_UNLOCK_COUNT] = {")
    for it in unlocks:
        out("  {%d, %d, %d, %d, 0x%X, %d, %d, %d, %d, %d, kPvpLists + %d}," % it)
    out("};")


def gen_people(data, out):
    rows = indexed(data, "attribute.tsv", ["id", "profession", "name", "description", "primary"], 51)
    attrib_prof = {a: p for p, attrs in ATTRIB_ORDER.items() for a in attrs}
    attribs = []
    for r in rows:
        a = r.int("id")
        prof = r.int("profession", 1, 11)
        if prof != attrib_prof[a]:
            fail(r.where, f"attribute {a} has profession {prof}, expected {attrib_prof[a]}")
        attribs.append((prof, a, game_text(data, r, "name"), game_text(data, r, "description"), r.int("primary", 0, 1)))
    for p in range(1, 11):
        n = sum(1 for x in attribs if x[0] == p and x[4])
        if n != 1:
            fail("attribute.tsv", f"profession {p} has {n} primary attributes, expected 1")
    if any(x[4] for x in attribs if x[0] == 11):
        fail("attribute.tsv", "an attribute of no profession is primary")
    out("const ConstAttrib kAttribs[CHAR_ATTRIBS] = {" + ", ".join("{%d, %d, %d, %d, %d}" % x for x in attribs) + "};")
    emit_crc(out, "kAttribsCrc", b"".join(struct.pack("<5I", *x) for x in attribs))
    order = [a for p in range(1, 12) for a in ATTRIB_ORDER[p]]
    out("const ConstAttrib* const kAttribIndex[CHAR_ATTRIBS] = {" + ", ".join(f"&kAttribs[{a}]" for a in order) + "};")

    rows = indexed(data, "title.tsv", ["id", "name"], 48)
    titles = [(r.int("id"), game_text(data, r, "name")) for r in rows]
    out("const ConstTitle kTitles[TITLES] = {" + ", ".join("{%d, %d}" % t for t in titles) + "};")
    emit_crc(out, "kTitlesCrc", b"".join(struct.pack("<2I", *t) for t in titles))

    rows = indexed(data, "hero.tsv", ["id", "price", "fileId", "name", "text1", "text2"], 38)
    heroes = []
    for r in rows:
        h = r.int("id")
        price = r.int("price", 0, 999999)
        if (h == 0) != (price == 0) or (h and price not in HERO_PRICES):
            fail(r.where, f"column 'price': {price} is no hero price")
        name = any_text(data, r, "name")
        if (h == 0) != (name == TEXT_NONE):
            fail(r.where, "hero 0, and only it, has no name")
        fid = r.int("fileId", OWN_FILE_FIRST, 0xFFFFFFFF)
        heroes.append((h, price, fid, name, any_text(data, r, "text1"), any_text(data, r, "text2")))
    shared = {x[2] for x in heroes[1:]}
    if len(shared) != 1:
        fail("hero.tsv", "heroes 1 to 37 share one file id")
    data.use_file(rows[1].where, heroes[1][2], "hero file")
    data.use_file(rows[0].where, heroes[0][2], "hero 0 file")
    out("const ConstHero kHeroes[HEROES] = {" + ", ".join("{%d, %d, %d, %d, %d, %d}" % h for h in heroes) + "};")
    emit_crc(out, "kHeroesCrc", b"".join(struct.pack("<6I", *h) for h in heroes))

    rows = indexed(data, "chaptertext.tsv", ["chapter", "name", "account", "group"], 6)
    for col, name in (("name", "kChapterName"), ("account", "kChapterAccount"), ("group", "kChapterGroup")):
        u32_array(out, name, [game_text(data, r, col) for r in rows])


def gen_store(data, out):
    rows = indexed(data, "store.tsv", ["id", "category", "limit", "region", "name", "shortName", "kind", "description",
                                       "image", "art1", "art2", "art3"], 100)
    products = []
    for r in rows:
        limit = r.int("limit", 1, 250)
        if limit not in STORE_LIMITS:
            fail(r.where, f"column 'limit': {limit} is not 1, 4, 8, 26 or 250")
        image = file_col(data, r, "image", "store image")
        arts = [file_col(data, r, c, "store art", zero=True) for c in ("art1", "art2", "art3")]
        products.append((r.int("id"), r.int("category", 0, 255), limit, r.int("region", 0, 6), game_text(data, r, "name"),
                         game_text(data, r, "shortName"), r.int("kind", 0, 3), game_text(data, r, "description"), image,
                         *arts))
    out("const ConstStoreProduct kStore[STORE_PRODUCTS] = {")
    for p in products:
        out("  {%d, %d, %d, 0, %d, %d, %d, %d, %d, %d, {%d, %d, %d}}," % p)
    out("};")
    emit_crc(out, "kStoreCrc", b"".join(struct.pack("<I2BH9I", p[0], p[1], p[2], 0, *p[3:]) for p in products))
    order = sorted(products, key=lambda p: (p[1], p[0]))
    out("const ConstStoreProduct* const kStoreIndex[STORE_PRODUCTS] = {" + ", ".join(f"&kStore[{p[0]}]" for p in order) + "};")
    ranges, start = [], 0
    for i in range(1, len(order) + 1):
        if i == len(order) or order[i][1] != order[start][1]:
            ranges.append((start, i - 1))
            start = i
    if len(ranges) != 2:
        fail("store.tsv", f"{len(ranges)} categories, expected 2")
    out(f"const uint32_t kStoreCategories = {len(ranges)};")
    out(f"const ConstStoreCategory kStoreRanges[{len(ranges) + 1}] = {{" +
        ", ".join(f"{{kStoreIndex + {a}, kStoreIndex + {b}}}" for a, b in ranges) + ", {nullptr, nullptr}};")


def gen_worlds(data, out):
    cols = ["id", "value", "chunkCX", "chunkCY", "parchmentCX", "parchmentCY", "tileSize", "satelliteCX", "satelliteCY",
            "originX", "originY", "width", "height"]
    rows = indexed(data, "world.tsv", cols, WORLDS)
    worlds = []
    for r in rows:
        w = [r.int("value", 0, 4)] + [r.int(c, 0, 4096) for c in cols[2:6]] + [r.int("tileSize", 512, 512)] + \
            [r.int(c, 0, 4096) for c in cols[7:9]] + [r.int(c, 0, 0xFFFFFFFF) for c in cols[9:]]
        worlds.append(w)
        if r.int("id") < WORLDS_WITH_TILES:
            if w[1] * w[2] != DETAILED_TILES[r.int("id")]:
                fail(r.where, f"detailed grid {w[1]} x {w[2]}, expected {DETAILED_TILES[r.int('id')]} tiles")
            if not (w[3] * w[4] and w[6] * w[7]):
                fail(r.where, "a world with tiles has empty parchment or satellite grids")
            # The map views place the chunks from 0 and the world by its rectangle.
            span = [0, 0, w[1] * 512, w[2] * 512]
            if w[8:] != span:
                fail(r.where, f"the rectangle {','.join(map(str, w[8:]))} is not the detailed grid's span "
                              f"{','.join(map(str, span))}")
    if worlds[0][1:3] != [16, 32]:
        fail(rows[0].where, "world 0's detailed grid is 16 x 32")
    for where, world, x, y, *areas in MISSION_PLACES:
        if world >= WORLDS_WITH_TILES:
            continue
        wx, wy = worlds[world][10:12]
        if x > wx or y > wy:
            fail(where, f"the place ({x}, {y}) lies outside world {world}'s rectangle 0,0,{wx},{wy}")
        for a in areas:
            if any(a) and (a[2] > wx or a[3] > wy):
                fail(where, f"the rectangle {','.join(map(str, a))} lies outside world {world}'s rectangle "
                            f"0,0,{wx},{wy}")
    out("const ConstWorld kWorlds[WORLDS] = {" + ", ".join("{" + ", ".join(map(str, w)) + "}" for w in worlds) + "};")
    emit_crc(out, "kWorldsCrc", b"".join(struct.pack("<12I", *w) for w in worlds))
    layers = {"detailed": (1, 2), "parchment": (3, 4), "satellite": (6, 7)}
    grids = {(w, l): [None] * (worlds[w][a] * worlds[w][b]) for w in range(WORLDS_WITH_TILES) for l, (a, b) in layers.items()}
    for r in data.read("worldtile.tsv", ["world", "layer", "x", "y", "fileId"]):
        w = r.int("world", 0, WORLDS_WITH_TILES - 1)
        l = r.str("layer")
        if l not in layers:
            fail(r.where, f"layer '{l}' is not detailed, parchment or satellite")
        cx, cy = worlds[w][layers[l][0]], worlds[w][layers[l][1]]
        x, y = r.int("x", 0, cx - 1), r.int("y", 0, cy - 1)
        if grids[(w, l)][y * cx + x] is not None:
            fail(r.where, f"tile ({x}, {y}) of world {w} twice")
        grids[(w, l)][y * cx + x] = file_col(data, r, "fileId", "world-map tile")
    names = {"detailed": "Chunk", "parchment": "Parchment", "satellite": "Satellite"}
    for (w, l), g in grids.items():
        out(f"static const wchar_t* const kTiles{names[l]}{w}[{len(g)}] = {{" +
            ", ".join("nullptr" if f is None else c_wide(archive_name(f)) for f in g) + "};")
    for l, n in names.items():
        out(f"const ConstWorldTiles kWorldTiles{n}[{WORLDS_WITH_TILES}] = {{" +
            ", ".join(f"{{{len(grids[(w, l)])}, kTiles{n}{w}}}" for w in range(WORLDS_WITH_TILES)) + "};")


def gen_game(data, out):
    gen_skills(data, out)
    gen_energy(data, out)
    gen_missions(data, out)
    gen_items(data, out)
    gen_people(data, out)
    gen_store(data, out)
    gen_worlds(data, out)


def main():
    if len(sys.argv) != 3:
        print("usage: gen_const.py DATA_DIR OUT_CPP", file=sys.stderr)
        return 2
    try:
        text = generate(sys.argv[1])
    except DataError as e:
        print(f"gen_const.py: error: {e}", file=sys.stderr)
        return 1
    tmp = sys.argv[2] + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, sys.argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
