#!/usr/bin/env python3
"""Prints an event log file, one record a line: "magic build" first, then
"id source size" and the payload's 32-bit words in hex. Written from the file
layout, independently of the recorder, to check what it writes."""
import struct
import sys

# Payload size by id; None marks a 16-bit size before the payload.
SIZES = [4, 4, 4, 12, None, 4, 0, 16, 0, 0, 4, 4, 28, 8, 8, None, 0, None, 12, 12, None, 0, 12, None, 4,
         12, 12, 0, 24, 24, 0, 24, 24, 24, 8, None, 0, 8, 0, 8, 4, 8]


def main(path):
    data = open(path, "rb").read()
    magic, build = data[:4], struct.unpack("<I", data[4:8])[0]
    print(magic.decode("latin-1"), build)
    pos = 8
    while pos < len(data):
        byte = data[pos]
        ident, source = byte & 0x7F, byte >> 7
        pos += 1
        size = SIZES[ident]
        if size is None:
            size = struct.unpack("<H", data[pos:pos + 2])[0]
            pos += 2
        payload = data[pos:pos + size]
        if len(payload) < size:
            print("cut")
            return
        pos += size
        words = " ".join("%08x" % w for w in struct.unpack("<%dI" % (size // 4), payload[:size // 4 * 4]))
        print(ident, source, size, words)


if __name__ == "__main__":
    main(sys.argv[1])
