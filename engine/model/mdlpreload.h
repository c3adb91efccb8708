#pragma once
// What tests see of the preloads (mdlpreload).
#include <cstdint>

#include "base/rtl/exe/file.h"

// Entries held, entries still pending, whether the file id has one.
uint32_t ModelPreloadCount();
uint32_t ModelPreloadPendingCount();
bool     ModelPreloadHas(uint32_t fileId);
// Whether a preload's read has completed (null: FileIsReadComplete).
void     ModelPreloadSetReadProbe(bool (*probe)(HFile));
