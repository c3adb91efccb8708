"""The texts over agents' UI data for gen_uidata.py: stand-in art of the
five digit atlases (256 x 256 files of twelve numbered 64 x 64 cells in a
4-column grid: digits 0 to 9, minus, plus), the speech bubble's texture, the
party marker's icon and the character marker.

agenttext_files() returns (forms, texts, art, cells) as uidata_deck.py does.
"""

DIGIT_ATLASES = [265565, 265566, 265567, 265568, 265569]

ART = [(base, 256, 256) for base in DIGIT_ATLASES] + [
    (144538, 64, 64),  # the speech bubble
    (9125, 16, 16),    # the party marker's icon
    (379423, 32, 32),  # the character marker beside a name
]
# The name and description's grid, 143005, is the panels' art too
# (ov/ui/controls/uictlpanel.cpp), which the other cases' pictures show
# without: it is left out here as there.
CELLS = {base: (64, 64, 12) for base in DIGIT_ATLASES}


def agenttext_files():
    return [], {}, ART, CELLS
