// Random blocks of each block format through the blitters and the mip
// filters: every bit pattern must decode, convert and filter inside its
// levels.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/gr/img/img.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3)
    return 0;
  static const GrFormat s_blocks[] = {GR_FORMAT_DXT1, GR_FORMAT_DXT2, GR_FORMAT_DXT3, GR_FORMAT_DXT4,
                                      GR_FORMAT_DXT5, GR_FORMAT_DXTA, GR_FORMAT_DXTL, GR_FORMAT_DXTN};
  static const GrFormat s_targets[] = {GR_FORMAT_ARGB_8888, GR_FORMAT_RGB_565, GR_FORMAT_ARGB_4444, GR_FORMAT_L_8,
                                       GR_FORMAT_A_8,       GR_FORMAT_DXT1,    GR_FORMAT_DXT3,      GR_FORMAT_DXT5,
                                       GR_FORMAT_DXTA,      GR_FORMAT_ARGB_1555};
  GrFormat format = s_blocks[data[0] % 8];
  GrFormat target = s_targets[data[1] % 10];
  // Level 0 of 1 to 32 texels a side (powers of two, so the chain filters).
  Coord2u dims = {1u << (data[2] & 7) % 6, 1u << ((data[2] >> 3) & 7) % 6};
  data += 3;
  size -= 3;
  unsigned levels = ImgCalcLevelCount(dims);
  std::vector<std::vector<uint8_t>> source(levels), dest(levels);
  void* sourceBits[MAX_LEVEL_COUNT];
  void* destBits[MAX_LEVEL_COUNT];
  size_t used = 0;
  for (unsigned l = 0; l < levels; ++l) {
    source[l].resize((size_t)ImgCalcFormatLevelSize(format, dims, l));
    for (uint8_t& b : source[l])
      b = size ? data[used++ % size] : 0;
    dest[l].assign((size_t)ImgCalcFormatLevelSize(target, dims, l), 0);
    sourceBits[l] = source[l].data();
    destBits[l] = dest[l].data();
  }
  ImgBltLevels(destBits, nullptr, target, nullptr, sourceBits, nullptr, format, nullptr, dims, levels, 0, nullptr);
  if (format != GR_FORMAT_DXTN)
    ImgMipGenerate(sourceBits, format, &dims, nullptr, 1, levels);
  ImgMipGenerate(destBits, target, &dims, nullptr, 1, levels);
  return 0;
}
