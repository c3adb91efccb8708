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

class IGrRegistry;
class IGrRegistryEntry;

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
  FONT_RANGE_IDLE      = 4,  // unloaded after idling; loads again on use
};

// The glyph data of one character range and its hash.
struct FontRange {
  uint32_t        first = 0;
  uint32_t        termChar = 0;  // one past the last character
  uint32_t        state = FONT_RANGE_UNLOADED;
  uint32_t        index = 0;     // in the owning font
  uint32_t        lastUse = 0;  // frame time (ms) of the last lookup
  CArray<wchar_t> fileName;     // with its terminating zero; empty when built in
  CArray<uint8_t> data;
  FontGlyphHash   hash;
};

// Takes a file's bytes for the range: records from offset 0, characters from
// first up, each record within the data and each character below termChar.
// Any fault logs "Failed to load font range" and leaves the range failed and
// empty. A built-in range (builtIn) takes records until the data ends and
// sets termChar past its last glyph.
// The log line names the font (font: its description, null for "a font"),
// the range's file and what is wrong.
bool             FontRangeLoadData(FontRange* range, const uint8_t* bytes, uint32_t size, bool builtIn,
                                   const wchar_t* font = nullptr);
void             FontRangeLogFailure(const FontRange* range, const wchar_t* font, const wchar_t* why);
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

// ---- Text bands and glyph pages ----

struct FontVec2 {
  float x, y;
};

struct FontRect {
  float x0, y0, x1, y1;
};

struct FontPixelRect {
  uint32_t x0, y0, x1, y1;
};

struct FontBandRect {
  uint32_t start;    // first column of the band's text
  uint32_t end;
  uint32_t width;    // band width (power of two)
  int32_t  clipX0;   // start − 1; the clip's rows are the visible rows
  int32_t  clipX1;   // end
  uint32_t restart;  // where the next band's text starts
};

// The strip of a string rasterised at once, and the visible pixel rectangle
// of the whole string (rows from the top).
struct FontBand {
  uint32_t        m_bandDims[2] = {0, 0};
  FontPixelRect   m_visible = {0, 0, 0, 0};
  CArray<uint8_t> m_coverage;

  // height in world units, origin o (world y up), clip c, extents {W, H} in
  // font pixels. False when nothing is visible (the band is then empty).
  bool     Build(float height, FontVec2 origin, const FontRect& clip, uint32_t extentX, uint32_t extentY);
  bool     Rect(uint32_t index, FontBandRect* rect) const;
  void     PagePosition(uint32_t index, uint32_t* page, uint32_t* x, uint32_t* y) const;
  uint32_t BandsPerPage() const;
  uint32_t BandCount() const;
  // Page count and the size of the last page (all others are 256 x 256).
  uint32_t PageLayout(uint32_t* lastWidth, uint32_t* lastHeight) const;
  // A zeroed coverage buffer of the band's dimensions.
  void     Clear();
};

// ---- Colour ramps ----

enum : uint32_t {
  FONT_RAMP_NORMAL        = 0,
  FONT_RAMP_BLENDED_BLACK = 256,
  FONT_RAMP_ENTRIES       = 256 + 16 * 256,
  FONT_RAMP_MAX_AGE       = 6000,
};

struct FontColorRamp {
  GrFormat       format;
  uint32_t       color;
  uint8_t        levels[4];
  uint32_t       age;
  FontColorRamp* next;
  uint32_t       m_ramp[FONT_RAMP_ENTRIES];
};

// The ramp of the key, built on first use; its age starts again at 0.
// Null for a format that packs no colour.
const FontColorRamp* FontColorRampGet(GrFormat format, uint32_t color, const uint8_t levels[4]);
// all: frees every ramp; otherwise ages each ramp and frees those unused for
// more than FONT_RAMP_MAX_AGE purges.
void                 FontColorRampPurge(bool all);
uint32_t             FontColorRampCount();

// ---- Effect converters ----

typedef void (*FontConvertProc)(void* dest, uint32_t pitch, const uint8_t* coverage, uint32_t cx, uint32_t cy,
                                const FontColorRamp* ramp);

enum : uint32_t { FONT_EFFECT_MASK = 0x7D };

// The converter for (bytes per pixel, effect bits), or null.
FontConvertProc FontConverterFind(uint32_t bytesPerPixel, uint32_t effects);
// The converters' registry, and the routine of one of its entries.
IGrRegistry&    FontConverterRegistry();
FontConvertProc FontConverterProc(const IGrRegistryEntry* entry);
// Writes the band's levels into the destination levels at (x, y) (level l at
// (x >> l, y >> l)). A missing effect converter logs once and the plain one
// serves.
void FontConvert(void* const* destLevels, uint32_t x, uint32_t y, uint32_t destWidth,
                 const uint8_t* const* coverageLevels, const uint32_t bandDims[2], uint32_t levelCount,
                 uint32_t effects, const FontColorRamp* ramp, uint32_t bytesPerPixel);

// ---- Quads of a rasterised string ----

struct FontVec3 {
  float x, y, z;
};

// 20 bytes: position, then texture coordinates.
struct FontVertex {
  float x, y, z, u, v;
};
static_assert(sizeof(FontVertex) == 20, "text vertex");

// One quad per band (4 vertices, 6 indices), left to right from the clipped
// left edge; pageStarts gets page count + 1 entries, the first vertex of each
// page's quads. False (and empty arrays) when the band shows nothing.
bool FontBuildGeometry(float height, FontVec3 origin, const FontRect& clip, uint32_t extentY, const FontBand& band,
                       uint32_t bandCount, CArray<FontVertex>* vertices, CArray<uint16_t>* indices,
                       CArray<uint32_t>* pageStarts);
