"""The coast's water and surf textures (uncompressed 32-bit TGA) and its
environment: the plain day with water.

- Water\\Noise00.tga .. Noise31.tga: 64 x 64 grey ripples, tiling; the 32
  layers are one loop of the ripples' motion (the water steps through them).
- Water\\Pattern.tga: 128 x 128 tiling cells of light on black (the water's
  pattern stage; its colour comes from the pattern colour).
- Shore\\Surf.tga, Shore\\Foam.tga: 128 x 128 white foam, tiling along the
  chain (u); alpha falls from the water line (v = 0) to clear at the far
  edge, broken by streaks. 128 texels high (textures are powers of two; the
  loader refuses any other side): a strip 128 x 96 / 112 units wide."""
import math
import struct

import numpy as np

from . import env, water

NOISE_SIZE = 64
PATTERN_SIZE = 128
SURF_WIDTH, SURF_HEIGHT = 128, 128


def tga(img):
    """Uncompressed true-colour TGA (type 2, 32 bits, origin top left) of an
    h x w x 4 RGBA array."""
    img = np.clip(np.round(img), 0, 255).astype(np.uint8)
    h, w = img.shape[:2]
    head = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, w, h, 32, 0x28)
    return head + img[..., [2, 1, 0, 3]].tobytes()


def _waves(size, rng, count, kmax):
    """count tiling plane waves over a size x size grid: (kx, ky, phase) each."""
    return [(int(rng.integers(-kmax, kmax + 1)) or 1, int(rng.integers(-kmax, kmax + 1)), rng.uniform(0, 2 * math.pi))
            for _ in range(count)]


def noise_layer(layer, layers=water.LAYERS, size=NOISE_SIZE):
    """Layer `layer` of the ripple loop: each wave's phase turns a whole
    number of times over the loop, so the last layer leads into the first."""
    rng = np.random.default_rng(102)
    y, x = np.mgrid[0:size, 0:size] * (2 * math.pi / size)
    f = np.zeros((size, size))
    for i, (kx, ky, p) in enumerate(_waves(size, rng, 6, 4)):
        turns = 1 + i % 3
        f += np.sin(kx * x + ky * y + p + 2 * math.pi * turns * layer / layers)
    g = 128 + 100 * f / 6
    img = np.zeros((size, size, 4))
    img[..., 0] = img[..., 1] = img[..., 2] = g
    img[..., 3] = 255
    return img


def pattern(size=PATTERN_SIZE):
    """Caustic-like cells: bright where two sets of waves meet."""
    rng = np.random.default_rng(7)
    y, x = np.mgrid[0:size, 0:size] * (2 * math.pi / size)
    a = sum(np.sin(kx * x + ky * y + p) for kx, ky, p in _waves(size, rng, 3, 3))
    b = sum(np.sin(kx * x + ky * y + p) for kx, ky, p in _waves(size, rng, 3, 3))
    v = np.clip(1 - np.abs(a - b) / 1.2, 0, 1) ** 3
    img = np.zeros((size, size, 4))
    img[..., 0] = img[..., 1] = img[..., 2] = 255 * v
    img[..., 3] = 255
    return img


def surf(seed, streaks, w=SURF_WIDTH, h=SURF_HEIGHT):
    """White foam: alpha from full at the water line (row 0) to 0 at the far
    edge, cut by streaks that tile along u."""
    rng = np.random.default_rng(seed)
    u = np.arange(w) * (2 * math.pi / w)
    v = np.arange(h)[:, None] / (h - 1)
    edge = 0.55 + 0.1 * sum(np.sin(k * u + rng.uniform(0, 2 * math.pi)) for k in (1, 2, 5))
    band = np.clip((edge[None, :] - v) / 0.2, 0, 1)
    lines = 0.75 + 0.25 * np.sin(streaks * 2 * math.pi * v + np.sin(3 * u)[None, :])
    img = np.zeros((h, w, 4))
    img[..., :3] = 255
    img[..., 3] = 255 * band * lines
    return img


def textures():
    """{file name: TGA bytes} of the coast's water and surf textures."""
    out = {name: tga(noise_layer(i)) for i, name in enumerate(water.noise_names())}
    out['Water\\Pattern.tga'] = tga(pattern())
    out['Shore\\Surf.tga'] = tga(surf(1, 3))
    out['Shore\\Foam.tga'] = tga(surf(2, 5))
    return out


# The coast's water (30 units over the blank ground, which lies 100 units
# up: water lower than that would lie under it): kind, flags, height,
# the nine values (wave amplitude, noise scale, perturbation strength and
# speed, pattern scale and speed, Fresnel factor, specular intensity and
# size), colour 1 and colour 2 (blue, green, red, alpha), then the pattern
# and perturbation names.
_WATER = (1, 7, 130.0, [4.0, 1.0, 0.5, 1.0, 2.0, 1.0, 0.8, 1.0, 0.15], (90, 60, 20, 160), (200, 180, 150, 96))


def coast_env():
    """The plain day with water that reflects, its pattern from
    Water\\Pattern.tga, its perturbation generated."""
    e = env.daylight_env()
    e.names = e.names + ['Water\\Pattern.tga']
    e.tables[env.WATER] = [_WATER + (len(e.names) - 1, env.NO_NAME)]
    return e
