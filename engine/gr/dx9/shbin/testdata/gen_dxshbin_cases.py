#!/usr/bin/env python3
"""Test chunks and shader token streams for the binary material shaders.

Lays out 'DX9S' chunks from record descriptions (self-relative offsets
resolved by a small assembler), hand-encodes vs_1_1, ps_1_x and ps_2_0 token
streams from the Direct3D 9 token format, damages copies of a good chunk one
field at a time and computes, by a reading of its own, the technique choice
and the sampler blocks with the anisotropic upgrade. Writes the C++ include
the tests read and the fuzz seeds:

    python3 gen_dxshbin_cases.py   (from this folder)
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------- tokens

VS, PS = 0xFFFE0000, 0xFFFF0000
END = 0x0000FFFF

OP = dict(nop=0, mov=1, add=2, mad=4, mul=5, dp3=8, dp4=9, m4x4=20, dcl=31, pow=32,
          texcoord=64, tex=66, texbem=67, cnd=80, deff=81, phase=0xFFFD)

# register types
TEMP, INPUT, CONST, TEXTURE, RASTOUT, ATTROUT, TEXCRDOUT, COLOROUT, SAMPLER = 0, 1, 2, 3, 4, 5, 6, 8, 10


def reg(rtype, num):
    return 0x80000000 | (rtype & 7) << 28 | (rtype >> 3) << 11 | num


def dst(rtype, num, mask=0xF):
    return reg(rtype, num) | mask << 16


def src(rtype, num, swizzle=0xE4):
    return reg(rtype, num) | swizzle << 16


def ins(op, *params, length=None):
    """An instruction; `length` is written into bits 24-27 (version 2.0 on)."""
    n = len(params) if length is None else length
    return [op | (n << 24 if length is not None else 0)] + list(params)


def ins2(op, *params):
    return ins(op, *params, length=len(params))


def comment(*words):
    return [0xFFFE | len(words) << 16] + list(words)


def f32(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def dcl_usage(usage, index=0):
    return 0x80000000 | usage | index << 16


VS11 = ([VS | 0x0101]
        + ins(OP["dcl"], dcl_usage(0), dst(INPUT, 0))              # dcl_position v0
        + ins(OP["dcl"], dcl_usage(5), dst(INPUT, 1))              # dcl_texcoord v1
        + ins(OP["m4x4"], dst(RASTOUT, 0), src(INPUT, 0), src(CONST, 0))
        + ins(OP["mov"], dst(TEXCRDOUT, 0), src(INPUT, 1))
        + ins(OP["mov"], dst(ATTROUT, 0), src(CONST, 4))
        + [END])

PS20 = ([PS | 0x0200]
        + ins2(OP["dcl"], 0x80000000, dst(TEXTURE, 0, 0x3))       # dcl t0.xy
        + ins2(OP["dcl"], 0x80000000 | 2 << 27, dst(SAMPLER, 0))   # dcl_2d s0
        + ins2(OP["tex"], dst(TEMP, 0), src(TEXTURE, 0), src(SAMPLER, 0))  # texld r0, t0, s0
        + ins2(OP["mul"], dst(TEMP, 0), src(TEMP, 0), src(CONST, 0))
        + ins2(OP["mov"], dst(COLOROUT, 0), src(TEMP, 0))
        + [END])

# Streams the walk must accept or refuse: (name, tokens, result, pixel, version).
TOKEN_CASES = [
    ("vs_1_1", VS11, "kOk", False, 0x101),
    ("ps_2_0", PS20, "kOk", True, 0x200),
    ("ps_2_0 with comment and def", PS20[:1] + comment(0x47554244, 0)
     + ins2(OP["deff"], dst(CONST, 1), f32(1.0), f32(0.5), 0, END) + PS20[1:], "kOk", True, 0x200),
    # def's values are numbers: one that looks like the end token is skipped.
    ("vs_1_1 def holding the end token", [VS | 0x0101] + ins(OP["deff"], dst(CONST, 5), 0, 0, END, END)
     + VS11[1:], "kOk", False, 0x101),
    ("ps_1_1 tex one register", [PS | 0x0101] + ins(OP["tex"], dst(TEXTURE, 0))
     + ins(OP["mov"], dst(TEMP, 0), src(TEXTURE, 0)) + [END], "kOk", True, 0x101),
    ("ps_1_4 texld two registers and phase", [PS | 0x0104] + ins(OP["tex"], dst(TEMP, 0), src(TEXTURE, 0))
     + [OP["phase"]] + ins(OP["mov"], dst(TEMP, 0), src(TEMP, 0)) + [END], "kOk", True, 0x104),
    ("vs_3_0 minimal", [VS | 0x0300, END], "kOk", False, 0x300),
    ("ps_2_x", [PS | 0x0201] + PS20[1:], "kOk", True, 0x201),
    ("version only", [VS | 0x0101], "kNoEndToken", False, 0),
    ("vs_1_0", [VS | 0x0100] + VS11[1:], "kBadVersion", False, 0),
    ("vs_1_4", [VS | 0x0104] + VS11[1:], "kBadVersion", False, 0),
    ("ps_1_5", [PS | 0x0105, END], "kBadVersion", False, 0),
    ("vs_3_sw", [VS | 0x03FF, END], "kBadVersion", False, 0),
    ("ps_4_0", [PS | 0x0400, END], "kBadVersion", False, 0),
    ("no version kind", [0x12340101] + VS11[1:], "kBadVersion", False, 0),
    ("end token missing", VS11[:-1], "kNoEndToken", False, 0),
    ("token after the end", VS11 + [0], "kNoEndToken", False, 0),
    ("end token inside", VS11[:3] + [END] + VS11[3:], "kBadInstruction", False, 0),
    ("length past the tokens", PS20[:-4] + [OP["mov"] | 15 << 24] + PS20[-3:], "kBadInstruction", False, 0),
    ("length swallowing the end", PS20[:-4] + [OP["mov"] | 3 << 24] + PS20[-3:], "kNoEndToken", False, 0),
    ("comment past the tokens", PS20[:1] + [0xFFFE | 0x7FFF << 16] + PS20[1:], "kBadInstruction", False, 0),
    ("version 2 unknown opcode", PS20[:1] + ins2(60, dst(TEMP, 0)) + PS20[1:], "kBadInstruction", False, 0),
    ("version 1 opcode of version 2", [VS | 0x0101] + ins(OP["pow"], dst(TEMP, 0), src(TEMP, 0), src(TEMP, 1))
     + [END], "kBadInstruction", False, 0),
    ("version 1 missing register", [VS | 0x0101] + [OP["mov"], dst(TEMP, 0)] + ins(OP["nop"]) + [END],
     "kBadInstruction", False, 0),
    ("parameter in place of instruction", [VS | 0x0101, dst(TEMP, 0), END], "kBadInstruction", False, 0),
    ("phase outside ps_1_4", [PS | 0x0103, OP["phase"], END], "kBadInstruction", False, 0),
]

# ---------------------------------------------------------------- chunk assembler


class Asm:
    """Bytes with labels; ('off', label) items become self-relative offsets."""

    def __init__(self):
        self.items = []

    def label(self, name):
        self.items.append(("label", name))

    def u32(self, *values):
        for v in values:
            self.items.append(("u32", v & 0xFFFFFFFF))

    def u16(self, v):
        self.items.append(("raw", struct.pack("<H", v)))

    def off(self, label):
        self.items.append(("off", label))

    def raw(self, data):
        self.items.append(("raw", bytes(data)))

    def align(self):
        self.items.append(("align", 4))

    def size(self, start, end):
        """The byte distance start..end as a word."""
        self.items.append(("size", (start, end)))

    def build(self):
        pos, labels = 0, {}
        for kind, v in self.items:
            if kind == "label":
                labels[v] = pos
            elif kind == "raw":
                pos += len(v)
            elif kind == "align":
                pos = (pos + 3) & ~3
            else:
                pos += 4
        out = bytearray()
        for kind, v in self.items:
            if kind == "label":
                continue
            if kind == "raw":
                out += v
            elif kind == "align":
                out += bytes(-len(out) % 4)
            elif kind == "u32":
                out += struct.pack("<I", v)
            elif kind == "off":
                out += struct.pack("<i", labels[v] - len(out))
            elif kind == "size":
                out += struct.pack("<I", labels[v[1]] - labels[v[0]])
        return out, labels


def block(masks, values):
    return list(masks) + list(values)


SAMPLER_LINEAR = block([1 << 5 | 1 << 6 | 1 << 7], [2, 2, 2])  # mag, min, mip linear
SAMPLER_POINT = block([1 << 6], [1])                           # min point
RS_BLEND = block([1 << 19 | 1 << 20 | 1 << 27, 0], [5, 6, 1])   # source alpha blending

GOOD_SHADERS = [
    dict(tokens=VS11, constants=[("grWorldViewProj", 0x00040000), ("tint", 0x00010004)]),
    dict(tokens=PS20, constants=[("tint", 0x00010000)]),
]


def make_pass(ps=1, vs=0, rs=RS_BLEND, samplers=(0, 1), coords=(0,), transforms=(0xFFFFFFFF,), key=0, flags=1,
              tag=b"PASS"):
    return dict(ps=ps, vs=vs, rs=rs, samplers=list(samplers), coords=list(coords), transforms=list(transforms),
                key=key, flags=flags, tag=tag)


def make_chunk(samplers=None, shaders=None, techniques=None):
    return dict(
        samplers=[(0, SAMPLER_LINEAR), (1, None)] if samplers is None else samplers,
        shaders=GOOD_SHADERS if shaders is None else shaders,
        techniques=([("high", 0x200, 0x200, [make_pass()]), ("medium", 0x101, 0x200, [make_pass()]),
                     ("low", 0x101, 0x101, [make_pass()])] if techniques is None else techniques))


def assemble(desc):
    a = Asm()
    a.raw(b"DX9S")
    a.size("data", "end")
    a.label("data")
    for name, items in (("samp", desc["samplers"]), ("shad", desc["shaders"]), ("tech", desc["techniques"])):
        a.u32(len(items))
        a.off(name + "_arr" if items else "data")
    for name, items in (("samp", desc["samplers"]), ("shad", desc["shaders"]), ("tech", desc["techniques"])):
        a.label(name + "_arr")
        for i in range(len(items)):
            a.off("%s%d" % (name, i))
    for i, (layer, blk) in enumerate(desc["samplers"]):
        a.label("samp%d" % i)
        a.u32(layer, len(blk) if blk else 0)
        if blk:
            a.off("samp%d_blk" % i)
            a.label("samp%d_blk" % i)
            a.u32(*blk)
        else:
            a.u32(0)
    for i, sh in enumerate(desc["shaders"]):
        p = "shad%d" % i
        a.label(p)
        a.u32(0)
        a.size(p + "_after", p + "_end")
        a.label(p + "_after")
        a.u32(len(sh["tokens"]))
        a.off(p + "_tok")
        a.u32(len(sh["constants"]))
        a.off(p + "_cw")
        a.off(p + "_names")
        a.label(p + "_tok")
        a.u32(*sh["tokens"])
        a.label(p + "_cw")
        a.u32(*[w for _, w in sh["constants"]])
        a.label(p + "_names")
        for j in range(len(sh["constants"])):
            a.off("%s_name%d" % (p, j))
        for j, (n, _) in enumerate(sh["constants"]):
            a.label("%s_name%d" % (p, j))
            a.raw(n.encode() + b"\0")
        a.align()
        a.label(p + "_end")
    for t, (name, vsv, psv, passes) in enumerate(desc["techniques"]):
        p = "tech%d" % t
        a.label(p)
        a.raw(b"TECH")
        a.u32(0)
        a.off(p + "_name")
        a.u32(0, len(passes))
        a.off(p + "_passes")
        a.u16(vsv)
        a.u16(psv)
        a.label(p + "_passes")
        for k in range(len(passes)):
            a.off("%s_pass%d" % (p, k))
        for k, ps in enumerate(passes):
            q = "%s_pass%d" % (p, k)
            a.label(q)
            a.raw(ps["tag"])
            a.u32(0, len(ps["rs"]))
            a.off(q + "_rs")
            a.u32(len(ps["samplers"]))
            a.off(q + "_sl")
            a.u32(ps["ps"], ps["vs"], len(ps["coords"]))
            a.off(q + "_tc")
            a.off(q + "_tx")
            a.u32(ps["key"], ps["flags"])
            a.label(q + "_rs")
            a.u32(*ps["rs"])
            a.label(q + "_sl")
            a.u32(*ps["samplers"])
            a.label(q + "_tc")
            a.u32(*ps["coords"])
            a.label(q + "_tx")
            a.u32(*ps["transforms"])
    # Technique names last, so that a name can be left unterminated at the end.
    for t, (name, _, _, _) in enumerate(desc["techniques"]):
        a.label("tech%d_name" % t)
        a.raw(name.encode() + b"\0")
    a.label("end")
    return a.build()


def put(data, at, value):
    data[at:at + 4] = struct.pack("<I", value & 0xFFFFFFFF)


def word(data, at):
    return struct.unpack_from("<I", data, at)[0]


# ---------------------------------------------------------------- chunk cases

GOOD, L = assemble(make_chunk())


def damaged(fn):
    d = bytearray(GOOD)
    given = fn(d)
    return d, len(d) if given is None else given


def chunk_cases():
    cases = [("good", GOOD, len(GOOD), "kOk")]

    def add(name, result, fn):
        d, given = damaged(fn)
        cases.append((name, d, given, result))

    def fill_name(d, label, stop):
        for i in range(label, stop):
            d[i] = ord("x")

    shad1_blob_end = L["shad1_end"]
    add("one byte short", "kTruncated", lambda d: len(d) - 1)
    add("header only", "kTruncated", lambda d: 7)
    add("size wraps", "kTruncated", lambda d: put(d, 4, 0xFFFFFFF8))
    add("size below the header", "kTruncated", lambda d: put(d, 4, 20))
    add("wrong chunk id", "kBadChunkId", lambda d: d.__setitem__(slice(0, 4), b"DX8S"))
    add("sampler array before the chunk", "kArrayOutside", lambda d: put(d, 12, -16))
    add("sampler count times 4 wraps", "kArrayOutside", lambda d: put(d, 8, 0x40000001))
    add("shader count past the end", "kArrayOutside", lambda d: put(d, 16, 0x40000000))
    add("technique array past the end", "kArrayOutside", lambda d: put(d, 28, len(d)))
    add("sampler record past the end", "kRecordOutside", lambda d: put(d, L["samp_arr"], len(d) - L["samp_arr"] - 8))
    add("sampler block words wrap", "kBlockOutside", lambda d: put(d, L["samp0"] + 4, 0x40000001))
    add("sampler block words beside the mask", "kBadBlock", lambda d: put(d, L["samp0_blk"], 1 << 5 | 1 << 6))
    add("render block words beside the masks", "kBadBlock",
        lambda d: put(d, L["tech1_pass0_rs"] + 4, 1))
    add("blob past the chunk", "kBlobOutside", lambda d: put(d, L["shad1"] + 4, len(d)))
    add("blob size plus 8 wraps", "kBlobOutside", lambda d: put(d, L["shad1"] + 4, 0xFFFFFFFC))
    add("blob smaller than its header", "kBlobOutside", lambda d: put(d, L["shad0"] + 4, 16))
    add("tokens before the blob", "kBlobOutside", lambda d: put(d, L["shad1"] + 12, -16))
    add("tokens past the blob", "kBlobOutside", lambda d: put(d, L["shad0"] + 8, len(VS11) + 64))
    add("no tokens", "kNoTokens", lambda d: put(d, L["shad0"] + 8, 0))
    add("constant without registers", "kBadConstant", lambda d: put(d, L["shad1_cw"], 0x0000000C))
    add("name offsets outside the blob", "kBlobOutside",
        lambda d: put(d, L["shad0"] + 24, L["shad1_names"] - (L["shad0"] + 24)))
    add("name of another blob", "kNameOutside",
        lambda d: put(d, L["shad0_names"], L["shad1_name0"] - L["shad0_names"]))
    add("name unterminated in its blob", "kNameOutside",
        lambda d: fill_name(d, L["shad1_name0"], shad1_blob_end))
    add("bad tokens in a blob", "kNoEndToken", lambda d: put(d, L["shad1_tok"] + 4 * (len(PS20) - 1), 0))
    add("bad version in a blob", "kBadVersion", lambda d: put(d, L["shad1_tok"], PS | 0x0105))
    add("technique tag", "kBadTag", lambda d: d.__setitem__(slice(L["tech2"], L["tech2"] + 4), b"TECT"))
    add("pass tag", "kBadTag", lambda d: d.__setitem__(slice(L["tech1_pass0"], L["tech1_pass0"] + 4), b"PASS"[::-1]))
    add("technique name before the chunk", "kNameOutside",
        lambda d: put(d, L["tech0"] + 8, -L["tech0"] - 12))
    add("technique name unterminated", "kNameOutside", lambda d: fill_name(d, L["tech2_name"], len(d)))
    add("pass count wraps", "kArrayOutside", lambda d: put(d, L["tech0"] + 16, 0x40000001))
    add("pass record past the end", "kRecordOutside", lambda d: put(d, L["tech0_passes"], len(d) - L["tech0_passes"] - 40))
    add("render block past the end", "kBlockOutside", lambda d: put(d, L["tech0_pass0"] + 8, 0x3FFFFFFF))
    add("sampler list past the end", "kArrayOutside", lambda d: put(d, L["tech0_pass0"] + 16, 0x40000002))
    add("sampler index out of range", "kBadSamplerIndex", lambda d: put(d, L["tech2_pass0_sl"] + 4, 2))
    add("pixel shader index out of range", "kBadShaderIndex", lambda d: put(d, L["tech0_pass0"] + 24, 2))
    add("pixel shader index -1", "kBadShaderIndex", lambda d: put(d, L["tech0_pass0"] + 24, -1))
    add("pixel shader is a vertex shader", "kWrongShaderKind", lambda d: put(d, L["tech0_pass0"] + 24, 0))
    add("vertex shader is a pixel shader", "kWrongShaderKind", lambda d: put(d, L["tech0_pass0"] + 28, 1))
    add("generated vertex shader", "kOk", lambda d: put(d, L["tech0_pass0"] + 28, 2))
    add("eight texture coordinates", "kTooManyCoords", lambda d: put(d, L["tech0_pass0"] + 32, 8))
    add("transform words past the end", "kArrayOutside",
        lambda d: put(d, L["tech2_pass0"] + 40, len(d) - (L["tech2_pass0"] + 40) - 2))

    empty, _ = assemble(make_chunk(samplers=[], shaders=[], techniques=[]))
    cases.append(("no records", empty, len(empty), "kOk"))
    return cases


# ---------------------------------------------------------------- passes against the device

DEVICE = (0x300, 0x300, 256, 32)  # vs, ps versions, vs and ps constant registers


def pass_cases():
    def one(pass_, samplers=None, shaders=None):
        d, _ = assemble(make_chunk(samplers=samplers, shaders=shaders, techniques=[("high", 0, 0, [pass_])]))
        return d

    ps_at = lambda reg, count: [dict(tokens=VS11, constants=GOOD_SHADERS[0]["constants"]),
                                dict(tokens=PS20, constants=[("tint", count << 16 | reg)])]
    good = one(make_pass())
    return [
        ("good", good, DEVICE, "kOk"),
        ("fog colour is defaulted", one(make_pass(rs=block([0, 1 << 2], [0x808080]))), DEVICE, "kOk"),
        ("z enable has no default", one(make_pass(rs=block([1 << 7, 0], [1]))), DEVICE, "kStateWithoutDefault"),
        ("render state 40 has no default", one(make_pass(rs=block([0, 1 << 8], [1]))), DEVICE,
         "kStateWithoutDefault"),
        ("address w has no default", one(make_pass(), samplers=[(0, block([1 << 3], [3])), (1, None)]), DEVICE,
         "kStateWithoutDefault"),
        ("seven samplers", one(make_pass(samplers=[0] * 7)), DEVICE, "kOk"),
        ("eight samplers", one(make_pass(samplers=[0] * 8)), DEVICE, "kTooManySamplers"),
        ("last pixel register", one(make_pass(), shaders=ps_at(30, 2)), DEVICE, "kOk"),
        ("pixel registers past the device", one(make_pass(), shaders=ps_at(31, 2)), DEVICE, "kRegisterPastLimit"),
        ("vertex registers past the device", good, (0x300, 0x300, 4, 32), "kRegisterPastLimit"),
        ("pixel shader past the device", good, (0x300, 0x104, 256, 32), "kVersionPastDevice"),
        ("vertex shader past the device", good, (0x100, 0x300, 256, 32), "kVersionPastDevice"),
        ("generated vertex shader is not checked", one(make_pass(vs=2)), (0x100, 0x300, 0, 32), "kOk"),
    ]


# ---------------------------------------------------------------- technique choice


def choose(techniques, q, vsv, psv):
    """Returns (index, bad name) as the choice rules read."""
    if q == 0:
        return -1, False
    last = -1
    for i, (name, tv, tp, _) in enumerate(techniques):
        if tv > vsv or tp > psv:
            continue
        last = i
        need = {"h": 3, "m": 2, "l": 1}.get(name[0])
        if need is None:
            return i, True
        if q >= need:
            return i, False
    return last, False


def choice_cases():
    hml = make_chunk()["techniques"]
    hm = hml[:2]
    odd = [("high", 0x200, 0x200, [make_pass()]), ("x-ray", 0x101, 0x101, [make_pass()]),
           ("low", 0x101, 0x101, [make_pass()])]
    out = []
    for techs, label in ((hml, "hml"), (hm, "hm"), (odd, "odd")):
        data, _ = assemble(make_chunk(techniques=techs))
        for q, vsv, psv in ((2, 0x300, 0x300), (3, 0x101, 0x200), (3, 0x300, 0x300), (1, 0x300, 0x300),
                            (0, 0x300, 0x300), (3, 0x100, 0x300), (3, 0x200, 0x101), (9, 0x300, 0x300)):
            index, bad = choose(techs, q, vsv, psv)
            out.append((label, data, q, vsv, psv, index, bad))
    return out


# ---------------------------------------------------------------- sampler blocks


def upgrade_blocks(blocks, level):
    """The sampler-block array for a list of one-mask blocks (None = empty)."""
    out = [len(blocks)]
    body = []
    upgrading = level != 0
    for blk in blocks:
        mask = blk[0] if blk else 0
        vals = {}
        bit_states = [s for s in range(32) if mask >> s & 1]
        for s, v in zip(bit_states, blk[1:] if blk else []):
            vals[s] = v
        if upgrading:
            if vals.get(6) == 1 or vals.get(7) in (0, 1) or vals.get(10, 0) > level:
                upgrading = False
        if upgrading:
            vals.update({6: 3, 7: 2, 10: level})
            mask |= 1 << 6 | 1 << 7 | 1 << 10
        out.append(None)  # offset filled below
        body.append([mask] + [vals[s] for s in range(32) if mask >> s & 1])
    at = 1 + len(blocks)
    for i, b in enumerate(body):
        out[1 + i] = at
        at += len(b)
    return out + [w for b in body for w in b]


def upgrade_cases():
    aniso16 = block([1 << 5 | 1 << 6 | 1 << 10], [2, 2, 16])
    lod = block([1 << 1 | 1 << 7 | 1 << 8], [3, 2, 0xBF000000])
    mip_point = block([1 << 7], [1])
    samplers = [(0, SAMPLER_POINT), (1, SAMPLER_LINEAR), (2, None), (3, aniso16), (4, lod), (5, mip_point)]
    lists = [[0, 1], [1, 0], [2, 4, 1], [3, 1], [1, 5, 2], [4]]
    techs = [("high", 0, 0, [make_pass(samplers=sl) for sl in lists])]
    data, _ = assemble(make_chunk(samplers=samplers, techniques=techs))
    out = []
    for k, sl in enumerate(lists):
        for level in (0, 8, 16):
            out.append((data, k, level, upgrade_blocks([samplers[i][1] for i in sl], level)))
    return out


# ---------------------------------------------------------------- output


def c_bytes(data):
    return ", ".join("0x%02X" % b for b in data)


def c_words(words):
    return ", ".join("0x%08X" % w for w in words) if words else "0"


def main():
    lines = ["// Generated by gen_dxshbin_cases.py: do not edit.", ""]
    chunks = {}

    def chunk_name(data):
        key = bytes(data)
        if key not in chunks:
            chunks[key] = "kChunk%d" % len(chunks)
            lines.append("const uint8_t %s[] = {%s};" % (chunks[key], c_bytes(data)))
        return chunks[key]

    # Damaged chunks as byte changes to the good one, which keeps the include small.
    good = chunk_name(GOOD)
    ccases = []
    for i, (n, d, g, r) in enumerate(chunk_cases()):
        if len(d) != len(GOOD):
            ccases.append((n, chunk_name(d), "sizeof(%s)" % chunk_name(d), "nullptr", 0, g, r))
            continue
        patch = [w for k in range(len(d)) if d[k] != GOOD[k] for w in (k, d[k])]
        lines.append("const uint32_t kPatch%d[] = {%s};" % (i, ", ".join(map(str, patch)) or "0"))
        ccases.append((n, good, "sizeof(%s)" % good, "kPatch%d" % i, len(patch) // 2, g, r))
    pcases = [(n, chunk_name(d), dev, r) for n, d, dev, r in pass_cases()]
    tcases = [(l, chunk_name(d), q, v, p, i, b) for l, d, q, v, p, i, b in choice_cases()]
    ucases = [(chunk_name(d), k, lv, exp) for d, k, lv, exp in upgrade_cases()]
    for i, (_, toks, _, _, _) in enumerate(TOKEN_CASES):
        lines.append("const uint32_t kTokens%d[] = {%s};" % (i, c_words(toks)))
    lines.append("")
    lines.append("const TokenCase s_tokenCases[] = {")
    for i, (name, toks, res, pix, ver) in enumerate(TOKEN_CASES):
        lines.append('    {"%s", kTokens%d, %d, DxShbinResult::%s, %s, 0x%X},'
                     % (name, i, len(toks), res, "true" if pix else "false", ver))
    lines.append("};")
    lines.append("const ChunkCase s_chunkCases[] = {")
    for name, c, size, patch, changes, given, res in ccases:
        lines.append('    {"%s", %s, %s, %s, %d, %d, DxShbinResult::%s},' % (name, c, size, patch, changes, given, res))
    lines.append("};")
    lines.append("const PassCase s_passCases[] = {")
    for name, c, dev, res in pcases:
        lines.append('    {"%s", %s, sizeof(%s), {0x%X, 0x%X, %d, %d}, DxShbinResult::%s},'
                     % ((name, c, c) + dev + (res,)))
    lines.append("};")
    lines.append("const ChoiceCase s_choiceCases[] = {")
    for label, c, q, v, p, i, b in tcases:
        lines.append('    {"%s", %s, sizeof(%s), %d, 0x%X, 0x%X, %d, %s},' % (label, c, c, q, v, p, i, "true" if b else "false"))
    lines.append("};")
    for n, (_, _, _, exp) in enumerate(ucases):
        lines.append("const uint32_t kUpgrade%d[] = {%s};" % (n, c_words(exp)))
    lines.append("const UpgradeCase s_upgradeCases[] = {")
    for n, (c, k, lv, exp) in enumerate(ucases):
        lines.append("    {%s, sizeof(%s), %d, %d, kUpgrade%d, %d}," % (c, c, k, lv, n, len(exp)))
    lines.append("};")
    with open(os.path.join(HERE, "dxshbin_cases.inc"), "w") as f:
        f.write("\n".join(lines) + "\n")

    seeds = os.path.join(HERE, "dxshbin_fuzz")
    os.makedirs(seeds, exist_ok=True)
    for f in os.listdir(seeds):
        os.remove(os.path.join(seeds, f))
    picks = [("good", GOOD)] + [(n, d) for n, d, g, r in chunk_cases() if r != "kOk"][::6]
    picks += [("upgrade", upgrade_cases()[0][0]), ("choice_odd", choice_cases()[-1][1])]
    for i, (name, data) in enumerate(picks):
        with open(os.path.join(seeds, "%02d_%s" % (i, name.replace(" ", "_"))), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
