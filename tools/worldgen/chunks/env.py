"""Environment chunks: tables of settings blocks, the global environment and
the zones as row indices, tags and zone polygons; names are indices into the
name list written beside the chunk (the chunk's dependency list).

An Env describes a chunk; write() encodes it, records() decodes the
description (not the bytes) into the settings each record must get, in the
order of FLAT_FIELDS."""
import math
import struct

import numpy as np

from ..models import textures as _tex

MAGIC = 0x92991030
VERSION = 16
VERSION_LONG_SKY = 0x00010010
END = 255

# Tables in chunk order.
CLOUD, SCREEN, HAZE, LIGHTS, EXTRA, SKY, WATER, WIND = range(8)
ROW_BYTES = [10, 6, 19, 8, 2, 15, 57, 4]
OVERRIDE_BITS = [0x1, 0x2, 0x4, 0x8, 0x20, 0x40, 0x80, 0x100]
NO_NAME = 0xFFFF

# The numeric fields of a settings record, in the order the tests compare.
FLAT_FIELDS = (['x', 'y', 'innerSq', 'outerSq', 'flags'] +
               ['cloudOpacity', 'cloudTerrainFade', 'cloudAltitude', 'cloudTexScale', 'cloudWindScroll'] +
               ['bloom', 'saturation', 'tintAmount', 'tint0', 'tint1', 'tint2'] +
               ['haze0', 'haze1', 'haze2', 'hazeNear', 'hazeFar', 'rangeStart', 'rangeEnd'] +
               ['ambient0', 'ambient1', 'ambient2', 'ambientIntensity', 'sun0', 'sun1', 'sun2', 'sunIntensity',
                'sunAngle'] +
               ['skyA', 'skyB', 'skyC', 'skyScroll1', 'skyScroll2', 'sunSize'] +
               ['waterKind', 'waterFlags', 'waterHeight'] + ['water%d' % i for i in range(9)] +
               ['colorA%d' % i for i in range(4)] + ['colorB%d' % i for i in range(4)] +
               ['windHeading', 'windPitch', 'windGust', 'windSpeed'])
NAME_FIELDS = ['cloudTexture', 'extraName', 'skyRamp', 'skyCloud1', 'skyCloud2', 'sunTexture', 'waterPattern',
               'waterPerturbation']
# The fields of each blended block (bytes among them).
BLOCK_FIELDS = {
    SCREEN: ['bloom', 'saturation', 'tintAmount', 'tint0', 'tint1', 'tint2'],
    HAZE: ['haze0', 'haze1', 'haze2', 'hazeNear', 'hazeFar', 'rangeStart', 'rangeEnd'],
    LIGHTS: ['ambient0', 'ambient1', 'ambient2', 'ambientIntensity', 'sun0', 'sun1', 'sun2', 'sunIntensity'],
    SKY: ['skyA', 'skyB', 'skyC', 'skyScroll1', 'skyScroll2', 'sunSize'],
    WATER: ['water%d' % i for i in range(9)] + ['colorA%d' % i for i in range(4)] + ['colorB%d' % i for i in range(4)],
    WIND: ['windHeading', 'windPitch', 'windGust', 'windSpeed'],
}
BYTE_FIELDS = set(['tint0', 'tint1', 'tint2', 'haze0', 'haze1', 'haze2', 'ambient0', 'ambient1', 'ambient2', 'sun0',
                   'sun1', 'sun2'] + ['colorA%d' % i for i in range(4)] + ['colorB%d' % i for i in range(4)])

DEFAULTS = dict({f: 0.0 for f in FLAT_FIELDS}, flags=0xFFFFFFFF, cloudOpacity=1.0, cloudAltitude=1600.0,
                cloudTexScale=4.0, cloudWindScroll=0.5, saturation=1.0, hazeNear=5000.0, hazeFar=15000.0,
                rangeStart=-1000.0, rangeEnd=-1000.0, ambientIntensity=0.7, sunIntensity=0.8,
                sunAngle=math.pi / 4, skyA=1.0)


class Env:
    """tables: 8 lists of row tuples (see ROW_FORMATS); glob: (8 indices, angle
    byte); zones: [(8 indices, cx, cy, inner, outer)]; tags: [(id, index
    (0xFFFF: global), flags)]; polygons: [(zone index, [(x, y)])] or None
    for no field; names: the name list."""

    def __init__(self, tables, glob, zones, tags, polygons, names, version=VERSION):
        self.tables, self.glob, self.zones, self.tags = tables, glob, zones, tags
        self.polygons, self.names, self.version = polygons, names, version

    def long_sky(self):
        return (self.version >> 16) != 0


def _row(table, row, long_sky):
    if table == CLOUD:
        return struct.pack('<BBIBBH', *row)
    if table == SCREEN:
        return struct.pack('<BBB3B', row[0], row[1], row[2], *row[3])
    if table == HAZE:
        return struct.pack('<3BIIii', *row[0], *row[1:])
    if table == LIGHTS:
        return struct.pack('<3BB3BB', *row[0], row[1], *row[2], row[3])
    if table == EXTRA:
        return struct.pack('<H', row[0])
    if table == SKY:
        # (a, ramp, cloud1, cloud2, sun, c, scroll1, scroll2, size, b)
        out = struct.pack('<BHHHHBHHB', *row[:9])
        return out + (struct.pack('<B', row[9]) if long_sky else b'')
    if table == WATER:
        # (kind, flags, height, 9 values, colour1, colour2, pattern, perturbation)
        return struct.pack('<BB3xf9f4B4BHH', row[0], row[1], row[2], *row[3], *row[4], *row[5], row[6], row[7])
    if table == WIND:
        return struct.pack('<4B', *row)
    raise ValueError(table)


def write(env, cut_before=None, extra=b''):
    """The chunk bytes; cut_before: stop before that tag (a missing field)."""
    out = bytearray(struct.pack('<II', MAGIC, env.version))
    for t in range(8):
        if cut_before == t:
            return bytes(out)
        rows = env.tables[t]
        out += bytes([t]) + struct.pack('<H', len(rows))
        for r in rows:
            out += _row(t, r, env.long_sky())
    if cut_before == 8:
        return bytes(out)
    out += bytes([8]) + struct.pack('<8HB', *env.glob[0], env.glob[1])
    if cut_before == 9:
        return bytes(out)
    out += bytes([9]) + struct.pack('<H', len(env.zones))
    for idx, cx, cy, inner, outer in env.zones:
        out += struct.pack('<8HiiII', *idx, cx, cy, inner, outer)
    if cut_before == 11:
        return bytes(out)
    out += bytes([11]) + struct.pack('<H', len(env.tags))
    for tid, index, flags in env.tags:
        out += struct.pack('<HHB', tid, index, flags)
    if env.polygons is not None:
        out += bytes([12]) + struct.pack('<H', len(env.polygons))
        for index, pts in env.polygons:
            out += struct.pack('<BH', len(pts), index)
            for x, y in pts:
                out += struct.pack('<ff', x, y)
    if cut_before == END:
        return bytes(out)
    return bytes(out) + extra + bytes([END])


def write_names(names):
    """The name list: zero-terminated UTF-16 names and an empty one."""
    return b''.join(n.encode('utf-16-le') + b'\0\0' for n in names) + b'\0\0'


# Decoding the description into the settings each record gets (float32).
def _f(v):
    return float(np.float32(v))


def _name(env, i):
    return None if i == NO_NAME else env.names[i]


def _fill(env, rec, idx):
    c = env.tables[CLOUD][idx[CLOUD]]
    rec.update(cloudOpacity=c[0] / 256, cloudTerrainFade=c[1] / 256, cloudAltitude=_f(c[2]),
               cloudTexScale=_f(np.float32(c[3]) * np.float32(15) / np.float32(256) + np.float32(1)),
               cloudWindScroll=c[4] / 256, cloudTexture=_name(env, c[5]))
    s = env.tables[SCREEN][idx[SCREEN]]
    rec.update(bloom=s[0] / 256, saturation=s[1] / 256, tintAmount=s[2] / 256, tint0=s[3][0], tint1=s[3][1],
               tint2=s[3][2])
    h = env.tables[HAZE][idx[HAZE]]
    rec.update(haze0=h[0][0], haze1=h[0][1], haze2=h[0][2], hazeNear=_f(h[1]), hazeFar=_f(h[2]),
               rangeStart=_f(h[3]), rangeEnd=_f(h[4]))
    lt = env.tables[LIGHTS][idx[LIGHTS]]
    rec.update(ambient0=lt[0][0], ambient1=lt[0][1], ambient2=lt[0][2], ambientIntensity=lt[1] / 256,
               sun0=lt[2][0], sun1=lt[2][1], sun2=lt[2][2], sunIntensity=lt[3] / 256)
    rec['extraName'] = _name(env, env.tables[EXTRA][idx[EXTRA]][0])
    k = env.tables[SKY][idx[SKY]]
    rec.update(skyA=k[0] / 256, skyRamp=_name(env, k[1]), skyCloud1=_name(env, k[2]), skyCloud2=_name(env, k[3]),
               sunTexture=_name(env, k[4]), skyC=k[5] / 256, skyScroll1=k[6] / 32768 - 1,
               skyScroll2=k[7] / 32768 - 1, sunSize=k[8] / 256, skyB=k[9] / 256 if env.long_sky() else 0.0)
    w = env.tables[WATER][idx[WATER]]
    rec.update(waterKind=w[0], waterFlags=w[1] & 7, waterHeight=_f(w[2]), waterPattern=_name(env, w[6]),
               waterPerturbation=_name(env, w[7]))
    for i in range(9):
        rec['water%d' % i] = _f(w[3][i])
    for i in range(4):
        rec['colorA%d' % i], rec['colorB%d' % i] = w[4][i], w[5][i]
    d = env.tables[WIND][idx[WIND]]
    pitch = d[1] * 2 * math.pi / 256
    if pitch > math.pi / 2 + 1e-6:
        pitch -= 2 * math.pi
    rec.update(windHeading=d[0] * 2 * math.pi / 256, windPitch=pitch, windGust=d[2] / 256, windSpeed=d[3] * 1000 / 256)


def records(env):
    """[global, zone 0, ...] as dicts of FLAT_FIELDS and NAME_FIELDS, with
    'polygon' (list of points or None) and 'tag' (the last tag row naming it,
    or None)."""
    glob = dict(DEFAULTS, **{n: None for n in NAME_FIELDS})
    glob['sunAngle'] = env.glob[1] * 2 * math.pi / 256
    _fill(env, glob, env.glob[0])
    glob['flags'] = 0xFFFFFFFF
    out = [glob]
    for idx, cx, cy, inner, outer in env.zones:
        z = dict(glob)
        _fill(env, z, idx)
        z.update(x=float(cx), y=float(cy), innerSq=_f(np.float32(inner) * np.float32(inner)),
                 outerSq=_f(np.float32(outer) * np.float32(outer)),
                 flags=sum(b for b, i in zip(OVERRIDE_BITS, idx) if i))
        out.append(z)
    for r in out:
        r['polygon'], r['tag'] = None, None
    for index, pts in env.polygons or []:
        z = out[1 + index]
        z['polygon'] = (z['polygon'] or []) + [(_f(x), _f(y)) for x, y in pts]
        p = np.array(z['polygon'], dtype=np.float64)
        c = p.mean(axis=0)
        z['x'], z['y'] = float(c[0]), float(c[1])
        z['outerSq'] = float(((p - c) ** 2).sum(axis=1).max())
    for tid, index, flags in env.tags:
        out[0 if index == 0xFFFF else 1 + index]['tag'] = (tid, flags & 1)
    return out


def _def(cloud=0, screen=0, haze=0, lights=0, extra=0, sky=0, water=0, wind=0):
    return (cloud, screen, haze, lights, extra, sky, water, wind)


NAMES = ['Env\\CloudLayer0.dds', 'Env\\CloudLayer1.dds', 'Env\\Ramp0.dds', 'Env\\Ramp1.dds', 'Env\\SkyCloud0.dds',
         'Env\\SkyCloud1.dds', 'Env\\Sun.dds', 'Env\\WaterPattern.dds', 'Env\\WaterBump.dds', 'Env\\Extra.txt',
         'env\\ramp0.DDS']


def _tables(water_kind=2):
    return [
        # cloud: opacity, fade, altitude, scale, wind scroll, name
        [(200, 64, 1600, 51, 128, 0), (128, 0, 2400, 255, 32, 1), (255, 128, 900, 0, 255, NO_NAME)],
        # screen: bloom, saturation, tint amount, tint colour
        [(0, 255, 0, (0, 0, 0)), (77, 200, 30, (10, 200, 90)), (255, 0, 128, (255, 255, 255))],
        # haze: colour, near, far, range start, range end
        [((120, 130, 140), 4000, 14000, -1000, -1000), ((10, 20, 250), 1000, 6000, -500, -3000),
         ((90, 200, 160), 2000, 40000, 200, 300)],
        # lights: ambient colour, intensity, sun colour, intensity
        [((60, 60, 80), 179, (250, 240, 220), 204), ((0, 0, 0), 0, (255, 0, 0), 255), ((30, 90, 30), 100,
                                                                                      (200, 200, 200), 50)],
        # extra name
        [(NO_NAME,), (9,)],
        # sky: a, ramp, cloud 1, cloud 2, sun, c, scroll 1, scroll 2, size, b
        [(255, 2, 4, 5, 6, 128, 33000, 31000, 20, 64), (64, 3, 5, NO_NAME, NO_NAME, 0, 0, 65535, 0, 255),
         (128, 10, NO_NAME, 4, 6, 255, 32768, 40000, 128, 1)],
        # water: kind, flags, height, nine values, colour 1, colour 2, pattern, perturbation
        [(0, 0xF8, 0.0, [0.0] * 9, (0, 0, 0, 0), (0, 0, 0, 0), NO_NAME, NO_NAME),
         (water_kind, 0xFF, -150.5, [1.5, 0.25, 0.5, 2.0, 0.125, 3.0, 0.75, 4.0, 16.0], (10, 20, 30, 40),
          (200, 150, 100, 255), 7, 8),
         (1, 2, 300.0, [0.5] * 9, (1, 2, 3, 4), (5, 6, 7, 8), NO_NAME, 8)],
        # wind: heading, pitch, gust, speed
        [(0, 0, 0, 0), (64, 65, 128, 255), (192, 64, 0, 100)],
    ]


def zones_env():
    """The zones world's environment: overlapping circles, polygons (one
    concave), a hard-edged circle, a zone without overrides, an inactive
    tag, duplicate tag ids and a tag on the global environment."""
    zones = [
        (_def(cloud=1, haze=1, lights=1, sky=1), -2000, 0, 800, 2000),
        (_def(screen=1, haze=2, wind=1, water=1), -800, 300, 500, 1800),
        (_def(1, 2, 2, 2, 1, 2, 2, 2), 2500, 2500, 0, 1500),
        (_def(haze=2, sky=2, water=2), 0, 0, 400, 0),  # polygon, fade width 400
        (_def(cloud=2, lights=2), 0, 0, 0, 0),  # polygon, concave, hard edge
        (_def(screen=2), 0, 0, 300, 300),
        (_def(), -1500, 500, 200, 1000),
        (_def(cloud=2, sky=2), -1400, 100, 100, 2500),
    ]
    polygons = [
        (3, [(1200.0, -1800.0), (3000.0, -1700.0), (3300.0, -3000.0), (2000.0, -3800.0)]),
        (3, [(900.0, -3100.0)]),  # a second row of the same zone continues it
        (4, [(-4000.0, -4000.0), (-1000.0, -4000.0), (-1000.0, -3200.0), (-3200.0, -3200.0), (-3200.0, -1500.0),
             (-4000.0, -1500.0)]),
    ]
    tags = [(1, 0xFFFF, 0), (10, 2, 1), (11, 0, 0), (12, 3, 0), (12, 4, 0), (13, 1, 0)]
    return Env(_tables(), (_def(cloud=0, screen=0, haze=0, lights=0, sky=0, water=0, wind=2), 32), zones, tags,
               polygons, NAMES, version=VERSION_LONG_SKY)


def plain_env():
    """No polygons field, short sky rows, one zone without overrides."""
    return Env(_tables(), (_def(), 0), [(_def(), 100, -100, 50, 200)], [], None, NAMES[:10])


def cases_env():
    """Small cases: two zones of weight 0.75 each at (0, 0); a haze-only zone
    of weight 0.25 at (10500, 1000); an inactive zone at (-10000, 0); tags 1
    (global), 2 and 3 (the pair), 4 (haze zone), 5 (inactive zone)."""
    zones = [
        (_def(1, 1, 1, 1, 1, 1, 1, 1), -1000, 0, 0, 2000),
        (_def(2, 2, 2, 2, 0, 2, 2, 2), 1000, 0, 0, 2000),
        (_def(haze=1), 9000, 0, 1000, 2000),
        (_def(1, 1, 1, 1, 1, 1, 1, 1), -10000, 0, 500, 2000),
    ]
    tags = [(1, 0xFFFF, 0), (2, 0, 0), (3, 1, 0), (4, 2, 0), (5, 3, 1)]
    return Env(_tables(), (_def(), 64), zones, tags, [], NAMES, version=VERSION_LONG_SKY)


def daylight_env():
    """A plain day for the maps that had no environment: a pale blue haze
    far off, a warm sun at 56 degrees with a bright ambient term, the
    generated sky ramp, sky clouds and sun, no cloud layer, no water, calm."""
    names = ['Env\\Ramp0.dds', 'Env\\SkyCloud0.dds', 'Env\\Sun.dds']
    tables = [
        [(0, 0, 1600, 51, 128, NO_NAME)],
        [(0, 255, 0, (0, 0, 0))],
        # haze colour (blue, green, red): a pale sky blue
        [((235, 206, 170), 8000, 30000, -1000, -1000)],
        [((110, 100, 95), 190, (225, 240, 255), 230)],
        [(NO_NAME,)],
        # sky: a, ramp, cloud 1, cloud 2, sun, c, scroll 1, scroll 2, size, b
        [(128, 0, 1, NO_NAME, 2, 200, 33500, 32768, 16, 64)],
        [(0, 0xF8, 0.0, [0.0] * 9, (0, 0, 0, 0), (0, 0, 0, 0), NO_NAME, NO_NAME)],
        [(0, 0, 0, 0)],
    ]
    return Env(tables, (_def(), 40), [], [], [], names, version=VERSION_LONG_SKY)


def _sky_ramp(size=64):
    """Pale at the horizon (v = 1) to deep blue at the zenith (v = 0)."""
    v = np.linspace(0, 1, size)[:, None] * np.ones((1, size))
    img = np.zeros((size, size, 4))
    for c, (top, low) in enumerate(((40, 205), (90, 225), (190, 245))):
        img[..., c] = top + (low - top) * v ** 0.7
    img[..., 3] = 255
    return img


def _clouds(size, seed, colour=(255, 255, 255)):
    """Soft white clouds: summed waves, alpha where they rise."""
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:size, 0:size] * (2 * math.pi / size)
    f = np.zeros((size, size))
    for _ in range(6):
        kx, ky = rng.integers(1, 5, 2)
        f += np.sin(kx * x + ky * y + rng.uniform(0, 2 * math.pi))
    a = np.clip((f - 0.5) / 3.0, 0, 1)
    img = np.zeros((size, size, 4))
    img[..., :3] = colour
    img[..., 3] = 255 * a
    return img


def _sun(size=32):
    y, x = np.mgrid[0:size, 0:size] / (size - 1) - 0.5
    r = np.hypot(x, y) * 2
    img = np.zeros((size, size, 4))
    img[..., 0], img[..., 1], img[..., 2] = 255, 250, 225
    img[..., 3] = 255 * np.clip(1.2 - r * 1.2, 0, 1)
    return img


def textures():
    """{file name: DDS bytes} of the sky and cloud textures the zones world and
    the daylight environment name (DXT3, for their alpha)."""
    def dds(img):
        return _tex.dds(np.clip(np.round(img), 0, 255).astype(np.uint8), b'DXT3')
    ramp1 = _sky_ramp()
    ramp1[..., 0] = np.clip(ramp1[..., 0] + 60, 0, 255)  # a warmer evening ramp
    ramp1[..., 2] = np.clip(ramp1[..., 2] - 50, 0, 255)
    return {
        'Env\\Ramp0.dds': dds(_sky_ramp()),
        'Env\\Ramp1.dds': dds(ramp1),
        'Env\\SkyCloud0.dds': dds(_clouds(64, 1)),
        'Env\\SkyCloud1.dds': dds(_clouds(64, 2, (230, 230, 240))),
        'Env\\Sun.dds': dds(_sun()),
        'Env\\CloudLayer0.dds': dds(_clouds(64, 3)),
        'Env\\CloudLayer1.dds': dds(_clouds(64, 4, (220, 225, 235))),
    }


def named_envs():
    """{name: Env} of the good chunks."""
    return {'zones': zones_env(), 'plain': plain_env(), 'cases': cases_env(), 'daylight': daylight_env()}


def bad_chunks():
    """{name: (chunk bytes, name list bytes)} the reader must refuse."""
    z = zones_env()
    names = write_names(z.names)
    good = write(z)

    def variant(**changes):
        e = zones_env()
        for k, v in changes.items():
            setattr(e, k, v)
        return write(e)

    tables_kind = _tables(water_kind=4)
    zones_bad_row = list(z.zones)
    zones_bad_row[1] = (_def(wind=3),) + z.zones[1][1:]
    nan, inf = float('nan'), float('inf')
    out = {
        'short_header': good[:7],
        'magic': struct.pack('<I', MAGIC ^ 1) + good[4:],
        'version': good[:4] + struct.pack('<I', 17) + good[8:],
        'no_screen': write(z, cut_before=SCREEN),
        'no_tags': write(z, cut_before=11),
        'no_end': write(z, cut_before=END),
        'trailing': write(z, extra=b'\x0d'),
        'cut_count': good[:8 + 1 + 1],
        'cut_rows': good[:8 + 3 + 15],
        'row_index': variant(zones=zones_bad_row),
        'water_kind': variant(tables=tables_kind),
        'name_index': variant(names=z.names[:5]),
        'tag_index': variant(tags=z.tags + [(20, 8, 0)]),
        'polygon_index': variant(polygons=z.polygons + [(8, [(0.0, 0.0), (1.0, 0.0), (0.0, 1.0)])]),
        'polygon_empty': variant(polygons=z.polygons + [(5, [])]),
        'polygon_nan': variant(polygons=z.polygons + [(5, [(nan, 0.0), (1.0, 0.0), (0.0, 1.0)])]),
        'polygon_inf': variant(polygons=z.polygons + [(5, [(0.0, inf), (1.0, 0.0), (0.0, 1.0)])]),
    }
    # The name-index variant keeps its chunk and gets the short list.
    return {k: (v, write_names(z.names[:5]) if k == 'name_index' else names) for k, v in out.items()}
