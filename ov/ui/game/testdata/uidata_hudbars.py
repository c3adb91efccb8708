"""The heads-up bars' and the start menu's UI data for gen_uidata.py: the
weapon slots' background (its left half dim, its right half lit), the key
glyph sheet (cells of 24 in rows of five, 5 texels in), the start button's
four images, the start list's background grid, the 72 item icons (four
states of 18), and stand-in wording of their texts.

hud_files() returns (texts, art, cells): texts {id: wording}; art [(base
id, width, height)]; cells {base id: (cell width, cell height, count)}.
"""

ART = [
    (0x01023875, 128, 64),   # weapon slot background: dim | lit
    (0x010231B7, 128, 128),  # key glyphs
    (143780, 128, 128),      # start button: four images of 128 x 27
    (143778, 128, 128),      # start list background, a 3 x 3 grid
    (143781, 256, 256),      # start menu item icons: 72 of 24 x 24
]

CELLS = {
    143780: (128, 27, 4),
    143781: (24, 24, 72),
}

TEXTS = {
    531: 'Rank %str1%, rating %num1%',
    537: 'Unranked',
    61746: 'Tournament rank %str1%, rating %num1%',
    739: 'Level Progress',
    752: 'Weapon Sets',
    821: 'Level %num1%',
    822: 'Attribute points to spend',
    842: 'Menu',
    843: 'All Bags',
    844: 'Attributes',
    846: 'Options',
    847: 'Friends',
    848: 'Guild',
    849: 'Inventory',
    850: 'World Map',
    851: 'Mission Map',
    852: 'Observe',
    853: 'Stop Observing',
    854: 'Chat Log',
    855: 'Party',
    856: 'Quest Log',
    35893: 'Skills',
    47732: 'Party Search',
    69098: 'Help',
    78943: 'Decks',
}


def hud_files():
    return TEXTS, ART, CELLS
