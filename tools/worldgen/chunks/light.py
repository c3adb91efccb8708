"""Light chunks: the map's static point lights."""
import struct

import numpy as np

SIGNATURE = 0x4554494C
VERSION = 2


def write(lights, version=VERSION, count=None):
    """lights: [(x, y, z (ints), near, far (unsigned), (r, g, b), intensity byte)]."""
    out = bytearray(struct.pack('<IBH', SIGNATURE, version, len(lights) if count is None else count))
    for x, y, z, near, far, rgb, i in lights:
        out += struct.pack('<3i2I3BB', x, y, z, near, far, *rgb, i)
    return bytes(out)


def intensity(i):
    """The intensity of an intensity byte: i x 0.234375 - 30."""
    return np.float32(i) * np.float32(0.234375) - np.float32(30)
