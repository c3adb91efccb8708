"""Map parameters: rect, flags (top byte the version) and the GUID, whose
words are stored XOR-masked with the file name's mask."""
import struct

from .. import strhash

SIGNATURE = 0x5943EEEF
VERSION = 2
BYTES = 41
CHUNK = 3072


def centred_rect(cx, cy):
    return (-(cx // 2) * CHUNK, -(cy // 2) * CHUNK, (cx - cx // 2) * CHUNK, (cy - cy // 2) * CHUNK)


def write(rect, flags, guid, name):
    """guid: four words as the map knows them; name: the file's archive name
    (the mask is applied here)."""
    mask = strhash.guid_mask(name)
    return struct.pack('<IB4fI4I', SIGNATURE, VERSION, *rect, flags, *[(g ^ mask) & 0xFFFFFFFF for g in guid])
