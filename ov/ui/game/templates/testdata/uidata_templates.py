"""The template windows' UI data for gen_uidata.py: stand-in wording of the
summary pane's and the code window's own texts (their forms are the game
view's floating dialogs'; they use no art of their own). Texts other windows
show too (24, 3, 9, 767, 54245) keep their wording of elsewhere, or none.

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
}


def templates_files():
    return [], TEXTS, [], {}
