#!/usr/bin/env python3
"""Expected values for the programmer tables' test, computed independently:
dates with datetime, appearance splits and joins from the data's choices and
exceptions, and sealed decks with our own Park-Miller draw.

Usage: programmer_expect.py DATA_DIR OUT_INC
"""
import datetime
import json
import sys

EPOCH_1601 = datetime.datetime(1601, 1, 1)


def filetime(dt):
    delta = dt - EPOCH_1601
    return (delta.days * 86400 + delta.seconds) * 10000000 + delta.microseconds * 10


def time_cases():
    moments = []
    for y, m, d in [(2001, 1, 1), (2004, 2, 29), (2004, 3, 1), (2005, 12, 31), (2006, 1, 1), (2010, 6, 30), (2010, 7, 1),
                    (1999, 12, 31), (2000, 2, 29), (2100, 2, 28), (2100, 3, 1), (1601, 1, 1), (9999, 12, 31), (2026, 12, 12)]:
        for h, mi in [(0, 0), (0, 5), (11, 59), (12, 0), (12, 30), (23, 59)]:
            moments.append(datetime.datetime(y, m, d, h, mi, 7))
    out = []
    for dt in moments:
        out.append((filetime(dt) + 1234, dt.year, dt.month, dt.day, (dt.isoweekday() % 7), dt.hour, dt.minute))
    # Times Windows cannot convert.
    for ft in (1 << 63, (1 << 64) - 1):
        out.append((ft, 0, 0, 0, 0, 0, 0))
    return out


UNIT_SECONDS = [1, 60, 3600, 86400, 604800, 2629744, 31556926]


def elapsed(seconds):
    unit = 6
    while unit > 0 and seconds < UNIT_SECONDS[unit]:
        unit -= 1
    return unit, seconds // UNIT_SECONDS[unit]


def read_tsv(path):
    rows, header = [], None
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        cells = line.split("\t")
        if header is None:
            header = cells
        else:
            rows.append(dict(zip(header, cells)))
    return rows


def appearance(data):
    counts = {}
    for r in read_tsv(f"{data}/appearance.tsv"):
        sexes = [0, 1] if r["sex"] == "both" else [int(r["sex"])]
        for s in sexes:
            for p in range(1, 11):
                counts[(r["aspect"], int(r["chapter"]), s, p)] = int(r[f"p{p}"])
    exc = json.load(open(f"{data}/appearance.json"))

    def offered(aspect, p, s, ch):
        n = counts[(aspect, ch, s, p)]
        e = exc[aspect]
        key = f"{p}/{s}" if aspect == "hairStyle" else str(p)
        if ch in (1, 2) and str(ch) in e.get("offered", {}).get(key, {}):
            return e["offered"][key][str(ch)]
        lacks = e.get("lacks", {}).get(key, {}).get(str(ch), [])
        return [i for i in range(n) if i not in lacks]

    def fixed_join(aspect, p, s, ch, i):
        key = f"{p}/{s}" if aspect == "hairStyle" else str(p)
        return int(exc[aspect]["join"].get(key, {}).get(str(ch), {}).get(str(i), 0))

    cases = []
    for ai, aspect in enumerate(("hairColor", "hairStyle", "skinColor")):
        for p in range(1, 11):
            for s in ((0, 1) if aspect == "hairStyle" else (0,)):
                combined = [(ch, i) for ch in range(3) for i in offered(aspect, p, s, ch)]
                for idx in range(0, 40):
                    # split
                    if aspect != "hairStyle" and p in (7, 8, 9, 10):
                        sp = (idx, 1 if p in (7, 8) else 2)
                    else:
                        j = 0 if idx >= 32 else idx
                        sp = (combined[j][1], combined[j][0]) if j < len(combined) else (j, 0)
                    joins = []
                    for ch in range(3):
                        if ch == 0:
                            joins.append(idx)
                        elif (ch, idx) in combined:
                            joins.append(combined.index((ch, idx)))
                        elif idx >= 32:
                            joins.append(0)
                        else:
                            joins.append(fixed_join(aspect, p, s, ch, idx))
                    cases.append((ai, p, s, idx, sp[0], sp[1], joins, len(combined)))
    return cases


def park_miller(seed):
    """The base runtime's sequence: Park-Miller (48,271 modulo 2^31 - 1) by
    Schrage's decomposition, whose correction of a negative step adds 2^31."""
    state = seed or 123459876
    while True:
        t = 48271 * (state % 44488) - 3399 * (state // 44488)
        state = t % (1 << 32)
        if t < 0:
            state = (state + (1 << 31)) % (1 << 32)
        if state == 0:
            state = 123459876
        yield state


def decks(data):
    profs = json.load(open(f"{data}/sealeddeck.json"))["professions"]

    def draw(seed, pools, main, k):
        gen = park_miller(seed)
        deck, work = [], []
        for q in pools:
            i = next(gen) % len(q)
            deck.append(q[i])
            k -= 1
            work += q[:i] + q[i + 1:]
        work += main
        while k > 0 and work:
            i = next(gen) % len(work)
            deck.append(work.pop(i))
            k -= 1
        return deck

    def seeds(deck_seed):
        gen = park_miller(deck_seed)
        return [next(gen) for _ in range(20)]

    def generate(deck_seed, size, profession, no_elites):
        if not deck_seed or profession > 11:
            return []
        r = seeds(deck_seed)
        order = [7, 5, 4, 6, 3, 1, 2, 10, 8, 9] if profession == 11 else ([profession] if profession else [])
        out = []
        for p in order:
            d = profs[str(p)]
            regular = d["regularCount"] if size == 20 else size - size // 4
            elite = d["eliteCount"] if size == 20 else size // 4
            fixed = [s for s in d["fixed"] if s != 3433]
            out += fixed
            out += draw(r[d["regularSeed"]], d["extra"], d["regular"], max(0, regular - len(fixed)))
            if not no_elites:
                out += draw(r[d["eliteSeed"]], [], d["elite"], elite)
        if profession in (0, 11):
            out += [0, 2]
        return out

    gen_cases = []
    for seed in (0, 1, 7, 123456, 2147483647, 0xFFFFFFFF):
        for p in range(13):
            sizes = range(26) if p != 11 else (0, 1, 5, 20, 25)
            for size in sizes:
                for ne in (False, True):
                    if ne and size not in (0, 20, 25):
                        continue
                    gen_cases.append((seed, size, p, ne, generate(seed, size, p, ne)))
    member_cases = []
    for seed in (1, 7, 123456, 2147483647, 0xFFFFFFFF):
        r = seeds(seed)
        for p in range(1, 11):
            d = profs[str(p)]
            k = max(0, d["regularCount"] - len(d["fixed"]))
            regular = set(draw(r[d["regularSeed"]], d["extra"], d["regular"], k)) | set(d["fixed"])
            elite = set(draw(r[d["eliteSeed"]], [], d["elite"], d["eliteCount"])) | set(d["fixed"])
            member_cases.append((seed, p, sorted(regular), sorted(elite)))
    all_skills = sorted({s for d in profs.values() for key in ("fixed", "regular", "elite") for s in d[key]} |
                        {s for d in profs.values() for q in d["extra"] for s in q})
    return gen_cases, member_cases, all_skills


# Characters of keys on a US layout (the host stand-in's and Windows' answers).
US_CHARS = {3: "'", 4: "\\", 6: ",", 7: "-", 8: "=", 9: "\x1b", 10: "[", 12: ".", 13: "]", 14: ";", 15: "/", 17: "`",
            18: "\b", 20: "\r", 21: " ", 22: "\t"}


def key_cases(data):
    names = {int(r["code"]): int(r["text"]) for r in read_tsv(f"{data}/keyname.tsv")}
    cases = []
    for code in range(298):
        if 117 <= code < 128:
            cases.append((code, 0, 0, 0, 0))  # no key
            continue
        if code < 117:
            ch = US_CHARS.get(code) or (chr(code) if 48 <= code <= 57 or 65 <= code <= 90 else None)
            if ch and ord(ch) > 32 and ord(ch) != 127:
                cases.append((code, 98199, ord(ch), 0, 0))
                continue
            p = code - 31 if 32 <= code <= 43 else code - 95 if 95 <= code <= 104 else code - 106 if 107 <= code <= 111 else 0
            cases.append((code, names[code], 0, p, 0))
            continue
        p1 = p2 = 0
        for a, b, base in ((129, 132, 128), (150, 157, 149), (198, 201, 189), (164, 171, 163), (180, 181, 179)):
            if a <= code <= b:
                p1 = code - base
        for f, a in enumerate((229, 237, 245, 262, 270, 278, 286)):
            if a <= code < a + 8:
                p1, p2 = code - a + 1, f + 1
        cases.append((code, names[code], 0, p1, p2))
    return cases


def main():
    data, out_path = sys.argv[1], sys.argv[2]
    L = ["// Written by programmer_expect.py: do not edit.", ""]
    L.append("struct DateCase { uint64_t time; uint32_t year, month, day, dayOfWeek, hour, minute; };")
    L.append("static const DateCase kDateCases[] = {")
    for c in time_cases():
        L.append("  {0x%Xull, %d, %d, %d, %d, %d, %d}," % c)
    L.append("};")
    L.append("struct SpanCase { uint32_t seconds, unit, count; };")
    L.append("static const SpanCase kSpanCases[] = {")
    for s in (0, 1, 59, 60, 3599, 3600, 86399, 86400, 604799, 604800, 2629743, 2629744, 31556925, 31556926, 0xFFFFFFFF):
        L.append("  {%du, %d, %d}," % ((s,) + elapsed(s)))
    L.append("};")
    L.append("struct AppearanceCase { unsigned list, profession, sex, index, splitIndex, splitChapter, join[3], count; };")
    L.append("static const AppearanceCase kAppearanceCases[] = {")
    for c in appearance(data):
        L.append("  {%d, %d, %d, %d, %d, %d, {%s}, %d}," % (c[:6] + (", ".join(map(str, c[6])), c[7])))
    L.append("};")
    gen_cases, member_cases, all_skills = decks(data)
    L.append("struct DeckCase { uint32_t seed, size, profession; bool noElites; unsigned count; const uint16_t* skills; };")
    for i, (_, _, _, _, skills) in enumerate(gen_cases):
        L.append("static const uint16_t kDeck%d[] = {%s};" % (i, ", ".join(map(str, skills + [0xFFFF]))))
    L.append("static const DeckCase kDeckCases[] = {")
    for i, (seed, size, p, ne, skills) in enumerate(gen_cases):
        L.append("  {0x%Xu, %d, %d, %s, %d, kDeck%d}," % (seed, size, p, "true" if ne else "false", len(skills), i))
    L.append("};")
    L.append("struct MemberCase { uint32_t seed, profession; std::vector<uint16_t> regular, elite; };")
    L.append("static const MemberCase kMemberCases[] = {")
    for seed, p, reg, el in member_cases:
        L.append("  {0x%Xu, %d, {%s}, {%s}}," % (seed, p, ", ".join(map(str, reg)), ", ".join(map(str, el))))
    L.append("};")
    L.append("static const uint16_t kSealedPoolSkills[] = {%s};" % ", ".join(map(str, all_skills)))
    L.append("struct KeyCase { uint32_t code, text; wchar_t literal; uint32_t param1, param2; };")
    L.append("static const KeyCase kKeyCases[] = {")
    for c in key_cases(data):
        L.append("  {%d, %d, %d, %d, %d}," % c)
    L.append("};")
    costumes = json.load(open(f"{data}/costume.json"))
    L.append("static const uint32_t kCostumeBodyAuras[] = {%s};" % ", ".join(str(s["aura"]) for s in costumes["body"]))
    L.append("static const uint32_t kCostumeHatAuras[] = {%s};" % ", ".join(str(s["aura"]) for s in costumes["hat"]))
    with open(out_path, "w") as f:
        f.write("\n".join(L) + "\n")


if __name__ == "__main__":
    main()
