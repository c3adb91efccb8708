"""The pop-up panels' UI data for gen_uidata.py: stand-in wording of the
notice blurb's and notify texts' titles, the unlock blurb's headers and chat
lines, the seconds' unit, the realm's hint, the promotion names and
appendices, and the performance figures line.

popup_files() returns (forms, texts, art, cells) as uidata_autotourn.py
does; the panels lay themselves out and use no art of their own. Segment
parameters fill %str1% to %str3%, numbers %num1% to %num3%; <a=1> marks
the promotion's link.
"""

TEXTS = {
    733: 'Notices',
    51771: 'Announcements',
    1115: 'Frame %num1%  Draw %num2%  Net %num3% B/s',
    # The unlock blurb: headers and chat lines by kind.
    55785: 'New hero',
    55786: '%str1% joins your heroes.',
    1154: 'Unlocked',
    1155: 'Mission unlocked',
    1156: 'Skill unlocked',
    1157: 'You unlocked %str1%.',
    1158: 'A new mission awaits: %str1%.',
    1159: 'A new skill is yours: %str1%.',
    # The countdown's seconds (text 1635 of the number and this unit).
    1636: 'seconds',
    # The realm's hint for the skill bar's fourth slot.
    1160: 'Your new skill waits in slot 4.',
    # The promotions' names and appendices.
    91: 'Harvest Festival',
    92: 'Double Experience',
    51763: 'Winter Games',
    57877: 'Hall of Heroes Week',
    82798: 'Anniversary',
    82406: ' <a=1>%str1%</a>',
    82765: ' The offer ends with the promotion.',
    82767: ' Offer code %num1%.',
    91505: ' Reference %num1%.',
    83571: '%str1% is back for you. <a=1>%str2%</a>',
}


def popup_files():
    return [], TEXTS, [], {}
