"""Writes the world test data into a folder:
  maps/NAME.strip  maps/NAME.bloat   the named worlds, stripped and expanded (but for the
                                     path chunk, which only the client's path map builder
                                     expands: the expansion leaves it out)
  maps/bare/NAME.strip, NAME.bloat   the same without their terrain and props (for tests that double them)
  malformed/NAME.strip               maps the client must refuse
  nodata/KIND.strip, KIND.bloat      the bare outpost with one chunk kind given as its name list
                                     alone (fuzz seeds of the map load and conversion)
  seeds/NAME.strip, NAME.bloat       the outpost with an occluder, cube-map or sound chunk (fuzz seeds)
  world.pak                          the named worlds' stripped maps, then their tile textures
                                     (plain DDS), then a stored character model, then the props'
                                     stored models and their textures (chunks/worldprops.py), then
                                     the composite parts (skeletons, part geometry, part textures
                                     with their companions: models/compositeparts.py), then the
                                     character views' bar, marker and blob textures (plain DDS,
                                     models/anim.py), then the realm's monster (its model file,
                                     geometry and skin: models/monster.py), then the gadget, item
                                     and flag models (models/gadgetitem.py), then the dropped
                                     items' sounds (itemsounds.py), then the water's splash and
                                     ripple models (models/water.py), then the character views'
                                     effect ghosts (models/ghosts.py), then the composite
                                     catalogue (13290,
                                     models/composite.py), by file id
  worldmap.pak                       the world map's tiles, overlays, marker, footprint, ramp and
                                     frontier textures, three missions' images and the realm's
                                     map marker images (gen_worldmap.py), by file id
  worldprops/ID.s0, ID.s11           the props' stored models and the collision streams their
                                     expansion writes; worldprops/manifest: "model ID" and
                                     "texture ID" lines in pack order
  composite.pak                      the composite parts and catalogue of world.pak alone
  pregame.pak                        the same with the pregame scene's models and textures
                                     (models/pregamescene.py) between the parts and the catalogue
  composite/parts                    the composite parts' file ids in pack order, one a line
  charart/textures, ID.dds           the character views' textures' file ids in pack order, one a
                                     line, and each texture as packed
  charmodel/                         that model's files and their expected streams (models/packmodel.py)
  worldgen.inc                       their ids, GUIDs and rects, and hash vectors
  terrain/NAME.strip, NAME.bloat     terrain chunks, stripped and expanded
  terrain/NAME.heights, NAME.ranges  their heights (float32 by rows) and chunk ranges
  terrain/NAME.variants              their variant maps by rows, 4 samples a byte
  terrain/NAME.tiles                 their tile texture file names (in tiles/), one a line
  terrain/NAME.shadows               their chunks' shadow images (272 rows of 34 bytes)
  terrain/NAME.hcode, NAME.scode     fuzz seeds: chunk counts and height code, a shadow code
  terrain/NAME.bseed                 fuzz seed: chunk counts and the stripped chunk
  terrain.inc                        the terrains' names, dims and header values
  tiles/                             terrain tile textures and their expanded form's reference (tiletex.py)
  models/                            expanded model files, fixtures and models.inc
  models/props/                      the props' drawable models, collision files and the banner's
                                     textures (chunks/props.py)
  visdata.inc, maplight.inc, visdata/ vis data and light test vectors, vis data fuzz seeds
  env/NAME.env, NAME.names, NAME.seed environment chunks, their name lists and fuzz seeds (bad_*: refused)
  env/textures/Env/*.dds the sky and cloud textures the environments name
  water/textures/Water/*.tga, Shore/*.tga  the coast's noise, pattern and surf textures
Run: python3 -m tools.worldgen OUTDIR"""
import os
import sys

import numpy as np

from . import expand, fastmath, gen_worldmap, itemsounds, pack, strhash, vislight, worlds
from .chunks import env, params, terrain, tiletex, watertex, worldprops
from .models import anim, composite, compositeparts, expanded, gadgetitem, ghosts, monster, packmodel, pregamescene, water
from . import write_file


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    named = worlds.named_worlds()
    known = {t.write(False): t.write(True) for t in worlds.world_terrains().values()}
    inc = ['// Written by tools/worldgen: the named worlds and hash vectors.']
    inc.append('struct WorldgenWorld { const char* name; uint32_t fileId; uint32_t guid[4]; float rect[4]; };')
    inc.append('static const WorldgenWorld kWorldgenWorlds[] = {')
    sizes = {'outpost': (2, 2), 'outpost_dest': (2, 2), 'coast': (3, 2), 'zones': (4, 4), 'wide': (63, 63)}
    for name, (file_id, data) in named.items():
        write_file(os.path.join(out, 'maps', name + '.strip'), data)
        write_file(os.path.join(out, 'maps', name + '.bloat'),
                   expand.expand(data, known, worldprops.collision_files(), without_path=True))
        guid = ', '.join('0x%08x' % g for g in worlds.guid_of(file_id))
        rect = ', '.join('%.1ff' % v for v in params.centred_rect(*sizes[name]))
        inc.append('    {"%s", %d, {%s}, {%s}},' % (name, file_id, guid, rect))
    inc.append('};')
    for name, (file_id, data) in worlds.named_worlds(ground=False).items():
        write_file(os.path.join(out, 'maps', 'bare', name + '.strip'), data)
        write_file(os.path.join(out, 'maps', 'bare', name + '.bloat'), expand.expand(data))
        if name == 'outpost':
            for seed, bytes_ in worlds.nodata(data, expand.expand(data)).items():
                write_file(os.path.join(out, 'nodata', seed), bytes_)
    inc.append('struct WorldgenTile { const char* name; uint32_t fileId; };')
    inc.append('static const WorldgenTile kWorldgenTiles[] = {')
    inc += ['    {"%s", %d},' % (name, fid) for name, fid in worlds.TILE_IDS.items()]
    inc.append('};')
    inc.append('struct WorldgenStart { const char* name; int32_t x, y, facing; uint32_t value; };')
    inc.append('static const WorldgenStart kWorldgenStarts[] = {')
    for name in named:
        x, y, facing, value = worlds.first_start(worlds.SEEDS[name])
        inc.append('    {"%s", %d, %d, %d, %uu},' % (name, x, y, facing, value))
    inc.append('};')
    inc += worldprops.inc()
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
        write_file(os.path.join(out, 'malformed', name + '.strip'), data)
    for name, data in worlds.chunk_seeds().items():
        write_file(os.path.join(out, 'seeds', name + '.strip'), data)
        write_file(os.path.join(out, 'seeds', name + '.bloat'), expand.expand(data))
    inc.append('struct WorldgenMonster { uint32_t model, geometry, skin, flags; };')
    inc.append('static const WorldgenMonster kWorldgenMonster = {%d, %d, %d, 0x%x};' % (
        monster.MODEL, monster.GEOMETRY, monster.SKIN, monster.CLASS_FLAGS))
    inc.append('static const uint32_t kWorldgenWaterModels[] = {%s};' % ', '.join('%d' % m for m in water.models()))
    inc.append('static const uint32_t kWorldgenGhostModels[] = {%s};' % ', '.join('%d' % m for m in ghosts.models()))
    inc.append('struct WorldgenHash { wchar_t text[20]; uint32_t hash; };')
    inc.append('static const WorldgenHash kWorldgenHashes[] = {')
    for text in ['', 'a', 'A', 'FILT', 'Map\\Outpost.dat', 'zz9', '\u0101\u0100', strhash.archive_name(600001)]:
        units = ', '.join('0x%04x' % ord(c) for c in text + '\0')
        inc.append('    {{%s}, 0x%08x},' % (units, strhash.str_hash(text)))
    inc.append('};')
    write_file(os.path.join(out, 'worldgen.inc'), ('\n'.join(inc) + '\n').encode())
    write_file(os.path.join(out, 'gadgetitem.inc'), gadgetitem.inc().encode())
    expanded.write(out, write_file)
    # The props' drawable models and their collision files.
    from .chunks import props as props_chunk
    for name, data in props_chunk.model_files().items():
        write_file(os.path.join(out, 'models', 'props', name), data)
    for name, data in props_chunk.collision_files().items():
        write_file(os.path.join(out, 'models', 'props', name), data)
    for name, data in props_chunk.texture_files().items():
        write_file(os.path.join(out, 'models', 'props', name), data)
    catalogue = composite.build()
    parts = compositeparts.pack_files(catalogue)
    write_file(os.path.join(out, 'world.pak'), pack.write([(fid, data) for fid, data in named.values()] +
                                                      worlds.tile_files() + packmodel.pack_files() +
                                                      worldprops.model_files() + parts + anim.texture_files() + monster.pack_files() +
                                                      gadgetitem.pack_files() + itemsounds.pack_files() + water.pack_files() +
                                                      ghosts.pack_files() +
                                                      [(composite.DATA_FILE_ID, catalogue.write())]))
    write_file(os.path.join(out, 'worldmap.pak'), pack.write(gen_worldmap.pack_files()))
    # The composite parts and catalogue alone, for the cases that show
    # characters without a world.
    write_file(os.path.join(out, 'composite.pak'), pack.write(parts + [(composite.DATA_FILE_ID, catalogue.write())]))
    # Those with the pregame's scene, for character select's cases.
    write_file(os.path.join(out, 'pregame.pak'),
               pack.write(parts + pregamescene.pack_files() + [(composite.DATA_FILE_ID, catalogue.write())]))
    _worldprops(out)
    write_file(os.path.join(out, 'composite', 'parts'), ''.join('%d\n' % fid for fid, _ in parts).encode())
    write_file(os.path.join(out, 'charart', 'textures'), ''.join('%d\n' % fid for fid, _ in anim.texture_files()).encode())
    for fid, data in anim.texture_files():
        write_file(os.path.join(out, 'charart', '%d.dds' % fid), data)
    packmodel.write(out, write_file)
    _terrains(out)
    tiletex.write(out, write_file)
    vislight.write(out, write_file)
    for name, e in env.named_envs().items():
        write_file(os.path.join(out, 'env', name + '.env'), env.write(e))
        write_file(os.path.join(out, 'env', name + '.names'), env.write_names(e.names))
        # The fuzz target's seed: a name count and a focus seed, then the chunk.
        write_file(os.path.join(out, 'env', name + '.seed'), bytes([len(e.names), 7]) + env.write(e))
    for name, data in env.textures().items():
        write_file(os.path.join(out, 'env', 'textures', *name.split('\\')), data)
    for name, data in watertex.textures().items():
        write_file(os.path.join(out, 'water', 'textures', *name.split('\\')), data)
    for name, (chunk, names) in env.bad_chunks().items():
        write_file(os.path.join(out, 'env', 'bad_' + name + '.env'), chunk)
        write_file(os.path.join(out, 'env', 'bad_' + name + '.names'), names)
        write_file(os.path.join(out, 'env', 'bad_' + name + '.seed'), bytes([11, 3]) + chunk)


def _worldprops(out):
    lines = []
    for fid, data in worldprops.model_files():
        kind = 'model' if fid in worldprops.MODEL_IDS.values() else 'texture'
        lines.append('%s %d' % (kind, fid))
        write_file(os.path.join(out, 'worldprops', '%d.s0' % fid), data)
    for m, fid in worldprops.MODEL_IDS.items():
        write_file(os.path.join(out, 'worldprops', '%d.s11' % fid), worldprops.collision_stream(m))
    write_file(os.path.join(out, 'worldprops', 'manifest'), ('\n'.join(lines) + '\n').encode())


def _terrains(out):
    inc = ['// Written by tools/worldgen: the generated terrains.']
    inc.append('struct WorldgenTerrain { const char* name; uint32_t dims[2]; float view, elevation, ambient, diffuse; '
               'uint32_t color, tileCount; int shiny; float shinyValues[4]; };')
    inc.append('static const WorldgenTerrain kWorldgenTerrains[] = {')
    for t in worlds.terrains():
        base = os.path.join(out, 'terrain', t.name)
        strip = t.write(False)
        write_file(base + '.strip', strip)
        write_file(base + '.bloat', t.write(True))
        write_file(base + '.tiles', ('\n'.join(t.tile_names) + '\n').encode())
        write_file(base + '.heights', t.heights.astype('<f4').tobytes())
        write_file(base + '.ranges', terrain.chunk_ranges(t.heights).astype('<f4').tobytes())
        v = t.variants.reshape(t.dims[1], t.dims[0] // 4, 4)
        write_file(base + '.variants', (v[..., 0] | v[..., 1] << 2 | v[..., 2] << 4 | v[..., 3] << 6).tobytes())
        code = t.height_code()
        nx, ny = t.dims[0] // 32, t.dims[1] // 32
        if nx * ny <= 64:
            # The oracle's decoder reads back what its encoder wrote.
            h, used = terrain.decode_heights(code, *t.dims)
            if used != len(code) or not np.array_equal(h, t.heights):
                sys.exit('worldgen: the height code of %s does not decode' % t.name)
            for c, img in zip(t.codes, t.shadows):
                if not np.array_equal(terrain.decode_shadow(c), img):
                    sys.exit('worldgen: a shadow code of %s does not decode' % t.name)
            write_file(base + '.shadows', b''.join(np.packbits(img, axis=1).tobytes() for img in t.shadows))
            write_file(base + '.hcode', bytes([nx - 1, ny - 1]) + code)
            write_file(base + '.scode', t.codes[len(t.codes) // 2])
            # The expansion's fuzz seed: the chunk counts, then the chunk.
            write_file(base + '.bseed', bytes([(nx - 1) | (ny - 1) << 3]) + strip)
        shiny = t.shiny or (0.0, 0.0, 0.0, 0.0)
        inc.append('    {"%s", {%d, %d}, %r, %r, %r, %r, 0x%04x, %d, %d, {%s}},' % (
            t.name, t.dims[0], t.dims[1], t.view * 3072.0, t.elevation, t.ambient * 2 / 255, t.diffuse * 2 / 255,
            t.color, len(t.types), t.shiny is not None, ', '.join('%r' % v for v in shiny)))
    inc.append('};')
    # The runtime's table approximations as fastmath.py computes them.
    xs = np.array([1.0, 1.5, 2.0, 3.999, 0.3, 7.0, 1234.5, 9216.0, 1e-6, 65535.0], dtype=np.float32)
    inc.append('struct WorldgenFastMath { float x, recip, recipSqrt, sqrt; };')
    inc.append('static const WorldgenFastMath kWorldgenFastMath[] = {')
    for x, r, q, s in zip(xs, fastmath.recip(xs), fastmath.recip_sqrt(xs), fastmath.sqrt(xs)):
        inc.append('    {%s},' % ', '.join('%.9ef' % v for v in (x, r, q, s)))
    inc.append('};')
    write_file(os.path.join(out, 'terrain.inc'), ('\n'.join(inc) + '\n').encode())


if __name__ == '__main__':
    main()
