#!/usr/bin/env python3
"""Writes account_cases.inc: the expected tables of the login screen's rules,
computed here independently of the client's code.

- calendar: at each seasonal row's start and end (and one second either
  side) in several years, the set of active rows (start < now < end, UTC,
  Python datetime);
- rotations: around week boundaries (Mondays 15:00 UTC from 2001-06-04), the
  9-week and 6-week values;
- tokens: token texts, whether they parse and their flags;
- mask filter: exact/partial flags against territory and language;
- suffix territories and full names.

Run: python3 gen_account.py  (writes beside itself)
"""
import datetime as dt
import os

HERE = os.path.dirname(os.path.abspath(__file__))
EPOCH = dt.datetime(2001, 1, 1, tzinfo=dt.timezone.utc)

# (start month, day, hour, minute), (end ...), end in the next year
CALENDAR = [
    ((1, 24, 20, 0), (2, 7, 20, 0), False), ((6, 20, 19, 0), (7, 4, 19, 0), False),
    ((10, 11, 19, 0), (11, 2, 20, 0), False), ((12, 12, 20, 0), (1, 2, 20, 0), True),
    ((1, 1, 0, 0), (1, 2, 20, 0), False), ((3, 7, 19, 0), (3, 21, 19, 0), False),
    ((4, 1, 7, 0), (4, 2, 7, 0), False), ((4, 3, 19, 0), (4, 17, 19, 0), False),
    ((4, 15, 19, 0), (5, 6, 19, 0), False), ((7, 17, 19, 0), (7, 31, 19, 0), False),
    ((8, 18, 19, 0), (9, 1, 19, 0), False), ((9, 6, 19, 0), (9, 20, 19, 0), False),
    ((10, 1, 7, 0), (11, 1, 8, 0), False), ((11, 14, 20, 0), (11, 28, 20, 0), False),
]
CALENDAR_HEADERS = [99835, 99845, 99855, 99859, 99859, 99837, 99839, 99841, 99843, 99847, 99849, 99851, 99853,
                    99857]
HEADER9 = {24: 100075, 12: 100069, 25: 100073, 23: 100081, 128: 100085, 129: 100079, 130: 100071, 131: 100077,
           132: 100083}
HEADER6 = {28: 100057, 9: 100065, 14: 100063, 92: 100067, 6: 100059, 30: 100061}
CYCLE9 = [12, 130, 25, 24, 131, 129, 23, 132, 128]
CYCLE6 = [28, 9, 14, 92, 6, 30]
ROTATION_START = dt.datetime(2001, 6, 4, 15, 0, tzinfo=dt.timezone.utc)

TOKENS = {"LangEnglish": 0x1, "LangKorean": 0x2, "LangFrench": 0x4, "LangGerman": 0x8, "LangItalian": 0x10,
          "LangSpanish": 0x20, "LangCHT": 0x40, "LangCHS": 0x80, "LangJPN": 0x100, "LangPolish": 0x200,
          "LangRussian": 0x400, "LocAmerica": 0x10000, "LocKorea": 0x20000, "LocEurope": 0x40000,
          "LocCHT": 0x80000, "LocJPN": 0x100000, "LocCHS": 0x200000, "LocCHN": 0x400000}


def secs(t):
    return int((t - EPOCH).total_seconds())


def at(year, md):
    m, d, h, mi = md
    return dt.datetime(year, m, d, h, mi, tzinfo=dt.timezone.utc)


def active_rows(s):
    now = EPOCH + dt.timedelta(seconds=s)
    y = now.year
    mask = 0
    for i, (start, end, nxt) in enumerate(CALENDAR):
        if at(y, start) < now < at(y + (1 if nxt else 0), end):
            mask |= 1 << i
    return mask


def rotation(s):
    now = EPOCH + dt.timedelta(seconds=s)
    week = max(0, (now - ROTATION_START) // dt.timedelta(weeks=1)) if now >= ROTATION_START else 0
    return CYCLE9[week % 9], CYCLE6[week % 6]


def parse(text):
    flags = 0
    for token in text.split():
        token = token.strip('"')
        hits = [v for k, v in TOKENS.items() if token.lower().startswith(k.lower())]
        if not hits:
            return False, 0
        flags |= hits[0]
    return True, flags


def mask(territory, language):
    t = territory if 0 <= territory <= 6 else 0
    return (0x10000 << t) | (1 << language)


def shown(exact, partial, territory, language):
    m = mask(territory, language)
    return (exact & m) == exact and (partial == 0 or (partial & m) != 0)


SUFFIX_WORDS = {1: "@korea.orvanta.example", 3: "@taiwan.orvanta.example", 4: "@japan.orvanta.example",
                5: "@partner-kr.orvanta.example", 6: "@partner-cn.orvanta.example"}


def suffix_territory(login, language, server):
    if login == 2:
        return 6
    if login == 1:
        return 5
    if language in (1, 6, 8):
        return {1: 1, 6: 3, 8: 4}[language]
    if server in (1, 3, 4):
        return server
    return 7


def full_name(typed, t, size):
    name = typed[:size - 1]
    if "@" not in name and t in SUFFIX_WORDS:
        name = (name + SUFFIX_WORDS[t])[:size - 1]
    return name


def tokens(flags):
    return " ".join(k for k, v in TOKENS.items() if flags & v)


def wstr(s):
    return 'L"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    out = ["// Written by gen_account.py; do not edit.", ""]
    out.append("// {seconds since 2001-01-01 UTC, active calendar rows (bit per row), header ids of the")
    out.append("// compiled-in items in order: calendar rows, then the two rotations}")
    out.append("const CalendarCase kCalendarCases[] = {")
    times = set()
    for year in (2001, 2024, 2026, 2027, 2028):
        for start, end, nxt in CALENDAR:
            for t in (at(year, start), at(year + (1 if nxt else 0), end)):
                for d in (-1, 0, 1):
                    s = secs(t) + d
                    if 0 <= s < 2 ** 32:
                        times.add(s)
    times.add(secs(dt.datetime(2026, 1, 1, 12, 0, tzinfo=dt.timezone.utc)))
    times.add(secs(dt.datetime(2028, 12, 31, 23, 59, 59, tzinfo=dt.timezone.utc)))
    times.add(secs(dt.datetime(2029, 1, 1, 0, 0, 0, tzinfo=dt.timezone.utc)))
    for s in sorted(times):
        rows = active_rows(s)
        v9, v6 = rotation(s)
        ids = [CALENDAR_HEADERS[i] for i in range(14) if rows >> i & 1] + [HEADER9[v9], HEADER6[v6]]
        out.append("    {%du, 0x%04Xu, %d, {%s}}," % (s, rows, len(ids), ", ".join(map(str, ids))))
    out.append("};")
    out.append("")
    out.append("// {seconds, 9-week value, 6-week value}")
    out.append("const RotationCase kRotationCases[] = {")
    rtimes = [0, secs(ROTATION_START) - 1, secs(ROTATION_START)]
    for k in (0, 1, 2, 5, 8, 9, 17, 18, 53, 1300):
        b = secs(ROTATION_START + dt.timedelta(weeks=k))
        rtimes += [b - 60, b, b + 59, b + 60 * 10079]
    for s in rtimes:
        v9, v6 = rotation(s)
        out.append("    {%du, %d, %d}," % (s, v9, v6))
    out.append("};")
    out.append("")
    out.append("// {token text, parses, flags}")
    out.append("const TokenCase kTokenCases[] = {")
    for text in ["", "   \t ", "LangEnglish", "langgerman LOCEUROPE", "LocEurope\tLangGerman",
                 "LangFrench LangGerman", "\"LocKorea\"", "LangCHTx", "LocCHN LocCHS LocCHT LocJPN",
                 "LangPolish LangRussian LangItalian LangSpanish LangKorean LangJPN LangCHS",
                 "LocAmerica", "Lang", "LangEnglish Bogus", "Loc", "LangKoreanish"]:
        ok, flags = parse(text)
        out.append("    {%s, %s, 0x%Xu}," % (wstr(text), "true" if ok else "false", flags))
    out.append("};")
    out.append("")
    out.append("// {exact tokens, partial tokens, territory, language, shown}")
    out.append("const FilterCase kFilterCases[] = {")
    ge = TOKENS["LocEurope"] | TOKENS["LangGerman"]
    fg = TOKENS["LangFrench"] | TOKENS["LangGerman"]
    for exact, partial in ((ge, 0), (0, fg), (0, 0), (TOKENS["LocAmerica"], TOKENS["LangEnglish"])):
        for territory in (-1, 0, 2, 4, 6, 7, 16, 40):
            for language in (0, 2, 3, 10):
                out.append("    {%s, %s, %d, %d, %s}," % (wstr(tokens(exact)), wstr(tokens(partial)), territory, language,
                                                           "true" if shown(exact, partial, territory, language)
                                                           else "false"))
    out.append("};")
    out.append("")
    out.append("// {login territory, language, server territory, suffix territory}")
    out.append("const SuffixCase kSuffixCases[] = {")
    for login in (0, 1, 2, 3):
        for language in (0, 1, 3, 6, 7, 8):
            for server in (-1, 0, 1, 2, 3, 4, 5):
                out.append("    {%d, %d, %d, %d}," % (login, language, server,
                                                       suffix_territory(login, language, server)))
    out.append("};")
    out.append("")
    out.append("// {typed, suffix territory, buffer size, full name}")
    out.append("const FullNameCase kFullNameCases[] = {")
    for typed, t, size in [("player", 1, 64), ("player@mail.example", 1, 64), ("player", 2, 64),
                           ("player", 7, 64), ("player", 6, 64), ("", 3, 64), ("player", 4, 10),
                           ("p" * 70, 5, 64), ("abc", 5, 4), ("ab@", 3, 64), ("dom\\user", 4, 64)]:
        out.append("    {%s, %d, %d, %s}," % (wstr(typed), t, size, wstr(full_name(typed, t, size))))
    out.append("};")
    with open(os.path.join(HERE, "account_cases.inc"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
