#!/usr/bin/env python3
"""Writes prefblocks.inc: preference blocks in the layouts of older clients
(account versions 1 to 7, character versions 2 to 4), each beside the block
of the current version it converts to, and blocks that cannot be converted.

The old layouts and the conversions are written here from the block layout,
not from the client's code. Run: python3 gen_prefblocks.py (standard library
only); it writes prefblocks.inc beside itself.
"""
import os
import struct

# Window keys by window id: only the ids of keys matter to the conversion.
WINDOW_KEYS = [49, 50, 55, 44, 3, 58, 103, 0, 77, 78, 7, 82, 5, 48, 56, 76, 54, 53, 57, 59, 10, 6, 60,
               4, 45, 61, 29, 62, 11, 13, 12, 8, 63, 9, 1, 14, 15, 28, 18, 19, 20, 90, 21, 22, 23, 47, 24,
               25, 80, 26, 27, 68, 69, 70, 31, 17, 39, 81, 32, 33, 93, 89, 34, 42, 35, 46, 36, 91, 51, 65,
               66, 85, 30, 16, 84, 86, 87, 88, 79, 37, 64, 38, 92, 52, 83, 71, 72, 73, 74, 75, 40, 67, 43,
               94, 95, 96, 97, 98, 99, 100, 101, 102]
WINDOW_BY_KEY = {k: i for i, k in enumerate(WINDOW_KEYS)}


def u16(v):
    return struct.pack('<H', v)


def rec(tag, body):
    """A record of the current form: tag, 16-bit length, body."""
    return tag.encode() + u16(len(body)) + body


def present_bits(keys):
    n = 4 * (max(keys) // 32 + 1)
    bits = bytearray(n)
    for k in keys:
        bits[k // 8] |= 1 << (k % 8)
    return bytes([n]) + bytes(bits)


def window_record(f, h, v):
    """F, then each pair in byte form ({s8, u8}) or word form ({s16, u16})."""
    out = bytes([f])
    for (first, second), small in ((h, f & 0x20), (v, f & 0x40)):
        out += struct.pack('<bB' if small else '<hH', first, second)
    return out


def windows_body(records):
    """{n, present bits, records by ascending key}; records: {key: (f, h, v)}."""
    keys = sorted(records)
    out = present_bits(keys)
    for k in keys:
        out += window_record(*records[k])
    return out


def utf16(text):
    return text.encode('utf-16-le')


# ---------------------------------------------------------------------------
# Conversions, one version at a time.

def acct_1(b):
    """'f' {16-bit bits} -> {present 0x78, on = bits 3-5 kept, bit 6 inverted}; 'k' copied."""
    out, i = u16(2), 2
    while i < len(b):
        tag = chr(b[i]); i += 1
        if tag == 'f':
            bits, = struct.unpack_from('<H', b, i); i += 2
            out += b'f' + u16(0x78) + u16((bits & 0x38) | (~bits & 0x40))
        elif tag == 'k':
            n = b[i]; out += b'k' + b[i:i + 1 + 2 * n]; i += 1 + 2 * n
        else:
            raise ValueError(tag)
    return out


def acct_2(b):
    out, i = u16(3), 2
    while i < len(b):
        tag = chr(b[i]); i += 1
        if tag == 'f':
            out += b'f' + bytes([2]) + b[i:i + 4]; i += 4
        elif tag == 'k':
            n = b[i]; out += b'k' + b[i:i + 1 + 2 * n]; i += 1 + 2 * n
        else:
            raise ValueError(tag)
    return out


def acct_3(b):
    """Lengths inserted; shown bit cleared on windows 44 to 72."""
    out, i = u16(4), 2
    while i < len(b):
        tag = chr(b[i]); i += 1
        if tag in 'fks':
            n = b[i]; body = b[i:i + 1 + 2 * n]; i += 1 + 2 * n
            out += rec(tag, body)
        elif tag == 'w':
            n = b[i]; bits = b[i + 1:i + 1 + n]; i += 1 + n
            body = bytes([n]) + bits
            for k in range(8 * n):
                if not bits[k // 8] >> (k % 8) & 1:
                    continue
                f = b[i]
                size = 1 + (2 if f & 0x20 else 4) + (2 if f & 0x40 else 4)
                r = bytearray(b[i:i + size]); i += size
                if 44 <= WINDOW_BY_KEY[k] <= 72:
                    r[0] &= ~1
                body += bytes(r)
            out += rec('w', body)
        else:
            raise ValueError(tag)
    return out


def version_only(v):
    return lambda b: u16(v + 1) + b[2:]


def char_2(b):
    bits = b[2]
    pairs = b[3:]
    f = (0x08 if bits & 1 else 0) | (0x10 if bits & 2 else 0) | (0x20 if bits & 4 else 0)
    out = u16(3) + b'f' + u16(f)
    if pairs:
        out += b'k' + bytes([len(pairs) // 2]) + pairs
    return out


def char_3(b):
    out, i = u16(4), 2
    while i < len(b):
        tag = chr(b[i]); i += 1
        if tag == 'f':
            out += b'f' + b[i:i + 2] + b[i:i + 2]; i += 2
        elif tag == 'k':
            n = b[i]; out += b'k' + b[i:i + 1 + 2 * n]; i += 1 + 2 * n
        else:
            raise ValueError(tag)
    return out


def char_4(b):
    """'f' gets its count byte and length; 'k' and 'w' are dropped."""
    out, i = u16(5), 2
    while i < len(b):
        tag = chr(b[i]); i += 1
        if tag == 'f':
            out += rec('f', bytes([2]) + b[i:i + 4]); i += 4
        elif tag == 'k':
            i += 1 + 2 * b[i]
        elif tag == 'w':
            n = b[i]; bits = b[i + 1:i + 1 + n]; i += 1 + n
            for k in range(8 * n):
                if bits[k // 8] >> (k % 8) & 1:
                    f = b[i]
                    i += 1 + (2 if f & 0x20 else 4) + (2 if f & 0x40 else 4)
        else:
            raise ValueError(tag)
    return out


ACCT = {1: acct_1, 2: acct_2, 3: acct_3, 4: version_only(4), 5: version_only(5), 6: version_only(6),
        7: version_only(7)}
CHAR = {2: char_2, 3: char_3, 4: char_4}


def upgrade(steps, current, b):
    v = struct.unpack_from('<H', b)[0]
    while v < current:
        b = steps[v](b)
        v += 1
    return b


# ---------------------------------------------------------------------------
# Samples in the old layouts.

def current_records():
    """Records of the current form, as versions 4 to 7 already have them."""
    flags = present_bits([3, 16, 72]) + present_bits([3, 72])[1:]  # keys 3, 16, 72; 3 and 72 on
    keys = u16(2) + u16(5) + u16(40) + u16(116) + u16(131)
    strings = bytes([4]) + utf16('a,b') + u16(0)
    windows = windows_body({49: (0x21 | 0x40, (-5, 200), (7, 9)), 27: (0x04, (10, 300), (-300, 1000))})
    return rec('f', flags) + rec('K', keys) + rec('s', strings) + rec('w', windows)


def samples():
    acct = []
    acct.append(u16(1) + b'f' + u16(0x0058) + b'k' + bytes([2, 5, 40, 9, 200]))
    acct.append(u16(1) + b'f' + u16(0x0020))
    acct.append(u16(2) + b'f' + u16(0x0F0F) + u16(0x0505) + b'k' + bytes([1, 3, 77]))
    w3 = windows_body({23: (0x61, (1, 2), (3, 4)),          # window 44: shown bit cleared
                       27: (0x01, (1000, 2000), (-2, 600)),  # window 50: kept
                       7: (0x61, (0, 0), (0, 0))})            # window 10: kept
    acct.append(u16(3) + b'f' + bytes([2]) + u16(0x0018) + u16(0x0008) + b'k' + bytes([1, 4, 100]) +
                b's' + bytes([3]) + utf16('xy') + u16(0) + b'w' + w3)
    for v in (4, 5, 6, 7):
        acct.append(u16(v) + current_records())
    char = []
    char.append(u16(2) + bytes([5, 1, 2, 3, 4]))
    char.append(u16(2) + bytes([2]))
    char.append(u16(3) + b'f' + u16(0x1234) + b'k' + bytes([1, 7, 8]))
    char.append(u16(4) + b'f' + u16(0x00C0) + u16(0x0040) + b'k' + bytes([1, 7, 8]) + b'w' +
                windows_body({94: (0x61, (1, 1), (1, 1))}))
    bad_acct = [u16(0) + b'f' + u16(1),                   # no step from version 0
                u16(3) + b'v' + bytes([0]),                # a tag version 3 did not have
                u16(2) + b'f' + u16(1),                    # record cut short
                u16(1) + b'k' + bytes([3, 1, 2])]          # pairs cut short
    bad_char = [u16(1) + bytes([1]),                       # no step from version 1
                u16(0),
                u16(2) + bytes([1, 2, 3, 4]),              # odd pair bytes
                u16(4) + b'x' + bytes([0])]
    return acct, char, bad_acct, bad_char


def c_bytes(b):
    return '{' + ', '.join('0x%02X' % x for x in b) + '}'


def main():
    acct, char, bad_acct, bad_char = samples()
    lines = ['// Written by gen_prefblocks.py: old preference blocks and their current form.',
             '// {location, old block, converted block}; empty converted: not convertible.']
    rows = []
    for b in acct:
        rows.append((0, b, upgrade(ACCT, 8, b)))
    for b in char:
        rows.append((1, b, upgrade(CHAR, 5, b)))
    for b in bad_acct:
        rows.append((0, b, b''))
    for b in bad_char:
        rows.append((1, b, b''))
    for loc, old, new in rows:
        lines.append('{%d, %s, %s},' % (loc, c_bytes(old), c_bytes(new)))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'prefblocks.inc')
    with open(path, 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
