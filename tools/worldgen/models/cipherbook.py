"""The cipher book's stand-in model (the book reader's model view, model
file 329762): a stored model as the completion models are (a texture name,
geometry of boxes, one bone): a closed book standing on its spine edge,
covers and a block of pages, whose bone tips the book back and forth
over 1 s in the one sequence the reader plays (0x30502BC2) and stands
still otherwise.

pack_files() gives [(file id, stored bytes)]: the model, then its texture."""
import struct

from . import expanded, storedskel, stored, textures
from ..strhash import archive_name
from .. import riff

MODEL = 329762
TEXTURE = 1990130
COLOUR = (120, 60, 150)   # a violet binding
FOLD = 0x30502BC2         # the sequence the reader plays when the book folds
TICKS = 100000            # a second
# Boxes (x0, x1, y0, y1, z0, z1; z up is negative): the back cover, the
# pages and the front cover, 30 wide and 40 high around the origin.
BOXES = [(-15, 15, -5, -3, -20, 20), (-14, 14, -3, 3, -19, 19), (-15, 15, 3, 5, -20, 20)]


def _skeleton():
    tip = [(0, (0.0, 0.0, 0.0)), (TICKS // 2, (4.0, 0.0, 0.0)), (TICKS, (0.0, 0.0, 0.0))]
    seqs = [{'id': FOLD, 'start': 0, 'end': TICKS, 'first': 0, 'last': 0, 'loop': 0, 'value': 1.0}]
    return {'cylinders': [(0, 20.0, 40.0, 0.0)],
            'bones': [{'pivot': (0.0, 0.0, 0.0), 'flags': 0, 't': tip, 'r': [], 's': []}],
            'sequences': seqs}


def stored_model():
    geoset, desc = stored.mesh_geoset(*stored.boxes_mesh(BOXES))
    geom, _, _ = stored.build({'plain': [expanded.plain_material()], 'geosets': [desc], 'stored_geosets': [geoset]})
    return riff.write(2, [
        (3003, struct.pack('<I', 1) + storedskel.names_payload([archive_name(TEXTURE)])),
        (3000, geom),
        (3001, storedskel.skeleton(_skeleton())[0]),
    ])


def pack_files():
    """[(file id, stored bytes)]: the model, then its texture."""
    return [(MODEL, stored_model()), (TEXTURE, textures.dds(textures.gradient(32, COLOUR), b'DXT1'))]
