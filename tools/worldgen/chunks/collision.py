"""Collision shapes: closed outlines, points {x, y, flags} (flag bits 0 and
1: the edge to the next point blocks)."""
import struct

SIGNATURE = 0xFA9A8550
HEADER = 9
POINT = 9


def write(shapes, version=0, total=None):
    """shapes: lists of (x, y, flags)."""
    if total is None:
        total = sum(len(s) for s in shapes)
    out = bytearray(struct.pack('<IBHH', SIGNATURE, version, len(shapes), total))
    for shape in shapes:
        out.append(len(shape))
        for x, y, flags in shape:
            out += struct.pack('<iiB', x, y, flags)
    return bytes(out)


def path_build(shapes):
    """The path builder's vertices and segment points of the shapes: a
    segment opened on a shape's last point closes at its first point."""
    vertices, segments = [], []
    segment = 0x8000
    for shape in shapes:
        open_ = False
        for i, (x, y, flags) in enumerate(shape):
            vflags, vseg = 0, 0
            if open_:
                segments.append((float(x), float(y)))
                open_ = False
            if flags & 3:
                if flags & 1:
                    vflags |= 0x0C
                if flags & 2:
                    vflags |= 0x14
                vseg = segment - 0x10000 if segment >= 0x8000 else segment
                segment += 1
                segments.append((float(x), float(y)))
                open_ = True
            if i + 1 == len(shape):
                vflags |= 0x02
            vertices.append((float(x), float(y), vflags, vseg))
        if open_:
            segments.append((float(shape[0][0]), float(shape[0][1])))
    return vertices, segments
