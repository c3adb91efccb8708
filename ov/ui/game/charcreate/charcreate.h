#pragma once
// Declared here for callers; built with the character creation.

#include <cstdint>

#include "engine/frame/frame.h"

int      CharCreateProc(const FrameMsgHdr* hdr, void* data, void* result);
// The profession of a packed appearance word.
uint32_t CharAppearanceGetProfession(uint32_t appearance);
