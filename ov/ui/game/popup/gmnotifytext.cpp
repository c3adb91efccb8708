// Notify texts (GmNotifyTextProc, the panels of the game view's queue
// "NotifyText"): the server's short announcements shown one after another in
// the middle of the screen, each for a time that grows with its length, then
// destroyed. GmNotifyTextQueue hands the queue a text: empty and unsound
// texts are dropped, and at most GM_NOTIFY_TEXT_MAX_WAITING wait (the
// oldest waiting one goes).
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/popup/gmpopupint.h"
#include "ov/ui/uiplace.h"

namespace {

// Shows short announcements, each in a panel of its own that destroys itself after fading out.
// GmNotifyTextQueue is the entry: it checks the text, makes room among the waiting panels and
// sends the queue a create record for GmNotifyTextProc. A panel cannot time itself before its text
// is decoded, so it starts either on kMsgShow or, if that came too early, on the decoded
// notification. When its timer runs out it begins the fade and tells the queue to go on.
enum : int32_t { kChildText = 0 };
enum : uint32_t {
  kTimerShown = 0,
  kMsgShow = 70,
  kMsgHide = 71,
  kTextStyles = 0x24300,
  kTextColour = 0xFFF0F0F0,
  kFadeDestroys = 1,
};

// Allocated in OnCreate, held in hdr->param and deleted on FRAME_MSG_DESTROY.
struct NotifyText {
  FrameId frame;
  float   seconds;  // 0 until the text is decoded
};

NotifyText* Rec(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<NotifyText*>(*hdr->param) : nullptr; }

// Callers make sure that seconds is no longer 0.
void Show(NotifyText* n) {
  FrameFadeOpacity(n->frame, 0, 1, GM_POPUP_FADE_SECONDS, 0);
  // Turns the time worked out from the text's length into the time on screen, which the timer
  // below uses.
  n->seconds = GmNotifyTextShowSeconds(n->seconds);
  // Cleared before it is set, so no earlier timer can cut this showing short.
  FrameKillTimer(n->frame, kTimerShown);
  FrameSetTimer(n->frame, kTimerShown, n->seconds);
}

void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* c) {
  ASSERTMSG(!*hdr->param, "!*hdr.param");
  ASSERTMSG(c && c->createParam, "msg.createParam");
  // Belongs to the caller's stack in GmNotifyTextQueue, so it is read here and no pointer to it is
  // kept.
  const auto* create = reinterpret_cast<const GmNotifyTextCreate*>(c->createParam);
  // GmNotifyTextQueue drops empty texts before it enqueues, so a panel made by it meets this.
  ASSERTMSG(create->codedText && create->codedText[0], "notifyText.codedText && notifyText.codedText[0]");
  NotifyText* n = new NotifyText{hdr->frameId, 0};
  *hdr->param   = reinterpret_cast<uintptr_t>(n);
  if (FrameId text = FrameCreate(n->frame, kTextStyles, kChildText, CtlTextProc, (uintptr_t)create->codedText, nullptr)) {
    FrameSetTextStyle(text, 8);
    FrameSendMessage(text, CTLTEXT_MSG_SET_EFFECTS, (void*)(uintptr_t)8, nullptr);
    // The message takes an address, so the constant is copied to a variable.
    const uint32_t colour = kTextColour;
    FrameSendMessage(text, CTLTEXT_MSG_SET_COLOR, const_cast<uint32_t*>(&colour), nullptr);
  }
  FrameSetMouseFlags(n->frame, 0, ~0u);
  // Made invisible; the fade in Show starts from 0.
  FrameSetOpacity(n->frame, 0);
}

// The queue's waiting texts: enqueued, not the shown one, oldest first.
bool IsWaiting(FrameId child) {
  // The last test leaves out frames already on their way to destruction, so a dropped text is
  // neither counted nor picked again.
  return FrameGetUserData(child) != UI_QUEUE_NOT_ENQUEUED && child != UiFrameQueueGetActive() &&
         !FrameIsDestroying(child);
}

}  // namespace

int GmNotifyTextProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      break;
    case FRAME_MSG_DESTROY:
      delete Rec(hdr);
      *hdr->param = 0;
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n   = static_cast<const FrameNotifyRecord*>(data);
      NotifyText* rec = Rec(hdr);
      // Acts once: after the first decoding seconds is set and later notifications end here.
      if (!n || !rec || n->childCode != kChildText || n->notifyId != CTL_NOTIFY_DECODED || rec->seconds != 0)
        return 1;
      CArray<wchar_t> decoded;
      FrameSendMessage(n->childId, CTLTEXT_MSG_GET_DECODED, nullptr, &decoded);
      rec->seconds = GmTextDisplaySeconds(decoded.Count() ? decoded.Ptr() : L"");
      uint32_t active = 0;
      FrameNotify(rec->frame, UI_QUEUE_NOTIFY_IS_ACTIVE, 0, &active);
      // The queue made this panel active before its time was known, so its kMsgShow did nothing
      // and the showing starts now.
      if (active)
        Show(rec);
      return 1;
    }
    case kMsgShow:
      if (NotifyText* n = Rec(hdr))
        if (n->seconds != 0)
          Show(n);
      return 1;
    case kMsgHide:
      if (result)
        *static_cast<uint32_t*>(result) = 0;
      if (NotifyText* n = Rec(hdr)) {
        FrameKillTimer(n->frame, kTimerShown);
        // The frame is destroyed at the end of the fade, and its destroy message frees the record.
        FrameFadeOpacity(n->frame, 1, 0, GM_POPUP_FADE_SECONDS, kFadeDestroys);
      }
      return 1;
    case FRAME_MSG_TIMER:
      if (NotifyText* n = Rec(hdr)) {
        const auto* t = static_cast<const FrameTimerMsg*>(data);
        if (t && t->timerId == kTimerShown) {
          FrameKillTimer(n->frame, kTimerShown);
          FrameFadeOpacity(n->frame, 1, 0, GM_POPUP_FADE_SECONDS, kFadeDestroys);
          // Sent as the fade begins, not when it ends, so the queue learns at once that this text
          // has had its time.
          FrameNotify(n->frame, UI_QUEUE_NOTIFY_DEQUEUE, 0, nullptr);
        }
      }
      return 1;
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (!a)
        return 1;
      // Negative client sizes are taken as 0 before the text fills the area.
      MathRect margins = {0, 0, a->clientWidth > 0 ? a->clientWidth : 0, a->clientHeight > 0 ? a->clientHeight : 0};
      if (FrameId text = FrameGetChild(hdr->frameId, kChildText))
        FrameMarginsPlace(text, FILL_H | FILL_V, &margins, nullptr);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      // Called first, so that the size measured from the text replaces what it wrote.
      const int   rc = FrameCallNextProc(hdr, data, result);
      const auto* m  = static_cast<const FrameMeasureRecord*>(data);
      if (!m || !m->size)
        return rc;
      // The lower edge at -10000 gives the text far more height than is available, so a long one
      // is measured whole; the width stays the real limit.
      MathRect   margins = {0, -10000, m->availWidth > 0 ? m->availWidth : 0, m->availHeight > 0 ? m->availHeight : 0};
      FramePoint size    = {0, 0};
      if (FrameId text = FrameGetChild(hdr->frameId, kChildText))
        FrameMarginsMeasure(text, LEFT | TOP, &margins, &size, nullptr);
      m->size[0] = size.x;
      m->size[1] = size.y;
      return rc;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

void GmNotifyTextQueue(FrameId queue, const void* payload) {
  const wchar_t* text = static_cast<const wchar_t*>(payload);
  // The checks run before the queue is touched: a bad text must not push out a good one that is
  // waiting.
  if (!text || !*text) {
    LogMsg(2, "Notify text: an empty text dropped");
    return;
  }
  if (!TextValidateCoded(text)) {
    LogMsg(2, "Notify text: an unsound text dropped");
    return;
  }
  if (!queue || !FrameIsValid(queue))
    return;
  uint32_t waiting = 0;
  for (FrameId c = FrameGetRelative(queue, FRAME_REL_CHILD_FIRST, 0); c; c = FrameGetRelative(queue, FRAME_REL_CHILD_NEXT, c))
    waiting += IsWaiting(c) ? 1 : 0;
  // Room is made before the new text is enqueued. With a drop count of 2 the loop destroys the two
  // oldest waiting texts, one on each pass.
  for (uint32_t drop = GmNotifyTextDropCount(waiting); drop; --drop) {
    // Searched again from the first child on each pass, since the frame destroyed before may be
    // gone or be skipped by IsWaiting.
    FrameId oldest = 0;
    for (FrameId c = FrameGetRelative(queue, FRAME_REL_CHILD_FIRST, 0); c && !oldest;
         c = FrameGetRelative(queue, FRAME_REL_CHILD_NEXT, c))
      if (IsWaiting(c))
        oldest = c;
    // Ends the loop when nothing is left to drop, so FrameDestroy is not called with 0.
    if (!oldest)
      break;
    LogMsg(2, "Notify text: too many waiting, the oldest dropped");
    FrameDestroy(oldest);
  }
  // Child codes only tell the panels apart.
  static int32_t s_code;
  // Runs from 1 to 0x7FFFFFFF and starts again at 1, which avoids signed overflow and never gives
  // 0.
  s_code = s_code == 0x7FFFFFFF ? 1 : s_code + 1;
  // create and item live on this stack frame and hold only while the message below is being sent.
  GmNotifyTextCreate    create = {text};
  UiPlacementItemCreate item   = {0, s_code, GmNotifyTextProc, (uintptr_t)&create};
  FrameId               made   = 0;
  FrameSendMessage(queue, UI_QUEUE_MSG_ENQUEUE, &item, &made);
}
