"""The stored files the composite catalogue (models/composite.py) names:
the skeletons of its races (stored skeleton files, storedskel.py), the part
geometry of every part and item record for both sexes (stored geometry,
made for those skeletons: the same skeleton and visibility header words,
materials drawing from the composite's blit textures, geosets skinned to
its bones) and the part textures (run-length coded TGA, top row first) with
their half-size companions at file id + 1.

A character stands on z = 0 and reaches up to z = -72 (negative z is up),
made of boxes per component: head (0), hands (1), hair or hat (2), chest
(3), legs (4), feet (5), arms (6), the emblem plate on the chest (7). Each
component's boxes show a band of rows of the blit texture of their own, so
that the painted textures show on the body part by part.

pack_files(catalogue) gives [(file id, bytes)] for the world pack;
SKELETON_FILES are the skeletons' file ids."""
import struct

import numpy as np

from . import anim, composite, expanded, stored, storedskel

SIG, VIS = storedskel.SIG, storedskel.VIS
# Bones: root, chest, head, left and right arm, left and right leg. The
# still sequence (0x51) keeps every bone where the geometry is; the
# animation set (anim.py) swings the limbs and lays the body down.
BONES = [(0.0, 0.0, -36.0), (0.0, 0.0, -48.0), (0.0, 0.0, -66.0), (11.0, 0.0, -56.0), (-11.0, 0.0, -56.0),
         (4.0, 0.0, -34.0), (-4.0, 0.0, -34.0)]
ROOT, CHEST, HEAD, ARM_L, ARM_R, LEG_L, LEG_R = range(7)
SKELETON_FILES = [composite.GEOM + 200 + i for i in range(6)]

# Blit selectors of a material slot's address byte (1 + blit id).
SKIN, ARMOR, EMBLEM = 1, 2, 3
ARMOR_DIMS, SKIN_DIMS = (512, 512), (512, 256)

COMPONENT_OF_TYPE = {3: 3, 4: 6, 5: 4, 6: 5, 9: 7, 10: 0, 11: 0, 12: 2, 13: 2,
                     14: 6, 15: 3, 16: 4, 17: 2, 18: 5, 19: 1}


# Action points on the head bone (bone flags bits 8-12 count a bone's
# points, in bone order): the points the doll frames the face and the head
# by, and the one above the head. The still pose places them from the root's
# pivot (z = -36): the face at z = -64, the head's centre at -66, its top
# at -72.
HEAD_POINTS = [(0x8EBF, (0.0, 0.0, -28.0, 0.0, 0.0)), (0x9A20, (0.0, 0.0, -30.0, 0.0, 0.0)),
               (0x2483CC, (0.0, 0.0, -36.0, 0.0, 0.0))]


def skeleton_file():
    """A composite skeleton (header flag 1) with the seven bones, the head's
    action points, bound cylinder 0 of radius 18 and height 72, the still
    sequence and the character animation set (anim.py)."""
    tracks = anim.limb_tracks([(LEG_L, 'leg', 1), (LEG_R, 'leg', -1), (ARM_L, 'arm', -1), (ARM_R, 'arm', 1)])
    fall = anim.fall_tracks()
    bones = [{'pivot': p, 'flags': 0 if i == 0 else 1 | (len(HEAD_POINTS) << 8 if i == HEAD else 0),
              't': fall['t'] if i == ROOT else [], 'r': fall['r'] if i == ROOT else tracks.get(i, []), 's': []}
             for i, p in enumerate(BONES)]
    d = {'flags_low': 1, 'sig': SIG, 'vis': VIS, 'cylinders': [(0, 18.0, 72.0, 0.0)], 'points': HEAD_POINTS,
         'bones': bones, 'bone_word': 0, 'key_times': anim.KEY_TIMES, 'sequences': anim.sequences()}
    return storedskel.stored_file(d)


# --- geometry ----------------------------------------------------------------

def box(x0, x1, y0, y1, z0, z1, band):
    """(positions, normals, uvs, indices) of a box with four vertices per
    face; its faces map onto the texture's rows band = (v0, v1)."""
    corners = lambda f: [(x, y, z) for z in (z0, z1) for y in (y0, y1) for x in (x0, x1)][f]
    # Faces as corner quads (a, b, c, d: c after b across the face) with
    # their outward normals; triangles a b c and c b d wind as the worldgen
    # box does (their cross product points inward).
    faces = [((0, 1, 2, 3), (0, 0, -1)), ((4, 6, 5, 7), (0, 0, 1)), ((0, 4, 1, 5), (0, -1, 0)),
             ((2, 3, 6, 7), (0, 1, 0)), ((0, 2, 4, 6), (-1, 0, 0)), ((1, 5, 3, 7), (1, 0, 0))]
    pos, nrm, uv, idx = [], [], [], []
    v0, v1 = band
    for k, (quad, n) in enumerate(faces):
        base = len(pos)
        u0, u1 = k / 6.0, (k + 1) / 6.0
        for j, c in enumerate(quad):
            pos.append(corners(c))
            nrm.append(n)
            uv.append((u0 if j % 2 == 0 else u1, v0 if j < 2 else v1))
        a, b, c, d = base, base + 1, base + 2, base + 3
        tri = [a, b, c, c, b, d]
        p = np.array([pos[i] for i in (a, b, c)], float)
        if np.dot(np.cross(p[1] - p[0], p[2] - p[0]), n) > 0:
            tri = [a, c, b, c, d, b]
        idx += tri
    return pos, nrm, uv, idx


def unit_code(n):
    """The packed unit vector (a, b) of an axis-aligned normal."""
    x, y, z = n
    a = int(round((x + 1) / float(stored.UNIT_X)))
    b = int(round((y + 1) / float(stored.UNIT_Y))) & 0x7FFF
    return min(a, 0xFFFF), b | (0x8000 if z < 0 else 0)


def geoset_bytes(boxes, material=0):
    """A stored geoset of boxes [(box, bone)]: position, group, normal and
    one texture set; one vertex group of one bone per box."""
    pos, nrm, uv, idx, runs, bones = [], [], [], [], [], []
    for (p, n, t, i), bone in boxes:
        at = len(pos)
        pos += p
        nrm += n
        uv += t
        idx += [at + k for k in i]
        runs.append(len(p))
        bones.append(bone)
    v = len(pos)
    wholes_u = [0] * v
    wholes_v = [0] * v
    fracs = [(int(round(u * 65535)), int(round(t * 65535))) for u, t in uv]
    ul, uvv = stored.runs(wholes_u)
    vl, vv = stored.runs(wholes_v)
    data = bytearray(struct.pack('<8I', 0, material, len(idx), v, 1, len(runs), len(bones), 0))
    data += struct.pack('<%dH' % len(idx), *idx)
    data += struct.pack('<%df' % (3 * v), *[c for p in pos for c in p])
    data += b''.join(struct.pack('<HH', *unit_code(n)) for n in nrm)
    data += struct.pack('<HH', len(ul), len(vl))
    data += struct.pack('<%dH' % len(ul), *ul) + struct.pack('<%dH' % len(vl), *vl)
    data += struct.pack('<%dh' % len(uvv), *uvv) + struct.pack('<%dh' % len(vv), *vv)
    data += b''.join(struct.pack('<HH', *f) for f in fracs)
    data += struct.pack('<%dH' % len(runs), *runs)
    data += bytes([1] * len(runs)) + bytes(bones)
    return bytes(data)


def geometry_file(boxes, blit):
    """A stored part file: its texture name list and its geometry (one
    material of one slot drawing blit texture `blit`, one geoset). The slot
    loads its texture (operation 0): the part is opaque, as its sort order
    (shader 1) asks; a blending operation would draw it see-through."""
    slot = {'stage': 0x3, 'texture': 0, 'op': 0, 'coord': 0, 'address': blit}
    desc = {'plain': [{'flags': 0, 'shader': 1, 'slots': [slot]}], 'slot_mode': 1, 'header_flags': 0x100}
    marks = []
    g = bytearray(expanded.geometry(desc, marks))
    plain = {name: g[s:t] for name, s, t in marks}['plain']
    struct.pack_into('<I', g, 8, 0x01 | 0x08)          # vertex groups; geosets
    struct.pack_into('<II', g, 12, SIG, VIS)
    struct.pack_into('<ff', g, 40, 0.0, 0.0)            # no reduced lists
    chunk = bytes(g[:48]) + bytes(plain) + struct.pack('<I', 1) + geoset_bytes(boxes)
    return storedskel.riff.write(2, [(3003, struct.pack('<I', 1) + storedskel.names_payload(['part.dds'])),
                                     (3000, chunk)])


def part_boxes(component, n, sex, item):
    """The boxes of a part of the component: sizes vary a little with the
    part's number, the other sex is narrower, items sit over the base."""
    w = 1.0 - 0.08 * sex
    g = 0.8 if item else 0.0
    k = n % 3
    band = lambda c: (c / 8.0 + 0.01, (c + 1) / 8.0 - 0.01)
    b = band(component)

    def pair(x0, x1, y0, y1, z0, z1, bones):
        return [(box(x0 * w - g, x1 * w + g, y0 - g, y1 + g, z0 - g, z1 + g, b), bones[0]),
                (box(-x1 * w - g, -x0 * w + g, y0 - g, y1 + g, z0 - g, z1 + g, b), bones[1])]
    if component == 0:
        s = 5.5 + 0.5 * k
        return [(box(-s * w, s * w, -s, s, -72.0, -60.0, b), HEAD)]
    if component == 1:
        return pair(9.5, 12.5, -2.0, 2.0, -34.0 - g, -29.0, (ARM_L, ARM_R))
    if component == 2:
        if item:
            return [(box(-9.0, 9.0, -9.0, 9.0, -76.0, -70.0, b), HEAD)]
        top = -74.0 - 1.5 * k
        return [(box(-6.5 * w, 6.5 * w, -7.0, 4.0, top, -66.0, b), HEAD)]
    if component == 3:
        return [(box(-9.0 * w - g, 9.0 * w + g, -5.0 - g, 5.0 + g, -60.0 - g, -36.0 + g, b), CHEST)]
    if component == 4:
        return pair(1.0, 7.0, -3.5, 3.5, -36.0, -5.0, (LEG_L, LEG_R))
    if component == 5:
        return pair(1.0, 7.0, -4.0, 6.0, -5.0, 0.0, (LEG_L, LEG_R))
    if component == 6:
        return pair(9.0, 13.0, -3.0, 3.0, -58.0, -34.0, (ARM_L, ARM_R))
    return [(box(-4.0, 4.0, 5.0, 5.6, -54.0, -46.0, b), CHEST)]


def blit_of(component):
    if component == 7:
        return EMBLEM
    return SKIN if component in (0, 1) else ARMOR


# --- textures ------------------------------------------------------------------

def rle_tga(rows, w):
    """A run-length coded 32-bit TGA of w x len(rows), top row first, each
    row one colour (BGRA bytes): runs of 128 texels within a row."""
    h = len(rows)
    head = struct.pack('<BBBHHBHHHHBB', 0, 0, 10, 0, 0, 0, 0, 0, w, h, 32, 0x28)
    out = bytearray(head)
    for bgra in rows:
        left = w
        while left:
            run = min(128, left)
            out += bytes([0x80 | (run - 1)]) + bgra
            left -= run
    return bytes(out)


def texture_rows(file_id, h, kind):
    """Row colours of a part texture: a gradient of the file's own hue with
    darker stripes every 16 rows; skin parts pale (tinted by the skin
    colour), the base parts' opaque (the character's skin, which the
    items' skin parts blend over) and the items' partly opaque; masks opaque
    in their upper half."""
    seed = (file_id // 2) % 997
    y = np.arange(h) * 64 // h
    rows = []
    for r in range(h):
        t = y[r]
        stripe = 0.7 if (r * 32 // h) % 2 else 1.0
        if kind in ('skin', 'base skin'):
            c = (200 + t // 2, 180 + t // 2, 160 + t // 2, 255 if kind == 'base skin' else 200)
        elif kind == 'mask':
            c = (255, 255, 255, 255 if r < h // 2 else 0)
        else:
            c = ((seed * 37 + 3 * t) % 200 + 40, (seed * 71 + 2 * t) % 200 + 40, (seed * 13 + t) % 200 + 40, 255)
        red, green, blue, a = (int(v * stripe) if i < 3 and kind != 'mask' else int(v) for i, v in enumerate(c))
        rows.append(bytes([blue, green, red, a]))
    return rows


def texture_files(slot, file_id, item=True):
    """The texture of a record's slot (1 main, 2 its mask, 3 skin part, 4
    its mask; 6..9 the same for the other sex) and its half-size companion."""
    s = (slot - 1) % 5 + 1
    w, h = ARMOR_DIMS if s in (1, 2) else SKIN_DIMS
    kind = 'mask' if s in (2, 4) else (('skin' if item else 'base skin') if s == 3 else 'main')
    return [(file_id, rle_tga(texture_rows(file_id, h, kind), w)),
            (file_id + 1, rle_tga(texture_rows(file_id, h // 2, kind), w // 2))]


# --- the set ---------------------------------------------------------------------

def pack_files(c):
    """[(file id, stored bytes)]: the skeletons, then every part record's
    geometry for each sex and its textures with their companions."""
    out = {}
    for fid in SKELETON_FILES:
        out[fid] = skeleton_file()
    skeletons = set(SKELETON_FILES)
    for cid, (flags, files) in enumerate(c.records):
        type_ = flags >> 22
        if not flags or type_ not in COMPONENT_OF_TYPE:
            continue
        component = COMPONENT_OF_TYPE[type_]
        item = type_ >= 14
        for sex, slot in ((0, 0), (1, 5)):
            fid = files.get(slot)
            if fid and composite.GEOM <= fid < composite.TEX and fid not in skeletons and fid not in out:
                out[fid] = geometry_file(part_boxes(component, cid, sex, item), blit_of(component))
        for slot, fid in files.items():
            if slot % 5 in (1, 2, 3, 4) and slot < 10 and fid >= composite.TEX and fid not in out:
                for f, data in texture_files(slot, fid, item):
                    out.setdefault(f, data)
    return sorted(out.items())
