#!/usr/bin/python3
"""The models' built-in material images and pixel program, and what the
graphics layer must read from them.

The shader forms of plain materials with pixel shader 1 or 2 draw with
these when the device has no pixel programs (an 'AMAT' image per form) or
with the pixel program when it has. The images are written with
engine/gr/testdata/gen_matfile.py's chunk writer; the expected layers are
worked out with its conversion rules (file operation and flag codes to the
layer codes), not with the client's tables.

    /usr/bin/python3 engine/model/gen_mdlmtl.py OUTDIR

writes OUTDIR/mdlmtlbuiltin.cpp (the product's images and program) and
OUTDIR/mdlmtl_expect.inc (the tests' expected layers).
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "gr", "testdata"))
import gen_matfile as mf  # noqa: E402  (its writer and conversion rules)
from gen_source import c_bytes, write  # noqa: E402

# File operation codes: 0 load, 6 load blended by alpha (layer op 7),
# 12 blend over by the texture's alpha (layer op 13), 13 its reverse (14).
# File flag words: 0x2 | 0x10 is layer 0x22 (texture colour times the
# diffuse); with the texture-cache flag 0x200000 | 0x10 is layer 0x24 (the
# doubled product), as the layer form passes it.
PLAIN_FLAGS = 0x2 | 0x10
RICH_FLAGS = 0x200000 | 0x10
# File flag 0x400 (layer 0x800): the layer's coordinates go through its
# texture transform; without it the transform is ignored.
TRANSFORM_FLAG = 0x400
# Sort classes: 8 is order 11 (opaque models), 9 order 15 (translucent).
OPAQUE_CLASS, TRANSLUCENT_CLASS = 8, 9


def image(ops, flags, sort_class):
    n = len(ops)
    return mf.amat(mf.grmt(tex_range=n, tex_count=n, xf_range=n, sort_class=sort_class),
                   mf.grsn(ops, list(range(n)), list(range(n)), flags, [0] * n))


def images():
    """name -> (file ops, file flags, sort class); the order is the table's."""
    return [
        ("kMdlAmatPair0", [0, 12], [PLAIN_FLAGS, PLAIN_FLAGS], OPAQUE_CLASS),
        ("kMdlAmatPair1", [0, 12], [RICH_FLAGS, RICH_FLAGS], OPAQUE_CLASS),
        ("kMdlAmatPairTranslucent0", [6, 12], [PLAIN_FLAGS, PLAIN_FLAGS], TRANSLUCENT_CLASS),
        ("kMdlAmatPairTranslucent1", [6, 12], [RICH_FLAGS, RICH_FLAGS], TRANSLUCENT_CLASS),
        ("kMdlAmatTriple", [0, 13, 12], [RICH_FLAGS, RICH_FLAGS, RICH_FLAGS], OPAQUE_CLASS),
        # Impostor pictures: the cell's colour over the frame by its alpha,
        # placed by texture transform 0 on the cell.
        ("kMdlAmatImpostor", [6], [PLAIN_FLAGS | TRANSFORM_FLAG], TRANSLUCENT_CLASS),
    ]


# The pixel program (shader model 2 tokens): two textures multiplied, tinted
# by the first constant and the diffuse colour.
def program():
    def dcl(usage, reg):
        return [0x0200001F, usage, reg]
    t0, t1 = 0xB00F0000, 0xB00F0001            # t0, t1 written whole
    s0, s1 = 0xA00F0800, 0xA00F0801            # samplers
    words = [0xFFFF0200]                       # ps_2_0
    words += dcl(0x80000000, t0) + dcl(0x80000000, t1)
    words += dcl(0x90000000, s0) + dcl(0x90000000, s1)   # 2D
    words += [0x03000042, 0x800F0000, 0xB0E40000, 0xA0E40800]  # texld r0, t0, s0
    words += [0x03000042, 0x800F0001, 0xB0E40001, 0xA0E40801]  # texld r1, t1, s1
    words += [0x03000005, 0x800F0000, 0x80E40000, 0x80E40001]  # mul r0, r0, r1
    words += [0x03000005, 0x800F0000, 0x80E40000, 0xA0E40000]  # mul r0, r0, c0
    words += [0x02000001, 0x800F0800, 0x80E40000]              # mov oC0, r0
    words += [0x0000FFFF]
    return struct.pack("<%dI" % len(words), *words)


CONSTANT_NAMES = ["ModelTint", "ModelParam0", "ModelParam1", "ModelParam2", "ModelParam3", "ModelGlow",
                  "ModelSpecular", "ModelSpecularPower", "ModelAmbient", "ModelFogColor", "ModelTime",
                  "ModelLayerBlend"]


def product():
    out = ["// Written by engine/model/gen_mdlmtl.py; do not edit.",
           '#include "engine/model/mdlbuiltin.h"', ""]
    for name, ops, flags, cls in images():
        data = image(ops, flags, cls)
        out += ["const uint8_t %s[%d] = {" % (name, len(data)), c_bytes(data), "};"]
    prog = program()
    out += ["const uint8_t kMdlProgram[%d] = {" % len(prog), c_bytes(prog), "};"]
    out += ["const char* const kMdlProgramConstants[%d] = {%s};" % (
        len(CONSTANT_NAMES), ", ".join('"%s"' % n for n in CONSTANT_NAMES))]
    out += ["const MdlBuiltinImage kMdlBuiltinImages[MDL_BUILTIN_IMAGES] = {"]
    out += ["    {sizeof(%s), %s}," % (name, name) for name, _, _, _ in images()]
    out += ["};", "const uint32_t kMdlProgramBytes = sizeof(kMdlProgram);", ""]
    return "\n".join(out)


def expect():
    out = ["// Written by engine/model/gen_mdlmtl.py; do not edit.",
           "struct MdlImageExpect { unsigned count; uint32_t ops[3], flags[3]; unsigned sortOrder; };",
           "const MdlImageExpect kMdlImageExpect[] = {"]
    for name, ops, flags, cls in images():
        lops = [mf.layer_op(o) for o in ops] + [0] * (3 - len(ops))
        lflags = [mf.layer_flags(f) for f in flags] + [0] * (3 - len(flags))
        out.append("    {%d, {%s}, {%s}, %d},  // %s" % (
            len(ops), ", ".join(str(o) for o in lops), ", ".join("0x%X" % f for f in lflags), mf.SORT[cls], name))
    out += ["};", "const unsigned kMdlProgramConstantCount = %d;" % len(CONSTANT_NAMES), ""]
    return "\n".join(out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write(os.path.join(sys.argv[1], "mdlmtlbuiltin.cpp"), product())
    write(os.path.join(sys.argv[1], "mdlmtl_expect.inc"), expect())


if __name__ == "__main__":
    main()
