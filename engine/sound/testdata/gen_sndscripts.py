#!/usr/bin/env python3
"""Sound scripts and the reverb environment profile, for the sound tests,
the fuzz seeds and the data pack.

An assembler turns a readable listing into a chunk file of type 8: the
header "ffwt" and the type byte, then chunk 1 (the UTF-16 string table,
each string ended by a zero character) and chunk 2 (the byte code), each
chunk a 32-bit id, a 32-bit size and its bytes, little-endian. Opcode
lengths: 2 for push/store register (0, 1), 5 for push immediate (2), 3 for
the jumps (7, 8, 9), 1 for every other opcode.

Also writes the environment profile (a few presets) and, from it, the
expected blends of emitters: field = minimum + sum(w * (preset - minimum)),
w = 10^(mB / 2000), integer fields truncated, then clamped to the range.

Usage: gen_sndscripts.py OUTDIR
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_category_ids import category_id  # noqa: E402

OPS = {
    "pushr": 0, "store": 1, "push": 2, "pop": 3, "add": 4, "sub": 5, "lt": 6, "jz": 7, "jnz": 8,
    "jmp": 9, "end": 10, "wait": 11, "rand": 12, "play": 13, "pan": 14, "vol": 15, "pitch": 16,
    "mode3d": 17, "op18": 18, "duration": 19, "venv": 20, "panenv": 21, "pitchenv": 22,
    "volmb": 23, "category": 24, "musicmode": 25, "music": 26, "waitchildren": 27, "eq": 28,
    "preset": 29, "musicplays": 30, "musicstop": 31, "setmusicmode": 32, "priority": 33,
    "musicbits": 34, "musicbit": 35, "meter": 36, "handler": 37, "musicfade": 38, "randnot": 39,
    "ne": 40, "typescale": 41, "muffle": 42, "mindist": 43, "setvar": 44, "getvar": 45,
    "setglobal": 46, "getglobal": 47,
}


def length(op):
    return {0: 2, 1: 2, 2: 5, 7: 3, 8: 3, 9: 3}.get(op, 1)


def assemble(listing):
    """listing: lines 'label:' or 'op [arg]'; arguments are numbers or labels."""
    lines = [l.split(";")[0].strip() for l in listing.strip().splitlines()]
    lines = [l for l in lines if l]
    labels, pc = {}, 0
    for l in lines:
        if l.endswith(":"):
            labels[l[:-1]] = pc
        else:
            pc += length(OPS[l.split()[0]])
    out = bytearray()
    for l in lines:
        if l.endswith(":"):
            continue
        parts = l.split()
        op = OPS[parts[0]]
        out.append(op)
        if op in (0, 1):
            out.append(int(parts[1], 0))
        elif op == 2:
            v = parts[1]
            v = category_id(v[4:]) if v.startswith("cat:") else int(v, 0)
            out += struct.pack("<I", v & 0xFFFFFFFF)
        elif op in (7, 8, 9):
            a = parts[1]
            out += struct.pack("<H", labels[a] if a in labels else int(a, 0))
    return bytes(out)


def chunk_file(strings, code):
    text = b"".join(s.encode("utf-16-le") + b"\0\0" for s in strings)
    body = struct.pack("<II", 1, len(text)) + text + struct.pack("<II", 2, len(code)) + code
    return b"ffwt" + bytes([8]) + body


# name: (strings, listing)
SCRIPTS = {
    "end": ([], "end"),
    # A wait of 0 is an error: the run returns 1 and the script ends.
    "wait0": (["short_hdr.mp3"], "push 0\nplay\npush 0\nwait\npush 0\nplay\nend"),
    # a = b = prev = 5: pops a, b, prev (a on top).
    "randnot5": ([], "push 5\npush 5\npush 5\nrandnot\nstore 0\nend"),
    # Full-range random values: no fault, any value.
    "randfull": ([], "push 0x80000000\npush 0x7FFFFFFF\nrand\nstore 1\npush 0x80000000\npush 0x7FFFFFFF\n"
                     "push 0x7FFFFFFF\nrandnot\nstore 2\nend"),
    # Wrapping arithmetic and the shift by a negative count.
    "wrap": ([], "push 0x7FFFFFFF\npush 1\nadd\nstore 0\npush 0x80000000\npush 1\nsub\nstore 1\n"
                 "push -1\nmusicbit\nstore 2\nend"),
    "loop0": (["short_hdr.mp3"], "push 0\nduration\npush 0\nplay\nend"),
    "jumpout": ([], "jmp 0xFFFF\npush 1\nstore 0\nend"),
    "pan3d": (["short_hdr.mp3"], "push 50\npan\npush 1\nmode3d\npush 0\nplay\nend"),
    # Six instructions a pass: 499 instructions count 83 passes.
    "spin": ([], "top:\npushr 0\npush 1\nadd\nstore 0\npop\njmp top"),
    "underflow": ([], "pop\npush 1\nstore 0\nend"),
    # The category's 3-D mode on the first play only.
    "cat3d": (["short_hdr.mp3"], "push cat:amb3d\ncategory\npush 0\nplay\npush 0\nplay\nend"),
    # A script that plays itself: nesting stops at eight levels.
    "self": (["self.sndscr"], "push 0\nplay\npush 100000\nwait\nend"),
    # Plays without bound: at most 64 children.
    "many": (["short_hdr.mp3"], "top:\npush 0\nplay\njmp top"),
    # Variables without bound: 256 per context.
    "vars": ([], "top:\npushr 0\npushr 0\nsetvar\npushr 0\npush 1\nadd\nstore 0\npop\npush 1\nwait\njmp top"),
    # Envelope keys without bound: 64 per envelope.
    "keys": ([], "top:\npushr 0\npush -100\nvenv\npushr 0\npush 1\nadd\nstore 0\npop\npush 1\nwait\njmp top"),
    "longname": (["x" * 300], "push 0\nplay\nend"),
    "preset": ([], "push 1\npreset\npush 100000\nwait\nend"),
    # Data pack: ambience, battle music with modes, UI music.
    "ambience": (["short_hdr.mp3", "stereo_hdr.mp3"],
                 "top:\npush 1\npush 0\nrand\nplay\npush 3000\npush 1500\nrand\nwait\njmp top"),
    "battle": (["short_hdr.mp3", "stereo_hdr.mp3"],
               "musicmode\npush 2\neq\njz calm\npush 0\npush 0\npush 0\npush 1\nmusic\nend\n"
               "calm:\npush 0\npush 0\npush 0\npush 0\nmusic\nend"),
    "uimusic": (["short_hdr.mp3"], "push 0\npush 0\npush 0\npush 0\nmusic\nwaitchildren\nend"),
}

# Environment presets (sections in order) and the blends the tests check.
PRESETS = [
    ("cave", {"RoomEffect": -800, "DecayTime": 3.5, "ReflectionsPan": (0.5, -0.25, 0.0), "Reverb": 900}),
    ("hall", {"RoomEffect": -400, "RoomEffectHF": -600, "DecayTime": 7.0, "EchoDepth": 0.5,
              "AirAbsorptionHF": -20.0}),
    ("open", {"Reverb": 200}),
    # Beyond the ranges: the blends clamp.
    ("loud", {"RoomEffect": 500, "Reflections": 3000, "DecayTime": 30.0, "EchoTime": 0.01,
              "ReverbPan": (2.0, -2.0, 0.5)}),
]
FIELDS = [  # key, index, is int, min, max, default
    ("RoomEffect", 0, True, -10000, 0, -1000), ("RoomEffectHF", 0, True, -10000, 0, -100),
    ("RoomEffectLF", 0, True, -10000, 0, 0), ("RoomRolloffFactor", 0, False, 0.0, 10.0, 0.0),
    ("DecayTime", 0, False, 0.1, 20.1, 1.49), ("DecayHFRatio", 0, False, 0.1, 2.0, 0.83),
    ("DecayLFRatio", 0, False, 0.1, 2.0, 1.0), ("Reflections", 0, True, -10000, 1000, -2602),
    ("ReflectionsDelay", 0, False, 0.0, 0.3, 0.007), ("ReflectionsPan", 0, False, -1.0, 1.0, 0.0),
    ("ReflectionsPan", 1, False, -1.0, 1.0, 0.0), ("ReflectionsPan", 2, False, -1.0, 1.0, 0.0),
    ("EchoTime", 0, False, 0.075, 0.25, 0.25), ("EchoDepth", 0, False, 0.0, 1.0, 0.0),
    ("ModulationTime", 0, False, 0.04, 4.0, 0.25), ("ModulationDepth", 0, False, 0.0, 1.0, 0.0),
    ("Reverb", 0, True, -10000, 2000, 200), ("ReverbDelay", 0, False, 0.0, 1.0, 0.011),
    ("ReverbPan", 0, False, -1.0, 1.0, 1.0), ("ReverbPan", 1, False, -1.0, 1.0, 0.0),
    ("ReverbPan", 2, False, -1.0, 1.0, 0.0), ("EnvironmentDiffusion", 0, False, 0.0, 1.0, 0.0),
    ("AirAbsorptionHF", 0, False, -100.0, 0.0, -5.0),
]
# Emitters (preset, volume mB); the fifth of a list is beyond the four blended.
BLENDS = [
    [(0, 0)],
    [(1, -602)],
    [(0, 0), (1, 0)],
    [(0, -193), (1, -602), (2, -1000)],
    [(0, 0), (0, 0), (0, 0), (0, 0), (1, 0)],
    [(3, 0)],
    [(3, -602), (1, -193)],
]


def preset_values(p):
    vals = []
    for key, idx, _isint, _lo, _hi, default in FIELDS:
        v = p.get(key, None)
        if isinstance(v, tuple):
            v = v[idx]
        vals.append(default if v is None else v)
    return vals


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def blend(emitters):
    sums = [0.0] * len(FIELDS)
    for preset, mb in emitters[:4]:
        w = f32(10.0 ** (mb / 2000.0))
        vals = preset_values(PRESETS[preset][1])
        for i, (_k, _x, isint, lo, _hi, _d) in enumerate(FIELDS):
            sums[i] += w * ((vals[i] if isint else f32(vals[i])) - (lo if isint else f32(lo)))
    out = []
    for i, (_k, _x, isint, lo, hi, _d) in enumerate(FIELDS):
        if isint:
            out.append(max(lo, min(hi, math.trunc(lo + sums[i]))))
        else:
            out.append(max(f32(lo), min(f32(hi), f32(f32(lo) + sums[i]))))
    return out


def write_profile(path):
    lines = []
    for name, p in PRESETS:
        lines.append("[%s]" % name)
        for key, value in p.items():
            if isinstance(value, tuple):
                lines.append("%s = %s" % (key, ", ".join(repr(v) for v in value)))
            else:
                lines.append("%s = %r" % (key, value))
    with open(path, "w") as f:
        f.write("\r\n".join(lines) + "\r\n")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, (strings, listing) in SCRIPTS.items():
        with open(os.path.join(out, name + ".sndscr"), "wb") as f:
            f.write(chunk_file(strings, assemble(listing)))
    write_profile(os.path.join(out, "environment.ini"))
    with open(os.path.join(out, "sndscripts.inc"), "w") as f:
        f.write("// Generated by gen_sndscripts.py: emitters and their expected blends.\n")
        f.write("static const uint32_t kAmb3dCategory = 0x%08X;\n" % category_id("amb3d"))
        for n, emitters in enumerate(BLENDS):
            f.write("static const SndEnvEmitter kBlendIn%d[] = {%s};\n" %
                    (n, ", ".join("{%d, %d}" % e for e in emitters)))
        f.write("struct BlendCase { const SndEnvEmitter* in; uint32_t count; double out[23]; };\n")
        f.write("static const BlendCase kBlends[] = {\n")
        for n, emitters in enumerate(BLENDS):
            vals = ", ".join(repr(float(v)) for v in blend(emitters))
            f.write("  {kBlendIn%d, %d, {%s}},\n" % (n, len(emitters), vals))
        f.write("};\n")
    with open(os.path.join(out, "sndscripts.txt"), "w") as f:
        f.write("\n".join(sorted(SCRIPTS)) + "\n")


if __name__ == "__main__":
    main()
