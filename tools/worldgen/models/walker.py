"""The walker: a textured, animated figure for the world viewer's pictures.

A body with two arms and two legs (boxes with a face normal and texture
coordinates of their own per face), five bones: the body the root, the
limbs its children turning about their shoulders and hips around the x
axis. One sequence of one second: at 0.25 s the left arm and right leg
swing 35 degrees one way and the others the other way, at 0.75 s the
reverse; at 0 and 0.5 s they hang straight. Up is -z.

The body's material names a DXT1 texture (a checker over a gradient), the
limbs' a DXT3 one (stripes, opaque), written by textures.py beside the
model file."""
import numpy as np

from . import expanded, textures

SWING = 35.0  # degrees


def cuboid(lo, hi):
    """24 vertices (position, normal, u, v) and 36 indices of a box; each
    triangle's edge cross product points out of the box (with up -z the
    device sees these faces front on from outside)."""
    verts, idx = [], []
    for axis in range(3):
        for side in (0, 1):
            u_axis, v_axis = [a for a in range(3) if a != axis]
            normal = [0.0, 0.0, 0.0]
            normal[axis] = 1.0 if side else -1.0
            base = len(verts)
            for j in range(4):
                p = [0.0, 0.0, 0.0]
                p[axis] = hi[axis] if side else lo[axis]
                cu, cv = j & 1, j >> 1
                p[u_axis] = hi[u_axis] if cu else lo[u_axis]
                p[v_axis] = hi[v_axis] if cv else lo[v_axis]
                verts.append(p + normal + [float(cu), float(cv)])
            quad = [base, base + 1, base + 2, base + 2, base + 1, base + 3]
            a, b, c = (np.array(verts[i][:3]) for i in quad[:3])
            if np.dot(np.cross(b - a, c - a), normal) < 0:  # inward: turn it
                quad = [base, base + 2, base + 1, base + 1, base + 2, base + 3]
            idx += quad
    return verts, idx


def _geoset(material, lo, hi, bone):
    verts, idx = cuboid(lo, hi)
    return {'material': material, 'indices': [idx] * 3, 'format': expanded.FMT, 'vertices': verts,
            'groups': [1], 'bones': [bone]}


def _material(texture):
    """One layer that loads its texture (op 0); the coordinate-source byte
    names the texture, the texture byte the coordinate set."""
    return {'flags': 0, 'shader': 0, 'slots': [{'stage': 0x3, 'texture': 0, 'op': 0, 'coord': texture}]}


def _quat(degrees):
    h = np.radians(degrees) / 2
    return (float(np.sin(h)), 0.0, 0.0, float(np.cos(h)))


def _swing(sign):
    """Rotation keys over the second: 0, +-SWING, 0, -+SWING, 0."""
    return [(t, _quat(sign * a)) for t, a in
            ((0, 0.0), (25000, SWING), (50000, 0.0), (75000, -SWING), (100000, 0.0))]


# Limbs: (box low corner, high corner, pivot, swing sign).
LIMBS = [((-20.0, -4.0, -68.0), (-13.0, 4.0, -38.0), (-16.5, 0.0, -66.0), 1),   # left arm
         ((13.0, -4.0, -68.0), (20.0, 4.0, -38.0), (16.5, 0.0, -66.0), -1),     # right arm
         ((-10.0, -4.0, -30.0), (-2.0, 4.0, 0.0), (-6.0, 0.0, -30.0), -1),      # left leg
         ((2.0, -4.0, -30.0), (10.0, 4.0, 0.0), (6.0, 0.0, -30.0), 1)]          # right leg


def model():
    geosets = [_geoset(0, (-12.0, -6.0, -70.0), (12.0, 6.0, -30.0), 0)]
    geosets += [_geoset(1, lo, hi, i + 1) for i, (lo, hi, _, _) in enumerate(LIMBS)]
    geom = {'plain': [_material(0), _material(1)], 'geosets': geosets}
    bones = [{'t': [], 'r': [], 's': []}]
    # The first limb is the body's child (pop count 0), the others its
    # siblings (1).
    bones += [{'pivot': pivot, 'flags': 0 if i == 0 else 1, 't': [], 'r': _swing(sign), 's': []}
              for i, (_, _, pivot, sign) in enumerate(LIMBS)]
    skel = {'cylinders': [(0, 22.0, 70.0, 0.0)], 'bones': bones,
            'sequences': [{'bank': 0, 'id': 0x51, 'start': 0, 'end': 100000, 'first_key': 0, 'end_key': 0}]}
    return {'geom': geom, 'skel': skel, 'texture_names': ['walker.dds', 'walker_limbs.dds']}


def body_texture(size=64):
    """A checker of eight squares a side, tan and deep red, darkening down."""
    y, x = np.mgrid[0:size, 0:size]
    check = ((x * 8 // size) + (y * 8 // size)) % 2
    img = np.zeros((size, size, 4), np.float64)
    img[..., :3] = np.where(check[..., None] == 1, (230, 190, 120), (150, 30, 30))
    img[..., :3] *= (1.0 - 0.4 * y / (size - 1))[..., None]
    img[..., 3] = 255
    return np.clip(np.round(img), 0, 255).astype(np.uint8)


def limb_texture(size=32):
    """Stripes across, blue and white, opaque."""
    y = np.mgrid[0:size, 0:size][0]
    stripe = (y * 4 // size) % 2
    img = np.zeros((size, size, 4), np.uint8)
    img[..., :3] = np.where(stripe[..., None] == 1, (240, 240, 255), (40, 80, 200))
    img[..., 3] = 255
    return img


def textures_of():
    return {'walker.dds': textures.dds(body_texture(), b'DXT1'),
            'walker_limbs.dds': textures.dds(limb_texture(), b'DXT3')}
