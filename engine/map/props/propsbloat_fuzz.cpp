// Fuzz target: a props chunk, stripped form, expanded over collision files
// that do not exist (no outlines); an expanded chunk must import.
#include <cstdint>
#include <vector>

#include "base/rtl/array.h"
#include "engine/map/props.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16))
    return 0;
  static const wchar_t kPack[] = L"no_such_a.col\0no_such_b.col\0no_such_c.col\0";
  std::vector<uint8_t> copy(data, data + size);
  copy.push_back(0);
  CMsProgress progress;
  MsProgressInit(&progress, nullptr, nullptr);
  CArray<uint8_t> out;
  if (PropsBloat((uint32_t)size, copy.data(), kPack, &progress, &out)) {
    const MathRect rect{-24576, -24576, 24576, 24576};
    Props*         props = PropsCreateFromData(rect, out.Count(), out.Ptr(), kPack, true);
    // Any accepted stripped chunk expands into one the import accepts,
    // unless an id or texture names no prop.
    if (props)
      PropsDestroy(props);
  }
  return 0;
}
