// Quads of a rasterised string: one textured quad per band, placed on the
// band's glyph page.
#include "base/rtl/err.h"
#include "engine/gr/fnt/fnt.h"

// Lays a string's bands side by side in world space and points each quad at its place on a glyph
// page. A pixel is height / extentY units: 42 over 21 rows gives 2, and a band of 101 columns then
// advances 200, because neighbouring bands share a column. Indices restart at each page and
// pageStarts holds vertex offsets, so a page's slice can be drawn by itself. No pages, rows or
// bands, or more bands than exist or than 16-bit indices can number (16384), returns false with
// the lists empty.
bool FontBuildGeometry(float height, FontVec3 origin, const FontRect& clip, uint32_t extentY, const FontBand& band,
                       uint32_t bandCount, CArray<FontVertex>* vertices, CArray<uint16_t>* indices,
                       CArray<uint32_t>* pageStarts) {
  ASSERT(vertices && indices && pageStarts);
  vertices->SetCountExact(0);
  indices->SetCountExact(0);
  pageStarts->SetCountExact(0);
  uint32_t lastWidth, lastHeight;
  uint32_t pages = band.PageLayout(&lastWidth, &lastHeight);
  if (!pages || !extentY || !bandCount || bandCount > band.BandCount() || bandCount > 0x10000 / 4)
    return false;
  vertices->SetCountExact(4 * bandCount);
  indices->SetCountExact(6 * bandCount);
  pageStarts->SetCountExact(pages + 1);
  for (uint32_t p = 0; p <= pages; ++p)
    (*pageStarts)[p] = 0;
  const float k = height / (float)extentY;
  float left = origin.x > clip.x0 ? origin.x : clip.x0;
  const float bottom = origin.y > clip.y0 ? origin.y : clip.y0;
  const float dh = (float)(band.m_visible.y1 - band.m_visible.y0);
  uint32_t lastPage = 0, onPage = 0;
  for (uint32_t i = 0; i < bandCount; ++i) {
    FontBandRect rect;
    ASSERT(band.Rect(i, &rect));
    uint32_t page, px, py;
    band.PagePosition(i, &page, &px, &py);
    // Bands must come in page order, because onPage restarts at each change of page.
    ASSERTMSG(page >= lastPage, "page >= lastPage");
    if (page != lastPage)
      onPage = 0;
    lastPage = page;
    // Texture coordinates are fractions of the page's own size, and the last page may be smaller.
    const float pw = page + 1 == pages ? (float)lastWidth : (float)FONT_MAX_CX;
    const float ph = page + 1 == pages ? (float)lastHeight : (float)FONT_MAX_CY;
    const float dw = (float)(rect.end - rect.start);
    const float right = left + (dw - 1) * k;
    const float u0 = px / pw, u1 = (px + dw) / pw, v0 = py / ph, v1 = (py + dh) / ph;
    FontVertex* v = &(*vertices)[4 * i];
    v[0] = FontVertex{left, bottom + dh * k, origin.z, u0, v0};
    v[1] = FontVertex{right, bottom + dh * k, origin.z, u1, v0};
    v[2] = FontVertex{left, bottom, origin.z, u0, v1};
    v[3] = FontVertex{right, bottom, origin.z, u1, v1};
    const uint16_t b = (uint16_t)(4 * onPage);
    const uint16_t quad[6] = {b, (uint16_t)(b + 1), (uint16_t)(b + 2), (uint16_t)(b + 2), (uint16_t)(b + 1),
                              (uint16_t)(b + 3)};
    for (unsigned j = 0; j < 6; ++j)
      (*indices)[6 * i + j] = quad[j];
    (*pageStarts)[page + 1] = 4 * (i + 1);
    ++onPage;
    left = right;
  }
  return true;
}
