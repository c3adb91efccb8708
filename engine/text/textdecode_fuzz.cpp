// Coded strings from outside: the lenient check, then decoding what passes.
#include "engine/text/textfuzz.h"

namespace {
bool g_called;
void Done(uintptr_t, const wchar_t* text) {
  g_called = true;
  ASSERT(text);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextFuzzContext fuzz(true);
  CArray<wchar_t> words;
  TextFuzzWords(data, size, &words);
  if (!TextValidateCoded(words.Ptr()))
    return 0;
  TextSetLanguage(size ? data[size - 1] % 6 : 0);
  TextSetPlayerSex(size & 1);
  g_called = false;
  TextDecode(words.Ptr(), Done, 1);
  // Every string is cached: the decode ends inside the call.
  ASSERT(g_called);
  return 0;
}
