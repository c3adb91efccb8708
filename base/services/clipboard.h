#pragma once
// Unicode text on the Windows clipboard (built only for Windows).

#include "base/rtl/array.h"

// Copies at most maxChars - 1 characters of the clipboard's Unicode text into
// the empty array and terminates it; returns the array's text, empty when the
// clipboard holds no text or cannot be opened.
const wchar_t* ClipboardGetText(unsigned maxChars, CArray<wchar_t>* text);
// Puts the text on the clipboard as Unicode text; nothing happens when the
// clipboard cannot be opened.
void ClipboardSetText(const wchar_t* text);
