"""Water chunks: the reflection quality and the 32 noise layer names."""
import struct

VERSION = 1
LAYERS = 32


def write(quality=1, version=VERSION):
    return struct.pack('<IB', version, quality)


def noise_names(count=LAYERS):
    return ['Water\\Noise%02d.tga' % i for i in range(count)]
