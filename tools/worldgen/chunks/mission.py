"""Mission: start position and facing, start points of types 0 and 1 (13-byte
records) and of type 2 (8-byte records, optional)."""
import struct

SIGNATURE = 0x40010020
VERSION = 10
RECORD = 13
RECORD_XY = 8


def write(position, facing, starts0=(), starts1=(), starts2=None):
    out = bytearray(struct.pack('<IB3f3f', SIGNATURE, VERSION, *position, *facing))
    for starts in (starts0, starts1):
        out += struct.pack('<H', len(starts))
        for x, y, angle, value in starts:
            out += struct.pack('<iibI', x, y, angle, value)
    if starts2 is not None:
        out += struct.pack('<H', len(starts2))
        for x, y in starts2:
            out += struct.pack('<ff', x, y)
    return bytes(out)
