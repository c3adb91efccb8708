// Fonts: the font objects and their character ranges (loaded on first use,
// unloaded when idle), the coverage levels derived from the glyphs, the
// profile-based layout pen and measuring.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"
#include "base/rtl/str.h"
#include "engine/gr/fnt/fntfont.h"
#include "engine/gr/grint.h"

#include "engine/gr/fnt/fntdefault.inc"

namespace {

// Keeps the live fonts on a list and lays strings out in font pixels. Looking up a character loads
// its range if needed, and a successful load marks the font dirty. The next update then derives
// the coverage levels, the threshold and the glyph profiles again. FontWalk takes a string through
// these steps one character at a time and places glyphs with the pen, and Measure runs that walk
// until a width is exceeded. Lookups stamp ranges with the frame time, by which idle ones are
// unloaded.
uint32_t s_serial;
LIST_DECLARE(CIGrFont, m_link) s_fonts;

// The range is half open, and a null range holds nothing, so the remembered ranges need no test of
// their own.
bool Holds(const FontRange* range, uint32_t ch) { return range && ch >= range->first && ch < range->termChar; }

bool HasData(const FontRange* range) {
  return range->state == FONT_RANGE_LOADED || range->state == FONT_RANGE_BUILT_IN;
}

uint32_t Max(uint32_t a, uint32_t b) { return a > b ? a : b; }

HFile OpenRangeFile(const wchar_t* name) {
  uint32_t id = ExtractArchiveFileId(name);
  return id ? FileOpenId(id, FILE_OPEN_READ, nullptr) : FileOpenPath(name, FILE_OPEN_READ, nullptr);
}

}  // namespace

// Glyph page cache lifetime: created with the first font, gone with the last.
void IGrFontCacheAddRef();
void IGrFontCacheRelease();

CIGrFont::CIGrFont(bool automaticLevels, uint32_t maxGlyphWidth, uint32_t height)
    : m_serial(++s_serial), m_maxGlyphWidth(maxGlyphWidth), m_height(height) {
  // Without automatic levels just the spacing and the space width are derived, and the levels set
  // below stay as they are.
  m_levelFlags = automaticLevels ? (uint32_t)FONT_LEVEL_ALL : (uint32_t)(FONT_LEVEL_SPACING | FONT_LEVEL_SPACE);
  m_levels[0] = 0;
  m_levels[1] = m_levels[2] = m_levels[3] = 255;
  // The value UpdateLevels gets from these levels: (255 + 0) / 2.
  m_threshold = 127;
  IGrFontCacheAddRef();
  s_fonts.LinkTail(this);
}

CIGrFont::~CIGrFont() {
  FontColorRampPurge(true);
  IGrFontCacheRelease();
  m_link.Unlink();
  for (FontRange* r : m_ranges)
    delete r;
}

CIGrFont* IGrFontGet(HGrFont font) {
  CIGrFont* f = HandleGet<CIGrFont>(font, GR_FONT_KEY);
  ASSERTMSG(f, "fontPtr");
  return f;
}

uint32_t IGrFontCount() {
  uint32_t n = 0;
  for (CIGrFont* f = s_fonts.Head(); f; f = s_fonts.Next(f))
    ++n;
  return n;
}

FontRange* CIGrFont::AddRange(uint32_t first, uint32_t termChar) {
  FontRange* r = new FontRange;
  r->first = first;
  r->termChar = termChar;
  r->index = m_ranges.Count();
  r->lastUse = IGrFontFrameTime();
  m_ranges.Add(r);
  // Forgetting both ranges makes the next lookup search the list from its start.
  m_current = m_previous = nullptr;
  return r;
}

void CIGrFont::LoadRange(FontRange* range) {
  // Stamped before the state is tested, so that using a loaded range keeps it from being unloaded.
  // A failed range returns below and is not tried again.
  range->lastUse = IGrFontFrameTime();
  if (range->state != FONT_RANGE_UNLOADED && range->state != FONT_RANGE_IDLE)
    return;
  // The font as the log names it: fonts have no name of their own.
  wchar_t font[64];
  StrPrintf(font, 64, L"font %u (cell %u x %u)", m_serial, m_maxGlyphWidth, m_height);
  HFile file = OpenRangeFile(range->fileName.Ptr());
  if (!file) {
    FontRangeLogFailure(range, font, L"the file is missing");
    range->state = FONT_RANGE_FAILED;
    return;
  }
  uint32_t bytes = 0;
  const void* data = FileReadAll(file, &bytes);
  // A range that does not parse is logged and fails; its characters draw as
  // spaces from then on.
  if (FontRangeLoadData(range, static_cast<const uint8_t*>(data), data ? bytes : 0, false, font))
    m_dirty = 1;
  // The buffer is given back through its file, so this has to come before the close.
  if (data)
    FileFreeBuffer(file, data);
  FileClose(file);
}

const FontGlyph* CIGrFont::FindGlyph(uint32_t ch, const FontRange** range) {
  *range = nullptr;
  if (ch == ' ')
    return nullptr;
  FontRange* r = nullptr;
  // The last two ranges used are remembered, so text that alternates between them skips the
  // search.
  if (Holds(m_current, ch)) {
    r = m_current;
  } else if (Holds(m_previous, ch)) {
    r = m_previous;
    m_previous = m_current;
    m_current = r;
  } else {
    for (FontRange* candidate : m_ranges)
      if (Holds(candidate, ch)) {
        r = candidate;
        break;
      }
    if (!r)
      return nullptr;
    m_previous = m_current;
    m_current = r;
  }
  // Called on each lookup, not just the first: it renews the time of use and reloads a range that
  // was unloaded.
  LoadRange(r);
  const FontGlyph* glyph = FontRangeFind(*r, ch);
  if (glyph)
    *range = r;
  return glyph;
}

void CIGrFont::UpdateLevels() {
  ASSERTMSG(m_dirty, "m_dirty");
  m_dirty = 0;
  uint8_t* L = m_levels;
  if (m_levelFlags & (FONT_LEVEL_L0 | FONT_LEVEL_L1 | FONT_LEVEL_L2 | FONT_LEVEL_L3)) {
    // L2 is lowered to a minimum over the ranges and so starts at 255, while L1 and L3 are raised
    // to a maximum and start at 0.
    if (m_levelFlags & FONT_LEVEL_L2)
      L[2] = 255;
    if (m_levelFlags & FONT_LEVEL_L1)
      L[1] = 0;
    if (m_levelFlags & FONT_LEVEL_L3)
      L[3] = 0;
    for (FontRange* r : m_ranges) {
      // Ranges without glyphs (not loaded, failed) say nothing of the levels.
      if (!HasData(r))
        continue;
      uint32_t histogram[256];
      FontHistogram(r->data.Ptr(), r->data.Count(), histogram);
      if (m_levelFlags & FONT_LEVEL_L2) {
        // Empty and full coverage are left out. The mode is sought from the median up, so a peak
        // among fainter values is not taken.
        uint32_t median = FontHistogramPercentile(histogram, 1, 254, 50);
        uint32_t mode = FontHistogramMode(histogram, median, 254);
        if (mode < L[2])
          L[2] = (uint8_t)mode;
      }
      // These split the histogram around L2: 200 gives 199 and 201. L2 is the minimum so far, so
      // the order of the ranges can affect L1 and L3.
      uint32_t lo = L[2] > 1 ? L[2] - 1u : L[2];
      uint32_t hi = L[2] < 255 ? L[2] + 1u : L[2];
      if (m_levelFlags & FONT_LEVEL_L0)
        L[0] = 0;
      if (m_levelFlags & FONT_LEVEL_L1)
        L[1] = (uint8_t)Max(L[1], FontHistogramPercentile(histogram, 1, Max(lo, 1), 90));
      if (m_levelFlags & FONT_LEVEL_L3)
        L[3] = (uint8_t)Max(L[3], FontHistogramPercentile(histogram, hi, 255, 95));
    }
  }
  // With automatic levels and no loaded range the result is threshold 0 and levels 0, 0, 255, 255.
  m_threshold = (L[1] + L[0]) / 2u;
  L[1] = (uint8_t)Max(L[0], L[1]);
  L[3] = (uint8_t)Max(L[2], L[3]);
  for (FontRange* r : m_ranges) {
    if (!HasData(r))
      continue;
    for (uint32_t i = 0; i < r->hash.EntryCount(); ++i) {
      FontGlyph& g = r->hash.Entry(i);
      // An entry with ch 0 is an empty slot. Profiles are measured again because they depend on
      // the threshold.
      if (g.ch)
        FontGlyphProfile(r->data.Ptr(), r->data.Count(), &g, m_height, (uint8_t)m_threshold);
    }
  }
  // Both divisions round up: a height of 21 gives spacing 1 and space width 6.
  if (m_levelFlags & FONT_LEVEL_SPACING)
    m_spacing = (m_height + 23) / 24;
  if (m_levelFlags & FONT_LEVEL_SPACE)
    m_spaceWidth = (m_height + 3) / 4;
}

// ---- Pen ----

uint32_t FontPenPlace(FontPen* pen, const FontGlyph& p, uint32_t gap, bool force) {
  // FontWalk leaves force off just after an unprofiled glyph, when the four edges are equal, so
  // edge[0] can stand for them.
  if (!p.profileValid && !force) {
    pen->x = Max(pen->x, pen->edge[0]) + gap;
    return pen->x;
  }
  uint32_t x = pen->x, right = 0;
  for (unsigned q = 0; q < 4; ++q) {
    if (!p.profileWidth[q])
      continue;
    // Sets the ink of this quarter against the edge: edge 30 and left 4 give 26. A left larger
    // than the edge would wrap, so the edge itself is used.
    uint32_t candidate = p.profileLeft[q] <= pen->edge[q] ? pen->edge[q] - p.profileLeft[q] : pen->edge[q];
    x = Max(x, candidate);
    right = Max(right, p.profileLeft[q] + p.profileWidth[q]);
  }
  x += gap;
  // Limits how far a glyph may slide under its neighbour to a third of its own reach. With edge 30
  // and a reach of 12, x is at least 26.
  right /= 3;
  for (unsigned q = 0; q < 4; ++q)
    if (pen->edge[q] >= right)
      x = Max(x, pen->edge[q] - right);
  pen->x = x;
  return x;
}

uint32_t FontPenAdvance(FontPen* pen, const FontGlyph& p, uint32_t gap) {
  // The pen moves by the gap alone, and the edges carry the glyph's width. Pen 10, gap 1, left 2
  // and width 8 give pen 11 and edge 21.
  pen->x += gap;
  const uint32_t x = pen->x;
  if (p.profileValid) {
    uint32_t result = x;
    for (unsigned q = 0; q < 4; ++q) {
      uint32_t ink = x + (p.profileWidth[q] ? p.profileLeft[q] + p.profileWidth[q] : 0);
      pen->edge[q] = Max(pen->edge[q] + gap, ink);
      result = Max(result, pen->edge[q]);
    }
    return result;
  }
  // Without a profile, profileWidth[0] serves as the width of the whole glyph, and the edges
  // become one straight line.
  uint32_t e = Max(pen->edge[0] + gap, x + p.profileWidth[0]);
  for (unsigned q = 0; q < 4; ++q)
    pen->edge[q] = e;
  return e;
}

uint32_t FontPenSpace(FontPen* pen, uint32_t s) {
  uint32_t r = pen->x;
  for (unsigned q = 0; q < 4; ++q)
    r = Max(r, pen->edge[q]);
  // The blank starts after the furthest ink. Pen and edges end up equal, so the next glyph cannot
  // slide back into it.
  pen->x = r + s;
  for (unsigned q = 0; q < 4; ++q)
    pen->edge[q] = pen->x;
  return pen->x;
}

// ---- The walk ----

FontWalk::FontWalk(CIGrFont* font, const wchar_t* text, uint32_t length, uint32_t flags, uint32_t start,
                   uint32_t pen, bool marked)
    : m_font(font), m_text(text), m_length(length), m_flags(flags), m_index(start), m_afterMark(marked) {
  // Must come before m_spacing is read, since the update sets it.
  font->UpdateLevelsIfDirty();
  m_spacing = font->m_spacing + (flags & FONT_TEXT_WIDEN ? 1 : 0);
  m_pen.x = pen;
  for (unsigned q = 0; q < 4; ++q)
    m_pen.edge[q] = pen;
}

bool FontWalk::Next(FontStep* step) {
  if (m_index >= m_length || !m_text[m_index])
    return false;
  const uint32_t ch = (uint16_t)m_text[m_index];
  *step = FontStep{m_index++, nullptr, nullptr, 0, m_extent, false, false};
  // A mark is reported as skipped and flags the next character. Of two underscores in a row the
  // second is therefore drawn, as marked.
  if ((m_flags & FONT_TEXT_UNDERSCORE) && ch == '_' && !m_afterMark) {
    m_afterMark = true;
    step->skipped = true;
    return true;
  }
  step->marked = m_afterMark;
  m_afterMark = false;
  const FontRange* range;
  const FontGlyph* glyph = m_font->FindGlyph(ch, &range);
  // Loading a range changes the levels and the profiles.
  m_font->UpdateLevelsIfDirty();
  if (glyph) {
    // Read after the update, which rewrites profiles in place.
    const bool valid = glyph->profileValid != 0;
    // An unprofiled glyph advances without the font's spacing, so a profiled glyph that follows it
    // adds the spacing here.
    step->origin = FontPenPlace(&m_pen, *glyph, valid && !m_prevProfiled ? m_spacing : 0, m_prevProfiled);
    m_extent = FontPenAdvance(&m_pen, *glyph, valid ? m_spacing : (m_flags & FONT_TEXT_WIDEN ? 1 : 0));
    m_prevProfiled = valid;
    step->glyph = glyph;
    step->range = range;
  } else {
    // Characters without a glyph take the same path and width as a space.
    step->origin = m_pen.x;
    m_extent = FontPenSpace(&m_pen, m_font->m_spaceWidth);
    m_prevProfiled = true;
  }
  step->extent = m_extent;
  return true;
}

uint32_t CIGrFont::Measure(const wchar_t* text, const wchar_t* end, uint32_t maxWidth, uint32_t flags,
                           uint32_t* count) {
  uint32_t length = end > text ? (uint32_t)(end - text) : 0;
  FontWalk walk(this, text, length, flags, 0, 0, false);
  FontStep step;
  uint32_t width = 0, n = 0;
  while (walk.Next(&step)) {
    // The character that crosses the limit is not counted, and width stays that of the ones before
    // it. Skipped underscores do count.
    if (step.extent > maxWidth)
      break;
    width = step.extent;
    ++n;
  }
  if (count)
    *count = n;
  return width;
}

// ---- Interface ----

HGrFont GrFontCreate(uint32_t automaticLevels, const GrPoint2& cellExtents) {
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  // Metrics come from font data: anything but a sane cell is taken as empty.
  auto metric = [](float v) -> uint32_t { return v >= 1 && v < 65536 ? (uint32_t)v : 0; };
  CIGrFont* font = new CIGrFont(automaticLevels != 0, metric(cellExtents.x), metric(cellExtents.y));
  return HandleCreate(font, "HGrFont", GR_FONT_KEY);
}

HGrFont GrFontCreateDefault() {
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  CIGrFont* font = new CIGrFont(false, 18, 21);
  bool ok = IGrFontLoadMemoryRange(font, 0x21, k_fontDefaultRange, sizeof(k_fontDefaultRange));
  ASSERTMSG(ok, "built-in range");
  return HandleCreate(font, "HGrFont", GR_FONT_KEY);
}

bool IGrFontLoadMemoryRange(CIGrFont* font, uint32_t first, const uint8_t* data, uint32_t bytes) {
  FontRange* r = font->AddRange(first, first + 1);
  font->m_dirty = 1;
  return FontRangeLoadData(r, data, bytes, true);
}

void GrFontAddRange(HGrFont font, unsigned firstChar, unsigned lastChar, const wchar_t* fileName) {
  CIGrFont* f = IGrFontGet(font);
  ASSERTMSG(fileName, "fileName");
  // Callers name the last character of the range; the range holds the
  // characters below termChar.
  uint32_t first = firstChar & 0xFFFF, term = (lastChar & 0xFFFF) + 1;
  // A last character below the first gives an empty range. Because 1 is added after masking,
  // 0xFFFF ends at 0x10000 and does not wrap to 0.
  FontRange* r = f->AddRange(first, term > first ? term : first);
  uint32_t n = 0;
  while (fileName[n])
    ++n;
  // Copies the terminating NUL too, as LoadRange passes the name on as a plain string.
  r->fileName.Add(n + 1, fileName);
  r->hash.Reset(FontRangeMask(r->termChar - r->first + 1));
}

void GrFontGetCellSize(GrPoint2* outSize, HGrFont font) {
  CIGrFont* f = IGrFontGet(font);
  ASSERTMSG(outSize, "outSize");
  *outSize = GrPoint2{(float)f->m_maxGlyphWidth, (float)f->m_height};
}

void GrFontMeasure(HGrFont font, const wchar_t* text, unsigned count, float availableWidth, float height,
                   uint32_t fontFlags, unsigned* outChars, float* outWidth) {
  CIGrFont* f = IGrFontGet(font);
  ASSERTMSG(text, "text");
  ASSERTMSG(height > 0, "height > 0");
  ASSERTMSG(outChars || outWidth, "chars || width");
  // The width in font pixels, rounded to nearest; no limit past 32 bits.
  double pixels = ((double)f->m_height * availableWidth + height / 2.0) / height;
  // Height 20, width 10 and text height 12 give 206 / 12, so 17. The limits are tested first
  // because converting a NaN or an out-of-range double is undefined.
  uint32_t limit = std::isnan(pixels) || pixels <= 0 ? 0 : pixels >= 4294967295.0 ? 0xFFFFFFFFu : (uint32_t)pixels;
  uint32_t chars = 0;
  uint32_t width = f->Measure(text, text + count, limit, fontFlags & 0xFF, &chars);
  if (outChars)
    *outChars = chars;
  // Scales back to the caller's units; a font of height 0 would divide by zero.
  if (outWidth)
    *outWidth = f->m_height ? (float)width * height / (float)f->m_height : 0.0f;
}

void GrFontUnloadIdleRanges() {
  const uint32_t now = IGrFontFrameTime();
  // Built-in ranges are passed over, having no file to come back from. Testing now against lastUse
  // first keeps the unsigned difference from wrapping.
  for (CIGrFont* f = s_fonts.Head(); f; f = s_fonts.Next(f))
    for (FontRange* r : f->m_ranges)
      if (r->state == FONT_RANGE_LOADED && now > r->lastUse && now - r->lastUse > FONT_IDLE_UNLOAD_MS) {
        r->data.SetCountExact(0);
        // Keeps the mask, so the emptied hash has its size ready for a reload.
        r->hash.Reset(r->hash.Mask());
        // Idle is a state LoadRange loads from, so the next lookup reads the file again.
        r->state = FONT_RANGE_IDLE;
      }
}
