"""The expected archive streams of stored model files (storedskel.py's
descriptions), computed from the descriptions with numpy and scipy and
independent of the client's code: stream 2 is expanded.py's chunks (the
loader's layout) with the combined sequences of the animation files, the
resolved sound keys and chunk 4008; stream 11 the collision chunks; streams
1 and 12 the interface images.

Combination, as the format describes it: a model's animation files (3005,
archive names only), then the files each accepted file names, in order and
depth first; a file already in the combination, a file not in the archive,
or a file whose signatures or bone count differ is left out; sequences of
the earliest skeleton holding an id win; a file that would take the
combined key times past 255 is left out.

Run: /usr/bin/python3 -m tools.worldgen.models.expand OUTDIR"""
import bisect
import os
import shutil
import struct
import sys

import numpy as np

from .. import pack, riff
from ..strhash import archive_name
from . import expanded, storedskel
from .stored import quaternion
from .. import write_file

SETS = 12
ANY_SEQUENCE = 0xD3BDF2C9


def own_sequences(d):
    """The file's own sequences with their key times."""
    kt = d.get('key_times') or []
    return [dict(q, times=kt[q['first']:q['last']]) for q in d['sequences']]


def combine(files, top):
    """(sources, 4008 names) of the file id top."""
    d = files[top]
    by_name = {archive_name(i): i for i in files}
    sources, names = [top], []

    def times(srcs):
        kept = kept_sequences(files, srcs)
        return sum(len(q['times']) for _, q in kept)

    def walk(refs, depth):
        for ref in refs or []:
            if len(sources) >= 255:
                return
            fid = by_name.get(ref)
            if fid is None or fid in sources:
                continue
            f = files[fid]
            if (f.get('sig', storedskel.SIG) != d.get('sig', storedskel.SIG) or
                    len(f['bones']) != len(d['bones']) or f.get('vis', storedskel.VIS) != d.get('vis', storedskel.VIS)):
                continue
            if times(sources + [fid]) > 255:
                continue
            sources.append(fid)
            names.append(ref)
            if depth + 1 < 8:
                walk(f.get('anim'), depth + 1)

    walk(d.get('anim'), 0)
    return sources, names


def kept_sequences(files, sources):
    """[(skelIndex, sequence)] in combined order."""
    every = [(i, q) for i, fid in enumerate(sources) for q in own_sequences(files[fid]) if q['id']]
    every.sort(key=lambda e: e[1]['id'])  # stable: source order within an id
    kept, at = [], 0
    while at < len(every):
        end = at
        while end < len(every) and every[end][1]['id'] == every[at][1]['id']:
            end += 1
        kept += [e for e in every[at:end] if e[0] == every[at][0]]
        at = end
    return kept[:65535]


def sound_section(d, seqs):
    """(bytes, resolved count, record count) of the sound keys against the
    final sequence ids."""
    s = d.get('sounds')
    if not s:
        return b'', 0, 0
    ids = [q['id'] for q in seqs]
    entries = []
    for k in s['keys']:
        if k['id'] == ANY_SEQUENCE:
            entries.append((0x10000, 0, k))
            continue
        index = bisect.bisect_left(ids, k['id']) + k['variant']
        if index < len(ids) and ids[index] == k['id']:
            entries.append((index, k['t'], k))
    entries.sort(key=lambda e: (e[0], e[1]))
    out = b''.join(struct.pack('<I', e[0]) for e in entries)
    out += b''.join(struct.pack('<IIf3h', t, k['path'], k['volume'], *k['at']) for _, t, k in entries)
    out += b''.join(struct.pack('<3I', *r) for r in s['records'])
    return out, len(entries), len(s['records'])


def tex_section(d):
    t = d.get('tex')
    if not t:
        return b'', 0, 0
    out = b''.join(struct.pack('<16xI', it['key']) for it in t['items'])
    for it in t['items']:
        out += struct.pack('<HH', len(it['a']), len(it['b']))
        for keys in (it['a'], it['b']):
            out += b''.join(struct.pack('<I', k) for k, _ in keys) + b''.join(struct.pack('<3f', *v) for _, v in keys)
    return out, len(t['items']), t['word']


def quaternions(codes_keys):
    """(ticks, quaternion) with sign continuity, and the ambiguous flags."""
    out, amb, last = [], [], None
    for ticks, codes in codes_keys:
        q = quaternion(codes)
        dot = q[3] if last is None else float(np.dot(q, last))
        amb.append(abs(dot) < 1e-3)
        if dot < 0:
            q = -q
        out.append((ticks, tuple(float(x) for x in q)))
        last = q
    return out, amb


def skeleton(files, fid):
    """(expected chunk 4001, 4008 names, [(quaternion offset, ambiguous)])."""
    d = files[fid]
    sources, names = combine(files, fid)
    if len(sources) == 1:
        seqs = [dict(q, bank=0, first_key=q['first'], end_key=q['last']) for q in d['sequences']]
        key_times = d.get('key_times') or []
    else:
        seqs, key_times, at = [], [], 0
        for bank, q in kept_sequences(files, sources):
            n = len(q['times'])
            seqs.append(dict(q, bank=bank, first_key=at, end_key=at + n))
            key_times += q['times']
            at += n
    bones, quat_amb = [], []
    for b in d['bones']:
        r, amb = quaternions(b['r'])
        bones.append({'pivot': b['pivot'], 'flags': b['flags'], 't': b['t'], 'r': r, 's': b['s']})
        quat_amb.append(amb)
    groups = {k: d.get(k) or [] for k in ('groups80', 'groups4000', 'groups40', 'groups400', 'groups800',
                                          'groups2000', 'groups1000')}
    e = {'header_flags': storedskel.skeleton(d)[1], 'skeleton_word': d.get('class', 0),
         'impostor_distance': d.get('impostor', 0.0), 'link_key': d.get('link', 0), 'scale': d.get('scale', 1.0),
         'cylinders': d.get('cylinders', []),
         'action_points': [{'key': k, 'rest': r} for k, r in d.get('points') or []],
         'bones': bones, 'bone_word': d.get('bone_word', 0),
         'records12': groups['groups80'], 'sequence_keys': key_times, 'records16': groups['groups4000'],
         'sequences': [{'bank': q['bank'], 'id': q['id'], 'start': q['start'], 'end': q['end'],
                        'first_key': q['first_key'], 'end_key': q['end_key'], 'loop': q['loop'],
                        'value': q['value']} for q in seqs],
         'colour_curves': [{'hash': 0, 'keys': m} for m in groups['groups40']],
         'float_curves': [{'hash': 0, 'keys': m} for m in groups['groups400']],
         'curves8': [{'hash': 0, 'keys': m} for m in groups['groups800']],
         'curves5': [{'hash': 0, 'keys': m} for m in groups['groups2000']],
         'curves20': [{'hash': 0, 'keys': m} for m in groups['groups1000']],
         'events': list(d.get('events') or [])}
    marks = []
    k = bytearray(expanded.skeleton(e, marks))
    span = {n: (s, t) for n, s, t in marks}
    struct.pack_into('<II', k, 12, d.get('sig', storedskel.SIG), d.get('vis', storedskel.VIS))
    sound, resolved, records = sound_section(d, seqs)
    tex, items, word = tex_section(d)
    struct.pack_into('<IIII', k, 64, resolved, records, items, word)
    patterned = {'records12': storedskel.group_bytes(groups['groups80'], 12, 8, 4),
                 'records16': storedskel.group_bytes(groups['groups4000'], 16, 12, 4),
                 'colour_curves': storedskel.group_bytes(groups['groups40'], 8, 4, 8),
                 'float_curves': storedskel.group_bytes(groups['groups400'], 8, 4, 8),
                 'curves8': storedskel.group_bytes(groups['groups800'], 8, 4, 8),
                 'curves5': storedskel.group_bytes(groups['groups2000'], 8, 4, 5),
                 'curves20': storedskel.group_bytes(groups['groups1000'], 8, 4, 20),
                 'sounds': sound, 'tex_anims': tex}
    # Replace the spans from the last to the first so earlier offsets hold
    # (empty spans at one offset keep their order).
    for n, s, t in reversed(marks):
        if n in patterned:
            k[s:t] = patterned[n]
    # The quaternions' offsets inside the chunk (the bones span comes before
    # every replaced one).
    quats, at = [], span['bones'][0] + 16 * len(bones)
    for b, amb in zip(bones, quat_amb):
        at += 6 + 16 * len(b['t']) + 4 * len(b['r'])
        quats += [(at + 16 * j, a) for j, a in enumerate(amb)]
        at += 16 * len(b['r']) + 16 * len(b['s'])
    return bytes(k), names, quats


def streams(files, fid):
    """{stream: bytes} and the quaternion offsets inside stream 2."""
    d = files[fid]
    lists = d.get('lists', {})
    skel, names, quats = skeleton(files, fid)
    chunks = [(cid, storedskel.names_payload(lists[sid]))
              for sid, cid in ((3003, 4005), (3004, 4006), (3008, 4013), (3009, 4014)) if sid in lists]
    if d.get('c3006') is not None:
        chunks.append((4009, struct.pack('<I', 1) + d['c3006']))
    chunks.append((4001, skel))
    if names:
        chunks.append((4008, storedskel.names_payload(names)))
    s2 = riff.write(d.get('type', 2), chunks)
    # Offset of 4001's data inside stream 2.
    at = 5
    for cid, data in chunks:
        if cid == 4001:
            break
        at += 8 + len(data) if data else 0
    at += 8
    coll = [(4012, struct.pack('<III', 1, 0, d.get('class', 0)))]
    if d.get('c3002') is not None:
        coll.append((4004, struct.pack('<II', 2, len(d['c3002'])) + b''.join(d['c3002'])))
    if d.get('cylinders'):
        coll.append((4007, struct.pack('<II', 1, len(d['cylinders'])) +
                     b''.join(struct.pack('<I3f', k, *f) for k, *f in d['cylinders'])))
    if d.get('c3007') is not None:
        g = d['c3007']
        coll.append((4011, struct.pack('<II', 1, len(g)) +
                     b''.join(struct.pack('<II', w, len(p)) + b''.join(p) for w, p in g)))
    out = {0: storedskel.stored_file(d), 2: s2, 11: riff.write(2, coll)}
    if d.get('type', 2) == 5:
        out[1] = d['image']
        if d.get('image2') is not None:
            out[12] = d['image2']
    return out, [(at + o, a) for o, a in quats]


def write(out_dir, write_file):
    """models/bloat/setNN/ID.sN for every file of each set, with
    setNN.manifest: "file ID TYPE" lines, "quat ID OFFSET AMBIGUOUS" lines
    (quaternions in stream 2, compared within a tolerance) and "loads 0|1"
    (whether the model loader reads the set's expanded files)."""
    base = os.path.join(out_dir, 'models', 'bloat')
    shutil.rmtree(base, ignore_errors=True)  # no stale streams of an earlier run
    for seed in range(SETS):
        files = storedskel.file_set(seed)
        lines = []
        for fid in files:
            out, quats = streams(files, fid)
            lines.append('file %d %d' % (fid, files[fid].get('type', 2)))
            lines += ['quat %d %d %d' % (fid, o, a) for o, a in quats]
            for stream, data in out.items():
                write_file(os.path.join(base, 'set%02d' % seed, '%d.s%d' % (fid, stream)), data)
        lines.append('loads %d' % (seed % 2 == 0))
        write_file(os.path.join(base, 'set%02d.manifest' % seed), ('\n'.join(lines) + '\n').encode())
    # The realm's pack form of set 0's stored files (models/bloat/models.pak).
    files = storedskel.file_set(0)
    write_file(os.path.join(base, 'models.pak'), pack.write([(fid, storedskel.stored_file(d)) for fid, d in files.items()]))
    write_file(os.path.join(base, 'bloat.inc'), ('static const int kBloatSets = %d;\n' % SETS).encode())


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write(sys.argv[1], write_file)
