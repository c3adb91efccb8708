// The credits: one chapter's credits categories in a list that rolls up
// through the control and then ends it, or, as the chapter browser, in a
// scrolling view below a drop list of the chapters. The list's items are the
// credits module's (CreditsShowChapter).
#include "base/rtl/err.h"
#include "base/rtl/time.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"

namespace {

enum : uint32_t {
  CHAPTERS = 5,
  VIEW_STYLE_SCROLL_ON_RIGHT = 0x20000,
  CHILD_STYLE_REMEASURE = FRAME_STYLE_REMEASURE_PARENT,
  DROPLIST_NOTIFY_PICKED = 6,
};
// CHILD_LIST is the frame list itself when rolling but the scrolling view around it when browsing;
// CHILD_CHAPTERS exists only when browsing.
enum : int32_t { CHILD_LIST = 0, CHILD_CHAPTERS = 1 };

// One instance per control, owned through the frame's parameter word from create to destroy. Only
// the rolling form uses the fields after frame; when browsing they keep their zeros.
struct Credits {
  FrameId  frame = 0;
  uint32_t lastTime = 0;
  float    offset = 0;
  float    limit = 0;
  bool     arranged = false;
};

// Null before create has stored the instance and again after destroy has cleared it.
Credits* Get(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Credits*>(*hdr->param) : nullptr; }

void Create(Credits* c) {
  FrameId frame = c->frame;
  if (FrameTestStyles(frame, CREDITS_STYLE_BROWSE)) {
    // A local, so its address is good only until this block ends.
    const CtlViewChildParam page = {0, CtlFrameListProc, 0};
    FrameCreate(frame, VIEW_STYLE_SCROLL_ON_RIGHT, CHILD_LIST, UiCtlViewProc, (uintptr_t)&page, nullptr);
    FrameId chapters = FrameCreate(frame, CHILD_STYLE_REMEASURE, CHILD_CHAPTERS, UiCtlDropListProc, 0, nullptr);
    // Each item carries its chapter number, 1 to 5, as its data, which the pick notification reads
    // back.
    if (chapters)
      for (uint32_t chapter = 1; chapter <= CHAPTERS; ++chapter)
        CtlDropListAddItem(chapters, TextEncode(ConstChapterGetName(chapter)), chapter);
    return;
  }
  FrameId list = FrameCreate(frame, CHILD_STYLE_REMEASURE, CHILD_LIST, CtlFrameListProc, 0, nullptr);
  if (list)
    FrameSetMouseFlags(list, 0, ~0u);
  FrameSetMouseFlags(frame, 0, ~0u);
  // Set before the timer message is registered, so the first step counts from creation and not
  // from zero.
  c->lastTime = TimeGetMs();
  FrameRegisterMessage(frame, FRAME_MSG_TIME_ELAPSED);
}

void Arrange(Credits* c, const FrameArrangeRecord* a) {
  const float w = a->clientWidth, h = a->clientHeight;
  if (FrameTestStyles(c->frame, CREDITS_STYLE_BROWSE)) {
    // Both placements get this same rectangle by pointer, the drop list first, so the view is
    // placed in whatever the first call leaves in it.
    MathRect           margins = {0, 0, w, h};
    FrameMarginsParams params  = {};
    if (FrameId chapters = FrameGetChild(c->frame, CHILD_CHAPTERS))
      FrameMarginsPlace(chapters, 0x130, &margins, &params);
    FrameMarginsParams rest = {};
    if (FrameId view = FrameGetChild(c->frame, CHILD_LIST))
      FrameMarginsPlace(view, 0x60, &margins, &rest);
    return;
  }
  FramePoint size = {0, 0};
  FrameId    list = FrameGetChild(c->frame, CHILD_LIST);
  if (list) {
    // The list is measured at the client width and placed just outside the client area, spanning
    // -size.y to 0. With a client height of 300 and a list of 500, the limit is 800, which takes
    // 50 seconds at 16 units a second. A later arrange renews the limit but keeps the offset.
    FrameMeasure(&size, list, FramePoint{w, 0});
    FrameSetRectOrigin(list, FramePoint{0, -size.y}, size);
  }
  c->limit    = h + size.y;
  c->arranged = true;
}

// True when the control ended itself.
bool Roll(Credits* c) {
  uint32_t now = TimeGetMs();
  // Unsigned subtraction stays right when the millisecond counter wraps.
  uint32_t d   = now - c->lastTime;
  c->lastTime  = now;
  // Until the first arrange the limit is unknown: the roll waits for it.
  if (!c->arranged)
    return false;
  // The cast keeps the division in floating point: 250 ms adds 4 units, and short ticks are not
  // rounded to nothing.
  c->offset += (float)d * CREDITS_SPEED / 1000;
  if (c->offset > c->limit) {
    // Destroying the frame leads to the destroy message, which deletes c, so nothing may touch c
    // after this.
    FrameDestroy(c->frame);
    return true;
  }
  FrameSetScrollOffset(c->frame, FramePoint{0, c->offset});
  return false;
}

}  // namespace

// Both outputs are zero for an invalid frame, one of another class or a browser. The message hands
// out the live instance, which is read at once and not kept.
void GmCreditsGetRoll(FrameId credits, float* offset, float* limit) {
  *offset = *limit = 0;
  if (!FrameIsValid(credits) || !FrameHasClass(credits, GmCreditsProc))
    return;
  uintptr_t word = 0;
  FrameSendMessage(credits, GM_CREDITS_MSG_GET_ROLL, nullptr, &word);
  if (const Credits* c = reinterpret_cast<const Credits*>(word)) {
    *offset = c->offset;
    *limit  = c->limit;
  }
}

int GmCreditsProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      break;
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!*hdr->param, "!*hdr.param");
      Credits* c  = new Credits;
      c->frame    = hdr->frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(c);
      ASSERTMSG(Get(hdr) == c, "Ptr(hdr) == ptr");
      Create(c);
      break;
    }
    case FRAME_MSG_DESTROY:
      if (Credits* c = Get(hdr)) {
        // Clearing the word after the delete makes later messages find no instance and go straight
        // to the next procedure.
        delete c;
        *hdr->param = 0;
      }
      break;
    case FRAME_MSG_MEASURE:
      return FrameCallNextProc(hdr, data, result);
    default: {
      Credits* c = Get(hdr);
      if (!c)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_CHILD_NOTIFY: {
          const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
          // The notification's value identifies the picked item; the chapter comes from that
          // item's data.
          if (note->childCode == CHILD_CHAPTERS && note->notifyId == DROPLIST_NOTIFY_PICKED)
            CreditsShowChapter(c->frame, CtlDropListGetItemData(note->childId, note->value));
          break;
        }
        case FRAME_MSG_ARRANGE:
          Arrange(c, static_cast<const FrameArrangeRecord*>(data));
          break;
        case FRAME_MSG_TIME_ELAPSED:
          // Once the roll has ended the control, return at once: the next procedure must not be
          // called for a destroyed frame.
          if (!FrameTestStyles(c->frame, CREDITS_STYLE_BROWSE) && Roll(c))
            return 0;
          break;
        case GM_CREDITS_MSG_SHOW_CHAPTER:
          CreditsShowChapter(c->frame, (uint32_t)(uintptr_t)data);
          break;
        case GM_CREDITS_MSG_GET_ROLL:
          if (result)
            *static_cast<uintptr_t*>(result) = reinterpret_cast<uintptr_t>(c);
          return 1;
        default:
          break;
      }
    }
  }
  return FrameCallNextProc(hdr, data, result);
}
