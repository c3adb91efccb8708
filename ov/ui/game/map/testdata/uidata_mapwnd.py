"""The map window's and the world map screen's UI data for gen_uidata.py.

The map window: the arrows (the player's and the observer's), the followed
marker's ring, the agent dots and the focus ring, the party and hero flags
(four columns, the second row used near a marker) and the grab cursor;
stand-in wording of its titles.

The world map screen: the art of the location tags' 58 image lists (each
file at its largest use, multi-image files cut into their cells; outside
each cell's insets transparent, so a tag shows its inner part), the zoom and
travel cursors, the alliance cape's border; the travel panel's three forms
(y from the top) and stand-in wording of the screen's and panel's texts.

mapwnd_files() returns (forms, texts, art, cells) as uidata_vendor.py does:
forms [(name, design size, [(control, x, y, width, height, anchors)])];
texts {id: wording}; art [(base id, width, height)]; cells {base id: (cell
width, cell height, count)}. mapwnd_alpha(base id, width, height) gives the
tag art's alpha (numpy, h x w), None for other files.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from maptag_tables import count, layouts, lists  # noqa: E402

ART = [
    (23867, 64, 64),    # the player's arrow
    (158487, 64, 64),   # the observer's arrow
    (191421, 32, 32),   # the followed marker's ring
    (50465, 64, 32),    # the agent dots: two halves
    (50466, 32, 32),    # the focus ring
    (256682, 128, 64),  # the flags: party and three heroes, two rows
    (89821, 32, 32),    # the grab cursor
    (36880, 32, 32),    # the travel cursor over a tag
    (52793, 32, 32),    # zoom-in cursor
    (52795, 32, 32),    # zoom-out cursor
    (175175, 32, 32),   # the alliance cape's border
]
CELLS = {256682: (32, 32, 8), 50465: (32, 32, 2)}

# The tag art: file -> (width, height, cell width, cell height, cells, insets);
# a file two lists share is drawn at the larger of their uses.
TAG_ART = {}
for _i in range(58):
    _file, _single, _fmt, _row, _op = lists[_i]
    (_aw, _ah), (_iw, _ih), _ins, _ = layouts[_row]
    _w, _h = (_iw, _ih) if _single else (_aw, _ah)
    if _file not in TAG_ART or TAG_ART[_file][0] * TAG_ART[_file][1] < _w * _h:
        TAG_ART[_file] = (_w, _h, _iw if not _single else _w, _ih if not _single else _h, count(_i), _ins)
ART += [(f, a[0], a[1]) for f, a in sorted(TAG_ART.items())]
CELLS.update({f: (a[2], a[3], a[4]) for f, a in TAG_ART.items() if a[4] > 1})

TEXTS = {
    699: 'Map',
    55784: '%str1% - %str2%',
    7: '\n\n',
    687: 'Travel',
    688: 'World map: %str1%',
    689: 'World map',
    692: 'Held by %str1%',
    693: 'Not held by any alliance',
    694: '%str2% faction, %num1% points',
    697: 'Sail from:',
    698: 'Click a location to travel',
}

W = 300
FORMS = [
    ('GmMapInfo', (W, 334), [
        ('BorderThumb', 6, 6, 136, 136, 'LT'),
        ('ImgThumb', 10, 10, 128, 128, 'LT'),
        ('TxtTitle', 148, 10, 142, 44, 'LRT'),
        ('TabardAlliance', 148, 60, 48, 72, 'LT'),
        ('TxtDesc', 10, 146, 280, 120, 'LRTB'),
        ('District', 10, 272, 280, 24, 'LRB'),
        ('BtnTravel', 10, 302, 136, 26, 'LB'),
        ('BtnCancel', 154, 302, 136, 26, 'RB'),
    ]),
    ('GmMapInfo-GuildHall', (W, 304), [
        ('BorderThumb', 6, 6, 136, 136, 'LT'),
        ('ImgThumb', 10, 10, 128, 128, 'LT'),
        ('TxtTitle', 148, 10, 142, 44, 'LRT'),
        ('TabardAlliance', 148, 60, 48, 72, 'LT'),
        ('TxtDesc', 10, 146, 280, 120, 'LRTB'),
        ('BtnTravel', 10, 272, 136, 26, 'LB'),
        ('BtnCancel', 154, 272, 136, 26, 'RB'),
    ]),
    ('GmMapInfo-UsingPortList', (W, 424), [
        ('BorderThumb', 6, 6, 136, 136, 'LT'),
        ('ImgThumb', 10, 10, 128, 128, 'LT'),
        ('TxtTitle', 148, 10, 142, 44, 'LRT'),
        ('TabardAlliance', 148, 60, 48, 72, 'LT'),
        ('TxtDesc', 10, 146, 280, 90, 'LRTB'),
        ('TxtPorts', 10, 242, 280, 20, 'LRB'),
        ('GapPorts', 10, 264, 280, 4, 'LRB'),
        ('ListPorts', 10, 272, 280, 80, 'LRB'),
        ('District', 10, 358, 280, 24, 'LRB'),
        ('BtnTravel', 10, 392, 136, 26, 'LB'),
        ('BtnCancel', 154, 392, 136, 26, 'RB'),
    ]),
]


def mapwnd_alpha(base_id, width, height):
    """The tag art's alpha: each cell opaque inside its insets only."""
    a = TAG_ART.get(base_id)
    if a is None or (width, height) != (a[0], a[1]):
        return None
    import numpy as np
    w, h, cw, ch, n, (left, top, right, bottom) = a
    alpha = np.zeros((height, width), dtype=np.uint8)
    per_row = width // cw
    for i in range(max(n, 1)):
        x, y = i % per_row * cw, i // per_row * ch
        alpha[y + top:y + ch - bottom, x + left:x + cw - right] = 255
    return alpha


def mapwnd_files():
    return FORMS, TEXTS, ART, CELLS
