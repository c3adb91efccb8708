#!/usr/bin/env python3
"""Writes the seeds of gckeyx_fuzz: the server's answers to the key exchange
(refusals with code 0 and 21, a refusal shorter than its code, a key packet
of 23 bytes, key packets whole and split), each preceded by the byte that
names the channel (bit 0: 1 game) and the piece size (bits 1-7). Run after
changing a seed; the outputs are committed."""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gckeyx_fuzz")
AUTH, GAME = 0, 1
KEY = bytes([1, 22]) + bytes(range(20))


def head(channel, piece=0):
    return bytes([piece << 1 | channel])


SEEDS = {
    "auth_refused_0": head(AUTH) + bytes([2, 6, 0, 0, 0, 0]),
    "game_refused_0": head(GAME) + bytes([2, 6, 0, 0, 0, 0]),
    "auth_refused_21": head(AUTH) + bytes([2, 7, 21, 0, 0, 0, 0xFF]),
    "game_refused_21": head(GAME) + bytes([2, 6, 21, 0, 0, 0]),
    "auth_short_refusal": head(AUTH) + bytes([2, 5, 0, 0, 0]),
    "auth_key_23": head(AUTH) + bytes([1, 23]) + bytes(21),
    "auth_key_split": head(AUTH, 9) + KEY + bytes([0x11, 0x22, 0x33]),
    "game_key_split": head(GAME, 9) + KEY,
    "game_key": head(GAME) + KEY,
}

if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
