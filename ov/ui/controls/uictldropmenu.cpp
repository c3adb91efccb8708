// The drop menu: a toggle button (child 0) that opens a list of entries
// (child 1) in a tip frame below it; choosing an entry closes the list and
// reports the entry's value. The button frame's user data word guards
// against reopening: 1 from the moment the list closes until the next frame
// tick, so that the click that closed the list does not open it again.
#include "base/rtl/err.h"
#include "engine/controls/controls.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/controls/uictlpanel.h"
#include "ov/ui/uiart.h"

using namespace UiCtlLooks;

namespace {

// The two pairs reuse 0 and 1 because they belong to different parents: CHILD_ codes are looked up
// under the menu frame, ENTRY_ codes under a single entry frame.
enum : int32_t { CHILD_BUTTON = 0, CHILD_LIST = 1, ENTRY_ICON = 0, ENTRY_TEXT = 1 };
enum : uint32_t { BTN_HOT = 1, BTN_OPEN = 2, LIST_STYLES = 0x4028, LIST_PLACEMENT = 0x12 };

uint32_t Word(const void* data) { return (uint32_t)reinterpret_cast<uintptr_t>(data); }

// ---------------------------------------------------------------------------
// Menu

FrameId Button(FrameId menu) { return FrameGetChild(menu, CHILD_BUTTON); }

// Does nothing while the list is closed. Arming the reopen guard and showing the button closed are
// left to ListNotify, which hears of the list's destruction however it came about.
void CloseList(FrameId menu) {
  if (FrameId list = FrameGetChild(menu, CHILD_LIST))
    FrameDestroy(list);
}

void OpenList(FrameId menu) {
  FrameId button = Button(menu);
  // The button has already toggled itself to open before notifying, so a refused opening must put
  // it back. SET_OPEN ends in SetFlag, which sends no notification, so this cannot loop back into
  // the menu.
  if (FrameGetUserData(button)) {
    CtlSendValue(button, UI_DROPMENU_BTN_MSG_SET_OPEN, 0);
    return;
  }
  ASSERTMSG(!FrameGetChild(menu, CHILD_LIST), "!FrameGetChild(thisFrame, CTL_LIST_ENTRIES)");
  FrameId list = FrameCreate(menu, LIST_STYLES, CHILD_LIST, CtlFrameListProc, 0, nullptr);
  FrameSubclass(list, UiCtlTipProc, 0);
  FrameSetPlacement(list, FramePlacement{LIST_PLACEMENT, 0, 0, 0, 0});
  // Sent last because the list starts empty and AddEntry asserts that it exists; the receiver can
  // add entries while handling this.
  FrameNotify(menu, UI_DROPMENU_NOTIFY_OPENED, 0, nullptr);
}

// nextCode is the word carried in hdr->param of the menu's messages. Entries and separators draw
// child codes from it alike: with the word at 5, this item gets code 5 and the word becomes 6.
// Neither closing nor clearing the list resets it here.
void AddEntry(FrameId menu, uintptr_t* nextCode, const UiDropMenuEntry* entry, bool enabled) {
  FrameId list = FrameGetChild(menu, CHILD_LIST);
  ASSERTMSG(list, "listFrame");
  ASSERTMSG(entry, "entry");
  // An entry may bring its own procedure. It must then send UI_DROPMENU_ENTRY_NOTIFY_CHOSEN
  // itself, since that is what ListNotify acts on.
  FrameProc proc = entry->item.entryProc ? entry->item.entryProc : UiCtlDropMenuEntryProc;
  FrameId   item = CtlFrameListCreateItem(list, 0, (int32_t)(*nextCode)++, proc,
                                          reinterpret_cast<uintptr_t>(&entry->item));
  // ListNotify reads the value back from this word when the entry is chosen.
  FrameSetUserData(item, entry->value);
  if (!enabled)
    FrameEnable(item, false);
}

void ListNotify(FrameId menu, const FrameNotifyRecord* notify) {
  // Reached both when CloseList destroys the list and when the list goes away by itself, so the
  // guard and the button state are kept in this one place.
  if (notify->notifyId == FRAME_NOTIFY_DESTROYING) {
    FrameId button = Button(menu);
    FrameSetUserData(button, 1);
    // The tick is registered at each close and unregistered by its own handler, so the menu gets
    // no ticks while it has no guard to clear.
    FrameRegisterMessage(menu, FRAME_MSG_TICK);
    CtlSendValue(button, UI_DROPMENU_BTN_MSG_SET_OPEN, 0);
    return;
  }
  if (notify->notifyId != CTL_FRAMELIST_NOTIFY_ITEM)
    return;
  // A choice arrives nested: the list's item notification carries a second record naming the item
  // and what that item reported.
  const CtlFrameListNotify* item = static_cast<const CtlFrameListNotify*>(notify->data);
  if (!item || item->notifyId != UI_DROPMENU_ENTRY_NOTIFY_CHOSEN)
    return;
  // Must be read before CloseList, which destroys the item along with its list.
  uint32_t value = FrameGetUserData(item->item);
  CloseList(menu);
  // The list is already gone when the receiver hears of the choice. An entry added with value 11
  // is reported as 11.
  FrameNotify(menu, UI_DROPMENU_NOTIFY_CHOSEN, value, nullptr);
}

// ---------------------------------------------------------------------------
// Toggle button

class CDropMenuButton : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    m_value = (uint32_t)create->createParam;
    // An inert button asks for no mouse input, and OnContent also leaves out its background, so
    // just the icon and a possible highlight remain.
    if (FrameTestStyles(m_frame, UI_DROPMENU_BTN_STYLE_INERT))
      FrameSetMouseFlags(m_frame, 0, 0x3F);
    else
      FrameSetMouseFlags(m_frame, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
  }
  void OnMouseDown(FrameMouseMsg* mouse) override {
    if (mouse->button != 0)
      return;
    // Toggles its own state first and then tells the menu, which may overrule it through SET_OPEN.
    // Flags of 3 (hot and open) become 1, so the hot bit survives.
    m_flags ^= BTN_OPEN;
    FrameInvalidate(m_frame);
    // The two ids are a private agreement with UiCtlDropMenuProc, which opens on FRAME_NOTIFY_EX +
    // 1 and closes on FRAME_NOTIFY_EX. Change both places together.
    FrameNotify(m_frame, (m_flags & BTN_OPEN) ? FRAME_NOTIFY_EX + 1 : FRAME_NOTIFY_EX, 0, nullptr);
  }
  void OnMouseHover(uint32_t) override { FrameInvalidate(m_frame); }
  void OnContent(FrameBuildRecord* build) override {
    bool open = (m_flags & BTN_OPEN) != 0;
    // Bits 1, 2 and 4 of the layers mask stand for the layers 0, 1 and 2 passed to FrameAddRect,
    // so a partial rebuild asks for just the layers it needs.
    if ((build->layers & 1) && !FrameTestStyles(m_frame, UI_DROPMENU_BTN_STYLE_INERT))
      FrameAddRect(m_frame, open ? UI_DROPMENU_RECT_OPEN : UI_DROPMENU_RECT_CLOSED, 0, build->frameRect, 0,
                   nullptr);
    if (build->layers & 2)
      FrameAddRect(m_frame, open ? UI_DROPMENU_RECT_ICON_OPEN : UI_DROPMENU_RECT_ICON_CLOSED, m_value,
                   build->frameRect, 1, nullptr);
    // The highlight belongs to the closed state. Either the flag set from outside or the real
    // mouse position turns it on.
    if ((build->layers & 4) && !open && ((m_flags & BTN_HOT) || FrameIsMouseOver(m_frame)))
      FrameAddRect(m_frame, UI_DROPMENU_RECT_HOT, 0, build->frameRect, 2, nullptr);
  }
  void OnMeasure(FrameMeasureRecord* measure) override {
    // The button is a square of the smaller available side, at most 24: 100 by 30 gives 24, 100 by
    // 20 gives 20.
    float side = measure->availWidth < measure->availHeight ? measure->availWidth : measure->availHeight;
    if (side > 24)
      side = 24;
    measure->size[0] = side;
    measure->size[1] = side;
  }
  // An unchanged flag causes no redraw. No notification is sent, which lets the menu correct the
  // button without setting off an opening or closing.
  void SetFlag(uint32_t flag, bool on) {
    uint32_t flags = on ? (m_flags | flag) : (m_flags & ~flag);
    if (flags == m_flags)
      return;
    m_flags = flags;
    FrameInvalidate(m_frame);
  }
  void SetValue(uint32_t value) {
    if (value == m_value)
      return;
    m_value = value;
    FrameInvalidate(m_frame);
  }

 private:
  uint32_t m_flags = 0;
  uint32_t m_value = 0;
};

// ---------------------------------------------------------------------------
// Entry

void EntryLook(FrameId entry) {
  bool     enabled = FrameIsEnabled(entry);
  bool     hovered = FrameIsMouseOver(entry);
  // Disabled is tested before hover, so a disabled entry stays grey under the mouse; its icon is
  // likewise told it is not hot.
  uint32_t color   = !enabled ? 0xFFA0A0A0 : hovered ? 0xFFFFEAB8 : 0xFFF0F0F0;
  if (FrameId text = FrameGetChild(entry, ENTRY_TEXT))
    CtlTextSetColor(text, &color);
  if (FrameId icon = FrameGetChild(entry, ENTRY_ICON))
    CtlSendValue(icon, UI_DROPMENU_ICON_MSG_HOT, hovered && enabled);
  FrameInvalidate(entry);
}

void EntryCreate(FrameId entry, const FrameCreateRecord* create) {
  const UiDropMenuItem* item = reinterpret_cast<const UiDropMenuItem*>(create->createParam);
  ASSERTMSG(item, "msg.createParam");
  // The icon is optional. Arranging and measuring look the child up again and give it no space
  // when it is absent.
  if (item->iconProc)
    FrameCreate(entry, 0x1300, ENTRY_ICON, item->iconProc, item->iconParam, nullptr);
  FrameId text = FrameCreate(entry, 0xA0200, ENTRY_TEXT, CtlTextProc, 0, nullptr);
  if (item->codedText)
    CtlTextSetCodedText(text, item->codedText);
  CtlSendValue(text, CTLTEXT_MSG_SET_EFFECTS, 64);
  FrameSetMouseFlags(entry, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
  // Comes after both children exist, because it sets the colour on the text and the hot state on
  // the icon.
  EntryLook(entry);
}

// A missing frame measures as 0 by 0, which lets EntryMeasure pass the result of a failed child
// lookup straight in.
FramePoint Size(FrameId frameId) {
  FramePoint size = {0, 0};
  if (frameId)
    FrameMeasureUnbounded(&size, frameId);
  return size;
}

// With the rectangle starting at 0 and 20 high, a 16 by 16 icon goes to x 2, y 2, and the text
// starts at 2 + 16 + 4 = 22. The text width is held at 0 when nothing is left.
void EntryArrange(FrameId entry, const FrameArrangeRecord* arrange) {
  MathRect r    = arrange->rect;
  float    left = r.x0 + 2, right = r.x1 - 2;
  if (FrameId icon = FrameGetChild(entry, ENTRY_ICON)) {
    FramePoint size = Size(icon);
    float      y    = r.y0 + (r.y1 - r.y0 - size.y) / 2;
    FrameSetRectOrigin(icon, FramePoint{left, y}, size);
    left += size.x + 4;
  }
  if (FrameId text = FrameGetChild(entry, ENTRY_TEXT))
    FrameSetRectOrigin(text, FramePoint{left, r.y0}, FramePoint{right > left ? right - left : 0, r.y1 - r.y0});
}

void EntryMeasure(FrameId entry, FrameMeasureRecord* measure) {
  FramePoint icon = Size(FrameGetChild(entry, ENTRY_ICON));
  FramePoint text = Size(FrameGetChild(entry, ENTRY_TEXT));
  // Uses the same margins and icon gap as EntryArrange and must stay in step with it: a 16 wide
  // icon and a 50 wide text need 2 + 20 + 50 + 2 = 74.
  measure->size[0] = 2 + (icon.x > 0 ? icon.x + 4 : 0) + text.x + 2;
  measure->size[1] = icon.y > text.y ? icon.y : text.y;
}

}  // namespace

int UiCtlDropMenuProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId menu = hdr->frameId;
  // The add messages dereference hdr->param as the child code counter, so a message without it is
  // not handled.
  if (!menu || !hdr->param)
    return 0;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const UiDropMenuParam* param =
          reinterpret_cast<const UiDropMenuParam*>(static_cast<FrameCreateRecord*>(data)->createParam);
      ASSERTMSG(param && param->buttonProc, "msg.createParam");
      FrameCreate(menu, FRAME_STYLE_FILL_PARENT, CHILD_BUTTON, param->buttonProc, param->buttonParam, nullptr);
      return 0;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* notify = static_cast<const FrameNotifyRecord*>(data);
      if (notify->childCode == CHILD_LIST)
        ListNotify(menu, notify);
      else if (notify->childCode == CHILD_BUTTON) {
        if (notify->notifyId == FRAME_NOTIFY_EX + 1)
          OpenList(menu);
        else if (notify->notifyId == FRAME_NOTIFY_EX)
          CloseList(menu);
      }
      return 0;
    }
    // Ends the reopen guard: from here a press on the button can open the list again.
    case FRAME_MSG_TICK:
      if (FrameId button = Button(menu))
        FrameSetUserData(button, 0);
      FrameUnregisterMessage(menu, FRAME_MSG_TICK);
      return 0;
    case FRAME_MSG_ENABLE: {
      bool enabled = Word(data) != 0;
      // Closing this way reports no choice, as the chosen notification is sent just from
      // ListNotify's item branch.
      if (!enabled)
        CloseList(menu);
      if (FrameId button = Button(menu))
        FrameEnable(button, enabled);
      return 0;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      FramePoint          size;
      // The menu takes exactly its button's size; the open list does not count.
      FrameMeasure(&size, Button(menu), FramePoint{measure->availWidth, measure->availHeight});
      measure->size[0] = size.x;
      measure->size[1] = size.y;
      return 1;
    }
    case UI_DROPMENU_MSG_ADD:
    case UI_DROPMENU_MSG_ADD_DISABLED:
      AddEntry(menu, hdr->param, static_cast<const UiDropMenuEntry*>(data), hdr->msgId == UI_DROPMENU_MSG_ADD);
      return 1;
    case UI_DROPMENU_MSG_ADD_SEPARATOR: {
      FrameId list = FrameGetChild(menu, CHILD_LIST);
      ASSERTMSG(list, "listFrame");
      // The sender may pass a separator procedure as the message data; null selects the standard
      // one.
      FrameProc proc = data ? reinterpret_cast<FrameProc>(data) : UiCtlSeparatorProc;
      CtlFrameListCreateItem(list, 0, (int32_t)(*hdr->param)++, proc, 0);
      return 1;
    }
    case UI_DROPMENU_MSG_GET_BUTTON: {
      ASSERTMSG(result, "buttonFrameId");
      *static_cast<FrameId*>(result) = Button(menu);
      return 1;
    }
    // Removes the items but keeps the list frame open. The opened notification is repeated so that
    // the owner can refill the list the same way it filled it at first.
    case UI_DROPMENU_MSG_CLEAR:
      if (FrameId list = FrameGetChild(menu, CHILD_LIST))
        FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
      FrameNotify(menu, UI_DROPMENU_NOTIFY_OPENED, 0, nullptr);
      return 1;
    case UI_DROPMENU_MSG_SET_VALUE:
      FrameSendMessage(Button(menu), UI_DROPMENU_BTN_MSG_SET_VALUE, data, result);
      return 1;
    default:
      return 0;
  }
}

int UiCtlDropMenuButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case UI_DROPMENU_BTN_MSG_SET_HOT:
    case UI_DROPMENU_BTN_MSG_SET_OPEN:
    case UI_DROPMENU_BTN_MSG_SET_VALUE: {
      // The cast holds because the default branch below creates this procedure's instances as
      // CDropMenuButton.
      CDropMenuButton* button = static_cast<CDropMenuButton*>(UiCtlInstanceGet(hdr));
      if (hdr->msgId == UI_DROPMENU_BTN_MSG_SET_VALUE)
        button->SetValue(Word(data));
      else
        button->SetFlag(hdr->msgId == UI_DROPMENU_BTN_MSG_SET_HOT ? BTN_HOT : BTN_OPEN, Word(data) != 0);
      return 1;
    }
    default:
      return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CDropMenuButton>);
  }
}

int UiCtlDropMenuEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId entry = hdr->frameId;
  if (!entry)
    return 0;
  (void)result;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      EntryCreate(entry, static_cast<const FrameCreateRecord*>(data));
      return 0;
    case FRAME_MSG_ENABLE:
    case FRAME_MSG_MOUSE_HOVER:
      EntryLook(entry);
      return 0;
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      if ((build->layers & 1) && FrameIsMouseOver(entry))
        UiArtDrawHighlight(entry, build->frameRect, 0, false, true, nullptr);
      return 0;
    }
    case FRAME_MSG_GET_INSETS:
      SetInsets(result, 0, 2, 0, 2);
      return 1;
    case FRAME_MSG_MOUSE_UP: {
      const FrameMouseMsg* mouse = static_cast<const FrameMouseMsg*>(data);
      // A choice needs the release of button 0 inside an enabled entry, so dragging off before
      // releasing cancels it. The notification leads ListNotify to destroy the list with this
      // entry in it, so nothing may use the frame afterwards.
      if (mouse->button == 0 && mouse->inside && FrameIsEnabled(entry))
        FrameNotify(entry, UI_DROPMENU_ENTRY_NOTIFY_CHOSEN, 0, nullptr);
      return 0;
    }
    case FRAME_MSG_ARRANGE:
      EntryArrange(entry, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_MEASURE:
      EntryMeasure(entry, static_cast<FrameMeasureRecord*>(data));
      return 1;
    default:
      return 0;
  }
}
