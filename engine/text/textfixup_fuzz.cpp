// Fix-ups over arbitrary literal pieces in every language.
#include "engine/text/textfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextFuzzContext fuzz(false);
  // The first two bytes pick the language and the sex, so anything shorter has no input to run.
  if (size < 2)
    return 0;
  uint32_t language = data[0] % LANGUAGES;
  uint32_t sex = data[1] & 1;
  CArray<wchar_t> source;
  source.Add((wchar_t)CONCAT_LITERAL);
  for (size_t i = 2; i + 1 < size; i += 2) {
    uint32_t ch = data[i] | data[i + 1] << 8;
    if (ch == TERM_INTERMEDIATE) {
      // A piece boundary.
      source.Add((wchar_t)TERM_INTERMEDIATE);
      source.Add((wchar_t)CONCAT_LITERAL);
    } else {
      // A word below STRING_CHAR_FIRST may not stand in a literal, so it turns into '[' when odd
      // and a backslash when even; the pieces stay well formed.
      source.Add((wchar_t)(ch < STRING_CHAR_FIRST ? (ch & 1 ? L'[' : L'\\') : ch));
    }
  }
  source.Add((wchar_t)TERM_INTERMEDIATE);
  source.Add((wchar_t)TERM_FINAL);
  TextWords out;
  TextFixup(&out, source.Ptr(), language, sex);
  ASSERT(out.Count() && !*out.Top());
  return 0;
}
