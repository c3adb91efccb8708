#pragma once
// The communication client: system lines posted to the chat.
// Declared here for callers; built with the communication client (the
// result texts are built: commerror.cpp).

#include <cstdint>

void CommCliReset();
void CommCliPostCoded(uint32_t channel, const wchar_t* codedText);
// The text id shown for a server's result code; 0 when it has none.
uint32_t CommCliGetErrorText(uint32_t code);
