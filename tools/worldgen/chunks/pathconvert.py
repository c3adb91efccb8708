"""The path chunk's conversion cases: stripped path chunks (header, start
points, the stored checksum, end) and the expanded chunks their conversion
must give when the path map builder writes a given field 8 payload (the
corridor's and a prop's two rooms' path maps) and the ground cover gives
given placements; the checksum is the CRC-32 of field 8's payload XOR that
of field 13's.

Standalone (stdlib only): python3 pathconvert.py OUTDIR writes
OUTDIR/convert.inc, convert_maps.bin and convert_NAME.strip/.bloat."""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import path as pathdata  # noqa: E402

RECT = (0.0, 0.0, 2048.0, 1024.0)
# Ground-cover placements (x, y, radius); radius 0 is not exported.
PLACEMENTS = [(300.0, 100.0, 40.0), (1020.0, 500.0, 60.0), (1600.0, 150.0, 0.0), (1900.0, 900.0, 25.0)]
PROPS = [0, 5]
STARTS = [(10.0, 20.0), (-30.5, 40.25)]
SEQUENCE = 0x0A0B0C0D


def field(tag, payload):
    return struct.pack('<BI', tag, len(payload)) + payload


def maps_payload():
    by = {l.name: l for l in pathdata.layouts()}
    return struct.pack('<I', 2) + pathdata.path_map(by['corridor'], seeds=[(10.0, 10.0)]) + \
        pathdata.path_map(by['two_rooms'])


def grid_payload():
    exported = [p for p in PLACEMENTS if p[2] != 0]
    columns, rows, cells = pathdata.obstacle_cells(RECT, exported)
    return pathdata.obstacle_grid(columns, rows, [[exported[i] for i in c] for c in cells])


def checksum():
    return zlib.crc32(maps_payload()) ^ zlib.crc32(grid_payload())


def stripped(stored, flag_byte=0x5A):
    out = struct.pack('<IBI', pathdata.MAGIC, pathdata.VERSION, SEQUENCE)
    out += bytes([7]) + struct.pack('<H', len(STARTS)) + b''.join(struct.pack('<2f', *p) for p in STARTS)
    out += bytes([14]) + struct.pack('<IB', stored, flag_byte)
    out += bytes([255])
    return out


def expanded(stored):
    out = struct.pack('<3I', pathdata.MAGIC, pathdata.VERSION, SEQUENCE)
    out += field(7, struct.pack('<H', len(STARTS)) + b''.join(struct.pack('<2f', *p) for p in STARTS))
    out += field(8, maps_payload())
    out += field(12, struct.pack('<H', len(PROPS)) + b''.join(struct.pack('<H', p) for p in PROPS))
    out += field(13, grid_payload())
    out += field(14, struct.pack('<IB', stored, 1 if stored != checksum() else 0))
    out += field(255, b'')
    return out


def write(outdir):
    os.makedirs(outdir, exist_ok=True)
    files = {'convert_maps.bin': maps_payload()}
    for name, stored in (('sync', checksum()), ('out_of_sync', checksum() ^ 1)):
        files['convert_%s.strip' % name] = stripped(stored)
        files['convert_%s.bloat' % name] = expanded(stored)
    for name, data in files.items():
        with open(os.path.join(outdir, name), 'wb') as f:
            f.write(data)
    lines = ['// Written by tools/worldgen/chunks/pathconvert.py: the conversion cases.',
             'static const MathRect kConvertRect = {%rf, %rf, %rf, %rf};' % RECT,
             'static const float kConvertPlacements[][3] = {%s};' %
             ', '.join('{%rf, %rf, %rf}' % p for p in PLACEMENTS),
             'static const uint16_t kConvertProps[] = {%s};' % ', '.join(str(p) for p in PROPS),
             'static const float kConvertStarts[][2] = {%s};' % ', '.join('{%rf, %rf}' % p for p in STARTS)]
    with open(os.path.join(outdir, 'convert.inc'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write(sys.argv[1])
