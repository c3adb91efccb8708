"""Named worlds of the test data, each a stripped client map, and malformed
variants that the loaders must refuse (seeds of the fuzz targets too).

A world carries a chunk kind once the client converts that kind: here the
header, parameters, mission, collision and locations, the terrain and the
props (but on 'wide'), on the coast vis data, on 'zones' (with its
ground) its ground-cover zones, and with the ground the path chunk in its
stripped form (the client builds the path maps). The terrain's tile
textures are archive files of their own (TILE_IDS), named in the terrain
chunk's dependency list."""
import math
import struct

import numpy as np

from . import mapfile, riff, strhash
from .chunks import collision, env, header, locations, mission, params, shore, terrain, tiletex, visdata, water
from .chunks import pathcrc, pathstrip, watertex, worldprops
from .chunks import zones as zones_chunk

# Archive file ids of the named worlds.
OUTPOST = 600001
OUTPOST_DEST = 600002
COAST = 600003
ZONES = 600004
WIDE = 600005


def guid_of(file_id):
    return [(0x4F560000 | file_id & 0xFFFF), 0x6D617000 + file_id % 256, 0x12345678 ^ file_id, 0xA5A5A5A5]


def _locations(rng, count, rect):
    x0, y0, x1, y1 = rect
    lists = {}
    for tag in (0, 1):
        n = count if tag == 0 else count // 2
        xs = rng.uniform(x0, x1, n).astype(np.float32)
        ys = rng.uniform(y0, y1, n).astype(np.float32)
        lists[tag] = [(float(x), float(y), int(a), int(v))
                      for x, y, a, v in zip(xs, ys, rng.integers(0, 256, n), rng.integers(0, 65536, n))]
    return lists


def _shapes(rng, count, rect):
    x0, y0, x1, y1 = rect
    shapes = []
    for _ in range(count):
        cx, cy = int(rng.integers(int(x0) + 200, int(x1) - 200)), int(rng.integers(int(y0) + 200, int(y1) - 200))
        n = int(rng.integers(3, 9))
        pts = []
        for i in range(n):
            t = 2 * math.pi * i / n
            pts.append((cx + int(150 * math.cos(t)), cy + int(150 * math.sin(t)), int(rng.integers(0, 4))))
        shapes.append(pts)
    return shapes


# Start points on walkable ground, by world seed, in place of the drawn
# ones where those lie in the terrain's deep valleys (triangles with all
# three corners deeper than 40 are not walkable, and the walkable area is
# flooded from the start points, a start point outside it fails the path
# map): in one walkable region, the first with room for the props around
# it; None keeps the drawn one.
PLACED_STARTS = {
    1: [(2208, 1776), (2544, 1104), (2640, 2544)],
    2: [(2256, 1200), (2640, 2640), (2352, 1008)],
    3: [None, (1824, -960), (4752, 1968)],
    4: [(2448, -2256), (1296, -3504), (-1104, -3600)],
}


def _starts(rng, seed=None):
    """Three start points (x, y, facing byte, value): the first draws of a
    world's generator, at the placed positions of that seed where it has
    them (the draws are made all the same, so that what follows them
    stays)."""
    drawn = [(int(rng.integers(-2000, 2000)), int(rng.integers(-2000, 2000)), int(rng.integers(-127, 128)),
              int(rng.integers(0, 1 << 32))) for _ in range(3)]
    placed = PLACED_STARTS.get(seed)
    if placed:
        drawn = [d if p is None else (p[0], p[1], d[2], d[3]) for p, d in zip(placed, drawn)]
    return drawn


def first_start(seed):
    """The first start point of the world of that seed."""
    return _starts(np.random.default_rng(seed), seed)[0]


def world(file_id, cx, cy, seed, locs=8, shapes=4, flags=0x03000000, deps=None, vis=False, environment=None,
          coastline=False):
    """The chunks of a stripped world of cx x cy terrain chunks."""
    rng = np.random.default_rng(seed)
    rect = params.centred_rect(cx, cy)
    name = strhash.archive_name(file_id)
    starts = _starts(rng, seed)
    loc = locations.write_stripped(_locations(rng, locs, rect))
    chunks = {
        mapfile.HEADER: header.write(),
        mapfile.PARAMS: params.write(rect, flags, guid_of(file_id), name),
        mapfile.COLLISION: collision.write(_shapes(rng, shapes, rect)),
        mapfile.MISSION: mission.write((100.0, -200.0, -50.0), (0.0, 1.0, 0.0), starts, starts[:1], [(1.5, -2.5)]),
        mapfile.LOCATIONS: loc if deps is None else (loc, deps),
    }
    if vis:
        chunks[mapfile.VISDATA] = visdata.world_chunk(cx, cy, seed)
    if environment is not None:
        chunks[mapfile.ENVIRONMENT] = (env.write(environment), environment.names)
    if coastline:
        # Water with its noise layers, and surf chains placed on the map.
        chunks[mapfile.WATER] = (water.write(), water.noise_names())
        chunks[mapfile.SHORE] = (shore.write(shore.coast_chains(rect[0], rect[1])), shore.SURF_NAMES)
    return chunks


# The seeds of the named worlds.
SEEDS = {'outpost': 1, 'outpost_dest': 2, 'coast': 3, 'zones': 4, 'wide': 5}

# Archive file ids of the maps' tile textures (tiletex.MAP_TILES in order),
# served in the world pack beside the maps in their plain form.
TILE_IDS = {name: 600101 + i for i, name in enumerate(tiletex.MAP_TILES)}


def tile_files():
    """[(file id, plain tile file)] of the maps' tile textures."""
    return [(TILE_IDS[name], tiletex.plain_tile(seed, colour)) for name, (seed, colour) in tiletex.MAP_TILES.items()]


def _terrain_chunk(t):
    """A world's terrain chunk: the stripped chunk, its tile textures named
    by their archive names."""
    names = [strhash.archive_name(TILE_IDS[n[:-len('.dds')]]) for n in t.tile_names]
    return (t.write(False), names)


def world_terrains():
    """{world name: Terrain} of the named worlds that have ground ('wide', a
    world of 63 x 63 chunks for the locations, has none)."""
    outpost = _terrain('outpost')
    return {'outpost': outpost, 'outpost_dest': outpost, 'coast': _terrain('coast'), 'zones': _terrain('zones')}


def _props(name):
    """A world's props chunk around its first start point, on its terrain."""
    t = world_terrains()[name]
    rect = params.centred_rect(t.dims[0] // 32, t.dims[1] // 32)
    return worldprops.chunk(first_start(SEEDS[name])[:2], rect, t.heights)


def path_chunk(name):
    """A world's stripped path chunk: its mission start points of type 0
    and the recorded checksum."""
    seed = SEEDS[name]
    starts = [(float(x), float(y)) for x, y, _, _ in _starts(np.random.default_rng(seed), seed)]
    return pathstrip.write(starts, pathcrc.RECORDED[name])


def named_worlds(ground=True):
    """{name: (file id, stripped bytes)}; without ground, the worlds as they
    are but for the terrain, props, zone and path chunks (the map
    container's tests double those modules)."""
    terrains = world_terrains() if ground else {}

    def with_ground(name, chunks, zones_at=None):
        if ground:
            chunks[mapfile.TERRAIN] = _terrain_chunk(terrains[name])
            chunks[mapfile.PROPS] = _props(name)
            if zones_at:
                _with_zones(chunks, *zones_at)
            chunks[mapfile.PATH] = path_chunk(name)
        return mapfile.write_stripped(chunks)

    return {
        'outpost': (OUTPOST, with_ground('outpost', world(OUTPOST, 2, 2, 1, environment=env.daylight_env()))),
        'outpost_dest': (OUTPOST_DEST, with_ground('outpost_dest', world(OUTPOST_DEST, 2, 2, 2,
                                                                         deps=['Dest\\Marks']))),
        'coast': (COAST, with_ground('coast', world(COAST, 3, 2, 3, locs=40, vis=True,
                                                    environment=watertex.coast_env(), coastline=True))),
        'zones': (ZONES, with_ground('zones', world(ZONES, 4, 4, 4, shapes=12, environment=env.zones_env()),
                                     zones_at=(4, 4))),
        'wide': (WIDE, mapfile.write_stripped(world(WIDE, 63, 63, 5, locs=20000, shapes=2000))),
    }


def _with_zones(chunks, cx, cy):
    """The world's ground cover: grass and flowers in zones over the map."""
    chunks[mapfile.ZONES] = zones_chunk.world_chunk(params.centred_rect(cx, cy))
    return chunks


def _variant(**changes):
    chunks = world(OUTPOST, 2, 2, 1)
    for kind, value in changes.items():
        k = getattr(mapfile, kind.upper())
        if value is None:
            chunks.pop(k, None)
        else:
            chunks[k] = value
    return mapfile.write_stripped(chunks)


def chunk_seeds():
    """{name: stripped map}: the outpost with an occluder, cube-map or sound
    chunk, good and damaged (seeds of the map fuzz target: these chunks are
    in no named world)."""
    from .chunks import cubemap, occluders, sound
    walls = occluders.walls(21, 12)
    cube = cubemap.dds_cube(4, cubemap.SKY)
    samples = [(0.0, 0.0, -100.0, cubemap.FLAG_GENERAL, cube), (1500.0, 0.0, -100.0, 0, cube)]
    sources = sound.scatter(18, 6)
    odd_sources = [(0, sound.NO_FILE, 0, 0, 100, 100, 100), (len(sound.NAMES), sound.NO_FILE, 0, 0, 10, 30, 20)]
    seeds = {
        'occluders': occluders.write(walls),
        'occluders_odd': occluders.write([(1, []), (2, walls[0][1][:3])] + walls[:2]),
        'cubemap': cubemap.write(samples),
        'cubemap_count': cubemap.write(samples[:1], count=2),
        'sound': (sound.write(sources), sound.NAMES),
        'sound_odd': (sound.write(odd_sources + sources[:2]), sound.NAMES),
    }
    kinds = {'occluders': mapfile.OCCLUDERS, 'cubemap': mapfile.CUBEMAP, 'sound': mapfile.SOUND}
    out = {}
    for name, chunk in seeds.items():
        chunks = world(OUTPOST, 2, 2, 1)
        chunks[kinds[name.split('_')[0]]] = chunk
        out[name] = mapfile.write_stripped(chunks)
    return out


def _rect_params(rect):
    return params.write(rect, 0x03000000, guid_of(OUTPOST), strhash.archive_name(OUTPOST))


# Malformed maps whose damage only the load finds.
LOAD_ONLY = {'header_version'}


def malformed():
    """{name: stripped bytes} of maps the client must refuse."""
    base = mapfile.write_stripped(world(OUTPOST, 2, 2, 1))
    nan = float('nan')
    return {
        'empty': b'',
        'cut': base[:len(base) // 2],
        'no_header': _variant(header=None),
        'header_version': _variant(header=header.write(version=2)),
        'no_params': _variant(params=None),
        'params_nan': _variant(params=_rect_params((nan, -3072.0, 3072.0, 3072.0))),
        'params_inf': _variant(params=_rect_params((-3072.0, -3072.0, float('inf'), 3072.0))),
        'params_inverted': _variant(params=_rect_params((3072.0, -3072.0, -3072.0, 3072.0))),
        'params_partial': _variant(params=_rect_params((-3072.0, -3072.0, 3000.0, 3072.0))),
        'params_huge': _variant(params=_rect_params((0.0, 0.0, 64 * 3072.0, 3072.0))),
        'locations_tag': _variant(locations=locations.header() + mapfile.field(mapfile.STRIP, 2, b'\0\0')),
        'locations_cut': _variant(locations=locations.write_stripped({0: [(1.0, 2.0, 3, 4)]})[:-3]),
        'deps_long_name': _variant(locations=(locations.write_stripped({}), ['x' * 260])),
        'deps_signature': _variant(locations=(locations.write_stripped({}), [])).replace(
            struct.pack('<I', mapfile.DEPS_SIGNATURE), struct.pack('<I', 0x12345678)),
    }


# Chunk kinds a client map may hold, each given as its name list alone in
# the fuzz seeds of nodata().
NODATA_KINDS = [mapfile.TERRAIN, mapfile.ZONES, mapfile.PROPS, mapfile.WATER, mapfile.MISSION, mapfile.PATH,
                mapfile.ENVIRONMENT, mapfile.LOCATIONS, mapfile.COLLISION, mapfile.LIGHT, mapfile.SHORE,
                mapfile.SIGHT, mapfile.SOUND, mapfile.CUBEMAP, mapfile.VISDATA, mapfile.OCCLUDERS,
                mapfile.PATHENGINE]


def nodata(strip, bloat):
    """{name: map bytes}: the stripped and the expanded map given with one
    chunk kind present as its name list alone (its data chunk dropped);
    names KIND.strip and KIND.bloat (kind names in lower case)."""
    out = {}
    for stage, data, suffix in ((mapfile.STRIP, strip, 'strip'), (mapfile.BLOAT, bloat, 'bloat')):
        riff_type, chunks = riff.read(data)
        for kind in NODATA_KINDS:
            drop = {mapfile.chunk_id(kind, t, stage) for t in (mapfile.DATA, mapfile.DEPS)}
            kept = [(cid, body) for cid, body in chunks if cid not in drop]
            kept.append((mapfile.chunk_id(kind, mapfile.DEPS, stage), mapfile.write_deps(['house'])))
            name = mapfile.KIND_NAMES[kind].lower().replace(' ', '')
            out['%s.%s' % (name, suffix)] = riff.write(riff_type, kept)
    return out


_WORLD_TERRAINS = {
    'outpost': lambda T: T('outpost', 64, 64, 1, shadows_per_sample=8, shiny=(1.5, -120.0, 0.25, 0.75)),
    'coast': lambda T: T('coast', 96, 64, 3, shadows_per_sample=2, n_types=9),
    'zones': lambda T: T('zones', 128, 128, 4, shadows_per_sample=2, n_types=2),
}
_made = {}


def _terrain(name):
    if name not in _made:
        _made[name] = _WORLD_TERRAINS[name](terrain.Terrain)
    return _made[name]


def terrains():
    """Terrain chunks of the named worlds and of worlds of their own: a flat
    one (DC-only blocks, a single 1-bit code), hills with escapes inside the
    coefficient range, constant blocks over the whole 16-bit height range,
    a large one and a long strip."""
    T = terrain.Terrain
    return [
        _terrain('outpost'),
        _terrain('coast'),
        _terrain('zones'),
        T('flat', 64, 64, 10, kind='flat', shadows_per_sample=8, n_types=1),
        T('hills', 256, 256, 11, shadows_per_sample=2, escape_values=(7, -3, 200), n_types=63, view=1),
        T('extremes', 32, 32, 12, dc_extremes=True, elev_code=254),
        T('big', 2048, 2048, 13),
        T('strip', 4096, 32, 14, n_types=3, elev_code=30),
    ]
