#include "base/services/clipboard.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "base/rtl/err.h"

namespace {

// Clipboard data set with no owner window cannot be set: the clipboard is
// opened on behalf of a hidden message-only window of this module.
HWND OwnerWindow() {
  static HWND s_window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                         nullptr, GetModuleHandleW(nullptr), nullptr);
  return s_window;
}

}  // namespace

const wchar_t* ClipboardGetText(unsigned maxChars, CArray<wchar_t>* text) {
  ASSERT(maxChars);
  ASSERT(text);
  ASSERT(!text->Count());
  if (IsClipboardFormatAvailable(CF_UNICODETEXT) && OpenClipboard(OwnerWindow())) {
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const wchar_t* src = (const wchar_t*)GlobalLock(data)) {
        // The block may hold no terminator: never read past its size.
        SIZE_T units = GlobalSize(data) / sizeof(wchar_t);
        for (SIZE_T i = 0; i < units && i + 1 < maxChars && src[i]; ++i)
          text->Add(src[i]);
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
  }
  text->Add(L'\0');
  return text->Ptr();
}

void ClipboardSetText(const wchar_t* text) {
  ASSERT(text);
  if (!OpenClipboard(OwnerWindow()))
    return;
  if (EmptyClipboard()) {
    size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, bytes)) {
      if (void* dest = GlobalLock(block)) {
        memcpy(dest, text, bytes);
        GlobalUnlock(block);
        if (!SetClipboardData(CF_UNICODETEXT, block))
          GlobalFree(block);
      } else {
        GlobalFree(block);
      }
    }
  }
  CloseClipboard();
}
