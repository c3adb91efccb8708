// Mouse routing: hit tests in drawing order stopped by modal frames, the
// hover frame, capture of the frame that got a press until its release, the
// wheel, drag and drop, and transient (ephemeral) popups.
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/frame/frameint.h"

using namespace IFrame;

void IFrameBroadcast(uint32_t msgId, void* data, void* result);
void IFrameSetHoverDirty();
bool IFrameTakeHoverDirty();

namespace {

enum : uint32_t {
  BUTTON_COUNT     = 5,
  KEY_BUTTON_DELTA = 107,  // buttons 3 and 4 arrive as keys 110 and 111
};

Frame*       s_hover;            // the frame whose client area holds the mouse
Frame*       s_nonclientFocus;   // the frame under the mouse, client or not
Frame*       s_ephemeral;
Frame*       s_dragSource;
Frame*       s_dragTarget;
uint32_t     s_dragButton;
uint32_t     s_dragEndMode;
uintptr_t    s_dragUser;
uint32_t     s_dragResult;
const void*  s_dragData;
uint8_t*     s_dragCopy;
MouseNodeList s_held;            // every held button, in press order
bool         s_nonclientHeld;    // the left button pressed alone is down
EventMouse   s_last = {0, 0, INFINITY, INFINITY, 0, 0};

// The mask bit a press of the button needs: the events number the middle
// button 1 and the right button 2.
uint32_t ButtonMask(uint32_t button) {
  static const uint32_t kMask[3] = {FRAME_MOUSE_LEFT, FRAME_MOUSE_MIDDLE, FRAME_MOUSE_RIGHT};
  return button < 3 ? kMask[button] : 0;
}

bool Contains(const MathRect& r, const FramePoint& p) { return r.x0 <= p.x && p.x < r.x1 && r.y0 <= p.y && p.y < r.y1; }

bool IsWithin(const Frame* frame, const Frame* ancestor) {
  for (; frame; frame = Parent(frame))
    if (frame == ancestor)
      return true;
  return false;
}

// The event's position in UI units; none outside the window.
bool ScreenPoint(const EventMouse& event, FramePoint* out) {
  if (!std::isfinite(event.x) || !std::isfinite(event.y))
    return false;
  *out = FramePoint{event.x * s_screenDims.x, event.y * s_screenDims.y};
  return true;
}

// A point relative to the frame's client origin; a viewport maps its client
// rectangle to -1..1 (0 when it has no size).
FramePoint ClientPoint(const Frame* frame, const FramePoint& screen) {
  const MathRect& c = frame->m_clientRect;
  FramePoint      p = {screen.x - c.x0, screen.y - c.y0};
  if (frame->styles & FRAME_STYLE_VIEWPORT) {
    float w = c.x1 - c.x0, h = c.y1 - c.y0;
    p.x     = w != 0 ? 2 * p.x / w - 1 : 0;
    p.y     = h != 0 ? 2 * p.y / h - 1 : 0;
  }
  return p;
}

FrameMouseMsg MouseMsg(const Frame* frame, const EventMouse& event, uint32_t inside) {
  FramePoint screen = {0, 0}, p = {0, 0};
  if (ScreenPoint(event, &screen))
    p = ClientPoint(frame, screen);
  return FrameMouseMsg{event.button, event.doubleClick, p.x, p.y, inside, frame->mouse.buttonState, event.modifiers};
}

// Sends a message to a frame; whether it is still alive afterwards.
bool SendAlive(Frame* frame, uint32_t msgId, void* data) {
  FrameId id = frame->msg.frameId;
  Send(frame, msgId, data, nullptr);
  return Find(id) == frame;
}

// The rectangle a frame's hits must lie in: its parent's clip rectangle
// snapped outward, or the screen for the root and top-level frames.
void HitBounds(const Frame* parent, MathRect* bounds) {
  if (!parent)
    ScreenRect(bounds);
  else
    *bounds = parent->m_clipRect;
  RectSnapOutward(bounds);
}

const Frame* BoundsParent(const Frame* frame) {
  return frame->styles & FRAME_STYLE_TOP_LEVEL_MASK ? nullptr : Parent(frame);
}

// The client part of a hit: a frame that took the point (code 1) is asked
// again with the point in its client rectangle. False when the frame went
// away during the message.
bool TestClient(Frame* frame, const FramePoint& p, uint32_t* code) {
  if (*code != 1)
    return true;
  const MathRect& c = frame->m_clientRect;
  FrameHitTestMsg test = {{p.x - c.x0, p.y - c.y0}, {c.x1 - c.x0, c.y1 - c.y0}, code};
  return SendAlive(frame, FRAME_MSG_HIT_TEST_CLIENT, &test);
}

// The frame's answer for p, with bounds its hit bounds (HitBounds).
uint32_t TestOneIn(Frame* frame, const FramePoint& p, const MathRect& bounds) {
  if (!Contains(bounds, p))
    return 0;
  uint32_t        code = Contains(frame->m_rect, p) ? 1 : 0;
  const MathRect& r    = frame->m_rect;
  FrameHitTestMsg test = {{p.x - r.x0, p.y - r.y0}, {r.x1 - r.x0, r.y1 - r.y0}, &code};
  if (!SendAlive(frame, FRAME_MSG_HIT_TEST, &test) || !TestClient(frame, p, &code))
    return 0;
  return code;
}

uint32_t TestOne(Frame* frame, const FramePoint& p) {
  MathRect bounds;
  HitBounds(BoundsParent(frame), &bounds);
  return TestOneIn(frame, p, bounds);
}

// The draw order as the hit test walks it, kept while nothing it holds
// changes (s_hitSerial). Frames next to each other in the order whose hit
// bounds are the same rectangle form a run, its bounds made with the copy:
// a run whose bounds miss the point is passed over whole (up to its topmost
// modal frame), and a run that no class answers for, without a modal frame
// and whose frames all take the mask, is a plain scan of an array of
// rectangles. Otherwise each entry holds what its message needs: the class
// that takes it and the header ready to send, so that a walk over thousands
// of frames touches no frame record.
constexpr uint32_t HIT_MASK_KEPT = 0xFFFF;      // the mouse mask bits a hit test can ask for
constexpr uint32_t HIT_MODAL     = 1u << 16;    // nothing below the frame is hit
constexpr uint32_t HIT_ASK       = 1u << 17;    // a class answers the hit test: it is sent
constexpr uint32_t HIT_NONE      = 0xFFFFFFFF;  // no entry
struct HitCall {
  MathRect    rect;   // m_rect
  FrameMsgHdr hdr;    // the hit-test message's header, ready to send
  FrameProc   proc;   // the class it reaches; null: none answers
  uint32_t    flags;  // mask bits and HIT_ bits
};
struct HitRun {
  MathRect bounds;      // its frames' hit bounds
  uint32_t begin, end;  // its entries, [begin, end) in drawing order
  uint32_t maskAll;     // the mask bits every frame of the run takes
  uint32_t modalTop;    // its topmost modal frame; HIT_NONE without one
  bool     asks;        // a class answers for one of its frames
};
struct HitOrder {
  CArray<MathRect> rects;  // m_rect
  CArray<HitCall>  calls;
  CArray<Frame*>   frames;
  CArray<HitRun>   runs;
  uint32_t         count       = 0;
  uint32_t         orderSerial = 0, hitSerial = 0;
  bool             built       = false;
  bool             walking     = false;  // a walk reads it (a handler's hit test builds its own)
};
HitOrder s_hitOrder;

// The frame system's default class passes a hit test on to the classes
// below it: with no procedure below, nothing answers but the rectangle, and
// the message need not be sent.
bool AnswersAsRect(const Frame* frame, const ClassEntry* target, uint32_t index) {
  if (target->proc != FrameDefProc)
    return false;
  for (uint32_t i = 0; i < index; ++i)
    if (frame->msg.m_classes[i]->proc)
      return false;
  return true;
}

bool SameRect(const MathRect& a, const MathRect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

void BuildHitOrder(HitOrder* order, Frame* const* list, uint32_t count) {
  order->rects.SetCount(count);
  order->calls.SetCount(count);
  order->frames.SetCount(count);
  order->runs.SetCount(0);
  order->count         = count;
  const Frame* boundsOf = nullptr;
  MathRect     g        = {};
  HitRun*      run      = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    Frame*       f     = list[i];
    uint32_t     index = 0;
    ClassEntry*  c     = DispatchTarget(f, &index);
    bool         ask   = c && !AnswersAsRect(f, c, index);
    const Frame* bp    = BoundsParent(f);
    if (!i || bp != boundsOf) {
      HitBounds(bp, &g);
      boundsOf = bp;
    }
    uint32_t flags = (f->mouse.mask & HIT_MASK_KEPT) | (f->styles & FRAME_STYLE_MODAL ? HIT_MODAL : 0) |
                     (ask ? HIT_ASK : 0);
    order->rects[i]  = f->m_rect;
    order->frames[i] = f;
    order->calls[i]  = HitCall{f->m_rect, {f->msg.frameId, FRAME_MSG_HIT_TEST, c ? &c->param : nullptr, f->styles,
                                c ? c->flags : 0, index},
                               ask ? c->proc : nullptr, flags};
    if (!run || !SameRect(run->bounds, g))
      run = order->runs.Add(HitRun{g, i, i, HIT_MASK_KEPT, HIT_NONE, false});
    run->end = i + 1;
    run->maskAll &= flags;
    if (flags & HIT_MODAL)
      run->modalTop = i;
    run->asks |= ask;
  }
  order->orderSerial = CacheOrderSerial();
  order->hitSerial   = s_hitSerial;
  order->built       = true;
}

// The rest of TestOneIn for the frame of an entry that is still exact
// (nothing changed since it was made) once its class was sent the hit-test
// message, serial being s_hitSerial before it. Once a handler changes
// anything *exact turns false and the rest goes the ordinary way.
uint32_t FinishEntry(const HitCall& k, Frame* frame, const FramePoint& p, uint32_t serial, uint32_t code,
                     bool* exact) {
  if (s_hitSerial != serial) {
    *exact = false;
    if (Find(k.hdr.frameId) != frame || !TestClient(frame, p, &code))
      return 0;
    return code;
  }
  if (code == 1) {
    const MathRect& c   = frame->m_clientRect;
    FrameMsgHdr     hdr = k.hdr;
    hdr.msgId           = FRAME_MSG_HIT_TEST_CLIENT;
    FrameHitTestMsg test = {{p.x - c.x0, p.y - c.y0}, {c.x1 - c.x0, c.y1 - c.y0}, &code};
    k.proc(&hdr, &test, nullptr);
    if (s_hitSerial != serial) {
      *exact = false;
      if (Find(k.hdr.frameId) != frame)
        return 0;
    }
  }
  return code;
}

// Sends the hit-test message for an entry, p inside its bounds.
inline __attribute__((always_inline)) void AskEntry(const MathRect& r, const HitCall& k, const FramePoint& p,
                                                    uint32_t* code) {
  *code                = Contains(r, p) ? 1 : 0;
  FrameHitTestMsg test = {{p.x - r.x0, p.y - r.y0}, {r.x1 - r.x0, r.y1 - r.y0}, code};
  k.proc(&k.hdr, &test, nullptr);
}

// The common case of a walk over frames with classes of their own: from
// entry top - 1 down to begin, each entry that takes the mask, asks and is
// not modal is sent the hit-test message while it answers 0 and nothing
// changes. Returns the index after the entry that ended it, begin when none
// did; *sent tells whether that entry had its message, *code its answer.
uint32_t AskWhileMissed(const HitCall* calls, uint32_t begin, uint32_t top, uint32_t mask, const FramePoint& p,
                        bool* sent, uint32_t* code) {
  const uint32_t need   = mask | HIT_ASK;
  const uint32_t serial = s_hitSerial;
  for (uint32_t j = top; j > begin; --j) {
    const HitCall& k = calls[j - 1];
    if ((k.flags & (need | HIT_MODAL)) != need) {
      *sent = false;
      return j;
    }
    AskEntry(k.rect, k, p, code);
    if (*code || s_hitSerial != serial) {
      *sent = true;
      return j;
    }
  }
  *sent = false;
  return begin;
}

// The walk while the copy holds the truth: true when it ended (on a hit, a
// modal frame or the bottom), false once a handler changed anything, with
// *below the entries still to walk.
bool WalkExact(const HitOrder& order, const FramePoint& p, uint32_t mask, uint32_t* below, Frame** hit,
               uint32_t* outCode) {
  const MathRect* rects  = order.rects.Ptr();
  const HitCall*  calls  = order.calls.Ptr();
  Frame* const*   frames = order.frames.Ptr();
  const HitRun*   runs   = order.runs.Ptr();
  for (uint32_t r = order.runs.Count(); r--;) {
    const HitRun& run = runs[r];
    if (!Contains(run.bounds, p)) {
      if (run.modalTop != HIT_NONE)
        return true;
      continue;
    }
    if (!run.asks && run.modalTop == HIT_NONE && (run.maskAll & mask) == mask) {
      for (uint32_t j = run.end; j-- > run.begin;)
        if (Contains(rects[j], p)) {
          *hit     = frames[j];
          *outCode = 1;
          return true;
        }
      continue;
    }
    for (uint32_t j = run.end; j > run.begin;) {
      const uint32_t serial = s_hitSerial;
      bool           sent   = false;
      uint32_t       code   = 0;
      if (run.asks) {
        j = AskWhileMissed(calls, run.begin, j, mask, p, &sent, &code);
        if (j == run.begin)
          break;
      }
      const HitCall& k = calls[--j];
      if ((k.flags & mask) == mask) {
        bool same = true;
        if (k.flags & HIT_ASK) {
          if (!sent)
            AskEntry(k.rect, k, p, &code);
          code = FinishEntry(k, frames[j], p, serial, code, &same);
        } else {
          code = Contains(k.rect, p) ? 1 : 0;
        }
        if (code && (same || Find(k.hdr.frameId) == frames[j])) {
          *hit     = frames[j];
          *outCode = code;
          return true;
        }
        if (!same && !(k.flags & HIT_MODAL)) {
          *below = j;
          return false;
        }
      }
      if (k.flags & HIT_MODAL)
        return true;
    }
  }
  return true;
}

// The topmost frame under the event taking every bit of the mask.
Frame* HitTest(const EventMouse& event, uint32_t mask, uint32_t* outCode) {
  ASSERT(mask <= HIT_MASK_KEPT);
  *outCode = 0;
  FramePoint p;
  if (!ScreenPoint(event, &p))
    return nullptr;
  uint32_t      count = 0;
  Frame* const* list  = FrCacheGetDrawList(&count);
  // Handlers may change the tree while frames are tested: the walk goes on
  // over the order as it was, each frame found again by id, once anything
  // changed.
  HitOrder  own;
  HitOrder* order = s_hitOrder.walking ? &own : &s_hitOrder;
  if (!order->built || order->orderSerial != CacheOrderSerial() || order->hitSerial != s_hitSerial ||
      order->count != count)
    BuildHitOrder(order, list, count);
  order->walking = true;
  Frame*   hit   = nullptr;
  uint32_t i     = 0;
  if (!WalkExact(*order, p, mask, &i, &hit, outCode)) {
    while (i) {
      FrameId id    = order->calls[--i].hdr.frameId;
      Frame*  frame = Find(id);
      if (!frame)
        continue;
      bool modal = frame->styles & FRAME_STYLE_MODAL;
      if ((frame->mouse.mask & mask) == mask) {
        uint32_t code = TestOne(frame, p);
        if (code && Find(id) == frame) {
          *outCode = code;
          hit      = frame;
          break;
        }
      }
      if (modal)
        break;
    }
  }
  order->walking = false;
  return hit;
}

Frame* EnabledOrNone(Frame* frame) { return frame && InputEnabled(frame) ? frame : nullptr; }

// The frame under the mouse, whose tooltip becomes the active one; it
// counts only when enabled.
Frame* HitTestTold(const EventMouse& event, uint32_t mask, uint32_t* code) {
  Frame*  under = HitTest(event, mask, code);
  FrameId id    = under ? under->msg.frameId : 0;
  TipSetActive(under);
  if (under && Find(id) != under)
    return nullptr;
  return EnabledOrNone(under);
}

// Moves the non-client focus; the previous frame leaves first (its handler
// may destroy the next one).
void SetNonclientFocus(Frame* next) {
  if (s_nonclientFocus == next)
    return;
  Frame*  old    = s_nonclientFocus;
  FrameId nextId = next ? next->msg.frameId : 0;
  s_nonclientFocus = nullptr;
  if (old)
    NonclientLeave(old);
  if (next && Find(nextId) != next)
    next = nullptr;
  if (!s_nonclientFocus)
    s_nonclientFocus = next;
}

// Moves the hover or the drag-target pointer to the next frame.
void SetPointer(Frame** pointer, Frame* next, uint32_t stateBit, uint32_t msgId) {
  ASSERTMSG(*pointer != next, "currFocus[0] != nextFocus");
  Frame*  old    = *pointer;
  FrameId oldId  = old ? old->msg.frameId : 0;
  FrameId nextId = next ? next->msg.frameId : 0;
  *pointer       = nullptr;
  if (old) {
    ChangeState(old, 0, stateBit, 0);
    Send(old, msgId, (void*)(uintptr_t)0, nullptr);
    if (*pointer || (next && Find(nextId) != next))
      return;
  }
  if (next) {
    *pointer = next;
    ChangeState(next, stateBit, 0, 0);
    Send(next, msgId, (void*)(uintptr_t)1, nullptr);
  }
  if (msgId == FRAME_MSG_MOUSE_HOVER) {
    FrameHoverChangedMsg changed = {s_hover ? s_hover->msg.frameId : 0, IsLive(oldId) ? oldId : 0};
    IFrameBroadcast(FRAME_MSG_HOVER_CHANGED, &changed, nullptr);
  }
}

// The hover frame's cursor is shown, or the system cursor without one.
void SetHover(Frame* next) {
  if (s_hover == next)
    return;
  SetPointer(&s_hover, next, FRAME_STATE_MOUSE_OVER, FRAME_MSG_MOUSE_HOVER);
  CursorMakeActive(s_hover);
}

void SetDragTarget(Frame* next) {
  if (s_dragTarget != next)
    SetPointer(&s_dragTarget, next, FRAME_STATE_DRAG_TARGET, FRAME_MSG_DRAG_HOVER);
}

FrameDragMsg DragMsg(const Frame* frame, uintptr_t result) {
  FramePoint screen = {0, 0}, p = {0, 0};
  if (ScreenPoint(s_last, &screen))
    p = ClientPoint(frame, screen);
  return FrameDragMsg{p.x, p.y, s_dragUser, s_dragData, result, s_last.modifiers, s_last.doubleClick};
}

void DragFinish(uint32_t result) {
  Frame*   source = s_dragSource;
  Frame*   target = s_dragTarget;
  uint8_t* copy   = s_dragCopy;
  s_dragSource    = nullptr;
  s_dragCopy      = nullptr;
  if (source) {
    FrameDragMsg msg = DragMsg(source, result);
    Send(source, FRAME_MSG_DRAG_END, &msg, nullptr);
  }
  delete[] copy;
  FrameDragDestroy();
  if (target && s_dragTarget == target && !s_dragSource) {
    s_dragTarget = nullptr;
    ChangeState(target, 0, FRAME_STATE_DRAG_TARGET, 0);
    Send(target, FRAME_MSG_DRAG_HOVER, (void*)(uintptr_t)0, nullptr);
  }
  IFrameSetHoverDirty();
}

// On a button event during a drag: click to drop (end mode bit 0) ends on
// an event with the drag button held, release to drop on one without.
bool DragEndRule(const EventMouse& event) {
  bool held = (event.buttons >> s_dragButton) & 1;
  if (held != ((s_dragEndMode & 1) != 0))
    return false;
  s_dragResult = 0;
  if (Frame* target = s_dragTarget) {
    FrameDragMsg msg = DragMsg(target, (uintptr_t)&s_dragResult);
    if (SendAlive(target, FRAME_MSG_DRAG_OVER, &msg) && s_dragResult && s_dragSource) {
      msg = DragMsg(target, (uintptr_t)&s_dragResult);
      Send(target, FRAME_MSG_DROP, &msg, nullptr);
    }
  }
  if (s_dragSource)
    DragFinish(s_dragResult);
  return true;
}

// The frames holding a node of a held button, once each.
void HoldersOf(uint32_t buttons, CArray<FrameId>* out) {
  for (MouseNode* node = s_held.Head(); node; node = s_held.Next(node)) {
    if (!((buttons >> node->button) & 1))
      continue;
    FrameId id = node->frame->msg.frameId;
    bool    seen = false;
    for (FrameId other : *out)
      seen |= other == id;
    if (!seen)
      out->Add(id);
  }
}

void LookUp(const EventMouse& event) {
  IFrameTakeHoverDirty();
  uint32_t code = 0;
  if (s_dragSource) {
    Frame* target = HitTestTold(event, FRAME_MOUSE_DROP, &code);
    if (!s_dragSource)
      return;
    SetDragTarget(target);
    s_dragResult = 0;
    if (s_dragTarget) {
      FrameDragMsg msg = DragMsg(s_dragTarget, (uintptr_t)&s_dragResult);
      Send(s_dragTarget, FRAME_MSG_DRAG_OVER, &msg, nullptr);
    }
    if (s_dragSource) {
      FrameDragMsg msg = DragMsg(s_dragSource, s_dragResult);
      Send(s_dragSource, FRAME_MSG_DRAG_FEEDBACK, &msg, nullptr);
    }
    return;
  }
  Frame*  under   = HitTestTold(event, FRAME_MOUSE_HOVER, &code);
  FrameId underId = under ? under->msg.frameId : 0;
  if (event.buttons & ((1u << BUTTON_COUNT) - 1)) {
    CArray<FrameId> holders;
    HoldersOf(event.buttons, &holders);
    for (FrameId id : holders)
      if (Frame* frame = Find(id)) {
        FrameMouseMsg msg = MouseMsg(frame, event, id == underId);
        Send(frame, FRAME_MSG_MOUSE_MOVE, &msg, nullptr);
      }
  } else {
    if (under && Find(underId) != under)
      under = nullptr;
    SetNonclientFocus(under);
    SetHover(code == 1 ? s_nonclientFocus : nullptr);
    if (s_hover) {
      FrameMouseMsg msg = MouseMsg(s_hover, event, 1);
      Send(s_hover, FRAME_MSG_MOUSE_MOVE, &msg, nullptr);
    }
  }
  if (Frame* focus = s_nonclientFocus)
    NonclientMove(focus, event, Find(underId) == focus ? code : 0);
}

bool ReadMouse(const EventHdr* hdr, const void* data, EventMouse* event) {
  if (hdr->bytes != sizeof(*event)) {
    LogMsg(2, "Frame: mouse event %u of %u bytes dropped", hdr->id, hdr->bytes);
    return false;
  }
  memcpy(event, data, sizeof(*event));
  return true;
}

bool ButtonInRange(const EventMouse& event) {
  if (event.button < BUTTON_COUNT)
    return true;
  LogMsg(2, "Frame: mouse event of unknown button %u dropped", event.button);
  return false;
}

void OnMouseDown(const EventHdr* hdr, const void* data) {
  EventMouse event;
  if (!ReadMouse(hdr, data, &event) || !ButtonInRange(event))
    return;
  if (event.button >= 3) {
    KeyDownEvent(event.button + KEY_BUTTON_DELTA, 0, event.modifiers);
    return;
  }
  // A press of a button that is held already cannot come from a mouse; a
  // damaged recording would leave a release for two holders.
  for (MouseNode* node = s_held.Head(); node; node = s_held.Next(node))
    if (node->button == event.button) {
      LogMsg(2, "Frame: second press of held mouse button %u dropped", event.button);
      return;
    }
  if (s_dragSource && DragEndRule(event))
    return;
  uint32_t code  = 0;
  Frame*   under = HitTest(event, ButtonMask(event.button), &code);
  FrameId  id    = under ? under->msg.frameId : 0;
  if (under && code)
    FrameBringToFront(id);
  if (under && Find(id) != under)
    under = nullptr;
  if (Frame* menu = s_ephemeral)
    if (!under || (!IsWithin(under, menu) && under != Parent(menu))) {
      FrameDestroy(menu->msg.frameId);
      if (under && Find(id) != under)
        under = nullptr;
    }
  if (event.buttons == 1u << event.button) {
    SetNonclientFocus(EnabledOrNone(under));
    if (under && Find(id) != under)
      under = nullptr;
    SetHover(code == 1 ? s_nonclientFocus : nullptr);
  }
  if (Frame* frame = s_hover) {
    MouseNode* node = new MouseNode;
    node->button    = event.button;
    node->frame     = frame;
    s_held.LinkTail(node);
    frame->mouse.dispatchList.LinkTail(node);
    frame->mouse.buttonState |= 1u << event.button;
    FrameMouseMsg msg = MouseMsg(frame, event, 1);
    if (SendAlive(frame, FRAME_MSG_MOUSE_DOWN, &msg))
      Notify(frame, FRAME_NOTIFY_CLICK, 0, &msg);
  }
  if (event.button == 0)
    s_nonclientHeld = event.buttons == 1u;
  if (Frame* focus = s_nonclientFocus)
    NonclientPress(focus, event, under && Find(id) == focus ? code : 0);
}

void OnMouseUp(const EventHdr* hdr, const void* data) {
  EventMouse event;
  if (!ReadMouse(hdr, data, &event) || !ButtonInRange(event))
    return;
  if (event.button >= 3) {
    KeyUpEvent(event.button + KEY_BUTTON_DELTA, 0, event.modifiers);
    return;
  }
  s_dragResult = 0;
  if (s_dragSource)
    DragEndRule(event);
  if (event.button == 0)
    s_nonclientHeld = false;
  uint32_t code  = 0;
  Frame*   under = HitTest(event, ButtonMask(event.button), &code);
  FrameId  id    = under ? under->msg.frameId : 0;
  if (Frame* focus = s_nonclientFocus) {
    NonclientRelease(focus, event, under && Find(id) == focus ? code : 0);
    if (under && Find(id) != under) {
      under = nullptr;
      id    = 0;
    }
  }
  // The releases go out from a list of their own: a handler that destroys a
  // frame takes that frame's nodes out of it.
  MouseNodeList released;
  for (MouseNode* node = s_held.Head(); node;) {
    MouseNode* next = s_held.Next(node);
    if (node->button == event.button)
      released.LinkTail(node);
    node = next;
  }
  while (MouseNode* node = released.Head()) {
    Frame* frame = node->frame;
    ASSERTMSG(frame->mouse.buttonState & (1u << event.button), "m_buttonState & (1 << evt.button)");
    frame->mouse.buttonState &= ~(1u << event.button);
    delete node;
    FrameMouseMsg msg = MouseMsg(frame, event, id && frame == under);
    Send(frame, FRAME_MSG_MOUSE_UP, &msg, nullptr);
  }
}

void OnMouseMove(const EventHdr* hdr, const void* data) {
  EventMouse event;
  if (!ReadMouse(hdr, data, &event))
    return;
  CursorMouseMove(event);
  s_last = event;
  LookUp(event);
}

void OnMouseLookMove(const EventHdr* hdr, const void* data) {
  EventMouse event;
  if (!ReadMouse(hdr, data, &event))
    return;
  if (!(event.buttons & ((1u << BUTTON_COUNT) - 1))) {
    LogMsg(2, "Frame: relative mouse move without a held button dropped");
    return;
  }
  if (!std::isfinite(event.x) || !std::isfinite(event.y)) {
    LogMsg(2, "Frame: relative mouse move of no finite size dropped");
    return;
  }
  CArray<FrameId> holders;
  HoldersOf(event.buttons, &holders);
  for (FrameId id : holders)
    if (Frame* frame = Find(id)) {
      FrameMouseMsg msg = {event.button, event.doubleClick, event.x * s_screenDims.x, event.y * s_screenDims.y,
                           0, frame->mouse.buttonState, event.modifiers};
      Send(frame, FRAME_MSG_MOUSE_LOOK_MOVE, &msg, nullptr);
    }
}

void OnMouseLeave(const EventHdr*, const void*) { SetHover(nullptr); }

void OnMouseWheel(const EventHdr* hdr, const void* data) {
  EventMouse event;
  if (!ReadMouse(hdr, data, &event))
    return;
  uint32_t code  = 0;
  Frame*   under = EnabledOrNone(HitTest(event, FRAME_MOUSE_WHEEL, &code));
  if (under) {
    FrameMouseMsg msg = MouseMsg(under, event, 1);
    Send(under, FRAME_MSG_MOUSE_WHEEL, &msg, nullptr);
  }
}

// Releases the frame's held buttons and takes it out of the hover, the drag
// and the non-client focus.
void Release(Frame* frame) {
  FrameId id = frame->msg.frameId;
  while (MouseNode* node = frame->mouse.dispatchList.Head()) {
    ASSERTMSG(node->frame == frame, "node->frame == Frame::FromMouse(this)");
    frame->mouse.buttonState &= ~(1u << node->button);
    EventMouse event = s_last;
    event.button     = node->button;
    delete node;
    FrameMouseMsg msg = MouseMsg(frame, event, 0);
    if (!SendAlive(frame, FRAME_MSG_MOUSE_UP, &msg))
      return;
  }
  if (frame == s_dragSource)
    DragFinish(0);
  if (Find(id) != frame)
    return;
  if (frame == s_dragTarget)
    SetDragTarget(nullptr);
  if (Find(id) != frame)
    return;
  if (frame == s_hover)
    SetHover(nullptr);
  if (frame == s_nonclientFocus) {
    s_nonclientFocus = nullptr;
    NonclientLeave(frame);
  }
}

}  // namespace

// ---------------------------------------------------------------------------

void FrameSetMouseFlags(FrameId frameId, uint32_t set, uint32_t clear) {
  Frame* frame      = Get(frameId);
  frame->mouse.mask = set | (frame->mouse.mask & ~clear);
  ++s_hitSerial;
}

FrameId FrameGetMouseOver() { return s_hover ? s_hover->msg.frameId : 0; }

void FrameDragBegin(FrameId sourceFrameId, uint32_t button, uint32_t endMode, uintptr_t userValue,
                    const void* data, uint32_t bytes) {
  ASSERTMSG(sourceFrameId, "sourceFrameId");
  Frame* source = Get(sourceFrameId);
  ASSERTMSG(button < 3, "button < 3");
  if (s_dragSource)
    DragFinish(0);
  if (Find(sourceFrameId) != source)
    return;
  s_dragSource  = source;
  s_dragButton  = button;
  s_dragEndMode = endMode;
  s_dragUser    = userValue;
  s_dragResult  = 0xFFFFFFFFu;
  s_dragData    = data;
  if (bytes) {
    ASSERTMSG(data, "data");
    s_dragCopy = new uint8_t[bytes];
    memcpy(s_dragCopy, data, bytes);
    s_dragData = s_dragCopy;
  }
  SetHover(source);
  if (s_dragSource)
    LookUp(s_last);
}

void FrameDragEnd() {
  ASSERTMSG(s_dragSource, "s_dragSource");
  DragFinish(0);
}

bool FrameIsMouseButtonDown(uint32_t button) {
  ASSERTMSG(button < BUTTON_COUNT, "button < BUTTONS");
  return EventIsButtonDown(button);
}

// Lets go of everything held as a window deactivation does: each held key
// and button goes up to the frames that took its press, a drag is cancelled
// and a move or resize of a window ends. The releases the platform sends
// later find nothing held.
void FrameResetInput() {
  for (uint32_t key = 0; key < FRAME_KEYS; ++key)
    KeyUpEvent(key, 0, 0);
  EventMouse event = s_last;
  event.buttons    = 0;
  event.modifiers  = 0;
  // The releases go out from a list of their own: a handler that destroys a
  // frame takes that frame's nodes out of it.
  MouseNodeList released;
  released.Splice(&s_held, nullptr, nullptr, LIST_LINK_BEFORE);
  while (MouseNode* node = released.Head()) {
    Frame* frame = node->frame;
    frame->mouse.buttonState &= ~(1u << node->button);
    event.button = node->button;
    delete node;
    FrameMouseMsg msg = MouseMsg(frame, event, 0);
    Send(frame, FRAME_MSG_MOUSE_UP, &msg, nullptr);
  }
  if (s_dragSource)
    DragFinish(0);
  if (Frame* focus = s_nonclientFocus; focus && s_nonclientHeld) {
    s_nonclientHeld = false;
    event.button    = 0;
    NonclientRelease(focus, event, 0);
  }
}

namespace IFrame {

uint32_t s_hitSerial;

bool MouseCancelKey() {
  if (s_dragSource) {
    DragFinish(0);
    return true;
  }
  if (s_ephemeral) {
    FrameDestroy(s_ephemeral->msg.frameId);
    return true;
  }
  return false;
}

void MouseLinkIn(Frame* frame) {
  ++s_hitSerial;
  IFrameSetHoverDirty();
  if (!(frame->styles & FRAME_STYLE_EPHEMERAL))
    return;
  if (s_ephemeral && !IsWithin(frame, s_ephemeral))
    FrameDestroy(s_ephemeral->msg.frameId);
  s_ephemeral = frame;
}

void MouseUnlink(Frame* frame) {
  ++s_hitSerial;
  Release(frame);
  if (frame == s_ephemeral) {
    s_ephemeral = nullptr;
    for (Frame* f = Parent(frame); f; f = Parent(f))
      if (f->styles & FRAME_STYLE_EPHEMERAL) {
        s_ephemeral = f;
        break;
      }
  }
}

void MouseRelease(Frame* frame) {
  ++s_hitSerial;
  // Handlers run by the unlinking may have pointed at the dying frame again:
  // it leaves silently.
  while (MouseNode* node = frame->mouse.dispatchList.Head())
    delete node;
  frame->mouse.buttonState = 0;
  if (s_dragSource == frame)
    s_dragSource = nullptr;
  if (s_dragTarget == frame)
    s_dragTarget = nullptr;
  if (s_ephemeral == frame)
    s_ephemeral = nullptr;
  if (s_hover == frame)
    s_hover = nullptr;
  if (s_nonclientFocus == frame)
    s_nonclientFocus = nullptr;
  IFrameSetHoverDirty();
}

void MouseStateChanged(Frame* frame, uint32_t newState, uint32_t changed) {
  if (changed & FRAME_STATE_INVISIBLE_MASK)
    IFrameSetHoverDirty();
  if ((changed & newState & FRAME_STATE_DISABLED) && Find(frame->msg.frameId) == frame)
    Release(frame);
}

void MouseLookUpLast() { LookUp(s_last); }

void MouseEventHandlers(bool install) {
  SetEventHandler(EVENT_MOUSE_LOOK_MOVE, OnMouseLookMove, install);
  SetEventHandler(EVENT_MOUSE_DOWN, OnMouseDown, install);
  SetEventHandler(EVENT_MOUSE_LEAVE, OnMouseLeave, install);
  SetEventHandler(EVENT_MOUSE_MOVE, OnMouseMove, install);
  SetEventHandler(EVENT_MOUSE_UP, OnMouseUp, install);
  SetEventHandler(EVENT_MOUSE_WHEEL, OnMouseWheel, install);
}

void MouseReset() {
  delete[] s_dragCopy;
  s_dragCopy = nullptr;
  s_held.DeleteAll();
  s_nonclientHeld = false;
  s_hover = s_nonclientFocus = s_ephemeral = s_dragSource = s_dragTarget = nullptr;
  s_last = EventMouse{0, 0, INFINITY, INFINITY, 0, 0};
}

}  // namespace IFrame
