"""The looks windows' UI data for gen_uidata.py: the dye, stylist and
mercenary roster windows' forms and the stylist's sample frames (32 x 32 stand-ins); stand-in
wording of their titles, buttons, labels, warnings and costs.

looks_files() returns (forms, texts, art, cells) as uidata_vendor.py does:
forms [(name, design size, [(control, x, y, width, height, anchors)])] with
y from the top; texts {id: wording}; art [(base id, width, height)]; cells
{base id: (cell width, cell height, count)}.

The dye window is 270 x 378: the preview on the left, the four dye slots
down the right, the warning line and the two buttons below. The mercenary roster is 560 x 400: the preview on the left, the
portraits, the slot's text and the chatter on the right. The stylist is
560 x 540: the preview on the left with the two check boxes, the size
slider and the texts below it, the four pickers (a row of samples each
above its scroll bar) on the right, the buttons along the bottom.
"""

FORMS = [
    ('GmView-Dye', (270, 378), [
        ('Preview', 8, 8, 194, 280, 'LRTB'),
        ('Dye1', 210, 8, 52, 64, 'RT'),
        ('Dye2', 210, 76, 52, 64, 'RT'),
        ('Dye3', 210, 144, 52, 64, 'RT'),
        ('Dye4', 210, 212, 52, 64, 'RT'),
        ('MixWarning', 8, 296, 254, 36, 'LRB'),
        ('Apply', 8, 344, 120, 26, 'LB'),
        ('Cancel', 142, 344, 120, 26, 'RB'),
    ]),
    ('GmView-Hair', (560, 540), [
        ('Preview', 8, 8, 180, 300, 'LTB'),
        ('CheckboxGender', 8, 314, 180, 20, 'LB'),
        ('CheckboxHelm', 8, 336, 180, 20, 'LB'),
        ('ScaleLabel', 8, 360, 180, 18, 'LB'),
        ('SizeSlider', 8, 380, 180, 20, 'LB'),
        ('InfoText', 8, 406, 180, 44, 'LB'),
        ('CostText', 8, 452, 180, 44, 'LB'),
        ('StyleLabel', 196, 8, 356, 18, 'LRT'),
        ('HairStylePicker', 196, 26, 356, 104, 'LRT'),
        ('ColorLabel', 196, 132, 356, 18, 'LRT'),
        ('HairColorPicker', 196, 150, 356, 104, 'LRT'),
        ('FaceLabel', 196, 256, 356, 18, 'LRT'),
        ('FacePicker', 196, 274, 356, 104, 'LRT'),
        ('SkinColorLabel', 196, 380, 356, 18, 'LRT'),
        ('SkinColorPicker', 196, 398, 356, 104, 'LRT'),
        ('Random', 8, 508, 120, 24, 'LB'),
        ('Apply', 304, 508, 120, 24, 'RB'),
        ('Cancel', 432, 508, 120, 24, 'RB'),
    ]),
    ('GmView-StylistOptions', (356, 104), [
        ('Icons', 0, 0, 356, 104, 'LRTB'),
    ]),
    ('GmView-MercenaryRoster', (560, 400), [
        ('Preview', 8, 8, 180, 300, 'LTB'),
        ('RosterPicker', 196, 8, 356, 184, 'LRT'),
        ('InfoText', 196, 196, 356, 48, 'LRT'),
        ('SpinnerChatter', 196, 252, 24, 36, 'LT'),
        ('CostText', 226, 252, 326, 36, 'LRT'),
        ('Random', 8, 368, 120, 24, 'LB'),
        ('Apply', 304, 368, 120, 24, 'RB'),
        ('Cancel', 432, 368, 120, 24, 'RB'),
    ]),
]

ART = [
    (257163, 32, 32),  # a selected sample's frame
    (144524, 32, 32),  # a sample's frame
]
CELLS = {}

# Texts 9 (a list separator), 23, 24, 25, 26 and 448 come from the other
# windows' data.
TEXTS = {
    56399: 'Dye',
    56283: 'Apply',
    56400: 'Single-colour and multi-colour dyes cannot be mixed.',
    56450: 'Place dyes in the slots to mix a colour.',
    56451: 'Drop an item on the preview to dye it.',
    56452: 'The item has these colours already.',
    56453: 'Mix at least two different colours, or use one dye.',
    84433: 'Stylist',
    84434: 'Hair style',
    84435: 'Hair colour',
    84436: 'Face',
    84437: 'Skin colour',
    84438: 'Size',
    84439: 'Change sex',
    84440: 'Show headgear',
    87740: 'Apply',
    34: 'Random',
    87540: 'Looks left: %num1%; with a change of sex: %num2%.',
    87739: 'You have no changes of look left.',
    87541: 'This change costs one change of look.',
    87542: 'This change costs one change of look with sex.',
    87543: 'Spend one change of look?',
    87544: 'Spend one change of look with sex?',
    87741: 'You have no change of look left to spend.',
    93655: 'Mercenaries',
    93651: 'Clear',
    93650: 'Take this look',
    93646: 'Type %str1% to clear this mercenary.',
    93733: 'The character you play is a mercenary already.',
    93734: 'This slot is free: take the look of the character you play.',
    93735: 'Chatter: quiet', 93751: 'Chatter: cheerful', 93767: 'Chatter: gruff', 93783: 'Chatter: wise',
    93799: 'Chatter: boastful', 93815: 'Chatter: shy', 93831: 'Chatter: dry', 93847: 'Chatter: eager',
    93863: 'Chatter: grim', 93879: 'Chatter: calm', 93927: 'Chatter: sly', 93943: 'Chatter: loud',
    93895: 'Chatter: proud', 93911: 'Chatter: kind',
}


def looks_files():
    return FORMS, TEXTS, ART, CELLS
