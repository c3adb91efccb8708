"""The party search window's, battle guide's and minion roster's UI data for
gen_uidata.py: the request marks (265576: three 32 x 16 pictures on a
128 x 16 sheet) and the battle icons (265630: four 64 x 64 on 128 x 128),
and stand-in wording of the windows' texts.

partysearch_files() returns (forms, texts, art, cells) as uidata_party.py
does. Segment parameters fill %str1% to %str3%, numbers %num1% to %num3%.
Texts the party windows share (1209, 1211, 1219, 1220, 1222, 52266) are
uidata_party.py's.
"""

FORMS = []

ART = [
    (265576, 128, 16),   # request marks: from, to, both (32 x 16)
    (265630, 128, 128),  # battle icons: four 64 x 64
]
CELLS = {
    265576: (32, 16, 3),
    265630: (64, 64, 4),
}

TEXTS = {
    # The search window.
    39926: 'Whisper',
    47766: 'Leader',
    47767: 'Size',
    47768: 'District',
    47769: 'Description',
    52135: 'Party Search',
    52137: 'Advertise',
    52138: 'Henchmen',
    52139: 'Heroes',
    52140: 'Parties',
    52269: '%str1% %num1%',
    52270: '%str1% %num1% (here)',
    52271: '%num1%/%num2%',
    52272: '%num1%/%num2% full',
    52273: '%num1%/%num2% too many',
    53637: 'Advertise',
    57316: 'Describe your party',
    57317: 'Your party advertises',
    57318: 'Party of %str1%',
    57760: 'In party',
    57761: '%str1% %num1%',
    57762: '%str1% %num1% (here)',
    57764: '%str1%: %str2%',
    57765: 'Add Henchman',
    57766: 'Henchmen of the outpost',
    57767: 'Henchmen of %str1%\'s party',
    57768: 'Add Hero',
    57769: 'Your heroes',
    57770: '%str1% asks to join',
    57771: 'You asked %str1%',
    57772: '%str1% and you asked each other',
    57775: '%str1%',
    57776: '%str1%',
    57778: '%str1%',
    57782: 'Missions',
    57784: 'Quests',
    57785: 'Hunting',
    57786: 'Trading',
    57787: '%num1%/%num2% (+%num3%)',
    57788: '%num1%/%num2%+',
    57789: '%num1%/%num2% full (+%num3%)',
    57790: '%num1%/%num2% full+',
    57791: '%num1%/%num2% too many (+%num3%)',
    57792: '%num1%/%num2% too many+',
    57829: 'All districts',
    57833: 'Other',
    57884: '%str1% (%num1%)',
    57885: '%str1% (%num1% of %num2%)',
    64056: 'Normal mode: %str1%',
    64057: 'Hard mode: %str1%',
    64898: 'Your mode: %str1%',
    77606: 'Vote',
    # The battle guide.
    59780: 'Choose a battle',
    59783: 'Tournament',
    59784: 'Enter Tournament',
    59785: 'Guild Battle',
    59786: 'Fight another guild.',
    59787: 'Arena Battle',
    59788: 'Fight another team.',
    59789: 'Guild Practice',
    59790: 'Practise as a guild.',
    59791: 'Ladder %str1%',
    59792: 'Climb the %str1% ladder, rank %num1%.',
    59795: 'Cup %str1%',
    59796: '%num1% tickets of %str1%, %num2% rounds.',
    59797: 'Open %str1%',
    59798: 'Enter the open tournament.',
    59801: 'Cup %str1%',
    59802: '%num1% tickets of %str1%, %num2% rounds.',
    59803: 'Open %str1%',
    59804: 'Enter the open tournament.',
    59805: 'Named Battle',
    59806: 'A battle under your team name.',
    59807: 'Hidden %str1%',
    59808: 'A hidden battle in %str1%.',
    59809: 'Named Battle',
    59810: 'A battle under your team name.',
    59811: 'Hidden %str1%',
    59812: 'A hidden battle in %str1%.',
    59813: 'Guild team:',
    59814: 'Team name:',
    59871: 'Enter Battle',
    59872: 'Practice',
    59873: 'Practise as a team.',
    59874: 'Ladder %str1%',
    59875: 'Climb the %str1% ladder, rank %num1%.',
    59892: 'Team Battle',
    59893: 'Fight with your team.',
    61770: 'Guild Battles',
    61771: 'Battles',
    63135: 'Tournament Ten',
    63136: 'Watch the tournament.',
    63137: 'Tournament Ten',
    63138: 'Watch the tournament.',
    63140: 'Enter',
    63141: 'Tournament',
    63142: 'Enter the guild tournament?',
    63143: 'Enter %str1%?',
    # The minion roster.
    88052: 'Minions',
    94075: 'Spirits',
}


def partysearch_files():
    return FORMS, TEXTS, ART, CELLS
