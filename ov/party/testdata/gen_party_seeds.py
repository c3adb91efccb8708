#!/usr/bin/env python3
"""Seeds of partymsg_fuzz: streams of party messages as the server packs
them (16-bit id, then each field: integers of 1, 2 or 4 bytes, texts as a
16-bit length and UTF-16 units, counted arrays as a 16-bit count and their
elements, struct arrays as an 8-bit count and their elements). Each seed
starts with the harness's three bytes: piece size (0: whole) and two request
choosers. Usage: gen_party_seeds.py FOLDER"""
import os
import struct
import sys


def u8(v):
    return struct.pack('<B', v)


def u16(v):
    return struct.pack('<H', v)


def u32(v):
    return struct.pack('<I', v)


def text(s):
    return u16(len(s)) + s.encode('utf-16-le')


def msg(msg_id, *fields):
    return u16(msg_id) + b''.join(fields)


def own_party(party, players):
    out = msg(465, u16(party))
    for p in players:
        out += msg(458, u16(party), u16(p), u8(0))
    return out + msg(466, u16(party)) + msg(433, u16(party), u8(1))


def world():
    s = own_party(1, [1, 2, 3])
    s += msg(446, u16(1), u16(110), text('Henchman'), u8(1), u8(2))
    s += msg(449, u16(1), u16(1), u16(111), u8(3), u8(0))
    s += msg(449, u16(1), u16(9), u16(112), u8(4), u8(0))
    s += msg(465, u16(2)) + msg(458, u16(2), u16(4), u8(0)) + msg(466, u16(2)) + msg(452, u16(2))
    s += msg(451, u16(2)) + msg(454, u16(2)) + msg(451, u16(2))
    for i in (1, 2, 3):
        s += msg(476, u16(i), u16(1), u8(0), u8(1), u8(2), u8(3), u8(4), text('Looking'), text('Lead'),
                 u8(1), u8(2), u8(3), u32(0))
    s += msg(477, u16(1)) + msg(474, u16(1), u16(2)) + msg(474, u16(3), u16(1)) + msg(475, u16(1), u16(2))
    s += msg(479, u16(2), u8(5), u8(6)) + msg(480, u16(2), u8(7), u8(8)) + msg(478, u16(3))
    s += msg(435) + msg(434, u8(1), u8(0), text('Arena'), u32(8), u8(1), u32(0))
    s += msg(434, u8(2), u8(6), text('Tourn'), u32(8), u8(1), u32(1))
    s += msg(436, u8(3), u8(7), text('Hidden'), u32(0), u8(0), u32(2)) + msg(437) + msg(438, u8(3))
    s += msg(470, u16(2), u16(10) + u16(11), u8(1), u32(1) + u32(2) + u32(3))
    s += msg(440) + msg(472, u8(3), u8(1), text('Waiting')) + msg(472, u8(0), u8(0), text(''))
    s += msg(441) + msg(471) + msg(457, u8(1)) + msg(444, u32(1)) + msg(445, u8(1))
    s += msg(459, u16(1), u16(2)) + msg(460, u16(1), u16(2)) + msg(461, u16(1), u16(3))
    s += msg(462, u16(1), u16(3)) + msg(464, u16(1), u16(1), u8(1)) + msg(463, u16(1), u16(3))
    s += msg(447, u16(1), u16(110)) + msg(450, u16(1), u16(1), u16(111)) + msg(448, u16(1))
    s += msg(473, u16(1), u8(4)) + msg(442, u16(1), u8(1), text('Note')) + msg(443, u8(46))
    s += msg(467, text('Dialog')) + msg(468) + msg(469, u8(70))
    s += msg(481, u8(55)) + msg(482, text('Full')) + msg(483, u8(9)) + msg(484, u8(1))
    return s


def faults():
    s = msg(433, u16(7), u8(1)) + msg(466, u16(3)) + msg(465, u16(3)) + msg(465, u16(4))
    s += msg(466, u16(4)) + msg(458, u16(3), u16(1), u8(3)) + msg(466, u16(3)) + msg(433, u16(3), u8(0))
    s += msg(465, u16(3)) + msg(458, u16(3), u16(2), u8(0)) + msg(466, u16(3))
    s += msg(463, u16(3), u16(77)) + msg(459, u16(3), u16(77)) + msg(438, u8(200)) + msg(478, u16(40))
    s += msg(441) + msg(472, u8(0), u8(0), text('')) + msg(440) + msg(440) + msg(441)
    s += msg(453, u16(3)) + msg(452, u16(3)) + msg(452, u16(3)) + msg(451, u16(3)) + msg(456, u16(3))
    return s


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    seeds = {
        'world': b'\x00\x00\x05' + world(),
        'world_split': b'\x07\x23\x41' + world(),
        'faults': b'\x00\x11\x92' + faults(),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
