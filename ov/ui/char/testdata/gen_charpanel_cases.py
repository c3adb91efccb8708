#!/usr/bin/env python3
"""Writes charpanel_cases.inc: what character select's info panel shows for
characters with many summaries (the coded text of every child, which
children show and the answers to its queries), the delete dialog's typed-name
check and the rename buttons' states, worked out here from the panel's and
the dialogs' rules apart from the code. Mission names, chapter texts and
profession names are read from the game data tables (ov/const/data).

    python3 ov/ui/char/testdata/gen_charpanel_cases.py > ov/ui/char/testdata/charpanel_cases.inc
"""
import csv
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, '..', '..', '..', 'const', 'data')
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', '..', 'engine', 'text', 'testdata'))
import textcode  # noqa: E402
from textcode import concat  # noqa: E402

NO_MAP = 877


def table(name):
    with open(os.path.join(DATA, name), encoding='utf-8') as f:
        rows = [line for line in f if line.strip() and not line.startswith('#')]
    return list(csv.DictReader(rows, delimiter='\t'))


MISSION_NAME = {int(r['id']): int(r['name']) for r in table('mission.tsv')}
CHAPTER_TEXT = {int(r['chapter']): int(r['account']) for r in table('chaptertext.tsv')}
PROFESSION_NAME = {int(r['index']): int(r['value']) for r in table('chartext.tsv') if r['table'] == 'profession'}


def encode(text_id, *params):
    return textcode.encode(text_id, params)


# Summaries as the server stores them: version u16, map u16, tag u32,
# appearance u32, location key 4 x u32, bits u32 (chapter 0-3, level 4-8,
# PvP 9, secondary profession 10-13, stats visibility 14), item count u8,
# 4 reserved bytes; no items here.
def appearance(profession, sex, race=0):
    return sex | profession << 20 | race << 30


def summary(version=6, map_id=0, key=(0, 0, 0, 0), profession=1, sex=0, chapter=1, level=1, pvp=0, secondary=0,
            vis=0):
    bits = chapter | level << 4 | pvp << 9 | secondary << 10 | (vis << 14 if version >= 5 else 0)
    return struct.pack('<HHII4IIB4s', version, map_id, 0x61626364, appearance(profession, sex), *key, bits, 0,
                       b'\0' * 4)


def decoded(data):
    """The fields the panel reads, or None when the summary is not valid:
    undecodable, out of range or stale (version 3)."""
    if len(data) < 37:
        return None
    version, map_id, _, app, k0, k1, k2, k3, bits = struct.unpack_from('<HHII4II', data)
    if version < 4 or version > 6:
        return None
    fields = dict(map=map_id if map_id < NO_MAP else NO_MAP, key=(k0, k1, k2, k3), profession=(app >> 20) & 15,
                  race=app >> 30, sex=app & 1, chapter=bits & 15, level=(bits >> 4) & 31, pvp=(bits >> 9) & 1,
                  secondary=(bits >> 10) & 15, vis=1 if version == 4 else (bits >> 14) & 1)
    if fields['profession'] > 10 or fields['race'] > 2 or fields['chapter'] > 5 or fields['secondary'] > 10:
        return None
    return fields


SHOWN, CODED, CLEARED = 1, 2, 4  # child flags; no CODED or CLEARED: its text is not looked at


def panel(name, data):
    """(valid, chapter, pvp, primary, secondary, children 0 to 6 as (flags, words))."""
    children = [(0, [])] * 7
    children[3] = (SHOWN | CODED, encode(8, (7, name)))
    s = decoded(data) if data is not None else None
    if s is None:
        children[5] = (SHOWN | CODED, concat(encode(460), 11))
        return False, -1, 0, 11, 11, children
    marker = 10 if s['sex'] else 11
    if any(s['key']):
        place = 511
    elif s['map'] != 0 and s['map'] < NO_MAP:
        place = MISSION_NAME[s['map']]
    else:
        place = None
    children[2] = (SHOWN | CODED, concat(encode(455, (10, encode(place))), marker)) if place else (SHOWN | CLEARED, [])
    if s['pvp']:
        children[6] = (SHOWN | CODED, concat(encode(457), marker))
        children[0] = (0, [])
    else:
        children[6] = (SHOWN | CODED, concat(encode(456), marker))
        if 1 <= s['chapter'] <= 5:
            children[0] = (SHOWN | CODED, concat(encode(CHAPTER_TEXT[s['chapter']]), marker))
        else:
            children[0] = (SHOWN | CLEARED, [])
    children[1] = (SHOWN | CODED, concat(encode(458, (1, s['level'])), marker))
    primary = s['profession'] if s['profession'] < 11 else 0
    secondary = s['secondary'] if s['secondary'] < 11 else 0
    if secondary:
        prof = encode(767, (10, encode(PROFESSION_NAME[primary])), (11, encode(PROFESSION_NAME[secondary])))
    else:
        prof = encode(PROFESSION_NAME[primary] if primary else 3)
    children[4] = (SHOWN | CODED, concat(prof, marker))
    return True, s['chapter'], s['pvp'], s['profession'], s['secondary'], children


# (label, name, summary bytes or None for no record of the character)
INFO_CASES = [
    ('guild hall, whatever the map', 'Ayla Stormwind', summary(map_id=250, key=(7, 0, 0, 9), profession=4, sex=1,
                                                                 chapter=2, level=15, vis=1)),
    ('map place, two professions', 'Bren Oakheart', summary(map_id=250, profession=7, chapter=1, level=20,
                                                            secondary=10)),
    ('no place, chapter 0, no profession', 'Cole Dust', summary(map_id=0, profession=0, chapter=0, level=1)),
    ('PvP without chapter', 'Dara Vex', summary(map_id=5, profession=2, sex=1, chapter=3, level=20, pvp=1,
                                                secondary=6)),
    ('map beyond the table', 'Eon Far', summary(map_id=900, profession=3, chapter=5, level=9)),
    ('secondary 11', 'Fen Odd', summary(map_id=5, profession=1, chapter=1, level=3, secondary=11)),
    ('chapter 5, map 876', 'Gale Last', summary(map_id=876, profession=9, chapter=5, level=31, secondary=1)),
    ('stale version 3', 'Hugo Old', summary(version=3, map_id=5, profession=1, chapter=1)),
    ('version 4 sets the stats bit', 'Ivy Four', summary(version=4, map_id=0, key=(0, 0, 1, 0), profession=5,
                                                         chapter=1, level=4)),
    ('no summary', 'Jon Empty', b''),
    ('missing record', 'Kai Gone', None),
    ('a name of 20 units', 'Lorelei Abernathyson', summary(map_id=1, profession=6, sex=1, chapter=4, level=11)),
]


def c_words(words):
    return '{%s}' % ', '.join('0x%x' % w for w in words)


def c_bytes(data):
    return '{%s}' % ', '.join('0x%02x' % b for b in data)


def c_wide(text):
    out = ''
    for c in text:
        if c in '\\"':
            out += '\\' + c
        elif ' ' <= c <= '~':
            out += c
        elif c == '\t':
            out += '\\t'
        else:
            out += '\\u%04x' % ord(c)
    return 'L"%s"' % out


def normalize(text):
    words = ''.join(' ' if ord(c) in range(9, 14) or c == ' ' else c for c in text).split(' ')
    out = []
    for w in words:
        if w:
            out.append(''.join((c.upper() if i == 0 else c.lower()) if c.isascii() else c for i, c in enumerate(w)))
    return ' '.join(out)


# The delete dialog: (typed text, character name).
DELETE_CASES = [
    ('Ayla Stormwind', 'Ayla Stormwind'), ('ayla stormwind', 'Ayla Stormwind'),
    ('  AYLA   STORMWIND ', 'Ayla Stormwind'), ('ayla\tstormwind', 'Ayla Stormwind'),
    ('Ayla Stormwin', 'Ayla Stormwind'), ('Ayla Stormwinds', 'Ayla Stormwind'), ('', 'Ayla Stormwind'),
    ('AylaStormwind', 'Ayla Stormwind'), ('mcDonald Xy', 'Mcdonald Xy'), ('mcDonald Xy', 'McDonald Xy'),
    ('o\'neil ab', 'O\'neil Ab'), ('\u00e9mile z\u00c9', '\u00e9mile Z\u00c9'), ('x', 'X'), ('', ''),
]


def rename_enabled(enabled, valid, new, old):
    return enabled and valid and new != '' and new != old


def paid_enabled(enabled, typed, valid, new, old, bought, used):
    return rename_enabled(enabled, valid, new, old) and old != '' and normalize(typed) == old and bought > used


# The rename buttons: (dialog enabled, typed text, new name valid, new name,
# old name, renames bought, renames used).
OLD = 'Ayla Stormwind'
RENAME_CASES = [
    (True, 'ayla stormwind', True, 'Ayla Rainwind', OLD, 1, 0),
    (False, 'ayla stormwind', True, 'Ayla Rainwind', OLD, 1, 0),
    (True, 'ayla stormwind', False, 'Ayla Rainwind', OLD, 1, 0),
    (True, 'ayla stormwind', True, OLD, OLD, 1, 0),
    (True, 'ayla stormwind', True, '', OLD, 1, 0),
    (True, 'ayla storm', True, 'Ayla Rainwind', OLD, 1, 0),
    (True, 'ayla stormwind', True, 'Ayla Rainwind', OLD, 1, 1),
    # More used than bought: no rename is left, though the counts differ.
    (True, 'ayla stormwind', True, 'Ayla Rainwind', OLD, 1, 3),
    (True, 'ayla stormwind', True, 'Ayla Rainwind', OLD, 0, 0),
    (True, 'ayla stormwind', True, 'Ayla Rainwind', OLD, 5, 4),
    (True, 'ayla stormwind', True, 'ayla stormwind', OLD, 2, 0),
]


def main():
    print('// Generated by gen_charpanel_cases.py; do not edit.')
    print('enum : uint32_t { INFO_SHOWN = %d, INFO_CODED = %d, INFO_CLEARED = %d };' % (SHOWN, CODED, CLEARED))
    print('struct InfoChild {\n  uint32_t flags;\n  std::vector<uint16_t> words;\n};')
    print('struct InfoCase {\n  const char* label;\n  const wchar_t* name;\n  bool hasRecord;\n'
          '  std::vector<uint8_t> summary;\n  bool valid;\n  int32_t chapter, pvp, primary, secondary;\n'
          '  InfoChild children[7];\n};')
    print('const InfoCase kInfoCases[] = {')
    for label, name, data in INFO_CASES:
        valid, chapter, pvp, primary, secondary, children = panel(name, data)
        kids = ', '.join('{%d, %s}' % (f, c_words(w)) for f, w in children)
        print('    {"%s", %s, %s, %s, %s, %d, %d, %d, %d, {%s}},' % (
            label, c_wide(name), 'true' if data is not None else 'false', c_bytes(data or b''),
            'true' if valid else 'false', chapter, pvp, primary, secondary, kids))
    print('};')
    print('struct DeleteCase {\n  const wchar_t* typed;\n  const wchar_t* name;\n  bool matches;\n};')
    print('const DeleteCase kDeleteCases[] = {')
    for typed, name in DELETE_CASES:
        print('    {%s, %s, %s},' % (c_wide(typed), c_wide(name), 'true' if name and normalize(typed) == name
                                     else 'false'))
    print('};')
    print('struct RenameCase {\n  bool enabled;\n  const wchar_t* typed;\n  bool valid;\n  const wchar_t* newName;\n'
          '  const wchar_t* oldName;\n  uint32_t bought, used, available;\n  bool rename, paid;\n};')
    print('const RenameCase kRenameCases[] = {')
    for enabled, typed, valid, new, old, bought, used in RENAME_CASES:
        print('    {%s, %s, %s, %s, %s, %du, %du, %du, %s, %s},' % (
            'true' if enabled else 'false', c_wide(typed), 'true' if valid else 'false', c_wide(new), c_wide(old),
            bought, used, max(bought - used, 0), 'true' if rename_enabled(enabled, valid, new, old) else 'false',
            'true' if paid_enabled(enabled, typed, valid, new, old, bought, used) else 'false'))
    print('};')
    # The dialogs' texts: the delete question, renames left or none, the
    # typed name matching or not.
    for name, words in (('kDeleteAsk', encode(469, (7, OLD))), ('kNoneLeft', encode(87733)),
                        ('kOneLeft', encode(87734)), ('kMismatch', encode(87735)), ('kMatch', encode(87736))):
        print('const std::vector<uint16_t> %s = %s;' % (name, c_words(words)))


main()
