"""Minimal model files with an interface image, for the loader of model
pictures in UI frames: loose model files whose image chunk (4003: version,
a word not read, image count, offset of the image bytes, then the image, a
TGA here) is well formed or broken in one way each, and the archive streams
of a model with its images (stream 1 the image, stream 12 the second image)
or with only its stored file (stream 0 with chunks 4003 and 4010, from which
the model layer writes them).

The expected pixels of each good image are computed here from the pixel
rows written, top row first, as ARGB words; the C++ test reads them from
uiimage_expect.inc.

Run: /usr/bin/python3 -m worldgen.models.uiimage OUTDIR"""
import os
import struct
import sys

from .. import riff

IMAGE_CHUNK = 4003
SECOND_CHUNK = 4010


def tga(pixels, top_first):
    """Uncompressed 32-bit TGA (type 2) of rows of (r, g, b, a) pixels, top
    row first. top_first sets the origin bit (0x20): without it the rows are
    stored bottom row first."""
    h, w = len(pixels), len(pixels[0])
    desc = (0x20 if top_first else 0) | 8
    out = bytearray(struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, w, h, 32, desc))
    for row in (pixels if top_first else list(reversed(pixels))):
        for r, g, b, a in row:
            out += bytes([b, g, r, a])
    return bytes(out)


def argb(pixels):
    """The expected ARGB words, top row first."""
    return [a << 24 | r << 16 | g << 8 | b for row in pixels for r, g, b, a in row]


def image_chunk(image, version=1, count=1, offset=16, pad=b''):
    """The chunk: the 16-byte header, `pad` bytes, then the image."""
    return struct.pack('<IIII', version, 0x5EED, count, offset) + pad + image


def model(riff_type, chunks):
    """A model file: a small chunk the loader does not read, then these."""
    return riff.write(riff_type, [(3003, struct.pack('<II', 1, 0))] + list(chunks))


def pattern(w, h, seed):
    """Rows of (r, g, b, a) pixels, every channel different."""
    return [[((x * 37 + y * 11 + seed) % 256, (x * 5 + y * 71 + 2 * seed) % 256, (x * 13 + y * 3 + 3 * seed) % 256,
              (x * 29 + y * 53 + 4 * seed) % 256) for x in range(w)] for y in range(h)]


# The good images: textures have sides of powers of two from 4 up.
WIDE = pattern(8, 4, 1)
SQUARE = pattern(4, 4, 2)
# Images that decode but make no texture: a side not a power of two, or
# below 4.
ODD = pattern(6, 4, 3)
SMALL = pattern(2, 2, 4)


def loose_files():
    """{name: (file bytes, expectation, expected words or None)}: 'image'
    (the decoded image), 'placeholder' (the stand-in texture) or 'none'."""
    wide = tga(WIDE, True)
    square = tga(SQUARE, False)
    good = image_chunk(wide)
    files = {
        'image32.mdl': (model(2, [(IMAGE_CHUNK, good)]), 'image', argb(WIDE)),
        # Type 5, the image four bytes after the header, rows bottom first.
        'image_bottom_up.mdl': (model(5, [(IMAGE_CHUNK, image_chunk(square, offset=20, pad=b'\0\1\2\3'))]),
                        'image', argb(SQUARE)),
        'not_a_container.mdl': (wide, 'none', None),
        'type3.mdl': (model(3, [(IMAGE_CHUNK, good)]), 'none', None),
        'no_image_chunk.mdl': (model(2, [(SECOND_CHUNK, good)]), 'none', None),
        'version2.mdl': (model(2, [(IMAGE_CHUNK, image_chunk(wide, version=2))]), 'none', None),
        'count2.mdl': (model(2, [(IMAGE_CHUNK, image_chunk(wide, count=2))]), 'none', None),
        'count0.mdl': (model(2, [(IMAGE_CHUNK, image_chunk(wide, count=0))]), 'none', None),
        'offset15.mdl': (model(2, [(IMAGE_CHUNK, image_chunk(wide, offset=15))]), 'none', None),
        'offset_past_end.mdl': (model(2, [(IMAGE_CHUNK, image_chunk(wide, offset=16 + len(wide) + 1))]), 'none',
                                None),
        'offset_huge.mdl': (model(2, [(IMAGE_CHUNK, image_chunk(wide, offset=0xFFFFFFF0))]), 'none', None),
        'short_header.mdl': (model(2, [(IMAGE_CHUNK, struct.pack('<III', 1, 0, 1))]), 'none', None),
        # Accepted headers whose image bytes are empty or no image: the
        # header alone (offset 16 is the chunk's end), two bytes skipped to
        # the end, words that no reader takes, an image cut short.
        'offset_at_end.mdl': (model(2, [(IMAGE_CHUNK, image_chunk(b''))]), 'placeholder', None),
        'no_image_bytes.mdl': (model(2, [(IMAGE_CHUNK, image_chunk(b'', offset=18, pad=b'ab'))]), 'placeholder',
                               None),
        'undecodable.mdl': (model(2, [(IMAGE_CHUNK, image_chunk(b'not an image at all, only words'))]),
                            'placeholder', None),
        'cut_image.mdl': (model(2, [(IMAGE_CHUNK, image_chunk(wide[:20]))]), 'placeholder', None),
        'odd_side.mdl': (model(2, [(IMAGE_CHUNK, image_chunk(tga(ODD, True)))]), 'placeholder', None),
        'small_side.mdl': (model(2, [(IMAGE_CHUNK, image_chunk(tga(SMALL, True)))]), 'placeholder', None),
    }
    return files


def archive_streams():
    """The streams of three archive models: {name: bytes}."""
    first = image_chunk(tga(WIDE, True))
    second = tga(SQUARE, False)
    return {
        # Both images in the archive already.
        'both.1': first, 'both.12': second,
        # The image only.
        'image_only.1': first,
        # Only the stored file: the model layer writes streams 1 and 12.
        'stored.0': riff.write(5, [(3003, struct.pack('<II', 1, 0)), (IMAGE_CHUNK, first), (SECOND_CHUNK, second)]),
    }


def write(out_dir):
    folder = os.path.join(out_dir, 'uiimage')
    os.makedirs(folder, exist_ok=True)
    inc = ['// Written by tools/worldgen/models/uiimage.py.\n',
           'struct UiImageLooseCase {\n  const char* file;\n  const char* expect;  // image, placeholder, none\n'
           '  uint32_t width, height;\n  std::vector<uint32_t> argb;\n};\n',
           'const UiImageLooseCase kUiImageLoose[] = {\n']
    dims = {'image32.mdl': (8, 4), 'image_bottom_up.mdl': (4, 4)}
    for name, (data, expect, words) in sorted(loose_files().items()):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)
        w, h = dims.get(name, (0, 0))
        inc.append('  {"%s", "%s", %d, %d, {%s}},\n' % (name, expect, w, h,
                                                        ', '.join('0x%08Xu' % v for v in (words or []))))
    inc.append('};\n')
    for name, data in sorted(archive_streams().items()):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)
    with open(os.path.join(folder, 'uiimage_expect.inc'), 'w') as f:
        f.write(''.join(inc))


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write(sys.argv[1])
