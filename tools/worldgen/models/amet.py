"""Model effects tables ("AMET"), written from the table layout: keys 1, 2,
3, 8, 10 and a dye key, in the id form (textures and binary materials named
by archive file id) and the path form (names relative to the art root), and
damaged tables, one fault each. amet.inc holds what a reader must find:
per key its flags and layers (stage operations and stage flags already
converted by the material records' tables), per key and binary material its
entry.

Every offset is self-relative: the 32-bit value at position p points to
p + value.

pack_files() gives the realm's copy: the id-form table as archive file
206255 with its two textures (DXT1 and DXT3, textures.py); write() also
puts those textures under OUTDIR/textures.

Run: /usr/bin/python3 -m worldgen.models.amet OUTDIR"""
import os
import struct
import sys

from . import textures
from .expanded import stage_op, stage_flags
from .. import write_file

# The archive file the user interface loads the effects table from.
EFFECTS_FILE_ID = 206255

DYE_KEY = 0x0000302A
KEYS = [1, 2, 3, 8, 10, DYE_KEY]
COLOURS = [0xFFFF0000, 0x8000FF00, 0xFF0000FF]
TEXTURE_IDS = [0x10101, 0x10202]
TEXTURE_PATHS = ['fx\\glow.dds', 'fx\\dye.dds']
BINARY_IDS = [0x20001, 0x20005]
BINARY_PATHS = ['chars\\cloth.amat', 'chars\\skin.amat']
CONST_NAMES = ['Tint', 'Glow']
CONST_VALUES = [(1.0, 0.5, 0.25, 1.0), (0.0, 0.0, 2.0, 0.5)]


def plain_effects():
    """Per key: flags and layers {op, kind, index, flags, word} (file codes)."""
    return {
        1: (1, []),                                          # 0 layers, flags still apply
        2: (1, [(1, 0, 0, 0x1, -1)]),
        3: (2, [(9, 1, 0, 0x9, -2), (8, 0, 2, 0x804, 0)]),
        8: (1, [(1, 2, 0, 0, -3)]),                          # a layer without texture
        10: (0, [(4, 0, 1, 0x21, 0)] * 17),                  # more layers than a material takes
        DYE_KEY: (3, [(2, 1, 1, 0x3, 1)]),
    }


def binary_effects():
    """Per key: per dictionary entry None or (material index into the
    form's list, texture kinds/indices, params {name, kind, value})."""
    full = (1, [(1, 0), (2, 1)], [(0, 3, 1), (1, 4, 2)])
    return {
        1: [None, None],
        2: [(0, [(2, 0)], []), None],
        3: [full, (0, [], [(1, 3, 0)])],
        8: [None, (1, [(1, 1)], [])],
        10: [full, full],
        DYE_KEY: [(0, [(1, 1), (2, 0)], [(0, 3, 0)]), None],
    }


class Writer:
    """Blobs appended after the header; offsets patched self-relative."""

    def __init__(self, header_size=76):
        self.data = bytearray(header_size)
        self.fixups = []  # (field position, target position)

    def here(self):
        return len(self.data)

    def words(self, values):
        at = self.here()
        for v in values:
            self.data += struct.pack('<i' if v < 0 else '<I', v)
        return at

    def raw(self, b):
        at = self.here()
        self.data += b
        while len(self.data) % 4:
            self.data += b'\0'
        return at

    def string(self, s):
        return self.raw(s.encode() + b'\0')

    def put(self, at, v):
        struct.pack_into('<I', self.data, at, v)

    def point(self, field, target):
        self.fixups.append((field, target))

    def finish(self):
        for field, target in self.fixups:
            struct.pack_into('<i', self.data, field, target - field)
        return bytes(self.data)


def table(id_form):
    w = Writer()
    w.put(0, 0x54454D41)
    w.put(4, 1)
    w.put(12, 1 if id_form else 0)
    w.put(16, len(KEYS))
    w.put(32, 2)
    w.put(52, 2)
    w.put(60, len(COLOURS))
    w.point(20, w.words(KEYS))

    plain = plain_effects()
    entries = []
    for k in KEYS:
        flags, layers = plain[k]
        e = w.words([flags, len(layers), 0, 0, 0, 0, 0])
        for col in range(5):
            w.point(e + 8 + col * 4, w.words([l[col] for l in layers]))
        entries.append(e)
    list_at = w.words([0] * len(KEYS))
    for i, e in enumerate(entries):
        w.point(list_at + i * 4, e)
    w.point(28, list_at)

    if id_form:
        w.point(36, w.words(BINARY_IDS))
    else:
        at = w.words([0, 0])
        for i, p in enumerate(BINARY_PATHS):
            w.point(at + i * 4, w.string(p))
        w.point(36, at)

    names_at = w.words([0] * len(CONST_NAMES))
    for i, n in enumerate(CONST_NAMES):
        w.point(names_at + i * 4, w.string(n))
    w.point(48, names_at)

    binary = binary_effects()
    lists = []
    for k in KEYS:
        at = w.words([0] * (8 * 2))
        for j, e in enumerate(binary[k]):
            ent = at + j * 32
            if e is None:
                if id_form:
                    w.put(ent, 0)
                else:
                    w.point(ent, w.string(''))
                for f in (8, 12, 20, 24, 28):
                    w.point(ent + f, ent)
                continue
            mat, texs, params = e
            if id_form:
                w.put(ent, BINARY_IDS[mat])
            else:
                w.point(ent, w.string(BINARY_PATHS[mat]))
            w.put(ent + 4, len(texs))
            w.point(ent + 8, w.words([t[0] for t in texs]))
            w.point(ent + 12, w.words([t[1] for t in texs]))
            w.put(ent + 16, len(params))
            w.point(ent + 20, w.words([p[0] for p in params]))
            w.point(ent + 24, w.words([p[1] for p in params]))
            w.point(ent + 28, w.words([p[2] for p in params]))
        lists.append(at)
    blist = w.words([0] * len(KEYS))
    for i, at in enumerate(lists):
        w.point(blist + i * 4, at)
    w.point(40, blist)

    if id_form:
        w.point(56, w.words(TEXTURE_IDS))
    else:
        at = w.words([0, 0])
        for i, p in enumerate(TEXTURE_PATHS):
            w.point(at + i * 4, w.string(p))
        w.point(56, at)
    w.point(64, w.words(COLOURS))
    w.point(72, w.raw(b''.join(struct.pack('<4f', *v) for v in CONST_VALUES)))
    data = bytearray(w.finish())
    struct.pack_into('<I', data, 8, 76)
    return bytes(data)


def _field(data, at):
    return at + struct.unpack_from('<i', data, at)[0]


def damaged(good):
    """One fault each, from the id form."""
    out = {}

    def patched(at, value, fmt='<i'):
        d = bytearray(good)
        struct.pack_into(fmt, d, at, value)
        return bytes(d)

    out['short'] = good[:12]
    out['magic'] = patched(0, 0x54454D42, '<I')
    out['version'] = patched(4, 2, '<I')
    out['first_offset'] = patched(8, len(good), '<I')
    out['header_cut'] = good[:60]
    out['key_list_past_end'] = patched(20, len(good))
    out['key_count_huge'] = patched(16, 0x40000000, '<I')
    keys = _field(good, 20)
    out['keys_out_of_order'] = patched(keys + 4, 1, '<I')
    out['dictionary_out_of_order'] = patched(_field(good, 36), 0x30000, '<I')
    plain_list = _field(good, 28)
    e3 = _field(good, plain_list + 2 * 4)  # key 3
    out['plain_negative_offset'] = patched(plain_list + 2 * 4, -(plain_list + 8) - 4)
    out['layer_count_huge'] = patched(e3 + 4, 0x10000000, '<I')
    kinds3 = _field(good, e3 + 12)
    out['layer_colour_index'] = patched(_field(good, e3 + 16) + 4, len(COLOURS), '<I')
    out['layer_texture_index'] = patched(_field(good, e3 + 16), len(TEXTURE_IDS), '<I')
    out['layer_kind'] = patched(kinds3, 3, '<I')
    out['layer_word'] = patched(_field(good, e3 + 24), -4)
    bl = _field(good, 40)
    b3 = _field(good, bl + 2 * 4)  # key 3, entry 0
    out['binary_texture_index'] = patched(_field(good, b3 + 12), len(TEXTURE_IDS), '<I')
    out['binary_name_index'] = patched(_field(good, b3 + 20), 99, '<I')
    out['binary_param_kind'] = patched(_field(good, b3 + 24), 5, '<I')
    out['binary_value_index'] = patched(_field(good, b3 + 28) + 4 * 0, 0x10000000, '<I')
    out['binary_list_past_end'] = patched(bl + 5 * 4, len(good))
    # The path form: an unterminated texture name at the end.
    path = bytearray(table(False))
    tex = _field(path, 56)
    struct.pack_into('<i', path, tex, len(path) - tex)
    path += b'fx'
    out['path_unterminated'] = bytes(path)
    return out


def inc(tables):
    plain = plain_effects()
    lines = ['// Written by tools/worldgen/models/amet.py: the effects tables and what a reader finds.']
    lines.append('static const uint32_t kAmetKeys[] = {%s};' % ', '.join('0x%x' % k for k in KEYS))
    lines.append('static const uint32_t kAmetColours[] = {%s};' % ', '.join('0x%x' % c for c in COLOURS))
    lines.append('static const uint32_t kAmetTextureIds[] = {%s};' % ', '.join('0x%x' % t for t in TEXTURE_IDS))
    lines.append('static const char* const kAmetTexturePaths[] = {%s};' % ', '.join(
        '"%s"' % p.replace('\\', '\\\\') for p in TEXTURE_PATHS))
    lines.append('static const uint32_t kAmetBinaryIds[] = {%s};' % ', '.join('0x%x' % t for t in BINARY_IDS))
    lines.append('static const char* const kAmetBinaryPaths[] = {%s};' % ', '.join(
        '"%s"' % p.replace('\\', '\\\\') for p in BINARY_PATHS))
    lines.append('struct AmetLayerCase { uint32_t key, flags, index, fileOp, op, kind, tex, fileFlags, stageFlags; int32_t word; };')
    rows = []
    for k in KEYS:
        flags, layers = plain[k]
        if not layers:
            rows.append('{0x%x, %d, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, 0}' % (k, flags))
        for i, (op, kind, index, sf, word) in enumerate(layers):
            rows.append('{0x%x, %d, %d, %d, %d, %d, %d, 0x%x, 0x%x, %d}' % (
                k, flags, i, op, stage_op(op), kind, index, sf, stage_flags(sf), word))
    lines.append('static const AmetLayerCase kAmetLayers[] = {%s};' % ',\n  '.join(rows))
    lines.append('struct AmetBinaryCase { uint32_t key, entry; int material; uint32_t texCount, paramCount; '
                 'uint32_t tex[2][2]; uint32_t param[2][3]; };')
    rows = []
    for k in KEYS:
        for j, e in enumerate(binary_effects()[k]):
            if e is None:
                rows.append('{0x%x, %d, -1, 0, 0, {}, {}}' % (k, j))
                continue
            mat, texs, params = e
            t = texs + [(0, 0)] * (2 - len(texs))
            p = params + [(0, 0, 0)] * (2 - len(params))
            rows.append('{0x%x, %d, %d, %d, %d, {{%d, %d}, {%d, %d}}, {{%d, %d, %d}, {%d, %d, %d}}}' % (
                k, j, mat, len(texs), len(params), t[0][0], t[0][1], t[1][0], t[1][1], *p[0], *p[1]))
    lines.append('static const AmetBinaryCase kAmetBinaries[] = {%s};' % ',\n  '.join(rows))
    lines.append('static const char* const kAmetConstNames[] = {%s};' % ', '.join('"%s"' % n for n in CONST_NAMES))
    lines.append('static const float kAmetConstValues[][4] = {%s};' % ', '.join(
        '{%r, %r, %r, %r}' % v for v in CONST_VALUES))
    lines.append('static const char* const kAmetDamaged[] = {%s};' % ', '.join(
        '"%s"' % n for n in sorted(tables)))
    return '\n'.join(lines) + '\n'


def effect_textures():
    """The id form's table textures: a DXT1 glow and a DXT3 dye with rings
    of alpha, by texture id."""
    return [(TEXTURE_IDS[0], textures.dds(textures.gradient(32, (255, 200, 64)), b'DXT1')),
            (TEXTURE_IDS[1], textures.dds(textures.gradient(32, (64, 160, 255), True), b'DXT3'))]


def pack_files():
    """What the realm serves: the id-form table as the effects file and the
    textures it names."""
    return [(EFFECTS_FILE_ID, table(True))] + effect_textures()


def write(out_dir, write_file):
    for (file_id, data), name in zip(effect_textures(), ('glow_dxt1.dds', 'dye_dxt3.dds')):
        write_file(os.path.join(out_dir, 'textures', name), data)
    good = table(True)
    write_file(os.path.join(out_dir, 'effects_id.amet'), good)
    write_file(os.path.join(out_dir, 'effects_path.amet'), table(False))
    bad = damaged(good)
    for name, data in bad.items():
        write_file(os.path.join(out_dir, 'damaged', name + '.amet'), data)
    write_file(os.path.join(out_dir, 'amet.inc'), inc(bad).encode())


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write(sys.argv[1], write_file)
