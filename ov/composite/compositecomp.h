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
  // Paints the part into the model's blit textures.
  void Paint(HModel model, uint32_t profession, uint32_t sex, uint32_t component, uint32_t resolution) const;
};

// Paints a component texture into a model's blit texture through the
// component's rectangles; with a colour tinted (through the mask where one
// is given). A component without rectangles paints nothing.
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
