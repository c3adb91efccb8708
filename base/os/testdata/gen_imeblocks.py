#!/usr/bin/env python3
# Writes the expected input-method data blocks of imeblock_test.cpp
# (imeblocks_expected.inc), built independently from their layouts: 32-bit
# little-endian words, UTF-16 text.
import os
import struct


def words(*values):
    return b''.join(struct.pack('<I', v & 0xFFFFFFFF) for v in values)


def utf16(text):
    return text.encode('utf-16-le')


def composition(start, end, caret, composing, korean, text, runs):
    body = utf16(text) + b'\0\0'
    run_bytes = b''.join(words(*r) for r in runs)
    return words(start, end, caret, composing, korean, len(runs), len(body), len(run_bytes)) + body + run_bytes


def candidates(vertical, count, layout, selection, page_start, page_size, strings):
    data = b''
    for s in strings:
        kept = ''.join(c for c in s if ord(c) > 32)[:255]
        data += utf16(kept) + b'\0\0'
    block = words(vertical, count, layout, selection, page_start, page_size, len(strings), len(data)) + data
    return block + b'\0' * (5152 - len(block))


def reading(horizontal, text, error):
    count = len(text)
    if error < 0 or error >= count:
        error = -1
    return words(horizontal, count, error, count * 4) + b''.join(utf16(c) + b'\0\0' for c in text)


BLOCKS = {
    # "ab" then a composition of two clauses, caret inside it.
    'kComposition': composition(2, 5, 4, 1, 0, 'ab\u304b\u3093\u3058',
                                [(2, 4, 1), (4, 5, 6)]),
    # Page 9..11 of a list of 25: spaces and control characters go, the
    # third string is cut at 255 characters.
    'kCandidates': candidates(1, 25, 1, 13, 9, 9, ['\u5927 \u962a', '\t\u5927\u962a\u5e9c', 'x' * 300]),
    'kReading': reading(1, '\u3105\u3106\u3107', 1),
    'kReadingNoError': reading(0, '\u3105', -1),
}

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, 'imeblocks_expected.inc'), 'w') as f:
    f.write('// Written by gen_imeblocks.py.\n')
    for name, data in BLOCKS.items():
        f.write('const unsigned char %s[%d] = {\n' % (name, len(data)))
        for i in range(0, len(data), 16):
            f.write('    ' + ', '.join('0x%02x' % b for b in data[i:i + 16]) + ',\n')
        f.write('};\n')
