// The PvP equipment window ("PvpItemCreate"): a PvP character creates the
// equipment of itself and its heroes on eight pages (weapons, off-hand
// items, armour), choosing a base item, up to three upgrades and a dye, and
// asks the item client to create it in the slot or into the inventory. The
// equipment records and unlock lists are the server's: until both are in
// (and after each request until the next record) Create stays disabled.
#include <cstring>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "ov/account/acctcli.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmitemhelpers.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/pvpitem/pvpitem.h"
#include "ov/ui/game/pvpitem/pvpitemwnd.h"

namespace {

// The TEXT_ values are text ids for TextEncode, the _STYLE values go to FrameCreate unchanged, and
// DYES is the length of the swatch table.
enum : uint32_t {
  TEXT_CREATE = 50505,
  TEXT_EQUIP = 50504,
  TEXT_NOTE = 70165,
  TEXT_LABEL = 50506,
  TEXT_CONFIRM = 55532,
  TEXT_INFO = 70164,
  TEXT_CANCEL = 26,
  TEXT_OK = 23,
  ROSTER_STYLE = 0x300,
  CREATE_STYLE = 0x20100,
  CHECK_STYLE = 0x8100,
  PAGES_STYLE = 0x100,
  NOTE_STYLE = 0x100,
  LABEL_STYLE = 0x100,
  CONFIRM_STYLE = 0x254030,
  INFO_STYLE = 0x288030,
  DYES = 8,
};
// Indexed by swatch: the picker gets this table and reports an index, which PageSelection turns
// back into a dye. Swatch 0 is dye 9, swatch 1 is dye 2.
const uint32_t kDyes[DYES] = {9, 2, 3, 4, 5, 6, 7, 8};
const uint32_t kPageCaptions[PVP_PAGES] = {54107, 54108, 50509, 54109, 54110, 54111, 54112, 54113};
// Upgrade lists in the order of the selection record, with their kinds.
const int32_t kUpgradeLists[3] = {PVP_PAGE_CHILD_UPGRADE_A, PVP_PAGE_CHILD_UPGRADE_B, PVP_PAGE_CHILD_UPGRADE_C};
// Runs parallel to kUpgradeLists: mask i is the kind that list i shows, so both tables must change
// together.
const uint32_t kUpgradeMasks[3] = {PVP_MASK_UPGRADE_A, PVP_MASK_UPGRADE_B, PVP_MASK_UPGRADE_C};
constexpr float kCreateMinWidth = 120, kGap = 6;
constexpr float kWindowSize[2] = {720, 520};

// Small values travel in the message's data pointer itself. Word and AsData are the two
// directions; a pointer made by AsData must not be dereferenced.
uint32_t Word(const void* data) { return (uint32_t)(uintptr_t)data; }
void*    AsData(uint32_t value) { return (void*)(uintptr_t)value; }

// Any agent other than the controlled one counts as a hero.
bool IsHero(uint32_t agent) { return agent != CharCliAgentGetControlled(); }

// The agent's primary profession; 11 (unknown) when the record names none
// of the eleven.
uint32_t AgentProfession(uint32_t agent) {
  const uint32_t p = CharCliGetPrimaryProfession(agent);
  if (!PvpProfessionKnown(p)) {
    LogMsg(1, "PvP equipment: agent %u's profession %u unknown", agent, p);
    return PVP_PROFESSION_ANY;
  }
  return p;
}

// The item the agent wears in a slot (the item client reads it by the
// agent's inventory); 0 for an agent without one.
uint32_t Equipped(uint32_t agent, uint32_t slot) {
  const uint32_t inventory = GmItemGetAgentBag(agent);
  return inventory ? ItemCliGetEquippedItem(inventory, slot, nullptr) : 0;
}

uint32_t ItemFlags(uint32_t item) {
  // Item 0, an id that fails validation and an item without data all give no flags, which
  // PvpCreateDecide treats as an ordinary item.
  const ItemCliData* d = item && ItemCliValidate(item) ? ItemCliGetData(item) : nullptr;
  return d ? d->flags : 0;
}

// ---------------------------------------------------------------------------
// Page.

struct CPvpItemCreatePage {
  // State of one page, allocated in PageCreate and kept in the frame's param until the destroy
  // message deletes it.
  FrameId  frame = 0;
  uint32_t page = 0;
  uint32_t agent = 0;
};
// Null when the frame has no param storage or the stored pointer is 0, as it is after destroy.
CPvpItemCreatePage* PageOf(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<CPvpItemCreatePage*>(*hdr->param) : nullptr;
}

// Returns -1 for a missing list, and also when the list leaves the preset value alone. Code 0 is a
// real entry, so callers that need a table row test for more than 0.
int32_t ListSelection(FrameId list) {
  int32_t code = -1;
  if (list)
    FrameSendMessage(list, PVP_LIST_MSG_GET_SELECTED, nullptr, &code);
  return code;
}

// Filters the three upgrade lists for a base type and sets a selection in each. PageRefresh passes
// the upgrades of the equipment record; PageNotify passes none after a new base item is chosen.
void FillUpgrades(CPvpItemCreatePage* p, uint32_t baseType, uint32_t profession, uint32_t slot,
                  const uint32_t* preselected, uint32_t count) {
  for (uint32_t i = 0; i < 3; ++i) {
    const FrameId list = FrameGetChild(p->frame, kUpgradeLists[i]);
    if (!list)
      continue;
    // An earlier call may have hidden the list for lack of entries, so it is shown again before
    // the new filter decides.
    FrameShow(list, true);
    const PvpItemListFilter f = {p->agent, p->page, baseType, profession, slot};
    FrameSendMessage(list, PVP_LIST_MSG_FILTER, (void*)&f, nullptr);
    bool chosen = false;
    // The record's unlocks are in no assumed order: each list takes the first one whose packed
    // bits match its own kind. Ids without a table row are skipped.
    for (uint32_t k = 0; k < count && !chosen; ++k) {
      const ConstItemPvpUnlock* row = ConstItemPvpFindUnlock(preselected[k]);
      if (row && (row->packed & kUpgradeMasks[i])) {
        FrameSendMessage(list, PVP_LIST_MSG_SELECT, AsData(preselected[k]), nullptr);
        chosen = true;
      }
    }
    // A list that still reports a selection after filtering keeps it; only one with none falls
    // back to entry 0.
    if (!chosen && ListSelection(list) == -1)
      FrameSendMessage(list, PVP_LIST_MSG_SELECT, AsData(0), nullptr);
    // Starts at 0, so a list that gives no answer is hidden too. PageSelection and PageLayout then
    // pass over it.
    uint32_t has = 0;
    FrameSendMessage(list, PVP_LIST_MSG_HAS_ENTRIES, nullptr, &has);
    if (!has)
      FrameShow(list, false);
  }
  // The number of visible lists may have changed, and PageLayout divides the right half by that
  // number.
  FrameInvalidateSize(p->frame);
}

// Brings the page in line with the agent's equipment record: filters the items, finds the record's
// entry for this page, fills the upgrades from it and selects the base item last. An unknown
// profession leaves the lists as they are.
void PageRefresh(CPvpItemCreatePage* p) {
  const uint32_t profession = AgentProfession(p->agent);
  if (profession == PVP_PROFESSION_ANY)
    return;
  const uint32_t slot = PvpPageSlot(p->page);
  if (const FrameId items = FrameGetChild(p->frame, PVP_PAGE_CHILD_ITEMS)) {
    // The item list isn't narrowed by a base type, hence the type NONE; page, profession and slot
    // do the filtering.
    const PvpItemListFilter f = {p->agent, p->page, PVP_ITEM_TYPE_NONE, profession, slot};
    FrameSendMessage(items, PVP_LIST_MSG_FILTER, (void*)&f, nullptr);
  }
  ItemCliEquipSpec equip = {};
  const uint32_t inventory = GmItemGetAgentBag(p->agent);
  // Without an inventory or a record the count is 0, so the search finds nothing and entry 0 is
  // selected below.
  if (!inventory || !ItemCliGetEquipSpec(inventory, &equip))
    equip.count = 0;
  const ItemCliEquipSpecEntry* found = nullptr;
  // The count comes with the record, so it is capped at the array's size before it bounds the
  // loop.
  const uint32_t count = equip.count < ITEM_EQUIP_SPEC_ENTRIES ? equip.count : ITEM_EQUIP_SPEC_ENTRIES;
  for (uint32_t i = 0; i < count && !found; ++i) {
    const ItemCliEquipSpecEntry& e = equip.entries[i];
    if (e.equipSlot != slot)
      continue;
    // An entry without a PvP item has no type to compare and is accepted by slot alone, so pages 0
    // and 1, which share slot 0, both take it.
    if (e.pvpItem == 0) {
      found = &e;
    } else if (const ConstItemPvpItem* row = ConstItemPvpFindItem(e.pvpItem)) {
      // With a known item the type decides between pages that share a slot. A weapon of another
      // page's type is passed over and the search goes on.
      if (PvpPageHasType(p->page, row->itemType))
        found = &e;
    }
  }
  uint32_t select = 0;
  if (found) {
    // The direct lookup is valid here because the loop accepts a nonzero pvpItem only after
    // finding its row. Zero takes the slot's default type instead.
    const uint32_t baseType = found->pvpItem ? ConstItemPvpGetItem(found->pvpItem)->itemType : PvpSlotDefaultType(slot);
    const uint32_t upgrades = found->unlockCount < 3 ? found->unlockCount : 3;
    FillUpgrades(p, baseType, profession, slot, found->unlocks, upgrades);
    const uint32_t keeps = PVP_ITEM_FLAG_CREATED | PVP_ITEM_FLAG_KEEPS_BASE;
    // When the worn item has both flags, entry 0 stays selected instead of the base item, which
    // PvpCreateDecide reads as no new base chosen.
    if ((ItemFlags(Equipped(p->agent, slot)) & keeps) != keeps)
      select = found->pvpItem;
  }
  if (const FrameId items = FrameGetChild(p->frame, PVP_PAGE_CHILD_ITEMS))
    FrameSendMessage(items, PVP_LIST_MSG_SELECT, AsData(select), nullptr);
}

// Stores the agent and updates the picker only. The lists keep their rows until a refresh message,
// which the window sends once the agent's equipment record is in.
void PageSetAgent(CPvpItemCreatePage* p, uint32_t agent) {
  p->agent = agent;
  if (const FrameId picker = FrameGetChild(p->frame, PVP_PAGE_CHILD_PICKER))
    FrameShow(picker, PvpPickerShown(IsHero(agent), p->page, CharCliGetPrimaryProfession(agent)));
}

// Collects what Create sends. None (-1) and entry 0 both become 0, and a hidden list or picker
// contributes 0 whatever it still has selected.
PvpPageSelection PageSelection(const CPvpItemCreatePage* p) {
  PvpPageSelection s = {};
  const int32_t item = ListSelection(FrameGetChild(p->frame, PVP_PAGE_CHILD_ITEMS));
  s.itemIndex = item > 0 ? (uint32_t)item : 0;
  for (uint32_t i = 0; i < 3; ++i) {
    const FrameId list = FrameGetChild(p->frame, kUpgradeLists[i]);
    const int32_t code = list && FrameIsShown(list) ? ListSelection(list) : -1;
    s.upgrades[i] = code > 0 ? (uint32_t)code : 0;
  }
  const FrameId picker = FrameGetChild(p->frame, PVP_PAGE_CHILD_PICKER);
  if (picker && FrameIsShown(picker)) {
    int32_t swatch = -1;
    FrameSendMessage(picker, GM_COLOR_PICK_MSG_GET_SELECTED, nullptr, &swatch);
    // The index is checked against the table because -1 means no swatch; dye 0 then stands for
    // none.
    s.dye = swatch >= 0 && swatch < (int32_t)DYES ? kDyes[swatch] : 0;
  }
  return s;
}

void PageCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  CPvpItemCreatePage* p = new CPvpItemCreatePage;
  p->frame = hdr->frameId;
  *hdr->param = reinterpret_cast<uintptr_t>(p);
  const uint32_t* param = create ? reinterpret_cast<const uint32_t*>(create->createParam) : nullptr;
  if (param) {
    // The order, agent then page, must match the array WndCreate passes. Without a parameter both
    // stay 0, and a page number out of range becomes 0.
    p->agent = param[0];
    p->page = param[1] < PVP_PAGES ? param[1] : 0;
  }
  const GmColorPickParam pick = {kDyes, {0, 0}, DYES, 1, -1};
  FrameCreate(p->frame, 0, PVP_PAGE_CHILD_PICKER, GmCtlColorPickProc, (uintptr_t)&pick, nullptr);
  FrameCreate(p->frame, LABEL_STYLE, PVP_PAGE_CHILD_LABEL, CtlTextProc, (uintptr_t)TextEncode(TEXT_LABEL), nullptr);
  const PvpItemListParam items = {p->agent, PVP_MASK_ITEMS, PVP_LIST_ITEMS};
  FrameCreate(p->frame, 0, PVP_PAGE_CHILD_ITEMS, PvpItemListProc, (uintptr_t)&items, nullptr);
  for (uint32_t i = 0; i < 3; ++i) {
    const PvpItemListParam upgrades = {p->agent, kUpgradeMasks[i], PVP_LIST_UPGRADES};
    FrameCreate(p->frame, 0, kUpgradeLists[i], PvpItemListProc, (uintptr_t)&upgrades, nullptr);
  }
  // Must follow the picker's creation, since it decides whether that child is shown.
  PageSetAgent(p, p->agent);
}

// Passes the children's events up to the window: a picked swatch as a dye notification, a
// selection in any of the lists as a changed one.
void PageNotify(CPvpItemCreatePage* p, const FrameNotifyRecord* n) {
  if (n->childCode == PVP_PAGE_CHILD_PICKER && n->notifyId == GM_COLOR_PICK_NOTIFY_PICK) {
    FrameNotify(p->frame, PVP_PAGE_NOTIFY_DYE, n->value, nullptr);
    return;
  }
  if (n->notifyId != PVP_LIST_NOTIFY_SELECTED)
    return;
  // Entry 0 has no base type, so it leaves the upgrade lists alone. The upper bound keeps the
  // table lookup below in range.
  if (n->childCode == PVP_PAGE_CHILD_ITEMS && n->value != 0 && n->value < ITEM_PVP_ITEM_COUNT) {
    const uint32_t profession = AgentProfession(p->agent);
    if (profession != PVP_PROFESSION_ANY) {
      const uint32_t type = ConstItemPvpGetItem(n->value)->itemType;
      // The slot comes from the chosen item's type rather than from the page. With no
      // preselection, lists that still have a selection keep it.
      FillUpgrades(p, type, profession, ItemCliGetTypeEquipSlot(type), nullptr, 0);
    }
  }
  FrameNotify(p->frame, PVP_PAGE_NOTIFY_CHANGED, 0, nullptr);
}

// Places the label along the top, items with the picker above them on the left, and the visible
// upgrade lists on the right. Heights count upward from the bottom edge.
void PageLayout(const CPvpItemCreatePage* p, float width, float height) {
  const FrameId label = FrameGetChild(p->frame, PVP_PAGE_CHILD_LABEL);
  FramePoint l = {};
  if (label) {
    FrameMeasure(&l, label, FramePoint{width, 1e6f});
    FrameSetRectOrigin(label, FramePoint{0, height - l.y}, FramePoint{width, l.y});
  }
  const float top = height - l.y - kGap, half = (width - kGap) / 2;
  const FrameId picker = FrameGetChild(p->frame, PVP_PAGE_CHILD_PICKER);
  // A hidden picker takes neither height nor gap. With top at 400 a visible one gets 40, leaving
  // 400 - 40 - 6 = 354 for the items.
  const float pickerHeight = picker && FrameIsShown(picker) ? top / 10 : 0;
  if (picker)
    FrameSetRectOrigin(picker, FramePoint{0, top - pickerHeight}, FramePoint{half, pickerHeight});
  if (const FrameId items = FrameGetChild(p->frame, PVP_PAGE_CHILD_ITEMS))
    FrameSetRectOrigin(items, FramePoint{0, 0}, FramePoint{half, top - pickerHeight - (pickerHeight ? kGap : 0)});
  // Packs the visible lists together in table order, so the cells below go by position among those
  // shown and no hidden list leaves a hole.
  FrameId shown[3] = {};
  uint32_t count = 0;
  for (int32_t code : kUpgradeLists)
    if (const FrameId list = FrameGetChild(p->frame, code))
      if (FrameIsShown(list))
        shown[count++] = list;
  const float x = half + kGap;
  if (count == 1) {
    FrameSetRectOrigin(shown[0], FramePoint{x, 0}, FramePoint{half, top});
    return;
  }
  // Two or three share a two-by-two grid of the right half: the first the
  // upper row, the others the lower cells.
  const float cellH = (top - kGap) / 2, cellW = (half - kGap) / 2;
  // For a page 720 wide, half is 357 and cellW 175.5. The third list then starts at 363 + 181.5 =
  // 544.5 and ends at 720. With no visible list the loop does nothing.
  for (uint32_t i = 0; i < count; ++i) {
    if (i == 0)
      FrameSetRectOrigin(shown[i], FramePoint{x, cellH + kGap}, FramePoint{count == 2 ? half : half, cellH});
    else if (count == 2)
      FrameSetRectOrigin(shown[i], FramePoint{x, 0}, FramePoint{half, cellH});
    else
      FrameSetRectOrigin(shown[i], FramePoint{x + (i - 1) * (cellW + kGap), 0}, FramePoint{cellW, cellH});
  }
}

// ---------------------------------------------------------------------------
// Window.

struct CPvpItemCreate {
  // State of the window, kept in the frame's param like the page's. Create is enabled only with
  // unlocksKnown set and pending clear; built stays false for a character that isn't PvP, and the
  // window then handles no further messages itself.
  FrameId frame = 0;
  bool    unlocksKnown = false;
  bool    pending = false;  // a request is out; Create waits for the next record
  bool    built = false;
};
CPvpItemCreate* WndOf(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<CPvpItemCreate*>(*hdr->param) : nullptr;
}

// Falls back to the controlled agent when there is no roster or it reports 0, so callers get an
// agent even before a choice is made.
uint32_t RosterAgent(const CPvpItemCreate* w) {
  uint32_t agent = 0;
  if (const FrameId roster = FrameGetChild(w->frame, PVP_WND_CHILD_ROSTER))
    FrameSendMessage(roster, POSSE_MSG_GET_SELECTED, nullptr, &agent);
  return agent ? agent : CharCliAgentGetControlled();
}

FrameId Pages(const CPvpItemCreate* w) { return FrameGetChild(w->frame, PVP_WND_CHILD_PAGES); }
FrameId PageFrame(const CPvpItemCreate* w, uint32_t page) {
  const FrameId pages = Pages(w);
  return pages ? CtlPageGetPageFrame(pages, (int32_t)page) : 0;
}
// Gives -1 without a pages control or a current page; callers check for this before using it as an
// index.
int32_t CurrentPage(const CPvpItemCreate* w) {
  int32_t page = -1;
  if (const FrameId pages = Pages(w))
    FrameSendMessage(pages, CTL_PAGE_MSG_GET_CURRENT, nullptr, &page);
  return page;
}
// Pages that don't exist are skipped. An except of -1 matches no page, so the message goes to all
// eight.
void ToAllPages(const CPvpItemCreate* w, uint32_t msg, void* data, int32_t except) {
  for (uint32_t page = 0; page < PVP_PAGES; ++page)
    if ((int32_t)page != except)
      if (const FrameId f = PageFrame(w, page))
        FrameSendMessage(f, msg, data, nullptr);
}
// All fields are 0 when no page is current, which callers read as nothing chosen.
PvpPageSelection CurrentSelection(const CPvpItemCreate* w) {
  PvpPageSelection s = {};
  const int32_t page = CurrentPage(w);
  if (page >= 0)
    if (const FrameId f = PageFrame(w, (uint32_t)page))
      FrameSendMessage(f, PVP_PAGE_MSG_SELECTION, nullptr, &s);
  return s;
}

// Asks the item client about the agent selected at this moment, so the answer can change with the
// roster and isn't stored.
bool EquipmentKnown(const CPvpItemCreate* w) {
  const uint32_t inventory = GmItemGetAgentBag(RosterAgent(w));
  return inventory && ItemCliHasEquipSpec(inventory);
}

// The one place that enables Create. It has to be called after a change to the agent, unlocksKnown
// or pending, since nothing else recomputes the state.
void UpdateCreate(const CPvpItemCreate* w) {
  if (const FrameId create = FrameGetChild(w->frame, PVP_WND_CHILD_CREATE))
    FrameEnable(create, w->unlocksKnown && !w->pending && EquipmentKnown(w));
}

// The check box and the note share one place at the bottom left, so exactly one of them is shown.
// The box needs the controlled character and a chosen base item.
void UpdateCheck(const CPvpItemCreate* w) {
  const bool shown = !IsHero(RosterAgent(w)) && CurrentSelection(w).itemIndex != 0;
  if (const FrameId check = FrameGetChild(w->frame, PVP_WND_CHILD_CHECK))
    FrameShow(check, shown);
  if (const FrameId note = FrameGetChild(w->frame, PVP_WND_CHILD_NOTE))
    FrameShow(note, !shown);
}

// Opens the page for the item in slot 0, or in slot 1 when slot 0 is empty. With neither, or
// without item data, the type NONE decides.
void ChooseFirstPage(const CPvpItemCreate* w) {
  const uint32_t agent = RosterAgent(w);
  uint32_t item = Equipped(agent, 0);
  if (!item)
    item = Equipped(agent, 1);
  const ItemCliData* d = item && ItemCliValidate(item) ? ItemCliGetData(item) : nullptr;
  const uint32_t page = PvpFirstPage(d ? (uint32_t)d->type : (uint32_t)PVP_ITEM_TYPE_NONE);
  if (const FrameId pages = Pages(w))
    FrameSendMessage(pages, CTL_PAGE_MSG_SELECT, AsData(page), nullptr);
}

// Unlocks and equipment can arrive in either order. If the record isn't in yet, only the flag is
// set and EquipmentArrived does the refresh later.
void UnlocksArrived(CPvpItemCreate* w) {
  w->unlocksKnown = true;
  if (EquipmentKnown(w)) {
    ToAllPages(w, PVP_PAGE_MSG_REFRESH, nullptr, -1);
    UpdateCreate(w);
  }
}

// Records of agents other than the selected one are ignored, so they neither clear pending nor
// refill the pages.
void EquipmentArrived(CPvpItemCreate* w, uint32_t agent) {
  if (agent != RosterAgent(w))
    return;
  // Cleared before the unlocks test: the request is answered even if the pages can't be filled
  // yet.
  w->pending = false;
  if (!w->unlocksKnown)
    return;
  ToAllPages(w, PVP_PAGE_MSG_REFRESH, nullptr, -1);
  UpdateCreate(w);
  UpdateCheck(w);
}

void RequestEquipment(uint32_t agent) {
  if (const uint32_t inventory = GmItemGetAgentBag(agent))
    ItemCliRequestEquipSpec(inventory);
  else
    LogMsg(1, "PvP equipment: agent %u has no inventory", agent);
}

// An older dialog of the same code is destroyed first, so a repeated click replaces it. The answer
// comes back through WndNotify under that code.
void OpenDialog(CPvpItemCreate* w, bool confirm) {
  const int32_t code = confirm ? PVP_WND_CHILD_CONFIRM : PVP_WND_CHILD_INFO;
  if (const FrameId old = FrameGetChild(w->frame, code))
    FrameDestroy(old);
  const FrameId dlg = FrameCreate(w->frame, confirm ? CONFIRM_STYLE : INFO_STYLE, code, UiCtlMsgDlgProc, 0, nullptr);
  if (!dlg)
    return;
  FrameSubclass(dlg, UiCtlDlgProc, 0);
  FrameSendMessage(dlg, DLG_MSG_MSG_SET_TEXT, (void*)TextEncode(confirm ? TEXT_CONFIRM : TEXT_INFO), nullptr);
  if (confirm) {
    FrameSendMessage(dlg, DLG_MSG_MSG_SET_YES_TEXT, (void*)TextEncode(TEXT_CREATE), nullptr);
    FrameSendMessage(dlg, DLG_MSG_MSG_SET_NO_TEXT, (void*)TextEncode(TEXT_CANCEL), nullptr);
  } else {
    FrameSendMessage(dlg, DLG_MSG_MSG_SET_OK_TEXT, (void*)TextEncode(TEXT_OK), nullptr);
  }
}

// Runs on a click with confirmed false and again on the dialog's Yes with it true. Page, selection
// and worn item are read afresh each time, so what is sent is the choice at the moment of the
// answer.
void Create(CPvpItemCreate* w, bool confirmed) {
  const int32_t page = CurrentPage(w);
  if (page < 0 || page >= (int32_t)PVP_PAGES)
    return;
  const PvpPageSelection s = CurrentSelection(w);
  const uint32_t agent = RosterAgent(w);
  const uint32_t inventory = GmItemGetAgentBag(agent);
  if (!inventory) {
    LogMsg(1, "PvP equipment: agent %u has no inventory", agent);
    return;
  }
  const FrameId check = FrameGetChild(w->frame, PVP_WND_CHILD_CHECK);
  const bool checkShown = check && FrameIsShown(check);
  // The state is read even from a hidden box; checkShown tells PvpCreateDecide whether it counts.
  uint32_t checked = 0;
  if (check)
    FrameSendMessage(check, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  const uint32_t slot = PvpPageSlot((uint32_t)page);
  const uint32_t equipped = Equipped(agent, slot);
  const PvpCreateDecision d =
      PvpCreateDecide(checkShown, checked != 0, confirmed, slot, equipped != 0, ItemFlags(equipped), s.itemIndex);
  // Nothing is sent on this path. A confirm dialog leads back here through Yes, while the info
  // dialog ends the attempt.
  if (d.step != PVP_CREATE_SEND) {
    OpenDialog(w, d.step == PVP_CREATE_CONFIRM);
    return;
  }
  // Moves the chosen upgrades to the front, as the request takes a count and an array. Selections
  // 0, 17, 21 become 17, 21, 0 with count 2.
  uint32_t upgrades[3] = {}, count = 0;
  for (uint32_t u : s.upgrades)
    if (u)
      upgrades[count++] = u;
  ItemCliPvpItemCreate(inventory, s.itemIndex, count, upgrades, s.dye, d.slot, d.last);
  // Keeps a second click from sending another request. Only EquipmentArrived clears it, with the
  // next record for the selected agent.
  w->pending = true;
  UpdateCreate(w);
}

// Builds the children in an order later steps rely on: the roster before its agent is asked for,
// the pages before one is chosen, and the check box and note before UpdateCheck shows one of them.
void WndCreate(const FrameMsgHdr* hdr) {
  CPvpItemCreate* w = new CPvpItemCreate;
  w->frame = hdr->frameId;
  *hdr->param = reinterpret_cast<uintptr_t>(w);
  // A roleplaying character's window stays empty.
  if (!CharCliIsPvpCharacter())
    return;
  w->built = true;
  FrameCreate(w->frame, ROSTER_STYLE, PVP_WND_CHILD_ROSTER, GmPosseRosterProc, 0, nullptr);
  const uint32_t agent = RosterAgent(w);
  RequestEquipment(agent);
  if (const FrameId pages = FrameCreate(w->frame, PAGES_STYLE, PVP_WND_CHILD_PAGES, UiCtlPageProc, 0, nullptr))
    for (uint32_t page = 0; page < PVP_PAGES; ++page) {
      // The array lasts for one turn of the loop; PageCreate copies both values out of it.
      const uint32_t param[2] = {agent, page};
      CtlPageAddPage(pages, TextEncode(kPageCaptions[page]), 0, (int32_t)page, PvpItemCreatePageProc,
                     (uintptr_t)param);
    }
  if (const FrameId create =
          FrameCreate(w->frame, CREATE_STYLE, PVP_WND_CHILD_CREATE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CREATE), nullptr))
    FrameEnable(create, false);
  if (const FrameId check =
          FrameCreate(w->frame, CHECK_STYLE, PVP_WND_CHILD_CHECK, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_EQUIP), nullptr)) {
    // Equipping is the preset choice. The box can be used only if the controlled character is the
    // selected agent.
    FrameSendMessage(check, CTL_BTN_MSG_SET_CHECKED, AsData(1), nullptr);
    FrameEnable(check, agent == CharCliAgentGetControlled());
  }
  if (const FrameId note =
          FrameCreate(w->frame, NOTE_STYLE, PVP_WND_CHILD_NOTE, CtlTextProc, (uintptr_t)TextEncode(TEXT_NOTE), nullptr))
    FrameShow(note, false);
  FrameRegisterMessage(w->frame, UI_MSG_ITEM_EQUIP_SPEC);
  FrameRegisterMessage(w->frame, UI_MSG_ACCOUNT_UNLOCKS_READY);
  // The unlocks may have been in before the window opened, so the arrival step is run directly
  // instead of waiting for the message.
  if (AccountCliUnlockIsReady())
    UnlocksArrived(w);
  // Comes before UpdateCheck, which reads the selection of the current page.
  ChooseFirstPage(w);
  UpdateCheck(w);
}

// Routes the children's notifications by child code. Most branches end in UpdateCreate or
// UpdateCheck, because those derive their state from the agent and the current page.
void WndNotify(CPvpItemCreate* w, const FrameNotifyRecord* n) {
  switch (n->childCode) {
    case PVP_WND_CHILD_ROSTER:
      if (n->notifyId == POSSE_NOTIFY_SELECTED) {
        const uint32_t agent = RosterAgent(w);
        RequestEquipment(agent);
        // Pages learn the new agent at once but keep their old rows until the equipment record
        // leads to a refresh. UpdateCreate then disables Create if that record isn't known yet.
        ToAllPages(w, PVP_PAGE_MSG_AGENT, AsData(agent), -1);
        UpdateCheck(w);
        ChooseFirstPage(w);
        UpdateCreate(w);
      }
      return;
    case PVP_WND_CHILD_CREATE:
      if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
        Create(w, false);
      return;
    case PVP_WND_CHILD_CHECK:
      UpdateCreate(w);
      return;
    case PVP_WND_CHILD_CONFIRM:
      // Any other answer sends nothing and leaves the window as it was.
      if (n->notifyId == DLG_MSG_NOTIFY_YES)
        Create(w, true);
      return;
    case PVP_WND_CHILD_INFO:
      if (n->notifyId == DLG_MSG_NOTIFY_OK)
        UpdateCreate(w);
      return;
    case PVP_WND_CHILD_PAGES:
      if (n->notifyId == CTL_PAGE_NOTIFY_SELECTED) {
        UpdateCheck(w);
        UpdateCreate(w);
      } else if (n->notifyId == CTL_PAGE_NOTIFY_PAGE && n->data) {
        // A page's own notification arrives wrapped: the inner record names the page and the
        // event, while the value stays in the outer one.
        const CtlPageNotify* inner = static_cast<const CtlPageNotify*>(n->data);
        if (inner->notifyId == PVP_PAGE_NOTIFY_DYE) {
          // Only the page in front spreads its dye, and it is left out itself as it already shows
          // the pick. The other pages follow, so the dye stays the same when the tab changes.
          if (inner->pageCode == CurrentPage(w))
            ToAllPages(w, PVP_PAGE_MSG_DYE, AsData(n->value), inner->pageCode);
        } else if (inner->notifyId == PVP_PAGE_NOTIFY_CHANGED) {
          UpdateCheck(w);
          UpdateCreate(w);
        }
      }
      return;
    default:
      return;
  }
}

// Puts the roster at the top and Create at the bottom right, and gives the pages the space in
// between. A missing child takes no room.
void WndLayout(const CPvpItemCreate* w, float width, float height) {
  float top = height;
  if (const FrameId roster = FrameGetChild(w->frame, PVP_WND_CHILD_ROSTER)) {
    FramePoint r = {};
    FrameMeasure(&r, roster, FramePoint{width, 1e6f});
    FrameSetRectOrigin(roster, FramePoint{0, top - r.y}, FramePoint{width, r.y});
    top -= r.y + kGap;
  }
  float bottom = 0;
  if (const FrameId create = FrameGetChild(w->frame, PVP_WND_CHILD_CREATE)) {
    FramePoint c = {};
    FrameMeasureUnbounded(&c, create);
    // Text narrower than 120 still gets a button of 120. In a window 720 wide that leaves 720 -
    // 120 - 6 = 594 for the box or note.
    const float cw = c.x > kCreateMinWidth ? c.x : kCreateMinWidth;
    FrameSetRectOrigin(create, FramePoint{width - cw, 0}, FramePoint{cw, c.y});
    bottom = c.y;
    for (int32_t code : {(int32_t)PVP_WND_CHILD_CHECK, (int32_t)PVP_WND_CHILD_NOTE})
      if (const FrameId left = FrameGetChild(w->frame, code)) {
        // Box and note get the same place, at least as tall as Create. Only one is visible, so
        // they don't overlap on screen.
        FramePoint l = {};
        FrameMeasure(&l, left, FramePoint{width - cw - kGap, 1e6f});
        FrameSetRectOrigin(left, FramePoint{0, 0}, FramePoint{width - cw - kGap, l.y > c.y ? l.y : c.y});
      }
  }
  // The height is held at 0 when the roster and the bottom row use up a small window, as the
  // difference would be negative.
  if (const FrameId pages = Pages(w))
    FrameSetRectOrigin(pages, FramePoint{0, bottom + kGap},
                       FramePoint{width, top - bottom - kGap > 0 ? top - bottom - kGap : 0});
}

}  // namespace

// Handles create and destroy first, since the page object doesn't exist before the one or after
// the other. The second switch can then rely on it.
int PvpItemCreatePageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      PageCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return FrameCallNextProc(hdr, data, result);
    case FRAME_MSG_DESTROY:
      // The stored pointer is reset right after the delete, so a message that still arrives finds
      // no page and goes to the next procedure.
      delete PageOf(hdr);
      *hdr->param = 0;
      return FrameCallNextProc(hdr, data, result);
    default:
      break;
  }
  CPvpItemCreatePage* p = PageOf(hdr);
  if (!p)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case PVP_PAGE_MSG_REFRESH:
      PageRefresh(p);
      return 1;
    // The caller supplies the record to fill; without one the message is answered and nothing is
    // written.
    case PVP_PAGE_MSG_SELECTION:
      if (result)
        *static_cast<PvpPageSelection*>(result) = PageSelection(p);
      return 1;
    case PVP_PAGE_MSG_AGENT:
      PageSetAgent(p, Word(data));
      return 1;
    case PVP_PAGE_MSG_DYE:
      // The value is passed on as it came, still packed in the pointer, and a hidden picker takes
      // it too.
      if (const FrameId picker = FrameGetChild(p->frame, PVP_PAGE_CHILD_PICKER))
        FrameSendMessage(picker, GM_COLOR_PICK_MSG_SELECT, data, nullptr);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY:
      if (data)
        PageNotify(p, static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      PageLayout(p, a->clientWidth, a->clientHeight);
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

// Procedure of the whole window. On create the next procedure runs before WndCreate adds the
// children, and its return value is kept as the result.
int GmPvpItemCreateProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const int rc = FrameCallNextProc(hdr, data, result);
      WndCreate(hdr);
      return rc;
    }
    case FRAME_MSG_DESTROY:
      if (CPvpItemCreate* w = WndOf(hdr)) {
        // Ends the two registrations before the object is deleted, so neither message is delivered
        // for a window that is gone.
        FrameUnregisterMessage(w->frame, UI_MSG_ITEM_EQUIP_SPEC);
        FrameUnregisterMessage(w->frame, UI_MSG_ACCOUNT_UNLOCKS_READY);
        delete w;
        *hdr->param = 0;
      }
      return FrameCallNextProc(hdr, data, result);
    default:
      break;
  }
  CPvpItemCreate* w = WndOf(hdr);
  // Besides a missing object, this passes on everything for a window that was left empty, which
  // has no children to serve.
  if (!w || !w->built)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case UI_MSG_ITEM_EQUIP_SPEC:
      // The message's data points to the id of the agent whose record arrived; EquipmentArrived
      // compares it with the selected one.
      if (data)
        EquipmentArrived(w, *static_cast<const uint32_t*>(data));
      return FrameCallNextProc(hdr, data, result);
    case UI_MSG_ACCOUNT_UNLOCKS_READY:
      UnlocksArrived(w);
      return FrameCallNextProc(hdr, data, result);
    case FRAME_MSG_CHILD_NOTIFY:
      if (data)
        WndNotify(w, static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      WndLayout(w, a->clientWidth, a->clientHeight);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      // Room for the eight tabs, a list of items and two of upgrades side
      // by side.
      FrameCallNextProc(hdr, data, result);
      // The size replaces whatever the next procedure measured, so the window asks for 720 by 520
      // regardless of its contents.
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      m->size[0] = kWindowSize[0];
      m->size[1] = kWindowSize[1];
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}
