// The decode entry points, apart from the rest so that programs which link a
// stand-in for them can still link the text module.
#include "engine/text/textint.h"

void TextDecode(const wchar_t* codedString, TextDecodeResultFunc resultFunc, uintptr_t context) {
  TextDecodeStart(TextGetContext(), codedString, resultFunc, context);
}

void TextDecodeCancel(TextDecodeResultFunc resultFunc, uintptr_t context) {
  TextDecodeCancelPair(TextGetContext(), resultFunc, context);
}
