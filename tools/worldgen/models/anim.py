"""The character views' art in the world pack: the health bar's texture
(95099), the target marker's (104587) and the blob shadow's (9087), as
plain DDS files (textures.py).

The bar texture is 256 x 128, four rows of 32 texels; the bar's quads take
texels 2..254 across and 28 texels down from a row's texel 2. Its layer 0
reads row 2 for the filled part (a grey gradient: the bar takes the name
colour) and row 3 for the empty part (dark, half transparent); its layer 1
the frame, row 0 plain (dark) and row 1 highlighted (light). The marker is
a downward arrow, the blob a dark disc fading out to its rim.

Usage: python3 -m worldgen.models.anim OUT_DIR writes ID.dds for each."""
import os
import sys

import numpy as np

from . import textures

BAR_TEXTURE = 95099
MARKER_TEXTURE = 104587
BLOB_TEXTURE = 9087

ROW = 32      # texels a row of the bar texture
INSET = 2     # the quads' first texel across and down a row
SPAN = 28     # texels down a row the quads take


def _bar():
    img = np.zeros((128, 256, 4), np.float64)
    x0, x1 = INSET, 256 - INSET
    y = np.arange(SPAN, dtype=np.float64) / (SPAN - 1)

    def band(row):
        top = row * ROW + INSET
        return img[top:top + SPAN, x0:x1]

    for row, edge in ((0, (40, 36, 32)), (1, (255, 236, 160))):
        b = band(row)
        b[:2, :, :3] = b[-2:, :, :3] = edge
        b[:, :2, :3] = b[:, -2:, :3] = edge
        b[:2, :, 3] = b[-2:, :, 3] = 255
        b[:, :2, 3] = b[:, -2:, 3] = 255
    fill = band(2)
    shade = 255 * (1.0 - 0.35 * np.abs(y - 0.35))
    fill[..., :3] = shade[:, None, None]
    fill[..., 3] = 255
    empty = band(3)
    empty[..., :3] = 24
    empty[..., 3] = 128
    return np.clip(np.round(img), 0, 255).astype(np.uint8)


def _marker():
    size = 64
    y, x = np.mgrid[0:size, 0:size].astype(np.float64) + 0.5
    # A triangle pointing down: full width at the top, its tip at the bottom.
    half = (size - y) * 0.5
    inside = (np.abs(x - size / 2) <= half) & (y >= 4) & (y <= size - 4)
    img = np.zeros((size, size, 4), np.float64)
    img[..., :3] = 255
    img[..., 3] = np.where(inside, 255, 0)
    return img.astype(np.uint8)


def _blob():
    size = 64
    y, x = np.mgrid[0:size, 0:size].astype(np.float64) + 0.5
    r = np.hypot(x - size / 2, y - size / 2) / (size / 2)
    img = np.zeros((size, size, 4), np.float64)
    img[..., 3] = 192 * np.clip(1.0 - r, 0.0, 1.0) ** 0.75
    return np.clip(np.round(img), 0, 255).astype(np.uint8)


def texture_files():
    """[(file id, DDS bytes)] in pack order."""
    return [(BAR_TEXTURE, textures.dds(_bar(), b'DXT3')),
            (MARKER_TEXTURE, textures.dds(_marker(), b'DXT3')),
            (BLOB_TEXTURE, textures.dds(_blob(), b'DXT3'))]


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for fid, data in texture_files():
        with open(os.path.join(out_dir, '%d.dds' % fid), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main(sys.argv[1])
