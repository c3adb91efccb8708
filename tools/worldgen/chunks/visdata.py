"""VisData chunks: per terrain chunk of the map, run-length coded heights
that lower the tops of its 16 x 16 visibility blocks, and a height margin.
The reference decoder and application here give the values the client's
must equal.

Coding: each byte is one block, height base + v x scale, 0 for none; a byte
equal to the one before it is followed by the count of further blocks of
that value, and pair detection starts afresh after a count."""
import struct

import numpy as np

SIGNATURE = 0x44534956
VERSION = 0
CHUNK = 3072
BLOCKS = 256


def encode(values):
    """The coded bytes of 256 block values (0..255)."""
    assert len(values) == BLOCKS
    return encode_tail(values)


def encode_tail(values):
    """The coding of block values that follow a count (or start a chunk)."""
    out, i, total = bytearray(), 0, len(values)
    while i < total:
        v = values[i]
        out.append(v)
        i += 1
        if i < total and values[i] == v:
            out.append(v)
            i += 1
            n = 0
            while i < total and values[i] == v and n < 255:
                n += 1
                i += 1
            out.append(n)
    return bytes(out)


def decode(data, at):
    """(the 256 block values, the offset after them) of the coding at `at`;
    ValueError when it is short or runs past the 256th block."""
    values, prev = [], None
    while len(values) < BLOCKS:
        if at >= len(data):
            raise ValueError('short coding')
        v = data[at]
        at += 1
        values.append(v)
        if v == prev:
            if at >= len(data):
                raise ValueError('short coding')
            n = data[at]
            at += 1
            if len(values) + n > BLOCKS:
                raise ValueError('run past the last block')
            values += [v] * n
            prev = None
        else:
            prev = v
    return values, at


def height_data(width, height, chunks):
    """The height data of a map of width x height terrain chunks; chunks:
    {(x, y): (base, scale, coded bytes)}, the same coded bytes stored once."""
    index = [-1] * (width * height)
    body = bytearray()
    stored = {}
    start = 4 * width * height
    for (x, y), (base, scale, coded) in sorted(chunks.items(), key=lambda kv: (kv[0][1], kv[0][0])):
        key = (base, scale, coded)
        if key not in stored:
            stored[key] = start + len(body)
            body += struct.pack('<2f', base, scale) + coded
        index[x + width * y] = stored[key]
    return struct.pack('<%di' % len(index), *index) + bytes(body)


def write(margin, data, version=VERSION, count=None):
    return struct.pack('<IIfI', SIGNATURE, version, margin, len(data) if count is None else count) + data


def apply(data, width, height, x, y, tops):
    """The tops (float32, 256) after the chunk (x, y) of the height data has
    lowered them."""
    tops = np.array(tops, dtype=np.float32)
    if not (0 <= x < width and 0 <= y < height):
        return tops
    offset = struct.unpack_from('<i', data, 4 * (x + width * y))[0]
    if offset == -1:
        return tops
    base, scale = np.frombuffer(data, dtype='<f4', count=2, offset=offset)
    values, _ = decode(data, offset + 8)
    for i, v in enumerate(values):
        if v:
            h = np.float32(base) + np.float32(v) * np.float32(scale)
            if h < tops[i]:
                tops[i] = h
    return tops


def random_chunk(rng):
    """Block values with runs of zeros, runs of one value and single values."""
    values = []
    while len(values) < BLOCKS:
        kind = rng.integers(0, 3)
        n = int(rng.integers(1, 40))
        v = 0 if kind == 0 else int(rng.integers(1, 256))
        if kind == 2:
            values += [int(rng.integers(0, 256)) for _ in range(n)]
        else:
            values += [v] * n
    return values[:BLOCKS]


def world_chunk(width, height, seed):
    """A VisData chunk for a generated world: most chunks coded, a few
    without vis data."""
    rng = np.random.default_rng(seed)
    chunks = {}
    for y in range(height):
        for x in range(width):
            if rng.integers(0, 4) == 0:
                continue
            base = float(np.float32(rng.uniform(-2000, 0)))
            scale = float(np.float32(rng.uniform(-8, 8)))
            chunks[(x, y)] = (base, scale, encode(random_chunk(rng)))
    return write(float(np.float32(96.5)), height_data(width, height, chunks))
