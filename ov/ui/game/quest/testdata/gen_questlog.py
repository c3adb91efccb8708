#!/usr/bin/python3
"""Expected values of the quest log's rules, written as C++ tables.

Worked out from the rules as stated for the quest log: groups and sort
codes, the order of groups and entries, the abandon button, the tag shown on
opening, the selection's effect on the active quest, task splitting and the
detail page's layout.
"""
import random
import sys

NONE = 0xFFFFFFFF


def wlit(s):
    out = 'L"'
    for ch in s:
        if ch in '\\"':
            out += '\\' + ch
        elif 32 <= ord(ch) < 127:
            out += ch
        else:
            out += '\\x%04x" L"' % ord(ch)
    return out + '"'


def fl(x):
    return repr(float(x)) + 'f'


def group_of(qtype, flags):
    """(sort code, text id, parameter kind); the code is 0, 1 or the hash."""
    if qtype != 0 or flags & 0x10:
        return 0, 1123, 1, 'zero'
    if flags & 0x20:
        return 1, 1124, 0, 'one'
    if flags & 0x40:
        return 2, 71288, 2, 'hash'
    return 3, 1125, 2, 'hash'


def abandon(qtype, flags, map_kind):
    if qtype != 0 or flags & 0x10:
        return 0, 0, 0
    if flags & 0x08:
        return 1, 0, 73947
    if map_kind == 0:
        return 1, 1, 0
    return 1, 0, 1119


def open_tag(have_active, active, marker, objectives):
    if have_active:
        if marker or not objectives:
            return 0, active
        return 1, NONE
    if objectives:
        return 1, NONE
    return 2, NONE


def selection(qtype, code, have_active, active):
    if qtype == 1:
        return 1
    if qtype == 0 and not (have_active and active == code):
        return 2
    return 0


def split(text):
    tasks = []
    i = 0
    while i < len(text):
        done = False
        low = text[i:i + 4].lower()
        if low == '{sc}':
            done = True
            i += 4
        elif low[:3] == '{s}':
            i += 3
        if i >= len(text):
            break
        j = text.find('{', i + 1)
        if j < 0:
            j = len(text)
        tasks.append((text[i:j], done))
        i = j
    return tasks


def main():
    rnd = random.Random(127)
    out = []
    w = out.append

    w('// Written by gen_questlog.py; do not edit.')
    w('struct GroupCase { uint32_t type, flags; const wchar_t* category; uint32_t sort, textId, param; int code; };')
    w('// code: 0 or 1 as is, 2 for the hash of the category text')
    w('static const GroupCase kGroupCases[] = {')
    for qtype, flags, cat in [(1, 0, ''), (0, 0x10, 'Tales'), (0, 0x30, 'Tales'), (0, 0x20, 'Tales'),
                              (0, 0x60, 'Tales'), (0, 0x40, 'Tales'), (0, 0x04, 'Tales'),
                              (0, 0x0, 'Tales'), (0, 0x0, 'tales'), (0, 0x50, 'x'), (0, 0x0F, '')]:
        sort, tid, param, code = group_of(qtype, flags)
        w('  {%u, 0x%X, %s, %u, %u, %u, %d},' % (qtype, flags, wlit(cat), sort, tid, param,
                                                 {'zero': 0, 'one': 1, 'hash': 2}[code]))
    w('};')

    # Groups: random sort codes and names; the list keeps them by sort code then name.
    names = ['Alpha', 'alpha', 'Beta', 'B', 'Zed', 'zed', 'Tales', 'Tale', '\u00c9cho', 'Echo', '']
    groups = [(rnd.choice([0, 1, 2, 3]), n) for n in names]
    w('struct NamedItem { uint32_t key; const wchar_t* name; };')
    w('static const NamedItem kGroups[] = {')
    for s, n in groups:
        w('  {%u, %s},' % (s, wlit(n)))
    w('};')
    order = sorted(range(len(groups)), key=lambda k: (groups[k][0], [ord(c) for c in groups[k][1]], k))
    w('static const unsigned kGroupOrder[] = {%s};' % ', '.join(map(str, order)))

    entries = [(rnd.choice([0, 1]), n) for n in names]
    w('static const NamedItem kEntries[] = {')
    for g, n in entries:
        w('  {%u, %s},' % (g, wlit(n)))
    w('};')
    order = sorted(range(len(entries)), key=lambda k: (0 if entries[k][0] else 1, [ord(c) for c in entries[k][1]], k))
    w('static const unsigned kEntryOrder[] = {%s};' % ', '.join(map(str, order)))

    w('struct AbandonCase { uint32_t type, flags, mapKind; bool shown, enabled; uint32_t tip; };')
    w('static const AbandonCase kAbandonCases[] = {')
    for qtype in (0, 1, 2):
        for flags in (0, 0x08, 0x10, 0x18, 0x20, 0x48):
            for mk in (0, 1, 2):
                s, e, t = abandon(qtype, flags, mk)
                w('  {%u, 0x%X, %u, %s, %s, %u},' % (qtype, flags, mk, 'true' if s else 'false',
                                                   'true' if e else 'false', t))
    w('};')

    w('struct OpenCase { bool haveActive; uint32_t active; bool marker, objectives; uint32_t type, code; };')
    w('static const OpenCase kOpenCases[] = {')
    for ha in (False, True):
        for mk in (False, True):
            for ob in (False, True):
                t, c = open_tag(ha, 42, mk, ob)
                w('  {%s, 42, %s, %s, %u, 0x%X},' % (str(ha).lower(), str(mk).lower(), str(ob).lower(), t, c))
    w('};')

    w('struct SelectCase { uint32_t type, code; bool haveActive; uint32_t active, change; };')
    w('static const SelectCase kSelectCases[] = {')
    for qtype, code in ((0, 7), (1, NONE), (2, NONE)):
        for ha, act in ((False, 7), (True, 7), (True, 8)):
            w('  {%u, 0x%X, %s, %u, %u},' % (qtype, code, str(ha).lower(), act, selection(qtype, code, ha, act)))
    w('};')

    texts = ['{s}Find the shrine.{sc}Speak to the elder.', 'Lead text{s}then this', '',
             '{s}', '{sc}', '{SC}Done{S}Open', '{x}odd{s}{sc}', 'plain', '{s}{s}two', '{}{',
             '{sc}a{sc}b{s}c', '{s}\u00e9t\u00e9 {sc}']
    w('struct SplitTask { const wchar_t* text; bool completed; };')
    w('struct SplitCase { const wchar_t* text; unsigned count; SplitTask tasks[6]; };')
    w('static const SplitCase kSplitCases[] = {')
    for t in texts:
        tasks = split(t)
        assert len(tasks) <= 6
        body = ', '.join('{%s, %s}' % (wlit(a), str(b).lower()) for a, b in tasks) or '{nullptr, false}'
        w('  {%s, %u, {%s}},' % (wlit(t), len(tasks), body))
    w('};')

    w('struct PageCase { float H, L, h0, g, d; float tasksY, locationY, descriptionY, measured; };')
    w('static const PageCase kPageCases[] = {')
    for H, L, h0, g, d in ((300, 14, 60, 28, 90), (300, 14, 60, 0, 90), (300, 14, 60, -1, 90),
                           (120, 10, 0, 20, 200), (50.5, 12.5, 5.25, 7.75, 3)):
        y = H - h0 - L
        loc = y
        if g >= 0:
            loc = y - g
            y -= g
            if g > 0:
                y -= L
        meas = h0 + ((L + g) if g >= 0 else 0) + L + d
        w('  {%s},' % ', '.join(fl(x) for x in (H, L, h0, g, d, H - h0, loc, y - d, meas)))
    w('};')

    w('struct ListCase { float below, measured, height; };')
    w('static const ListCase kListCases[] = {')
    for below, meas in ((400, 10), (150, 10), (200, 0), (201, 0), (1000, 500), (1000, 300)):
        w('  {%s},' % ', '.join(fl(x) for x in (below, meas, max(below * 0.4, max(meas, 80)))))
    w('};')
    with open(sys.argv[1], 'w', encoding='ascii') as f:
        f.write('\n'.join(out) + '\n')


main()
