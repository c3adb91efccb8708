"""The chat window's UI data for gen_uidata.py: its three forms, the state
button's and tab buttons' art, and stand-in wording of its texts.

chat_files() returns (forms, texts, art, cells): forms [(name, design size,
[(control, x, y, width, height, anchors)])] with y from the top; texts {id:
wording}; art [(base id, width, height)]; cells {base id: (cell width,
cell height, count)}.

The window is 400 x 200 in the game view's form. "GmChat" places every
child for the collapsed state (the log over the window, the button at the
bottom left); "GmChat-MessageOnly" and "GmChat-NameAndMessage" place them
for the full and typing states: the log above, then the tabs, the filters
and the edit line at the bottom (the name edit beside the message in the
whisper tab).
"""

SIZE = (400, 200)
BUTTON = ('BtnStateSwitch', 0, 168, 40, 32, 'LB')

FORMS = [
    ('GmChat', SIZE, [
        BUTTON,
        ('Log', 0, 0, 400, 164, 'LRTB'),
        ('Tabs', 40, 140, 360, 24, 'LRB'),
        ('Filters', 40, 120, 360, 20, 'LRB'),
        ('EditMessage', 44, 172, 356, 24, 'LRB'),
        ('EditName', 44, 172, 100, 24, 'LB'),
    ]),
    ('GmChat-MessageOnly', SIZE, [
        BUTTON,
        ('Log', 0, 0, 400, 100, 'LRTB'),
        ('Tabs', 0, 100, 400, 24, 'LRB'),
        ('Filters', 0, 126, 400, 20, 'LRB'),
        ('EditMessage', 44, 172, 356, 24, 'LRB'),
    ]),
    ('GmChat-NameAndMessage', SIZE, [
        BUTTON,
        ('Log', 0, 0, 400, 100, 'LRTB'),
        ('Tabs', 0, 100, 400, 24, 'LRB'),
        ('Filters', 0, 126, 400, 20, 'LRB'),
        ('EditName', 44, 172, 100, 24, 'LB'),
        ('EditMessage', 148, 172, 252, 24, 'LRB'),
    ]),
]

ART = [
    (143014, 64, 64),  # state button: collapsed, open (40 x 32 each)
    (134756, 32, 32),  # tab button, drawn as a 3 x 3 grid
]
CELLS = {143014: (40, 32, 2)}

TEXTS = {
    # The converter's warnings (flags 4, 8, 2).
    713: 'This message cannot be sent as typed.',
    714: 'The marked characters cannot be sent here.',
    715: 'The marked characters are not known.',
    # Filter labels by comm type: 6, 9, 3, 11 (observing), 11, 12, 0.
    716: 'Emotes',
    717: 'Guild',
    718: 'All',
    719: 'Observers',
    720: 'Team',
    721: 'Trade',
    27504: 'Alliance',
    # Tab captions.
    722: 'All',
    723: 'Guild',
    724: 'Observers',
    725: 'Team',
    726: 'Trade',
    16194: 'Alliance',
    727: 'Whisper',
    # Placeholders: the outpost hint, the whisper's message and name.
    728: 'Type here to talk to the players of this outpost',
    729: 'Message',
    730: 'Name',
    845: 'Chat',
    # A player's name as the character client codes it (the name literal),
    # and the name of a player the client does not know.
    2729: '%str1%',
    704: 'Someone',
    # Lines: the sender's name is link 1; the player's text follows the quote.
    1643: '<a=1>%str1%</a>: <quote>%str2%',
    1644: '<a=1>%str1%</a> (observing): <quote>%str2%',
    2067: '%str1% (%str2%)',
    36304: '<a=1>%str1%</a> (alliance): <quote>%str2%',
    57736: '[Game master] ',
    63457: 'The text does not fit into the message.',
    75647: 'Equipment template: ',
    75648: 'Skill template: ',
    100270: '<c color=%str1%>[%str2%]</c>',
}


def chat_files():
    return FORMS, TEXTS, ART, CELLS
