// The PvP item and upgrade lists: one page's base items for a slot and
// profession, or the upgrades of one kind that fit a base item, each entry
// an image, a name and a description. Entries of chapters the account has
// not opened for PvP (and upgrades it has not unlocked) are listed greyed.
// Rows, unlock bits and professions may come from the server: the rules
// (pvpitem.h) check them.
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/account/acctcli.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmitemhelpers.h"
#include "ov/ui/game/pvpitem/pvpitem.h"
#include "ov/ui/game/pvpitem/pvpitemwnd.h"
#include "ov/ui/ui.h"
#include "ov/ui/uitip.h"

namespace {

enum : uint32_t {
  TEXT_ITEMS_CAPTION = 394,
  TEXT_UPGRADES_CAPTION = 54505,
  TEXT_SPECIAL = 410,
  TEXT_CHAPTER_TIP = 373,
  TEXT_NONE = 100298,
  CAPTION_STYLE = 8,
  VIEW_STYLE = 0x20000,
  NAME_STYLE = 0x20300,
  DESCRIPTION_STYLE = 0x40300,
  IMAGE_FLAGS = 2,
  // 514 is 512 + 2: the plain image flags with one more bit. Both variants are later ORed with the
  // selected bit, so neither may be replaced by a value that drops the shared 2.
  IMAGE_FLAGS_MISSING = 514,
  ENTRY_KIND_ITEM = 0,
  ENTRY_KIND_UPGRADE = 1,
  TIMER_SCROLL = 0,
  NAME_FLAGS_ITEM = 256,
  COLOR_NAME = 0xFFFFEAB8,
  COLOR_TEXT = 0xFFF0F0F0,
  COLOR_TEXT_UNMET = 0xFFACACAC,
  COLOR_NAME_OFF = 0xFFB4B4B4,
  COLOR_TEXT_OFF = 0xFFA0A0A0,
};
constexpr float kScrollDelay = 0.25f;
// Width and height of an image cell. EntryLayout indents the texts by the height plus kGap, so
// item texts start at 64 + 6 = 70 and upgrade texts at 32 + 6 = 38.
constexpr float kItemCell[2] = {52, 64}, kUpgradeCell[2] = {26, 32}, kGap = 6;

// Several messages carry a plain 32-bit number inside the data pointer itself, so Word and AsData
// only convert and nothing may dereference such a pointer. A negative code survives the trip: -1
// goes out as 0xFFFFFFFF and casts back to -1.
uint32_t Word(const void* data) { return (uint32_t)(uintptr_t)data; }
void*    AsData(uint32_t value) { return (void*)(uintptr_t)value; }

// ---------------------------------------------------------------------------
// Entry.

struct Entry {
  FrameId  frame = 0;
  uint32_t kind = ENTRY_KIND_ITEM;
  // Index into the PvP item table or the unlock table, depending on kind. Row 0 is no table row:
  // it stands for the special entry, and each table lookup here first checks for it and for the
  // table's end.
  uint32_t row = 0;
  // Id of a real item, filled only for the special entry of an item list, which shows what the
  // agent wears in the slot. It can be 0 there too.
  uint32_t item = 0;
  uint32_t slot = PVP_SLOT_NONE;
  uint32_t agent = 0;
  uint32_t decoded = 0;  // bits 1 and 2: the texts arrived
  bool     requirementUnmet = false;
  bool     selected = false;
  bool     enabled = true;
  bool     chapterTip = false;
  uint32_t nameColor = COLOR_NAME, descriptionColor = COLOR_TEXT;
};
// Null both when the frame has no storage and after destruction has zeroed it, so EntryProc hands
// such messages on instead of touching a deleted Entry.
Entry* EntryOf(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Entry*>(*hdr->param) : nullptr; }

uint32_t AgentOfEntry(const Entry* e) {
  uint32_t agent = 0;
  // The question goes up to the owning list, whose PvpItemListProc writes its current agent
  // through the pointer. If nobody answers, agent stays 0 and the one handed over at creation is
  // used.
  FrameNotify(e->frame, PVP_ENTRY_NOTIFY_AGENT, 0, &agent);
  return agent ? agent : e->agent;
}

// Whether the agent's rank in the row's attribute reaches the requirement;
// false for a row without one.
bool RequirementMet(uint32_t agent, uint32_t row, bool* hasRequirement) {
  // Starts at CHAR_ATTRIBS, one past the valid attributes, so a lookup that leaves it alone counts
  // as no requirement. Callers need hasRequirement to tell a failed requirement from a missing
  // one, as both return false.
  uint32_t attribute = CHAR_ATTRIBS, value = 0;
  *hasRequirement = row && row < ITEM_PVP_ITEM_COUNT && ItemCliGetPvpItemAttribute(row, &attribute, &value) &&
                    attribute < CHAR_ATTRIBS;
  if (!*hasRequirement)
    return false;
  const CharCliAttribRecord* a = CharCliGetAttrib(agent, attribute);
  // An agent without a record for the attribute fails the requirement. With a requirement of 9, a
  // rank of 8 fails and 9 passes.
  return a && a->value >= (int32_t)value;
}

// Row 0 and rows past the table give 0, the chapter PvpChapterOpen accepts under every mask.
uint32_t RowChapter(const Entry* e) {
  if (e->kind == ENTRY_KIND_ITEM)
    return e->row && e->row < ITEM_PVP_ITEM_COUNT ? ConstItemPvpGetItem(e->row)->kind : 0;
  return e->row && e->row < ITEM_PVP_UNLOCK_COUNT ? ConstItemPvpGetUnlock(e->row)->kind : 0;
}

void EntryImage(Entry* e) {
  const FrameId image = FrameGetChild(e->frame, PVP_ENTRY_CHILD_IMAGE);
  if (!image)
    return;
  // The last word tells the image how to read the middle one: 1 for a PvP item row, 2 for an
  // unlock row, 0 for a real item's id. A worn item therefore has to replace both words together.
  uint32_t show[3] = {0, e->row, 1};
  if (e->kind == ENTRY_KIND_UPGRADE)
    show[2] = 2;
  else if (e->item)
    show[1] = e->item, show[2] = 0;
  else if (!e->row)
    show[2] = GM_CTL_ITEM_TYPE_NONE;
  // An upgrade with row 0 has nothing to draw. This overrides the 2 set above, which would have
  // the image look up unlock 0.
  if (e->kind == ENTRY_KIND_UPGRADE && !e->row)
    show[2] = GM_CTL_ITEM_TYPE_NONE;
  FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SHOW, show, nullptr);
  // The row test keeps the placeholder from being looked up as unlock 0 and drawn as missing.
  const bool missing = e->kind == ENTRY_KIND_UPGRADE && e->row && PvpItemUnlockMissing(e->row);
  FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SET_STYLE, AsData(missing ? IMAGE_FLAGS_MISSING : IMAGE_FLAGS), nullptr);
}

// Recomputes all that depends on account or character state, so it can be run again whenever
// either changes. The texts are left alone, which spares a new decode on each refresh.
void EntryLook(Entry* e) {
  const uint32_t mask = MissionCliGetPvpChapterMask();
  const uint32_t chapter = RowChapter(e);
  const bool chapterOpen = !e->row || PvpChapterOpen(chapter, mask);
  if (e->kind == ENTRY_KIND_ITEM) {
    bool has = false;
    // The left operand has to run first, since it fills has. An item without a requirement also
    // returns false there, and only has keeps it from being marked unmet.
    e->requirementUnmet = !RequirementMet(AgentOfEntry(e), e->row, &has) && has;
    e->enabled = chapterOpen;
    e->nameColor = e->enabled ? COLOR_NAME : COLOR_NAME_OFF;
    // A closed chapter outranks an unmet requirement: the greyed colour wins, and the unmet colour
    // shows only on an entry that is still enabled.
    e->descriptionColor = !e->enabled ? COLOR_TEXT_OFF : e->requirementUnmet ? COLOR_TEXT_UNMET : COLOR_TEXT;
  } else {
    e->requirementUnmet = true;
    // Row 0 short-circuits to not owned, yet PvpUpgradeRowEnabled still accepts it, so the
    // placeholder entry stays enabled.
    e->enabled = PvpUpgradeRowEnabled(e->row, mask, e->row && !PvpItemUnlockMissing(e->row));
    e->nameColor = e->enabled ? COLOR_NAME : COLOR_NAME_OFF;
    e->descriptionColor = e->enabled ? COLOR_TEXT : COLOR_TEXT_OFF;
  }
  FrameEnable(e->frame, e->enabled);
  if (const FrameId name = FrameGetChild(e->frame, PVP_ENTRY_CHILD_NAME))
    CtlTextSetColor(name, &e->nameColor);
  if (const FrameId text = FrameGetChild(e->frame, PVP_ENTRY_CHILD_DESCRIPTION))
    CtlTextSetColor(text, &e->descriptionColor);
  // The tip explains a closed chapter only. An upgrade that is merely not unlocked is greyed
  // without one, and a tip left from an earlier refresh is cleared once the chapter opens.
  e->chapterTip = !chapterOpen;
  if (e->chapterTip) {
    const std::wstring tip = TextEncodeF(TEXT_CHAPTER_TIP, TEXT_PARAM_SEG1, TextEncode(ConstChapterGetName(chapter)), 0);
    // The size is in bytes and includes the terminator: a tip of 10 characters passes 11 *
    // sizeof(wchar_t).
    FrameSetTip(e->frame, 0, UiTipTextProc, tip.c_str(), (uint32_t)((tip.size() + 1) * sizeof(wchar_t)));
  } else if (FrameHasTip(e->frame)) {
    FrameClearTip(e->frame);
  }
}

void EntryTexts(Entry* e) {
  const wchar_t* name = nullptr;
  const wchar_t* description = nullptr;
  // Declared at function scope because name may point into it until the copies are made below.
  std::wstring special;
  if (!e->row) {
    if (e->kind == ENTRY_KIND_ITEM && e->item && ItemCliValidate(e->item)) {
      ItemCliGetNameEx(e->item, NAME_FLAGS_ITEM, 1, 0, &name, &description);
    } else {
      special = TextEncode(TEXT_SPECIAL);
      name = special.c_str();
    }
  } else if (e->kind == ENTRY_KIND_ITEM) {
    ItemCliGetPvpItemName(e->row, 0, &name, &description);
  } else {
    AccountCliUnlockGet(e->row, 0, &name, &description);
  }
  // Cleared before the decodes are requested, so that the pair of answers is counted afresh and
  // reaches 6 again, which makes the entry report its texts once more.
  e->decoded = 0;
  const std::wstring empty = TextEncodeF(8, TEXT_PARAM_STR1, L"", 0);
  // Name and description may still be null here, and the copies replace that with an encoded empty
  // string. Both decodes are therefore requested every time; without the second answer the entry
  // would not report and the list's scroll would keep waiting.
  const std::wstring n = name ? name : empty, d = description ? description : empty;
  FrameDecodeText(e->frame, n.c_str(), PVP_ENTRY_CHILD_NAME);
  FrameDecodeText(e->frame, d.c_str(), PVP_ENTRY_CHILD_DESCRIPTION);
}

void EntryRefresh(Entry* e) {
  EntryImage(e);
  EntryLook(e);
}

void EntryCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* create, uint32_t kind) {
  Entry* e = new Entry;
  e->frame = hdr->frameId;
  e->kind = kind;
  *hdr->param = reinterpret_cast<uintptr_t>(e);
  // The four words are agent, row, item and slot, in the order AddEntry packs them. They are
  // copied at once because the array lives on AddEntry's stack.
  const uint32_t* param = create ? reinterpret_cast<const uint32_t*>(create->createParam) : nullptr;
  if (param) {
    e->agent = param[0];
    e->row = param[1];
    e->item = param[2];
    e->slot = param[3];
  }
  const uint32_t image[4] = {IMAGE_FLAGS, 0, 0, GM_CTL_ITEM_TYPE_NONE};
  if (const FrameId img = FrameCreate(e->frame, 0, PVP_ENTRY_CHILD_IMAGE, GmCtlItemImageProc, (uintptr_t)image, nullptr)) {
    // The image and the two texts give up their mouse flags and the entry itself takes the left
    // button below, so a press on any part counts as a press on the entry.
    FrameSetMouseFlags(img, 0, ~0u);
    float cell[2] = {kItemCell[0], kItemCell[1]};
    if (kind == ENTRY_KIND_UPGRADE)
      cell[0] = kUpgradeCell[0], cell[1] = kUpgradeCell[1];
    FrameSendMessage(img, GM_ITEM_IMAGE_MSG_SET_SIZE, cell, nullptr);
  }
  for (int32_t code : {(int32_t)PVP_ENTRY_CHILD_NAME, (int32_t)PVP_ENTRY_CHILD_DESCRIPTION})
    if (const FrameId text = FrameCreate(e->frame, code == PVP_ENTRY_CHILD_NAME ? NAME_STYLE : DESCRIPTION_STYLE, code,
                                         CtlTextProc, 0, nullptr))
      FrameSetMouseFlags(text, 0, ~0u);
  FrameSetMouseFlags(e->frame, FRAME_MOUSE_LEFT, 0);
  // Runs after the children exist, since the image, colours and texts are all pushed into them by
  // child code.
  EntryRefresh(e);
  EntryTexts(e);
  FrameRegisterMessage(e->frame, UI_MSG_ACCOUNT_UNLOCK_SET);
  // Only item entries can show a worn item, so only they follow equipment changes. The destroy
  // branch of EntryProc has to unregister the same set.
  if (kind == ENTRY_KIND_ITEM) {
    FrameRegisterMessage(e->frame, UI_MSG_ITEM_EQUIPPED);
    FrameRegisterMessage(e->frame, UI_MSG_ITEM_REMOVED);
    FrameRegisterMessage(e->frame, UI_MSG_ITEM_UNEQUIPPED);
  }
}

// Serves both measuring and arranging, so the height an entry asks for and the places it gives its
// children come from the same sums.
float EntryLayout(const Entry* e, float width, bool place) {
  const float* cell = e->kind == ENTRY_KIND_ITEM ? kItemCell : kUpgradeCell;
  // The image draws a square of its height: the texts start after it.
  const float textX = cell[1] + kGap, textWidth = width > textX ? width - textX : 0;
  const FrameId name = FrameGetChild(e->frame, PVP_ENTRY_CHILD_NAME);
  const FrameId text = FrameGetChild(e->frame, PVP_ENTRY_CHILD_DESCRIPTION);
  FramePoint n = {}, d = {};
  if (name)
    FrameMeasure(&n, name, FramePoint{textWidth, 1e6f});
  if (text)
    FrameMeasure(&d, text, FramePoint{textWidth, 1e6f});
  // The taller of the text block and the cell. For an upgrade with a name of 14 and a description
  // of 30 the height is 44, against a cell of 32: the name goes to y 30, the description to 0 and
  // the image to 12.
  const float height = n.y + d.y > cell[1] ? n.y + d.y : cell[1];
  if (place) {
    if (const FrameId image = FrameGetChild(e->frame, PVP_ENTRY_CHILD_IMAGE))
      FrameSetRectOrigin(image, FramePoint{0, height - cell[1]}, FramePoint{cell[0], cell[1]});
    if (name)
      FrameSetRectOrigin(name, FramePoint{textX, height - n.y}, FramePoint{textWidth, n.y});
    if (text)
      FrameSetRectOrigin(text, FramePoint{textX, height - n.y - d.y}, FramePoint{textWidth, d.y});
  }
  return height;
}

int EntryProc(const FrameMsgHdr* hdr, void* data, void* result, uint32_t kind) {
  // Creation and destruction come first because the other messages need an Entry, which does not
  // exist before the one and is gone after the other.
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      EntryCreate(hdr, static_cast<const FrameCreateRecord*>(data), kind);
      return FrameCallNextProc(hdr, data, result);
    case FRAME_MSG_DESTROY:
      if (Entry* e = EntryOf(hdr)) {
        FrameUnregisterMessage(e->frame, UI_MSG_ACCOUNT_UNLOCK_SET);
        if (kind == ENTRY_KIND_ITEM) {
          FrameUnregisterMessage(e->frame, UI_MSG_ITEM_EQUIPPED);
          FrameUnregisterMessage(e->frame, UI_MSG_ITEM_REMOVED);
          FrameUnregisterMessage(e->frame, UI_MSG_ITEM_UNEQUIPPED);
        }
        delete e;
        *hdr->param = 0;
      }
      return FrameCallNextProc(hdr, data, result);
    default:
      break;
  }
  Entry* e = EntryOf(hdr);
  if (!e)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case PVP_ENTRY_MSG_ROW:
      if (result)
        *static_cast<uint32_t*>(result) = e->row;
      return 1;
    case PVP_ENTRY_MSG_SELECT: {
      // Data is the wanted state, not a pointer. Clearing a selection is always accepted; only
      // setting one can be turned down.
      bool select = Word(data) != 0;
      // An upgrade the account lacks cannot be chosen.
      if (select && e->kind == ENTRY_KIND_UPGRADE && e->row && PvpItemUnlockMissing(e->row))
        select = false;
      e->selected = select;
      if (const FrameId image = FrameGetChild(e->frame, PVP_ENTRY_CHILD_IMAGE)) {
        const bool missing = e->kind == ENTRY_KIND_UPGRADE && e->row && PvpItemUnlockMissing(e->row);
        // The style is sent whole, so the missing bits must be worked out again here or selecting
        // an entry would wipe them.
        uint32_t style = missing ? IMAGE_FLAGS_MISSING : IMAGE_FLAGS;
        if (select)
          style |= GM_ITEM_IMAGE_STYLE_SELECTED;
        FrameSendMessage(image, GM_ITEM_IMAGE_MSG_SET_STYLE, AsData(style), nullptr);
      }
      FrameInvalidate(e->frame);
      return 1;
    }
    case PVP_ENTRY_MSG_REFRESH:
      EntryRefresh(e);
      return 1;
    case PVP_ENTRY_MSG_SORT_KEYS:
      if (result) {
        PvpSortEntry* k = static_cast<PvpSortEntry*>(result);
        bool has = false;
        k->row = e->row;
        // The keys are worked out on request rather than cached, so a resort sees the current
        // attributes and unlocks even if the entry was not refreshed first. Each kind leaves the
        // other's key false.
        k->requirementMet = e->kind == ENTRY_KIND_ITEM && RequirementMet(AgentOfEntry(e), e->row, &has);
        k->owned = e->kind == ENTRY_KIND_UPGRADE && (!e->row || !PvpItemUnlockMissing(e->row));
        k->sortKey = e->kind == ENTRY_KIND_UPGRADE && e->row && e->row < ITEM_PVP_UNLOCK_COUNT
                         ? ConstItemPvpGetUnlock(e->row)->unlockId
                         : 0;
      }
      return 1;
    case PVP_ENTRY_MSG_STATE:
      if (result)
        *static_cast<PvpEntryState*>(result) = {e->row, e->item, e->enabled, e->selected, e->requirementUnmet,
                                                e->chapterTip, e->nameColor, e->descriptionColor};
      return 1;
    case FRAME_MSG_DECODED_TEXT: {
      const FrameDecodedText* d = static_cast<const FrameDecodedText*>(data);
      // The slot number is used below as a child code and a shift count, so anything but the two
      // text children is dropped first.
      if (!d || (d->slot != PVP_ENTRY_CHILD_NAME && d->slot != PVP_ENTRY_CHILD_DESCRIPTION))
        return 1;
      if (const FrameId text = FrameGetChild(e->frame, (int32_t)d->slot))
        CtlTextSetText(text, d->text ? d->text : L"");
      const uint32_t before = e->decoded;
      e->decoded |= 1u << d->slot;
      // 6 is bits 1 and 2 together. The entry reports on the step to 6 only, so a text that
      // arrives again does not make the list count it twice.
      if (before != 6 && e->decoded == 6)
        FrameNotify(e->frame, PVP_ENTRY_NOTIFY_TEXTS, e->row, nullptr);
      return 1;
    }
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
      if (m && m->button == 0) {
        wchar_t name[3];
        FileIdToName(PVP_SOUND_CLICK, name);
        UiPlaySound(name, false);
        // A double click is reported instead of a plain click, not in addition to it.
        // PvpItemListProc selects on the plain one only.
        FrameNotify(e->frame, m->doubleClick ? PVP_ENTRY_NOTIFY_DOUBLE : PVP_ENTRY_NOTIFY_CLICK, e->row, nullptr);
      }
      return 1;
    }
    case UI_MSG_ACCOUNT_UNLOCK_SET:
      EntryRefresh(e);
      return FrameCallNextProc(hdr, data, result);
    case UI_MSG_ITEM_EQUIPPED: {
      const uint32_t* w = static_cast<const uint32_t*>(data);
      // {inventory, item, slot}: the inventory's id is not its agent's.
      const uint32_t bag = w && !e->row && e->slot < ITEM_EQUIP_SLOTS ? GmItemGetAgentBag(AgentOfEntry(e)) : 0;
      if (bag && w[2] == e->slot && w[0] == bag) {
        e->item = w[1];
        EntryImage(e);
        // Needed along with the image because the special entry takes its name and description
        // from the worn item.
        EntryTexts(e);
      }
      return FrameCallNextProc(hdr, data, result);
    }
    case UI_MSG_ITEM_REMOVED:
    case UI_MSG_ITEM_UNEQUIPPED: {
      const uint32_t* w = static_cast<const uint32_t*>(data);
      // The test of e->item keeps an entry that is already empty from matching a message whose
      // item is 0.
      if (w && e->item && w[1] == e->item) {
        e->item = 0;
        EntryImage(e);
      }
      return FrameCallNextProc(hdr, data, result);
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      EntryLayout(e, a->clientWidth, true);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameCallNextProc(hdr, data, result);
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      // The entry takes the full width offered; the height follows from how the texts wrap at that
      // width. Both are written after the next procedure has run, so they replace its answer.
      m->size[0] = m->availWidth;
      m->size[1] = EntryLayout(e, m->availWidth, false);
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

// ---------------------------------------------------------------------------
// List.

struct List {
  FrameId  frame = 0;
  uint32_t agent = 0;
  uint32_t page = PVP_PAGES;
  uint32_t kindMask = PVP_MASK_ITEMS;
  uint32_t baseType = PVP_ITEM_TYPE_NONE;
  // Number of entries added by the last Filter, and how often entries have since reported both
  // texts decoded. StartScroll compares them.
  uint32_t expected = 0, reported = 0;
  uint32_t profession = PVP_PROFESSION_ANY;
  // Code of the chosen entry, which is also its row number. -1 means none, and 0 is the special
  // entry or the empty-list placeholder.
  int32_t  selected = -1;
  uint32_t listKind = PVP_LIST_ITEMS;
  uint32_t slot = PVP_SLOT_NONE;
};
List* ListOf(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<List*>(*hdr->param) : nullptr; }

// The entries live in the frame list that the view holds as its page, not directly under this
// frame. Returns 0 while the view or its page does not exist, which callers test for.
FrameId FrameList(const List* l) {
  FrameId page = 0;
  if (const FrameId view = FrameGetChild(l->frame, PVP_LIST_CHILD_VIEW))
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}
// Negative codes give no frame, so the markers -1 and -2 can be passed in without a check.
FrameId EntryFrame(const List* l, int32_t code) {
  FrameId list = FrameList(l), entry = 0;
  if (list && code >= 0)
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, AsData((uint32_t)code), &entry);
  return entry;
}

// The entries in their order, with their shown state.
std::vector<PvpShownEntry> Entries(const List* l) {
  std::vector<PvpShownEntry> out;
  const FrameId list = FrameList(l);
  if (!list)
    return out;
  FrameId item = 0;
  int32_t code = 0;
  CtlFrameListRelative q = {CTL_FRAMELIST_FIRST, 0, &item, &code};
  FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &q, nullptr);
  while (item) {
    uint32_t shown = 0;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_IS_SHOWN, AsData((uint32_t)code), &shown);
    out.push_back({code, shown != 0});
    // The code just read is passed in by value as the place to continue from, while the same
    // variable receives the next one.
    q = {CTL_FRAMELIST_AFTER, code, &item, &code};
    // Reset before the query so that the loop ends when no further entry is written.
    item = 0;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &q, nullptr);
  }
  return out;
}

// True when a belongs after b. The frames are asked for their keys on each comparison, and the
// order itself is decided in the rules.
bool SortItems(FrameId a, FrameId b) {
  PvpSortEntry ka = {}, kb = {};
  FrameSendMessage(a, PVP_ENTRY_MSG_SORT_KEYS, nullptr, &ka);
  FrameSendMessage(b, PVP_ENTRY_MSG_SORT_KEYS, nullptr, &kb);
  return PvpItemEntryAfter(ka, kb);
}
bool SortUpgrades(FrameId a, FrameId b) {
  PvpSortEntry ka = {}, kb = {};
  FrameSendMessage(a, PVP_ENTRY_MSG_SORT_KEYS, nullptr, &ka);
  FrameSendMessage(b, PVP_ENTRY_MSG_SORT_KEYS, nullptr, &kb);
  return PvpUpgradeEntryAfter(ka, kb);
}

// Moves the selection to the wanted entry or, failing that, to the first one that can be chosen.
// Asking for the current selection does nothing and sends no notice, even with notify set.
void Select(List* l, int32_t wanted, bool notify) {
  if (wanted == l->selected)
    return;
  if (const FrameId old = EntryFrame(l, l->selected))
    FrameSendMessage(old, PVP_ENTRY_MSG_SELECT, AsData(0), nullptr);
  // An upgrade the account lacks cannot be chosen: the selection passes it
  // by as it passes hidden entries.
  std::vector<PvpShownEntry> entries = Entries(l);
  // Works on the local copy only, so locked upgrades stay visible in the list. Code 0 is exempt
  // because it is the placeholder, not an unlock.
  if (l->listKind == PVP_LIST_UPGRADES)
    for (PvpShownEntry& e : entries)
      e.shown = e.shown && (e.code == 0 || !PvpItemUnlockMissing((uint32_t)e.code));
  bool fallback = false;
  // Equality with the current selection was settled above, so -2 is passed as a value no entry
  // has. If upgrade 7 is wanted but locked and 3 is the first owned one, the result is 3 with
  // fallback set.
  const int32_t code = PvpSelect(-2, wanted, entries, &fallback);
  if (const FrameId now = EntryFrame(l, code))
    FrameSendMessage(now, PVP_ENTRY_MSG_SELECT, AsData(1), nullptr);
  l->selected = code;
  // A silent request still notifies when it ended up elsewhere, because the caller would otherwise
  // believe its own choice stood.
  if (notify || fallback)
    FrameNotify(l->frame, PVP_LIST_NOTIFY_SELECTED, (uint32_t)code, nullptr);
}

// Item is always written, with 0 when the slot is empty or out of range. An id that does not
// validate is still handed out, but its flags read as 0.
uint32_t EquippedFlags(const List* l, uint32_t* item) {
  // The item client reads equipment by the agent's inventory; an agent
  // without one wears nothing it could name.
  const uint32_t inventory = l->slot < ITEM_EQUIP_SLOTS ? GmItemGetAgentBag(l->agent) : 0;
  *item = inventory ? ItemCliGetEquippedItem(inventory, l->slot, nullptr) : 0;
  const ItemCliData* d = *item && ItemCliValidate(*item) ? ItemCliGetData(*item) : nullptr;
  return d ? d->flags : 0;
}

// Shows or hides entry 0 of an item list according to what is worn. It has to run again after each
// equipment change, as the worn item's flags decide.
void UpdateSpecial(List* l) {
  if (l->listKind != PVP_LIST_ITEMS || l->slot >= ITEM_EQUIP_SLOTS)
    return;
  const FrameId list = FrameList(l);
  if (!list || !EntryFrame(l, 0))
    return;
  uint32_t item = 0;
  const uint32_t flags = EquippedFlags(l, &item);
  const bool hero = l->agent != CharCliAgentGetControlled();
  const CtlFrameListShow show = {0, PvpSpecialShown(l->slot, flags, hero, l->page) ? 1u : 0u};
  FrameSendMessage(list, CTL_FRAMELIST_MSG_SHOW_ITEM, (void*)&show, nullptr);
  // A hidden entry may not stay selected. Without the marker, Select would see 0 already chosen
  // and return early; with it, entry 0 is found hidden and the first shown entry is taken and
  // announced.
  if (!show.show && l->selected == 0) {
    l->selected = -2;  // forces the fallback below
    Select(l, 0, true);
  }
}

void AddEntry(List* l, uint32_t row, uint32_t item) {
  const FrameId list = FrameList(l);
  if (!list)
    return;
  const uint32_t param[4] = {l->agent, row, item, l->slot};
  // The row doubles as the entry's code, so selection, lookup and notifications all speak in row
  // numbers, and a row may be added only once per list.
  CtlFrameListCreateItem(list, 0, (int32_t)row,
                         l->listKind == PVP_LIST_ITEMS ? PvpItemListEntryProc : PvpUpgradeListEntryProc,
                         (uintptr_t)param);
}

void SetCaption(List* l) {
  const FrameId caption = FrameGetChild(l->frame, PVP_LIST_CHILD_CAPTION);
  if (!caption)
    return;
  if (l->listKind == PVP_LIST_ITEMS) {
    CtlTextSetCodedText(caption, TextEncode(TEXT_ITEMS_CAPTION));
    FrameShow(caption, true);
    return;
  }
  const uint32_t text = GmItemTypeTextId(l->baseType, l->kindMask);
  // A base type without a name of its own hides the caption, and ListLayout then gives its space
  // to the view.
  FrameShow(caption, text != TEXT_NONE);
  if (text != TEXT_NONE)
    CtlTextSetCodedText(caption, TextEncodeF(TEXT_UPGRADES_CAPTION, TEXT_PARAM_SEG1, TextEncode(text), 0));
}

// Rebuilds the list for a new agent, page, slot, profession or base type. The selection is gone
// afterwards, so the caller has to send a new one.
void Filter(List* l, const PvpItemListFilter* f) {
  if (!f)
    return;
  // A refused filter changes nothing: the earlier entries, caption and selection stay.
  if (f->slot >= ITEM_EQUIP_SLOTS || !PvpProfessionKnown(f->profession)) {
    LogMsg(1, "PvP list: slot %u, profession %u refused", f->slot, f->profession);
    return;
  }
  // An unchanged filter is skipped, which keeps the entries and the selection. The base type
  // counts only for upgrades, since item rows do not depend on it.
  if (f->agent == l->agent && f->slot == l->slot && f->profession == l->profession && f->page == l->page &&
      (l->listKind == PVP_LIST_ITEMS || f->baseType == l->baseType))
    return;
  l->agent = f->agent;
  l->page = f->page;
  l->slot = f->slot;
  l->profession = f->profession;
  l->baseType = f->baseType;
  SetCaption(l);
  // Reset before any entry is added, since each new entry asks for its texts and may report
  // against these counters.
  l->expected = l->reported = 0;
  l->selected = -1;
  const FrameId list = FrameList(l);
  if (!list)
    return;
  FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
  if (l->listKind == PVP_LIST_ITEMS) {
    uint32_t item = 0;
    EquippedFlags(l, &item);
    // Every item list gets entry 0, even if UpdateSpecial hides it at once. It counts as expected
    // either way, because a hidden entry decodes its texts too.
    AddEntry(l, 0, item);
    ++l->expected;
    UpdateSpecial(l);
  }
  std::vector<uint32_t> rows;
  const PvpListQuery q = {l->listKind, l->kindMask, l->page, l->slot, l->profession, l->baseType,
                          l->agent == CharCliAgentGetControlled()};
  PvpListFill(q, &rows);
  for (uint32_t row : rows)
    AddEntry(l, row, 0);
  l->expected += (uint32_t)rows.size();
  // With no fitting upgrade a placeholder with row 0 is added, so the list still has one entry
  // that can be selected.
  if (l->listKind == PVP_LIST_UPGRADES && rows.empty()) {
    AddEntry(l, 0, 0);
    ++l->expected;
  }
  FrameInvalidateSize(l->frame);
}

void StartScroll(List* l) {
  // Entry heights depend on the decoded texts, so scrolling waits until all have reported: with 3
  // expected, 2 reports do nothing and the third starts the timer.
  if (!l->expected || l->reported < l->expected)
    return;
  // Restarting the timer moves the scroll back, so several layouts in quick succession end in a
  // single scroll after the last.
  FrameKillTimer(l->frame, TIMER_SCROLL);
  FrameSetTimer(l->frame, TIMER_SCROLL, kScrollDelay);
}

void ScrollToSelection(List* l) {
  const FrameId list = FrameList(l), view = FrameGetChild(l->frame, PVP_LIST_CHILD_VIEW);
  if (!list || !view || l->selected < 0 || !EntryFrame(l, l->selected))
    return;
  MathRect rect = {};
  FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM_RECT, AsData((uint32_t)l->selected), &rect);
  FrameSendMessage(view, CTL_VIEW_MSG_ENSURE_VISIBLE, &rect, nullptr);
}

void ListCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  List* l = new List;
  l->frame = hdr->frameId;
  *hdr->param = reinterpret_cast<uintptr_t>(l);
  const PvpItemListParam* p = create ? reinterpret_cast<const PvpItemListParam*>(create->createParam) : nullptr;
  if (p) {
    l->agent = p->agent;
    l->kindMask = p->kindMask;
    // Any kind other than upgrades becomes an item list. This must be settled before the sort
    // function and the messages are chosen below.
    l->listKind = p->listKind == PVP_LIST_UPGRADES ? PVP_LIST_UPGRADES : PVP_LIST_ITEMS;
  }
  FrameCreate(l->frame, CAPTION_STYLE, PVP_LIST_CHILD_CAPTION, CtlTextProc, 0, nullptr);
  const CtlViewChildParam page = {0, CtlFrameListProc, 0};
  FrameCreate(l->frame, VIEW_STYLE, PVP_LIST_CHILD_VIEW, UiCtlViewProc, (uintptr_t)&page, nullptr);
  // The sort function is set while the list is still empty; entries come only with the first
  // Filter.
  if (const FrameId list = FrameList(l))
    FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_SORT_FUNC,
                     (void*)(l->listKind == PVP_LIST_ITEMS ? SortItems : SortUpgrades), nullptr);
  // Attributes matter only to item entries, through their requirements.
  if (l->listKind == PVP_LIST_ITEMS)
    FrameRegisterMessage(l->frame, CHAR_UI_ATTRIB_CHANGED);
  FrameRegisterMessage(l->frame, UI_MSG_ACCOUNT_UNLOCK_SET);
  if (l->listKind == PVP_LIST_ITEMS) {
    FrameRegisterMessage(l->frame, UI_MSG_ITEM_EQUIPPED);
    FrameRegisterMessage(l->frame, UI_MSG_ITEM_REMOVED);
    FrameRegisterMessage(l->frame, UI_MSG_ITEM_UNEQUIPPED);
  }
}

void ListDestroy(List* l) {
  FrameKillTimer(l->frame, TIMER_SCROLL);
  // Covers the messages of both list kinds in one go. A message added to ListCreate has to be
  // added here as well.
  for (uint32_t msg : {(uint32_t)CHAR_UI_ATTRIB_CHANGED, (uint32_t)UI_MSG_ACCOUNT_UNLOCK_SET,
                       (uint32_t)UI_MSG_ITEM_EQUIPPED, (uint32_t)UI_MSG_ITEM_REMOVED, (uint32_t)UI_MSG_ITEM_UNEQUIPPED})
    FrameUnregisterMessage(l->frame, msg);
}

float ListLayout(const List* l, float width, float height, bool place) {
  const FrameId caption = FrameGetChild(l->frame, PVP_LIST_CHILD_CAPTION);
  FramePoint c = {};
  // A hidden caption leaves the height at 0. With a height of 300 and a caption of 20, the view
  // gets 280 from y 0 and the caption sits at 280.
  if (caption && FrameIsShown(caption))
    FrameMeasure(&c, caption, FramePoint{width, 1e6f});
  if (place) {
    if (caption)
      FrameSetRectOrigin(caption, FramePoint{0, height - c.y}, FramePoint{width, c.y});
    if (const FrameId view = FrameGetChild(l->frame, PVP_LIST_CHILD_VIEW))
      FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{width, height > c.y ? height - c.y : 0});
  }
  return c.y;
}

}  // namespace

// True means locked. An index past the table and an account without unlock bits both count as
// locked, so doubtful data never makes an upgrade selectable.
bool PvpItemUnlockMissing(uint32_t unlockIndex) {
  if (unlockIndex >= ITEM_PVP_UNLOCK_COUNT) {
    LogMsg(1, "PvP list: unlock %u refused", unlockIndex);
    return true;
  }
  const CArray<uint32_t>* bits = nullptr;
  AccountCliUnlockGetBits(&bits);
  return !bits || PvpUnlockBitMissing(bits->Ptr(), bits->Count(), unlockIndex);
}

int PvpItemListEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return EntryProc(hdr, data, result, ENTRY_KIND_ITEM);
}
int PvpUpgradeListEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return EntryProc(hdr, data, result, ENTRY_KIND_UPGRADE);
}

int PvpItemListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      ListCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return FrameCallNextProc(hdr, data, result);
    case FRAME_MSG_DESTROY:
      if (List* l = ListOf(hdr)) {
        ListDestroy(l);
        delete l;
        *hdr->param = 0;
      }
      return FrameCallNextProc(hdr, data, result);
    default:
      break;
  }
  List* l = ListOf(hdr);
  if (!l)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case PVP_LIST_MSG_GET_SELECTED:
      if (result)
        *static_cast<int32_t*>(result) = l->selected;
      return 1;
    case PVP_LIST_MSG_HAS_ENTRIES: {
      // Assumes empty until the frame list answers, so a missing list reports no entries.
      uint32_t empty = 1;
      if (const FrameId list = FrameList(l))
        FrameSendMessage(list, CTL_FRAMELIST_MSG_IS_EMPTY, nullptr, &empty);
      if (result)
        *static_cast<uint32_t*>(result) = empty ? 0 : 1;
      return 1;
    }
    case PVP_LIST_MSG_SELECT:
      Select(l, (int32_t)Word(data), false);
      return 1;
    case PVP_LIST_MSG_FILTER:
      Filter(l, static_cast<const PvpItemListFilter*>(data));
      return 1;
    case PVP_LIST_MSG_REFRESH:
      for (const PvpShownEntry& e : Entries(l))
        if (const FrameId entry = EntryFrame(l, e.code))
          FrameSendMessage(entry, PVP_ENTRY_MSG_REFRESH, nullptr, nullptr);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      // Entry notices arrive wrapped: the view passes on the frame list's notice, and the entry's
      // own code and id sit in the record inside.
      if (!n || n->childCode != PVP_LIST_CHILD_VIEW || n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM || !n->data)
        return 1;
      const CtlFrameListNotify* item = static_cast<const CtlFrameListNotify*>(n->data);
      switch (item->notifyId) {
        case PVP_ENTRY_NOTIFY_CLICK:
          Select(l, item->childCode, true);
          break;
        case PVP_ENTRY_NOTIFY_TEXTS:
          ++l->reported;
          StartScroll(l);
          break;
        case PVP_ENTRY_NOTIFY_AGENT:
          // Data is the address of the local variable in AgentOfEntry, so the answer must be
          // written before this call returns.
          if (item->data)
            *static_cast<uint32_t*>(item->data) = l->agent;
          break;
        default:
          break;
      }
      return 1;
    }
    case FRAME_MSG_TIMER:
      if (data && static_cast<const FrameTimerMsg*>(data)->timerId == TIMER_SCROLL) {
        // Stopped first so that each start of the timer scrolls once.
        FrameKillTimer(l->frame, TIMER_SCROLL);
        ScrollToSelection(l);
      }
      return 1;
    case CHAR_UI_ATTRIB_CHANGED:
      if (const FrameId list = FrameList(l)) {
        // The refresh updates colours, and the resort after it moves entries whose requirement is
        // now met or no longer met.
        for (const PvpShownEntry& e : Entries(l))
          if (const FrameId entry = EntryFrame(l, e.code))
            FrameSendMessage(entry, PVP_ENTRY_MSG_REFRESH, nullptr, nullptr);
        FrameSendMessage(list, CTL_FRAMELIST_MSG_RESORT, nullptr, nullptr);
      }
      return FrameCallNextProc(hdr, data, result);
    case UI_MSG_ACCOUNT_UNLOCK_SET:
      // No refresh is sent from here because each entry is registered for this message itself;
      // only the order is left to the list.
      if (const FrameId list = FrameList(l))
        FrameSendMessage(list, CTL_FRAMELIST_MSG_RESORT, nullptr, nullptr);
      return FrameCallNextProc(hdr, data, result);
    case UI_MSG_ITEM_EQUIPPED:
    case UI_MSG_ITEM_REMOVED:
    case UI_MSG_ITEM_UNEQUIPPED:
      // The special entry updates its own image and text on these messages; the list decides only
      // whether it is shown.
      UpdateSpecial(l);
      return FrameCallNextProc(hdr, data, result);
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      ListLayout(l, a->clientWidth, a->clientHeight, true);
      // Entries may report before Filter has finished counting them, so the check is repeated at
      // each layout.
      StartScroll(l);
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}
