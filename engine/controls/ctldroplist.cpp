// The drop list: a field showing the selected item, with a button at its
// right end, and a popup list under it in which the player picks an item.
// Items are coded texts decoded asynchronously, optionally kept sorted and
// found by typing their first letters.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"

namespace {

enum { KEY_ESCAPE = 9, KEY_ENTER = 20, KEY_SPACE = 21, KEY_DOWN = 28, KEY_LEFT = 29, KEY_RIGHT = 30, KEY_UP = 31,
       KEY_PAD_ENTER = 105 };
enum : uint32_t { TYPED_MAX = 32, TIMER_TYPED = 0, POPUP_STYLES = 0x128 };
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr float    kButtonInset = 16;

// One counter of decode slots shared by every drop list.
uint32_t s_slot;
// Incremented before use, so the first item gets 1 and 0 can stand for "no item" in Sort.
uint32_t s_serial;

// One row of the list. The decoded text is kept as an offset, not a pointer, so it stays right
// when the vector grows or the item moves: a coded text of 4 characters and its terminator put the
// decoded text at index 5. While the offset is -1 the decode is pending and the item has no text
// to draw, measure or compare.
struct Item {
  uint32_t             slot = 0;
  int32_t              decodedIndex = -1;
  uint32_t             data = 0;
  std::vector<wchar_t> text;  // coded text and terminator, then the decoded text and terminator
  bool                 selectable = true;
  uint32_t             serial = 0;  // identity through sorting

  const wchar_t* Decoded() const { return decodedIndex < 0 ? nullptr : text.data() + decodedIndex; }
};

// State of one drop list, owned through the frame's param from create to destroy. The selection is
// an index into items, or -1 for none. The typed characters carry no terminator; typedCount alone
// tells how many are valid. Whether the list is open is not stored here.
struct CtlDropList {
  std::vector<Item>   items;
  wchar_t             typed[TYPED_MAX] = {};
  uint32_t            typedCount = 0;
  float               maxListHeight = 2000.0f;
  int32_t             selection = -1;
  CtlDropListSortFunc sortFunc = nullptr;
};

CtlDropList* Instance(const FrameMsgHdr* hdr) { return reinterpret_cast<CtlDropList*>(*hdr->param); }
// The popup child's existence is the open state, so there is no flag that could disagree with it.
FrameId      Popup(FrameId frameId) { return FrameGetChild(frameId, CTL_DROPLIST_LIST); }

// Every decode takes a new slot, so a late result of an earlier decode matches no item and is not
// stored.
void Decode(FrameId frameId, Item* item) {
  item->slot = ++s_slot;
  FrameDecodeText(frameId, item->text.data(), item->slot);
}

void AddItem(FrameId frameId, CtlDropList* dl, const wchar_t* coded, uint32_t data, bool selectable) {
  ASSERTMSG(coded, "text");
  Item item;
  item.text.assign(coded, coded + StrLen(coded) + 1);
  item.data = data;
  item.selectable = selectable;
  item.serial = ++s_serial;
  // The item joins the list before its decode starts, because the result is matched by searching
  // the list for the slot.
  dl->items.push_back(std::move(item));
  Decode(frameId, &dl->items.back());
}

// Needed whenever the items or the popup change: the field is redrawn, its width follows the
// widest item, and the layout pass places the popup.
void Changed(FrameId frameId) {
  FrameInvalidate(frameId);
  FrameInvalidateSize(frameId);
  FrameInvalidateLayout(frameId);
}

// True when the first belongs after the second; items not decoded yet
// compare as neither.
bool After(const CtlDropList* dl, const Item& a, const Item& b) {
  if (!a.Decoded() || !b.Decoded())
    return false;
  return dl->sortFunc(a.Decoded(), a.data, b.Decoded(), b.data);
}

// In-place quicksort; both scans stay inside their range, so a comparison
// that decides nothing cannot run them off it. The selection follows its
// item.
void Sort(CtlDropList* dl) {
  std::vector<Item>& items = dl->items;
  if (!dl->sortFunc || items.size() < 2)
    return;
  // Swapping makes the index useless as identity, so the selected item's serial is remembered and
  // looked up again at the end.
  uint32_t selected = dl->selection >= 0 ? items[(uint32_t)dl->selection].serial : 0;
  struct Range {
    int64_t lo, hi;
  };
  // The smaller part is sorted first and the larger one waits here. Each waiting range therefore
  // at least halves the work in hand, and 64 entries suffice for any item count.
  Range    stack[64];
  uint32_t depth = 0;
  Range    cur = {0, (int64_t)items.size() - 1};
  for (;;) {
    while (cur.lo < cur.hi) {
      int64_t lo = cur.lo, hi = cur.hi;
      // The middle item becomes the pivot, parked at the front. A list that is already in order
      // then splits evenly instead of one item at a time, which matters since the list is sorted
      // again after each decode.
      std::swap(items[lo], items[lo + (hi - lo) / 2]);
      int64_t i = lo + 1, j = hi;
      for (;;) {
        while (i <= j && !After(dl, items[i], items[lo]))
          ++i;
        while (j >= i && !After(dl, items[lo], items[j]))
          --j;
        // Here everything from lo + 1 to i - 1 does not belong after the pivot, so the pivot's
        // place is i - 1. Sorting 2, 3, 1 upward takes 3 as pivot, giving 3, 2, 1; i runs to 3,
        // and swapping positions 0 and 2 gives 1, 2, 3.
        if (i >= j)
          break;
        std::swap(items[i], items[j]);
        ++i;
        --j;
      }
      std::swap(items[lo], items[i - 1]);
      // The pivot at i - 1 is in neither part, so both are smaller than the range and the loop
      // ends even when the comparison decides nothing.
      Range left = {lo, i - 2}, right = {i, hi};
      bool  leftSmaller = left.hi - left.lo < right.hi - right.lo;
      ASSERTMSG(depth < 64, "depth < 64");
      stack[depth++] = leftSmaller ? right : left;
      cur = leftSmaller ? left : right;
    }
    if (!depth)
      break;
    cur = stack[--depth];
  }
  if (selected)
    for (uint32_t i = 0; i < items.size(); ++i)
      if (items[i].serial == selected)
        dl->selection = (int32_t)i;
}

// Does nothing without a popup. Destroying it makes the parent report the closing, and the owner
// may destroy the drop list in answer, so callers check the frame before going on. The keys are
// released under the same style test under which Open registered them.
void Close(FrameId frameId) {
  if (FrameId popup = Popup(frameId)) {
    FrameDestroy(popup);
    if (FrameIsValid(frameId) && FrameTestStyles(frameId, CTL_STYLE_TAB_STOP))
      FrameUnregisterAllKeys(frameId);
  }
}

// The popup's default class: the standard list on a black background. Forced rectangles are left
// to the base procedure.
int PopupProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlListProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* record = static_cast<const FrameAddRectRecord*>(data);
      if (record->force != 0)
        break;
      uint32_t    black = 0xFF000000;
      HGrMaterial sprite = GrBuildSpriteColored(&black, 0x3E0, 0);
      FrameAddMaterial(hdr->frameId, record->rect, sprite, FramePoint{1, 1}, FramePoint{0, 0}, record->layer,
                       record->outModel);
      HandleClose(sprite);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

uint32_t HitRow(FrameId frameId, FrameId popup, float x, float y) {
  FramePoint point;
  FrameMapPoint(&point, frameId, FramePoint{x, y}, popup);
  // Preset to no row, so a popup that does not answer the hit test counts as a miss.
  CtlListCell cell = {kNone, kNone};
  FrameSendMessage(popup, CTL_LIST_MSG_HIT_TEST, &point, &cell);
  return cell.row;
}

// The popup's own hover: the row under the pointer is highlighted.
int HoverProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_MOUSE_MOVE) {
    const FrameMouseMsg* mouse = static_cast<const FrameMouseMsg*>(data);
    // Only with no button down; during a drag with the left button the drop list moves the
    // highlight itself.
    if (!mouse->buttonState) {
      FramePoint  point = {mouse->x, mouse->y};
      CtlListCell cell = {kNone, kNone};
      FrameSendMessage(hdr->frameId, CTL_LIST_MSG_HIT_TEST, &point, &cell);
      if (cell.row != kNone)
        CtlSendValue(hdr->frameId, CTL_LIST_MSG_SELECT, cell.row);
      if (!FrameIsValid(hdr->frameId))
        return 1;
    }
  }
  return FrameCallNextProc(hdr, data, result);
}

// Builds the popup from the items as they are now, selects the current row, and with the tab stop
// style takes the keys and the focus before telling the owner. The caller must have checked that
// no popup exists.
void Open(FrameId frameId, CtlDropList* dl) {
  ASSERTMSG(!Popup(frameId), "!FrameGetChild(frameId, CTL_LIST)");
  CtlDropListMetrics metrics = {};
  // The metrics are asked for by message so that another handler can supply them; unanswered they
  // stay zero, which means the default popup class and no offsets. That handler may also destroy
  // the drop list or open it, hence the check after it.
  FrameSendMessage(frameId, CTL_DROPLIST_MSG_GET_METRICS, nullptr, &metrics);
  if (!FrameIsValid(frameId) || Popup(frameId))
    return;
  FrameId popup = FrameCreate(frameId, POPUP_STYLES, CTL_DROPLIST_LIST, metrics.popupProc ? metrics.popupProc : PopupProc,
                              0, nullptr);
  if (!popup || !FrameIsValid(frameId))
    return;
  // Added on top of whichever class was chosen, so a custom popup gets the hover highlight too.
  FrameSubclass(popup, HoverProc, 0);
  uint32_t rowStyle = FrameTestStyles(frameId, CTL_DROPLIST_STYLE_ONE_LINE) ? (uint32_t)CTL_LIST_ITEM_ONE_LINE : 0u;
  for (const Item& item : dl->items) {
    CtlListItemMsg row = {};
    row.fieldMask = CTL_LIST_FIELD_TEXT | CTL_LIST_FIELD_STYLE;
    // The row receives the coded text: the first terminator ends it before the decoded part.
    row.text = const_cast<wchar_t*>(item.text.data());
    row.style = rowStyle | (item.selectable ? 0u : (uint32_t)CTL_LIST_ITEM_DISABLED);
    FrameSendMessage(popup, CTL_LIST_MSG_INSERT, &row, nullptr);
  }
  if (dl->selection >= 0)
    CtlSendValue(popup, CTL_LIST_MSG_SELECT, (uint32_t)dl->selection);
  if (FrameTestStyles(frameId, CTL_STYLE_TAB_STOP)) {
    for (uint32_t key = 1; key < FRAME_KEY_ACTION_FIRST; ++key)
      FrameRegisterKey(frameId, key, FRAME_KEY_PRIORITY | FRAME_KEY_ANY_MODIFIERS);
    FrameSetFocus(frameId);
  }
  if (FrameIsValid(frameId))
    FrameNotify(frameId, CTL_DROPLIST_NOTIFY_OPENED, 0, nullptr);
}

// Makes the index the selection; the player's changes are reported. False
// when the parent destroyed the drop list meanwhile.
bool Choose(FrameId frameId, CtlDropList* dl, uint32_t index, bool notify) {
  // Choosing the current item again reports nothing. An index of 0xFFFFFFFF converts to -1, so
  // "none" on a list without selection ends here as well.
  if ((int32_t)index == dl->selection)
    return true;
  // Stored before the owner is told, so a handler that asks for the selection gets the new one.
  // The popup is looked up only after that, since the handler may have closed it.
  dl->selection = (int32_t)index;
  FrameInvalidate(frameId);
  if (notify) {
    FrameNotify(frameId, CTL_DROPLIST_NOTIFY_SELECTED, index, nullptr);
    if (!FrameIsValid(frameId))
      return false;
  }
  if (FrameId popup = Popup(frameId))
    CtlSendValue(popup, CTL_LIST_MSG_SELECT, index);
  return FrameIsValid(frameId);
}

// Collects typed characters into a prefix and chooses the first item that starts with it: S and
// then T looks for items beginning with ST. Characters past the 32nd are dropped, but the search
// still runs.
void TypeAhead(FrameId frameId, CtlDropList* dl, uint32_t key) {
  wchar_t ch = key == KEY_SPACE ? L' ' : (wchar_t)key;
  if (dl->typedCount < TYPED_MAX)
    dl->typed[dl->typedCount++] = ch;
  for (uint32_t i = 0; i < dl->items.size(); ++i) {
    wchar_t         text[TYPED_MAX + 1] = {};
    CtlDropListText get = {i, TYPED_MAX + 1, text};
    // Read through the message, not from the item, so a handler that replaces the text is matched
    // by what it returns. An item still decoding returns an empty text and is too short to match.
    FrameSendMessage(frameId, CTL_DROPLIST_MSG_GET_TEXT, &get, nullptr);
    if (StrLen(text) >= dl->typedCount) {
      wchar_t typed[TYPED_MAX + 1] = {};
      std::copy(dl->typed, dl->typed + dl->typedCount, typed);
      if (!StrCmpI(text, typed, dl->typedCount)) {
        if (!Choose(frameId, dl, i, true))
          return;
        break;
      }
    }
  }
  // Restarted with each key, so the prefix is forgotten only after a pause in typing.
  FrameKillTimer(frameId, TIMER_TYPED);
  FrameSetTimer(frameId, TIMER_TYPED, 1.0f);
}

// True when the key was consumed.
bool Key(FrameId frameId, CtlDropList* dl, uint32_t key) {
  bool     open = Popup(frameId) != 0;
  uint32_t count = (uint32_t)dl->items.size();
  switch (key) {
    case KEY_ESCAPE:
    case KEY_ENTER:
    case KEY_PAD_ENTER:
      if (!open)
        return false;
      Close(frameId);
      return true;
    case KEY_DOWN:
    case KEY_RIGHT:
      if (!open) {
        Open(frameId, dl);
        return true;
      }
      // Nothing to move to in an empty list.
      if (count)
        Choose(frameId, dl, dl->selection < 0 ? 0 : std::min((uint32_t)dl->selection + 1, count - 1), true);
      return true;
    case KEY_UP:
    case KEY_LEFT:
      if (!open)
        return false;
      if (count)
        Choose(frameId, dl, dl->selection < 0 ? count - 1 : (uint32_t)std::max(dl->selection - 1, 0), true);
      return true;
    default:
      if (!open || !FrameTestStyles(frameId, CTL_STYLE_TAB_STOP))
        return false;
      TypeAhead(frameId, dl, key);
      return true;
  }
}

// Places the popup under the field, or over it when there is no room; y grows upward. With the
// field from y 100 to 120, no gaps and a popup 80 high, its origin is y 20. A height of 150 gives
// -50, and if that is also below 0 in root coordinates the popup starts at 120.
void Arrange(FrameId frameId, CtlDropList* dl, const FrameArrangeRecord* arrange) {
  FrameId popup = Popup(frameId);
  if (!popup)
    return;
  const MathRect& rect = arrange->rect;
  ASSERTMSG(rect.x0 <= rect.x1 && rect.y0 <= rect.y1, "MathRectIsValid(rect)");
  CtlDropListMetrics metrics = {};
  FrameSendMessage(frameId, CTL_DROPLIST_MSG_GET_METRICS, nullptr, &metrics);
  // The metrics handler may have closed the popup or opened another, so the same popup must still
  // be there.
  if (!FrameIsValid(frameId) || Popup(frameId) != popup)
    return;
  float      width = rect.x1 - rect.x0;
  FramePoint size;
  FrameMeasure(&size, popup, FramePoint{width, dl->maxListHeight});
  // Only the measured height is used. Taking the offset off the width keeps the right edge at the
  // field's right edge plus the extra width.
  size.x = width - metrics.xOffset + metrics.extraWidth;
  size.y = std::min(size.y, dl->maxListHeight);
  FramePoint origin = {rect.x0 + metrics.xOffset, rect.y0 - metrics.gapBelow - size.y};
  FramePoint inRoot;
  FrameMapPoint(&inRoot, frameId, origin, 0);
  if (inRoot.y < 0)
    origin.y = rect.y1 + metrics.gapAbove;
  FrameSetRectOrigin(popup, origin, size);
}

}  // namespace

// The first switch handles what must work without an instance; the second needs one. Cases that
// call out to other handlers check the frame before going on, since the drop list and its state
// may be gone by then.
int CtlDropListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CREATE: {
      CtlDropList* dl = new CtlDropList;
      *hdr->param = reinterpret_cast<uintptr_t>(dl);
      const wchar_t* texts = reinterpret_cast<const wchar_t*>(static_cast<FrameCreateRecord*>(data)->createParam);
      // The create parameter is a run of coded strings ended by an empty one: "A", "B", "" makes
      // two items. A null parameter makes an empty list.
      for (; texts && *texts; texts += StrLen(texts) + 1)
        AddItem(frameId, dl, texts, 0, true);
      dl->selection = dl->items.empty() ? -1 : 0;
      FrameRegisterMessage(frameId, FRAME_MSG_SCALE_CHANGED);
      return FrameCallNextProc(hdr, data, result);
    }
    case FRAME_MSG_DESTROY:
      // With the param cleared, messages that arrive during the rest of the destruction find no
      // instance and go straight to the next procedure.
      delete Instance(hdr);
      *hdr->param = 0;
      return FrameCallNextProc(hdr, data, result);
    default:
      break;
  }
  CtlDropList* dl = Instance(hdr);
  if (!dl)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* record = static_cast<const FrameAddRectRecord*>(data);
      if (record->force != 0)
        break;
      const MathRect& r = record->rect;
      float           side = r.y1 - r.y0;
      uint32_t        button = FrameGetRelative(frameId, FRAME_REL_CHILD_FIRST, 0) ? 0xFF8080FF : 0xFF404040;
      uint32_t        field = 0xFF202020;
      // The button is a square as wide as the field is high: 100 by 20 puts it from x 80 to 100. A
      // field narrower than high becomes all button, and the text part shrinks to zero width.
      MathRect        buttonRect = {std::max(r.x0, r.x1 - side), r.y0, r.x1, r.y1};
      MathRect        fieldRect = {r.x0, r.y0, buttonRect.x0, r.y1};
      for (auto part : {std::make_pair(fieldRect, field), std::make_pair(buttonRect, button)}) {
        HGrMaterial sprite = GrBuildSpriteColored(&part.second, 0x3E0, 0);
        FrameAddMaterial(frameId, part.first, sprite, FramePoint{1, 1}, FramePoint{0, 0}, record->layer, nullptr);
        HandleClose(sprite);
      }
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      if (dl->selection < 0 || !(build->layers & CTLTEXT_LAYER_MASK))
        break;
      // A selection still decoding draws nothing; the arriving result invalidates the frame and
      // the text appears then.
      if (const wchar_t* text = dl->items[(uint32_t)dl->selection].Decoded()) {
        MathRect rect = {0, 0, build->clientWidth, build->clientHeight};
        // Sent as a message to itself so that another handler can draw the text its own way; the
        // default case below adds it to the text layer.
        FrameSendTextMessage(frameId, CTL_DROPLIST_MSG_DRAW_TEXT, text, StrLen(text), rect, FRAME_TEXT_CENTER_V, 0, 0,
                             nullptr, nullptr);
        if (!FrameIsValid(frameId))
          return 1;
      }
      break;
    }
    case FRAME_MSG_GET_INSETS:
      // Keeps 16 units free at the right for the button.
      if (result)
        *static_cast<MathRect*>(result) = {0, 0, kButtonInset, 0};
      return 1;
    case FRAME_MSG_KEY_DOWN:
      if (Key(frameId, dl, static_cast<const FrameKeyRecord*>(data)->key))
        return 1;
      break;
    case FRAME_MSG_FOCUS:
      if (!(uintptr_t)data) {
        Close(frameId);
        if (!FrameIsValid(frameId))
          return 1;
      }
      FrameInvalidate(frameId);
      break;
    case FRAME_MSG_MOUSE_DOWN:
      if (static_cast<const FrameMouseMsg*>(data)->button != 0)
        break;
      if (Popup(frameId))
        Close(frameId);
      else
        Open(frameId, dl);
      if (!FrameIsValid(frameId))
        return 1;
      break;
    case FRAME_MSG_MOUSE_MOVE: {
      const FrameMouseMsg* mouse = static_cast<const FrameMouseMsg*>(data);
      FrameId              popup = Popup(frameId);
      // Dragging only moves the popup's highlight; the selection changes when the button is
      // released over a row.
      if (!(mouse->buttonState & 1) || !popup)
        break;
      uint32_t row = HitRow(frameId, popup, mouse->x, mouse->y);
      if (row != kNone)
        CtlSendValue(popup, CTL_LIST_MSG_SELECT, row);
      if (!FrameIsValid(frameId))
        return 1;
      break;
    }
    case FRAME_MSG_MOUSE_UP: {
      const FrameMouseMsg* mouse = static_cast<const FrameMouseMsg*>(data);
      FrameId              popup = Popup(frameId);
      if (mouse->button != 0 || !popup)
        break;
      uint32_t row = HitRow(frameId, popup, mouse->x, mouse->y);
      // Released outside the rows (as right after the opening press), the
      // popup stays open.
      if (row == kNone || row >= dl->items.size())
        break;
      // The choice is made and reported while the popup still exists, so the owner hears of the
      // selection before the closing.
      if (!Choose(frameId, dl, row, true))
        return 1;
      Close(frameId);
      if (!FrameIsValid(frameId))
        return 1;
      break;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (note->childCode != CTL_DROPLIST_LIST)
        break;
      // The popup's creation and destruction both change the layout. Reporting the closing from
      // the destruction covers every way the popup can go, not just Close.
      switch (note->notifyId) {
        case FRAME_NOTIFY_CREATED:
          Changed(frameId);
          break;
        case FRAME_NOTIFY_DESTROYING:
          FrameNotify(frameId, CTL_DROPLIST_NOTIFY_CLOSED, 0, nullptr);
          if (!FrameIsValid(frameId))
            return 1;
          Changed(frameId);
          break;
        case CTL_LIST_NOTIFY_ACTIVATE:
        case CTL_LIST_NOTIFY_ACTIVATE_ALT:
          // A row beyond the items chooses nothing but still closes the popup.
          if (note->value < dl->items.size() && !Choose(frameId, dl, note->value, true))
            return 1;
          Close(frameId);
          if (!FrameIsValid(frameId))
            return 1;
          break;
        default:
          break;
      }
      break;
    }
    case FRAME_MSG_SHOW:
      if (!(uintptr_t)data) {
        Close(frameId);
        if (!FrameIsValid(frameId))
          return 1;
      }
      break;
    case FRAME_MSG_ARRANGE:
      Arrange(frameId, dl, static_cast<const FrameArrangeRecord*>(data));
      if (!FrameIsValid(frameId))
        return 1;
      break;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      float               font = FrameGetFontHeight(frameId);
      // The frame is as wide as its widest decoded item, never narrower than one font height, and
      // one line high. Pending items do not count yet; each arriving decode measures again.
      float               widest = font;
      for (const Item& item : dl->items)
        if (const wchar_t* text = item.Decoded()) {
          MathRect   rect = {0, 0, 100000, 100000};
          FramePoint size = FrameMeasureText(frameId, text, FRAME_TEXT_LENGTH_ZERO_TERMINATED, rect,
                                             FRAME_TEXT_SINGLE_LINE, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
          widest = std::max(widest, size.x);
        }
      measure->size[0] = widest;
      measure->size[1] = font;
      return 1;
    }
    case FRAME_MSG_TEXT_STYLE:
      Changed(frameId);
      break;
    case FRAME_MSG_DECODED_TEXT: {
      const FrameDecodedText* decoded = static_cast<const FrameDecodedText*>(data);
      for (Item& item : dl->items)
        if (item.slot == decoded->slot) {
          ASSERTMSG(item.decodedIndex == -1, "ptr->offset == (unsigned)-1");
          // The size before the insert covers the coded text and its terminator, so it is the
          // decoded text's offset.
          uint32_t coded = (uint32_t)item.text.size();
          item.text.insert(item.text.end(), decoded->text, decoded->text + StrLen(decoded->text) + 1);
          item.decodedIndex = (int32_t)coded;
          // Sorting moves the items, so the loop's reference may now name another one; the case
          // returns without using it again.
          Sort(dl);
          Changed(frameId);
          return 1;
        }
      break;
    }
    case FRAME_MSG_TIMER:
      if (static_cast<const FrameTimerMsg*>(data)->timerId == TIMER_TYPED)
        dl->typedCount = 0;
      break;
    case FRAME_MSG_SCALE_CHANGED:
      for (Item& item : dl->items) {
        // Cuts each item back to its coded text and terminator, then decodes it into a new slot.
        // Until the results arrive the items count as undecoded.
        item.text.resize(StrLen(item.text.data()) + 1);
        item.decodedIndex = -1;
        Decode(frameId, &item);
      }
      break;
    case CTL_DROPLIST_MSG_ADD_ITEM:
    case CTL_DROPLIST_MSG_ADD_DISABLED_ITEM: {
      const CtlDropListItemParam* param = static_cast<const CtlDropListItemParam*>(data);
      AddItem(frameId, dl, param->text, param->data, hdr->msgId == CTL_DROPLIST_MSG_ADD_ITEM);
      return 1;
    }
    case CTL_DROPLIST_MSG_CLEAR:
      // Closed first because the popup's rows mirror the items; the owner may destroy the drop
      // list on that report.
      Close(frameId);
      if (!FrameIsValid(frameId))
        return 1;
      dl->items.clear();
      dl->selection = -1;
      Changed(frameId);
      return 1;
    case CTL_DROPLIST_MSG_CLOSE:
      Close(frameId);
      return 1;
    case CTL_DROPLIST_MSG_GET_COUNT:
      *static_cast<uint32_t*>(result) = (uint32_t)dl->items.size();
      return 1;
    case CTL_DROPLIST_MSG_GET_METRICS:
      // Leaves the caller's zeroed metrics untouched, so zero is the default for every field.
      return 0;
    case CTL_DROPLIST_MSG_GET_SELECTION:
      *static_cast<int32_t*>(result) = dl->selection;
      return 1;
    case CTL_DROPLIST_MSG_GET_TEXT: {
      const CtlDropListText* get = static_cast<const CtlDropListText*>(data);
      if (!get->buffer || !get->capacity)
        return 1;
      // An index out of range and an item still decoding both give an empty text.
      const wchar_t* text = get->index < dl->items.size() ? dl->items[get->index].Decoded() : nullptr;
      StrCopy(get->buffer, text ? text : L"", get->capacity);
      return 1;
    }
    case CTL_DROPLIST_MSG_GET_DATA: {
      CtlDropListData* get = static_cast<CtlDropListData*>(data);
      ASSERTMSG(get->index < dl->items.size(), "msg->index < prop->items.Count()");
      get->data = dl->items[get->index].data;
      return 1;
    }
    case CTL_DROPLIST_MSG_OPEN:
      if (!Popup(frameId))
        Open(frameId, dl);
      return 1;
    case CTL_DROPLIST_MSG_SET_MAX_HEIGHT:
      dl->maxListHeight = *static_cast<const float*>(data);
      if (Popup(frameId))
        Changed(frameId);
      return 1;
    case CTL_DROPLIST_MSG_SET_SELECTION: {
      uint32_t index = (uint32_t)(uintptr_t)data;
      // Here 0xFFFFFFFF means the last item, not none: with 3 items it selects index 2. Only an
      // empty list ends up without a selection. The owner is not notified of a change made this
      // way.
      if (index == kNone)
        index = dl->items.empty() ? kNone : (uint32_t)dl->items.size() - 1;
      ASSERTMSG(index == kNone || index < dl->items.size(), "selection == (unsigned)-1 || selection < prop->items.Count()");
      Choose(frameId, dl, index, false);
      return 1;
    }
    case CTL_DROPLIST_MSG_SET_SORT: {
      CtlDropListSortFunc func = reinterpret_cast<CtlDropListSortFunc>(data);
      bool                changed = func != dl->sortFunc;
      dl->sortFunc = func;
      // A null function stops further sorting but leaves the items in their present order.
      if (changed && func) {
        Sort(dl);
        Changed(frameId);
      }
      return 1;
    }
    case CTL_DROPLIST_MSG_SET_DATA: {
      const CtlDropListData* set = static_cast<const CtlDropListData*>(data);
      ASSERTMSG(set->index == kNone || set->index < dl->items.size(),
                "msg.index == (unsigned)-1 || msg.index < prop->items.Count()");
      // On an empty list 0 - 1 wraps to 0xFFFFFFFF, the bounds test below fails, and nothing is
      // stored.
      uint32_t index = set->index == kNone ? (uint32_t)dl->items.size() - 1 : set->index;
      if (index < dl->items.size())
        dl->items[index].data = set->data;
      return 1;
    }
    case CTL_DROPLIST_MSG_DRAW_TEXT: {
      const FrameTextMessage* text = static_cast<const FrameTextMessage*>(data);
      FrameAddText(frameId, text->text, text->length, text->rect, text->words[0], FRAME_TEXT_STYLE_DEFAULT, 0, 0,
                   nullptr, nullptr, CTLTEXT_LAYER);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The text is copied into the new item, so the caller's buffer need not outlive the call.
void CtlDropListAddItem(FrameId frameId, const wchar_t* codedText, uint32_t data) {
  CtlDropListItemParam param = {codedText, data};
  FrameSendMessage(frameId, CTL_DROPLIST_MSG_ADD_ITEM, &param, nullptr);
}
void CtlDropListAddDisabledItem(FrameId frameId, const wchar_t* codedText, uint32_t data) {
  CtlDropListItemParam param = {codedText, data};
  FrameSendMessage(frameId, CTL_DROPLIST_MSG_ADD_DISABLED_ITEM, &param, nullptr);
}
void CtlDropListClose(FrameId frameId) { FrameSendMessage(frameId, CTL_DROPLIST_MSG_CLOSE, nullptr, nullptr); }
void CtlDropListOpen(FrameId frameId) { FrameSendMessage(frameId, CTL_DROPLIST_MSG_OPEN, nullptr, nullptr); }
bool CtlDropListIsOpen(FrameId frameId) {
  ASSERTMSG(frameId, "frameId");
  return Popup(frameId) != 0;
}
int32_t CtlDropListGetSelection(FrameId frameId) {
  int32_t selection = -1;
  FrameSendMessage(frameId, CTL_DROPLIST_MSG_GET_SELECTION, nullptr, &selection);
  return selection;
}
void CtlDropListSetSelection(FrameId frameId, uint32_t index) {
  CtlSendValue(frameId, CTL_DROPLIST_MSG_SET_SELECTION, index);
}
uint32_t CtlDropListGetItemData(FrameId frameId, uint32_t index) {
  // The index must name an existing item; unlike setting the data, 0xFFFFFFFF is not taken as the
  // last one.
  CtlDropListData get = {index, 0};
  FrameSendMessage(frameId, CTL_DROPLIST_MSG_GET_DATA, &get, nullptr);
  return get.data;
}
