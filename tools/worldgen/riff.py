"""Chunk container files: "ffwt", a type byte, then chunks {32-bit id,
32-bit size, data}, little-endian. Empty chunks are not written."""
import struct

SIGNATURE = b'ffwt'


def write(riff_type, chunks):
    """chunks: iterable of (id, bytes) in file order."""
    out = bytearray(SIGNATURE + bytes([riff_type]))
    for cid, data in chunks:
        if not data:
            continue
        out += struct.pack('<II', cid, len(data)) + bytes(data)
    return bytes(out)


def read(data):
    """(type, [(id, bytes)]); raises ValueError on a damaged container."""
    if len(data) < 5 or data[:4] != SIGNATURE:
        raise ValueError('not a chunk container')
    at, chunks = 5, []
    while at < len(data):
        if len(data) - at < 8:
            raise ValueError('cut chunk header')
        cid, size = struct.unpack_from('<II', data, at)
        if size > len(data) - at - 8:
            raise ValueError('cut chunk')
        chunks.append((cid, bytes(data[at + 8:at + 8 + size])))
        at += 8 + size
    return data[4], chunks
