"""The party windows' UI data for gen_uidata.py: the party entry's two
forms and the redirect dialog's, the roster's art (pet commander button,
its highlight, the assist button's four pictures, the ready icons), the
mode buttons' and observer switch buttons' art, and stand-in wording of
the roster's, formation panel's, party window's and redirect dialog's
texts.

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
    # The redirect dialog: its text above its button.
    ('PtRedirect', (260, 90), [
        ('TxtRedirect', 8, 8, 244, 40, 'LRT'),
        ('BtnRedirect', 70, 56, 120, 26, 'B'),
    ]),
]

ART = [
    (0x01038441, 64, 32),   # pet commander button: closed, open (20 x 20)
    (0x0102112B, 32, 32),   # its highlight
    (93156, 64, 32),        # assist button: left, right, lit left, lit right (32 x 16)
    (301079, 256, 64),      # ready icons among 21 pictures of 22 x 22 (19 ready, 20 not ready; 6 to 8 invite)
    (293027, 128, 64),      # mission mode buttons: six 22 x 22 (0 to 2 mode 0, 3 to 5 mode 1)
    (158269, 128, 64),      # observer switch buttons: six 32 x 32 (frames 0 to 3, the last button 4 and 5)
]
CELLS = {
    0x01038441: (20, 20, 2),
    93156: (32, 16, 4),
    301079: (22, 22, 21),
    293027: (22, 22, 6),
    158269: (32, 32, 6),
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
    # The party window, formation panel and redirect dialog.
    1207: 'Party',
    1209: 'Remove',
    1211: 'Cancel Invitation',
    1212: 'Leave Party',
    1214: 'Choose Mission',
    1219: 'Accept',
    1220: 'Decline',
    1223: '%str1% needs %num1% party members; yours has %num2%. Enter anyway?',
    1224: 'Your party may move on. Press the button to take it there.',
    1225: 'Your party leader may move the party on.',
    1226: 'Move On',
    1234: 'All parties',
    31437: 'Enter Mission',
    36701: 'Enter Challenge',
    39942: 'Leave the party',
    51805: 'Only the hero\'s owner removes a hero',
    51806: 'Only the party leader removes members',
    52068: 'Party (%num1%/%num2%)',
    52266: 'Find a party to join',
    57810: 'Party Search',
    61767: 'Enter Guild Battle',
    61768: 'Enter Battle',
    61769: 'Hard mode',
    64897: 'Normal mode',
    68602: 'Invite',
    79355: 'Tell the party',
    79358: 'Notify',
}


def party_files():
    return FORMS, TEXTS, ART, CELLS
