// Composite components: loading a part's textures through the texture cache
// and painting them into a model's blit textures.
#include "ov/composite/compositecomp.h"

#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grtex2d.h"
#include "ov/composite/compositedata.h"
#include "ov/composite/compositetex.h"

namespace {

const uint32_t s_scaleR[COMPOSITE_RESOLUTIONS] = {1, 2};

// Gives 1 for 0 and 1, and a power of two comes back unchanged: 256 stays 256, 257 becomes 512.
// The bound on p ends the loop before the shift could wrap p to 0, which would never reach v. For
// v above 0x80000000 the result is therefore smaller than v.
uint32_t NextPow2(uint32_t v) {
  uint32_t p = 1;
  while (p < v && p < 0x80000000u)
    p <<= 1;
  return p;
}

// The bounding box of the component's rectangles in the blit texture at full
// resolution; empty (x1 <= x0) without rectangles.
struct Box {
  int32_t x0, y0, x1, y1;
};

// The box starts inside out, with its left and top at the texture's size and its right and bottom
// at 0, so that the first rectangle replaces them. An entry with a null rect stands for the whole
// texture.
Box BoundingBox(const ConstCompositeTexture* rects, unsigned count, const ConstDims& dims) {
  Box b = {(int32_t)dims.width, (int32_t)dims.height, 0, 0};
  for (unsigned i = 0; i < count; ++i) {
    const ConstRect r = rects[i].rect ? *rects[i].rect : ConstRect{0, 0, (int32_t)dims.width, (int32_t)dims.height};
    b.x0 = r.left < b.x0 ? r.left : b.x0;
    b.y0 = r.top < b.y0 ? r.top : b.y0;
    b.x1 = r.right > b.x1 ? r.right : b.x1;
    b.y1 = r.bottom > b.y1 ? r.bottom : b.y1;
  }
  return b;
}

ConstRect RectOf(const ConstCompositeTexture& t, const ConstDims& dims) {
  return t.rect ? *t.rect : ConstRect{0, 0, (int32_t)dims.width, (int32_t)dims.height};
}

// The blit functions index s_scaleR directly after this check, so it must come first. The sex is
// not checked here: CompositeTextureBlitInto takes the rectangles of sex 0 for values of 2 and
// more.
void CheckPaintArgs(uint32_t profession, uint32_t blitId, uint32_t component, uint32_t resolution) {
  ASSERTMSG(profession < CHAR_PROFESSIONS, "profession < CHAR_PROFESSIONS");
  ASSERTMSG(blitId < MODEL_NUM_TEX_BLITIDS, "blitId < MODEL_NUM_TEX_BLITIDS");
  ASSERTMSG(component < COMPOSITE_COMPONENTS, "component < COMPOSITE_COMPONENTS");
  ASSERTMSG(resolution < COMPOSITE_RESOLUTIONS, "resolution < arrsize(s_scaleR)");
}

void Adjust(HGrTexture texture, const ConstColorShift& c) {
  GrTextureAdjustColor(texture, c.brightness, c.contrast, c.hue, c.saturation, c.lightness);
}

// Tinted work textures (a part texture through its mask with a colour
// shift) of the latest paints: a rebuild, or another character wearing the
// same part in the same colour, paints the same tinted part again, and
// making one costs three block encodings of the whole texture. Entries hold
// their part texture and mask, so the texture data named by a key stays
// the same while the entry lives.
struct Tinted {
  CIGrTexture2dData* textureData;
  CIGrTexture2dData* maskData;
  ConstColorShift    colour;
  GrDims             dims;
  HGrTexture         texture, mask, work;
  // The s_tintedClock value of the last hit or of the insertion; the smallest one in the cache is
  // evicted first.
  uint64_t           used;
};

const size_t        kTintedMax = 32;  // at most 8 MB of 512 x 512 work textures
std::vector<Tinted> s_tinted;
// Shared by both tint caches and raised before each use, so no two stamps within a cache are
// equal. Only their order matters, which is why clearing the caches need not reset it.
uint64_t            s_tintedClock;

// Compares exactly: a shift that differs in just one component counts as another colour and gets
// its own cache entry.
bool SameColour(const ConstColorShift& a, const ConstColorShift& b) {
  return a.brightness == b.brightness && a.contrast == b.contrast && a.hue == b.hue &&
         a.saturation == b.saturation && a.lightness == b.lightness;
}

void ReleaseTinted(Tinted* t) {
  HandleClose(t->texture);
  HandleClose(t->mask);
  HandleClose(t->work);
}

// A new handle to the work texture of the part texture through the mask
// with the colour, at the work texture's dims.
HGrTexture TintedWork(HGrTexture texture, HGrTexture mask, const ConstColorShift& colour, const GrDims& dims) {
  CIGrTexture2dData* textureData = IGrTexture2dGet(texture);
  CIGrTexture2dData* maskData    = IGrTexture2dGet(mask);
  for (Tinted& t : s_tinted)
    if (t.textureData == textureData && t.maskData == maskData && t.dims.width == dims.width &&
        t.dims.height == dims.height && SameColour(t.colour, colour)) {
      t.used = ++s_tintedClock;
      return GrTextureGetHandle(t.work);
    }
  // The order matters: the part's texels go in first, then the mask is blitted with the
  // destination's RGB preserved, so it changes only the alpha. The colour shift follows on the
  // combined texture. CompositeTextureBlitInto later blends this over the untinted part.
  HGrTexture work = GrTextureCreateEmpty(GR_FORMAT_DXT5, dims, 0, GR_TEXTURE_ENABLE_MODIFICATION);
  GrTextureBltAll(work, GrPoint2{0, 0}, texture, COMPOSITE_BLT_COPY);
  GrTextureBltAll(work, GrPoint2{0, 0}, mask, GR_BLT_PRESERVE_DEST_RGB);
  Adjust(work, colour);
  // Makes room before the insertion, so the cache never holds more than kTintedMax entries. Tinted
  // has no destructor that closes handles, so the entry must be released before erase drops it.
  if (s_tinted.size() >= kTintedMax) {
    size_t oldest = 0;
    for (size_t i = 1; i < s_tinted.size(); ++i)
      if (s_tinted[i].used < s_tinted[oldest].used)
        oldest = i;
    ReleaseTinted(&s_tinted[oldest]);
    s_tinted.erase(s_tinted.begin() + (ptrdiff_t)oldest);
  }
  // The cache takes its own handles to the part texture and mask and keeps the one from the
  // creation of the work texture. The caller gets a separate handle, so a later eviction does not
  // close the one it is painting from.
  s_tinted.push_back(Tinted{textureData, maskData, colour, dims, GrTextureGetHandle(texture),
                            GrTextureGetHandle(mask), work, ++s_tintedClock});
  return GrTextureGetHandle(work);
}

// Part textures tinted whole (no mask) of the latest paints: every base
// part of a character is, and adjusting one decodes and encodes the whole
// texture again. Entries hold their part texture, so the texture data
// named by a key stays the same while the entry lives; the tinted copy is
// never modified once made, so painting from it gives the same texels as
// tinting the part again.
struct Whole {
  CIGrTexture2dData* textureData;
  ConstColorShift    colour;
  HGrTexture         texture, tinted;
  uint64_t           used;
};

const size_t       kWholeMax = 32;
std::vector<Whole> s_whole;

void ReleaseWhole(Whole* w) {
  HandleClose(w->texture);
  HandleClose(w->tinted);
}

// A new handle to the part texture tinted whole with the colour.
HGrTexture TintedWhole(HGrTexture texture, const ConstColorShift& colour) {
  CIGrTexture2dData* textureData = IGrTexture2dGet(texture);
  for (Whole& w : s_whole)
    if (w.textureData == textureData && SameColour(w.colour, colour)) {
      w.used = ++s_tintedClock;
      return GrTextureGetHandle(w.tinted);
    }
  HGrTexture tinted = GrTextureGetHandle(texture);
  Adjust(tinted, colour);
  if (s_whole.size() >= kWholeMax) {
    size_t oldest = 0;
    for (size_t i = 1; i < s_whole.size(); ++i)
      if (s_whole[i].used < s_whole[oldest].used)
        oldest = i;
    ReleaseWhole(&s_whole[oldest]);
    s_whole.erase(s_whole.begin() + (ptrdiff_t)oldest);
  }
  s_whole.push_back(Whole{textureData, colour, GrTextureGetHandle(texture), tinted, ++s_tintedClock});
  return GrTextureGetHandle(tinted);
}

}  // namespace

// Closes the handles entry by entry, because clearing the vectors alone would leak them. Handles
// already returned to callers are their own and are not closed here.
void CompositeTintCacheClear() {
  for (Tinted& t : s_tinted)
    ReleaseTinted(&t);
  s_tinted.clear();
  for (Whole& w : s_whole)
    ReleaseWhole(&w);
  s_whole.clear();
}

uint32_t CompositeTintCacheCount() { return (uint32_t)s_tinted.size(); }
uint32_t CompositeWholeTintCacheCount() { return (uint32_t)s_whole.size(); }

uint32_t CompositeResolutionScale(uint32_t resolution) {
  ASSERTMSG(resolution < COMPOSITE_RESOLUTIONS, "resolution < arrsize(s_scaleR)");
  return s_scaleR[resolution];
}

// A box of 100 x 300 gives 512 x 512, since 128 is raised to the height's 512, while 300 x 100
// gives 512 x 128. The width is thus never below the height.
GrDims CompositeWorkTextureDims(uint32_t width, uint32_t height) {
  const uint32_t w = NextPow2(width), h = NextPow2(height);
  return GrDims{w > h ? w : h, h};
}

// The shifts in colour1 and colour2 keep their old values, but Paint ignores them while the two
// flags are false. Since Set calls this, colours have to be given after Set, not before.
void CompositeComponent::Clear() {
  flags = fileBase = id = geometry = 0;
  for (HGrTexture& t : texture) {
    HandleRelease(t);
    t = nullptr;
  }
  hasColour1 = hasColour2 = false;
}

// A record holds five file slots for each sex: the geometry, then the four textures in the order
// of the texture array. For sex 1 fileBase is 5, so the geometry is file[5] and the main mask
// file[7]. An unknown id leaves id at 0 and pending false, and GetGeometry then asserts.
void CompositeComponent::Set(uint32_t compositeId, uint32_t sex, uint32_t resolution, bool* pending) {
  ASSERTMSG(compositeId, "id");
  Clear();
  if (pending)
    *pending = false;
  const CompositeRecord* rec = CompositeDataFindRecord(compositeId);
  if (!rec) {
    // Server data or a catalogue that did not load: the part stays empty.
    LogMsg(2, "Composite component: composite %u is not in the catalogue", compositeId);
    return;
  }
  fileBase = sex == 1 ? 5 : 0;
  if (rec->flags & COMPOSITE_FLAG_OVERLAY)
    flags |= COMPONENT_OVERLAY;
  if (resolution == 1)
    flags |= COMPONENT_HALF;
  // Item types are tinted only where the record has a mask file, or where COMPOSITE_FLAG_TINT_SKIN
  // asks for the skin part to be tinted even without one. The types below, the base parts, can be
  // tinted in both textures; those without a mask are tinted whole.
  if (CompositeRecordType(rec->flags) >= COMPOSITE_TYPE_FIRST_ITEM) {
    if (rec->file[fileBase + 2])
      flags |= COMPONENT_TINT_MAIN;
    if (rec->file[fileBase + 4] || (rec->flags & COMPOSITE_FLAG_TINT_SKIN))
      flags |= COMPONENT_TINT_SKIN;
  } else {
    flags |= COMPONENT_TINT_MAIN | COMPONENT_TINT_SKIN;
  }
  id       = compositeId;
  geometry = rec->file[fileBase];
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t fileId = rec->file[fileBase + 1 + i];
    if (!fileId)
      continue;
    bool placeholder = false;
    texture[i] = CompositeTextureGet(fileId, resolution == 1 ? COMPOSITE_TEX_HALF : COMPOSITE_TEX_PLACEHOLDER,
                                     &placeholder);
    if (placeholder)
      flags |= 1u << (COMPONENT_PENDING_SHIFT + i);
  }
  if (pending)
    *pending = (flags & COMPONENT_PENDING_MASK) != 0;
}

uint32_t CompositeComponent::GetGeometry(bool* overlay) const {
  ASSERTMSG(id, "m_id");
  ASSERTMSG(overlay, "overlay");
  *overlay = (flags & COMPONENT_OVERLAY) != 0;
  return geometry;
}

// Only textures whose pending bit is set are asked for again, so calling this repeatedly is cheap
// once they have all arrived. The resolution comes from the COMPONENT_HALF flag that Set stored.
void CompositeComponent::ReloadPending(bool* stillPending) {
  ASSERTMSG(stillPending, "scaled");
  *stillPending = false;
  if (!(flags & COMPONENT_PENDING_MASK))
    return;
  const CompositeRecord* rec = CompositeDataFindRecord(id);
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t bit = 1u << (COMPONENT_PENDING_SHIFT + i);
    if (!(flags & bit))
      continue;
    const uint32_t fileId = rec ? rec->file[fileBase + 1 + i] : 0;
    ASSERTMSG(fileId, "fileId");
    ASSERTMSG(texture[i], "m_texture[index]");
    bool       placeholder = false;
    HGrTexture t = CompositeTextureGet(fileId, (flags & COMPONENT_HALF) ? COMPOSITE_TEX_HALF : COMPOSITE_TEX_FULL,
                                       &placeholder);
    if (placeholder) {
      HandleRelease(t);
      *stillPending = true;
      continue;
    }
    HandleRelease(texture[i]);
    texture[i] = t;
    flags &= ~bit;
  }
}

void CompositeComponent::SetColour1(const ConstColorEntry& entry) {
  ConstColorEntryToShift(entry, &colour1);
  hasColour1 = true;
}

void CompositeComponent::SetColour2(const ConstColorEntry& entry) {
  ConstColorEntryToShift(entry, &colour2);
  hasColour2 = true;
}

// Gives both textures the same shift; whether each is really tinted still depends on the tint
// flags chosen in Set.
void CompositeComponent::SetItemColour(const ConstColorShift& shift) {
  colour1 = colour2 = shift;
  hasColour1 = hasColour2 = true;
}

// The skin part is blended over what the skin texture already holds, while the main texture is
// copied over the armour. Colour and mask are passed only when both the tint flag and a colour are
// set; otherwise the texture is painted as it is. A blit that painted nothing is not reported to
// the canvas, so it causes no encoding in Finish.
void CompositeComponent::Paint(CompositeCanvas* canvas, uint32_t profession, uint32_t sex, uint32_t component,
                               uint32_t resolution) const {
  ASSERTMSG(canvas, "model");
  if (texture[2]) {
    const bool tint = (flags & COMPONENT_TINT_SKIN) && hasColour2;
    if (CompositeTextureBlitInto(canvas->Target(COMPOSITE_BLIT_SKIN), texture[2], profession, sex,
                                 COMPOSITE_BLIT_SKIN, component, resolution, COMPOSITE_BLT_BLEND,
                                 tint ? &colour2 : nullptr, tint ? texture[3] : nullptr))
      canvas->Painted(COMPOSITE_BLIT_SKIN);
  }
  if (texture[0]) {
    const bool tint = (flags & COMPONENT_TINT_MAIN) && hasColour1;
    if (CompositeTextureBlitInto(canvas->Target(COMPOSITE_BLIT_ARMOR), texture[0], profession, sex,
                                 COMPOSITE_BLIT_ARMOR, component, resolution, COMPOSITE_BLT_COPY,
                                 tint ? &colour1 : nullptr, tint ? texture[1] : nullptr))
      canvas->Painted(COMPOSITE_BLIT_ARMOR);
  }
}

// The model handle is stored without taking another one, so the caller must keep it valid as long
// as Target may be called.
CompositeCanvas::CompositeCanvas(HModel model, uint32_t resolution, uint32_t keptMask, HGrTexture* keep)
    : m_model(model), m_keep(keep), m_resolution(resolution), m_kept(keptMask) {
  ASSERTMSG(model, "model");
}

HGrTexture CompositeCanvas::Target(uint32_t blitId) {
  ASSERTMSG(blitId < kCopies, "blitId < kCopies");
  if (m_copy[blitId])
    return m_copy[blitId];
  // The model's texture is fetched even when a kept copy exists, because Finish needs it as the
  // destination.
  if (!m_target[blitId])
    m_target[blitId] = ModelGetBlitTexture(m_model, blitId);
  if (!m_target[blitId])
    return nullptr;
  // A kept copy already holds the earlier painting, so it is used as it stands and keptMask plays
  // no part.
  if (m_keep && m_keep[blitId])
    return m_copy[blitId] = m_keep[blitId];
  // The full chain of levels: at least as many as the compressed texture's.
  const uint32_t   s    = CompositeResolutionScale(m_resolution);
  const ConstDims* dims = ConstCompositeGetDims(blitId);
  m_copy[blitId] = GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, GrDims{dims->width / s, dims->height / s}, 0,
                                        GR_TEXTURE_ENABLE_MODIFICATION);
  if (m_kept & (1u << blitId))
    GrTextureBltAll(m_copy[blitId], GrPoint2{0, 0}, m_target[blitId], COMPOSITE_BLT_COPY);
  // From here the caller's array owns the copy, and Finish will leave it unreleased.
  if (m_keep)
    m_keep[blitId] = m_copy[blitId];
  return m_copy[blitId];
}

// Target must have returned a copy for this blit id first, or the assertion fails.
void CompositeCanvas::Painted(uint32_t blitId) {
  ASSERTMSG(blitId < kCopies && m_copy[blitId], "m_copy[blitId]");
  m_painted |= 1u << blitId;
}

// Copies that were made but never painted are not encoded, so the model's texture stays untouched.
// The handles are nulled, so a second call, such as the destructor's after an explicit one, blits
// nothing. m_painted is kept, so PaintedMask can still be read afterwards.
void CompositeCanvas::Finish() {
  for (uint32_t i = 0; i < kCopies; ++i) {
    if (m_copy[i] && (m_painted & (1u << i)))
      GrTextureBltAll(m_target[i], GrPoint2{0, 0}, m_copy[i], COMPOSITE_BLT_COPY);
    if (!m_keep)
      HandleRelease(m_copy[i]);
    HandleRelease(m_target[i]);
    m_copy[i] = m_target[i] = nullptr;
  }
}

void CompositeTextureBlit(HModel model, HGrTexture texture, uint32_t profession, uint32_t sex, uint32_t blitId,
                          uint32_t component, uint32_t resolution, uint32_t bltMode, const ConstColorShift* colour,
                          HGrTexture mask) {
  CheckPaintArgs(profession, blitId, component, resolution);
  HGrTexture target = ModelGetBlitTexture(model, blitId);
  CompositeTextureBlitInto(target, texture, profession, sex, blitId, component, resolution, bltMode, colour, mask);
  HandleRelease(target);
}

bool CompositeTextureBlitInto(HGrTexture target, HGrTexture texture, uint32_t profession, uint32_t sex,
                              uint32_t blitId, uint32_t component, uint32_t resolution, uint32_t bltMode,
                              const ConstColorShift* colour, HGrTexture mask) {
  CheckPaintArgs(profession, blitId, component, resolution);
  if (!target) {
    if (colour)
      LogMsg(2, "Composite::ITextureBlit(): ModelGetTexture() with blit id %u failed", blitId);
    return false;
  }
  const ConstDims* dims  = ConstCompositeGetDims(blitId);
  unsigned         count = 0;
  const ConstCompositeTexture* rects = ConstCompositeGetTexture(profession, sex < 2 ? sex : 0, blitId, component, &count);
  const int32_t    s   = (int32_t)s_scaleR[resolution];
  const Box        box = BoundingBox(rects, count, *dims);
  // The box is measured at full resolution and scaled down here. Without rectangles it is still
  // inside out: for a texture 512 wide at full resolution, ox is 512 and w is -512, which the test
  // below rejects.
  const int32_t    ox = box.x0 / s, oy = box.y0 / s;
  const int32_t    w = box.x1 / s - ox, h = box.y1 / s - oy;
  if (!count || w <= 0 || h <= 0) {
    // No rectangles of this component for the profession and sex.
    if (colour)
      LogMsg(2, "Composite: component %u has no texture rectangles (profession %u, sex %u, blit id %u)", component,
             profession, sex, blitId);
    return false;
  }
  HGrTexture work = nullptr;
  if (colour) {
    if (mask) {
      work = TintedWork(texture, mask, *colour, CompositeWorkTextureDims((uint32_t)w, (uint32_t)h));
    } else {
      work = TintedWhole(texture, *colour);
    }
  }
  for (unsigned i = 0; i < count; ++i) {
    const ConstRect r = RectOf(rects[i], *dims);
    // The part texture covers only the component's box, so the source is relative to the box's
    // corner while the destination is in blit texture coordinates. At half resolution, with a box
    // starting at 128,64, the rectangle 192,64 to 256,128 reads 32,0 to 64,32 and lands at 96,32.
    const MathRect  src = {(float)(r.left / s - ox), (float)(r.top / s - oy), (float)(r.right / s - ox),
                           (float)(r.bottom / s - oy)};
    const GrPoint2  at  = {(float)(r.left / s), (float)(r.top / s)};
    // The untinted part goes down first in the requested mode, then the tinted work texture is
    // blended over it, keeping the alpha the first blit left. In the other order the plain part
    // would cover the tint.
    if (work && mask) {
      GrTextureBlt(target, at, texture, src, 0, bltMode);
      GrTextureBlt(target, at, work, src, 0, COMPOSITE_BLT_BLEND_KEEP_ALPHA);
    } else {
      GrTextureBlt(target, at, work ? work : texture, src, 0, bltMode);
    }
  }
  // Gives back only this call's handle; the tint cache still holds its own for the next paint.
  HandleRelease(work);
  return true;
}

HGrTexture CompositeCreateBlitTexture(uint32_t blitId, uint32_t resolution, uint32_t textureFlags) {
  ASSERTMSG(blitId < MODEL_NUM_TEX_BLITIDS, "blitId < MODEL_NUM_TEX_BLITIDS");
  const uint32_t   s    = CompositeResolutionScale(resolution);
  const ConstDims* dims = ConstCompositeGetDims(blitId);
  // A blit id with a zero width or height has no texture, and the caller must be ready for null.
  if (!dims->width || !dims->height)
    return nullptr;
  if (resolution == 1)
    textureFlags |= 8;
  return GrTextureCreateEmpty(ConstCompositeGetFormat(blitId), GrDims{dims->width / s, dims->height / s}, 0,
                              textureFlags | GR_TEXTURE_ENABLE_MODIFICATION);
}
