#!/usr/bin/env python3
"""Expected tables of the game button and dialog frame tests, worked out
from the looks' rules on their own (standard library only).

    python3 gen_ctlcore_tables.py > ctlcore_tables.inc
"""

# --- Buttons -----------------------------------------------------------------
BACKGROUND, PROMINENT_A, PROMINENT_B = 0x20000, 0x4000, 0x400000
COMPACT, MIN100, MIN120 = 0x01, 0x02, 0x04

ART_SETS = {  # (disabled, pushed or checked, otherwise)
    "compact": (134707, 134708, 134709),
    "prominent": (134703, 195338, 134702),
    "normal": (134703, 134704, 134705),
}


def button_art(class_flags, styles, enabled, down):
    if class_flags & COMPACT:
        s = ART_SETS["compact"]
    elif styles & (PROMINENT_A | PROMINENT_B):
        s = ART_SETS["prominent"]
    else:
        s = ART_SETS["normal"]
    return s[0] if not enabled else s[1] if down else s[2]


def check_image(enabled, checked, pushed):
    if not enabled:
        return 4 if checked else 5
    return 2 * checked + pushed


def image_uv(index, img, art):
    """Top-left texture coordinate of an image of a list cut from art."""
    per_row = art[0] // img[0]
    x, y = index % per_row * img[0], index // per_row * img[1]
    return ((x + 0.5) / art[0], (y + 0.5) / art[1])


def button_insets(class_flags, down):
    compact = class_flags & COMPACT
    l, b, r, t = (6, 5, 8, 6) if compact else (10, 11, 10, 9)
    if down:
        if not compact:
            l, r = l + 1, r - 1
        b, t = b - 1, t + 1
    return (l, b, r, t)


def min_width(class_flags, natural):
    least = 100 if class_flags & MIN100 else 120 if class_flags & MIN120 else 0
    return max(natural, least)


# --- Dialogs -----------------------------------------------------------------
CLOSE, NO_KEY, NO_REPORT, RES_W, RES_H, THIN, TITLE, TRANSLUCENT = 1, 2, 4, 8, 16, 32, 64, 128


def effective(flags):
    return flags | TITLE if flags & (RES_W | RES_H) else flags


def dialog_insets(flags):
    f = effective(flags)
    l, b, r, t = 9, 10, 9, 3
    if not f & THIN:
        l, b, r, t = l + 5, b + 6, r + 5, t + 7
    if f & TITLE:
        t += 20
    elif f & CLOSE:
        t = 16
    return (l, b, r, t)


def dialog_art(flags, highlighted):
    """(title strip art or 0, body art, body tint or 0)"""
    f = effective(flags)
    if not f & TITLE:
        return (0, 134710, 0x50FFFFFF if f & TRANSLUCENT else 0)
    if not f & (RES_W | RES_H):
        body = 134712
    elif highlighted:
        body = 158484
    elif (f & (RES_W | RES_H)) == RES_W:
        body = 293020
    elif (f & (RES_W | RES_H)) == RES_H:
        body = 293021
    else:
        body = 134711
    return (134731, body, 0)


def close_offsets(flags):
    f = effective(flags)
    return (-8, -2) if f & TITLE else (-10, 2)


def hit(flags, w, h, x, y):
    """The element code, or 0 when the rules leave the code alone."""
    f = effective(flags)
    if f & (RES_W | RES_H) and w - 28 <= x < w and 0 <= y < 24:
        both = RES_W | RES_H
        return 6 if f & both == both else 9 if f & RES_W else 10
    dx, dy = close_offsets(flags)
    if f & CLOSE and w + dx - 16 <= x < w + dx and h + dy - 16 <= y < h + dy:
        return 2
    if f & TITLE and 0 <= x < w and h - 20 <= y < h:
        return 12
    return 0


def close_image(click, track):
    if track == 2:
        return 2 if click == 2 else 1
    return 0


def main():
    out = []
    w = out.append
    w("// Written by gen_ctlcore_tables.py; do not edit.")
    w("")
    # Button art: every set in every state.
    w("// {class flags, styles, enabled, pushed, checked, art}")
    w("const BtnArtCase kBtnArtCases[] = {")
    sets = [(COMPACT, BACKGROUND), (0, BACKGROUND | PROMINENT_A), (0, BACKGROUND | PROMINENT_B), (0, BACKGROUND)]
    states = [(1, 0, 0), (1, 1, 0), (1, 0, 1), (0, 0, 0), (0, 1, 0), (0, 0, 1)]
    for cf, st in sets:
        for en, pu, ch in states:
            w(f"    {{{cf:#x}, {st:#x}, {en}, {pu}, {ch}, {button_art(cf, st, en, pu or ch)}}},")
    w("};")
    w("")
    w("// {enabled, checked, pushed, image, u, v}: the mark's top-left texture coordinate")
    w("const BtnCheckCase kBtnCheckCases[] = {")
    for en in (1, 0):
        for ch in (0, 1):
            for pu in (0, 1):
                i = check_image(en, ch, pu)
                u, v = image_uv(i, (21, 21), (128, 32))
                w(f"    {{{en}, {ch}, {pu}, {i}, {u!r}f, {v!r}f}},")
    w("};")
    w("")
    w("// {class flags, pushed or checked, left, bottom, right, top}")
    w("const BtnInsetCase kBtnInsetCases[] = {")
    for cf in (0, COMPACT):
        for down in (0, 1):
            l, b, r, t = button_insets(cf, down)
            w(f"    {{{cf:#x}, {down}, {l}, {b}, {r}, {t}}},")
    w("};")
    w("")
    w("// {class flags, caption characters, measured width}: characters 7 wide, lines 14 high")
    w("const BtnWidthCase kBtnWidthCases[] = {")
    for cf in (0, MIN100, MIN120, MIN100 | MIN120):
        for chars in (2, 20):
            natural = max(chars * 7, 14)
            w(f"    {{{cf:#x}, {chars}, {min_width(cf, natural)}}},")
    w("};")
    w("")
    # Dialogs.
    combos = sorted({f for f in range(256) if not f & (NO_KEY | NO_REPORT)})
    w("// {flags, left, bottom, right, top}")
    w("const DlgInsetCase kDlgInsetCases[] = {")
    for f in combos:
        l, b, r, t = dialog_insets(f)
        w(f"    {{{f:#x}, {l}, {b}, {r}, {t}}},")
    w("};")
    w("")
    w("// {flags, highlighted, title strip art, body art, body tint}")
    w("const DlgArtCase kDlgArtCases[] = {")
    for f in combos:
        for hl in (0, 1):
            ta, body, tint = dialog_art(f, hl)
            w(f"    {{{f:#x}, {hl}, {ta}, {body}, {tint:#x}}},")
    w("};")
    w("")
    w("// {flags, width, height, x, y, element (0: left as it was)}")
    w("const DlgHitCase kDlgHitCases[] = {")
    sizes = [(200, 150), (60, 30)]
    for f in (CLOSE, CLOSE | TITLE, RES_W | CLOSE, RES_H, RES_W | RES_H | CLOSE, 0):
        for sw, sh in sizes:
            pts = set()
            for x in (0, sw - 29, sw - 28, sw - 18, sw - 11, sw - 10, sw - 1, sw):
                for y in (-1, 0, 23, 24, sh - 21, sh - 20, sh - 18, sh - 3, sh - 2, sh + 1):
                    pts.add((x, y))
            for x, y in sorted(pts):
                w(f"    {{{f:#x}, {sw}, {sh}, {x}, {y}, {hit(f, sw, sh, x, y)}}},")
    w("};")
    w("")
    w("// {flags, close box rectangle from the frame's upper-right corner: x0, y0, x1, y1}")
    w("const DlgCloseBoxCase kDlgCloseBoxCases[] = {")
    for f in (CLOSE, CLOSE | TITLE):
        dx, dy = close_offsets(f)
        w(f"    {{{f:#x}, {dx - 16}, {dy - 16}, {dx}, {dy}}},")
    w("};")
    w("")
    w("// {clicked element, tracked element, image, u, v}")
    w("const DlgCloseImageCase kDlgCloseImageCases[] = {")
    for click, track in ((0, 0), (0, 2), (2, 2), (2, 0), (12, 2)):
        i = close_image(click, track)
        u, v = image_uv(i, (16, 16), (64, 16))
        w(f"    {{{click}, {track}, {i}, {u!r}f, {v!r}f}},")
    w("};")
    print("\n".join(out))


if __name__ == "__main__":
    main()
