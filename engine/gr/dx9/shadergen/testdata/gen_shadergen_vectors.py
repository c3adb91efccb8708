#!/usr/bin/python3
"""Expected vertex shader 1.1 token streams for dxshadergen_test.cpp.

Debian has no shader-model-1 assembler, so this is a small one of its own,
written from the token format: each case is a program in the usual
assembly notation, worked out by hand from the generator's rules for its
key, format and descriptors, with the constant map it must report.

    python3 gen_shadergen_vectors.py > shadergen_vectors.inc
"""
import re
import struct

OPCODES = {'mov': 1, 'add': 2, 'mad': 4, 'mul': 5, 'rcp': 6, 'rsq': 7, 'dp3': 8, 'dp4': 9,
           'min': 10, 'max': 11, 'slt': 12, 'm4x4': 20, 'm4x3': 21, 'm3x3': 23}
USAGES = {'position': 0, 'blendindices': 2, 'normal': 3, 'texcoord': 5, 'tangent': 6,
          'binormal': 7, 'color': 10}
COMP = {'x': 0, 'y': 1, 'z': 2, 'w': 3}


def regword(name):
    """(type, number, relative) of a register name."""
    m = re.fullmatch(r'c\[a0\.x\+(\d+)\]', name)
    if m:
        return 2, int(m.group(1)), True
    fixed = {'a0': (3, 0), 'oPos': (4, 0), 'oFog': (4, 1)}
    if name in fixed:
        return fixed[name] + (False,)
    m = re.fullmatch(r'(r|v|c|oD|oT)(\d+)', name)
    kind = {'r': 0, 'v': 1, 'c': 2, 'oD': 5, 'oT': 6}[m.group(1)]
    return kind, int(m.group(2)), False


def dest(text):
    name, _, mask = text.partition('.')
    t, n, _ = regword(name)
    bits = sum(1 << COMP[ch] for ch in mask) if mask else 0xF
    return 0x80000000 | t << 28 | bits << 16 | n


def source(text):
    neg = text.startswith('-')
    text = text.lstrip('-')
    m = re.fullmatch(r'(.*?)(?:\.([xyzw]{1,4}))?', text)
    name, swz = m.group(1), m.group(2) or 'xyzw'
    swz = swz + swz[-1] * (4 - len(swz))  # .x replicates
    sw = sum(COMP[ch] << (2 * i) for i, ch in enumerate(swz))
    t, n, rel = regword(name)
    return 0x80000000 | t << 28 | neg << 24 | sw << 16 | rel << 13 | n


def assemble(text):
    out = [0xFFFE0101]
    for line in text.strip().splitlines():
        line = line.strip()
        op, _, rest = line.partition(' ')
        args = [a.strip() for a in rest.split(',')] if rest else []
        if op.startswith('dcl_'):
            m = re.fullmatch(r'dcl_([a-z]+)(\d*)', op)
            out += [31, 0x80000000 | USAGES[m.group(1)] | int(m.group(2) or 0) << 16, dest(args[0])]
        elif op == 'def':
            out += [81, dest(args[0])] + [struct.unpack('<I', struct.pack('<f', float(a)))[0] for a in args[1:]]
        else:
            out += [OPCODES[op], dest(args[0])] + [source(a) for a in args[1:]]
    return out + [0x0000FFFF]


def cmap(*pairs):
    return [w for id_, reg, count in pairs for w in (id_, reg | count << 16)]


CASES = [
    # A lightless key without fog or descriptors on position and normal.
    ('PlainPositionNormal', 2 << 6, 0x12, 0, [], '''
dcl_position v0
dcl_normal v2
m4x4 oPos, v0, c0
''', cmap((5, 0, 4))),

    # One directional light into oD0, fog from the view depth.
    ('OneDirectionalLightFog0', 0x100 | 1, 0x12, 0, [], '''
def c14, 0, 1, 0, 0
dcl_position v0
dcl_normal v2
m4x4 oPos, v0, c0
mov r0, c4
m3x3 r1.xyz, v2, c5
dp3 r1.w, r1, r1
rsq r1.w, r1.w
mul r1.xyz, r1, r1.w
dp3 r2.x, r1, -c8
max r2.x, r2.x, c14.x
mad r0, r2.x, c9, r0
mov oD0.xyz, r0
mov oD0.w, c14.y
dp4 r0.z, v0, c12
mad oFog, -r0.z, c13.z, c13.w
''', cmap((5, 0, 4), (6, 4, 1), (3, 5, 3), (15, 8, 1), (7, 9, 1), (4, 10, 3), (52, 13, 1))),

    # Skinned: bones through a0.x, one point light, height fog.
    ('SkinnedPointLightFog1', 0x100 | 1 << 3 | 1 << 6, 0x8016, 20, [], '''
def c12, 768, 1, 0, 0
dcl_position v0
dcl_blendindices v1
dcl_normal v2
mul r0.x, v1.z, c12.x
mov a0.x, r0.x
m4x3 r0.xyz, v0, c[a0.x+53]
mov r0.w, c12.y
m4x4 oPos, r0, c0
mov r1, c4
m3x3 r2.xyz, v2, c[a0.x+53]
dp3 r2.w, r2, r2
rsq r2.w, r2.w
mul r2.xyz, r2, r2.w
add r5, c5, -r0
dp3 r5.w, r5, r5
rsq r5.w, r5.w
mul r5.xyz, r5, r5.w
dp3 r4, r2, r5
max r4, r4, c12.z
mul r4, r4, r5.w
rcp r5.w, r5.w
mul r4, r4, c5.w
slt r3.x, r5.w, c6.w
mul r4, r4, r3.x
mad r1, r4, c6, r1
mov oD0.xyz, r1
mov oD0.w, c12.y
dp4 r1.z, r0, c11
mad r3.x, -r1.z, c7.z, c7.w
mad r3.y, -r0.z, c8.z, c8.w
mov r3.w, c12.y
mad r3.z, -r1.z, c8.y, r3.w
min r3.x, r3.x, r3.y
max oFog, r3.x, r3.z
''', cmap((53, 53, 60), (2, 0, 4), (6, 4, 1), (31, 5, 1), (23, 6, 1), (52, 7, 1), (51, 8, 1), (1, 9, 3))),

    # An unused slot, the world normal to a colour output, vertex set 0.
    ('UnusedNormalToColourSet0', 2 << 6, 0x112, 0, [0xFFFFFFFF, 0x2003B, 0], '''
def c7, 0, 0.5, 0, 0
dcl_position v0
dcl_normal v2
dcl_texcoord0 v7
m4x4 oPos, v0, c0
mov oT0.xy, c7.x
m3x3 r0.xyz, v2, c4
dp3 r0.w, r0, r0
rsq r0.w, r0.w
mul r0.xyz, r0, r0.w
mad oD0, r0, c7.y, c7.y
mov oT1.xy, v7
''', cmap((5, 0, 4), (3, 4, 3))),

    # Packed tangent frame, half-Lambert light, the reflected world eye
    # vector, the mapped view half-angle and a transformed vertex set.
    ('TangentFrameReflectMapTransform', 0x100 | 0x800 | 1 | 2 << 6, 0x40102, 0, [0x2238, 0x429, 0x8000], '''
def c17, 2, -1, 0, 0.5
def c18, 1, 0, 0, 0
dcl_position v0
dcl_normal v2
dcl_tangent v3
dcl_binormal v4
dcl_texcoord0 v7
mad r0.xyz, v3, c17.x, c17.y
mad r1.xyz, v4, c17.x, c17.y
mad r2.xyz, v2, c17.x, c17.y
m4x4 oPos, v0, c0
mov r3, c4
m3x3 r4.xyz, r2, c5
dp3 r4.w, r4, r4
rsq r4.w, r4.w
mul r4.xyz, r4, r4.w
dp3 r5.x, r4, -c8
mad r5.x, r5.x, c17.w, c17.w
mul r5.x, r5.x, r5.x
max r5.x, r5.x, c17.z
mad r3, r5.x, c9, r3
mov oD0.xyz, r3
mov oD0.w, c18.x
m4x3 r3.xyz, v0, c5
mov r3.w, c18.x
add r5.xyz, c10, -r3
dp3 r5.w, r5, r5
rsq r5.w, r5.w
mul r5.xyz, r5, r5.w
dp3 r6, -r5, r4
add r6, r6, r6
mad r6.xyz, -r6, r4, -r5
mov oT0.xyz, r6
add r6.xyz, r5, -c8
dp3 r6.w, r6, r6
rsq r6.w, r6.w
mul r6.xyz, r6, r6.w
m3x3 r7.xyz, r6, c11
dp3 r7.w, r7, r7
rsq r7.w, r7.w
mul r7.xyz, r7, r7.w
mad r8.x, r7.x, c17.w, c17.w
mad r8.y, -r7.y, c17.w, c17.w
mov oT1.xy, r8
mov r8.xy, v7
mov r8.zw, c18.x
dp4 r9.x, r8, c14
dp4 r9.y, r8, c15
mov oT2.xy, r9
''', cmap((5, 0, 4), (6, 4, 1), (3, 5, 3), (15, 8, 1), (7, 9, 1), (47, 10, 1), (1, 11, 3), (41, 14, 3))),

    # Vertex colours replace lighting: no light constant is requested.
    ('VertexColourReplacesLighting', 0x101 | 2 << 6, 0x52, 0, [], '''
dcl_position v0
dcl_normal v2
dcl_color v5
m4x4 oPos, v0, c0
mov oD0, v5
''', cmap((5, 0, 4))),

    # Neither normal nor colour: both outputs white.
    ('NoNormalNoColourIsWhite', 0x303 | 2 << 6, 0x2, 0, [], '''
def c4, 1, 0, 0, 0
dcl_position v0
m4x4 oPos, v0, c0
mov oD0, c4.x
mov oD1, c4.x
''', cmap((5, 0, 4))),

    # The clip position kept for the projected depth, and the tangent-,
    # object- and view-space vectors.
    ('ProjectedAndTangentSpace', 2 << 6, 0x30112, 0, [13, 0x18, 0x19, 0x1A, 0x0A, 0x28, 0x1B], '''
def c12, 1, 0, 0, 0
dcl_position v0
dcl_normal v2
dcl_tangent v3
dcl_binormal v4
dcl_texcoord0 v7
m4x4 r0, v0, c0
mov oPos, r0
rcp r1.y, r0.w
mul r1.x, r0.z, r1.y
mov oT0.xy, r1
m4x3 r1.xyz, v0, c4
mov r1.w, c12.x
add r2.xyz, c7, -r1
dp3 r2.w, r2, r2
rsq r2.w, r2.w
mul r2.xyz, r2, r2.w
mul r4, r2.x, c4
mad r4, r2.y, c5, r4
mad r4, r2.z, c6, r4
dp3 r3.x, v3, -r4
dp3 r3.y, v4, -r4
dp3 r3.z, v2, -r4
dp3 r3.w, r3, r3
rsq r3.w, r3.w
mul r3.xyz, r3, r3.w
mov oT1.xyz, r3
add r4.xyz, r2, -c8
dp3 r4.w, r4, r4
rsq r4.w, r4.w
mul r4.xyz, r4, r4.w
mul r6, r4.x, c4
mad r6, r4.y, c5, r6
mad r6, r4.z, c6, r6
dp3 r5.x, v3, r6
dp3 r5.y, v4, r6
dp3 r5.z, v2, r6
dp3 r5.w, r5, r5
rsq r5.w, r5.w
mul r5.xyz, r5, r5.w
mov oT2.xyz, r5
mov r6, c8
mul r7, -r6.x, c4
mad r7, -r6.y, c5, r7
mad r7, -r6.z, c6, r7
dp3 r6.x, v3, r7
dp3 r6.y, v4, r7
dp3 r6.z, v2, r7
dp3 r6.w, r6, r6
rsq r6.w, r6.w
mul r6.xyz, r6, r6.w
mov oT3.xyz, r6
mov r7, c8
mul r8, -r7.x, c4
mad r8, -r7.y, c5, r8
mad r8, -r7.z, c6, r8
mov oT4.xyz, r8
m4x3 r7.xyz, v0, c9
mov r7.w, c12.x
dp3 r9.w, r7, r7
rsq r9.w, r9.w
mul r9.xyz, -r7, r9.w
mov oT5.xy, r9
mov r10.xy, c12.y
mov r10.zw, c12.x
mov oT6.xy, r10
''', cmap((5, 0, 4), (3, 4, 3), (47, 7, 1), (15, 8, 1), (4, 9, 3))),
]


def words(values):
    return ', '.join('0x%08X' % v for v in values)


def main():
    print('// Written by gen_shadergen_vectors.py: do not edit.')
    for name, key, fvf, palette, descs, program, cm in CASES:
        # def lines go right after the version token, as the generator places them
        tokens = assemble(program)
        print('{"%s", 0x%X, 0x%X, %d, {%s},\n {%s},\n {%s}},' % (name, key, fvf, palette, words(descs),
                                                                words(tokens), words(cm)))


if __name__ == '__main__':
    main()
