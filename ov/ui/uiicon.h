#pragma once
// The UI's icon caches.
#include <cstdint>

// Declared here for callers; built with the icon cache.
// Drops the cached icon of an item, so that its next use draws it anew.
void UiIconForgetItem(uint32_t item);
