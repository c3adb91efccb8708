#!/usr/bin/env python3
"""Writes charsummary_cases.inc and the fuzz seeds: character summaries as the
server stores them (versions 3 to 6, the 8-byte and 1-byte forms, short,
long and out-of-range ones), each with the summary the client must keep after
decoding it over a known earlier summary, and that summary's re-encoding.

Layout of version 6 (little-endian): version u16, map u16, tag u32,
appearance u32, key 4 x u32, bit word u32 (chapter 0-3, level 4-8, PvP 9,
secondary profession 10-13, stats visibility 14), item count u8, 4 reserved
bytes, then per item id u16, colour u16, third u8. Versions 3 to 5 have 4-byte
items (no third value); 3 is stale; 4 and 3 lack the visibility bit, which
the upgrade sets.

Run: python3 gen_charsummary.py  (writes beside itself)
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
NEWB = 0x6E657762
FIELDS = ('appearance', 'chapter', 'key', 'items', 'level', 'map', 'tag', 'pvp', 'secondary', 'vis')


def appearance(profession=1, race=0, extra=0):
    return extra | (profession << 20) | (race << 30)


# The summary every case decodes over.
PRIOR = dict(appearance=appearance(4, 1, 0x1234), chapter=3, key=[1, 2, 3, 4], items=[(11, 2, 1)], level=7,
             map=5, tag=9, pvp=1, secondary=2, vis=1)


def encode(version, s, count=None, tail=b''):
    items = s['items']
    bits = (s['chapter'] & 15) | (s['level'] & 31) << 4 | (s['pvp'] & 1) << 9 | (s['secondary'] & 15) << 10
    if version >= 5:
        bits |= (s['vis'] & 1) << 14
    out = struct.pack('<HHII4IIB4s', version, s['map'], s['tag'], s['appearance'], *s['key'], bits,
                      len(items) if count is None else count, b'\0\0\0\0')
    for cid, color, third in items:
        out += struct.pack('<HHB', cid, color, third) if version == 6 else struct.pack('<HH', cid, color)
    return out + tail


def sample(**over):
    s = dict(appearance=appearance(7, 2, 0x0A5), chapter=5, key=[0, 0, 0, 0], items=[(301, 4, 0), (77, 9, 3)],
             level=20, map=250, tag=0x61626364, pvp=0, secondary=10, vis=1)
    s.update(over)
    return s


def failed(prior):
    s = dict(prior)
    s.update(appearance=0, chapter=1, level=0, map=0, tag=NEWB, secondary=0, key=[0, 0, 0, 0])
    return s


def decode(data, prior):
    """(ok, stale, summary after)."""
    n = len(data)
    if n > 64:
        return False, False, failed(prior)
    if n == 8:
        a = struct.unpack_from('<I', data)[0]
        if (a >> 20) & 15 > 10 or (a >> 30) > 2:
            return False, False, failed(prior)
        s = dict(prior)
        s.update(appearance=a, map=0, tag=NEWB, key=[0, 0, 0, 0])
        return True, False, s
    if n == 1 and data[0] == 0:
        s = dict(prior)
        s.update(appearance=0, map=0, tag=NEWB, key=[0, 0, 0, 0])
        return True, False, s
    if n < 37:
        return False, False, failed(prior)
    version = struct.unpack_from('<H', data)[0]
    if not 3 <= version <= 6:
        return False, False, failed(prior)
    count = data[32]
    size = 5 if version == 6 else 4
    if count > 5 or n < 37 + size * count:
        return False, False, failed(prior)
    _, mp, tag, a = struct.unpack_from('<HHII', data)
    key = list(struct.unpack_from('<4I', data, 12))
    bits = struct.unpack_from('<I', data, 28)[0]
    if version <= 4:
        bits |= 1 << 14
    items = []
    for i in range(count):
        cid, color = struct.unpack_from('<HH', data, 37 + size * i)
        items.append((cid, color, data[37 + size * i + 4] if size == 5 else 0))
    s = dict(appearance=a, chapter=bits & 15, key=key, items=items, level=(bits >> 4) & 31,
             map=mp if mp < 877 else 877, tag=tag, pvp=(bits >> 9) & 1, secondary=(bits >> 10) & 15,
             vis=(bits >> 14) & 1)
    if (a >> 20) & 15 > 10 or (a >> 30) > 2 or s['chapter'] > 5 or s['secondary'] > 10:
        return False, False, failed(prior)
    return True, version == 3, s


CASES = [
    ('v6 two items', encode(6, sample())),
    ('v6 no items', encode(6, sample(items=[]))),
    ('v6 five items', encode(6, sample(items=[(i + 1, i + 2, i + 3) for i in range(5)]))),
    ('v6 padded to 64 bytes', encode(6, sample(), tail=b'\x55' * (64 - 47))),
    ('v5 items of four bytes', encode(5, sample())),
    ('v4 gains the visibility bit', encode(4, sample(vis=0))),
    ('v3 is stale', encode(3, sample(vis=0, items=[(5, 6, 0)]))),
    ('v2 refused', encode(2, sample())),
    ('v7 refused', encode(7, sample())),
    ('eight-byte appearance', struct.pack('<II', appearance(9, 1, 0x77), 0xFFFFFFFF)),
    ('eight-byte bad profession', struct.pack('<II', appearance(11, 0), 0)),
    ('eight-byte bad race', struct.pack('<II', appearance(1, 3), 0)),
    ('one zero byte', b'\0'),
    ('one other byte', b'\x06'),
    ('empty', b''),
    ('36 bytes with one item', encode(6, sample(items=[(1, 2, 3)]))[:36]),
    ('one item cut short', encode(6, sample(items=[(1, 2, 3)]))[:41]),
    ('six items', encode(6, sample(items=[(i, i, i) for i in range(6)]))),
    ('65 bytes', encode(6, sample(), tail=b'\0' * (65 - 47))),
    ('200 bytes', encode(6, sample(), tail=b'\0' * (200 - 47))),
    ('profession 11', encode(6, sample(appearance=appearance(11, 0)))),
    ('profession 10', encode(6, sample(appearance=appearance(10, 0)))),
    ('race 3', encode(6, sample(appearance=appearance(1, 3)))),
    ('chapter 6', encode(6, sample(chapter=6))),
    ('chapter 15', encode(6, sample(chapter=15))),
    ('chapter 0', encode(6, sample(chapter=0, pvp=1))),
    ('secondary profession 11', encode(6, sample(secondary=11))),
    ('map 876', encode(6, sample(map=876))),
    ('map 877 is none', encode(6, sample(map=877))),
    ('map 65535 is none', encode(6, sample(map=65535))),
]


def values(s):
    ids = [i[0] for i in s['items']] + [0] * (5 - len(s['items']))
    colors = [i[1] for i in s['items']] + [0] * (5 - len(s['items']))
    thirds = [i[2] for i in s['items']] + [0] * (5 - len(s['items']))
    return ([s['appearance'], s['chapter']] + s['key'] + [len(s['items'])] + ids + colors + thirds +
            [s['level'], s['map'], s['tag'], s['pvp'], s['secondary'], s['vis']])


def c_bytes(data):
    return '{' + ', '.join('0x%02x' % b for b in data) + '}' if data else '{0}'


def main():
    lines = ['// Written by gen_charsummary.py: {name, bytes, byte count, decodes, stale,',
             '// summary after (see CharSummaryCase), re-encoding, its byte count}.',
             '#define CHAR_SUMMARY_PRIOR {%s}' % ', '.join('0x%x' % v for v in values(PRIOR)),
             '#define CHAR_SUMMARY_CASES \\']
    for name, data in CASES:
        ok, stale, after = decode(data, PRIOR)
        again = encode(6, after)
        lines.append('  {"%s", %s, %d, %s, %s, {%s}, %s, %d}, \\' % (
            name, c_bytes(data), len(data), 'true' if ok else 'false', 'true' if stale else 'false',
            ', '.join('0x%x' % v for v in values(after)), c_bytes(again), len(again)))
    lines.append('')
    with open(os.path.join(HERE, 'charsummary_cases.inc'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
    seeds = os.path.join(HERE, 'charsummary_fuzz')
    os.makedirs(seeds, exist_ok=True)
    for i, (name, data) in enumerate(CASES):
        with open(os.path.join(seeds, 'case%02d' % i), 'wb') as f:
            f.write(data)


main()
