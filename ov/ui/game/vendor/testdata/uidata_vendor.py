"""The vendor window's UI data for gen_uidata.py: the game view's forms
placing the window, the forms of the buy and sell panes, their entries, the
quantity entry and the player's inventory pane; the bag buttons' art;
stand-in wording of the captions, help lines and refusals.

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
]
CELLS = {116978: (32, 32, 20)}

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
}


def vendor_files():
    return FORMS, TEXTS, ART, CELLS
