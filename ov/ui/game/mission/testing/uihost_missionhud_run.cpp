// uihost_run's mission HUD case ("missionhud-cutscene"), against the realm
// in the test's process with its outpost world and its scene: the test
// account logs in and character select plays Bram; the realm's scene
// begins over the game view, and the cut scene layer shows its bars, its
// skip button and the scene's subtitle. The skip button is pressed with
// the system's mouse; the realm's vote and skip end the scene. Then the
// realm's mission HUD scripts ("!missionhud", "!missionhudclear",
// "!missionhudreward", "!missionhudobjective"): the party's wait line with its countdown over the
// mission status pane, its cancel button pressed with the system's mouse,
// the line removed and the score boxes shown, a mission completed, then
// its primary objective gained (the completion model F played). The log
// gets:
//   missionhud started W H BOTTOM TOP   the root's size and the bars' heights
//   missionhud subtitle X Y W H         the subtitle's rectangle
//   missionhud skip X Y W H             the skip button's rectangle
//   missionhud ended BARS SKIP          children left once the scene ended
//   missionhud line TEXT CLOCK BUTTON   the wait line's text, clock and
//                                       cancel button (1 each when there)
//   missionhud cancel enabled E         the cancel button after the press
//   missionhud boxes SHOWN IDS          the score boxes once the line went
//   missionhud progress IDS             the progress pane's items
//   missionhud completion N R           the display's notes and rewards
//   missionhud chat N                   chat lines posted (channel 10)
//   missionhud objective R N            the primary objective's reward shown,
//                                       the chat lines posted by then
// Pictures "missionhud-cutscene" (the bottom bar with its subtitle and the
// skip button), "missionhud-status" (the wait line) and "missionhud-boxes"
// (the script's score box).
#include <windows.h>

#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/cinematic/cinecli.h"
#include "ov/comm/commcli.h"
#include "ov/ui/uiplace.h"
#include "ov/ui/uiroot.h"
#include "ov/ui/game/mission/missionwnd.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t {
  TICKS_MAX = 300, CINE_LAYER = 1, MISSION_STATUS = 85, MISSION_PROGRESS = 84, COMPLETE = 8,
};

bool     s_started, s_pressed, s_done, s_lineSeen, s_cancelled, s_boxesSeen, s_rewardSeen;
unsigned s_endAt, s_hudAt, s_clearAt, s_rewardAt, s_objectiveAt, s_chat;
bool     s_objectiveSent;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Layer() { return View() ? FrameGetChild(View(), CINE_LAYER) : 0; }
FrameId Child(uint32_t code) { return Layer() ? FrameGetChild(Layer(), (int32_t)code) : 0; }

// The mission status pane: the placement item of "MissionStatus".
FrameId Pane() {
  const FrameId queue = View() ? FrameGetChild(View(), MISSION_STATUS) : 0;
  return queue ? UiPlacementGetItem(queue, 0) : 0;
}
FrameId Line() { return Pane() ? FrameGetChild(Pane(), 1) : 0; }
FrameId Boxes() { return Pane() ? FrameGetChild(Pane(), 0) : 0; }

std::string Codes(FrameId parent, int32_t last) {
  std::string out;
  for (int32_t code = 0; parent && code <= last; ++code)
    if (FrameGetChild(parent, code))
      out += (out.empty() ? "" : ",") + std::to_string(code);
  return out.empty() ? std::string("-") : out;
}

int ChatProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == UI_MSG_CHAT_LINE && data && static_cast<const UiMsgChatLine*>(data)->kind == 10)
    ++s_chat;
  return FrameCallNextProc(hdr, data, result);
}

void Click(FrameId frame) {
  UiHostPointerKeep();
  const POINT p = UiHostScreenPoint(frame, 0.5f, 0.5f);
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
}

void LogRect(const char* what, FrameId frame) {
  MathRect r = {};
  if (frame)
    FrameGetRect(&r, frame);
  LogMsg(1, "uihost: missionhud %s %.0f %.0f %.0f %.0f", what, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
}

void Press() {
  const FrameId skip = Child(GM_CINE_CHILD_SKIP);
  if (!skip) {
    LogMsg(1, "uihost: missionhud nothing to press");
    return;
  }
  Click(skip);
  UiHostAfter(0.3f, [] {
    s_pressed = true;
    UiHostPointerRestore();
  });
}

void Shown() {
  // The rectangles while the first subtitle shows (a slow machine may wait
  // for the art past it), then the picture.
  LogRect("subtitle", Child(GM_CINE_CHILD_SUBTITLE));
  LogRect("skip", Child(GM_CINE_CHILD_SKIP));
  UiHostWhenArtReady([] {
    MathRect r = {};
    if (FrameId bottom = Child(GM_CINE_CHILD_BOTTOM))
      FrameGetRect(&r, bottom);
    UiHostPicture("missionhud-cutscene", &r, 1);
    UiHostAfter(0.5f, Press);
  });
}

void Cancel() {
  const FrameId button = Line() ? FrameGetChild(Line(), GM_STATUS_CHILD_BUTTON1) : 0;
  if (!button) {
    LogMsg(1, "uihost: missionhud nothing to press");
    return;
  }
  Click(button);
  UiHostAfter(0.3f, [] {
    const FrameId button = Line() ? FrameGetChild(Line(), GM_STATUS_CHILD_BUTTON1) : 0;
    LogMsg(1, "uihost: missionhud cancel enabled %d", button ? (int)FrameIsEnabled(button) : -1);
    UiHostPointerRestore();
    s_cancelled = true;
  });
}

}  // namespace

UiHostCaseStep UiHostMissionHudCase(const char* name, unsigned tick) {
  bool                 inPlay = false;
  const UiHostCaseStep step =
      UiHostPlayCaseStart(name, "missionhud-cutscene", tick, TICKS_MAX, L"UiHostMissionHud", L"Bram", &inPlay);
  if (!inPlay)
    return step;
  if (s_done)
    return UIHOST_CASE_DONE;
  if (!s_started) {
    // The scene's bars, skip button and first subtitle.
    if (Child(GM_CINE_CHILD_BOTTOM) && Child(GM_CINE_CHILD_SKIP) && Child(GM_CINE_CHILD_SUBTITLE)) {
      s_started = true;
      MathRect root = {}, bottom = {}, top = {};
      FrameGetRect(&root, FrameGetChild(0, 0));
      FrameGetRect(&bottom, Child(GM_CINE_CHILD_BOTTOM));
      FrameGetRect(&top, Child(GM_CINE_CHILD_TOP));
      LogMsg(1, "uihost: missionhud started %.0f %.0f %.2f %.2f", root.x1 - root.x0, root.y1 - root.y0,
             bottom.y1 - bottom.y0, top.y1 - top.y0);
      UiHostAfter(0.5f, Shown);
    }
    return UIHOST_CASE_GOES_ON;
  }
  if (s_pressed && !s_endAt && !CinematicCliIsRunning()) {
    s_endAt = tick;
  }
  if (s_endAt && tick == s_endAt + 2) {
    LogMsg(1, "uihost: missionhud ended %d %d", Child(GM_CINE_CHILD_BOTTOM) || Child(GM_CINE_CHILD_TOP) ? 1 : 0,
           Child(GM_CINE_CHILD_SKIP) ? 1 : 0);
    if (FrameId watch = FrameCreate(FrameGetChild(0, 0), 0, 108, ChatProc, 0, L"UiHostMissionHudChat"))
      FrameRegisterMessage(watch, UI_MSG_CHAT_LINE);
    CommCliSendChat(L"!missionhud", 0);
    s_hudAt = tick;
  }
  // The wait line with its countdown and cancel button.
  if (s_hudAt && !s_lineSeen && Line() && FrameGetChild(Line(), GM_STATUS_CHILD_CLOCK)) {
    s_lineSeen = true;
    LogMsg(1, "uihost: missionhud line %d %d %d", FrameGetChild(Line(), GM_STATUS_CHILD_TEXT) ? 1 : 0,
           FrameGetChild(Line(), GM_STATUS_CHILD_CLOCK) ? 1 : 0,
           FrameGetChild(Line(), GM_STATUS_CHILD_BUTTON1) ? 1 : 0);
    UiHostAfter(0.5f, [] {
      UiHostWhenArtReady([] {
        MathRect r = {};
        if (Line())
          FrameGetRect(&r, Line());
        UiHostPicture("missionhud-status", &r, 1);
        UiHostAfter(0.5f, Cancel);
      });
    });
  }
  if (s_cancelled && !s_clearAt) {
    CommCliSendChat(L"!missionhudclear", 0);
    s_clearAt = tick;
  }
  // The line gone: the score boxes.
  if (s_clearAt && !s_boxesSeen && !Line() && Boxes() && FrameIsShown(Boxes()) && FrameGetChild(Boxes(), 2)) {
    s_boxesSeen = true;
    LogMsg(1, "uihost: missionhud boxes %d %s", FrameIsShown(Boxes()) ? 1 : 0, Codes(Boxes(), 5).c_str());
    const FrameId progress = View() ? FrameGetChild(View(), MISSION_PROGRESS) : 0;
    LogMsg(1, "uihost: missionhud progress %s", Codes(progress, 31).c_str());
    UiHostAfter(0.5f, [] {
      UiHostWhenArtReady([] {
        MathRect r = {};
        if (FrameId box = Boxes() ? FrameGetChild(Boxes(), 2) : 0)
          FrameGetRect(&r, box);
        UiHostPicture("missionhud-boxes", &r, 1);
        UiHostAfter(0.5f, [] {
          CommCliSendChat(L"!missionhudreward", 0);
          s_rewardAt = 1;
        });
      });
    });
  }
  // A mission completed: the display's texts, and the lines posted.
  const FrameId complete = View() ? FrameGetChild(View(), COMPLETE) : 0;
  if (s_rewardAt && !s_rewardSeen && complete && FrameGetChild(complete, 1)) {
    s_rewardSeen = true;
    s_rewardAt   = tick;
  }
  if (s_rewardSeen && tick == s_rewardAt + 3) {
    LogMsg(1, "uihost: missionhud completion %d %d", complete && FrameGetChild(complete, 0) ? 1 : 0,
           complete && FrameGetChild(complete, 1) ? 1 : 0);
    LogMsg(1, "uihost: missionhud chat %u", s_chat);
    // Then the primary objective: the display plays model F (the log says
    // when a model or its action is missing).
    CommCliSendChat(L"!missionhudobjective", 0);
    s_objectiveSent = true;
  }
  if (s_objectiveSent && !s_objectiveAt)
    s_objectiveAt = tick;
  if (s_objectiveAt && tick == s_objectiveAt + 4) {
    LogMsg(1, "uihost: missionhud objective %d %u", complete && FrameGetChild(complete, 1) ? 1 : 0, s_chat);
    LogMsg(1, "uihost: case done");
    s_done = true;
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}
