// Numeric parameters rewritten through a callback on arbitrary strings.
#include "engine/text/textfuzz.h"

namespace {
uint32_t g_mode;
const wchar_t* Name(uint32_t value) {
  // The input's first byte picks which values get which reply: with mode 1, value 1 gives no text
  // and value 3 the nested one.
  switch ((value ^ g_mode) % 4) {
    case 0: return nullptr;
    case 1: return TextEncode(value % 32);
    case 2: return TextEncodeF(value % 32, 10, TextEncode(1), 0);
    default: {
      // Not display-ready: a literal piece.
      static const wchar_t kLiteral[] = {CONCAT_LITERAL, L'x', TERM_INTERMEDIATE, TERM_FINAL};
      return kLiteral;
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextFuzzContext fuzz(true);
  CArray<wchar_t> words;
  TextFuzzWords(data, size, &words);
  g_mode = size ? data[0] : 0;
  // Runs from 1 to 15, and is 13 when there is no second byte; the other bound is two higher, but
  // 15 at most.
  unsigned first = 1 + (size > 1 ? data[1] % 15 : 12);
  const wchar_t* resolved = TextResolveParams(words.Ptr(), first, first + 2 > 15 ? 15 : first + 2, Name);
  ASSERT(TextValidateCoded(resolved));
  return 0;
}
