// The geometry chunk's expansion on any bytes, seeded with the generated
// stored chunks (tools/worldgen/models/stored.py): a chunk is expanded or
// refused, never read past, and a refused one leaves nothing behind. The
// same bytes also go through the key time and rotation key decoders.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/model/mdlcodec.h"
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
  if (size >= 1) {
    // A key count from the first byte, then the stream.
    uint32_t              count = chunk[0];
    std::vector<uint32_t> keys(count * 5 + 1, 0xA5A5A5A5);
    const uint8_t*        p = chunk.data() + 1;
    uint32_t*             w = keys.data();
    if (MdlExpandRotationKeys(&w, &p, chunk.data() + size, count) && w != keys.data() + count * 5)
      abort();
    if (keys[count * 5] != 0xA5A5A5A5 || p > chunk.data() + size)
      abort();
    p = chunk.data() + 1;
    w = keys.data();
    if (ExpandUnsignedDeltaDeltaVLEToDword(&w, &p, chunk.data() + size, count))
      for (uint32_t i = 1; i < count; ++i)
        if (keys[i] < keys[i - 1])
          abort();
  }
  return 0;
}
