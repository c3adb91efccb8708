#!/usr/bin/env python3
"""Expected line breaks of the frame text layout for a corpus, written as a
C++ include for text_test.cpp.

The rule, from the layout's description: a line holds what fits; a line feed
ends it; otherwise it breaks at the last place before the first character
that did not fit where a break is allowed (before a space or other control
character, or next to an East Asian wide character unless the next one may
not start a line or the previous one may not end it), dropping the spaces
before the break and consuming one space or control character at it. A word
longer than the line is cut; a line at indent 0 always takes at least one
character, and never the half of a surrogate pair.

Metrics are those of the tests' default font, measured as the graphics
layer measures (gen_test_font.py beside the fonts' test data): at height 14
a character is 7 wide, a wide one (U+1100 and up) 14, a space or control
character 3.5, a letter after a character that is not a letter 0.875 more;
the width available is rounded to the font's pixels.

Run from this folder: python3 gen_linebreaks.py > linebreaks_expected.inc
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'gr', 'fnt', 'testdata'))
sys.dont_write_bytecode = True
import gen_test_font  # noqa: E402

HEIGHT = 14.0

NO_BREAK_BEFORE = set([
    0x0021, 0x0022, 0x0025, 0x0027, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D,
    0x00B0, 0x00B7, 0x2013, 0x2014, 0x2019, 0x201D, 0x2022, 0x2025, 0x2026, 0x2027, 0x2032, 0x2033,
    0x3001, 0x3002, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x301E, 0x3041, 0x3043, 0x3045,
    0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30FB, 0x30FC, 0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E,
    0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF64, 0xFF70, 0xFF9E, 0xFF9F, 0xFFE0])
NO_BREAK_AFTER = set([
    0x0028, 0x005B, 0x005C, 0x007B, 0x00A5, 0x2018, 0x2019, 0x201C, 0x2035, 0x3008, 0x300A, 0x300C,
    0x300E, 0x3010, 0x3014, 0x301D, 0xFF04, 0xFF08, 0xFF3B, 0xFF5B, 0xFFE1, 0xFFE5, 0xFFE6])
assert len(NO_BREAK_BEFORE) == 71 and len(NO_BREAK_AFTER) == 23


def wide(c):
    return (0x3000 <= c <= 0x9FAF or 0xAC00 <= c <= 0xD7A3 or 0xF900 <= c <= 0xFAFF
            or 0xFF00 <= c <= 0xFFDC)


def units(text):
    out = []
    for ch in text:
        c = ord(ch)
        if c > 0xFFFF:
            c -= 0x10000
            out += [0xD800 + (c >> 10), 0xDC00 + (c & 0x3FF)]
        else:
            out.append(c)
    return out


def fits(u, start, count, avail):
    """What the font measures of count units in avail units of width."""
    limit = max(0, int((gen_test_font.HEIGHT * avail + HEIGHT / 2) / HEIGHT))
    return gen_test_font.measure(u[start:start + count], limit)[0]


def may_break_before(u, line_start, p):
    c = u[p]
    if p == line_start:
        return c < 33
    prev = u[p - 1]
    if c >= 33 and not wide(c) and not wide(prev):
        return False
    return c not in NO_BREAK_BEFORE and prev not in NO_BREAK_AFTER


def is_high(c):
    return 0xD800 <= c <= 0xDBFF


def is_low(c):
    return 0xDC00 <= c <= 0xDFFF


def lines(u, line_width):
    out, q = [], 0
    while q < len(u) and u[q] != 0:
        left = len(u) - q
        c = fits(u, q, left, line_width)
        if 0 < c < left and is_high(u[q + c - 1]) and is_low(u[q + c]):
            c -= 1
        e = q + c
        for i in range(q, q + c):
            if u[i] == 10:
                e = i
                break
        if e == len(u) or u[e] == 0:
            end = nxt = e
        else:
            p = e
            while p > q and not may_break_before(u, q, p):
                p -= 1
            if may_break_before(u, q, p):
                nxt = p + 1 if u[p] < 33 else p
                end = p
                while end > q and u[end - 1] < 33:
                    end -= 1
            else:
                end = nxt = e
        if nxt == q:
            n = 2 if left > 1 and is_high(u[q]) and is_low(u[q + 1]) else 1
            end = nxt = q + n
        out.append((q, end - q, nxt - q))
        q = nxt
    return out


CORPUS = [
    ("hello world", 9 * 7),
    ("The quick brown fox jumps over the lazy dog; it was not amused.", 140),
    ("Supercalifragilisticexpialidocious words", 70),
    ("a  b   c    d", 21),
    ("(parenthesised) [bracketed] {braced}", 60),
    ("\u65e5\u672c\u8a9e\u306e\u6587\u7ae0\u3067\u3059\u3002\u300c\u5f15\u7528\u300d\u3068\uff0c\u30c6\u30b9\u30c8\u3067\u3059\u3002", 70),
    ("\u3042\u3044\u3046\u3048\u3002\u304b\u304d\u304f\u3051\u3053", 56),
    ("\u3042\u3044\u3046\u300c\u304b\u304d\u304f\u3051\u3053", 56),
    ("\ud55c\uad6d\uc5b4 \ubb38\uc7a5\uc785\ub2c8\ub2e4\u3002", 42),
    ("Orvanta\u4e16\u754c\u3078\u3088\u3046\u3053\u305d, welcome to the world!", 100),
    ("price \uffe5100 and (\u65e5\u672c) \u201cquoted\u201d text", 70),
    ("ab\U0001F600cd\U0001F600\U0001F600ef", 35),
    ("\U0001F600\U0001F600\U0001F600", 20),
    ("line one\nline two\r\nthird\ttabbed line\n\nend", 120),
    ("  leading spaces and trailing   ", 50),
    ("abc", 0),
    ("\u4e00\u4e01\u4e02", 0),
    ("x" * 30, 49),
]


def cpp_units(u):
    return "{%s}" % ", ".join("0x%04X" % c for c in u)


def main():
    print("// Generated by gen_linebreaks.py; do not edit.")
    print("static const BreakCase kBreakCases[] = {")
    for text, w in CORPUS:
        u = units(text)
        ls = lines(u, float(w))
        print("    {%s, %d, %s, {%s}}," % (cpp_units(u), len(u), "%.1ff" % w,
                                          ", ".join("{%d, %d, %d}" % l for l in ls)))
    print("};")


main()
