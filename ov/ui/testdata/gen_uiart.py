#!/usr/bin/env python3
"""Writes uiart_expected.inc: the geometry the art helpers must build,
worked out here from the rules: loading bars (vertices and texture
coordinates), textured quads with several coordinate sets, and the
rectangles and art files of highlights, banners, panels and markers.

Run: python3 gen_uiart.py > uiart_expected.inc
"""
import sys

PIECE, BAR_H = 384.0, 128.0


def loading_bar(w, h):
    left, right, u1 = PIECE, w - PIECE, 0.75
    if w - PIECE < PIECE:
        left = right = w / 2
        u1 = (w / 2) / PIECE
    rows = []
    for x, u in ((0.0, 1 / 1024), (left, u1), (right, u1), (w, 0.0)):
        rows.append((x, h, 0.0, u, 1 / 256))          # top
        rows.append((x, h - BAR_H, 0.0, u, 255 / 256))  # bottom
    return rows


def quad(w, h, sets):
    rows = []
    for x, y, du, dv in ((0, h, 0, 0), (w, h, 1, 0), (0, 0, 0, 1), (w, 0, 1, 1)):
        row = [x, y, 0.0]
        for (u, v), (eu, ev) in sets:
            row += [u + du * eu, v + dv * ev]
        rows.append(tuple(row))
    return rows


def f(v):
    return repr(float(v)) + 'f'


out = sys.stdout
out.write('// Written by gen_uiart.py.\n')
out.write('#define UI_ART_LOADING_BARS \\\n')
for w, h in ((1000, 200), (768, 128), (767, 300), (600, 200), (100, 140), (2048, 1536)):
    verts = loading_bar(float(w), float(h))
    out.write('  {%s, %s, {%s}}, \\\n' % (f(w), f(h), ', '.join('{%s}' % ', '.join(f(x) for x in r) for r in verts)))
out.write('\n')

out.write('#define UI_ART_QUADS \\\n')
quads = [((64, 32), []),
         ((100, 50), [((0, 0), (1, 1))]),
         ((256, 128), [((0.25, 0.5), (0.5, -0.5)), ((0, 1), (2, -1)), ((0.125, 0), (0.0625, 0.75))])]
for (w, h), sets in quads:
    verts = quad(float(w), float(h), sets)
    origins = ', '.join('{%s, %s}' % (f(u), f(v)) for (u, v), _ in sets) or '{0, 0}'
    extents = ', '.join('{%s, %s}' % (f(u), f(v)) for _, (u, v) in sets) or '{0, 0}'
    out.write('  {%s, %s, %d, {%s}, {%s}, {%s}}, \\\n' % (
        f(w), f(h), len(sets), origins, extents,
        ', '.join('{%s}' % ', '.join(f(x) for x in r) for r in verts)))
out.write('\n')

# Highlights: {rect, selected, highlighted, art file id (0: nothing), drawn rect}.
out.write('#define UI_ART_HIGHLIGHTS \\\n')
for sel, hl in ((0, 0), (1, 0), (0, 1), (1, 1)):
    art = {(0, 0): 0, (0, 1): 122679, (1, 0): 122681, (1, 1): 122683}[(sel, hl)]
    x0, y0, x1, y1 = 10, 20, 110, 60
    out.write('  {{%d, %d, %d, %d}, %d, %d, %du, {%d, %d, %d, %d}}, \\\n' % (
        x0, y0, x1, y1, sel, hl, art, x0 - 2, y0 - 2, x1 + 2, y1 + 2))
out.write('\n')

# Art of the frame procedures for a frame of 300 x 200: {what, art file id,
# rect relative to the client origin}. The panel covers its whole frame,
# inside which its insets {left 8, bottom 14, right 16, top 10} leave the
# client area; the marker hangs off the client area's top-left corner.
W, H = 300, 200
L, B = 8, 14
out.write('#define UI_ART_FRAMES \\\n')
out.write('  {"banner", 164426u, {0, 0, %d, 64}}, \\\n' % W)
out.write('  {"panel", 164437u, {%d, %d, %d, %d}}, \\\n' % (-L, -B, W - L, H - B))
out.write('  {"marker", 192402u, {%d, %d, %d, %d}}, \\\n' % (0 - 16, H - 12, 0, H + 4))
out.write('\n')
