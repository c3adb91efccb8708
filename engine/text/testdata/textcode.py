"""The coded-text encoder of the test generators: ids and numbers as
base-0x7F00 digits (0x100 + digit, 0x8000 on all but the last), parameters
0x100 + kind, literal text (with '[', '\\' and ']' escaped) and nested
strings ended by 1, the whole by 0; a concatenation adds 2 and the next piece.
"""
DIGIT_BASE = 0x7F00
MORE = 0x8000


def value_words(v):
    digits = []
    while True:
        digits.append(v % DIGIT_BASE)
        v //= DIGIT_BASE
        if not v:
            break
    digits.reverse()
    return [(0x100 + d) | (MORE if i < len(digits) - 1 else 0) for i, d in enumerate(digits)]


def literal_words(text):
    out = []
    for ch in text:
        if ch in '[\\]':
            out.append(0x5C)
        out.append(ord(ch))
    return out + [1]


def encode(text_id, params=()):
    words = value_words(text_id)
    for kind, value in params:
        words.append(0x100 + kind)
        if 7 <= kind <= 9:
            words += literal_words(value)
        elif 10 <= kind <= 12:
            words += value[:-1] + [1]
        else:
            words += value_words(value)
    return words + [0]


def concat(first, text_id):
    return first[:-1] + [2] + encode(text_id)
