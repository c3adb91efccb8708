// The installer's texts.
#include <windows.h>

#include "base/os/codepage.h"
#include "base/os/install.h"
#include "base/rtl/err.h"

namespace {
const char* s_installStrings[IN_STRINGS];
wchar_t s_gameName[MAX_PATH];
}  // namespace

// Keeps the pointers and not the texts, so the strings must outlive their use. The wide game name
// is converted once here, after the loop has filled the table it is read from.
void IInStrSet(const char* const strings[IN_STRINGS]) {
  for (unsigned i = 0; i < IN_STRINGS; ++i)
    s_installStrings[i] = strings[i];
  OsStrToWide(s_gameName, InStrGet(IN_STR_GAME_NAME), MAX_PATH);
}

// An entry that is null or not yet set reads as "", so callers need no null check; an index of
// IN_STRINGS or more is fatal.
const char* InStrGet(unsigned index) {
  ASSERTMSG(index < arrsize(s_installStrings), "index < arrsize(s_installStrings)");
  return s_installStrings[index] ? s_installStrings[index] : "";
}

wchar_t* InStrGetWide(unsigned index, unsigned chars, wchar_t* buffer) {
  OsStrToWide(buffer, InStrGet(index), chars);
  return buffer;
}

// ids and indices run in parallel, and id 0 means the dialog's own caption: {0, 101} with {3, 1}
// puts text 3 in the title and text 1 in control 101.
void InStrSetDialogTexts(void* dialog, unsigned count, const uint8_t* ids, const uint8_t* indices) {
  for (unsigned i = 0; i < count; ++i) {
    const char* text = InStrGet(indices[i]);
    HWND window = ids[i] ? GetDlgItem(static_cast<HWND>(dialog), ids[i]) : static_cast<HWND>(dialog);
    wchar_t wide[1024];
    OsStrToWide(wide, text, 1024);
    OsSetWindowText(window, wide);
  }
}

const wchar_t* IInStrGetLocalizedGameName() { return s_gameName; }
