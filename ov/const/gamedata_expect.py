#!/usr/bin/env python3
"""Expected values for the game data test, computed independently of the C++:
scaled skill parameters with exact fractions (Python rounds ties to even) and
skill-bar conflicts by the four tests, over random bars of the data's skills.

Usage: gamedata_expect.py DATA_DIR OUT_INC
"""
import fractions
import os
import random
import sys

SKILLS = 3433
MAX_VALUE = 0x1FFFFF


def scale(rank, low, high):
    value = low + round(fractions.Fraction((high - low) * rank, 15))
    return min(max(value, 0), MAX_VALUE)


def scale_cases(rnd):
    cases = [(12, 82, 172), (0, 5, 20), (15, 5, 20), (20, 5, 20), (15, 40, 0), (30, 40, 0), (31, 40, 0),
             (1, 0, 7), (1, 0, 8), (1, 0, 22), (1, 0, 23), (1, 23, 0), (2, 23, 0), (7, 1, 0), (8, 1, 0),
             (0xFFFFFFFF, 0, 0xFFFFFFFF), (0xFFFFFFFF, 0xFFFFFFFF, 0), (0xFFFFFFFF, 0, 1), (0xFFFFFFFF, 1, 0),
             (0x80000000, 0xFFFFFFFF, 0xFFFFFFFE), (15, 0x1FFFFF, 0x200000), (0, 0xFFFFFFFF, 0xFFFFFFFF),
             (1, 0x1FFFFE, 0x1FFFFF), (16, 0x1FFFF0, 0x1FFFFF), (100000, 10, 11), (100000, 11, 10),
             (70000, 5, 4), (70000, 3000000, 0)]
    for _ in range(300):
        rank = rnd.choice([rnd.randint(0, 21), rnd.randint(0, 255), rnd.getrandbits(32)])
        low = rnd.choice([rnd.randint(0, 300), rnd.getrandbits(32), rnd.randint(0, MAX_VALUE)])
        high = rnd.choice([rnd.randint(0, 300), rnd.getrandbits(32), low, rnd.randint(0, MAX_VALUE)])
        cases.append((rank, low, high))
    return [(r, lo, hi, scale(r, lo, hi)) for r, lo, hi in cases]


def read_skills(folder):
    skills = []
    with open(os.path.join(folder, "skill.tsv"), encoding="utf-8") as f:
        header = None
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cells = line.rstrip("\n").split("\t")
            if header is None:
                header = cells
                continue
            row = dict(zip(header, cells))
            skills.append((int(row["flags"], 0), int(row["title"])))
    return skills


def conflicts(skills, skill, target, bar):
    """The slots whose skills conflict with putting skill into the target slot."""
    if skill >= SKILLS:
        return 0
    flags, title = skills[skill]
    mask, limited = 0, 0
    for slot in range(7, -1, -1):
        entry = bar[slot] if bar[slot] < SKILLS else 0
        bflags, btitle = skills[entry]
        if entry == skill and not flags & 0x10:
            mask |= 1 << slot  # a second copy
            continue
        elite = slot != target and flags & 0x4 and bflags & 0x4
        if elite:
            mask |= 1 << slot
        if slot != target and flags & 0x80000 and bflags & 0x80000 and not elite:
            limited += 1
            if limited >= 3:
                mask |= 1 << slot
        if {title, btitle} == {5, 6}:
            mask |= 1 << slot
    return mask


def bar_cases(rnd, skills):
    special = [i for i, (f, t) in enumerate(skills) if f & (0x4 | 0x10 | 0x80000) or t in (5, 6)]
    cases = []
    for _ in range(400):
        pick = lambda: rnd.choice(special + special + [0, 0, SKILLS, SKILLS + 1, 0xFFFFFFFF, rnd.randrange(SKILLS)])
        bar = [pick() for _ in range(8)]
        skill = rnd.choice(special + bar + [SKILLS, rnd.randrange(SKILLS), 0xFFFFFFFF])
        target = rnd.randint(0, 7)
        cases.append((skill, target, bar, conflicts(skills, skill, target, bar)))
    return cases


def dye_cases(folder):
    """Dyes 3 and 0x23 on every material of the real rows, by the item colour
    test's own independent model."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "tool"))
    import itemcolor_expect
    entries = {}
    with open(os.path.join(folder, "itemcolormaterial.tsv"), encoding="utf-8") as f:
        rows = [l.rstrip("\n").split("\t") for l in f if l.strip() and not l.startswith("#")]
    for cells in rows[1:]:
        m, c, *e = map(int, cells)
        entries[(c, m)] = tuple(e)
    itemcolor_expect.material_entry = lambda color, material: entries[(color, material)]
    return [(packed, m, itemcolor_expect.unpack(packed, m)) for packed in (3, 0x23) for m in range(50)]


def main():
    folder, out_path = sys.argv[1], sys.argv[2]
    rnd = random.Random(4545)
    skills = read_skills(folder)
    lines = ["// Written by gamedata_expect.py: do not edit.",
             "struct ScaleCase { uint32_t rank, low, high; int32_t value; };",
             "const ScaleCase kScaleCases[] = {"]
    lines += ["  {%du, %du, %du, %d}," % c for c in scale_cases(rnd)]
    lines += ["};", "struct BarCase { uint32_t skill, target, bar[8], mask; };", "const BarCase kBarCases[] = {"]
    lines += ["  {%du, %du, {%s}, 0x%02X}," % (s, t, ", ".join("%du" % b for b in bar), m) for s, t, bar, m in bar_cases(rnd, skills)]
    lines += ["};", "struct DyeCase { uint32_t packed, material; float shift[5]; };", "const DyeCase kDyeCases[] = {"]
    lines += ["  {0x%X, %d, {%s}}," % (p, m, ", ".join("%.9ef" % v for v in sh)) for p, m, sh in dye_cases(folder)]
    lines += ["};"]
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
