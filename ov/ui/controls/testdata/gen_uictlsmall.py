#!/usr/bin/env python3
"""Expected tables of the small game controls' tests (group header, bullet,
slider, shy text, drop menu, stat row, placement proxy, selection band),
worked out from the controls' rules on their own (standard library only).

    python3 gen_uictlsmall.py > uictlsmall_cases.inc
"""


def image_uv(index, img, art):
    """Top-left texture coordinate of an image of a list cut from art."""
    per_row = art[0] // img[0]
    x, y = index % per_row * img[0], index // per_row * img[1]
    return ((x + 0.5) / art[0], (y + 0.5) / art[1])


def f(x):
    return f"{float(x)!r}f"


def main():
    out = []
    w = out.append
    w("// Written by gen_uictlsmall.py; do not edit.")
    w("")
    # Expand button: image 0 closed, +2 open, +1 hovered; art 32 x 32 of 16 x 16.
    w("// {checked, hovered, image, u, v}")
    w("const ExpandCase kExpandCases[] = {")
    for checked in (0, 1):
        for hovered in (0, 1):
            i = 2 * checked + hovered
            u, v = image_uv(i, (16, 16), (32, 32))
            w(f"    {{{checked}, {hovered}, {i}, {f(u)}, {f(v)}}},")
    w("};")
    w("")
    # Bullet: state 0 shows image 1, any other state image 0; art 32 x 16 of 13 x 13.
    w("// {state, image, u, v}")
    w("const BulletCase kBulletCases[] = {")
    for state in (0, 1, 5):
        i = 1 if state == 0 else 0
        u, v = image_uv(i, (13, 13), (32, 16))
        w(f"    {{{state}, {i}, {f(u)}, {f(v)}}},")
    w("};")
    w("")
    # Slider: track grid and thumb art by enabled state; the look's three sizes.
    w("// {enabled, kind (1 track, 2 thumb), art}")
    w("const SliderArtCase kSliderArtCases[] = {")
    for enabled in (1, 0):
        w(f"    {{{enabled}, 1, {134729 if enabled else 205451}}},")
        w(f"    {{{enabled}, 2, {134730 if enabled else 205452}}},")
    w("};")
    w("// the slider look: track thickness, thumb height, thumb width (the art's sizes)")
    w("const float kSliderLook[3] = {16, 32, 32};")
    w("")
    # Shy text: entering fades 1.0 -> 0.2 in 0.2 s, leaving 0.2 -> 1.0 in 0.6 s.
    w("// {entering, from, to, seconds}")
    w("const ShyFadeCase kShyFadeCases[] = {")
    w(f"    {{1, {f(1.0)}, {f(0.2)}, {f(0.2)}}},")
    w(f"    {{0, {f(0.2)}, {f(1.0)}, {f(0.6)}}},")
    w("};")
    w("")
    # Drop menu button: the kinds it asks of itself per layer (0: none).
    w("// {open, hot, layer 0 kind, layer 1 kind, layer 2 kind}")
    w("const MenuKindCase kMenuKindCases[] = {")
    for is_open in (0, 1):
        for hot in (0, 1):
            k0 = 1 if is_open else 2
            k1 = 4 if is_open else 5
            k2 = 3 if (not is_open and hot) else 0
            w(f"    {{{is_open}, {hot}, {k0}, {k1}, {k2}}},")
    w("};")
    w("")
    # Stat row: text 4 for values of 0 and above, 5 below, with the magnitude.
    w("// {value, text id, magnitude}")
    w("const StatCase kStatCases[] = {")
    for value in (-5, 0, 7, 2**31 - 1, -2**31, -1):
        text = 4 if value >= 0 else 5
        w(f"    {{{value if value != -2**31 else '-2147483647 - 1'}, {text}, {abs(value)}u}},")
    w("};")
    w("")
    # Placement proxy: arrow keys move by one UI scale step.
    w("// {key, dx, dy} in UI scale steps")
    w("const ArrowCase kArrowCases[] = {")
    for key, dx, dy in ((28, 0, -1), (29, -1, 0), (30, 1, 0), (31, 0, 1)):
        w(f"    {{{key}, {dx}, {dy}}},")
    w("};")
    w("")
    # Selection band: ten vertices, outer and inner corners in turn; u 0 to 1
    # along the outline, v from outer to inner per geoset.
    corners = [(0, 0), (0, 1), (1, 1), (1, 0), (0, 0)]
    inward = [(1, 1), (1, -1), (-1, -1), (-1, 1), (1, 1)]
    w("// {narrow, geoset, vertex, x, y, u, v}")
    w("const BandVertexCase kBandVertexCases[] = {")
    for narrow, width in ((0, 10 / 77), (1, 4 / 77)):
        for geoset, (vo, vi) in enumerate(((0.5, 1.0), (0.0, 0.5))):
            for i in range(5):
                x, y = corners[i]
                dx, dy = inward[i]
                u = i / 4
                w(f"    {{{narrow}, {geoset}, {2 * i}, {f(x)}, {f(y)}, {f(u)}, {f(vo)}}},")
                w(f"    {{{narrow}, {geoset}, {2 * i + 1}, {f(x + dx * width)}, {f(y + dy * width)}, {f(u)}, {f(vi)}}},")
    w("};")
    # Offsets after two seconds: speed x 2 modulo 1.
    w("// {narrow, offset after 2 s}")
    w("const BandOffsetCase kBandOffsetCases[] = {")
    for narrow, speed in ((0, 0.5), (1, 0.2)):
        w(f"    {{{narrow}, {f((speed * 2) % 1.0)}}},")
    w("};")
    print("\n".join(out))


main()
