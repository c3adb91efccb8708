#!/usr/bin/python3
"""Writes the UI's archive files for the tests and the realm as one pack.

The pack holds, by base id:
- the form file 96337: the root's forms "SCREEN" and "UiRoot" (title buttons
  at the top right, the game root over the whole screen), the pregame's
  "UiPregame" and the options dialog's "UiOptions";
- stand-in art at the UI's art ids, one colour each, as 32-bit TGA at the
  sizes the UI cuts them with;
- the English string files (99 files of 1,024 texts from 1,048,576), with the
  wording of ov/const/data/text_en.tsv and text_game_en.tsv, and stand-ins
  for the error box's texts and the options dialog's;
- the options dialog's controls' art and the PvP page's form and card art
  (options_and_pregame_files);
- the first range file (U+0021 to U+007E) of every font row of
  ov/const/data/font.tsv, rendered from DejaVu (Pillow, numpy) with the
  range-file encoder of engine/gr/fnt/testdata/gen_fnt_vectors.py.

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
]

# Art: base id, width, height (the sizes the UI cuts them with).
ART = [
    (8957, 32, 32),     # cursor 0
    (134682, 32, 32),   # cursor 1
    (134688, 32, 32),   # cursors 2 to 5
    (134690, 32, 32),
    (134692, 32, 32),
    (134694, 32, 32),
    (144535, 256, 64),  # message dialog icons: three 64 x 64
    (106033, 256, 128),  # rating notice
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
]

# Stand-in wording of texts the UI shows that the tables have none for: the
# error box and the server addresses it appends (placeholders %str1%.. take
# the literal and nested parameters in order).
STAND_IN_TEXTS = {
    8: '%str1%',
    1240: 'Error %str2%: %str1%',
    1241: '%str1% (%str2%)',
    1257: 'The connection to the server was lost.',
    38864: '%str1% (%str2%, then %str3%)',
}

# Font faces and variants as DejaVu files (stand-ins).
# Only the files of Debian's fonts-dejavu-core (tools/setup installs it), so
# the pack is the same on every machine: the condensed faces stand in as
# their plain ones, oblique as upright.
FACES = ['DejaVuSans', 'DejaVuSerif', 'DejaVuSansMono', 'DejaVuSans', 'DejaVuSerif']
VARIANTS = ['', '-Bold', '']
FONT_DIR = '/usr/share/fonts/truetype/dejavu/'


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


def options_and_pregame_files():
    """The forms, texts and art of the options dialog and the PvP page, as
    additions to FORMS, STAND_IN_TEXTS and ART."""
    return [PVP_FORM], OPTIONS_TEXTS, OPTIONS_ART + PREGAME_ART


def form_file():
    lines = ['; The UI\'s forms: x, y, width, height, anchors, minimum width, minimum height.']
    for name, (width, height), controls in FORMS + options_and_pregame_files()[0]:
        lines += ['', f'[{name}]', f'DefSize = {width}, {height}']
        for key, x, y, w, h, anchors in controls:
            lines.append(f'{key} = {x}, {y}, {w}, {h}, {anchors or "C"}, 0, 0')
    return ('\r\n'.join(lines) + '\r\n').encode('ascii')


def colour_of(base_id):
    # One opaque colour per file, far from black so pictures show it.
    h = (base_id * 2654435761) & 0xFFFFFFFF
    return 64 + (h >> 8) % 192, 64 + (h >> 16) % 192, 64 + (h >> 24) % 192


def tga(width, height, rgb):
    r, g, b = rgb
    header = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x28)
    return header + bytes([b, g, r, 255]) * (width * height)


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
    for text_id, text in list(STAND_IN_TEXTS.items()) + list(options_and_pregame_files()[1].items()):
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


def all_files():
    files = [(FORM_FILE, form_file())]
    files += [(base, tga(w, h, colour_of(base))) for base, w, h in ART + options_and_pregame_files()[2]]
    files += string_files()
    files += font_files()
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
