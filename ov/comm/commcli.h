#pragma once
// The communication client: system lines posted to the chat.
// Declared here for callers; built with the communication client.

#include <cstdint>

void CommCliReset();
void CommCliPostCoded(uint32_t channel, const wchar_t* codedText);
