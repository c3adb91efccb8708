#!/usr/bin/python3
"""The account unlock panes' cases for vnunlock_test.cpp, each rule written
here again from its description: heroes listed and their professions, the
hero entry's and price line's colours and texts, the unlock buttons,
components' categories, component lists grouped in order (the groups made,
their headers and whether they start expanded), the item-type buttons'
types and images, skills' costs, categories and requests, and the
profession buttons."""
import random
import sys

rng = random.Random(141)
NONE = 11
WHITE, CREAM, RED, GREY = 0xFFF0F0F0, 0xFFFFEAB8, 0xFFFC423B, 0xFFA0A0A0


# ------------------------------------------------------------------ heroes
def hero_rows():
    # 38 rows; hero 0 stands for none and is no entry.
    return [(h, 1 if 0 < h < 38 else 0) for h in list(range(0, 45)) + [255, 2**32 - 1]]


def hero_profession_rows():
    return [(p, p if p < 11 else 11) for p in list(range(0, 20)) + [255, 2**31, 2**32 - 1]]


def hero_colour_rows():
    rows = []
    values = [0, 1, 2, 3, 5, 999, 1000, 1001, 2**32 - 1]
    for unlocked in (0, 1):
        for points in values:
            for cost in values:
                price = GREY if unlocked else (RED if points < cost else WHITE)
                line = (54559, GREY) if unlocked else (54516, RED if points < cost else WHITE)
                for selected in (0, 9):
                    for pending in (0, 9):
                        can = int(bool(selected) and not pending and not unlocked and points >= cost)
                        rows.append((unlocked, points, cost, selected, pending, price, line[0], line[1], can))
    return rows


# ------------------------------------------------------------------ components
CATEGORY_ONE = {2, 5, 12, 15, 22, 24, 26, 27, 32} | set(range(35, 42))


def category(component, kind, cost):
    if cost == 0 or not component:
        return 4
    if kind == 0:
        return 0
    return 1 if kind in CATEGORY_ONE else 4


def category_rows():
    rows = []
    for kind in list(range(0, 50)) + [255, 2**32 - 1]:
        for component in (0, 1):
            for cost in (0, 1000):
                rows.append((component, kind, cost, category(component, kind, cost)))
    return rows


def group_of(kind, profession):
    """(group code, create parameter) of a component."""
    if kind != 0:
        return 0, NONE
    p = profession if profession < NONE else 0
    return p, p


def group_cases():
    """Component lists in order: each item's group, the groups made (code,
    parameter: 11 no header, expanded by the player's primary profession)."""
    seqs = [
        # kind 22 first: group 0 without a header, later kind 0 of no profession joins it
        (2, [(22, 0), (0, 0), (0, 2), (0, 11)]),
        # profession-bound first: group 0 with its header (61766)
        (2, [(0, 11), (22, 0), (0, 3), (0, 2), (0, 3)]),
        (5, [(0, 1), (0, 2), (0, 5), (0, 10), (15, 4)]),
        (0, [(0, 12), (0, 40), (26, 9)]),  # professions above 11: group 0
    ]
    for _ in range(40):
        primary = rng.randrange(0, 12)
        items = [(rng.choice([0, 0, 0, 2, 22, 27, 40]), rng.choice(list(range(0, 12)) + [12, 99]))
                 for _ in range(rng.randrange(1, 10))]
        seqs.append((primary, items))
    items_rows, group_rows = [], []
    for seq, (primary, items) in enumerate(seqs):
        made = {}
        for i, (kind, prof) in enumerate(items):
            code, param = group_of(kind, prof)
            items_rows.append((seq, primary, i, kind, prof, code))
            if code not in made:
                made[code] = param
                expanded = 1 if param in (0, NONE) or param == primary else 0
                group_rows.append((seq, len(made) - 1, code, param, expanded))
    return items_rows, group_rows


BUTTON_TYPES = [0, 27, 2, 15, 5, 26, 32, 35, 36, 12, 22, 40]
IMAGE_TYPES = [0, 27, 2, 15, 5, 26, 32, 35, 36, 40, 12, 22]


def button_rows():
    rows = []
    for code in range(-1, 25):
        t = BUTTON_TYPES[code - 9] if 9 <= code <= 20 else 46
        rows.append((code & 0xFFFFFFFF, t, (t & 0xFFFFFF) | 0x0F000000 if t < 46 else 0))
    return rows


def image_rows():
    rows = []
    for t in list(range(0, 48)) + [2**32 - 1]:
        for pressed in (0, 1):
            img = 2 * IMAGE_TYPES.index(t) + pressed if t in IMAGE_TYPES else 2**32 - 1
            rows.append((t, pressed, img))
    return rows


# ------------------------------------------------------------------ skills
PROF_BUTTONS = [1, 2, 3, 4, 5, 6, 7, 8, 10, 9]


def skill_rows():
    rows = []
    for _ in range(60):
        flags = rng.getrandbits(32)
        skill = rng.randrange(0, 3433)
        elite = flags & 4
        rows.append((skill, flags, 3000 if elite else 1000, 3 if elite else 2, (skill & 0xFFFF) + 0x10000000))
    for flags in (0, 4, 0x400000, 0x400004):
        rows.append((8, flags, 3000 if flags & 4 else 1000, 3 if flags & 4 else 2, 0x10000008))
    return rows


def profession_rows():
    rows = []
    for p in list(range(0, 14)) + [255]:
        code = 8 + PROF_BUTTONS.index(p) if p in PROF_BUTTONS else -1
        rows.append((p, code & 0xFFFFFFFF, ((p & 0xFF) | 0x1000) << 16))
    for code in range(0, 20):
        rows.append((2**32 - 1, code, PROF_BUTTONS[code - 8] if 8 <= code <= 17 else 11))
    return rows


# ------------------------------------------------------------------ output
def c(v):
    if isinstance(v, (list, tuple)):
        return '{' + ', '.join(c(x) for x in v) + '}'
    return '%du' % v


def table(f, ctype, name, rows):
    f.write('const %s %s[] = {\n' % (ctype, name))
    for r in rows:
        f.write('    %s,\n' % c(r))
    f.write('};\n')


def main(out):
    items, groups = group_cases()
    with open(out, 'w') as f:
        f.write('// Generated by gen_unlock_cases.py.\n')
        table(f, 'HeroRow', 'kHeroRows', hero_rows())
        table(f, 'HeroRow', 'kHeroProfessionRows', hero_profession_rows())
        table(f, 'HeroColourRow', 'kHeroColourRows', hero_colour_rows())
        table(f, 'CategoryRow', 'kCategoryRows', category_rows())
        table(f, 'GroupItemRow', 'kGroupItemRows', items)
        table(f, 'GroupRow', 'kGroupRows', groups)
        table(f, 'ButtonRow', 'kButtonRows', button_rows())
        table(f, 'ImageRow', 'kImageRows', image_rows())
        table(f, 'SkillRow', 'kSkillRows', skill_rows())
        table(f, 'ProfessionRow', 'kProfessionRows', profession_rows())


if __name__ == '__main__':
    main(sys.argv[1])
