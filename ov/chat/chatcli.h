#pragma once
// Declared here for callers; built with the chat client.

#include <cstdint>

void ChatLogClear();
void ChatLogStart();
void ChatLogAddLine(const wchar_t* codedLine, uint32_t channelKind);
// The game view took the per-frame work over, and gave it back.
void ChatLogGameViewStarted();
void ChatLogGameViewEnded();
void ChatEditRefresh();
