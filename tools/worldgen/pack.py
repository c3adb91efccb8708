"""Packs of archive files for the realm: "OVUP", the file count, then per
file {base id, byte count, bytes}, little-endian."""
import struct


def write(files):
    """files: [(base id, bytes)]."""
    out = bytearray(b'OVUP' + struct.pack('<I', len(files)))
    for base, data in files:
        out += struct.pack('<II', base, len(data)) + data
    return bytes(out)
