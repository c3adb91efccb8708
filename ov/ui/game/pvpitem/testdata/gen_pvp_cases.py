#!/usr/bin/env python3
"""Expected rows of the PvP equipment window's lists, from the built PvP
tables (ov/const/data/pvpitem.tsv, pvpunlock.tsv) and the lists' rules
written here on their own: for every page, slot, profession and base type
the rows each list holds in index order, the rows listed disabled (a
chapter the account has not opened for PvP, an upgrade not unlocked) and
the upgrade lists' order for scripted unlock bits.

Usage: gen_pvp_cases.py <ov/const/data> <out.inc>
"""
import os
import sys

ITEMS, UNLOCKS = 340, 390
# Item type -> equipment slot (9: none), types 0 to 45.
TYPE_SLOT = [2, 0, 0, 9, 5, 0, 0, 2, 9, 9, 9, 9, 1, 6, 9, 0, 4, 9, 9, 3, 9, 9, 0, 9, 1, 2, 0, 0, 0, 9, 9, 9, 0, 9, 9,
             0, 0, 9, 9, 9, 9, 9, 0, 9, 7, 8]
PAGES = [(0, {5, 15, 26, 32, 35}), (0, {2, 22, 27, 28, 36}), (1, {12, 24, 39}), (4, {16}), (2, {7}), (6, {13}),
         (3, {19}), (5, {4})]
MASKS = [0x10000, 0x100000, 0x4000000]
FIT = [({2, 5, 15, 27, 32, 35, 36}, {37, 38, 40}), ({22, 26}, {37, 40, 41}), ({12, 24, 39}, {39, 40}),
       ({4, 7, 13, 16, 19}, {0})]
BASE_TYPES = [2, 5, 15, 22, 26, 12, 24, 39, 4, 7, 13, 16, 19, 46, 30, 0]
# The account: chapters 1 and 3 open for PvP (bit 0 always); every third
# unlock from 1 owned, and none beyond the array's 10 words.
CHAPTER_MASK = 0b1011
UNLOCK_WORDS = 10
OWNED = {i for i in range(1, UNLOCK_WORDS * 32) if i % 3 == 1}


def read(path, columns, count):
    rows = []
    with open(path, encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]
    header = lines[0].split("\t")
    assert header == columns, (path, header)
    for line in lines[1:]:
        cells = line.split("\t")
        cells += [""] * (len(columns) - len(cells))
        rows.append({c: cells[i] for i, c in enumerate(columns)})
    assert len(rows) == count, (path, len(rows))
    for i, r in enumerate(rows):
        assert int(r["index"]) == i
    return rows


def num(r, c):
    return int(r[c], 0)


def chapter_open(chapter):
    return chapter == 0 or bool(CHAPTER_MASK >> chapter & 1)


def fits(u, b):
    if u == b or b == 46:
        return True
    for bases, also in FIT:
        if b in bases:
            return u in also
    return False


def main():
    data, out = sys.argv[1], sys.argv[2]
    items = read(os.path.join(data, "pvpitem.tsv"), ["index", "item", "name", "itemType", "subKind", "profession",
                                                     "kind", "packed", "small", "requirements"], ITEMS)
    unlocks = read(os.path.join(data, "pvpunlock.tsv"), ["index", "item", "name", "itemType", "kind", "packed",
                                                         "flags", "profession", "unlockId", "small", "extra"], UNLOCKS)
    cases = []

    def add(kind, mask, page, slot, prof, base, controlled, rows, disabled, order):
        cases.append("{%d, 0x%X, %d, %d, %d, %d, %s, {%s}, {%s}, {%s}}" % (
            kind, mask, page, slot, prof, base, "true" if controlled else "false", ", ".join(map(str, rows)),
            ", ".join(map(str, disabled)), ", ".join(map(str, order))))

    for page, (page_slot, types) in enumerate(PAGES):
        for slot in sorted({page_slot, 0, 4}):
            for prof in range(0, 12):
                for controlled in (True, False):
                    rows = []
                    if prof < 11 and (page < 3 or controlled):
                        for i in range(1, ITEMS):
                            r = items[i]
                            t = num(r, "itemType")
                            if not num(r, "item") or not num(r, "packed"):
                                continue
                            if num(r, "profession") not in (11, prof):
                                continue
                            if (TYPE_SLOT[t] if t < 46 else 9) != slot or t not in types:
                                continue
                            rows.append(i)
                    disabled = [i for i in rows if not chapter_open(num(items[i], "kind"))]
                    add(0, 0xFFFFFFFF, page, slot, prof, 46, controlled, rows, disabled, rows)
    for mask in MASKS:
        for base in BASE_TYPES:
            for prof in range(0, 12):
                rows = []
                if prof < 11:
                    for i in range(1, UNLOCKS):
                        r = unlocks[i]
                        if not num(r, "item") or num(r, "flags") & 1 or not num(r, "packed") & mask:
                            continue
                        if num(r, "profession") not in (11, prof):
                            continue
                        if fits(num(r, "itemType"), base):
                            rows.append(i)
                disabled = [i for i in rows if i not in OWNED or not chapter_open(num(unlocks[i], "kind"))]
                order = sorted(rows, key=lambda i: (i not in OWNED, num(unlocks[i], "unlockId")))
                add(1, mask, 0, 0, prof, base, True, rows, disabled, order)
    words = [0] * UNLOCK_WORDS
    for i in OWNED:
        words[i // 32] |= 1 << (i % 32)
    with open(out, "w", encoding="utf-8") as f:
        f.write("// Written by gen_pvp_cases.py.\n")
        f.write("const uint32_t kCaseChapterMask = 0x%X;\n" % CHAPTER_MASK)
        f.write("const uint32_t kCaseUnlockWords[%d] = {%s};\n" % (UNLOCK_WORDS, ", ".join("0x%X" % w for w in words)))
        f.write("const PvpListCase kListCases[] = {\n  " + ",\n  ".join(cases) + "\n};\n")


if __name__ == "__main__":
    main()
