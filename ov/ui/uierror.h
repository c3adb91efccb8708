#pragma once
// Declared here for callers; built with the error texts and error boxes.

#include <cstdint>

#include "engine/frame/frame.h"

FrameId UiErrorCreateText(FrameId parent, int32_t childCode, const wchar_t* codedText, uint32_t flagA,
                          uint32_t flagB);
FrameId UiErrorCreateBox(FrameId parent, int32_t childCode, uint32_t requestKind, const void* record,
                         uint32_t bytes);
// The result record of a travel request (request kind 29) as the game root
// fills it from a travel result: the code, the flag word and the address.
struct UiErrorTravelRecord {
  uint32_t code;
  uint32_t flags;
  uint8_t  address[24];
};
