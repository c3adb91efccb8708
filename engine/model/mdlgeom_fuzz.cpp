// The geometry chunk's expansion on any bytes, seeded with the generated
// stored chunks (tools/worldgen/models/stored.py): a chunk is expanded or
// refused, never read past, and a refused one leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/model/mdlgeom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> chunk(data, data + size);  // exactly sized, so reading past shows
  std::vector<uint8_t> out = {0x5A};
  uint32_t             classFlags = 0;
  bool                 ok = MdlDecompGeometry(chunk.data(), chunk.data() + chunk.size(), &out, &classFlags);
  if (!ok && out.size() != 1)
    abort();
  if (ok && size > 4 && out.size() < 1 + MDL_GEOM_EXPANDED_HEADER)
    abort();
  return 0;
}
