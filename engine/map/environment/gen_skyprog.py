#!/usr/bin/python3
"""The sky's shading programs and built-in material images.

The sky dome (model A: ramp and scrolling cloud texture, one or two layers
blended by weight) and the inner cloud dome (model B: the second cloud
texture hazed toward the horizon) are drawn with vertex and pixel programs
of shader model 1.1. Their source is written out below as assembly text and
assembled, instruction by instruction, into Direct3D 9 token streams (gen_shasm.py);
Wine's D3DXAssembleShader assembles the same text as an independent check
(the sources are written beside the outputs).

Devices with programs but without the program-material capability draw the
sky with the built-in 'AMAT' images: a header, a layer chunk (what a stage
device draws instead) and a 'DX9S' chunk holding the programs, written with
engine/gr/testdata/gen_matfile.py's material writer and the binary shader
chunk assembler of engine/gr/dx9/shbin/testdata.

    /usr/bin/python3 engine/map/environment/gen_skyprog.py OUTDIR

writes OUTDIR/envskyprog.cpp (the product's programs and images),
OUTDIR/envskyprog_expect.inc (what the tests read) and OUTDIR/*.asm.
"""
import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "engine", "gr", "testdata"))
sys.path.insert(0, os.path.join(ROOT, "engine", "gr", "dx9", "shbin", "testdata"))
import gen_matfile as mf  # noqa: E402
import gen_dxshbin_cases as sb  # noqa: E402
from gen_shasm import assemble, tokens_bytes  # noqa: E402
from gen_source import c_bytes, write  # noqa: E402

# Constant registers. Vertex programs: the world-view-projection matrix in
# c0..c3, the cloud scroll (x: the fraction of a turn) in c4, the haze scale
# h in c5 (x: 1 / c^2, y: -b), the haze colour in c6. Pixel programs: the
# blend weights of layer 0 in c0 (w: w0).
VS_A = """vs_1_1
dcl_position v0
dcl_color v1
dcl_texcoord v2
m4x4 oPos, v0, c0
mov oT0.xy, v2
add oT1.xy, v2, c4
mov oT2.xy, v2
add oT3.xy, v2, c4
mad oFog, v1.x, c5.x, c5.y
"""
VS_A_CONSTANTS = [("grWorldViewProj", 0, 4), ("skyCloudScroll1", 4, 1), ("skyHazeScale", 5, 1)]

VS_B = """vs_1_1
dcl_position v0
dcl_color v1
dcl_texcoord v2
m4x4 oPos, v0, c0
add oT0.xy, v2, c4
add oT1.xy, v2, c4
mov oD0.xyz, c6
mad oD0.w, v1.x, c5.x, c5.y
"""
VS_B_CONSTANTS = [("grWorldViewProj", 0, 4), ("skyCloudScroll2", 4, 1), ("skyHazeScale", 5, 1),
                  ("grHazeColor", 6, 1)]

# One layer: the ramp times its alpha, the cloud blended over it by the
# cloud's alpha.
PS_A1 = """ps_1_1
tex t0
tex t1
mul r0, t0, t0.a
lrp r0, t1.a, t1, r0
"""
# Two layers: ramps and clouds each times their alpha, blended by w0; the
# clouds over the ramps.
PS_A2 = """ps_1_1
tex t0
tex t1
tex t2
tex t3
mul r0, t0, t0.a
mul r1, t2, t2.a
lrp r0, c0.a, r0, r1
mul r1, t1, t1.a
mul t3, t3, t3.a
lrp r1, c0.a, r1, t3
mad r0, r0, 1-r1.a, r1
"""
# One layer: the haze colour toward the texel by the diffuse alpha, times
# the texel's alpha; alpha the texel's.
PS_B1 = """ps_1_1
tex t0
lrp r0.rgb, v0.a, t0, v0
mul r0.rgb, r0, t0.a
mov r0.a, t0.a
"""
# Two layers: texels times their alpha blended by w0; then the haze taken
# out where the diffuse alpha is below 1.
PS_B2 = """ps_1_1
tex t0
tex t1
mul r0, t0, t0.a
mul r1, t1, t1.a
lrp r0, c0.a, r0, r1
mul r1.rgb, v0, r0.a
sub r0.rgb, r0, r1
mad r0.rgb, r0, v0.a, r1
"""
PS_CONSTANTS_1 = []
PS_CONSTANTS_2 = [("skyBlendWeights0", 0, 1)]

# ---------------------------------------------------------------- the chunks

PROGRAMS = [  # name, source, constants
    ("kEnvSkyVertexA", VS_A, VS_A_CONSTANTS),
    ("kEnvSkyVertexB", VS_B, VS_B_CONSTANTS),
    ("kEnvSkyPixelA1", PS_A1, PS_CONSTANTS_1),
    ("kEnvSkyPixelA2", PS_A2, PS_CONSTANTS_2),
    ("kEnvSkyPixelB1", PS_B1, PS_CONSTANTS_1),
    ("kEnvSkyPixelB2", PS_B2, PS_CONSTANTS_2),
]
SOURCES = {name: source for name, source, _ in PROGRAMS}

# Render states: source and destination blend (index 19, 20) and blending
# on (27). Model B's colour comes out multiplied by its alpha.
RS_OPAQUE = sb.block([0, 0], [])
RS_PREMULTIPLIED = sb.block([1 << 19 | 1 << 20 | 1 << 27, 0], [2, 6, 1])  # one, inverse source alpha


def dx9s(vertex, pixel, textures, rs):
    shaders = []
    for name in (vertex, pixel):
        src = [s for n, s, _ in PROGRAMS if n == name][0]
        consts = [c for n, _, c in PROGRAMS if n == name][0]
        shaders.append(dict(tokens=assemble(src), constants=[(c, r | k << 16) for c, r, k in consts]))
    passes = [sb.make_pass(ps=1, vs=0, rs=rs, samplers=range(textures), coords=[0] * textures,
                           transforms=[0xFFFFFFFF] * textures, key=0, flags=0)]
    data, _ = sb.assemble(dict(samplers=[(i, sb.SAMPLER_LINEAR) for i in range(textures)], shaders=shaders,
                               techniques=[("sky", 0x101, 0x101, passes)]))
    return bytes(data)


# Layer chunks for devices without programs: file operation 0 loads, 12
# blends over by the texture's alpha, 6 loads blended by alpha. Sort class 2
# is order 3 (the sky's), 4 order 7 (the inner dome's).
def image(ops, sort_class, chunk):
    n = len(ops)
    return mf.amat(mf.grmt(tex_range=n, tex_count=n, xf_range=1, sort_class=sort_class),
                   mf.grsn(ops, list(range(n)), [0] * n, [0] * n, [0] * n), chunk)


IMAGES = [  # name, file ops, sort class, vertex program, pixel program, render states
    ("kEnvSkyImageA1", [0, 12], 2, "kEnvSkyVertexA", "kEnvSkyPixelA1", RS_OPAQUE),
    ("kEnvSkyImageA2", [0, 12, 6, 12], 2, "kEnvSkyVertexA", "kEnvSkyPixelA2", RS_OPAQUE),
    ("kEnvSkyImageB1", [6], 4, "kEnvSkyVertexB", "kEnvSkyPixelB1", RS_PREMULTIPLIED),
    ("kEnvSkyImageB2", [6, 12], 4, "kEnvSkyVertexB", "kEnvSkyPixelB2", RS_PREMULTIPLIED),
]


def product():
    out = ["// Written by engine/map/environment/gen_skyprog.py; do not edit.",
           '#include "engine/map/environment/envskyprog.h"', ""]
    for name, source, consts in PROGRAMS:
        data = tokens_bytes(assemble(source))
        out += ["static const uint8_t %sBytes[%d] = {" % (name, len(data)), c_bytes(data), "};"]
        names = ", ".join('"%s"' % c for c, _, _ in consts) or "nullptr"
        out += ["static const char* const %sNames[] = {%s};" % (name, names)]
        out += ["const EnvSkyBlob %s = {%d, %sBytes, %d, %sNames};" % (name, len(data), name, len(consts), name)]
    for name, ops, cls, vs, ps, rs in IMAGES:
        data = image(ops, cls, dx9s(vs, ps, len(ops), rs))
        out += ["static const uint8_t %sBytes[%d] = {" % (name, len(data)), c_bytes(data), "};"]
        out += ["const EnvSkyBlob %s = {%d, %sBytes, 0, nullptr};" % (name, len(data), name)]
    out.append("")
    return "\n".join(out)


def expect():
    out = ["// Written by engine/map/environment/gen_skyprog.py; do not edit.",
           "struct EnvSkyImageExpect { const EnvSkyBlob* image; unsigned count; uint32_t ops[4]; unsigned sort; };",
           "const EnvSkyImageExpect kEnvSkyImageExpect[] = {"]
    for name, ops, cls, _, _, _ in IMAGES:
        lops = [mf.layer_op(o) for o in ops] + [0] * (4 - len(ops))
        out.append("    {&%s, %d, {%s}, %d}," % (name, len(ops), ", ".join(str(o) for o in lops), mf.SORT[cls]))
    out += ["};", ""]
    return "\n".join(out)


def main():
    outdir = sys.argv[1]
    write(os.path.join(outdir, "envskyprog.cpp"), product())
    write(os.path.join(outdir, "envskyprog_expect.inc"), expect())
    for name, source, _ in PROGRAMS:
        write(os.path.join(outdir, name + ".asm"), source)
        write(os.path.join(outdir, name + ".tok"), tokens_bytes(assemble(source)), "wb")


if __name__ == "__main__":
    main()
