"""The skill bar's and effects bars' UI data for gen_uidata.py: the bar's
frame art (locked and unlocked, horizontal and vertical, each a 3 x 3 grid
of 64 x 64), the mission, counter and morale icons, the drag cursors, and
stand-in wording of their texts.

skillbar_files() returns (texts, art): texts {id: wording}; art [(base id,
width, height)].
"""

ART = [
    (0x010231AC, 64, 64),  # locked, horizontal
    (0x010231AD, 64, 64),  # locked, vertical
    (0x010231AE, 64, 64),  # unlocked, horizontal
    (0x010231AF, 64, 64),  # unlocked, vertical
    (0x01047DA3, 128, 64),  # mission status: open, done (56 x 56 each)
    (0x0102F58E, 64, 64),  # the agent counter
    (0x010080E8, 64, 64),  # morale above 100
    (0x010080E9, 64, 64),  # morale below 100
    (0x01002472, 32, 32),  # cursor: a skill over a slot that takes it
    (0x010023FC, 32, 32),  # cursor: a skill over nothing that takes it
    (0x010160DB, 32, 32),  # the refused overlay
]

TEXTS = {
    704: 'someone',
    737: 'Effects',
    745: 'Skill Bar',
    746: 'Skill Monitor',
    747: 'Skill Warm-up',
    748: 'Maintained Enchantments',
    1114: 'Double-click to end this enchantment.',
    50498: '%num1% (%str1%)',
    50499: 'Counter: %num1%',
    50500: '%str1% has a morale boost.',
    50501: 'You have a morale boost.',
    50502: '%str1% has a death penalty.',
    50503: 'You have a death penalty.',
    54515: 'Press %str1% to keep your hero from using this skill.',
    56680: 'Press %str1% to let your hero use this skill.',
    64875: 'Mission complete.',
    64876: 'Mission open: complete it for a medal.',
    64877: 'Mission open.',
    64878: 'This mission cannot be completed here.',
    64879: 'Progress: %num1%',
    64880: 'Remaining: %num1%',
    72196: '%str1% was removed from your skill bar.',
}


def skillbar_files():
    return TEXTS, ART
