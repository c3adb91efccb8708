"""Expected chunk images of the hills terrain, from the blending rules as
written, in numpy: corner ordering, seeded variants, DXT decoding, the
layer blend, the DXT1 encoder and the mip levels.

usage: gen_trnblend.py WORLDGEN_DIR OUT_DIR

The tile images are made here: 63 low-resolution tile images (DXT3,
128 x 128, 4 levels, cell-major), every block opaque, transparent or of
random alpha, with random colours. Writes into OUT_DIR:
  blendtiles.bin      the 63 tile images back to back (21,760 bytes each)
  blend_X_Y_L.bin     hills chunk (X, Y) at texture level L: every level of
                      its DXT1 chunk image, largest first
"""
import os
import struct
import sys

import numpy as np

CHUNKS = [(0, 0), (3, 2), (7, 7)]
TILES = 63
LEVEL_BLOCKS = [0, 1024, 1280, 1344]
TILE_BLOCKS = 1360
VARIANT_CELL = [12, 2, 5, 8]
DEFAULT_SEED = 123459876


# ---------------------------------------------------------------- inputs

def read_hills(wdir):
    data = open(os.path.join(wdir, 'terrain', 'hills.bloat'), 'rb').read()
    pos, fields = 8, {}
    while pos < len(data):
        tag = data[pos]
        n = struct.unpack_from('<I', data, pos + 1)[0]
        fields.setdefault(tag, data[pos + 5:pos + 5 + n])
        pos += 5 + n
        if tag == 255:
            break
    dx, dy = struct.unpack_from('<II', fields[0])
    ids = np.frombuffer(fields[2], np.uint8).reshape(dy // 32, dx // 32, 32, 32).transpose(0, 2, 1, 3)
    ids = np.pad(ids.reshape(dy, dx), ((0, 1), (0, 1)), mode='edge')
    types = np.frombuffer(fields[4][1:1 + fields[4][0]], np.uint8)
    packed = np.frombuffer(open(os.path.join(wdir, 'terrain', 'hills.variants'), 'rb').read(), np.uint8)
    packed = packed.reshape(dy, dx // 4)
    variants = np.stack([(packed >> (2 * k)) & 3 for k in range(4)], axis=-1).reshape(dy, dx)
    return ids, types, variants


def make_tiles():
    rng = np.random.default_rng(76)
    tiles = np.zeros((TILES, TILE_BLOCKS, 16), np.uint8)
    kind = rng.integers(0, 3, (TILES, TILE_BLOCKS))
    alpha = rng.integers(0, 256, (TILES, TILE_BLOCKS, 8), dtype=np.uint8)
    alpha[kind == 0] = 0xFF
    alpha[kind == 1] = 0
    tiles[..., :8] = alpha
    tiles[..., 8:] = rng.integers(0, 256, (TILES, TILE_BLOCKS, 8), dtype=np.uint8)
    return tiles


# ---------------------------------------------------------------- cells

def corner_order(P):
    """P: (..., 4) priorities -> order bytes by the network."""
    c = [P[..., i].astype(np.int32) for i in range(4)]
    idx = np.arange(4)

    def pr(k):
        return np.choose(k, c)
    swap = c[1] < c[0]
    lo, hi = np.where(swap, 1, 0), np.where(swap, 0, 1)
    m = c[2] < pr(lo)
    t, lo = np.where(m, lo, 2), np.where(m, 2, lo)
    m = c[3] < pr(lo)
    u, lo = np.where(m, lo, 3), np.where(m, 3, lo)
    m = pr(t) < pr(hi)
    hi, t = np.where(m, t, hi), np.where(m, hi, t)
    m = pr(u) < pr(hi)
    second, x = np.where(m, u, hi), np.where(m, hi, u)
    m = pr(x) < pr(t)
    third, fourth = np.where(m, x, t), np.where(m, t, x)
    del idx
    return (lo | second << 2 | third << 4 | fourth << 6).astype(np.uint8)


class Seq:
    def __init__(self, seed):
        self.state = seed or DEFAULT_SEED

    def next(self):
        s = self.state
        t = 48271 * (s % 44488) - 3399 * (s // 44488)
        if t < 0:
            t += 0x80000000
        if t == 0:
            t = DEFAULT_SEED
        self.state = t
        return t


def cell_layers(ids, types, variants, cx, cy, seq):
    """Per cell of the chunk: (base tile, base cell), up to two (tile, mask)."""
    out = []
    for r in range(32):
        for c in range(32):
            sx, sy = 32 * cx + c, 32 * cy + r
            cid = [ids[sy, sx], ids[sy, sx + 1], ids[sy + 1, sx], ids[sy + 1, sx + 1]]
            P = np.array([types[i] for i in cid])
            order = int(corner_order(P[None])[0])
            o = [(order >> (2 * k)) & 3 for k in range(4)]
            v = seq.next()
            stored = int(variants[sy, sx])
            d = stored if stored else v & 3
            p0 = P[o[0]]
            groups, cur = [], None
            for k in range(1, 4):
                p = P[o[k]]
                if p == p0:
                    continue
                if groups and p == cur:
                    groups[-1][1] |= 1 << o[k]
                    continue
                groups.append([int(cid[o[k]]), 1 << o[k]])
                cur = p
            out.append(((int(cid[o[0]]), VARIANT_CELL[d]), groups[:2]))
    return out


# ---------------------------------------------------------------- DXT

def decode(col):
    """(N, 8) colour halves -> (N, 16, 3) pixels at stored precision."""
    col = col.astype(np.uint32)
    c0 = col[:, 0] | col[:, 1] << 8
    c1 = col[:, 2] | col[:, 3] << 8
    idx = col[:, 4] | col[:, 5] << 8 | col[:, 6] << 16 | col[:, 7] << 24

    def split(c):
        return np.stack([c >> 11, (c >> 5) & 63, c & 31], axis=-1).astype(np.int32)
    a, b = split(c0), split(c1)
    pal = np.stack([a, b, (2 * a + b + 1) // 3, (a + 2 * b + 1) // 3], axis=1)  # (N, 4, 3)
    sel = (idx[:, None] >> (2 * np.arange(16, dtype=np.uint32))[None]) & 3
    return np.take_along_axis(pal, sel[..., None].astype(np.int64).repeat(3, axis=2), axis=1)


def blend(px, block):
    top = decode(block[:, 8:])
    al = block[:, :8].astype(np.int32)
    nib = np.stack([al & 15, al >> 4], axis=-1).reshape(-1, 16)
    a = (nib * 17)[..., None]
    return ((a * top + (255 - a) * px) * 258) >> 16


def encode(px):
    """(N, 16, 3) -> (N, 8) DXT1 blocks."""
    r, g, b = px[..., 0].astype(np.int64), px[..., 1].astype(np.int64), px[..., 2].astype(np.int64)
    Y = b + 5 * g + 3 * r
    key = Y * 16 + np.arange(16)
    j, k = key.argmin(axis=1), key.argmax(axis=1)
    n = np.arange(len(px))
    J = (r[n, j] << 11) | (g[n, j] << 5) | b[n, j]
    K = (r[n, k] << 11) | (g[n, k] << 5) | b[n, k]
    ymin = Y[n, j]
    rng_ = Y[n, k] - ymin
    m = np.where(rng_ > 0, np.minimum(65535, 196608 // np.maximum(rng_, 1)), 1)
    q = np.clip(((Y - ymin[:, None] + (32768 // m)[:, None]) * m[:, None]) >> 16, 0, 3)
    ind = np.array([0, 2, 3, 1])[q]
    flip = J < K
    ind = np.where(flip[:, None], ind ^ 1, ind)
    c0, c1 = np.where(flip, K, J), np.where(flip, J, K)
    word = (ind << (2 * np.arange(16))).sum(axis=1)
    out = np.zeros((len(px), 8), np.uint8)
    out[:, 0], out[:, 1], out[:, 2], out[:, 3] = c0 & 255, c0 >> 8, c1 & 255, c1 >> 8
    for i in range(4):
        out[:, 4 + i] = (word >> (8 * i)) & 255
    return out


def blend_blocks(l0, l1, l2):
    op1, tr1 = (l1[:, :8] == 255).all(1), (l1[:, :8] == 0).all(1)
    op2, tr2 = (l2[:, :8] == 255).all(1), (l2[:, :8] == 0).all(1)
    from1 = ~tr2 & ~op2 & op1
    px = np.where(from1[:, None, None], decode(l1[:, 8:]), decode(l0[:, 8:]))
    with1 = ((tr2 & ~op1 & ~tr1) | (~tr2 & ~op2 & ~op1 & ~tr1))
    px = np.where(with1[:, None, None], blend(px, l1), px)
    with2 = ~tr2 & ~op2
    px = np.where(with2[:, None, None], blend(px, l2), px)
    out = encode(px)
    out = np.where((tr2 & tr1)[:, None], l0[:, 8:], out)
    out = np.where((tr2 & op1)[:, None], l1[:, 8:], out)
    out = np.where(op2[:, None], l2[:, 8:], out)
    return out


# ---------------------------------------------------------------- images

def compose_level(tiles, layers, b):
    h = 8 >> b
    cell = h * h
    trans = np.zeros(16, np.uint8)
    L = [np.zeros((32, 32, h, h, 16), np.uint8) for _ in range(3)]
    for n, ((t0, c0), groups) in enumerate(layers):
        cy, cx = divmod(n, 32)
        base = LEVEL_BLOCKS[b] + c0 * cell
        L[0][cy, cx] = tiles[t0, base:base + cell].reshape(h, h, 16)
        for e in range(2):
            if e < len(groups):
                t, mask = groups[e]
                s = LEVEL_BLOCKS[b] + mask * cell
                L[1 + e][cy, cx] = tiles[t, s:s + cell].reshape(h, h, 16)
            else:
                L[1 + e][cy, cx] = trans
    out = blend_blocks(*[x.reshape(-1, 16) for x in L])
    # (cy, cx, i, j) -> rows of blocks
    return out.reshape(32, 32, h, h, 8).transpose(0, 2, 1, 3, 4).reshape(32 * h, 32 * h, 8)


def downsample(img):
    """(S, S, 8) blocks -> the next level's blocks."""
    S = img.shape[0]
    px = decode(img.reshape(-1, 8)).reshape(S, S, 4, 4, 3).transpose(0, 2, 1, 3, 4).reshape(4 * S, 4 * S, 3)
    if S >= 2:
        avg = (px[0::2, 0::2] + px[1::2, 0::2] + px[0::2, 1::2] + px[1::2, 1::2]) // 4
        s = S // 2
        blocks = avg.reshape(s, 4, s, 4, 3).transpose(0, 2, 1, 3, 4).reshape(-1, 16, 3)
        return encode(blocks).reshape(s, s, 8)
    raise ValueError


def in_block(block, side):
    px = decode(block.reshape(1, 8)).reshape(4, 4, 3)
    out = np.zeros((4, 4, 3), np.int64)
    for y in range(4):
        for x in range(4):
            sx, sy = 2 * (x % side), 2 * (y % side)
            out[y, x] = (px[sy, sx] + px[sy, sx + 1] + px[sy + 1, sx] + px[sy + 1, sx + 1]) // 4
    return encode(out.reshape(1, 16, 3)).reshape(1, 1, 8)


def chunk_image(tiles, ids, types, variants, cx, cy, L):
    seed = (cx << 16) ^ cy
    levels = []
    for b in range(L, 4):
        layers = cell_layers(ids, types, variants, cx, cy, Seq(seed))
        levels.append(compose_level(tiles, layers, b))
    side = 128 >> 1
    while side >= 1:
        if levels[-1].shape[0] >= 2:
            levels.append(downsample(levels[-1]))
        else:
            levels.append(in_block(levels[-1][0, 0], side))
        side >>= 1
    return b''.join(l.tobytes() for l in levels)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    wdir, out = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    ids, types, variants = read_hills(wdir)
    tiles = make_tiles()
    with open(os.path.join(out, 'blendtiles.bin'), 'wb') as f:
        f.write(tiles.tobytes())
    for cx, cy in CHUNKS:
        for L in range(4):
            with open(os.path.join(out, 'blend_%d_%d_%d.bin' % (cx, cy, L)), 'wb') as f:
                f.write(chunk_image(tiles, ids, types, variants, cx, cy, L))


if __name__ == '__main__':
    main()
