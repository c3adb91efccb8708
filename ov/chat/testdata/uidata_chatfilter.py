#!/usr/bin/python3
"""The chat filter's built-in lists: a stand-in profile for archive file 10.

The profile has the form of the player's "ChatFilter.ini": section
"ChatFilter", every key a word or phrase, its value a comma list whose first
item is "Censor" (the default when empty) or "Suppress" (any other action
ignores the key) and whose second item "Word" (any case) makes the match a
whole-word match, else a match anywhere. It is written as UTF-16
little-endian with its byte-order mark and CR LF line ends.

chatfilter_files() gives [(10, bytes)] for ov/ui/testdata/gen_uidata.py.

Run: /usr/bin/python3 uidata_chatfilter.py OUT.inc
writes for ov_chat_test the profile's bytes and lines with the text and
result the lists give them, computed here from the rules above and the
matching rules: per entry in order, the first occurrence ignoring case; a
whole word needs the text's start or end or one of ' ",-.:;<>' on both
sides; a suppress match empties the text (result 1), a censor match turns
that one occurrence into '-'; suppress entries run before censor entries.
"""
import os
import sys

CHAT_FILTER_FILE = 10

# Word or phrase, action ('' for the default), match ('' anywhere).
ENTRIES = [
    ('goldfarm', 'Suppress', ''),
    ('buy gold', 'Suppress', 'Word'),
    ('blight', 'Censor', 'Word'),
    ('gloomrot', 'Censor', ''),
    ('dreg', 'censor', 'word'),
    ('scum', '', 'Word'),
    ('hush', 'Mute', ''),
]

# Lines the test filters at level 1 with the built-in lists alone.
LINES = [
    'the blight spreads',
    'blighted fields',
    'Blight.',
    'gloomrotten roots',
    'cheap GOLDFARM here',
    'buy golden apples',
    'buy gold, now',
    'dreg dreg',
    'dregs and dreg',
    'scum',
    'scummy',
    'hush now',
    'blight and gloomrot',
    '<blight>',
    'x-blight-y',
    '"Blight";scum:',
    'nothing to see',
]

SEPARATORS = ' ",-.:;<>'


def profile_text():
    lines = ['; The built-in chat filter lists (a stand-in).', '[ChatFilter]']
    for word, action, match in ENTRIES:
        lines.append(f'{word} = {action}, {match}' if match else f'{word} = {action}')
    return '\r\n'.join(lines) + '\r\n'


def profile_bytes():
    return b'\xff\xfe' + profile_text().encode('utf-16-le')


def chatfilter_files():
    return [(CHAT_FILTER_FILE, profile_bytes())]


def lists():
    censor, suppress = [], []
    for word, action, match in ENTRIES:
        action = action or 'Censor'
        target = {'censor': censor, 'suppress': suppress}.get(action.lower())
        if target is not None:
            target.append((match.lower() == 'word', word))
    return censor, suppress


def apply_list(entries, text, suppress):
    for whole, word in entries:
        if not text:
            break
        at = text.lower().find(word.lower())
        if at < 0:
            continue
        end = at + len(word)
        if whole and not ((at == 0 or text[at - 1] in SEPARATORS) and (end == len(text) or text[end] in SEPARATORS)):
            continue
        if suppress:
            return '', 1
        text = text[:at] + '-' * len(word) + text[end:]
    return text, 0


def apply_lists(text):
    censor, suppress = lists()
    text, result = apply_list(suppress, text, True)
    if result:
        return text, 1
    return apply_list(censor, text, False)[0], 0


def c_string(text):
    return 'L"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    data = profile_bytes()
    out = ['// Written by ov/chat/testdata/uidata_chatfilter.py.',
           'static const unsigned char kBuiltInProfile[] = {']
    for i in range(0, len(data), 16):
        out.append('  ' + ', '.join(str(b) for b in data[i:i + 16]) + ',')
    out.append('};')
    out.append('static const struct { const wchar_t* in; const wchar_t* out; unsigned result; } kBuiltInCases[] = {')
    for line in LINES:
        filtered, result = apply_lists(line)
        out.append(f'  {{{c_string(line)}, {c_string(filtered)}, {result}}},')
    out.append('};')
    path = sys.argv[1]
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path + '.tmp', 'w') as f:
        f.write('\n'.join(out) + '\n')
    os.replace(path + '.tmp', path)


if __name__ == '__main__':
    main()
