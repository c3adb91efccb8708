#!/usr/bin/python3
"""The post-processing passes' shading programs and 'AMAT' material images.

Every pass draws a full-screen quad (or the 40 x 40 grid) whose vertices
lie in 0..1: the vertex program writes clip position (2x - 1, 1 - 2y) and
texture coordinates at the vertex position plus half a texel of the sampled
target (the named constant "ScreenDimsInv" or "BlurParams" holds the
sampled target's 1 / width and 1 / height). Luminance weights
L = (0.2125, 0.7154, 0.0721).

  copy         colour = texel
  bright pass  four bilinear taps at (1, 1), (3, 1), (1, 3), (3, 3) texels,
               their average a; colour = a x (a . L)
  blur         four bilinear taps along one axis at -2.24766, -0.444672,
               +1.33924, +3 texels x scale, weights 0.147914, 0.487427,
               0.328026, 0.0366328
  bloom add    scene + 2 x bloom x BloomAmount
  bloom screen 1 - (1 - scene) x (1 - 2 x bloom x BloomAmount)
  saturation   lerp(lum, scene, saturation) + 2 x bloom x BloomAmount
  tint         s = lerp(lum, scene, saturation); k = lum^2; m = s x tint;
               c = 1 - (1 - s) x (1 - tint); t = k c + (1 - k) m;
               lerp(s, t, tint amount) + 2 x bloom x BloomAmount
  distortion   the tint colour on the grid, each vertex moved by D / 3,
               D = A (sin(d B + C) u + sqrt2 sin(sqrt2 (dx + dy) B + C) (1, 1)
               + sqrt2 sin(sqrt2 (dy - dx) B + C) (-1, 1)) times the edge fade
               min(10 e_x, 1) min(10 e_y, 1) (0 below 0.001); the sine from
               a reduction to -pi..pi and its Taylor series to the 9th power
  motion blur  the texel at (2 - z) uv + (z - 1) / 2, alpha the amount,
               blended over the back buffer

Programs are shader model 1.1 assembly, assembled instruction by instruction
into Direct3D 9 token streams (engine/gr/dx9/shbin/testdata/gen_shasm.py);
the images are a header, a layer chunk and a 'DX9S' chunk written with
engine/gr/testdata/gen_matfile.py's material writer and the binary shader
chunk assembler.

    /usr/bin/python3 engine/services/postproc/gen_postprocprog.py OUTDIR

writes OUTDIR/postprocprog.cpp, OUTDIR/postprocprog_expect.inc and
OUTDIR/*.asm.
"""
import math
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

L = (0.2125, 0.7154, 0.0721)
BLUR_OFFSETS = (-2.24766, -0.444672, 1.33924, 3.0)
BLUR_WEIGHTS = (0.147914, 0.487427, 0.328026, 0.0366328)
BRIGHT_TAPS = ((1, 1), (3, 1), (1, 3), (3, 3))

# Clip position from the 0..1 position: (2x - 1, 1 - 2y, 0, 1).
CLIP = """def c10, 2, -2, 0, 1
def c11, -1, 1, 0, 0
def c12, 0.5, 0.5, 0, 0
dcl_position v0
mov r11, c11
mad oPos, v0, c10, r11
"""

# One texture set: position plus half a texel (c0 = ScreenDimsInv).
VS_QUAD = "vs_1_1\n" + CLIP + """mov r1, c12
mad oT0.xy, c0, r1, v0
"""

# Two sets for the combines: the scene's half texel and the quarter-size
# bloom target's (two texels of the scene).
VS_COMBINE = "vs_1_1\ndef c13, 2, 2, 0, 0\n" + CLIP + """mov r1, c12
mad oT0.xy, c0, r1, v0
mov r1, c13
mad oT1.xy, c0, r1, v0
"""

VS_BRIGHT = ("vs_1_1\ndef c13, %g, %g, %g, %g\ndef c14, %g, %g, %g, %g\n" % (
    BRIGHT_TAPS[0][0] + 0.5, BRIGHT_TAPS[0][1] + 0.5, BRIGHT_TAPS[1][0] + 0.5, BRIGHT_TAPS[1][1] + 0.5,
    BRIGHT_TAPS[2][0] + 0.5, BRIGHT_TAPS[2][1] + 0.5, BRIGHT_TAPS[3][0] + 0.5, BRIGHT_TAPS[3][1] + 0.5)
    + CLIP + """mov r1, c13
mov r2, c14
mad oT0.xy, c0, r1.xy, v0
mad oT1.xy, c0, r1.zw, v0
mad oT2.xy, c0, r2.xy, v0
mad oT3.xy, c0, r2.zw, v0
""")


def vs_blur(axis):
    """c0 = BlurParams (1 / width, 1 / height, 0, scale); taps along x or y."""
    a, b = ("x", "y") if axis == 0 else ("y", "x")
    text = "vs_1_1\ndef c13, %g, %g, %g, %g\n" % BLUR_OFFSETS + CLIP + """mov r2, c0
mul r0, c13, r2.w
mov r1, c12
mad r1.xy, r2, r1, v0
"""
    for k, comp in enumerate("xyzw"):
        text += "mad oT%d.%s, r0.%s, r2.%s, r1.%s\nmov oT%d.%s, r1.%s\n" % (k, a, comp, a, a, k, b, b)
    return text


# c0 = MotionBlur ((z - 1) / 2, 2 - z, 0, amount), c1 = ScreenDimsInv.
VS_MOTION = "vs_1_1\n" + CLIP + """mov r2, c0
mad r0.xy, v0, r2.y, r2.x
mov r1, c12
mad oT0.xy, c1, r1, r0
"""

# c0 = DistortAFT (A, B, C, 0), c1 = ScreenDimsInv.
VS_DISTORT = ("vs_1_1\ndef c13, 2, 2, 0, 0\n"
              "def c14, %r, 0.5, %r, %r\n" % (1 / (2 * math.pi), 2 * math.pi, -math.pi) +
              "def c15, %r, %r, %r, %r\n" % (-1 / 6, 1 / 120, -1 / 5040, 1 / 362880) +
              "def c16, %r, 1, 10, 0.001\n" % math.sqrt(2) +
              "def c17, 0, 0, 0, 0\n"
              "def c18, 0.333333333, 0.333333333, 0, 0\n" + CLIP + """mov r0, c17
mov r1, c12
sub r0.xy, v0, r1
dp3 r1.w, r0, r0
rsq r1.y, r1.w
mul r1.x, r1.w, r1.y
mul r6.xy, r0, r1.y
mov r5, c0
add r2.y, r0.x, r0.y
sub r2.z, r0.y, r0.x
mov r4, c16
mul r2.yz, r2, r4.x
mov r2.x, r1.x
mul r2.xyz, r2, r5.y
add r2.xyz, r2, r5.z
mov r4, c14
mad r2.xyz, r2, r4.x, r4.y
frc r3.xy, r2
mov r2.y, r2.z
frc r2.xy, r2
mov r3.z, r2.y
mad r3.xyz, r3, r4.z, r4.w
mul r2.xyz, r3, r3
mov r4, c15
mad r7.xyz, r2, r4.w, r4.z
mad r7.xyz, r7, r2, r4.y
mad r7.xyz, r7, r2, r4.x
mov r4, c16
mad r7.xyz, r7, r2, r4.y
mul r7.xyz, r7, -r3
mul r8.xy, r6, r7.x
sub r9.x, r7.y, r7.z
add r9.y, r7.y, r7.z
mad r8.xy, r9, r4.x, r8
mul r8.xy, r8, r5.x
mov r1, c16
add r9.xy, r1.y, -v0
min r9.xy, r9, v0
mul r9.xy, r9, r1.z
min r9.xy, r9, r1.y
mul r9.x, r9.x, r9.y
sge r9.y, r9.x, r1.w
mul r9.x, r9.x, r9.y
mul r8.xy, r8, r9.x
mov r1, c18
mad r0.xy, r8, r1, v0
mov r0.zw, v0
mov r11, c11
mad oPos, r0, c10, r11
mov r1, c12
mad oT0.xy, c1, r1, v0
mov r1, c13
mad oT1.xy, c1, r1, v0
""")
# The distortion's clip position comes from the moved point: drop the
# template's first position write.
VS_DISTORT = VS_DISTORT.replace("mov r11, c11\nmad oPos, v0, c10, r11\n", "", 1)

PS_COPY = """ps_1_1
tex t0
mov r0, t0
"""
PS_BRIGHT = """ps_1_1
def c0, 0.5, 0.5, 0.5, 0.5
def c1, %r, %r, %r, 0
tex t0
tex t1
tex t2
tex t3
lrp r0, c0, t0, t1
lrp r1, c0, t2, t3
lrp r0, c0, r0, r1
dp3 r1, r0, c1
mul r0, r0, r1
""" % L
PS_BLUR = """ps_1_1
def c0, {0}, {0}, {0}, {0}
def c1, {1}, {1}, {1}, {1}
def c2, {2}, {2}, {2}, {2}
def c3, {3}, {3}, {3}, {3}
tex t0
tex t1
tex t2
tex t3
mul r0, t0, c0
mad r0, t1, c1, r0
mad r0, t2, c2, r0
mad r0, t3, c3, r0
""".format(*BLUR_WEIGHTS)
# c0 = BloomAmount; scene t0, bloom t1.
PS_ADD = """ps_1_1
tex t0
tex t1
mul_x2 r1, t1, c0
add r0, t0, r1
"""
PS_SCREEN = """ps_1_1
tex t0
tex t1
mul_x2 r1, t1, c0
mad r0, r1, 1-t0, t0
"""
# c1 = PostProcSaturation.
PS_SATURATE = """ps_1_1
def c2, %r, %r, %r, 0
tex t0
tex t1
dp3 r0, t0, c2
lrp r0, c1, t0, r0
mul_x2 r1, t1, c0
add r0, r0, r1
""" % L
# c2 = PostProcTintColor (tint, amount), c3 = PostProcTintColorComp. k goes
# into r0's alpha beside s; t0 holds m once the scene is read.
PS_TINT = """ps_1_1
def c4, %r, %r, %r, 0
tex t0
tex t1
dp3 r1, t0, c4
lrp r0.rgb, c1, t0, r1
+mul r0.a, r1.a, r1.a
mul t0.rgb, r0, c2
mul r1.rgb, 1-r0, c3
lrp r1.rgb, r0.a, 1-r1, t0
lrp r0.rgb, c2.a, r1, r0
mul_x2 r1.rgb, t1, c0
add r0.rgb, r0, r1
""" % L
# c0 = MotionBlur: alpha the amount.
PS_MOTION = """ps_1_1
tex t0
mov r0.rgb, t0
+mov r0.a, c0.a
"""

PROGRAMS = [  # name, source, constants (name, register)
    ("VertexQuad", VS_QUAD, [("ScreenDimsInv", 0)]),
    ("VertexCombine", VS_COMBINE, [("ScreenDimsInv", 0)]),
    ("VertexBright", VS_BRIGHT, [("ScreenDimsInv", 0)]),
    ("VertexBlurH", vs_blur(0), [("BlurParams", 0)]),
    ("VertexBlurV", vs_blur(1), [("BlurParams", 0)]),
    ("VertexMotion", VS_MOTION, [("MotionBlur", 0), ("ScreenDimsInv", 1)]),
    ("VertexDistort", VS_DISTORT, [("DistortAFT", 0), ("ScreenDimsInv", 1)]),
    ("PixelCopy", PS_COPY, []),
    ("PixelBright", PS_BRIGHT, []),
    ("PixelBlur", PS_BLUR, []),
    ("PixelAdd", PS_ADD, [("BloomAmount", 0)]),
    ("PixelScreen", PS_SCREEN, [("BloomAmount", 0)]),
    ("PixelSaturate", PS_SATURATE, [("BloomAmount", 0), ("PostProcSaturation", 1)]),
    ("PixelTint", PS_TINT, [("BloomAmount", 0), ("PostProcSaturation", 1), ("PostProcTintColor", 2),
                            ("PostProcTintColorComp", 3)]),
    ("PixelMotion", PS_MOTION, [("MotionBlur", 0)]),
]

# Render states: z test (7) and z writes (14) off, no culling (22 = 1),
# blending (27) off, or source-alpha blending (19, 20 = 5, 6) for the
# motion blur over the back buffer.
# Render states a pass may set are those the back end restores after it (a
# state without a default makes it refuse the pass): no culling (22 = 1),
# blending (27) off, or on with source alpha and its inverse (19 = 5,
# 20 = 6). Depth test and writes stay with the material flags.
RS_OPAQUE = sb.block([1 << 22 | 1 << 27, 0], [1, 0])
RS_BLEND = sb.block([1 << 19 | 1 << 20 | 1 << 22 | 1 << 27, 0], [5, 6, 1, 1])
# Clamped addressing (1, 2 = 3), bilinear filtering (5, 6 = 2), no mips (7 = 0).
SAMPLER = sb.block([1 << 1 | 1 << 2 | 1 << 5 | 1 << 6 | 1 << 7], [3, 3, 2, 2, 0])

IMAGES = [  # name, vertex program, pixel program, textures, render states
    ("Copy", "VertexQuad", "PixelCopy", 1, RS_OPAQUE),
    ("Bright", "VertexBright", "PixelBright", 4, RS_OPAQUE),
    ("BlurH", "VertexBlurH", "PixelBlur", 4, RS_OPAQUE),
    ("BlurV", "VertexBlurV", "PixelBlur", 4, RS_OPAQUE),
    ("BloomAdd", "VertexCombine", "PixelAdd", 2, RS_OPAQUE),
    ("BloomScreen", "VertexCombine", "PixelScreen", 2, RS_OPAQUE),
    ("BloomSaturate", "VertexCombine", "PixelSaturate", 2, RS_OPAQUE),
    ("BloomTint", "VertexCombine", "PixelTint", 2, RS_OPAQUE),
    ("Distort", "VertexDistort", "PixelTint", 2, RS_OPAQUE),
    ("Motion", "VertexMotion", "PixelMotion", 1, RS_BLEND),
]


def program(name):
    return [p for p in PROGRAMS if p[0] == name][0]


def dx9s(vertex, pixel, textures, rs):
    shaders = []
    for name in (vertex, pixel):
        _, src, consts = program(name)
        shaders.append(dict(tokens=assemble(src), constants=[(c, r | 1 << 16) for c, r in consts]))
    passes = [sb.make_pass(ps=1, vs=0, rs=rs, samplers=range(textures), coords=[0] * textures,
                           transforms=[0xFFFFFFFF] * textures, key=0, flags=0)]
    data, _ = sb.assemble(dict(samplers=[(i, SAMPLER) for i in range(textures)], shaders=shaders,
                               techniques=[("low", 0x101, 0x101, passes)]))
    return bytes(data)


# The layer chunk (what a device without programs would draw: the first
# texture loaded, file operation 0); sort class 1. No texture transforms:
# the chain makes its materials with none, and a header that asks for one
# makes the material unrenderable (nothing drawn).
def image(textures, chunk):
    return mf.amat(mf.grmt(tex_range=textures, tex_count=textures, xf_range=0, sort_class=1),
                   mf.grsn([0] * textures, list(range(textures)), [-1] * textures, [0] * textures,
                           [0] * textures), chunk)


def product():
    out = ["// Written by engine/services/postproc/gen_postprocprog.py; do not edit.",
           '#include "engine/services/postproc/postprocprog.h"', ""]
    for name, vs, ps, textures, rs in IMAGES:
        data = image(textures, dx9s(vs, ps, textures, rs))
        out += ["static const uint8_t k%sBytes[%d] = {" % (name, len(data)), c_bytes(data), "};"]
        out += ["const PostProcImage kPostProcImage%s = {%d, k%sBytes, %d};" % (name, len(data), name, textures)]
    out.append("")
    return "\n".join(out)


def expect():
    """What the tests compare: each image's texture count and the named
    constants its programs read."""
    out = ["// Written by engine/services/postproc/gen_postprocprog.py; do not edit.",
           "struct PostProcImageExpect { const PostProcImage* image; unsigned textures; const char* constants; };",
           "const PostProcImageExpect kPostProcImageExpect[] = {"]
    for name, vs, ps, textures, _ in IMAGES:
        names = sorted({c for n in (vs, ps) for c, _ in program(n)[2]})
        out.append('    {&kPostProcImage%s, %d, "%s"},' % (name, textures, " ".join(names)))
    out += ["};", ""]
    return "\n".join(out)


def main():
    outdir = sys.argv[1]
    write(os.path.join(outdir, "postprocprog.cpp"), product())
    write(os.path.join(outdir, "postprocprog_expect.inc"), expect())
    for name, source, _ in PROGRAMS:
        write(os.path.join(outdir, name + ".asm"), source)


if __name__ == "__main__":
    main()
