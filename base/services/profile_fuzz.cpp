// Parses arbitrary bytes as a profile file and checks that the written form
// reads back to the same written form.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/services/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HProfile p = ProfileCreate();
  ProfileAddBytes(p, size, data);
  CArray<uint8_t> first;
  ProfileWrite(p, &first);
  HProfile q = ProfileCreate();
  if (!ProfileAddBytes(q, first.Count(), first.Ptr()))
    abort();
  CArray<uint8_t> second;
  ProfileWrite(q, &second);
  if (second.Count() != first.Count() || memcmp(first.Ptr(), second.Ptr(), first.Count()))
    abort();
  // Typed getters over whatever was read.
  HProfSectionEnum se = ProfileSectionEnumCreate(q);
  while (const wchar_t* s = ProfileSectionEnumNext(se)) {
    HProfKeyEnum ke = ProfileKeyEnumCreate(q, s);
    while (const wchar_t* k = ProfileKeyEnumNext(ke)) {
      ProfileGetUnsigned(q, s, k, 0);
      ProfileGetFloat(q, s, k, 0, 1);
    }
    HandleClose(ke);
  }
  HandleClose(se);
  HandleClose(p);
  HandleClose(q);
  return 0;
}
