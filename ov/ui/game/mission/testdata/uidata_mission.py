"""The mission HUD's UI data for gen_uidata.py: the score icon art (18 icons
of 52 x 52 in 512 x 128) and the progress frame art (a 3 x 3 grid of
32 x 32); stand-in wording of the cut scene, title, status line, reward and
completion texts.

mission_files() returns (forms, texts, art, cells) as uidata_autotourn.py
does. Segment and literal parameters fill %str1% to %str3%, numbers %num1%
to %num3%.
"""

SCORE_ICON_ART = 1990101
PROGRESS_FRAME_ART = 1990102

ART = [
    (SCORE_ICON_ART, 512, 128),   # score icons: 18 of 52 x 52, nine a row
    (PROGRESS_FRAME_ART, 32, 32),  # the progress item's frame, a 3 x 3 grid
]
CELLS = {SCORE_ICON_ART: (52, 52, 18)}

TEXTS = {
    2: '\n',
    3: 'someone',
    24: 'Cancel',
    510: '%str1% [%str2%]',
    531: 'Mission',
    754: '%str1%',  # the cut scene's speaker line (the cinematic client's)
    755: 'Skip',
    756: '%num1% of %num2% want to skip',
    818: 'Arena',
    819: 'Outpost',
    820: 'Challenge',
    1210: 'Enter',
    1213: 'Town',
    1235: 'Primary objective complete.',
    1236: 'Bonus objective complete.',
    1237: 'Reward: %num1% gold',
    23681: 'Explorable area',
    23682: 'Mission',
    31434: 'Competitive area',
    31435: 'Guild battle',
    32240: 'Cooperative mission',
    32241: 'Elite area',
    33061: '%str1%, held by %str2%',
    33630: '%str1% medal: %num1% points, %num2% gold, %num3% renown',
    33631: 'Mission rewards:',
    33632: '%str1% medal for %str2%: %num1% points, %num2% gold, %num3% renown',
    47340: 'Loading',
    47341: 'Please wait',
    57736: 'Score',
    59834: 'Waiting for %str1% to enter',
    61802: 'Reward: %num1% gold and %num2% points',
    61803: 'Reward: %num1% gold, %num2% points and %num3% renown',
    63139: 'Ready',
    64899: 'Reward: %num1% gold and %num2% renown',
    71287: 'Hero battle',
    77605: 'Special event',
}


def mission_files():
    return [], TEXTS, ART, CELLS
