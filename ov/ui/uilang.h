#pragma once
// Declared here for callers; built with the UI languages.

#include <cstdint>

uint32_t UiLanguageGetPrimary(uint32_t use);
// Reason of a refusal in *reason.
bool     UiLanguageIsAllowed(uint32_t language, uint32_t use, uint32_t* reason);
void     UiLanguageReset();
void     UiLanguageUseAlternate();
void     UiLanguageRestore();
