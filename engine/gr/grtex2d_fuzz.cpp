// Loads arbitrary bytes as a texture file, as the back end would read it:
// a bad file gives the 4 x 4 placeholder, a good one sane sides and levels,
// and every level converts without reading or writing outside its memory.
#include <cstdio>
#include <vector>

#include "base/rtl/err.h"
#include "engine/gr/grtex2d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fopen("grtex2d_fuzz.bin", "wb");
  if (!f)
    return 0;
  if (size)
    fwrite(data, 1, size, f);
  fclose(f);
  const uint32_t flagSets[] = {0, GR_TEXTURE_NO_MIPS, DDI_TEXTURE_TRANSFER_DEVICE,
                               GR_TEXTURE_FORCE_MIP_LEVELS | GR_TEXTURE_ENABLE_MODIFICATION};
  for (uint32_t flags : flagSets) {
    HGrTexture t  = GrTextureLoad(L"grtex2d_fuzz.bin", flags);
    uint32_t   id = IGrTextureGetId(IGrTextureGet(t));
    uint32_t   dims[2], levels, outFlags;
    DdiTextureGetDesc(id, dims, &levels, &outFlags);
    ASSERT(dims[0] >= 4 && dims[1] >= 4 && dims[0] <= IMG_MAX_SIDE && dims[1] <= IMG_MAX_SIDE);
    ASSERT(levels >= 1 && levels <= GrImageCalcLevels(GrDims{dims[0], dims[1]}));
    for (uint32_t l = 0; l < levels; ++l) {
      uint32_t              w = dims[0] >> l ? dims[0] >> l : 1, h = dims[1] >> l ? dims[1] >> l : 1;
      std::vector<uint32_t> texels((size_t)w * h);
      DdiTextureBlt(id, texels.data(), GR_FORMAT_ARGB_8888, (int32_t)w * 4, l);
    }
    if (flags & DDI_TEXTURE_TRANSFER_DEVICE) {
      DdiTextureTransferred(id);
      DdiTextureGetDesc(id, dims, &levels, &outFlags);  // read again
    }
    GrTextureSampleAlpha(t, 0.5f, 0.25f, 1);
    HandleClose(t);
  }
  ASSERT(IGrTexture2dCount() == 0);
  remove("grtex2d_fuzz.bin");
  return 0;
}
