"""A reference of the language fix-ups for the test generators, written from
the rules of the fix-up pass: spans (fix-ups, tags, words, separators,
escapes), the position flag, and the rows the tests use (digit separators
and "[nosep]", the markers, the bracket escapes, English "an" and "the",
Italian "il" and "un"). A row it does not know raises, so it never guesses.

Input: the literal pieces of a decode as strings; output: the display text.
A backslash makes the next character literal and is not written, nor is one
that ends its piece. Fix-ups that close inside a markup tag are resolved.
"""
EN, KO, FR, DE, IT, ES = 0, 1, 2, 3, 4, 5
PIECE = '\x01'  # a piece boundary (the words 1 and 3 of the source)

MARKERS = {'m', 'f', 'n', 'pm', 'pf', 'pn', 'p', 'nosep', 'u', 'def'}
EITHER = {'sep', 'sing', 'plur', 'null', 'b', 'lb', 'rb'}
ARTICLES = {EN: {'an', 'the'}, IT: {'il', 'un'}}

# Italian articles by class (rows) and gender-number (columns m f n pm pf pn).
IT_UN = [['un', 'una', 'un', 'dei', 'delle', 'un'],
         ['un', "un'", 'un', 'degli', 'delle', 'un'],
         ['uno', 'una', 'uno', 'degli', 'delle', 'uno']]
IT_IL = [['il', 'la', 'il', 'i', 'le', 'il'],
         ["l'", "l'", "l'", 'gli', 'le', "l'"],
         ['lo', 'la', 'lo', 'gli', 'le', 'lo']]
GN = ['m', 'f', 'n', 'pm', 'pf', 'pn']
VOWELS = set('aeiou\u00e0\u00e4\u00e8\u00eb\u00ec\u00ef\u00f2\u00f6\u00f9\u00fc')


def is_separator(ch):
    c = ord(ch)
    return c <= 47 or 58 <= c <= 64 or 91 <= c <= 96 or 123 <= c <= 191


class Span:
    def __init__(self, kind, text, escaped=False):
        self.kind = kind        # 'fix', 'tag', 'word', 'text'
        self.text = text        # as written (escaped: the literal character)
        self.escaped = escaped
        self.name = None        # resolved fix-up name


def add(spans, kind, text):
    last = spans[-1] if spans else None
    if kind in ('word', 'text') and last and last.kind == kind and not last.escaped:
        last.text += text
    else:
        spans.append(Span(kind, text))


def cut_tag(tag, spans):
    run = tag[0]
    k = 1
    while k < len(tag) - 1:
        c = tag[k]
        if c == '[':
            m = k + 1
            while m < len(tag) - 1 and tag[m] not in '[]':
                m += 1
            if m < len(tag) - 1 and tag[m] == ']':
                if run:
                    spans.append(Span('tag', run))
                spans.append(Span('fix', tag[k:m + 1]))
                run = ''
                k = m + 1
                continue
        elif c == '\\' and k + 1 < len(tag) - 1:
            if run:
                spans.append(Span('tag', run))
            spans.append(Span('tag', tag[k + 1], True))
            run = ''
            k += 2
            continue
        run += c
        k += 1
    spans.append(Span('tag', run + tag[-1]))


def cut(source):
    spans = []
    i = 0
    while i < len(source):
        c = source[i]
        if c in '[<':
            close = ']' if c == '[' else '>'
            j = i + 1
            while j < len(source) and source[j] != PIECE and source[j] != close and not (c == '[' and source[j] == '['):
                j += 1
            if j < len(source) and source[j] == close:
                if c == '[':
                    spans.append(Span('fix', source[i:j + 1]))
                else:
                    cut_tag(source[i:j + 1], spans)
                i = j + 1
            else:
                add(spans, 'text', c)
                i += 1
            continue
        if c == '\\':
            if i + 1 < len(source) and source[i + 1] != PIECE:
                spans.append(Span('text', source[i + 1], True))
                i += 2
            else:
                i += 1
            continue
        if c == PIECE:
            add(spans, 'text', '')
        else:
            add(spans, 'text' if is_separator(c) else 'word', c)
        i += 1
    return spans


def resolve(spans, language):
    position = 'start'
    for s in spans:
        if s.kind == 'word':
            position = 'after'
            continue
        if s.kind != 'fix':
            position = 'start'
            continue
        name = s.text[1:-1]
        known = name in EITHER or (name in MARKERS and position == 'start') or \
            name in ARTICLES.get(language, ()) or (name in ARTICLES[EN] and language not in ARTICLES)
        if not known:
            raise NotImplementedError('fix-up %r at %s' % (s.text, position))
        s.name = name


def stops(s):
    return s.kind == 'fix' and (s.name == 'b' or s.name in ARTICLES[EN] or s.name in ARTICLES[IT])


def marker_ahead(spans, k, name):
    for s in spans[k + 1:]:
        if s.kind == 'fix' and s.name == name:
            return True
        if stops(s):
            return False
    return False


def next_word(spans, k):
    for s in spans[k + 1:]:
        if s.kind == 'word':
            return s.text
    return None


def gender_number_ahead(spans, k):
    gender, plural, non_digit_word = None, False, False
    for s in spans[k + 1:]:
        if s.kind == 'word' and not s.text[0].isdigit():
            non_digit_word = True
        if stops(s):
            break
        if s.kind != 'fix':
            continue
        if s.name in GN and gender is None:
            gender = s.name
        elif s.name == 'plur' and not non_digit_word:
            plural = True
        elif s.name == 'p':
            plural = True
        elif s.name == 'sing':
            plural = False
    gender = gender or 'n'
    if plural and gender in ('m', 'f', 'n'):
        gender = 'p' + gender
    return GN.index(gender)


def italian_class(word):
    if word is None:
        return 3
    c0 = word[0].lower()
    c1 = word[1].lower() if len(word) > 1 else ''
    if c0 in 'i\u00ec\u00ef' and c1 in VOWELS and c1:
        return 2
    if c0 in VOWELS or c0 in 'hy':
        return 1
    if (c0 == 's' and c1 not in VOWELS) or c0 in 'zx' or c0 + c1 in ('gn', 'pn', 'ps'):
        return 2
    return 0


def skip_space(spans, k):
    if k + 1 < len(spans):
        s = spans[k + 1]
        if s.kind == 'text' and not s.escaped and s.text.startswith(' '):
            s.text = s.text[1:]


def write(spans, language):
    out = ''
    for k, s in enumerate(spans):
        if s.kind != 'fix':
            out += s.text
            continue
        name = s.name
        if name == 'sep':
            suppressed = False
            for t in reversed(spans[:k]):
                if t.kind == 'text' or (t.kind == 'fix' and t.name == 'b'):
                    break
                if t.kind == 'fix' and t.name == 'nosep':
                    suppressed = True
                    break
            if not suppressed:
                out += '.' if language in (FR, DE, IT, ES) else ','
        elif name == 'lb':
            out += '['
        elif name == 'rb':
            out += ']'
        elif language == IT and name in ('il', 'un'):
            if marker_ahead(spans, k, 'u'):
                skip_space(spans, k)
                continue
            table = IT_UN if name == 'un' and not marker_ahead(spans, k, 'def') else IT_IL
            cls = italian_class(next_word(spans, k))
            if cls == 3:
                continue
            form = table[cls][gender_number_ahead(spans, k)]
            out += form
            if form.endswith("'"):
                skip_space(spans, k)
        elif name in ('an', 'the'):
            if marker_ahead(spans, k, 'def') or marker_ahead(spans, k, 'u'):
                skip_space(spans, k)
            elif name == 'the':
                out += 'the'
            else:
                w = next_word(spans, k)
                out += 'a(n)' if w is None else 'an' if w[0].lower() in 'aeiou8' else 'a'
    return out


def fixup(pieces, language=EN):
    # Every piece is enclosed in its piece words.
    spans = cut(PIECE.join([''] + list(pieces) + ['']))
    resolve(spans, language)
    return write(spans, language)
