#pragma once
// The UI's languages for texts and speech.

#include <cstdint>

// Declared here for callers; built with the languages.
enum : uint32_t { UI_LANGUAGE_USE_TEXT = 0, UI_LANGUAGE_USE_SPEECH = 1 };
// The current language of that use.
uint32_t UiLanguageGetPrimary(uint32_t use);
