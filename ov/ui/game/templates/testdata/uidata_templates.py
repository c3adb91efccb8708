"""The template windows' UI data for gen_uidata.py: stand-in wording of the
summary pane's, the code window's and the browser's own texts (their forms
are the game view's floating dialogs'), and the browser's art: the list's
icons (folder, "..", template) and the storage menu's button backgrounds and
icons (its highlight, 152636, is the skill list menu's). Texts other windows
show too (24, 3, 9, 27, 40, 767, 54245) keep their wording of elsewhere, or
none. Placeholders: %str1% takes parameter 7 or 10, %str2% 8 or 11, %str3% 9.

templates_files() returns (forms, texts, art, cells) as uidata_chat.py does.
"""

TEXTS = {
    # The code window: buttons, labels, titles and the names it proposes.
    50491: 'Apply',
    50492: 'Save',
    59954: 'Link',
    59956: 'Code',
    50801: 'Name',
    50525: 'Equipment Template',
    50526: 'Skill Template',
    58904: 'Skills of %str1%',
    58903: 'Equipment of %str1%',
    44160: 'Build of %str1%',
    59955: 'Equipment of %str1%',
    # The summary pane.
    59953: 'Show Code',
    47348: '%num1% %str1%',
    47349: 'This file holds no valid template code.',
    47350: 'This template cannot be loaded.',
    47351: 'This template file could not be read.',
    # Why a template cannot be applied.
    47352: 'You cannot take %str1% as your secondary profession.',
    47353: 'Your account lacks the chapter of %str1% (%str2%).',
    47354: 'Your account lacks %str2% for roleplaying characters (%str1%).',
    47355: 'Your account lacks %str2% for PvP characters (%str1%).',
    47356: 'This build is for a %str1%; %str3% is a %str2%.',
    # The browser: list, load, save and manage windows, chat-log lines.
    50530: 'Save Equipment Template',
    50531: 'Save Skill Template',
    54203: 'Manage Templates',
    59775: 'Open',
    59046: 'Refresh',
    50524: '%str2% "%str3%" loaded for %str1%.',
    54096: '%str2% "%str3%" holds no valid template for %str1%.',
    54097: '%str2% "%str3%" could not be read for %str1%.',
    54098: '%str2% "%str3%" could not be loaded for %str1%.',
    54099: '%str1% has left the party.',
    55528: '%str1% left before the equipment arrived.',
    50529: '%str1% saved as "%str2%".',
    54103: '%str1% "%str2%" could not be written.',
    54104: '%str1% "%str2%" could not be saved.',
    54206: 'Skills',
    54205: 'Equipment',
    54202: 'Delete',
    54102: '%str1% "%str2%" deleted.',
    54100: '%str1% "%str2%" could not be deleted.',
    54101: '%str1% "%str2%" was not deleted.',
    63266: 'Rename',
    63267: 'New name:',
    63268: 'Rename %str1%',
    63269: '%str1% "%str2%" renamed to "%str3%".',
    63270: '%str1% "%str2%" could not be renamed.',
    # The storage menu's entries.
    54455: 'Load',
    54456: 'Manage',
    54457: 'Save',
}

ART = [
    (265578, 64, 16),   # list icons: three 16 x 16 (folder, "..", template)
    (265577, 64, 32),   # storage menu button backgrounds: two 24 x 24
    (265579, 128, 64),  # storage menu icons: ten 24 x 24, two per icon
]

CELLS = {
    265578: (16, 16, 3),
    265577: (24, 24, 2),
    265579: (24, 24, 10),
}


def templates_files():
    return [], TEXTS, ART, CELLS
