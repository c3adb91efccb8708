// Text bands: the visible part of a string, its strips of at most 256
// columns and their places on 256 x 256 glyph pages.
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "engine/gr/fnt/fnt.h"

namespace {

// Doubles least until it reaches v, so least has to be a power of two above zero: 62 from 4 gives
// 64.
uint32_t PowerOfTwo(uint32_t v, uint32_t least) {
  uint32_t p = least;
  while (p < v)
    p <<= 1;
  return p;
}

// Clamps v to 0..limit; false for NaN. Clamping first keeps text far outside
// the clip from reaching a float conversion out of range.
bool ClampToPixels(double v, uint32_t limit, uint32_t* out) {
  if (std::isnan(v))
    return false;
  *out = v <= 0 ? 0 : v >= limit ? limit : (uint32_t)v;
  return true;
}

}  // namespace

// Turns the clip into pixel columns and rows of the text, rounding outwards so partly covered
// pixels stay. Rows count down from the top while world y grows upwards, so the clip's lower edge
// cuts y1 and its upper edge y0: with 10 rows at height 10, a clip from 2.5 to 8 leaves rows 2 to
// 8.
bool FontBand::Build(float height, FontVec2 origin, const FontRect& clip, uint32_t extentX, uint32_t extentY) {
  // Cleared first, so that after a failed Build the other methods report no bands.
  m_visible = FontPixelRect{0, 0, 0, 0};
  m_bandDims[0] = m_bandDims[1] = 0;
  if (!extentX || !extentY)
    return false;
  const double W = extentX, H = extentY, h = height;
  const double w = h * W / H;
  // Written as a negation so that a NaN height fails as well.
  if (!(w > 0) || !std::isfinite(w))
    return false;
  double x0 = 0, y0 = 0, x1 = W, y1 = H;
  if (origin.x < clip.x0)
    x0 = std::floor((clip.x0 - (double)origin.x) * W / w);
  if (origin.x + w > clip.x1)
    x1 = std::ceil(W * std::fmax(0.0, clip.x1 - (double)origin.x) / w);
  if (origin.y < clip.y0)
    y1 = H - std::floor((clip.y0 - (double)origin.y) * H / h);
  if (origin.y + h > clip.y1)
    y0 = std::floor((origin.y + h - clip.y1) * H / h);
  // Comparisons with NaN are false, so without this test a NaN edge would count as no clipping.
  bool any = !std::isnan(origin.x) && !std::isnan(origin.y) && !std::isnan(clip.x0) && !std::isnan(clip.y0) &&
             !std::isnan(clip.x1) && !std::isnan(clip.y1);
  FontPixelRect r;
  any = any && ClampToPixels(x0, extentX, &r.x0) && ClampToPixels(x1, extentX, &r.x1) &&
        ClampToPixels(y0, extentY, &r.y0) && ClampToPixels(y1, extentY, &r.y1);
  if (!any || r.x0 >= r.x1 || r.y0 >= r.y1)
    return false;
  m_visible = r;
  // Columns get one spare on either side and rows one at the end. The cap comes before the
  // rounding, so neither side exceeds the page.
  uint32_t bw = r.x1 - r.x0 + 2, bh = r.y1 - r.y0 + 1;
  m_bandDims[0] = PowerOfTwo(bw < FONT_MAX_CX ? bw : (uint32_t)FONT_MAX_CX, 4);
  m_bandDims[1] = PowerOfTwo(bh < FONT_MAX_CY ? bh : (uint32_t)FONT_MAX_CY, 4);
  return true;
}

bool FontBand::Rect(uint32_t index, FontBandRect* rect) const {
  if (!m_bandDims[0])
    return false;
  uint32_t bw = m_bandDims[0];
  // The step is one less than the band width, so neighbours share a column.
  uint32_t start = m_visible.x0 + index * (bw - 1);
  if (start > m_visible.x1)
    return false;
  rect->start = start;
  if (start + bw - 3 < m_visible.x1) {
    rect->end = start + bw - 1;
    rect->width = bw;
  } else {
    rect->end = m_visible.x1 + 1;
    rect->width = PowerOfTwo(m_visible.x1 - start + 2, 4);
  }
  rect->clipX0 = (int32_t)start - 1;
  rect->clipX1 = (int32_t)rect->end;
  // For a full band this equals the next band's clipX0: 254 after band 0 of width 256.
  rect->restart = rect->end - 1;
  return true;
}

uint32_t FontBand::BandsPerPage() const {
  uint32_t n = m_bandDims[1] ? FONT_MAX_CY / m_bandDims[1] : 1;
  return n ? n : 1;
}

// Bands narrower than 256 occur only up to 126 visible columns, which is one band, so the fixed
// step of 255 suits them too.
uint32_t FontBand::BandCount() const {
  return m_bandDims[0] ? (m_visible.x1 - m_visible.x0 + 255) / 255 : 0;
}

void FontBand::PagePosition(uint32_t index, uint32_t* page, uint32_t* x, uint32_t* y) const {
  uint32_t perPage = BandsPerPage();
  *page = index / perPage;
  *x = 0;
  *y = (index % perPage) * m_bandDims[1];
}

uint32_t FontBand::PageLayout(uint32_t* lastWidth, uint32_t* lastHeight) const {
  *lastWidth = *lastHeight = 0;
  uint32_t bands = BandCount();
  if (!bands)
    return 0;
  uint32_t perPage = BandsPerPage(), bh = m_bandDims[1];
  ASSERTMSG(perPage * bh == FONT_MAX_CY, "bandsPerPage * m_bandDims.y == FONT_MAX_CY");
  uint32_t pages = (bands + perPage - 1) / perPage;
  uint32_t onLast = bands - (pages - 1) * perPage;
  uint32_t w, h;
  if (onLast >= 2) {
    w = FONT_MAX_CX;
    h = PowerOfTwo(onLast * bh, 4);
  } else {
    uint32_t span = m_visible.x1 - m_visible.x0;
    uint32_t needed = span + 2;
    if (needed > FONT_MAX_CX)
      needed = (span + 255) % 255 + 2;
    // A single band's page is at least as wide as it is high.
    w = PowerOfTwo(needed > bh ? needed : bh, 4);
    h = bh;
  }
  // Keep the last page within 8:1.
  for (;;) {
    uint32_t lw = 0, lh = 0;
    while ((1u << lw) < w)
      ++lw;
    while ((1u << lh) < h)
      ++lh;
    // A 256 x 4 page doubles its height three times, to 256 x 32, before this holds.
    if (lw <= lh + 3)
      break;
    h <<= 1;
  }
  *lastWidth = w;
  *lastHeight = h;
  return pages;
}

// Sizes the buffer from the current dimensions, so it has to run after Build and again before each
// band is drawn.
void FontBand::Clear() {
  m_coverage.SetCountExact(m_bandDims[0] * m_bandDims[1]);
  if (m_coverage.Count())
    memset(m_coverage.Ptr(), 0, m_coverage.Count());
}
