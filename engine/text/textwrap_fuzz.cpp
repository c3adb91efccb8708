// Every coded string the check accepts can be wrapped in another text, as
// the chat line wraps sender and message, and again; untrusted text becomes
// a literal parameter through the cleaning. Every result is well formed and
// decodes.
#include "engine/text/textfuzz.h"

namespace {
bool g_called;
void Done(uintptr_t, const wchar_t* text) {
  g_called = true;
  ASSERT(text);
}

void Decode(const wchar_t* coded) {
  ASSERT(TextValidateCoded(coded));
  g_called = false;
  TextDecode(coded, Done, 1);
  // Every string is cached: the decode ends inside the call.
  ASSERT(g_called);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextFuzzContext fuzz(true);
  CArray<wchar_t> words;
  TextFuzzWords(data, size, &words);
  TextSetLanguage(size ? data[size - 1] % 6 : 0);
  // The same words as untrusted text: sender and tag of a chat line.
  const wchar_t* literal = TextCleanLiteral(words.Ptr());
  const wchar_t* sender = TextEncodeF(4, TEXT_PARAM_STR1, literal, TEXT_PARAM_STR1 + 1, literal, 0);
  Decode(sender);
  if (!TextValidateCoded(words.Ptr()))
    return 0;
  // Text 4 is "%str1% and %str2%".
  const wchar_t* line = TextEncodeF(4, TEXT_PARAM_SEG1, words.Ptr(), TEXT_PARAM_SEG1 + 1, words.Ptr(), 0);
  Decode(line);
  Decode(TextEncodeF(4, TEXT_PARAM_SEG1, sender, TEXT_PARAM_SEG1 + 1, words.Ptr(), 0));
  // Wrapped again and again, past the deepest nesting.
  for (unsigned i = 0; i < 3; ++i)
    line = TextEncodeF(2, TEXT_PARAM_NUM1, i, TEXT_PARAM_SEG1, line, 0);
  Decode(line);
  return 0;
}
