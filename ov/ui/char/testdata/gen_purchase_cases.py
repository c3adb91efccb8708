#!/usr/bin/env python3
"""Writes purchase_cases.inc: the purchase panel's offer for accounts of
many masks and feature counts, each offer's art, border and texts, and the
themed variants' art, measure and texts, worked out here from the panel's
rules apart from the code under test.

    python3 ov/ui/char/testdata/gen_purchase_cases.py > ov/ui/char/testdata/purchase_cases.inc
"""

BIT33 = 1 << 33
ANY3 = (0x1, 0x2, 0x4)


def rows():
    r = [dict(product=31, lacks_access=0x1, lacks_extra=0x3F80), dict(product=14, lacks_access=0x4),
         dict(product=7, lacks_access=0x2)]
    r += [dict(product=17, has_access=a, lacks_extra=0x20000) for a in ANY3]
    for product, excl in ((87, [(91, 2)]), (61, [(90, 2)]), (58, [(91, 2)]), (62, [(93, 1)]), (19, [(1, 5)])):
        r += [dict(product=product, has_access=a, excl=excl) for a in ANY3]
    r += [dict(product=56, has_access=a, lacks_extra=BIT33) for a in ANY3]
    r += [dict(product=49, has_access=a, excl=[(28, 1), (15, 1), (17, 1), (18, 1)]) for a in ANY3]
    for product, access, excl in ((50, 0x1, [(29, 1), (15, 1)]), (51, 0x2, [(30, 1), (17, 1)]),
                                  (52, 0x4, [(31, 1), (18, 1)])):
        r += [dict(product=product, has_access=access, excl=excl), dict(product=product, feature=27, excl=excl)]
    r += [dict(product=53, has_extra=0x20000, excl=[(32, 1)]), dict(product=53, feature=27, excl=[(32, 1)])]
    assert len(r) == 35
    return r


def offer(access, extra, features):
    f = lambda i: features.get(i, 0)
    for row in rows():
        if row.get("has_access") and not access & row["has_access"]:
            continue
        if row.get("has_extra") and not extra & row["has_extra"]:
            continue
        if row.get("lacks_access") and not ~access & row["lacks_access"]:
            continue
        if row.get("lacks_extra") and not ~extra & row["lacks_extra"]:
            continue
        if row.get("feature") and not f(row["feature"]):
            continue
        if any(f(i) >= m for i, m in row.get("excl", [])):
            continue
        return row["product"]
    return 100


ART48 = {7: 344374, 14: 344376, 17: 344378, 19: 344382, 31: 344372, 49: 344380, 50: 344380, 51: 344380,
         52: 344380, 53: 344380, 56: 344370, 58: 350614, 61: 350610, 62: 350612, 64: 353692, 65: 353692,
         66: 353692}
ART6 = {68: 354845, 69: 354845, 71: 357496, 72: 357496, 74: 361131, 75: 361131, 83: 365006, 87: 369091,
        90: 371690, 91: 371690}


def art(o):
    if o in ART48:
        return ART48[o], 48
    if o in ART6:
        return ART6[o], 6
    return 344384, 20


TEXTS = {7: (81805, 0), 14: (81805, 0), 17: (82399, 0), 19: (82394, 82397), 31: (82398, 0), 56: (82392, 82395),
         58: (87710, 82396), 61: (87712, 82396), 62: (87711, 82396), 68: (89043, 0), 69: (89043, 0),
         71: (90032, 0), 72: (90032, 0), 87: (82397, 94065), 90: (96311, 0), 91: (96311, 0), 93: (97696, 0),
         94: (97696, 0)}
for o in range(49, 54):
    TEXTS[o] = (82393, 82396)
for o in range(64, 67):
    TEXTS[o] = (88927, 88925)


def texts(o):
    return TEXTS.get(o, (33141, 0))


FULL = {91: 2, 90: 2, 93: 1, 1: 5}
ACCOUNTS = [
    ("nothing", 0, 0, {}),
    ("one campaign", 0x1, 0, {}),
    ("two campaigns", 0x5, 0, {}),
    ("three campaigns", 0x7, 0, {}),
    ("expansion", 0x7, 0x20000, {}),
    ("one of 91", 0x7, 0x20000, {91: 1}),
    ("two of 91", 0x7, 0x20000, {91: 2}),
    ("90 and 91", 0x7, 0x20000, {91: 2, 90: 2}),
    ("93 too", 0x7, 0x20000, {91: 2, 90: 2, 93: 1}),
    ("four of feature 1", 0x7, 0x20000, {91: 2, 90: 2, 93: 1, 1: 4}),
    ("five of feature 1", 0x7, 0x20000, FULL),
    ("bit 33", 0x7, 0x20000 | BIT33, FULL),
    ("feature 28", 0x7, 0x20000 | BIT33, {**FULL, 28: 1}),
    ("feature 29", 0x7, 0x20000 | BIT33, {**FULL, 28: 1, 29: 1}),
    ("feature 30", 0x7, 0x20000 | BIT33, {**FULL, 28: 1, 29: 1, 30: 1}),
    ("feature 31", 0x7, 0x20000 | BIT33, {**FULL, 28: 1, 29: 1, 30: 1, 31: 1}),
    ("everything", 0x7, 0x20000 | BIT33, {**FULL, 28: 1, 29: 1, 30: 1, 31: 1, 32: 1}),
    ("feature 27 without campaign 1", 0x6, 0x3F80 | 0x20000 | BIT33, {**FULL, 28: 1, 27: 1}),
    ("feature 15 excludes both", 0x6, 0x3F80 | 0x20000 | BIT33, {**FULL, 28: 1, 27: 1, 15: 1}),
    ("extra bits only", 0, 0x3F80, {}),
]

print("// Written by gen_purchase_cases.py; do not edit.")
print("struct PurchaseAccountCase {\n  const char* name;\n  uint64_t access, extra;\n"
      "  std::vector<std::pair<uint16_t, uint32_t>> features;\n  uint32_t offer, art, border, headline, line;\n};")
print("const PurchaseAccountCase kPurchaseAccountCases[] = {")
seen = set()
for name, access, extra, features in ACCOUNTS:
    o = offer(access, extra, features)
    seen.add(o)
    a, b = art(o)
    h, l = texts(o)
    fs = ", ".join("{%d, %d}" % kv for kv in sorted(features.items()))
    print('    {"%s", 0x%Xull, 0x%Xull, {%s}, %d, %d, %d, %d, %d},' % (name, access, extra, fs, o, a, b, h, l))
print("};")
# Rows 12-14 (58) share row 6-8's exclusion and never come first.
assert seen >= {31, 14, 7, 17, 87, 61, 62, 19, 56, 49, 50, 51, 52, 53, 100}, seen

# Themed variants: flag word, extra mask -> art, art dims, source x, measured size, headline, line
# (0: unchanged), and the offer they leave stored (0: the account's).
VARIANTS = [(0x04, 347724, 512, 249, 263, 392, 78771, 78769, 0)]
for flag, a, h in ((0x20, 357496, 90032), (0x08, 350610, 88095), (0x40, 361131, 92292), (0x40000, 373559, 97696),
                   (0x100, 353692, 92305), (0x80, 368342, 92301), (0x80000, 375814, 97847), (0x200, 365006, 93070),
                   (0x20000, 371690, 96311)):
    VARIANTS.append((flag, a, 256, 6, 244, 256, h, 1, 0))
for flag, o, h in ((0x800, 87, 94065), (0x1000, 68, 1), (0x2000, 61, 88093)):
    a, b = art(o)
    VARIANTS.append((flag, a, 256, b, 256 - 2 * b, 256, h, 88094, o))
for flag, a in ((0x4000, 369579), (0x8000, 369577), (0x10000, 369573)):
    b = 20  # the account of these cases has no offer: none
    VARIANTS.append((flag, a, 256, 6, 256 - 2 * b, 256, 94707, 94706, 0))
# Two flags: the first tested wins.
VARIANTS.append((0x20 | 0x08, 357496, 256, 6, 244, 256, 90032, 1, 0))
VARIANTS.append((0x800 | 0x04, 347724, 512, 249, 263, 392, 78771, 78769, 0))

print("struct PurchaseVariantCase {\n  uint32_t flags, art, artDims, sourceX, width, height, headline, line, offer;\n};")
print("const PurchaseVariantCase kPurchaseVariantCases[] = {")
for v in VARIANTS:
    print("    {0x%X, %d, %d, %d, %d, %d, %d, %d, %d}," % v)
print("};")
