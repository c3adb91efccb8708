#pragma once
// Declared here for callers; built with the download status indicator.

#include <cstdint>

void DnStatEnable(uint32_t flag);
