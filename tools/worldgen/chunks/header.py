import struct

SIGNATURE = 0x39871124
VERSION = 3
BYTES = 8


def write(version=VERSION, signature=SIGNATURE):
    return struct.pack('<II', signature, version)
