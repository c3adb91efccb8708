// uihost_run's core action case ("gmcoreaction-menu"), against the realm's
// outpost world with its agents: the test account logs in and character
// select plays Bram in; once the game view shows the player's agent (100)
// and the agent view knows the walking agent beside it (101), the case
// puts an agent status bar with its action menu (styles 0x4000 and 0x20000)
// for agent 101 into the game view. With the system's mouse, a click on the
// menu's button opens it; a click on its entry 25 (go to the agent, for a
// living character the request 49) runs it. The log gets:
//   gmcoreaction bar X0 Y0 X1 Y1   the status bar's rectangle
//   gmcoreaction entries V...      the opened menu's values
//   gmcoreaction open O            whether the list is open after the choice
//   gmcoreaction case done
// The same file's other cases, each once the game view shows the player's
// agent and the agent view knows agent 101:
// "gmcoreaction-default" (the texts world, the NPC 101 standing before the
// player): the view's point over the NPC found by the agent view's pick, a
// double click there with the system's mouse runs its default action:
//   gmcoreaction pick N            view points over the NPC
//   gmcoreaction default D         the NPC's default action
// "gmcoreaction-damage" (the explorable world): the character view's hits of
// the player with skills 11, 12, 11 and 13, and then its hit of an unseen
// character, broadcast by the case as the view sends them (in this program
// the agent view keeps no character record of the player's agent, so the
// realm's hits stop at the character client, and nothing hides the player's
// character): the damage monitor's rows; once the icons' art is in, the
// same hits again and a picture of the monitor; pictures of a part of the
// view before and with the flash:
//   gmcoreaction rows S:A[+]...    each row's skill, amount, count shown
//   gmcoreaction refreshed S:A[+]... the same after the rows faded and the
//                                  four hits came again
//   gmcoreaction flash F           whether the view made its flash
// "gmcoreaction-bundle" (the outpost): "!bundle" makes the player hold a
// bundle; its button is clicked with the system's mouse (44):
//   gmcoreaction bundle shown B    the button shown (enabled and opaque)
//   gmcoreaction bundle after H    the held item after the realm's answer
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avcharaction.h"
#include "ov/char/cli/charequip.h"
#include "ov/comm/commcli.h"
#include "ov/ui/game/gmcoreaction.h"
#include "ov/ui/game/gmdmgmonitor.h"
#include "ov/ui/game/gmview.h"
#include "ov/char/charcli.h"
#include "ov/ui/char/charselect.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 110, PLAYER = 100, OTHER = 101, CHOSEN = 25 };
enum : int32_t { BAR_CODE = 0x7C00, ACTION = 0, DROP = 0, LIST = 1 };

unsigned s_barAt;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Bar() { return View() ? FrameGetChild(View(), BAR_CODE) : 0; }
FrameId Action() { return Bar() ? FrameGetChild(Bar(), ACTION) : 0; }
FrameId List() {
  const FrameId drop = Action() ? FrameGetChild(Action(), DROP) : 0;
  return drop ? FrameGetChild(drop, LIST) : 0;
}
FrameId Entry(uint32_t value) {
  const FrameId list = List();
  for (FrameId item = list ? FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0) : 0; item;
       item = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, item))
    if (FrameGetUserData(item) == value)
      return item;
  return 0;
}

void LogEntries() {
  std::string values;
  const FrameId list = List();
  for (FrameId item = list ? FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0) : 0; item;
       item = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, item))
    values += (values.empty() ? "" : " ") + std::to_string(FrameGetUserData(item));
  LogMsg(1, "uihost: gmcoreaction entries %s", values.c_str());
}

}  // namespace

namespace {

UiHostCaseStep MenuCase(const char* name, unsigned tick) {
  bool                 inPlay;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "gmcoreaction-menu", tick, TICKS_MAX, L"UiHostGmCoreAction", L"Bram", &inPlay);
  if (!inPlay)
    return start;
  if (!s_barAt) {
    if (!View() || CharCliAgentGetControlled() != PLAYER || !AvValidate(PLAYER) || !AvValidate(OTHER))
      return UIHOST_CASE_GOES_ON;
    const FrameId bar = FrameCreate(View(), 0x24000, BAR_CODE, GmStatProc, OTHER, nullptr);
    FrameSetRectOrigin(bar, FramePoint{300, 300}, FramePoint{240, 24});
    s_barAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  const unsigned t = tick - s_barAt;
  if (!Action()) {
    LogMsg(1, "uihost: gmcoreaction menu missing");
    return UIHOST_CASE_DONE;
  }
  if (t == 2) {
    UiHostLogRect("gmcoreaction bar", Bar());
    UiHostPointerKeep();
    UiHostMouse(0, UiHostScreenPoint(Action(), 0.5f, 0.5f));
  } else if (t == 3) {
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, UiHostScreenPoint(Action(), 0.5f, 0.5f));
  } else if (t == 4) {
    UiHostMouse(MOUSEEVENTF_LEFTUP, UiHostScreenPoint(Action(), 0.5f, 0.5f));
  } else if (t == 5) {
    LogEntries();
    if (FrameId entry = Entry(CHOSEN))
      UiHostMouse(0, UiHostScreenPoint(entry, 0.5f, 0.5f));
  } else if (t == 6) {
    if (FrameId entry = Entry(CHOSEN))
      UiHostMouse(MOUSEEVENTF_LEFTDOWN, UiHostScreenPoint(entry, 0.5f, 0.5f));
  } else if (t == 7) {
    if (FrameId entry = Entry(CHOSEN))
      UiHostMouse(MOUSEEVENTF_LEFTUP, UiHostScreenPoint(entry, 0.5f, 0.5f));
  } else if (t == 9) {
    LogMsg(1, "uihost: gmcoreaction open %d", List() ? 1 : 0);
    UiHostPointerRestore();
    LogMsg(1, "uihost: gmcoreaction case done");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}

enum : uint32_t { PICK_MASK = 0x60026DB, OVERLAY = 9 };
unsigned s_at;

// The cases' common start: whether the case's own steps may run, else the
// step to return.
bool Playing(const char* name, const char* mine, unsigned tick, UiHostCaseStep* step) {
  bool inPlay;
  *step = UiHostPlayCaseStart(name, mine, tick, TICKS_MAX, L"UiHostGmCoreAction", L"Bram", &inPlay);
  return inPlay;
}

bool Ready() { return View() && CharCliAgentGetControlled() == PLAYER && AvValidate(PLAYER) && AvValidate(OTHER); }

// A point of the view over the agent, by the agent view's pick on a grid of
// the view's mouse coordinates (a viewport's: -1 to 1 across and up): the
// hit nearest the hits' middle, as fractions of the view.
bool PickPoint(uint32_t agent, float* outX, float* outY) {
  std::vector<FramePoint> hits;
  for (float y = -0.99f; y < 1; y += 0.02f)
    for (float x = -0.99f; x < 1; x += 0.02f)
      if (AvPick(x, y, PICK_MASK) == agent)
        hits.push_back(FramePoint{x, y});
  LogMsg(1, "uihost: gmcoreaction pick %u", (unsigned)hits.size());
  if (hits.empty())
    return false;
  float mx = 0, my = 0;
  for (const FramePoint& p : hits) {
    mx += p.x;
    my += p.y;
  }
  mx /= (float)hits.size();
  my /= (float)hits.size();
  FramePoint best = hits[0];
  for (const FramePoint& p : hits)
    if ((p.x - mx) * (p.x - mx) + (p.y - my) * (p.y - my) <
        (best.x - mx) * (best.x - mx) + (best.y - my) * (best.y - my))
      best = p;
  *outX = (best.x + 1) / 2;
  *outY = (best.y + 1) / 2;
  return true;
}

POINT s_point;

UiHostCaseStep DefaultCase(const char* name, unsigned tick) {
  UiHostCaseStep start;
  if (!Playing(name, "gmcoreaction-default", tick, &start))
    return start;
  if (!s_at) {
    if (Ready())
      s_at = tick;
    return UIHOST_CASE_GOES_ON;
  }
  const unsigned t = tick - s_at;
  if (t == 4) {
    float fx = 0, fy = 0;
    if (!PickPoint(OTHER, &fx, &fy)) {
      LogMsg(1, "uihost: gmcoreaction case done");
      return UIHOST_CASE_DONE;
    }
    s_point = UiHostScreenPoint(View(), fx, fy);
    UiHostPointerKeep();
    UiHostMouse(0, s_point);
  } else if (t == 5) {
    LogMsg(1, "uihost: gmcoreaction default %u", GmCoreActionGetDefault(OTHER));
    // The system makes the second press a double click.
    for (int i = 0; i < 2; ++i) {
      UiHostMouse(MOUSEEVENTF_LEFTDOWN, s_point);
      UiHostMouse(MOUSEEVENTF_LEFTUP, s_point);
    }
  } else if (t == 9) {
    UiHostPointerRestore();
    LogMsg(1, "uihost: gmcoreaction case done");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}

FrameId Monitor() { return View() ? FrameGetChild(View(), GM_CHILD_DAMAGE_MONITOR) : 0; }

// The monitor's rows with a skill: "S:A" with the amount A, and "+" when
// the repeat count shows.
std::string Rows(unsigned* count) {
  std::string   rows;
  *count             = 0;
  const FrameId list = Monitor() ? FrameGetChild(Monitor(), GM_DMG_CHILD_LIST) : 0;
  for (FrameId row = list ? FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0) : 0; row;
       row = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, row)) {
    GmDmgRecord record = {0, 0};
    FrameSendMessage(row, GM_DMG_ROW_MSG_RECORD, nullptr, &record);
    if (!record.skill)
      continue;
    ++*count;
    rows += (rows.empty() ? "" : " ") + std::to_string(record.skill) + ":" + std::to_string(record.amount);
    const FrameId counter = FrameGetChild(row, GM_DMG_ROW_COUNT);
    if (counter && FrameIsShown(counter))
      rows += "+";
  }
  return rows;
}

MathRect Rect(FrameId frame) {
  MathRect   r      = {0, 0, 0, 0};
  FramePoint origin = {0, 0};
  FrameGetRect(&r, frame);
  FrameMapPoint(&origin, frame, FramePoint{0, 0}, 0);
  return MathRect{origin.x, origin.y, origin.x + (r.x1 - r.x0), origin.y + (r.y1 - r.y0)};
}

unsigned s_rowsAt, s_againAt, s_flashAt;
bool     s_artIn;

UiHostCaseStep DamageCase(const char* name, unsigned tick) {
  UiHostCaseStep start;
  if (!Playing(name, "gmcoreaction-damage", tick, &start))
    return start;
  if (!s_at) {
    if (Ready() && UiHostArtReady()) {
      s_at = tick;
      // The monitor is a customisable pane, hidden by default: placed and
      // shown at the view's left.
      if (Monitor()) {
        FrameSetRectOrigin(Monitor(), FramePoint{16, 240}, FramePoint{320, 170});
        GmViewSetChildShown(View(), GM_CHILD_DAMAGE_MONITOR, true, GM_SHOW_CUSTOM);
      }
    }
    return UIHOST_CASE_GOES_ON;
  }
  if (UiHostArtWaitPending())
    return UIHOST_CASE_GOES_ON;
  const unsigned t = tick - s_at;
  if (t == 1)
    UiHostLogRect("gmcoreaction monitor", Monitor());
  // Placed (the pane keeps no hit before its first arrange): the character
  // view's hits of the player, skills 11, 12, 11 and 13 of 10 points each, one
  // a tick.
  if (t >= 1 && t <= 4) {
    const uint32_t skills[4] = {11, 12, 11, 13};
    uint32_t       hit[2]    = {10, skills[t - 1]};
    FrameBroadcastMessage(AV_MSG_DAMAGE_NUMBER, hit, nullptr);
  }
  if (!s_rowsAt) {
    unsigned          count = 0;
    const std::string rows  = Rows(&count);
    if (count == 3) {
      s_rowsAt = tick;
      LogMsg(1, "uihost: gmcoreaction rows %s", rows.c_str());
      UiHostWhenArtReady([] { s_artIn = true; });
    } else if (t > 40) {
      LogMsg(1, "uihost: gmcoreaction rows %s", rows.c_str());
      LogMsg(1, "uihost: gmcoreaction case done");
      return UIHOST_CASE_DONE;
    }
    return UIHOST_CASE_GOES_ON;
  }
  if (!s_artIn)
    return UIHOST_CASE_GOES_ON;
  if (!s_againAt) {
    // The icons' art is in; once every row has faded and been emptied, the
    // same four hits again in one frame: the emptied rows are reused in
    // their order, the first one's icon made twice.
    unsigned count = 0;
    Rows(&count);
    if (count && tick < s_rowsAt + 40)
      return UIHOST_CASE_GOES_ON;
    s_againAt = tick;
    for (uint32_t skill : {11u, 12u, 11u, 13u}) {
      uint32_t hit[2] = {10, skill};
      FrameBroadcastMessage(AV_MSG_DAMAGE_NUMBER, hit, nullptr);
    }
    LogMsg(1, "uihost: gmcoreaction refreshed %s", Rows(&count).c_str());
    return UIHOST_CASE_GOES_ON;
  }
  // A part of the view above the player, away from the HUD's panes: once
  // before the flash, once with it.
  FramePoint size = {0, 0};
  FrameGetMetrics(View(), nullptr, &size, nullptr, nullptr);
  const MathRect view = Rect(View());
  const MathRect part = {view.x0 + size.x * 0.4f, view.y0 + size.y * 0.7f, view.x0 + size.x * 0.6f,
                         view.y0 + size.y * 0.85f};
  if (tick == s_againAt + 2) {
    const MathRect r = Rect(Monitor());
    UiHostPicture("gmcoreaction-damage", &r, 1);
  } else if (!s_flashAt && tick == s_againAt + 3) {
    // The flash lasts 0.25 s: from now on frames step 20 ms, so that the
    // picture after the flash's first frame shows it at once.
    UiHostSteadyClock(20);
    UiHostPicture("gmcoreaction-noflash", &part, 1);
  } else if (!s_flashAt && tick >= s_againAt + 4) {
    s_flashAt       = tick;
    uint32_t hit[2] = {0xFFFF8080, 1};
    FrameBroadcastMessage(AV_MSG_INVISIBLE_HIT, hit, nullptr);
    LogMsg(1, "uihost: gmcoreaction flash %d", FrameGetChild(View(), OVERLAY) ? 1 : 0);
    UiHostPicture("gmcoreaction-flash", &part, 1);
  } else if (s_flashAt && tick >= s_flashAt + 2) {
    LogMsg(1, "uihost: gmcoreaction overlay after %d", FrameGetChild(View(), OVERLAY) ? 1 : 0);
    LogMsg(1, "uihost: gmcoreaction case done");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}

FrameId BundleButton() {
  const FrameId pane = View() ? FrameGetChild(View(), GM_CHILD_BUNDLE) : 0;
  return pane ? FrameGetChild(pane, 0) : 0;
}

unsigned s_shownAt;

UiHostCaseStep BundleCase(const char* name, unsigned tick) {
  UiHostCaseStep start;
  if (!Playing(name, "gmcoreaction-bundle", tick, &start))
    return start;
  if (!s_at) {
    if (Ready()) {
      s_at = tick;
      LogMsg(1, "uihost: gmcoreaction bundle before %d", BundleButton() && FrameIsEnabled(BundleButton()) ? 1 : 0);
      CommCliSendChat(L"!bundle", 0);
    }
    return UIHOST_CASE_GOES_ON;
  }
  const FrameId  button = BundleButton();
  const unsigned t      = tick - s_at;
  if (!s_shownAt) {
    const bool shown = button && FrameIsEnabled(button) && FrameGetOpacity(button) >= 1.0f;
    if (shown || t > 30) {
      LogMsg(1, "uihost: gmcoreaction bundle shown %d", shown ? 1 : 0);
      LogMsg(1, "uihost: gmcoreaction bundle held %u", CharCliGetHeldItem(PLAYER));
      if (!shown) {
        LogMsg(1, "uihost: gmcoreaction case done");
        return UIHOST_CASE_DONE;
      }
      s_shownAt = tick;
      UiHostPointerKeep();
      UiHostMouse(0, UiHostScreenPoint(button, 0.5f, 0.5f));
    }
    return UIHOST_CASE_GOES_ON;
  }
  const unsigned u = tick - s_shownAt;
  if (u == 1) {
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, UiHostScreenPoint(button, 0.5f, 0.5f));
  } else if (u == 2) {
    UiHostMouse(MOUSEEVENTF_LEFTUP, UiHostScreenPoint(button, 0.5f, 0.5f));
  } else if (u == 6) {
    UiHostPointerRestore();
    LogMsg(1, "uihost: gmcoreaction bundle after %u", CharCliGetHeldItem(PLAYER));
    LogMsg(1, "uihost: gmcoreaction bundle enabled %d", button && FrameIsEnabled(button) ? 1 : 0);
    LogMsg(1, "uihost: gmcoreaction case done");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}

}  // namespace

UiHostCaseStep UiHostGmCoreActionCase(const char* name, unsigned tick) {
  for (UiHostCaseStep (*step)(const char*, unsigned) : {MenuCase, DefaultCase, DamageCase, BundleCase}) {
    const UiHostCaseStep s = step(name, tick);
    if (s != UIHOST_CASE_NOT_MINE)
      return s;
  }
  return UIHOST_CASE_NOT_MINE;
}
