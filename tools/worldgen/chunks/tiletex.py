"""Terrain tile textures and the reference of their expanded form.

A tile texture is a 256 x 256 DXT3 image (plain form: a DDS file). The
client expands it once: all 9 levels, a 128 x 128 low-resolution image of 16
shape cells and the tile's average colour. This module writes:
  tiles/NAME.dds        plain tiles of the maps (level 0 only)
  tiles/big512.dds      a 512 x 512 DXT3 tile (refused: the tile is white)
  tiles/dxt1.dds        a 256 x 256 DXT1 tile (refused: the tile is white)
  tiles/shapes.dds      a tile with all 9 levels whose level-2 blocks are each
                        wholly opaque or wholly clear (so the cells' alpha
                        blend is a choice of blocks, exactly known here)
  tiles/shapes.cells    the reference: level 0 of its low-resolution image,
                        cells 0..15 each 8 x 8 blocks, cell-major
  tiles/shapes.avg      the reference: its average colour (RGB565, 2 bytes)
  tiles/avgcolor.bin    average colour cases: {16-byte block, 2-byte colour}
The reference is computed here from the rules, texel by texel: a turned
quadrant reverses the order of the 16 texels of each block (alpha and
indices) and the blocks of the quadrant; cell k takes the first shape of
corner mask k and draws the second over it."""
import struct

import numpy as np

SIDE = 256
BLOCK = 16
TURNED = 0x8000
NONE = 0xFFFF
# Corner mask -> (first shape, second shape or NONE); shape = quadrant (0
# top-left, 1 top-right, 2 bottom-left, 3 bottom-right) | TURNED.
SHAPES = [(0x8000, 0), (0x8003, NONE), (1, NONE), (0x8000, NONE), (0x8001, NONE), (2, NONE), (0x8001, 1), (2, 1),
          (3, NONE), (0x8003, 3), (0x8002, NONE), (0x8000, 3), (0, NONE), (0, 0x8003), (0, 1), (0x8002, 2)]
# Tile textures of the maps' terrains, by name: (seed, base colour).
MAP_TILES = {'grass': (1, (70, 130, 50)), 'rock': (2, (120, 115, 110)), 'sand': (3, (200, 180, 120)),
             'snow': (4, (235, 240, 245)), 'mud': (5, (90, 70, 50))}


# ---------------------------------------------------------------- blocks

def to565(rgb):
    rgb = np.asarray(rgb, dtype=np.int64)
    return (rgb[..., 0] >> 3) << 11 | (rgb[..., 1] >> 2) << 5 | rgb[..., 2] >> 3


def from565(c):
    c = np.asarray(c, dtype=np.int64)
    r, g, b = c >> 11 & 31, c >> 5 & 63, c & 31
    return np.stack([r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2], axis=-1)


def blocks_of(img):
    """(H, W, C) -> (H/4, W/4, 16, C), texels of each block by rows."""
    h, w, c = img.shape
    return img.reshape(h // 4, 4, w // 4, 4, c).transpose(0, 2, 1, 3, 4).reshape(h // 4, w // 4, 16, c)


def encode_color(px):
    """Colour halves of blocks of 16 RGB texels: endpoints the two texels
    farthest apart in luminance (c0 > c1: the four-colour palette), each
    texel the nearest palette entry."""
    lum = px[..., 0] * 3 + px[..., 1] * 6 + px[..., 2]
    hi = np.take_along_axis(px, lum.argmax(-1)[..., None, None], -2)[..., 0, :]
    lo = np.take_along_axis(px, lum.argmin(-1)[..., None, None], -2)[..., 0, :]
    c0, c1 = to565(hi), to565(lo)
    swap = c0 < c1
    c0, c1 = np.where(swap, c1, c0), np.where(swap, c0, c1)
    # Equal endpoints keep the four-colour order by nudging c1 down.
    same = c0 == c1
    c0 = np.where(same & (c0 == 0), 1, c0)
    c1 = np.where(same & (c1 > 0), c1 - 1, c1)
    e0, e1 = from565(c0), from565(c1)
    pal = np.stack([e0, e1, (2 * e0 + e1 + 1) // 3, (e0 + 2 * e1 + 1) // 3], axis=-2)  # (..., 4, 3)
    d = ((px[..., :, None, :].astype(np.int64) - pal[..., None, :, :]) ** 2).sum(-1)
    idx = d.argmin(-1)
    words = (idx << (2 * np.arange(16))).sum(-1)
    return c0, c1, words


def encode_dxt3(img):
    """(H, W, 4) RGBA uint8 -> DXT3 blocks by rows: 4-bit alpha per texel,
    then the colour half."""
    b = blocks_of(img.astype(np.int64))
    alpha = (b[..., 3] >> 4)
    aw = (alpha << (4 * np.arange(16))).sum(-1).astype(np.uint64)
    c0, c1, words = encode_color(b[..., :3])
    out = bytearray()
    for y in range(b.shape[0]):
        for x in range(b.shape[1]):
            out += struct.pack('<QHHI', int(aw[y, x]), int(c0[y, x]), int(c1[y, x]), int(words[y, x]))
    return bytes(out)


def encode_dxt1(img):
    b = blocks_of(img.astype(np.int64))
    c0, c1, words = encode_color(b[..., :3])
    out = bytearray()
    for y in range(b.shape[0]):
        for x in range(b.shape[1]):
            out += struct.pack('<HHI', int(c0[y, x]), int(c1[y, x]), int(words[y, x]))
    return bytes(out)


def half(img):
    """The next mip level: the mean of each 2 x 2 group, rounded."""
    h, w = img.shape[:2]
    if h == 1 and w == 1:
        return img
    a = img.astype(np.int64).reshape(max(h // 2, 1), min(h, 2), max(w // 2, 1), min(w, 2), -1)
    return ((a.sum((1, 3)) + a.shape[1] * a.shape[3] // 2) // (a.shape[1] * a.shape[3])).astype(np.uint8)


def padded(img):
    """Levels below 4 x 4 fill their one block by repeating texels."""
    h, w = img.shape[:2]
    if h >= 4 and w >= 4:
        return img
    return np.tile(img, (4 // h, 4 // w, 1))


def dds(levels, side, fourcc, height=None):
    """A DDS file of block-compressed levels (bytes each): square of the
    side, or side wide and height high."""
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000 | (0x20000 if len(levels) > 1 else 0)
    caps = 0x1000 | (0x400008 if len(levels) > 1 else 0)
    high = side if height is None else height
    head = struct.pack('<4sIIIIIII', b'DDS ', 124, flags, high, side, len(levels[0]), 0, len(levels))
    head += b'\0' * 44
    head += struct.pack('<II4sIIIII', 32, 0x4, fourcc, 0, 0, 0, 0, 0)
    head += struct.pack('<IIIII', caps, 0, 0, 0, 0)
    assert len(head) == 128
    return head + b''.join(levels)


# ---------------------------------------------------------------- tiles

def tile_image(seed, base, side=SIDE):
    """A textured colour with a smooth alpha, RGBA uint8."""
    rng = np.random.default_rng(seed)
    yy, xx = np.mgrid[0:side, 0:side].astype(np.float64)
    shade = 0.8 + 0.2 * np.sin(xx * rng.uniform(0.05, 0.2)) * np.cos(yy * rng.uniform(0.05, 0.2))
    rgb = np.clip(np.asarray(base)[None, None, :] * shade[..., None] + rng.normal(0, 8, (side, side, 3)), 0, 255)
    alpha = np.clip(255 * (0.5 + 0.5 * np.sin(xx / 20.0 + seed) * np.cos(yy / 30.0)), 0, 255)
    return np.dstack([rgb, alpha]).astype(np.uint8)


def plain_tile(seed, base):
    return dds([encode_dxt3(tile_image(seed, base))], SIDE, b'DXT3')


def shapes_levels(seed=21):
    """The 9 levels of the shapes tile: each level its own picture (the
    expansion reads the levels as given), alpha per block 0 or 255."""
    rng = np.random.default_rng(seed)
    levels = []
    for level in range(9):
        side = SIDE >> level
        img = tile_image(seed + level, tuple(int(v) for v in rng.integers(40, 220, 3)), max(side, 4))
        nb = max(side, 4) // 4
        opaque = rng.integers(0, 2, (nb, nb)).astype(bool)
        img[..., 3] = np.where(np.repeat(np.repeat(opaque, 4, 0), 4, 1), 255, 0)
        levels.append(encode_dxt3(img))
    return levels


# ---------------------------------------------------------------- reference

def parse(level, across):
    """DXT3 bytes -> (alpha (n, 16), c0/c1 halves (n, 4 bytes), indices (n, 16)), blocks by rows."""
    raw = np.frombuffer(level, dtype=np.uint8).reshape(-1, 16)
    aw = raw[:, :8].copy().view('<u8')[:, 0]
    alpha = (aw[:, None] >> (4 * np.arange(16, dtype=np.uint64))) & np.uint64(15)
    iw = raw[:, 12:].copy().view('<u4')[:, 0]
    idx = (iw[:, None] >> (2 * np.arange(16, dtype=np.uint32))) & np.uint32(3)
    return alpha.astype(np.int64), raw[:, 8:12].copy(), idx.astype(np.int64)


def pack(alpha, ends, idx):
    aw = (alpha.astype(np.uint64) << (4 * np.arange(16, dtype=np.uint64))).sum(-1, dtype=np.uint64)
    iw = (idx.astype(np.uint64) << (2 * np.arange(16, dtype=np.uint64))).sum(-1, dtype=np.uint64)
    return b''.join(struct.pack('<Q', int(a)) + bytes(e) + struct.pack('<I', int(i)) for a, e, i in zip(aw, ends, iw))


def quadrant_blocks(level2, quadrant, turned):
    """The 8 x 8 blocks of a quadrant of the 64 x 64 level (16 x 16 blocks),
    by rows, turned by 180 degrees when asked."""
    alpha, ends, idx = parse(level2, 16)
    grid = np.arange(256).reshape(16, 16)
    qx, qy = quadrant % 2, quadrant // 2
    sel = grid[qy * 8:qy * 8 + 8, qx * 8:qx * 8 + 8]
    if turned:
        sel = sel[::-1, ::-1]
        alpha, idx = alpha[:, ::-1], idx[:, ::-1]
    sel = sel.reshape(-1)
    return alpha[sel], ends[sel], idx[sel]


def cells_reference(levels):
    """Level 0 of the low-resolution image, cell-major."""
    out = bytearray()
    for k in range(16):
        first, second = SHAPES[k]
        a, e, i = quadrant_blocks(levels[2], first & 3, bool(first & TURNED))
        a, e, i = a.copy(), e.copy(), i.copy()
        if second != NONE:
            sa, se, si = quadrant_blocks(levels[2], second & 3, bool(second & TURNED))
            opaque = (sa == 15).all(-1)
            clear = (sa == 0).all(-1)
            assert (opaque | clear).all(), 'the shapes tile has partly clear blocks'
            a[opaque], e[opaque], i[opaque] = sa[opaque], se[opaque], si[opaque]
        out += pack(a, e, i)
    return bytes(out)


def average_color(block):
    """RGB565 of texel 0 of a DXT3 block (the tile's 1 x 1 level)."""
    c0, c1 = struct.unpack_from('<HH', block, 8)
    e0, e1 = [int(v) for v in from565(c0)], [int(v) for v in from565(c1)]
    index = block[12] & 3
    pal = [e0, e1, [(2 * a + b + 1) // 3 for a, b in zip(e0, e1)], [(a + 2 * b + 1) // 3 for a, b in zip(e0, e1)]]
    r, g, b = pal[index]
    return ((r - r // 32 + 4) // 8) << 11 | ((g - g // 64 + 2) // 4) << 5 | (b - b // 32 + 4) // 8


def avg_cases():
    rng = np.random.default_rng(5)
    cases = []
    for c0, c1, index in [(0xF800, 0xF800, 0), (0x07E0, 0x07E0, 3), (0x1234, 0x1234, 2), (0xFFFF, 0x0000, 2),
                          (0xFFFF, 0x0000, 3), (0x8410, 0x0841, 1), (0x0000, 0xFFFF, 0)]:
        cases.append(bytes(8) + struct.pack('<HHI', c0, c1, index | 0xAAAAAAA8))
    for _ in range(24):
        c0, c1, w = (int(v) for v in rng.integers(0, 1 << 16, 3))
        cases.append(bytes(rng.integers(0, 256, 8).astype(np.uint8)) + struct.pack('<HHI', c0, c1, w))
    return b''.join(c + struct.pack('<H', average_color(c)) for c in cases)


def tile_names(count):
    """Tile texture file names of a terrain's tile types (the maps' tiles in turn)."""
    names = list(MAP_TILES)
    return [names[i % len(names)] + '.dds' for i in range(count)]


def write(out, write_file):
    import os
    base = os.path.join(out, 'tiles')
    for name, (seed, colour) in MAP_TILES.items():
        write_file(os.path.join(base, name + '.dds'), plain_tile(seed, colour))
    write_file(os.path.join(base, 'big512.dds'), dds([encode_dxt3(tile_image(7, (100, 100, 100), 512))], 512,
                                                     b'DXT3'))
    write_file(os.path.join(base, 'dxt1.dds'), dds([encode_dxt1(tile_image(8, (100, 150, 100)))], SIDE, b'DXT1'))
    levels = shapes_levels()
    write_file(os.path.join(base, 'shapes.dds'), dds(levels, SIDE, b'DXT3'))
    write_file(os.path.join(base, 'shapes.cells'), cells_reference(levels))
    write_file(os.path.join(base, 'shapes.avg'), struct.pack('<H', average_color(levels[8][:16])))
    write_file(os.path.join(base, 'avgcolor.bin'), avg_cases())
