#pragma once
// Dropped-item views: the module's shut-down (the waiting list).
#include <cstdint>

void AvItemShutdown();
