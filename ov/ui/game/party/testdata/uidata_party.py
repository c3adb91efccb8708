"""The party roster's UI data for gen_uidata.py: the party entry's two
forms, the roster's art (pet commander button, its highlight, the assist
button's four pictures, the ready icons) and stand-in wording of its texts.

party_files() returns (forms, texts, art, cells) as uidata_autotourn.py
does: forms [(name, design size, controls)]; texts {id: wording}; art
[(base id, width, height)]; cells {base id: (cell width, cell height,
count)}. Segment parameters fill %str1% to %str3%, numbers %num1% to %num3%.
The ready menu's backgrounds (293022) and the highlight (152636) are the
skill list menu's art (uidata_skills.py).
"""

# The party entry: the leader's name plate across, the selection under it,
# the member count at the right (with a count) or none.
FORMS = [
    ('PartyEntry', (240, 24), [
        ('Selection', 0, 0, 240, 24, 'LRTB'),
        ('NameProf', 4, 2, 180, 20, 'LTB'),
        ('TxtCount', 190, 2, 46, 20, 'RTB'),
    ]),
    ('PartyEntry-NoCount', (240, 24), [
        ('Selection', 0, 0, 240, 24, 'LRTB'),
        ('NameProf', 4, 2, 232, 20, 'LRTB'),
        ('TxtCount', 240, 2, 0, 20, 'RTB'),
    ]),
]

ART = [
    (0x01038441, 64, 32),   # pet commander button: closed, open (20 x 20)
    (0x0102112B, 32, 32),   # its highlight
    (93156, 64, 32),        # assist button: left, right, lit left, lit right (32 x 16)
    (301079, 256, 64),      # ready icons among 21 pictures of 22 x 22 (19 ready, 20 not ready)
]
CELLS = {
    0x01038441: (20, 20, 2),
    93156: (32, 16, 4),
    301079: (22, 22, 21),
}

TEXTS = {
    4: '%num1%',
    1221: '(%num1%)',
    1222: '%str1% %str2%',
    2655: '%str1% [rank %num1%]',
    50539: 'Add a hero...',
    50540: '  %str1% %str2%',
    51862: 'Pets',
    56559: 'Allies',
    65933: 'Ready',
    68603: 'Not ready',
}


def party_files():
    return FORMS, TEXTS, ART, CELLS
