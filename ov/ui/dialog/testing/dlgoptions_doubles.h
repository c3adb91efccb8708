#pragma once
// Stand-ins for the options dialog's tests: the option pages built
// elsewhere, the key map and window preferences beyond the UI's doubles,
// and the sound system's distance model and categories.
#include <cstdint>
#include <vector>

#include "ov/pref/pref.h"

namespace DlgOptDoubles {

struct State {
  // Option pages created: {page procedure index 0 general, 1 graphics, 2 sound}.
  std::vector<uint32_t> pagesCreated;
  uint32_t              keyMap[PREF_KEYS] = {};
  uint32_t              keyMapStores = 0;
  // Windows shown by default (the default record has flags 3).
  bool                  shownByDefault[PREF_WINDOWS] = {};
  struct Rolloff {
    float rolloff, minRatio, maxRatio, defaultDistance;
  };
  std::vector<Rolloff>  rolloffs;
  int32_t               categoryLevel = 0;  // what the category query answers
  std::vector<std::pair<uint32_t, int32_t>> categorySets;
};
State& Get();
// Clears the state; the key map becomes the default map.
void Reset();

}  // namespace DlgOptDoubles
