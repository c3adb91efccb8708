#!/usr/bin/python3
"""The terrain's built-in material images ('AMAT'), drawn where the device
has no pixel programs (metric 19 without 0x200, always so on the Direct3D 9
back end), and what the graphics layer must read from them.

Written with engine/gr/testdata/gen_matfile.py's chunk writer; the expected
layers are worked out with its conversion rules, not the client's tables.

    /usr/bin/python3 engine/map/terrain/gen_trnmat.py OUTDIR

writes OUTDIR/trntexmat_builtin.cpp (the product's images) and
OUTDIR/trntexmat_expect.inc (the tests' expected layers).

The lit forms draw the tile colour and lay the light map's colour over it
by the light map's alpha (the darkness): file operation 0 loads, 6 (layer
operation 7, the back end's texture-alpha blend) lays the texture over the
layers below by its alpha. The chunk form
reads both textures on the chunk's coordinates (set 0); the full-detail
form reads the atlas on sets 0, 1 and 2 (each overlay blended over by its
shape's alpha) and the light map on set 3.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "gr", "testdata"))
import gen_matfile as mf  # noqa: E402

# File flag words: 0 draws the texture as it is (no vertex colour: the
# terrain's vertices carry none); the alternate forms clamp their
# coordinates (file flag 0x80, layer 0x100), which the lit forms otherwise
# take from the terrain's layer flags.
PLAIN_FLAGS = 0
RICH_FLAGS = 0x80
OPAQUE_CLASS = 1


# Each layer reads its own texture (the stage's texture index, the layer
# chunk's last array) on its coordinate set (the texture array).
def image(ops, sets, flags):
    n = len(ops)
    return mf.amat(mf.grmt(tex_range=max(sets) + 1, tex_count=n, xf_range=0, sort_class=OPAQUE_CLASS),
                   mf.grsn(ops, sets, [-1] * n, flags, list(range(n))))


def images():
    """(enum name, file ops, coordinate sets, file flags), in table order."""
    out = []
    for alt, flags in (("", PLAIN_FLAGS), ("_ALT", RICH_FLAGS)):
        out.append(("TRN_MAT_CHUNK_LIT" + alt, [0, 6], [0, 0], [flags, PLAIN_FLAGS]))
    for alt, flags in (("", PLAIN_FLAGS), ("_ALT", RICH_FLAGS)):
        out.append(("TRN_MAT_FULL_LIT" + alt, [0, 6, 6, 6], [0, 1, 2, 3], [flags, flags, flags, PLAIN_FLAGS]))
    return out


def c_bytes(data):
    return "\n".join("    " + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ","
                     for i in range(0, len(data), 16))


def product():
    out = ["// Written by engine/map/terrain/gen_trnmat.py; do not edit.",
           '#include "engine/map/terrain/trntexmat.h"', ""]
    for name, ops, sets, flags in images():
        data = image(ops, sets, flags)
        out += ["static const uint8_t k%s[%d] = {" % (name, len(data)), c_bytes(data), "};"]
    out += ["const TrnMatImage kTrnMatImages[TRN_MAT_IMAGES] = {"]
    out += ["    {sizeof(k%s), k%s}," % (name, name) for name, _, _, _ in images()]
    out += ["};", ""]
    return "\n".join(out)


def expect():
    out = ["// Written by engine/map/terrain/gen_trnmat.py; do not edit.",
           "struct TrnMatExpect { unsigned count; uint32_t ops[4], flags[4]; int32_t sets[4]; unsigned sortOrder; };",
           "const TrnMatExpect kTrnMatExpect[] = {"]
    for name, ops, sets, flags in images():
        pad = 4 - len(ops)
        out.append("    {%d, {%s}, {%s}, {%s}, %d},  // %s" % (
            len(ops), ", ".join(str(mf.layer_op(o)) for o in ops + [0] * pad),
            ", ".join("0x%X" % mf.layer_flags(f) for f in flags + [0] * pad),
            ", ".join(str(s) for s in sets + [0] * pad), mf.SORT[OPAQUE_CLASS], name))
    out += ["};", ""]
    return "\n".join(out)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".tmp", "w") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write(os.path.join(sys.argv[1], "trntexmat_builtin.cpp"), product())
    write(os.path.join(sys.argv[1], "trntexmat_expect.inc"), expect())


if __name__ == "__main__":
    main()
