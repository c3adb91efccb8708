#pragma once
// The bundle button's state: the held bundle and whether the button fades
// in (1), out (-1) or stays (0) when the held item becomes `item`.
#include <cstdint>

struct GmBundleStep {
  uint32_t bundle;
  int32_t  show;
};
GmBundleStep GmBundleSet(uint32_t held, uint32_t item);
