#pragma once
// Agent flags (ghosts planted on the ground): shut-down.
#include <cstdint>

void AvFlagShutdown();
