#!/usr/bin/env python3
"""Writes the project's own game data rows into data/ once (seeded, so a rerun
gives the same files). After that the TSVs are the source, edited by hand.

Usage: synth_gamedata.py DATA_DIR
"""
import json
import os
import random
import sys

SKILLS, MISSIONS = 3433, 877
EFFECT_NONE, TITLE_NONE, ATTRIB_NONE = 2077, 48, 51
# Attributes of each profession (11: attributes of no profession).
ATTRIBS = {1: [17, 18, 19, 20, 21], 2: [22, 23, 24, 25], 3: [13, 14, 15, 16], 4: [4, 5, 6, 7], 5: [0, 1, 2, 3],
           6: [8, 9, 10, 11, 12], 7: [29, 30, 31, 35], 8: [32, 33, 34, 36], 9: [37, 38, 39, 40], 10: [41, 42, 43, 44]}
WORLD_COUNTS = [362, 15, 168, 183, 123, 24]
ATTACK_COMPAT = [1, 2, 8, 16, 32, 64, 128, 70, 185, 255]
# Text ids of the game data: names that windows list side by side get one
# each, descriptions share placeholders.
TEXT_RANGES = [(18500, 20000), (28250, 29851), (66650, 68101)]
FILE_SKILL, FILE_MISSION, FILE_ITEM, FILE_WORLD = 3000000, 3100000, 3200000, 3300000
TEXT_NONE = 100298
COLOR_NAMES = [2156, 2157, 2158, 2159, 2160, 2161, 2162, 2163, 2164, 2165, 2166, 53231, 53649, 92318]
# Tile grids per world: detailed, parchment, satellite (worlds 7 and 8 have no tiles).
WORLD_GRIDS = [((16, 32), (4, 8), (8, 16)), ((4, 8), (2, 4), (2, 4)), ((12, 16), (3, 4), (6, 8)),
               ((4, 8), (2, 4), (2, 4)), ((12, 16), (3, 4), (6, 8)), ((4, 8), (2, 4), (2, 4)),
               ((8, 16), (2, 4), (4, 8)), ((0, 0), (0, 0), (0, 0)), ((0, 0), (0, 0), (0, 0))]
# A world's rectangle is the span of its detailed grid (chunks of 512 units).
WORLD_SIZES = [(d[0] * 512, d[1] * 512) for d, _, _ in WORLD_GRIDS]
# Positions are drawn on a square of 20,000 and scaled into the world's
# rectangle (missions of no world map keep them).
DRAW_SPAN = 20000
# The realm's outpost (mission 1): its outpost rectangle around its place,
# 200 x 160 units (its map's 19,200 x 15,360 world units), and its own image
# (the observer's map of it).
OUTPOST_MISSION, OUTPOST_AREA = 1, (-80, -60, 120, 100)


# Skill types whose label has no elite form, and those with touch and
# half-range forms (type 6 takes touch, never half range).
SINGLE_LABEL = {1, 2, 13, 23, 29}
RANGE_LABELS = {4, 5, 7, 10}
# A type with an elite label for an elite skill drawn a single-label type.
ELITE_TYPE = {1: 3, 2: 3, 13: 12, 23: 24, 29: 28}
E, T, H = 0x4, 0x2, 0x8


def fit_label_flags(r, needs_elite):
    """Keeps a row's elite, touch and half-range flags to those its type's
    label has forms for (the skill windows refuse other combinations). An
    elite-pool skill keeps its elite flag and takes a type with an elite label."""
    t = r["type"]
    if t in SINGLE_LABEL and r["flags"] & E:
        if needs_elite:
            t = r["type"] = ELITE_TYPE[t]
        else:
            r["flags"] &= ~E
    if t == 14:
        keep = H if (r["comboState"], r["attackCompat"]) == (0, 2) else T if (r["comboState"], r["attackCompat"]) == (0, 64) else 0
    elif t in RANGE_LABELS:
        keep = T | H
    elif t == 6:
        keep = T
    elif t in (0, 17, 18):
        keep = T | H
    else:
        keep = 0
    r["flags"] &= ~((T | H) & ~keep)


def text_ids():
    for lo, hi in TEXT_RANGES:
        yield from range(lo, hi)


def main():
    folder = sys.argv[1]
    rnd = random.Random(45)
    ids = text_ids()
    texts = []

    def text(english, fixed=None):
        if fixed is not None:
            texts.append((fixed, f"Dye colour {COLOR_NAMES.index(fixed)}"))
            return fixed
        i = next(ids)
        texts.append((i, english))
        return i

    placeholder = {k: text(v) for k, v in [
        ("skillConcise", "Skill effect in brief."), ("skillDesc", "Skill effect in full, by rank."),
        ("missionDesc", "Description of this map."), ("attribDesc", "What raising this attribute does."),
        ("storeText", "Store product detail."), ("heroText", "Hero biography."), ("chapterText", "Chapter text.")]}

    decks = json.load(open(os.path.join(folder, "sealeddeck.json"), encoding="utf-8"))["professions"]
    pool_prof, elite = {}, set()
    for p, d in decks.items():
        for name in ("fixed", "regular", "elite"):
            for s in d[name]:
                pool_prof[s] = int(p)
        for x in d["extra"]:
            for s in x:
                pool_prof[s] = int(p)
        elite.update(d["elite"])
    pooled = sorted(pool_prof)

    skills = []
    for i in range(SKILLS):
        r = dict(id=i, group=rnd.randint(1, 37057), chapter=0, type=0, flags=0, comboLink=0, unread7=0, unread8=0,
                 unread9=0, attackCompat=0, profession=0, attribute=ATTRIB_NONE, title=TITLE_NONE, relatedSkill=SKILLS,
                 comboState=0, targetKind=0, useKind=0, skillKind=0, extraStat=99, energy=0, healthSacrifice=0,
                 adrenaline=0, activation="0", aftercast="0.75", scale3Min=0, scale3Max=0, recharge=0, useValue0=0,
                 useValue1=0, unread28=0, scale1Min=0, scale1Max=0, scale2Min=0, scale2Max=0, range0="0", range1="0",
                 effects=",".join([str(EFFECT_NONE)] * 6), icon=FILE_SKILL + i, iconAlt=0, name=0,
                 conciseDescription=placeholder["skillConcise"], description=placeholder["skillDesc"])
        r["name"] = text(f"Skill {i}")
        if i == 0:
            r["aftercast"] = "0"
            skills.append(r)
            continue
        prof = pool_prof.get(i, rnd.randint(0, 10) if i >= 1230 else rnd.choice([0, 0, 1, 5, 9]))
        r["profession"] = prof
        r["chapter"] = rnd.randint(0, 5)
        r["type"] = rnd.randint(0, 29)
        flags = 0
        if i in elite or (i not in pool_prof and i >= 1230 and rnd.random() < 0.08):
            flags |= 0x4
        reach = rnd.random()
        flags |= 0x2 if reach < 0.1 else 0x8 if reach < 0.2 else 0
        for bit, p in ((0x10, 0.05), (0x80000, 0.06), (0x800000, 0.1), (0x2000000, 0.03)):
            if rnd.random() < p:
                flags |= bit
        if rnd.random() < 0.1:
            flags |= 0x1
            r["extraStat"] = rnd.choice([5, 10, 15, 20])
        if rnd.random() < 0.02 and i not in pool_prof:
            flags |= 0x400000
            r["relatedSkill"] = rnd.choice(pooled)
        r["flags"] = flags
        if prof and rnd.random() < 0.8:
            r["attribute"] = rnd.choice(ATTRIBS[prof])
        if r["type"] == 22 or rnd.random() < 0.03:
            r["title"] = rnd.randint(0, 47)
        if r["type"] == 14:
            r["attackCompat"] = rnd.choice(ATTACK_COMPAT)
            r["comboState"] = rnd.randint(0, 3)
        r["comboLink"] = rnd.choice([0] * 8 + [1, 2, 4, 8, 0x10])
        r["unread7"] = rnd.choice([0, 0x1, 0x40, 0x1000])
        r["unread8"] = rnd.choice([0, 0x2, 0x800])
        r["unread9"] = rnd.choice([0, 0x4, 0x20000])
        r["targetKind"] = rnd.choice([0] * 4 + list(range(1, 17)))
        r["useKind"] = rnd.randint(0, 7)
        r["skillKind"] = rnd.choice([1, 1, 1, 0, 2, 3])
        if rnd.random() < 0.2:
            r["adrenaline"] = rnd.choice([25, 50, 75, 100, 125, 150, 200, 250])
        else:
            r["energy"] = rnd.randint(0, 12)
        if rnd.random() < 0.08:
            r["scale3Min"], r["scale3Max"] = 0x20000, 0x20000
        elif rnd.random() < 0.1:
            r["healthSacrifice"] = rnd.choice([5, 10, 15, 17, 20, 33, 100])
        else:
            r["scale3Min"], r["scale3Max"] = rnd.randint(0, 30), rnd.randint(0, 60)
        r["activation"] = rnd.choice(["0", "0.25", "0.5", "0.75", "1", "2", "3"])
        r["recharge"] = rnd.choice([0, 4, 5, 8, 10, 15, 20, 30, 45, 60, 0x7FFFFFFF])
        if rnd.random() < 0.05:
            r["useValue0"], r["useValue1"] = rnd.randint(1, 1000), rnd.randint(0, 1000)
        r["unread28"] = rnd.randint(0, 7)
        for k in ("scale1", "scale2"):
            lo, hi = rnd.randint(0, 200), rnd.randint(0, 200)
            r[k + "Min"], r[k + "Max"] = lo, hi
        r["range0"], r["range1"] = rnd.choice(["156", "240", "312", "1000"]), rnd.choice(["1000", "2000", "5000"])
        r["effects"] = ",".join(str(rnd.randint(0, 2076) if rnd.random() < 0.3 else EFFECT_NONE) for _ in range(6))
        if rnd.random() < 0.02:
            r["iconAlt"] = FILE_SKILL + SKILLS + i
        skills.append(r)
    # Rows for each rule that windows test: both titles of the title pair and a
    # skill kept on the bar by the 0x10 flag.
    skills[1230]["title"], skills[1231]["title"] = 5, 6
    skills[1232]["flags"] |= 0x10
    for t in (8, 14, 17, 18, 22, 29):
        skills[1240 + t]["type"] = t
    skills[1254]["attackCompat"], skills[1254]["comboState"] = 185, 2
    for r in skills:
        fit_label_flags(r, r["id"] in elite)

    write(folder, "skill.tsv", "Skills (project data): one row per skill id; effects are six effect ids.", skills)

    # Missions.
    worlds = [w for w, n in enumerate(WORLD_COUNTS) for _ in range(n)] + [9, 9]
    rnd.shuffle(worlds)
    missions = []
    for i in range(MISSIONS):
        r = dict(id=i, chapter=rnd.randint(0, 5), world=worlds[i], region=rnd.randint(0, 27),
                 type=rnd.choice([0, 1, 2, 3, 4, 5, 14, 17, 18, 19, 21]), flags=0, mapFileId=FILE_MISSION + i)
        for bit, p in ((0x20, 0.1), (0x100, 0.2), (0x10000, 0.1), (0x40000, 0.05), (0x80000, 0.1)):
            if rnd.random() < p:
                r["flags"] |= bit
        lo = rnd.randint(1, 8)
        r.update(minPartySize=lo, maxPartySize=rnd.randint(lo, 12), partyReserve=1, maxPartySizeAlt=rnd.randint(1, 12),
                 threshold=rnd.choice([0, 0, 0, 5, 10, 18]), state=rnd.randint(0, 4))
        r["minLevel"] = rnd.choice([1, 1, 20])
        r["maxLevel"] = 20 if r["minLevel"] == 20 else rnd.choice([10, 15, 20, 20])
        r["unlockBit"] = 1440 if rnd.random() < 0.7 else rnd.randint(0, 1439)
        r["successor"] = MISSIONS
        sx, sy = WORLD_SIZES[r["world"]] if r["world"] < len(WORLD_SIZES) else (DRAW_SPAN, DRAW_SPAN)

        def scaled(v, size):
            return v * size // DRAW_SPAN
        r["iconX"], r["iconY"] = scaled(rnd.randint(0, DRAW_SPAN), sx), scaled(rnd.randint(0, DRAW_SPAN), sy)
        for k in ("area0", "area1"):
            if rnd.random() < 0.5:
                x, y = rnd.randint(0, 18000), rnd.randint(0, 18000)
                x1, y1 = x + rnd.randint(1, 2000), y + rnd.randint(1, 2000)
                x0, y0 = scaled(x, sx), scaled(y, sy)
                r[k] = f"{x0},{y0},{max(x0 + 1, scaled(x1, sx))},{max(y0 + 1, scaled(y1, sy))}"
            else:
                r[k] = "0,0,0,0"
        r["imageFileId"] = FILE_MISSION + MISSIONS + i if rnd.random() < 0.6 else 0
        r["unread20"], r["unread21"] = rnd.randint(0, 25), rnd.randint(0, 11)
        r["name"] = text(f"Map {i}")
        r["description"] = placeholder["missionDesc"]
        missions.append(r)
    missions[100]["partyReserve"] = 4
    outpost = missions[OUTPOST_MISSION]
    outpost["area0"] = ",".join(str(outpost["iconX" if i % 2 == 0 else "iconY"] + d) for i, d in enumerate(OUTPOST_AREA))
    outpost["imageFileId"] = FILE_MISSION + MISSIONS + OUTPOST_MISSION
    # Maps that stand for their successor: a chain of two and single links,
    # each ending on a map without the flag.
    plain = [m for m in missions if not m["flags"] & 0x8000000]
    for a, b in ((10, 11), (11, 12), (40, 41), (300, 301), (500, 502)):
        missions[a]["flags"] |= 0x8000000
        missions[a]["successor"] = b
    missions[600]["flags"] |= 0x8010000
    missions[600]["successor"] = 601
    write(folder, "mission.tsv", "Maps (project data): one row per mission id; areas are x0,y0,x1,y1.", missions)

    chapters = []
    for c in range(6):
        if c >= 4:
            row = dict(chapter=c, port=MISSIONS, mission1=MISSIONS, mission2=MISSIONS, values="")
        else:
            row = dict(chapter=c, port=rnd.randrange(MISSIONS), mission1=rnd.randrange(MISSIONS),
                       mission2=rnd.randrange(MISSIONS), values=",".join(str(rnd.randint(0, 5)) for _ in range(rnd.randint(1, 6))))
        chapters.append(row)
    write(folder, "missionchapter.tsv", "Per-chapter map data (project data): travel port, two maps, small values.", chapters)

    synth_items(folder, text, placeholder, random.Random(4502))

    with open(os.path.join(folder, "text_game_en.tsv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("# English wording of the game data's text ids (project data).\nid\ttext\n")
        for i, t in texts:
            f.write(f"{i}\t{t}\n")


def synth_items(folder, text, placeholder, rnd):
    files = iter(range(FILE_ITEM, FILE_ITEM + 100000))
    item_desc = text("Item description.")
    texts_none = [TEXT_NONE]
    write(folder, "itemattribute.tsv", "Item attribute values (project data).",
          [dict(index=i, value=rnd.randint(0, 0xFFFF)) for i in range(549)])
    write(folder, "itemdescription.tsv", "Item description text ids (project data).",
          [dict(index=i, text=item_desc) for i in range(355)])
    for i in COLOR_NAMES:
        text(None, i)
    write(folder, "itemcolor.tsv", "Dye colour names (fixed text ids).",
          [dict(index=i, name=t) for i, t in enumerate(COLOR_NAMES)])
    rows = []
    for m in range(50):
        for c in range(14):
            e = [128, 64, 0, 64, 128] if c == 0 else [rnd.randint(60, 200), rnd.randint(20, 120), (c * 19 + m) % 256,
                                                      rnd.randint(20, 120), rnd.randint(60, 200)]
            rows.append(dict(material=m, color=c, b0=e[0], b1=e[1], b2=e[2], b3=e[3], b4=e[4]))
    write(folder, "itemcolormaterial.tsv", "Dye colour entries by material and colour (project data); colour 0 tints nothing.", rows)
    write(folder, "element.tsv", "Crafting elements (project data).",
          [dict(index=i, name=text(f"Material {i}"), kind=rnd.randint(0, 3), value=rnd.randint(0, 37)) for i in range(41)])
    rows = []
    for i in range(1498):
        n = rnd.randint(1, 4)
        els = rnd.sample(range(41), n)
        rows.append(dict(index=i, unread=rnd.choice(["0", "1", "0.5"]), goldCost=rnd.randint(1, 15000),
                         altCost=rnd.choice([0, 0, 0, 1, 15]),
                         elements=";".join(f"{e}:{rnd.choice([1, 1, 2, 5, 10, 25, 250])}" for e in els)))
    write(folder, "formula.tsv", "Crafting formulas (project data): elements are element:quantity; altCost 0 is no limit.", rows)
    rows = []
    empty = {5, 11, 17, 23, 29}
    for i in range(33):
        if i in empty:
            rows.append(dict(index=i, id=33, bookType=0, value=0, text=TEXT_NONE, fileId=0, pages=""))
            continue
        pages = ";".join(f"{rnd.choice([-1, rnd.randint(0, 5000)])}:{p}:{rnd.randint(0, 7)}:{next(files)}"
                         for p in range(rnd.randint(1, 12)))
        rows.append(dict(index=i, id=i, bookType=rnd.randint(0, 4), value=rnd.randint(0, 3),
                         text=rnd.choice([TEXT_NONE, item_desc]), fileId=rnd.choice([0, next(files)]), pages=pages))
    write(folder, "book.tsv", "Books (project data): pages are model:position:kind:fileId (model -1: none).", rows)
    rows = []
    for c in range(1, 6):
        for t in range(6):
            for p in range(11):
                rows.append(dict(chapter=c, type=t, profession=p, item=rnd.randint(1, 0xFFFFF), value=rnd.randint(0, 0xFFFF)))
    write(folder, "starteritem.tsv", "Starter equipment of character creation (project data).", rows)
    rows = []
    for i in range(340):
        rows.append(dict(index=i, item=0 if i == 0 else next(files), name=TEXT_NONE if i == 0 else item_desc,
                         itemType=rnd.randint(2, 46), subKind=rnd.randint(0, 33), profession=rnd.randint(1, 11),
                         kind=rnd.randint(0, 3), packed="0x%08X" % rnd.getrandbits(32), small=rnd.randint(0, 6),
                         requirements=",".join(str(rnd.randint(0, 0xFFFF)) for _ in range(rnd.randint(0, 3)))))
    write(folder, "pvpitem.tsv", "PvP equipment (project data): requirements are item modifier words.", rows)
    rows = []
    for i in range(390):
        rows.append(dict(index=i, item=0 if i == 0 else rnd.randint(1, 0xFFFF), name=TEXT_NONE if i == 0 else item_desc,
                         itemType=rnd.randint(0, 46), kind=rnd.randint(0, 3), packed="0x%08X" % rnd.getrandbits(32),
                         flags=rnd.randint(0, 2), profession=rnd.randint(1, 11), unlockId=1000 + i, small=rnd.randint(0, 5),
                         extra=",".join(str(rnd.randint(0, 0xFFFF)) for _ in range(rnd.randint(0, 3)))))
    write(folder, "pvpunlock.tsv", "PvP unlocks (project data): extra are item modifier words.", rows)

    prof_of = {a: p for p, attrs in ATTRIBS.items() for a in attrs}
    primary = {20, 25, 16, 6, 0, 11, 31, 36, 37, 44}
    attrib_desc = placeholder["attribDesc"]
    write(folder, "attribute.tsv", "Character attributes (project data); profession 11 is none.",
          [dict(id=a, profession=prof_of.get(a, 11), name=text(f"Attribute {a}"), description=attrib_desc,
                primary=int(a in primary)) for a in range(51)])
    write(folder, "title.tsv", "Titles (project data).", [dict(id=t, name=text(f"Title {t}")) for t in range(48)])
    hero_file = next(files)
    hero_text = placeholder["heroText"]
    write(folder, "hero.tsv", "Heroes (project data); hero 0 stands for none.",
          [dict(id=h, price=0 if h == 0 else rnd.choice([3000, 6000, 7777, 10000, 999999]),
                fileId=next(files) if h == 0 else hero_file, name=TEXT_NONE if h == 0 else text(f"Hero {h}"),
                text1=TEXT_NONE if h == 0 else hero_text, text2=TEXT_NONE if h == 0 else hero_text) for h in range(38)])
    write(folder, "chaptertext.tsv", "Chapter texts (project data): name, account screen text, list group heading.",
          [dict(chapter=c, name=text(f"Chapter {c}"), account=text(f"Chapter {c} account text"),
                group=text(f"Chapter {c} skills")) for c in range(6)])
    rows = []
    names = []
    for i in range(100):
        variant = i >= 35
        if variant:
            base = rows[rnd.randrange(35)]
            name, short, cat = base["name"], base["shortName"], base["category"]
        else:
            name = text(f"Product {i}")
            short, cat = placeholder["storeText"], rnd.choice([0, 1])
        rows.append(dict(id=i, category=cat, limit=rnd.choice([1, 4, 8, 26, 250]), region=rnd.randint(1, 6) if variant else 0,
                         name=name, shortName=short, kind=rnd.randint(0, 3), description=placeholder["storeText"],
                         image=next(files), art1=rnd.choice([0, next(files)]), art2=rnd.choice([0, next(files)]),
                         art3=rnd.choice([0, next(files)])))
    write(folder, "store.tsv", "In-game store products (project data): region 0 sells everywhere; variants share their names.", rows)

    worlds, tiles = [], []
    origins = [(0, 0) + size for size in WORLD_SIZES]
    tile_file = iter(range(FILE_WORLD, FILE_WORLD + 100000))
    for w, (d, pa, sa) in enumerate(WORLD_GRIDS):
        worlds.append(dict(id=w, value=rnd.randint(0, 4), chunkCX=d[0], chunkCY=d[1], parchmentCX=pa[0],
                           parchmentCY=pa[1], tileSize=512, satelliteCX=sa[0], satelliteCY=sa[1], originX=origins[w][0],
                           originY=origins[w][1], width=origins[w][2], height=origins[w][3]))
        for layer, (cx, cy) in zip(("detailed", "parchment", "satellite"), (d, pa, sa)):
            for y in range(cy):
                for x in range(cx):
                    # Detailed tiles mostly lack files; corners always have one.
                    corner = x in (0, cx - 1) and y in (0, cy - 1)
                    if corner or layer != "detailed" or rnd.random() < 0.2:
                        tiles.append(dict(world=w, layer=layer, x=x, y=y, fileId=next(tile_file)))
    write(folder, "world.tsv", "Worlds (project data): tile grids of the three map layers and the world's area.", worlds)
    write(folder, "worldtile.tsv", "World-map tiles that have a file (project data); the others have none.", tiles)


def write(folder, name, comment, rows):
    cols = list(rows[0].keys())
    with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as f:
        f.write(f"# {comment}\n")
        f.write("\t".join(cols) + "\n")
        for r in rows:
            f.write("\t".join(str(r[c]) for c in cols) + "\n")


if __name__ == "__main__":
    main()
