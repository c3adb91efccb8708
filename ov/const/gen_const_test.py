#!/usr/bin/env python3
"""The generator refuses broken data and names the file and line.

Usage: gen_const_test.py GEN_CONST DATA_DIR
Each case copies the data into a temporary folder, breaks one file and runs
the generator, which must fail with the expected "file:line" in its message.
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile


def replace_line(path, match, new):
    """Replaces the first line starting with match; returns its line number."""
    lines = open(path, encoding="utf-8").read().split("\n")
    for i, line in enumerate(lines):
        if line.startswith(match):
            if new is None:
                del lines[i]
            else:
                lines[i] = new(line)
            open(path, "w", encoding="utf-8").write("\n".join(lines))
            return i + 1
    raise AssertionError(f"{match!r} not in {path}")


def append(path, text):
    with open(path, "a", encoding="utf-8") as f:
        f.write(text + "\n")
    return len(open(path, encoding="utf-8").read().rstrip("\n").split("\n"))


def sub(path, old, new):
    text = open(path, encoding="utf-8").read()
    assert old in text, (path, old)
    open(path, "w", encoding="utf-8").write(text.replace(old, new, 1))


def cell(line, col, value):
    cells = line.split("\t")
    cells[col] = value
    return "\t".join(cells)


def set_cols(path, key, changes, report=None):
    """Sets columns (by header name) of the row whose first cell is key;
    returns the line number of the row report (default: key)."""
    lines = open(path, encoding="utf-8").read().split("\n")
    header = next(l for l in lines if l and not l.startswith("#")).split("\t")
    found = {}
    for i, line in enumerate(lines):
        cells = line.split("\t")
        if line.startswith("#") or len(cells) != len(header):
            continue
        found[cells[0]] = i + 1
        if cells[0] == str(key):
            for col, value in changes.items():
                cells[header.index(col)] = str(value)
            lines[i] = "\t".join(cells)
    open(path, "w", encoding="utf-8").write("\n".join(lines))
    return found[str(key if report is None else report)]


def first_row(path, test):
    """The id of the first data row whose cells (by header name) pass test."""
    lines = [l for l in open(path, encoding="utf-8").read().split("\n") if l and not l.startswith("#")]
    header = lines[0].split("\t")
    for line in lines[1:]:
        row = dict(zip(header, line.split("\t")))
        if test(row):
            return row[header[0]]
    raise AssertionError(path)


def cols_where(test, changes):
    return lambda p: set_cols(p, first_row(p, test), changes)


def clear_all(path, col, value, new):
    """Sets col to new in every row where it is value."""
    while True:
        try:
            key = first_row(path, lambda r: r[col] == value)
        except AssertionError:
            return None
        set_cols(path, key, {col: new})


PROF1 = lambda r: r["profession"] == "1" and int(r["flags"], 0) & 0x400000 == 0 and int(r["id"]) > 1300
CASES_GAME = [
    ("skill count", "skill.tsv", lambda p: replace_line(p, "3432\t", None) and None, "rows, expected 3433"),
    ("touch and half range", "skill.tsv", lambda p: set_cols(p, 1300, {"flags": "0xA"}), "touch and half range"),
    ("elite single label", "skill.tsv", lambda p: set_cols(p, 1300, {"type": 13, "flags": "0x4"}), "type 13 has no elite label"),
    ("touch without form", "skill.tsv", lambda p: set_cols(p, 1300, {"type": 3, "flags": "0x6"}), "type 3 has no touch label"),
    ("half range type 6", "skill.tsv", lambda p: set_cols(p, 1300, {"type": 6, "flags": "0x800008"}), "type 6 has no half range"),
    ("half range attack", "skill.tsv", lambda p: set_cols(p, 1300, {"type": 14, "attackCompat": 1, "comboState": 0,
                                                                       "flags": "0x8"}), "type 14 has no half range"),
    ("touch bow attack", "skill.tsv", lambda p: set_cols(p, 1300, {"type": 14, "attackCompat": 2, "comboState": 0,
                                                                      "flags": "0x2"}), "type 14 has no touch"),
    ("half range combo", "skill.tsv", lambda p: set_cols(p, 1300, {"type": 14, "attackCompat": 2, "comboState": 1,
                                                                      "flags": "0x8"}), "type 14 has no half range"),
    ("touch global", "skill.tsv", lambda p: set_cols(p, 1300, {"type": 22, "flags": "0x6"}), "type 22 has no touch"),
    ("energy and adrenaline", "skill.tsv", lambda p: set_cols(p, 1300, {"energy": 3, "adrenaline": 50}), "adrenaline"),
    ("upkeep sacrifice", "skill.tsv", lambda p: set_cols(p, 1300, {"scale3Min": "0x20000", "healthSacrifice": 10}), "upkeep"),
    ("foreign attribute", "skill.tsv", cols_where(PROF1, {"attribute": 0}), "is not of profession 1"),
    ("skill 0", "skill.tsv", lambda p: set_cols(p, 0, {"title": 5}), "skill 0"),
    ("energy index", "skill.tsv", lambda p: set_cols(p, 1300, {"energy": 13, "adrenaline": 0}), "above 12"),
    ("related skill", "skill.tsv", lambda p: set_cols(p, 1300, {"relatedSkill": 3434}), "above 3433"),
    ("pool profession", "skill.tsv", lambda p: set_cols(p, 11, {"profession": 2, "attribute": 51}), "pool of profession 1"),
    ("elite pool", "skill.tsv", lambda p: set_cols(p, 113, {"flags": 0}), "elite pools hold exactly elite skills"),
    ("elite outside", "skill.tsv", lambda p: set_cols(p, 11, {"flags": 4, "type": 3}), "elite pools hold exactly elite skills"),
    ("foreign text range", "skill.tsv", lambda p: set_cols(p, 1300, {"name": 98000}), "outside the game data's text ids"),
    ("textless name", "skill.tsv", lambda p: set_cols(p, 1300, {"name": 68100}), "no English text"),
    ("rule without rows", "skill.tsv", lambda p: clear_all(p, "title", "5", 48), "no row with title 5"),
    ("energy table", "energy.tsv", lambda p: replace_line(p, "12\t", lambda l: cell(l, 1, "24")), "expected 25"),
    ("successor loop", "mission.tsv", lambda p: set_cols(p, 12, {"flags": "0x8000000", "successor": 10}, report=10), "loop"),
    ("no successor", "mission.tsv", lambda p: set_cols(p, 40, {"successor": 877}), "without a successor"),
    ("world value", "mission.tsv", lambda p: set_cols(p, 5, {"world": 7}), "world 7"),
    ("world count", "mission.tsv", lambda p: set_cols(p, first_row(p, lambda r: r["world"] == "1"), {"world": 0}) and None,
     "world 0 has 363 maps"),
    ("party sizes", "mission.tsv", lambda p: set_cols(p, 5, {"minPartySize": 8, "maxPartySize": 4}), "below 8"),
    ("map file clash", "mission.tsv", lambda p: set_cols(p, 5, {"mapFileId": 3000007}), "is also skill icon"),
    ("chapter 4 maps", "missionchapter.tsv", lambda p: set_cols(p, 4, {"port": 3}), "chapters 4 and 5"),
    ("formula quantity", "formula.tsv", lambda p: set_cols(p, 7, {"elements": "3:0"}), "outside 1.."),
    ("formula element", "formula.tsv", lambda p: set_cols(p, 7, {"elements": "41:1"}), "outside 0..40"),
    ("formula alt cost", "formula.tsv", lambda p: set_cols(p, 7, {"altCost": 2}), "not 0, 1 or 15"),
    ("book type", "book.tsv", lambda p: set_cols(p, 0, {"bookType": 5}), "above 4"),
    ("empty book pages", "book.tsv", lambda p: set_cols(p, 5, {"pages": "-1:0:0:0"}), "has pages"),
    ("attribute profession", "attribute.tsv", lambda p: set_cols(p, 0, {"profession": 4}), "expected 5"),
    ("primary attributes", "attribute.tsv", lambda p: set_cols(p, 3, {"primary": 1}) and None, "2 primary attributes"),
    ("unlock ids", "pvpunlock.tsv", lambda p: set_cols(p, 9, {"unlockId": 1003}), "is also the unlock id"),
    ("hero price", "hero.tsv", lambda p: set_cols(p, 3, {"price": 5000}), "no hero price"),
    ("store categories", "store.tsv", lambda p: set_cols(p, 3, {"category": 2}) and None, "3 categories"),
    ("store limit", "store.tsv", lambda p: set_cols(p, 3, {"limit": 5}), "column 'limit'"),
    ("detailed grid", "world.tsv", lambda p: set_cols(p, 1, {"chunkCX": 8}), "expected 32 tiles"),
    ("world rectangle", "world.tsv", lambda p: set_cols(p, 0, {"width": 16384}), "not the detailed grid's span"),
    ("place outside", "mission.tsv", lambda p: set_cols(p, 1, {"iconX": 8193}), "outside world 0's rectangle"),
    ("area outside", "mission.tsv", lambda p: set_cols(p, 1, {"area0": "8000,100,8200,200"}), "outside world 0's rectangle"),
    ("tile past grid", "worldtile.tsv", lambda p: replace_line(p, "0\tdetailed\t0\t0\t", lambda l: cell(l, 2, "16")), "above 15"),
    ("starter order", "starteritem.tsv", lambda p: replace_line(p, "1\t0\t0\t", lambda l: cell(l, 2, "1")), "expected 0"),
    ("colour name", "itemcolor.tsv", lambda p: replace_line(p, "13\t", lambda l: cell(l, 1, "2167")), "expected 92318"),
]


# (name, file, edit(path) -> expected line or None for "any line", words expected in the message)
CASES = [
    ("broken count", "textstyle.tsv", lambda p: replace_line(p, "14\t", None) and None, "rows, expected 15"),
    ("exact value", "textstyle.tsv", lambda p: replace_line(p, "9\t", lambda l: cell(l, 3, "236")), "differs"),
    ("exact range", "fontrange.tsv", lambda p: replace_line(p, "0xAC00", lambda l: cell(l, 1, "0xD7A5")), "expected"),
    ("out of range", "font.tsv", lambda p: replace_line(p, "5\t", lambda l: cell(l, 5, "71")), "above 70"),
    ("duplicate", "txtemb.tsv", lambda p: append(p, "53\t2\tOui"), "duplicate embedded text 53"),
    ("non-7-bit default", "txtemb.tsv", lambda p: replace_line(p, "53\t0\t", lambda l: cell(l, 2, "Y\\xE9s")), "7-bit"),
    ("quoted text", "txtemb.tsv", lambda p: replace_line(p, "55\t0\t", lambda l: cell(l, 2, "Okay")), "expected 'OK'"),
    ("variant conversions", "txtemb.tsv", lambda p: replace_line(p, "22\t3\t", lambda l: cell(l, 2, "Dateien")), "conversions"),
    ("count against choices", "colorinfo.tsv", lambda p: replace_line(p, "hair\t0\t4\t", lambda l: cell(l, 4, "27")), "appearance choices"),
    ("reference past a list", "colorinfo.tsv", lambda p: replace_line(p, "skin\t0\t10\t", lambda l: cell(l, 3, "160")), "pass the list"),
    ("starter", "itemcolorstarter.tsv", lambda p: replace_line(p, "0\t", lambda l: cell(l, 1, "1")), "expected 9"),
    ("not a number", "colorhair.tsv", lambda p: replace_line(p, "7\t", lambda l: cell(l, 2, "x")), "not a number"),
    ("file id clash", "textfile.tsv", lambda p: replace_line(p, "1\t", lambda l: cell(l, 1, "1048600")), "is also string file"),
    ("rectangle past the blit", "compositetex.tsv", lambda p: replace_line(p, "0\t0\t0\t7\t", lambda l: cell(l, 5, "0,224,512,257")), "outside blit 0"),
    ("empty rectangle", "compositetex.tsv", lambda p: replace_line(p, "0\t0\t1\t0\t", lambda l: cell(l, 5, "0,64,512,64")), "is empty"),
    ("rectangle words", "compositetex.tsv", lambda p: replace_line(p, "0\t0\t1\t1\t", lambda l: cell(l, 5, "0,64,512")), "x0,y0,x1,y1"),
]
CASES_EXTRA = [
    ("secured text", "chartext.tsv", lambda p: replace_line(p, "damage\t0\t", lambda l: cell(l, 2, "98950")), "secured"),
    ("textless id", "chartext.tsv", lambda p: replace_line(p, "damage\t1\t", lambda l: cell(l, 2, "98649")), "no English text"),
    ("exact text id", "chartext.tsv", lambda p: replace_line(p, "faction\t3\t", lambda l: cell(l, 2, "95123")), "expected 95122"),
    ("missing index", "timetext.tsv", lambda p: replace_line(p, "day\t3\t", None) and None, "lacks the indexes [3]"),
    ("language table", "language.tsv", lambda p: replace_line(p, "10\t", lambda l: cell(l, 2, "58783")), "expected"),
    ("appearance choices", "appearance.tsv", lambda p: replace_line(p, "face\t1\t1\t", lambda l: cell(l, 8, "7")), "expected"),
    ("appearance exceptions", "appearance.json", lambda p: sub(p, '"1": [8]', '"1": [8, 9]'), "offered choices, expected 28"),
    ("sealed pool size", "sealeddeck.json", lambda p: sub(p, '"eliteCount": 3', '"eliteCount": 2'), "expected"),
]


def run(gen, folder, out):
    return subprocess.run([sys.executable, gen, folder, out], capture_output=True, text=True)


def main():
    gen, data = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        good = run(gen, data, os.path.join(tmp, "ok.cpp"))
        if good.returncode:
            print("the committed data fails:", good.stderr)
            return 1

        def check(numbered):
            n, (name, file, edit, words) = numbered
            folder = os.path.join(tmp, f"data{n}")
            shutil.copytree(data, folder)
            line = edit(os.path.join(folder, file))
            r = run(gen, folder, os.path.join(tmp, f"bad{n}.cpp"))
            shutil.rmtree(folder, ignore_errors=True)
            where = f"{file}:{line}" if line else f"{file}"
            if r.returncode == 0 or where not in r.stderr or words not in r.stderr:
                return False, f"FAIL {name}: expected '{where}' and '{words}', got rc {r.returncode}: {r.stderr.strip()}"
            return True, f"ok   {name}: {r.stderr.strip()[:150]}"

        # The cases are independent: a few at a time keeps the test short.
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(check, enumerate(CASES + CASES_EXTRA + CASES_GAME)))
    for _, message in results:
        print(message)
    return 0 if all(ok for ok, _ in results) else 1

if __name__ == "__main__":
    sys.exit(main())
