"""Checks that packs the realm serves together name no file twice (a file in
two packs is the later pack's, so the world pack would replace UI files).
Usage: python3 packids.py PACK PACK...; exit status 1 with the shared ids."""
import struct
import sys


def ids(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data[:4] != b'OVUP':
        sys.exit('%s: not a pack' % path)
    count, at, out = struct.unpack_from('<I', data, 4)[0], 8, []
    for _ in range(count):
        base, size = struct.unpack_from('<II', data, at)
        out.append(base)
        at += 8 + size
    return out


def main(paths):
    seen, shared = {}, []
    for path in paths:
        for fid in ids(path):
            if fid in seen and seen[fid] != path:
                shared.append((fid, seen[fid], path))
            seen.setdefault(fid, path)
    for fid, a, b in shared:
        print('file %d is in %s and %s' % (fid, a, b))
    return 1 if shared else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
