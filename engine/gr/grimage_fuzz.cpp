// Decodes arbitrary bytes as an image file and as a cube map: a refusal is
// a 0 with no image; an accepted image has sane sides and level counts.
#include "engine/gr/gr.h"

#include "base/rtl/err.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t n = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)size;
  void*     bits    = nullptr;
  uint32_t* palette = nullptr;
  unsigned  format, levels;
  GrDims    dims;
  bool      ok = GrImageDecode(n, data, &bits, &palette, &format, &dims, &levels);
  ASSERT(ok == (bits != nullptr));
  if (ok) {
    ASSERT(format < GR_FORMATS && dims.width && dims.height && dims.width <= IMG_MAX_SIDE &&
           dims.height <= IMG_MAX_SIDE && levels >= 1 && levels <= GrImageCalcLevels(dims));
    GrImageFree(bits);
  }
  // Flattened, and the format alone.
  ok = GrImageDecode(n, data, &bits, nullptr, &format, &dims, &levels);
  if (ok)
    GrImageFree(bits);
  GrImageDecode(n, data, nullptr, nullptr, &format, nullptr, nullptr);
  void* cube = nullptr;
  ok          = GrImageDecodeCube(n, data, &cube, &format, &dims, &levels);
  ASSERT(ok == (cube != nullptr));
  if (ok)
    GrImageFree(cube);
  return 0;
}
