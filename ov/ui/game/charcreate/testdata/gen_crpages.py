#!/usr/bin/python3
"""Expected values of the appearance, doll, body-scale and colour pages' tests.

Written from the rules of the pages, independently of the code:
- the arrow keys of a picker as moves on its grid of four columns (down and
  up stay in the column and wrap to its first or last row; left and right
  run through the choices and wrap), for every choice count 1..16;
- the portraits' appearance words for 6 choices of each picker property
  (the field table of the appearance word; the test's tables store a choice
  as choice + race, and the body scale's field is all ones);
- a picker's cell origins and size for 1..16 choices, and where the page
  puts its four pickers;
- the doll's item per equipment slot in states 3, 4 and 5 with the headgear
  shown or not;
- the download indicator's icon offsets after its text;
- the body-scale page's layout for a few character extents and its slider
  thumb's model;
- the colour page's forms and first highlighted slot per profession.

Run: /usr/bin/python3 gen_crpages.py > crpages_cases.inc
"""

FIELDS = {0: (15, 5), 1: (10, 5), 2: (24, 6), 3: (20, 4), 4: (30, 2), 5: (1, 4), 6: (0, 1), 7: (5, 5)}
COLUMNS, CELL = 4, 73


def pack(prop, value, word):
    shift, width = FIELDS[prop]
    mask = ((1 << width) - 1) << shift
    return (word & ~mask & 0xFFFFFFFF) | ((value << shift) & mask)


def key_moves(n):
    """{(key, c): m} by moves on the grid."""
    moves = {}
    for c in range(n):
        col = c % COLUMNS
        column = [i for i in range(col, n, COLUMNS)]  # the choices of the column, top to bottom
        k = column.index(c)
        moves[(28, c)] = column[(k + 1) % len(column)]  # down
        moves[(31, c)] = column[(k - 1) % len(column)]  # up
        moves[(29, c)] = (c - 1) % n  # left
        moves[(30, c)] = (c + 1) % n  # right
    return moves


def picker(n):
    rows = -(-n // COLUMNS)
    height = rows * CELL + 27
    cells = []
    for i in range(n):
        row, col = divmod(i, COLUMNS)
        top = height - 23 - row * CELL  # the cell's top edge, 23 below the picker's top
        cells.append((col * CELL + 8, top - CELL))
    return 308, height, cells


EQUIP = [4, 2, 3, 6, 5, 0, 1, None, None]  # by colour slot


def doll(state, headgear, items):
    """Item sent per equipment slot 0..6 after a refresh of every colour slot
    (no colour slot stands for slots 7 and 8)."""
    sent = {}
    for slot, b in enumerate(EQUIP):
        if b is None:
            continue
        item = items[slot]
        shown = state == 4
        if b in (0, 1) and not shown:
            item = 0
        if b == 4 and (not shown or not headgear):
            item = 0
        sent[b] = item
    return [sent[b] for b in range(7)]


def body_layout(y0, y1, height, root_width):
    b = (y0 + 1) / 2 * height
    t = (y1 + 1) / 2 * height
    d = root_width / 2
    slider = (0, b - 48, d, (b - 48) + (t - b + 32))
    marker = (d - 32, b - 32, d, (b - 32) + (t - b))
    label = (d - 144, b + 82)
    return slider, marker, label


def main():
    out = ['// Written by gen_crpages.py; do not edit.']
    out.append('struct KeyCase { uint32_t n, key, c, m; };')
    out.append('const KeyCase kKeyCases[] = {')
    for n in range(1, 17):
        for (key, c), m in sorted(key_moves(n).items(), key=lambda kv: (kv[0][1], kv[0][0])):
            out.append(f'    {{{n}, {key}, {c}, {m}}},')
    out.append('};')

    base = 0x12345678 & ~(3 << 30) | (1 << 30)  # race 1
    race = 1
    out.append('struct PortraitCase { uint32_t property, choice, word; };')
    out.append(f'constexpr uint32_t kPortraitBase = 0x{base:08X};')
    out.append('const PortraitCase kPortraitCases[] = {')
    for prop in (2, 1, 0, 7):
        for choice in range(6):
            word = pack(5, 0xF, pack(prop, choice + race, base))
            out.append(f'    {{{prop}, {choice}, 0x{word:08X}u}},')
    out.append('};')

    out.append('struct PickerCase { uint32_t n; float width, height; float cells[16][2]; };')
    out.append('const PickerCase kPickerCases[] = {')
    for n in range(1, 17):
        w, h, cells = picker(n)
        cs = ', '.join(f'{{{x}, {y}}}' for x, y in cells)
        out.append(f'    {{{n}, {w}, {h}, {{{cs}}}}},')
    out.append('};')

    # The page's pickers for n choices each in a page of 800 x 600: origins
    # {x, y} from the page's bottom-left corner, by child code.
    out.append('struct PageCase { uint32_t n; float origins[4][2]; };')
    out.append('const PageCase kPageCases[] = {')
    for n in (6, 16):
        width, height, _ = picker(n)
        page_w, page_h = 800, 600
        left, right = 20, page_w - width - 20
        top_y = page_h - 36 - height  # the first picker's top 36 below the page's top
        below_y = top_y - 40 - height  # the second's top 40 below the first's bottom
        origins = [(left, top_y), (left, below_y), (right, top_y), (right, below_y)]
        out.append(f'    {{{n}, {{' + ', '.join(f'{{{x}, {y}}}' for x, y in origins) + '}},')
    out.append('};')

    items = [101, 102, 103, 104, 105, 106, 107, 108, 109]
    out.append('const uint32_t kDollItems[9] = {' + ', '.join(map(str, items)) + '};')
    out.append('struct DollCase { uint32_t state, headgear; uint32_t sent[7]; };')
    out.append('const DollCase kDollCases[] = {')
    for state in (3, 4, 5):
        for headgear in (0, 1):
            sent = doll(state, headgear, items)
            out.append(f'    {{{state}, {headgear}, {{' + ', '.join(map(str, sent)) + '}},')
    out.append('};')

    out.append('// Icon i of the indicator starts this far right of the text\'s width.')
    out.append('const float kIconOffsets[3] = {' + ', '.join(str(4 + 28 * i) for i in range(3)) + '};')

    out.append('struct BodyCase { float y0, y1, height, rootWidth; float slider[4], marker[4], label[2]; };')
    out.append('const BodyCase kBodyCases[] = {')
    for y0, y1 in ((-0.5, 0.5), (-0.8, 0.2), (0.0, 0.9)):
        height, root_width = 600.0, 1920.0
        s, m, lab = body_layout(y0, y1, height, root_width)
        f = lambda v: ', '.join(repr(float(x)) + 'f' for x in v)  # noqa: E731
        out.append(f'    {{{y0}f, {y1}f, {height}f, {root_width}f, {{{f(s)}}}, {{{f(m)}}}, {{{f(lab)}}}}},')
    out.append('};')

    # The slider thumb's model: x and texture coordinates of its six vertices
    # for a thumb as wide as the slider (half the root's width, 960).
    w = 960.0
    xs = [0.0, 0.0, w - 87, w - 87, w, w]
    us = [0.5 / w, 0.5 / w, 0.8300781, 0.8300781, 1 - 0.5 / w, 1 - 0.5 / w]
    vs = [1 / 64, 63 / 64] * 3
    out.append('// {x, u, v} per vertex; rows alternate the thumb\'s bottom and top.')
    out.append('const float kThumbVertices[6][3] = {' +
               ', '.join(f'{{{x!r}f, {u!r}f, {v!r}f}}' for x, u, v in zip(xs, us, vs)) + '};')
    out.append('const uint16_t kThumbIndices[12] = {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3};')

    out.append('struct ColorFormCase { uint32_t profession; const wchar_t* group; uint32_t active; '
               'const wchar_t* head; };')
    out.append('const ColorFormCase kColorFormCases[] = {')
    for prof in range(1, 11):
        no_helm = prof in (6, 9)
        group = 'CharCreate-ItemColorGroupNoHelmColor' if no_helm else 'CharCreate-ItemColorGroup'
        head = 'CharCreate-ItemColorNoHelmColor' if no_helm else 'CharCreate-ItemColorPickHead'
        active = 1 if prof == 6 else 0
        out.append(f'    {{{prof}, L"{group}", {active}, L"{head}"}},')
    out.append('};')
    print('\n'.join(out))


if __name__ == '__main__':
    main()
