#pragma once
// Declared here for callers; built with the error texts and error boxes.
#include <cstdint>

#include "engine/frame/frame.h"

// Boxes, created as a child of the parent (0: the root) under the child
// code. Result records are read within the byte count; for request kind 29
// the server address lies at byte 56 and the flag word at byte 80.
FrameId UiErrorCreateText(FrameId parent, int32_t childCode, const wchar_t* codedText, bool noImage, bool wide);
FrameId UiErrorCreateBox(FrameId parent, int32_t childCode, uint32_t kind, const void* record, uint32_t bytes);
