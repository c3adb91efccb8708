"""DDS textures of the generated models and effects, compressed with numpy:
DXT1 (four colours a block, endpoints c0 > c1) and DXT3 (explicit 4-bit
alpha before the colour half), with every level of the chain down to 1 x 1
made by 2 x 2 box filtering.

Each 4 x 4 block takes the two texels of least and greatest luminance as
its endpoints (565) and every texel the nearest of the four palette
colours."""
import struct

import numpy as np


def _to565(rgb):
    rgb = rgb.astype(np.int64)
    return (rgb[..., 0] >> 3) << 11 | (rgb[..., 1] >> 2) << 5 | rgb[..., 2] >> 3


def _from565(c):
    r, g, b = (c >> 11) & 31, (c >> 5) & 63, c & 31
    return np.stack([(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)], -1).astype(np.float64)


def _blocks(img):
    """(h, w, 4) -> (h/4 * w/4, 16, 4) texel blocks, padded to whole blocks."""
    h, w = img.shape[:2]
    ph, pw = max(4, (h + 3) // 4 * 4), max(4, (w + 3) // 4 * 4)
    pad = np.pad(img, ((0, ph - h), (0, pw - w), (0, 0)), mode='edge')
    return pad.reshape(ph // 4, 4, pw // 4, 4, 4).transpose(0, 2, 1, 3, 4).reshape(-1, 16, 4)


def _colour_half(blocks):
    rgb = blocks[..., :3].astype(np.float64)
    lum = rgb @ np.array([0.299, 0.587, 0.114])
    hi = rgb[np.arange(len(rgb)), lum.argmax(1)]
    lo = rgb[np.arange(len(rgb)), lum.argmin(1)]
    c0, c1 = _to565(hi), _to565(lo)
    swap = c0 < c1
    c0, c1 = np.where(swap, c1, c0), np.where(swap, c0, c1)
    same = c0 == c1  # four-colour mode needs c0 > c1
    c0 = np.where(same & (c0 < 0xFFFF), c0 + 1, c0)
    c1 = np.where(same & (c0 == 0xFFFF), c1 - 1, c1)
    e0, e1 = _from565(c0), _from565(c1)
    pal = np.stack([e0, e1, (2 * e0 + e1) / 3, (e0 + 2 * e1) / 3], 1)  # (n, 4, 3)
    dist = ((rgb[:, :, None, :] - pal[:, None, :, :]) ** 2).sum(-1)
    idx = dist.argmin(-1).astype(np.int64)
    words = (idx << (2 * np.arange(16))).sum(1)
    return [struct.pack('<HHI', int(a), int(b), int(w)) for a, b, w in zip(c0, c1, words)]


def _alpha_half(blocks):
    a = (blocks[..., 3].astype(np.int64) + 8) // 17  # 8 bits to 4
    a = np.minimum(a, 15).astype(np.uint64)
    words = (a << (4 * np.arange(16, dtype=np.uint64))).sum(1, dtype=np.uint64)
    return [struct.pack('<Q', int(w)) for w in words]


def _levels(img):
    out = [img]
    while img.shape[0] > 1 or img.shape[1] > 1:
        h, w = max(1, img.shape[0] // 2), max(1, img.shape[1] // 2)
        f = img.astype(np.float64)
        f = f[:h * 2 if img.shape[0] > 1 else 1, :w * 2 if img.shape[1] > 1 else 1]
        f = f.reshape(h, -1, w, f.shape[1] // w, 4).mean((1, 3))
        img = np.round(f).astype(np.uint8)
        out.append(img)
    return out


def dds(img, fourcc):
    """img: (h, w, 4) uint8 RGBA with sides powers of two; fourcc b'DXT1' or
    b'DXT3'. The whole chain is written."""
    levels = _levels(np.asarray(img, np.uint8))
    h, w = levels[0].shape[:2]
    data = b''
    for level in levels:
        blocks = _blocks(level)
        colour = _colour_half(blocks)
        if fourcc == b'DXT3':
            data += b''.join(a + c for a, c in zip(_alpha_half(blocks), colour))
        else:
            data += b''.join(colour)
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000
    linear = max(1, (w + 3) // 4) * max(1, (h + 3) // 4) * (8 if fourcc == b'DXT1' else 16)
    head = struct.pack('<4sIIIIIII', b'DDS ', 124, flags, h, w, linear, 0, len(levels)) + bytes(44)
    head += struct.pack('<II4sIIIII', 32, 0x4, fourcc, 0, 0, 0, 0, 0)
    head += struct.pack('<IIIII', 0x1000 | 0x400000 | 0x8, 0, 0, 0, 0)
    return head + data


def gradient(size, colour, alpha_rings=False):
    """A size x size picture: the colour fading across, with rings of alpha
    when asked (DXT3's explicit alpha)."""
    y, x = np.mgrid[0:size, 0:size].astype(np.float64) / max(1, size - 1)
    img = np.zeros((size, size, 4), np.float64)
    for c in range(3):
        img[..., c] = colour[c] * (0.25 + 0.75 * x) * (0.5 + 0.5 * y)
    r = np.hypot(x - 0.5, y - 0.5)
    img[..., 3] = 255 * (0.5 + 0.5 * np.cos(r * 18)) if alpha_rings else 255
    return np.clip(np.round(img), 0, 255).astype(np.uint8)
