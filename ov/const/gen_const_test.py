#!/usr/bin/env python3
"""The generator refuses broken data and names the file and line.

Usage: gen_const_test.py GEN_CONST DATA_DIR
Each case copies the data into a temporary folder, breaks one file and runs
the generator, which must fail with the expected "file:line" in its message.
"""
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
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        good = run(gen, data, os.path.join(tmp, "ok.cpp"))
        if good.returncode:
            print("the committed data fails:", good.stderr)
            return 1
        for name, file, edit, words in CASES + CASES_EXTRA:
            folder = os.path.join(tmp, "data")
            shutil.rmtree(folder, ignore_errors=True)
            shutil.copytree(data, folder)
            line = edit(os.path.join(folder, file))
            r = run(gen, folder, os.path.join(tmp, "bad.cpp"))
            where = f"{file}:{line}" if line else f"{file}"
            if r.returncode == 0 or where not in r.stderr or words not in r.stderr:
                print(f"FAIL {name}: expected '{where}' and '{words}', got rc {r.returncode}: {r.stderr.strip()}")
                failures += 1
            else:
                print(f"ok   {name}: {r.stderr.strip()[:150]}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
