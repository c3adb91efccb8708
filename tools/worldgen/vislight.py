"""Test vectors of the vis data and light chunks, from the reference coding
in chunks/visdata.py and chunks/light.py:
  visdata.inc    a 2 x 2 map's chunk, damaged variants, the tops expected
                 after applying it and the coast world's chunk
  maplight.inc   a light chunk, damaged variants and the expected entries
  visdata/*.vis  fuzz seeds: chunks in W, H bytes then the chunk"""
import math
import struct

import numpy as np

from . import worlds
from .chunks import light, visdata

# Tops of the blocks before the vis data lowers them: 600 down to -1695.
INITIAL_TOPS = np.array([600.0 - 9.0 * i for i in range(visdata.BLOCKS)], dtype=np.float32)


def check(chunk, width, height):
    """Raises ValueError when the chunk cannot be used; the whole chunk is
    checked: header, version, margin, index, room for base and scale, and
    every chunk's coding."""
    if len(chunk) < 16:
        raise ValueError('header')
    sig, version, margin, count = struct.unpack_from('<IIfI', chunk)
    if sig != visdata.SIGNATURE or version != visdata.VERSION:
        raise ValueError('header')
    if count > len(chunk) - 16 or not math.isfinite(margin):
        raise ValueError('size or margin')
    data = chunk[16:16 + count]
    if 4 * width * height > len(data):
        raise ValueError('index')
    for i in range(width * height):
        offset = struct.unpack_from('<i', data, 4 * i)[0]
        if offset == -1:
            continue
        if offset < 0 or offset + 8 > len(data):
            raise ValueError('offset')
        base, scale = struct.unpack_from('<2f', data, offset)
        with np.errstate(over='ignore'):
            top = np.float32(base) + np.float32(255) * np.float32(scale)
        if not (math.isfinite(base) and math.isfinite(scale) and math.isfinite(top)):
            raise ValueError('heights')
        visdata.decode(data, offset + 8)


def _test_chunk():
    rng = np.random.default_rng(64)
    rest = visdata.random_chunk(rng)[:visdata.BLOCKS - 17]
    # Twelve blocks skipped by 0, 0, 10; five of 7 by 7, 7, 3.
    coded = bytes([0, 0, 10, 7, 7, 3]) + visdata.encode_tail(rest)
    values, end = visdata.decode(coded, 0)
    assert end == len(coded) and values[:17] == [0] * 12 + [7] * 5 and values[17:] == rest
    other = visdata.encode(visdata.random_chunk(rng))
    chunks = {(0, 0): (-1000.0, 2.0, coded), (0, 1): (-300.0, -3.5, other), (1, 1): (-1000.0, 2.0, coded)}
    return visdata.height_data(2, 2, chunks), coded


def _bytes(name, data):
    return 'static const uint8_t %s[] = {%s};' % (name, ', '.join('%d' % b for b in data) or '0')


def _floats(values):
    return ', '.join('%.9ef' % v for v in values)


def _tops(data, width, height):
    return [visdata.apply(data, width, height, i % width, i // width, INITIAL_TOPS) for i in range(width * height)]


def write(out, write_file):
    import os
    data, coded = _test_chunk()
    good = visdata.write(12.5, data)
    check(good, 2, 2)
    n = len(data)
    first = struct.unpack_from('<i', data, 0)[0]
    bad = {
        'signature': b'VISX' + good[4:],
        'version': visdata.write(12.5, data, version=1),
        'short_header': good[:12],
        'count_past_end': visdata.write(12.5, data, count=n + 1)[:16 + n],
        'index_short': visdata.write(12.5, data[:12]),
        'offset_no_room': visdata.write(12.5, struct.pack('<i', n - 4) + data[4:]),
        'offset_negative': visdata.write(12.5, struct.pack('<i', -2) + data[4:]),
        'offset_past_end': visdata.write(12.5, struct.pack('<i', n + 100) + data[4:]),
        'run_past_last_block': visdata.write(12.5, data[:first + 8] + bytes([9, 9, 255]) + data[first + 11:]),
        'short_coding': visdata.write(12.5, data[:first + 8] + coded[:-1]),
        'margin_nan': visdata.write(float('nan'), data),
        'base_infinite': visdata.write(12.5, data[:first] + struct.pack('<f', float('inf')) + data[first + 4:]),
        'scale_huge': visdata.write(12.5, data[:first + 4] + struct.pack('<f', 3e38) + data[first + 8:]),
    }
    for name, chunk in bad.items():
        try:
            check(chunk, 2, 2)
        except ValueError:
            continue
        raise SystemExit('worldgen: the damaged vis data %s passes the check' % name)
    empty = visdata.write(0.0, visdata.height_data(2, 2, {}))
    check(empty, 2, 2)
    coast = visdata.world_chunk(3, 2, worlds.SEEDS['coast'])
    check(coast, 3, 2)

    inc = ['// Written by tools/worldgen: vis data test vectors.']
    inc.append(_bytes('kVisTestChunk', good))
    inc.append(_bytes('kVisEmptyChunk', empty))
    inc.append('static const float kVisTestMargin = 12.5f;')
    inc.append('static const float kVisInitialTops[256] = {%s};' % _floats(INITIAL_TOPS))
    inc.append('// The tops after chunk x + 2 y of the 2 x 2 test map.')
    inc.append('static const float kVisTestTops[4][256] = {%s};' % ', '.join(
        '{%s}' % _floats(t) for t in _tops(data, 2, 2)))
    for name, chunk in bad.items():
        inc.append(_bytes('kVisBad_' + name, chunk))
    inc.append('struct WorldgenVisBad { const char* name; const uint8_t* data; uint32_t bytes; };')
    inc.append('static const WorldgenVisBad kVisBad[] = {%s};' % ', '.join(
        '{"%s", kVisBad_%s, %d}' % (name, name, len(chunk)) for name, chunk in bad.items()))
    coast_data = coast[16:]
    inc.append('static const float kVisCoastMargin = %.9ef;' % struct.unpack_from('<f', coast, 8)[0])
    inc.append('// The tops after chunk x + 3 y of the coast world.')
    inc.append('static const float kVisCoastTops[6][256] = {%s};' % ', '.join(
        '{%s}' % _floats(t) for t in _tops(coast_data, 3, 2)))
    write_file(os.path.join(out, 'visdata.inc'), ('\n'.join(inc) + '\n').encode())
    seeds = {'test': (2, 2, good), 'empty': (2, 2, empty), 'coast': (3, 2, coast)}
    seeds.update({'bad_' + k: (2, 2, v) for k, v in bad.items()})
    for name, (w, h, chunk) in seeds.items():
        write_file(os.path.join(out, 'visdata', name + '.vis'), bytes([w, h]) + chunk)

    lights = [(100, -200, -50, 10, 500, (255, 128, 0), 0),
              (-3000, 4000, 0, 0, 1000, (1, 2, 3), 128),
              (16777217, -16777219, 7, 4294967295, 16777217, (10, 20, 30), 255)]
    chunk = light.write(lights)
    inc = ['// Written by tools/worldgen: light test vectors.']
    inc.append(_bytes('kLightChunk', chunk))
    inc.append(_bytes('kLightEmpty', light.write([])))
    inc.append('struct WorldgenLight { float position[3]; uint8_t color[3]; float intensity, nearDist, farDist; };')
    rows = []
    for x, y, z, near, far, rgb, i in lights:
        pos = [np.float32(v) for v in (x, y, z)]
        rows.append('{{%s}, {%d, %d, %d}, %.9ef, %.9ef, %.9ef}' % (
            _floats(pos), *rgb, light.intensity(i), np.float32(near), np.float32(far)))
    inc.append('static const WorldgenLight kLightExpected[] = {%s};' % ', '.join(rows))
    lbad = {'short_header': chunk[:6], 'signature': b'LITX' + chunk[4:], 'version': light.write(lights, version=1),
            'count_past_end': light.write(lights, count=4), 'cut_record': chunk[:-1]}
    for name, c in lbad.items():
        inc.append(_bytes('kLightBad_' + name, c))
    inc.append('struct WorldgenLightBad { const char* name; const uint8_t* data; uint32_t bytes; };')
    inc.append('static const WorldgenLightBad kLightBad[] = {%s};' % ', '.join(
        '{"%s", kLightBad_%s, %d}' % (name, name, len(c)) for name, c in lbad.items()))
    write_file(os.path.join(out, 'maplight.inc'), ('\n'.join(inc) + '\n').encode())
