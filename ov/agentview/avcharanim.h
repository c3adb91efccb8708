#pragma once
// Character animation data (shared per model file): shut-down.
#include <cstdint>

void AvCharAnimShutdown();
