"""The composite catalogue (archive file 13290) of the generated characters,
damaged variants of it, and what the client should read from each, computed
here from the catalogue's layout (not from the client's code).

Writes into OUT_DIR: catalogue.bin (the good catalogue), one file per
damaged or edge-case variant (case_*.bin), composite_expect.inc (the
expected lists after the home-race fallback, the records, and each
variant's outcome) and parts.pak (the files the catalogue names, as the
world pack carries them: models/compositeparts.py). Usage: python3 -m worldgen.models.composite OUT_DIR
"""
import os
import struct
import sys

import numpy as np

from . import compositepaint

DATA_FILE_ID = 13290
RACES = 3
PROFESSIONS = 11
TYPES = 20
SLOTS = 11
# Each profession's chapter; its home race is chapter - 1 (0 for chapter 0).
CHAPTER = [0, 0, 0, 0, 0, 0, 0, 2, 2, 3, 3]

TINT_SKIN = 1 << 11
OVERLAY = 1 << 14
DEV = 1 << 17

# Ids named by the player composite's rules.
COSTUME_BODY = 2801
FACE_HATS = [2784, 2795, 2804, 3548, 3668]
RECORDS = 3700

GEOM = 210000   # geometry file ids (clear of the UI pack's, which the realm serves beside them)
TEX = 300000    # texture file ids (even; the half-resolution companion is id + 1)
# The skeletons' geometry numbers (files 210200..210205); parts skip them.
SKELETON_NUMBERS = (100, 101, 102)


class Catalogue:
    def __init__(self, races):
        self.races = races
        self.lists = {}          # (race, profession, type) -> ids
        self.records = [(0, {})] * RECORDS   # id -> (flags, {slot: file id})

    def flags(self, type_, profession=0, extra=0, files=()):
        mask = 0
        for s in files:
            mask |= 1 << s
        return (type_ << 22) | (profession << 18) | extra | mask

    def record(self, cid, type_, files, profession=0, extra=0):
        self.records[cid] = (self.flags(type_, profession, extra, files), dict(files))

    def add(self, race, profession, type_, ids):
        self.lists.setdefault((race, profession, type_), []).extend(ids)

    def write(self):
        out = bytearray([self.races])
        for r in range(self.races):
            for p in range(PROFESSIONS):
                for t in range(TYPES):
                    ids = self.lists.get((r, p, t), [])
                    out += struct.pack('<H', len(ids))
                    out += b''.join(struct.pack('<H', i) for i in ids)
        for flags, files in self.records:
            out += struct.pack('<I', flags)
            for s in range(SLOTS):
                if flags >> s & 1:
                    out += struct.pack('<I', files[s])
        return bytes(out)

    def lookup(self, type_, race, profession):
        """The list a lookup answers: the race's own, else the home race's."""
        if race >= self.races:
            return []
        ids = self.lists.get((race, profession, type_), [])
        if not ids:
            home = CHAPTER[profession] - 1 if CHAPTER[profession] else 0
            if home >= self.races:
                home = 0
            ids = self.lists.get((home, profession, type_), [])
        return ids


def geom_files(n):
    """Geometry for both sexes."""
    return {0: GEOM + 2 * n, 5: GEOM + 2 * n + 1}


def tex_files(n, masks=True, skin=True, sexes=(0, 1)):
    files = {}
    for sex in sexes:
        base = 5 * sex
        t = TEX + 20 * n + 10 * sex
        files[base + 1] = t
        if masks:
            files[base + 2] = t + 2
        if skin:
            files[base + 3] = t + 4
            if masks:
                files[base + 4] = t + 6
    return files


def build():
    c = Catalogue(RACES)
    n = 0
    looks = {}   # look -> part number

    def part(cid, type_, profession=0, extra=0, masks=True, skin=True, geometry=True, sexes=(0, 1), look=None):
        """A record of part number n (its files); records of the same look
        share one number, so their files are the same."""
        nonlocal n
        if look is not None and look in looks:
            m = looks[look]
        else:
            n += 1
            if n in SKELETON_NUMBERS:
                n = max(SKELETON_NUMBERS) + 1   # those geometry ids are the skeletons'
            m = n
            if look is not None:
                looks[look] = m
        files = dict(geom_files(m)) if geometry else {}
        if not 0 in sexes and geometry:
            del files[0]
        files.update(tex_files(m, masks, skin, sexes))
        c.record(cid, type_, files, profession, extra)
        return cid

    # Skeletons: races 0 and 1 (race 2 has none of its own), the alternative
    # skeleton of race 0.
    c.record(1, 1, geom_files(SKELETON_NUMBERS[0]))
    c.record(2, 1, geom_files(SKELETON_NUMBERS[1]))
    c.record(3, 2, geom_files(SKELETON_NUMBERS[2]))
    for p in range(PROFESSIONS):
        c.add(0, p, 1, [1])
        c.add(1, p, 1, [2])
        c.add(0, p, 2, [3])
    # Base parts per race: faces (types 10, 11), hair (12, 13), body (3-6),
    # emblems (9). Faces and hair of race 2 only for professions 9 and 10.
    # The k-th part of a type looks the same for every race and profession
    # (one set of files), which keeps the world pack small.
    cid = 10
    for r in range(RACES):
        for p in range(PROFESSIONS):
            if r == 2 and p < 9:
                continue
            for t, count in ((10, 3), (11, 4), (12, 2), (13, 3), (3, 1), (4, 1), (5, 1), (6, 1), (9, 1)):
                ids = []
                for k in range(count):
                    part(cid, t, skin=t in (10, 11, 3, 4, 5, 6), masks=False, look=(t, k))
                    ids.append(cid)
                    cid += 1
                c.add(r, p, t, ids)
    assert cid < 1000
    # Items of profession 1: with masks, without masks, without masks but
    # tinted skin, one per item type; a DEV item; an overlay head item; items
    # of profession 2; an item with a complete model (slot 10).
    items = {}
    cid = 1000
    for t in range(14, 20):
        items[t] = part(cid, t, 1, look=t)
        items[(t, 'plain')] = part(cid + 1, t, 1, masks=False)
        items[(t, 'tint')] = part(cid + 2, t, 1, TINT_SKIN, masks=False)
        cid += 3
    # These look like the first items of their types (their files).
    part(1030, 14, 1, DEV, look=14)
    part(1031, 17, 1, OVERLAY, look=17)
    part(1032, 14, 2, look=14)
    c.record(1033, 19, {10: GEOM + 9000})
    part(1034, 14, 1, geometry=False, look=14)
    part(COSTUME_BODY, 14, 1, look=14)
    for h in FACE_HATS:
        part(h, 17, 1, look=17)
    # A record whose type word (25) is past the table reads as no type; one
    # of type 0.
    c.record(1040, 25, {0: GEOM + 9100})
    c.record(1041, 0, {})
    # Slots 0 and 1 with files 1000 and 2000: the all-composites manifest
    # names the texture's half-resolution file 2001.
    c.record(1042, 14, {0: 1000, 1: 2000}, 1)
    return c


TEXTURE_SLOTS = {1, 2, 3, 4, 6, 7, 8, 9}
MANIFEST_IDS = [1000, 1030, 10, 1033, 1042, 9999, 0, 2801]


def manifest(c, ids):
    out = []
    for cid in ids:
        if cid == 0 or cid >= len(c.records):
            continue
        flags, files = c.records[cid]
        if flags & DEV:
            continue
        out += [files[s] for s in range(SLOTS) if files.get(s)]
    return out


def manifest_all(c):
    out = []
    for cid in range(1, len(c.records)):
        flags, files = c.records[cid]
        if flags & DEV:
            continue
        out += [files[s] + (1 if s in TEXTURE_SLOTS else 0) for s in range(SLOTS) if files.get(s)]
    return out


def tga(rgba):
    """An uncompressed 32-bit TGA, top row first (BGRA texels)."""
    h, w = rgba.shape[:2]
    head = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, w, h, 32, 0x28)
    return head + rgba[..., [2, 1, 0, 3]].astype(np.uint8).tobytes()


def pattern(w, h, seed):
    """A texture of its own per seed: gradients with a checker in alpha."""
    y, x = np.mgrid[0:h, 0:w]
    r = (x * 255 // max(1, w - 1) + seed * 37) % 256
    g = (y * 255 // max(1, h - 1) + seed * 71) % 256
    b = ((x ^ y) * 16 + seed * 13) % 256
    a = np.where(((x // 2) + (y // 2)) % 2, 255, 96)
    return np.stack([r, g, b, a], -1).astype(np.uint8)


def argb(rgba):
    v = rgba.astype(np.uint64)
    return ((v[..., 3] << 24) | (v[..., 0] << 16) | (v[..., 1] << 8) | v[..., 2]).ravel()


def write_textures(out_dir, inc):
    """The cache's files: a 16 x 16 texture with its 8 x 8 companion, a
    companion that is no image, and one too large to enlarge."""
    full, half = pattern(16, 16, 1), pattern(8, 8, 2)
    files = {'tex_full.tga': tga(full), 'tex_half.tga': tga(half), 'tex_bad.tga': b'not an image at all',
             'tex_wide.tga': tga(pattern(4096, 4, 3))}
    for fn, blob in files.items():
        with open(os.path.join(out_dir, fn), 'wb') as f:
            f.write(blob)
    inc.append(ids_inc('kFullTexels', argb(full)))
    inc.append(ids_inc('kHalfTexels', argb(half)))


def ids_inc(name, values):
    body = ', '.join(str(v) for v in values) or '0'
    return f'static const uint32_t {name}[] = {{{body}}};\n'


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    c = build()
    data = c.write()
    with open(os.path.join(out_dir, 'catalogue.bin'), 'wb') as f:
        f.write(data)

    inc = ['// Written by tools/worldgen/models/composite.py.\n']
    # Expected lists for races 0..3 (3 is past the catalogue).
    flat, rows = [], []
    for r in range(RACES + 1):
        for p in range(PROFESSIONS):
            for t in range(TYPES):
                ids = c.lookup(t, r, p)
                rows.append(f'{{{r}, {p}, {t}, {len(ids)}, {len(flat)}}}')
                flat.extend(ids)
    inc.append(ids_inc('kExpectIds', flat))
    inc.append('static const ExpectList kExpectLists[] = {\n  ' + ',\n  '.join(rows) + '};\n')
    recs = []
    for i, (flags, files) in enumerate(c.records):
        if flags:
            fs = ', '.join(str(files.get(s, 0)) for s in range(SLOTS))
            recs.append(f'{{{i}, 0x{flags:08x}u, {{{fs}}}}}')
    inc.append(f'static const uint32_t kExpectRecordCount = {len(c.records)};\n')
    inc.append('static const ExpectRecord kExpectRecords[] = {\n  ' + ',\n  '.join(recs) + '};\n')

    # Variants: name, bytes, parses, races, records.
    cases = []
    cases.append(('empty', b'', False, 0, 0))
    cases.append(('zero_races', b'\x00', True, 0, 0))
    cases.append(('zero_races_records', b'\x00' + struct.pack('<IIII', 0, 1, 77, TINT_SKIN), True, 0, 3))
    for k in (1, 2, 3):
        cases.append((f'trailing{k}', data + b'\xAB' * k, True, RACES, len(c.records)))
    cases.append(('cut_in_list', data[:1 + 2 + 1], False, 0, 0))
    cases.append(('cut_in_ids', data[:1 + 200], False, 0, 0))
    cases.append(('cut_in_file_id', data + struct.pack('<I', 1) + b'\x01\x02', False, 0, 0))
    # A list naming a record past the last one, and one naming 0.
    one = bytearray(b'\x01' + b'\x00\x00' * (PROFESSIONS * TYPES))
    one[1:3] = struct.pack('<H', 1)
    past = bytes(one[:3]) + struct.pack('<H', 2) + bytes(one[3:]) + struct.pack('<II', 0, 0)
    zero = bytes(one[:3]) + struct.pack('<H', 0) + bytes(one[3:]) + struct.pack('<II', 0, 0)
    cases.append(('list_past_records', past, False, 0, 0))
    cases.append(('list_names_zero', zero, False, 0, 0))
    # A mask of bits 0 and 3: two file ids, in slots 0 and 3.
    rec = struct.pack('<I', (15 << 22) | 0x9) + struct.pack('<II', 4242, 4343)
    cases.append(('mask_0_3', b'\x00' + struct.pack('<I', 0) + rec, True, 0, 2))
    # More than 65,536 ids before a later list: its start needs 32 bits.
    big = Catalogue(1)
    big.records = [(0, {}), (0, {}), (0, {})]
    big.lists[(0, 0, 0)] = [2] * 33000
    big.lists[(0, 0, 1)] = [2] * 33000
    big.lists[(0, 0, 2)] = [1]
    big.lists[(0, 3, 7)] = [1, 2]
    cases.append(('wide_starts', big.write(), True, 1, 3))

    rows = []
    for name, blob, ok, races, records in cases:
        fn = f'case_{name}.bin'
        with open(os.path.join(out_dir, fn), 'wb') as f:
            f.write(blob)
        rows.append(f'{{"{fn}", {int(ok)}, {races}, {records}}}')
    inc.append('static const ExpectCase kExpectCases[] = {\n  ' + ',\n  '.join(rows) + '};\n')
    inc.append(ids_inc('kManifestIds', MANIFEST_IDS))
    inc.append(ids_inc('kManifestFiles', manifest(c, MANIFEST_IDS)))
    inc.append(ids_inc('kManifestAllFiles', manifest_all(c)))
    types = {i: (c.records[i][0] >> 22 if 0 < i < len(c.records) and (c.records[i][0] >> 22) < 20 else 20)
             for i in [0, 1, 10, 1000, 1031, 1040, 1041, 2784, RECORDS - 1, RECORDS, 60000]}
    inc.append(ids_inc('kTypeIds', list(types)))
    inc.append(ids_inc('kTypes', list(types.values())))
    write_textures(out_dir, inc)
    inc += compositepaint.paint(c, out_dir, tga, ids_inc)
    # The stored skeletons, part geometry and part textures the world pack
    # carries, as one pack (file ids in pack order).
    from . import compositeparts
    from .. import pack
    with open(os.path.join(out_dir, 'parts.pak'), 'wb') as f:
        f.write(pack.write(compositeparts.pack_files(c)))
    with open(os.path.join(out_dir, 'composite_expect.inc'), 'w') as f:
        f.write(''.join(inc))


if __name__ == '__main__':
    main(sys.argv[1])
