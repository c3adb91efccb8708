"""The monster of the realm's worlds in the world pack, small and simple: its
model file (a composite skeleton with the character animation set, as the
races' skeletons: compositeparts.py and anim.py), one geometry file for
that skeleton (a squat, broad-shouldered creature with horns, made of boxes
skinned to the skeleton's bones, drawing from the skin blit texture) and its
skin texture (a DDS of red-brown bands, darker stripes across).

The monster class the realm sends names the model file (class data word
0), the skin (word 1) and the geometry as the class's composite list, with
class flag 4 (the class has composite geometry).

MODEL, GEOMETRY and SKIN are the file ids; pack_files() gives
[(file id, bytes)] for the world pack. Usage: python3 -m
worldgen.models.monster OUT_DIR writes monster.pak (the three files, a pack
as pack.py writes it) and monster.inc (their ids, for the tests)."""
import os
import sys

import numpy as np

from . import composite, compositeparts, textures
from .. import pack

MODEL = composite.GEOM + 300
GEOMETRY = composite.GEOM + 301
SKIN = 399000          # clear of the catalogue's texture ids (TEX onward, a few thousand)
CLASS_FLAGS = 0x4      # the class has composite geometry

ROOT, CHEST, HEAD, ARM_L, ARM_R, LEG_L, LEG_R = range(7)


def boxes():
    """[(box, bone)] of the creature, standing on z = 0 (negative z is up):
    short thick legs, a wide hunched body, long arms reaching to the
    ground, a low head with two horns. Bands of the skin's rows: body 0,
    limbs 1, head 2, horns 3."""
    box = compositeparts.box
    band = lambda k: (k / 4.0 + 0.02, (k + 1) / 4.0 - 0.02)
    out = []
    for side, leg, arm in ((1, LEG_L, ARM_L), (-1, LEG_R, ARM_R)):
        x0, x1 = sorted((side * 3.0, side * 11.0))
        out.append((box(x0, x1, -5.0, 5.0, -30.0, 0.0, band(1)), leg))
        x0, x1 = sorted((side * 15.0, side * 23.0))
        out.append((box(x0, x1, -5.0, 5.0, -58.0, -8.0, band(1)), arm))
        x0, x1 = sorted((side * 6.0, side * 8.0))
        out.append((box(x0, x1, -8.0, -4.0, -76.0, -62.0, band(3)), HEAD))
    out.append((box(-16.0, 16.0, -9.0, 9.0, -62.0, -28.0, band(0)), CHEST))
    out.append((box(-9.0, 9.0, -14.0, 2.0, -68.0, -56.0, band(2)), HEAD))
    return out


def skin():
    """The skin: 64 x 64 RGBA, four bands of 16 rows (body, limbs, head,
    horns), every other 4 rows darker."""
    colours = [(150, 60, 40), (110, 45, 30), (170, 90, 60), (230, 220, 190)]
    img = np.zeros((64, 64, 4), np.uint8)
    for r in range(64):
        c = np.array(colours[r // 16], float) * (0.75 if (r // 4) % 2 else 1.0)
        img[r, :, :3] = np.round(c).astype(np.uint8)
        img[r, :, 3] = 255
    return img


def pack_files():
    """[(file id, bytes)]: the model file, its geometry and its skin."""
    return [(MODEL, compositeparts.skeleton_file()),
            (GEOMETRY, compositeparts.geometry_file(boxes(), compositeparts.SKIN)),
            (SKIN, textures.dds(skin(), b'DXT1'))]


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, 'monster.pak'), 'wb') as f:
        f.write(pack.write(pack_files()))
    with open(os.path.join(out_dir, 'monster.inc'), 'w') as f:
        f.write('// Written by tools/worldgen/models/monster.py: the monster\'s files.\n'
                'constexpr uint32_t kMonsterModel = %d, kMonsterGeometry = %d, kMonsterSkin = %d, '
                'kMonsterClassFlags = 0x%x;\n' % (MODEL, GEOMETRY, SKIN, CLASS_FLAGS))


if __name__ == '__main__':
    main(sys.argv[1])
