// Stripped terrain chunks from map files: any bytes expand or are refused
// without a crash, a hang or a leak; what expands goes through the import.
// The first byte picks the map rectangle's chunk counts (so that generated
// chunks of any size can match it).
#include <cstddef>
#include <cstdint>

#include "engine/map/terrain.h"
#include "engine/map/terrain/trnbloat.h"
#include "engine/map/terrain/trnimport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 20)
    return 0;
  // Sides of 1 to 8 chunks (the seeds' sizes are among them).
  const uint32_t cx = (data[0] & 7) + 1, cy = (data[0] >> 3 & 7) + 1;
  ++data, --size;
  const MathRect rect{0, 0, cx * 32 * 96.0f, cy * 32 * 96.0f};
  CMsProgress    progress;
  MsProgressInit(&progress, nullptr, nullptr);
  CArray<uint8_t> out;
  if (!TrnBloat(rect, (uint32_t)size, size ? data : nullptr, &progress, &out))
    return 0;
  TrnTerrain* t = TerrainImport(rect, 0, out.Count(), out.Ptr(), L"", &progress);
  if (t)
    TerrainDestroy(t);
  return 0;
}
