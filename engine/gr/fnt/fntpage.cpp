// The glyph page cache: 256 x 256 ARGB 4444 sheets shared by every font,
// each packing the pages of many strings. A page's rectangle returns to its
// sheet only at the end of a frame, once nothing refers to it any more, so
// text drawn earlier in the frame keeps its pixels.
#include "base/rtl/err.h"
#include "engine/gr/fnt/fntfont.h"
#include "engine/gr/grint.h"
#include "engine/gr/grtex2d.h"
#include "engine/gr/grtexture.h"

namespace {

enum : uint32_t { SHEET_SIDE = 256, SHEET_GROW = 64 };

struct PageCache {
  uint32_t                refs = 0;
  CArray<HGrTextureSheet> sheets{SHEET_GROW};
  CArray<HGrTexture>      allocations;
};

PageCache* s_cache;
uint32_t   s_frameTime;

void ReleaseUnused(PageCache* cache, bool all) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < cache->allocations.Count(); ++i) {
    HGrTexture a = cache->allocations[i];
    if (all || IGrTextureGet(a)->m_refCount <= 1)
      HandleRelease(a);
    else
      cache->allocations[kept++] = a;
  }
  cache->allocations.SetCount(kept);
}

}  // namespace

void IGrFontCacheAddRef() {
  if (!s_cache) {
    s_cache = new PageCache;
    s_frameTime = (uint32_t)IGrClockMs();
  }
  ++s_cache->refs;
}

void IGrFontCacheRelease() {
  ASSERT(s_cache && s_cache->refs);
  if (--s_cache->refs)
    return;
  ReleaseUnused(s_cache, true);
  for (HGrTextureSheet sheet : s_cache->sheets)
    HandleRelease(sheet);
  delete s_cache;
  s_cache = nullptr;
}

HGrTexture IGrFontPagePlace(const GrDims& rect, void* const* bits, const GrDims& dims, ImgRect* outRect) {
  ASSERT(s_cache);
  for (HGrTextureSheet sheet : s_cache->sheets) {
    HGrTexture a = IGrTextureSheetAllocImage(sheet, rect, bits, GR_FORMAT_ARGB_4444, dims, 1, outRect);
    if (a) {
      s_cache->allocations.Add(a);
      return a;
    }
  }
  HGrTextureSheet sheet =
      IGrTextureSheetCreate(GrDims{SHEET_SIDE, SHEET_SIDE}, GR_FORMAT_ARGB_4444, GR_TEXTURE_NO_MIPS);
  s_cache->sheets.Add(sheet);
  HGrTexture a = IGrTextureSheetAllocImage(sheet, rect, bits, GR_FORMAT_ARGB_4444, dims, 1, outRect);
  ASSERTMSG(a, "page fits an empty sheet");
  s_cache->allocations.Add(a);
  return a;
}

uint32_t IGrFontSheetCount() { return s_cache ? s_cache->sheets.Count() : 0; }

uint32_t IGrFontAllocationCount() { return s_cache ? s_cache->allocations.Count() : 0; }

uint32_t IGrFontFrameTime() { return s_frameTime; }

void GrFontUpdate() {
  IGrPerfAdd(GR_COUNTER_FONT_PAGES, IGrFontSheetCount());
  s_frameTime = (uint32_t)IGrClockMs();
  if (s_cache)
    ReleaseUnused(s_cache, false);
}
