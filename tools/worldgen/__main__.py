"""Writes the world test data into a folder:
  maps/NAME.strip  maps/NAME.bloat   the named worlds, stripped and expanded
  malformed/NAME.strip               maps the client must refuse
  world.pak                          the named worlds' stripped maps by file id
  worldgen.inc                       their ids, GUIDs and rects, and hash vectors
  models/                            expanded model files, fixtures and models.inc
Run: python3 -m tools.worldgen OUTDIR"""
import os
import sys

from . import expand, pack, strhash, worlds
from .models import expanded
from .chunks import params


def _write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + '.tmp', 'wb') as f:
        f.write(data)
    os.replace(path + '.tmp', path)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    named = worlds.named_worlds()
    inc = ['// Written by tools/worldgen: the named worlds and hash vectors.']
    inc.append('struct WorldgenWorld { const char* name; uint32_t fileId; uint32_t guid[4]; float rect[4]; };')
    inc.append('static const WorldgenWorld kWorldgenWorlds[] = {')
    sizes = {'outpost': (2, 2), 'outpost_dest': (2, 2), 'coast': (3, 2), 'zones': (4, 4), 'wide': (63, 63)}
    for name, (file_id, data) in named.items():
        _write(os.path.join(out, 'maps', name + '.strip'), data)
        _write(os.path.join(out, 'maps', name + '.bloat'), expand.expand(data))
        guid = ', '.join('0x%08x' % g for g in worlds.guid_of(file_id))
        rect = ', '.join('%.1ff' % v for v in params.centred_rect(*sizes[name]))
        inc.append('    {"%s", %d, {%s}, {%s}},' % (name, file_id, guid, rect))
    inc.append('};')
    for name, data in worlds.malformed().items():
        # The expander refuses each as the client's conversion must (a bad
        # header version goes through the conversion, copied, and fails the
        # load).
        try:
            expand.expand(data)
            if name not in worlds.LOAD_ONLY:
                sys.exit('worldgen: the expander accepts the malformed map %s' % name)
        except expand.ExpandError:
            if name in worlds.LOAD_ONLY:
                sys.exit('worldgen: the expander refuses %s' % name)
        _write(os.path.join(out, 'malformed', name + '.strip'), data)
    inc.append('struct WorldgenHash { wchar_t text[20]; uint32_t hash; };')
    inc.append('static const WorldgenHash kWorldgenHashes[] = {')
    for text in ['', 'a', 'A', 'FILT', 'Map\\Outpost.dat', 'zz9', '\u0101\u0100', strhash.archive_name(600001)]:
        units = ', '.join('0x%04x' % ord(c) for c in text + '\0')
        inc.append('    {{%s}, 0x%08x},' % (units, strhash.str_hash(text)))
    inc.append('};')
    _write(os.path.join(out, 'worldgen.inc'), ('\n'.join(inc) + '\n').encode())
    expanded.write(out, _write)
    _write(os.path.join(out, 'world.pak'), pack.write([(fid, data) for fid, data in named.values()]))


if __name__ == '__main__':
    main()
