"""The runtime's case-insensitive hash of a wide string."""
TABLE = [
    0x92B9A528, 0x25D4FC88, 0xEDCBEFB8, 0x51063A80, 0x91341C61, 0x0261229D, 0x726F48ED, 0xCE1C088C,
    0x76253EB5, 0x31E3A0DE, 0xA2AAD215, 0xCA7D6D27, 0xA5F98970, 0x0541C365, 0x3C14FF04, 0x5056AF4F,
]
M = 0xFFFFFFFF


def str_hash(text):
    h, r, a = 0xE2C15C9D, 0x325D1EAE, 0x2170A28A
    for ch in text:
        c = ord(ch) & 0xFFFF
        if ord('a') <= c <= ord('z'):
            c -= 32
        h = (c ^ (h << 3)) & M
        a = (a + TABLE[h & 15]) & M
        r ^= (a + h) & M
    return r


def guid_mask(name):
    """The mask the map parameters' GUID words are stored under."""
    return ((str_hash(name[1:]) * 2) ^ str_hash(name)) & M


def archive_name(file_id):
    """The two-character archive name of a file id."""
    n = file_id - 1
    return chr(256 + n % 65280) + chr(256 + n // 65280)
