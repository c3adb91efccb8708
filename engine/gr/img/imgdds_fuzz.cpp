// Untrusted bytes through the DDS reader: probe, allocate what the probe
// reports, decode the levels, and a cube map's six faces too.
#include <cstddef>
#include <cstdint>

#include "base/rtl/mem.h"
#include "engine/gr/img/img.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GrFormat format;
  Coord2u dims;
  unsigned levels, kind;
  if (!ImgDdsProbe(data, size, &format, &dims, &levels, &kind))
    return 0;
  uint32_t* palette = nullptr;
  void** bits = ImgMemAlloc(format, dims, levels, &palette);
  ImgDdsDecode(data, size, format, dims, levels, bits, nullptr);
  FREE(bits);
  if (kind == IMG_DDS_CUBE) {
    void*** faces = ImgMemAllocCube(format, dims, levels);
    ImgDdsDecodeCube(data, size, format, dims, levels, faces);
    FREE(faces);
  }
  return 0;
}
