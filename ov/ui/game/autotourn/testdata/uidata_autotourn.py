"""The tournament window's UI data for gen_uidata.py: the order menu's art
(backgrounds, icons, highlight) and the pair bracket; stand-in wording of
the window's captions, columns, status and description texts.

autotourn_files() returns (forms, texts, art, cells) as uidata_vendor.py
does: forms [(name, design size, controls)] (none: the window lays itself
out); texts {id: wording}; art [(base id, width, height)]; cells {base id:
(cell width, cell height, count)}. Segment parameters fill %str1% to
%str3%, numbers %num1% to %num3%.
"""

ART = [
    (293024, 128, 32),  # order menu icons: four 24 x 24 (server order, server order lit, paired, paired lit)
    (294240, 64, 64),   # the bracket of a paired match
]
# The menu's backgrounds (293022) and highlight (152636) are the skill list
# menu's art (uidata_skills.py).
CELLS = {293024: (24, 24, 4)}

MONTHS = {
    10660: 'frost', 10666: 'thaw', 10678: 'harvest', 10690: 'flame', 10696: 'storm', 10702: 'dusk',
    22066: 'the Arena', 22072: 'the Coast', 22078: 'the Hills', 22084: 'the Vale',
    39732: 'gold', 39738: 'silver', 41160: 'bronze', 41564: 'honour',
}

TEXTS = {
    # The realm's tournaments: names and descriptions (A, B and C the
    # description's three parts).
    59884: 'Realm Cup',
    59883: 'Winter Open',
    59882: 'Hall of Heroes',
    59880: 'Teams meet for %str3% in %str1%.',
    59881: 'Fight for %str1% in %str2%; the winner takes %str3%.',
    # The window, its list pane and rows.
    63120: 'Tournaments',
    59773: 'Tournaments of the realm',
    59774: 'View',
    40: 'Close',
    27: 'Back',
    61756: '%str1% - %str2%',
    65453: 'Entered',
    # The detail.
    63452: 'Prize points: %num1%',
    69946: 'Entry: %num1% %str1%',
    76871: 'the champions',
    76873: 'a season of battles',
    76875: 'glory',
    88057: 'the %str1% of %str2% in %str3%',
    59856: '%num1% teams of %num2%',
    61748: '%num1% rounds, %num2% players a team',
    59861: 'From %str1% on %str2% until %str3%',
    59862: 'Next: %str1% on %str2%',
    73510: 'Running: %str1%',
    73511: 'Closing: %str1%',
    59879: 'Finished',
    62465: '%str1%',
    # The parties pane.
    59860: 'Parties entered',
    59858: 'Registration open',
    73505: 'Status: %str1%',
    63059: 'Bracket %num1%',
    63060: 'Bracket %num1% (yours)',
    63454: 'Group %num1%',
    64053: 'Server order',
    64051: 'By match',
    64054: 'Listed in server order',
    64052: 'Listed by match',
    # The party list's header and categories.
    59851: 'Party',
    61752: 'The party and its guild tag',
    59849: 'Record',
    61749: 'Wins, draws and losses',
    59850: 'Score',
    61750: 'Matches won, drawn and lost',
    59853: 'Points',
    61751: 'Points and place',
    59852: 'Seed',
    61753: 'The party\'s seed',
    61754: 'Status',
    61755: 'Where the party stands',
    73507: 'Parties',
    73508: 'Current round',
    73509: 'All parties',
    61758: 'No party has registered yet.',
    61759: 'No parties in this bracket.',
    # A party row.
    2654: '%str1% (%str2%)',
    61757: '%str1%, seed %num1%',
    64873: '%str1%',
    63455: '-',
    59857: '%num1%/%num2%/%num3%',
    59855: '%num1% (%str1%)',
    61760: 'Waiting', 61761: 'Playing', 61762: 'Won', 61763: 'Lost', 63121: 'Bye', 63126: 'Withdrawn',
    61764: 'Advanced', 61765: 'Out', 63123: 'Champion', 63122: 'Finalist', 63125: 'Disqualified',
    63247: 'Absent',
    **MONTHS,
}


def autotourn_files():
    return [], TEXTS, ART, CELLS
