#!/usr/bin/env python3
"""Writes district_cases.inc: the district chooser's list items (data words
in order), the selection dialog's regions and languages per home territory
and the district its reading gives, worked out here from the chooser's rules
apart from the code under test.

    python3 ov/ui/controls/testdata/gen_district_cases.py > ov/ui/controls/testdata/district_cases.inc
"""

INTERNATIONAL = -2
TERRITORY_LANGUAGES = {2: [0, 2, 3, 4, 5, 9, 10]}  # every other territory: [0]
FIXED = {1: 1, 3: 6, 4: 8, 5: 7, 6: 7}
REGION = {0: 0, 6: 1, 5: 2, 1: 3, 3: 3, 4: 3, 2: 4, INTERNATIONAL: 5}


def languages(t):
    return TERRITORY_LANGUAGES.get(t, [0])


def can_play(home, t):
    if not 0 <= home < 7:
        return False
    if t == INTERNATIONAL:
        return home not in (5, 6)
    if not 0 <= t < 7:
        return False
    group = lambda x: 0 if x <= 4 else x
    return group(home) == group(t)


def word(kind, t, lang, number=0):
    return (number & 0xFFF) | kind << 12 | (lang & 0xFF) << 16 | (t & 0xFF) << 24


def any_item(t, lang):
    return word(0, t, lang)


DIALOG = 0x07122000


def items(c):
    """c: home, kind (0 plain map, 1 a type-19 map, 2 no map), territory,
    language, number, counts (None: not cached), primary, prefs (t, l)."""
    t, lang, n = c["territory"], c["language"], c["number"]
    known = c["kind"] != 2 and (0 <= t < 7 or t == INTERNATIONAL) and lang < 18
    if n > 4095:
        n = 0
    if not known:
        return [word(3, t, lang, n) if n else any_item(t, lang)]
    out = [any_item(t, lang)]
    count = c["counts"] if c["counts"] else 1
    count = min(count, 4095)
    out += [word(3, t, lang, i) for i in range(1, count + 1)]
    if n > count:
        out.append(word(3, t, lang, n))
    for l in languages(t):
        if l != lang and (l == 0 or l == c["primary"]):
            out.append(any_item(t, l))
    home = c["home"]
    if c["kind"] == 1 and can_play(home, INTERNATIONAL):
        return out
    other = False
    for u in (0, 2, 1, 4, 3, 6, 5, INTERNATIONAL):
        if can_play(home, u) and any(u != t or l != lang for l in languages(u)):
            other = True
            break
    if not other:
        return out
    if t == INTERNATIONAL:
        pt, pl = c["prefs"]
        if 0 <= pt <= 6 and pl <= 10 and can_play(home, pt) and pl in languages(pt):
            out.append(any_item(pt, pl))
        else:
            pl = c["primary"] if c["primary"] in languages(home) else 0
            out.append(any_item(home, pl))
    elif can_play(home, INTERNATIONAL):
        out.append(any_item(INTERNATIONAL, 0))
    out.append(DIALOG)
    return out


BASE = dict(home=0, kind=0, territory=0, language=0, number=0, counts=None, primary=0, prefs=(0, 0))
CASES = [
    ("no counts", {}),
    ("counts of another language", dict(territory=2, language=3, counts=3)),
    ("primary language offered", dict(territory=2, language=3, primary=9)),
    ("number above the count", dict(territory=2, language=0, number=7, counts=5)),
    ("number beyond 4095 counts as any", dict(number=5000)),
    ("international with stored national", dict(territory=INTERNATIONAL, prefs=(2, 4))),
    ("international with a stored language the territory lacks", dict(territory=INTERNATIONAL, prefs=(1, 4),
                                                                    primary=3, home=2)),
    ("international, stored territory past 6", dict(territory=INTERNATIONAL, prefs=(7, 0), home=4)),
    ("home 5 plays only its own territory", dict(home=5, territory=5)),
    ("home 6 sees no international district", dict(home=6, territory=0)),
    ("home that may play nowhere", dict(home=9)),
    ("type 19 map", dict(kind=1)),
    ("type 19 map for a home without international play", dict(kind=1, home=5, territory=5)),
    ("no map", dict(kind=2)),
    ("unknown territory", dict(territory=9)),
    ("unknown language", dict(language=18, number=3)),
]

print("// Written by gen_district_cases.py; do not edit.")
print("struct DistrictItemCase {")
print("  const char* name;")
print("  int32_t     home;")
print("  uint32_t    mapKind;  // 0 plain map, 1 a type-19 map, 2 no map")
print("  int32_t     territory;")
print("  uint32_t    language, number;")
print("  uint32_t    counts;  // 0: not cached")
print("  uint32_t    primary;")
print("  int32_t     prefTerritory;")
print("  uint32_t    prefLanguage;")
print("  std::vector<uint32_t> words;")
print("};")
print("const DistrictItemCase kDistrictItemCases[] = {")
for name, over in CASES:
    c = dict(BASE, **over)
    ws = ", ".join("0x%08X" % w for w in items(c))
    print('    {"%s", %d, %d, %d, %du, %du, %du, %du, %d, %du, {%s}},' % (
        name, c["home"], c["kind"], c["territory"], c["language"] & 0xFFFFFFFF, c["number"], c["counts"] or 0,
        c["primary"], c["prefs"][0], c["prefs"][1], ws))
print("};")


def regions(home):
    present = {REGION[t] for t in range(7) if can_play(home, t)}
    if can_play(home, INTERNATIONAL):
        present.add(5)
    return [r for r in (0, 4, 3, 1, 2, 5) if r in present]


def region_languages(home, region):
    if region == 5:
        return [0]
    used = set()
    for t in range(7):
        if REGION[t] == region and can_play(home, t):
            used |= {FIXED[t]} if t in FIXED else set(languages(t))
    return sorted(used)


print("struct DistrictRegionCase {\n  int32_t home;\n  std::vector<uint32_t> regions;\n"
      "  std::vector<std::vector<uint32_t>> languages;  // per region, in list order\n};")
print("const DistrictRegionCase kDistrictRegionCases[] = {")
for home in (0, 1, 2, 3, 4, 5, 6, 9):
    rs = regions(home)
    langs = ", ".join("{%s}" % ", ".join(str(l) for l in region_languages(home, r)) for r in rs)
    print("    {%d, {%s}, {%s}}," % (home, ", ".join(str(r) for r in rs), langs))
print("};")


def territory_of(region, language):
    return {0: 0, 1: 6, 2: 5, 4: 2, 5: INTERNATIONAL}.get(region, {1: 1, 6: 3, 8: 4}.get(language, 7)
                                                                 if region == 3 else 7)


def district_language(t, language):
    return language if t == 2 and language in languages(2) else 0


print("struct DistrictReadingCase {\n  uint32_t region, language;\n  int32_t territory;\n  uint32_t districtLanguage;\n};")
print("const DistrictReadingCase kDistrictReadingCases[] = {")
for region in regions(0):
    for lang in region_languages(0, region):
        t = territory_of(region, lang)
        print("    {%d, %d, %d, %d}," % (region, lang, t, district_language(t, lang)))
print("};")
