#!/usr/bin/python3
"""The skill image's two icon materials as material images ('AMAT'),
written with engine/gr/testdata/gen_matfile.py's chunk writer, and what the
graphics layer must read from them.

    /usr/bin/python3 ov/ui/game/controls/gen_gmctlmat.py OUTDIR

writes OUTDIR/gmctlmat_builtin.cpp (the product's images) and
OUTDIR/gmctlmat_expect.inc (the tests' expected layers).

Textures: slot 0 the icon (coordinate set 0, which crops a sixteenth on
every side), slot 1 the frames texture (set 1, the quad's frame cell) and,
for the desaturated form, slot 2 the solid grey 0xC0404040.

The normal form loads the icon and lays the frame over it by the frame's
alpha (file operation 6): lerp(icon, frame, frame alpha). The desaturated
form first lays the grey over the icon by the grey's alpha (0.75), which
takes three quarters of the colour away toward a dark grey before the frame
goes over it: the stage form of devices without pixel programs.
"""
import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "engine", "gr", "testdata"))
sys.path.insert(0, os.path.join(ROOT, "engine", "gr", "dx9", "shbin", "testdata"))
import gen_builtinmat as bm  # noqa: E402
import gen_matfile as mf  # noqa: E402
from gen_source import write  # noqa: E402

LOAD, OVER = 0, 6
ICON_SET, FRAME_SET = 0, 1
SORT_CLASS = 1


def images():
    """(enum name, file ops, coordinate sets, transforms, file flags, texture
    indices), in table order: normal, desaturated."""
    return [
        ("GM_CTL_MAT_NORMAL", [LOAD, OVER], [ICON_SET, FRAME_SET], [-1, -1], [0, 0], [0, 1]),
        ("GM_CTL_MAT_DESATURATED", [LOAD, OVER, OVER], [ICON_SET, ICON_SET, FRAME_SET], [-1, -1, -1], [0, 0, 0],
         [0, 2, 1]),
    ]


def image(ops, sets, xforms, flags, values):
    return mf.amat(mf.grmt(tex_range=max(sets) + 1, tex_count=len(ops), xf_range=0, sort_class=SORT_CLASS),
                   mf.grsn(ops, sets, xforms, flags, values))


def product():
    out = ["// Written by ov/ui/game/controls/gen_gmctlmat.py; do not edit.", "#include <cstdint>", "",
           '#include "ov/ui/game/controls/gmctlint.h"', ""]
    out += bm.images_table("GmCtlMatImage", "kGmCtlMatImages", "GM_CTL_MAT_IMAGES",
                           [(i[0], image(*i[1:])) for i in images()])
    return "\n".join(out)


def expect():
    out = ["// Written by ov/ui/game/controls/gen_gmctlmat.py; do not edit.",
           "struct GmCtlMatExpect { unsigned count; uint32_t ops[3], flags[3]; int32_t sets[3], xforms[3],"
           " values[3]; unsigned sortOrder; unsigned textures; };",
           "const GmCtlMatExpect kGmCtlMatExpect[] = {"]
    for name, ops, sets, xf, flags, values in images():
        out.append(bm.expect_row(3, name, ops, flags, [sets, xf, values], [mf.SORT[SORT_CLASS], len(ops)]))
    out += ["};", ""]
    return "\n".join(out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write(os.path.join(sys.argv[1], "gmctlmat_builtin.cpp"), product())
    write(os.path.join(sys.argv[1], "gmctlmat_expect.inc"), expect())


if __name__ == "__main__":
    main()
