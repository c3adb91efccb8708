#pragma once
// Inside the game controls library.
#include <cstdint>

enum : uint32_t { UI_DLG_TITLE_CHARS = 64 };

// A dialog's title text: the title, and the hot-key text in brackets after
// two blanks when there is one; at most 64 characters, cut before a
// surrogate pair that would not fit whole.
void UiCtlDlgComposeTitle(const wchar_t* title, const wchar_t* hotkey, wchar_t (&out)[UI_DLG_TITLE_CHARS + 1]);
// The part of a web link's address its tooltip shows: without a leading
// "http://" (any case), and only the host of a wiki address. Cuts in place.
const char* UiCtlWebLinkTipText(char* address);
