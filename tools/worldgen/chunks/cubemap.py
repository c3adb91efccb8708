"""Cube-map chunks (kind 19): sample points with a DDS cube image each."""
import os
import struct

import numpy as np

SIGNATURE = 0x45425543  # "CUBE"
VERSION = 2
FLAG_GENERAL = 0x1


def dds_cube(side, colours):
    """An uncompressed A8R8G8B8 DDS cube of one level: six faces of numpy
    gradients over the given (r, g, b) face colours."""
    header = struct.pack('<4sIIIIIII', b'DDS ', 124, 0x0000100F, side, side, side * 4, 0, 1)
    header += b'\0' * 44
    header += struct.pack('<IIIIIIII', 32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    header += struct.pack('<IIIII', 0x1008, 0xFE00, 0, 0, 0)
    ramp = np.linspace(0.5, 1.0, side, dtype=np.float64)
    faces = b''
    for r, g, b in colours:
        shade = ramp[:, None] * ramp[None, :]
        px = np.zeros((side, side, 4), np.uint8)  # b, g, r, a in memory
        px[..., 0] = np.round(b * shade)
        px[..., 1] = np.round(g * shade)
        px[..., 2] = np.round(r * shade)
        px[..., 3] = 255
        faces += px.tobytes()
    return header + faces


def sample(x, y, z, flags, image):
    """A 20-byte sample header and its image."""
    return struct.pack('<IfffI', len(image), x, y, z, flags) + image


def write(samples, signature=SIGNATURE, version=VERSION, count=None, end=True):
    """samples: [(x, y, z, flags, image bytes)]."""
    out = bytearray(struct.pack('<IIBH', signature, version, 0, len(samples) if count is None else count))
    for s in samples:
        out += sample(*s)
    if end:
        out += b'\xff'
    return bytes(out)


SKY = [(90, 140, 220), (90, 140, 220), (200, 220, 255), (60, 70, 50), (90, 140, 220), (90, 140, 220)]


def write_seeds(folder):
    """Fuzz seeds, good and bad."""
    os.makedirs(folder, exist_ok=True)
    cube = dds_cube(8, SKY)
    good = [(0.0, 0.0, -100.0, FLAG_GENERAL, cube), (4000.0, 0.0, -100.0, 0, cube), (0.0, 4000.0, 0.0, 0, b'junk')]
    seeds = {
        'samples': write(good),
        'empty': write([]),
        'bad_signature': write(good[:1], signature=0x46554342),
        'bad_version': write(good[:1], version=1),
        'bad_count': write(good[:1], count=2),
        'bad_no_end': write(good[:1], end=False),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name + '.cube'), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    import sys
    write_seeds(sys.argv[1])
