#!/usr/bin/python3
"""The ground-cover clusters' built-in materials: four material images
('AMAT') for devices without pixel programs and two shader model 1.1
programs for devices with them, and what the graphics layer must read
from the images.

Written with engine/gr/testdata/gen_matfile.py's chunk writer; the expected
layers are worked out with its conversion rules, not the client's tables.

    /usr/bin/python3 engine/map/zones/gen_znmat.py OUTDIR

writes OUTDIR/znmat_builtin.cpp (the product's images and programs) and
OUTDIR/znmat_expect.inc (the tests' expected layers).

Every form takes two textures: the atlas (slot 0) on the cluster's own
coordinates (set 0) and the terrain chunk's light map (slot 1) on the
props' world positions (set 2, which the cluster model fills with each
prop's x and y), mapped onto the chunk by texture transform 0 (the
cluster's light-texture transform).

The atlas layer lays the texture over by the constant alpha (file flags 0x2
and 0x8: layer operation argument 0x2, constant alpha 0x10), so that the
cluster's colour alpha fades it, as the plain material does. The light
forms then lay the light map's colour over by its alpha (the darkness: file
operation 6, layer operation 7), so terrain shadows fall on the grass. The
light-stage forms (clusters whose models ask for the terrain-light stage)
also modulate by twice the light map's colour (file operation 13, layer
operation 14), which takes the terrain's light colour. The alternate forms
clamp the light map's coordinates at the chunk's edges (file flag 0x80,
layer 0x100).
"""
import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "gr", "testdata"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "gr", "dx9", "shbin", "testdata"))
import gen_builtinmat as bm  # noqa: E402
import gen_matfile as mf  # noqa: E402
from gen_source import write  # noqa: E402

LOAD, OVER, MODULATE_2X = 0, 6, 13
# File flags: operation argument and constant alpha (layer 0x12); the
# texture transform (layer 0x800); clamped coordinates (layer 0x100).
CONST_ALPHA = 0x2 | 0x8
TRANSFORM = 0x400
CLAMP = 0x80
# Sort class 7: sort order 10, the plain material's.
SORT_CLASS = 7
ATLAS_SET, LIGHT_SET = 0, 2


def image(ops, sets, xforms, flags, values):
    return mf.amat(mf.grmt(tex_range=max(sets) + 1, tex_count=2, xf_range=1, sort_class=SORT_CLASS),
                   mf.grsn(ops, sets, xforms, flags, values))


def images():
    """(enum name, file ops, coordinate sets, transforms, file flags, texture
    indices), in table order: light, light alternate, light stage, light
    stage alternate."""
    out = []
    for stage in (False, True):
        for alt in (False, True):
            light = TRANSFORM | (CLAMP if alt else 0)
            ops, sets, xf, flags, values = [OVER, OVER], [ATLAS_SET, LIGHT_SET], [-1, 0], [CONST_ALPHA, light], [0, 1]
            if stage:
                ops, sets, xf, flags, values = ops + [MODULATE_2X], sets + [LIGHT_SET], xf + [0], flags + [light], \
                    values + [1]
            name = "ZN_MAT_LIGHT" + ("_STAGE" if stage else "") + ("_ALT" if alt else "")
            out.append((name, ops, sets, xf, flags, values))
    return out


# ---------------------------------------------------------------- programs

# Vertex constants in register order: the world-view-projection matrix
# c0..c3, texture transform 0's rows c4 and c5 (the light map), the
# cluster's colour c6, the ambient and the lit colours c7 and c8, the sway
# "znAfs" = (amplitude, lean, 0, phase) c9, and the constants of the sine:
# znConst1 = (2 pi, -pi, 1, -0.5), znConst2 = the cosine's series terms
# (x^10 .. x^4), znConst3 = (1 / (2 pi), 0.25, phase per world unit, 0).
CONSTANTS = ["grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2", "grWorldViewProjT3", "grTexTrans0T0",
             "grTexTrans0T1", "grConstColor", "lightAmbient", "lightDiffusePlusAmbient", "znAfs", "znConst1",
             "znConst2", "znConst3"]
# Each prop sways as a whole by amplitude x lean x sin(phase + (x + y) k),
# so neighbours sway out of step; sin(t) = cos(t - pi / 2) with the angle
# wrapped into -pi..pi and the cosine's series to x^10.
VS_SWAY = """vs_1_1
dcl_position v0
dcl_texcoord0 v2
dcl_texcoord2 v4
add r0.x, v4.x, v4.y
mad r0.x, r0.x, c12.z, c9.w
mad r0.x, r0.x, c12.x, c12.y
frc r0.xy, r0.x
mad r0.x, r0.y, c10.x, c10.y
mul r0.y, r0.x, r0.x
mad r1.x, r0.y, c11.x, c11.y
mad r1.x, r1.x, r0.y, c11.z
mad r1.x, r1.x, r0.y, c11.w
mad r1.x, r1.x, r0.y, c10.w
mad r1.x, r1.x, r0.y, c10.z
mul r1.x, r1.x, c9.x
mul r1.x, r1.x, c9.y
mov r2, v0
add r2.xy, v0, r1.x
m4x4 oPos, r2, c0
mov oT0.xy, v2
dp4 oT1.x, v4, c4
dp4 oT1.y, v4, c5
mul oD0, c8, c6
mul oD1, c7, c6
"""
# colour = lerp(lit x atlas, ambient x atlas, light map alpha); the alpha
# is the lit colour's (the cluster's fade) times the atlas's.
PS_LIGHT = """ps_1_1
tex t0
tex t1
mul r1, v1, t0
mul r0, v0, t0
lrp r0.rgb, t1.a, r1, r0
"""
PROGRAMS = [  # enum name, kind (0 pixel, 1 vertex), source, constants
    ("ZN_PROG_PIXEL", 0, PS_LIGHT, []),
    ("ZN_PROG_VERTEX", 1, VS_SWAY, CONSTANTS),
]


def product():
    out = ["// Written by engine/map/zones/gen_znmat.py; do not edit.", '#include "engine/map/zones/znmat.h"', ""]
    out += bm.images_table("ZnMatImage", "kZnMatImages", "ZN_MAT_IMAGES",
                           [(i[0], image(*i[1:])) for i in images()])
    out += bm.programs_table("ZnProgImage", "kZnProgImages", "ZN_PROG_IMAGES", PROGRAMS)
    return "\n".join(out)


def expect():
    out = ["// Written by engine/map/zones/gen_znmat.py; do not edit.",
           "struct ZnMatExpect { unsigned count; uint32_t ops[3], flags[3]; int32_t sets[3], xforms[3], values[3];"
           " unsigned sortOrder; unsigned textures; };",
           "const ZnMatExpect kZnMatExpect[] = {"]
    for name, ops, sets, xf, flags, values in images():
        out.append(bm.expect_row(3, name, ops, flags, [sets, xf, values], [mf.SORT[SORT_CLASS], 2]))
    out += ["};", ""]
    return "\n".join(out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write(os.path.join(sys.argv[1], "znmat_builtin.cpp"), product())
    write(os.path.join(sys.argv[1], "znmat_expect.inc"), expect())


if __name__ == "__main__":
    main()
