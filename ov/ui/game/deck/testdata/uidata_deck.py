"""The deck builder's UI data for gen_uidata.py: the view toggle's art (four
64 x 16 cells of a 64 x 64 file: description view and list view, each plain
and lit) and stand-in wording of its title, labels, header, empty-list text
and slot texts.

deck_files() returns (forms, texts, art, cells) as uidata_autotourn.py does.
"""

ART = [
    (277152, 64, 64),  # the view toggle's four images
]
CELLS = {277152: (64, 16, 4)}

TEXTS = {
    35886: 'Skills and attributes',
    78942: 'Skills',
    44161: 'Secondary:',
    44162: '%str1%/%str2%',
    57737: 'Attributes: %num1% of %num2% points left',
    43670: 'No skills to list.',
    43669: 'Drag skills onto the bar',
    78941: 'The bar of this map',
    44160: "%str1%'s skills",
    58889: '%str1%: %str2%',
    58888: 'Empty slot: drag a skill here.',
    78940: 'Empty slot.',
    82871: 'A sealed deck is in play.',
}


def deck_files():
    return [], TEXTS, ART, CELLS
