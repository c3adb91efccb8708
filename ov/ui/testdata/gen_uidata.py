#!/usr/bin/python3
"""Writes the UI's archive files for the tests and the realm as one pack.

The pack holds, by base id:
- the form file 96337: the root's forms "SCREEN" and "UiRoot" (title buttons
  at the top right, the game root over the whole screen), the pregame's
  "UiPregame", the options dialog's "UiOptions", character select's
  "UiCharSelect", the account screens' forms (account_data) and the login
  screen's forms (login_forms);
- stand-in art at the UI's art ids as 32-bit TGA at the sizes the UI cuts
  them with, each drawn with a frame, a gradient around its own colour,
  corner marks that differ per corner and its id (art_pixels); sheets of
  cells and buttons show their states; the stat bars' fills are strips
  (filled part, head, empty part) and their frames clear inside;
- the English string files (99 files of 1,024 texts from 1,048,576), with the
  wording of ov/const/data/text_en.tsv and text_game_en.tsv, and stand-ins
  for every error box's texts (error_texts) and the options dialog's;
- the login screen's stand-in wording (login_texts) and the English
  agreement file of home territory 0 (UTF-16 with its byte-order mark);
- the options dialog's controls' art and the PvP page's form and card art
  (options_and_pregame_files);
- character creation's appearance, doll, body-scale and colour pages' forms,
  stand-in wording and art (char_create_pages2);
- character creation's state forms, camera help form, texts and art
  (char_create_files);
- character creation's pages' form, card art and stand-in wording
  (char_create_pages_files);
- the store's forms, stand-in wording and art, and its background scene's
  models and their textures (ov/ui/store/testdata/uidata_store.py);
- the chat window's forms, art and stand-in wording
  (ov/ui/game/testdata/uidata_chat.py);
- the skill controls' art (frame pictures with transparent insides), the
  skill card's forms and stand-in wording
  (ov/ui/game/controls/testdata/uidata_skills.py);
- the skill bar's and effects bars' art and stand-in wording
  (ov/ui/game/testdata/uidata_skillbar.py);
- the attributes window's, feats board's and credits' art and stand-in
  wording (ov/ui/game/attributes/testdata/uidata_attributes.py);
- the heads-up bars' and the start menu's art and stand-in wording
  (ov/ui/game/testdata/uidata_hudbars.py);
- the damage monitor's stand-in wording
  (ov/ui/game/testdata/uidata_coreaction.py);
- the tournament window's art and stand-in wording
  (ov/ui/game/autotourn/testdata/uidata_autotourn.py);
- the looks windows' forms and stand-in wording
  (ov/ui/game/looks/testdata/uidata_looks.py);
- the party roster's forms, art and stand-in wording
  (ov/ui/game/party/testdata/uidata_party.py);
- the party search's, battle guide's and minion roster's art and stand-in
  wording (ov/ui/game/party/testdata/uidata_partysearch.py);
- the mission HUD's score icons, progress frame and stand-in wording
  (ov/ui/game/mission/testdata/uidata_mission.py) and the completion
  display's six models with their textures (tools/worldgen/models/completion.py);
- the help guide's stand-in wording
  (ov/ui/game/helpguide/testdata/uidata_helpguide.py);
- the deck builder's view toggle art and stand-in wording
  (ov/ui/game/deck/testdata/uidata_deck.py);
- the texts over agents' digit atlases, bubble, icon and marker art
  (ov/ui/game/agenttext/testdata/uidata_agenttext.py);
- the skill placement's forms and the skill dialogs' stand-in wording
  (ov/ui/game/skilldlg/testdata/uidata_skilldlg.py);
- the guild window's forms and stand-in wording
  (ov/ui/game/guild/testdata/uidata_guild.py);
- the observer browser's forms, icon sheet and stand-in wording
  (ov/ui/game/observe/testdata/uidata_observe.py);
- the PvP equipment window's stand-in wording
  (ov/ui/game/pvpitem/testdata/uidata_pvp.py);
- the chat filter's built-in lists, archive file 10
  (ov/chat/testdata/uidata_chatfilter.py);
- the UI and game sounds the windows play (MP3 with the trim header, from
  engine/sound/testdata/gen_sounddata.py, which needs lame);
- the first range file (U+0021 to U+007E) of every font row of
  ov/const/data/font.tsv, rendered from DejaVu (Pillow, numpy) with the
  range-file encoder of engine/gr/fnt/testdata/gen_fnt_vectors.py;
- the score chart's label font file (label_font_file): a 7 x 7 font of
  characters 40 to 62 by the same encoder, at a file id of the project's
  own (no table names one).

Pack layout (little endian): "OVUP", file count, then per file {base id,
byte count, bytes}.

Run: /usr/bin/python3 gen_uidata.py OUT.pak [--list]
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
CONST_DATA = os.path.join(ROOT, 'ov', 'const', 'data')

FORM_FILE = 96337
STRINGS_PER_FILE = 1024
STRING_FILES = 99

# The form file. Values: x, y, width, height, anchors (L left, R right, T top,
# B bottom: both of a pair stretch; none: centred), minimum size.
# A frame without a place of its own measures to the smaller of the space
# it has and its form's design size: the root's forms are larger than any
# screen, so the root covers the whole screen.
ROOT_SIZE = 8192
DESIGN_SIZE = (1024, 768)
TITLE_BUTTONS = [
    ('BtnMin', ROOT_SIZE - 69, 2, 21, 21, 'RT'),
    ('BtnRestore', ROOT_SIZE - 46, 2, 21, 21, 'RT'),
    ('BtnExit', ROOT_SIZE - 23, 2, 21, 21, 'RT'),
]
# Name, design size, controls.
FORMS = [
    ('SCREEN', (ROOT_SIZE, ROOT_SIZE), [('Game', 0, 0, ROOT_SIZE, ROOT_SIZE, 'LRTB')] + TITLE_BUTTONS),
    ('UiRoot', (ROOT_SIZE, ROOT_SIZE), [('Game', 0, 0, ROOT_SIZE, ROOT_SIZE, 'LRTB')] + TITLE_BUTTONS + [
        ('RatingKorea', ROOT_SIZE // 2 - 128, ROOT_SIZE // 2 - 64, 256, 128, ''),
    ]),
    ('UiPregame', DESIGN_SIZE, [('DnStat', 1000, 744, 16, 16, 'RB')]),
    ('UiOptions', DESIGN_SIZE, [('Options', 256, 160, 512, 448, '')]),
] + [
    # The game view: its HUD panes by name; the windowed, full-screen,
    # popup and party forms move none of them.
    ('GmView', DESIGN_SIZE, [
        ('Chat', 8, 520, 400, 200, 'LB'), ('SkillBar', 312, 700, 400, 60, 'B'),
        ('StatHealth', 312, 676, 196, 20, 'B'), ('StatEnergy', 516, 676, 196, 20, 'B'),
        # The effects over the health and energy bars, the upkept skills over them.
        ('Effects', 312, 616, 400, 56, 'B'), ('SkillUpkeep', 312, 556, 400, 56, 'B'),
        ('Target', 412, 8, 200, 40, 'T'), ('Compass', 848, 8, 168, 168, 'RT'),
        ('StartMenuBar', 8, 744, 300, 24, 'LB'), ('MissionStatus', 8, 8, 300, 100, 'LT'),
        ('DnStat', 1000, 744, 16, 16, 'RB'), ('StClock', 940, 744, 56, 16, 'RB'),
        # The pop-up queues: notices under the compass, notify texts in the
        # middle, hints at the right; the performance pane (with -perf) at
        # the top.
        ('Blurb', 700, 184, 316, 200, 'RT'), ('NotifyText', 262, 200, 500, 80, 'T'),
        ('Hint', 700, 400, 316, 200, 'RT'), ('Perf', 320, 56, 384, 18, 'T'),
        # The observer's panels: the toggles under the mission status, the
        # watched parties over the skill bar.
        ('ObserveAuto', 8, 116, 140, 56, 'LT'), ('ObservedPartiesHud', 212, 460, 600, 200, 'B'),
        # The book reader: its book kind in the middle of it.
        ('Book', 232, 120, 560, 520, ''),
    ]),
] + [(name, DESIGN_SIZE, [('DnStat', 1000, 744, 16, 16, 'RB')] +
      # The unlock blurbs' queue, made on demand, places itself by the popup form.
      ([('UnlockBlurb', 312, 120, 400, 160, 'T')] if name == 'GmView-Popup' else []) +
      # The party window's default place (its placement names the form): at
      # the left, below the mission status, above the chat.
      ([('Party', 8, 150, 280, 360, 'LT')] if name == 'GmView-Party' else []))
     for name in ('GmView-Windowed', 'GmView-FullScreen', 'GmView-Popup', 'GmView-Party')] + [
    # The quest log's entries and the score chart lay out their children themselves.
    ('GmQuestLog-Entry', (240, 20), []), ('ScoreChart', (520, 300), []),
    # The group header: its expand button and name.
    ('UiCtlGroupHeader', (240, 18), [('CheckOpen', 0, 1, 16, 16, 'LT'), ('TxtName', 20, 0, 220, 18, 'LRT')]),
    # The item split dialog.
    ('GmItemSplit', (260, 100), [
        ('TxtPrompt', 8, 8, 244, 20, 'LRT'), ('EditValue', 8, 34, 120, 22, 'LT'), ('Spinner', 130, 34, 16, 22, 'LT'),
        ('BtnMax', 156, 34, 96, 22, 'RT'), ('BtnOk', 8, 68, 120, 24, 'LB'), ('BtnCancel', 132, 68, 120, 24, 'RB'),
    ]),
    # The gold entry: platinum, then gold, each with its spinner and coin.
    ('GmGoldEdit', (218, 24), [
        ('EditPlat', 0, 0, 64, 24, 'LT'), ('SpinPlat', 64, 0, 16, 24, 'LT'), ('IconPlat', 82, 0, 24, 24, 'LT'),
        ('EditGold', 112, 0, 64, 24, 'LT'), ('SpinGold', 176, 0, 16, 24, 'LT'), ('IconGold', 194, 0, 24, 24, 'LT'),
    ]),
    # The gold amount dialog.
    ('GmGoldSplit', (260, 100), [
        ('TxtPrompt', 8, 8, 244, 20, 'LRT'), ('GoldEdit', 8, 34, 218, 24, 'LT'), ('BtnMax', 8, 68, 76, 24, 'LB'),
        ('BtnOk', 92, 68, 76, 24, 'B'), ('BtnCancel', 176, 68, 76, 24, 'RB'),
    ]),
]

# Art: base id, width, height (the sizes the UI cuts them with).
ART = [
    (8957, 32, 32),     # cursor 0
    (9075, 32, 32),     # the game view's cursor over an agent
    (9077, 32, 32),     # and over an enemy character
    (134682, 32, 32),   # cursor 1
    (134688, 32, 32),   # cursors 2 to 5
    (134690, 32, 32),
    (134692, 32, 32),
    (134694, 32, 32),
    (144535, 256, 64),  # message dialog icons: three 64 x 64
    (106033, 256, 128),  # rating notice
    (122674, 64, 32),   # the coins: platinum and gold, 32 x 32 each
    (122679, 16, 16),   # highlight: highlighted, selected, both
    (122681, 16, 16),
    (122683, 16, 16),
    (164426, 256, 64),  # banner strip
    (205455, 512, 256),  # loading bar
    (143762, 128, 32),  # title buttons: six 21 x 21
    (151338, 64, 32),   # small button: three 32 x 16
    (164437, 128, 128),  # panel background
    (192402, 16, 16),   # marker icon and inline image
    (277147, 64, 16),   # latency icons: three 16 x 16
    (8976, 16, 16),     # download picture
    (134737, 512, 128),  # login logo
    (156340, 128, 128),  # framed panel
    (192406, 128, 128),  # message of the day background
    (265563, 128, 64),  # agent commander's AI-mode buttons: six 32 x 32
    (265564, 128, 32),  # agent commander's target button: four 32 x 32
    (283999, 128, 64),  # pet commander's mode buttons: six 32 x 32
    (293019, 64, 16),   # target pane's clear button: three 16 x 16
    (301080, 128, 32),  # agent status pane's party mark: 32 x 32
    (144536, 256, 128),  # NPC answers' large icons: 32 x 32
    (144537, 128, 64),   # NPC answers' small icons: 16 x 16
    (143004, 32, 32),    # agent status dots: four 16 x 16
    (164481, 32, 32),    # combo stages: three 16 x 16
    # The stat bars: rate arrows (two 10 x 16), ten fills and the team-health
    # fill, the frame, the wide frame and three status overlays.
    (200007, 32, 16),
] + [(i, 16, 16) for i in range(200010, 200022)] + [(200022, 32, 32)] + [(i, 16, 16) for i in range(200023, 200026)]
# The stat bars' frames are drawn over the fill: only their border (texels
# from the edge) is opaque; the status overlays tint the bar (inside alpha).
STAT_BAR_INSIDES = {200021: (2, 0), 200022: (3, 0), 200023: (2, 96), 200024: (2, 96), 200025: (2, 96)}

# A stat bar's fill is cut by columns: 0 to 4 the filled part (its first
# column stretched), 5 to 8 the head at the value, 9 to 15 the empty part
# (its last column stretched): drawn so that the bar's level shows.
STAT_BAR_FILLS = range(200010, 200021)


def stat_fill_pixels(width, height, rgb):
    import numpy as np
    base = np.array(rgb, dtype=np.float64)
    px = np.zeros((height, width, 3), dtype=np.float64)
    px[:, :5] = base
    px[:, 5:9] = base + (255 - base) * 0.6
    px[:, 9:] = base * 0.25
    px[0, :] = px[0, :] * 0.6
    px[height - 1, :] = px[height - 1, :] * 0.6
    return px.round().astype(np.uint8)

# Stand-in wording of texts the UI shows that the tables have none for: the
# error box and the server addresses it appends (placeholders %str1%.. take
# the literal and nested parameters in order).
STAND_IN_TEXTS = {
    8: '%str1%',
    # The quest log and the score chart.
    1116: 'Quest Log', 1117: 'Abandon', 1118: 'Abandon this quest? Its progress will be lost.',
    1119: 'Quests can be abandoned only in an outpost.', 1120: 'Quests', 1121: '%str1% (new)',
    1122: 'Mission objectives', 1123: 'Mission: %str1%', 1124: 'Primary quests', 1125: '%str1%',
    1126: 'Location: %str1%', 1127: 'Location: %str1% in %str2%', 1128: 'Details', 1151: 'Score Chart',
    53227: 'Kills', 53228: 'Deaths', 53736: 'Score', 71288: '%str1% (repeatable)',
    73947: 'This quest cannot be abandoned.',
    1240: 'Error %str2%: %str1%',
    1241: '%str1% (%str2%)',
    1257: 'The connection to the server was lost.',
    38864: '%str1% (%str2%, then %str3%)',
    # The game view: the examine hint, the guild notices on entering an
    # outpost and the heroes' reminders.
    2243: 'Press the action key on a target to walk to it and act on it.',
    # The item split dialog: its Max button and the trade cart's OK and prompt.
    962: 'Max (%num1%)',
    1097: 'Offer',
    1098: 'How many do you want to offer?',
    # The gold amount dialog: its prompt, OK and Max captions.
    808: 'Drop',
    809: 'How much gold do you want to drop?',
    963: 'Max (%str1%)',
    # Amounts, the coins' tips and the gold-only label; the name plate's
    # profession texts.
    4: '%num1%',
    765: 'Gold',
    766: 'Platinum',
    31685: 'Gold',
    705: 'Level %num1%',
    825: '%str1%%num1%',
    826: '%str1%/%str2%%num1%',
    32919: 'Guild: %str1%',
    32920: 'Alliance: %str1%',
    32921: 'Guild announcement: %str1%',
    32922: 'Alliance announcement: %str1%',
    32923: 'Guild message of the day: %str1%',
    56359: '%str1%',
    56360: '%str1%',
    56361: '%str1%',
    56362: '%str1% has %num1% unspent attribute points (%str2%).',
    56560: 'No skills are equipped (%str1%).',
    56561: 'No weapon is equipped (%str1%).',
    # The trade window, its confirmation box and chat lines; the trade
    # cart's single item; the vote dialog; the split of an item move.
    19: 'Decline', 35: 'Accept',
    1099: 'Trade with %str1%', 1100: '%str1% gave: %str2%', 1101: 'You gave: %str2%',
    1102: 'Change Offer', 1103: '%str1% accepted the trade.', 1104: "%str1%'s offer",
    1105: '%str1% withdrew the offer (%num1% items).', 1106: 'Your offer', 1107: 'Submit Offer',
    1108: '%str1% wants to trade with you.', 1109: 'View', 1110: 'Customized items: %str1%',
    1113: 'The trade was cancelled.', 40466: 'The offer has changed!',
    73528: '%str1% is preparing an offer (%num1% items).', 75295: '%str1%',
    77606: 'Vote', 77607: 'Vote on %str1%', 77608: 'Reason 0', 77609: 'Explanation of reason 0',
    77610: 'Reason 1', 77611: 'Explanation of reason 1', 77612: 'Not offered here.', 77613: 'Reason 2',
    77614: 'Explanation of reason 2', 77615: 'Leeching', 77616: 'Explanation of leeching', 77617: 'Reason 4',
    77618: 'Explanation of reason 4', 77619: 'Items to check: %str1%', 77620: 'Accept the trade?',
    83740: 'Reason 5', 83741: 'Explanation of reason 5',
    32942: 'Move', 32945: 'How many do you want to move?',
}

# Stand-in wording of every text an error box can show (the ids of
# gen_uierror.text_ids: the code table, the per-request cases, suspensions,
# territories and the sub-coded errors) and of the other texts the UI shows
# in error boxes. %str1%..%str3% take the literal and nested parameters in
# order, %num1% the number.
ERROR_TEXTS = {
    17: 'Please contact customer support if this problem continues.',
    23: 'OK',
    24: 'Cancel',
    1243: 'The server is too busy to accept your request. Please try again in a few minutes.',
    1244: 'The server is down for maintenance. Please try again later.',
    1245: 'This version of the game is out of date. Please restart the game to update it.',
    1246: 'Another request is still in progress. Do you want to cancel it?',
    1247: 'The request timed out before the server answered.',
    1248: 'Your account has no access to this part of the game.',
    1249: 'Your account is not allowed to log in from this location.',
    1250: 'Your account has not been activated yet.',
    1251: 'Your account has been closed.',
    1252: 'That character cannot be used for this request.',
    1253: 'The game server you were sent to is no longer available.',
    1254: 'Your account is in use somewhere else.',
    1255: 'The server refused the connection.',
    1256: 'The server did not answer in time.',
    1257: 'The connection to the server was lost.',
    1258: 'A network error kept the request from reaching the server.',
    1259: 'Your play time for today has been used up.',
    1260: 'Your account cannot be managed at the moment. Please try again later.',
    1261: 'Too many log-in attempts have failed. Please wait a few minutes before you try again.',
    1262: 'The server could not complete your request. Please try again later.',
    1263: 'The server is full. Please try again later.',
    1264: 'That name is not allowed.',
    1265: 'The account name or password is not correct.',
    1266: 'You have no free character slots.',
    1267: 'That character could not be found.',
    1268: 'That character is already in use.',
    1269: 'That character has already been deleted.',
    1270: 'The name %str1% is already taken.',
    1271: 'Your account has been suspended.',
    1272: 'An unexpected error occurred.',
    1273: 'The name %str1% is already taken. Please choose another one.',
    1274: 'The name %str1% is not allowed. Please choose another one.',
    1275: 'The name %str1% is not valid: names need two words of letters only.',
    1277: 'The account %str1% is not valid.',
    1278: 'The character %str1% is still a member of a guild.',
    1279: 'The password is not correct.',
    1280: 'Your account has been locked because of too many failed log-ins.',
    1281: 'That e-mail address is already in use.',
    1282: 'That e-mail address is not valid.',
    1283: 'The server is not available. Please try again later.',
    1284: 'Your account must accept the latest license agreement first.',
    1288: 'That request is not allowed right now.',
    1289: 'The district you chose is full.',
    1290: 'The district you chose is full; a friend of yours could not be joined.',
    1291: 'The district you chose does not exist any more.',
    1295: 'This account belongs to the %str1% territory. %str2%',
    1296: 'This account belongs to the %str1% territory (server %str2%). %str3%',
    1297: 'Your account has no access to this campaign.',
    1298: 'Your account has no access to this area.',
    1299: 'The trial period of your account has ended.',
    1300: 'Your account needs a game key for this request.',
    1302: 'The security character name is not correct.',
    1305: 'Your game key is not valid.',
    1306: 'That game key is already in use.',
    1307: 'Your account has been closed for cheating.',
    1308: 'Your account has been closed for abuse of the game.',
    1309: 'Your account has been closed for a payment problem.',
    1310: 'Your account has been closed.',
    1311: 'Your account has been closed for harassing other players.',
    1312: 'Your account has been closed for an offensive name.',
    1313: 'Your account has been closed for selling game items for money.',
    1314: 'Your account has been closed for sharing the account.',
    1315: 'Your account has been closed for use of a stolen card.',
    1316: 'Your account is suspended for %num1% hour(s) for cheating.',
    1317: 'Your account is suspended for %num1% hour(s) for abuse of the game.',
    1318: 'Your account is suspended for %num1% hour(s) for a payment problem.',
    1319: 'Your account is suspended for %num1% hour(s) for offensive chat.',
    1320: 'Your account is suspended for %num1% hour(s) for spamming.',
    1321: 'Your account is suspended for %num1% hour(s) for offensive language.',
    1322: 'Your account is suspended for %num1% hour(s) for use of a stolen card.',
    1323: 'Your account is suspended for %num1% hour(s).',
    1324: 'Your account is suspended for %num1% hour(s) for leaving matches.',
    1325: 'Your account is suspended for %num1% hour(s) for exploiting a bug.',
    1326: 'Your account is suspended for %num1% hour(s) for unfair play.',
    1327: 'Your account is suspended for %num1% hour(s) for scamming.',
    1328: 'Your account is suspended for %num1% hour(s) for harassing other players.',
    1329: 'Your account is suspended for %num1% hour(s) for an offensive name.',
    1330: 'Your account is suspended for %num1% hour(s) for selling game items for money.',
    1331: 'Your account is suspended for %num1% hour(s) for sharing the account.',
    1333: 'Your account is suspended for %num1% hour(s) for using a bot.',
    1334: 'Your account is suspended for %num1% hour(s) for impersonating staff.',
    1382: 'The language %str1% is available only in its home territory.',
    2575: 'International',
    2576: 'America',
    2577: 'China',
    2578: 'Europe',
    2579: 'Japan',
    2580: 'Korea',
    2581: 'Taiwan',
    31412: 'the account page',
    31413: 'This request needs a verified account. Please verify it on %str1%.',
    38529: 'The payment was declined.',
    40825: 'The store is not available at the moment.',
    40930: 'The language %str1% is not available in the store of your territory.',
    41252: 'The purchase could not be completed. Your account has not been charged.',
    41983: 'That guild name is already taken.',
    47358: 'The game could not be entered: the map is not available.',
    59815: 'Your account has been moved to another territory.',
    61773: 'That guild tag is already taken.',
    79423: 'Your account is suspended for %num1% hour(s). %str1%',
    81475: 'The party is full.',
    81862: 'the support page',
    81864: 'the account page',
    81870: 'Your account has been closed at your request.',
    81871: 'Your account has been disabled. Please contact customer support.',
    81872: 'Your account needs attention before you can log in. Please see %str1%.',
    81873: 'Your password must be changed before you can log in. Please see %str1%.',
    81874: 'Your account has been closed for fraud.',
    81875: 'Your account has been closed for a chargeback.',
    81877: 'Please read the message sent to your e-mail address.',
    82873: 'Your account is not available in your country.',
    85985: 'Your account is suspended for %num1% hour(s) while it is reviewed.',
    87738: 'The character %str1% cannot be created in this campaign.',
    88053: 'Your account has been suspended for a security review.',
    88054: 'The name %str1% is reserved.',
    89055: 'Your account must be linked to a new log-in before you can play. Please follow the '
           'instructions on the account page.',
    99707: 'The log-in service is not available. Please try again later.',
    99708: 'The game account %str1% is not linked to this log-in.',
}


def error_texts():
    """ERROR_TEXTS and a stand-in for each sub-coded error's text."""
    import gen_uierror  # noqa: E402  the error texts' tables, written from the rules
    texts = dict(ERROR_TEXTS)
    for sub, text_id in gen_uierror.SUB.items():
        texts.setdefault(text_id, 'The service refused the request (reason %d).' % sub)
    return texts


# Font faces and variants as DejaVu files (stand-ins).
# Only the files of Debian's fonts-dejavu-core (tools/setup installs it), so
# the pack is the same on every machine: the condensed faces stand in as
# their plain ones, oblique as upright.
FACES = ['DejaVuSans', 'DejaVuSerif', 'DejaVuSansMono', 'DejaVuSans', 'DejaVuSerif']
VARIANTS = ['', '-Bold', '']
FONT_DIR = '/usr/share/fonts/truetype/dejavu/'


# Character select: the screen's form, its art (the card placeholder, the
# strip's band, the region pictures behind the cards, the info panel's
# backdrop) and stand-in wording of its buttons, lists and counts.
CHAR_SELECT_TEXTS = {
    447: 'Create',
    448: 'Delete',
    449: 'Account',
    450: 'Log Out',
    451: 'Play',
    87533: 'Rename',
    41843: 'Characters: %num2% of %num1%',
    36213: 'Sort',
    33901: 'By slot',
    33903: 'By name',
    34767: 'By type',
    71971: 'Online',
    71968: 'Away',
    71969: 'Busy',
    71970: 'Offline',
}
REGION_PICTURES = [164400, 164406, 164414, 164418, 164410, 164402, 164422, 164404, 164420, 164408, 164416, 164412,
                   256676, 256674, 256670, 256672, 256678, 283980, 283986, 283982, 283984, 293931]


def char_select_forms():
    return [('UiCharSelect', DESIGN_SIZE, [
        ('Selector', 0, 560, 1024, 208, 'LRB'),
        ('Info', 24, 96, 300, 160, 'LT'),
        ('CharRename', 96, 512, 150, 36, 'B'),
        ('CharDelete', 262, 512, 150, 36, 'B'),
        ('Play', 437, 504, 150, 44, 'B'),
        ('PlayNoChar', 437, 504, 150, 44, 'B'),
        ('CharCreate', 612, 512, 150, 36, 'B'),
        ('CharCreateNoChar', 612, 512, 150, 36, 'B'),
        ('StatusOverride', 790, 516, 200, 28, 'RB'),
        ('Logout', 24, 24, 120, 32, 'LT'),
        ('EditAcct', 152, 24, 150, 32, 'LT'),
        ('Sort', 760, 96, 240, 28, 'RT'),
        ('SlotCount', 760, 132, 240, 20, 'RT'),
        ('Purchase', 760, 160, 240, 120, 'RT'),
    ])]


def char_select_art():
    return [(164398, 128, 128), (200570, 512, 256), (296984, 128, 128)] + [(base, 64, 64) for base in REGION_PICTURES]


def account_data():
    """The account screens' forms and the stand-in wording of their texts.

    Account creation ("ActCreate-Base" with its e-mail page "ActCrEmail"),
    account management ("ActEdit-Base", the menus of the account types and
    the pages' "ActEditWeb"), as (forms, texts). The wizards' rows share one
    panel area; their buttons sit in a row along the bottom bar.
    """
    panel = (312, 160, 400, 340)
    bars = [
        ('TopBarText', 312, 120, 400, 32, ''),
        ('BottomBar', 312, 520, 400, 64, ''),
        ('BtnCancel', 328, 536, 96, 32, ''),
        ('BtnPrev', 440, 536, 96, 32, ''),
    ]
    action = (600, 536, 96, 32, '')
    pages = ['PasswordReset', 'Email', 'Password', 'Address', 'AccountEditWeb']
    edit_base = bars + [(name, *panel, '') for name in pages] + [
        (name, *action) for name in ('BtnReset', 'BtnChange', 'BtnNext')]
    menu = bars + [
        ('TypeExplainText', 312, 160, 400, 96, ''),
        ('TypeAccountNameBtn', 362, 272, 300, 32, ''),
        ('TypePasswordBtn', 362, 316, 300, 32, ''),
        ('TypeAddressBtn', 362, 360, 300, 32, ''),
        ('SindrelExplain', 312, 408, 400, 96, ''),
        ('BtnNext', *action),
    ]
    # The pages' entries in one column; a page has some of them.
    page = [('Title', 0, 0, 400, 32, '')] + [
        (name, 40, 64 + 48 * i, 320, 24, '') for i, name in enumerate(
            ['EmailEdit', 'EmailVerifyEdit', 'PasswordEdit', 'NewPasswordEdit', 'NewPasswordVerifyEdit'])]
    create = bars + [('Email', *panel, ''), ('BtnCreate', *action)]
    create_email = [
        ('EmailExplain', 0, 0, 400, 40, ''),
        ('EmailPolicyText', 0, 40, 400, 20, ''),
        ('EmailAgeText', 0, 60, 400, 20, ''),
        ('Border', 140, 84, 256, 168, ''),
    ]
    for i, (label, edit) in enumerate([('EmailText', 'EmailEdit'), ('EmailVerifyText', 'EmailVerifyEdit'),
                                       ('PasswordText', 'PasswordEdit'),
                                       ('PasswordVerifyText', 'PasswordVerifyEdit')]):
        y = 96 + 40 * i
        create_email += [(label, 0, y, 136, 24, ''), (edit, 148, y, 240, 24, '')]
    for i, name in enumerate(['Email', 'EmailVerify', 'Password', 'PasswordVerify']):
        create_email += [(f'Error{name}Img', 0, 264 + 18 * i, 16, 16, ''),
                         (f'Error{name}', 20, 264 + 18 * i, 380, 16, '')]
    forms = [
        ('ActCreate-Base', DESIGN_SIZE, create),
        ('ActCrEmail', (400, 340), create_email),
        ('ActEdit-Base', DESIGN_SIZE, edit_base),
        ('ActEditWeb', (400, 340), page),
    ] + [(name, DESIGN_SIZE, menu) for name in ('ActEdit-TypeDefault', 'ActEdit-TypePellix', 'ActEdit-TypeSindrel')]
    texts = {
        24: 'Cancel',
        31: 'Reset Password',
        33: 'Change',
        54: 'We never share your address.',
        55: 'E-mail address',
        56: 'E-mail address again',
        57: 'Password again',
        80: 'Account',
        136: 'Choose what to change.',
        137: 'Change account name',
        138: 'Change address',
        140: 'Change password',
        146: 'Change Password',
        147: 'Change Address',
        148: 'Change E-mail Address',
        149: 'Manage Account',
        150: 'Manage Account',
        151: 'Manage Account',
        152: 'Manage Account',
        153: 'Manage Account',
        172: 'Password',
        484: 'Log in again to go on.',
        485: 'Log In',
        31429: 'Your e-mail address is your account name.',
        41047: 'This account is managed on its own web page.',
        79267: 'You must be old enough to create an account.',
        81865: 'Use concise skill text',
        81866: 'Keep full skill text',
        81867: 'Skill descriptions can be shown in brief.',
        81868: 'In brief:',
        81869: 'In full:',
        97913: 'This change is made on the account web page.',
    }
    return forms, texts


# The login screen: the login frame over the pregame, its dialogs placed by
# it, and the forms the dialogs apply to their own children.
def login_forms():
    return [
        ('ActFrLogin', DESIGN_SIZE, [
            ('HideUi', 8, 8, 24, 24, 'LT'),
            ('Motd', 24, 160, 300, 420, 'LT'),
            ('OptionsBtn', 900, 730, 100, 24, 'RB'),
            ('BottomBar', 0, 720, 1024, 48, 'LRB'),
            ('Login', 362, 400, 300, 230, 'B'),
            ('Eula', 212, 120, 600, 500, ''),
            ('MatrixCard', 312, 160, 400, 420, ''),
            ('Rename', 312, 250, 400, 260, ''),
            ('ValidationError', 312, 250, 400, 260, ''),
            ('ChooseAccount', 362, 220, 300, 320, ''),
            ('RatingKorea', 900, 16, 85, 128, 'RT'),
            ('RatingKoreaReason', 720, 16, 180, 140, 'RT'),
            ('RatingKoreaTxt', 720, 160, 280, 40, 'RT'),
        ]),
        ('ActDlgLogin', (300, 230), [
            ('Login', 10, 10, 280, 110, 'LRT'),
            ('BtnLogin', 100, 124, 100, 26, 'T'),
            ('TxtTerritory', 10, 156, 120, 20, 'LT'),
            ('DrpTerritory', 140, 156, 150, 20, 'RT'),
            ('BtnCreate', 10, 182, 135, 18, 'LT'),
            ('BtnForgot', 155, 182, 135, 18, 'RT'),
            ('BtnNetDiag', 10, 204, 135, 18, 'LT'),
            ('UrlSupport', 155, 204, 135, 18, 'RT'),
        ]),
        ('ActCtlLogin', (280, 110), [
            ('TxtAccount', 0, 0, 160, 20, 'LT'),
            ('EditAccount', 0, 22, 280, 24, 'LRT'),
            ('TxtPassword', 0, 52, 200, 20, 'LT'),
            ('EditPassword', 0, 74, 280, 24, 'LRT'),
            # The check box with its whole label, "Remember".
            ('BtnRemember', 170, 0, 110, 20, 'RT'),
        ]),
        ('ActDlgAuth', (300, 200), [
            ('TxtTitle', 10, 10, 280, 20, 'LRT'),
            ('CtlLogin', 10, 36, 280, 110, 'LRT'),
            ('BtnLogin', 40, 160, 100, 26, 'B'),
            ('BtnCancel', 160, 160, 100, 26, 'B'),
        ]),
        ('Motd', (300, 420), [
            ('Announce', 0, 0, 300, 24, 'LRT'),
            ('List', 0, 28, 300, 392, 'LRTB'),
        ]),
        ('ActDlgEula', (600, 500), [
            ('TxtTitle', 20, 10, 560, 24, 'LRT'),
            ('TxtEula', 20, 40, 560, 400, 'LRTB'),
            ('BtnAccept', 170, 456, 120, 28, 'B'),
            ('BtnDecline', 310, 456, 120, 28, 'B'),
        ]),
        ('ActCtlChangeEmail', (400, 260), [
            ('TxtTitle', 10, 10, 380, 20, 'LRT'),
            ('TxtEmail1', 10, 40, 380, 18, 'LT'),
            ('EditEmail1', 10, 60, 380, 24, 'LRT'),
            ('TxtEmail2', 10, 90, 380, 18, 'LT'),
            ('EditEmail2', 10, 110, 380, 24, 'LRT'),
            ('TxtPass', 10, 140, 380, 18, 'LT'),
            ('EditPass', 10, 160, 380, 24, 'LRT'),
            ('BtnSubmit', 80, 220, 110, 26, 'B'),
            ('BtnCancel', 210, 220, 110, 26, 'B'),
        ]),
    ]


# Stand-in wording of the login screen's texts (the project's string files
# have none for them yet).
def login_texts():
    return {
        24: 'Cancel',
        31: 'Submit',
        33: 'Submit',
        82: 'License Agreement',
        83: 'Accept',
        84: 'Decline',
        171: 'Account Name',
        172: 'Password',
        173: 'Log In',
        174: 'Create Account',
        175: 'Remember',
        177: 'Forgot Password?',
        310: 'Change the address %str1%',
        312: 'New e-mail address',
        313: 'Confirm the address',
        315: 'The address %str1% was changed to %str2%.',
        334: 'Your e-mail address %str1% could not be validated.',
        335: 'Change the address',
        336: 'Send the validation mail again',
        337: 'Continue',
        338: 'A validation mail was sent to %str1%.',
        1276: 'The account name %str1% is not valid.',
        1345: 'Options',
        33250: 'News',
        47364: 'Region',
        47368: 'Partner (KR)',
        47369: 'Orvanta',
        47759: 'Partner (CN)',
        58760: 'Matrix Card',
        58761: 'Type the numbers of the marked cells.',
        61655: 'Clear',
        82770: 'Network Diagnostics',
        88097: 'Choose a game account.',
        3: 'Support',
        50513: 'Hide interface',
        88922: 'Type the code the portal sent you.',
        99707: 'Type the code of your authenticator.',
        100276: 'Code',
        100277: 'Remember this computer',
        100278: 'See <a=1 text="%str1%">the help</a>.',
    }


# The English agreement of home territory 0 (its file of language 0).
EULA_FILE = 144741
EULA_TEXT = 'Orvanta License Agreement\n\nThe test realm\'s agreement: accept it to play.'


def login_files():
    return [(EULA_FILE, b'\xff\xfe' + EULA_TEXT.encode('utf-16-le'))]
# The options dialog: stand-in wording of its title, page tabs and the
# texts of its compact pages (general, graphics, sound), and its controls'
# art (dialog body and title, buttons and check marks, sliders).
OPTIONS_TEXTS = {
    23: 'OK', 30: 'No',
    1345: 'Options', 1346: 'Build %num1% %str1%', 38697: 'General', 38698: 'Customize',
    38699: 'Keys', 38700: 'Graphics', 38701: 'Sound', 38702: 'General',
    1377: 'Language', 56290: 'Speech', 1378: 'Chat filter', 78873: 'Clock',
    1379: 'Off', 1380: 'Mild', 1381: 'Strict', 78874: 'None', 78875: '12 hours', 78876: '24 hours',
    1392: 'Mouse clicks act', 1393: 'Mouse clicks walk', 1394: 'Invert mouse', 1405: 'Highlight target',
    1415: 'Double-tap to walk', 31686: 'Floater size', 100272: 'Camera view', 100273: 'Camera turn',
    1349: 'Display', 1350: 'Resolution', 1352: 'Full screen %str1%', 1353: 'Refresh rate',
    1354: '%num1% Hz', 1355: 'Default', 1356: 'That display mode was refused.', 1357: 'Quality',
    1358: 'Low', 1359: 'High', 1360: 'None', 1364: 'Antialiasing', 1395: 'Interface size',
    1396: 'Window', 1398: 'Borderless', 1399: 'Full window', 1373: 'Keep this display mode?',
    1374: 'Keep', 1366: 'Advanced', 1367: 'Detect', 1368: 'Gamma', 1365: 'Post-processing',
    1369: 'Vertical sync', 1384: 'Lowest', 1385: 'Low', 1386: 'Medium', 1387: 'High',
    1389: 'Low', 1390: 'Medium', 1391: 'High', 1401: 'Off', 1402: 'Low', 1403: 'Medium', 1404: 'High',
    1407: 'High', 1408: 'Medium', 1409: 'Low',
}
OPTIONS_ART = [
    (134699, 64, 16),   # check marks
    (134700, 64, 32),   # buttons: hover, prominent, disabled, pushed, plain
    (134702, 64, 32),
    (134703, 64, 32),
    (134704, 64, 32),
    (134705, 64, 32),
    (134707, 64, 32),   # compact buttons
    (134708, 64, 32),
    (134709, 64, 32),
    (134710, 128, 128),  # dialog bodies
    (134711, 128, 128),
    (134712, 128, 128),
    (134729, 64, 16),   # slider track and thumb
    (134730, 16, 16),
    (134731, 128, 32),  # dialog title, title strip, close box
    (134732, 128, 32),
    (134733, 32, 32),
]
# The PvP or roleplaying page: Back and Next at the bottom corners, the
# title at the top (in the design size); the cards' two pictures, the card
# back and the highlight frame.
PVP_FORM = ('CharCreate-PvpPvm', DESIGN_SIZE, [
    ('Title', 312, 32, 400, 32, 'T'),
    ('Back', 16, 720, 128, 32, 'LB'),
    ('Next', 880, 720, 128, 32, 'RB'),
])
PREGAME_ART = [
    (164471, 128, 128),  # roleplaying
    (164473, 128, 128),  # PvP
    (164307, 64, 64),    # card back
    (164397, 64, 32),    # card highlight frame
]


# Character creation: one layout for every state's form (the rows a state
# does not show are hidden), the camera help's form, the state bar's icons
# and strip and the camera help's picture.
CHAR_CREATE_CONTROLS = [
    ('StateTitle', 312, 16, 400, 40, 'T'),
    ('State', 112, 64, 800, 40, 'T'),
    ('Chapter', 112, 160, 800, 440, ''),
    ('Profession', 112, 160, 800, 440, ''),
    ('Sex', 112, 160, 800, 440, ''),
    ('Appearance', 0, 160, 1024, 440, 'LR'),
    ('BodyScale', 24, 160, 300, 200, 'L'),
    ('ItemColor', 24, 380, 300, 220, 'L'),
    ('Name', 24, 160, 340, 160, 'L'),
    ('CameraHelp', 24, 340, 200, 180, 'L'),
    ('Doll', 700, 160, 300, 440, 'R'),
    ('StateCancel', 16, 720, 128, 32, 'LB'),
    ('StatePrev', 16, 720, 128, 32, 'LB'),
    ('StateNext', 880, 720, 128, 32, 'RB'),
    ('StateCreate', 880, 720, 128, 32, 'RB'),
]
CHAR_CREATE_STATES = ['StateChapterSelection', 'StateProfession', 'StateSex', 'StateAppearance', 'StateBody',
                      'StateName']
CHAR_CREATE_TEXTS = {
    438: 'Drag to turn the character; the wheel zooms.',
    447: 'Create',
}
CHAR_CREATE_ART = [
    (205460, 64, 64),   # state icons and check mark
    (205462, 64, 64),   # highlight strip
    (205464, 64, 128),  # camera help picture
]


def char_create_files():
    """The creation window's forms, texts and art, as additions to FORMS,
    STAND_IN_TEXTS and ART."""
    forms = [(f'CharCreate-{state}', DESIGN_SIZE, CHAR_CREATE_CONTROLS) for state in CHAR_CREATE_STATES]
    forms.append(('CharCreate-CameraHelp', (200, 180), [
        ('TxtHelp', 8, 8, 184, 40, 'LT'),
        ('ImgHelp', 68, 48, 64, 128, 'T'),
    ]))
    return forms, CHAR_CREATE_TEXTS, CHAR_CREATE_ART


# Character creation's chapter, profession, sex and name pages: the
# profession page's form (its name line above the description the page
# places itself), the cards' pictures and stand-in wording of the sex cards
# and the professions' descriptions (the profession's name as %str1%).
CHAR_CREATE_PAGES_FORMS = [
    ('CharCreate-Profession', DESIGN_SIZE, [
        ('Name', 312, 604, 400, 28, 'B'),
    ]),
]
CHAR_CREATE_PAGES_TEXTS = {
    421: 'Male',
    422: 'Female',
    425: 'The %str1% fights at the front in heavy armour.',
    426: 'The %str1% strikes from the shadows.',
    427: 'The %str1% calls on the spirits of the land.',
    428: 'The %str1% strikes from afar with a bow.',
    429: 'The %str1% heals and protects the party.',
    430: 'The %str1% commands the dead.',
    431: 'The %str1% bends the minds of foes.',
    432: 'The %str1% wields the elements.',
    31546: 'The %str1% leads allies with a spear.',
    31547: 'The %str1% reaps foes with a scythe.',
}
CHAR_CREATE_PAGES_ART = (
    [(base, 128, 128) for base in (171001, 171003, 171005)]                    # chapter cards
    + [(171011 + 2 * p, 128, 128) for p in range(10)]                          # profession cards
    + [(171041, 128, 256), (171043, 128, 256)]                                 # sex card backgrounds
)


def char_create_pages_files():
    """The forms, texts and art of the creation pages, as additions to FORMS,
    STAND_IN_TEXTS and ART."""
    return CHAR_CREATE_PAGES_FORMS, CHAR_CREATE_PAGES_TEXTS, CHAR_CREATE_PAGES_ART


def options_and_pregame_files():
    """The forms, texts and art of the options dialog and the PvP page, as
    additions to FORMS, STAND_IN_TEXTS and ART."""
    return [PVP_FORM], OPTIONS_TEXTS, OPTIONS_ART + PREGAME_ART


# Character creation's appearance, doll, body-scale and equipment colour
# pages: their forms (the pickers, the body-scale slider and the download
# icons are placed by code), stand-in wording and art.
def char_create_pages2():
    """The forms, texts and art of the appearance, doll, body-scale and colour
    pages, as additions to FORMS, STAND_IN_TEXTS and ART."""
    picker = (308, 173)
    slot = (300, 64)
    forms = [
        ('CharCreate-AppearanceGroup', DESIGN_SIZE, [
            ('HairStyle', 20, 36, 308, 173, 'LT'),
            ('HairColor', 20, 249, 308, 173, 'LT'),
            ('FaceType', 696, 36, 308, 173, 'RT'),
            ('SkinColor', 696, 249, 308, 173, 'RT'),
        ]),
        ('CharCreate-AppearancePick', picker, [('Label', 10, 2, 288, 20, 'LRT')]),
        ('CharCreate-Doll', DESIGN_SIZE, [('Download', 16, 712, 400, 24, 'LB')]),
        ('CharCreate-AppearanceBodyScale', DESIGN_SIZE, [('Label', 368, 600, 144, 20, 'B')]),
        ('CharCreate-ItemColorPick', slot, [
            ('ItemIcon', 4, 8, 48, 48, 'LT'),
            ('Colors', 60, 16, 236, 32, 'LRT'),
        ]),
        ('CharCreate-ItemColorPickHead', slot, [
            ('ItemIcon', 4, 8, 48, 48, 'LT'),
            ('Colors', 60, 4, 236, 32, 'LRT'),
            ('ShowHead', 60, 40, 236, 20, 'LT'),
        ]),
        ('CharCreate-ItemColorNoHelmColor', slot, [
            ('ItemIcon', 4, 8, 48, 48, 'LT'),
            ('ShowHead', 60, 22, 236, 20, 'LT'),
        ]),
    ]
    for name in ('CharCreate-ItemColorGroup', 'CharCreate-ItemColorGroupNoHelmColor'):
        rows = []
        for i, key in enumerate(('Head', 'Torso', 'Legs', 'Hands', 'Feet')):
            top = 40 + i * 96
            rows += [(key + 'Label', 24, top, 300, 20, 'RT'), (key, 24, top + 22, slot[0], slot[1], 'RT')]
        forms.append((name, (348, 520), rows))
    texts = {
        409: 'Show headgear',
        415: 'Hair Style',
        416: 'Hair Color',
        417: 'Skin Color',
        418: 'Height',
        419: 'Face',
        684: 'Downloading',
    }
    art = [
        (297010, 64, 64),    # portrait frame
        (297011, 128, 128),  # picker background
        (297012, 256, 64),   # label
        (297014, 128, 64),   # download icons
        (297015, 16, 512),   # body-scale strip
        (297016, 256, 64),   # body-scale thumb
        (297017, 32, 32),    # slider marker
    ]
    return forms, texts, art


def store_files():
    """The store's forms, texts and art (ov/ui/store/testdata/uidata_store.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'store', 'testdata'))
    import uidata_store  # noqa: E402
    return uidata_store.store_files()


def store_scene_files():
    """The store's background models and their textures (ov/ui/store/testdata/uidata_store.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'store', 'testdata'))
    import uidata_store  # noqa: E402
    return uidata_store.scene_files()


def skill_files():
    """The skill controls' texts, art, cells and transparent insides
    (ov/ui/game/controls/testdata/uidata_skills.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'controls', 'testdata'))
    import uidata_skills  # noqa: E402
    return uidata_skills.skill_files()


def chat_files():
    """The chat window's forms, texts and art (ov/ui/game/testdata/uidata_chat.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'testdata'))
    import uidata_chat  # noqa: E402
    return uidata_chat.chat_files()


def skillbar_files():
    """The skill bar's and effects bars' texts and art (ov/ui/game/testdata/uidata_skillbar.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'testdata'))
    import uidata_skillbar  # noqa: E402
    return uidata_skillbar.skillbar_files()


def hud_files():
    """The heads-up bars' and the start menu's texts, art and cells (ov/ui/game/testdata/uidata_hudbars.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'testdata'))
    import uidata_hudbars  # noqa: E402
    return uidata_hudbars.hud_files()


def coreaction_files():
    """The damage monitor's texts (ov/ui/game/testdata/uidata_coreaction.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'testdata'))
    import uidata_coreaction  # noqa: E402
    return uidata_coreaction.coreaction_files()


def vendor_files():
    """The vendor window's forms, texts and art (ov/ui/game/vendor/testdata/uidata_vendor.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'vendor', 'testdata'))
    import uidata_vendor  # noqa: E402
    return uidata_vendor.vendor_files()


def unlock_files():
    """The account unlock panes' forms, texts and art (ov/ui/game/vendor/testdata/uidata_unlock.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'vendor', 'testdata'))
    import uidata_unlock  # noqa: E402
    return uidata_unlock.unlock_files()


def vendor_alpha(base_id, width, height):
    """The vendor's art with transparent parts (uidata_vendor.py), else None."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'vendor', 'testdata'))
    import uidata_vendor  # noqa: E402
    return uidata_vendor.vendor_alpha(base_id, width, height)


def attributes_files():
    """The attributes window's, feats board's and credits' texts and art
    (ov/ui/game/attributes/testdata/uidata_attributes.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'attributes', 'testdata'))
    import uidata_attributes  # noqa: E402
    return uidata_attributes.attributes_files()


def inventory_files():
    """The inventory windows' forms, texts and art (ov/ui/game/inventory/testdata/uidata_inventory.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'inventory', 'testdata'))
    import uidata_inventory  # noqa: E402
    return uidata_inventory.inventory_files()


def mapwnd_files():
    """The map window's texts and art (ov/ui/game/map/testdata/uidata_mapwnd.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'map', 'testdata'))
    import uidata_mapwnd  # noqa: E402
    return uidata_mapwnd.mapwnd_files()


def autotourn_files():
    """The tournament window's texts and art (ov/ui/game/autotourn/testdata/uidata_autotourn.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'autotourn', 'testdata'))
    import uidata_autotourn  # noqa: E402
    return uidata_autotourn.autotourn_files()


def looks_files():
    """The looks windows' forms, texts and art (ov/ui/game/looks/testdata/uidata_looks.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'looks', 'testdata'))
    import uidata_looks  # noqa: E402
    return uidata_looks.looks_files()


def party_files():
    """The party roster's forms, texts and art (ov/ui/game/party/testdata/uidata_party.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'party', 'testdata'))
    import uidata_party  # noqa: E402
    return uidata_party.party_files()


def partysearch_files():
    """The party search's, battle guide's and minion roster's texts and art
    (ov/ui/game/party/testdata/uidata_partysearch.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'party', 'testdata'))
    import uidata_partysearch  # noqa: E402
    return uidata_partysearch.partysearch_files()


def compass_files():
    """The compass's art (ov/ui/game/compass/testdata/uidata_compass.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'compass', 'testdata'))
    import uidata_compass  # noqa: E402
    return uidata_compass.compass_files()


def book_files():
    """The book reader's art (ov/ui/game/book/testdata/uidata_book.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'book', 'testdata'))
    import uidata_book  # noqa: E402
    return uidata_book.book_files()


def popup_files():
    """The pop-up panels' texts (ov/ui/game/popup/testdata/uidata_popup.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'popup', 'testdata'))
    import uidata_popup  # noqa: E402
    return uidata_popup.popup_files()


def mission_files():
    """The mission HUD's texts and art (ov/ui/game/mission/testdata/uidata_mission.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'mission', 'testdata'))
    import uidata_mission  # noqa: E402
    return uidata_mission.mission_files()


def helpguide_files():
    """The help guide's texts (ov/ui/game/helpguide/testdata/uidata_helpguide.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'helpguide', 'testdata'))
    import uidata_helpguide  # noqa: E402
    return uidata_helpguide.helpguide_files()


def deck_files():
    """The deck builder's texts and art (ov/ui/game/deck/testdata/uidata_deck.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'deck', 'testdata'))
    import uidata_deck  # noqa: E402
    return uidata_deck.deck_files()


def agenttext_files():
    """The texts over agents' art (ov/ui/game/agenttext/testdata/uidata_agenttext.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'agenttext', 'testdata'))
    import uidata_agenttext  # noqa: E402
    return uidata_agenttext.agenttext_files()


def skilldlg_files():
    """The skill dialogs' forms and texts (ov/ui/game/skilldlg/testdata/uidata_skilldlg.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'skilldlg', 'testdata'))
    import uidata_skilldlg  # noqa: E402
    return uidata_skilldlg.skilldlg_files()


def guild_files():
    """The guild window's forms and texts (ov/ui/game/guild/testdata/uidata_guild.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'guild', 'testdata'))
    import uidata_guild  # noqa: E402
    return uidata_guild.guild_files()


def observe_files():
    """The observer browser's forms, texts and art (ov/ui/game/observe/testdata/uidata_observe.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'observe', 'testdata'))
    import uidata_observe  # noqa: E402
    return uidata_observe.observe_files()


def templates_files():
    """The template windows' texts (ov/ui/game/templates/testdata/uidata_templates.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'templates', 'testdata'))
    import uidata_templates  # noqa: E402
    return uidata_templates.templates_files()


def pvp_files():
    """The PvP equipment window's texts (ov/ui/game/pvpitem/testdata/uidata_pvp.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'pvpitem', 'testdata'))
    import uidata_pvp  # noqa: E402
    return uidata_pvp.pvp_files()


def chatfilter_files():
    """The chat filter's built-in lists (ov/chat/testdata/uidata_chatfilter.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'chat', 'testdata'))
    import uidata_chatfilter  # noqa: E402
    return uidata_chatfilter.chatfilter_files()


def sound_files():
    """The UI and game sounds (engine/sound/testdata/gen_sounddata.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'engine', 'sound', 'testdata'))
    import gen_sounddata  # noqa: E402
    return gen_sounddata.sound_files()


def effects_files():
    """The models' effects table and its textures (tools/worldgen/models/amet.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'tools'))
    from worldgen.models import amet  # noqa: E402
    return amet.pack_files()


def completion_files():
    """The completion display's six models and their textures (tools/worldgen/models/completion.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'tools'))
    from worldgen.models import completion  # noqa: E402
    return completion.pack_files()


def book_texts():
    """The book reader's wording (ov/ui/game/book/testdata/uidata_book.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'book', 'testdata'))
    import uidata_book  # noqa: E402
    return uidata_book.TEXTS


def book_model_files():
    """The cipher book's stand-in model and its texture (tools/worldgen/models/cipherbook.py)."""
    sys.path.insert(0, os.path.join(ROOT, 'tools'))
    from worldgen.models import cipherbook  # noqa: E402
    return cipherbook.pack_files()


def form_file():
    lines = ['; The UI\'s forms: x, y, width, height, anchors, minimum width, minimum height.']
    for name, (width, height), controls in (FORMS + char_select_forms() + account_data()[0] + login_forms() +
                                            options_and_pregame_files()[0] + char_create_pages2()[0] +
                                            char_create_files()[0] +
                                            char_create_pages_files()[0] + store_files()[0] +
                                            skill_files()[4] + chat_files()[0] + vendor_files()[0] +
                                            unlock_files()[0] +
                                            inventory_files()[0] + looks_files()[0] + party_files()[0] +
                                            skilldlg_files()[0] + guild_files()[0] +
                                            observe_files()[0] + mapwnd_files()[0]):
        lines += ['', f'[{name}]', f'DefSize = {width}, {height}']
        for key, x, y, w, h, anchors in controls:
            lines.append(f'{key} = {x}, {y}, {w}, {h}, {anchors or "C"}, 0, 0')
    return ('\r\n'.join(lines) + '\r\n').encode('ascii')


def colour_of(base_id):
    """The picture's dominant colour: its body's gradient runs around it."""
    h = (base_id * 2654435761) & 0xFFFFFFFF
    return 64 + (h >> 8) % 192, 64 + (h >> 16) % 192, 64 + (h >> 24) % 192


# Sheets of images the UI cuts into cells: base id -> (cell width, cell
# height, count), cells row by row from the top left. Each cell is drawn as
# a picture of its own with its index in it, so a wrong cell shows.
CELLS = {
    143762: (21, 21, 6),   # title buttons: exit, restore, minimize; each plain then pushed
    151338: (32, 16, 3),   # small button: plain, lit, disabled
    144535: (64, 64, 3),   # message icons
    277147: (16, 16, 3),   # latency icons
    143004: (16, 16, 4),   # agent status dots
    164481: (16, 16, 3),   # combo stages
    200007: (10, 16, 2),   # stat bar rate arrows: falling, rising
}
# Cells and whole pictures drawn pushed (the bevel turned in) or disabled
# (the bevel flat, the body greyed a little): the buttons' states.
PUSHED_CELLS = {143762: {1, 3, 5}}
DISABLED_CELLS = {151338: {2}}
LIT_CELLS = {151338: {1}}
PUSHED_ART = {134704, 134708, 195338}
DISABLED_ART = {134703, 134707}
LIT_ART = {134700}

# The game view's item and character controls: the item image's atlases
# (backgrounds and state frames in cells of 52 x 64, key labels of 24 x 24,
# digits of 20 x 20), its blank icon, overlays and waiting image, the colour
# picker's swatch images, the doll's two backdrop textures and its rotate
# cursor, and stand-in wording of the tooltips' texts.
ITEM_CONTROLS_ART = [
    (108152, 128, 128),  # item backgrounds
    (143031, 128, 128),  # key labels
    (197730, 64, 64),    # blank icon
    (108154, 128, 128),  # state frames
    (107278, 128, 64),   # digits and the first overlay
    (337391, 64, 64),    # second overlay
    # The waiting image (257172) is the skill controls' pending mark, written
    # with their art.
    (175123, 128, 32),   # swatch frame, highlight, overlay, swatch
    (122669, 128, 128),  # doll backdrop, first layer
    (122670, 128, 128),  # doll backdrop, second layer
    (122693, 32, 32),    # rotate cursor
]
CELLS.update({
    108152: (52, 64, 4),
    108154: (52, 64, 4),
    143031: (24, 24, 22),
    107278: (20, 20, 10),
    175123: (32, 32, 4),
})
ITEM_CONTROLS_TEXTS = {
    1: ' ',
    1060: '%str1% (%num1% stacks of %num2%)',
    1061: '%str1% (stacks of %num1%)',
    2457: 'Crafting material',
    2458: 'Rare crafting material',
}


def item_controls_files():
    """The texts and art of the item and character controls, as additions to
    STAND_IN_TEXTS and ART."""
    return ITEM_CONTROLS_TEXTS, ITEM_CONTROLS_ART


# The structure every picture has, from the outside in: a one-texel dark
# outline; where the picture is 32 texels or more each way, a bevel texel
# (light at the top and left, dark at the bottom and right); a body whose
# colour runs from GRADIENT above the dominant colour at the top to GRADIENT
# below it at the bottom (pushed pictures have both the other way round); in each
# corner of the body a square mark of its own colour (top left, top right,
# bottom left, bottom right), so a flip or a turn shows; and the id (or the
# cell's index) in 3 x 5 digits beside the top-left mark, where it fits (so
# that a grid of nine keeps it unscaled in its corner).
GRADIENT = 8
# Greys: a screenshot's JPEG keeps small marks' brightness, not their hue.
CORNER_MARKS = ((255, 255, 255), (16, 16, 16), (168, 168, 168), (88, 88, 88))
DIGITS = {
    '0': '111101101101111', '1': '010110010010111', '2': '111001111100111', '3': '111001111001111',
    '4': '101101111001001', '5': '111100111001111', '6': '111100111101111', '7': '111001010010010',
    '8': '111101111101111', '9': '111101111001111',
}


def frame_width(w, h):
    """Outline and bevel: texels from the edge to the body."""
    return 2 if min(w, h) >= 32 else 1


def mark_size(w, h):
    return max(2, min(6, min(w, h) // 8))


def draw_picture(w, h, rgb, label, state='plain'):
    """One picture of w x h as rows of (r, g, b) from the top (numpy uint8,
    h x w x 3). state: 'plain', 'pushed', 'lit' or 'disabled'."""
    import numpy as np
    base = np.array(rgb, dtype=np.float64)
    if state == 'lit':
        base = base + (255 - base) * 0.25
    elif state == 'disabled':
        base = base * 0.75 + base.mean() * 0.25
    # Pushed: lit from below, so small pictures without a bevel show it too.
    rows = np.linspace(GRADIENT, -GRADIENT, h) if h > 1 else np.zeros(1)
    if state == 'pushed':
        rows = rows[::-1]
    px = np.clip(base[None, None, :] + rows[:, None, None] + np.zeros((1, w, 1)), 0, 255)
    fw = frame_width(w, h)
    light = base + (255 - base) * 0.5
    dark = base * 0.65
    if state == 'pushed':
        light, dark = dark, light
    if fw == 2:
        px[1, 1:w - 1] = light
        px[1:h - 1, 1] = light
        px[h - 2, 1:w - 1] = dark
        px[1:h - 1, w - 2] = dark
        if state == 'disabled':
            px[1, 1:w - 1] = px[h - 2, 1:w - 1] = base
            px[1:h - 1, 1] = px[1:h - 1, w - 2] = base
    outline = base * 0.35
    px[0, :] = px[h - 1, :] = outline
    px[:, 0] = px[:, w - 1] = outline
    m = mark_size(w, h)
    if w >= 2 * (fw + m) and h >= 2 * (fw + m):
        for (x, y), mark in zip(((fw, fw), (w - fw - m, fw), (fw, h - fw - m), (w - fw - m, h - fw - m)),
                                CORNER_MARKS):
            px[y:y + m, x:x + m] = mark
    text = str(label)
    tw, th = 4 * len(text) - 1, 5
    x0, y0 = fw + m + 2, fw + 1
    if x0 + tw <= w - fw - m - 1 and y0 + th <= h - fw - m - 1:
        ink = base * 0.3
        for n, ch in enumerate(text):
            bits = DIGITS[ch]
            for i, bit in enumerate(bits):
                if bit == '1':
                    px[y0 + i // 3, x0 + 4 * n + i % 3] = ink
    return px.round().astype(np.uint8)


def art_pixels(base_id, width, height):
    """The picture of an art file: rows of (r, g, b) from the top."""
    import numpy as np
    rgb = colour_of(base_id)
    if base_id in STAT_BAR_FILLS:
        return stat_fill_pixels(width, height, rgb)
    cells = (CELLS.get(base_id) or skill_files()[2].get(base_id) or chat_files()[3].get(base_id) or
             vendor_files()[3].get(base_id) or attributes_files()[3].get(base_id)
             or unlock_files()[3].get(base_id)
             or inventory_files()[3].get(base_id)
             or hud_files()[2].get(base_id)
             or autotourn_files()[3].get(base_id)
             or looks_files()[3].get(base_id)
             or party_files()[3].get(base_id)
             or partysearch_files()[3].get(base_id)
             or compass_files()[1].get(base_id)
             or mapwnd_files()[3].get(base_id)
             or mission_files()[3].get(base_id
             or book_files()[1].get(base_id))
             or deck_files()[3].get(base_id)
             or guild_files()[3].get(base_id) or agenttext_files()[3].get(base_id)
             or templates_files()[3].get(base_id) or observe_files()[3].get(base_id))
    if not cells:
        state = ('pushed' if base_id in PUSHED_ART else 'disabled' if base_id in DISABLED_ART else
                 'lit' if base_id in LIT_ART else 'plain')
        return draw_picture(width, height, rgb, base_id, state)
    cw, ch, count = cells
    px = np.zeros((height, width, 3), dtype=np.uint8)
    px[:, :] = rgb
    per_row = width // cw
    for i in range(count):
        x, y = i % per_row * cw, i // per_row * ch
        state = ('pushed' if i in PUSHED_CELLS.get(base_id, ()) else
                 'disabled' if i in DISABLED_CELLS.get(base_id, ()) else
                 'lit' if i in LIT_CELLS.get(base_id, ()) else 'plain')
        px[y:y + ch, x:x + cw] = draw_picture(cw, ch, rgb, i, state)
    return px


def tga(width, height, pixels, alpha=None):
    """32-bit TGA, rows from the top, opaque unless alpha (h x w) is given."""
    import numpy as np
    header = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x28)
    a = np.full((height, width, 1), 255, dtype=np.uint8) if alpha is None else alpha.reshape(height, width, 1)
    bgra = np.concatenate([pixels[:, :, ::-1], a], axis=2)
    return header + bgra.tobytes()


def art_alpha(base_id, width, height):
    """Alpha of the pictures with transparent cell insides; None: opaque."""
    import numpy as np
    if base_id in STAT_BAR_INSIDES:
        border, inside = STAT_BAR_INSIDES[base_id]
        alpha = np.full((height, width), 255, dtype=np.uint8)
        alpha[border:height - border, border:width - border] = inside
        return alpha
    compass = compass_files()[2](base_id, width, height)
    if compass is not None:
        return compass
    sys.path.insert(0, os.path.join(ROOT, 'ov', 'ui', 'game', 'map', 'testdata'))
    import uidata_mapwnd  # noqa: E402
    worldmap = uidata_mapwnd.mapwnd_alpha(base_id, width, height)
    if worldmap is not None:
        return worldmap
    vendor = vendor_alpha(base_id, width, height)
    if vendor is not None:
        return vendor
    border = skill_files()[3].get(base_id)
    if border is None:
        return None
    cw, ch, count = skill_files()[2][base_id]
    alpha = np.full((height, width), 255, dtype=np.uint8)
    per_row = width // cw
    for i in range(count):
        x, y = i % per_row * cw, i // per_row * ch
        alpha[y + border:y + ch - border, x + border:x + cw - border] = 0
    return alpha


def read_tsv(name):
    rows = []
    with open(os.path.join(CONST_DATA, name), encoding='utf-8') as f:
        header = None
        for line in f:
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            cells = line.split('\t')
            if header is None:
                header = cells
                continue
            rows.append(dict(zip(header, cells)))
    return rows


def unescape(text):
    return text.replace('\\n', '\n').replace('\\t', '\t')


def string_files():
    texts = {}
    for name in ('text_game_en.tsv', 'text_en.tsv'):
        for row in read_tsv(name):
            texts[int(row['id'])] = unescape(row['text'])
    for text_id, text in {**STAND_IN_TEXTS, **error_texts(), **CHAR_SELECT_TEXTS, **account_data()[1], **login_texts(),
                          **options_and_pregame_files()[1], **char_create_pages2()[1],
                          **char_create_files()[1], **char_create_pages_files()[1], **store_files()[1],
                          **skill_files()[0], **item_controls_files()[0], **chat_files()[1],
                          **skillbar_files()[0], **hud_files()[0],
                          **vendor_files()[1], **attributes_files()[1], **inventory_files()[1], **autotourn_files()[1],
                          **unlock_files()[1],
                          **looks_files()[1], **party_files()[1], **mapwnd_files()[1], **popup_files()[1], **mission_files()[1],
                          **helpguide_files()[1], **deck_files()[1], **skilldlg_files()[1], **guild_files()[1], **templates_files()[1],
                          **observe_files()[1], **coreaction_files()[0],
                          **pvp_files()[1], **partysearch_files()[1]}.items():
        texts.setdefault(text_id, text)
    for text_id, text in book_texts().items():
        texts.setdefault(text_id, text)
    first_file = next(int(r['firstFileId']) for r in read_tsv('textfile.tsv') if r['language'] == '0')
    files = []
    for n in range(STRING_FILES):
        data = bytearray()
        ids = range(n * STRINGS_PER_FILE, (n + 1) * STRINGS_PER_FILE)
        last = max((i for i in ids if i in texts), default=None)
        if last is not None:
            for i in range(ids.start, last + 1):
                text = texts.get(i)
                if text is None:
                    data += struct.pack('<HHBB', 6, 0, 0, 0)  # no text
                else:
                    body = text.encode('utf-16-le')
                    data += struct.pack('<HHBB', 6 + len(body), 0, 16, 0) + body
        if not data:
            data = struct.pack('<HHBB', 6, 0, 0, 0)  # a file of no texts
        files.append((first_file + n, bytes(data)))
    return files


def font_files():
    sys.path.insert(0, os.path.join(ROOT, 'engine', 'gr', 'fnt', 'testdata'))
    from gen_fnt_vectors import FIRST, LAST, encode, render  # noqa: E402
    from PIL import ImageFont  # noqa: E402
    first, end = (int(v, 16) for v in next(iter(read_tsv('fontrange.tsv'))).values())
    assert (first, end) == (FIRST, LAST + 1)
    files = []
    loaded = {}
    for row in read_tsv('font.tsv'):
        face, variant, height = int(row['face']), int(row['variant']), int(row['height'])
        path = FONT_DIR + FACES[face % len(FACES)] + VARIANTS[variant % len(VARIANTS)] + '.ttf'
        size = max(6, height * 3 // 4)
        if (path, size) not in loaded:
            font = ImageFont.truetype(path, size)
            loaded[(path, size)] = b''.join(encode(*render(font, chr(c), True)) for c in range(FIRST, LAST + 1))
        file_id = row['files'].split(',')[0]
        if file_id != '-':
            files.append((int(file_id), loaded[(path, size)]))
    return files


# The score chart's time labels: a 7 x 7 font of '(' to '>' (digits and the
# colon among them). DejaVu Sans Mono at 8 pixels, moved up by the two rows
# above its digits and cut to the cell.
LABEL_FONT_FILE = 1990001
LABEL_FONT_FIRST, LABEL_FONT_LAST = 40, 62


def label_font_file():
    sys.path.insert(0, os.path.join(ROOT, 'engine', 'gr', 'fnt', 'testdata'))
    from gen_fnt_vectors import encode, render  # noqa: E402
    from PIL import ImageFont  # noqa: E402
    font = ImageFont.truetype(FONT_DIR + 'DejaVuSansMono.ttf', 8)
    data = b''
    for c in range(LABEL_FONT_FIRST, LABEL_FONT_LAST + 1):
        top, q = render(font, chr(c), True)
        top = max(0, top - 2)
        q = q[:7 - top, :7]
        assert q.shape[0] and q.shape[1] and top + q.shape[0] <= 7
        data += encode(top, q)
    return [(LABEL_FONT_FILE, data)]


def all_art():
    """Every art file: (base id, width, height)."""
    return (ART + char_select_art() + options_and_pregame_files()[2] + char_create_pages2()[2] +
            char_create_files()[2] + char_create_pages_files()[2] + store_files()[2] + skill_files()[1] +
            item_controls_files()[1] + chat_files()[2] + skillbar_files()[1] +
            vendor_files()[2] + attributes_files()[2] + inventory_files()[2] + hud_files()[1] + autotourn_files()[2] +
            unlock_files()[2] +
            looks_files()[2] + party_files()[2] + compass_files()[0] + map_window_art() +
            mission_files()[2] + deck_files()[2] + guild_files()[2] + book_files()[0]
            + templates_files()[2] + observe_files()[2] + agenttext_files()[2]
            + partysearch_files()[2])


def map_window_art():
    """The map window's art but the dots, arrows and flags it shares with the compass
    (one file each, the compass's)."""
    shared = {base for base, _, _ in compass_files()[0]}
    return [art for art in mapwnd_files()[2] if art[0] not in shared]


def all_files():
    files = [(FORM_FILE, form_file())]
    files += [(base, tga(w, h, art_pixels(base, w, h), art_alpha(base, w, h))) for base, w, h in all_art()]
    files += string_files()
    files += font_files()
    files += label_font_file()
    files += login_files()
    files += chatfilter_files()
    files += sound_files()
    files += effects_files()
    files += store_scene_files()
    files += completion_files()
    files += book_model_files()
    ids = [base for base, _ in files]
    assert len(ids) == len(set(ids)), 'a base id twice'
    assert all(data for _, data in files), 'an empty file'
    return files


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    files = all_files()
    pack = bytearray(b'OVUP' + struct.pack('<I', len(files)))
    for base, data in files:
        pack += struct.pack('<II', base, len(data)) + data
    out = sys.argv[1]
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out + '.tmp', 'wb') as f:
        f.write(pack)
    os.replace(out + '.tmp', out)
    if '--list' in sys.argv[2:]:
        for base, data in files:
            print(base, len(data))


if __name__ == '__main__':
    main()
