#!/usr/bin/python3
"""Expected values of the creation window's tests (crwin_cases.inc).

- Slot order after a creation: the account's characters not pending
  deletion, by name (UTF-16 units, case-sensitive); the new character's byte
  (slot + 1) enters at the first name that sorts after the new one, between
  the old bytes that exist; at most 255 bytes; a slot of 255 or more keeps
  the old order.
- Camera framing along a walk of wizard states: 2 in state 3, 1 in 4, 3 in
  5; states 0 to 2 give 0 until state 3 or later was visited, then 3.
- The state bar's highlight strip: caps of 16, the middle over the label.

Run: python3 gen_crwin_cases.py > crwin_cases.inc
"""
import bisect

MAX = 255

SLOT_CASES = [
    # title, [(name, pending)], old bytes, new name, slot
    ('Bea, Dan, Cid in slot 4', [('Bea', 0), ('Dan', 0)], [3, 1], 'Cid', 4),
    ('no characters', [], [], 'Cid', 0),
    ('pending deletion', [('Ann', 1), ('Bea', 0), ('Dan', 0)], [2, 1], 'Cid', 3),
    ('first by name', [('Bea', 0), ('Dan', 0)], [1, 2], 'Abe', 2),
    ('last by name', [('Bea', 0), ('Dan', 0)], [1, 2], 'Eve', 2),
    ('upper case first', [('bea', 0)], [1], 'Zed', 1),
    ('old order shorter', [('Bea', 0), ('Dan', 0), ('Eve', 0)], [2], 'Fay', 6),
    ('slot 254', [('Bea', 0)], [1], 'Cid', 254),
    ('slot 255 kept', [('Bea', 0)], [1], 'Cid', 255),
]


def units(name):
    return [ord(c) for c in name]


def slot_order(chars, old, name, slot):
    if slot >= MAX:
        return False, list(old)
    names = sorted(units(n) for n, pending in chars if not pending)
    at = bisect.bisect_right(names, units(name))
    new = old[:at] + [slot + 1] + old[at:]
    return True, new[:MAX]


def framing_walk(states):
    reached = False
    out = []
    for s in states:
        if s >= 3:
            reached = True
        out.append({3: 2, 4: 1, 5: 3}.get(s, 3 if reached else 0))
    return out


def strip(label, width, height):
    xs = [0, 16, label + 16, width]
    us = [1 / 64, 0.5, 0.5, 63 / 64]
    out = []
    for x, u in zip(xs, us):
        out.append((x, height, 0, u, 1 / 64))
        out.append((x, 0, 0, u, 63 / 64))
    return out


def c_bytes(values):
    return '{' + ', '.join(str(v) for v in values) + '}'


def main():
    print('// Written by gen_crwin_cases.py; do not edit.')
    print('struct SlotCase {\n  const char* title;\n  const wchar_t* names[3];\n  uint32_t pending[3];\n'
          '  uint32_t count;\n  uint8_t old[4];\n  uint32_t oldCount;\n  const wchar_t* name;\n  uint32_t slot;\n'
          '  bool stored;\n  uint8_t expected[5];\n  uint32_t expectedCount;\n};')
    print('const SlotCase kSlotCases[] = {')
    for title, chars, old, name, slot in SLOT_CASES:
        stored, new = slot_order(chars, old, name, slot)
        names = [f'L"{n}"' for n, _ in chars] + ['nullptr'] * (3 - len(chars))
        pend = [str(p) for _, p in chars] + ['0'] * (3 - len(chars))
        print(f'    {{"{title}", {{{", ".join(names)}}}, {{{", ".join(pend)}}}, {len(chars)}, {c_bytes(old or [0])}, '
              f'{len(old)}, L"{name}", {slot}, {"true" if stored else "false"}, {c_bytes(new)}, {len(new)}}},')
    print('};')
    walk = [0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0]
    print(f'const uint32_t kWalkStates[] = {c_bytes(walk)};')
    print(f'const uint32_t kWalkFramings[] = {c_bytes(framing_walk(walk))};')
    label, width, height = 40, 72, 32
    print(f'const float kStripLabel = {label}, kStripWidth = {width}, kStripHeight = {height};')
    print('const float kStrip[8][5] = {')
    for v in strip(label, width, height):
        print('    {' + ', '.join(repr(float(x)) + 'f' for x in v) + '},')
    print('};')


if __name__ == '__main__':
    main()
