// The start menu's button on the heads-up display ("StartMenuBar") with its
// pop-up list of the game's main windows: a press opens or closes the list,
// pressing, dragging over an entry and releasing chooses it, an entry
// dragged onto the screen becomes a screen icon. The list is destroyed
// only after the notification that chose an entry has returned to the
// entry that sent it.
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmstartmenu.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// Runs a button, the pop-up list it owns as child 0 and the list's entries, each with its state in
// an object held in the frame's parameter slot. While the left button stays down after a press on
// the button, its moves and release are mapped into the list's space and sent down as highlight
// and choose messages. Results come back up as notifications: an entry tells the list, the list
// adds the item number, and the button hides the list, starts a timer that destroys it and tells
// its own parent.
enum : uint32_t {
  kChildList          = 0,
  kListStyles         = 0x300,
  kEntryStyles        = 0x300,
  kSeparatorStyles    = 0x300,
  kIconStyles         = 0x1800300,
  kTextStyles         = 0x22300,
  kKeyTextStyles      = 0x24300,
  kSelectionStyles    = 128,
  kTextStyle          = 7,
  kTextCaption        = 842,
  kArtButton          = 143780,
  kArtList            = 143778,
  kMsgChoose          = 70,  // {point}: the list chooses the entry under it
  kMsgHighlight       = 71,  // {point}: the list highlights the entry under it
  kMsgToggle          = 81,
  // A number has its meaning only at the frame that receives it: 70 makes the list choose but
  // makes an entry highlight itself, and 81 toggles the button but asks an icon for its drag
  // model.
  kMsgEntryHighlight  = 70,  // entry: {0 or 1}
  kMsgIconHighlight   = 82,
  kMsgIconDragModel   = 81,
  kNotifyDropped      = 6,   // entry: {point}; list: {item, point}
  kNotifyChoose       = 7,   // {item}
  kNotifyCancel       = 8,
  kNotifyBarPlace     = 9,   // {item, point}
  kNotifyBarOpen      = 10,  // {item}
  kNotifyIconHover    = 10,
  kDragEntry          = 9,
  kDragIcon           = 10,
  kTimerCloseList     = 0,
  kMouseDrops         = 8,
  kColorEnabled       = 0xFFFFEAB8,
  kColorDisabled      = 0xFFA0A0A0,
  kColorCaption       = 0xFFF0F0F0,
};
// kDragStart2 is a squared distance, so a drag starts 4 units from the press: a move by (3, 3)
// gives 18 and starts one, a move by (2, 3) gives 13 and does not.
constexpr float kOverlap = 15, kDragStart2 = 16, kEntryHeight = 24, kListMinWidth = 180;

// Null before the create message has stored the object and again after destroy has zeroed the
// slot, which is why the handlers test the result before using it.
template <class T>
T* Obj(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<T*>(*hdr->param) : nullptr;
}

// A centre exactly on the middle counts as left: 84 wide at x 458 in a parent of 1000 compares 500
// > 500. The button's FRAME_MSG_MOVED handler draws the same line, so the image and the list agree
// on the side.
bool CentreInRightHalf(FrameId frame) {
  FramePoint pos, size, parent;
  uint32_t   flags;
  FrameGetMetrics(frame, &pos, &size, &parent, &flags);
  return pos.x + size.x / 2 > parent.x / 2;
}
// The y axis runs upward, so the larger y is the upper half.
bool CentreInUpperHalf(FrameId frame) {
  FramePoint pos, size, parent;
  uint32_t   flags;
  FrameGetMetrics(frame, &pos, &size, &parent, &flags);
  return pos.y + size.y / 2 > parent.y / 2;
}

// ---- button ----

struct Button {
  FrameId    frame;
  // Where the left button went down, in the button's own space; the drag distance is measured from
  // here.
  FramePoint press;
  // Set once the pointer has moved far enough with the list open. Only then does the release
  // choose an entry, so a plain click leaves the list open.
  bool       dragged;
  bool       leftSide;  // the image runs from the left edge
};
// One image list shared by the buttons of the class: created at class init, released at class
// shutdown, null outside that span.
HFrameImageList s_buttonImages;

// Called while a notification from the list is still being handled, so the list is only made
// transparent and stripped of its mouse flags here. The zero timer destroys it from a later
// message of its own. Until then it still exists as child 0.
void CloseListLater(FrameId button) {
  if (FrameId list = FrameGetChild(button, kChildList)) {
    FrameSetMouseFlags(list, 0, ~0u);
    FrameSetOpacity(list, 0);
  }
  // Restarting the timer this way leaves one close pending even if two notifications ask for it.
  FrameKillTimer(button, kTimerCloseList);
  FrameSetTimer(button, kTimerCloseList, 0);
}

// Creates the list as child 0 and places it from its measured size, so the entries must exist once
// FrameCreate returns. If creation fails nothing is open and the next toggle tries again.
void OpenList(Button* b) {
  const FrameId list = FrameCreate(b->frame, kListStyles, kChildList, StartMenuListProc, 0, nullptr);
  if (!list)
    return;
  FramePoint size = {0, 0};
  FrameMeasureUnbounded(&size, list);
  MathRect button;
  FrameGetClientRect(&button, b->frame);
  const float w = button.x1 - button.x0, h = button.y1 - button.y0;
  // The list opens toward the screen's centre, overlapping the button.
  const float y = CentreInUpperHalf(b->frame) ? kOverlap - size.y : h - kOverlap;
  const float x = CentreInRightHalf(b->frame) ? w - size.x : 0;
  // With a button of 84 x 21 and a list of 180 x 200, the upper half gives y = 15 - 200 = -185 and
  // the lower half y = 21 - 15 = 6, both sharing 15 units with the button. On the right half x =
  // 84 - 180 = -96, which lines up the right edges.
  FrameSetRectOrigin(list, FramePoint{x, y}, size);
}

void Toggle(Button* b) {
  if (FrameId list = FrameGetChild(b->frame, kChildList)) {
    // A close still pending would otherwise destroy a list opened after this one.
    FrameKillTimer(b->frame, kTimerCloseList);
    FrameDestroy(list);
  } else {
    OpenList(b);
  }
}

// The point is given in the button's space and mapped to the list's. The list gets the address of
// a local, so it has to read the point before the message returns. Without a list nothing is sent.
void SendToList(const Button* b, uint32_t msg, float x, float y) {
  const FrameId list = FrameGetChild(b->frame, kChildList);
  if (!list)
    return;
  FramePoint point;
  FrameMapPoint(&point, b->frame, FramePoint{x, y}, list);
  FrameSendMessage(list, msg, &point, nullptr);
}

// Handles what the list reports. In each case the list is hidden before the parent is told, and
// the button is not touched after FrameNotify, so the parent's handler is free to change it.
void OnListNotify(Button* b, const FrameNotifyRecord* n) {
  const uint32_t* w     = static_cast<const uint32_t*>(n->data);
  const FrameId   frame = b->frame;
  switch (n->notifyId) {
    case kNotifyDropped: {
      if (!w)
        return;
      // The payload is three words, the item followed by the two floats of the point.
      const float* p = reinterpret_cast<const float*>(w + 1);
      FramePoint   point;
      // Entry drops arrive in the list's space. The receiver is the button's parent, so the point
      // is converted to that frame's space while the list still exists to map from.
      FrameMapPoint(&point, FrameGetChild(frame, kChildList), FramePoint{p[0], p[1]}, FrameGetParent(frame));
      uint32_t words[3];
      words[0] = w[0];
      static_assert(sizeof(float) == sizeof(uint32_t), "a point is two words");
      // Copies the float's bits and does not convert the number: 1.0f is sent as 0x3F800000.
      __builtin_memcpy(&words[1], &point.x, sizeof(float));
      __builtin_memcpy(&words[2], &point.y, sizeof(float));
      CloseListLater(frame);
      FrameNotify(frame, kNotifyBarPlace, 0, words);
      return;
    }
    case kNotifyChoose: {
      // The tests run left to right, so the item is read only from a payload that is there and its
      // state is asked only for a number below 17.
      if (!w || w[0] >= START_MENU_ITEMS || !StartMenuItemIsEnabled(w[0]))
        return;  // a disabled entry keeps the list open
      uint32_t item = w[0];
      CloseListLater(frame);
      FrameNotify(frame, kNotifyBarOpen, 0, &item);
      return;
    }
    case kNotifyCancel:
      CloseListLater(frame);
      return;
    default:
      return;
  }
}

// Image numbers combine two bits: bit 0 for hover or keyboard focus, bit 1 for pushed or checked.
// The choice starts at 2 or 3 and loses bit 1 when the button is neither pushed nor checked, so an
// idle button shows 0 and a pushed one under the pointer 3.
void BuildButtonArt(const FrameMsgHdr* hdr, const FrameAddRectRecord* r) {
  if (!s_buttonImages)
    return;
  const Button* b     = Obj<Button>(hdr);
  const bool    hover = FrameGetMouseOver() == hdr->frameId || FrameGetFocus() == hdr->frameId;
  uint32_t      image = hover ? 3 : 2;
  uint32_t      pushed = 0, checked = 0;
  FrameSendMessage(hdr->frameId, CTL_BTN_MSG_GET_PUSHED, nullptr, &pushed);
  FrameSendMessage(hdr->frameId, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  if (!pushed && !checked)
    image &= 1;
  // Scales the 128 x 27 image to the button's height. At a height of 21 it is 128 wide and reaches
  // 3 beyond the top and the bottom; at 42 it is 256 wide and reaches 6. Swapping x0 and x1 below
  // is what mirrors it.
  const float h = r->rect.y1 - r->rect.y0, width = h * 128 / 21, out = h * 3 / 21;
  MathRect    rect;
  if (!b || b->leftSide)
    rect = {r->rect.x0, r->rect.y0 - out, r->rect.x0 + width, r->rect.y1 + out};
  else  // mirrored from the right edge
    rect = {r->rect.x1, r->rect.y0 - out, r->rect.x1 - width, r->rect.y1 + out};
  FrameAddImageListImage(hdr->frameId, rect, s_buttonImages, image, r->layer, r->outModel);
}

// ---- list ----

struct List {
  FrameId  frame;
  // Kept so that a change of highlight needs to message just the entry that loses it and the one
  // that gains it.
  uint32_t highlighted;  // START_MENU_NONE: none
  // Separators created so far; supplies the child code of the next one.
  uint32_t separators;
};

// The shown children in list order (entries and separators).
uint32_t Shown(FrameId list, FrameId* out) {
  // The caller's array needs START_MENU_LIST_SLOTS places. Items that are not listed have no child
  // and are passed over, so the result can be shorter than the slot order.
  uint32_t n = 0, separators = 0;
  for (uint32_t slot = 0; slot < START_MENU_LIST_SLOTS; ++slot) {
    const uint32_t item = kStartMenuListOrder[slot];
    // Separators get the codes -16, -15 and so on, clear of the entries' 0 to 16. The numbering
    // has to match CreateList, which counts them in the same slot order; the unsigned subtraction
    // wraps and the cast makes it negative.
    const int32_t  code = item == START_MENU_NONE ? (int32_t)(separators++ - 16) : (int32_t)item;
    if (FrameId child = FrameGetChild(list, code))
      out[n++] = child;
  }
  return n;
}

// Finds the entry under a point given in the list's space. Separators and the list's border belong
// to no entry and give START_MENU_NONE, as does a point outside the list.
uint32_t ItemAt(FrameId list, const FramePoint& p) {
  for (uint32_t item = 0; item < START_MENU_ITEMS; ++item) {
    const FrameId entry = FrameGetChild(list, (int32_t)item);
    if (!entry)
      continue;
    MathRect r;
    FrameGetRect(&r, entry);
    MathRect client;
    FrameGetClientRect(&client, list);
    FramePoint q;
    FrameMapPoint(&q, list, p, entry);
    // The point is in the entry's own space, so only the entry's size matters. The far edges are
    // excluded: in an entry 24 high, y = 24 is already outside, and two adjoining entries never
    // both claim a point.
    if (q.x >= 0 && q.y >= 0 && q.x < r.x1 - r.x0 && q.y < r.y1 - r.y0)
      return item;
  }
  return START_MENU_NONE;
}

// Walks the slots in display order. An item that is not listed gets no frame at all, while a
// listed but disabled one does and is drawn in the disabled colour by CreateEntry.
void CreateList(List* l) {
  for (uint32_t slot = 0; slot < START_MENU_LIST_SLOTS; ++slot) {
    const uint32_t item = kStartMenuListOrder[slot];
    if (item == START_MENU_NONE) {
      FrameCreate(l->frame, kSeparatorStyles, (int32_t)(l->separators++ - 16), UiCtlSeparatorProc, 0, nullptr);
    } else if (StartMenuItemIsListed(item)) {
      FrameCreate(l->frame, kEntryStyles, (int32_t)item, StartMenuEntryProc, item, nullptr);
    }
    if (!FrameIsValid(l->frame))
      return;
  }
}

// Called for each mouse move during a drag, so an unchanged item returns before any message is
// sent. START_MENU_NONE just clears the old highlight.
void SetHighlight(List* l, uint32_t item) {
  if (item == l->highlighted)
    return;
  const uint32_t old = l->highlighted;
  // Stored before the messages go out, so a nested call would compare against the new item.
  l->highlighted     = item;
  if (old != START_MENU_NONE)
    if (FrameId entry = FrameGetChild(l->frame, (int32_t)old))
      CtlSendValue(entry, kMsgEntryHighlight, 0);
  if (item != START_MENU_NONE && FrameIsValid(l->frame))
    if (FrameId entry = FrameGetChild(l->frame, (int32_t)item))
      CtlSendValue(entry, kMsgEntryHighlight, 1);
}

// ---- entry ----

struct Entry {
  FramePoint press;
  // Stays set until the next press, so the release that ends a drag does not also choose the
  // entry.
  bool       dragged;
  FrameId    frame;
  uint32_t   item;
  // True from a left press on this entry to its release; moves and releases that began elsewhere
  // are ignored.
  bool       pressed;
};

// Builds the entry's children under fixed codes that the layout and highlight functions rely on: 0
// icon, 1 highlight, 2 name, 3 key text. The colour is settled here once, so a later change of the
// item's state shows only when the list is built again; OnListNotify asks for the state anew at
// the choice.
void CreateEntry(Entry* e) {
  const bool     enabled = StartMenuItemIsEnabled(e->item);
  const uint32_t color   = enabled ? kColorEnabled : kColorDisabled;
  if (FrameId icon = FrameCreate(e->frame, kIconStyles, 0, StartMenuIconProc, 0, nullptr)) {
    StartMenuIconSetItem(icon, e->item);
    FrameSetMouseFlags(icon, 16, 1);
  }
  if (FrameId highlight = FrameCreate(e->frame, kSelectionStyles, 1, GmCtlSelectionProc, 0, nullptr))
    FrameSetLayer(highlight, -1);
  if (FrameId name = FrameCreate(e->frame, kTextStyles, 2, CtlTextProc,
                                 reinterpret_cast<uintptr_t>(TextEncode(StartMenuItemGetText(e->item))), nullptr)) {
    FrameSetTextStyle(name, kTextStyle);
    CtlTextSetColor(name, &color);
  }
  uint32_t action = 0, osKey = START_MENU_KEY_NONE;
  StartMenuItemGetKey(e->item, &action, &osKey);
  // START_MENU_KEY_NONE means no key is mapped. Child 3 is then absent and KeyWidth reports 0.
  if (osKey < START_MENU_KEY_NONE)
    if (FrameId key = FrameCreate(e->frame, kKeyTextStyles, 3, CtlTextProc,
                                  reinterpret_cast<uintptr_t>(ConstKeyGetInfoChecked(osKey)), nullptr)) {
      FrameSetTextStyle(key, kTextStyle);
      CtlTextSetColor(key, &color);
    }
}

float KeyWidth(FrameId entry) {
  const FrameId key = FrameGetChild(entry, 3);
  if (!key)
    return 0;
  FramePoint size;
  FrameMeasureUnbounded(&size, key);
  return size.x;
}

// Places the children in the client area, centred vertically: in a height of 24 the 21 high icon
// starts at 1.5.
void ArrangeEntry(const Entry* e, const FrameArrangeRecord* a) {
  const float w = a->clientWidth, h = a->clientHeight;
  if (FrameId icon = FrameGetChild(e->frame, 0))
    FrameSetRectOrigin(icon, FramePoint{0, (h - 21) / 2}, FramePoint{21, 21});
  if (FrameId highlight = FrameGetChild(e->frame, 1))
    FrameSetRectOrigin(highlight, FramePoint{0, 0}, FramePoint{w, h});
  const float keyWidth = KeyWidth(e->frame);
  // Keys up to 26 wide are centred in the last 26 units, wider ones end 4 units before the edge.
  // In an entry 180 wide, a key of 20 leaves the name 122 and starts at 157; a key of 40 leaves it
  // 104 and starts at 136. FRAME_MSG_MEASURE of the entry uses the same limit of 26 and the same
  // room, so change them together.
  const float keyRoom  = keyWidth <= 26 ? 30 : keyWidth + 8;
  if (FrameId name = FrameGetChild(e->frame, 2))
    FrameSetRectOrigin(name, FramePoint{28, (h - kEntryHeight) / 2}, FramePoint{w - 28 - keyRoom, kEntryHeight});
  if (FrameId key = FrameGetChild(e->frame, 3)) {
    const float x = keyWidth <= 26 ? w - 13 - keyWidth / 2 : w - 4 - keyWidth;
    FrameSetRectOrigin(key, FramePoint{x, (h - kEntryHeight) / 2}, FramePoint{keyWidth, kEntryHeight});
  }
}

// Reached from the entry's own hover, from the list during a drag and from the icon's hover
// notification, so that the three look the same.
void HighlightEntry(const Entry* e, uintptr_t on) {
  if (FrameId highlight = FrameGetChild(e->frame, 1))
    CtlSendValue(highlight, GM_SELECTION_MSG_HOVER, on);
  if (FrameIsValid(e->frame))
    if (FrameId icon = FrameGetChild(e->frame, 0))
      CtlSendValue(icon, kMsgIconHighlight, on);
}

// Starts dragging the item with a picture taken from the entry's icon. If the icon has no model to
// give, the drag still goes ahead without one.
void BeginEntryDrag(Entry* e, uint32_t button) {
  const FrameId icon = FrameGetChild(e->frame, 0);
  HGrModel      model = nullptr;
  if (icon)
    FrameSendMessage(icon, kMsgIconDragModel, nullptr, &model);
  if (FrameId drag = FrameDragCreate(0, CtlDragModelProc, 0, FramePoint{12, 12}, FramePoint{24, 24})) {
    if (model)
      CtlDragModelSetModel(drag, model);
  }
  // The icon's model belongs to the caller, so it is closed here whether or not a drag frame was
  // created to show it.
  if (model)
    HandleClose(model);
  // The item number travels with the drag, and kDragEntry tells a drop target that it comes from
  // the list and not from a screen icon.
  const uint32_t item = e->item;
  FrameDragBegin(e->frame, button, 0, kDragEntry, &item, sizeof(item));
}

}  // namespace

// ---- procedures ----

void StartMenuToggle(FrameId bar) { FrameSendMessage(bar, kMsgToggle, nullptr, nullptr); }
void StartMenuOpen(FrameId bar) { StartMenuToggle(bar); }

int GmStartMenuBarProc(const FrameMsgHdr* hdr, void* data, void* result) { return StartMenuBarProc(hdr, data, result); }

// Handles nothing itself: it names StartMenuButtonProc as its base and passes everything on.
// Messages therefore run through this procedure, then StartMenuButtonProc, then UiCtlBtnProc.
int StartMenuBarProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    *static_cast<FrameBaseQuery*>(data)->baseProc = StartMenuButtonProc;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Returning 1 ends a message here; a break hands it on to the ordinary button underneath. The
// object is null until create, so the handlers that need it check first.
int StartMenuButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Button* b = Obj<Button>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlBtnProc;
      return 1;
    case FRAME_MSG_CLASS_INIT: {
      ASSERTMSG(!s_buttonImages, "!sm_imageList");
      wchar_t name[3];
      FileIdToName(kArtButton, name);
      s_buttonImages = FrameImageListCreateFromArt(2, 7, 18, GrDims{128, 27}, GrDims{128, 128}, name, 4);
      break;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      ASSERTMSG(s_buttonImages, "sm_imageList");
      HandleRelease(s_buttonImages);
      s_buttonImages = nullptr;
      break;
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!b, "!obj");
      // The object is stored before the base procedure runs its own create, so messages that reach
      // the button during that call already find it.
      b           = new Button{hdr->frameId, {0, 0}, false, true};
      *hdr->param = reinterpret_cast<uintptr_t>(b);
      const int rc = FrameCallNextProc(hdr, data, result);
      FrameSendMessage(b->frame, CTL_BTN_MSG_SET_CODED, const_cast<wchar_t*>(TextEncode(kTextCaption)), nullptr);
      // Screen icons are dropped on it to be removed.
      FrameSetMouseFlags(b->frame, kMouseDrops, 0);
      return rc;
    }
    case FRAME_MSG_DESTROY:
      // The slot is zeroed along with the delete because the base procedure still gets this
      // message afterwards.
      delete b;
      *hdr->param = 0;
      break;
    case FRAME_MSG_MEASURE: {
      const auto* m = static_cast<const FrameMeasureRecord*>(data);
      m->size[0]    = 84;
      m->size[1]    = 21;
      return 1;
    }
    case FRAME_MSG_GET_INSETS:
      *static_cast<MathRect*>(result) = MathRect{0, 0, 0, 0};
      return 1;
    case FRAME_MSG_ADD_RECT: {
      const auto* r = static_cast<const FrameAddRectRecord*>(data);
      if (r && r->force == 0) {
        BuildButtonArt(hdr, r);
        return 1;
      }
      break;
    }
    case CTL_BTN_MSG_DRAW_TEXT: {
      const auto* t = static_cast<const FrameTextMessage*>(data);
      if (!b || !t)
        break;
      MathRect rect = t->rect;
      rect.x0 += 9;
      rect.x1 -= 9;
      // The 22 extra units fall on the side where the image starts. In a rectangle 84 wide the
      // caption runs from 31 to 75 on the left half of the screen and from 9 to 53 on the right
      // half.
      if (b->leftSide)
        rect.x0 += 22;
      else
        rect.x1 -= 22;
      FrameAddText(hdr->frameId, t->text, t->length, rect, t->words[0], kTextStyle, t->words[1] | 64, kColorCaption,
                   static_cast<const FrameTextParams*>(t->ptrs[0]), static_cast<CArray<HGrModel>*>(t->ptrs[1]), 6);
      return 1;
    }
    case FRAME_MSG_MOVED: {
      const auto* m = static_cast<const FrameMovedRecord*>(data);
      if (b && m) {
        const bool left = m->x + m->width / 2 <= m->parentWidth / 2;
        // Only a change of side needs a redraw, since the image is otherwise the same wherever the
        // button stands.
        if (left != b->leftSide) {
          b->leftSide = left;
          FrameInvalidate(b->frame);
        }
      }
      break;
    }
    case FRAME_MSG_MOUSE_DOWN: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      if (b && m && m->button == 0) {
        // Press point and flag are set before Toggle, which may end with the button destroyed and
        // this object deleted. If the frame is gone, the base procedure must not see the message
        // either.
        b->press   = FramePoint{m->x, m->y};
        b->dragged = false;
        Toggle(b);
        if (!FrameIsValid(hdr->frameId))
          return 1;
      }
      break;
    }
    case FRAME_MSG_MOUSE_MOVE: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      // Bit 0 of the state is the left button. Without an open list there is nothing to highlight,
      // so a press that closed the list starts no drag.
      if (b && m && (m->buttonState & 1) && FrameGetChild(b->frame, kChildList)) {
        const float dx = m->x - b->press.x, dy = m->y - b->press.y;
        // Once started, a drag continues even if the pointer comes back close to the press point.
        if (b->dragged || dx * dx + dy * dy >= kDragStart2) {
          b->dragged = true;
          SendToList(b, kMsgHighlight, m->x, m->y);
        }
      }
      break;
    }
    case FRAME_MSG_MOUSE_UP: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      if (b && m && m->button == 0 && b->dragged) {
        // Cleared, and the frame id copied, before the list is told: the choice travels up to the
        // button's parent, and the object may be gone when the call returns. A release over no
        // entry notifies nobody and leaves the list open.
        b->dragged = false;
        const FrameId frame = b->frame;
        SendToList(b, kMsgChoose, m->x, m->y);
        if (!FrameIsValid(frame))
          return 1;
      }
      break;
    }
    case FRAME_MSG_DRAG_OVER: {
      const auto* m = static_cast<const FrameDragMsg*>(data);
      // Only drags marked kDragIcon get an answer here. An entry dragged out of the list carries
      // kDragEntry and falls through to the base procedure.
      if (m && m->result && m->userValue == kDragIcon) {
        *reinterpret_cast<uint32_t*>(m->result) = kDragEntry;
        return 1;
      }
      break;
    }
    case FRAME_MSG_TIMER: {
      const auto* t = static_cast<const FrameTimerMsg*>(data);
      // The deferred half of CloseListLater. The list is looked up again because it is not certain
      // to exist any more.
      if (t && t->timerId == kTimerCloseList) {
        if (FrameId list = FrameGetChild(hdr->frameId, kChildList))
          FrameDestroy(list);
        return 1;
      }
      break;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      // Everything the list reports ends here, including notifications that OnListNotify does not
      // know.
      if (b && n && n->childCode == kChildList) {
        OnListNotify(b, n);
        return 1;
      }
      break;
    }
    case kMsgToggle:
      if (b)
        Toggle(b);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int StartMenuListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  List* l = Obj<List>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      ASSERTMSG(!l, "!obj");
      l           = new List{hdr->frameId, START_MENU_NONE, 0};
      *hdr->param = reinterpret_cast<uintptr_t>(l);
      FrameSetMouseFlags(l->frame, 0, ~0u);
      CreateList(l);
      break;
    case FRAME_MSG_DESTROY:
      delete l;
      *hdr->param = 0;
      break;
    case FRAME_MSG_BUILD_CONTENT: {
      const auto* b = static_cast<const FrameBuildRecord*>(data);
      if (b && (b->layers & 1)) {
        wchar_t name[3];
        FileIdToName(kArtList, name);
        FrameAddArtGrid(hdr->frameId, b->frameRect, name, FramePoint{128, 128}, 7, 0, 0, nullptr);
      }
      break;
    }
    case FRAME_MSG_GET_INSETS: {
      // {left, bottom, right, top}: 4 left, 24 top, 10 right and bottom, the
      // sides swapped as the list opens to the left or downward.
      const FrameId button = FrameGetParent(hdr->frameId);
      const bool    right  = button && CentreInRightHalf(button);
      const bool    down   = button && CentreInUpperHalf(button);
      // The swaps keep the 24 deep inset at the edge away from the button, at the top when the
      // list opens upward and at the bottom when it opens downward. The narrow 4 stays on the side
      // where the list lines up with the button.
      MathRect      insets = {4, 10, 10, 24};
      if (right) {
        insets.x0 = 10;
        insets.x1 = 4;
      }
      if (down) {
        insets.y0 = 24;
        insets.y1 = 10;
      }
      *static_cast<MathRect*>(result) = insets;
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      const auto* m = static_cast<const FrameMeasureRecord*>(data);
      FrameId     shown[START_MENU_LIST_SLOTS];
      const uint32_t n = Shown(hdr->frameId, shown);
      // The widest child decides the width, with 180 as the least: entries of 150 and 200 give
      // 200. The heights simply add up, five entries to 120.
      float          w = kListMinWidth, h = 0;
      for (uint32_t i = 0; i < n; ++i) {
        FramePoint size;
        FrameMeasureUnbounded(&size, shown[i]);
        w = size.x > w ? size.x : w;
        h += size.y;
      }
      m->size[0] = w;
      m->size[1] = h;
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      FrameId     shown[START_MENU_LIST_SLOTS];
      const uint32_t n = Shown(hdr->frameId, shown);
      // Stacks from y = 0 upward, so the first slot of the order ends up at the bottom of the
      // list. The heights come from the same measurement as in FRAME_MSG_MEASURE, which makes the
      // children fill the list exactly.
      float          y = 0;
      for (uint32_t i = 0; i < n; ++i) {
        FramePoint size;
        FrameMeasureUnbounded(&size, shown[i]);
        FrameSetRectOrigin(shown[i], FramePoint{0, y}, FramePoint{a->clientWidth, size.y});
        y += size.y;
      }
      return 1;
    }
    case kMsgChoose: {
      const auto* p = static_cast<const FramePoint*>(data);
      if (!l || !p)
        return 1;
      uint32_t item = ItemAt(l->frame, *p);
      // Disabled entries are reported too; it is the button that turns them down and keeps the
      // list open.
      if (item != START_MENU_NONE)
        FrameNotify(l->frame, kNotifyChoose, 0, &item);
      return 1;
    }
    case kMsgHighlight: {
      const auto* p = static_cast<const FramePoint*>(data);
      if (l && p)
        SetHighlight(l, ItemAt(l->frame, *p));
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      // Separators have negative codes, so this range check leaves entries only, and the child
      // code can be taken as the item number.
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (!l || !n || n->childCode < 0 || n->childCode >= (int32_t)START_MENU_ITEMS)
        break;
      uint32_t item = (uint32_t)n->childCode;
      if (n->notifyId == kNotifyDropped && n->data) {
        const FramePoint* p = static_cast<const FramePoint*>(n->data);
        FramePoint        mapped;
        // The entry reports the drop in its own space. It becomes the list's here, and
        // OnListNotify converts it once more for the button's parent.
        FrameMapPoint(&mapped, n->childId, *p, l->frame);
        uint32_t words[3] = {item, 0, 0};
        __builtin_memcpy(&words[1], &mapped.x, sizeof(float));
        __builtin_memcpy(&words[2], &mapped.y, sizeof(float));
        FrameNotify(l->frame, kNotifyDropped, 0, words);
        return 1;
      }
      if (n->notifyId == kNotifyChoose || n->notifyId == kNotifyCancel) {
        // Entries send a choice without data; the item is added at this step. It is a local, so
        // the receiver must copy it before returning.
        FrameNotify(l->frame, n->notifyId, 0, &item);
        return 1;
      }
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int StartMenuEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Entry* e = Obj<Entry>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!e, "!obj");
      const auto*    rec  = static_cast<const FrameCreateRecord*>(data);
      // Without a create record the item becomes 17, so the assertion below fires and item 0 is
      // not taken by mistake.
      const uint32_t item = rec ? (uint32_t)rec->createParam : START_MENU_ITEMS;
      ASSERTMSG(item < START_MENU_ITEMS, "item < START_MENU_ITEMS");
      e           = new Entry{{0, 0}, false, hdr->frameId, item, false};
      *hdr->param = reinterpret_cast<uintptr_t>(e);
      CreateEntry(e);
      break;
    }
    case FRAME_MSG_DESTROY:
      delete e;
      *hdr->param = 0;
      break;
    case FRAME_MSG_MEASURE: {
      const auto* m = static_cast<const FrameMeasureRecord*>(data);
      if (!e || !m)
        break;
      FramePoint name = {0, 0};
      if (FrameId text = FrameGetChild(e->frame, 2))
        FrameMeasureUnbounded(&name, text);
      const float key = KeyWidth(e->frame);
      // Leaves the name exactly its measured width: for a name of 80 and a key of 20 the entry is
      // 24 + 80 + 4 + 30 = 138 wide, and ArrangeEntry gives the name 138 - 28 - 30 = 80.
      m->size[0]      = 24 + name.x + 4 + (key <= 26 ? 30 : key + 8);
      m->size[1]      = kEntryHeight;
      return 1;
    }
    case FRAME_MSG_ARRANGE:
      if (e && data)
        ArrangeEntry(e, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_MOUSE_HOVER:
      // The data pointer itself is the flag here, non-null for on, and is not to be dereferenced.
      if (e)
        HighlightEntry(e, reinterpret_cast<uintptr_t>(data) ? 1 : 0);
      break;
    case kMsgEntryHighlight:
      if (e)
        HighlightEntry(e, reinterpret_cast<uintptr_t>(data) ? 1 : 0);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      // Unlike the entry's own hover message, the icon's notification points to a word holding the
      // state.
      if (e && n && n->childCode == 0 && n->notifyId == kNotifyIconHover && n->data) {
        HighlightEntry(e, *static_cast<const uint32_t*>(n->data));
        return 1;
      }
      break;
    }
    case FRAME_MSG_MOUSE_DOWN: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      if (e && m && m->button == 0) {
        e->press   = FramePoint{m->x, m->y};
        e->dragged = false;
        e->pressed = true;
        return 1;
      }
      break;
    }
    case FRAME_MSG_MOUSE_MOVE: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      if (e && m && e->pressed && !e->dragged && (m->buttonState & 1)) {
        const float dx = m->x - e->press.x, dy = m->y - e->press.y;
        if (dx * dx + dy * dy >= kDragStart2) {
          // Set before the drag begins, so one press starts at most one drag.
          e->dragged = true;
          BeginEntryDrag(e, 0);
        }
      }
      break;
    }
    case FRAME_MSG_MOUSE_UP: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      if (e && m && m->button == 0 && e->pressed) {
        e->pressed = false;
        // A release outside the entry, or one that ends a drag, chooses nothing.
        if (!e->dragged && m->inside) {
          FrameNotify(e->frame, kNotifyChoose, 0, nullptr);
          return 1;
        }
      }
      break;
    }
    case FRAME_MSG_DRAG_END: {
      const auto* m = static_cast<const FrameDragMsg*>(data);
      // The drag frame is removed whatever the outcome. Only a drag with a result is reported as a
      // drop.
      FrameDragDestroy();
      if (e && m && m->result) {
        // The pointer holds the 24 x 24 picture at its centre, so taking off 12 gives its corner:
        // a release at (100, 50) reports (88, 38).
        FramePoint point = {m->x - 12, m->y - 12};
        FrameNotify(e->frame, kNotifyDropped, 0, &point);
      }
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
