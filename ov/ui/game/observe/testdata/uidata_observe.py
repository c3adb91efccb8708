"""The observer browser's UI data for gen_uidata.py: the forms of the game
list's entries (with and without a special event's line) and of the game
card, the entries' icon sheet, and stand-in wording of the browser's texts
(the category and event names are the constant tables' wording in
ov/const/data/text_en.tsv).

observe_files() returns (forms, texts, art, cells) as uidata_guild.py does:
forms [(name, design size, [(control, x, y, width, height, anchors)])] with
y from the top; texts {id: wording}; art [(base id, width, height)]; cells
{base id: (cell width, cell height, count)}. Segment parameters fill %str1%
and %str2%, numbers %num1%.
"""

ICONS = 0x01026CCB

FORMS = [
    ('ObGameEntry', (400, 28), [
        ('Select', 0, 0, 400, 28, 'LRTB'),
        ('Icon', 2, 2, 24, 24, 'LT'),
        ('TxtTitle', 32, 5, 364, 20, 'LRT'),
    ]),
    ('ObGameEntry-SpecialEvent', (400, 44), [
        ('Select', 0, 0, 400, 44, 'LRTB'),
        ('Icon', 2, 10, 24, 24, 'LT'),
        ('TxtEvent', 32, 2, 364, 18, 'LRT'),
        ('TxtTitle', 32, 22, 364, 20, 'LRT'),
    ]),
    ('ObGameCard', (400, 100), [
        ('TabardTeam1', 4, 4, 32, 64, 'LT'),
        ('TxtTeam1', 40, 8, 140, 20, 'LT'),
        ('TxtVersus', 182, 8, 36, 20, 'T'),
        ('TxtTeam2', 220, 8, 140, 20, 'RT'),
        ('TabardTeam2', 364, 4, 32, 64, 'RT'),
        ('TxtMission', 40, 42, 320, 20, 'LRT'),
        ('TxtTime', 40, 70, 320, 20, 'LRT'),
    ]),
]

TEXTS = {
    827: 'Observe',
    828: 'Automatic camera',
    829: 'Running for %str1%',
    830: 'Observer mode',
    831: 'Choose a running game to watch.',
    832: 'There are no games to observe right now.',
    833: 'vs.',
    834: '%str1%',
    835: '%str1% vs. %str2%',
    1130: '%str1%:%str2%',
    50511: 'Next game in',
    50512: 'Observe automatically',
}

ART = [(ICONS, 256, 128)]
CELLS = {ICONS: (24, 24, 31)}


def observe_files():
    return FORMS, TEXTS, ART, CELLS
