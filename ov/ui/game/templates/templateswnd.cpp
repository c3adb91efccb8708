// What the browser's windows share (templateswnd.h).
#include "ov/ui/game/templates/templateswnd.h"

#include <cwchar>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/comm/commcli.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"

namespace templateswnd {

namespace {
// Wraps the operations that windows perform on their children: each helper looks the child up by
// its code in the parent frame and does nothing when it is absent. Text, captions, clicks and list
// commands then travel as control messages, while enabling, showing and placing go through frame
// calls. No state is kept here between calls. EquipFromInventory stands apart: it turns an
// inventory's equipment record into a template, filtering the entries on the way.
constexpr float kButtonWidth = 100;
// ITEM_DYE_CODES is an exclusive bound. Together with the extra test in EquipFromInventory, a dye
// value passes when it is 0 or 2 to 13.
enum : uint32_t { TEXT_LITERAL = 8, ITEM_DYE_CODES = 14, NOTE_COLOR = 0xFFFC423B };
}  // namespace

void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }

// A missing child leaves the buffer zeroed, so the result is an empty string.
std::wstring EditText(FrameId frame, int32_t code, uint32_t capacity) {
  // The extra element gives the forced terminator below a place of its own at index capacity.
  std::wstring text(capacity + 1, L'\0');
  if (const FrameId edit = FrameGetChild(frame, code))
    FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, Ptr(capacity), &text[0]);
  text[capacity] = 0;
  // Cuts the buffer back to the text itself: with capacity 8 and "abc" entered, 9 elements shrink
  // to 3.
  text.resize(wcslen(text.c_str()));
  return text;
}

void SetEditText(FrameId frame, int32_t code, const wchar_t* text) {
  if (const FrameId edit = FrameGetChild(frame, code))
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)(text ? text : L""), nullptr);
}

void Enable(FrameId frame, int32_t code, bool enable) {
  if (const FrameId child = FrameGetChild(frame, code))
    FrameEnable(child, enable);
}

void Show(FrameId frame, int32_t code, bool show) {
  if (const FrameId child = FrameGetChild(frame, code))
    FrameShow(child, show);
}

void SetCaption(FrameId frame, int32_t code, uint32_t textId) {
  if (const FrameId child = FrameGetChild(frame, code))
    FrameSendMessage(child, CTL_BTN_MSG_SET_CODED, (void*)TextEncode(textId), nullptr);
}

// The message is sent directly, so the enabled and shown states are tested here first; a hidden
// button is not pressed either.
void Press(FrameId frame, int32_t code) {
  if (const FrameId child = FrameGetChild(frame, code); child && FrameIsEnabled(child) && FrameIsShown(child))
    FrameSendMessage(child, CTL_BTN_MSG_CLICK, nullptr, nullptr);
}

// With place false nothing moves and only the height is computed, so a caller can measure the row
// before laying it out. Hidden or absent buttons take no room.
float ButtonRow(FrameId frame, std::initializer_list<int32_t> left, std::initializer_list<int32_t> right, float width,
                bool place) {
  float height = 0, x = 0;
  auto one = [&](int32_t code, bool fromRight) {
    const FrameId b = FrameGetChild(frame, code);
    if (!b || !FrameIsShown(b))
      return;
    FramePoint s = {};
    FrameMeasureUnbounded(&s, b);
    const float w = s.x > kButtonWidth ? s.x : kButtonWidth;
    if (place) {
      if (fromRight) {
        // width serves as the right edge still free, so the first code of right ends up outermost:
        // at width 400, two buttons of 100 land at x 300 and then 200.
        width -= w;
        FrameSetRectOrigin(b, FramePoint{width, 0}, FramePoint{w, s.y});
      } else {
        FrameSetRectOrigin(b, FramePoint{x, 0}, FramePoint{w, s.y});
        x += w;
      }
    }
    height = s.y > height ? s.y : height;
  };
  for (int32_t code : left)
    one(code, false);
  for (int32_t code : right)
    one(code, true);
  return height;
}

void Note(FrameId frame, int32_t code, uint32_t textId, const std::wstring& codedName) {
  // An existing note is kept as it is, even when this call brings another text or name.
  if (FrameGetChild(frame, code))
    return;
  // The name is held in a local string so that its characters stay alive while TextEncodeF reads
  // them.
  const std::wstring name = codedName.empty() ? Literal(L"") : codedName;
  if (const FrameId note = FrameCreate(frame, 0x24080, code, CtlTextProc, 0, nullptr)) {
    CtlTextSetCodedText(note, TextEncodeF(textId, TEXT_PARAM_SEG1, name.c_str(), 0));
    const uint32_t color = NOTE_COLOR;
    CtlTextSetColor(note, &color);
    FrameSubclass(note, UiCtlTipProc, 0);
    FrameBringToFront(note);
  }
}

TemplatesListSelection ListSelection(FrameId list) {
  // This value stands when there is no list to ask.
  TemplatesListSelection sel = {0, 1};
  if (list)
    FrameSendMessage(list, TEMPLATES_LIST_MSG_GET_SELECT, &sel, nullptr);
  return sel;
}

bool ListOpen(FrameId frame, FrameId list) {
  if (list)
    FrameSendMessage(list, TEMPLATES_LIST_MSG_OPEN, nullptr, nullptr);
  // Opening can end in the window's own destruction, so the frame is tested after the message; on
  // false the caller must not go on using it.
  return FrameIsValid(frame);
}

void ListRefresh(FrameId list) {
  if (list)
    FrameSendMessage(list, TEMPLATES_LIST_MSG_REFRESH, nullptr, nullptr);
}

void Post(const wchar_t* coded) {
  if (coded)
    CommCliPostCoded(COMM_TYPE_SYSTEM, coded);
}

std::wstring Literal(const wchar_t* text) { return TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, text ? text : L"", 0); }

bool EquipFromInventory(uint32_t inventory, AccountTemplateDataEquip* equip) {
  ItemCliEquipSpec slots;
  // On failure *equip is left untouched; it is cleared only once a record has been read.
  if (!ItemCliGetEquipSpec(inventory, &slots)) {
    LogMsg(1, "Templates: the equipment record of inventory %u cannot be read yet; waiting", inventory);
    return false;
  }
  *equip = {};
  // Limits the reported count to the array's size, so the loop cannot read past entries.
  const uint32_t count = slots.count < ITEM_EQUIP_SPEC_ENTRIES ? slots.count : ITEM_EQUIP_SPEC_ENTRIES;
  for (uint32_t i = 0; i < count; ++i) {
    const ItemCliEquipSpecEntry& e = slots.entries[i];
    // Slots 7 and 8 are never part of a template.
    if (e.equipSlot == 7 || e.equipSlot == 8)
      continue;
    // The server's record is checked as a pasted code would be.
    bool fits = e.equipSlot < 7 && e.pvpItem < ITEM_PVP_ITEM_COUNT && e.last < ITEM_DYE_CODES && e.last != 1;
    // Looks at no more unlocks than are copied below; a single id out of range rejects the whole
    // entry.
    for (uint32_t u = 0; u < e.unlockCount && u < ITEM_UPGRADE_SLOTS; ++u)
      fits = fits && e.unlocks[u] < ITEM_PVP_UNLOCK_COUNT;
    if (!fits) {
      LogMsg(2, "Templates: equipment entry %u of inventory %u (slot %u, item %u) is no template's; left out", i,
             inventory, e.equipSlot, e.pvpItem);
      continue;
    }
    // Accepted entries are packed: if entry 0 is left out, entry 1 goes to item[0]. The index
    // therefore differs from both the record's index and the slot.
    AccountTemplateEquipItem& out = equip->item[equip->itemCount++];
    out.slot = e.equipSlot;
    out.pvpItemIndex = e.pvpItem;
    out.unlockCount = e.unlockCount < ITEM_UPGRADE_SLOTS ? e.unlockCount : ITEM_UPGRADE_SLOTS;
    for (uint32_t u = 0; u < out.unlockCount; ++u)
      out.unlockId[u] = e.unlocks[u];
    out.dyeColor = e.last;
  }
  return true;
}

}  // namespace templateswnd
