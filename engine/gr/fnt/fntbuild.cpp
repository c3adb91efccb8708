// Building text: the string is laid out, rasterised band by band into
// coverage, coloured through a ramp (with the text's effects) into glyph
// pages, the pages placed on shared sheets, and one quad per band emitted;
// per page one geoset and one material. The model over them is made apart.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "engine/gr/fnt/fntfont.h"

namespace {

// Where the next band's walk starts: the last glyph placed at or left of its
// restart column, with its origin and whether it follows an underscore mark.
struct BandCarry {
  uint32_t cursor = 0;
  uint32_t origin = 0;
  bool     marked = false;
  // Opposite extremes, so the first band replaces both.
  uint32_t minTop = 0xFFFFFFFFu;
  uint32_t maxBottom = 0;
};

// Sets columns x0 up to but not including x1 to full coverage. The ends are signed 64-bit because
// a glyph may begin left of the band; they are cut to the band here, and a row outside it is
// ignored.
void Line(FontBand* band, uint32_t row, int64_t x0, int64_t x1, uint32_t width) {
  if (row >= band->m_bandDims[1])
    return;
  int64_t limit = width < band->m_bandDims[0] ? width : band->m_bandDims[0];
  x0 = x0 < 0 ? 0 : x0;
  x1 = x1 > limit ? limit : x1;
  if (x0 < x1)
    memset(&band->m_coverage[row * band->m_bandDims[0] + (uint32_t)x0], 255, (size_t)(x1 - x0));
}

// Draws the part of the string that falls in one band. Bands have to be rendered from left to
// right with the same carry, because each walk starts where the previous band left off instead of
// at the start of the string.
void RenderBand(CIGrFont* font, const wchar_t* text, uint32_t length, uint32_t flags, FontBand* band,
                const FontBandRect& rect, BandCarry* carry) {
  band->Clear();
  const FontPixelRect& vis = band->m_visible;
  const uint32_t bw = band->m_bandDims[0], bh = band->m_bandDims[1];
  const uint32_t d = vis.y1 < font->m_height ? vis.y1 : font->m_height;
  const uint32_t rows = vis.y1 - vis.y0 < bh ? vis.y1 - vis.y0 : bh;
  uint8_t* coverage = band->m_coverage.Ptr();
  bool underline = false;
  int64_t underlineX0 = 0, underlineX1 = 0;
  FontWalk walk(font, text, length, flags, carry->cursor, carry->origin, carry->marked);
  FontStep step;
  while (walk.Next(&step)) {
    if (!step.glyph)
      continue;
    const int64_t o = step.origin;
    // This stops the whole walk, so it relies on origins that do not move back to the left.
    if (o >= rect.clipX1)
      break;
    // Restart is the next band's clipX0 for a full band, so the last glyph starting at or before
    // the seam is walked again there and its right part drawn. This has to come before the skips
    // below, which would otherwise leave the carry behind.
    if (o <= (int64_t)rect.restart) {
      carry->cursor = step.index;
      carry->origin = step.origin;
      carry->marked = step.marked;
    }
    // Even the widest glyph would end left of the band, so the record need not be decoded.
    if (o + font->m_maxGlyphWidth <= rect.clipX0)
      continue;
    FontRle rle;
    if (!rle.Start(step.range->data.Ptr(), step.range->data.Count(), step.glyph->dataOffset))
      continue;
    // Negative for a glyph that begins in the previous band; its left columns are then dropped
    // below.
    const int64_t column = o - rect.clipX0;
    const uint32_t w = rle.Width(), h = rle.Height(), top = rle.Top();
    for (uint32_t r = 0; r < h; ++r) {
      const int64_t row = (int64_t)top + r - vis.y0;
      const bool inside = row >= 0 && row < (int64_t)rows;
      for (uint32_t c = 0; c < w; ++c) {
        // The decoder yields pixels in order, so hidden ones must be read as well to reach the
        // visible ones.
        const uint8_t v = rle.NextPixel();
        const int64_t x = column + c;
        if (inside && v && x >= 0 && x < (int64_t)bw) {
          uint8_t& p = coverage[(uint32_t)row * bw + (uint32_t)x];
          // The larger coverage wins, so overlapping glyphs do not erase each other.
          p = v > p ? v : p;
        }
      }
    }
    // Only the first marked glyph in the band is underlined, over its own width.
    if (step.marked && !underline) {
      underline = true;
      underlineX0 = column;
      underlineX1 = column + w;
    }
  }
  if (d > vis.y0) {
    // Rows are relative to the visible top: for 31 rows uncut, the underline is row 30 and the
    // strike line row 15. The underline flag covers the full width and takes precedence over a
    // mark.
    const uint32_t bottom = d - 1 - vis.y0;
    if (flags & FONT_TEXT_UNDERLINE)
      Line(band, bottom, 0, bw, rect.width);
    else if (underline)
      Line(band, bottom, underlineX0, underlineX1, rect.width);
    if (flags & FONT_TEXT_STRIKE)
      Line(band, (d - vis.y0) / 2, 0, bw, rect.width);
  }
  // The rows used by the text, from which IGrFontBuildText sizes the place of a single-band page.
  carry->minTop = vis.y0 < carry->minTop ? vis.y0 : carry->minTop;
  carry->maxBottom = d > carry->maxBottom ? d : carry->maxBottom;
}

// The band's coverage as the converter reads it: a page narrower than the
// band (the last of many single-band pages) gets the band's left columns.
const uint8_t* CoverageFor(const FontBand& band, uint32_t pageWidth, CArray<uint8_t>* narrow, uint32_t dims[2]) {
  // The result points into the band or into narrow, so it holds only until that buffer is
  // refilled.
  dims[0] = band.m_bandDims[0];
  dims[1] = band.m_bandDims[1];
  if (pageWidth >= dims[0])
    return band.m_coverage.Ptr();
  narrow->SetCountExact(pageWidth * dims[1]);
  for (uint32_t y = 0; y < dims[1]; ++y)
    memcpy(&(*narrow)[y * pageWidth], &band.m_coverage[y * dims[0]], pageWidth);
  // Changed only after the copy, which needs the band's own width as its source stride.
  dims[0] = pageWidth;
  return narrow->Ptr();
}

}  // namespace

// The parts own their handles, so whatever is still in the lists is released here.
FontTextParts::~FontTextParts() {
  for (HGrGeoset g : geosets)
    HandleRelease(g);
  for (HGrMaterial m : materials)
    HandleRelease(m);
}

// Every page but the last has full size; PageLayout shrinks the last one.
GrDims FontTextPages::Dims(uint32_t page) const {
  return page + 1 == pages ? GrDims{lastWidth, lastHeight} : GrDims{FONT_MAX_CX, FONT_MAX_CY};
}

// The images belong to this object, also after a failed rasterise, so an early return needs no
// clean-up of its own.
FontTextPages::~FontTextPages() {
  for (void** image : images)
    FREE(image);
}

// Fills out with the band, page sizes and ARGB 4444 images. The result is false when nothing is
// visible or there are too many bands. Text must not be null and height must be above zero; an end
// at or before text counts as length zero.
bool IGrFontRasterise(CIGrFont* f, const wchar_t* text, const wchar_t* end, float height, const GrPoint3& origin,
                      const MathRect& clip, uint32_t argb, uint32_t flags, FontTextPages* out) {
  ASSERTMSG(text, "text");
  ASSERTMSG(height > 0, "height > 0");
  const uint32_t length = end > text ? (uint32_t)(end - text) : 0;
  out->extentX = f->Measure(text, end, 0xFFFFFFFFu, flags, nullptr);
  FontBand& band = out->band;
  if (!band.Build(height, FontVec2{origin.x, origin.y}, FontRect{clip.x0, clip.y0, clip.x1, clip.y1}, out->extentX,
                  f->m_height))
    return false;
  out->pages = band.PageLayout(&out->lastWidth, &out->lastHeight);
  out->bands = band.BandCount();
  // Each band has four vertices and the indices are 16 bits wide, which allows at most 16384
  // bands.
  if (!out->pages || out->bands > 0x10000 / 4)
    return false;
  for (uint32_t p = 0; p < out->pages; ++p) {
    GrDims dims = out->Dims(p);
    void** image = ImgMemAlloc(GR_FORMAT_ARGB_4444, Coord2u{dims.width, dims.height}, 1, nullptr);
    // Bands need not fill a page, and the rest has to be transparent. A pixel takes two bytes.
    memset(image[0], 0, (size_t)dims.width * dims.height * 2);
    out->images.Add(image);
  }
  const FontColorRamp* ramp = FontColorRampGet(GR_FORMAT_ARGB_4444, argb, f->m_levels);
  ASSERT(ramp);
  // Kept outside the loop, since it passes the walk's position from one band to the next.
  BandCarry carry;
  CArray<uint8_t> narrow;
  for (uint32_t i = 0; i < out->bands; ++i) {
    FontBandRect rect;
    if (!band.Rect(i, &rect))
      break;
    RenderBand(f, text, length, flags, &band, rect, &carry);
    uint32_t page, x, y;
    band.PagePosition(i, &page, &x, &y);
    const GrDims dims = out->Dims(page);
    uint32_t coverageDims[2];
    const uint8_t* coverage[1] = {CoverageFor(band, dims.width, &narrow, coverageDims)};
    FontConvert(out->images[page], x, y, dims.width, coverage, coverageDims, 1, flags, ramp, 2);
  }
  out->minTop = carry.minTop;
  out->maxBottom = carry.maxBottom;
  return true;
}

// Rasterises the pages, places each on a sheet, builds the quads and then makes a material and
// geoset per page. It appends to parts and returns true if parts then holds any geoset.
bool IGrFontBuildText(HGrFont font, const wchar_t* text, const wchar_t* end, float height, const GrPoint3& origin,
                      const MathRect& clip, uint32_t argb, uint32_t flags, FontTextParts* parts) {
  CIGrFont* f = IGrFontGet(font);
  ASSERT(parts);
  FontTextPages pages;
  if (!IGrFontRasterise(f, text, end, height, origin, clip, argb, flags, &pages))
    return false;
  CArray<HGrTexture> allocations;
  CArray<ImgRect> places;
  for (uint32_t p = 0; p < pages.pages; ++p) {
    GrDims dims = pages.Dims(p), rect = dims;
    // A lone band claims only the rows in use plus a margin, in steps of four: 31 rows take 32,
    // and 32 rows take 36. The page height is the upper limit and 4 the lower.
    if (pages.bands < 2) {
      uint32_t rows = pages.maxBottom > pages.minTop ? pages.maxBottom - pages.minTop : 0;
      uint32_t r = (rows + 4) & ~3u;
      r = r < 4 ? 4 : r;
      rect.height = r < dims.height ? r : dims.height;
    }
    ImgRect place;
    allocations.Add(IGrFontPagePlace(rect, pages.images[p], dims, &place));
    places.Add(place);
  }
  CArray<FontVertex> vertices;
  CArray<uint16_t> indices;
  CArray<uint32_t> pageStarts;
  if (!FontBuildGeometry(height, FontVec3{origin.x, origin.y, origin.z}, FontRect{clip.x0, clip.y0, clip.x1, clip.y1},
                         f->m_height, pages.band, pages.bands, &vertices, &indices, &pageStarts))
    return false;
  // Half a texel on a sheet 256 wide.
  const float side = (float)FONT_MAX_CX, nudge = 1.0f / 512;
  for (uint32_t p = 0; p < pages.pages; ++p) {
    const GrDims dims = pages.Dims(p);
    const uint32_t first = pageStarts[p], last = pageStarts[p + 1];
    for (uint32_t v = first; v < last; ++v) {
      // Coordinates arrive relative to the page. On a page 128 wide placed at column 128, a right
      // edge of 61 / 128 becomes (61 + 128) / 256 less the nudge. Odd vertices are the right-hand
      // corners.
      FontVertex& vx = vertices[v];
      // Sheet coordinates, pulled half a texel in at the band's ends.
      vx.u = (vx.u * dims.width + places[p].x0) / side + ((v & 1) ? -nudge : nudge);
      // Top and bottom move the same way, so the row span keeps its size, unlike the columns.
      vx.v = (vx.v * dims.height + places[p].y0) / side + nudge;
    }
    static const unsigned kOps[1] = {7};
    static const uint32_t kStageFlags[1] = {0x19A};
    HGrMaterial material = GrMaterialCreate(1, &allocations[p], kOps, kStageFlags, nullptr, nullptr, 0x3E0, 0);
    // Indices restart at zero on each page, so they fit vertices passed from the page's first one.
    // Four vertices match six indices: a page starting at vertex 32 starts at index 48.
    HGrGeoset geoset = GrGeosetCreate(last - first, 0x101, &vertices[first], (last - first) / 4 * 6,
                                      &indices[first / 4 * 6], 0);
    // A page needs both objects; if one is missing it is dropped and the remaining pages are still
    // built.
    if (!material || !geoset) {
      HandleRelease(material);
      HandleRelease(geoset);
      continue;
    }
    // Added as a pair, so equal positions in the two lists belong to the same page.
    parts->materials.Add(material);
    parts->geosets.Add(geoset);
  }
  return parts->geosets.Count() != 0;
}
