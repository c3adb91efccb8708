"""Stored model files with skeletons (chunk 3001) and the chunks expansion
copies or checks, written from descriptions: bone tracks with delta-of-
delta key times and rotation angle codes, key times, sequences, sound keys
in both forms, every optional section, animation-file lists (3005) naming
archive files, name lists, collision chunks, and type 5 files with a TGA
interface image in 4003 (and 4010).

A description (a dict) of one file:
  sig, vis        model and visibility signatures
  flags_low       header flag bits 0-2; class, word4 copied words
  cylinders       [(kind, f, f, f)]
  points          [(key, 5 floats)] or None (section 0x08)
  bones           [{'pivot', 'flags', 't': [(ticks, 3 floats)],
                    'r': [(ticks, (code, code, code))], 's': [...]}]
  bone_word
  key_times       [(ticks, byte)] or None (0x100)
  sequences       [{'id', 'start', 'end', 'first', 'last', 'loop', 'value'}]
  groups4000      [m] or None; sounds {'wide', 'keys': [{'t', 'id',
                  'variant', 'path', 'volume', 'at'}], 'records': [...]}
  groups40, groups800, groups2000, groups1000, groups400: [m] or None
  tex             {'word', 'items': [{'key', 'a': [(t, 3f)], 'b': [...]}]}
  events          [(value, byte, byte)] or None; groups80 [m] or None
  anim            [archive names] or None (3005)
  lists           {3003: [...], ...}; c3006 bytes; c3002 records; c3007
  type            2 or 5; image, image2 (bytes) for type 5
The expected expansion is models/expand.py's."""
import struct

import numpy as np

from .. import riff
from ..strhash import archive_name as name
from . import stored
from .stored import dd_bytes, word_bytes

SIG, VIS = 0x3333, 0x4444


def names_payload(strings):
    out = struct.pack('<I', len(strings))
    for s in strings:
        out += s.encode('utf-16-le') + b'\0\0'
    return out


def group_bytes(ms, head, count_at, record):
    """Heads of `head` bytes whose value at count_at counts records of
    `record` bytes; heads and records hold a pattern of the index."""
    out = bytearray()
    for i, m in enumerate(ms):
        h = bytearray(bytes((i * 7 + j) & 0xFF for j in range(head)))
        struct.pack_into('<I', h, count_at, m)
        out += h + bytes((i + j) & 0xFF for j in range(m * record))
    return bytes(out)


def vec_track(keys):
    return dd_bytes([t for t, _ in keys]) + b''.join(struct.pack('<3f', *v) for _, v in keys)


def box_model(geosets, texture_id, d, material):
    """The stored model file of geosets [(stored bytes, description)] in one
    material, naming the texture of a file id (its archive name), with the
    skeleton of a description."""
    geom, _, _ = stored.build({'plain': [material], 'geosets': [desc for _, desc in geosets],
                               'stored_geosets': [g for g, _ in geosets]})
    return riff.write(2, [
        (3003, struct.pack('<I', 1) + names_payload([name(texture_id)])),
        (3000, geom),
        (3001, skeleton(d)[0]),
    ])


def skeleton(d):
    """The stored skeleton chunk of a description."""
    flags = d.get('flags_low', 0)
    body = bytearray()
    for kind, *f in d.get('cylinders', []):
        body += struct.pack('<I3f', kind, *f)
    if d.get('points') is not None:
        flags |= 0x08
        body += struct.pack('<I', len(d['points']))
        for key, rest in d['points']:
            body += struct.pack('<I5f', key, *rest)
    if d.get('bones') is not None:
        flags |= 0x10
        body += struct.pack('<II', len(d['bones']), d.get('bone_word', 0))
        for b in d['bones']:
            body += struct.pack('<3fIHHH', *b['pivot'], b['flags'], len(b['t']), len(b['r']), len(b['s']))
            body += vec_track(b['t'])
            body += dd_bytes([t for t, _ in b['r']])
            prev = [0, 0, 0]
            for _, codes in b['r']:
                for i in range(3):
                    body += word_bytes(prev[i], codes[i])
                    prev[i] = codes[i]
            body += vec_track(b['s'])
    if d.get('key_times') is not None:
        flags |= 0x100
        kt = d['key_times']
        body += struct.pack('<I', len(kt)) + b''.join(struct.pack('<I', t) for t, _ in kt) + bytes(v for _, v in kt)
    for q in d['sequences']:
        body += struct.pack('<IIIBBfI', q['id'], q['start'], q['end'], q['first'], q['last'], q['value'], q['loop'])
    if d.get('groups4000') is not None:
        flags |= 0x4000
        body += struct.pack('<I', len(d['groups4000'])) + group_bytes(d['groups4000'], 16, 12, 4)
    if d.get('sounds') is not None:
        flags |= 0x200
        s = d['sounds']
        body += struct.pack('<II', len(s['keys']) | (0x10000 if s['wide'] else 0), len(s['records']))
        for k in s['keys']:
            body += struct.pack('<II', k['t'], k['id'])
            body += struct.pack('<H' if s['wide'] else '<B', k['variant'])
            body += struct.pack('<Bf3h', k['path'], k['volume'], *k['at'])
        body += b''.join(struct.pack('<3I', *r) for r in s['records'])
    if d.get('groups40') is not None:
        flags |= 0x40
        body += struct.pack('<I', len(d['groups40'])) + group_bytes(d['groups40'], 8, 4, 8)
    if d.get('tex') is not None:
        flags |= 0x20
        t = d['tex']
        body += struct.pack('<II', len(t['items']), t['word'])
        for it in t['items']:
            body += struct.pack('<16xIHH', it['key'], len(it['a']), len(it['b']))
            body += vec_track(it['a']) + vec_track(it['b'])
    for name, flag, record in (('groups800', 0x800, 8), ('groups2000', 0x2000, 5), ('groups1000', 0x1000, 20)):
        if d.get(name) is not None:
            flags |= flag
            body += struct.pack('<I', len(d[name])) + group_bytes(d[name], 8, 4, record)
    if d.get('events') is not None:
        flags |= 0x8000
        ev = d['events']
        body += struct.pack('<I', len(ev)) + b''.join(struct.pack('<I', e[0]) for e in ev)
        body += bytes(e[1] for e in ev) + bytes(e[2] for e in ev)
    if d.get('groups80') is not None:
        flags |= 0x80
        body += struct.pack('<I', len(d['groups80'])) + group_bytes(d['groups80'], 12, 8, 4)
    if d.get('groups400') is not None:
        flags |= 0x400
        body += struct.pack('<I', len(d['groups400'])) + group_bytes(d['groups400'], 8, 4, 8)
    head = struct.pack('<IIIIIIIIfIf', 38, d.get('word4', 0), flags, d.get('sig', SIG), d.get('vis', VIS),
                       len(d.get('cylinders', [])), len(d['sequences']), d.get('class', 0),
                       d.get('impostor', 0.0), d.get('link', 0), d.get('scale', 1.0))
    return head + bytes(body), flags


def stored_file(d):
    """The stored file (stream 0) of a description."""
    chunks = []
    lists = d.get('lists', {})
    for cid in (3003, 3004):
        if cid in lists:
            chunks.append((cid, struct.pack('<I', 1) + names_payload(lists[cid])))
    chunks.append((3001, skeleton(d)[0]))
    if d.get('anim') is not None:
        chunks.append((3005, struct.pack('<II', 1, len(d['anim'])) +
                       b''.join(n.encode('utf-16-le') + b'\0\0' for n in d['anim'])))
    if d.get('c3006') is not None:
        chunks.append((3006, struct.pack('<I', 1) + d['c3006']))
    for cid in (3008, 3009):
        if cid in lists:
            chunks.append((cid, struct.pack('<I', 1) + names_payload(lists[cid])))
    if d.get('c3002') is not None:
        chunks.append((3002, struct.pack('<II', 2, len(d['c3002'])) + b''.join(d['c3002'])))
    if d.get('c3007') is not None:
        g = d['c3007']
        chunks.append((3007, struct.pack('<II', 1, len(g)) +
                       b''.join(struct.pack('<II', w, len(p)) + b''.join(p) for w, p in g)))
    if d.get('type', 2) == 5:
        chunks.append((4003, d['image']))
        if d.get('image2') is not None:
            chunks.append((4010, d['image2']))
    return riff.write(d.get('type', 2), chunks)


def tga(rng, w, h):
    """A 24-bit uncompressed TGA image behind the 16-byte interface head."""
    pixels = rng.integers(0, 256, (h, w, 3), dtype=np.uint8).tobytes()
    image = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, w, h, 24, 0) + pixels
    return struct.pack('<IIII', 1, w * h, 1, 16) + image


# --- random descriptions ----------------------------------------------------

def rising(rng, n, start=0):
    return [int(t) for t in start + np.cumsum(rng.integers(1, 5000, n))]


def vec(rng):
    return tuple(float(np.float32(x)) for x in rng.uniform(-10, 10, 3))


def random_bone(rng, i):
    nt, nr, ns = (int(x) for x in rng.integers(0, 4, 3))
    return {'pivot': vec(rng), 'flags': 0 if i == 0 else 1,
            't': list(zip(rising(rng, nt), (vec(rng) for _ in range(nt)))),
            'r': list(zip(rising(rng, nr), ([int(c) for c in rng.integers(0, 65536, 3)] for _ in range(nr)))),
            's': list(zip(rising(rng, ns), (vec(rng) for _ in range(ns))))}


def random_sequences(rng, ids, times):
    seqs, at = [], 0
    for sid in ids:
        n = int(rng.integers(0, 3))
        first = min(at, times)
        last = min(first + n, times)
        start = int(rng.integers(0, 1000))
        length = int(rng.integers(1, 100000))
        seqs.append({'id': sid, 'start': start, 'end': start + length, 'first': first, 'last': last,
                     'loop': int(rng.integers(0, length)), 'value': float(np.float32(rng.uniform(0, 2)))})
        at = last
    return seqs


def random_skeleton(rng, bones, ids, every=None):
    """A description; `every` forces each optional section on (True) or off."""
    on = (lambda: bool(rng.integers(0, 2))) if every is None else (lambda: every)
    times = int(rng.integers(2, 9))
    d = {'flags_low': int(rng.integers(0, 8)), 'class': int(rng.integers(0, 1 << 16)),
         'word4': 0, 'impostor': float(np.float32(rng.uniform(0, 500))), 'link': int(rng.integers(0, 1 << 30)),
         'scale': float(np.float32(rng.uniform(0.5, 2))),
         'cylinders': [(k, *vec(rng)) for k in range(int(rng.integers(0, 4)))],
         'points': [(int(rng.integers(1, 1 << 30)), tuple(float(np.float32(x)) for x in rng.uniform(-5, 5, 5)))
                    for _ in range(int(rng.integers(0, 3)))] if on() else None,
         'bones': [random_bone(rng, i) for i in range(bones)], 'bone_word': int(rng.integers(0, 100)),
         'key_times': list(zip(rising(rng, times), (int(v) for v in rng.integers(0, 256, times)))),
         'groups4000': [int(m) for m in rng.integers(0, 4, int(rng.integers(1, 3)))] if on() else None,
         'groups40': [int(m) for m in rng.integers(0, 3, int(rng.integers(0, 3)))] if on() else None,
         'groups800': [int(m) for m in rng.integers(0, 3, int(rng.integers(0, 3)))] if on() else None,
         'groups2000': [int(m) for m in rng.integers(0, 3, int(rng.integers(0, 3)))] if on() else None,
         'groups1000': [int(m) for m in rng.integers(0, 3, int(rng.integers(0, 3)))] if on() else None,
         'groups400': [int(m) for m in rng.integers(0, 3, int(rng.integers(0, 3)))] if on() else None,
         'groups80': [int(m) for m in rng.integers(0, 3, int(rng.integers(0, 3)))] if on() else None,
         'events': [(int(v), int(a), int(b)) for v, a, b in rng.integers(0, 256, (int(rng.integers(0, 4)), 3))]
         if on() else None}
    d['sequences'] = random_sequences(rng, ids, times)
    if on():
        n = int(rng.integers(0, 2))
        d['tex'] = {'word': 0, 'items': [{'key': int(rng.integers(1, 1 << 30)),
                                          'a': list(zip(rising(rng, 2), (vec(rng) for _ in range(2)))),
                                          'b': list(zip(rising(rng, 1), (vec(rng) for _ in range(1))))}
                                         for _ in range(n)]}
    return d


def random_sounds(rng, ids):
    """Keys naming sequences (some by variant, some missing, some any)."""
    keys = []
    for _ in range(int(rng.integers(1, 6))):
        kind = int(rng.integers(0, 4))
        sid = 0xD3BDF2C9 if kind == 0 else (0x7777 if kind == 1 else int(rng.choice(ids)))
        keys.append({'t': int(rng.integers(0, 10000)), 'id': sid, 'variant': int(rng.integers(0, 2)),
                     'path': int(rng.integers(0, 4)), 'volume': float(np.float32(rng.uniform(0, 1))),
                     'at': tuple(int(x) for x in rng.integers(-100, 100, 3))})
    return {'wide': bool(rng.integers(0, 2)), 'keys': keys,
            'records': [tuple(int(x) for x in rng.integers(0, 1 << 30, 3)) for _ in range(int(rng.integers(0, 3)))]}


def file_set(seed):
    """{id: description} of a model with animation files: nested, one
    naming itself (and in odd sets another naming the model back), one
    with another signature, a name that is not in the archive; the
    model's own list names them in a random order."""
    rng = np.random.default_rng(1000 + seed)
    base = 0x30000 + seed * 16
    model, a, b, c, odd, absent = base, base + 1, base + 2, base + 3, base + 4, base + 5
    bones = int(rng.integers(1, 4))
    pool = [0x100 * (i + 1) for i in range(8)]

    def ids(n):
        return sorted(int(x) for x in rng.choice(pool, n, replace=False))

    files = {}
    files[model] = random_skeleton(rng, bones, ids(3), every=True if seed % 3 == 0 else None)
    files[model]['sounds'] = random_sounds(rng, pool)
    files[model]['lists'] = {3003: ['tex%d.dds' % i for i in range(int(rng.integers(0, 3)))],
                             3004: ['sound%d.wav' % seed], 3008: ['x'], 3009: []}
    files[model]['c3006'] = bytes(rng.integers(0, 256, 8, dtype=np.uint8))
    files[model]['c3002'] = [bytes(rng.integers(0, 256, 16, dtype=np.uint8)) for _ in range(int(rng.integers(0, 3)))]
    files[model]['c3007'] = [(7, [bytes(rng.integers(0, 256, 16, dtype=np.uint8)) for _ in range(int(p))])
                             for p in rng.integers(0, 3, int(rng.integers(1, 3)))]
    for f in (a, b, c, odd):
        files[f] = random_skeleton(rng, bones, ids(int(rng.integers(1, 4))))
        files[f]['sounds'] = random_sounds(rng, pool) if rng.integers(0, 2) else None
    files[odd]['sig'] = 0x5555
    # Odd sets: b names the model back (a cycle through three files); even
    # sets keep to what the loader reads (it refuses lineage cycles).
    files[a]['anim'] = [name(b), name(a)]
    if seed % 2:
        files[b]['anim'] = [name(model)]
    refs = [name(a), name(c), name(odd), name(absent)]
    rng.shuffle(refs)
    files[model]['anim'] = refs
    if seed % 3 == 1:
        files[model]['type'] = 5
        files[model]['image'] = tga(rng, 4, 2)
        if seed % 2:
            files[model]['image2'] = tga(rng, 2, 2)
    return files
