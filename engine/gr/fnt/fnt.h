#pragma once
// Glyphs and text rasterisation: run-length glyph records and the font range
// files that hold them, the per-range glyph hash, ink profiles, coverage
// histograms, text bands and glyph pages, colour ramps and effect converters.
//
// Range data comes from the archive: every record is checked when a range is
// loaded, and a range that fails holds no glyph (its characters draw as
// spaces). Readers never leave the data they were given.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/img/img.h"

// Coverage of the sixteen level indices of type 1 spans.
extern const uint8_t g_fontCoverage[16];

enum : uint32_t {
  FONT_RLE_ALL       = 0xFFFFFFFFu,  // FontRle::Skip: to the end of the glyph
  FONT_GLYPH_MAX_DIM = 128,
  FONT_MAX_CY        = 256,          // side of a glyph page
  FONT_MAX_CX        = 256,
  FONT_DEFAULT_MASK  = 2047,         // hash mask of built-in ranges
};

// Reader of one glyph record. Malformed data (an unknown coding type, a span
// longer than the pixels left, a record running past the data) stops the
// reader: Failed() turns true and it yields coverage 0 from then on.
class FontRle {
 public:
  // Reads the header of the record at offset and its first span.
  bool     Start(const uint8_t* data, uint32_t size, uint32_t offset);
  uint8_t  NextPixel();
  // The current span's coverage and the pixels left of it; consumes them.
  bool     NextSpan(uint8_t* value, uint32_t* count);
  bool     Skip(uint32_t count);
  // The byte after the record (valid once every pixel was read).
  uint32_t EndPosition() const { return m_high ? m_pos + 1 : m_pos; }

  uint32_t Width() const { return m_width; }
  uint32_t Height() const { return m_height; }
  uint32_t Top() const { return m_top; }
  uint32_t Remaining() const { return m_remaining; }
  bool     Failed() const { return m_failed; }

 private:
  uint32_t Nibble();
  uint32_t SmallValue();
  uint32_t RunLength();
  void     ReadSpan();
  void     Fail();

  const uint8_t* m_data = nullptr;
  uint32_t m_size = 0;
  uint32_t m_pos = 0;
  bool     m_high = false;
  bool     m_failed = true;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  uint32_t m_top = 0;
  uint32_t m_remaining = 0;
  uint32_t m_spanCount = 0;
  uint8_t  m_value = 0;
  uint8_t  m_nextRun = 0;  // coverage of the next run of types 0 and 15
  uint32_t m_rleType = 0;
};

// Bytes of the record at offset, or 0 when it is malformed or leaves the data.
uint32_t FontGlyphRecordSize(const uint8_t* data, uint32_t size, uint32_t offset);
// Width and height from the record header; false when it leaves the data.
bool     FontGlyphSize(const uint8_t* data, uint32_t size, uint32_t offset, uint32_t* width, uint32_t* height);

struct FontGlyph {
  uint32_t dataOffset;
  uint32_t profileLeft[4];
  uint32_t profileWidth[4];
  uint32_t profileValid;
  uint32_t rangeIndex;
  uint16_t ch;  // 0 marks a free slot
  uint32_t next;
};

// Glyphs of one range by character: home slot = character AND mask, chains
// through entries appended at the end; the newest glyph of a chain sits in
// its home slot.
class FontGlyphHash {
 public:
  explicit FontGlyphHash(uint32_t mask = FONT_DEFAULT_MASK) : m_glyphs(4), m_mask(mask) {}
  FontGlyphHash(const FontGlyphHash&) = delete;
  FontGlyphHash& operator=(const FontGlyphHash&) = delete;

  void             Reset(uint32_t mask);
  // False for character 0.
  bool             Insert(uint16_t ch, const FontGlyph& glyph);
  const FontGlyph* Find(uint32_t ch) const;
  FontGlyph*       Find(uint32_t ch);
  uint32_t         Mask() const { return m_mask; }
  // Every entry, free ones included (ch 0), in array order.
  uint32_t         EntryCount() const { return m_glyphs.Count(); }
  const FontGlyph& Entry(uint32_t index) const { return m_glyphs[index]; }
  FontGlyph&       Entry(uint32_t index) { return m_glyphs[index]; }

 private:
  CArray<FontGlyph> m_glyphs;
  uint32_t          m_mask;
};

// Mask of a range of count characters: the smallest power of two not below
// count, less one.
uint32_t FontRangeMask(uint32_t count);

enum : uint32_t {
  FONT_RANGE_LOADED    = 0,
  FONT_RANGE_FAILED    = 1,
  FONT_RANGE_UNLOADED  = 2,
  FONT_RANGE_BUILT_IN  = 3,
};

// The glyph data of one character range and its hash.
struct FontRange {
  uint32_t        first = 0;
  uint32_t        termChar = 0;  // one past the last character
  uint32_t        state = FONT_RANGE_UNLOADED;
  uint32_t        index = 0;     // in the owning font
  CArray<uint8_t> data;
  FontGlyphHash   hash;
};

// Takes a file's bytes for the range: records from offset 0, characters from
// first up, each record within the data and each character below termChar.
// Any fault logs "Failed to load font range" and leaves the range failed and
// empty. A built-in range (builtIn) takes records until the data ends and
// sets termChar past its last glyph.
bool             FontRangeLoadData(FontRange* range, const uint8_t* bytes, uint32_t size, bool builtIn);
// The glyph of ch when the range holds it.
const FontGlyph* FontRangeFind(const FontRange& range, uint32_t ch);

// Ink profile of a glyph for a font of the given cell height: letters are
// measured at the threshold, other characters use their full box.
void FontGlyphProfile(const uint8_t* data, uint32_t size, FontGlyph* glyph, uint32_t fontHeight, uint8_t threshold);

// Coverage counts over every record of the data, span by span; false (and
// counts of the records before the fault) on malformed data.
bool     FontHistogram(const uint8_t* data, uint32_t size, uint32_t histogram[256]);
uint32_t FontHistogramMode(const uint32_t histogram[256], uint32_t first, uint32_t last);
uint32_t FontHistogramPercentile(const uint32_t histogram[256], uint32_t first, uint32_t last, uint32_t percent);

