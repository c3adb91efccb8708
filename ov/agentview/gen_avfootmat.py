#!/usr/bin/python3
"""The footprints' shader-form material image ('AMAT'), written with
engine/gr/testdata/gen_matfile.py's chunk writer, and what the graphics
layer must read from it.

    /usr/bin/python3 ov/agentview/gen_avfootmat.py OUTDIR

writes OUTDIR/avfootmat_builtin.cpp (the product's image) and
OUTDIR/avfootmat_expect.inc (the tests' expected layers).

The shader form's vertices carry the ground normal, the print's half-width
vector S and its negated half-length vector -L, both times the surface's
depth value, and the atlas coordinates. The vertex program hands the atlas
coordinates through (set 0) and a second set shifted toward the sun by the
sun's direction along S and -L (set 1), so that a deeper surface (snow 4,
mud 1, sand 0.1) shows a deeper relief and a depth of 0 none; it lights the
print by the sun on the ground normal. The pixel program takes the print's
colour from the atlas lit, and adds the relief: the atlas alpha (the print's
depth profile) at the print less the alpha toward the sun, at half
strength; the alpha is the atlas's (the print's cover).

Both texture slots hold the atlas (191423). The layers of the image (for
readers without programs) lay the atlas over by its alpha once.
"""
import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(ROOT, "engine", "gr", "testdata"))
sys.path.insert(0, os.path.join(ROOT, "engine", "gr", "dx9", "shbin", "testdata"))
import gen_builtinmat as bm  # noqa: E402
import gen_dxshbin_cases as sb  # noqa: E402
import gen_matfile as mf  # noqa: E402
from gen_shasm import assemble  # noqa: E402
from gen_source import write  # noqa: E402

OVER = 6
# Sort class 4: sort order 7, after the terrain.
SORT_CLASS = 4
# The relief's shift in atlas units per world unit of S and L times depth:
# a print of size 1 (7 units half long) on depth 1 shifts by 0.007 x 7,
# about a fifth of the half height of an atlas cell.
SHIFT = 0.007

# Vertex constants: the world-view-projection matrix c0..c3, the sun's
# direction c4 (toward the ground), its colour c5, the ambient light c6 and
# c7 = (SHIFT, 0, 1, 0).
VS_CONSTANTS = [("grWorldViewProj", 0, 4), ("grLightDirDir0", 4, 1), ("grLightDirDiffuse0", 5, 1),
                ("grLightAmbient", 6, 1)]
VS = """vs_1_1
def c7, %r, 0, 1, 0
dcl_position v0
dcl_normal v1
dcl_tangent v2
dcl_binormal v3
dcl_texcoord0 v4
m4x4 oPos, v0, c0
mov oT0.xy, v4
dp3 r0.x, v2, -c4
dp3 r0.y, v3, -c4
mad oT1.xy, r0, c7.x, v4
dp3 r1.x, v1, -c4
max r1.x, r1.x, c7.y
mad oD0.xyz, c5, r1.x, c6
mov oD0.w, c7.z
""" % SHIFT
# c0 = half the relief.
PS = """ps_1_1
def c0, 0.5, 0.5, 0.5, 0
tex t0
tex t1
sub r1, t0, t1
mul r0, t0, v0
mad r0.rgb, r1.a, c0, r0
"""


def dx9s():
    """One pass (technique "footprint"): samplers 0 and 1 on texture slots
    0 and 1 (the atlas twice), the coordinates from the vertex program,
    source alpha blending."""
    shaders = [dict(tokens=assemble(VS), constants=[(c, r | k << 16) for c, r, k in VS_CONSTANTS]),
               dict(tokens=assemble(PS), constants=[])]
    passes = [sb.make_pass(ps=1, vs=0, rs=sb.RS_BLEND, samplers=[0, 1], coords=[0, 1],
                           transforms=[0xFFFFFFFF, 0xFFFFFFFF], key=0, flags=0)]
    data, _ = sb.assemble(dict(samplers=[(0, sb.SAMPLER_LINEAR), (1, sb.SAMPLER_LINEAR)], shaders=shaders,
                               techniques=[("footprint", 0x101, 0x101, passes)]))
    return bytes(data)


# The layers: the atlas over by its alpha on set 0.
OPS, SETS, XFORMS, FLAGS, VALUES = [OVER], [0], [-1], [0], [0]


def image():
    return mf.amat(mf.grmt(tex_range=2, tex_count=2, xf_range=0, sort_class=SORT_CLASS),
                   mf.grsn(OPS, SETS, XFORMS, FLAGS, VALUES), dx9s())


def product():
    out = ["// Written by ov/agentview/gen_avfootmat.py; do not edit.", "#include <cstdint>", "",
           '#include "ov/agentview/avfootmat.h"', ""]
    out += bm.byte_array("AvFootMatBytes", image())
    out += ["const AvFootMatBlob kAvFootMatImage = {sizeof(kAvFootMatBytes), kAvFootMatBytes};", ""]
    return "\n".join(out)


def expect():
    out = ["// Written by ov/agentview/gen_avfootmat.py; do not edit.",
           "struct AvFootMatExpect { unsigned count; uint32_t ops[1], flags[1]; int32_t sets[1], xforms[1],"
           " values[1]; unsigned sortOrder; unsigned textures; unsigned bytes; };",
           "const AvFootMatExpect kAvFootMatExpect = "]
    row = bm.expect_row(1, "footprint", OPS, FLAGS, [SETS, XFORMS, VALUES], [mf.SORT[SORT_CLASS], 2, len(image())])
    out[-1] += row.strip().split("  //")[0].rstrip(",") + ";"
    out.append("")
    return "\n".join(out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write(os.path.join(sys.argv[1], "avfootmat_builtin.cpp"), product())
    write(os.path.join(sys.argv[1], "avfootmat_expect.inc"), expect())


if __name__ == "__main__":
    main()
