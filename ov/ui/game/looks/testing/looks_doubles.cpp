// Doubles of the looks windows' neighbours (looks_doubles.h).
#include "ov/ui/game/looks/testing/looks_doubles.h"

#include <cstdio>

#include "base/rtl/err.h"
#include "ov/account/acctcli.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charrequest.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/composite/composite.h"
#include "ov/item/itemcli.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/controls/gmdoll.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmitemhelpers.h"
#include "ov/ui/ui.h"

namespace LooksDoubles {
std::map<uint32_t, Item>     g_items;
std::map<uint32_t, uint32_t> g_typeSlots;
std::map<uint32_t, uint32_t> g_worn;
uint32_t                     g_displayFlags = 0, g_appearance = 0;
bool                         g_hasInventory = true;
std::vector<std::string>     g_requests;
std::vector<Msg>             g_msgs;
std::map<uint32_t, uint32_t> g_featureUnused;
bool                         g_gameMaster = false;
std::map<std::vector<uint32_t>, uint32_t> g_choices, g_hairStyles;
std::map<uint32_t, uint32_t>              g_hairColors, g_skinColors;
std::map<uint32_t, uint32_t>              g_featureCount;
std::map<uint32_t, CharCliHeroData>       g_heroes;
std::wstring                              g_playerName;

// Copies come back in the order the messages were recorded, so the last element is the latest
// value a window sent. No match gives an empty vector.
std::vector<Msg> MsgsOf(FrameId frame, uint32_t msg) {
  std::vector<Msg> out;
  for (const Msg& m : g_msgs)
    if (m.frame == frame && m.msg == msg)
      out.push_back(m);
  return out;
}

// The globals outlive a single test, so one that skips this call inherits the items, requests and
// messages of the test before. It also sets a non-zero appearance word and a player name, which
// are 0 and empty at start-up. s_data needs no entry here because ItemCliGetData clears it on
// every call.
void Reset() {
  g_items.clear();
  g_typeSlots.clear();
  g_worn.clear();
  g_displayFlags = 0;
  g_appearance = 0x1234567;
  g_hasInventory = true;
  g_requests.clear();
  g_msgs.clear();
  g_featureUnused.clear();
  g_gameMaster = false;
  g_choices.clear();
  g_hairStyles.clear();
  g_hairColors.clear();
  g_skinColors.clear();
  g_featureCount.clear();
  g_heroes.clear();
  g_playerName = L"Bram Stone";
}
}  // namespace LooksDoubles

using namespace LooksDoubles;

namespace {
// One record serves every ItemCliGetData call: the next call overwrites what an earlier pointer
// shows, so copy the fields before asking for a second item.
ItemCliData s_data;
// Uses find, not operator[], which would insert a default Item and make ItemCliValidate accept the
// unknown id from then on.
const Item* Find(uint32_t item) {
  auto it = g_items.find(item);
  return it == g_items.end() ? nullptr : &it->second;
}
}  // namespace

bool ItemCliValidate(uint32_t item) { return Find(item) != nullptr; }
const ItemCliData* ItemCliGetData(uint32_t item) {
  const Item* i = Find(item);
  ASSERTMSG(i, "ptr");
  // Clears what the previous item left; fields not set below read 0.
  s_data = {};
  // Narrowed to the record's field widths: a type of 261 would arrive as 5, and a packedColor
  // keeps its low 16 bits.
  s_data.type = (uint8_t)i->type;
  s_data.flags = i->flags;
  s_data.packedColor = (uint16_t)i->packedColor;
  return &s_data;
}
uint32_t ItemCliGetQuantity(uint32_t item) {
  const Item* i = Find(item);
  ASSERTMSG(i, "ptr");
  return i->quantity;
}
// The two results differ for an item without colours: *out gets 0 while the return value is 14.
// With colours set, both carry the same value.
uint32_t ItemCliGetDyeColor(uint32_t item, uint32_t* out) {
  const Item* i = Find(item);
  ASSERTMSG(i && out, "components");
  *out = i->colors;
  return i->colors ? i->colors : 14;
}
// An absent type must give 9, since 0 is a slot a test can register; that is why this doesn't go
// through Lookup, which answers 0.
uint32_t ItemCliGetTypeEquipSlot(uint32_t type) {
  auto it = g_typeSlots.find(type);
  return it == g_typeSlots.end() ? 9 : it->second;
}
uint32_t ItemCliGetInventoryAgent() { return g_hasInventory ? kInventory : 0; }
// Only kInventory wears anything; asking with kPlayer gives 0. *outVisible becomes 1 even when the
// slot turns out empty.
uint32_t ItemCliGetEquippedItem(uint32_t agent, uint32_t slot, uint32_t* outVisible) {
  if (outVisible)
    *outVisible = 1;
  auto it = g_worn.find(slot);
  return agent == kInventory && it != g_worn.end() ? it->second : 0;
}
// An unknown item answers 0 here, where the data, quantity and dye colour calls assert.
uint32_t ItemCliGetOwnerAgent(uint32_t item) {
  const Item* i = Find(item);
  return i ? i->owner : 0;
}
// All four dye words are read and written out whatever the count, so dyes must point to four
// words. Item 4 with the single dye 6 and zeros after it gives "dye 4 1 6 0 0 0".
void ItemCliDyeMix(uint32_t item, uint32_t count, const uint32_t* dyes) {
  ASSERT(count >= 1 && count <= 4);
  char line[128];
  std::snprintf(line, sizeof line, "dye %u %u %u %u %u %u", item, count, dyes[0], dyes[1], dyes[2], dyes[3]);
  g_requests.push_back(line);
}
uint32_t GmItemGetInventoryAgent(uint32_t inventory) { return inventory == kInventory ? kPlayer : 0; }
uint32_t CharCliAgentGetControlled() { return kPlayer; }
uint32_t CharCliGetDisplayFlags() { return g_displayFlags; }
bool     CompositeGetSummary(HandleRec*, CompositeSummary* summary) {
  *summary = {};
  summary->appearance = g_appearance;
  return true;
}
// The line holds 63 characters, so a name beyond 57 is cut after the "sound " prefix.
uintptr_t UiPlaySound(const wchar_t* name, bool) {
  char line[64];
  std::snprintf(line, sizeof line, "sound %ls", name);
  g_requests.push_back(line);
  return 0;
}

namespace {
uint32_t Lookup(const std::map<std::vector<uint32_t>, uint32_t>& m, std::vector<uint32_t> key) {
  auto it = m.find(key);
  return it == m.end() ? 0 : it->second;
}
uint32_t Lookup(const std::map<uint32_t, uint32_t>& m, uint32_t key) {
  auto it = m.find(key);
  return it == m.end() ? 0 : it->second;
}
}  // namespace
uint32_t AccountCliGetFeatureUnused(uint32_t feature) { return Lookup(g_featureUnused, feature); }
uint32_t AccountCliGetFeatureCount(uint32_t feature) { return Lookup(g_featureCount, feature); }
const CharCliHeroData* CharCliGetHeroData(uint32_t hero) {
  auto it = g_heroes.find(hero);
  return it == g_heroes.end() ? nullptr : &it->second;
}
// Slots 0 to 7 map to heroes 28 to 35, the ids to use as keys in g_heroes; slot 3 is hero 31.
uint32_t ConstCharGetMercenaryHero(uint32_t slot) {
  ASSERTMSG(slot < 8, "id < 8");
  return 28 + slot;
}
uint32_t       MissionCliGetPlayerId() { return 7; }
// The pointer leads into g_playerName, so assigning the name or calling Reset can invalidate it.
// The player id 7 is separate from the agent id kPlayer.
const wchar_t* CharCliGetPlayerCharName(uint32_t player) { return player == 7 ? g_playerName.c_str() : nullptr; }
void           CharCliSetMercenaryLook(uint32_t hero, uint32_t chatter) {
  char line[48];
  std::snprintf(line, sizeof line, "merc set %u %u", hero, chatter);
  g_requests.push_back(line);
}
void CharCliDismissMercenary(uint32_t hero) {
  char line[48];
  std::snprintf(line, sizeof line, "merc clear %u", hero);
  g_requests.push_back(line);
}
bool     MissionCliIsGameMaster() { return g_gameMaster; }
void     CharCliHairstyleRequest(uint32_t value) {
  char line[32];
  // Padded to eight upper-case digits: 0x1234567 is logged as "look 01234567", which a test must
  // match exactly.
  std::snprintf(line, sizeof line, "look %08X", value);
  g_requests.push_back(line);
}
uint32_t ConstCharGetAppearance(uint32_t aspect, uint32_t group, uint32_t profession, uint32_t sex) {
  return Lookup(g_choices, {aspect, group, profession, sex});
}
uint32_t ConstCharGetHairStyleCount(uint32_t profession, uint32_t sex) { return Lookup(g_hairStyles, {profession, sex}); }
uint32_t ConstCharGetHairColorCount(uint32_t profession) { return Lookup(g_hairColors, profession); }
uint32_t ConstCharGetSkinColorCount(uint32_t profession) { return Lookup(g_skinColors, profession); }

namespace {
// Messages 71 to 91 are stored and answered with 1 without reaching the next procedure; everything
// else is passed on, so the frame keeps its ordinary handling.
int Record(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId >= 71 && hdr->msgId <= 91) {
    Msg m = {hdr->frameId, hdr->msgId, {0, 0, 0}};
    // Records of words: the doll's 72 and 74 to 83 but 80, the item image's
    // 75 and 76; the others carry their value itself.
    const bool value = hdr->msgId < 72 || hdr->msgId == 73 || hdr->msgId == 80 || hdr->msgId > 83;
    // Here the pointer argument is itself the number, and reading through it would access a bogus
    // address. For the record messages a null pointer leaves the three words 0.
    if (value) {
      m.w[0] = (uint32_t)(uintptr_t)data;
    } else if (data) {
      const uint32_t* w = static_cast<const uint32_t*>(data);
      // The count follows the size of each message's record, because reading three words from a
      // shorter one would run past its end. Words not read stay 0.
      const uint32_t  n = hdr->msgId == DOLL_MSG_SET_BACKGROUND_COLOR || hdr->msgId == DOLL_MSG_SET_FRAMING ? 2
                          : hdr->msgId == DOLL_MSG_SET_FADE || hdr->msgId == DOLL_MSG_SET_COMPOSITE ||
                                    hdr->msgId == DOLL_MSG_SET_COMPOSITE_ALT
                              ? 1
                                                                                                           : 3;
      for (uint32_t i = 0; i < n; ++i)
        m.w[i] = w[i];
    }
    g_msgs.push_back(m);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
}  // namespace

int GmDollProc(const FrameMsgHdr* hdr, void* data, void* result) { return Record(hdr, data, result); }
// The item image's 75 and 76 carry three words.
int GmCtlItemImageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Handled before Record, whose word counts are chosen by the doll's message ids. The show
  // message stores three words, the size message two with a 0 third; without data both fall
  // through to Record.
  if ((hdr->msgId == GM_ITEM_IMAGE_MSG_SHOW || hdr->msgId == GM_ITEM_IMAGE_MSG_SET_SIZE) && data) {
    const uint32_t* w = static_cast<const uint32_t*>(data);
    g_msgs.push_back({hdr->frameId, hdr->msgId, {w[0], w[1], hdr->msgId == GM_ITEM_IMAGE_MSG_SHOW ? w[2] : 0}});
    return 1;
  }
  return Record(hdr, data, result);
}
