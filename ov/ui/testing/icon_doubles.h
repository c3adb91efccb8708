#pragma once
// Doubles for the icon caches' tests: the item client's items, the
// composites' UI textures and the skills' icon files. Every load is
// recorded; textures are made by the graphics double.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace IconDoubles {

void Reset();
// Every call: "ui <model file> <item flags hex> <packed colour hex> <colour byte>",
// "skill <id>" (the skill's icon file is its id + 50,000; 0 for the skills
// of NoIconSkills).
std::vector<std::string>& Calls();
// Items the item client does not know; every other id is an item whose
// model file is its id + 7,000, packed colour its id & 0xFFFF, colour byte
// its id & 0xFF and flags 0x100.
std::set<uint32_t>& UnknownItems();
std::set<uint32_t>& NoIconSkills();
// Loads of item composites give no texture while set.
bool& NullTextures();

}  // namespace IconDoubles
