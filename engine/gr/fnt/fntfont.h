#pragma once
// Inside the fonts: the font object and its ranges, the layout pen, the walk
// over a string that measuring and rasterising share, and the parts of a
// text model (one geoset and one material per glyph page).

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/list.h"
#include "engine/gr/fnt/fnt.h"
#include "engine/gr/gr.h"

constexpr uint32_t GR_FONT_KEY = HandleKey("grfo");

// Level flags: which values updating the levels derives.
enum : uint32_t {
  FONT_LEVEL_L0         = 0x1,
  FONT_LEVEL_L1         = 0x2,
  FONT_LEVEL_L2         = 0x4,
  FONT_LEVEL_L3         = 0x8,
  FONT_LEVEL_SPACING    = 0x10,
  FONT_LEVEL_SPACE      = 0x20,
  FONT_LEVEL_ALL        = 0x3F,
  FONT_IDLE_UNLOAD_MS   = 300000,
};

// Text flags.
enum : uint32_t {
  FONT_TEXT_WIDEN       = 0x1,
  FONT_TEXT_UNDERSCORE  = 0x2,
  FONT_TEXT_STRIKE      = 0x80,
  FONT_TEXT_UNDERLINE   = 0x100,
};

// x: the pen position; edge[q]: the rightmost ink so far in quarter q of the
// cell height.
struct FontPen {
  uint32_t x;
  uint32_t edge[4];
};

// The origin of a glyph of profile p after gap g (force: place by the
// profile even when it is not measured).
uint32_t FontPenPlace(FontPen* pen, const FontGlyph& p, uint32_t gap, bool force);
// Moves the edges past the glyph placed at pen->x; the new extent.
uint32_t FontPenAdvance(FontPen* pen, const FontGlyph& p, uint32_t gap);
// A blank of width s; the new extent.
uint32_t FontPenSpace(FontPen* pen, uint32_t s);

class CIGrFont : public CHandleObject {
 public:
  CIGrFont(bool automaticLevels, uint32_t maxGlyphWidth, uint32_t height);
  ~CIGrFont() override;

  // The glyph of ch and its range's data, or none (spaces, characters no
  // range holds, ranges that failed). Loads ranges on first use.
  const FontGlyph* FindGlyph(uint32_t ch, const FontRange** range);
  void             LoadRange(FontRange* range);
  FontRange*       AddRange(uint32_t first, uint32_t termChar);
  void             UpdateLevels();
  void             UpdateLevelsIfDirty() {
    if (m_dirty)
      UpdateLevels();
  }
  // Width in pixels of the characters of text up to end (or a NUL) that fit
  // in maxWidth pixels; their count in *count.
  uint32_t Measure(const wchar_t* text, const wchar_t* end, uint32_t maxWidth, uint32_t flags, uint32_t* count);

  uint32_t              m_dirty = 1;
  uint32_t              m_serial;
  FontRange*            m_current  = nullptr;
  FontRange*            m_previous = nullptr;
  uint32_t              m_reserved = 1;
  uint32_t              m_maxGlyphWidth;
  uint32_t              m_height;
  uint32_t              m_levelFlags;
  uint8_t               m_levels[4];
  uint32_t              m_spacing    = 0;
  uint32_t              m_spaceWidth = 0;
  uint32_t              m_threshold  = 0;
  CArray<FontRange*>    m_ranges;
  CListLink             m_link;
};

// Appends a range held in memory (built in, never unloaded): records until
// the data ends; false (and a failed range) when they do not parse.
bool IGrFontLoadMemoryRange(CIGrFont* font, uint32_t first, const uint8_t* data, uint32_t bytes);

// The font of a handle; null or another kind is fatal.
CIGrFont* IGrFontGet(HGrFont font);
// Fonts alive now.
uint32_t  IGrFontCount();

// One step of the walk over a string.
struct FontStep {
  uint32_t         index;     // of the character in the text
  const FontGlyph* glyph;     // none for a blank or a skipped underscore
  const FontRange* range;
  uint32_t         origin;    // where the glyph was placed
  uint32_t         extent;    // the text's extent after the character
  bool             skipped;   // an underscore mark, not drawn
  bool             marked;    // the glyph follows an underscore mark
};

// Lays a string out glyph by glyph as measuring does: from character start
// with every pen field at pen, the previous character taken as profiled.
class FontWalk {
 public:
  FontWalk(CIGrFont* font, const wchar_t* text, uint32_t length, uint32_t flags, uint32_t start, uint32_t pen,
           bool marked);
  bool     Next(FontStep* step);
  uint32_t Extent() const { return m_extent; }

 private:
  CIGrFont*      m_font;
  const wchar_t* m_text;
  uint32_t       m_length;
  uint32_t       m_flags;
  uint32_t       m_index;
  uint32_t       m_spacing;
  FontPen        m_pen;
  uint32_t       m_extent = 0;
  bool           m_prevProfiled = true;
  bool           m_afterMark;
};

// The glyph pages of a string, one geoset (vertex format 0x101) and one
// material per page, each holding one reference.
struct FontTextParts {
  CArray<HGrGeoset>   geosets;
  CArray<HGrMaterial> materials;
  ~FontTextParts();
};

// A string rasterised into glyph page images (ARGB 4444, one level).
struct FontTextPages {
  FontBand       band;
  uint32_t       extentX = 0;  // the string's width in font pixels
  uint32_t       bands = 0;
  uint32_t       pages = 0;
  uint32_t       lastWidth = 0, lastHeight = 0;
  uint32_t       minTop = 0, maxBottom = 0;  // rows the bands drew
  CArray<void**> images;
  GrDims         Dims(uint32_t page) const;
  ~FontTextPages();
};

// Lays the text out and rasterises its visible part; false when nothing of
// it is visible.
bool IGrFontRasterise(CIGrFont* font, const wchar_t* text, const wchar_t* end, float height, const GrPoint3& origin,
                      const MathRect& clip, uint32_t argb, uint32_t flags, FontTextPages* out);
// Rasterises the text into glyph pages and builds its quads; false (and no
// parts) when nothing of it is visible.
bool IGrFontBuildText(HGrFont font, const wchar_t* text, const wchar_t* end, float height, const GrPoint3& origin,
                      const MathRect& clip, uint32_t argb, uint32_t flags, FontTextParts* parts);

// The glyph page cache: places a page image on a shared sheet. The
// allocation stays listed until GrFontUpdate finds nothing else refers to it.
HGrTexture IGrFontPagePlace(const GrDims& rect, void* const* bits, const GrDims& dims, ImgRect* outRect);
uint32_t   IGrFontSheetCount();
uint32_t   IGrFontAllocationCount();
// Frame time in ms (the last GrFontUpdate).
uint32_t   IGrFontFrameTime();
