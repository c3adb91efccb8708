// Doubles of the inventory windows' neighbours (inv_doubles.h).
#include "ov/ui/game/inventory/testing/inv_doubles.h"

#include <cstdio>
#include <cwchar>

#include "base/rtl/array.h"
#include "ov/composite/composite.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/trade/tradecli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmposseroster.h"
#include "engine/text/text.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "ov/char/cli/charstat.h"

namespace InvDoubles {
// The tests fill these maps and the doubles below read them on each call, so a change shows at the
// next query.
std::map<uint32_t, Item>                 g_items;
std::map<int32_t, std::vector<uint32_t>> g_bags;
std::map<int32_t, uint32_t>              g_bagItems;
std::vector<std::string>                 g_requests;
std::vector<std::string>                 g_logs;
std::map<FrameId, Image>                 g_images;
uint32_t                                 g_dragImages;
std::map<uint32_t, uint32_t>             g_prefs;
std::map<uint32_t, uint32_t>             g_worn;
uint32_t                                 g_displayFlags, g_guildStatus, g_rosterSelected;
std::map<FrameId, uint32_t>              g_menuValues;
std::map<FrameId, std::wstring>          g_texts;
std::map<uint32_t, uint32_t>             g_titleTiers;
uint32_t g_gold, g_storageGold, g_storagePanes, g_chapterMask, g_storageFeature;
std::map<int32_t, FrameId> g_pages;
std::map<int32_t, std::wstring> g_pageCaptions;
std::map<int32_t, bool>    g_pageDisabled;
int32_t                    g_pageSelected;
// Indices run from 0 to 40; the 41 that ItemCliGetElement gives for no element is one past the end
// and must not index these arrays.
uint32_t                   g_elementFlags[41], g_elementCells[41];
// The state is global, so a test calls this before filling anything, or it sees the previous
// test's items and requests. Several defaults, such as the element cells and the roster's
// selection, hold only after the first call.
void Reset() {
  for (uint32_t e = 0; e < 41; ++e) {
    g_elementFlags[e] = 0;
    g_elementCells[e] = e;
  }
  g_gold = g_storageGold = g_storagePanes = g_chapterMask = g_storageFeature = 0;
  g_pages.clear();
  g_pageCaptions.clear();
  g_pageDisabled.clear();
  // Page codes start at 0, so -1 stands for no selection made yet.
  g_pageSelected = -1;
  g_texts.clear();
  g_titleTiers.clear();
  g_prefs.clear();
  g_worn.clear();
  g_displayFlags = 0;
  g_guildStatus = 0;
  g_rosterSelected = kPlayer;
  g_menuValues.clear();
  g_items.clear();
  g_bags.clear();
  g_bagItems.clear();
  g_requests.clear();
  g_logs.clear();
  g_images.clear();
  g_dragImages = 0;
}
}  // namespace InvDoubles

using namespace InvDoubles;

namespace {
// Callers may name fewer than three values in the format, as printf ignores surplus arguments.
// Req("103 destroy %u", 7) appends "103 destroy 7".
void Req(const char* fmt, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0) {
  char line[96];
  // A longer line is cut to 95 characters and still terminated.
  std::snprintf(line, sizeof line, fmt, a, b, c);
  g_requests.push_back(line);
}
// Looks up with find, since operator[] would insert a default item and make an unknown id valid.
// The pointer lasts until that item is erased or Reset runs.
const Item* Find(uint32_t item) {
  auto it = g_items.find(item);
  return it == g_items.end() ? nullptr : &it->second;
}
// One record serves all calls of ItemCliGetData, so a caller holding two returned pointers sees
// the later item through both.
ItemCliData s_data;
}  // namespace

bool               ItemCliValidate(uint32_t item) { return Find(item) != nullptr; }
uint32_t           ItemCliHasInventory() { return 1; }
const ItemCliData* ItemCliGetData(uint32_t item) {
  const Item* p = Find(item);
  if (!p)
    return nullptr;
  // Starts from an empty record so that nothing of the previously asked item remains in the fields
  // not set here.
  s_data = ItemCliData{};
  s_data.type = (uint8_t)p->type;
  s_data.flags = p->flags;
  return &s_data;
}
uint32_t ItemCliGetQuantity(uint32_t item) { return Find(item) ? Find(item)->quantity : 0; }
// The fallback for an unknown item equals the default in Item, so both give the same answer here.
// Quantity differs: 0 for unknown, 1 by default.
uint32_t ItemCliGetFormula(uint32_t item) { return Find(item) ? Find(item)->formula : 1498; }
uint32_t ItemCliGetEquipSetMask(uint32_t) { return 0; }
uint32_t ItemCliGetComponentKind(uint32_t item) { return Find(item) ? Find(item)->componentKind : 46; }
// The colour is written in both cases; the result is 1 for a nonzero colour and 14 for colour 0 or
// an unknown item.
uint32_t ItemCliGetDyeColor(uint32_t item, uint32_t* out) {
  *out = Find(item) ? Find(item)->dyeColor : 0;
  return *out ? 1 : 14;
}
bool ConstItemColorIsIdentity(uint32_t packed, uint32_t) { return packed == 0; }
// The shift is the same for each colour, so a test tells which colour was asked for from the
// recorded line.
void ConstItemColorGetShift(uint32_t packed, uint32_t, unsigned, ConstColorShift* shift) {
  Req("tint %u", packed);
  *shift = {0.1f, 1, 0.5f, 1, 1};
}
uint32_t ItemCliGetToolKind(uint32_t item) { return Find(item) ? Find(item)->toolKind : 10; }
uint32_t ItemCliGetTypeEquipSlot(uint32_t type) { return type == 5 ? 0 : 9; }
uint32_t ItemCliGetEquipSlotMask(uint32_t item) { return Find(item) ? Find(item)->equipMask : 0; }
// The flag is independent of equipMask and equipSlot; a test that needs them to agree sets each
// one.
bool     ItemCliIsEquippable(uint32_t item) { return Find(item) && Find(item)->equippable; }
bool     ItemCliCanApplyComponent(uint32_t, uint32_t) { return true; }
uint32_t ItemCliGetEquippedSlot(uint32_t item) { return Find(item) ? Find(item)->equipSlot : 9; }
uint32_t ItemCliGetOwnerAgent(uint32_t item) { return Find(item) ? Find(item)->owner : 0; }
// Both outputs are written even for an unknown item, with the defaults of Item: slot 21 and count
// 0.
void     ItemCliGetOwnedBagInfo(uint32_t item, uint32_t* bagSlot, uint32_t* count) {
  const Item* p = Find(item);
  *bagSlot = p ? p->ownBagSlot : 21;
  *count = p ? p->bagCount : 0;
}
// The id is made from the slot, so slot 3 gives 503, and 0 means the slot has no entry in g_bags.
// The bag's own item comes from ItemCliGetBagId instead.
uint32_t ItemCliGetBagIdOfSlot(int32_t slot) { return g_bags.count(slot) ? 500 + (uint32_t)slot : 0; }
// Checking count first keeps operator[] from adding an entry for a slot that was merely asked
// about.
uint32_t ItemCliGetBagId(int32_t slot) { return g_bagItems.count(slot) ? g_bagItems[slot] : 0; }
uint32_t ItemCliGetBagSize(int32_t slot) { return g_bags.count(slot) ? (uint32_t)g_bags[slot].size() : 0; }
// Entries are appended in position order as they stand, zeros included, and out is not cleared
// first.
void     ItemCliGetBagItems(int32_t slot, CArray<uint32_t>* out) {
  if (g_bags.count(slot))
    for (uint32_t item : g_bags[slot])
      out->Add(item);
}
// The text id encodes the item, so item 7 is named by text 40007; ItemCliGetNameText uses the same
// number.
const wchar_t* ItemCliComposeName(uint32_t item, uint32_t, uint32_t) { return TextEncode(40000 + item); }

void ItemCliMovePageToBag(uint32_t item, uint32_t page, int32_t bag, uint32_t) {
  Req("101 page %u %u bag %u", item, page, (uint32_t)bag);
}
void ItemCliDestroyItem(uint32_t item) { Req("103 destroy %u", item); }
// Just the first dye reaches the line, so dyes must point to at least one entry.
void ItemCliDyeMix(uint32_t item, uint32_t, const uint32_t* dyes) { Req("104 dye %u with %u", item, dyes[0]); }
// The slot is recorded one higher so that -1 reads as 0 instead of 4294967295; slot 2 reads as 3.
void ItemCliEquipBag(uint32_t item, int32_t slot) { Req("105 equip bag %u at %u", item, (uint32_t)(slot + 1)); }
void ItemCliMergeItems(uint32_t a, uint32_t b) { Req("106 tool %u on %u", a, b); }
// The line puts the target first, then the kit and the inventory, unlike the parameter order.
void ItemCliMoveItemToInventory(uint32_t kit, uint32_t inv, uint32_t target) {
  Req("117 salvage %u with %u in %u", target, kit, inv);
}
void ItemCliUseToolItem(uint32_t item) { Req("124 use %u", item); }
void ItemCliBagSlotRequest(int32_t a, int32_t b) { Req("114 move bag %u to %u", (uint32_t)a, (uint32_t)b); }
// Only the position is shifted by one, so -1 is recorded as 0, while the slot is recorded
// unchanged.
void ItemCliMoveBagItem(uint32_t item, int32_t slot, int32_t pos) {
  Req("123 bag %u into %u at %u", item, (uint32_t)slot, (uint32_t)(pos + 1));
}
void ItemCliAcceptAuxItems(uint32_t slot) { Req("113 accept %u", slot); }

uint32_t CharCliAgentGetControlled() { return kPlayer; }
uint32_t CharCliAppearanceUnpack(uint32_t, uint32_t) { return 0; }
bool     CompositeGetSummary(HandleRec*, CompositeSummary* out) {
  *out = CompositeSummary{};
  return false;
}
uint32_t  GmItemGetAgentBag(uint32_t agent) { return agent ? 900 + agent : 0; }
// Sounds share the list with the requests, which keeps their order relative to each other; the
// name is left out of the line.
uintptr_t UiPlaySound(const wchar_t* name, bool) {
  g_requests.push_back("sound");
  (void)name;
  return 0;
}
void TradeCliGetPlayerOffer(uint32_t* gold, uint32_t* count, const TradeItem** items) {
  *gold = 0;
  *count = 0;
  *items = nullptr;
}
int UiCtlPanelProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }

// Each message is recorded and still passed on, so the frame's normal handling goes on. The first
// recorded message creates the frame's entry.
int GmCtlItemImageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:  // only drag frames get a parameter here
      if (data && static_cast<const FrameCreateRecord*>(data)->createParam)
        ++g_dragImages;
      break;
    case 73:
      g_images[hdr->frameId].style = (uint32_t)(uintptr_t)data;
      break;
    case 74:
      g_images[hdr->frameId].key = (uint32_t)(uintptr_t)data;
      break;
    case 75:
      // The item is the second word of the message's data; with null data the recorded item stays
      // as it was.
      if (data)
        g_images[hdr->frameId].item = static_cast<const uint32_t*>(data)[1];
      break;
    // Drops the entry with its frame, while g_dragImages keeps counting creations and does not go
    // down.
    case FRAME_MSG_DESTROY:
      g_images.erase(hdr->frameId);
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- the window's neighbours ----
uint32_t PrefGetValue(uint32_t pref) { return g_prefs.count(pref) ? g_prefs[pref] : 0; }
void     PrefSetValue(uint32_t pref, uint32_t value) { g_prefs[pref] = value; }
// An empty slot or agent 0 gives item 0 with active still 1. Any other agent gets the same g_worn
// entries.
uint32_t ItemCliGetEquippedItem(uint32_t agent, uint32_t slot, uint32_t* active) {
  *active = 1;
  if (!agent || !g_worn.count(slot))
    return 0;
  // An item is active only if g_items knows it and its top flag bit is clear; a worn id without an
  // Item is returned as inactive.
  const uint32_t item = g_worn[slot];
  *active = Find(item) && !(Find(item)->flags & 0x80000000u);
  return item;
}
// Reports success but leaves g_worn alone, so the item stays worn until the test removes it.
bool GmItemUnequip(uint32_t agent, uint32_t slot, int32_t bag, uint32_t pos) {
  Req("unequip %u slot %u into %u", agent, slot, (uint32_t)bag);
  (void)pos;
  return true;
}
const wchar_t* CharCliGetCharacterName(uint32_t agent) { return agent == kPlayer ? TextEncode(5555) : nullptr; }
uint32_t       CharCliGetDisplayFlags() { return g_displayFlags; }
void CharCliAttribTipRequest(uint32_t value, uint32_t mask) { Req("85 display %u mask %u", value, mask); }
uint32_t GuildCliGetOwnStatus() { return g_guildStatus; }
uint32_t GuildCliGetOwnGuildIndex() { return 1; }
int Plain(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
// Answers the selection query itself and stops there; with no result pointer the message goes on
// like the others.
int GmPosseRosterProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == POSSE_MSG_GET_SELECTED && result) {
    *static_cast<uint32_t*>(result) = g_rosterSelected;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
int GmAgentDollProc(const FrameMsgHdr* hdr, void* data, void* result) { return Plain(hdr, data, result); }
int GmGoldProc(const FrameMsgHdr* hdr, void* data, void* result) { return Plain(hdr, data, result); }
// Turns a click message into the button's click notification, so a test can press a button without
// mouse input.
int UiCtlBtnProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == CTL_BTN_MSG_CLICK) {
    FrameNotify(hdr->frameId, CTL_BTN_NOTIFY_CLICK, 0, nullptr);
    return 1;
  }
  return Plain(hdr, data, result);
}
int UiCtlTipProc(const FrameMsgHdr* hdr, void* data, void* result) { return Plain(hdr, data, result); }
int UiCtlDlgProc(const FrameMsgHdr* hdr, void* data, void* result) { return Plain(hdr, data, result); }
int UiCtlMsgDlgProc(const FrameMsgHdr* hdr, void* data, void* result) { return Plain(hdr, data, result); }
int UiCtlDropMenuButtonProc(const FrameMsgHdr* hdr, void* data, void* result) { return Plain(hdr, data, result); }
// The value travels in the data pointer itself, not behind it.
int UiCtlDropMenuProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == UI_DROPMENU_MSG_SET_VALUE)
    g_menuValues[hdr->frameId] = (uint32_t)(uintptr_t)data;
  return FrameCallNextProc(hdr, data, result);
}

// ---- the salvage window's neighbours ----
void ItemCliNotify118() { Req("118 salvage cancel"); }
void ItemCliNotify120() { Req("120 salvage materials"); }
void ItemCliNotify121(uint32_t option) { Req("121 salvage component %u", option); }
void ItemCliNotify127() { Req("127 upgrade cancel"); }
void ItemCliNotify128() { Req("128 upgrade confirm"); }
void ItemCliGetNameText(uint32_t item, uint32_t, uint32_t, const wchar_t** name, const wchar_t** desc) {
  *name = TextEncode(40000 + item);
  *desc = TextEncode(30000 + item);
}
int GmTipItemProc(const FrameMsgHdr* hdr, void* data, void* result) { return Plain(hdr, data, result); }
// The template storage menu ("SaveLoad"): a plain frame.
int TemplatesStorageMenuProc(const FrameMsgHdr* hdr, void* data, void* result) { return Plain(hdr, data, result); }
// Texts arrive through CtlTextMlSetCodedText, not through a message; here they are only dropped
// when their control is destroyed.
int CtlTextMlProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_DESTROY)
    g_texts.erase(hdr->frameId);
  return FrameCallNextProc(hdr, data, result);
}
void CtlTextMlSetCodedText(FrameId frame, const wchar_t* coded) { g_texts[frame] = coded ? coded : L""; }
// The words are static and rewritten on each call, so copy them before asking for another title.
// An unknown title gives all zeros, not null.
const uint32_t* CharCliGetTitle(uint32_t id) {
  static uint32_t words[CHAR_TITLE_WORDS];
  for (uint32_t& w : words)
    w = 0;
  if (g_titleTiers.count(id)) {
    words[1] = 1;
    words[2] = id;  // the tier index is the title's id here
  }
  return words;
}
// Takes the index that CharCliGetTitle put in word 2: with g_titleTiers[7] = 3, title 7 yields
// index 7, which yields 3 here. An unknown index still fills out, but returns false.
bool CharCliGetTitleTier(uint32_t index, CharCliTitleTier* out) {
  *out = {0, g_titleTiers.count(index) ? g_titleTiers[index] : 0, L""};
  return g_titleTiers.count(index) != 0;
}

// ---- the other dialogs' neighbours ----
uint32_t PrefGetFlag(uint32_t pref) { return g_prefs.count(1000 + pref) ? g_prefs[1000 + pref] : 0; }
// Flags share g_prefs with the values, so flag 5 is stored at 1005 and a value preference numbered
// 1005 would overwrite it.
void     PrefSetFlag(uint32_t pref, uint32_t value) { g_prefs[1000 + pref] = value; }
int UiCtlViewProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The page the view makes: child 0 of the double.
  if (hdr->msgId == FRAME_MSG_CREATE && data) {
    // The create parameter is the address of the page's description, which must stay alive while
    // the view is being created.
    const auto* page = reinterpret_cast<const CtlViewChildParam*>(static_cast<const FrameCreateRecord*>(data)->createParam);
    if (page)
      FrameCreate(hdr->frameId, page->style, 0, page->proc, page->createParam, nullptr);
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- the account storage window's neighbours ----
uint32_t ItemCliGetGold() { return g_gold; }
uint32_t ItemCliGetStorageGold() { return g_storageGold; }
uint32_t ItemCliGetStorageBagCount() { return g_storagePanes; }
uint32_t ItemCliGetElement(uint32_t item) { return Find(item) ? Find(item)->element : 41; }
const wchar_t* ItemCliGetElementName(uint32_t element) { return TextEncode(67000 + element); }
// A key's name "K<key>" ("none" for a code of no key), coded as the text
// double decodes it.
const wchar_t* ConstKeyGetInfoChecked(uint32_t key) {
  // The buffer is shared, so the next call replaces the name returned before. The longest name, K
  // with ten digits, fits its 16 characters.
  static wchar_t coded[16];
  wchar_t        plain[16];
  if (key >= CONST_KEY_TERM)
    std::swprintf(plain, 16, L"none");
  else
    std::swprintf(plain, 16, L"K%u", key);
  uint32_t i = 0;
  // Each character moves up by 0x100, so K (0x4B) becomes 0x14B. The loop stops before the
  // terminator, which is written unshifted below.
  for (; plain[i]; ++i)
    coded[i] = (wchar_t)(plain[i] + 0x100);
  coded[i] = 0;
  return coded;
}
// The element must be below 41. The row is shared by all calls, and its first field is the same
// text id ItemCliGetElementName encodes.
const ConstItemElement* ConstItemGetElement(uint32_t element) {
  static ConstItemElement row;
  row = {67000 + element, g_elementFlags[element], g_elementCells[element]};
  return &row;
}
void     ItemCliTransferGold(uint32_t gold, uint32_t storage) { Req("122 gold %u storage %u", gold, storage); }
uint32_t MissionCliGetChapterMask() { return g_chapterMask; }
uint32_t AccountCliGetFeatureCount(uint32_t feature) { return feature == 100 ? g_storageFeature : 0; }
int      GmGoldSplitProc(const FrameMsgHdr* hdr, void* data, void* result) { return Plain(hdr, data, result); }
int      UiCtlPageTabProc(const FrameMsgHdr* hdr, void* data, void* result) { return Plain(hdr, data, result); }
// A selection is recorded even for a disabled page, and a disabled page stays so until Reset
// clears the map.
int      UiCtlPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == CTL_PAGE_MSG_DISABLE_PAGE)
    g_pageDisabled[(int32_t)(intptr_t)data] = true;
  if (hdr->msgId == CTL_PAGE_MSG_SELECT)
    g_pageSelected = (int32_t)(intptr_t)data;
  return FrameCallNextProc(hdr, data, result);
}
FrameId CtlPageAddPage(FrameId pages, const wchar_t* caption, uint32_t style, int32_t code, FrameProc proc,
                       uintptr_t param) {
  // Page frames sit at child id 100 plus the code, so page 14 is child 114; CtlPageGetPageFrame
  // relies on the same offset. Without a proc no frame is made, yet the code and caption are still
  // recorded.
  const FrameId page = proc ? FrameCreate(pages, style, 100 + code, proc, param, nullptr) : 0;
  g_pages[code] = page;
  g_pageCaptions[code] = caption ? caption : L"";
  return page;
}
FrameId CtlPageGetPageFrame(FrameId pages, int32_t code) { return FrameGetChild(pages, 100 + code); }
// A tab's code is the bitwise complement of its page's, so tab -15 belongs to page 14 and tab -1
// to page 0.
int32_t CtlPageBtnCodeToPageCode(FrameId, int32_t btn) { return ~btn; }
// Presence in the map alone means disabled, so a code that was never added counts as enabled.
bool    CtlPageIsPageEnabled(FrameId, int32_t code) { return !g_pageDisabled.count(code); }

// ---- the equipment panel's other neighbours ----
uint32_t CharCliIsPvpCharacter() { return 0; }
uint32_t MissionCliGetMap() { return 0; }
int      UiTipTextProc(const FrameMsgHdr* hdr, void* data, void* result) { return Plain(hdr, data, result); }
