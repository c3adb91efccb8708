// Takes arbitrary bytes through the material file checks, the header and
// layer chunks and the stage builder, every pass in turn, and as a material
// made from the bytes, whose passes and shader chunk the back end reads:
// nothing may read outside the data, assert or loop, and every pass must fit
// its limit.
#include <cstdlib>

#include "engine/gr/grmatfile.h"
#include "engine/gr/grmaterial.h"

namespace {

void AsMaterial(const uint8_t* data, size_t size) {
  if (!size)
    return;
  const int32_t transforms[3] = {1, 2, 3};
  HGrMaterial   m = GrMaterialCreateFromData((uint32_t)size, data, 0, nullptr, (unsigned)(size % 4), transforms, 0);
  uint32_t      shaderId, shaderFlags, layerSetId, flags;
  unsigned      order;
  GrMaterialGetSortOrder(m, &shaderId, &shaderFlags, &layerSetId, &flags, &order);
  if (order >= GR_SORTS)
    abort();
  GrMaterialIsRenderable(m);
  GrStage  stages[8];
  uint32_t room = 1 + (uint32_t)(size % 8);
  for (uint32_t pass = 0; pass < GR_STAGE_MAX_PASSES; ++pass) {
    uint32_t count = 0;
    int      last  = 0;
    int      ok    = DdiShaderGetPass(shaderId, pass, room, &shaderFlags, stages, &count, &last);
    if (count > room || (!ok && count != (room >= 2 ? 2u : 0u)))
      abort();
    if (last)
      break;
  }
  uint32_t       transformCount, chunkBytes;
  const int32_t* ids;
  // The chunk lies in the material's copy of the bytes.
  const void* chunk =
      DdiShaderGetFileChunk(shaderId, AMAT_CHUNK_DX9S, &shaderFlags, &transformCount, &ids, &chunkBytes);
  if (chunk && (size < 16 || chunkBytes > size - 16))
    abort();
  HandleClose(m);
  if (IGrMaterialCount())
    abort();  // the material, its shader and its file went with the handle
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AsMaterial(data, size);
  GrMaterialChunk chunk;
  IGrMaterialFindChunk(data, size, AMAT_CHUNK_DX9S, &chunk);
  if (IGrMaterialFileCheck(data, size))
    return 0;
  GrMaterialHeader header;
  IGrMaterialReadHeader(data, size, &header);
  GrMaterialLayers layers;
  if (!IGrMaterialReadLayers(data, size, &layers))
    return 0;
  // The pass limit and the material's transforms come from the size.
  const int32_t transforms[8] = {10, 11, 12, 13, 14, 15, 16, 17};
  unsigned      transformCount = (unsigned)(size % 9);
  uint32_t      limit          = 2 + (uint32_t)(size % 7);
  uint32_t      counts[GR_STAGE_MAX_PASSES];
  GrStage       stages[8];
  for (unsigned pass = 0; pass < GR_STAGE_MAX_PASSES; ++pass) {
    counts[pass] = limit;
    int done     = 0;
    if (!IGrMaterialBuildPass(layers, transforms, transformCount, pass, counts, stages, &done))
      return 0;
    if (counts[pass] < 2 || counts[pass] > limit)
      abort();
    if (done)
      return 0;
  }
  abort();  // the builder stops at its pass limit
}
