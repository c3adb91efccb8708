"""The account unlock panes' UI data for gen_uidata.py: the forms of the
hero unlock pane and of the component entries, the
item-type buttons' art (24 images of 32 x 32; the check overlay 152641 is
the profession buttons', uidata_vendor.py, and the hover overlay 152636 the
party window's highlight, uidata_party.py) and stand-in wording.

unlock_files() returns (forms, texts, art, cells) as uidata_vendor.py does.
A pane is 400 x 440 inside the vendor window's tab page.
"""

PANE = (400, 440)
ROW = (384, 40)
DETAIL = (384, 110)


def row(extra):
    return [('Selection', 0, 0, ROW[0], ROW[1], 'LRTB'), ('ImgItem', 2, 2, 36, 36, 'LT'),
            ('TxtName', 44, 2, 240, 36, 'LRT')] + extra


def detail(extra):
    return [('Selection', 0, 0, DETAIL[0], DETAIL[1], 'LRTB'), ('ImgItem', 2, 2, 48, 48, 'LT'),
            ('TxtName', 56, 2, 240, 24, 'LRT'), ('TxtDesc', 56, 28, 324, 78, 'LRTB')] + extra


FORMS = [
    # Help and points at the top, the list (the detail in its upper half),
    # the price line over the buttons.
    ('VnUnlockHero', PANE, [
        ('TxtHelp', 8, 2, 384, 20, 'LRT'), ('TxtPoints', 8, 22, 384, 18, 'LRT'),
        ('Heroes', 8, 40, 384, 346, 'LRTB'), ('TxtPrice', 8, 388, 384, 18, 'LRB'),
        ('BtnUnlock', 172, 408, 110, 28, 'RB'), ('BtnExit', 286, 408, 106, 28, 'RB'),
    ]),
    # The item and skill panes lay themselves out; their entries' forms:
    ('VnUnlockItem-Item', ROW, row([])),
    ('VnUnlockItem-Item-Unlocked', ROW, row([('TxtTag', 290, 10, 90, 20, 'RT')])),
    ('VnUnlockItem-Item-Detail', DETAIL, detail([])),
    ('VnUnlockItem-Item-Unlocked-Detail', DETAIL, detail([('TxtTag', 300, 4, 80, 20, 'RT')])),
]

ART = [
    (152635, 256, 128),  # item-type buttons: 24 images of 32 x 32
]
CELLS = {152635: (32, 32, 24)}

TEXTS = {
    # The reward points display and the account features summary.
    1070: 'Reward points: %num1%',
    1074: 'Free (%str1%)',
    1075: 'Cost: %num1% points',
    1080: 'Free (%str1%)',
    1081: 'Cost: %num1% points',
    1065: '%str1% (%num1%)',
    1066: 'Owned: %str1%',
    1067: '%str1% and %str2%',
    1068: '%str1%, %str2%',
    1069: '%str1% and %str2%',
    # The hero unlock pane.
    54517: 'Spend reward points to unlock heroes for your account.',
    35046: 'Unlock',
    56262: '%str1% (%str2%)',
    54516: 'Unlock for %num1% reward points',
    54559: '%str1% is unlocked.',
    1076: 'Unlocked',
    # The item unlock pane.
    1072: 'Unlock',
    1073: 'Pick an item type to see its upgrades.',
    61766: 'Any profession',
    54505: '%str1%',
    54506: '%str1% / %str2%',
    # The skill unlock pane.
    1078: 'Unlock',
    1079: 'Pick a profession to see its skills.',
    58902: '%str1% skills',
}


def unlock_files():
    return FORMS, TEXTS, ART, CELLS
