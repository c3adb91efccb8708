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
FILE_SKILL, FILE_MISSION = 3000000, 3100000


def text_ids():
    for lo, hi in TEXT_RANGES:
        yield from range(lo, hi)


def main():
    folder = sys.argv[1]
    rnd = random.Random(45)
    ids = text_ids()
    texts = []

    def text(english):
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
        r["iconX"], r["iconY"] = rnd.randint(0, 20000), rnd.randint(0, 20000)
        for k in ("area0", "area1"):
            if rnd.random() < 0.5:
                x, y = rnd.randint(0, 18000), rnd.randint(0, 18000)
                r[k] = f"{x},{y},{x + rnd.randint(1, 2000)},{y + rnd.randint(1, 2000)}"
            else:
                r[k] = "0,0,0,0"
        r["imageFileId"] = FILE_MISSION + MISSIONS + i if rnd.random() < 0.6 else 0
        r["unread20"], r["unread21"] = rnd.randint(0, 25), rnd.randint(0, 11)
        r["name"] = text(f"Map {i}")
        r["description"] = placeholder["missionDesc"]
        missions.append(r)
    missions[100]["partyReserve"] = 4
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

    with open(os.path.join(folder, "text_game_en.tsv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("# English wording of the game data's text ids (project data).\nid\ttext\n")
        for i, t in texts:
            f.write(f"{i}\t{t}\n")


def write(folder, name, comment, rows):
    cols = list(rows[0].keys())
    with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as f:
        f.write(f"# {comment}\n")
        f.write("\t".join(cols) + "\n")
        for r in rows:
            f.write("\t".join(str(r[c]) for c in cols) + "\n")


if __name__ == "__main__":
    main()
