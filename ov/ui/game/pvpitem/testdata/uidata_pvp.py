"""The PvP equipment window's UI data for gen_uidata.py: stand-in wording of
its own texts (page captions, buttons, the note shown for heroes, the
questions before replacing equipment, the lists' captions and their special
entry). The window and its pages lay their children out themselves (no
forms); the lists draw only the item images and the view's scroll bar,
whose art is the UI's own (no art of their own). Texts other windows show
too (23, 26, and 54505, the upgrade lists' caption, worded with the unlock
panes) keep their wording of elsewhere; 394 and 373 are the table's.
Placeholders: %str1% takes parameter 7 or 10.

pvp_files() returns (forms, texts, art, cells) as uidata_templates.py does.
"""

TEXTS = {
    # Pages.
    54107: 'Weapons',
    54108: 'Two-handed',
    50509: 'Off-hand',
    54109: 'Head',
    54110: 'Chest',
    54111: 'Hands',
    54112: 'Legs',
    54113: 'Feet',
    50506: 'Choose an item, its upgrades and a dye.',
    # The buttons and the note in place of the check box.
    50505: 'Create',
    50504: 'Equip at once',
    70165: 'Heroes equip what is created.',
    50515: 'PvP Equipment',
    # Questions before creating.
    55532: 'The item you wear in this slot will be replaced. Create the new item?',
    70164: 'This item keeps its base item: choose only its upgrades and dye.',
    # The lists.
    410: '(keep the item)',
}


def pvp_files():
    return [], TEXTS, [], {}
