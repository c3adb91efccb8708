#!/usr/bin/env python3
"""Writes small data archives whose newest MFT has structural damage in the
entries of one or two files, and emits them as a C++ include for the archive
engine's tests (so the tests need no Python).

The archives are written here from the format alone, without the engine:
header, stream data, directory and MFT, each on 512-byte blocks; CRCs come from
zlib. Every archive holds several intact files (one with two ids, one with an
empty stream, one with a trailer, one made by writing a stream other than 0)
next to the file that is damaged. Most archives also keep the generation
before the newest on disk, so that an open which rolls back to it instead of
keeping the newest one shows up (the newest generation holds a file the older
one lacks).

Run from this folder:
  python3 gen_damaged_archives.py damaged_archives.inc
  python3 gen_damaged_archives.py --seeds archive_fuzz   (a few archives as fuzz seeds)
"""
import struct
import sys
import zlib

BLOCK = 512
MAGIC = 0x1A575433  # "3TW" 0x1A
SIGNATURE = 0x1A74664D  # "Mft" 0x1A
USED, FIRST = 1, 2
COUNT = 31  # MFT entries: 16 fixed and reserved, 16..30 for files
NEWEST, OLDER = 7, 6


def crc32(data):
    return zlib.crc32(bytes(data)) & 0xFFFFFFFF


def round_up(n):
    return (n + BLOCK - 1) // BLOCK * BLOCK


def content(seed, n):
    """Deterministic bytes that differ from file to file."""
    out = bytearray()
    x = seed * 2654435761 & 0xFFFFFFFF
    for _ in range(n):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        out.append(x >> 16 & 0xFF)
    return bytes(out)


class Entry:
    def __init__(self, offset=0, size=0, extra=0, flags=0, stream=0, next_=0, crc=0):
        self.offset, self.size, self.extra = offset, size, extra
        self.flags, self.stream, self.next, self.crc = flags, stream, next_, crc

    def copy(self):
        return Entry(self.offset, self.size, self.extra, self.flags, self.stream, self.next, self.crc)

    def pack(self):
        return struct.pack('<QIHBBII', self.offset, self.size, self.extra, self.flags, self.stream,
                           self.next, self.crc)


class Image:
    """The file: block 0 holds the header; pieces follow, each on whole blocks."""

    def __init__(self):
        self.data = bytearray(BLOCK)
        self.end = BLOCK

    def place(self, piece):
        offset = self.end
        self.data[offset:offset + len(piece)] = piece
        self.end += round_up(len(piece))
        self.data.extend(bytes(self.end - len(self.data)))
        return offset

    def header(self, mft_offset, mft_size):
        head = struct.pack('<III', MAGIC, 32, BLOCK)
        head += struct.pack('<I', crc32(head)) + struct.pack('<QII', mft_offset, mft_size, 0)
        self.data[0:32] = head


# The files. Streams are (stream, stored bytes, trailer bytes); entries give
# the MFT index of each stream, in chain order from the first entry (a stream
# added later goes directly behind the first entry).
TRAILER = bytes([6, 0, 0x10, 0, 0xAA, 0xBB])  # one record of a type that readers skip
FILES = {
    'F100': dict(ids=[100], streams=[(0, content(1, 300)), (5, b''), (2, content(2, 700))], entries=[16, 18, 17]),
    'F101': dict(ids=[101], streams=[(0, content(3, 200) + TRAILER)], entries=[19], extra=[len(TRAILER)]),
    'F102': dict(ids=[102, 103], streams=[(0, content(4, 100)), (1, content(5, 150))], entries=[20, 21]),
    'F104': dict(ids=[104], streams=[(3, content(6, 90))], entries=[22]),
    'F200': dict(ids=[200, 201], streams=[(0, content(7, 120)), (2, content(8, 140)), (1, content(9, 130))],
                 entries=[25, 26, 27]),
    'F210': dict(ids=[210], streams=[(0, content(10, 110)), (4, content(11, 160))], entries=[28, 29]),
    'F105': dict(ids=[105], streams=[(0, content(12, 60))], entries=[30]),  # the newest generation only
}
OLDER_LACKS = {'F105'}


def build(damage, older=True, after=None):
    """Writes one archive. damage(entries, image) changes the newest MFT's
    entries before its CRC is computed; after(image, mft_offset) damages the
    bytes once written. Returns the image and both generations' entries."""
    image = Image()
    entries = {}
    for name, f in FILES.items():
        chain = f['entries']
        for k, (stream, data) in enumerate(f['streams']):
            extra = f.get('extra', [0] * len(chain))[k]
            offset = image.place(data) if data else 0
            entries[chain[k]] = Entry(offset, len(data), extra, USED | (FIRST if k == 0 else 0), stream,
                                      chain[k + 1] if k + 1 < len(chain) else 0, crc32(data) if data else 0)

    def generation(number, ents, files):
        slots = []
        for name in files:
            for fid in FILES[name]['ids']:
                slots.append((fid, FILES[name]['entries'][0]))
        slots.sort()
        slots.insert(2, (0, 0))  # a free slot
        directory = b''.join(struct.pack('<II', i, x) for i, x in slots)
        dir_offset = image.place(directory)
        mft_size = COUNT * 24
        mft_offset = image.end
        table = [Entry() for _ in range(COUNT)]
        for index, e in ents.items():
            table[index] = e.copy()
        table[1] = Entry(0, 32, 0, USED | FIRST, 0, 0, 0)
        table[2] = Entry(dir_offset, len(directory), 0, USED | FIRST, 0, 0, crc32(directory))
        table[3] = Entry(mft_offset, mft_size, 0, USED | FIRST, 0, 0, 0)
        descriptor = struct.pack('<IIII', SIGNATURE, number, 0, COUNT) + bytes(8)
        packed = [descriptor] + [e.pack() for e in table[1:]]
        table[3].crc = crc32(b''.join(packed[0:3]) + b''.join(packed[4:]))
        packed[3] = table[3].pack()
        assert image.place(b''.join(packed)) == mft_offset
        return mft_offset, mft_size

    if older:
        old = {i: e for i, e in entries.items() if not any(i in FILES[n]['entries'] for n in OLDER_LACKS)}
        generation(OLDER, old, [n for n in FILES if n not in OLDER_LACKS])
    newest = {i: e.copy() for i, e in entries.items()}
    damage(newest, image)
    mft_offset, mft_size = generation(NEWEST, newest, list(FILES))
    image.header(mft_offset, mft_size)
    if after:
        after(image, mft_offset)
    return bytes(image.data)


def unused(index):
    return index not in {i for f in FILES.values() for i in f['entries']}


assert unused(23) and unused(24)


def spare_data(image, seed, n):
    data = content(seed, n)
    return image.place(data), data


# Damage kinds: (name, damage, after, gone files, cleared entries). The damaged
# files lose every id; cleared entries are entries of no file that the open
# clears. Each kind that the check must handle per file is written with and
# without the older generation on disk.
def link(index, to):
    def damage(e, image):
        e[index].next = to
    return damage


def set_field(index, **fields):
    def damage(e, image):
        for k, v in fields.items():
            setattr(e[index], k, v)
    return damage


def both(*damages):
    def damage(e, image):
        for d in damages:
            d(e, image)
    return damage


def unused_not_zero(e, image):
    # A copy of an intact stream's place with the used flag clear, and an
    # entry with only the first-stream flag that links into a chain.
    e[24] = e[16].copy()
    e[24].flags = 0
    e[24].next = 0
    e[23] = Entry(0, 0, 0, FIRST, 0, 17, 0)


def stray_links(e, image):
    # Used entries that no chain reaches, with data of their own, linking into
    # one file's chain and to another file's first entry.
    offset, data = spare_data(image, 20, 50)
    e[23] = Entry(offset, len(data), 0, USED, 9, 17, crc32(data))
    offset, data = spare_data(image, 21, 70)
    e[24] = Entry(offset, len(data), 0, USED, 1, 19, crc32(data))


def overlapping_dropped(e, image):
    # The damaged file's stream claims the blocks of an intact file's stream;
    # once the damaged file is dropped nothing overlaps.
    e[27].offset = e[16].offset
    e[27].extra = e[27].size + 1


PER_FILE = [
    ('last entry links to another file\'s first entry', link(27, 16), ['F200'], []),
    ('first entry links to another file\'s first entry', link(25, 20), ['F200'], [26]),
    ('two chains share entries', link(29, 26), ['F200', 'F210'], []),
    ('chain links to an unused entry', link(27, 23), ['F200'], []),
    ('stream twice in a chain', set_field(27, stream=2), ['F200'], []),
    ('trailer longer than its data', set_field(26, extra=141), ['F200'], []),
    ('trailer longer than the data of a single-entry file in the last entry', set_field(30, extra=61),
     ['F105'], []),
    ('unknown flag bits', set_field(26, flags=USED | 4), ['F200'], []),
    ('unused entries not zero', unused_not_zero, [], [23, 24]),
    ('stray links from entries of no file', stray_links, [], [23, 24]),
    ('dropped file overlaps an intact file', overlapping_dropped, ['F200'], []),
    ('two files damaged in different ways', both(set_field(27, extra=200), link(29, 24)),
     ['F200', 'F210'], []),
]


def flip_crc_field(image, mft_offset):
    image.data[mft_offset + 16 * 24 + 20] ^= 1  # a stored stream CRC; the MFT's CRC no longer matches


def overlapping_intact(e, image):
    # Two sound files whose data overlap: which one holds its own data cannot
    # be told.
    e[26].offset = e[16].offset


# Damage for which the table as a whole answers: the open rolls back to the
# older generation when there is one. Without one, the files that the damage
# touches are dropped (salvage), unless the table cannot be read at all.
ROLLBACK = [
    ('chain loops', link(27, 25), None, ['F200']),
    ('link below the file entries', link(26, 5), None, ['F200']),
    ('data outside the file', set_field(26, offset=1 << 20), None, ['F200']),
    ('data off the block grid', lambda e, image: setattr(e[26], 'offset', e[26].offset + 16), None, ['F200']),
    ('two files\' data overlap', overlapping_intact, None, ['F100', 'F200']),
    ('MFT CRC mismatch', lambda e, image: None, flip_crc_field, None),
]


def expected_streams(files):
    out = []
    for name in files:
        f = FILES[name]
        low, high = min(f['ids']), max(f['ids'])
        extras = f.get('extra', [0] * len(f['entries']))
        for fid in f['ids']:
            for (stream, data), extra in zip(f['streams'], extras):
                out.append((fid, stream, extra, data, low, high))
    return out


def cases():
    out = []

    def case(name, image, generation, intact, gone, logged, cleared, repaired, unreadable=False):
        gone_ids = [i for n in gone for i in FILES[n]['ids']]
        logged_ids = [i for n in logged for i in FILES[n]['ids']]
        out.append(dict(name=name, image=image, generation=generation, intact=expected_streams(intact),
                        gone=gone_ids, logged=logged_ids, cleared=cleared, repaired=repaired,
                        unreadable=unreadable))

    for name, damage, gone, cleared in PER_FILE:
        for older in (True, False):
            intact = [n for n in FILES if n not in gone]
            case(name + ('' if older else ' (no older generation)'), build(damage, older), NEWEST, intact, gone,
                 gone, cleared, False)
    for name, damage, after, salvage_gone in ROLLBACK:
        intact = [n for n in FILES if n not in OLDER_LACKS]
        case(name + ' (older generation kept)', build(damage, True, after), OLDER, intact, list(OLDER_LACKS), [],
             [], True)
        image = build(damage, False, after)
        if salvage_gone is None:
            case(name + ' (no older generation: no archive)', image, 0, [], list(FILES), [], [], True, True)
        else:
            intact = [n for n in FILES if n not in salvage_gone]
            case(name + ' (no older generation: its files dropped)', image, NEWEST, intact, salvage_gone,
                 salvage_gone, [], True)
    return out


def pieces(image):
    """Runs of the image that are not zero (gaps of fewer than 32 zeros are kept)."""
    runs = []
    i = 0
    n = len(image)
    while i < n:
        if image[i] == 0:
            i += 1
            continue
        start = i
        zeros = 0
        while i < n and zeros < 32:
            zeros = zeros + 1 if image[i] == 0 else 0
            i += 1
        runs.append((start, image[start:i - zeros]))
    return runs


def c_bytes(data):
    lines = []
    for k in range(0, len(data), 24):
        lines.append('    ' + ','.join('0x%02x' % b for b in data[k:k + 24]) + ',')
    return '\n'.join(lines)


def emit(out):
    w = out.write
    w('// Generated by gen_damaged_archives.py: archives written without the engine,\n'
      '// each with structural damage in one or two files\' MFT entries. Do not edit.\n\n')
    w('struct DamagedPiece {\n  uint32_t offset;\n  uint32_t bytes;\n  const uint8_t* data;\n};\n\n')
    w('struct DamagedStream {\n  uint32_t id;\n  uint8_t stream;\n  uint16_t extraBytes;\n'
      '  uint32_t bytes;\n  const uint8_t* data;\n  uint32_t lowId;  // ids naming the file\n'
      '  uint32_t highId;\n};\n\n')
    w('struct DamagedArchive {\n  const char* name;\n  uint32_t imageBytes;\n  const DamagedPiece* pieces;\n'
      '  uint32_t pieceCount;\n  uint32_t generation;  // what a read-only open shows\n'
      '  const DamagedStream* intact;  // every stream that the open shows\n  uint32_t intactCount;\n'
      '  const uint32_t* gone;  // ids that name nothing\n  uint32_t goneCount;\n'
      '  const uint32_t* logged;  // ids logged as dropped\n  uint32_t loggedCount;\n'
      '  const uint32_t* cleared;  // entries of no file logged as cleared\n  uint32_t clearedCount;\n'
      '  bool repaired;  // the open repairs the archive\n'
      '  bool unreadable;  // no MFT can be read: the file holds no archive\n};\n\n')
    datas = {}

    def data_name(data):
        if data not in datas:
            datas[data] = 'kData%d' % len(datas)
            w('static const uint8_t %s[] = {\n%s\n};\n' % (datas[data], c_bytes(data or b'\0')))
        return datas[data]

    all_cases = cases()
    for k, c in enumerate(all_cases):
        runs = pieces(c['image'])
        # Stream data lie at the same places in every archive: one copy each.
        names = [data_name(data) for offset, data in runs]
        w('static const DamagedPiece kCase%dPieces[] = {\n' % k)
        for (offset, data), dname in zip(runs, names):
            w('    {%d, %d, %s},\n' % (offset, len(data), dname))
        w('};\n')
        names = [data_name(s[3]) for s in c['intact']]
        w('static const DamagedStream kCase%dIntact[] = {\n' % k)
        for (fid, stream, extra, data, low, high), dname in zip(c['intact'], names):
            w('    {%d, %d, %d, %d, %s, %d, %d},\n' % (fid, stream, extra, len(data), dname, low, high))
        if not c['intact']:
            w('    {0, 0, 0, 0, nullptr, 0, 0},  // none (the count is 0)\n')
        w('};\n')
        for field in ('gone', 'logged', 'cleared'):
            values = c[field] or [0]
            w('static const uint32_t kCase%d%s[] = {%s};\n' % (k, field.capitalize(),
                                                              ', '.join(str(v) for v in values)))
    w('\nstatic const DamagedArchive kDamagedArchives[] = {\n')
    for k, c in enumerate(all_cases):
        w('    {"%s", %d, kCase%dPieces, %d, %d, kCase%dIntact, %d, kCase%dGone, %d, kCase%dLogged, %d, '
          'kCase%dCleared, %d, %s, %s},\n' % (c['name'], len(c['image']), k, len(pieces(c['image'])),
                                              c['generation'], k, len(c['intact']), k, len(c['gone']), k,
                                              len(c['logged']), k, len(c['cleared']),
                                              'true' if c['repaired'] else 'false',
                                              'true' if c['unreadable'] else 'false'))
    w('};\n')


# Kinds whose archives also seed the archive fuzz target.
FUZZ_SEEDS = ['two chains share entries', 'stray links from entries of no file', 'unused entries not zero']


def write_seeds(folder):
    for c in cases():
        if c['name'] in FUZZ_SEEDS:
            with open('%s/damaged%d' % (folder, FUZZ_SEEDS.index(c['name'])), 'wb') as f:
                f.write(c['image'])


if __name__ == '__main__':
    args = sys.argv[1:]
    if args[:1] == ['--seeds']:
        write_seeds(args[1])
    elif args:
        with open(args[0], 'w') as f:
            emit(f)
    else:
        emit(sys.stdout)
