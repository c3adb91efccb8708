"""The store's background scene: five stored models (the store window
creates them from files 193159, 193156, 296983, 272066 and 200569, models 0
to 4, and fades in the theme's), each a few boxes in one plain textured
material, with one bone and one still sequence, and their textures (plain
DXT1 gradients of the theme's colour).

The window looks from (-60, 0, 0) towards the origin with z pointing down
(up vector (0, 0, -1)), with a field of view of 75 degrees: at the origin
about 37 units either side and 28 up and down on a 4:3 screen. The shapes
stand within that, facing the eye (their textures run across y and z).

pack_files() gives [(file id, stored bytes)] for the UI's test pack
(ov/ui/store/testdata/uidata_store.py)."""
import struct

from .. import riff
from ..strhash import archive_name
from . import stored, storedskel, textures

# Model k: the file the store creates it from, its texture's file, colour
# and boxes (x0, x1, y0, y1, z0, z1; z grows downward).
MODELS = [
    # 0: three steps rising to the right.
    (193159, 600311, (90, 120, 230), [(-8, 8, -24, -8, 2, 16), (-8, 8, -8, 8, -6, 16), (-8, 8, 8, 24, -14, 16)]),
    # 1: a colonnade of four pillars under a lintel.
    (193156, 600312, (230, 180, 90), [(-4, 4, -24, -18, -16, 16), (-4, 4, -10, -4, -16, 16), (-4, 4, 4, 10, -16, 16),
                                      (-4, 4, 18, 24, -16, 16), (-6, 6, -27, 27, -22, -16)]),
    # 2: an arch.
    (296983, 600313, (200, 90, 130), [(-5, 5, -20, -12, -8, 18), (-5, 5, 12, 20, -8, 18), (-5, 5, -20, 20, -18, -8)]),
    # 3: scattered cubes.
    (272066, 600314, (170, 110, 220), [(-6, 6, -24, -12, -16, -4), (-4, 4, -4, 4, -2, 6), (0, 10, 10, 22, -20, -8),
                                       (-3, 3, 14, 20, 6, 12), (-8, 0, -18, -8, 6, 16)]),
    # 4: a square frame.
    (200569, 600315, (200, 200, 200), [(-2, 2, -26, 26, -22, -18), (-2, 2, -26, 26, 18, 22), (-2, 2, -26, -22, -18, 18),
                                       (-2, 2, 22, 26, -18, 18)]),
]
TEXTURE_SIZE = 32


def _mesh(boxes):
    """The boxes' mesh with texture coordinates across y and z (the faces the
    eye sees)."""
    pos, idx, normals, _ = stored.boxes_mesh(boxes)
    uvs = []
    for k, (_, _, y0, y1, z0, z1) in enumerate(boxes):
        for x, y, z in pos[8 * k:8 * k + 8]:
            uvs.append(((y - y0) / (y1 - y0), (z - z0) / (z1 - z0)))
    return pos, idx, normals, uvs


# One opaque layer of the texture (operation 0): below full opacity the
# model layer draws it blended by the texture's alpha times the model
# colour's, through which the scene gives each model its opacity.
MATERIAL = {'flags': 0, 'shader': 1, 'slots': [{'stage': 0x3, 'texture': 0, 'op': 0, 'coord': 0}]}

# One bone at the origin and one still sequence: the model animates in place.
SKELETON = {'bones': [{'pivot': (0.0, 0.0, 0.0), 'flags': 0, 't': [], 'r': [], 's': []}],
            'sequences': [{'id': 0x51, 'start': 0, 'end': 100000, 'first': 0, 'last': 0, 'loop': 0, 'value': 0.0}]}


def stored_model(texture_id, boxes):
    """A stored model file: its texture's name, the geometry (one geoset of
    its boxes, a plain material) and the skeleton."""
    geoset, desc = stored.mesh_geoset(*_mesh(boxes))
    geom, _, _ = stored.build({'plain': [MATERIAL], 'geosets': [desc], 'stored_geosets': [geoset]})
    return riff.write(2, [
        (3003, struct.pack('<I', 1) + storedskel.names_payload([archive_name(texture_id)])),
        (3000, geom),
        (3001, storedskel.skeleton(SKELETON)[0]),
    ])


def pack_files():
    """[(file id, stored bytes)]: the five models, then their textures."""
    return ([(model, stored_model(texture, boxes)) for model, texture, _, boxes in MODELS] +
            [(texture, textures.dds(textures.gradient(TEXTURE_SIZE, colour), b'DXT1'))
             for _, texture, colour, _ in MODELS])
