#!/usr/bin/env python3
"""Expected values of the download status indicator, the clock and the
screenshot names, written as C++ tables (uistatus_cases.inc).

Run from this folder: python3 gen_uistatus.py > uistatus_cases.inc
"""

import random

MASK32 = 0xFFFFFFFF


def band(latency, average):
    if latency == 0 and average == 0:
        return 3
    if latency < 250:
        return 0
    if latency < 750:
        return 1
    return 2


def size(nbytes):
    if nbytes < 1024000:
        return 47336, nbytes // 1024, 0
    return 47337, min(nbytes // 1024000, MASK32), (nbytes // 102400) % 10


def counts():
    """A byte count that grows in steps (some crossing 4 GiB), read through a
    32-bit counter, with a stop (0) in between: (previous, 32-bit reading,
    the true 64-bit count)."""
    rng = random.Random(9124)
    rows = []
    true = 0
    previous = 0
    steps = [1, 4000, MASK32 - 4001, 2, 1, 0x7FFFFFFF, 0x80000000, 12345]
    steps += [rng.randrange(1, 1 << 31) for _ in range(8)]
    for i, step in enumerate(steps):
        true += step
        rows.append((previous, true & MASK32, true))
        previous = true
        if i == 9:  # nothing transferring: the layer reads 0 and counts again from there
            true = 0
            rows.append((previous, 0, 0))
            previous = 0
    return rows


def clock(mode, locale, local, server):
    if mode == 1:
        return True, local, locale
    if mode == 2:
        return True, server, locale | 8
    return False, 0, 0


def name_number(name):
    low = name.lower()
    if low.endswith('.jpg.bmp'):
        name = name[:-4]
        low = low[:-4]
    if not low.startswith('ov'):
        return -1
    base = name.rsplit('.', 1)[0] if '.' in name else name
    if len(base) <= 2:
        return -1
    digits = ''
    for ch in base[-3:]:
        if not ch.isdigit():
            break
        digits += ch
    return int(digits) if digits else 0


def choose(names):
    numbers = [n for n in (name_number(x) for x in names) if n >= 0]
    largest = max(numbers, default=0)
    if largest + 1 < 1000:
        return largest + 1
    used = set(numbers)
    for n in range(1, 1000):
        if n not in used:
            return n
    return 0


def folder_fits(length):
    # folder "\" "Screens" "\" "ov001.jpg" ".bmp" and the terminator in 260
    return length > 0 and length + 1 + 7 + 1 + 9 + 4 + 1 <= 260


def screenshot_path(data, number):
    """The shot's path and its BMP form, or None."""
    if not folder_fits(len(data)) or not 1 <= number <= 999:
        return None
    folder = data if data[-1] in '\\/' else data + '\\'
    # The path layer writes every separator it joins with as a backslash.
    path = (folder + 'Screens' + '\\' + 'ov%03d.jpg' % number).replace('/', '\\')
    return path, path + '.bmp'


def wide(text):
    return 'L"' + text.replace('\\', '\\\\') + '"'


def main():
    out = ['// Written by gen_uistatus.py; do not edit.', '']
    out.append('struct BandCase { uint32_t latency, average, band; };')
    out.append('const BandCase kBandCases[] = {')
    for lat, avg in [(0, 0), (0, 120), (1, 0), (249, 0), (250, 0), (749, 900), (750, 1), (60000, 0), (MASK32, MASK32)]:
        out.append(f'  {{{lat}u, {avg}u, {band(lat, avg)}u}},')
    out.append('};')

    out.append('struct SizeCase { uint64_t bytes; uint32_t textId, first, tenth; };')
    out.append('const SizeCase kSizeCases[] = {')
    for b in [1, 1023, 1024, 1023999, 1024000, 1536000, 1126399, 1126400, MASK32, 1 << 32, 5 * (1 << 30) + 12345,
              1 << 62]:
        t, f, d = size(b)
        out.append(f'  {{{b}ull, {t}u, {f}u, {d}u}},')
    out.append('};')

    out.append('struct CountCase { uint64_t previous; uint32_t count; uint64_t expected; };')
    out.append('const CountCase kCountCases[] = {')
    for p, c, e in counts():
        out.append(f'  {{{p}ull, {c}u, {e}ull}},')
    out.append('};')

    out.append('struct ClockCase { uint32_t mode, locale; uint64_t local, server; bool shown; uint64_t time; '
               'uint32_t flags; };')
    out.append('const ClockCase kClockCases[] = {')
    for mode, locale in [(0, 1), (1, 1), (1, 6), (2, 1), (2, 6), (3, 1), (MASK32, 2)]:
        local, server = 133000000000000000 + mode, 133000000000000777 + mode
        shown, t, f = clock(mode, locale, local, server)
        out.append(f'  {{{mode}u, {locale}u, {local}ull, {server}ull, {str(shown).lower()}, {t}ull, {f}u}},')
    out.append('};')

    sets = [
        [],
        ['ov005.jpg', 'ov002.bmp'],
        ['ov999.jpg'],
        ['ov999.jpg', 'ov001.jpg', 'ov003.jpg'],
        ['ab123.jpg'],
        ['ov12x.jpg'],
        ['OV041.JPG'],
        ['ov998.jpg'],
        ['ov001.jpg.bmp', 'ov002.jpg.bmp'],
        ['ov.jpg', 'ovx.jpg', 'ov7.jpg'],
        ['ov%03u.jpg' % n for n in range(1, 1000)],
        ['ov%03u.jpg' % n for n in range(1, 1000) if n != 500],
    ]
    out.append('struct NameCase { std::vector<const wchar_t*> names; uint32_t number; };')
    out.append('const NameCase kNameCases[] = {')
    for names in sets:
        out.append('  {{' + ', '.join(wide(n) for n in names) + f'}}, {choose(names)}u}},')
    out.append('};')

    out.append('struct FolderCase { unsigned length; bool fits; };')
    out.append('const FolderCase kFolderCases[] = {')
    for length in [0, 1, 100, 236, 237, 238, 259]:
        out.append(f'  {{{length}u, {str(folder_fits(length)).lower()}}},')
    out.append('};')
    out.append('struct PathCase { const wchar_t* data; uint32_t number; const wchar_t* jpg; const wchar_t* bmp; };')
    out.append('const PathCase kPathCases[] = {')
    for data, number in [('C:\\Users\\me\\Documents\\Orvanta', 1), ('C:\\Data\\', 42), ('D:/x/', 999),
                         ('C:\\Data', 0), ('C:\\Data', 1000), ('', 1)]:
        paths = screenshot_path(data, number)
        jpg, bmp = (wide(paths[0]), wide(paths[1])) if paths else ('nullptr', 'nullptr')
        out.append(f'  {{{wide(data)}, {number}u, {jpg}, {bmp}}},')
    out.append('};')
    print('\n'.join(out))


if __name__ == '__main__':
    main()
