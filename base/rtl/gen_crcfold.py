#!/usr/bin/env python3
"""Prints the folding constants of the CRC-32 carry-less multiplication paths
(crc32.cpp): for a distance of D bits, x^(D-32) and x^(D+32) modulo the
CRC-32 polynomial, bit-reflected and shifted left by one for the reflected
product; the high and low halves of the 128-bit constant."""

P = 0x104C11DB7


def x_pow_mod(n):
    r = 1
    for _ in range(n):
        r <<= 1
        if r & (1 << 32):
            r ^= P
    return r


def reflected(n):
    return int(format(x_pow_mod(n), "032b")[::-1], 2) << 1


for d in (2048, 512, 384, 256, 128):
    print("x^(%d-32) 0x%010x  x^(%d+32) 0x%010x" % (d, reflected(d - 32), d, reflected(d + 32)))
print("x^64 0x%010x" % reflected(64))
