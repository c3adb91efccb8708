#pragma once
// Doubles of the inventory windows' neighbours: the item client's queries
// over explicit items and bags, its requests and the sounds recorded as
// lines, the controlled agent, the item image recording its style and item.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/frame/frame.h"

namespace InvDoubles {
constexpr uint32_t kPlayer = 20;
struct Item {
  uint32_t type = 5, flags = 0, quantity = 1;
  bool     equippable = false;
  uint32_t equipMask = 0, equipSlot = 9, owner = kPlayer;
  uint32_t toolKind = 10, componentKind = 46, formula = 1498;
  uint32_t ownBagSlot = 21, bagCount = 0;  // bag items
  uint32_t element = 41;                   // crafting element, 41 none
  uint32_t dyeColor = 0;                   // a dye's packed colour; 0 the identity
};
extern std::map<uint32_t, Item>                  g_items;
extern std::map<int32_t, std::vector<uint32_t>>  g_bags;  // bag slot -> positions
extern std::map<int32_t, uint32_t>               g_bagItems;  // bag slot -> bag item
extern std::vector<std::string>                  g_requests;
extern std::vector<std::string>                  g_logs;
struct Image {
  uint32_t style = 0, item = 0, key = 0;
};
extern std::map<FrameId, Image> g_images;
extern uint32_t g_dragImages;  // item images made with a parameter: drag frames
extern std::map<uint32_t, uint32_t> g_prefs;  // value preferences; flags at 1000 + id
extern std::map<uint32_t, uint32_t> g_worn;  // equipment slot -> item (of any agent shown)
extern uint32_t                     g_displayFlags, g_guildStatus, g_rosterSelected;
extern std::map<FrameId, uint32_t>  g_menuValues;  // the toggles' drop menus
extern std::map<FrameId, std::wstring> g_texts;     // the text controls' coded texts
extern std::map<uint32_t, uint32_t>    g_titleTiers;  // title -> its current tier's value
extern uint32_t g_gold, g_storageGold, g_storagePanes, g_chapterMask, g_storageFeature;
// The page control double: pages (code -> frame, 0 for a placeholder), the
// disabled ones and the selection.
extern std::map<int32_t, FrameId> g_pages;
extern std::map<int32_t, std::wstring> g_pageCaptions;  // coded
extern std::map<int32_t, bool>    g_pageDisabled;
extern int32_t                    g_pageSelected;
// The crafting elements' constant rows {flags, cell}: by default element e
// at cell e, none hidden.
extern uint32_t g_elementFlags[41], g_elementCells[41];
void Reset();
}  // namespace InvDoubles
