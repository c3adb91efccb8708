// The character action menu (GmCharActionProc): a button on a character's
// name whose click opens a list of the actions its mask allows below it (or
// closes the open list); the player clicks an action, or presses on the
// button, drags onto an action and releases. The chosen action is told to the
// owner (notification 9 with the action). The owner may rebuild or destroy the
// whole menu while it hears: the list is destroyed only afterwards, on a
// timer, and only while the menu still exists.
#include <cwchar>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmcharaction.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uiart.h"

namespace {

// Two frame procedures share the work: the menu's keeps a Menu in its frame's param slot, and each
// row's keeps an Item. A press creates the list with one row per allowed action, and the action
// doubles as the row's child code. A choice then arrives either as a row's click relayed by the
// list, or from hit testing during a drag. Both routes end in Choose, which notifies the owner
// before it touches the list. The Menu lives only as long as its frame, so code that may run the
// owner checks the frame id afterwards, not the pointer.
constexpr int32_t  kChildList      = 0;
// Shares code 0 with kChildList without a clash: the list is a child of the menu, the text a child
// of a row.
constexpr int32_t  kChildText      = 0;
constexpr uint32_t kListStyles     = 0x4028;
constexpr uint32_t kTextStyles     = 0x20280;
constexpr uint32_t kTextFont       = 16;
constexpr uint32_t kHighlightLayer = 5;
constexpr uint32_t kColour         = 0xFFF0F0F0;
constexpr uint32_t kColourHigh     = 0xFFFFEAB8;
constexpr uint32_t kItemClicked    = 6;
constexpr uint32_t kMsgRelease     = 71;  // the button's: unchecked
// The flag travels in the data pointer itself: null is off, anything else is on.
constexpr uint32_t kMsgHighlight   = 70;
constexpr uint32_t kTimerClose     = 1;

// highlighted holds GM_CHAR_ACTION_NONE while no row is lit; pressX and pressY are where the last
// button 0 press landed. The name is a copy because rows are made on later presses, long after the
// creation record was read.
struct Menu {
  uint32_t highlighted;
  FrameId  frame;
  uint32_t actions;
  float    pressX, pressY;
  bool     dragging;
  wchar_t  name[GM_CHAR_ACTION_NAME];
};

struct Item {
  FrameId frame;
  bool    highlighted;
};

// Lives on OpenList's stack for one loop round, so a row must take what it needs while it handles
// its create message.
struct ItemCreate {
  uint32_t       action;
  const wchar_t* name;
};

template <typename T>
T* Obj(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<T*>(*hdr->param) : nullptr;
}

FrameId List(const Menu* m) { return FrameGetChild(m->frame, kChildList); }

// With no allowed action nothing is created, so a mask such as 0xC0 leaves the press without a
// list.
void OpenList(Menu* m) {
  uint32_t       actions[GM_CHAR_ACTIONS];
  const uint32_t count = GmCharActionList(m->actions, actions);
  if (!count)
    return;
  const FrameId list = FrameCreate(m->frame, kListStyles, kChildList, CtlFrameListProc, 0, nullptr);
  if (!list)
    return;
  FrameSubclass(list, UiCtlTipProc, 0);
  // The list is checked again on each round, so no row is added to one that vanished while an
  // earlier row was being made.
  for (uint32_t i = 0; i < count && FrameIsValid(list); ++i) {
    const ItemCreate c = {actions[i], m->name};
    CtlFrameListCreateItem(list, 0, (int32_t)actions[i], GmCharActionItemProc, reinterpret_cast<uintptr_t>(&c));
  }
  m->highlighted = GM_CHAR_ACTION_NONE;
  FrameInvalidateSize(m->frame);
}

// The action of the item under a point of the menu's client area.
uint32_t HitItem(const Menu* m, float x, float y) {
  // The point is mapped into the list's coordinates first, because the row rectangles are compared
  // there.
  const FrameId list = List(m);
  if (!list)
    return GM_CHAR_ACTION_NONE;
  FramePoint p = {0, 0};
  FrameMapPoint(&p, m->frame, FramePoint{x, y}, list);
  MathRect rects[GM_CHAR_ACTIONS];
  uint32_t actions[GM_CHAR_ACTIONS];
  uint32_t count = 0;
  // The count limit keeps the walk inside the two arrays of six.
  for (FrameId item = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); item && count < GM_CHAR_ACTIONS;
       item = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, item)) {
    FrameGetRect(&rects[count], item);
    actions[count++] = (uint32_t)FrameGetChildCode(item);
  }
  return GmCharActionHit(rects, actions, count, p.x, p.y);
}

// GM_CHAR_ACTION_NONE is 6 and fails this range check, so callers may pass the old or new
// highlight without testing for none.
void Highlight(const Menu* m, uint32_t action, bool on) {
  if (action >= GM_CHAR_ACTIONS)
    return;
  if (const FrameId list = List(m))
    if (FrameId item = FrameGetChild(list, (int32_t)action))
      FrameSendMessage(item, kMsgHighlight, reinterpret_cast<void*>((uintptr_t)on), nullptr);
}

// Tells the owner of the choice; the list goes once the notification has
// returned (the owner may have destroyed the menu meanwhile).
void Choose(FrameId frame, uint32_t action) {
  // The owner runs inside this call. Afterwards only the frame id may be used, and only once it
  // proves valid.
  FrameNotify(frame, 9, action, nullptr);
  if (!FrameIsValid(frame))
    return;
  // Choose may be running inside a row's own mouse-up handler, so the list is only hidden here;
  // destroying it now would remove the row still on the call stack. Killing the timer before
  // setting it starts the wait afresh.
  if (FrameId list = FrameGetChild(frame, kChildList)) {
    FrameShow(list, false);
    FrameKillTimer(frame, kTimerClose);
    FrameSetTimer(frame, kTimerClose, 0);
  }
}

void ItemHighlight(Item* it, bool on) {
  it->highlighted       = on;
  const FrameId text    = FrameGetChild(it->frame, kChildText);
  ASSERTMSG(text, "actionDesc");
  const uint32_t colour = on ? kColourHigh : kColour;
  CtlTextSetColor(text, &colour);
  // Makes the highlight layer build again, where the row's build case draws the bar or leaves it
  // out.
  FrameInvalidateLayers(it->frame, 1u << kHighlightLayer);
}

}  // namespace

int GmCharActionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    // A check button pressed on the press, pushed while the list is open; at
    // least 100 wide unless the class asks for 120.
    auto* q = static_cast<FrameBaseQuery*>(data);
    if (q && q->baseProc)
      *q->baseProc = UiCtlBtnProc;
    if (q && q->styles)
      *q->styles |= CTL_BTN_STYLE_CHECK | CTL_BTN_STYLE_CLICK_ON_PRESS | CTL_BTN_STYLE_PUSH_LIKE;
    if (q && q->baseFlags && !(*q->baseFlags & UI_BTN_MIN_WIDTH_120))
      *q->baseFlags |= UI_BTN_MIN_WIDTH_100;
    // The button has no caption: the owner shows the name over it.
    if (q && q->baseParam)
      *q->baseParam = 0;
    return FrameCallNextProc(hdr, data, result);
  }
  // Apart from the base query above, the button's own procedure handles every message first, and
  // its result is returned unless a case below returns 1.
  const int ret = FrameCallNextProc(hdr, data, result);
  Menu*     m   = Obj<Menu>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const auto* c      = static_cast<const FrameCreateRecord*>(data);
      const auto* create = c ? reinterpret_cast<const GmCharActionCreate*>(c->createParam) : nullptr;
      // Without a creation record the mask is 0 and the name empty, so a press opens nothing.
      m = new Menu{GM_CHAR_ACTION_NONE, hdr->frameId, create ? create->actions : 0, 0, 0, false, {}};
      if (create && GmCharActionName(create->name, m->name))
        LogMsg(1, "Character actions: a name of %u characters cut to %u", (unsigned)wcslen(create->name),
               GM_CHAR_ACTION_NAME - 1);
      *hdr->param = reinterpret_cast<uintptr_t>(m);
      break;
    }
    case FRAME_MSG_DESTROY:
      delete m;
      *hdr->param = 0;
      break;
    case FRAME_MSG_MOUSE_DOWN: {
      const auto* mouse = static_cast<const FrameMouseMsg*>(data);
      if (!m || !mouse || mouse->button != 0)
        break;
      // Destroying the list also sends its destroying notification, which unchecks the button.
      if (FrameId list = List(m))
        FrameDestroy(list);
      else
        OpenList(m);
      // Opening or closing the list can run other code, so m is used again only if the frame
      // survived.
      if (!FrameIsValid(hdr->frameId))
        break;
      m->pressX   = mouse->x;
      m->pressY   = mouse->y;
      m->dragging = false;
      break;
    }
    case FRAME_MSG_MOUSE_MOVE: {
      const auto* mouse = static_cast<const FrameMouseMsg*>(data);
      if (!m || !mouse || !(mouse->buttonState & 1) || !List(m))
        break;
      // The threshold counts only until the drag begins; after that, moving back near the press
      // still tracks rows. From a press at (5, 5), a move to (7, 7) gives 4 + 4 = 8, below 16, so
      // no drag starts.
      if (!m->dragging && !GmCharActionDragBegins(m->pressX, m->pressY, mouse->x, mouse->y))
        break;
      const uint32_t hit = HitItem(m, mouse->x, mouse->y);
      // Messages go out only when the row changes: the old one is turned off, then the new one on.
      // Off the list the hit is none, which just clears the old row.
      if (hit != m->highlighted) {
        Highlight(m, m->highlighted, false);
        Highlight(m, hit, true);
        m->highlighted = hit;
      }
      m->dragging = true;
      break;
    }
    case FRAME_MSG_MOUSE_UP: {
      const auto* mouse = static_cast<const FrameMouseMsg*>(data);
      // A release without a drag does nothing, which is why a plain click leaves the list open.
      if (!m || !mouse || mouse->button != 0 || !m->dragging)
        break;
      // Cleared before Choose, since the owner may destroy the menu there and m with it.
      m->dragging        = false;
      const uint32_t hit = HitItem(m, mouse->x, mouse->y);
      if (hit != GM_CHAR_ACTION_NONE)
        Choose(hdr->frameId, hit);
      break;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (!m || !n || n->childCode != kChildList)
        break;
      // Covers each way the list can go, by a second press or by the timer, so the button does not
      // stay pushed without a list.
      if (n->notifyId == FRAME_NOTIFY_DESTROYING) {
        FrameSendMessage(hdr->frameId, kMsgRelease, nullptr, nullptr);
      } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->data) {
        // The list wraps the row's notification in its own record; the child code inside is the
        // action and is range checked before it is passed on.
        const auto* item = static_cast<const CtlFrameListNotify*>(n->data);
        if (item->notifyId == kItemClicked && (uint32_t)item->childCode < GM_CHAR_ACTIONS)
          Choose(hdr->frameId, (uint32_t)item->childCode);
      }
      return 1;
    }
    case FRAME_MSG_TIMER: {
      const auto* t = static_cast<const FrameTimerMsg*>(data);
      if (m && t && t->timerId == kTimerClose) {
        // Killed first so that it fires once; the list is looked up anew because it may already be
        // gone.
        FrameKillTimer(hdr->frameId, kTimerClose);
        if (FrameId list = List(m))
          FrameDestroy(list);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE:
      if (m)
        if (FrameId list = List(m)) {
          // y grows upwards, so an origin of minus the height puts the list's top at the menu's
          // bottom edge: a list 60 high spans -60 to 0.
          FramePoint size = {0, 0};
          FrameMeasureUnbounded(&size, list);
          FrameSetRectOrigin(list, FramePoint{0, -size.y}, size);
        }
      break;
    default:
      break;
  }
  return ret;
}

int GmCharActionItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Item* it = Obj<Item>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const auto* c      = static_cast<const FrameCreateRecord*>(data);
      const auto* create = c ? reinterpret_cast<const ItemCreate*>(c->createParam) : nullptr;
      // A row cannot be made without a record and an action below 6, because the text lookup
      // depends on both.
      ASSERTMSG(create && create->action < GM_CHAR_ACTIONS, "createParam.action < CHAR_ACTIONS");
      it          = new Item{hdr->frameId, false};
      *hdr->param = reinterpret_cast<uintptr_t>(it);
      const wchar_t* text =
          TextEncodeF(GmCharActionText(create->action), TEXT_PARAM_STR1, create->name ? create->name : L"", 0);
      if (FrameId t = FrameCreate(it->frame, kTextStyles, kChildText, CtlTextProc, reinterpret_cast<uintptr_t>(text),
                                  nullptr)) {
        FrameSetTextStyle(t, kTextFont);
        CtlTextSetColor(t, &kColour);
      }
      FrameInvalidateLayers(it->frame, 1u << kHighlightLayer);
      break;
    }
    case FRAME_MSG_DESTROY:
      delete it;
      *hdr->param = 0;
      break;
    case FRAME_MSG_BUILD_CONTENT: {
      const auto* b = static_cast<const FrameBuildRecord*>(data);
      // Draws only when the row is lit and the highlight layer is among those being built.
      if (it && b && it->highlighted && (b->layers & (1u << kHighlightLayer)))
        UiArtDrawHighlight(it->frame, b->clientRect, kHighlightLayer, false, true, nullptr);
      break;
    }
    case FRAME_MSG_GET_INSETS:
      if (result)
        *static_cast<MathRect*>(result) = MathRect{1.0f, 0, 1.0f, 2.0f};
      return 1;
    // Hovering and a drag's message 70 share one path, so both light a row in the same way.
    case FRAME_MSG_MOUSE_HOVER:
    case kMsgHighlight:
      if (it)
        ItemHighlight(it, data != nullptr);
      return 1;
    case FRAME_MSG_MOUSE_UP: {
      const auto* mouse = static_cast<const FrameMouseMsg*>(data);
      // The owner may destroy this row during the call, so nothing of it is touched afterwards.
      if (mouse && mouse->button == 0)
        FrameNotify(hdr->frameId, kItemClicked, 0, nullptr);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      const FrameId text = FrameGetChild(hdr->frameId, kChildText);
      ASSERTMSG(text, "descText");
      auto* m = static_cast<FrameMeasureRecord*>(data);
      if (m) {
        FramePoint size = {0, 0};
        // A row asks for its text's natural size; arranging later stretches the text over the
        // whole client area.
        FrameMeasureUnbounded(&size, text);
        m->size[0] = size.x;
        m->size[1] = size.y;
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (a)
        if (FrameId text = FrameGetChild(hdr->frameId, kChildText))
          FrameSetRectOrigin(text, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
