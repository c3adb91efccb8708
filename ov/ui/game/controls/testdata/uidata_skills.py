"""The skill controls' UI data for gen_uidata.py: the art of the skill image
and its overlays and of the skill stat's icons, as TGA at the sizes the
controls cut them with, and stand-in wording of the stat's and the skill
lists' texts.

skill_files() returns (texts, art, cells, holes, forms): texts {id: wording}; art
[(base id, width, height)]; cells {base id: (cell width, cell height,
count)} for the sheets the controls cut into images (each cell drawn as a
picture of its own with its index, so a wrong cell shows); holes {base id:
border} for the frame pictures, whose insides (past `border` texels of each
cell) are transparent so that the icon shows through; forms [(name, design
size, controls)], the skill card's two forms and the group header's.

The marks' sheet 157942 (four 32 x 32) is the store's status-line art too,
which the store's data already writes.
"""

ART = [
    (265556, 256, 256),  # the twelve icon frames, 56 x 56
    (265559, 64, 64),    # the empty skill's icon
    (143772, 256, 256),  # charge fill: sixteen 64 x 64
    (85012, 128, 128),   # capture animation
    (122685, 64, 64),    # dimming (56 x 56 from the top left)
    (265557, 64, 64),    # highlight: one 56 x 56
    (143032, 128, 128),  # key glyphs: twenty-two 24 x 24
    (257172, 64, 64),    # pending-file mark: one 56 x 56
    (144753, 64, 64),    # hover
    (143774, 256, 256),  # active animation: sixteen 64 x 64
    (143776, 64, 64),    # standby
    (265562, 64, 64),    # selected: one 56 x 56
    (164476, 128, 64),   # provided combo marks: six 32 x 32
    (164477, 128, 64),   # required combo marks: six 32 x 32
    (158160, 128, 128),  # weapon marks: nine 21 x 64
    (158162, 64, 64),    # requirements failed: one 56 x 56
    (9131, 128, 32),     # skill stat icons: eleven 16 x 16
    (293022, 64, 64),    # skill list menu button backgrounds: three 24 x 24
    (277156, 256, 128),  # skill list menu icons: thirty-six 24 x 24
    (152636, 32, 32),    # skill list menu button highlight
    (155927, 16, 16),    # progress bar sparkles: finish
    (155929, 16, 16),    # start, first
    (155931, 16, 16),    # start, second
    (3000000 + 8, 64, 64),  # skill 8's icon: the realm's game maps put skill 8 on hot key 0
] + [
    # Icons of the skills the uihost case shows (skill s's icon is file
    # 3,000,000 + s); skill 20's stays out, so that its image waits for it.
    (3000000 + skill, 64, 64) for skill in (6, 7, 10, 11, 12, 13, 14, 15, 113, 115, 121, 123)
]

CELLS = {
    265556: (56, 56, 12),
    143772: (64, 64, 16),
    265557: (56, 56, 1),
    143032: (24, 24, 22),
    257172: (56, 56, 1),
    143774: (64, 64, 16),
    265562: (56, 56, 1),
    164476: (32, 32, 6),
    164477: (32, 32, 6),
    158160: (21, 64, 9),
    158162: (56, 56, 1),
    9131: (16, 16, 11),
    293022: (24, 24, 3),
    277156: (24, 24, 36),
}

HOLES = {265556: 8}

# The skill card's two forms, 400 x 145 by design (the list gives it its
# width and 145): the icon at the top left, the name beside it and the four
# stats along the top right, the description filling the rest; the tag form
# puts the tag line under the name and the description below it. Controls:
# name, x, y (from the top), width, height, anchors.
CARD_SIZE = (400, 145)
CARD_TOP = [
    ('ImgIcon', 4, 4, 56, 56, 'LT'),
    ('TxtName', 66, 4, 192, 20, 'LRT'),
    ('SkillStat1', 262, 4, 34, 20, 'RT'),
    ('SkillStat2', 296, 4, 34, 20, 'RT'),
    ('SkillStat3', 330, 4, 34, 20, 'RT'),
    ('SkillStat4', 364, 4, 34, 20, 'RT'),
]
FORMS = [
    # The group header of ov/ui/controls (its only user so far is the skill
    # list's groups): the open check box, then the name.
    ('UiCtlGroupHeader', (300, 22), [
        ('CheckOpen', 2, 3, 16, 16, 'L'),
        ('TxtName', 22, 1, 276, 20, 'LR'),
    ]),
    ('GmCtlSkList-Description-NoTag', CARD_SIZE, CARD_TOP + [
        ('TxtTag', 66, 24, 192, 16, 'LRT'),
        ('TxtDesc', 66, 28, 330, 113, 'LRTB'),
    ]),
    ('GmCtlSkList-Description-Tag', CARD_SIZE, CARD_TOP + [
        ('TxtTag', 66, 24, 192, 16, 'LRT'),
        ('TxtDesc', 66, 44, 330, 97, 'LRTB'),
    ]),
]

TEXTS = {
    3: '-',
    4: '%num1%',
    5: '%num1% per second',
    858: '-%str1%',
    905: 'Adrenaline cost: %str1%',
    906: 'Exhaustion: %str1%',
    907: 'Energy cost: %str1%',
    908: 'Recharge time: %str1% seconds',
    909: 'Upkeep: %str1%',
    910: 'Activation time: %str1% seconds',
    73188: 'Health sacrifice: %str1%',
    31485: '%str1% (%str2%)',  # a detail row's name with its tag
    # Skill lists: group titles, tags, menu labels and tips.
    886: 'No attribute',
    888: 'Core',
    892: 'No cost',
    901: 'By attribute',
    903: 'New',
    904: 'Locked',
    57751: 'Detail', 57752: 'Show skills in detail rows',
    57753: 'Large icons', 57754: 'Show skills as large icons',
    57755: 'Small icons', 57756: 'Show skills as small icons',
    57811: 'Group by attribute',
    57812: 'By chapter', 57813: 'Group by chapter',
    57814: 'By cost', 57815: 'Group by cost',
    57816: 'By profession', 57817: 'Group by profession',
    57818: 'Common',
    57819: '%str1%',
    57820: '%str1% (primary)',
    57821: '%str1%',
    57822: '%str1% (secondary)',
    57823: 'By recharge', 57824: 'Group by recharge time',
    57825: 'By type', 57826: 'Group by type',
    57827: 'By activation', 57828: 'Group by activation time',
    58915: 'Adrenaline %num1%',
    58916: 'Energy %num1%',
    58917: 'No recharge',
    58918: 'Never recharges',
    58919: 'Recharge %num1%',
    58920: 'Instant',
    58921: 'Activation %str1%',
    59833: '%str1% (%num1%)',
    59867: 'By elite', 59868: 'Group elite skills apart',
    59869: 'Elite', 59870: 'Not elite',
    89070: 'Deck', 89071: 'Show the deck',
    89072: 'All', 89073: 'Show all skills',
}


def skill_files():
    return dict(TEXTS), list(ART), dict(CELLS), dict(HOLES), list(FORMS)
