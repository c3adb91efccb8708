#!/usr/bin/env python3
"""Writes uictllooks_cases.inc: the expected art, geometry and records of the
game's control looks, worked out here from the looks' rules, apart from the
code under test.

    python3 ov/ui/controls/gen_uictllooks.py > ov/ui/controls/uictllooks_cases.inc
"""

# Panel backgrounds: the flags in the order they are tried, with their art,
# texture operation and layer; no flag of these: the default art.
PANEL_ORDER = [(0x01, 144524, 7, 9), (0x08, 156340, 4, 0), (0x02, 134696, 7, 0),
               (0x04, 134697, 7, 0), (0x10, 191395, 7, 0)]
PANEL_DEFAULT = (134698, 7, 0)


def panel(flags):
    for flag, art, op, layer in PANEL_ORDER:
        if flags & flag:
            return art, op, layer
    return PANEL_DEFAULT


def panel_insets(flags):
    if flags & 0x01:
        return None
    return (4, 9, 4, 10) if flags & 0x08 else (6, 4, 6, 4)


# Close boxes: offsets from the frame's upper right corner {x1 - a, y1 - b,
# x1 - c, y1 - d}, and the hit test in frame coordinates.
TIP_BOX = (20, 20, 4, 4)
HINT_BOX = (18, 26, 2, 10)


def box(rect, offsets):
    x0, y0, x1, y1 = rect
    a, b, c, d = offsets
    return (x1 - a, y1 - b, x1 - c, y1 - d)


def hit(w, h, x, y, offsets):
    a, b, c, d = offsets
    return 2 if (w - a <= x < w - c and h - b <= y < h - d) else 0


def tip_insets(close):
    return (7, 9, 7, 20 if close else 9)


def hint_insets(close):
    return (10, 12, 10, 26 if close else 12)


def hint_art(flags):
    if flags & 0x02:
        return 151819, 'warning'
    if flags & 0x04:
        return 344369, 'alternate'
    return 151817, 'standard'


# The indicator image of an input method: images 0..23 of art 8959, 7 to a
# row of 17 x 17 on a 128 x 128 page.
def ime_index(lang, mode):
    if lang in (0, 5):
        return -1
    if mode < 0x10000:
        i = lang if mode else 0
    elif lang == 2:
        i = mode // 65536 + 4
    elif lang == 3:
        i = mode // 65536 + 15
    else:
        return -1
    return i if i < 24 else -1


def ime_uv(index):
    col, row = index % 7, index // 7
    return ((col * 17 + 0.5) / 128, (row * 17 + 0.5) / 128)


def f(v):
    return repr(float(v)) + 'f'


def main():
    out = []
    w = out.append
    w('// Written by gen_uictllooks.py; do not edit.')
    w('')
    w('// Panel class flags -> art, texture operation, layer, tinted, insets (none: -1).')
    w('struct PanelCase { uint32_t flags, art, op, layer; bool tinted; float insets[4]; };')
    w('const PanelCase kPanelCases[] = {')
    for flags in range(64):
        art, op, layer = panel(flags)
        ins = panel_insets(flags) or (-1, -1, -1, -1)
        w('    {0x%02X, %d, %d, %d, %s, {%s}},' % (flags, art, op, layer, 'true' if flags & 0x20 else 'false',
                                                 ', '.join(f(v) for v in ins)))
    w('};')
    w('')
    # Tip and hint geometry on a frame of 200 x 100 without insets offset:
    # the frame rectangle in client coordinates is {-l, -b, 200 - l, 100 - b}.
    W, H = 200, 100
    w('// Tip frame and hint box geometry on a %d x %d frame: insets, the close box in' % (W, H))
    w('// client coordinates, and hit tests {x, y, element}.')
    w('struct BoxCase { bool hint; uint32_t flags; float insets[4]; float box[4]; };')
    w('const BoxCase kBoxCases[] = {')
    for hint in (False, True):
        for close in (False, True):
            ins = hint_insets(close) if hint else tip_insets(close)
            rect = (-ins[0], -ins[1], W - ins[0], H - ins[1])
            b = box(rect, HINT_BOX if hint else TIP_BOX) if close else (0, 0, 0, 0)
            w('    {%s, %d, {%s}, {%s}},' % ('true' if hint else 'false', 1 if close else 0,
                                            ', '.join(f(v) for v in ins), ', '.join(f(v) for v in b)))
    w('};')
    w('struct HitCase { bool hint; float x, y; uint32_t element; };')
    w('const HitCase kHitCases[] = {')
    for hint in (False, True):
        offsets = HINT_BOX if hint else TIP_BOX
        a, b, c, d = offsets
        xs = [W - a - 1, W - a, W - c - 1, W - c]
        ys = [H - b - 1, H - b, H - d - 1, H - d]
        for x in xs:
            for y in ys:
                w('    {%s, %s, %s, %d},' % ('true' if hint else 'false', f(x), f(y), hit(W, H, x, y, offsets)))
    w('};')
    # Close box image: the tip frame's 3 images (normal, hover, pressed) of a
    # 64 x 16 art, the hint box's 2 (normal, hover or pressed) of 32 x 16.
    w('// Close box image by {tracked, clicked} element (2: the close box): index and')
    w('// the image\'s left texture coordinate.')
    w('struct CloseStateCase { bool hint; uint32_t track, click, index; float u; };')
    w('const CloseStateCase kCloseStateCases[] = {')
    for hint in (False, True):
        for track in (0, 2):
            for click in (0, 2):
                if hint:
                    index, art_width = (1 if track == 2 or click == 2 else 0), 32
                else:
                    index, art_width = (0 if track != 2 else (2 if click == 2 else 1)), 64
                w('    {%s, %d, %d, %d, %s},' % ('true' if hint else 'false', track, click, index,
                                             f((index * 16 + 0.5) / art_width)))
    w('};')
    w('// The tip-framed button: the tip frame insets less 2 on every side.')
    w('const float kTipBtnInsets[4] = {%s};' % ', '.join(f(v - 2) for v in tip_insets(False)))
    w('')
    w('// Hint flags -> body art and close list (0 standard, 1 alternate, 2 warning).')
    w('struct HintArtCase { uint32_t flags, art, list; };')
    w('const HintArtCase kHintArtCases[] = {')
    lists = {'standard': 0, 'alternate': 1, 'warning': 2}
    for flags in range(8):
        art, name = hint_art(flags)
        w('    {%d, %d, %d},' % (flags, art, lists[name]))
    w('};')
    w('')
    w('// Drop list background: {enabled, open} -> art.')
    w('struct DropCase { bool enabled, open; uint32_t art; };')
    w('const DropCase kDropCases[] = {')
    for enabled in (True, False):
        for is_open in (False, True):
            art = 134715 if is_open else (134713 if enabled else 300838)
            w('    {%s, %s, %d},' % ('true' if enabled else 'false', 'true' if is_open else 'false', art))
    w('};')
    w('')
    w('// Records the engine controls receive.')
    w('const float kDropMetrics[4] = {%s};' % ', '.join(f(v) for v in (4, -4, 5, -5)))
    w('const float kListMetrics[6] = {%s};' % ', '.join(f(v) for v in (4, 2, 4, 2, 2, 2)))
    w('const float kPageMetrics[5] = {%s};' % ', '.join(f(v) for v in (8, 0, -2, 26, 0)))
    w('const float kAutoCompleteLayout[5] = {%s};' % ', '.join(f(v) for v in (1, -1, 0, 0, 100)))
    w('const float kImeCandLayout[6] = {%s};' % ', '.join(f(v) for v in (2, 3, 6, 16, 60, 24)))
    w('')
    w('// The suggestion list below (false) or above (true) its edit: insets, and')
    w('// whether the art grid runs upside down.')
    w('struct FlipCase { bool above; float insets[4]; bool flipped; };')
    w('const FlipCase kFlipCases[] = {')
    for above in (False, True):
        ins = (4, 2, 4, 4) if above else (4, 4, 4, 2)
        w('    {%s, {%s}, %s},' % ('true' if above else 'false', ', '.join(f(v) for v in ins),
                                   'true' if above else 'false'))
    w('};')
    w('')
    w('// Input-method indicator: {language, mode} -> image (-1 none) and the image\'s')
    w('// texture origin.')
    w('struct ImeCase { uint32_t lang, mode; int32_t index; float u, v; };')
    w('const ImeCase kImeCases[] = {')
    modes = [0, 1, 0x8000, 0xFFFF, 0x10000, 0x20000, 0x30000, 0x40000, 0x80000, 0x90000, 0x130000,
             0x140000, 0xFFFF0000, 0xFFFFFFFF]
    for lang in (0, 1, 2, 3, 4, 5, 7, 23, 24, 1000):
        for mode in modes:
            i = ime_index(lang, mode)
            u, v = ime_uv(i) if i >= 0 else (0, 0)
            w('    {%d, 0x%X, %d, %s, %s},' % (lang, mode, i, f(u), f(v)))
    w('};')
    print('\n'.join(out))


if __name__ == '__main__':
    main()
