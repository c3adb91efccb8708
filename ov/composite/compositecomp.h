#pragma once
// Composite components: one part of a character (a base part or an item)
// with its textures and tints, painted into the three modifiable textures of
// the character's model (skin 0, armour 1, emblem 2) through the component's
// rectangles of each texture.

#include <cstdint>

#include "engine/gr/gr.h"
#include "engine/model/model.h"
#include "ov/const/const.h"

enum : uint32_t {
  COMPONENT_TINT_MAIN    = 1u << 0,  // the main texture is tinted through its mask
  COMPONENT_TINT_SKIN    = 1u << 1,  // the skin-part texture is tinted
  COMPONENT_HALF         = 1u << 3,  // half resolution
  COMPONENT_OVERLAY      = 1u << 4,  // the geometry is drawn over the base part it covers
  COMPONENT_PENDING_SHIFT = 5,       // bits 5-8: texture 0-3 is a placeholder
  COMPONENT_PENDING_MASK = 0xFu << COMPONENT_PENDING_SHIFT,
  COMPOSITE_BLIT_SKIN    = 0,
  COMPOSITE_BLIT_ARMOR   = 1,
  COMPOSITE_BLIT_EMBLEM  = 2,
  COMPOSITE_RESOLUTIONS  = 2,
  // Blit modes (the image layer's blit flags).
  COMPOSITE_BLT_COPY       = 0,
  COMPOSITE_BLT_BLEND      = 1,
  COMPOSITE_BLT_BLEND_KEEP_ALPHA = 3,
  COMPOSITE_BLT_MERGE_ALPHA      = 5,
};

// The divisor of sizes and coordinates at a resolution (0 full, 1 half).
uint32_t CompositeResolutionScale(uint32_t resolution);

struct CompositeComponent {
  uint32_t        flags    = 0;
  uint32_t        fileBase = 0;  // the first file slot of the part's sex: 0 or 5
  uint32_t        id       = 0;  // composite id, 0 empty
  uint32_t        geometry = 0;
  HGrTexture      texture[4] = {};  // main, main mask, skin part, skin-part mask
  bool            hasColour1 = false, hasColour2 = false;
  ConstColorShift colour1 = {}, colour2 = {};

  CompositeComponent() = default;
  CompositeComponent(const CompositeComponent&) = delete;
  CompositeComponent& operator=(const CompositeComponent&) = delete;
  ~CompositeComponent() { Clear(); }

  void Clear();
  // Loads the part of a composite id (not 0) for the sex at the resolution;
  // pending: whether a texture is still a stand-in for a missing file.
  // An id past the catalogue leaves the component empty, logged.
  void Set(uint32_t compositeId, uint32_t sex, uint32_t resolution, bool* pending);
  uint32_t GetGeometry(bool* overlay) const;
  // Asks the cache again for the stand-ins; stillPending when one remains.
  void ReloadPending(bool* stillPending);
  void SetColour1(const ConstColorEntry& entry);
  void SetColour2(const ConstColorEntry& entry);
  void SetItemColour(const ConstColorShift& shift);
  // Paints the part into the canvas's skin and armour textures.
  void Paint(class CompositeCanvas* canvas, uint32_t profession, uint32_t sex, uint32_t component,
             uint32_t resolution) const;
};

// Uncompressed copies of a model's skin and armour textures for one round of
// painting: the parts are painted into the copies and each copy that was
// painted is encoded once into the model's compressed texture by Finish (or
// the destructor), instead of the compressed texture being decoded and
// encoded again on every blit. A copy starts from the model's texture when
// its bit is set in keptMask (the texture holds earlier painting), else
// clear as a new texture. The model's textures are of the resolution's size.
// With keep (two handles the caller owns, skin and armour), the copies stay
// there between rounds and the next round paints on them: decoding the
// compressed texture to start from it and encoding it again would change
// the texels of the parts not painted again (the encoding is lossy), so
// every rebuild would move them a little further.
class CompositeCanvas {
 public:
  static constexpr uint32_t kCopies = 2;  // skin and armour
  CompositeCanvas(HModel model, uint32_t resolution, uint32_t keptMask, HGrTexture* keep = nullptr);
  ~CompositeCanvas() { Finish(); }
  CompositeCanvas(const CompositeCanvas&) = delete;
  CompositeCanvas& operator=(const CompositeCanvas&) = delete;

  // The copy of a blit id (skin or armour; made at the first call), none
  // when the model has no texture of the id. The canvas keeps the handle.
  HGrTexture Target(uint32_t blitId);
  // Notes that the copy of the blit id was painted (Finish encodes it).
  void       Painted(uint32_t blitId);
  // Encodes the painted copies into the model's textures and releases them.
  void Finish();
  // The blit ids whose copies were painted.
  uint32_t PaintedMask() const { return m_painted; }

 private:
  HModel     m_model;
  HGrTexture* m_keep;
  uint32_t   m_resolution;
  uint32_t   m_kept;
  uint32_t   m_painted = 0;
  HGrTexture m_target[kCopies] = {};  // the model's textures
  HGrTexture m_copy[kCopies]   = {};
};

// Paints a component texture into a blit texture (target, of the blit id's
// size at the resolution) through the component's rectangles; with a colour
// tinted (through the mask where one is given). A component without
// rectangles paints nothing; no target is logged when tinted. False when
// nothing was painted.
bool CompositeTextureBlitInto(HGrTexture target, HGrTexture texture, uint32_t profession, uint32_t sex,
                              uint32_t blitId, uint32_t component, uint32_t resolution, uint32_t bltMode,
                              const ConstColorShift* colour, HGrTexture mask);
// The same into the model's own texture of the blit id.
void CompositeTextureBlit(HModel model, HGrTexture texture, uint32_t profession, uint32_t sex, uint32_t blitId,
                          uint32_t component, uint32_t resolution, uint32_t bltMode, const ConstColorShift* colour,
                          HGrTexture mask);
// An empty modifiable texture of the blit id's format and size at the
// resolution (texture flag 8 added at half resolution); none for blit ids
// that composites do not use.
HGrTexture CompositeCreateBlitTexture(uint32_t blitId, uint32_t resolution, uint32_t textureFlags);
// The work texture of the tinted paint for a box of w x h: the height
// rounded up to a power of two, the width the larger of both.
GrDims CompositeWorkTextureDims(uint32_t width, uint32_t height);

// The tinted work textures kept for later paints (at most 32, the least
// recently used going first), and the part textures tinted whole (no mask;
// at most 32 likewise): emptied with the texture caches.
void     CompositeTintCacheClear();
uint32_t CompositeTintCacheCount();
uint32_t CompositeWholeTintCacheCount();
