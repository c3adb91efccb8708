// Untrusted bytes through the PCX reader: probe, allocate what the probe
// reports, decode the levels and the palette.
#include <cstddef>
#include <cstdint>

#include "base/rtl/mem.h"
#include "engine/gr/img/img.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GrFormat format;
  Coord2u dims;
  unsigned levels;
  if (!ImgPcxProbe(data, size, &format, &dims, &levels))
    return 0;
  uint32_t* palette = nullptr;
  void** bits = ImgMemAlloc(format, dims, levels, &palette);
  uint32_t scratch[256];
  ImgPcxDecode(data, size, format, dims, levels, bits, palette ? palette : scratch);
  FREE(bits);
  return 0;
}
