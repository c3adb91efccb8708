// Untrusted bytes through the texture container: probe, allocate what the
// probe reports, decode, write the levels again and read that file back; the
// written file must show exactly the decoded texels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/img.h"

namespace {

std::vector<uint32_t> Texels(void* level, GrFormat format, Coord2u dims) {
  std::vector<uint32_t> out((size_t)dims.x * dims.y);
  void* dest[1] = {out.data()};
  const void* source[1] = {level};
  ImgBltLevels(dest, nullptr, GR_FORMAT_ARGB_8888, nullptr, source, nullptr, format, nullptr, dims, 1, 0, nullptr);
  for (uint32_t& t : out)
    if (!(t >> 24))
      t = 0;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GrFormat format;
  Coord2u dims;
  unsigned levels;
  if (!ImgAtexProbe(data, size, &format, &dims, &levels))
    return 0;
  if ((uint64_t)dims.x * dims.y > 512 * 512)
    return 0;  // large levels only slow the run down
  void** bits = ImgMemAlloc(format, dims, levels, nullptr);
  ImgAtexDecode(data, size, format, dims, levels, bits, nullptr);
  CArray<uint8_t> file;
  if (!ImgAtexEncode(bits, format, dims, levels, IMG_ATEX_MAGIC, &file))
    abort();
  GrFormat f2;
  Coord2u d2;
  unsigned l2;
  if (!ImgAtexProbe(file.Ptr(), file.Count(), &f2, &d2, &l2) || f2 != format || d2.x != dims.x || d2.y != dims.y ||
      l2 != levels)
    abort();
  void** again = ImgMemAlloc(format, dims, levels, nullptr);
  ImgAtexDecode(file.Ptr(), file.Count(), format, dims, levels, again, nullptr);
  Coord2u d = dims;
  for (unsigned n = 0; n < levels; ++n) {
    if (Texels(bits[n], format, d) != Texels(again[n], format, d))
      abort();
    d.x = d.x > 1 ? d.x >> 1 : 1;
    d.y = d.y > 1 ? d.y >> 1 : 1;
  }
  FREE(again);
  FREE(bits);
  return 0;
}
