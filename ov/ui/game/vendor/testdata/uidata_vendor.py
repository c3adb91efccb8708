"""The vendor window's UI data for gen_uidata.py: the game view's forms
placing the window, the forms of the buy and sell panes, the trader buy and
sell, crafter, customizer and skill trainer panes, their entries, the
quantity entry and the player's inventory pane; the bag buttons', profession
buttons' and skill point's art; stand-in wording of the
captions, help lines, costs and refusals.

vendor_files() returns (forms, texts, art, cells) as uidata_chat.py does:
forms [(name, design size, [(control, x, y, width, height, anchors)])] with
y from the top; texts {id: wording}; art [(base id, width, height)]; cells
{base id: (cell width, cell height, count)}.

A pane is 400 x 440 inside the window's tab page; rows are 384 x 40, the
detail 384 x 110 with the quantity entry at its bottom.
"""

DESIGN = (1024, 768)
PANE = (400, 440)
ROW = (384, 40)
DETAIL = (384, 110)


def row(extra):
    return [('Selection', 0, 0, ROW[0], ROW[1], 'LRTB'), ('ImgItem', 2, 2, 36, 36, 'LT'),
            ('TxtName', 44, 2, 112, 36, 'LRT')] + extra


def detail(extra):
    return [('Selection', 0, 0, DETAIL[0], DETAIL[1], 'LRTB'), ('ImgItem', 2, 2, 48, 48, 'LT'),
            ('TxtName', 56, 2, 200, 24, 'LRT'), ('TxtDesc', 56, 28, 324, 46, 'LRTB')] + extra


FORMS = [
    # The game view places the window: normal at the right, big centred.
    ('GmView-Vendor', DESIGN, [('Vendor', 584, 100, 420, 500, 'RT'), ('DnStat', 1000, 744, 16, 16, 'RB')]),
    ('GmView-Vendor-Big', DESIGN, [('Vendor', 212, 60, 600, 640, 'T'), ('DnStat', 1000, 744, 16, 16, 'RB')]),
    # The game view's dialogs: the faction record's window of its own; the
    # attributes window at the left, the deck builder in the middle (their
    # own places, not the corner a window without one opens in).
    ('GmView-Dialog', DESIGN, [('NPCInteract', 584, 100, 420, 500, 'RT'), ('Attributes', 24, 80, 330, 420, 'LT'),
                               ('DeckBuilder', 380, 60, 420, 520, 'T')]),
    ('VnBuy', PANE, [
        ('TxtHelp', 8, 8, 384, 36, 'LRT'), ('ListItems', 8, 48, 384, 200, 'LRTB'),
        ('Detail', 8, 254, 384, 110, 'LRB'), ('TxtGold', 8, 370, 100, 22, 'LB'),
        ('GoldInv', 112, 370, 280, 22, 'LRB'), ('BtnBuy', 8, 404, 120, 28, 'LB'),
        ('BtnExit', 272, 404, 120, 28, 'RB'),
    ]),
    ('VnSell', PANE, [
        ('TxtHelp', 8, 8, 384, 36, 'LRT'), ('PlayerInventory', 8, 48, 384, 230, 'LRTB'),
        ('ItemDetail', 8, 284, 384, 110, 'LRB'), ('BtnSell', 8, 404, 120, 28, 'LB'),
        ('BtnExit', 272, 404, 120, 28, 'RB'),
    ]),
    ('VnItem', ROW, row([])),
    ('VnItem-Detail', DETAIL, detail([])),
    ('VnBuy-Item', ROW, row([('Gold', 284, 10, 96, 20, 'RT')])),
    ('VnBuy-Item-Detail', DETAIL, detail([('Gold', 260, 2, 120, 22, 'RT'), ('QuantityEdit', 56, 80, 200, 26, 'LB')])),
    ('VnSell-Item', ROW, row([('TxtQuantity', 160, 10, 120, 20, 'RT'), ('Gold', 284, 10, 96, 20, 'RT')])),
    ('VnSell-Item-Detail', DETAIL,
     detail([('Gold', 260, 2, 120, 22, 'RT'), ('QuantityEdit', 56, 80, 200, 26, 'LB')])),
    # The trader panes: the quote's detail and the Request Quote button
    # share the place under the list (one is shown at a time).
    ('VnTradeBuy', PANE, [('TxtHelp', 8, 8, 384, 36, 'LRT')] +
     [('profBtn%d' % i, 8 + 34 * i, 46, 32, 32, 'LT') for i in range(11)] + [
        ('ListItems', 8, 82, 384, 180, 'LRTB'), ('TxtHelpQuote', 8, 268, 384, 36, 'LRB'),
        ('BtnRequestQuote', 8, 306, 160, 28, 'LB'), ('ItemDetail', 8, 268, 384, 110, 'LRB'),
        ('TxtGoldLabel', 8, 380, 100, 22, 'LB'), ('GoldInv', 112, 380, 280, 22, 'LRB'),
        ('BtnBuy', 8, 408, 120, 28, 'LB'), ('BtnExit', 272, 408, 120, 28, 'RB'),
    ]),
    ('VnTradeSell', PANE, [
        ('TxtHelp', 8, 8, 384, 36, 'LRT'), ('PlayerInventory', 8, 48, 384, 216, 'LRTB'),
        ('TxtHelpQuote', 8, 268, 384, 36, 'LRB'), ('BtnRequestQuote', 8, 306, 160, 28, 'LB'),
        ('ItemDetail', 8, 268, 384, 110, 'LRB'), ('BtnSell', 8, 408, 120, 28, 'LB'),
        ('BtnExit', 272, 408, 120, 28, 'RB'),
    ]),
    ('VnTradeBuy-Item', ROW, row([('TxtGoldLabel', 200, 10, 80, 20, 'RT'), ('TxtGoldUnknown', 284, 10, 96, 20, 'RT'),
                                  ('Gold', 284, 10, 96, 20, 'RT')])),
    ('VnTradeBuy-Item-Detail', DETAIL, detail([('Gold', 260, 2, 120, 22, 'RT')])),
    ('VnTradeSell-Item', ROW, row([('TxtQuantity', 120, 10, 76, 20, 'RT'), ('TxtGoldLabel', 200, 10, 80, 20, 'RT'),
                                   ('TxtGoldUnknown', 284, 10, 96, 20, 'RT'), ('Gold', 284, 10, 96, 20, 'RT')])),
    ('VnTradeSell-Item-NonStackable', ROW, row([('TxtGoldLabel', 200, 10, 80, 20, 'RT'),
                                                ('TxtGoldUnknown', 284, 10, 96, 20, 'RT'),
                                                ('Gold', 284, 10, 96, 20, 'RT')])),
    ('VnTradeSell-Item-Detail', DETAIL, detail([('Gold', 260, 2, 120, 22, 'RT')])),
    # The crafter: its entries lay themselves out; the detail is 155 tall.
    ('VnCraft', PANE, [
        ('TxtHelp', 8, 8, 384, 36, 'LRT'), ('ListItems', 8, 48, 384, 166, 'LRTB'),
        ('Detail', 8, 218, 384, 155, 'LRB'), ('TxtGold', 8, 378, 100, 22, 'LB'),
        ('GoldInv', 112, 378, 280, 22, 'LRB'), ('BtnCraft', 8, 408, 120, 28, 'LB'),
        ('BtnExit', 272, 408, 120, 28, 'RB'),
    ]),
    ('VnCustomize', PANE, [
        ('TxtHelp', 8, 8, 384, 36, 'LRT'), ('PlayerInventory', 8, 48, 384, 230, 'LRTB'),
        ('ItemDetail', 8, 284, 384, 110, 'LRB'), ('BtnCustomize', 8, 408, 120, 28, 'LB'),
        ('BtnExit', 272, 408, 120, 28, 'RB'),
    ]),
    ('VnCustomize-Item', ROW, row([('TxtCustomized', 284, 10, 96, 20, 'RT')])),
    ('VnCustomize-Item-Detail', DETAIL, detail([('Gold', 260, 2, 120, 22, 'RT')])),
    ('VnLearnSkill', PANE, [
        ('ListStock', 8, 8, 384, 340, 'LRTB'), ('TxtCost', 8, 354, 384, 44, 'LRB'),
        ('BtnAccept', 8, 408, 120, 28, 'LB'), ('BtnCancel', 272, 408, 120, 28, 'RB'),
    ]),
    ('VnQuantity', (200, 26), [
        ('TxtLabel', 0, 4, 70, 18, 'LT'), ('Edit', 72, 0, 90, 26, 'LT'), ('Spinner', 164, 0, 16, 26, 'LT'),
    ]),
    # The guild tabard designer: the doll beside the colour and pattern
    # pickers, the emblems' two rows under them, the buttons at the bottom.
    ('VnGuildTabard-Full', PANE, [
        ('TxtHelp', 8, 8, 384, 30, 'LRT'), ('Doll', 8, 42, 140, 220, 'LT'), ('BtnZoom', 124, 46, 21, 21, 'LT'),
        ('ColorPicker', 156, 42, 236, 150, 'LRT'), ('PatternPicker', 156, 198, 236, 64, 'LRT'),
        ('EmblemPicker', 8, 266, 384, 144, 'LRTB'), ('BtnAccept', 8, 414, 90, 24, 'LB'),
        ('BtnRandom', 102, 414, 90, 24, 'LB'), ('Gold', 196, 414, 100, 24, 'LRB'),
        ('BtnCancel', 302, 414, 90, 24, 'RB'),
    ]),
    ('VnGuildTabard-Empty', PANE, [('TxtHelp', 8, 8, 384, 60, 'LRT'), ('BtnCancel', 272, 408, 120, 28, 'RB')]),
    ('VnGuildTabardColor', (236, 150), [
        ('BtnBackground', 0, 0, 76, 24, 'LT'), ('BtnEmblem', 80, 0, 76, 24, 'LT'),
        ('BtnPattern', 160, 0, 76, 24, 'LT'), ('Brightness', 0, 30, 236, 18, 'LRT'),
        ('ColorPick', 0, 54, 236, 96, 'LRTB'),
    ]),
    ('VnGuildTabardEmblem', (384, 144), [('Emblems', 0, 0, 384, 144, 'LRTB')]),
    # The form files name the pattern picker's form so.
    ('VnGuldTabardPattern', (236, 64), [
        ('TxtPattern', 0, 0, 236, 20, 'LRT'), ('BtnLeftLarge', 68, 30, 21, 21, 'T'), ('BtnLeft', 94, 30, 21, 21, 'T'),
        ('BtnRight', 120, 30, 21, 21, 'T'), ('BtnRightLarge', 146, 30, 21, 21, 'T'),
    ]),
    ('VnPlayerInventory', (384, 230), [
        ('TxtGold', 0, 0, 100, 22, 'LT'), ('GoldInv', 104, 0, 280, 22, 'LRT'),
        ('BagSelect', 0, 26, 192, 32, 'LT'), ('ListItems', 0, 62, 384, 168, 'LRTB'),
    ]),
]

def emblem_files():
    """The emblem table's selectable emblems' files (ov/const/data/emblem.tsv)."""
    import os
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', '..', 'const', 'data',
                        'emblem.tsv')
    rows = []
    with open(path, encoding='utf-8') as f:
        header = None
        for line in f:
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            cells = line.split('\t')
            if header is None:
                header = cells
                continue
            rows.append(dict(zip(header, cells)))
    files = sorted({int(r['fileId']) for r in rows if int(r['index']) < 172 and int(r['fileId'])})
    return files


EMBLEM_FILES = emblem_files()
EMBLEM_SET = set(EMBLEM_FILES)

ART = [
    (116978, 256, 128),  # bag buttons: 20 images of 32 x 32 (the hover overlay, 134700, is the buttons' own)
    (152638, 256, 128),  # profession buttons: 22 images of 32 x 32
    (152639, 32, 32),    # their hover overlay
    (152641, 32, 32),    # the check overlay of the profession and item-type buttons
    (329774, 16, 16),    # the skill point icon
    (111776, 128, 64),   # the tabard designer's arrow buttons: ten of 21 x 21
    (61201, 256, 64),    # the emblem items' frame, selection and background: three of 64 x 64
] + [(f, 128, 128) for f in EMBLEM_FILES]
# The element atlas (143027, 16 x 16 cells) is the inventory's material
# icons' sheet (uidata_inventory.py).
CELLS = {116978: (32, 32, 20), 152638: (32, 32, 22), 111776: (21, 21, 10), 61201: (64, 64, 3)}

TEXTS = {
    # Tab captions of the merchant's services.
    964: 'Buy',
    1045: 'Sell',
    # Help lines, labels, buttons.
    965: 'Select an item to buy, choose how many and press Buy.',
    1046: 'Select an item of yours to sell, choose how many and press Sell.',
    967: 'Done',
    1043: 'Your gold:',
    1044: 'Quantity: %num1%',
    1042: 'Equipped items',
    1041: '%str1% (empty)',
    # The sale's confirmation and its buttons.
    36303: 'Sell %str1%? It is equipped, in a weapon set or customized.',
    25: 'Yes',
    26: 'No',
    # Refusals.
    1084: 'The merchant cannot do that now.',
    1083: 'You cannot afford that.',
    1089: 'The merchant has no more of that for you today.',
    58771: 'The merchant is busy.',
    # The trade services' captions, help lines and buttons.
    968: 'Collect',
    972: 'Craft',
    977: 'Customize',
    1036: 'Tabard',
    1038: 'Learn',
    1049: 'Buy',
    1056: 'Sell',
    1050: 'Request Quote',
    1051: 'Select an item and request a quote; the price holds for one deal.',
    99907: 'Select a dye and request a quote; the price holds for one deal.',
    1052: 'The trader names the price when asked.',
    1053: 'Price:',
    1054: 'Ask for a price',
    1057: 'Request Quote',
    1058: 'Select an item of yours and request a quote.',
    1059: 'The trader names the price when asked.',
    1062: 'Offer:',
    1063: 'Ask for a price',
    975: 'Select an item to craft; its materials, gold and skill points are shown.',
    973: '%str1%',
    974: '%str1% (%num1% missing)',
    976: 'That takes more than 16 stacks of material; combine them first.',
    2506: '%num1% %str1%',
    69952: 'skill points',
    978: 'Select an item of yours to customize for yourself.',
    979: 'Customized',
    1039: 'Accept',
    1047: 'Cost: %str1%',
    2507: '%num1% skill point',
    9: ', ',
    58900: '%str1% / %str2% skills',
    58901: '%str1% skills',
    4: '%num1%',
    # The collector's buttons and still-needed line.
    970: 'Trade',
    971: 'Take',
    969: 'You still need %num1% %seg1%.',
    # The guild and account services' captions, help lines and buttons.
    58765: 'Account',
    980: 'Guild Services',
    1008: 'Faction',
    1023: 'Register',
    1027: 'Design the cape your guild wears: colours, pattern and emblem.',
    1037: 'Only a guild can have a cape. Found or join a guild first.',
    1028: 'Pattern',
    1029: 'Emblem',
    1030: 'Background',
    1031: 'Pattern',
    985: 'Services for your guild, paid once.',
    982: 'Buy',
    981: 'Owned',
    1834: 'Your guild now has %seg1%.',
    984: 'Your guild already has %seg1%.',
    983: 'You need %seg2% more for %seg1%.',
    1032: 'You are a member of %str1%.',
    1025: 'Guild name',
    1026: 'Guild tag',
    1009: 'Type your name to confirm',
    1010: 'Give',
    1011: 'Give %num3% Luxon points to your alliance.',
    1012: 'Luxon points: %num3% to give',
    1013: 'Your alliance favours the Kurzicks.',
    1014: 'You have %num2% Luxon points; you need %num3%.',
    1015: 'Your alliance leads with %str2%; it holds %num1% points.',
    1016: 'You have %num2% Luxon points.',
    1017: 'Only guild members can give points.',
    1018: 'Kurzick points: %num3% to give',
    1019: 'Type %str1% to give Kurzick points to %str2%.',
    1020: 'Type %str1% to give Luxon points to %str2%.',
    1021: 'Give Luxon points',
    1022: 'Give Kurzick points',
    31190: 'Give %num3% Kurzick points to your alliance.',
    31191: 'Your alliance favours the Luxons.',
    31192: 'You have %num2% Kurzick points; you need %num3%.',
    31193: 'Your alliance leads with %str2%; it holds %num1% points.',
    31194: 'You have %num2% Kurzick points.',
    31195: 'Only guild members can give points.',
    58766: 'Set Name',
    58767: 'Choose the name your account shows to others.',
    58768: 'Type %str1% to show it as your account name.',
    58769: 'Your account name is now %str1%.',
    63278: 'Current',
    # The guild services.
    986: 'Guild Hall', 987: 'A hall of your own for the guild.',
    988: 'Cape Designer', 989: 'Design a cape for the guild.',
    990: 'Guild Storage', 991: 'A shared storage for the guild.',
    992: 'Merchant', 993: 'A merchant in the guild hall.',
    994: 'Trader', 995: 'A trader in the guild hall.',
    996: 'Crafter', 997: 'A crafter in the guild hall.',
    998: 'Skill Trainer', 999: 'A skill trainer in the guild hall.',
    1000: 'Rune Trader', 1001: 'A rune trader in the guild hall.',
    1002: 'Dye Trader', 1003: 'A dye trader in the guild hall.',
    1004: 'Xunlai Agent', 1005: 'A storage agent in the guild hall.',
    1006: 'Emissary', 1007: 'An emissary in the guild hall.',
    79112: 'Scroll Trader', 79113: 'A scroll trader in the guild hall.',
    79114: 'Material Trader', 79115: 'A material trader in the guild hall.',
    79116: 'Rare Material Trader', 79117: 'A rare material trader in the guild hall.',
    # Refusals of the guild services.
    1033: 'You are in a guild already.',
    1034: 'The guild name %str1% is taken.',
    1035: 'Your guild has that already.',
    1055: 'The trader cannot name a price for that now.',
    1064: 'The trader does not want that.',
    1085: 'You are not allowed to do that.',
    1086: 'That cannot be done here.',
    1087: 'You do not have the skill points.',
    1088: 'That item cannot be traded.',
    1090: 'You know that skill already.',
    1091: 'Only the guild leader can do that.',
    1092: 'The quote has expired.',
    1093: 'The account name cannot be set now.',
    58770: 'That name cannot be used.',
}


def vendor_alpha(base_id, width, height):
    """Alpha of the tabard designer's art, None for the rest: the emblem
    items' frame and selection clear inside (the emblem shows through), the
    emblems a disc on clear ground."""
    import numpy as np
    if base_id == 61201:
        alpha = np.full((height, width), 255, dtype=np.uint8)
        for cell in (0, 1):
            alpha[6:height - 6, cell * 64 + 6:cell * 64 + 58] = 0
        return alpha
    if base_id in EMBLEM_SET:
        y, x = np.mgrid[0:height, 0:width]
        r = (x - width / 2 + 0.5) ** 2 + (y - height / 2 + 0.5) ** 2
        return np.where(r <= (width * 0.4) ** 2, 255, 0).astype(np.uint8)
    return None


def vendor_files():
    return FORMS, TEXTS, ART, CELLS
