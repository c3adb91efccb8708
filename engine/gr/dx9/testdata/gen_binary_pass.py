#!/usr/bin/python3
"""A 'DX9S' chunk for the binary material shader tests (dxmatshader_test.cpp).

Two techniques, "high" and "low", of one pass each: a vs_1_1 that hands the
position through (dcl_position v0; mov oPos, v0) and a ps_2_0 that writes a
colour of its own (def c1, ...; mov oC0, c1), blended over the frame with
source alpha. The tokens are hand-encoded from the Direct3D 9 token format by
the chunk assembler of the binary shader checks. Also writes the same chunk
with a constant word of 0x0000000C (register 12, no register), and the
pixels Direct3D 9's blend equation gives over the frame colour:

    /usr/bin/python3 engine/gr/dx9/testdata/gen_binary_pass.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # keep the tree clean
sys.path.insert(0, os.path.join(HERE, "..", "shbin", "testdata"))
import gen_dxshbin_cases as g  # noqa: E402

FRAME = 0xFF4080C0
HIGH = (1.0, 0.25, 0.5, 0.75)
LOW = (0.0, 1.0, 0.0, 0.5)

VS_PASS = ([g.VS | 0x0101]
           + g.ins(g.OP["dcl"], g.dcl_usage(0), g.dst(g.INPUT, 0))
           + g.ins(g.OP["mov"], g.dst(g.RASTOUT, 0), g.src(g.INPUT, 0))
           + [g.END])


def ps_colour(rgba):
    return ([g.PS | 0x0200]
            + g.ins2(g.OP["deff"], g.dst(g.CONST, 1), *[g.f32(v) for v in rgba])
            + g.ins2(g.OP["mov"], g.dst(g.COLOROUT, 0), g.src(g.CONST, 1))
            + [g.END])


# Sampler 0 reads layer 3 with linear filtering; the high pass projects its
# coordinate and perturbs through transform slot 0, with a white fog colour.
PASS_FLAGS_HIGH = 0x200


def chunk():
    shaders = [dict(tokens=VS_PASS, constants=[]),
               dict(tokens=ps_colour(HIGH), constants=[("tint", 0x00010000)]),
               dict(tokens=ps_colour(LOW), constants=[])]
    high = g.make_pass(ps=1, vs=0, samplers=(0,), coords=(0x100,), transforms=(0x100,), flags=PASS_FLAGS_HIGH)
    low = g.make_pass(ps=2, vs=0, samplers=(0,), coords=(0xFFFFFFFF,), transforms=(0xFFFFFFFF,), flags=0)
    return g.assemble(dict(samplers=[(3, g.SAMPLER_LINEAR)], shaders=shaders,
                           techniques=[("high", 0x101, 0x200, [high]), ("low", 0x101, 0x200, [low])]))


def blend(rgba):
    out = 0
    for i, s in enumerate((16, 8, 0)):
        dst = (FRAME >> s & 0xFF) / 255.0
        src = round(rgba[i] * 255) / 255.0
        out = out << 8 | int(round((src * rgba[3] + dst * (1 - rgba[3])) * 255))
    return out


def c_bytes(data):
    return ", ".join("0x%02X" % b for b in data)


def main():
    data, labels = chunk()
    bad = bytearray(data)
    g.put(bad, labels["shad1_cw"], 0x0000000C)
    lines = ["// Written by gen_binary_pass.py; do not edit.",
             "const uint8_t kBinaryChunk[] = {%s};" % c_bytes(data),
             "const uint8_t kBinaryChunkBadConstant[] = {%s};" % c_bytes(bad),
             "constexpr uint32_t kBinaryFrame = 0x%08X;" % FRAME,
             "constexpr uint32_t kBinaryHighPixel = 0x%06X;" % blend(HIGH),
             "constexpr uint32_t kBinaryLowPixel = 0x%06X;" % blend(LOW),
             "constexpr uint32_t kBinaryHighFlags = 0x%X;" % PASS_FLAGS_HIGH,
             ""]
    with open(os.path.join(HERE, "binary_pass.inc"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
