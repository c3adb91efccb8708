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
    ('VnPlayerInventory', (384, 230), [
        ('TxtGold', 0, 0, 100, 22, 'LT'), ('GoldInv', 104, 0, 280, 22, 'LRT'),
        ('BagSelect', 0, 26, 192, 32, 'LT'), ('ListItems', 0, 62, 384, 168, 'LRTB'),
    ]),
]

ART = [
    (116978, 256, 128),  # bag buttons: 20 images of 32 x 32 (the hover overlay, 134700, is the buttons' own)
    (152638, 256, 128),  # profession buttons: 22 images of 32 x 32
    (152639, 32, 32),    # their hover overlay
    (152641, 32, 32),    # the check overlay of the profession and item-type buttons
    (329774, 16, 16),    # the skill point icon
]
# The element atlas (143027, 16 x 16 cells) is the inventory's material
# icons' sheet (uidata_inventory.py).
CELLS = {116978: (32, 32, 20), 152638: (32, 32, 22)}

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
    1036: 'Learn',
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
}


def vendor_files():
    return FORMS, TEXTS, ART, CELLS
