#pragma once
// What the store's controls call beside the frame system in their tests:
// the UI sound (recorded by name) and the art cache (files asked for, and
// the set of those read).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace StoreSoundDoubles {
std::vector<std::wstring>& Played();
std::vector<uint32_t>&     ArtAsked();
std::set<uint32_t>&        ArtReady();
}
