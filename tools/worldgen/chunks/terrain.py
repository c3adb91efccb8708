"""Terrain chunks in both forms, and the codecs of the stripped form.

A terrain is dims.x x dims.y samples (multiples of 32) cut into 32 x 32
chunks. The generator makes integer heights that the two-level Haar blocks
represent exactly, tile ids, types, surfaces, the variant map, sun shadows
ray-marched over the height field with their full-shadow masks, and writes:
  the stripped chunk: 9-byte header, Huffman-coded heights (a canonical table
      per chunk, escapes), bit-packed type and surface lists, run-length
      coded shadows;
  the expanded chunk: 26-byte header and every field plainly, behind 32-bit
      lengths, with the intensity of every sample (fastmath.py gives the
      runtime's reciprocal square root).
The decoders here (decode_heights, decode_shadow) are the test oracle's own
and are checked against the encoders when the data is written."""
import heapq
import math
import struct

import numpy as np

from .. import fastmath
from . import tiletex

MAGIC = 0x87821134
VERSION = 17
CHUNK = 32
SHADOW = 272
STRIDE = 34
TAG_HEADER, TAG_HEIGHTS, TAG_TILE_IDS, TAG_VARIANTS, TAG_TILE_TYPES, TAG_SURFACES, TAG_SHADOWS, TAG_INTENSITY, \
    TAG_END = 0, 1, 2, 3, 4, 5, 7, 9, 255
ESCAPE = 1023
MAX_LENGTH = 18


# ---------------------------------------------------------------- bits

def pack_bits(values, widths):
    """MSB-first bit string of the values, each in its width (<= 32)."""
    values = np.asarray(values, dtype=np.uint64)
    widths = np.asarray(widths, dtype=np.int64)
    if not len(values):
        return np.zeros(0, dtype=np.uint8)
    j = np.arange(32, dtype=np.int64)
    shift = widths[:, None] - 1 - j[None, :]
    bits = (values[:, None] >> np.maximum(shift, 0).astype(np.uint64)) & np.uint64(1)
    return bits[shift >= 0].astype(np.uint8)


def to_bytes(bits):
    return np.packbits(bits).tobytes()


class BitReader:
    """MSB-first reader; zeros past the end, which are not valid bits."""

    def __init__(self, data, pos=0):
        self.bits = np.unpackbits(np.frombuffer(bytes(data), dtype=np.uint8))
        self.pos = pos * 8

    def read(self, n):
        v = 0
        for _ in range(n):
            v = v * 2 + (int(self.bits[self.pos]) if self.pos < len(self.bits) else 0)
            self.pos += 1
        return v

    def remain(self):
        return self.pos < len(self.bits)

    def align(self):
        if self.remain():
            self.pos = (self.pos + 7) // 8 * 8

    def bytes_used(self):
        return (min(self.pos, len(self.bits)) + 7) // 8


# ---------------------------------------------------------------- heights

def haar_forward(block):
    """4 x 4 real heights -> 16 real coefficients (rows first, then columns)."""
    def group(x0, x1, x2, x3):
        return ((x0 + x1 + x2 + x3) / 4, ((x2 + x3) - (x0 + x1)) / 4, (x1 - x0) / 2, (x3 - x2) / 2)
    t = np.zeros((4, 4))
    for r in range(4):
        t[r] = group(*block[r])
    c = np.zeros((4, 4))
    for k in range(4):
        c[:, k] = group(*t[:, k])
    return c.reshape(16)


def haar_inverse(c):
    """16 integer coefficients (by rows) -> 4 x 4 integer heights; arrays of
    blocks (..., 16) at once."""
    c = np.asarray(c, dtype=np.int64)
    a, b, p, q = c[..., 0:4], c[..., 4:8], c[..., 8:12], c[..., 12:16]
    t = np.stack([a - b - p, a - b + p, a + b - q, a + b + q], axis=-2)  # rows of t
    a, b, p, q = t[..., 0], t[..., 1], t[..., 2], t[..., 3]
    return np.stack([a - b - p, a - b + p, a + b - q, a + b + q], axis=-1)


def blocks_of(heights):
    """(dy, dx) -> (ny, nx, 8, 8, 4, 4) blocks of every chunk."""
    dy, dx = heights.shape
    return heights.reshape(dy // CHUNK, 8, 4, dx // CHUNK, 8, 4).transpose(0, 3, 1, 4, 2, 5)


def unblock(blocks):
    ny, nx = blocks.shape[:2]
    return blocks.transpose(0, 2, 4, 1, 3, 5).reshape(ny * CHUNK, nx * CHUNK)


def coefficients(real_heights):
    """Integer coefficients (ny, nx, 8, 8, 16) whose inverse lies near the
    real heights."""
    b = blocks_of(real_heights.astype(np.float64))
    g = lambda x0, x1, x2, x3: ((x0 + x1 + x2 + x3) / 4, ((x2 + x3) - (x0 + x1)) / 4, (x1 - x0) / 2, (x3 - x2) / 2)
    rows = np.stack(g(b[..., 0], b[..., 1], b[..., 2], b[..., 3]), axis=-1)          # (..., r, k)
    cols = np.stack(g(rows[..., 0, :], rows[..., 1, :], rows[..., 2, :], rows[..., 3, :]), axis=-2)
    return np.rint(cols).astype(np.int64).reshape(b.shape[:4] + (16,))


def huffman_lengths(freq):
    """{symbol: count} -> {symbol: code length} (at most 18 bits)."""
    if len(freq) == 1:
        return {next(iter(freq)): 1}
    heap = [(n, i, [s]) for i, (s, n) in enumerate(sorted(freq.items()))]
    heapq.heapify(heap)
    depth = {s: 0 for s in freq}
    uid = len(heap)
    while len(heap) > 1:
        n1, _, s1 = heapq.heappop(heap)
        n2, _, s2 = heapq.heappop(heap)
        for s in s1 + s2:
            depth[s] += 1
        heapq.heappush(heap, (n1 + n2, uid, s1 + s2))
        uid += 1
    assert max(depth.values()) <= MAX_LENGTH
    return depth


def canonical(lengths):
    """{symbol: length} -> (symbols in code order, counts[1..18], {symbol: code})"""
    order = sorted(lengths, key=lambda s: (lengths[s], s))
    counts = [0] * (MAX_LENGTH + 1)
    for s in order:
        counts[lengths[s]] += 1
    codes, code, i = {}, 0, 0
    for l in range(1, MAX_LENGTH + 1):
        for _ in range(counts[l]):
            codes[order[i]] = code
            code += 1
            i += 1
        code <<= 1
    return order, counts, codes


def width_of(span):
    """Bits (1..16) that hold 0..span."""
    return max(1, int(span).bit_length())


def encode_chunk(coef, escape_values=()):
    """coef: (8, 8, 16) integers -> the chunk's code bytes. AC values outside
    -512..510, and those listed in escape_values, are escaped."""
    c = coef.reshape(64, 16)
    dc = c[:, 0]
    dc_base = int(dc.min())
    dc_width = width_of(int(dc.max()) - dc_base)
    ac = c[:, 1:]
    esc = (ac < -512) | (ac > 510) | np.isin(ac, list(escape_values))
    esc_vals = ac[esc]
    esc_base = int(esc_vals.min()) if esc_vals.size else 0
    esc_width = width_of(int(esc_vals.max()) - esc_base) if esc_vals.size else 1
    assert -32768 <= dc_base <= 32767 and dc_width <= 16 and -32768 <= esc_base <= 32767 and esc_width <= 16
    sym = np.where(esc, ESCAPE, ac + 512)
    freq = {}
    for s, n in zip(*np.unique(sym, return_counts=True)):
        freq[int(s)] = int(n)
    lengths = huffman_lengths(freq)
    order, counts, codes = canonical(lengths)
    k = width_of(max(counts)) - 1
    head = to_bytes(pack_bits([dc_base & 0xFFFF, dc_width - 1, esc_base & 0xFFFF, esc_width - 1], [16, 4, 16, 4]))
    vals = [k] + counts[1:] + order
    wid = [8] + [k + 1] * MAX_LENGTH + [10] * len(order)
    for b in range(64):
        vals.append(int(dc[b]) - dc_base)
        wid.append(dc_width)
        for i in range(15):
            s = int(sym[b, i])
            vals.append(codes[s])
            wid.append(lengths[s])
            if s == ESCAPE:
                vals.append(int(ac[b, i]) - esc_base)
                wid.append(esc_width)
    return head + to_bytes(pack_bits(vals, wid))


def encode_heights(coef, escape_values=()):
    ny, nx = coef.shape[:2]
    return b''.join(encode_chunk(coef[cy, cx], escape_values) for cy in range(ny) for cx in range(nx))


def decode_heights(data, dims_x, dims_y):
    """The oracle's own decoder (bit by bit): -> (heights (dy, dx), bytes used)."""
    r = BitReader(data)
    ny, nx = dims_y // CHUNK, dims_x // CHUNK
    out = np.zeros((ny, nx, 8, 8, 16), dtype=np.int64)
    for cy in range(ny):
        for cx in range(nx):
            sx = lambda v: v - 65536 if v >= 32768 else v
            dc_base, dc_width = sx(r.read(16)), r.read(4) + 1
            esc_base, esc_width = sx(r.read(16)), r.read(4) + 1
            r.align()
            k = r.read(8)
            counts = [0] + [r.read(k + 1) for _ in range(MAX_LENGTH)]
            syms = [r.read(10) for _ in range(sum(counts))]
            table, code, i = {}, 0, 0
            for l in range(1, MAX_LENGTH + 1):
                for _ in range(counts[l]):
                    table[(l, code)] = syms[i]
                    code += 1
                    i += 1
                code <<= 1
            for by in range(8):
                for bx in range(8):
                    c = [dc_base + r.read(dc_width)]
                    for _ in range(15):
                        code, l = 0, 0
                        while (l, code) not in table:
                            code, l = code * 2 + r.read(1), l + 1
                            assert l <= MAX_LENGTH
                        s = table[(l, code)]
                        c.append(esc_base + r.read(esc_width) if s == ESCAPE else s - 512)
                    out[cy, cx, by, bx] = c
            r.align()
    r.align()
    return unblock(haar_inverse(out)), r.bytes_used()


# ---------------------------------------------------------------- shadows

def encode_shadow(image, width=SHADOW):
    """image: (rows, width) booleans -> run-length code bytes."""
    out = bytearray()
    cache = {}
    for row in image:
        key = np.packbits(row).tobytes()
        if key in cache:
            out += cache[key]
            continue
        start = len(out)
        row = row.astype(np.int8)
        if row[0]:
            out.append(0)
        edges = np.flatnonzero(np.diff(row)) + 1
        runs = np.diff(np.concatenate(([0], edges, [width])))
        for n in runs:
            n = int(n)
            while n > 254:
                out.append(255)
                n -= 254
            out.append(n)
        cache[key] = bytes(out[start:])
    return bytes(out)


def decode_shadow(code, rows=SHADOW, width=SHADOW):
    """-> (rows, width) booleans, or None when a row's runs do not add up."""
    img = np.zeros((rows, width), dtype=bool)
    i = 0
    for r in range(rows):
        value, x = 0, 0
        while x < width and i < len(code):
            b = code[i]
            i += 1
            n = 254 if b == 255 else b
            if x + n > width:
                return None
            img[r, x:x + n] = value
            x += n
            if b != 255:
                value ^= 1
        if x != width:
            return None
    return img


def full_masks(shadow):
    """(272, 272) booleans -> 128-byte full-shadow mask (cells 8 x 8 pixels
    inside the 8-pixel border)."""
    cells = shadow[8:264, 8:264].reshape(32, 8, 32, 8).all(axis=(1, 3))
    return np.packbits(cells, axis=1).tobytes()


def march_shadows(up, elevation, per_sample):
    """Shadow of every light-map point of a (dy + 1, dx + 1) height-up grid
    with the sun towards +x at the elevation; per_sample points a sample.
    -> booleans at the map's light-map pixels plus an 8-pixel border,
    per_sample points a sample."""
    hy, hx = up.shape
    s = per_sample
    ys = (np.arange(-8, (hy - 1) * 8 + 8) + 0.5) / 8
    xs = (np.arange(-8, (hx - 1) * 8 + 8) + 0.5) / 8
    if s != 8:
        ys = ys[::8 // s]
        xs = xs[::8 // s]
    X, Y = np.meshgrid(xs, ys)

    def height(px, py):
        px = np.clip(px, 0, hx - 1.0001)
        py = np.clip(py, 0, hy - 1.0001)
        ix, iy = px.astype(np.int64), py.astype(np.int64)
        fx, fy = px - ix, py - iy
        h00, h10 = up[iy, ix], up[iy, ix + 1]
        h01, h11 = up[iy + 1, ix], up[iy + 1, ix + 1]
        return (h00 * (1 - fx) + h10 * fx) * (1 - fy) + (h01 * (1 - fx) + h11 * fx) * fy

    base = height(X, Y)
    # March towards the sun a sample at a time: the points a sample further
    # along the row lie per_sample columns on.
    rise = math.tan(elevation) * 96.0
    shadow = np.zeros(X.shape, dtype=bool)
    cols = X.shape[1]
    for k in range(1, 17):
        shift = min(k * s, cols)
        ahead = np.concatenate([base[:, shift:], np.repeat(base[:, -1:], shift, axis=1)], axis=1)
        shadow |= ahead > base + rise * k + 1.0
    return shadow


def chunk_shadows(shadow, nx, ny, per_sample):
    """The 272 x 272 image of every chunk, chunks by rows, from points
    per_sample a sample."""
    s, k = per_sample, 8 // per_sample
    out = []
    for cy in range(ny):
        for cx in range(nx):
            part = shadow[cy * 32 * s:(cy * 32 + 34) * s, cx * 32 * s:(cx * 32 + 34) * s]
            out.append(np.repeat(np.repeat(part, k, axis=0), k, axis=1) if k > 1 else part)
    return out


# ---------------------------------------------------------------- fields

def tile_order(a):
    """(dy, dx) -> flat array in tile order."""
    dy, dx = a.shape
    return a.reshape(dy // CHUNK, CHUNK, dx // CHUNK, CHUNK).transpose(0, 2, 1, 3).reshape(-1)


def with_border(a):
    return np.pad(a, ((0, 1), (0, 1)), mode='edge')


def chunk_ranges(heights):
    """{min, max} of every chunk's 33 x 33 samples, border included."""
    b = with_border(heights.astype(np.float32))
    dy, dx = heights.shape
    out = []
    for cy in range(dy // CHUNK):
        for cx in range(dx // CHUNK):
            s = b[cy * CHUNK:cy * CHUNK + CHUNK + 1, cx * CHUNK:cx * CHUNK + CHUNK + 1]
            out.append((s.min(), s.max()))
    return np.array(out, dtype=np.float32)


def intensity(heights, elevation):
    """One byte a sample: t = the lit share of the summed unit normals of the
    four triangles around the sample (up, centre, left), (up, right, centre),
    (left, centre, down), (centre, right, down), the sum normalised with the
    runtime's fast reciprocal square root; 255 (1 - (1 - t)^4) rounded, the
    power as two squarings.
    Neighbours beyond the terrain take the centre height. Float32 throughout."""
    f = np.float32
    z = heights.astype(f)
    p = np.pad(z, 1, mode='edge')
    d = f(96)
    zero = np.zeros_like(z)
    pts = {'u': (zero, zero - d, p[:-2, 1:-1]), 'd': (zero, zero + d, p[2:, 1:-1]),
           'l': (zero - d, zero, p[1:-1, :-2]), 'r': (zero + d, zero, p[1:-1, 2:]), 'c': (zero, zero, z)}
    total = [zero.copy(), zero.copy(), zero.copy()]
    for a, b, c in (('u', 'c', 'l'), ('u', 'r', 'c'), ('l', 'c', 'd'), ('c', 'r', 'd')):
        A, B, C = pts[a], pts[b], pts[c]
        e = [B[i] - A[i] for i in range(3)]
        g = [C[i] - A[i] for i in range(3)]
        n = [e[1] * g[2] - e[2] * g[1], e[2] * g[0] - e[0] * g[2], e[0] * g[1] - e[1] * g[0]]
        length = np.sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2])
        for i in range(3):
            total[i] = total[i] + n[i] / length
    scale = fastmath.recip_sqrt(total[0] * total[0] + total[1] * total[1] + total[2] * total[2])
    lx, lz = np.cos(f(elevation)), np.sin(f(elevation))
    t = np.clip(total[0] * scale * lx + total[2] * scale * lz, f(0), f(1))
    # The fourth power as two squarings, as the client takes it (a library
    # power function may round differently).
    s = f(1) - t
    return np.rint(f(255) * (f(1) - (s * s) * (s * s))).astype(np.uint8)


def bit_list(values, width):
    """Stripped list: 8 bits N, 3 bits width, N values; to a byte boundary."""
    vals, wid = [len(values)], [8]
    if values:
        vals += [width] + list(values)
        wid += [3] + [width] * len(values)
    return to_bytes(pack_bits(vals, wid))


def variant_tiles(variants):
    """(dy, dx) 2-bit values -> tiles of 32 rows of 8 bytes, in tile order."""
    dy, dx = variants.shape
    v = variants.astype(np.uint8).reshape(dy, dx // 4, 4)
    packed = v[..., 0] | v[..., 1] << 2 | v[..., 2] << 4 | v[..., 3] << 6
    return packed.reshape(dy // CHUNK, CHUNK, dx // CHUNK, 8).transpose(0, 2, 1, 3).reshape(-1)


def field(bloated, tag, payload):
    if bloated:
        return bytes([tag]) + struct.pack('<I', len(payload)) + payload
    return bytes([tag]) + payload


class Terrain:
    """A generated terrain with every field."""

    def __init__(self, name, dims_x, dims_y, seed, kind='hills', view=8, elev_code=80, color=0x39E7, ambient=100,
                 diffuse=160, n_types=5, shiny=None, shadows_per_sample=1, escape_values=(), dc_extremes=False):
        rng = np.random.default_rng(seed)
        self.name, self.dims = name, (dims_x, dims_y)
        ny, nx = dims_y // CHUNK, dims_x // CHUNK
        yy, xx = np.mgrid[0:dims_y, 0:dims_x].astype(np.float64)
        if kind == 'flat':
            real = np.full((dims_y, dims_x), -250.0)
        else:
            real = np.zeros((dims_y, dims_x))
            for _ in range(6):
                f = rng.uniform(0.005, 0.05, 2)
                real += rng.uniform(100, 900) * np.sin(xx * f[0] + rng.uniform(0, 6)) * np.cos(yy * f[1] +
                                                                                                 rng.uniform(0, 6))
            real += rng.normal(0, 20, real.shape)
        coef = coefficients(real)
        if dc_extremes:
            # Constant blocks from the lowest to the highest height.
            coef[..., 1:] = 0
            dc = np.linspace(-32768, 32767, coef[..., 0].size).astype(np.int64)
            coef[..., 0] = dc.reshape(coef[..., 0].shape)
        self.coef = coef
        self.heights = unblock(haar_inverse(coef)).astype(np.int64)
        assert self.heights.min() >= -10 ** 7 and self.heights.max() <= 10 ** 7
        self.escape_values = escape_values
        self.tile_ids = rng.integers(0, n_types, (dims_y, dims_x)).astype(np.uint8)
        self.types = [int(v) for v in rng.integers(0, 8, n_types)]
        self.surfaces = [int(v) for v in rng.integers(0, 128, n_types)]
        self.tile_names = tiletex.tile_names(n_types)  # files in tiles/
        self.variants = rng.integers(0, 4, (dims_y, dims_x)).astype(np.uint8)
        self.view, self.elev_code, self.color, self.ambient, self.diffuse = view, elev_code, color, ambient, diffuse
        self.elevation = float(np.float32(elev_code * 282.74334716796875 / 45720.0))
        self.shiny = shiny
        up = -with_border(self.heights).astype(np.float64)
        marched = march_shadows(up, self.elevation, shadows_per_sample)
        self.shadows = chunk_shadows(marched, nx, ny, shadows_per_sample)
        self.codes = [encode_shadow(s) for s in self.shadows]
        self.masks = [full_masks(s) for s in self.shadows]
        self.intensity = intensity(self.heights, self.elevation)

    def header_strip(self):
        return bytes([0x80 | self.view, 96, self.dims[1] // 32 - 1, self.dims[0] // 32 - 1, self.elev_code]) + \
            struct.pack('<HBB', self.color, self.ambient, self.diffuse)

    def header_bloat(self):
        return struct.pack('<IIffHff', self.dims[0], self.dims[1], self.view * 3072.0, self.elevation, self.color,
                           self.ambient * 2 / 255, self.diffuse * 2 / 255)

    def shadow_records(self):
        return b''.join(struct.pack('<I', len(c)) + c + m for c, m in zip(self.codes, self.masks))

    def shiny_bytes(self):
        return b'\0' + struct.pack('<4f', *self.shiny)

    def height_code(self):
        return encode_heights(self.coef, self.escape_values)

    def write(self, bloated):
        out = bytearray(struct.pack('<II', MAGIC, VERSION))
        if bloated:
            out += field(True, TAG_HEADER, self.header_bloat())
            out += field(True, TAG_HEIGHTS, tile_order(self.heights.astype('<f4')).tobytes())
            out += field(True, TAG_TILE_IDS, tile_order(self.tile_ids).tobytes())
            out += field(True, TAG_TILE_TYPES, bytes([len(self.types)] + self.types))
            out += field(True, TAG_SURFACES, bytes([len(self.surfaces)] + self.surfaces))
            out += field(True, TAG_VARIANTS, variant_tiles(self.variants).tobytes())
            out += field(True, TAG_INTENSITY, tile_order(self.intensity).tobytes())
        else:
            out += field(False, TAG_HEADER, self.header_strip())
            out += field(False, TAG_HEIGHTS, self.height_code())
            out += field(False, TAG_TILE_IDS, tile_order(self.tile_ids).tobytes())
            out += field(False, TAG_TILE_TYPES, bit_list(self.types, 3))
            out += field(False, TAG_SURFACES, bit_list(self.surfaces, 7))
            out += field(False, TAG_VARIANTS, variant_tiles(self.variants).tobytes())
        out += field(bloated, TAG_SHADOWS, self.shadow_records())
        if self.shiny is not None:
            out += field(bloated, TAG_VARIANTS, self.shiny_bytes())
        out += field(bloated, TAG_END, b'')
        return bytes(out)
