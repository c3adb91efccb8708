#pragma once
// The PvP equipment window's neighbours for its frame test: the item,
// character, account and mission clients answer from the state below; the
// roster, colour picker and item image are plain frames that keep what they
// were told. Requests are recorded in g_calls ("Msg132 <inventory> <item>
// <count> [unlocks] <dye> <slot> <last>", "RequestEquipSpec <inventory>").

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/frame/frame.h"
#include "ov/item/itemcli.h"

namespace pvpdouble {
struct Item {
  uint32_t type = 0;
  uint32_t flags = 0;
};
extern std::map<uint32_t, uint32_t> g_profession;                     // agent -> primary profession
extern std::map<uint32_t, uint32_t> g_bag;                            // agent -> inventory
extern std::map<std::pair<uint32_t, uint32_t>, uint32_t> g_equipped;  // (inventory, slot) -> item
extern std::map<uint32_t, Item> g_items;
extern std::map<uint32_t, ItemCliEquipSpec> g_specs;  // by inventory; absent: not known
extern std::vector<uint32_t> g_unlockBits;
extern bool     g_unlocksReady;
extern bool     g_pvpCharacter;
extern uint32_t g_controlled;
extern uint32_t g_pvpChapterMask;
extern uint32_t g_rosterAgent;                  // the roster's selection (0: none yet)
extern std::map<FrameId, int32_t> g_swatch;     // colour picker -> selected swatch
extern std::map<FrameId, uint32_t> g_imageStyle;  // item image -> style
extern std::vector<std::string> g_calls;
void Reset();
}  // namespace pvpdouble
