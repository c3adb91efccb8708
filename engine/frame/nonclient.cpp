// Non-client elements: title bars that move a frame, borders and corners
// that resize it and close boxes, as the frame's hit test names them; and
// each frame's coded title and hot-key texts with their decoded forms.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"

using namespace IFrame;

namespace {

// Codes 4 to 7 are the corners, clockwise from top left, and 8 to 11 the top, right, bottom and
// left edges, as ResizeStep reads them.
enum : uint32_t {
  EL_NONE   = 0,
  EL_CLOSE  = 2,
  EL_SIZE_FIRST = 4,
  EL_SIZE_LAST  = 11,
  EL_TITLE  = 12,
};

// Dragged sizes stay above this, in UI units.
constexpr float kMinDragged = 10;

// ---------------------------------------------------------------------------
// Element tracking

Frame*   s_focus;
// The element that a press took hold of and, next, the one under the pointer. Both describe
// s_focus only.
uint32_t s_click;
uint32_t s_track;
uint32_t s_cursor;
// Set once a drag has passed the threshold. From then on small movements count too, even back to
// the press point.
bool     s_started;
FramePoint s_pressMouse;  // fractions of the window
// The frame's place at the press. Each step is computed from these values and the whole movement
// since then, so limits applied in one step do not add up over the drag.
float    s_pressX, s_pressTop, s_pressW, s_pressH;
float    s_parentH;  // the parent's client height at the press

bool IsSizing(uint32_t code) { return code >= EL_SIZE_FIRST && code <= EL_SIZE_LAST; }

// A shift by 32 or more is undefined for a 32-bit value, so larger codes get no bit.
uint32_t CodeBit(uint32_t code) { return code < 32 ? 1u << code : 0; }

uint32_t CursorFor(uint32_t code) {
  static const uint8_t kCursor[13] = {0, 0, 0, 0, 5, 4, 5, 4, 3, 2, 3, 2, 0};
  return code < 13 ? kCursor[code] : 0;
}

// Calls the system only when the index changes; s_cursor holds the last one chosen.
void ChooseCursor(uint32_t code) {
  uint32_t index = CursorFor(code);
  if (index != s_cursor) {
    s_cursor = index;
    CursorSetSystemIndex(index);
  }
}

// Sends the change to the frame; whether it is still alive afterwards.
bool SetElements(Frame* frame, uint32_t click, uint32_t track, uint32_t doubleClick) {
  if (click == s_click && track == s_track)
    return true;
  // Both the element left and the one entered are marked: tracking from 8 to 9 gives 0x300.
  uint32_t changed = 0;
  if (click != s_click)
    changed |= CodeBit(click) | CodeBit(s_click);
  if (track != s_track)
    changed |= CodeBit(track) | CodeBit(s_track);
  // Stored before the message goes out, so a handler that asks FrameGetNonclientElements sees the
  // new state.
  s_click                = click;
  s_track                = track;
  FrameNonclientMsg msg  = {doubleClick, changed, click, track};
  FrameId           id   = frame->msg.frameId;
  Send(frame, FRAME_MSG_NONCLIENT, &msg, nullptr);
  return Find(id) == frame;
}

// The frame's left and top distances from its parent's client edges.
void PlaceOrigin(const Frame* frame, float* x, float* top) {
  // Y grows upwards, so the top distance is measured down from the client's upper edge: a client
  // top of 600 and a frame top of 500 give 100. The call also records s_parentH, which Place
  // needs.
  const Frame* parent = Parent(frame);
  MathRect     client;
  if (parent)
    client = parent->m_clientRect;
  else
    ScreenRect(&client);
  *x        = frame->m_rect.x0 - client.x0;
  *top      = client.y1 - frame->m_rect.y1;
  s_parentH = client.y1 - client.y0;
}

// Places the frame by its left and top distances, anchored to the parent's
// left and top edges: the position handed on is its lower-left corner.
void Place(FrameId id, float x, float top, float w, float h) {
  // Turns the top distance back into a lower edge: parent height 600, top 100 and height 200 give
  // 300.
  FrameSetRect(id, FramePoint{x, s_parentH - top - h}, FramePoint{w, h}, FRAME_PLACE_LEFT | FRAME_PLACE_TOP);
}

FramePoint Clamped(const EventMouse& event) {
  // A pointer outside the window counts as being on its edge, and a value that is not finite
  // counts as 0.
  auto clamp = [](float v) { return std::isfinite(v) ? (v < 0 ? 0 : v > 1 ? 1 : v) : 0; };
  return FramePoint{clamp(event.x), clamp(event.y)};
}

// The movement since the press in UI units; whether it passed the
// threshold (always, once started).
bool Movement(const EventMouse& event, float* dx, float* dy) {
  FramePoint p = Clamped(event);
  *dx          = (p.x - s_pressMouse.x) * s_screenDims.x;
  *dy          = (p.y - s_pressMouse.y) * s_screenDims.y;
  // Compares squares, so a drag starts beyond 4 units: 3 and 2 give 13 and do not start it, 4 and
  // 1 give 17 and do.
  return s_started || *dx * *dx + *dy * *dy > 16;
}

// Works out the size first, applies the limits, and only then derives the origin, so that the edge
// opposite the dragged one stays where it is.
void ResizeStep(Frame* frame, const EventMouse& event) {
  float dx, dy;
  if (!Movement(event, &dx, &dy))
    return;
  uint32_t k    = s_click;
  bool     left = k == 4 || k == 7 || k == 11, right = k == 5 || k == 6 || k == 9;
  bool     bottom = k == 6 || k == 7 || k == 10, top = k == 4 || k == 5 || k == 8;
  float    w = s_pressW, h = s_pressH;
  if (left || right) {
    w = left ? s_pressW - dx : s_pressW + dx;
    if (w < kMinDragged)
      w = kMinDragged;
  }
  if (top || bottom) {
    // Dragging the bottom edge down makes dy negative, which has to enlarge the frame.
    h = bottom ? s_pressH - dy : s_pressH + dy;
    if (h < kMinDragged)
      h = kMinDragged;
  }
  uint32_t minSize[2];
  int32_t  maxSize[2];
  FrameGetMinSize(minSize, frame->msg.frameId);
  FrameGetMaxSize(maxSize, frame->msg.frameId);
  // A limit of 0 means none. The maximum is applied last and wins if the two conflict.
  if (minSize[0] && w < (float)minSize[0])
    w = (float)minSize[0];
  if (minSize[1] && h < (float)minSize[1])
    h = (float)minSize[1];
  if (maxSize[0] > 0 && w > (float)maxSize[0])
    w = (float)maxSize[0];
  if (maxSize[1] > 0 && h > (float)maxSize[1])
    h = (float)maxSize[1];
  // Left and top drags shift the origin by the limited change in size. From x 100 and width 200,
  // dragging the left edge 150 to the right with a minimum of 80 gives width 80 and x 220; the
  // right edge stays at 300.
  float x = s_pressX, t = s_pressTop;
  if (left)
    x = s_pressX - (w - s_pressW);
  if (top)
    t = s_pressTop + (s_pressH - h);
  FrameId id = frame->msg.frameId;
  if (!s_started) {
    // Set before the state change and the message, so that a leave caused by a handler sees the
    // drag and takes the state off again.
    s_started = true;
    ChangeState(frame, FRAME_STATE_SIZING, 0, 0);
    Send(frame, FRAME_MSG_SIZE_START, nullptr, nullptr);
    // The handler may have destroyed the frame or moved the focus; the drag is then over and
    // nothing is placed.
    if (Find(id) != frame || s_focus != frame)
      return;
  }
  Place(id, x, t, w, h);
}

void MoveStep(Frame* frame, const EventMouse& event) {
  float dx, dy;
  if (!Movement(event, &dx, &dy))
    return;
  FrameId id = frame->msg.frameId;
  if (!s_started) {
    s_started = true;
    ChangeState(frame, FRAME_STATE_MOVING, 0, 0);
    Send(frame, FRAME_MSG_MOVE_START, nullptr, nullptr);
    if (Find(id) != frame || s_focus != frame)
      return;
  }
  // The size comes from the current rectangle, not from the press, so a size change during the
  // move is kept. Moving up makes dy positive and the top distance smaller.
  MathRect r = frame->m_rect;
  Place(id, s_pressX + dx, s_pressTop - dy, r.x1 - r.x0, r.y1 - r.y0);
}

// Takes the focus for the frame; a previous one leaves first.
bool Enter(Frame* frame) {
  if (s_focus == frame)
    return true;
  FrameId id = frame->msg.frameId;
  if (s_focus)
    NonclientLeave(s_focus);
  // Leaving sends messages to the old frame, and its handlers may destroy the new one.
  if (Find(id) != frame)
    return false;
  s_focus = frame;
  return true;
}

// ---------------------------------------------------------------------------
// Titles and hot keys

enum { SLOT_HOTKEY, SLOT_TITLE, SLOTS };

// Each text: the coded text and its terminator, then the decoded text and
// its terminator once decoding has finished.
struct TextRecord {
  FrameId         frameId;
  CArray<wchar_t> text[SLOTS];
  // Counts the terminator, so it is also the index where the decoded text starts: two coded
  // characters give 3. It is 0 while the slot has not been set.
  uint32_t        codedCount[SLOTS] = {};
};

CArray<TextRecord*> s_texts;  // sorted by frame id

// The first record whose id is not below the given one, which is also where a new record goes to
// keep the order.
uint32_t LowerBound(FrameId id) {
  uint32_t lo = 0, hi = s_texts.Count();
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    if (s_texts[mid]->frameId < id)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

TextRecord* FindText(FrameId id) {
  uint32_t i = LowerBound(id);
  return i < s_texts.Count() && s_texts[i]->frameId == id ? s_texts[i] : nullptr;
}

void TitleDone(uintptr_t context, const wchar_t* text);
void HotkeyDone(uintptr_t context, const wchar_t* text);

// Each slot has its own function, so that cancelling a decode by function and frame id leaves the
// other text's request alone.
TextDecodeResultFunc DoneFunc(unsigned slot) { return slot == SLOT_TITLE ? TitleDone : HotkeyDone; }

// An arrival replaces an earlier decoded text.
void Arrived(unsigned slot, FrameId id, const wchar_t* text) {
  // The result carries an id, not a pointer, so one that comes after the frame or its record is
  // gone is dropped.
  TextRecord* record = FindText(id);
  Frame*      frame  = Find(id);
  if (!record || !frame)
    return;
  CArray<wchar_t>& array = record->text[slot];
  // Cuts off an earlier decoded text and keeps the coded one in front.
  array.SetCount(record->codedCount[slot]);
  uint32_t length = 0;
  while (text[length])
    ++length;
  array.Add(length + 1, text);
  ContentGeometry(frame, 4, (1u << FRAME_CONTENT_LAYERS) - 1);
}

void TitleDone(uintptr_t context, const wchar_t* text) { Arrived(SLOT_TITLE, (FrameId)context, text); }
void HotkeyDone(uintptr_t context, const wchar_t* text) { Arrived(SLOT_HOTKEY, (FrameId)context, text); }

void Decode(TextRecord* record, unsigned slot) {
  // The earlier request for this slot is cancelled first, so its result cannot replace the newer
  // text.
  TextDecodeCancel(DoneFunc(slot), (uintptr_t)record->frameId);
  TextDecode(record->text[slot].Ptr(), DoneFunc(slot), (uintptr_t)record->frameId);
}

void SetText(FrameId frameId, unsigned slot, const wchar_t* coded) {
  Get(frameId);
  uint32_t    i      = LowerBound(frameId);
  TextRecord* record = i < s_texts.Count() && s_texts[i]->frameId == frameId ? s_texts[i] : nullptr;
  if (!record) {
    record          = new TextRecord;
    record->frameId = frameId;
    s_texts.Insert(i, record);
  }
  uint32_t length = 0;
  while (coded[length])
    ++length;
  CArray<wchar_t>& array = record->text[slot];
  array.SetCount(0);
  array.Add(length + 1, coded);
  // Has to be set before decoding starts, because Arrived cuts the array to this count.
  record->codedCount[slot] = length + 1;
  Decode(record, slot);
}

// Gives an empty string until a decoded text has arrived. The pointer leads into the record's
// array, so a new text, a new arrival or the frame's release can make it invalid.
const wchar_t* GetText(FrameId frameId, unsigned slot) {
  TextRecord* record = FindText(frameId);
  if (!record)
    return L"";
  const CArray<wchar_t>& array = record->text[slot];
  return array.Count() > record->codedCount[slot] ? array.Ptr() + record->codedCount[slot] : L"";
}

}  // namespace

// ---------------------------------------------------------------------------

void FrameSetTitle(FrameId frameId, const wchar_t* encodedTitle) {
  ASSERTMSG(encodedTitle, "encodedTitle");
  SetText(frameId, SLOT_TITLE, encodedTitle);
}

void FrameSetHotkey(FrameId frameId, const wchar_t* encodedHotkey) {
  ASSERTMSG(encodedHotkey, "encodedHotkey");
  SetText(frameId, SLOT_HOTKEY, encodedHotkey);
}

const wchar_t* FrameGetTitle(FrameId frameId) { return GetText(frameId, SLOT_TITLE); }

const wchar_t* FrameGetHotkey(FrameId frameId) { return GetText(frameId, SLOT_HOTKEY); }

void FrameGetNonclientElements(const Frame* frame, uint32_t* clickElement, uint32_t* trackElement) {
  ASSERTMSG(clickElement, "clickElement");
  ASSERTMSG(trackElement, "trackElement");
  bool focus    = frame == s_focus;
  *clickElement = focus ? s_click : 0;
  *trackElement = focus ? s_track : 0;
}

void FrameRedecodeTitles() {
  for (TextRecord* record : s_texts)
    if (record->codedCount[SLOT_TITLE]) {
      // The title reads as empty from here until the new result arrives. The coded text is kept as
      // the source.
      record->text[SLOT_TITLE].SetCount(record->codedCount[SLOT_TITLE]);
      Decode(record, SLOT_TITLE);
    }
}

namespace IFrame {

void NonclientPress(Frame* frame, const EventMouse& event, uint32_t code) {
  // The button mask must be exactly 1, so a press while another button is held is ignored.
  if (event.button != 0 || event.buttons != 1u || !Enter(frame))
    return;
  s_pressMouse = Clamped(event);
  s_started    = false;
  if (IsSizing(code) || code == EL_TITLE) {
    PlaceOrigin(frame, &s_pressX, &s_pressTop);
    const MathRect& r = frame->m_rect;
    s_pressW          = r.x1 - r.x0;
    s_pressH          = r.y1 - r.y0;
    const FramePlacement& p = frame->m_placement;
    // Top and bottom drags do not change the width. If the placement's x0 and x1 are equal, 0 is
    // handed on instead of the measured width; the next test does the same for the height.
    if ((code == 8 || code == 10) && p.x0 == p.x1)
      s_pressW = 0;
    if ((code == 9 || code == 11) && p.y0 == p.y1)
      s_pressH = 0;
  }
  // Other codes have taken the focus by now but do not become the held element.
  if (code != EL_CLOSE && !IsSizing(code) && code != EL_TITLE)
    return;
  ChooseCursor(code);
  SetElements(frame, code, code, event.doubleClick);
}

void NonclientMove(Frame* frame, const EventMouse& event, uint32_t code) {
  if (!Enter(frame))
    return;
  FrameId id = frame->msg.frameId;
  if (IsSizing(s_click)) {
    uint32_t click = s_click;
    // The held element is passed on as both click and track, so it stays tracked even when the
    // pointer has run ahead of it.
    ResizeStep(frame, event);
    if (Find(id) == frame && s_focus == frame)
      SetElements(frame, click, click, event.doubleClick);
  } else if (s_click == EL_CLOSE) {
    // The close box stays held while tracking follows the pointer, as only a release over the box
    // closes the frame.
    SetElements(frame, EL_CLOSE, code, event.doubleClick);
  } else if (s_click == EL_TITLE) {
    MoveStep(frame, event);
    if (Find(id) == frame && s_focus == frame)
      SetElements(frame, EL_TITLE, EL_TITLE, event.doubleClick);
  } else {
    ChooseCursor(code);
    SetElements(frame, EL_NONE, code, event.doubleClick);
  }
}

void NonclientRelease(Frame* frame, const EventMouse& event, uint32_t code) {
  if (!Enter(frame))
    return;
  FrameId  id    = frame->msg.frameId;
  uint32_t click = s_click;
  bool     started = s_started;
  // Cleared before the messages, so a leave caused by their handlers does not end the same drag
  // again. A press that did not become a drag gets no end message.
  s_started        = false;
  if (IsSizing(click) && started) {
    ChangeState(frame, 0, FRAME_STATE_SIZING, 0);
    Send(frame, FRAME_MSG_SIZE_END, nullptr, nullptr);
  } else if (click == EL_CLOSE && code == EL_CLOSE) {
    FrameClose(id);
  } else if (click == EL_TITLE && started) {
    ChangeState(frame, 0, FRAME_STATE_MOVING, 0);
    Send(frame, FRAME_MSG_MOVE_END, nullptr, nullptr);
  }
  if (Find(id) != frame || s_focus != frame)
    return;
  ChooseCursor(code);
  SetElements(frame, EL_NONE, code, event.doubleClick);
}

// Gives up the focus and takes off the state of a drag in progress. The end messages come only
// from a mouse release.
void NonclientLeave(Frame* frame) {
  if (frame != s_focus)
    return;
  // A move or resize in progress ends with the focus.
  uint32_t click = s_click;
  if (s_started && IsSizing(click))
    ChangeState(frame, 0, FRAME_STATE_SIZING, 0);
  else if (s_started && click == EL_TITLE)
    ChangeState(frame, 0, FRAME_STATE_MOVING, 0);
  s_started = false;
  if (Find(frame->msg.frameId) == frame && s_focus == frame)
    SetElements(frame, EL_NONE, EL_NONE, 0);
  // Checked again, since a handler may already have given the focus to another frame.
  if (s_focus == frame)
    s_focus = nullptr;
}

// The teardown counterpart of the mouse release above: it drops the frame's tracking without
// sending messages. Both decodes are cancelled before the record is deleted.
void NonclientRelease(Frame* frame) {
  if (s_focus == frame) {
    s_focus = nullptr;
    s_click = s_track = EL_NONE;
    s_started         = false;
  }
  FrameId  id = frame->msg.frameId;
  uint32_t i  = LowerBound(id);
  if (i < s_texts.Count() && s_texts[i]->frameId == id) {
    TextDecodeCancel(TitleDone, (uintptr_t)id);
    TextDecodeCancel(HotkeyDone, (uintptr_t)id);
    delete s_texts[i];
    s_texts.Remove(i);
  }
}

uint32_t NonclientCursor() { return s_cursor; }

// Drops the texts of all frames and the tracking state. Only the remembered cursor index goes back
// to 0; the system cursor is not set.
void NonclientReset() {
  for (TextRecord* record : s_texts) {
    TextDecodeCancel(TitleDone, (uintptr_t)record->frameId);
    TextDecodeCancel(HotkeyDone, (uintptr_t)record->frameId);
    delete record;
  }
  s_texts.Clear();
  s_focus = nullptr;
  s_click = s_track = s_cursor = EL_NONE;
  s_started                    = false;
}

}  // namespace IFrame
