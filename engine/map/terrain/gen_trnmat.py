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

The shiny forms draw the lit form and add the cube map over it with file
operation 15 (layer operation 6, the back end's smooth add: a + b - ab, so
a bright reflection cannot overflow). Fixed-function stages make no
reflection vectors: the cube map reads the chunk's coordinates (set 0). The
normal-mapped forms then modulate by twice the shiny texture on set 0 (file
operation 13, layer operation 14, the back end's modulate-2x), so that its
flat colour (0x80 in each channel) leaves the ground as it is.
Texture slots: {shiny, chunk, light, cube} and {chunk, light,
cube}; full detail {shiny, atlas x 3, light, cube} and {atlas x 3, light,
cube}.
"""
import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "gr", "testdata"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "gr", "dx9", "shbin", "testdata"))
import gen_matfile as mf  # noqa: E402
import gen_dxshbin_cases as sb  # noqa: E402
from gen_shasm import assemble, tokens_bytes  # noqa: E402
from gen_source import c_bytes, write  # noqa: E402

# File flag words: 0 draws the texture as it is (no vertex colour: the
# terrain's vertices carry none); the alternate forms clamp their
# coordinates (file flag 0x80, layer 0x100), which the lit forms otherwise
# take from the terrain's layer flags.
PLAIN_FLAGS = 0
RICH_FLAGS = 0x80
OPAQUE_CLASS = 1


# Each layer reads a texture (the stage's texture index, the layer chunk's
# last array) on its coordinate set (the texture array).
def image(ops, sets, flags, values):
    n = len(ops)
    return mf.amat(mf.grmt(tex_range=max(sets) + 1, tex_count=max(values) + 1, xf_range=0,
                           sort_class=OPAQUE_CLASS),
                   mf.grsn(ops, sets, [-1] * n, flags, values))


OVER, ADD_SMOOTH, MODULATE_2X = 6, 15, 13


def images():
    """(enum name, file ops, coordinate sets, file flags, texture indices), in
    table order."""
    out = []
    for alt, flags in (("", PLAIN_FLAGS), ("_ALT", RICH_FLAGS)):
        out.append(("TRN_MAT_CHUNK_LIT" + alt, [0, OVER], [0, 0], [flags, PLAIN_FLAGS], [0, 1]))
    for alt, flags in (("", PLAIN_FLAGS), ("_ALT", RICH_FLAGS)):
        out.append(("TRN_MAT_FULL_LIT" + alt, [0, OVER, OVER, OVER], [0, 1, 2, 3], [flags, flags, flags, PLAIN_FLAGS],
                    [0, 1, 2, 3]))
    # Shiny: the lit layers, the cube map added, the shiny texture's
    # modulation (normal-mapped forms; the shiny texture is slot 0).
    out.append(("TRN_MAT_CHUNK_SHINY_NM", [0, OVER, ADD_SMOOTH, MODULATE_2X], [0, 0, 0, 0], [PLAIN_FLAGS] * 4,
                [1, 2, 3, 0]))
    out.append(("TRN_MAT_CHUNK_SHINY", [0, OVER, ADD_SMOOTH], [0, 0, 0], [PLAIN_FLAGS] * 3, [0, 1, 2]))
    out.append(("TRN_MAT_FULL_SHINY_NM", [0, OVER, OVER, OVER, ADD_SMOOTH, MODULATE_2X], [0, 1, 2, 3, 0, 0],
                [PLAIN_FLAGS] * 6, [1, 2, 3, 4, 5, 0]))
    out.append(("TRN_MAT_FULL_SHINY", [0, OVER, OVER, OVER, ADD_SMOOTH], [0, 1, 2, 3, 0], [PLAIN_FLAGS] * 5,
                [0, 1, 2, 3, 4]))
    return out


# ---------------------------------------------------------------- programs

# Devices with programs (metric 19 bit 0x200) draw the lit forms with
# shader model 1.1 programs. Vertex constants in register order: the
# world-view-projection matrix c0..c3, the world matrix c4..c6, the shiny
# terms c7..c14 (unused by the lit forms), then the lit vertex colour c15
# (sun and ambient) and the ambient colour c16. The pixel programs take the
# lit colour as v0 and the ambient one as v1.
CONSTANTS = ["grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2", "grWorldViewProjT3", "grWorldT0",
             "grWorldT1", "grWorldT2", "trnShinyHeight", "trnShinyStep", "grZhot", "trnShinyStrength", "grCamera",
             "trnShinyScale", "trnConst0", "trnNScale", "lightDiffusePlusAmbient", "lightAmbient"]

# The chunk: the chunk texture and the light map both on the chunk's
# coordinates (one pair).
VS_CHUNK = """vs_1_1
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
m4x4 oPos, v0, c0
mov oT0.xy, v2
mov oT1.xy, v2
mov oD0, c15
mov oD1, c16
"""
# Full detail: the atlas on pairs 0, 1 and 2, the light map on pair 3.
VS_FULL = """vs_1_1
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_texcoord1 v3
dcl_texcoord2 v4
dcl_texcoord3 v5
m4x4 oPos, v0, c0
mov oT0.xy, v2
mov oT1.xy, v3
mov oT2.xy, v4
mov oT3.xy, v5
mov oD0, c15
mov oD1, c16
"""
# colour = lerp(Dl x T, Da x T, L.a): lrp d, s0, s1, s2 is s0 s1 + (1 - s0) s2.
PS_CHUNK = """ps_1_1
tex t0
tex t1
mul r0, v0, t0
mul r1, v1, t0
lrp r0, t1.a, r1, r0
"""
# C = lerp(A0, A1, A1.a), C = lerp(C, A2, A2.a), then lit as the chunk.
PS_FULL = """ps_1_1
tex t0
tex t1
tex t2
tex t3
lrp r0, t1.a, t1, t0
lrp r0, t2.a, t2, r0
mul r1, v1, r0
mul r0, v0, r0
lrp r0, t3.a, r1, r0
"""
# The shiny chunk (reflection about the vertex normal): one vertex program
# for both passes. The lit pass reads the chunk texture and the light map
# (t0, t1) as the lit form; the reflection pass reads the cube map on t2 with
# the reflection of the eye-to-vertex vector about the world normal, times
# the shininess in the lit colour's alpha (which the opaque lit pass does not
# use): strength x (1 - t t (3 - 2t)), t = clamp((z h + step.x) step.y, 0, 1)
# with h = trnShinyHeight.x, step = trnShinyStep (-0.472, 17.857141, -2, 3),
# trnConst0 = (1, 0, 0, 0) giving the clamp's bounds.
VS_CHUNK_SHINY = """vs_1_1
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
m4x4 oPos, v0, c0
mov oT0.xy, v2
mov oT1.xy, v2
m4x3 r0.xyz, v0, c4
m3x3 r1.xyz, v1, c4
sub r2.xyz, r0, c11
dp3 r3.x, r1, r2
add r3.x, r3.x, r3.x
mad oT2.xyz, -r1, r3.x, r2
mad r4.x, r0.z, c7.x, c8.x
mul r4.x, r4.x, c8.y
max r4.x, r4.x, c13.y
min r4.x, r4.x, c13.x
mad r5.x, r4.x, c8.z, c8.w
mul r5.x, r5.x, r4.x
mul r5.x, r5.x, r4.x
sub r5.x, c13.x, r5.x
mov oD0.xyz, c15
mul oD0.w, r5.x, c10.x
mov oD1, c16
"""
# The reflection pass: the cube map times the shininess (added to the lit
# pass by the frame blend one, one).
PS_REFLECT = """ps_1_1
tex t2
mul r0, t2, v0.a
"""
PROGRAMS = [  # enum name, kind (0 pixel, 1 vertex), source, constants
    ("TRN_PROG_CHUNK_PIXEL", 0, PS_CHUNK, []),
    ("TRN_PROG_CHUNK_VERTEX", 1, VS_CHUNK, CONSTANTS),
    ("TRN_PROG_FULL_PIXEL", 0, PS_FULL, []),
    ("TRN_PROG_FULL_VERTEX", 1, VS_FULL, CONSTANTS),
    ("TRN_PROG_CHUNK_SHINY_VERTEX", 1, VS_CHUNK_SHINY, CONSTANTS),
    ("TRN_PROG_REFLECT_PIXEL", 0, PS_REFLECT, []),
]

def product():
    out = ["// Written by engine/map/terrain/gen_trnmat.py; do not edit.",
           '#include "engine/map/terrain/trntexmat.h"', ""]
    for name, ops, sets, flags, values in images():
        data = image(ops, sets, flags, values)
        out += ["static const uint8_t k%s[%d] = {" % (name, len(data)), c_bytes(data), "};"]
    out += ["const TrnMatImage kTrnMatImages[TRN_MAT_IMAGES] = {"]
    out += ["    {sizeof(k%s), k%s}," % (name, name) for name, _, _, _, _ in images()]
    out += ["};", ""]
    for name, kind, source, consts in PROGRAMS:
        data = tokens_bytes(assemble(source))
        out += ["static const uint8_t k%s[%d] = {" % (name, len(data)), c_bytes(data), "};"]
        if consts:
            out += ["static const char* const k%sNames[] = {%s};" % (name, ", ".join('"%s"' % c for c in consts))]
    out += ["const TrnProgImage kTrnProgImages[TRN_PROG_IMAGES] = {"]
    for name, kind, source, consts in PROGRAMS:
        names = "k%sNames" % name if consts else "nullptr"
        out += ["    {%d, sizeof(k%s), k%s, %d, %s}," % (kind, name, name, len(consts), names)]
    out += ["};", ""]
    return "\n".join(out)


def expect():
    out = ["// Written by engine/map/terrain/gen_trnmat.py; do not edit.",
           "struct TrnMatExpect { unsigned count; uint32_t ops[6], flags[6]; int32_t sets[6], values[6];"
           " unsigned sortOrder; unsigned textures; };",
           "const TrnMatExpect kTrnMatExpect[] = {"]
    for name, ops, sets, flags, values in images():
        pad = 6 - len(ops)
        out.append("    {%d, {%s}, {%s}, {%s}, {%s}, %d, %d},  // %s" % (
            len(ops), ", ".join(str(mf.layer_op(o)) for o in ops + [0] * pad),
            ", ".join("0x%X" % mf.layer_flags(f) for f in flags + [0] * pad),
            ", ".join(str(s) for s in sets + [0] * pad), ", ".join(str(v) for v in values + [0] * pad),
            mf.SORT[OPAQUE_CLASS], max(values) + 1, name))
    out += ["};", ""]
    return "\n".join(out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write(os.path.join(sys.argv[1], "trntexmat_builtin.cpp"), product())
    write(os.path.join(sys.argv[1], "trntexmat_expect.inc"), expect())
    for name, _, source, _ in PROGRAMS:
        write(os.path.join(sys.argv[1], name + ".asm"), source)


if __name__ == "__main__":
    main()
