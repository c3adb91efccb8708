"""An expander of stripped client maps to their bloated form, written apart
from the client's: the client's conversion must give the same bytes.

Run: python3 -m tools.worldgen.expand IN OUT"""
import struct
import sys

from . import mapfile, riff
from .chunks import locations, params, propsconvert

# Kinds whose conversion belongs to modules not covered here yet.
UNSUPPORTED = {mapfile.TERRAIN, mapfile.PATH, mapfile.SIGHT}
# Kinds a map cannot do without.
REQUIRED = {mapfile.HEADER, mapfile.PARAMS}
# Kinds that cannot be created empty.
NO_CREATE = {mapfile.HEADER, mapfile.EDITOR_OLD, mapfile.OBSOLETE1, mapfile.OBSOLETE2, mapfile.EDITOR}


class ExpandError(ValueError):
    pass


def parse_deps(data):
    """The names of a dependency list chunk."""
    if len(data) < 5:
        raise ExpandError('deps size')
    sig, version = struct.unpack_from('<IB', data)
    if sig not in (mapfile.DEPS_SIGNATURE, mapfile.DEPS_SIGNATURE_OLD) or version != 1:
        raise ExpandError('deps header')
    names, at = [], 5
    while True:
        end = at
        while len(data) - end >= 2 and data[end:end + 2] != b'\0\0':
            end += 2
        if len(data) - end < 2:
            return names
        name = data[at:end].decode('utf-16-le', 'surrogatepass')
        if not 1 <= (end - at) // 2 <= 259:
            raise ExpandError('deps name')
        names.append(name)
        at = end + 2


def check_params(data):
    if len(data) < params.BYTES or len(data) == 16:
        raise ExpandError('params size')
    sig, version, x0, y0, x1, y1 = struct.unpack_from('<IB4f', data)
    if sig != params.SIGNATURE or version != params.VERSION:
        raise ExpandError('params header')
    import math
    if not all(math.isfinite(v) for v in (x0, y0, x1, y1)) or not (x1 > x0 and y1 > y0):
        raise ExpandError('params rect')
    if x1 - x0 > 63 * params.CHUNK or y1 - y0 > 63 * params.CHUNK:
        raise ExpandError('params rect size')
    if any(math.fmod(v, params.CHUNK) for v in (x0, y0, x1, y1)):
        raise ExpandError('params rect chunks')


def convert(kind, data, terrains, names=None, collisions=None, rect=None):
    if kind == mapfile.ZONES:
        return _zones(data, rect)
    if kind == mapfile.TERRAIN and terrains is not None:
        # The terrain's expansion is the generator's own (chunks/terrain.py
        # writes both forms of every terrain it makes).
        if bytes(data) not in terrains:
            raise ExpandError('Terrain: not a generated terrain')
        return terrains[bytes(data)]
    if kind == mapfile.LOCATIONS:
        try:
            return locations.expand(data)
        except ValueError as e:
            raise ExpandError(str(e))
    if kind == mapfile.PROPS:
        return convert_props(data, names, collisions)
    if kind in UNSUPPORTED:
        raise ExpandError('%s: not covered' % mapfile.KIND_NAMES[kind])
    if kind == mapfile.PARAMS:
        check_params(data)
    return data


def convert_props(data, names, collisions=None):
    """The props chunk's expansion over the string pack's names; collisions:
    {model file name: its collision stream} of the models the archive holds
    (the others give no outline, as models the archive lacks)."""
    try:
        return propsconvert.expand(bytes(data), names or [], collisions or {})[0]
    except (propsconvert.Refused, struct.error) as e:
        raise ExpandError('Props: %s' % e)


def _zones(data, rect):
    """The zone chunk expanded over the map rectangle (chunks/zones.py)."""
    from .chunks import zones
    if rect is None:
        raise ExpandError('Zones: no map rectangle')
    try:
        return zones.expand(bytes(data), rect)
    except ValueError as e:
        raise ExpandError(str(e))


def expand(data, terrains=None, collisions=None, without_path=False):
    """The bloated client map of a stripped one; ExpandError when it cannot be
    converted. terrains: {stripped terrain chunk: its expanded chunk}, the
    terrains this expander knows; collisions: {model file name: collision
    stream}, the prop models the archive holds; without_path: the path chunk
    is left out (only the client's path map builder expands it) rather than
    refused."""
    try:
        riff_type, chunks = riff.read(data)
    except ValueError as e:
        raise ExpandError(str(e))
    if riff_type not in (1, 3):
        raise ExpandError('riff type')
    table = {}
    for cid, body in chunks:
        table.setdefault(cid, body)  # the first of equal ids
    out = []
    p = table.get(mapfile.chunk_id(mapfile.PARAMS, mapfile.DATA, mapfile.STRIP))
    rect = struct.unpack_from('<4f', p, 5) if p and len(p) >= 21 else None
    for kind in mapfile.CLIENT_LIST:
        deps_id = mapfile.chunk_id(kind, mapfile.DEPS, mapfile.STRIP)
        names = parse_deps(table[deps_id]) if table.get(deps_id) else None
        body = table.get(mapfile.chunk_id(kind, mapfile.DATA, mapfile.STRIP)) or None
        if body is None and names is None:
            if kind in REQUIRED or kind in NO_CREATE:
                raise ExpandError('%s missing' % mapfile.KIND_NAMES[kind])
            continue
        if kind == mapfile.PATH and without_path:
            continue
        out.append((mapfile.chunk_id(kind, mapfile.DATA, mapfile.BLOAT),
                    convert(kind, body or b'', terrains, names, collisions, rect)))
        if names is not None:
            out.append((mapfile.chunk_id(kind, mapfile.DEPS, mapfile.BLOAT), mapfile.write_deps(names)))
    return riff.write(mapfile.CLIENT_RIFF_TYPE, out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], 'rb') as f:
        data = f.read()
    with open(sys.argv[2], 'wb') as f:
        f.write(expand(data))


if __name__ == '__main__':
    main()
