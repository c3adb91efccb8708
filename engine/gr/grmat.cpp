// Material rules: layer trimming, shader flags, sort orders, file headers
// and the stages a file material hands the back end.
#include "engine/gr/grmat.h"

#include "base/rtl/log.h"
#include "engine/gr/gr.h"

unsigned IGrMaterialFirstLayer(unsigned layerCount, const uint32_t* ops) {
  // The test lowers i before the body runs, so i goes from layerCount - 1 down to 1. Layer 0 needs
  // no test because 0 is the answer anyway, and a count of 0 ends the loop at once.
  for (unsigned i = layerCount; i-- > 1;)
    if (ops[i] == GR_TEXOP_LOAD)
      return i;
  return 0;
}

uint32_t IGrMaterialShaderFlags(uint32_t m, unsigned sortOrder) {
  // Exactly one of 16, 8 and 4 is set, and 0x80 wins: 0x80 with 0x200000 gives 16, though 0x200000
  // still adds 0x1000000 below.
  uint32_t s = (m & 0x80) ? 16 : (m & 0x200000) ? 8 : 4;
  if (m & 0x1)
    s |= 0x2;
  if (m & 0x8)
    s |= 0x20;
  if (m & 0x10)
    s |= 0x40;
  if (m & 0x40)
    s |= 0x100;
  if (m & 0x20)
    s |= 0x80;
  if (m & 0x100000)
    s |= 0x800000;
  else if (m & 0x200000)
    s |= 0x1000000;
  else if (m & 0x400000)
    s |= 0x2000000;
  else if (m & 0x10000)
    s |= 0x10000;
  if (m & 0x1000000)
    s |= 0x80000;
  if (m & 0x800000)
    s |= 0x20000;
  if (m & 0x400)
    s |= 0x800;
  if (m & 0x8000)
    s |= 0x8000;
  if (m & 0x8400)
    s |= 0x20000000;
  if (sortOrder == 1)
    s |= 0x2000;
  return s;
}

unsigned IGrMaterialResolveSortOrder(unsigned order, uint32_t flags, bool translucent) {
  if (order >= GR_SORTS)
    order = GR_SORT_DEFAULT;
  if (order == GR_SORT_DEFAULT) {
    // These flags are tested before translucency, the lowest bit first: 0x100000 with 0x200000
    // gives 12 for either kind of shader.
    if (flags & 0x100000)
      return 12;
    if (flags & 0x200000)
      return 13;
    if (flags & 0x400000)
      return 14;
    return translucent ? 11 : 2;
  }
  bool low = order >= 1 && order <= 3;
  if (translucent && low) {
    LogMsg(2, "Sort order %u not valid for translucent material", order);
    return 11;
  }
  // Orders 12 to 14 suit both kinds, while 1 to 3 are for opaque materials alone, so order 7
  // passes only when translucent.
  if (!translucent && !low && !(order >= 12 && order <= 14)) {
    LogMsg(2, "Sort order %u not valid for opaque material", order);
    return 2;
  }
  return order;
}

bool IGrMaterialApplyHeader(const GrMaterialHeader& h, const GrMaterialArgs& a, unsigned* sortOrder,
                            uint32_t* shaderFlags) {
  bool renderable = true;
  if (h.textureCount != a.textureCount) {
    LogMsg(2, "Material expected %u textures but got %u.", h.textureCount, a.textureCount);
    // The counts differ here, so this asks for a surplus: 4 textures against 3 still draw, 2 do
    // not.
    renderable &= a.textureCount > h.textureCount;
  }
  if (h.textureTypes != a.cubeMask) {
    if (a.name)
      LogMsg(2, "Material '%S' texture types 0x%x don't match collage 0x%x!", a.name, h.textureTypes, a.cubeMask);
    else
      LogMsg(2, "Embedded material texture types 0x%x don't match collage 0x%x!", h.textureTypes, a.cubeMask);
  }
  if (h.texTransformRange != a.transformCount) {
    LogMsg(2, "Material %S expected %u texture transform indices but got %u.", a.name ? a.name : L"(embedded)",
           h.texTransformRange, a.transformCount);
    // With &= a surplus of transforms cannot undo a shortage of textures found above.
    renderable &= a.transformCount > h.texTransformRange;
  }
  *sortOrder = h.sortOrder;
  *shaderFlags |= h.shaderFlags;
  return renderable;
}

uint32_t IGrMaterialFallbackStages(GrStage* stages, uint32_t room) {
  if (room < 2)
    return 0;
  stages[0] = GrStage{{16, 0, 16, 0, -1, -1, -1, -1, -1}};
  stages[1] = GrStage{{0, 0, 24, 0, -1, -1, -1, -1, -1}};
  return 2;
}

int IGrMaterialFileGetPassStages(const uint8_t* data, size_t size, const int32_t* transformIds,
                                 unsigned transformCount, unsigned pass, uint32_t* stageCount, GrStage* stages,
                                 int* last) {
  uint32_t         room = stageCount[pass];
  GrMaterialLayers layers;
  *last = 1;
  if (IGrMaterialReadLayers(data, size, &layers) &&
      IGrMaterialBuildPass(layers, transformIds, transformCount, pass, stageCount, stages, last))
    return 1;
  *last            = 1;
  // room was read on entry because stageCount[pass] serves both ways: space in, records out. The
  // fallback is thus measured against the caller's space, whatever a failed build left there.
  stageCount[pass] = IGrMaterialFallbackStages(stages, room);
  return 0;
}
