"""The skill dialogs' UI data for gen_uidata.py: the placement's forms
("GmSkillPlace" for a skill the account owns, "GmSkillPlace-NotOwned"
otherwise) and stand-in wording of the capture, placement, tome and mission
selection texts.

skilldlg_files() returns (forms, texts, art, cells) as uidata_vendor.py
does: forms [(name, design size, [(control, x, y, width, height, anchors)])]
with y from the top.
"""

SIZE = (420, 330)


def place_form(owned):
    controls = [
        ('TxtTitle', 10, 8, 400, 22, 'LRT'),
        ('TxtLearned', 10, 32, 400, 20, 'LRT'),
        ('SkillInfo', 10, 56, 400, 110, 'LRT'),
        ('TxtNoRoom', 10, 172, 400, 20, 'LRT'),
    ]
    controls += [('SkillIcon%d' % (i + 1), 14 + 50 * i, 232, 42, 42, 'LT') for i in range(8)]
    controls += [('IconBorder', 10, 228, 400, 50, 'LRT')]
    if owned:
        controls += [('TxtLater', 10, 284, 200, 20, 'LB')]
    controls += [('BtnEquip', 180, 296, 110, 26, 'RB'), ('BtnCancel', 300, 296, 110, 26, 'RB')]
    return controls


FORMS = [
    ('GmSkillPlace', SIZE, place_form(True)),
    ('GmSkillPlace-NotOwned', SIZE, place_form(False)),
]

TEXTS = {
    # The capture.
    860: 'Capture a skill',
    861: 'Defeated bosses',
    863: 'Capture',
    864: 'Cancel',
    865: 'Choose one skill to take from the bosses.',
    866: 'You know every skill these bosses had.',
    867: 'These bosses had no skills to take.',
    868: '%str1%/%str2% skills',
    869: '%str1% skills',
    71304: '%str1% belongs to %str2%, which this account cannot use.',
    # The placement.
    870: 'New skill learned',
    871: 'You learned a new skill.',
    56176: 'You may use this skill here.',
    872: 'Your bar is full: choose a slot to replace.',
    56177: 'Choose a slot for it.',
    873: 'You can place it later.',
    874: 'Equip',
    56175: 'Use',
    875: 'Later',
    # The mission selection.
    836: 'Choose a mission',
    31436: 'Choose',
    837: 'Foe:',
    838: 'Any foe',
    839: 'A foe drawn at random.',
    840: 'A mission drawn at random from the list.',
    841: 'Random mission',
    # The tome.
    58763: 'Learn',
    58764: 'Choose one skill to learn from the tome.',
    58898: 'Elite %str1% skills',
    58899: '%str1% skills',
}


def skilldlg_files():
    return FORMS, TEXTS, [], {}
