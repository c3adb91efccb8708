// Fuzz target: a props chunk, expanded form, imported with and without its
// collision points; an imported set answers its id and count queries.
#include <cstdint>
#include <vector>

#include "engine/map/props.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18))
    return 0;
  static const wchar_t kPack[] = L"house.col\0tree.col\0rock.col\0door.col\0house.dds\0";
  const MathRect       rect{-24576, -24576, 24576, 24576};
  std::vector<uint8_t> copy(data, data + size);
  copy.push_back(0);  // never an empty buffer
  for (bool keep : {false, true}) {
    Props* props = PropsCreateFromData(rect, (uint32_t)size, copy.data(), kPack, keep);
    if (!props)
      continue;
    for (uint32_t id = 0; id < 16; ++id) {
      int32_t index = PropsFindById(props, id);
      if (index >= 0 && (uint32_t)index >= PropsGetCount(props))
        __builtin_trap();
    }
    uint32_t owners = 0;
    PropsGetPlaneOwners(props, &owners);
    if (!keep && owners)
      __builtin_trap();
    PropsDestroy(props);
  }
  return 0;
}
