#!/usr/bin/python3
"""The water's shading programs (techniques 3 and 4) and its built-in
material image.

Pass 1 (vertex program A, pixel program A) draws the reflection displaced
by the perturbation map, darkened by the absorption colour and the Fresnel
term, under the pattern, hazed by the fog factor. Pass 2 (B) adds the
specular highlight, displaced the same way. The source is assembly text of
shader model 1.1, assembled instruction by instruction into Direct3D 9
token streams (engine/gr/dx9/shbin/testdata/gen_shasm.py); Wine's
D3DXAssembleShader can assemble the same text (written beside the outputs
as *.asm) as an independent check.

Devices without the program-material capability draw technique 3 with the
built-in 'AMAT' image: a header, a layer chunk (what a stage device draws)
and a 'DX9S' chunk holding programs A, written with gen_matfile.py's
material writer and the binary shader chunk assembler.

    /usr/bin/python3 engine/map/gen_waterprog.py OUTDIR

writes OUTDIR/waterprog.cpp, OUTDIR/waterprog_expect.inc and OUTDIR/*.asm.
"""
import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(ROOT, "engine", "gr", "testdata"))
sys.path.insert(0, os.path.join(ROOT, "engine", "gr", "dx9", "shbin", "testdata"))
import gen_matfile as mf  # noqa: E402
import gen_dxshbin_cases as sb  # noqa: E402
from gen_shasm import assemble, tokens_bytes  # noqa: E402
from gen_source import c_bytes, write  # noqa: E402

# The vertex programs' constants, registers c0 to c24 in this order.
VS_CONSTANTS = ["grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2", "grWorldViewProjT3",
                "grWorldViewT0", "grWorldViewT1", "grWorldViewT2", "grZhot", "grTexTrans0T0", "grTexTrans0T1",
                "grTexTrans1T0", "grTexTrans1T1", "grTexTrans1T2", "grTexTrans3T0", "grTexTrans3T1", "grWorldT0",
                "grWorldT1", "grWorldT2", "grCamera", "waterFresnel", "waterPattern", "waterAbsorption",
                "grFogColor", "grOne", "waterSpecularColor"]

# Vertex program A: the position, the view-space position p (w 1) for the
# pattern (set 0), the projected reflection (set 1, x, y and w) and the
# highlight (set 3); set 2 the Fresnel lookup -d.z x waterFresnel.x from the
# unit direction d from the world position to the camera. The fog factor
# (1: the back end adds no fog term of its own) in the diffuse alpha, the
# fixed fog register from grZhot.z.
def _vertex_program(diffuse, highlight):
    """The two vertex programs differ in where the fog factor goes (the
    diffuse alpha or the whole colour) and whether set 3 carries the
    highlight."""
    return ("vs_1_1\n"
            "dcl_position v0\n"
            "m4x4 oPos, v0, c0\n"
            "m4x3 r0.xyz, v0, c4\n"
            "mov r0.w, c23.w\n"
            f"mov {diffuse}, c23.w\n"
            "mov oFog, c7.z\n"
            "dp4 oT0.x, r0, c8\n"
            "dp4 oT0.y, r0, c9\n"
            "dp4 oT1.x, r0, c10\n"
            "dp4 oT1.y, r0, c11\n"
            "dp4 oT1.w, r0, c12\n"
            + ("dp4 oT3.x, r0, c13\n"
               "dp4 oT3.y, r0, c14\n" if highlight else "")
            + "m4x3 r1.xyz, v0, c15\n"
            "sub r1.xyz, c18, r1\n"
            "dp3 r1.w, r1, r1\n"
            "rsq r1.w, r1.w\n"
            "mul r1.z, r1.z, r1.w\n"
            "mul r1.z, -r1.z, c19.x\n"
            "mov oT2.xy, r1.z\n")


VS_A = _vertex_program("oD0.w", highlight=True)
# Vertex program B: as A without set 3, the fog factor in the whole diffuse
# colour.
VS_B = _vertex_program("oD0", highlight=False)
# Pixel program A (c0 waterPattern, c1 waterAbsorption, c2 grFogColor, c3
# grOne): pattern x waterPattern; reflection x waterAbsorption; f = Fresnel
# alpha x absorption alpha; reflection x f under the pattern by its alpha;
# alpha (1 - pattern alpha)(1 - f); then hazed by the fog factor v.
PS_A = """ps_1_1
tex t0
texbem t1, t0
tex t2
tex t3
mul t3, t3, c0
mul t1, t1, c1
mul r1.a, t2.a, c1.a
mul t1.rgb, t1, r1.a
lrp r0.rgb, t3.a, t3, t1
mul r0.a, 1-t3.a, 1-r1.a
lrp r0.rgb, v0.a, r0, c2
mad r0.a, -r0.a, v0.a, c3.a
"""
PS_A_CONSTANTS = ["waterPattern", "waterAbsorption", "grFogColor", "grOne"]
# Pixel program B (c0 waterSpecularColor): the highlight displaced by the
# perturbation, times the specular colour and the fog factor.
PS_B = """ps_1_1
tex t0
texbem t1, t0
mul r0, t1, c0
mul r0, r0, v0
"""
PS_B_CONSTANTS = ["waterSpecularColor"]

PROGRAMS = [  # name, kind (0 pixel, 1 vertex), source, constants
    ("kMapWaterPixelA", 0, PS_A, PS_A_CONSTANTS),
    ("kMapWaterVertexA", 1, VS_A, VS_CONSTANTS),
    ("kMapWaterPixelB", 0, PS_B, PS_B_CONSTANTS),
    ("kMapWaterVertexB", 1, VS_B, VS_CONSTANTS),
]

# The built-in image: perturbation, reflection, Fresnel and pattern with
# stage transforms 2, 1 and 0; the layer chunk (file operation 0 loads, 6
# lays the texture over by its alpha) draws the reflection under the
# pattern where no program runs. Sort class 5 is order 5 (the water's).
RS_BLEND = sb.block([1 << 19 | 1 << 20 | 1 << 27, 0], [5, 6, 1])  # source alpha blending
IMAGE_OPS = [0, 0, 6, 6]


def dx9s():
    shaders = []
    for name in ("kMapWaterVertexA", "kMapWaterPixelA"):
        _, _, src, consts = [p for p in PROGRAMS if p[0] == name][0]
        shaders.append(dict(tokens=assemble(src), constants=[(c, r | 1 << 16) for r, c in enumerate(consts)]))
    # Coordinates from view-space positions (0x10000), the reflection's
    # projective (0x100); transforms by slot of the material's table
    # (stage transforms 2, 1, 0): the perturbation, the reflection displaced
    # by it (0x100: its bump matrix), none for the Fresnel, the pattern. The
    # pass feeds texture transforms (0x800) and bump matrices (0x400).
    passes = [sb.make_pass(ps=1, vs=0, rs=RS_BLEND, samplers=range(4), coords=[0x10000, 0x10100, 0, 0x10000],
                           transforms=[0, 1 | 0x100, 0xFFFFFFFF, 2], key=0, flags=0xC00)]
    data, _ = sb.assemble(dict(samplers=[(i, sb.SAMPLER_LINEAR) for i in range(4)], shaders=shaders,
                               techniques=[("water", 0x101, 0x101, passes)]))
    return bytes(data)


def image():
    n = len(IMAGE_OPS)
    return mf.amat(mf.grmt(tex_range=n, tex_count=n, xf_range=3, sort_class=5),
                   mf.grsn(IMAGE_OPS, [2, 1, -1, 0], [2, 1, -1, 0], [0] * n, list(range(n))), dx9s())


def product():
    out = ["// Written by engine/map/gen_waterprog.py; do not edit.", '#include "engine/map/waterprog.h"', ""]
    for name, kind, source, consts in PROGRAMS:
        data = tokens_bytes(assemble(source))
        out += ["static const uint8_t %sBytes[%d] = {" % (name, len(data)), c_bytes(data), "};"]
        out += ["static const char* const %sNames[] = {%s};" % (name, ", ".join('"%s"' % c for c in consts))]
        out += ["const MapWaterBlob %s = {%d, %d, %sBytes, %d, %sNames};" % (name, kind, len(data), name, len(consts),
                                                                          name)]
    data = image()
    out += ["static const uint8_t kMapWaterImageBytes[%d] = {" % len(data), c_bytes(data), "};"]
    out += ["const MapWaterBlob kMapWaterImage = {0, %d, kMapWaterImageBytes, 0, nullptr};" % len(data), ""]
    return "\n".join(out)


def expect():
    out = ["// Written by engine/map/gen_waterprog.py; do not edit.",
           "const uint32_t kMapWaterImageSort = %d;" % mf.SORT[5],
           "const uint32_t kMapWaterImageOps[4] = {%s};" % ", ".join(str(mf.layer_op(o)) for o in IMAGE_OPS), ""]
    return "\n".join(out)


def main():
    outdir = sys.argv[1]
    write(os.path.join(outdir, "waterprog.cpp"), product())
    write(os.path.join(outdir, "waterprog_expect.inc"), expect())
    for name, _, source, _ in PROGRAMS:
        write(os.path.join(outdir, name + ".asm"), source)
        write(os.path.join(outdir, name + ".tok"), tokens_bytes(assemble(source)), "wb")


if __name__ == "__main__":
    main()
