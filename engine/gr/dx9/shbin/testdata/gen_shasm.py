"""Shader model 1.1 assembly text to Direct3D 9 tokens, for the generators
of built-in shading programs (terrain, sky, post-processing). Covers what
those programs use: mov, add, sub, mad, mul, rsq, dp3, dp4, min, max, slt,
sge, frc, lrp, m4x4, m4x3, m3x3, tex, texbem, texm3x3pad, texm3x3vspec, def
and dcl_<usage>[index]; write masks; swizzles of one to four components (the
last one repeated); the 1-x and -x source modifiers and the _bx2 suffix
(2 x - 1); the _x2 and _sat result modifiers; a leading + for an instruction
co-issued with the one before it."""
import re
import struct

import gen_dxshbin_cases as sb

OPCODES = dict(mov=1, add=2, sub=3, mad=4, mul=5, rsq=7, dp3=8, dp4=9, min=10, max=11, slt=12, sge=13, lrp=18,
               frc=19, m4x4=20, m4x3=21, m3x3=23, dcl=31, tex=66, texbem=67, texm3x3pad=73, texm3x3vspec=77, def_=81)
RESULT_X2 = 1 << 24  # result shift: times 2
RESULT_SAT = 1 << 20  # saturate
COISSUE = 1 << 30
USAGE = dict(position=0, normal=3, texcoord=5, tangent=6, binormal=7, color=10)
MASKS = {"": 0xF, "x": 1, "y": 2, "z": 4, "w": 8, "xy": 3, "xyz": 7, "xyzw": 0xF, "rgb": 7, "a": 8,
         "rgba": 0xF}
COMPONENTS = {"x": 0, "y": 1, "z": 2, "w": 3, "r": 0, "g": 1, "b": 2, "a": 3}


def swizzle(text):
    """The swizzle byte of one to four components, the last one repeated."""
    if not text:
        return 0xE4
    comps = [COMPONENTS[c] for c in text] + [COMPONENTS[text[-1]]] * (4 - len(text))
    return comps[0] | comps[1] << 2 | comps[2] << 4 | comps[3] << 6
SRC_COMPLEMENT = 6 << 24  # 1 - x
SRC_NEGATE = 1 << 24  # -x
SRC_SIGNED = 4 << 24  # 2 x - 1 (_bx2)


def register(name):
    """(type, number) of a register name."""
    fixed = {"oPos": (sb.RASTOUT, 0), "oFog": (sb.RASTOUT, 1)}
    if name in fixed:
        return fixed[name]
    m = re.fullmatch(r"(oT|oD|v|c|r|t)(\d+)", name)
    if not m:
        raise ValueError("register " + name)
    types = {"oT": sb.TEXCRDOUT, "oD": sb.ATTROUT, "v": sb.INPUT, "c": sb.CONST, "r": sb.TEMP, "t": sb.TEXTURE}
    return types[m.group(1)], int(m.group(2))


def parse_dst(text):
    name, _, mask = text.partition(".")
    bits = MASKS.get(mask)
    if bits is None:  # any components in order: .yz, .zw
        bits = sum(1 << COMPONENTS[c] for c in mask)
    return sb.dst(*register(name), bits)


def parse_src(text):
    mod = 0
    if text.startswith("1-"):
        mod, text = SRC_COMPLEMENT, text[2:]
    elif text.startswith("-"):
        mod, text = SRC_NEGATE, text[1:]
    if text.endswith("_bx2"):
        if mod == SRC_COMPLEMENT:
            raise ValueError("1-x with _bx2: " + text)
        mod, text = mod | SRC_SIGNED, text[:-4]
    name, _, swz = text.partition(".")
    return sb.src(*register(name), swizzle(swz)) | mod


def assemble(source):
    """The token words of a program's text (its first line vs_1_1 or ps_1_1)."""
    lines = [l.strip() for l in source.strip().splitlines() if l.strip()]
    kind, major, minor = re.fullmatch(r"(vs|ps)_(\d)_(\d)", lines[0]).groups()
    words = [(sb.PS if kind == "ps" else sb.VS) | int(major) << 8 | int(minor)]
    for line in lines[1:]:
        op, _, rest = line.partition(" ")
        args = [a.strip() for a in rest.split(",")] if rest else []
        coissue = 0
        if op.startswith("+"):
            coissue, op = COISSUE, op[1:]
        if op == "def":
            words += [OPCODES["def_"], parse_dst(args[0])] + [struct.unpack("<I", struct.pack("<f", float(a)))[0]
                                                              for a in args[1:5]]
            continue
        result = 0
        for suffix, bits in (("_sat", RESULT_SAT), ("_x2", RESULT_X2)):
            if op.endswith(suffix):
                result, op = result | bits, op[:-len(suffix)]
        if op.startswith("dcl_"):
            usage, index = re.fullmatch(r"dcl_([a-z]+)(\d*)", op).groups()
            words += [OPCODES["dcl"], sb.dcl_usage(USAGE[usage], int(index or 0)), parse_dst(args[0])]
            continue
        words += [OPCODES[op] | coissue, parse_dst(args[0]) | result] + [parse_src(a) for a in args[1:]]
    words.append(sb.END)
    return words


def tokens_bytes(words):
    return struct.pack("<%dI" % len(words), *words)
