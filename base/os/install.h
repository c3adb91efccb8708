#pragma once
// Installation: the installer's own texts, installing, uninstalling and
// self-patching, and the install-folder dialog.

#include <cstdint>

// ---------------------------------------------------------------------------
// Install strings: 15 narrow texts that start-up hands over (the pointers are
// kept, the texts stay where start-up keeps them).

enum : unsigned {
  IN_STR_GAME_NAME       = 0,   // message box captions, link and folder names
  IN_STR_PATH_LABEL      = 1,
  IN_STR_TREE_LABEL      = 2,
  IN_STR_DIALOG_CAPTION  = 3,
  IN_STR_CHECK_CAPTION   = 4,   // also the prefix of the empty-path message
  IN_STR_CANNOT_WRITE    = 5,   // also the missing-rights message
  IN_STR_OK              = 6,
  IN_STR_CANCEL          = 7,
  IN_STR_SUPPORT1_NAME   = 9,
  IN_STR_SUPPORT2_NAME   = 10,
  IN_STR_SUPPORT1_URL    = 11,
  IN_STR_SUPPORT2_URL    = 12,
  IN_STR_LOW_DISK        = 13,  // format: required and available megabytes
  IN_STR_UNINSTALLED     = 14,
  IN_STRINGS             = 15,
};

void           IInStrSet(const char* const strings[IN_STRINGS]);
// An index above 14 is fatal; a string start-up left out is empty.
const char*    InStrGet(unsigned index);
wchar_t*       InStrGetWide(unsigned index, unsigned chars, wchar_t* buffer);
// Sets the texts of a dialog's (HWND) controls: id 0 is the dialog itself.
void           InStrSetDialogTexts(void* dialog, unsigned count, const uint8_t* ids, const uint8_t* indices);
// The game name in wide form; empty before IInStrSet.
const wchar_t* IInStrGetLocalizedGameName();
