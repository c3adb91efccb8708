"""The painted skin and armour textures of a whole player composite: the
dressed character of profession 1, race 0, sex 0 (appearance 0) at half
resolution with six plain items, painted from the part textures written
here, computed from the painting rules (every part of the profession's
rectangles (each laid from the part texture's corner), base part then item for
components 0..7; skin parts blended
with 16 alpha weights, main textures copied; base parts tinted whole with
the hair and skin colours of the character tables through the colour
matrix in 16.16 fixed point), not from the client's code.

Used by models/composite.py: paint(catalogue, out_dir) writes the part
textures (paint_<file id>.tga), the expected images (paint_skin.bin,
paint_armor.bin: ARGB words, top row first; paint_skin2.bin and
paint_armor2.bin after the item of component 6 is hidden) and returns the .inc lines.
"""
import csv
import math
import os

import numpy as np

ROOT = os.path.join(os.path.dirname(__file__), '..', '..', '..', 'ov', 'const', 'data')
PROFESSION, RACE, SEX = 1, 0, 0
BODY_TYPES = (3, 5, 6, 4)        # components 3..6
PLAIN_ITEMS = [1001, 1004, 1007, 1010, 1013, 1016]   # types 14..19 without masks
SKIN_DIMS, ARMOR_DIMS = (256, 128), (256, 256)   # half resolution (w, h)


def rows(name):
    with open(os.path.join(ROOT, name)) as f:
        return [r for r in csv.reader((l for l in f if not l.startswith('#')), delimiter='\t')][1:]


def component_of_type():
    return {int(t): int(c) for t, c in rows('compositepart.tsv')}


def rect_lists():
    """Rectangles (x0, y0, x1, y1 at half resolution) per (blit, component)
    of the profession and sex; '-' is the whole blit texture."""
    full = {0: (512, 256), 1: (512, 512), 2: (256, 128)}
    n = {}
    for p, s, blit, comp, _fid, rect in rows('compositetex.tsv'):
        if int(p) == PROFESSION and int(s) == SEX:
            b = int(blit)
            if rect == '-' or rect == 'blit2':
                r = (0, 0) + full[b if rect == '-' else 2]
            else:
                r = tuple(int(v) for v in rect.split(','))
            n.setdefault((b, int(comp)), []).append(tuple(v // 2 for v in r))
    return n


def lay(part, img, rects, op):
    """The part laid into img through the component's rectangles: the part
    texture holds their bounding box, whose corner is its (0, 0)."""
    if not rects:
        return img
    ox, oy = min(r[0] for r in rects), min(r[1] for r in rects)
    out = img.copy()
    for x0, y0, x1, y1 in rects:
        src = part[y0 - oy:y1 - oy, x0 - ox:x1 - ox]
        out[y0:y1, x0:x1] = op(src, out[y0:y1, x0:x1])
    return out


def colour(kind):
    first = [int(r[3]) for r in rows('colorinfo.tsv') if r[0] == kind and int(r[1]) == RACE and int(r[2]) == PROFESSION]
    table = rows('colorhair.tsv' if kind == 'hair' else 'colorskin.tsv')
    e = [int(v) for v in table[first[0]][2:7]]   # sex 0 bytes, appearance index 0
    f32 = np.float32
    return (f32((e[0] - 128) / 255.0), f32(4.0 * e[1] / 256.0), f32(2.0 * e[2] * 3.14159265358979 / 256.0),
            f32(4.0 * e[3] / 256.0), f32(2.0 * e[4] / 256.0))


def matrix(shift):
    """The colour matrix (rows and columns in blue, green, red order, a
    fourth column of offsets), then 16.16 fixed point."""
    br, con, hue, sat, val = (float(v) for v in shift)
    m = np.zeros((3, 4))
    m[0, 0] = m[1, 1] = m[2, 2] = 1

    def then(a):
        r = np.zeros((3, 4))
        r[:, :4] = a[:, :3] @ m
        r[:, 3] += a[:, 3]
        return r
    if br != 0 or con != 1:
        step = np.zeros((3, 4))
        for i in range(3):
            step[i, i] = con
            step[i, 3] = (2 * br + 1 - con) * 128
        m = then(step)
    if hue != 0 or sat != 1 or val != 1:
        p = np.array([[0.707107, 0, -0.707107, 0], [-0.408248, 0.816497, -0.408248, 0],
                      [0.57735, 0.57735, 0.57735, 0]])
        pt = np.zeros((3, 4))
        pt[:, :3] = p[:, :3].T
        c, s = math.cos(hue) * sat, math.sin(hue) * sat
        h = np.array([[c, s, 0, 0], [-s, c, 0, 0], [0, 0, val, 0]])
        m = then(p)
        m = then(h)
        m = then(pt)
    lim = np.array([32, 32, 32, 4096.0])
    return np.trunc(np.clip(m, -lim, lim) * 65536).astype(np.int64)


def adjust(rgba, fixed):
    bgr = rgba[..., [2, 1, 0]].astype(np.int64)
    out = rgba.copy()
    for row, ch in ((0, 2), (1, 1), (2, 0)):
        s = bgr @ fixed[row, :3] + fixed[row, 3]
        out[..., ch] = np.clip(s, 0, 0xFFFFFF) >> 16
    return out


def blend(src, dst):
    w = (src[..., 3].astype(np.int64) * 15 + 128) // 255
    w = w[..., None]
    share = lambda k, c: (c.astype(np.int64) * k + 7) // 15
    rgb = np.minimum(share(w, src[..., :3]) + share(15 - w, dst[..., :3]), 255)
    a = np.maximum(src[..., 3], dst[..., 3])
    return np.concatenate([rgb, a[..., None]], -1).astype(np.uint8)


def smooth(w, h, seed, alpha):
    """Gradients of their own per seed (DXT keeps them closely)."""
    y, x = np.mgrid[0:h, 0:w]
    r = 30 + (x * 180) // w + (seed * 7) % 40
    g = 30 + (y * 180) // h + (seed * 13) % 40
    b = 220 - ((x + y) * 180) // (w + h) - (seed * 3) % 30
    if alpha:
        a = 128 + (((x if seed % 2 else y) * 127) // (w if seed % 2 else h))
    else:
        a = np.full_like(x, 255)
    return np.stack([r, g, b, a], -1).astype(np.uint8)


def paint(c, out_dir, tga, ids_inc):
    comp_of = component_of_type()
    counts = rect_lists()
    base = [0] * 8
    base[0] = c.lookup(11, RACE, PROFESSION)[0]
    base[2] = c.lookup(13, RACE, PROFESSION)[0]
    for i, t in enumerate(BODY_TYPES):
        base[3 + i] = c.lookup(t, RACE, PROFESSION)[0]
    items = [0] * 8
    for cid in PLAIN_ITEMS:
        items[comp_of[c.records[cid][0] >> 22]] = cid
    hair, skin = matrix(colour('hair')), matrix(colour('skin'))
    # Tints of the base parts: colour 1 (main), colour 2 (skin part).
    tint1 = {0: hair, 2: hair}
    tint2 = {0: skin, 3: skin, 4: skin, 5: skin, 6: skin}

    skin_img = np.zeros((SKIN_DIMS[1], SKIN_DIMS[0], 4), np.uint8)
    armor_img = np.zeros((ARMOR_DIMS[1], ARMOR_DIMS[0], 4), np.uint8)
    files = []

    def texture(file_id, dims, alpha):
        img = smooth(dims[0], dims[1], file_id % 997, alpha)
        if file_id + 1 in files:
            return img
        with open(os.path.join(out_dir, f'paint_{file_id + 1}.tga'), 'wb') as f:
            f.write(tga(img))
        files.append(file_id + 1)   # the half-resolution companion
        return img

    for comp in range(8):
        for cid, is_base in ((base[comp], True), (items[comp], False)):
            if not cid:
                continue
            slots = c.records[cid][1]
            if slots.get(3):
                part = texture(slots[3], SKIN_DIMS, True)
                if is_base and comp in tint2:
                    part = adjust(part, tint2[comp])
                skin_img = lay(part, skin_img, counts.get((0, comp)), blend)
            if slots.get(1):
                part = texture(slots[1], ARMOR_DIMS, False)
                if is_base and comp in tint1:
                    part = adjust(part, tint1[comp])
                armor_img = lay(part, armor_img, counts.get((1, comp)), lambda src, dst: src)
    # Then the item of component 6 hidden: component 6 alone is painted
    # again over the kept painting, its base part only.
    comp = 6
    skin2, armor2 = skin_img.copy(), armor_img.copy()
    slots = c.records[base[comp]][1]
    if slots.get(3):
        part = adjust(texture(slots[3], SKIN_DIMS, True), tint2[comp])
        skin2 = lay(part, skin2, counts.get((0, comp)), blend)
    if slots.get(1):
        armor2 = lay(texture(slots[1], ARMOR_DIMS, False), armor2, counts.get((1, comp)), lambda src, dst: src)
    for name, img in (('paint_skin.bin', skin_img), ('paint_armor.bin', armor_img), ('paint_skin2.bin', skin2),
                      ('paint_armor2.bin', armor2)):
        v = img.astype(np.uint32)
        words = (v[..., 3] << 24) | (v[..., 0] << 16) | (v[..., 1] << 8) | v[..., 2]
        with open(os.path.join(out_dir, name), 'wb') as f:
            f.write(words.astype('<u4').tobytes())
    return [ids_inc('kPaintFiles', files), ids_inc('kPaintBase', base), ids_inc('kPaintItems', PLAIN_ITEMS)]
