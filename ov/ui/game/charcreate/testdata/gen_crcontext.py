#!/usr/bin/env python3
"""Expected values of the creation context's tests: packed appearance words,
choice values and indices per race, and the random words a seeded generator
gives a new context. The tables are the test doubles' synthetic ones
(testing/crctx_doubles.cpp states the same formulas); the generator is the
runtime's two multiply-with-carry halves.

Usage: gen_crcontext.py OUT.inc
"""
import sys

SLOTS = [(15, 5), (10, 5), (24, 6), (20, 4), (30, 2), (1, 4), (0, 1), (5, 5)]
FACE, HAIR_COLOR, HAIR_STYLE, PROFESSION, RACE, BODY, SEX, SKIN = range(8)
RACES, PROFESSIONS = 3, 11


def pack(prop, value, word=0):
    shift, width = SLOTS[prop]
    mask = (1 << width) - 1
    return (word & ~(mask << shift) & 0xFFFFFFFF) | ((value & mask) << shift)


def unpack(prop, word):
    shift, width = SLOTS[prop]
    return (word >> shift) & ((1 << width) - 1)


# --- The doubles' tables -------------------------------------------------

def composite_count(kind, race, prof):
    if kind in (10, 11):
        return (race * 3 + prof + kind) % 5
    if kind in (12, 13):
        return (race + prof * 2 + kind) % 6 + 1
    return 0


def hair_count(race, prof):
    return (race * 3 + prof) % 6 + 2 if race < 3 and prof else 0


def skin_count(race, prof):
    return (race * 2 + prof * 3) % 5 + 1 if race < 3 and prof else 0


def firsts(count):
    first, at = {}, 0
    for race in range(4):
        for prof in range(PROFESSIONS):
            first[race, prof] = at
            at += count(race, prof)
    return first


HAIR_FIRST, SKIN_FIRST = firsts(hair_count), firsts(skin_count)


def hair_flags(index):
    return (1 if index * 5 % 11 < 5 else 0) | (2 if index % 3 == 0 else 0)


def skin_flags(index):
    return (1 if index * 3 % 7 < 3 else 0) | 4


def const_appearance(aspect, race, prof, sex):
    return (aspect * 2 + race * 3 + prof + sex) % 5 + 2


def join(prop, prof, sex, idx, chapter):
    if not chapter:
        return idx
    if prop == HAIR_COLOR:
        return (idx * 3 + chapter * 5 + prof) % 31
    if prop == HAIR_STYLE:
        return (idx * 5 + chapter * 7 + prof + sex) % 61
    return (idx * 2 + chapter * 3 + prof) % 29


PROF_CHAPTER = [0] * 7 + [2, 2, 3, 3]
ITEM_COLORS = [9, 2, 3, 4, 5, 6, 7, 8]


# --- The context's rules --------------------------------------------------

def in_tables(race, sex, prof):
    return race < RACES and sex <= 1 and 1 <= prof < PROFESSIONS


def choice_count(race, sex, prof, prop):
    if not in_tables(race, sex, prof):
        return 0
    if prop == FACE:
        return composite_count(10 if sex else 11, race, prof)
    if prop == HAIR_STYLE:
        return composite_count(12 if sex else 13, race, prof)
    if prop == HAIR_COLOR:
        return hair_count(race, prof)
    if prop == SKIN:
        return skin_count(race, prof)
    return 0


def value(prop, choice, race, sex, prof):
    if not in_tables(race, sex, prof):
        return choice
    if prop == FACE:
        return choice + sum(const_appearance(FACE, r, prof, sex) for r in range(race))
    if prop in (HAIR_COLOR, HAIR_STYLE, SKIN):
        return join(prop, prof, sex, choice, race)
    return choice


def index(prop, val, race, sex, prof):
    if not in_tables(race, sex, prof):
        return val
    if prop == FACE:
        c0, c1, c2 = (const_appearance(FACE, r, prof, sex) for r in range(3))
        if c0 <= val < c0 + c1:
            return val - c0
        if c0 + c1 <= val < c0 + c1 + c2:
            return val - c0 - c1
        return val
    if prop in (HAIR_COLOR, HAIR_STYLE, SKIN) and race:
        for choice in range(const_appearance(prop, race, prof, sex)):
            if value(prop, choice, race, sex, prof) == val:
                return choice
    return val


class Rand:
    def __init__(self, seed0, seed1):
        self.s0 = seed0 or 0x1F123BB5
        self.s1 = seed1 or 0x159A55E5

    def get(self):
        self.s1 = (self.s1 & 0xFFFF) * 36969 + (self.s1 >> 16)
        self.s1 &= 0xFFFFFFFF
        if not self.s1:
            self.s1 = 0x159A55E5
        self.s0 = (self.s0 & 0xFFFF) * 18000 + (self.s0 >> 16)
        self.s0 &= 0xFFFFFFFF
        if not self.s0:
            self.s0 = 0x1F123BB5
        return (((self.s1 & 0xFFFF) << 16) + self.s0) & 0xFFFFFFFF


def candidates(count, flags):
    # The flag table is read at the choice's own index i (not at the row where
    # the combination's choices begin plus i).
    return [i for i in range(count) if flags(i) & 1]


def random_appearance(rng, race, prof, sex):
    faces = choice_count(race, sex, prof, FACE)
    styles = choice_count(race, sex, prof, HAIR_STYLE)
    ok = 1 <= prof < PROFESSIONS
    hair = candidates(hair_count(race, prof), hair_flags) if ok else []
    skin = candidates(skin_count(race, prof), skin_flags) if ok else []
    identity = pack(SEX, sex, pack(PROFESSION, prof, pack(RACE, race)))
    # Missing data: nothing is drawn. The rule makes the word 0; it keeps the
    # race, profession and sex here, as the creation request sends this word.
    if not (faces and styles and hair and skin):
        return identity
    # Five numbers in this order.
    face = rng.get() % faces
    style = rng.get() % styles
    hair_choice = hair[rng.get() % len(hair)]
    skin_choice = skin[rng.get() % len(skin)]
    body = (rng.get() & 15) - 8
    word = pack(BODY, body, identity)
    word = pack(SKIN, value(SKIN, skin_choice, race, sex, prof), word)
    word = pack(HAIR_COLOR, value(HAIR_COLOR, hair_choice, race, sex, prof), word)
    word = pack(HAIR_STYLE, value(HAIR_STYLE, style, race, sex, prof), word)
    return pack(FACE, value(FACE, face, race, sex, prof), word)


def new_context(seed0, seed1):
    rng = Rand(seed0, seed1)
    sex = rng.get() & 1
    words = [random_appearance(rng, r, p, s) for r in range(RACES) for s in range(2) for p in range(PROFESSIONS)]
    color = ITEM_COLORS[rng.get() % len(ITEM_COLORS)]
    # The generator's next number shows how many were drawn.
    return sex, words, color, rng.get()


def check_tables_tell_the_rules_apart():
    """The doubles' tables must make both rules visible: some combinations
    without data, and some whose candidates differ between reading the flags
    at i and at the combination's first row plus i."""
    missing = sum(1 for r in range(RACES) for s in range(2) for p in range(1, PROFESSIONS)
                  if not (choice_count(r, s, p, FACE) and choice_count(r, s, p, HAIR_STYLE)))
    shifted = sum(1 for r in range(RACES) for p in range(1, PROFESSIONS)
                  if candidates(hair_count(r, p), hair_flags) !=
                  [i for i in range(hair_count(r, p)) if hair_flags(HAIR_FIRST[r, p] + i) & 1])
    assert missing and shifted, (missing, shifted)


def main():
    check_tables_tell_the_rules_apart()
    out = []
    w = out.append
    w("// Written by testdata/gen_crcontext.py.")
    # Packing: (property, value, word before, word after).
    w("const uint32_t kPackCases[][4] = {")
    base = 0xA5A5A5A5
    for prop in range(8):
        for v in (0, 1, (1 << SLOTS[prop][1]) - 1, 0xFFFFFFFF, 0x12345678):
            w("  {%d, 0x%08X, 0x%08X, 0x%08X}," % (prop, v & 0xFFFFFFFF, base, pack(prop, v & 0xFFFFFFFF, base)))
    w("};")
    # Body scales -8..7 as stored in the word's 4-bit field.
    w("const uint32_t kBodyScaleField[16] = {" +
      ", ".join(str(unpack(BODY, pack(BODY, b & 0xFFFFFFFF))) for b in range(-8, 8)) + "};")
    # Choice values and indices: (property, race, sex, profession, choice or value, expected).
    w("const uint32_t kValueCases[][6] = {")
    for prop in (FACE, HAIR_COLOR, HAIR_STYLE, SKIN, BODY):
        for race in range(RACES):
            for sex, prof in ((0, 1), (1, 4), (0, 8), (1, 10)):
                for choice in range(0, 8):
                    w("  {%d, %d, %d, %d, %d, %d}," % (prop, race, sex, prof, choice, value(prop, choice, race, sex, prof)))
    w("};")
    w("const uint32_t kIndexCases[][6] = {")
    for prop in (FACE, HAIR_COLOR, HAIR_STYLE, SKIN):
        for race in range(RACES):
            for sex, prof in ((0, 1), (1, 4), (0, 8), (1, 10)):
                for val in range(0, 40):
                    w("  {%d, %d, %d, %d, %d, %d}," % (prop, race, sex, prof, val, index(prop, val, race, sex, prof)))
    w("};")
    # Choice counts per race, sex, profession and property.
    w("const uint32_t kChoiceCounts[%d][2][%d][8] = {" % (RACES, PROFESSIONS))
    for race in range(RACES):
        w("  {")
        for sex in range(2):
            w("    {" + ", ".join("{" + ", ".join(str(choice_count(race, sex, p, q)) for q in range(8)) + "}"
                                  for p in range(PROFESSIONS)) + "},")
        w("  },")
    w("};")
    # New contexts: seeds, the rolled sex, the 66 words [race][sex][profession], the dye colour.
    w("struct RandomContextCase {\n  uint32_t seed0, seed1, sex;\n  uint32_t words[%d];\n  uint32_t color, next;\n};"
      % (RACES * 2 * PROFESSIONS))
    w("const RandomContextCase kRandomContexts[] = {")
    for seed0, seed1 in ((0, 0), (0x00012345, 0x0BADF00D), (7, 0xFFFFFFFF)):
        sex, words, color, following = new_context(seed0, seed1)
        w("  {0x%08X, 0x%08X, %d, {%s}, %d, 0x%08X}," % (seed0, seed1, sex, ", ".join("0x%08X" % x for x in words),
                                                         color, following))
    w("};")
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
