#!/usr/bin/python3
"""Checks that the UI's data pack has an English text for every error box.

    check_uidata_texts.py PACK

Reads the pack (gen_uidata.py's layout: "OVUP", file count, then per file
{base id, byte count, bytes}) and its English string files (99 files of 1,024
texts from the first file id of language 0 in ov/const/data/textfile.tsv;
per text {byte count, 0, flags, 0} and the UTF-16 body), and checks that each
text an error box can show is there and not empty: every id of the error
texts' rules (gen_uierror.text_ids: the code table, the per-request cases,
suspensions, territories, the sub-coded errors) and the texts that the UI's
other error boxes show. Exit code 0 when all are there, 1 with the missing
ones listed.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_uierror  # noqa: E402

STRINGS_PER_FILE = 1024
STRING_FILES = 99

# Texts of the error boxes the UI opens with a text of its own: the account
# created (298), address changed (314, 315), e-mail checks (316, 317, 1276),
# password changed (323), validation mail sent (338), password reset sent
# (341), language refusals (1382, 40930), the map entry error (47358) and the
# account management error (1260).
UI_TEXT_BOXES = [298, 314, 315, 316, 317, 323, 338, 341, 1276, 1382, 40930, 47358, 1260]


def read_pack(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data[:4] != b'OVUP':
        raise SystemExit('%s: not a UI data pack' % path)
    count, = struct.unpack_from('<I', data, 4)
    files, at = {}, 8
    for _ in range(count):
        base, size = struct.unpack_from('<II', data, at)
        files[base] = data[at + 8:at + 8 + size]
        at += 8 + size
    return files


def first_string_file():
    with open(os.path.join(HERE, '..', '..', 'const', 'data', 'textfile.tsv'), encoding='utf-8') as f:
        rows = [line.rstrip('\n').split('\t') for line in f if line.strip() and not line.startswith('#')]
    header = rows[0]
    return next(int(r[header.index('firstFileId')]) for r in rows[1:] if r[header.index('language')] == '0')


def english_texts(files):
    texts = {}
    first = first_string_file()
    for n in range(STRING_FILES):
        data = files.get(first + n, b'')
        at, text_id = 0, n * STRINGS_PER_FILE
        while at + 6 <= len(data):
            size, = struct.unpack_from('<H', data, at)
            if size < 6 or at + size > len(data):
                raise SystemExit('string file %d: a bad entry at byte %d' % (first + n, at))
            if size > 6:
                texts[text_id] = data[at + 6:at + size].decode('utf-16-le')
            at += size
            text_id += 1
    return texts


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    texts = english_texts(read_pack(sys.argv[1]))
    wanted = sorted(gen_uierror.text_ids() | set(UI_TEXT_BOXES))
    missing = [i for i in wanted if not texts.get(i, '').strip()]
    # The box around an error's text: "Error %03u: <text>".
    box = texts.get(1240, '')
    if '%str1%' not in box or '%str2%' not in box:
        missing.append('1240 without both placeholders: %r' % box)
    if missing:
        print('check_uidata_texts: %d of %d error texts missing: %s' % (len(missing), len(wanted), missing))
        return 1
    print('check_uidata_texts: all %d error texts are in the pack' % len(wanted))
    return 0


if __name__ == '__main__':
    sys.exit(main())
