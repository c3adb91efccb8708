#!/usr/bin/env python3
"""Test vectors of the mission client, written from the record layouts,
tables and formats alone: reconnect records (73 bytes, CRC-32 of bytes 0 to
68), chapter masks from access masks, game types by mission kind, packed
character summaries of versions 3 to 6 with the 28 words each unpacks to,
manifest phase buffers with the ids they decode to, and manifest cache files
with the state they load to.

usage: gen_mission_vectors.py OUTPUT.inc
       gen_mission_vectors.py --seeds FOLDER   (fuzz seeds: FOLDER/msclimsg_fuzz
       (the realm's outpost world and a stream of the core's messages, as wire
       bytes: a 16-bit id, then the fields packed), FOLDER/msclisummary_fuzz,
       FOLDER/mscliman_fuzz)
"""
import os
import random
import struct
import sys
import zlib

BUILD = 37259  # the program's build number

# {game type, outpost flag, mission kind} in table order; the first match wins.
GAME_TYPES = (
    [(5, 1, k) for k in (1, 0, 6, 7, 15)] + [(15, 1, 19), (0, 1, 13)] +
    [(3, 1, k) for k in (5, 8, 9, 10, 11, 13)] + [(2, 1, 4), (7, 1, 12), (16, 0, 20)] +
    [(6, 0, k) for k in (16, 1, 0, 6, 7)] + [(4, 0, k) for k in (5, 8, 9, 11)] +
    [(1, 0, k) for k in (2, 14, 18)] + [(10, 0, 3), (8, 0, 12)])
assert len(GAME_TYPES) == 30


def game_type(kind, destination_is_game):
    outpost = 0 if destination_is_game else 1
    for t, o, k in GAME_TYPES:
        if o == outpost and k == kind:
            return t
    return 17


# Chapter words {a, b, c, d} by chapter and mask (roleplay, PvP, third, fourth).
CHAPTERS = {
    1: [(0x1, 0, 0, 0), (0x9, 0, 0, 0), (0x100000, 0, 0, 0), (0, 0x100, 0, 0)],
    2: [(0x2, 0, 0, 0), (0x12, 0, 0, 0), (0x200000, 0, 0, 0), (0, 0x200, 0, 0)],
    3: [(0x4, 0, 0, 0), (0x24, 0, 0, 0), (0x400000, 0, 0, 0), (0, 0x400, 0, 0)],
    4: [(0, 0, 0x20000, 0), (0, 0, 0x20000, 0x1), (0, 0, 0x40000, 0), (0, 0, 0x40000, 0)],
    5: [(0, 0, 0, 0x2), (0, 0, 0, 0x2), (0, 0, 0, 0), (0, 0, 0, 0)],
}


def chapter_masks(access, extra):
    a_low, a_high = access & 0xFFFFFFFF, access >> 32
    x_low, x_high = extra & 0xFFFFFFFF, extra >> 32
    masks = [0, 0, 0, 0]
    for chapter, words in CHAPTERS.items():
        for m, (a, b, c, d) in enumerate(words):
            if (a_low & a & 0x70003F) or (a_high & b & 0x700) or (x_low & c & 0x60000) or (x_high & d & 0x3):
                masks[m] |= (1 << chapter) | 1
    return masks


def record(game_type_, mission, dest, address, connect_value, further, key, minute, build=BUILD):
    body = struct.pack('<BIIII', 1, build, game_type_, mission, dest) + bytes(address)
    body += struct.pack('<II', connect_value, further) + struct.pack('<4I', *key) + struct.pack('<I', minute)
    assert len(body) == 69
    return body + struct.pack('<I', zlib.crc32(body) & 0xFFFFFFFF)


SUMMARY_WORDS = 28
SUMMARY_ITEMS = 5


def c_bytes(data):
    return "{" + ", ".join("0x%02x" % b for b in data) + "}" if data else "{0}"


def c_words(words):
    return "{" + ", ".join("0x%08xu" % w for w in words) + "}"


# --- Character summaries ---------------------------------------------------

def summary_random_words(rng, count):
    w = [0] * SUMMARY_WORDS
    w[0] = rng.getrandbits(32)
    w[1] = rng.randrange(16)
    for i in range(2, 6):
        w[i] = rng.getrandbits(32)
    w[6] = count
    for i in range(count):
        w[7 + i] = rng.getrandbits(16)
        w[12 + i] = rng.getrandbits(16)
        w[17 + i] = rng.getrandbits(8)
    w[22] = rng.randrange(32)
    w[23] = rng.getrandbits(16)
    w[24] = rng.getrandbits(32)
    w[25] = rng.randrange(2)
    w[26] = rng.randrange(16)
    w[27] = rng.randrange(2)
    return w


def summary_bit_field(w):
    return w[1] | w[22] << 4 | w[25] << 9 | w[26] << 10 | w[27] << 14


def summary_pack(w, version, bits=None, reserved=0):
    """The packed form of versions 4 to 6 (5-byte entries only in 6)."""
    n = w[6]
    out = struct.pack("<HHII", version, w[23], w[24], w[0])
    out += struct.pack("<4I", *w[2:6])
    out += struct.pack("<IBI", summary_bit_field(w) if bits is None else bits, n, reserved)
    for i in range(n):
        out += struct.pack("<HH", w[7 + i], w[12 + i])
        if version == 6:
            out += struct.pack("<B", w[17 + i])
    return out


def summary_pack_v3(w, dropped):
    n = w[6]
    out = struct.pack("<HHIII", 3, w[23], w[24], w[0], dropped)
    out += struct.pack("<4I", *w[2:6])
    out += struct.pack("<B", n)
    for i in range(n):
        out += struct.pack("<HH", w[7 + i], w[12 + i])
    return out


def summary_vectors():
    """(name, packed bytes, ok, converted, 28 words) for the unpacker and
    (name, 28 words, packed bytes) for the packer."""
    rng = random.Random(62124)
    unpack = []
    pack = []
    for n in range(SUMMARY_ITEMS + 1):
        w = summary_random_words(rng, n)
        unpack.append(("v6_%d_items" % n, summary_pack(w, 6), True, False, w))
        pack.append(("v6_%d_items" % n, w, summary_pack(w, 6)))
    # Bits 15 to 31 and the reserved word are not read.
    w = summary_random_words(rng, 2)
    unpack.append(("v6_high_bits_ignored", summary_pack(w, 6, summary_bit_field(w) | 0xFFFF8000, 0xDEADBEEF),
                   True, False, w))
    # Version 5: 4-byte entries, the third values become 0, the bit field is
    # taken as it stands (bit 14 included).
    for n, vis in ((5, 0), (5, 1), (0, 1)):
        w = summary_random_words(rng, n)
        w[27] = vis
        data = summary_pack(w, 5)
        expect = list(w)
        for i in range(n):
            expect[17 + i] = 0
        name = "v5_%d_items_vis%d" % (n, vis)
        assert n != 5 or len(data) == 57
        unpack.append((name, data, True, True, expect))
    # Version 4: as 5 with bit 14 set on the way up.
    for n in (0, 3, 5):
        w = summary_random_words(rng, n)
        w[27] = 0
        data = summary_pack(w, 4)
        expect = list(w)
        expect[27] = 1
        for i in range(n):
            expect[17 + i] = 0
        unpack.append(("v4_%d_items" % n, data, True, True, expect))
    # Version 3: the word at 12 dropped, the chapter from bits 20-23 of the
    # appearance word (7 or 8: 2, else 1), level, PvP and profession 0.
    for n, campaign in ((0, 7), (2, 8), (5, 3), (1, 0)):
        w = summary_random_words(rng, n)
        w[0] = (w[0] & ~(15 << 20)) | campaign << 20
        data = summary_pack_v3(w, rng.getrandbits(32))
        if n == 0:
            data += b"\0" * 4  # at least 37 bytes
        expect = list(w)
        expect[1] = 2 if campaign in (7, 8) else 1
        expect[22] = expect[25] = expect[26] = 0
        expect[27] = 1
        for i in range(n):
            expect[17 + i] = 0
        unpack.append(("v3_%d_items_c%d" % (n, campaign), data, True, True, expect))
    # Refused.
    w = summary_random_words(rng, 5)
    good6 = summary_pack(w, 6)
    zero = [0] * SUMMARY_WORDS
    unpack.append(("empty", b"", False, False, zero))
    unpack.append(("one_byte", b"\x06", False, False, zero))
    for v in (0, 1, 2, 7, 0xFFFF):
        unpack.append(("version_%d" % v, struct.pack("<H", v) + good6[2:], False, False, zero))
    unpack.append(("v6_one_byte_short", good6[:-1], False, False, zero))
    unpack.append(("v6_header_short", good6[:36], False, False, zero))
    six = good6[:32] + b"\x06" + good6[33:] + b"\0" * 5
    unpack.append(("v6_six_items", six, False, False, zero))
    v5 = summary_pack(w, 5)
    unpack.append(("v5_one_byte_short", v5[:-1], False, False, zero))
    v4 = summary_pack(w, 4)
    unpack.append(("v4_one_byte_short", v4[:-1], False, False, zero))
    v3 = summary_pack_v3(w, 0)
    unpack.append(("v3_one_byte_short", v3[:-1], False, False, zero))
    unpack.append(("v3_header_short", summary_pack_v3(summary_random_words(rng, 0), 0), False, False, zero))
    # The packer keeps only the fields' widths and at most 5 entries.
    w = summary_random_words(rng, 5)
    wide = list(w)
    wide[1] |= 0xF0
    wide[22] |= 0x1E0
    wide[25] |= 2
    wide[26] |= 0x30
    wide[27] |= 0xFFFE
    wide[6] = 9
    pack.append(("fields_cut_to_width", wide, summary_pack(w, 6)))
    return unpack, pack


def emit_summaries(out):
    unpack, pack = summary_vectors()
    out.append("struct SummaryUnpackVector { const char* name; uint32_t size; uint8_t bytes[72]; bool ok; "
               "bool converted; uint32_t words[28]; };")
    out.append("inline const SummaryUnpackVector kSummaryUnpack[] = {")
    for name, data, ok, conv, words in unpack:
        assert len(data) <= 72
        out.append('  {"%s", %d, %s, %s, %s, %s},' % (name, len(data), c_bytes(data), "true" if ok else "false",
                                                    "true" if conv else "false", c_words(words)))
    out.append("};")
    out.append("struct SummaryPackVector { const char* name; uint32_t words[28]; uint32_t size; uint8_t bytes[64]; };")
    out.append("inline const SummaryPackVector kSummaryPack[] = {")
    for name, words, data in pack:
        out.append('  {"%s", %s, %d, %s},' % (name, c_words(words), len(data), c_bytes(data)))
    out.append("};")


# --- Manifest phase buffers and cache files --------------------------------

def phase_encode(ids, count_hint=None, escapes=None):
    """uint16 count, uint32 first id, then one delta per further id: b <= 253
    adds b + 1, 254 + uint16 w adds w + 255, 255 + uint32 d adds d."""
    out = struct.pack("<HI", len(ids) if count_hint is None else count_hint, ids[0])
    for prev, cur in zip(ids, ids[1:]):
        d = (cur - prev) & 0xFFFFFFFF
        if 1 <= d <= 254:
            out += bytes([d - 1])
        elif 255 <= d <= 255 + 0xFFFF:
            out += bytes([254]) + struct.pack("<H", d - 255)
        else:
            out += bytes([255]) + struct.pack("<I", d)
    return out


def phase_vectors():
    """(name, buffer, ok, ids)."""
    rng = random.Random(62405)
    v = []
    v.append(("delta_0_adds_1", phase_encode([10, 11]), True, [10, 11]))
    v.append(("delta_253_adds_254", phase_encode([10, 264]), True, [10, 264]))
    v.append(("escape_254_0_adds_255", struct.pack("<HI", 2, 10) + bytes([254, 0, 0]), True, [10, 265]))
    v.append(("escape_254_ffff", struct.pack("<HI", 2, 10) + bytes([254, 0xFF, 0xFF]), True, [10, 10 + 0xFFFF + 255]))
    v.append(("escape_255", struct.pack("<HI", 2, 7) + bytes([255]) + struct.pack("<I", 0x12345678), True,
              [7, 7 + 0x12345678]))
    v.append(("escape_255_zero", struct.pack("<HI", 2, 7) + bytes([255]) + struct.pack("<I", 0), True, [7, 7]))
    v.append(("escape_255_wraps", struct.pack("<HI", 2, 7) + bytes([255]) + struct.pack("<I", 0xFFFFFFFF), True,
              [7, 6]))
    v.append(("first_only", struct.pack("<HI", 1, 0xABCDEF01), True, [0xABCDEF01]))
    v.append(("count_hint_ignored", struct.pack("<HI", 60000, 5) + bytes([0, 0]), True, [5, 6, 7]))
    ids = [rng.randrange(1, 1000)]
    for _ in range(200):
        ids.append(ids[-1] + rng.choice([1, 2, 100, 254, 255, 300, 65790, 65791, 1000000]))
    v.append(("mixed_200", phase_encode(ids), True, ids))
    v.append(("empty", b"", False, []))
    v.append(("count_only", struct.pack("<H", 1), False, []))
    v.append(("first_short", struct.pack("<H", 1) + b"\1\2\3", False, []))
    v.append(("escape_254_short", struct.pack("<HI", 2, 10) + bytes([254, 0]), False, []))
    v.append(("escape_254_alone", struct.pack("<HI", 2, 10) + bytes([254]), False, []))
    v.append(("escape_255_short", struct.pack("<HI", 2, 10) + bytes([255, 0, 0, 0]), False, []))
    return v


MISSIONS = 877
MASK_BYTES = 112
DAY = 864000000000


def cache_file(stamp, mask, versions, rtype=4, missions=MISSIONS, sizes=(12, 112, 3508), order=(0, 1, 2)):
    chunks = {
        0: struct.pack("<QI", stamp, missions),
        1: bytes(mask),
        2: struct.pack("<%dI" % MISSIONS, *versions),
    }
    out = b"ffwt" + bytes([rtype])
    for cid in order:
        data = chunks[cid]
        size = sizes[cid]
        data = (data + b"\0" * size)[:size]
        out += struct.pack("<II", cid, size) + data
    return out


def cache_vectors(now):
    """(name, file, loaded mask, dirty, stamp after load, versions kept)."""
    rng = random.Random(62877)
    mask = bytes(rng.getrandbits(8) for _ in range(MASK_BYTES))
    versions = [rng.getrandbits(32) for _ in range(MISSIONS)]
    zero_mask = bytes(MASK_BYTES)
    zero_versions = [0] * MISSIONS
    v = []
    v.append(("fresh", cache_file(now - 1000, mask, versions), mask, False, now - 1000, versions))
    v.append(("exactly_24_hours", cache_file(now - DAY, mask, versions), mask, False, now - DAY, versions))
    v.append(("24_hours_and_one_unit", cache_file(now - DAY - 1, mask, versions), zero_mask, True, now, versions))
    v.append(("future_stamp", cache_file(now + 1, mask, versions), zero_mask, True, now, versions))
    v.append(("chunks_in_other_order", cache_file(now, mask, versions, order=(2, 0, 1)), mask, False, now, versions))
    rejected = [
        ("wrong_type", cache_file(now, mask, versions, rtype=3)),
        ("other_mission_count", cache_file(now, mask, versions, missions=876)),
        ("chunk0_short", cache_file(now, mask, versions, sizes=(11, 112, 3508))),
        ("chunk1_long", cache_file(now, mask, versions, sizes=(12, 113, 3508))),
        ("chunk2_short", cache_file(now, mask, versions, sizes=(12, 112, 3504))),
        ("chunk2_missing", cache_file(now, mask, versions, order=(0, 1))),
        ("no_container", b"RIFF" + b"\0" * 40),
        ("empty", b""),
    ]
    for name, data in rejected:
        v.append((name, data, zero_mask, True, 0, zero_versions))
    return v


def emit_manifests(out):
    out.append("struct PhaseVector { const char* name; uint32_t size; const uint8_t* bytes; bool ok; "
               "uint32_t idCount; const uint32_t* ids; };")
    rows = []
    for i, (name, data, ok, ids) in enumerate(phase_vectors()):
        out.append("inline const uint8_t kPhaseBytes%d[] = %s;" % (i, c_bytes(data)))
        out.append("inline const uint32_t kPhaseIds%d[] = %s;" % (i, c_words(ids) if ids else "{0}"))
        rows.append('  {"%s", %d, kPhaseBytes%d, %s, %d, kPhaseIds%d},' % (name, len(data), i,
                                                                      "true" if ok else "false", len(ids), i))
    out.append("inline const PhaseVector kPhase[] = {")
    out.extend(rows)
    out.append("};")
    now = 134000000000000000
    out.append("constexpr uint64_t kCacheNow = %du;" % now)
    out.append("struct CacheVector { const char* name; uint32_t size; const uint8_t* bytes; const uint8_t* mask; "
               "bool dirty; uint64_t stamp; const uint32_t* versions; };")
    rows = []
    for i, (name, data, mask, dirty, stamp, versions) in enumerate(cache_vectors(now)):
        out.append("inline const uint8_t kCacheFile%d[] = %s;" % (i, c_bytes(data)))
        out.append("inline const uint8_t kCacheMask%d[] = %s;" % (i, c_bytes(mask)))
        out.append("inline const uint32_t kCacheVersions%d[] = %s;" % (i, c_words(versions)))
        rows.append('  {"%s", %d, kCacheFile%d, kCacheMask%d, %s, %du, kCacheVersions%d},' %
                    (name, len(data), i, i, "true" if dirty else "false", stamp, i))
    out.append("inline const CacheVector kCache[] = {")
    out.extend(rows)
    out.append("};")


def emit_core(out):
    out.append('namespace vectors {')
    out.append('constexpr uint32_t kBuild = %d;' % BUILD)
    # Game types: every kind 0..21 with both flags.
    out.append('struct GameTypeCase { uint32_t kind, game, type; };')
    out.append('constexpr GameTypeCase kGameTypes[] = {')
    for kind in range(22):
        for dest in (0, 1):
            out.append('  {%d, %d, %d},' % (kind, dest, game_type(kind, dest)))
    out.append('};')
    # Chapter masks.
    cases = [(0, 0), (0x1, 0), (0x9, 0), (0x3F, 0), (0x100000, 0), (0x700000, 0), (0x10000000000, 0),
             (0x70000000000, 0), (0, 0x20000), (0, 0x40000), (0, 0x100000000), (0, 0x200000000),
             (0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF), (0x800, 0x80000)]
    out.append('struct ChapterCase { uint64_t access, extra; uint32_t roleplay, pvp, third, fourth; };')
    out.append('constexpr ChapterCase kChapters[] = {')
    for a, x in cases:
        r, p, t, f = chapter_masks(a, x)
        out.append('  {0x%XULL, 0x%XULL, 0x%X, 0x%X, 0x%X, 0x%X},' % (a, x, r, p, t, f))
    out.append('};')
    # The reconnect record the tests' connection writes: game type 4, mission
    # 6, a game destination, address family 2 port 0x1234 127.0.0.9,
    # connect value 0x55, further value 0, key {1, 2, 3, 4}.
    address = [2, 0, 0x12, 0x34, 127, 0, 0, 9] + [0] * 16
    out.append('constexpr uint8_t kAddress[24] = %s;' % c_bytes(address))
    out.append('constexpr uint32_t kMinute = 13000000;')
    rec = record(4, 6, 1, address, 0x55, 0, (1, 2, 3, 4), 13000000)
    out.append('constexpr uint8_t kRecord[73] = %s;' % c_bytes(rec))
    other = record(4, 6, 1, address, 0x55, 0, (1, 2, 3, 4), 13000000, build=BUILD + 1)
    out.append('constexpr uint8_t kRecordOtherBuild[73] = %s;' % c_bytes(other))
    out.append('}  // namespace vectors')


def text(s):
    return struct.pack('<H', len(s)) + s.encode('utf-16-le')


def outpost_session():
    """The mission messages of the realm's outpost world, in its order."""
    out = struct.pack('<HB', 365, 0)
    out += struct.pack('<HIHBIBB', 408, 1, 1, 0, 1, 0, 0)
    out += struct.pack('<HIHBIBBIffHBB', 419, 1, 1, 0, 1, 0, 0, 600001, -108.0, 47.0, 0, 65, 0xBB)
    out += text('Aria') + bytes(8)
    out += struct.pack('<H', 383) + text('Outpost') + struct.pack('<BII', 0, 0, 0)
    out += struct.pack('<H', 430) + text('Welcome to the ')
    out += struct.pack('<H', 430) + text('outpost.')
    out += struct.pack('<H', 378)
    return out


def core_stream():
    """One of each of the core's messages, redirects and map entries among them."""
    address = bytes([2, 0, 0x12, 0x34, 127, 0, 0, 1] + [0] * 16)
    out = struct.pack('<HIHBIBB', 408, 9, 6, 1, 2, 3, 0)
    out += struct.pack('<H', 383) + text('Clock') + struct.pack('<BII', 3, 100, 5000)
    out += struct.pack('<HI', 382, 50) + struct.pack('<HI', 384, 70)
    out += struct.pack('<H', 385) + text('Clock 2') + struct.pack('<B', 1) + struct.pack('<H', 381)
    out += struct.pack('<HBBBB', 379, 3, 5, 7, 9) + struct.pack('<H', 380) + text('Name')
    out += struct.pack('<HI', 390, 12) + struct.pack('<HBI', 399, 2, 0) + struct.pack('<HBI', 399, 16, 5)
    out += struct.pack('<HH', 400, 4) + struct.pack('<HH', 400, 900)
    out += struct.pack('<H', 420) + address + struct.pack('<IBHBI', 4, 0xFD, 6, 1, 9)
    out += struct.pack('<HIffHBB', 404, 600001, 1.0, 2.0, 0, 10, 1) + bytes(8)
    out += struct.pack('<HIffHBB', 404, 0, 1.0, 2.0, 0, 10, 1) + bytes(8)
    out += struct.pack('<HI', 426, 77) + struct.pack('<HI', 431, 4) + struct.pack('<HHBI', 432, 877, 1, 2)
    out += struct.pack('<H', 391) + bytes(16) + text('Nova') + struct.pack('<HH', 1, 3) + b'abc'
    out += struct.pack('<H', 393) + struct.pack('<HI', 394, 5) + struct.pack('<HB', 395, 1)
    out += struct.pack('<HH', 396, 1) + struct.pack('<H', 397) + struct.pack('<HB', 403, 2)
    out += struct.pack('<HII', 409, 0x3F000000, 3) + struct.pack('<H', 411) + text('Box')
    out += struct.pack('<H', 392) + struct.pack('<H', 389) + struct.pack('<HB', 365, 6)
    out += struct.pack('<H', 430) + text('x' * 121) + struct.pack('<HB', 377, 1) + struct.pack('<H', 378)
    return out


def write_seeds(folder):
    """Seeds of the fuzz targets: message streams, the accepted summary and
    manifest vectors."""
    streams = os.path.join(folder, "msclimsg_fuzz")
    os.makedirs(streams, exist_ok=True)
    with open(os.path.join(streams, "outpost.bin"), "wb") as f:
        f.write(b"\0\0" + outpost_session())
    with open(os.path.join(streams, "core.bin"), "wb") as f:
        f.write(b"\0\1" + core_stream())
    summary = os.path.join(folder, "msclisummary_fuzz")
    os.makedirs(summary, exist_ok=True)
    for name, data, ok, _, _ in summary_vectors()[0]:
        if ok:
            with open(os.path.join(summary, name), "wb") as f:
                f.write(data)
    manifest = os.path.join(folder, "mscliman_fuzz")
    os.makedirs(manifest, exist_ok=True)
    for name, data, ok, _ in phase_vectors():
        if ok:
            with open(os.path.join(manifest, "phase_" + name), "wb") as f:
                f.write(b"\0" + data)
    for name, data, _, _, stamp, _ in cache_vectors(134000000000000000):
        if stamp:
            with open(os.path.join(manifest, "cache_" + name), "wb") as f:
                f.write(b"\1" + data)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--seeds":
        write_seeds(sys.argv[2])
        return
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = ["// Generated by gen_mission_vectors.py: do not edit.", "#pragma once", "#include <cstdint>"]
    emit_core(out)
    emit_summaries(out)
    emit_manifests(out)
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
