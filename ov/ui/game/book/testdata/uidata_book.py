"""The book reader's UI data for gen_uidata.py: the eleven book art files
(distinct colours), the page pictures of the books the realm and the cases
open, the close and contents buttons, the icon buttons, the scroll bar's
art and the album's art.

TEXTS: the reader's wording and the realm's books' names and page texts.
book_files() returns (art, cells): art [(base id, width, height)]; cells
{base id: (cell width, cell height, count)}. The hand cursor (134684) is
the inventory's. Page pictures: a page whose kind has bit 0 clear is an art
file, 64 x 64 with kind bit 1, else 240 x 330 in a 256 x 512 picture; pages
of bit 0 are the composite module's UI textures and get no art here.
"""
import os

TEXTS = {
    31437: 'Use',
    69948: 'Insert this page',
    69949: 'This page is missing.',
    69950: 'Remove',
    71972: 'Contents',
    72194: 'Drop a page here to read it.',
    77603: 'Choose the page it belongs to:',
    # The realm's books (net/realm/realmbook.cpp).
    71973: 'Book of Roads',
    71974: 'Cipher Book',
    71975: 'Album of Views',
    71976: 'A Letter',
    71977: 'Loose Page',
    71978: 'The Old Road',
    71979: 'The road runs east from the gate, past the well and over the low hills to the river.',
    71980: 'The Bridge',
    71981: 'A stone bridge of three arches crosses the river where it runs slow and wide.',
    71982: 'The Tower',
    71983: 'A Torn Page',
    71984: 'On the far bank a tower keeps watch over the ford and the fields around it.',
    71985: 'The Mill',
    71986: 'Below the tower the mill wheel turns all year, even when the river is low.',
    71987: 'The Harbour',
    71988: 'At the end of the road the river meets the sea in a harbour full of boats.',
    71989: 'Under the Gate',
    71990: 'The key lies under the third stone of the gate.',
    71991: 'Wkh nhb olhv xqghu wkh wklug vwrqh.',
    71992: 'The Well',
    71993: 'Draw water from the well at dawn.',
    71994: 'Gudz zdwhu iurp wkh zhoo.',
    71995: 'The Gate',
    71996: 'The Hills',
    71997: 'Dear traveller, the road is open again. Come home before the winter.',
    71998: 'The Lighthouse',
    71999: 'On the last rock of the harbour a light burns every night for the boats.',
}

# {width, height, book-type mask, file id} of the reader's art manager.
ART_FILES = [
    (256, 512, 1 << 1, 332762),
    (128, 512, 1 << 1, 329763),
    (64, 64, 1 << 1, 335309),
    (256, 512, 1 << 0, 329742),
    (256, 512, 1 << 0, 329744),
    (128, 128, 1 << 0, 329765),
    (256, 512, (1 << 0) | (1 << 1), 329746),
    (512, 512, 1 << 3, 329768),
    (128, 512, 1 << 0, 332766),
    (128, 512, 1 << 0, 332768),
    (64, 64, 1 << 0, 332770),
]

ART = [
    (329767, 64, 128),   # the close button: normal, mouse over, held
    (332772, 64, 128),   # the contents button
    (329741, 256, 64),   # the icon buttons: 15 of 32 x 32
    (329770, 64, 16),    # the scroll bar's arrows: four of 16 x 16
    (329771, 16, 16),    # its thumb
    (329772, 64, 64),    # its track, a 3 x 3 grid with 16-unit corners
    (332773, 256, 512),  # the album's background (its top half)
    (332775, 64, 64),    # the album's slot
]
CELLS = {
    329767: (64, 36, 3),
    332772: (64, 36, 3),
    329741: (32, 32, 15),
    329770: (16, 16, 4),
}

# The books whose page pictures the pack carries: a single sheet, a
# two-page book, a cipher book and an album (rows of the book table).
BOOKS = (0, 1, 2, 3)


def _book_rows():
    here = os.path.dirname(os.path.abspath(__file__))
    table = os.path.join(here, '..', '..', '..', '..', 'const', 'data', 'book.tsv')
    rows = {}
    with open(table, encoding='utf-8') as f:
        for line in f:
            if line.startswith('#') or line.startswith('index'):
                continue
            cells = line.rstrip('\n').split('\t')
            pages = [tuple(int(v) for v in p.split(':')) for p in cells[6].split(';') if p]
            rows[int(cells[0])] = pages
    return rows


def page_art():
    """(file id, width, height) of the art-file pages of BOOKS."""
    rows = _book_rows()
    out = []
    for book in BOOKS:
        for model, position, kind, file_id in rows[book]:
            if kind & 1 or not file_id:
                continue
            out.append((file_id, 64, 64) if kind & 2 else (file_id, 256, 512))
    return out


def book_files():
    art = [(fid, w, h) for (w, h, _mask, fid) in ART_FILES] + ART + page_art()
    ids = [a[0] for a in art]
    assert len(ids) == len(set(ids)), 'a book art file twice'
    return art, CELLS
