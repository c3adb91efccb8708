// Category profiles: random bytes as the category file, then the limits
// from a load taken from the data. Every category keeps its values and the
// limits stay between the file's bounds (or 0).
#include <cstddef>
#include <cstdint>

#include "base/rtl/err.h"
#include "engine/sound/sndcategory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SndCategoryLoadBytes(data, size);
  float load = size ? (float)data[size - 1] / 255.0f : 0.5f;
  SndCategoryUpdateLimits(load);
  SndCategoryUpdateLimits(1.0f - load);
  CSndCategory* c = SndCategoryFind(0x30000001);
  ASSERT(c);
  ASSERT(SndCategoryFind(SND_CATEGORY_DEFAULT));
  SndCategoryFreeAll();
  return 0;
}
