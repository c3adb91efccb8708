// Frame image lists: equally sized images packed into page textures, each
// page drawn with one material over up to two texture layers.

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/frame/frameint.h"

namespace {

// LAYERS sizes the per-layer arrays here and in FrameImageListGetImage. MAX_IMAGE_SIZE limits
// FrameImageListCreate but not lists made from art.
enum { LAYERS = 2, MAX_IMAGE_SIZE = 512 };

// An image is only an index; its page and position are computed from the two sizes, which
// therefore must not change once images exist. Page textures and materials are arrays indexed by
// page number, and both are filled on demand, so null entries are normal. The layers share the
// same geometry: an image lies at the same place in each layer's page.
struct CFrameImageList : CHandleObject {
  struct Layer {
    unsigned           format  = 0;
    unsigned           op      = 0;
    uint32_t           flags   = 0;
    CArray<HGrTexture> pages{64};
  };
  uint32_t            m_layers = 1;
  Layer               m_layer[LAYERS];
  // One cached material per page, built by FrameImageListGetImage and dropped when a layer of that
  // page gains a texture.
  CArray<HGrMaterial> m_materials{64};
  GrDims              m_imgDims  = {};
  GrDims              m_pageDims = {};
  // One past the highest index ever handed out; it never goes down, as freed indexes go to m_free
  // instead.
  uint32_t            m_nextIndex = 0;
  CArray<uint32_t>    m_free{64};
  uint32_t            m_materialFlags = 0;
  unsigned            m_sortOrder     = 0;

  // Releases the list's own references only. Materials given out by FrameImageListGetImage are
  // duplicates that their holders release.
  ~CFrameImageList() override {
    ASSERTMSG(!m_refCount, "!m_refCount");
    for (Layer& layer : m_layer)
      for (HGrTexture t : layer.pages)
        HandleRelease(t);
    for (HGrMaterial m : m_materials)
      HandleRelease(m);
  }
};

CFrameImageList* Get(HFrameImageList list, const char* what) {
  ASSERTMSG(list, what);
  return HandleGet<CFrameImageList>(list, 0);
}

// An index is valid when it was handed out and is not on the free list. The scan is linear in the
// number of freed images, and it also catches freeing the same image twice.
void Validate(const CFrameImageList* list, uint32_t index) {
  ASSERTMSG(index < list->m_nextIndex, "index < m_nextIndex");
  for (uint32_t freed : list->m_free)
    ASSERTMSG(index != freed, "index != *ptr");
}

// Smallest power of two not below v: 33 gives 64, 64 stays 64, and 0 gives 1.
uint32_t RoundPow2(uint32_t v) {
  uint32_t p = 1;
  while (p < v)
    p <<= 1;
  return p;
}

struct Place {
  uint32_t page, x, y;
};

// Images fill a page row by row, and a strip too narrow for a whole image stays unused. With 64 x
// 64 images on a 256 x 128 page, a row holds 4 and a page 8, so index 13 is image 5 of page 1, at
// x 64, y 64. The image size must be nonzero and fit the page, or the divisions fail; both create
// functions see to that.
Place Locate(const CFrameImageList* list, uint32_t index) {
  uint32_t perRow  = list->m_pageDims.width / list->m_imgDims.width;
  uint32_t perPage = perRow * (list->m_pageDims.height / list->m_imgDims.height);
  uint32_t inPage  = index % perPage;
  Place    p       = {index / perPage, inPage % perRow * list->m_imgDims.width,
                      inPage / perRow * list->m_imgDims.height};
  ASSERTMSG(p.x < list->m_pageDims.width, "pos->x < m_pageDims.x");
  ASSERTMSG(p.y < list->m_pageDims.height, "pos->y < m_pageDims.y");
  return p;
}

// Null means that nothing has created this layer's page yet; callers skip such a layer.
HGrTexture PageTexture(const CFrameImageList* list, uint32_t layer, uint32_t page) {
  const CArray<HGrTexture>& pages = list->m_layer[layer].pages;
  return page < pages.Count() ? pages[page] : nullptr;
}

// Forgets the page's cached material, so the next FrameImageListGetImage builds one from the
// textures present then.
void DropMaterial(CFrameImageList* list, uint32_t page) {
  if (page < list->m_materials.Count() && list->m_materials[page]) {
    HandleRelease(list->m_materials[page]);
    list->m_materials[page] = nullptr;
  }
}

// The layer's page texture for writing, created empty on first use.
HGrTexture WritablePage(CFrameImageList* list, uint32_t layer, uint32_t page) {
  CArray<HGrTexture>& pages = list->m_layer[layer].pages;
  // Pages can be written in any order, so the gap before this one is filled with nulls to keep the
  // array index equal to the page number.
  while (pages.Count() <= page)
    pages.Add(nullptr);
  if (!pages[page]) {
    pages[page] = GrTextureCreateEmpty(list->m_layer[layer].format, list->m_pageDims, 0, 0x70);
    ASSERTMSG(pages[page], "texture");
    // A material cached earlier was built without this texture. Later writes go into the same
    // texture and need no new material.
    DropMaterial(list, page);
  }
  return pages[page];
}

// Blits a source rectangle into the image at an offset, clipped to the
// image so that neighbouring images are never overwritten.
void BltInto(CFrameImageList* list, uint32_t index, const FramePoint& offset, HGrTexture source,
             const MathRect& srcRect, uint32_t passValue, uint32_t flags) {
  // Bit 2 of the flags selects the second layer, which must have been added first; bit 1 is passed
  // on to the blit.
  uint32_t layer = (flags & 2) ? 1 : 0;
  ASSERTMSG(layer < list->m_layers, "layer < m_layers");
  Place p  = Locate(list, index);
  float ix0 = (float)p.x, iy0 = (float)p.y;
  float ix1 = ix0 + (float)list->m_imgDims.width, iy1 = iy0 + (float)list->m_imgDims.height;
  float dx0 = ix0 + offset.x, dy0 = iy0 + offset.y;
  MathRect src = srcRect;
  // A negative offset cuts the source by the same amount. With the image at x 64 and an offset of
  // -5, the target would start at 59, so the source's left edge moves right by 5 and the target
  // starts at 64.
  if (dx0 < ix0) {
    src.x0 += ix0 - dx0;
    dx0 = ix0;
  }
  if (dy0 < iy0) {
    src.y0 += iy0 - dy0;
    dy0 = iy0;
  }
  // Must follow the left and top clipping, since the room left depends on the final target corner.
  // A 32-wide image with an offset of 10 has room for 22, so a 32-wide source is cut to 22.
  if (src.x1 - src.x0 > ix1 - dx0)
    src.x1 = src.x0 + (ix1 - dx0);
  if (src.y1 - src.y0 > iy1 - dy0)
    src.y1 = src.y0 + (iy1 - dy0);
  // An offset beyond the image makes the extent negative and ends here too, and the negated test
  // also rejects NaN. Returning before WritablePage keeps an empty blit from creating a page.
  if (!(src.x1 > src.x0 && src.y1 > src.y0))
    return;
  HGrTexture page = WritablePage(list, layer, p.page);
  GrTextureBlt(page, GrPoint2{dx0, dy0}, source, src, passValue, flags & 1);
}

HFrameImageList NewList(CFrameImageList* list) { return HandleCreate(list, "HFrameImageList", 0); }

}  // namespace

// The loaded art becomes page 0 at its own size, and indexes 0 to imageCount - 1 count as
// allocated from the start. Images that do not fit on the art fall on further pages of the same
// size, which start empty.
HFrameImageList FrameImageListCreateFromArt(unsigned format, unsigned textureOp, uint32_t textureFlags,
                                            const GrDims& imgDims, const GrDims& artDims,
                                            const wchar_t* artFilename, uint32_t imageCount) {
  ASSERTMSG(artFilename, "artFilename");
  ASSERTMSG(imgDims.width, "imgDims.x");
  ASSERTMSG(imgDims.height, "imgDims.y");
  ASSERTMSG(artDims.width >= imgDims.width, "artDims.x >= imgDims.x");
  ASSERTMSG(artDims.height >= imgDims.height, "artDims.y >= imgDims.y");
  CFrameImageList* list   = new CFrameImageList;
  list->m_layer[0].format = format;
  list->m_layer[0].op     = textureOp;
  list->m_layer[0].flags  = textureFlags | 0x180;
  list->m_imgDims         = imgDims;
  list->m_pageDims        = artDims;
  HGrTexture art          = GrTextureLoad(artFilename, 0x70);
  ASSERTMSG(art, "texture");
  list->m_layer[0].pages.Add(art);
  list->m_nextIndex = imageCount;
  return NewList(list);
}

HFrameImageList FrameImageListCreate(unsigned format, unsigned textureOp, uint32_t textureFlags,
                                     const GrDims& imgDims) {
  // A bad size is logged and answered with null, so callers must check the result; the art variant
  // asserts instead.
  if (!imgDims.width || !imgDims.height || imgDims.width > MAX_IMAGE_SIZE || imgDims.height > MAX_IMAGE_SIZE) {
    LogMsg(1, "Frame image list: image size %ux%u refused (1 to %u each)", imgDims.width, imgDims.height,
           (unsigned)MAX_IMAGE_SIZE);
    return nullptr;
  }
  CFrameImageList* list   = new CFrameImageList;
  list->m_layer[0].format = format;
  list->m_layer[0].op     = textureOp;
  list->m_layer[0].flags  = textureFlags | 0x180;
  list->m_imgDims         = imgDims;
  // Each side is less than twice the image's, so a page holds exactly one image and the index is
  // also the page number. A 100 x 20 image gets a 128 x 32 page.
  list->m_pageDims        = GrDims{RoundPow2(imgDims.width), RoundPow2(imgDims.height)};
  return NewList(list);
}

// The new layer has no pages, so cached materials stay right until the first write to it creates
// one and drops that page's material. The result is the layer's flags as stored, including the
// bits added here.
uint32_t FrameImageListAddLayer(HFrameImageList imgList, unsigned format, unsigned textureOp,
                                uint32_t textureFlags) {
  CFrameImageList* list  = Get(imgList, "imgList");
  uint32_t         layer = list->m_layers;
  ASSERTMSG(layer < LAYERS, "layer < LAYERS");
  list->m_layer[layer].format = format;
  list->m_layer[layer].op     = textureOp;
  list->m_layer[layer].flags  = textureFlags | 0x180;
  list->m_layers              = layer + 1;
  return list->m_layer[layer].flags;
}

// Reuses the most recently freed index before extending the range. Nothing clears the pixels, so a
// reused image shows its old contents until it is written.
uint32_t FrameImageListAllocImage(HFrameImageList imgList) {
  CFrameImageList* list = Get(imgList, "imgList");
  if (uint32_t* top = list->m_free.Top()) {
    uint32_t index = *top;
    list->m_free.SetCount(list->m_free.Count() - 1);
    return index;
  }
  return list->m_nextIndex++;
}

void FrameImageListFreeImage(HFrameImageList imgList, uint32_t index) {
  CFrameImageList* list = Get(imgList, "imgList");
  // Checked before the index is added, since a duplicate on the free list would later give one
  // image to two owners.
  Validate(list, index);
  list->m_free.Add(index);
}

FramePoint FrameImageListGetImageDims(HFrameImageList imgList) {
  CFrameImageList* list = Get(imgList, "imgList");
  return FramePoint{(float)list->m_imgDims.width, (float)list->m_imgDims.height};
}

// Returns a duplicate of the page's material, which the caller must release, with the image's
// texture position and size as fractions of the page. Images on the same page share one material.
HGrMaterial FrameImageListGetImage(HFrameImageList imgList, uint32_t index, FramePoint* outTexDims,
                                   FramePoint* outTexPos) {
  CFrameImageList* list = Get(imgList, "imgList");
  ASSERTMSG(outTexDims, "texDims");
  ASSERTMSG(outTexPos, "texPos");
  Validate(list, index);
  Place p = Locate(list, index);
  while (list->m_materials.Count() <= p.page)
    list->m_materials.Add(nullptr);
  if (!list->m_materials[p.page]) {
    // An image never written draws from an empty page of layer 0.
    if (!PageTexture(list, 0, p.page) && !(list->m_layers > 1 && PageTexture(list, 1, p.page)))
      WritablePage(list, 0, p.page);
    HGrTexture textures[LAYERS];
    unsigned   ops[LAYERS];
    uint32_t   flags[LAYERS];
    unsigned   n = 0;
    // Layers without a page are left out and the rest move up, so an image written only in the
    // second layer gets a material with that single texture. The step above ensures at least one.
    for (uint32_t layer = 0; layer < list->m_layers; ++layer)
      if (HGrTexture t = PageTexture(list, layer, p.page)) {
        textures[n] = t;
        ops[n]      = list->m_layer[layer].op;
        flags[n]    = list->m_layer[layer].flags;
        ++n;
      }
    list->m_materials[p.page] = GrMaterialCreate(n, textures, ops, flags, nullptr, nullptr,
                                                 list->m_materialFlags | 0x3E0, list->m_sortOrder);
  }
  // The rectangle runs between the centres of the outer texels, so filtering does not draw in
  // neighbouring images. A 32-wide image at x 32 on a 64-wide page starts at 32.5/64 and is 31/64
  // wide, ending at 63.5/64.
  float pw = (float)list->m_pageDims.width, ph = (float)list->m_pageDims.height;
  *outTexPos  = FramePoint{((float)p.x + 0.5f) / pw, ((float)p.y + 0.5f) / ph};
  *outTexDims = FramePoint{((float)list->m_imgDims.width - 1) / pw, ((float)list->m_imgDims.height - 1) / ph};
  return HandleDuplicate(list->m_materials[p.page]);
}

// Flattens the image's layers into a new texture of its own, which the caller owns. An image whose
// page was never created yields the texture as it was made empty.
HGrTexture FrameImageListCreateImageTexture(HFrameImageList imgList, uint32_t index, FramePoint* outImgDims,
                                            FramePoint* outImgPos) {
  CFrameImageList* list = Get(imgList, "imgList");
  Validate(list, index);
  Place      p      = Locate(list, index);
  GrDims     dims   = {RoundPow2(list->m_imgDims.width), RoundPow2(list->m_imgDims.height)};
  HGrTexture result = GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, dims, 0, 0x70);
  HGrTexture temp   = GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, dims, 0, 0x70);
  ASSERTMSG(result && temp, "texture");
  MathRect rect = {(float)p.x, (float)p.y, (float)(p.x + list->m_imgDims.width),
                   (float)(p.y + list->m_imgDims.height)};
  for (uint32_t layer = 0; layer < list->m_layers; ++layer)
    if (HGrTexture page = PageTexture(list, layer, p.page)) {
      // Each layer's image is first cut out of its page into the corner of temp, then all of temp
      // is blitted onto the result, the first layer before the second, with the layer number as
      // the last argument.
      GrTextureBlt(temp, GrPoint2{0, 0}, page, rect, 0, 0);
      GrTextureBltAll(result, GrPoint2{0, 0}, temp, layer);
    }
  HandleRelease(temp);
  float tw = (float)dims.width, th = (float)dims.height;
  // Both outputs may be null here, unlike in FrameImageListGetImage; they use the same half-texel
  // inset.
  if (outImgPos)
    *outImgPos = FramePoint{0.5f / tw, 0.5f / th};
  if (outImgDims)
    *outImgDims = FramePoint{((float)list->m_imgDims.width - 1) / tw, ((float)list->m_imgDims.height - 1) / th};
  return result;
}

// The offset counts in pixels from the image's corner; whatever falls outside the image is
// clipped.
void FrameImageListBlt(HFrameImageList imgList, uint32_t index, const FramePoint& offset, HGrTexture srcTexture,
                       const MathRect& srcRect, uint32_t passValue, uint32_t flags) {
  CFrameImageList* list = Get(imgList, "imgList");
  Validate(list, index);
  BltInto(list, index, offset, srcTexture, srcRect, passValue, flags);
}

void FrameImageListSetImage(HFrameImageList imgList, uint32_t index, HGrTexture srcTexture,
                            const FramePoint& srcPos, uint32_t passValue, uint32_t flags) {
  CFrameImageList* list = Get(imgList, "imgList");
  Validate(list, index);
  // Takes an image-sized piece of the source starting at srcPos, so it covers the whole image.
  MathRect src = {srcPos.x, srcPos.y, srcPos.x + (float)list->m_imgDims.width,
                  srcPos.y + (float)list->m_imgDims.height};
  BltInto(list, index, FramePoint{0, 0}, srcTexture, src, passValue, flags);
}

// Reads only the first layer of the source image. An unwritten source page leaves the
// destination's pixels as they were.
void FrameImageListCopyImage(HFrameImageList dstList, uint32_t dstIndex, HFrameImageList srcList,
                             uint32_t srcIndex, uint32_t flags) {
  CFrameImageList* dst = Get(dstList, "dstList");
  CFrameImageList* src = Get(srcList, "srcList");
  ASSERTMSG(dst->m_imgDims.width == src->m_imgDims.width && dst->m_imgDims.height == src->m_imgDims.height,
            "m_imgDims == srcList.m_imgDims");
  Validate(dst, dstIndex);
  Validate(src, srcIndex);
  Place      p    = Locate(src, srcIndex);
  HGrTexture page = PageTexture(src, 0, p.page);
  if (!page)
    return;  // never written: nothing to copy
  MathRect rect = {(float)p.x, (float)p.y, (float)(p.x + src->m_imgDims.width),
                   (float)(p.y + src->m_imgDims.height)};
  // Only bit 2 is kept, so the caller can choose the destination layer but not pass the blit flag.
  BltInto(dst, dstIndex, FramePoint{0, 0}, page, rect, 0, flags & 2);
}

// The values are read when a page's material is built, so materials already cached keep the
// earlier ones; set them before fetching images.
void FrameImageListSetMaterialFlags(HFrameImageList imgList, uint32_t materialFlags, unsigned sortOrder) {
  CFrameImageList* list  = Get(imgList, "imgList");
  list->m_materialFlags  = materialFlags;
  list->m_sortOrder      = sortOrder;
}
