// uihost_run's party search case ("party-search"), against the realm's
// outpost world: the test account plays Aria into the outpost, where the
// realm's party server sends the own party and its advertisement; "!partysearch"
// in the chat brings advertisements of every search type and battles of
// every type. The game view's other children are hidden and its
// "PartySearch" window opened at a fixed place. Then, with the system's
// mouse and keyboard: a picture of each enabled tab (its tab clicked), a
// description typed into the advertising row (emptied when the row shows)
// and Enter (party message 168),
// party 10 selected and its merge button clicked (170); the realm's answer
// marks the request, and the withdraw button shows.
// The log gets:
//   ptsearch ready C E                    the window made: the shown categories
//                                         and the enabled tabs (bit per tab)
//   ptsearch tab T                        a tab's picture taken
//   ptsearch own T                        the own advertisement's type after 168
//   ptsearch withdraw shown S             the withdraw button once the request is marked
//   ptsearch done                         the case ended
//   ptsearch waiting ...                  what was missing when the time ran out
// Pictures: "party-search-0" to "party-search-2" (each enabled tab).
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/comm/commcli.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/party/ptsearchrules.h"
#include "ov/ui/game/party/ptsearchwnd.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 300, PLAYER = 100, ASKED = 10 };
enum : int32_t { CHILD_DESCRIPTION = 12, CHILD_TABS = 13 };
constexpr float kWindowX = 120, kWindowY = 60, kWindowW = 720, kWindowH = 400;

bool     s_sent, s_asked, s_done, s_advertised, s_requested;
FrameId  s_window;
uint32_t s_tab;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Tabs() { return s_window ? FrameGetChild(s_window, CHILD_TABS) : 0; }
FrameId Category(uint32_t type) {
  FrameId list = 0;
  const FrameId page = Tabs() ? CtlPageGetPageFrame(Tabs(), 0) : 0;
  if (FrameId view = page ? FrameGetChild(page, 1) : 0)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
  return list ? FrameGetChild(list, (int32_t)type) : 0;
}

void Click(FrameId frame) {
  if (!frame || !FrameIsShown(frame)) {
    LogMsg(1, "uihost: ptsearch nothing to click");
    return;
  }
  const POINT p = UiHostScreenPoint(frame, 0.5f, 0.5f);
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
}

void Type(const wchar_t* text) {
  for (const wchar_t* c = text; *c; ++c) {
    INPUT in[2] = {};
    for (int k = 0; k < 2; ++k) {
      in[k].type       = INPUT_KEYBOARD;
      in[k].ki.wScan   = *c;
      in[k].ki.dwFlags = KEYEVENTF_UNICODE | (k ? KEYEVENTF_KEYUP : 0);
    }
    if (SendInput(2, in, sizeof(INPUT)) != 2)
      LogMsg(2, "uihost: key input refused (%lu)", GetLastError());
  }
}

void Finish() {
  UiHostPointerRestore();
  LogMsg(1, "uihost: ptsearch done");
  s_done = true;
}


void Merge() {
  // Party 10 (type 0, district 1, language 0) selected with the mouse.
  const FrameId cat = Category(0);
  Click(cat ? FrameGetChild(FrameGetChild(cat, 1), ASKED) : 0);
  UiHostAfter(0.5f, [] {
    Click(FrameGetChild(s_window, PT_SEARCH_BTN_MERGE));
    s_requested = true;
  });
}

void Advertise() {
  const FrameId desc = FrameGetChild(s_window, CHILD_DESCRIPTION);
  Click(desc ? FrameGetChild(desc, 0) : 0);
  UiHostAfter(0.3f, [] { Type(L"Realm search"); });
  UiHostAfter(0.8f, [] {
    UiHostPressKey(VK_RETURN);
    s_advertised = true;
  });
}

void NextTab();
void TabPicture() {
  MathRect rect;
  FrameGetRect(&rect, s_window);
  char name[32];
  snprintf(name, sizeof(name), "party-search-%u", s_tab);
  UiHostPicture(name, &rect, 1);
  LogMsg(1, "uihost: ptsearch tab %u", s_tab);
  ++s_tab;
  UiHostAfter(0.5f, NextTab);
}
void NextTab() {
  while (s_tab < PT_SEARCH_LISTS && !CtlPageIsPageEnabled(Tabs(), (int32_t)s_tab))
    ++s_tab;
  if (s_tab >= PT_SEARCH_LISTS) {
    // Back to the parties for the requests.
    Click(FrameGetChild(Tabs(), ~0));
    UiHostAfter(0.5f, Advertise);
    return;
  }
  if (s_tab)
    Click(FrameGetChild(Tabs(), ~(int32_t)s_tab));
  UiHostAfter(1.0f, [] { UiHostWhenArtReady(TabPicture); });
}

void Open() {
  UiHostPointerKeep();
  for (FrameId child = FrameGetRelative(View(), FRAME_REL_CHILD_FIRST, 0); child;
       child = FrameGetRelative(View(), FRAME_REL_CHILD_NEXT, child))
    FrameShow(child, false);
  s_window = GmViewOpenDialog(View(), DLG_PARTY_SEARCH, true, 0);
  if (!s_window) {
    LogMsg(1, "uihost: ptsearch no window");
    Finish();
    return;
  }
  FrameSetRectOrigin(s_window, FramePoint{kWindowX, kWindowY}, FramePoint{kWindowW, kWindowH});
  FrameLayoutPass();
  uint32_t shown = 0, tabs = 0;
  for (uint32_t t = 0; t < PT_SEARCH_TYPES; ++t)
    shown += Category(t) && FrameIsShown(Category(t));
  for (uint32_t p = 0; p < PT_SEARCH_LISTS; ++p)
    tabs |= CtlPageIsPageEnabled(Tabs(), (int32_t)p) ? 1u << p : 0u;
  LogMsg(1, "uihost: ptsearch ready %u %u", shown, tabs);
  UiHostAfter(1.0f, [] { UiHostWhenArtReady(NextTab); });
}

bool WorldIn() { return View() && PartyCliIsLeader() && PartyCliSearchGetEntry(2); }
bool SearchIn() { return PartyCliSearchGetEntry(14) && PartyCliGetBattle(30); }

}  // namespace

UiHostCaseStep UiHostPartySearchCase(const char* name, unsigned tick) {
  if (strcmp(name, "party-search"))
    return UIHOST_CASE_NOT_MINE;
  if (s_done)
    return UIHOST_CASE_DONE;
  bool                 inPlay = false;
  const UiHostCaseStep step   = UiHostPlayCaseStart(name, "party-search", tick, TICKS_MAX, L"UiHostPartySearch",
                                                    L"Aria", &inPlay);
  if (!inPlay) {
    if (step == UIHOST_CASE_DONE)
      LogMsg(1, "uihost: ptsearch waiting: view %d leader %d world %d search %d window %d tab %u", View() ? 1 : 0,
             PartyCliIsLeader() ? 1 : 0, WorldIn() ? 1 : 0, SearchIn() ? 1 : 0, s_window ? 1 : 0, s_tab);
    return step;
  }
  if (!s_sent && WorldIn() && CharCliAgentGetControlled() == PLAYER) {
    s_sent = true;
    CommCliSendChat(L"!partysearch", 0);
  }
  if (s_sent && !s_asked && SearchIn()) {
    s_asked = true;
    UiHostWhenArtReady(Open);
  }
  if (s_advertised) {
    if (const PartySearchEntry* own = PartyCliSearchGetEntry(PartyCliSearchGetOwnId()))
      if (wcsncmp(own->description, L"Realm Party", PT_SEARCH_DESC_CHARS)) {
        s_advertised = false;
        LogMsg(1, "uihost: ptsearch own %u", own->value1);
        UiHostAfter(0.5f, Merge);
      }
  }
  // The realm's answer marks the request to party 10.
  if (s_requested && PartyCliSearchInSet1(ASKED)) {
    s_requested = false;
    const FrameId withdraw = FrameGetChild(s_window, PT_SEARCH_BTN_WITHDRAW);
    LogMsg(1, "uihost: ptsearch withdraw shown %d", withdraw && FrameIsShown(withdraw) ? 1 : 0);
    UiHostAfter(0.5f, Finish);
  }
  return UIHOST_CASE_GOES_ON;
}
