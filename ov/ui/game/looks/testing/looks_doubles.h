#pragma once
// Doubles of the looks windows' neighbours: the item client's items and
// requests, the controlled character, the composite summary, the sounds,
// and the game view's doll and item image recording their messages.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "ov/char/cli/charhero.h"

namespace LooksDoubles {
constexpr uint32_t kPlayer = 20;     // the controlled agent
constexpr uint32_t kInventory = 30;  // its inventory
struct Item {
  uint32_t type = 5, flags = 0, quantity = 1, colors = 0, packedColor = 0;
  uint32_t owner = kInventory;
};
extern std::map<uint32_t, Item>     g_items;
extern std::map<uint32_t, uint32_t> g_typeSlots;  // item type -> equipment slot (9 when absent)
extern std::map<uint32_t, uint32_t> g_worn;       // equipment slot -> item
extern uint32_t                     g_displayFlags, g_appearance;
extern bool                         g_hasInventory;
// Requests and sounds as lines: "dye <item> <count> <d0> <d1> <d2> <d3>",
// "look <word in hex>", "merc set <hero> <chatter>", "merc clear <hero>",
// "sound <file name>".
extern std::vector<std::string> g_requests;
// Messages 71 to 91 to the doll and the item image, with up to three words
// of their payload (a value message has it as its first word).
struct Msg {
  FrameId  frame;
  uint32_t msg;
  uint32_t w[3];
};
extern std::vector<Msg> g_msgs;
// Account features left (unused), the game master flag, and the appearance
// tables: choices by {aspect, group, profession, sex}, hair styles by
// {profession, sex}, hair and skin colours by profession (0 when absent).
extern std::map<uint32_t, uint32_t> g_featureUnused;
extern bool                         g_gameMaster;
extern std::map<std::vector<uint32_t>, uint32_t> g_choices;
extern std::map<std::vector<uint32_t>, uint32_t> g_hairStyles;
extern std::map<uint32_t, uint32_t>              g_hairColors, g_skinColors;
// Account feature amounts; the hero records (by hero id); the playing
// character's name.
extern std::map<uint32_t, uint32_t> g_featureCount;
extern std::map<uint32_t, struct CharCliHeroData> g_heroes;
extern std::wstring                               g_playerName;
std::vector<Msg>        MsgsOf(FrameId frame, uint32_t msg);
void                    Reset();
}  // namespace LooksDoubles
