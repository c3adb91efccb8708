#!/usr/bin/env python3
"""Writes text_vectors.inc: expected coded-string words and the string-file
fixtures (with the texts they hold) of the text module's tests.

Run from this folder: python3 make_text_vectors.py > text_vectors.inc
It also writes the seeds of the fuzz targets under textfile_fuzz/,
textdecode_fuzz/, textfixup_fuzz/ and textresolve_fuzz/.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'base', 'crypt',
                                'testdata'))
from rc4 import rc4  # noqa: E402
from textcode import encode, value_words  # noqa: E402
from fixupref import fixup  # noqa: E402
import zlib  # noqa: E402

PACK_TABLE = " etaoinsrhldcumfpgwybvkxjqz.,'-"
assert len(PACK_TABLE) == 31
STRINGS_PER_FILE = 16


def record(data, base=0, bits=16, size=None):
    size = 6 + len(data) if size is None else size
    return struct.pack('<HHBB', size, base, bits, 0) + data


def plain(text):
    return record(text.encode('utf-16-le'))


def pack(text, bits, base, key=None):
    codes = []
    for ch in text:
        if ch in PACK_TABLE:
            codes.append(PACK_TABLE.index(ch) + 1)
        else:
            c = ord(ch) - base + 32
            assert 32 <= c < (1 << bits), (ch, bits)
            codes.append(c)
    codes.append(0)
    acc = 0
    for n, c in enumerate(codes):
        acc |= c << (n * bits)
    nbytes = (len(codes) * bits + 7) // 8
    data = acc.to_bytes(nbytes, 'little')
    if key is not None:
        data = rc4(key.to_bytes(8, 'little'), data)
    return record(data, base, bits)


def odd_plain(text):
    # Base 0, 16 bits, odd data length: 16-bit codes, code c from 32 being c - 32.
    data = b''.join(struct.pack('<H', ord(ch) + 32) for ch in text) + b'\0'
    return record(data)


KEY = 0x0123456789ABCDEF
PACKED = {}  # id -> (bits, base, text)
files = []   # (name, language, bytes, {id: expected text or None})

# Language 0, file 0: one record of each encoding.
texts0 = {0: '', 1: 'Hello', 2: 'Odd'}
recs = [record(b''), plain('Hello'), odd_plain('Odd')]
samples = {5: 'the rain', 6: 'rain or shine', 7: 'OK, Go!', 8: 'Caf\u00e9 au lait',
           9: 'Zoo ZAP', 10: 'z\u0101\u0107', 11: 'Grid 42', 12: 'Path 12',
           13: 'Go \u0410\u0411', 14: 'Greek \u03a9', 15: 'Mix 100', 16: '\ud55c\uad6d\uc5b4'}
for n, bits in enumerate(range(5, 17)):
    text = samples[bits]
    others = [ord(c) for c in text if c not in PACK_TABLE]
    base = (min(others) if others else 0x41)
    if bits == 16:
        base = 0xAC00
    recs.append(pack(text, bits, base))
    texts0[3 + n] = text
recs.append(pack('secret word', 8, 0x41, KEY))
texts0[15] = 'secret word'
files.append(('lang0_0.str', 0, b''.join(recs), texts0))

# Language 0, file 1: texts with placeholders and fix-ups; ends early.
texts1 = {16: '%num1% sword[s]', 17: 'You got %str1%.', 18: '[an] %str1%', 19: 'Line\nfeed',
          20: 'Tab\there', 21: 'C:\\', 22: '%str1% and %str2%', 23: 'Nested <%str1%>',
          24: '<w=[nosep]%num1%>', 25: '(%str1%|%str1%)'}
files.append(('lang0_1.str', 0, b''.join(plain(texts1[i]) for i in sorted(texts1)), texts1))

# Faulty files, one language each.
bad10 = [plain('r%d' % i) for i in range(9)] + [record(b'xx', size=200)]
files.append(('bad10.str', 1, b''.join(bad10), {i: 'r%d' % i for i in range(9)}))
files.append(('zerobits.str', 2, plain('ok') + record(b'ab', base=0, bits=0), {0: 'ok'}))
files.append(('size3.str', 3, plain('ok') + struct.pack('<HHBB', 3, 0, 16, 0) + b'zzzz', {0: 'ok'}))
files.append(('ctrl.str', 4, plain('a\x05b') + plain('fine'), {0: None, 1: 'fine'}))
files.append(('backslash.str', 5, plain('end\\') + pack('x\\', 8, 0x41), {0: 'end\\', 1: 'x\\'}))


def c_string(text):
    return 'u"' + ''.join('\\x%04x' % ord(c) if not (c.isalnum() and ord(c) < 128) else c for c in text) \
        .replace('\\x', '\\u') + '"'


def c_words(words):
    return '{' + ', '.join('0x%04x' % w for w in words) + '}'


out = []
out.append('// Written by make_text_vectors.py; do not edit.')
out.append('// Values and their words.')
out.append('static const struct { uint64_t value; unsigned count; uint16_t words[5]; } kValueVectors[] = {')
for v in [0, 5, 32511, 32512, 74565, 4294967295, 100, 0x7F00 * 0x7F00]:
    w = value_words(v)
    out.append('  {%du, %d, %s},' % (v, len(w), c_words(w)))
out.append('};')
out.append('// TextEncodeF(100, 1, 5, 7, "a[b", 0).')
out.append('static const uint16_t kEncode100[] = %s;' % c_words(encode(100, [(1, 5), (7, 'a[b')])))
out.append('// TextEncodeF(7, 7, "a]", 2, 74565, 0).')
out.append('static const uint16_t kEncodeLiteral[] = %s;' % c_words(encode(7, [(7, 'a]'), (2, 74565)])))
out.append('// Number formatting of %num1%.')
out.append('static const struct { uint32_t value; const char* text; } kNumberVectors[] = {')
for v in [0, 1, 2, 999, 1000, 1234567, 4294967295]:
    s = str(v)
    groups = []
    while len(s) > 3:
        groups.insert(0, s[-3:])
        s = s[:-3]
    groups.insert(0, s)
    out.append('  {%du, "%s%s"},' % (v, '[sep]'.join(groups), '[sing]' if v == 1 else '[plur]'))
out.append('};')
out.append('static const uint64_t kFixtureKey = 0x%016xull;' % KEY)
out.append('static const unsigned kFixtureStringsPerFile = %d;' % STRINGS_PER_FILE)
for n, (name, lang, data, texts) in enumerate(files):
    out.append('static const uint8_t kFixture%d[] = {%s};' % (n, ', '.join(str(b) for b in data)))
out.append('static const struct { const char* name; uint32_t language; const uint8_t* bytes; uint32_t size; } kFixtureFiles[] = {')
for n, (name, lang, data, texts) in enumerate(files):
    out.append('  {"%s", %d, kFixture%d, %d},' % (name, lang, n, len(data)))
out.append('};')
out.append('// Texts of the fixtures by language and id, as shown where they hold no parameter or fix-up;')
out.append('// null: the decode ends empty with a log line.')
out.append('static const struct { uint32_t language; uint32_t id; const char16_t* text; } kFixtureTexts[] = {')


def shown(text):
    return text if '%' in text or '[' in text else fixup([text])


for name, lang, data, texts in files:
    for i in sorted(texts):
        out.append('  {%d, %d, %s},' % (lang, i, c_string(shown(texts[i])) if texts[i] is not None else 'nullptr'))
out.append('};')
# Fix-ups: (language, player sex, pieces of literal text, expected display text).
EN, KO, FR, DE, IT, ES = 0, 1, 2, 3, 4, 5
HANGUL_FINAL = '\ucc45'      # a syllable with a final consonant
HANGUL_OPEN = '\uacfc'       # one without
assert (ord(HANGUL_FINAL) - 0xAC00) % 28 != 0 and (ord(HANGUL_OPEN) - 0xAC00) % 28 == 0
FIXUPS = [
    (EN, 0, ['[an] apple'], 'an apple'),
    (EN, 0, ['[an] 8 swords'], 'an 8 swords'),
    (EN, 0, ['[an] Orange'], 'an Orange'),
    (EN, 0, ['[an] sword'], 'a sword'),
    (EN, 0, ['[an]'], 'a(n)'),
    (EN, 0, ['[the] [u]rice'], 'rice'),
    (EN, 0, ['[the] [def]Orvanta'], 'Orvanta'),
    (EN, 0, ['[the] sword'], 'the sword'),
    (EN, 0, ['1[sing] sword[s]'], '1 sword'),
    (EN, 0, ['5[plur] sword[s]'], '5 swords'),
    (EN, 0, ['1[sep]000[plur] coin[s]'], '1,000 coins'),
    (EN, 0, ['[nosep]1[sep]234'], '1234'),
    (EN, 0, ['\\[sep\\]'], '[sep]'),
    (EN, 0, ['[lb]x[rb][null]'], '[x]'),
    (EN, 0, ['<b>[an]</b> egg'], '<b>an</b> egg'),
    (EN, 0, ['2[plur] ' + 'man["men"]'], '2 men'),
    (EN, 0, ['1[sing] ' + 'man["men"]'], '1 man'),
    (EN, 0, ['3[plur] ' + 'mouse[plr"mice"]'], '3 mice'),
    (EN, 1, ['he[wf"she"] came'], 'she came'),
    (EN, 0, ['he[wf"she"] came'], 'he came'),
    (EN, 0, ['[alt]he[wf"she"]'], 'she'),
    (EN, 1, ['[base]he[wf"she"]'], 'he'),
    (EN, 0, ['end\\', 'next'], fixup(['end\\', 'next'])),
    (EN, 0, ['a [', 'b]'], 'a [b]'),
    (EN, 0, ['x [zz] y'], 'x [zz] y'),
    (EN, 0, ['You got ', 'an ', '[an] ', 'egg'], 'You got an an egg'),
    (DE, 0, ['1[sep]234'], '1.234'),
    (DE, 0, ['[the] Haus'], 'the Haus'),
    (DE, 0, ['[der] [m]Hund'], 'der Hund'),
    (DE, 0, ['[der] [n]Haus'], 'das Haus'),
    (DE, 0, ['[dem] [f]Katze'], 'der Katze'),
    (DE, 0, ['[ein] [f]Katze'], 'eine Katze'),
    (DE, 0, ['[einen] [m]Hund'], 'einen Hund'),
    (DE, 0, ['[ein] [p]Hunde'], 'Hunde'),
    (DE, 0, ['[der] [p]Hunde'], 'die Hunde'),
    (DE, 0, ['[ein] [u]Hund'], 'Hund'),
    (DE, 0, ['3[plur] Katze[n]'], '3 Katzen'),
    (DE, 0, ['2[plur] Hund[e]'], '2 Hunde'),
    (FR, 0, ["[le] [f]arme"], "l'arme"),
    (FR, 0, ['[le] [f]maison'], 'la maison'),
    (FR, 0, ['[le] chose'], 'le(la) chose'),
    (FR, 0, ['[un] [m]chat'], 'un chat'),
    (FR, 0, ['[un] [f]chatte'], 'une chatte'),
    (FR, 0, ['[le] [p]chats'], 'les chats'),
    (FR, 0, ['[un] [p]chats'], 'des chats'),
    (FR, 0, ['2[plur] chat[s]'], '2 chats'),
    (FR, 0, ['1[sep]234'], '1.234'),
    (IT, 0, ['[il] [pm]studenti'], 'gli studenti'),
    (IT, 0, ['[un] [f]amica'], "un'amica"),
    (IT, 0, ['[il] [m]libro'], 'il libro'),
    (IT, 0, ['[il] [m]zio'], 'lo zio'),
    (IT, 0, ['[il] [f]casa'], 'la casa'),
    (IT, 0, ['[il] [m]amico'], "l'amico"),
    (IT, 0, ['[un] [m]studente'], 'uno studente'),
    (IT, 0, ['[il]'], ''),
    (IT, 0, ['2[plur] libro[i]'], '2 libri'),
    (ES, 0, ['[el] [pf]casas'], 'las casas'),
    (ES, 0, ['[el] [m]perro'], 'el perro'),
    (ES, 0, ['[un] [f]casa'], 'una casa'),
    (ES, 0, ['[un] [pm]perros'], 'unos perros'),
    (ES, 0, ['2[plur] perro[s]'], '2 perros'),
    (KO, 0, [HANGUL_FINAL + '[keul]'], HANGUL_FINAL + '\uc744'),
    (KO, 0, [HANGUL_OPEN + '[keul]'], HANGUL_OPEN + '\ub97c'),
    (KO, 0, ['abc[keul]'], 'abc\uc744(\ub97c)'),
    (KO, 0, ['3[kiga]'], '3\uc774'),
    (KO, 0, ['2[keun]'], '2\ub294'),
    (KO, 0, ['[the] x'], 'the x'),
]
# Cases whose display text the reference of the fix-ups gives: Italian
# articles before "s" alone and other s-words, backslashes that end a piece,
# and fix-ups inside markup tags.
REFERENCE_FIXUPS = [
    (IT, ['[il] [m]s']), (IT, ['[un] [pm]s']), (IT, ['[un] [m]s']), (IT, ['[il] [pm]s']),
    (IT, ['[il] [m]sa']), (IT, ['[un] [pm]sport']), (IT, ['[il] [m]', 's']),
    (EN, ['x\\']), (EN, ['\\']), (EN, ['a\\\\b\\']), (EN, ['a\\', '\\b']),
    (EN, ['<w=[nosep]1[sep]234>']), (EN, ['<w=1[sep]234>']), (DE, ['<w=1[sep]234>']),
    (EN, ['<a=x\\[y\\]>z']), (EN, ['<a=[lb]1[rb]>']), (EN, ['<a=[nosep]1[sep]000[plur]>[an] egg']),
    (EN, ['<a=[b>c]']), (EN, ['<a=[nosep][nosep]1[sep]2>']),
]
FIXUPS += [(lang, 0, pieces, fixup(pieces, lang)) for lang, pieces in REFERENCE_FIXUPS]
out.append('static const struct { uint32_t language; uint32_t sex; const char16_t* pieces[4]; const char16_t* text; } kFixupVectors[] = {')
for lang, sex, pieces, expected in FIXUPS:
    out.append('  {%d, %d, {%s}, %s},' % (lang, sex, ', '.join(c_string(p) for p in pieces), c_string(expected)))
out.append('};')


# Nesting: strings whose segment parameters nest `depth` deep.
def nested(depth, inner):
    words = inner
    for _ in range(depth):
        words = encode(1, [(10, words)])
    return words


MAX_NESTING = 32
message = encode(7, [(7, 'hi')])
out.append('// Strings nested %d and %d deep, and the chat line (text 1643) that wraps each with a message:' %
           (MAX_NESTING, MAX_NESTING - 1))
out.append('// the deeper one cannot be nested again and text 0 stands in its place.')
for name, depth, wrapped in [('Deepest', MAX_NESTING, encode(0)), ('Deep', MAX_NESTING - 1, None)]:
    inner = nested(depth, encode(5))
    line = encode(1643, [(10, wrapped if wrapped else inner), (11, message)])
    out.append('static const uint16_t kNested%s[] = %s;' % (name, c_words(inner)))
    out.append('static const uint16_t kNested%sLine[] = %s;' % (name, c_words(line)))
out.append('static const uint16_t kNestedMessage[] = %s;' % c_words(message))

# Text 25, "(%str1%|%str1%)", holding itself `levels` deep around a literal
# "x": the text doubles with every level, and a decode keeps its first
# TEXT_MAX_DECODED characters.
MAX_DECODED = 65536


def doubled(levels):
    text = '(x|x)'
    for _ in range(levels):
        text = ('(' + text + '|' + text + ')')[:MAX_DECODED]
    return fixup([text])


def utf16_crc(text):
    return zlib.crc32(text.encode('utf-16-le'))


out.append('// Text 25 nested `levels` deep: the length and CRC-32 (UTF-16LE) of the text shown, and whether it is cut.')
out.append('static const struct { unsigned levels; uint32_t length; uint32_t crc; bool cut; } kDoubling[] = {')
for levels in [0, 10, MAX_NESTING]:
    text = doubled(levels)
    full = 5 * 2 ** levels + 3 * (2 ** levels - 1)
    out.append('  {%d, %d, 0x%08xu, %s},' % (levels, len(text), utf16_crc(text), 'true' if full > MAX_DECODED else 'false'))
out.append('};')
# Text 1 ("Hello") as many pieces of one string: the first arrival replaces
# them all, but the text is cut, and the steps of the other arrivals are
# bounded.
MANY_PIECES = 20000
many = fixup([('Hello' * MANY_PIECES)[:MAX_DECODED]])
out.append('static const struct { unsigned pieces; uint32_t length; uint32_t crc; } kManyPieces = {%d, %d, 0x%08xu};' %
           (MANY_PIECES, len(many), utf16_crc(many)))
# Text 24, "<w=[nosep]%num1%>": the number keeps no separator inside the tag.
for value in [1234, 1234567]:
    groups = '{:,}'.format(value).replace(',', '[sep]')
    plural = '[sing]' if value == 1 else '[plur]'
    out.append('static const struct { uint32_t value; const char16_t* text; } kTagNumber%d = {%du, %s};' %
               (value, value, c_string(fixup(['<w=[nosep]' + groups + plural + '>']))))
print('\n'.join(out))


def write_seed(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def words_bytes(words):
    return b''.join(struct.pack('<H', w) for w in words[:-1])


for name, lang, data, texts in files:
    write_seed('textfile_fuzz', name, data)
coded = {
    'plain': encode(1),
    'number': encode(2, [(1, 1000)]),
    'nested': encode(4, [(10, encode(3, [(7, 'egg')])), (8, 'b[c]')]),
    'keyed': [0x101] + value_words(KEY | (1 << 63)) + [2] + encode(6),
    'literal': [0x101, 3, ord('x'), 1, 0],
}
coded_deep = {'deepest': nested(MAX_NESTING, encode(5)), 'deep': nested(MAX_NESTING - 1, encode(4, [(7, 'ab')]))}
for name, words in list(coded.items()) + list(coded_deep.items()):
    write_seed('textwrap_fuzz', name, words_bytes(words))
for name, words in coded.items():
    write_seed('textdecode_fuzz', name, words_bytes(words))
    write_seed('textresolve_fuzz', name, bytes([1, 12]) + words_bytes(words))
write_seed('textresolve_fuzz', 'players', bytes([0, 12]) + words_bytes(encode(4, [(13, 1), (14, 2), (15, 3)])))
for n, (lang, sex, pieces, expected) in enumerate(FIXUPS):
    text = '\x01'.join(pieces)
    write_seed('textfixup_fuzz', 'case%02d' % n, bytes([lang, sex]) + text.encode('utf-16-le'))
