#pragma once
// The communication client: system lines posted to the chat.

#include <cstdint>

// Declared here for callers; built with the communication client.
// Posts a coded system line on a chat channel.
void CommCliPostCoded(uint32_t channel, const wchar_t* codedText);
