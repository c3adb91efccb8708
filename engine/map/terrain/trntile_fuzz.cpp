// Terrain tile texture files in both forms: any bytes are read as an
// expanded file or expanded from a plain one, or refused, without a crash,
// a hang or a leak. An image that expands is read back, and read again with
// a few of its bytes changed (the expanded form's container, trailer and
// images are then the ones under test).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/gr/gr.h"
#include "engine/map/terrain/trntile.h"

namespace {

void Read(uint32_t bytes, const uint8_t* data) {
  void *   low = nullptr, *high = nullptr;
  uint16_t avg;
  if (TrnTileReadExpanded(bytes, data, &low, &high, &avg)) {
    GrImageFree(low);
    GrImageFree(high);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20)
    return 0;
  const uint32_t n = (uint32_t)size;
  if (TrnTileIsExpanded(n, data)) {
    Read(n, data);
    return 0;
  }
  CArray<uint8_t> x;
  if (!TrnTileExpand(n, size ? data : nullptr, &x))
    return 0;
  Read(x.Count(), x.Ptr());
  // Changes picked by the input's last bytes: near the trailer, in the
  // container and anywhere.
  uint32_t seed = 2166136261u;
  for (size_t i = size > 16 ? size - 16 : 0; i < size; ++i)
    seed = (seed ^ data[i]) * 16777619u;
  for (int round = 0; round < 4; ++round) {
    CArray<uint8_t> y;
    y.Add(x.Count(), x.Ptr());
    for (int k = 0; k < 3; ++k) {
      seed = seed * 1103515245u + 12345u;
      const uint32_t span = round == 0 ? 16 : round == 1 ? 2048 : y.Count();
      const uint32_t at   = y.Count() - 1 - (seed >> 8) % (span < y.Count() ? span : y.Count());
      y[at] ^= (uint8_t)(seed >> 24 | 1);
    }
    Read(y.Count(), y.Ptr());
  }
  return 0;
}
