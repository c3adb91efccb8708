"""Locations: an 8-byte header, then tagged list fields 0 and 1 and the end
tag 255. Stripped records are 11 bytes {x, y, angle byte, 16-bit value},
bloated ones 16 bytes {x, y, value, angle} (floats)."""
import struct

import numpy as np

from .. import mapfile

SIGNATURE = 0x090923F8
HEADER = 8
STRIP_RECORD = 11
BLOAT_RECORD = 16
END = 255
ANGLE_STEP = np.float32(0.024543693)
VALUE_STEP = np.float32(0.99998474)


def header():
    return struct.pack('<II', SIGNATURE, 0)


def write_stripped(lists):
    """lists: {tag: [(x, y, angle byte, value)]}."""
    out = bytearray(header())
    for tag, records in lists.items():
        payload = struct.pack('<H', len(records)) + b''.join(struct.pack('<ffBH', *r) for r in records)
        out += mapfile.field(mapfile.STRIP, tag, payload)
    out += mapfile.field(mapfile.STRIP, END, b'')
    return bytes(out)


def bloat_record(x, y, angle, value):
    v = np.float32(value) * VALUE_STEP
    a = np.float32(angle) * ANGLE_STEP
    return struct.pack('<ffff', x, y, float(v), float(a))


def write_bloated(lists):
    """lists: {tag: [(x, y, value, angle)]} in floats."""
    out = bytearray(header())
    for tag, records in lists.items():
        payload = struct.pack('<H', len(records)) + b''.join(struct.pack('<ffff', *r) for r in records)
        out += mapfile.field(mapfile.BLOAT, tag, payload)
    out += mapfile.field(mapfile.BLOAT, END, b'')
    return bytes(out)


def expand(data):
    """The bloated chunk of a stripped one; ValueError when it is damaged."""
    if len(data) < HEADER or struct.unpack_from('<II', data) != (SIGNATURE, 0):
        raise ValueError('locations header')
    out = bytearray(data[:HEADER])
    at = HEADER
    while True:
        if at >= len(data):
            raise ValueError('locations: no end tag')
        tag = data[at]
        at += 1
        if tag == END:
            out += bytes([END]) + struct.pack('<I', 0)
            return bytes(out)
        if tag > 1:
            raise ValueError('locations tag %d' % tag)
        if len(data) - at < 2:
            raise ValueError('locations count')
        (count,) = struct.unpack_from('<H', data, at)
        at += 2
        if len(data) - at < count * STRIP_RECORD:
            raise ValueError('locations records')
        payload = bytearray(struct.pack('<H', count))
        for _ in range(count):
            a, v = struct.unpack_from('<BH', data, at + 8)
            # x and y go on as their bytes.
            payload += data[at:at + 8] + bloat_record(0, 0, a, v)[8:]
            at += STRIP_RECORD
        out += mapfile.field(mapfile.BLOAT, tag, bytes(payload))
