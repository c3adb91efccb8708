#pragma once
// Doubles for the game controls' tests: items of the item client, the
// account client's unlock texts, composite geometry ids, the icon caches
// (textures of the icons' files through the graphics double), the archive's
// file presence and the credits module.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/frame/frame.h"

namespace GmCtlDoubles {

struct Item {
  uint32_t modelFileId = 0;
  uint32_t flags = 0;
  uint32_t quantity = 1;
};

void Reset();
// Items the item client knows.
std::map<uint32_t, Item>& Items();
// Archive files present.
std::set<uint32_t>& Files();
// Composite ids with a geometry file (id -> file).
std::map<uint32_t, uint32_t>& Geometry();
// "CreditsShowChapter <chapter>" calls; items the double adds per call.
std::vector<std::string>& Calls();
uint32_t& CreditItems();
// Heights of the credits' list items.
float& CreditItemHeight();

}  // namespace GmCtlDoubles
