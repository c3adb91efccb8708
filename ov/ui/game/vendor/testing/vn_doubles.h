#pragma once
// Doubles of the vendor window's neighbours for its tests and fuzz target:
// the item client (items, gold, the player's bags and worn items), the
// character client's transactions, the preferences, the UI services, the
// gold display (its amount kept as user data), the item image and tooltip,
// and the panes built elsewhere (which record what they hear).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "ov/item/itemcli.h"

namespace VnDoubles {

struct Item {
  ItemCliData data;
  uint32_t    quantity;
  uint32_t    equipSlot  = 9;
  uint32_t    setMask    = 0;
  uint32_t    customized = 0;
};
// The player's inventory: bag slot -> {bag item, items}.
struct Bag {
  uint32_t              bagItem;
  std::vector<uint32_t> items;
};
struct Transact {
  uint32_t kind, giveGold, giveCount, giveItem, giveQuantity, recvGold, recvCount, recvItem, recvQuantity;
};
struct ErrorText {
  FrameId      parent;
  int32_t      code;
  std::wstring coded;
};
constexpr uint32_t kPlayer = 77;

extern std::map<uint32_t, Item>     g_items;
extern uint32_t                     g_gold;
extern std::map<int32_t, Bag>       g_bags;
extern std::map<uint32_t, uint32_t> g_worn;  // equipment slot -> item
extern std::map<uint32_t, uint32_t> g_prefs;
extern std::vector<Transact>        g_transacts;
extern std::vector<std::wstring>    g_sounds;
extern std::vector<std::string>     g_heard;  // "proc message" of the doubled panes
extern std::vector<ErrorText>       g_errors;

void Reset();

}  // namespace VnDoubles
