"""The world pack's stored character model with its animation files: the
set 0 of storedskel.py (a model with bones, sequences with key times, sound
keys, name lists and collision chunks naming animation files: nested, one
naming itself, one with another signature, one the set leaves out), and the
streams the client's expansion must write for each (expand.py's).

The model comes last in the pack, which the start-up download receives
first: the download stores files in the order they arrive, so the model is
expanded before the files it names arrive and must be expanded again as
they do.

Writes charmodel/ID.s0 (as served), ID.s2, ID.s11 and charmodel/manifest:
"model ID" (the character model), "file ID" lines in pack order and
"quat ID OFFSET AMBIGUOUS" lines (quaternions in stream 2, compared within a
tolerance)."""
import os

from . import expand, storedskel

SEED = 0


def _files():
    files = storedskel.file_set(SEED)
    model = min(files)  # the model has the set's lowest id
    order = sorted(f for f in files if f != model) + [model]
    return {f: files[f] for f in order}, model


def pack_files():
    """[(file id, stored bytes)] in pack order."""
    files, _ = _files()
    return [(fid, storedskel.stored_file(d)) for fid, d in files.items()]


def write(out_dir, write_file):
    files, model = _files()
    base = os.path.join(out_dir, 'charmodel')
    lines = ['model %d' % model]
    for fid in files:
        out, quats = expand.streams(files, fid)
        lines.append('file %d' % fid)
        lines += ['quat %d %d %d' % (fid, o, a) for o, a in quats]
        for stream in (0, 2, 11):
            write_file(os.path.join(base, '%d.s%d' % (fid, stream)), out[stream])
    write_file(os.path.join(base, 'manifest'), ('\n'.join(lines) + '\n').encode())
