#!/usr/bin/env python3
"""Expected values of the character animation data's tests
(avanimdata_test.cpp), from the letter rule and the search-key rule."""

LETTERS = "uswhbtprcdya"
FALLBACKS = [[0, 1, 9, 5, 3, 4, 8, 7], [1, 9, 5, 0, 3, 4, 8, 7], [2, 1, 9, 5, 0, 3, 4, 7],
             [3, 4, 2, 1, 9, 0, 8, 7], [4, 1, 2, 9, 0, 3, 8, 7], [5, 1, 7, 8, 0, 4, 3, 9],
             [6, 3, 4, 0, 1, 8, 7, 9], [7, 1, 2, 8, 9, 0, 4, 3], [8, 7, 1, 2, 9, 0, 3, 4],
             [9, 1, 2, 5, 0, 3, 8, 4], [10, 3, 8, 2, 1, 0, 7, 9], [11, 5, 1, 8, 2, 7, 3, 9]]


def letter_index(ch):
    i = ord(ch) - ord('a')
    if ch > 'j': i -= 1
    if ch > 'u': i -= 1
    if ch == 'v': i -= 4
    if ch == 'z': i -= 1
    if ch > 'y': i -= 1
    return i


def key(li, k):
    return (li + 23 * k - 0x20000000) & 0xFFFFFFFF


print("// letter indices:", {c: letter_index(c) for c in "abcdhprstuvwyz"})
print("// {letterIndex, key, searchKey}")
for li, k in ((0, 0), (19, 1), (22, 100), (3, 0x0B21642D), (20, 0xFFFFFFFF)):
    print("{%d, 0x%08Xu, 0x%08Xu}," % (li, k, key(li, k)))
# The skill lookup of animation key 7 for each style: the four keys in order.
print("// style: the four search keys of animation key 7")
for s in range(12):
    ks = [key(letter_index(LETTERS[s]), 7), key(letter_index(LETTERS[FALLBACKS[s][1]]), 7),
          key(letter_index(LETTERS[FALLBACKS[s][2]]), 7), key(19, 7)]
    print("{%s}," % ", ".join("0x%08Xu" % x for x in ks))
