"""The attributes window's, feats board's and credits' UI data for
gen_uidata.py: the game view's form placing the two windows, stand-in art
(the attribute buttons' arrows, the four faction icons, the feats' medals)
and stand-in wording of their texts, including the title texts and tier names
the realm's outpost world sends.

attributes_files() returns (forms, texts, art, cells) as uidata_chat.py
does: forms [(name, design size, [(control, x, y, width, height, anchors)])]
with y from the top; texts {id: wording}; art [(base id, width, height)];
cells {base id: (cell width, cell height, count)}.
"""

ART = [
    (109042, 128, 64),   # attribute arrows: lower and raise, four states each (32 x 32)
    (191406, 32, 32),    # faction 0's icon
    (191408, 32, 32),    # faction 1's icon
    (191412, 32, 32),    # faction 2's icon
    (369945, 32, 32),    # faction 3's icon
    (193161, 128, 32),   # feat medals: three of 32 x 32
    (193163, 256, 128),  # detail medals: four of 64 x 96
]
CELLS = {109042: (32, 32, 8), 193161: (32, 32, 3), 193163: (64, 96, 4)}

FORMS = []

TEXTS = {
    # The window and its pages.
    706: 'Attributes',
    767: '%str1% / %str2%',
    768: 'Level',
    769: 'Your character\'s level.',
    772: 'Skills',
    773: '%num1% more skills to buy of %num2%.',
    774: '%num1% experience to the next skill point.',
    775: '%num1% experience to the next level.',
    776: '%num1% XP',
    27539: 'Faction',
    27540: 'Titles',
    61659: 'Account',
    59946: 'Your account at a glance.',
    59947: 'Account: %str1%',
    59949: 'Characters',
    59950: 'Storage',
    61663: 'Heroes',
    61664: 'Skills unlocked',
    63127: 'Heroes unlocked on the account.',
    63129: 'Character slots of the account.',
    63130: 'Storage panes of the account.',
    63131: 'Skills unlocked on the account.',
    63456: 'None',
    68595: 'Balthazar',
    68596: 'Points of the fifth kind.',
    68597: 'Totals',
    68598: 'Reputation',
    68599: 'Reputation of the account.',
    68600: 'Standing',
    # Faction standing.
    695: 'Total Kurzick points earned: %num1%',
    696: 'Total Luxon points earned: %num1%',
    27708: 'Total Balthazar points earned: %num1%',
    95124: 'Total Imperial points earned: %num1%',
    31262: '%num1% / %num2%',
    # Titles.
    27531: '%str1%: the top rank of %str2%.',
    # The realm's titles' coded texts (the server's choice).
    27537: 'Points: %str1%',
    27538: 'Next: %str1% at %str2% points.',
    # The realm's title tiers.
    27534: 'Cub',
    27535: 'Wolf',
    27536: 'Ace',
    30909: '%str1%',
    32619: 'Shown from %str1% on.',
    32924: '%num1% of %num2%',
    33145: '%num1%.%num2%',
    33146: '%str1% %str2%',
    # The attribute list and tooltip.
    707: '%str1%: rank %num1%.',
    708: '%str1%: rank %num1% (now %num2%).',
    709: 'Lower %str1% from %num2% to %num3%: %num1% points back.',
    710: 'Not on this map.',
    711: 'Raise %str1% from %num2% to %num3%: %num1% points.',
    712: '%num1% more points needed.',
    # The feats board.
    27505: 'Rank %num1%',
    31715: 'Missions',
    31843: 'Battles',
    58890: 'Deeds',
    32232: 'Mission feats',
    32233: 'Battle feats',
    58891: 'Great deeds',
    34034: '%str1%, %str2%: number %num1%',
}


def attributes_files():
    return FORMS, TEXTS, ART, CELLS
