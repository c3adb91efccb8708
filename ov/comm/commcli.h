#pragma once
// Declared here for callers; built with the comm client.

#include <cstdint>

void CommCliReset();
void CommCliPostCoded(uint32_t channel, const wchar_t* codedText);
