"""The map window's UI data for gen_uidata.py: the arrows (the player's and
the observer's), the followed marker's ring, the agent dots and the focus
ring, the party and hero flags (four columns, the second row used near a
marker) and the grab cursor; stand-in wording of its titles.

mapwnd_files() returns (forms, texts, art, cells) as uidata_vendor.py does:
forms (none: the window draws itself); texts {id: wording}; art [(base id,
width, height)]; cells {base id: (cell width, cell height, count)}.
"""

ART = [
    (23867, 64, 64),    # the player's arrow
    (158487, 64, 64),   # the observer's arrow
    (191421, 32, 32),   # the followed marker's ring
    (50465, 64, 32),    # the agent dots: two halves
    (50466, 32, 32),    # the focus ring
    (256682, 128, 64),  # the flags: party and three heroes, two rows
    (89821, 32, 32),    # the grab cursor
]
CELLS = {256682: (32, 32, 8), 50465: (32, 32, 2)}

TEXTS = {
    699: 'Map',
    55784: '%str1% - %str2%',
}


def mapwnd_files():
    return [], TEXTS, ART, CELLS
