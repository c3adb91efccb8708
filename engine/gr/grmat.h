#pragma once
// Materials: the rules that turn creation arguments and material file
// headers into a material's layers, shader flags, sort order and stages.

#include <cstddef>
#include <cstdint>

#include "engine/gr/grmatfile.h"

// Layers kept of a layered material: from the highest layer above the first
// whose operation loads (replacing what came before); the index of the first
// kept layer.
unsigned IGrMaterialFirstLayer(unsigned layerCount, const uint32_t* ops);

// Shader flags from material flags and the requested sort order.
uint32_t IGrMaterialShaderFlags(uint32_t materialFlags, unsigned sortOrder);

enum : uint32_t { GR_SHADER_TRANSLUCENT = 0x4000000 };
enum : unsigned { GR_SORT_DEFAULT = 0 };

// The sort order a material gets: order 0 resolves from the flags and
// translucency; an order that does not suit the shader is logged and
// replaced (11 translucent, 2 opaque). Orders past GR_SORTS count as 0.
unsigned IGrMaterialResolveSortOrder(unsigned sortOrder, uint32_t materialFlags, bool translucent);

// What a file material's creation arguments give against its header.
struct GrMaterialArgs {
  const wchar_t* name;  // null: an embedded material
  unsigned       textureCount;
  uint32_t       cubeMask;
  unsigned       transformCount;
};
// Logs every mismatch; false when the material has fewer textures or
// transforms than the header expects (it is then not drawn). Sets the sort
// order and ORs the header's flags into the shader flags.
bool IGrMaterialApplyHeader(const GrMaterialHeader& header, const GrMaterialArgs& args, unsigned* sortOrder,
                            uint32_t* shaderFlags);

// The two records that stand in for a pass that cannot be supplied, when
// two fit the room; the count written (2 or 0).
uint32_t IGrMaterialFallbackStages(GrStage* stages, uint32_t room);

// One pass of a file material's fixed-function stages (callback slot 23):
// 1 with stageCount[pass] records; 0 when the file cannot supply it, with
// the fallback records (stageCount[pass] = 2, or 0 when they do not fit).
int IGrMaterialFileGetPassStages(const uint8_t* data, size_t size, const int32_t* transformIds,
                                 unsigned transformCount, unsigned pass, uint32_t* stageCount, GrStage* stages,
                                 int* last);
