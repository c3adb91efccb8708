#!/usr/bin/python3
"""The store's part of the UI's data set (ov/ui/testdata/gen_uidata.py).

- the forms: "Store-Base" places the store window's 21 rows over the
  design size (the pages share one panel area, the wizard buttons sit below
  it, the shop's bars along the top) and the state forms "Store-Checkout",
  "Store-CreateNew", "Store-Link" and "Store-PhonePay" move the buttons of
  their states;
- stand-in wording of the rows' captions (the wizard buttons' Next, Back
  and Cancel among them), the waiting and question boxes, the price texts,
  the totals' labels and the badge;
- the art of the rows and controls at the sizes they are cut with, and the
  four art files of every product of ov/const/data/store.tsv as small
  pictures, each its own colour; the icons of the skill popup's first
  section of pack 29 (ov/const/data/skill.tsv).

store_files() returns (forms, texts, art) as additions to gen_uidata's
FORMS, STAND_IN_TEXTS and ART; scene_files() the background scene's five
models and their textures (tools/worldgen/models/storescene.py) as archive
files.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
STORE_TSV = os.path.normpath(os.path.join(HERE, '..', '..', '..', 'const', 'data', 'store.tsv'))
SKILL_TSV = os.path.normpath(os.path.join(HERE, '..', '..', '..', 'const', 'data', 'skill.tsv'))

DESIGN_SIZE = (1024, 768)
PANEL = (212, 112, 600, 520)
BACK = (212, 648, 128, 32)
NEXT = (684, 648, 128, 32)

BASE_ROWS = [
    ('TopBar', 0, 0, 1024, 8, 'LRT'),
    ('NavBar', 0, 8, 1024, 48, 'LRT'),
    ('Categories', 32, 64, 960, 40, 'LRT'),
    ('Logo', 256, 696, 512, 64, 'B'),
    ('StartPage', 32, 64, 960, 680, 'LRTB'),
    ('Store', 32, 112, 960, 520, 'LRTB'),
    ('Promo', 32, 112, 960, 520, 'LRTB'),
    ('Checkout', *PANEL, ''),
    ('Confirm', *PANEL, ''),
    ('CreateLogin', *PANEL, ''),
    ('CreateNew', *PANEL, ''),
    ('LinkExisting', *PANEL, ''),
    ('PhonePayment', *PANEL, ''),
    ('BtnCancel', *BACK, 'B'),
    ('BtnPrev', *BACK, 'B'),
    ('BtnShopPrev', 32, 648, 128, 32, 'LB'),
    ('BtnNext', *NEXT, 'B'),
    ('NewNext', *NEXT, 'B'),
    ('LoginNext', *NEXT, 'B'),
    ('CheckoutNext', *NEXT, 'B'),
    ('Warning', 212, 684, 600, 20, 'B'),
]

# The state forms: their pages' buttons, placed again after "Store-Base".
STATE_FORMS = {
    'Store-Checkout': [('CheckoutNext', 652, 648, 160, 32, 'B')],
    'Store-CreateNew': [('NewNext', 652, 648, 160, 32, 'B')],
    'Store-Link': [('LoginNext', 652, 648, 160, 32, 'B'), ('BtnCancel', 212, 648, 128, 32, 'B')],
    'Store-PhonePay': [('Warning', 212, 684, 600, 20, 'B')],
}

TEXTS = {
    24: 'Cancel',
    25: 'Yes',
    26: 'No',
    27: 'Back',
    28: 'Next',
    2: ' or ',
    33141: 'Orvanta Store',
    33142: '$%str1%',
    34889: '%str1% EUR',
    34891: '%str1% GBP',
    78936: 'Was %str1%, now %str2%',
    34880: 'Subtotal',
    34881: 'Total',
    34883: 'Tax',
    34885: 'Shipping',
    34893: 'Discount',
    37711: 'Check your order and pay.',
    37736: 'Buy Now',
    38537: 'Empty the cart and leave the store?',
    40542: 'Prices include taxes where they apply.',
    41250: 'Please wait...',
    80522: 'Sale',
    88096: 'New',
    # The navigation bar, the checkout's panels and the confirmation.
    32947: 'Cart',
    38536: 'Checkout',
    38551: 'Leave',
    4: '%num1%',
    79: '-- Country --',
    40461: 'Billing address',
    40462: 'Payment',
    34872: 'Street',
    36095: 'City',
    34887: 'Postal code',
    40399: 'State',
    36097: 'Country',
    36096: 'State',
    34879: 'Card holder',
    34882: 'Card number',
    34884: 'Security code',
    34886: 'Expires',
    43666: 'Valid from',
    44249: 'No start date',
    34866: '%seg1% (stored)',
    34894: 'Order number %str1%',
    # The payment account pages.
    34850: 'Link a payment account to buy in the store.',
    34851: 'Create a new payment account',
    34852: 'Use an existing payment account',
    34877: 'Account name',
    34867: 'First name',
    34868: 'Last name',
    34871: 'Birth date',
    40398: 'Address',
    34873: 'Phone',
    34874: 'Phone number',
    34875: 'Send me news',
    34876: 'E-mail',
    420: 'Yes',
    41043: 'Enter your names.',
    44248: 'You must be 13 or older.',
    41046: 'Enter your address.',
    41045: 'Enter a phone number.',
    41044: 'Enter your e-mail address.',
    40396: 'Log-in details',
    40395: 'Password',
    40394: 'Security question',
    40397: 'Remember me',
    34878: 'Password',
    36098: 'Again',
    34869: 'Question',
    34870: 'Answer',
    36300: 'Five characters or more, a letter first.',
    36301: 'Eight characters or more, a letter first and a digit.',
    36302: 'Enter a question and its answer.',
    # Store browsing: the details page, the grid and the skill list.
    32948: 'Add to Cart',
    71948: 'Buy by Phone',
    54242: 'This item is not available.',
    54218: 'Skills',
    78980: 'Buy a chapter first.',
    57695: 'Your account cannot buy this item.',
    78935: 'Needs %seg1%.',
    32950: 'Chapter One',
    51655: 'Chapter Two',
    71951: 'Chapter Three',
    82763: 'the expansion',
    32943: 'Upgrades',
    32944: 'Items',
    353: 'Skills unlocked',
    57818: 'Common',
    2041: 'Warrior',
    2042: 'Ranger',
    2043: 'Monk',
    2044: 'Necromancer',
    2045: 'Mesmer',
    2046: 'Elementalist',
    2047: 'Assassin',
    2048: 'Ritualist',
    31548: 'Paragon',
    31549: 'Dervish',
    # The promotion page.
    63737: 'Spring Offer',
    75236: 'Two chapters for the price of one',
    75240: 'From $9.99',
    75241: 'From 9,99 EUR',
    75242: 'From 7.99 GBP',
    63494: 'Every chapter brings new lands.',
    63611: 'New skills for every profession.',
    63728: 'Play with friends.',
    63729: 'Heroes join your party.',
    63438: 'Shop now',
    63731: 'Save $10',
    63732: 'Save 10 EUR',
    63733: 'Save 8 GBP',
    63730: 'More storage',
    63736: 'Offer ends soon.',
    63735: 'While stocks last',
    # The phone payment page.
    71949: 'Pay by call',
    71950: 'Pay by text',
    63256: 'How it works',
    78153: 'Calls cost your network rate.',
    63046: 'Ask the bill payer first.',
    63437: 'Privacy',
    68152: 'Support',
    63436: 'Terms',
    77599: 'Text %str1% from your phone.',
    63045: 'Call %str1% from your phone.',
    63377: 'Follow the steps: %str1%',
    63426: 'Choose a product.',
    63427: 'Call the number.',
    63433: 'Enter the code.',
    63434: 'Wait for the text.',
    63435: 'Done.',
    40: 'Close',
}

# Art: base id, width, height. The login logo (134737) is the data set's
# already; the store's logo row draws it too.
ROW_ART = [
    (200563, 256, 8),    # top bar
    (200541, 128, 128),  # store buttons: five shapes, four 64 x 64 images each
    (200542, 128, 128),
    (200543, 128, 128),
    (200544, 128, 128),
    (200545, 128, 128),
    (200546, 128, 128),
    (200547, 128, 128),
    (200548, 128, 128),
    (157942, 64, 64),    # status line: four 32 x 32
    (200552, 128, 128),  # panel borders
    (200554, 128, 128),
    (296963, 32, 32),    # hover highlight
    (366331, 128, 128),  # badge
    (200559, 32, 32),    # store icon
    (296965, 32, 32),    # the banner's side fillers
    (296979, 32, 32),    # the notice panel and list headers
    (200550, 128, 32),   # the accepted cards
    (296977, 64, 64),    # the no-start-date picture
    (200561, 256, 128),  # the link page's picture
    # Store browsing: the promotion page's pictures and bullets, the phone
    # payment's method pictures, its partner strip and the help cells, and
    # the background scene's overlay.
    (327189, 64, 64),
    (327191, 32, 32),
    (327193, 64, 64),
    (341300, 256, 64),
    (329731, 64, 64),
    (329733, 64, 64),
    (329735, 64, 64),
    (329737, 256, 32),
    (329739, 64, 64),
    (327195, 512, 64),
    (200556, 64, 64),
    (104946, 256, 128),  # the skill rows' overlays
]
# The offer banners: stand-ins of the 1024 x 256 pictures, a quarter of the
# size each way (the banner stretches its material over the picture).
BANNER_ART = [347722, 352364, 357498, 361133, 368340, 353690, 365004, 369093, 369565, 369563, 369561,
              371688, 373561, 375812]
# Product art: small stand-ins of the 256 x 256 pictures (the tiles cut by
# fractions of the size).
PRODUCT_ART_SIZE = 32


def product_art_ids():
    ids = []
    header = None
    with open(STORE_TSV, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            cells = line.split('\t')
            if header is None:
                header = cells
                continue
            row = dict(zip(header, cells))
            for key in ('image', 'art1', 'art2', 'art3'):
                art = int(row[key])
                if art and art not in ids:
                    ids.append(art)
    return ids


# Skill icons: those of the skill popup's first section for the skill pack
# the host cases show (29: the core and chapter 3 skills of profession 0 the
# character client lists), as 64 x 64 stand-ins.
SKILL_ICON_SIZE = 64
SKILL_POPUP_CHAPTERS = (0, 3)
SKILL_LEFT_OUT = 0x80000 | 0x2000000


def skill_icon_ids():
    ids = set()
    header = None
    with open(SKILL_TSV, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            cells = line.split('\t')
            if header is None:
                header = cells
                continue
            row = dict(zip(header, cells))
            if (row['skillKind'] == '1' and int(row['chapter']) & 0xFF in SKILL_POPUP_CHAPTERS and
                    row['profession'] == '0' and not int(row['flags']) & SKILL_LEFT_OUT):
                ids.add(int(row['icon']))
    return sorted(ids)


def store_files():
    forms = [('Store-Base', DESIGN_SIZE, BASE_ROWS)]
    forms += [(name, DESIGN_SIZE, rows) for name, rows in STATE_FORMS.items()]
    art = ROW_ART + [(art, PRODUCT_ART_SIZE, PRODUCT_ART_SIZE) for art in product_art_ids()]
    art += [(art, 256, 64) for art in BANNER_ART]
    art += [(icon, SKILL_ICON_SIZE, SKILL_ICON_SIZE) for icon in skill_icon_ids()]
    return forms, dict(TEXTS), art


def scene_files():
    """[(file id, bytes)]: the scene's stored models and their textures."""
    sys.path.insert(0, os.path.normpath(os.path.join(HERE, '..', '..', '..', '..', 'tools')))
    from worldgen.models import storescene  # noqa: E402
    return storescene.pack_files()
