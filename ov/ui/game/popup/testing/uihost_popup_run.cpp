// uihost_run's pop-up panels' case ("popup-all", run with -perf), against
// the realm in the test's process with its outpost world: the test account
// logs in and character select plays Bram; in the outpost chat lines ask the
// realm for its announcements (net/realm/realmpopup.h), one after another
// as each shows. The log gets:
//   popup notice N                a notice arrived (the character client's)
//   popup blurb SHAPE             the notice blurb's lines once shown: H a
//                                 heading, b a line with its bullet, - one without
//   popup blurb cleared O A       after the clear: opacity fading to O, whether
//                                 the blurb is still the active panel
//   popup notify text T           a notify text shown (its decoded text)
//   popup unlock queued           the unlock blurb is queued (behind the notify text)
//   popup chat C                  a chat line of comm type C
//   popup hint shown N            the hint panel's broadcast of its number
//   popup hint skill S            1 when the hint panel shows the slot's skill
//   popup bar slot marked M       1 when the skill bar's slot 3 shows its mark
//   popup promotion T             the promotion panel's decoded text
//   popup perf T                  the performance pane's figures line
// Pictures: "popup-notices" (the blurb with three notices), "popup-countdown"
// (the promotion's countdown).
#include <windows.h>

#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charstat.h"
#include "ov/chat/chatcli.h"
#include "ov/comm/commcli.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmview.h"
#include "ov/ui/game/popup/gmpopupint.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uiplace.h"
#include "ov/ui/uiroot.h"

namespace {

enum : uint32_t { TICKS_MAX = 200, PLAYER = 100 };
enum : int32_t { CODE_WATCH = 109, PROMOTION = 270 };

unsigned s_inGameAt;
bool     s_done;

std::string Narrow(const wchar_t* text) {
  std::string out;
  for (const wchar_t* p = text; p && *p; ++p)
    out += *p >= 0x20 && *p < 0x7F ? (char)*p : '?';
  return out;
}

int WatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == GM_UI_MSG_NOTICE_ADDED && data)
    LogMsg(1, "uihost: popup notice %u", static_cast<const CharCliMessageMsg*>(data)->value);
  if (hdr->msgId == GM_HINT_SHOWN_MSG && data)
    LogMsg(1, "uihost: popup hint shown %u", *static_cast<const uint32_t*>(data));
  if (hdr->msgId == UI_MSG_CHAT_LINE && data)
    LogMsg(1, "uihost: popup chat %u", static_cast<const UiMsgChatLine*>(data)->kind);
  return FrameCallNextProc(hdr, data, result);
}

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Queue(int32_t code) { return View() ? FrameGetChild(View(), code) : 0; }
FrameId Blurb() { return FrameGetChild(Queue(GM_CHILD_BLURB), 0); }
FrameId First(FrameId parent) { return parent ? FrameGetRelative(parent, FRAME_REL_CHILD_FIRST, 0) : 0; }

std::string Shape(FrameId blurb) {
  std::string s;
  FrameId     list = FrameGetChild(blurb, 0);
  for (FrameId l = First(list); l; l = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, l)) {
    FrameId bullet = FrameGetChild(l, 1);
    s += !bullet ? 'H' : FrameIsShown(bullet) ? 'b' : '-';
  }
  return s;
}

std::string Decoded(FrameId text, uint32_t msg) {
  CArray<wchar_t> decoded;
  if (text)
    FrameSendMessage(text, msg, nullptr, &decoded);
  return decoded.Count() ? Narrow(decoded.Ptr()) : std::string();
}

void Say(const wchar_t* line) { CommCliSendChat(line, 0); }

void Picture(const char* name, FrameId frame) {
  MathRect r;
  FrameGetRect(&r, frame);
  // A margin for the panel's frame art.
  r.x0 -= 8, r.y0 -= 8, r.x1 += 8, r.y1 += 8;
  UiHostPicture(name, &r, 1);
}

// Waits up to `seconds` for a condition, then goes on.
struct Wait {
  bool (*ready)();
  void (*next)();
  float seconds;
};
Wait s_wait;
void Poll() {
  if (s_wait.ready() || s_wait.seconds <= 0) {
    if (!s_wait.ready())
      LogMsg(1, "uihost: popup waited in vain");
    s_wait.next();
    return;
  }
  s_wait.seconds -= 0.25f;
  UiHostAfter(0.25f, Poll);
}
void When(bool (*ready)(), void (*next)(), float seconds) {
  s_wait = {ready, next, seconds};
  Poll();
}

void Finish() {
  const std::wstring perf = GmPerfGetText(FrameGetChild(View(), GM_CHILD_PERF));
  LogMsg(1, "uihost: popup perf %s", Narrow(perf.c_str()).c_str());
  s_done = true;
}

void Countdown() {
  LogMsg(1, "uihost: popup promotion %s",
         Decoded(FrameGetChild(FrameGetChild(View(), PROMOTION), 0), CTL_TEXTML_MSG_GET_DECODED_TEXT).c_str());
  UiHostWhenArtReady([] {
    Picture("popup-countdown", FrameGetChild(View(), PROMOTION));
    // Two seconds later the countdown has gone on.
    UiHostAfter(2.0f, [] {
      LogMsg(1, "uihost: popup promotion %s",
             Decoded(FrameGetChild(FrameGetChild(View(), PROMOTION), 0), CTL_TEXTML_MSG_GET_DECODED_TEXT).c_str());
      Finish();
    });
  });
}

void Promotion() {
  Say(L"!promotion");
  // The panel, and its text decoded (decoding may finish a frame later).
  When([] {
    const FrameId panel = FrameGetChild(View(), PROMOTION);
    return panel && !Decoded(FrameGetChild(panel, 0), CTL_TEXTML_MSG_GET_DECODED_TEXT).empty();
  },
       [] {
         LogMsg(1, "uihost: popup promotion %s",
                Decoded(FrameGetChild(FrameGetChild(View(), PROMOTION), 0), CTL_TEXTML_MSG_GET_DECODED_TEXT).c_str());
         Say(L"!countdown");
         UiHostAfter(1.5f, Countdown);
       },
       10);
}

FrameId ActiveHint() {
  FrameId a = UiFrameQueueGetActive();
  return a && FrameGetParent(a) == Queue(GM_CHILD_HINT) ? a : 0;
}

void Hint() {
  Say(L"!hint");
  When([] { return ActiveHint() != 0; },
       [] {
         // The slot's skill shown beside the text; the skill bar's slot 3
         // marked (its image's capture effect, child 2).
         LogMsg(1, "uihost: popup hint skill %u", FrameGetChild(ActiveHint(), 2) != 0);
         const FrameId slot = FrameGetChild(FrameGetChild(View(), GM_CHILD_SKILL_BAR), 3);
         LogMsg(1, "uihost: popup bar slot marked %u", FrameGetChild(FrameGetChild(slot, 2), 2) != 0);
         // Dismissed by the view's message for its id: the queue goes on.
         FrameSendMessage(Queue(GM_CHILD_HINT), UI_QUEUE_MSG_DISMISS, (void*)(intptr_t)77, nullptr);
         UiHostAfter(1.5f, Promotion);
       },
       10);
}

void Unlock() {
  // Queued while the notify text shows: its chat line waits for its show.
  Say(L"!unlock");
  When([] { return First(Queue(97)) != 0; },
       [] {
         LogMsg(1, "uihost: popup unlock queued");
         When([] {
           FrameId a = UiFrameQueueGetActive();
           return a && FrameGetParent(a) == Queue(97);
         },
              [] { UiHostAfter(1.0f, Hint); }, 20);
       },
       10);
}

void Notify() {
  Say(L"!notify");
  When([] {
    FrameId a = UiFrameQueueGetActive();
    return a && FrameGetParent(a) == Queue(GM_CHILD_NOTIFY_TEXT) && FrameGetOpacity(a) > 0 &&
           !Decoded(FrameGetChild(a, 0), CTLTEXT_MSG_GET_DECODED).empty();
  },
       [] {
         LogMsg(1, "uihost: popup notify text %s",
                Decoded(FrameGetChild(UiFrameQueueGetActive(), 0), CTLTEXT_MSG_GET_DECODED).c_str());
         Unlock();
       },
       10);
}

void Clear() {
  Say(L"!clearnotices");
  UiHostAfter(2.0f, [] {
    LogMsg(1, "uihost: popup blurb cleared %.1f %u", FrameGetOpacity(Blurb()), UiFrameQueueGetActive() == Blurb());
    Notify();
  });
}

void Notices() {
  Say(L"!notices");
  When([] { return UiFrameQueueGetActive() == Blurb() && Shape(Blurb()).size() == 3 && FrameGetOpacity(Blurb()) >= 1; },
       [] {
         LogMsg(1, "uihost: popup blurb %s", Shape(Blurb()).c_str());
         UiHostWhenArtReady([] {
           Picture("popup-notices", Blurb());
           UiHostAfter(0.5f, Clear);
         });
       },
       10);
}

}  // namespace

UiHostCaseStep UiHostPopupCase(const char* name, unsigned tick) {
  if (strcmp(name, "popup-all"))
    return UIHOST_CASE_NOT_MINE;
  if (s_done)
    return UIHOST_CASE_DONE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    if (FrameId watch = FrameCreate(FrameGetChild(0, 0), 0, CODE_WATCH, WatchProc, 0, L"UiHostPopupWatch")) {
      FrameRegisterMessage(watch, GM_UI_MSG_NOTICE_ADDED);
      FrameRegisterMessage(watch, GM_HINT_SHOWN_MSG);
      FrameRegisterMessage(watch, UI_MSG_CHAT_LINE);
    }
    UiHostLogin(L"UiHostPopup");
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= TICKS_MAX) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  if (!UiHostPlay(L"Bram", tick))
    return UIHOST_CASE_GOES_ON;
  if (!s_inGameAt) {
    if (View() && Blurb() && CharCliAgentGetControlled() == PLAYER) {
      s_inGameAt = tick;
      // The chat module as the chat window starts it.
      ChatStart();
      UiHostAfter(2.0f, Notices);
    }
    return UIHOST_CASE_GOES_ON;
  }
  return UIHOST_CASE_GOES_ON;
}
