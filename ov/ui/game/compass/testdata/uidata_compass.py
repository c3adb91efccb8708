"""The compass's UI data for gen_uidata.py: stand-in art of the face's three
layers, the agents' dots (also the drawings' line), the target ring, the
pings, the arrows, the arrival effect, the command buttons, the flags, the
command cursors and the map's default picture.

compass_files() returns (art, cells, alpha): art [(base id, width, height)];
cells {base id: (cell width, cell height, count)}; alpha(base id, width,
height) the alpha (h x w, uint8) of the pictures that are not opaque, or
None. The quest marker (111829) is the world map's (worldmap.pak).
"""

ART = [
    (143016, 128, 128),  # the face's rim
    (143015, 128, 128),  # the face's direction layer: a north mark
    (143017, 128, 128),  # the face's glass
    (50465, 64, 32),     # dots (plain, second style) and the drawings' line
    (50466, 32, 32),     # the target ring
    (50468, 32, 32),     # the ping's marker
    (49225, 64, 64),     # the ping's ring
    (111831, 64, 64),    # the quest marker's arrival effect
    (23867, 32, 32),     # the player's arrow
    (158487, 32, 32),    # the observed agent's arrow
    (256680, 64, 64),    # the command buttons' ring
    (256681, 256, 512),  # the command buttons: 27 of 64 x 64
    (256682, 128, 64),   # the flags: 8 of 32 x 32
    (9153, 64, 64),      # the map's default picture
    (265536, 32, 32),    # the command cursors
    (265538, 32, 32),
    (265540, 32, 32),
    (265542, 32, 32),
]
CELLS = {256681: (64, 64, 27), 256682: (32, 32, 8)}


def _disc(width, height, inner, outer, soft=1.5):
    """255 between the radii (fractions of half the side), fading at the edges."""
    import numpy as np
    yy, xx = np.mgrid[0:height, 0:width].astype(np.float64)
    r = np.hypot((xx + 0.5) / width * 2 - 1, (yy + 0.5) / height * 2 - 1) * (width / 2)
    a = np.clip(np.minimum(r - inner * width / 2, outer * width / 2 - r) / soft + 0.5, 0, 1)
    return (a * 255).round().astype(np.uint8)


def alpha(base_id, width, height):
    import numpy as np
    if base_id == 143016:  # a rim around the disc (radius 0.40625 of the side)
        return _disc(width, height, 0.8125, 0.9)
    if base_id == 143015:  # a north mark over the rim's top
        a = np.zeros((height, width), np.uint8)
        a[2:12, width // 2 - 4:width // 2 + 4] = 255
        return a
    if base_id == 143017:  # faint glass
        return (_disc(width, height, 0.0, 0.8125) // 6).astype(np.uint8)
    if base_id == 50465:  # two round dots side by side
        d = _disc(width // 2, height, 0.0, 0.8)
        return np.concatenate([d, d], axis=1)
    if base_id in (50466, 49225):  # rings
        return _disc(width, height, 0.7, 0.95)
    if base_id in (50468, 111831, 23867, 158487):  # round marks
        return _disc(width, height, 0.0, 0.9)
    if base_id == 256680:
        return _disc(width, height, 0.75, 0.95)
    return None


def compass_files():
    return ART, CELLS, alpha
