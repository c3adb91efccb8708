"""The named worlds' stripped path chunks: the header (version 12, fast-save
sequence 1), the map's start points (the mission's start points of type 0,
from which the terrain's walkable area floods), the stored checksum and the
end mark. Everything else is built by the client when it expands the chunk
(the path maps from the terrain, the collision outlines and the props; the
obstacle grid from the ground cover).

The stored checksum is the one the path map builder gave for these maps when
they were recorded (pathcrc.RECORDED, written by tools/worldgen/
record_path_crc.py, which runs the host converter over the generated maps):
no maker's builder exists for the project's own maps. The client's expansion
is in sync when it builds the same path maps and obstacle grid."""
import struct

MAGIC = 0xEEFE704C
VERSION = 12
SEQUENCE = 1


def write(starts, checksum):
    """starts: [(x, y)]; checksum: the stored CRC-32 of the built path maps'
    payload XOR that of the obstacle grid's."""
    out = struct.pack('<IBI', MAGIC, VERSION, SEQUENCE)
    out += bytes([7]) + struct.pack('<H', len(starts)) + b''.join(struct.pack('<2f', x, y) for x, y in starts)
    out += bytes([14]) + struct.pack('<IB', checksum & 0xFFFFFFFF, 0)
    out += bytes([255])
    return out
