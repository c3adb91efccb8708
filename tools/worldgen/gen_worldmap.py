"""The world map's files for their own pack (worldmap.pak): the tiles of ov/const/data/
worldtile.tsv (each world's parchment images, detail chunks and satellite
tiles), the overlays, the travel marker, the footprint, the exploration
ramp and the two frontier textures, by file id.

- parchment: 256 x 256 DXT1 (DDS), a warm paper tone with faint lines;
- detail chunks: 128 x 128 DXT1 (DDS) whose 32-texel squares are solid
  colours (whole blocks, so decoding gives the colours exactly; the compass
  reads the same chunks), a colour per square from the chunk's position;
- satellite tiles: S x S DXT3 in the texture container (gen_atex.py), S =
  (chunkCX x 512 / 8) / satelliteCX, opaque: the view rewrites the alpha;
- the others: small DDS images (DXT3): soft shading for the overlays that
  darken the map by their alpha, cloud wisps for the blended one;
- mission images (the map window's image maps), by the missions'
  imageFileId: the realm's outpost (mission 1, which the observer watches)
  64 x 64 DXT1, one pixel a map unit of its 6,144-unit map; mission 41
  300 x 200 DXT1 (2 x 1 tiles), mission 16 2,048 x 2,048 DXT1 (8 x 8),
  mission 44 256 x 256 DXT3 (a format the map window refuses);
- marker images the realm's map markers name: a gate and a well of 32 x 32
  and a tower of 64 x 64 (larger than the marker page's cell), DXT3.

    from tools.worldgen import gen_worldmap; gen_worldmap.pack_files()
"""
import os
import struct
import sys

import numpy as np

from .chunks import tiletex

_ROOT = os.path.join(os.path.dirname(__file__), '..', '..')
sys.path.insert(0, os.path.join(_ROOT, 'engine', 'gr', 'img', 'testdata'))
import gen_atex  # noqa: E402

CHUNK_SIDE = 128
SQUARE = 32
PARCHMENT_SIDE = 256
# The tiled overlay and drifting overlay B darken the map by their alpha
# (soft shading); drifting overlay A's two layers are clouds blended over it.
SHADE = {72168: (11, 40), 72304: (12, 56)}
CLOUDS = {78880: 13, 78881: 14}
MARKER, FOOTPRINT, RAMP = 111829, 66630, 52024
FRONTIERS = {265588: (200, 40, 40), 265590: (40, 60, 200)}
# Mission id -> (width, height, format) of its image.
MISSION_IMAGES = {1: (64, 64, b'DXT1'), 41: (300, 200, b'DXT1'), 16: (2048, 2048, b'DXT1'), 44: (256, 256, b'DXT3')}
MARKER_GATE, MARKER_WELL, MARKER_TOWER = 3400001, 3400002, 3400003


def _tsv(name):
    path = os.path.join(_ROOT, 'ov', 'const', 'data', name)
    with open(path) as f:
        rows = [line.rstrip('\n').split('\t') for line in f if not line.startswith('#')]
    head = rows[0]
    return [dict(zip(head, r)) for r in rows[1:] if r and r[0]]


def worlds():
    return {int(r['id']): {k: int(v) for k, v in r.items()} for r in _tsv('world.tsv')}


def missions():
    return {int(r['id']): {k: r[k] for k in ('world', 'imageFileId')} for r in _tsv('mission.tsv')}


def tiles():
    """(world, layer, x, y, file id) of every tile with a file."""
    return [(int(r['world']), r['layer'], int(r['x']), int(r['y']), int(r['fileId'])) for r in _tsv('worldtile.tsv')]


def satellite_side(w):
    return (w['chunkCX'] * 512 // 8) // w['satelliteCX']


def square_colour(world, cx, cy, sx, sy):
    """The solid colour of square (sx, sy) of chunk (cx, cy): land greens and
    browns varying smoothly over the world, exact 5:6:5 values."""
    gx, gy = cx * (CHUNK_SIDE // SQUARE) + sx, cy * (CHUNK_SIDE // SQUARE) + sy
    r = 90 + int(60 * (0.5 + 0.5 * np.sin(gx * 0.37 + world)))
    g = 110 + int(70 * (0.5 + 0.5 * np.cos(gy * 0.29 - world)))
    b = 60 + int(40 * (0.5 + 0.5 * np.sin((gx + gy) * 0.21)))
    # Values a 5:6:5 colour holds exactly.
    return (r & 0xF8) | (r >> 5), (g & 0xFC) | (g >> 6), (b & 0xF8) | (b >> 5)


def chunk_image(world, cx, cy):
    img = np.zeros((CHUNK_SIDE, CHUNK_SIDE, 4), np.uint8)
    n = CHUNK_SIDE // SQUARE
    for sy in range(n):
        for sx in range(n):
            img[sy * SQUARE:(sy + 1) * SQUARE, sx * SQUARE:(sx + 1) * SQUARE] = square_colour(world, cx, cy, sx, sy) + (255,)
    return img


def parchment_image(world, x, y):
    yy, xx = np.mgrid[0:PARCHMENT_SIDE, 0:PARCHMENT_SIDE]
    gx, gy = xx + x * PARCHMENT_SIDE, yy + y * PARCHMENT_SIDE
    tone = 0.5 + 0.5 * np.sin(gx * 0.013 + gy * 0.007 + world)
    lines = ((gx % 64 == 0) | (gy % 64 == 0)).astype(np.float64)
    img = np.zeros((PARCHMENT_SIDE, PARCHMENT_SIDE, 4), np.uint8)
    img[..., 0] = (205 + 25 * tone - 50 * lines).astype(np.uint8)
    img[..., 1] = (185 + 20 * tone - 50 * lines).astype(np.uint8)
    img[..., 2] = (140 + 15 * tone - 40 * lines).astype(np.uint8)
    img[..., 3] = 255
    return img


def satellite_image(world, x, y, side):
    """Sea and land from a smooth field over the whole world."""
    yy, xx = np.mgrid[0:side, 0:side]
    gx, gy = (xx + x * side) / 64.0, (yy + y * side) / 64.0
    land = np.sin(gx * 0.9 + world) + np.cos(gy * 0.7) + 0.5 * np.sin((gx + gy) * 1.3)
    img = np.zeros((side, side, 4), np.uint8)
    sea = land < 0.2
    img[..., 0] = np.where(sea, 40, 70 + (30 * np.clip(land, 0, 2)).astype(np.int64))
    img[..., 1] = np.where(sea, 80, 120 + (20 * np.clip(land, 0, 2)).astype(np.int64))
    img[..., 2] = np.where(sea, 150, 60)
    img[..., 3] = 255
    return img


def _dxt1(img):
    return tiletex.dds([tiletex.encode_dxt1(img)], img.shape[0], b'DXT1')


def _dxt3(img):
    return tiletex.dds([tiletex.encode_dxt3(img)], img.shape[0], b'DXT3')


def _solid(rgba, side=32):
    img = np.zeros((side, side, 4), np.uint8)
    img[...] = rgba
    return img


def _ramp():
    """The exploration ramp: 64 x 4, alpha rising from 0 to 255 along u."""
    img = np.zeros((4, 64, 4), np.uint8)
    img[..., :3] = 255
    img[..., 3] = (np.arange(64) * 255 // 63)[None, :]
    # DDS of a 64 x 4 image: square helper does not fit; write it by hand.
    level = tiletex.encode_dxt3(img)
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000
    head = struct.pack('<4sIIIIIII', b'DDS ', 124, flags, 4, 64, len(level), 0, 1)
    head += b'\0' * 44
    head += struct.pack('<II4sIIIII', 32, 0x4, b'DXT3', 0, 0, 0, 0, 0)
    head += struct.pack('<IIIII', 0x1000, 0, 0, 0, 0)
    return head + level


def _marker():
    """Two icons side by side in 64 x 32: an arrow (left) and a ring (right)."""
    yy, xx = np.mgrid[0:32, 0:64].astype(np.float64)
    img = np.zeros((32, 64, 4), np.uint8)
    lx, ly = xx - 16, yy - 16
    arrow = (np.abs(ly) < (16 - np.abs(lx)) * 0.6) & (lx > -12)
    rx, ry = xx - 48, yy - 16
    ring = np.abs(np.hypot(rx, ry) - 11) < 3
    img[..., 0] = np.where(arrow, 255, 230)
    img[..., 1] = np.where(arrow, 210, 60)
    img[..., 2] = np.where(arrow, 40, 60)
    img[..., 3] = np.where(arrow | ring, 255, 0)
    level = tiletex.encode_dxt3(img)
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000
    head = struct.pack('<4sIIIIIII', b'DDS ', 124, flags, 32, 64, len(level), 0, 1)
    head += b'\0' * 44
    head += struct.pack('<II4sIIIII', 32, 0x4, b'DXT3', 0, 0, 0, 0, 0)
    head += struct.pack('<IIIII', 0x1000, 0, 0, 0, 0)
    return head + level


def _footprint():
    yy, xx = np.mgrid[0:16, 0:16].astype(np.float64)
    d = np.hypot(xx - 7.5, yy - 7.5)
    img = np.zeros((16, 16, 4), np.uint8)
    img[..., :3] = (90, 60, 40)
    img[..., 3] = np.where(d < 5, 255, 0)
    return _dxt3(img)


def _smooth_field(seed, side, waves=6):
    """A smooth periodic field in 0..1 over side x side texels (tiles seamlessly)."""
    rng = np.random.default_rng(seed)
    yy, xx = np.mgrid[0:side, 0:side] * (2 * np.pi / side)
    f = np.zeros((side, side))
    for _ in range(waves):
        kx, ky = rng.integers(1, 5, 2)
        f += np.sin(kx * xx + rng.uniform(0, 6.3)) * np.cos(ky * yy + rng.uniform(0, 6.3))
    return (f - f.min()) / (f.max() - f.min())


def _shade(seed, most):
    """Soft shading for the overlays that darken the map by their alpha: a
    smooth field of alpha 0 to `most`, dark brown."""
    f = _smooth_field(seed, 64)
    img = np.zeros((64, 64, 4), np.uint8)
    img[..., 0], img[..., 1], img[..., 2] = 60, 45, 30
    img[..., 3] = (f * most).astype(np.uint8)
    return _dxt3(img)


def _clouds(seed):
    """White cloud wisps for the drifting layer: alpha from the field."""
    f = _smooth_field(seed, 64, 8)
    img = np.zeros((64, 64, 4), np.uint8)
    img[..., :3] = 255
    img[..., 3] = (np.clip(f - 0.45, 0, 1) / 0.55 * 140).astype(np.uint8)
    return _dxt3(img)


def _frontier(rgb):
    """A ribbon texture: full colour at v = 0 (the curve), fading outward."""
    img = np.zeros((32, 32, 4), np.uint8)
    img[..., :3] = rgb
    img[..., 3] = (255 - np.arange(32) * 255 // 31)[:, None]
    return _dxt3(img)


def _solid_blocks_dxt1(rgb):
    """DXT1 of an image whose 4 x 4 blocks are solid: rgb (H/4, W/4, 3).
    Four-colour blocks (c0 > c1) of index 0, so each decodes exactly to c0."""
    c0 = np.maximum(tiletex.to565(rgb), 1)
    blocks = np.zeros(c0.shape, dtype=[('c0', '<u2'), ('c1', '<u2'), ('idx', '<u4')])
    blocks['c0'], blocks['c1'] = c0, c0 - 1
    return blocks.tobytes()


def mission_image(mission, width, height):
    """A plan of the mission's place: a meadow, a pond, two crossing roads
    and a dark frame, in the 4 x 4 blocks (whole blocks decode exactly)."""
    by, bx = np.mgrid[0:height // 4, 0:width // 4]
    u, v = bx / (width // 4), by / (height // 4)
    rgb = np.zeros(bx.shape + (3,), np.int64)
    rgb[..., 0] = 80 + (30 * np.sin(u * 9 + mission)).astype(np.int64)
    rgb[..., 1] = 140 + (20 * np.cos(v * 7)).astype(np.int64)
    rgb[..., 2] = 70
    pond = (u - 0.7) ** 2 / 0.02 + (v - 0.35) ** 2 / 0.04 < 1
    rgb[pond] = (50, 90, 170)
    road = (np.abs(u - 0.4) < 0.03) | (np.abs(v - 0.6) < 0.04)
    rgb[road & ~pond] = (170, 140, 90)
    edge = (bx < 2) | (by < 2) | (bx >= bx.shape[1] - 2) | (by >= by.shape[0] - 2)
    rgb[edge] = (40, 35, 30)
    return rgb


def _mission_file(mission, width, height, fourcc):
    rgb = mission_image(mission, width, height)
    if fourcc == b'DXT1':
        return tiletex.dds([_solid_blocks_dxt1(rgb)], width, b'DXT1', height)
    img = np.zeros((height, width, 4), np.uint8)
    img[..., :3] = np.repeat(np.repeat(rgb, 4, 0), 4, 1)
    img[..., 3] = 255
    return tiletex.dds([tiletex.encode_dxt3(img)], width, fourcc, height)


def _marker_icon(kind, side):
    """A marker icon on a transparent ground: a gate (two posts and a
    lintel), a well (a ring) or a tower (a tall block with a roof, filling
    a 64 x 64 image)."""
    yy, xx = np.mgrid[0:side, 0:side].astype(np.float64) * (32.0 / side)
    if kind == 'gate':
        shape = ((np.abs(xx - 9) < 3) | (np.abs(xx - 23) < 3)) & (yy > 6) & (yy < 28) | (np.abs(yy - 8) < 3) & (xx > 4) & (xx < 28)
        rgb = (150, 110, 60)
    elif kind == 'well':
        shape = np.abs(np.hypot(xx - 15.5, yy - 15.5) - 10) < 3
        rgb = (70, 110, 200)
    else:
        shape = (np.abs(xx - 16) < 8) & (yy > 10) & (yy < 30) | (yy <= 10) & (yy > 1) & (np.abs(xx - 16) < yy - 1)
        rgb = (180, 60, 50)
    img = np.zeros((side, side, 4), np.uint8)
    img[..., :3] = rgb
    img[..., 3] = np.where(shape, 255, 0)
    return _dxt3(img)


def pack_files():
    """[(file id, bytes)] of every world-map file."""
    ws = worlds()
    out = []
    for world, layer, x, y, fid in tiles():
        w = ws[world]
        if layer == 'detailed':
            out.append((fid, _dxt1(chunk_image(world, x, y))))
        elif layer == 'parchment':
            out.append((fid, _dxt1(parchment_image(world, x, y))))
        elif layer == 'satellite':
            side = satellite_side(w)
            level = tiletex.encode_dxt3(satellite_image(world, x, y, side))
            out.append((fid, gen_atex.atex_write([level], gen_atex.DXT3, (side, side), gen_atex.ATEX)))
        else:
            raise ValueError(layer)
    for fid, (seed, most) in SHADE.items():
        out.append((fid, _shade(seed, most)))
    for fid, seed in CLOUDS.items():
        out.append((fid, _clouds(seed)))
    out.append((MARKER, _marker()))
    out.append((FOOTPRINT, _footprint()))
    out.append((RAMP, _ramp()))
    for fid, rgb in FRONTIERS.items():
        out.append((fid, _frontier(rgb)))
    rows = missions()
    for mission, (width, height, fourcc) in MISSION_IMAGES.items():
        fid = int(rows[mission]['imageFileId'])
        assert fid, f'mission {mission} has no image file id'
        out.append((fid, _mission_file(mission, width, height, fourcc)))
    for fid, kind, side in ((MARKER_GATE, 'gate', 32), (MARKER_WELL, 'well', 32), (MARKER_TOWER, 'tower', 64)):
        out.append((fid, _marker_icon(kind, side)))
    return out
