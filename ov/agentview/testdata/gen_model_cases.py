#!/usr/bin/env python3
"""Expected values of the character models' tests (avcharmodel_test.cpp),
from the weapon table, the held-object rules, the material-bit remapping
and the scale rule. Prints the C++ tables that the test holds."""

WEAPONS = {2: (2, 2), 5: (4, 1), 15: (3, 3), 27: (2, 7), 28: (5, 0), 42: (5, 0), 32: (9, 4), 35: (10, 5),
           36: (11, 6)}


def style(main, off, check6, model_sound):
    if main == 6:
        s = (3 if check6 else 6, 0)
    elif main in (22, 26):
        s = (7 if main == 22 else 8, model_sound)
    else:
        s = WEAPONS.get(main, (0, 0))
    if off == 24 and main not in (22, 36):
        s = (1, s[1])
    return s


print("// {main, off, check6, style, sound} (model sound 9)")
for main in (0, 2, 5, 6, 15, 22, 26, 27, 28, 32, 35, 36, 42, 46, 99):
    for off in (46, 24):
        for check6 in ((False, True) if main == 6 else (False,)):
            s, snd = style(main, off, check6, 9)
            print("{%d, %d, %s, %d, %d}," % (main, off, "true" if check6 else "false", s, snd))


def held(kind, sel, main):
    h = dict(stop=False, main=0, off=0, offkind=0, style=-1)
    if kind == 1: h.update(main=369360, style=11)
    elif kind == 2: h.update(main=369359, off=369356, offkind=10, style=1)
    elif kind == 3:
        if main not in (2, 27):
            h["stop"] = True
            return h
        h.update(main=14392, style=1)
    elif kind == 4: h.update(main=14392, off=158394, offkind=8, style=9)
    elif kind == 5: h.update(main=14392, style=2)
    if sel == 1: h.update(off=175885, offkind=8)
    elif sel == 2 and main == 2: h.update(style=9, off=230701, offkind=8)
    return h


print("// {kind, selector, main, stop, mainModel, offModel, offKind, style}")
for kind, sel, main in ((1, 0, 2), (2, 0, 2), (3, 0, 5), (3, 0, 2), (3, 0, 27), (4, 0, 2), (5, 0, 2), (6, 0, 2),
                        (0, 1, 2), (1, 2, 2), (1, 2, 5), (3, 1, 5)):
    h = held(kind, sel, main)
    print("{%d, %d, %d, %s, %d, %d, %d, %d}," % (kind, sel, main, "true" if h["stop"] else "false", h["main"],
                                                 h["off"], h["offkind"], h["style"]))

MAP = ((4, 5), (0, 0), (3, 6), (7, 7), (10, 2), (11, 1), (8, 8), (13, 4), (14, 9))


def bits(f):
    b = 0
    for src, dst in MAP:
        if f >> src & 1:
            b |= 1 << dst
    return b or 8


print("// {flags, bits}")
for fl in (0, 1, 0x10, 0x8, 0x80, 0x400, 0x800, 0x100, 0x2000, 0x4000, 0x6FFF, 0xFFFFFFFF, 0x20):
    print("{0x%Xu, 0x%Xu}," % (fl, bits(fl)))
