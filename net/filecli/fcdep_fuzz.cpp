// Any table bytes load or are refused; a loaded table's closure of any base
// ids ends with each base id once, needed files first.
#include "net/filecli/fcdep.h"

#include <cstring>
#include <unordered_set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20)
    return 0;
  CArray<FcDepPair> pairs;
  FcDepParsePairs((uint32_t)size, data, &pairs);
  if (FcDepLoad((uint32_t)size, data) == FCDEP_OK) {
    CArray<FcDepPair> list;
    for (const FcDepPair& p : pairs)
      list.Add({0, p.baseId});
    list.Add({0, 12345});
    FcDepResult* result = nullptr;
    for (int noDeps = 0; noDeps < 2; ++noDeps) {
      CArray<FcDepPair> copy;
      copy.Add(list.Count(), list.Ptr());
      if (!FcDepClosure(&copy, &result, noDeps != 0))
        __builtin_trap();  // a loaded table has no cycle
      std::unordered_set<uint32_t> seen;
      for (const FcDepPair& p : copy)
        if (!seen.insert(p.baseId).second)
          __builtin_trap();
    }
    FcDepFreeResult(result);
    FcDepClear();
  }
  return 0;
}
