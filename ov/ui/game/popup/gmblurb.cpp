// The notice blurb (GmBlurbProc, the one panel of the game view's queue
// "Blurb"): the game server's notices, one line each, with a bullet before
// each line once there are two. It asks the queue to be shown when a notice
// arrives, fades in (with the notice sound when it had been empty), stays
// 21 seconds after the last notice and fades out; the server's clear fades
// it out at once and empties it at the next notice.
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/char/cli/charstat.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/popup/gmpopupint.h"
#include "ov/ui/ui.h"
#include "ov/ui/uiplace.h"

namespace {

// Keeps a list of notice lines in one panel and runs its showing and hiding. A notice passes
// through AddNotice, which checks it, trims the list by the plan of GmBlurbPlanAdd and creates a
// child line run by GmBlurbLineProc. The panel then either restarts its display at once, when the
// queue says it is active, or asks to be queued again and waits for kMsgShow. Show starts the
// display timer, FadeOut the fade timer, and the two never run together. The state between
// messages is the Blurb record behind hdr->param, made on create and deleted on destroy.
enum : int32_t { kChildList = 0, kLineText = 0, kLineBullet = 1 };
// The timer ids, the bits of Blurb::flags (kClearPending, kSoundPending) and the private message
// ids share this enum but not a number space. kMsgShow and kLineMsgBullet are both 70 without a
// clash, since one goes to the panel and the other to a line.
enum : uint32_t {
  kTimerShown = 0,
  kTimerFaded = 1,
  kClearPending = 1,
  kSoundPending = 2,
  kMsgShow = 70,
  kMsgHide = 71,
  kLineMsgBullet = 70,
  kHeadingColour = 0xFFFFEAB8,
  kListStyles = 0x4280,
  kTipParam = 1,
};

// Owned by the panel's frame: OnCreate allocates it and FRAME_MSG_DESTROY deletes it.
struct Blurb {
  FrameId  frame;
  // kClearPending waits for the next notice, kSoundPending for the next Show.
  uint32_t flags;
  int32_t  nextCode;  // the lines' child codes, in arrival order
};

// Null both without a parameter slot and when the slot is 0, as it is after the destroy, so the
// message cases test the result.
Blurb* Rec(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Blurb*>(*hdr->param) : nullptr; }

FrameId List(const Blurb* b) { return FrameGetChild(b->frame, kChildList); }

// The list's line of a relation (first, or next after a code); 0 for none.
FrameId Line(FrameId list, uint32_t relation, int32_t sibling, int32_t* code) {
  FrameId              line = 0;
  int32_t              c    = 0;
  // The list answers through the two pointers, so line and c start at 0 and read as "none" when it
  // writes nothing.
  CtlFrameListRelative rel  = {relation, sibling, &line, &c};
  FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &rel, nullptr);
  if (code)
    *code = c;
  return line;
}

// Walks the list's child frames; the count is what GmBlurbPlanAdd plans with.
uint32_t CountLines(FrameId list) {
  uint32_t n = 0;
  for (FrameId c = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); c; c = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, c))
    ++n;
  return n;
}

uint32_t Notify(FrameId frame, uint32_t id) {
  // Preset to 0, so a question nobody answers reads as no.
  uint32_t answer = 0;
  FrameNotify(frame, id, 0, &answer);
  return answer;
}

// Both timers go before either is started. A fade timer left over from an earlier FadeOut would
// otherwise report the panel hidden while a new notice is on show.
void StopTimers(FrameId frame) {
  FrameKillTimer(frame, kTimerShown);
  FrameKillTimer(frame, kTimerFaded);
}

// Fades out over a second; timer 1 reports it faded.
void FadeOut(FrameId frame) {
  StopTimers(frame);
  FrameFadeOpacity(frame, 1, 0, GM_POPUP_FADE_SECONDS, 0);
  // Set to the length of the fade, so the report comes when the opacity has reached 0.
  FrameSetTimer(frame, kTimerFaded, GM_POPUP_FADE_SECONDS);
}

// Hidden at once (a double click or a close request).
void Dismiss(FrameId frame) {
  // No fade and so no fade timer: the queue gets a single DONE here instead of the DEQUEUE and
  // later HIDE of the timed way out.
  StopTimers(frame);
  FrameSetOpacity(frame, 0);
  FrameNotify(frame, UI_QUEUE_NOTIFY_DONE, 0, nullptr);
}

// False when the notice is refused (no line added).
bool AddNotice(Blurb* b, const wchar_t* text, uint32_t flags) {
  // Checked before anything is changed, so a refused notice leaves the old lines and a pending
  // clear as they were.
  if (!text || !*text || !TextValidateCoded(text)) {
    LogMsg(2, "Notice blurb: a notice without a sound text refused");
    return false;
  }
  const FrameId list = List(b);
  if (!list)
    return false;
  // The plan needs the line count and the pending clear as they stand before this notice, so it is
  // made ahead of every removal.
  const GmBlurbAdd add = GmBlurbPlanAdd(CountLines(list), (b->flags & kClearPending) != 0, flags);
  if (add.removeAll) {
    // The clear is used up together with the emptying; left set, it would count again in the plan
    // for the next notice.
    b->flags &= ~kClearPending;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
  }
  for (uint32_t i = 0; i < add.removeOldest; ++i) {
    int32_t code = 0;
    if (!Line(list, CTL_FRAMELIST_FIRST, 0, &code))
      break;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ITEM, (void*)(intptr_t)code, nullptr);
  }
  if (add.soundPending)
    b->flags |= kSoundPending;
  // Lives on the stack: GmBlurbLineProc reads it through createParam while it handles its create
  // message and keeps no pointer to it.
  GmBlurbLine line = {text, flags};
  CtlFrameListCreateItem(list, 0, b->nextCode, GmBlurbLineProc, (uintptr_t)&line);
  // Wraps to 0 after 0x7FFFFFFF, as a further increment would overflow the signed code.
  b->nextCode = b->nextCode == 0x7FFFFFFF ? 0 : b->nextCode + 1;
  // Sent after every add, because the first line may have changed and its bullet depends on
  // whether it stands alone. The other lines keep the bullet they were created with.
  if (FrameId first = Line(list, CTL_FRAMELIST_FIRST, 0, nullptr))
    FrameSendMessage(first, kLineMsgBullet, (void*)(uintptr_t)add.firstBullet, nullptr);
  return true;
}

void Show(Blurb* b) {
  // Also reached while the panel is already up: the display time then starts again from this
  // notice.
  StopTimers(b->frame);
  FrameFadeOpacity(b->frame, 0, 1, GM_POPUP_FADE_SECONDS, 0);
  FrameSetTimer(b->frame, kTimerShown, GM_BLURB_DISPLAY_SECONDS);
  if (b->flags & kSoundPending) {
    // Used up by one showing, so a repeated Show stays silent unless the flag has been set again.
    b->flags &= ~kSoundPending;
    wchar_t name[3];
    FileIdToName(GM_BLURB_SOUND, name);
    UiPlaySound(name, false);
  }
  FrameBringToFront(b->frame);
}

void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* c) {
  // A record already in the slot would be overwritten below and leak.
  ASSERTMSG(!*hdr->param, "!*hdr.param");
  (void)c;
  Blurb* b     = new Blurb{hdr->frameId, 0, 0};
  *hdr->param  = reinterpret_cast<uintptr_t>(b);
  if (FrameId list = FrameCreate(b->frame, kListStyles, kChildList, CtlFrameListProc, 0, nullptr))
    FrameSetMouseFlags(list, 0, ~0u);
  FrameSubclass(b->frame, UiCtlTipProc, kTipParam);
  // The cases for these two messages are in GmBlurbProc.
  FrameRegisterMessage(b->frame, GM_UI_MSG_NOTICE_ADDED);
  FrameRegisterMessage(b->frame, GM_UI_MSG_NOTICES_CLEARED);
  uint32_t       index = 0, flags = 0;
  const wchar_t* text  = nullptr;
  bool           any   = false;
  // Takes in the notices already stored when the panel is made; the call moves index on. The |=
  // does not short-circuit, so AddNotice runs for each notice, even after one has been accepted.
  while (CharCliEnumMessages(&index, &text, &flags))
    any |= AddNotice(b, text, flags);
  // Without an accepted notice there is nothing to show, which the queue is told at once.
  if (!any)
    FrameNotify(b->frame, UI_QUEUE_NOTIFY_DONE, 0, nullptr);
  // Starts invisible; Show brings the opacity up.
  FrameSetOpacity(b->frame, 0);
}

}  // namespace

int GmBlurbProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      break;
    case FRAME_MSG_DESTROY:
      delete Rec(hdr);
      *hdr->param = 0;
      break;
    case kMsgShow:
      if (Blurb* b = Rec(hdr))
        Show(b);
      return 1;
    case kMsgHide:
      if (result)
        *static_cast<uint32_t*>(result) = 0;
      if (Blurb* b = Rec(hdr))
        FadeOut(b->frame);
      return 1;
    case GM_UI_MSG_NOTICE_ADDED: {
      Blurb*      b = Rec(hdr);
      const auto* m = static_cast<const CharCliMessageMsg*>(data);
      // A refused notice touches neither the timers nor the queue.
      if (!b || !m || !AddNotice(b, m->text, m->value))
        return 1;
      if (!FrameIsValid(b->frame))
        return 1;
      if (Notify(b->frame, UI_QUEUE_NOTIFY_IS_ACTIVE)) {
        Show(b);
      } else {
        // Set before the requeue, since the Show that follows it is what plays the sound.
        b->flags |= kSoundPending;
        FrameNotify(b->frame, UI_QUEUE_NOTIFY_REQUEUE, 0, nullptr);
      }
      return 1;
    }
    case GM_UI_MSG_NOTICES_CLEARED:
      if (Blurb* b = Rec(hdr)) {
        // The lines are only marked for removal, so their text stays readable during the fade;
        // AddNotice empties the list later.
        b->flags |= kClearPending;
        FadeOut(b->frame);
        FrameNotify(b->frame, UI_QUEUE_NOTIFY_DEQUEUE, 0, nullptr);
      }
      return 1;
    case FRAME_MSG_QUERY_CLOSE:
      // The close is vetoed: the panel only hides.
      if (result)
        *static_cast<uint32_t*>(result) = 1;
      if (Blurb* b = Rec(hdr))
        Dismiss(b->frame);
      return 1;
    case FRAME_MSG_MOUSE_DOWN: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      // Only a double click of button 0 inside the panel dismisses it; other presses go on to the
      // next procedure.
      if (m && m->button == 0 && (m->doubleClick & 1) && m->inside) {
        Dismiss(hdr->frameId);
        return 1;
      }
      break;
    }
    case FRAME_MSG_MEASURE: {
      // The next procedure runs first, so the size written below is the one that stands.
      const int   rc = FrameCallNextProc(hdr, data, result);
      const auto* m  = static_cast<const FrameMeasureRecord*>(data);
      Blurb*      b  = Rec(hdr);
      if (!m || !m->size || !b)
        return rc;
      // Stays 0 by 0 when the list is missing. The height limit of 100000 lets the list grow as
      // tall as its lines need.
      FramePoint size = {0, 0};
      if (FrameId list = List(b))
        FrameMeasure(&size, list, FramePoint{GmBlurbMeasureWidth(m->availWidth), 100000.0f});
      m->size[0] = size.x;
      m->size[1] = size.y;
      return rc;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      Blurb*      b = Rec(hdr);
      if (a && b)
        if (FrameId list = List(b))
          FrameSetRectOrigin(list, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
      break;
    }
    case FRAME_MSG_TIMER: {
      const auto* t = static_cast<const FrameTimerMsg*>(data);
      Blurb*      b = Rec(hdr);
      if (!t || !b)
        return 1;
      // The way out has two steps: DEQUEUE as the fade begins, HIDE when the second timer finds it
      // finished.
      if (t->timerId == kTimerShown) {
        FadeOut(b->frame);
        FrameNotify(b->frame, UI_QUEUE_NOTIFY_DEQUEUE, 0, nullptr);
      } else if (t->timerId == kTimerFaded) {
        FrameKillTimer(b->frame, kTimerFaded);
        FrameNotify(b->frame, UI_QUEUE_NOTIFY_HIDE, 0, nullptr);
      }
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// A notice line: its marked-up text and, unless it is a heading, a bullet.
int GmBlurbLineProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const auto* c    = static_cast<const FrameCreateRecord*>(data);
      const auto* line = c ? reinterpret_cast<const GmBlurbLine*>(c->createParam) : nullptr;
      ASSERTMSG(line, "msg.createParam");
      FrameSetMouseFlags(frame, 0, ~0u);
      // A heading gets its own style and colour and no bullet child, so a later kLineMsgBullet
      // finds nothing to switch.
      const bool heading = (line->flags & GM_NOTICE_HEADING) != 0;
      if (FrameId text = FrameCreate(frame, 0x200, kLineText, CtlTextMlProc, (uintptr_t)line->text, nullptr)) {
        FrameSetMouseFlags(text, 0, ~0u);
        FrameSetTextStyle(text, heading ? 8 : 7);
        if (heading) {
          // The message takes the colour by address, and an enumerator has none.
          const uint32_t colour = kHeadingColour;
          FrameSendMessage(text, CTL_TEXTML_MSG_SET_TEXT_COLOR, const_cast<uint32_t*>(&colour), nullptr);
        }
      }
      if (!heading)
        if (FrameId bullet = FrameCreate(frame, 0x300, kLineBullet, UiCtlBulletProc, 0, nullptr)) {
          FrameSetMouseFlags(bullet, 0, ~0u);
          FrameSendMessage(bullet, UI_BULLET_MSG_SET_STATE, nullptr, nullptr);
        }
      break;
    }
    case FRAME_MSG_GET_INSETS:
      // Two units above and below keep neighbouring lines apart; the sides get none.
      if (result)
        *static_cast<MathRect*>(result) = MathRect{0, 2, 0, 2};
      return 1;
    case kLineMsgBullet:
      if (FrameId bullet = FrameGetChild(frame, kLineBullet)) {
        FrameShow(bullet, data != nullptr);
        // A hidden bullet takes no room in MEASURE and ARRANGE, so switching it changes the width
        // left to the text.
        FrameInvalidateSize(frame);
        FrameInvalidateLayout(frame);
      }
      return 1;
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (!a)
        return 1;
      // Negative client sizes count as 0.
      MathRect margins = {0, 0, a->clientWidth > 0 ? a->clientWidth : 0, a->clientHeight > 0 ? a->clientHeight : 0};
      const FrameId bullet = FrameGetChild(frame, kLineBullet);
      // The bullet is placed first and takes its width out of margins; the text then fills what is
      // left.
      if (bullet && FrameIsShown(bullet))
        FrameMarginsPlace(bullet, LEFT | TOP | MARGINS_CONSUME_H, &margins, nullptr);
      if (FrameId text = FrameGetChild(frame, kLineText))
        FrameMarginsPlace(text, FILL_H | FILL_V, &margins, nullptr);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      const auto* m = static_cast<const FrameMeasureRecord*>(data);
      if (!m || !m->size)
        return 1;
      MathRect   margins  = {0, 0, m->availWidth > 0 ? m->availWidth : 0, m->availHeight > 0 ? m->availHeight : 0};
      FramePoint occupied = {0, 0};
      const FrameId bullet = FrameGetChild(frame, kLineBullet);
      // The same order as in ARRANGE, so the text is measured at the width it will get. Both calls
      // add to occupied, which becomes the line's size.
      if (bullet && FrameIsShown(bullet))
        FrameMarginsMeasure(bullet, LEFT | TOP | MARGINS_CONSUME_H, &margins, &occupied, nullptr);
      if (FrameId text = FrameGetChild(frame, kLineText))
        FrameMarginsMeasure(text, LEFT | TOP | MARGINS_CONSUME_H, &margins, &occupied, nullptr);
      m->size[0] = occupied.x;
      m->size[1] = occupied.y;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
