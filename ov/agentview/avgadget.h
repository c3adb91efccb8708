#pragma once
// Gadget views: the module's shut-down (the drop-pair list).
#include <cstdint>

void AvGadgetShutdown();
