"""The inventory windows' UI data for gen_uidata.py: the equipment panel's,
the weapon sets' and the auxiliary bag's forms; stand-in art of the slot
backgrounds (twenty distinct 52 x 64 cells), the bag background, the
visibility toggles, the storage tabs' icons, the material cells and the
salvage pictures; stand-in wording of the windows' texts.

inventory_files() returns (forms, texts, art, cells) as uidata_vendor.py
does: forms [(name, design size, [(control, x, y, width, height,
anchors)])] with y from the top; texts {id: wording}; art [(base id, width,
height)]; cells {base id: (cell width, cell height, count)}.

Textures are powers of two: the slot backgrounds' art is 512 x 256 (the
cells nine a row), not 260 wide.

The equipment panel is 250 x 320: the armour slots down the left, the doll
in the middle, the costumes, the cape and the weapons down the right, the
toggles and the weapon-set button below, the gold at the bottom.
"""

SLOT_W, SLOT_H = 39, 48

FORMS = [
    ('Inventory-Equipment', (250, 320), [
        ('Helm', 4, 4, SLOT_W, SLOT_H, 'LT'),
        ('ChestArmor', 4, 56, SLOT_W, SLOT_H, 'LT'),
        ('Gloves', 4, 108, SLOT_W, SLOT_H, 'LT'),
        ('LegArmor', 4, 160, SLOT_W, SLOT_H, 'LT'),
        ('Boots', 4, 212, SLOT_W, SLOT_H, 'LT'),
        ('Doll', 48, 4, 154, 256, 'LT'),
        ('Costume1', 207, 4, SLOT_W, SLOT_H, 'LT'),
        ('Costume2', 207, 56, SLOT_W, SLOT_H, 'LT'),
        ('Cape', 207, 108, SLOT_W, SLOT_H, 'LT'),
        ('PrimaryHand', 207, 160, SLOT_W, SLOT_H, 'LT'),
        ('SecondaryHand', 207, 212, SLOT_W, SLOT_H, 'LT'),
        ('VisCape', 48, 264, 24, 24, 'LT'),
        ('VisHelm', 76, 264, 24, 24, 'LT'),
        ('VisCostume1', 104, 264, 24, 24, 'LT'),
        ('VisCostume2', 132, 264, 24, 24, 'LT'),
        ('ConfigEquipSets', 160, 264, 86, 24, 'LT'),
        ('Gold', 4, 292, 242, 24, 'LT'),
    ]),
    ('Inventory-EquipSet', (240, 150), [
        ('Text', 8, 8, 224, 40, 'LRT'),
        ('CheckF1', 8, 52, 224, 22, 'LT'),
        ('CheckF2', 8, 76, 224, 22, 'LT'),
        ('CheckF3', 8, 100, 224, 22, 'LT'),
        ('CheckF4', 8, 124, 224, 22, 'LT'),
    ]),
    ('Inventory-Aux', (176, 240), [
        ('AcceptAll', 28, 208, 120, 26, 'B'),
    ]),
]

ART = [
    (157726, 512, 256),  # slot backgrounds (appearance field 6 set): 20 of 52 x 64, nine a row
    (157728, 512, 256),  # slot backgrounds: 20 of 52 x 64, nine a row
    (134698, 32, 32),    # bag background, tiled
    (157730, 128, 64),   # visibility toggle icons: 8 of 24 x 24
    (157732, 64, 32),    # visibility toggle backgrounds: 2 of 32 x 32
    (277149, 256, 256),  # storage tab icons: 18 of 32 x 32
    (143027, 128, 128),  # material icons: 38 of 16 x 16, eight a row
    (199313, 64, 16),    # material cell background
    (175137, 256, 256),  # salvage icons: 11 of 64 x 64
    (134757, 256, 256),  # equipment panel background, the player
    (229440, 256, 256),  # equipment panel background, a hero
    (134684, 32, 32),    # the hand cursor over an item
    (89820, 32, 32),     # the forbidden sign over a cursor
    (9085, 32, 32),      # the tool cursor
    (9079, 32, 32),      # the dye cursor
    (111825, 32, 32),    # the upgrade and salvage cursor
    (265534, 32, 32),    # the salvage cursor with a choice
    (152353, 32, 32),    # the first tool's cursor
]
CELLS = {
    157726: (52, 64, 20),
    157728: (52, 64, 20),
    157730: (24, 24, 8),
    157732: (32, 32, 2),
    277149: (32, 32, 18),
    143027: (16, 16, 38),
    175137: (64, 64, 11),
}

TEXTS = {
    849: 'Inventory',
    51772: '%str1% - %str2%',
    843: 'All Bags',
    802: 'Unclaimed Items',
    803: 'Accept All',
    793: 'Destroy %str1%? It cannot be undone.',
    24: 'Cancel',
    1160: 'Weapon Sets',
    1161: 'Weapon Sets',
    1162: 'Choose the weapon sets the weapon bar cycles through.',
    1163: 'Weapon set %num1% (F%num1%)',
    804: 'Cape (your guild has a cape)',
    805: 'Cape (your guild has no cape)',
    810: 'Cape: %str1%',
    811: 'Helm: %str1%',
    89052: 'First costume: %str1%',
    89053: 'Second costume: %str1%',
    812: 'Always shown',
    89054: 'Shown',
    813: 'Hidden in towns',
    814: 'Hidden in combat',
    815: 'Shown in guild halls',
    816: 'Always hidden',
    817: 'Never shown',
    795: 'Storage',
    796: 'Deposit',
    797: 'Deposit Gold',
    798: 'How much gold do you deposit?',
    799: 'Withdraw',
    800: 'Withdraw Gold',
    801: 'How much gold do you withdraw?',
    18434: 'Storage',
    38526: 'Salvage',
    38527: 'Choose what to salvage from %str1%.',
    50580: 'Choose what to salvage from one of %str1%.',
    51162: 'Salvage %str1% for materials?',
    38528: 'Salvaging this keeps the component; %str1% is kept with a chance of %num1% in 100.',
    52136: 'The item is destroyed for its crafting materials.',
    44176: 'Crafting materials',
    44177: 'Salvage for materials? The components are lost.',
    39909: 'Apply Upgrade',
    52391: 'Apply %str1% to %str2%?',
}


def inventory_files():
    return FORMS, TEXTS, ART, CELLS
