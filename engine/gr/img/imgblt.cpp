// Blitter lookup and conversions of mip chains.
#include "engine/gr/img/imgblt.h"

#include "base/rtl/err.h"

namespace {

uint32_t BltHash(const uint32_t* key) { return ((key[1] << 3 | key[0]) << 3) | key[2]; }

}  // namespace

IGrRegistry& ImgBltRegistry() {
  static IGrRegistry s_registry(3, BltHash);
  return s_registry;
}

CImgBlitter::CImgBlitter(uint32_t destFormat, uint32_t sourceFormat, uint32_t bltFlags)
    : IGrRegistryEntry(&ImgBltRegistry(), destFormat, sourceFormat, bltFlags) {}

const CImgBlitter* ImgBltFind(const ImgBltKey& key) {
  ImgRowRegister();
  return static_cast<const CImgBlitter*>(ImgBltRegistry().Find(key.destFormat, key.sourceFormat, key.bltFlags));
}
