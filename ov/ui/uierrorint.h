#pragma once
// Shared by the error texts and boxes.

#include <cstdint>

// Text id with a name as its literal parameter; units a literal text cannot
// carry become '?', and the name is cut at 64 units.
const wchar_t* UiErrorNamedText(uint32_t textId, const wchar_t* name);
