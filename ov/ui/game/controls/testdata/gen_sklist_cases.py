#!/usr/bin/env python3
"""Expected groupings of the skill list, computed from the project's data
tables (ov/const/data) independently of the C++: for every skill under each
of the eight sort methods, the group key, the order key and the title (text
id, kind, parameter). The profession grouping is written for a user of
primary profession 3 and secondary 5, and for no user.

Usage: gen_sklist_cases.py DATA_DIR OUT_INC
"""
import math
import os
import sys

import numpy as np

CHAR_ATTRIBS, TITLES, ATTRIB_NONE, TITLE_NONE = 51, 48, 51, 48
PLAIN, NUMBER, TEXT, TYPE, TIME = 0, 1, 2, 3, 4
USER = (1, 3, 5)  # agent, primary, secondary


def table(folder, name):
    rows, header = [], None
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cells = line.rstrip("\n").split("\t")
            if header is None:
                header = cells
                continue
            rows.append(dict(zip(header, cells)))
    return rows


def num(v):
    return int(v, 0)


def grouping(method, s, user, names):
    attribute, title = num(s["attribute"]), num(s["title"])
    if method == 0:
        # A skill with both an attribute and a title (the table has such
        # skills) is grouped under its attribute.
        if attribute < CHAR_ATTRIBS:
            return attribute, 0, names["attribute"][attribute], PLAIN, 0
        if attribute == ATTRIB_NONE and title < TITLES:
            return title + 52, 1, names["title"][title], PLAIN, 0
        assert attribute == ATTRIB_NONE and title == TITLE_NONE
        return 51, 2, 886, PLAIN, 0
    if method == 1:
        c = num(s["chapter"])
        assert c < 6
        return c, c, (names["chapter"][c] if c else 888), PLAIN, 0
    if method == 2:
        e = names["energy"][num(s["energy"])]
        a = num(s["adrenaline"])
        if e:
            return (e + 0x20000) & 0xFFFFFFFF, (e + 0x20000) & 0xFFFFFFFF, 58916, NUMBER, e & 0xFFFFFFFF
        if a:
            strikes = math.ceil(a / 25)
            return strikes + 0x10000, strikes + 0x10000, 58915, NUMBER, strikes
        return 0, 0, 892, PLAIN, 0
    if method == 3:
        elite = num(s["flags"]) & 0x4
        return (0, 0, 59869, PLAIN, 0) if elite else (1, 1, 59870, PLAIN, 0)
    if method == 4:
        p = num(s["profession"])
        if p == 0:
            order = 0
        elif not user:
            order = 4
        else:
            order = 1 if p == USER[1] else 2 if p == USER[2] else 3
        text = [57818, 57820, 57822, 57819, 57821][order]
        return (p, order, text, PLAIN, 0) if order == 0 else (p, order, text, TEXT, names["profession"][p])
    if method == 5:
        r = num(s["recharge"])
        if r == 0:
            return r, r, 58917, PLAIN, 0
        if r == 0x7FFFFFFF:
            return r, r, 58918, NUMBER, 0
        return r, r, 58919, NUMBER, r
    if method == 6:
        t, b, c, d = num(s["type"]), 11, 4, 0
        if t == 16:
            t = 10
        elif t == 6:
            d = (num(s["flags"]) >> 23) & 1
        elif t == 14:
            c, d = num(s["comboState"]), num(s["attackCompat"])
        elif t == 22:
            b = num(s["profession"])
        return (((t + (c << 20) + d * 256) << 8) + b) & 0xFFFFFFFF, 0, 0, TYPE, 0
    if method == 7:
        ms = int(np.floor(np.float32(s["activation"]) * np.float32(1000)))
        return (ms, ms, 58921, TIME, ms) if ms else (0, 0, 58920, PLAIN, 0)
    raise ValueError(method)


def main():
    folder, out = sys.argv[1], sys.argv[2]
    names = {
        "attribute": {num(r["id"]): num(r["name"]) for r in table(folder, "attribute.tsv")},
        "title": {num(r["id"]): num(r["name"]) for r in table(folder, "title.tsv")},
        "chapter": {num(r["chapter"]): num(r["name"]) for r in table(folder, "chaptertext.tsv")},
        "energy": {num(r["index"]): num(r["cost"]) for r in table(folder, "energy.tsv")},
        "profession": {num(r["index"]): num(r["value"]) for r in table(folder, "chartext.tsv")
                       if r["table"] == "profession"},
    }
    skills = table(folder, "skill.tsv")
    lines = []
    for s in skills:
        skill = num(s["id"])
        for method in range(8):
            for user in ((1, 0) if method == 4 else (1,)):
                key, order, text, kind, param = grouping(method, s, user, names)
                lines.append(f"{{{method}, {user}, {skill}, {key}u, {order}u, {text}u, {kind}u, {param}u}},")
    os.makedirs(os.path.dirname(out) or ".", exist_ok=True)
    with open(out, "w", encoding="utf-8") as f:
        f.write("// Written by gen_sklist_cases.py: {method, with user, skill, key, order, title text, kind, "
                "parameter}.\n")
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())
