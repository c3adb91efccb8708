"""The pregame's 3-D scene: the nine stored models the pregame screen
creates from files 301007 (the landscape), 301072 (the marker under the
chosen character), 300852 and 300851 (the scenery for rich and plain
devices), 229360 (the backdrop, drawn over the post-processed scene),
164377 (the creation pedestal), 301069 (the sky, drawn with the eye's turn
alone), 301016 and 301026 (two more pieces of scenery), each a few boxes in
one plain textured material with one bone and one still sequence (the
store scene's form, storescene.py), and their textures (plain DXT1
gradients).

Characters stand at the origin on z = 0 (z grows downward) and the camera
looks at them from about 100 units along +y: the scenery stands behind
them along -y and to the sides, the landscape is a slab under z = 0, the
marker and the pedestal lie flat under the feet. The backdrop's box sits
behind the eye, out of view, so that the overlay pass draws nothing over
the scene. Without these files every scene model is the model layer's
white placeholder (a box of radius 36 and height 72 around the origin),
which hides the character standing there.

pack_files() gives [(file id, stored bytes)] for the world pack."""
import struct

from .. import riff
from ..strhash import archive_name
from . import stored, storedskel, storescene, textures

# The anchor: the landscape's action point where the characters stand
# (the origin), read by its key.
ANCHOR_KEY = 36543

# Model file, its texture's file, colour and boxes (x0, x1, y0, y1, z0, z1).
MODELS = [
    (301007, 610001, (70, 96, 62), [(-400, 400, -400, 400, 0, 6)]),
    (301072, 610002, (220, 190, 90), [(-3, 3, -3, 3, -6, 0)]),
    (300852, 610003, (96, 104, 140), [(-220, 220, -270, -250, -120, 0), (-150, -120, -240, -210, -90, 0),
                                      (120, 150, -240, -210, -90, 0)]),
    (300851, 610004, (96, 104, 140), [(-220, 220, -270, -250, -120, 0)]),
    (229360, 610005, (0, 0, 0), [(-1, 1, 600, 602, -1, 1)]),
    (164377, 610006, (150, 146, 140), [(-22, 22, -22, 22, -0.5, 0)]),
    (301069, 610007, (120, 160, 210), [(-3000, 3000, -2000, -1980, -1500, 200)]),
    (301016, 610008, (170, 120, 80), [(-90, -80, -120, -110, -50, 0), (-94, -76, -124, -106, -56, -50)]),
    (301026, 610009, (170, 120, 80), [(80, 90, -120, -110, -50, 0), (76, 94, -124, -106, -56, -50)]),
]
FILES = [model for model, _, _, _ in MODELS]


def landscape_model(texture_id, boxes):
    """The landscape: the store scene's form with the anchor on its one bone."""
    geoset, desc = stored.mesh_geoset(*storescene._mesh(boxes))
    geom, _, _ = stored.build({'plain': [storescene.MATERIAL], 'geosets': [desc], 'stored_geosets': [geoset]})
    skeleton = dict(storescene.SKELETON)
    skeleton['points'] = [(ANCHOR_KEY, (0.0, 0.0, 0.0, 0.0, 0.0))]
    skeleton['bones'] = [dict(storescene.SKELETON['bones'][0], flags=1 << 8)]
    return riff.write(2, [
        (3003, struct.pack('<I', 1) + storedskel.names_payload([archive_name(texture_id)])),
        (3000, geom),
        (3001, storedskel.skeleton(skeleton)[0]),
    ])


def pack_files():
    """[(file id, stored bytes)]: the nine models, then their textures."""
    return ([(model, (landscape_model if model == 301007 else storescene.stored_model)(texture, boxes))
             for model, texture, _, boxes in MODELS] +
            [(texture, textures.dds(textures.gradient(storescene.TEXTURE_SIZE, colour), b'DXT1'))
             for _, texture, colour, _ in MODELS])
