// The PvP equipment window's neighbours for its frame test (pvpitem_doubles.h).
#include "ov/ui/game/pvpitem/testing/pvpitem_doubles.h"

#include <gtest/gtest.h>

#include "base/rtl/array.h"
#include "engine/text/text.h"
#include "ov/account/acctcli.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/item/itemname.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmitemhelpers.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/ui/ui.h"
#include "ov/ui/uitip.h"

namespace pvpdouble {
// The functions below read this state anew on each call, so a test can change an answer between
// two messages. The scalars start at zero as globals, which differs from what Reset leaves:
// g_pvpCharacter true and g_pvpChapterMask 1.
std::map<uint32_t, uint32_t> g_profession;
std::map<uint32_t, uint32_t> g_bag;
std::map<std::pair<uint32_t, uint32_t>, uint32_t> g_equipped;
std::map<uint32_t, Item> g_items;
std::map<uint32_t, ItemCliEquipSpec> g_specs;
std::vector<uint32_t> g_unlockBits;
bool     g_unlocksReady;
bool     g_pvpCharacter;
uint32_t g_controlled;
uint32_t g_pvpChapterMask;
uint32_t g_rosterAgent;
std::map<FrameId, int32_t> g_swatch;
std::map<FrameId, uint32_t> g_imageStyle;
std::vector<std::string> g_calls;

void Reset() {
  g_profession.clear();
  g_bag.clear();
  g_equipped.clear();
  g_items.clear();
  g_specs.clear();
  g_unlockBits.clear();
  g_unlocksReady = false;
  g_pvpCharacter = true;
  g_controlled = 0;
  g_pvpChapterMask = 1;
  g_rosterAgent = 0;
  g_swatch.clear();
  g_imageStyle.clear();
  g_calls.clear();
}
namespace {
// The comma goes before each value but the first: {5, 7} gives "[5,7]". A count of 0 gives "[]"
// without reading values, so the pointer may then be null.
std::string List(uint32_t count, const uint32_t* values) {
  std::string s = "[";
  for (uint32_t i = 0; i < count; ++i)
    s += (i ? "," : "") + std::to_string(values[i]);
  return s + "]";
}
}  // namespace
}  // namespace pvpdouble

using namespace pvpdouble;

uint32_t MissionCliGetPvpChapterMask() { return g_pvpChapterMask; }
uint32_t CharCliAgentGetControlled() { return g_controlled; }
uint32_t CharCliIsPvpCharacter() { return g_pvpCharacter ? 1 : 0; }
uint32_t CharCliGetPrimaryProfession(uint32_t agent) {
  auto it = g_profession.find(agent);
  return it == g_profession.end() ? 0 : it->second;
}
const CharCliAttribRecord* CharCliGetAttrib(uint32_t, uint32_t) { return nullptr; }

// The returned pointers lead into static strings, so they outlive the call, but the next call
// rewrites both texts; a caller that needs two names must copy the first.
void AccountCliUnlockGet(uint32_t unlock, uint32_t, const wchar_t** outName, const wchar_t** outDescription) {
  static std::wstring s_name, s_text;
  s_name = TextEncodeF(8, TEXT_PARAM_STR1, (L"Upgrade " + std::to_wstring(unlock)).c_str(), 0);
  s_text = TextEncodeF(8, TEXT_PARAM_STR1, L"Upgrade text", 0);
  *outName = s_name.c_str();
  *outDescription = s_text.c_str();
}
void AccountCliUnlockGetBits(const CArray<uint32_t>** bits) {
  static CArray<uint32_t> s_bits;
  // The array is shared by all calls; without the clear, each call would append the words again
  // behind the old ones.
  s_bits.Clear();
  for (uint32_t w : g_unlockBits)
    s_bits.Add(w);
  *bits = &s_bits;
}
bool AccountCliUnlockIsReady() { return g_unlocksReady; }

uint32_t GmItemGetAgentBag(uint32_t agent) {
  auto it = g_bag.find(agent);
  return it == g_bag.end() ? 0 : it->second;
}
// Type 46 has a text id of its own and the other types share one, so a test can tell only type 46
// apart by its text.
uint32_t GmItemTypeTextId(uint32_t itemType, uint32_t) { return itemType == 46 ? 100298 : 37284; }
bool ItemCliValidate(uint32_t item) { return g_items.count(item) != 0; }
const ItemCliData* ItemCliGetData(uint32_t item) {
  static ItemCliData s_data;
  auto it = g_items.find(item);
  if (it == g_items.end())
    return nullptr;
  // One static record serves every item, so a second call overwrites the first result. Clearing it
  // leaves the fields not set below at zero.
  s_data = {};
  s_data.type = (uint8_t)it->second.type;
  s_data.flags = it->second.flags;
  return &s_data;
}
// An inventory that no agent holds in g_bag fails the running test, but the call still goes on and
// answers from g_equipped, normally 0.
uint32_t ItemCliGetEquippedItem(uint32_t inventory, uint32_t slot, uint32_t* outVisible) {
  // The item client asserts that it knows the inventory.
  bool known = false;
  // g_bag is keyed by agent, so finding an inventory means scanning its values.
  for (const auto& b : g_bag)
    known = known || b.second == inventory;
  EXPECT_TRUE(known) << "equipment asked of inventory " << inventory;
  auto it = g_equipped.find({inventory, slot});
  // Visibility follows from the slot having an entry, even one that holds item 0.
  if (outVisible)
    *outVisible = it != g_equipped.end();
  return it == g_equipped.end() ? 0 : it->second;
}
uint32_t ItemCliGetTypeEquipSlot(uint32_t type) { return ItemTypeGet(type).equipSlot; }
// This string is separate from the one in ItemCliGetPvpItemName, so one name of each kind can be
// held at once. The description is null here, unlike that of an unlock.
void ItemCliGetNameEx(uint32_t item, uint32_t, uint32_t, uint32_t, const wchar_t** outName,
                      const wchar_t** outDescription) {
  static std::wstring s_name;
  s_name = TextEncodeF(8, TEXT_PARAM_STR1, (L"Item " + std::to_wstring(item)).c_str(), 0);
  *outName = s_name.c_str();
  *outDescription = nullptr;
}
void ItemCliGetPvpItemName(uint32_t pvpItem, uint32_t, const wchar_t** outName, const wchar_t** outDescription) {
  static std::wstring s_name;
  s_name = TextEncodeF(8, TEXT_PARAM_STR1, (L"PvP item " + std::to_wstring(pvpItem)).c_str(), 0);
  *outName = s_name.c_str();
  *outDescription = nullptr;
}
// Both outputs are written although the result is 0.
uint32_t ItemCliGetPvpItemAttribute(uint32_t, uint32_t* outAttribute, uint32_t* outValue) {
  *outAttribute = 51;
  *outValue = 0;
  return 0;
}
// The request is only recorded; the record becomes known when the test itself adds it to g_specs.
void ItemCliRequestEquipSpec(uint32_t inventory) { g_calls.push_back("RequestEquipSpec " + std::to_string(inventory)); }
// The output is written either way: zeroed with result 0 when the inventory has no record.
uint32_t ItemCliGetEquipSpec(uint32_t inventory, ItemCliEquipSpec* out) {
  auto it = g_specs.find(inventory);
  if (it == g_specs.end()) {
    *out = {};
    return 0;
  }
  *out = it->second;
  return 1;
}
bool ItemCliHasEquipSpec(uint32_t inventory) { return g_specs.count(inventory) != 0; }
void ItemCliPvpItemCreate(uint32_t inventory, uint32_t pvpItem, uint32_t count, const uint32_t* unlocks, uint32_t a,
                          uint32_t slot, uint32_t b) {
  // Inventory 7, item 12, unlocks {3, 4}, then 1, 2 and 0 give "Msg132 7 12 2 [3,4] 1 2 0". The
  // list has no spaces, so the fields stay separable at blanks.
  g_calls.push_back("Msg132 " + std::to_string(inventory) + " " + std::to_string(pvpItem) + " " +
                    std::to_string(count) + " " + List(count, unlocks) + " " + std::to_string(a) + " " +
                    std::to_string(slot) + " " + std::to_string(b));
}

uintptr_t UiPlaySound(const wchar_t*, bool) { return 0; }
int UiTipTextProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }

int GmPosseRosterProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Without a result pointer the message goes on to the next procedure like any other.
  if (hdr->msgId == POSSE_MSG_GET_SELECTED && result) {
    *static_cast<uint32_t*>(result) = g_rosterAgent;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
int GmCtlColorPickProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      // -1 stands until a select message arrives. Creation and destruction are still passed on
      // below, so the frame's other procedures see them.
      g_swatch[hdr->frameId] = -1;
      break;
    case FRAME_MSG_DESTROY:
      g_swatch.erase(hdr->frameId);
      break;
    case GM_COLOR_PICK_MSG_SELECT:
      // The swatch number is carried in the pointer value itself and is not dereferenced. No
      // notification is sent from here.
      g_swatch[hdr->frameId] = (int32_t)(uintptr_t)data;
      return 1;
    case GM_COLOR_PICK_MSG_GET_SELECTED:
      // The index operator adds a 0 for a frame without an entry, for instance one created before
      // Reset cleared the map.
      if (result)
        *static_cast<int32_t*>(result) = g_swatch[hdr->frameId];
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
int GmCtlItemImageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == GM_ITEM_IMAGE_MSG_SHOW)
    return 1;
  if (hdr->msgId == GM_ITEM_IMAGE_MSG_SET_STYLE) {
    g_imageStyle[hdr->frameId] = (uint32_t)(uintptr_t)data;
    return 1;
  }
  // Dropping the entry keeps a destroyed frame's style out of what a test reads; the message then
  // continues to the next procedure.
  if (hdr->msgId == FRAME_MSG_DESTROY)
    g_imageStyle.erase(hdr->frameId);
  return FrameCallNextProc(hdr, data, result);
}
