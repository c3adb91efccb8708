"""Expected values of the continent renderer's geometry and colours, worked
out from the rules with numpy (single precision where the client uses it):
grid models with and without the one-texel overlap, the border's 16
vertices and 48 indices, a chunk geoset's corner values around a lone
explored block, the draw batches and colours at three zoom blends, the
drifting overlay's fade and the travel marker's angle and alpha.

    python3 gen_render_cases.py OUT.inc
"""
import math
import sys

import numpy as np

f32 = np.float32


def F(v):
    s = '%.9g' % v
    if '.' not in s and 'e' not in s:
        s += '.0'
    return s + 'f'


def grid(rect, nx, ny, tw, th, overlap):
    x0, y0, x1, y1 = map(f32, rect)
    ov = f32(1 if overlap else 0)
    u = (x1 - x0) / (f32(nx) * f32(tw))
    cw, ch = (f32(tw) - ov) * u, (f32(th) - ov) * u
    s0, s1 = f32(0.5) / f32(tw), f32(1) - f32(0.5) / f32(tw)
    t0, t1 = f32(0.5) / f32(th), f32(1) - f32(0.5) / f32(th)
    cells = []
    for i in range(ny):
        for j in range(nx):
            left, top = x0 + f32(j) * cw, y1 - f32(i) * ch
            right, bottom = left + cw, top - ch
            cells.append([(left, top, s0, t0), (left, bottom, s0, t1), (right, top, s1, t0), (right, bottom, s1, t1)])
    return cells


GRIDS = [
    # world 0's parchment over the world (16 x 32 chunks), overlap on
    ((0, -16384, 8192, 0), 4, 8, 512, 512, True),
    # world 0's satellite tiles of 128 texels, overlap off
    ((0, -16384, 8192, 0), 8, 16, 128, 128, False),
    # an odd rectangle, 3 x 2 cells of 64 x 32 texels
    ((-100, -50, 284, 30), 3, 2, 64, 32, True),
]


def border(inner, w, outer):
    x0, y0, x1, y1 = inner
    X0, Y0, X1, Y1 = outer
    pts = [(x0, y1), (x0 + w, y1), (x0, y0), (x0 + w, y0), (x1 - w, y1), (x1, y1), (x1 - w, y0), (x1, y0),
           (x0, y1 - w), (x1, y1 - w), (x0, y0 + w), (x1, y0 + w), (X0, Y1), (X1, Y1), (X0, Y0), (X1, Y0)]
    inset = {1, 3, 4, 6, 8, 9, 10, 11}
    d, e = 0.5 / 32, 31.5 / 32
    verts = [(x, y, e if i in inset else d) for i, (x, y) in enumerate(pts)]
    idx = [0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 5, 9, 0, 9, 8, 10, 11, 7, 10, 7, 2, 12, 0, 2, 12, 2, 14,
           13, 15, 5, 5, 15, 7, 12, 13, 5, 12, 5, 0, 14, 2, 15, 2, 7, 15]
    return verts, idx


def corners(explored, x, y):
    def b(dx, dy):
        return 1.0 if (x + dx, y + dy) in explored else 0.0
    tl = (b(-1, -1) + b(0, -1) + b(-1, 0) + b(0, 0)) / 4
    tr = (b(0, -1) + b(1, -1) + b(0, 0) + b(1, 0)) / 4
    bl = (b(-1, 0) + b(0, 0) + b(-1, 1) + b(0, 1)) / 4
    br = (b(0, 0) + b(1, 0) + b(0, 1) + b(1, 1)) / 4
    return tl, tr, bl, br


def byte(v):
    return max(0, min(255, int(math.floor(v))))


def passes(a, t):
    """The batches' kinds and colours: (name, argb) per model."""
    batches = []
    P = byte(t * 255)
    A = byte(f32(a) * f32(255) * f32(t))
    white = lambda al: (al << 24) | 0xFFFFFF
    grey = lambda v: v * 0x01010101

    def detail(x):
        batches.append([('parchment', white(P))])
        c = f32(x) * f32(t)
        batches.append([('chunk', white(byte(f32(255) * c)))])

    def overview(x):
        if x == 1:
            batches.append([('parchment', white(P))])
        batches.append([('satellite', white(byte(f32(t) * f32(255) * f32(x))))])

    if a == 0:
        overview(1)
    else:
        detail(float(np.sqrt(np.sqrt(f32(a)))))
        if a < 1:
            overview(float(f32(1) - f32(a)))
    batches.append([('frontier', white(P)), ('frontier', white(P))])
    batches.append([('tiled', grey(A))])
    s = min(1.0, max(0.0, float(f32(1) - (f32(a) - f32(0.75)) / f32(0.2))))
    batches.append([('driftB', grey(A)), ('driftA', white(byte(f32(s) * f32(255) * f32(t)))), ('border', grey(P))])
    return batches


def main():
    out = ['// Written by gen_render_cases.py: expected values of the continent renderer.']
    out.append('struct GridCase { float rect[4]; uint32_t nx, ny, tw, th; bool overlap; uint32_t first; };')
    rows, cases = [], []
    for rect, nx, ny, tw, th, overlap in GRIDS:
        cases.append('    {{%s}, %d, %d, %d, %d, %s, %d},' % (', '.join(F(v) for v in rect), nx, ny, tw, th,
                                                           'true' if overlap else 'false', len(rows)))
        for cell in grid(rect, nx, ny, tw, th, overlap):
            for x, y, u, v in cell:
                rows.append('    {%s, %s, %s, %s},' % (F(x), F(y), F(u), F(v)))
    out.append('static const GridCase kGridCases[] = {')
    out += cases
    out.append('};')
    out.append('static const float kGridVertices[][4] = {')
    out += rows
    out.append('};')
    inner, w, outer = (100, -900, 700, -100), 85, (-50, -1000, 900, 20)
    verts, idx = border(inner, w, outer)
    out.append('static const float kBorderInner[4] = {%s};' % ', '.join(F(v) for v in inner))
    out.append('static const float kBorderOuter[4] = {%s};' % ', '.join(F(v) for v in outer))
    out.append('static const float kBorderWidth = %s;' % F(w))
    out.append('static const float kBorderVertices[16][3] = {%s};' % ', '.join(
        '{%s, %s, %s}' % tuple(F(c) for c in v) for v in verts))
    out.append('static const uint16_t kBorderIndices[48] = {%s};' % ', '.join(str(i) for i in idx))
    # A lone explored block at (18, 3) inside chunk (1, 0): the chunk's
    # blocks start at (16, 0).
    explored = {(18, 3)}
    out.append('static const uint32_t kLoneBlock[2] = {18, 3};')
    out.append('static const float kChunkCorners[256][4] = {')
    for i in range(16):
        for j in range(16):
            out.append('    {%s, %s, %s, %s},' % tuple(F(c) for c in corners(explored, 16 + j, i)))
    out.append('};')
    out.append('struct PassModel { const char* name; uint32_t argb; };')
    out.append('struct PassCase { float amount, transparency; uint32_t batches; PassModel models[6][3]; uint32_t counts[6]; };')
    out.append('static const PassCase kPassCases[] = {')
    for a, t in [(1.0, 1.0), (0.5, 1.0), (0.0, 1.0), (0.5, 0.8), (0.85, 1.0), (0.95, 0.6)]:
        b = passes(a, t)
        models = ', '.join('{%s}' % ', '.join('{"%s", 0x%08Xu}' % m for m in batch) for batch in b)
        counts = ', '.join(str(len(batch)) for batch in b)
        out.append('    {%s, %s, %d, {%s}, {%s}},' % (F(a), F(t), len(b), models, counts))
    out.append('};')
    # Marker 0's arrow: p0 against the mission rectangle's centre and the
    # player; (rect, player, p0, angle).
    out.append('struct ArrowCase { int32_t rect[4]; float player[2], marker[2], angle; };')
    out.append('static const ArrowCase kArrowCases[] = {')
    for rect, player, p0 in [((0, 0, 100, 100), (50, 50), (150, 50)), ((0, 0, 100, 100), (200, 60), (150, 50)),
                             ((0, 0, 100, 100), (10, 10), (50, -40)), ((0, 0, 0, 0), (10, 10), (150, 50))]:
        if rect[0] < rect[2] and rect[1] < rect[3]:
            ax, ay = p0[0] - (rect[0] + rect[2]) / 2, p0[1] - (rect[1] + rect[3]) / 2
            bx, by = p0[0] - player[0], p0[1] - player[1]
            dx, dy = (bx, by) if ax * bx + ay * by < 0 else (ax, ay)
            angle = math.atan2(-dy, dx)
        else:
            angle = 0.0
        out.append('    {{%d, %d, %d, %d}, {%s, %s}, {%s, %s}, %s},' % (rect + tuple(F(v) for v in player + p0 + (angle,))))
    out.append('};')
    with open(sys.argv[1], 'w') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
