// The clipboard for the controls' tests: one text held in memory.
#include <algorithm>
#include <string>

#include "base/services/clipboard.h"
#include "engine/controls/testing/ctltesting.h"

namespace CtlTesting {

std::wstring& Clipboard() {
  static std::wstring s_clipboard;
  return s_clipboard;
}

}  // namespace CtlTesting

const wchar_t* ClipboardGetText(unsigned maxChars, CArray<wchar_t>* text) {
  const std::wstring& clip = CtlTesting::Clipboard();
  unsigned count = maxChars ? (unsigned)std::min<size_t>(clip.size(), maxChars - 1) : 0;
  text->SetCount(0);
  text->Add(count, clip.data());
  text->Add(0);
  return text->Ptr();
}

void ClipboardSetText(const wchar_t* text) { CtlTesting::Clipboard() = text; }
