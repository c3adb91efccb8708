// Doubles of the vendor window's neighbours (vn_doubles.h).
#include "ov/ui/game/vendor/testing/vn_doubles.h"

#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/cli/chartrade.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/ui.h"
#include "ov/ui/uierror.h"

namespace VnDoubles {
// Keyed by item id. The lookups below test count() before using operator[], because operator[]
// would insert a blank entry for an unknown id and ItemCliValidate would then accept it.
std::map<uint32_t, Item>     g_items;
uint32_t                     g_gold;
std::map<int32_t, Bag>       g_bags;
std::map<uint32_t, uint32_t> g_worn;
std::map<uint32_t, uint32_t> g_prefs;
std::vector<Transact>        g_transacts;
std::vector<std::wstring>    g_sounds;
std::vector<std::string>     g_heard;
std::vector<ErrorText>       g_errors;

void Reset() {
  g_items.clear();
  // Each reset leaves 1000 gold to spend; before the first Reset the amount is zero, as for any
  // static.
  g_gold = 1000;
  g_bags.clear();
  g_worn.clear();
  g_prefs.clear();
  g_transacts.clear();
  g_sounds.clear();
  g_heard.clear();
  g_errors.clear();
}
}  // namespace VnDoubles

using namespace VnDoubles;

// ---- the item client ----
bool               ItemCliValidate(uint32_t item) { return g_items.count(item) != 0; }
// The pointer leads into the map's own node: it survives the adding of other items, and dangles
// once this item is erased or Reset runs.
const ItemCliData* ItemCliGetData(uint32_t item) { return g_items.count(item) ? &g_items[item].data : nullptr; }
uint32_t           ItemCliGetQuantity(uint32_t item) { return g_items.count(item) ? g_items[item].quantity : 0; }
uint32_t           ItemCliGetGold() { return g_gold; }
// Being in g_items is enough here; the item need not be listed in a bag of g_bags.
uint32_t           ItemCliIsInInventory(uint32_t item) { return g_items.count(item) ? 1 : 0; }
// An unknown item gives 9, the same value an Item has by default in equipSlot.
uint32_t ItemCliGetEquippedSlot(uint32_t item) { return g_items.count(item) ? g_items[item].equipSlot : 9; }
uint32_t ItemCliGetEquipSetMask(uint32_t item) { return g_items.count(item) ? g_items[item].setMask : 0; }
uint32_t ItemCliIsCustomized(uint32_t item) { return g_items.count(item) ? g_items[item].customized : 0; }
uint32_t ItemCliGetInventoryAgent() { return kPlayer; }
// visible must not be null: it is set to 1 before the lookup, even when the result is 0 for
// another agent or an empty slot.
uint32_t ItemCliGetEquippedItem(uint32_t agent, uint32_t slot, uint32_t* visible) {
  *visible = 1;
  return agent == kPlayer && g_worn.count(slot) ? g_worn[slot] : 0;
}
// The bag's id is made from its slot, so slot 2 gives 502; it is separate from the bag item that
// ItemCliGetBagId returns. Both give 0 for a slot without a bag.
uint32_t ItemCliGetBagIdOfSlot(int32_t slot) { return g_bags.count(slot) ? 500 + (uint32_t)slot : 0; }
uint32_t ItemCliGetBagId(int32_t slot) { return g_bags.count(slot) ? g_bags[slot].bagItem : 0; }
// Appends in the bag's order without clearing out, so a caller can gather several bags into one
// array.
void     ItemCliGetBagItems(int32_t slot, CArray<uint32_t>* out) {
  if (g_bags.count(slot))
    for (uint32_t item : g_bags[slot].items)
      out->Add(item);
}
// Item 7 with flags 3 gives text 40007 carrying the number 3, so the flags asked for can be told
// from the result. The bases 20000, 30000 and 40000 keep names, descriptions and composed names
// apart for item ids below 10000.
const wchar_t* ItemCliComposeName(uint32_t item, uint32_t flags, uint32_t) {
  return TextEncodeF(40000 + item, TEXT_PARAM_NUM1, flags, 0);
}
uint32_t PrefGetFlag(uint32_t pref) { return g_prefs.count(pref) ? g_prefs[pref] : 0; }
void     PrefSetFlag(uint32_t pref, uint32_t value) { g_prefs[pref] = value; }
void ItemCliGetNameEx(uint32_t item, uint32_t, uint32_t, uint32_t, const wchar_t** name, const wchar_t** desc) {
  // The name carries the value, so that a refresh shows.
  *name = TextEncodeF(20000 + item, TEXT_PARAM_NUM1, g_items.count(item) ? g_items[item].data.value : 0, 0);
  *desc = TextEncode(30000 + item);
}

// ---- the character client ----
void CharCliTransact(uint32_t kind, uint32_t giveGold, uint32_t giveCount, const uint32_t* giveItems,
                     const uint8_t* giveQuantities, uint32_t recvGold, uint32_t recvCount, const uint32_t* recvItems,
                     const uint8_t* recvQuantities) {
  // Records the call only: gold and items stay as they were, so a test that needs the outcome must
  // change them itself. Of each array just the first element is kept, beside the full count. The
  // 0u makes the quantity expressions unsigned; with a plain 0 they would be int, which the braces
  // reject as narrowing.
  g_transacts.push_back({kind, giveGold, giveCount, giveCount ? giveItems[0] : 0,
                         giveCount && giveQuantities ? giveQuantities[0] : 0u, recvGold, recvCount,
                         recvCount ? recvItems[0] : 0, recvCount && recvQuantities ? recvQuantities[0] : 0u});
}

// ---- the UI services ----
uintptr_t UiPlaySound(const wchar_t* name, bool) {
  g_sounds.push_back(name);
  return 0;
}
FrameId UiErrorCreateText(FrameId parent, int32_t code, const wchar_t* coded, bool, bool) {
  g_errors.push_back({parent, code, coded});
  // A new text replaces the one under the same parent and code, while g_errors keeps the entries
  // for both.
  if (FrameId old = FrameGetChild(parent, code))
    FrameDestroy(old);
  return FrameCreate(parent, 0, code, CtlTextProc, (uintptr_t)coded, nullptr);
}

// ---- the game controls: the gold display keeps its amount as user data ----
int GmGoldProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The amount travels in the data pointer's own value, not in memory it points to.
  if (hdr->msgId == GOLD_MSG_SET_AMOUNT) {
    FrameSetUserData(hdr->frameId, (uint32_t)(uintptr_t)data);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
int GmCtlItemImageProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int GmCtlSelectionProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int GmTipItemProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }

// ---- the panes built elsewhere ----
#define HEARING_PANE(proc)                                               \
  int proc(const FrameMsgHdr* hdr, void* data, void* result) {          \
    if (hdr->msgId == FRAME_MSG_CREATE || hdr->msgId == 70)             \
      g_heard.push_back(std::string(#proc " ") + std::to_string(hdr->msgId)); \
    return FrameCallNextProc(hdr, data, result);                         \
  }
// Creating this pane adds its procedure's name, a space and the message number to g_heard, before
// the message goes on to the next procedure. Only creation and message 70 are recorded.
HEARING_PANE(VendorAcctNameSetProc)
HEARING_PANE(VendorGuildAddServiceProc)
HEARING_PANE(VendorGuildAdjustFactionProc)
HEARING_PANE(VendorGuildRegisterProc)
HEARING_PANE(VendorGuildTabardProc)
