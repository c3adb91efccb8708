// Run-length glyph records, the glyph hash, range loading, ink profiles and
// coverage histograms.
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/gr/fnt/fnt.h"

// Decodes glyph records packed in nibbles and builds a font's tables from them. A record is a
// header followed by runs of coverage that must fill width times height exactly. FontRangeLoadData
// walks records laid end to end, decodes each in full to learn its size and enters its offset in
// the range's hash, which FontRangeFind searches later. The profile and histogram functions decode
// the same records for ink extents and coverage counts. After a decoding error the reader gives no
// more pixels, and only Failed tells that from a normal end.
const uint8_t g_fontCoverage[16] = {0, 102, 121, 141, 151, 165, 175, 189, 198, 206, 214, 222, 231, 239, 247, 255};

void FontRle::Fail() {
  m_failed = true;
  m_remaining = 0;
  m_spanCount = 0;
  m_value = 0;
}

// The low half of a byte comes first: 0x3A gives 10, then 3. Reading past the end fails the whole
// record and returns 0.
uint32_t FontRle::Nibble() {
  if (m_pos >= m_size) {
    Fail();
    return 0;
  }
  uint32_t n = m_high ? m_data[m_pos] >> 4 : m_data[m_pos] & 15;
  if (m_high)
    ++m_pos;
  m_high = !m_high;
  return n;
}

// Values below 8 take one nibble; larger ones keep their low three bits in the first and the rest
// in the second. The nibbles 10 and 3 give 2 + 8 * 3 = 26, and the largest value is 127.
uint32_t FontRle::SmallValue() {
  uint32_t n = Nibble();
  return n < 8 ? n : (n - 8) + 8 * Nibble();
}

// Nibbles 0 to 14 mean 1 to 15 pixels, and 15 means 16 plus what follows: 15, 15, 4 is 16 + 15 + 4
// = 35.
uint32_t FontRle::RunLength() {
  uint32_t length = Nibble() + 1;
  if (length == 16) {
    // Nibbles of 15 go on adding; a run may never outgrow the glyph, which
    // also ends endless runs of 15 long before the data does.
    uint32_t b;
    do {
      b = Nibble();
      length += b;
    } while (b == 15 && !m_failed && length <= m_remaining);
  }
  return length;
}

// In type 1 a nibble picks the coverage, and only the two extremes carry a run length. The other
// types alternate between 0 and 255; as no run is empty, a glyph that begins with ink needs type
// 15, which starts at 255.
void FontRle::ReadSpan() {
  uint32_t length;
  if (m_rleType == 1) {
    uint32_t i = Nibble();
    if (i == 0 || i == 15) {
      m_value = g_fontCoverage[i];
      length = RunLength();
    } else {
      m_value = g_fontCoverage[i];
      length = 1;
    }
  } else {
    m_value = m_nextRun;
    m_nextRun = (uint8_t)(255 - m_nextRun);
    length = RunLength();
  }
  // A run longer than the pixels left fails the record and is not cut to fit.
  if (m_failed || length > m_remaining) {
    Fail();
    return;
  }
  m_spanCount = length;
}

bool FontRle::Start(const uint8_t* data, uint32_t size, uint32_t offset) {
  m_data = data;
  m_size = size;
  m_pos = offset;
  m_high = false;
  m_failed = false;
  m_spanCount = 0;
  m_value = 0;
  m_top = SmallValue();
  // Width and height are stored less one, so a glyph has at least one pixel and at most 128 x 128.
  m_width = SmallValue() + 1;
  m_height = SmallValue() + 1;
  m_rleType = Nibble();
  if (m_failed || (m_rleType != 0 && m_rleType != 1 && m_rleType != 15)) {
    Fail();
    m_width = m_height = 0;
    return false;
  }
  m_remaining = m_width * m_height;
  m_nextRun = m_rleType == 15 ? 255 : 0;
  ReadSpan();
  return !m_failed;
}

uint8_t FontRle::NextPixel() {
  if (!m_spanCount)
    return 0;
  // Taken before ReadSpan overwrites it. Reading ahead leaves the position at the record's end
  // once the last pixel is out.
  uint8_t value = m_value;
  --m_remaining;
  if (!--m_spanCount && m_remaining)
    ReadSpan();
  return value;
}

bool FontRle::NextSpan(uint8_t* value, uint32_t* count) {
  if (!m_spanCount)
    return false;
  *value = m_value;
  *count = m_spanCount;
  m_remaining -= m_spanCount;
  m_spanCount = 0;
  if (m_remaining)
    ReadSpan();
  // False here means that the run after this one was bad, so a loop on the result drops the
  // current run too.
  return !m_failed;
}

bool FontRle::Skip(uint32_t count) {
  if (count == FONT_RLE_ALL)
    count = m_remaining;
  // Asking for more pixels than are left is refused without moving.
  if (m_failed || count > m_remaining)
    return false;
  while (count && !m_failed) {
    uint32_t step = count < m_spanCount ? count : m_spanCount;
    m_remaining -= step;
    m_spanCount -= step;
    count -= step;
    if (!m_spanCount && m_remaining)
      ReadSpan();
  }
  return !m_failed;
}

// Zero can stand for a bad record because a header alone takes at least four nibbles.
uint32_t FontGlyphRecordSize(const uint8_t* data, uint32_t size, uint32_t offset) {
  FontRle rle;
  if (!rle.Start(data, size, offset) || !rle.Skip(FONT_RLE_ALL))
    return 0;
  return rle.EndPosition() - offset;
}

bool FontGlyphSize(const uint8_t* data, uint32_t size, uint32_t offset, uint32_t* width, uint32_t* height) {
  FontRle rle;
  bool ok = rle.Start(data, size, offset);
  *width = rle.Width();
  *height = rle.Height();
  return ok;
}

// The mask must be a power of two less one. The table itself is made by the first Insert.
void FontGlyphHash::Reset(uint32_t mask) {
  m_glyphs.SetCountExact(0);
  m_mask = mask;
}

bool FontGlyphHash::Insert(uint16_t ch, const FontGlyph& glyph) {
  // Character 0 marks an empty slot and so cannot be stored.
  if (!ch)
    return false;
  if (m_glyphs.IsEmpty())
    m_glyphs.NewZero(m_mask + 1);
  uint32_t home = ch & m_mask;
  if (m_glyphs[home].ch) {
    uint32_t moved = m_glyphs.Count();
    // Copied out first, because Add may move the array. The newcomer takes the home slot and the
    // old glyph goes to the end of the list, so glyph pointers from Find do not survive an Insert.
    // Moved glyphs sit past the mask, which leaves index 0 free to end a chain.
    FontGlyph old = m_glyphs[home];
    m_glyphs.Add(old);
    m_glyphs[home] = glyph;
    m_glyphs[home].next = moved;
  } else {
    m_glyphs[home] = glyph;
    m_glyphs[home].next = 0;
  }
  m_glyphs[home].ch = ch;
  return true;
}

FontGlyph* FontGlyphHash::Find(uint32_t ch) {
  if (!ch || m_glyphs.IsEmpty())
    return nullptr;
  uint32_t index = ch & m_mask;
  for (;;) {
    FontGlyph& glyph = m_glyphs[index];
    if (glyph.ch == ch)
      return &glyph;
    if (!glyph.next)
      return nullptr;
    index = glyph.next;
  }
}

const FontGlyph* FontGlyphHash::Find(uint32_t ch) const { return const_cast<FontGlyphHash*>(this)->Find(ch); }

// Rounds up to a power of two and takes one off: 94 characters give 127.
uint32_t FontRangeMask(uint32_t count) {
  uint32_t size = 1;
  while (size < count && size < 0x10000)
    size <<= 1;
  return size - 1;
}

void FontRangeLogFailure(const FontRange* range, const wchar_t* font, const wchar_t* why) {
  wchar_t file[32];
  const wchar_t* name = range->fileName.Count() ? range->fileName.Ptr() : L"";
  // The source is named by archive id, as built-in data when there is no name, or by the quoted
  // file name.
  uint32_t id = *name ? ExtractArchiveFileId(name) : 0;
  if (id)
    StrPrintf(file, 32, L"archive file %#08x", id);
  else if (!*name)
    StrPrintf(file, 32, L"built-in data");
  LogMsgW(2, L"Failed to load font range 0x%x - 0x%x of %s from %s%s%s: %s", range->first, range->termChar,
          font ? font : L"a font", id || !*name ? file : L"file '", id || !*name ? L"" : name,
          id || !*name ? L"" : L"'", why);
}

bool FontRangeLoadData(FontRange* range, const uint8_t* bytes, uint32_t size, bool builtIn, const wchar_t* font) {
  ASSERT(range);
  range->data.SetCountExact(0);
  range->data.Add(size, bytes);
  range->hash.Reset(builtIn ? (uint32_t)FONT_DEFAULT_MASK : FontRangeMask(range->termChar - range->first + 1));
  uint32_t limit = builtIn ? 0x10000 : range->termChar;
  uint32_t ch = range->first, offset = 0;
  // Characters must fit the 16 bits that the hash stores.
  bool ok = limit <= 0x10000 && ch < limit;
  wchar_t why[96];
  StrPrintf(why, 96, L"its glyphs do not fit the range's table");
  if (!ok)
    StrPrintf(why, 96, L"its characters are out of bounds");
  else if (!size)
    StrPrintf(why, 96, L"the file is empty or unreadable");  // an archive stream found corrupt reads empty
  ok = ok && size;
  // Each good record has a size above zero, so the walk always advances. A file with fewer glyphs
  // than the range is accepted, and the remaining characters are simply not found.
  while (ok && offset < size) {
    uint32_t bytesUsed = FontGlyphRecordSize(bytes, size, offset);
    if (!bytesUsed || ch >= limit) {
      if (!bytesUsed)
        StrPrintf(why, 96, L"the glyph of 0x%x at byte %u of %u is malformed or cut off", ch, offset, size);
      else
        StrPrintf(why, 96, L"the file holds more than the range's %u glyphs", limit - range->first);
      ok = false;
      break;
    }
    FontGlyph glyph = {};
    glyph.dataOffset = offset;
    glyph.rangeIndex = range->index;
    ok = range->hash.Insert((uint16_t)ch, glyph);
    offset += bytesUsed;
    ++ch;
  }
  if (!ok) {
    FontRangeLogFailure(range, font, why);
    // Nothing half loaded is kept: the bytes and the hash are emptied, and the failed state makes
    // lookups return null.
    range->data.SetCountExact(0);
    range->hash.Reset(range->hash.Mask());
    range->state = FONT_RANGE_FAILED;
    return false;
  }
  if (builtIn)
    range->termChar = ch;
  range->state = builtIn ? FONT_RANGE_BUILT_IN : FONT_RANGE_LOADED;
  return true;
}

const FontGlyph* FontRangeFind(const FontRange& range, uint32_t ch) {
  if (range.state != FONT_RANGE_LOADED && range.state != FONT_RANGE_BUILT_IN)
    return nullptr;
  return range.hash.Find(ch);
}

static bool IsLetter(uint32_t ch) {
  return (ch >= 65 && ch <= 90) || (ch >= 97 && ch <= 122) || (ch >= 192 && ch <= 383);
}

// Finds the leftmost ink and the ink's width in each quarter of the cell's height. Other
// characters than letters, and glyphs that do not decode, get their full width from column 0 and
// are marked as having no profile.
void FontGlyphProfile(const uint8_t* data, uint32_t size, FontGlyph* glyph, uint32_t fontHeight, uint8_t threshold) {
  ASSERT(glyph);
  FontRle rle;
  bool ok = rle.Start(data, size, glyph->dataOffset);
  if (!IsLetter(glyph->ch) || !ok || !fontHeight) {
    for (unsigned q = 0; q < 4; ++q) {
      glyph->profileLeft[q] = 0;
      glyph->profileWidth[q] = rle.Width();
    }
    glyph->profileValid = 0;
    return;
  }
  uint32_t lo[4], hi[4];
  for (unsigned q = 0; q < 4; ++q) {
    lo[q] = 0xFFFFFFFFu;
    hi[q] = 0;
  }
  uint32_t width = rle.Width(), height = rle.Height(), top = rle.Top();
  for (uint32_t r = 0; r < height; ++r) {
    // Rows below the cell (top + height past the font's height) count in the
    // last quarter.
    uint32_t q = 4 * (top + r) / fontHeight;
    if (q > 3)
      q = 3;
    for (uint32_t c = 0; c < width; ++c) {
      if (rle.NextPixel() < threshold)
        continue;
      if (c < lo[q])
        lo[q] = c;
      if (c > hi[q])
        hi[q] = c;
    }
  }
  for (unsigned q = 0; q < 4; ++q) {
    glyph->profileLeft[q] = lo[q];
    // A quarter without ink gets width 0, which is what tells it from one with ink.
    glyph->profileWidth[q] = lo[q] == 0xFFFFFFFFu ? 0 : hi[q] - lo[q] + 1;
  }
  glyph->profileValid = 1;
}

bool FontHistogram(const uint8_t* data, uint32_t size, uint32_t histogram[256]) {
  for (unsigned i = 0; i < 256; ++i)
    histogram[i] = 0;
  uint32_t offset = 0;
  while (offset < size) {
    FontRle rle;
    if (!rle.Start(data, size, offset))
      return false;
    uint8_t value;
    uint32_t count;
    while (rle.NextSpan(&value, &count))
      histogram[value] += count;
    // NextSpan returns false at the end and on an error alike, so the two are told apart here. The
    // counts gathered before a failure stay in the histogram.
    if (rle.Failed() || rle.Remaining())
      return false;
    offset = rle.EndPosition();
  }
  return true;
}

// The strict comparison gives a tie to the lowest value.
uint32_t FontHistogramMode(const uint32_t histogram[256], uint32_t first, uint32_t last) {
  ASSERT(first <= last && last < 256);
  uint32_t best = first;
  for (uint32_t v = first + 1; v <= last; ++v)
    if (histogram[v] > histogram[best])
      best = v;
  return best;
}

// Returns the first value at which the running count passes the given share. With 10 pixels at 0,
// 30 at 102 and 60 at 255, 50 percent is a target of 50; taking off 10 and 30 leaves 10, which the
// 60 exceed, so the result is 255. An empty span gives first, and 100 percent gives last.
uint32_t FontHistogramPercentile(const uint32_t histogram[256], uint32_t first, uint32_t last, uint32_t percent) {
  ASSERT(first <= last && last < 256);
  uint64_t total = 0;
  for (uint32_t v = first; v <= last; ++v)
    total += histogram[v];
  if (!total)
    return first;
  uint64_t target = percent * total / 100;
  for (uint32_t v = first; v <= last; ++v) {
    if (histogram[v] > target)
      return v;
    target -= histogram[v];
  }
  return last;
}
