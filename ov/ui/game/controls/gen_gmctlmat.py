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

Devices with pixel programs draw both forms exactly: each image's 'DX9S'
chunk holds one pass of a shader model 1.1 pixel program over the two
coordinate sets (the generated vertex program hands them through) that
premultiplies the icon by its alpha, c = icon.rgb x icon.a (the stage forms
leave it out), in the desaturated form takes c to 0.25 c + 0.75 L with
L = 0.2125 r + 0.7154 g + 0.0721 b (it does not sample the grey), lays the
frame over it by the frame's alpha and takes its alpha from the model
colour (grModelColor).
"""
import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "engine", "gr", "testdata"))
sys.path.insert(0, os.path.join(ROOT, "engine", "gr", "dx9", "shbin", "testdata"))
import gen_builtinmat as bm  # noqa: E402
import gen_dxshbin_cases as sb  # noqa: E402
import gen_matfile as mf  # noqa: E402
from gen_shasm import assemble  # noqa: E402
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


LUMA = (0.2125, 0.7154, 0.0721)
# c0 grModelColor: the icon premultiplied, the frame over it.
PS_NORMAL = """ps_1_1
tex t0
tex t1
mul r0.rgb, t0, t0.a
lrp r0.rgb, t1.a, t1, r0
mov r0.a, c0.a
"""
# c1 = 0.75 x the luma weights, c2 = 0.25: r1 = 0.75 L (dp3 replicates
# it), r0 = 0.25 c + r1, then the frame over it.
PS_DESATURATE = """ps_1_1
def c1, %r, %r, %r, 0
def c2, 0.25, 0.25, 0.25, 0
tex t0
tex t1
mul r0.rgb, t0, t0.a
dp3 r1.rgb, r0, c1
mad r0.rgb, r0, c2, r1
lrp r0.rgb, t1.a, t1, r0
mov r0.a, c0.a
""" % tuple(0.75 * w for w in LUMA)


def dx9s(program):
    """A form's program pass (technique "low": any shader detail above 0
    takes it): samplers 0 and 1 read texture slots 0 (the
    icon) and 1 (the frames) on coordinate sets 0 and 1, with the vertex
    program the back end generates; source alpha blending."""
    shaders = [dict(tokens=assemble(program), constants=[("grModelColor", 0 | 1 << 16)])]
    passes = [sb.make_pass(ps=0, vs=len(shaders), rs=sb.RS_BLEND, samplers=[0, 1], coords=[0, 1],
                           transforms=[0xFFFFFFFF, 0xFFFFFFFF], key=0, flags=0)]
    data, _ = sb.assemble(dict(samplers=[(0, sb.SAMPLER_LINEAR), (1, sb.SAMPLER_LINEAR)], shaders=shaders,
                               techniques=[("low", 0x101, 0x101, passes)]))
    return bytes(data)


def image(ops, sets, xforms, flags, values):
    chunks = [mf.grmt(tex_range=max(sets) + 1, tex_count=len(ops), xf_range=0, sort_class=SORT_CLASS),
              mf.grsn(ops, sets, xforms, flags, values)]
    chunks.append(dx9s(PS_DESATURATE if len(ops) == 3 else PS_NORMAL))
    return mf.amat(*chunks)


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
