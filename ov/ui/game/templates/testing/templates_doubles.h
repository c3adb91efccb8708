#pragma once
// The template windows' neighbours for their tests: the character, mission,
// party and item clients' readers answer from the state below, and their
// requests are recorded as text in g_calls ("Msg63 <agent> <profession>",
// "Msg14 <agent> <count> [ids] [values]", "Msg91 <agent> <count> [skills]",
// "Msg132 <inventory> <item> <count> [unlocks] <dye> <slot> <last>",
// "RequestEquipSpec <inventory>").

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ov/char/cli/charattrib.h"
#include "ov/item/itemcli.h"

namespace tpldouble {
struct Agent {
  uint32_t primary = 0, secondary = 0;
  std::vector<uint32_t> professions;            // CharCliHasProfession
  std::vector<CharCliAttribRecord> attribs;     // CharCliEnumAttribs order
  uint32_t skills[8] = {};
  const wchar_t* name = nullptr;                // CharCliGetCharacterName
  uint32_t bag = 0;                             // GmItemGetAgentBag
};
struct Item {
  uint32_t flags = 0;
  uint32_t pvpIndex = 0;
};
extern std::map<uint32_t, Agent> g_agents;
extern std::map<std::pair<uint32_t, uint32_t>, uint32_t> g_equipped;  // (inventory, slot) -> item
extern std::map<uint32_t, Item> g_items;
extern std::map<uint32_t, ItemCliEquipSpec> g_equipSpecs;  // by inventory; absent: not readable
extern uint32_t g_controlled;
extern bool     g_observer;
extern bool     g_pvpCharacter;
extern bool     g_enterLocked;
extern uint32_t g_map;
extern uint32_t g_chapterMask, g_pvpChapterMask;
extern uint32_t g_missionFlags, g_missionKind, g_missionId;
extern std::vector<std::string> g_calls;
void Reset();
}  // namespace tpldouble
