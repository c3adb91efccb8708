"""The props chunks of tools/worldgen/chunks/props.py and their expected
expansions: tools/worldgen/chunks/propsconvert.py works them out from the
rules of the chunk and of the collision outlines, independent of the C++.

Run: /usr/bin/python3 gen_propscollision.py OUTDIR (writes OUTDIR/props/*.col,
OUTDIR/chunks/NAME.strip and, for those that convert, NAME.bloat, and
OUTDIR/propsref.inc)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', '..', 'tools'))
from worldgen.chunks import props  # noqa: E402
from worldgen.chunks.propsconvert import Refused, expand  # noqa: E402


def main(out_dir):
    def put(rel, data):
        path = os.path.join(out_dir, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path + '.tmp', 'wb') as fh:
            fh.write(data)
        os.replace(path + '.tmp', path)

    files = props.collision_files()
    for name, data in files.items():
        put(os.path.join('props', name), data)
    inc = ['// Written by gen_propscollision.py: the props chunks and their expansions.']
    inc.append('static const char* const kPropsNames[] = {%s};' % ', '.join('"%s"' % n for n in props.NAMES))
    inc.append('struct PropsChunkCase { const char* name; bool converts; uint32_t points, owners, portals; };')
    inc.append('static const PropsChunkCase kPropsChunks[] = {')
    for name, (strip, converts) in props.chunks().items():
        put(os.path.join('chunks', name + '.strip'), strip)
        try:
            bloat, info = expand(strip, props.NAMES, files)
        except Refused:
            if converts:
                raise
            inc.append('    {"%s", false, 0, 0, 0},' % name)
            continue
        if not converts:
            sys.exit('gen_propscollision: %s converts' % name)
        put(os.path.join('chunks', name + '.bloat'), bloat)
        inc.append('    {"%s", true, %d, %d, %d},' % (name, info['points'], len(info['owners']), info['ends']))
        if name == 'two_houses':
            owners = info['owners']
    inc.append('};')
    inc.append('static const uint16_t kTwoHousesOwners[] = {%s};' % ', '.join(map(str, owners)))
    put('propsref.inc', ('\n'.join(inc) + '\n').encode())


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
