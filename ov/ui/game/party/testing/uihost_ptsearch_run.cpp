// uihost_run's party search case ("party-search"), against the realm's
// outpost world: the test account plays Aria into the outpost, where the
// realm's party server sends the own party and its advertisement; "!partysearch"
// in the chat brings advertisements of every search type, battles of every
// type, the player's hero pool and the outpost's henchmen. The game view's
// other children are hidden and its "PartySearch" window opened at a fixed
// place. Then, with the system's mouse and keyboard: a picture of each
// enabled tab (its tab clicked); on the heroes' tab the first hero (hero
// 3, profession 1) selected and added (character message 28), on the
// henchmen's tab henchman 121 selected and added (party message 157), the
// pictures of these two taken with the added one marked in the party; back
// on the parties' tab a description typed into the advertising row
// (emptied when the row shows) and Enter (168), the search type changed in
// its drop list (172), party 10 selected and its merge button clicked
// (170), the withdraw button that the realm's answer shows clicked (171),
// party 11's request to the own party accepted (170: the parties merge),
// and the whisper button, which opens the chat window's whisper to that
// party's leader.
// The log gets:
//   ptsearch ready C E                    the window made: the shown categories
//                                         and the enabled tabs (bit per tab)
//   ptsearch tab T                        a tab's picture taken
//   ptsearch heroes H...                  the hero list's entries in order
//   ptsearch henchmen A...                the henchman list's entries in order
//   ptsearch hero in party H              the added hero active (1) or not
//   ptsearch henchman in party A          the added henchman in the party
//   ptsearch own T                        the own advertisement's type after 168
//   ptsearch type T                       the own advertisement's type after 172
//   ptsearch withdraw shown S E           the withdraw button once the request is marked
//   ptsearch withdrawn R                  the request after 171 (0: gone)
//   ptsearch accept shown S E             the accept button with party 11 selected
//   ptsearch accepted B                   paired both ways after 170 (1)
//   ptsearch whisper NAME                 the chat window's whisper name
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
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charstat.h"
#include "ov/comm/commcli.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/gmview.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/party/ptformint.h"
#include "ov/ui/game/party/ptsearchrules.h"
#include "ov/ui/game/party/ptsearchwnd.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 400, PLAYER = 100, ASKED = 10, ASKING = 11, HERO = 3, HENCHMAN = 121, NEW_TYPE_ROW = 1 };
enum : int32_t { CHILD_DESCRIPTION = 12, CHILD_TABS = 13, CHAT_NAME_EDIT = 2 };
constexpr float kWindowX = 120, kWindowY = 60, kWindowW = 720, kWindowH = 400;

bool     s_sent, s_asked, s_done, s_advertised, s_typed, s_requested, s_withdrawn, s_accepted, s_heroAdded,
         s_henchAdded;
FrameId  s_window;
uint32_t s_tab, s_ownType;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Tabs() { return s_window ? FrameGetChild(s_window, CHILD_TABS) : 0; }
// The list of a page's view: categories of the parties' page, entries of
// the others.
FrameId List(uint32_t p) {
  FrameId list = 0;
  const FrameId page = Tabs() ? CtlPageGetPageFrame(Tabs(), (int32_t)p) : 0;
  if (FrameId view = page ? FrameGetChild(page, 1) : 0)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
  return list;
}
FrameId Category(uint32_t type) {
  const FrameId list = List(PT_SEARCH_LIST_PARTIES);
  return list ? FrameGetChild(list, (int32_t)type) : 0;
}
FrameId Party(uint32_t type, uint32_t id) {
  const FrameId cat = Category(type);
  return cat ? FrameGetChild(FrameGetChild(cat, 1), (int32_t)id) : 0;
}
FrameId Button(uint32_t b) { return s_window ? FrameGetChild(s_window, (int32_t)b) : 0; }
FrameId TypeList() {
  const FrameId desc = s_window ? FrameGetChild(s_window, CHILD_DESCRIPTION) : 0;
  return desc ? FrameGetChild(desc, 1) : 0;
}

void Click(FrameId frame, float fx = 0.5f, float fy = 0.5f) {
  if (!frame || !FrameIsShown(frame)) {
    LogMsg(1, "uihost: ptsearch nothing to click");
    return;
  }
  const POINT p = UiHostScreenPoint(frame, fx, fy);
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

// The entries of a member page, in their order.
void LogEntries(uint32_t p, const char* what) {
  std::string line;
  const FrameId list = List(p);
  for (FrameId c = list ? FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0) : 0; c;
       c = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, c))
    line += " " + std::to_string(FrameGetChildCode(c));
  LogMsg(1, "uihost: ptsearch %s%s", what, line.c_str());
}

// The whisper button with party 11 selected: the chat window's whisper.
void Whisper() {
  if (FrameId chat = FrameGetChild(View(), GM_CHILD_CHAT))
    FrameShow(chat, true);
  Click(Button(PT_SEARCH_BTN_WHISPER));
  UiHostAfter(0.5f, [] {
    wchar_t       name[32] = {0};
    const FrameId chat     = FrameGetChild(View(), GM_CHILD_CHAT);
    if (FrameId edit = chat ? FrameGetChild(chat, CHAT_NAME_EDIT) : 0)
      FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, ptform::Word(32), name);
    char narrow[32] = {0};
    for (int i = 0; i < 31 && name[i]; ++i)
      narrow[i] = (char)name[i];
    LogMsg(1, "uihost: ptsearch whisper %s", narrow);
    UiHostAfter(0.5f, Finish);
  });
}

// Party 11 (type 1), which asks the own party, selected and its request
// accepted: the parties merge (170).
void Accept() {
  Click(Party(1, ASKING));
  UiHostAfter(0.5f, [] {
    const FrameId accept = Button(PT_SEARCH_BTN_ACCEPT);
    LogMsg(1, "uihost: ptsearch accept shown %d %d", accept && FrameIsShown(accept) ? 1 : 0,
           accept && FrameIsEnabled(accept) ? 1 : 0);
    Click(accept);
    s_accepted = true;
  });
}

// The withdraw button, shown in the merge button's place.
void Withdraw() {
  Click(Button(PT_SEARCH_BTN_WITHDRAW));
  s_withdrawn = true;
}

void Merge() {
  // Party 10 (type 0, district 1, language 0) selected with the mouse.
  Click(Party(0, ASKED));
  UiHostAfter(0.5f, [] {
    Click(Button(PT_SEARCH_BTN_MERGE));
    s_requested = true;
  });
}

// The search type's drop list opened and its second row chosen: the own
// advertisement's type changes (172).
void ChangeType() {
  Click(TypeList());
  UiHostAfter(0.6f, [] {
    if (FrameId popup = FrameGetChild(TypeList(), 0))
      UiHostMouse(0, UiHostScreenPoint(popup, 0.5f, 0.5f));
    UiHostAfter(0.4f, [] {
      const FrameId popup  = FrameGetChild(TypeList(), 0);
      const float   middle = UiHostListRowMiddle(popup, NEW_TYPE_ROW);
      Click(middle < 0 ? 0 : popup, 0.5f, middle);
      s_typed = true;
    });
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
// On the heroes' and henchmen's tabs: the first hero, henchman 121, added;
// their pictures follow once the realm has taken them into the party.
void TabAction() {
  if (s_tab == PT_SEARCH_LIST_HEROES) {
    LogEntries(s_tab, "heroes");
    Click(FrameGetChild(List(s_tab), (int32_t)HERO));
    UiHostAfter(0.5f, [] {
      Click(Button(PT_SEARCH_BTN_HERO_ADD));
      s_heroAdded = true;
    });
    return;
  }
  if (s_tab == PT_SEARCH_LIST_HENCHMEN) {
    LogEntries(s_tab, "henchmen");
    Click(FrameGetChild(List(s_tab), (int32_t)HENCHMAN));
    UiHostAfter(0.5f, [] {
      Click(Button(PT_SEARCH_BTN_HENCH_ADD));
      s_henchAdded = true;
    });
    return;
  }
  UiHostWhenArtReady(TabPicture);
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
  UiHostAfter(1.0f, TabAction);
}

// The added hero's or henchman's entry: its in-party mark logged, then the
// tab's picture.
template <uint32_t LIST, uint32_t ID>
void LogInParty() {
  uint32_t in = 0;
  if (FrameId item = FrameGetChild(List(LIST), (int32_t)ID))
    FrameSendMessage(item, PT_SEARCH_MEMBER_MSG_GET_IN_PARTY, nullptr, &in);
  LogMsg(1, "uihost: ptsearch %s in party %u", LIST == PT_SEARCH_LIST_HEROES ? "hero" : "henchman", in);
  UiHostWhenArtReady(TabPicture);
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
  UiHostAfter(1.0f, NextTab);
}

bool WorldIn() { return View() && PartyCliIsLeader() && PartyCliSearchGetEntry(2); }
bool SearchIn() {
  uint32_t cursor = 0, index = 0;
  return PartyCliSearchGetEntry(14) && PartyCliGetBattle(30) && CharCliGetHeroData(9) && CharCliEnumHenchmen(&index) &&
         CharCliHeroEnumPool(&cursor);
}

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
  if (s_heroAdded) {
    if (const CharCliHeroData* h = CharCliGetHeroData(HERO))
      if (h->agent) {
        s_heroAdded = false;
        UiHostAfter(0.5f, LogInParty<PT_SEARCH_LIST_HEROES, HERO>);
      }
  }
  if (s_henchAdded) {
    uint32_t index = 0;
    if (PartyCliFindHenchman(0, HENCHMAN, &index)) {
      s_henchAdded = false;
      UiHostAfter(0.5f, LogInParty<PT_SEARCH_LIST_HENCHMEN, HENCHMAN>);
    }
  }
  if (s_advertised) {
    if (const PartySearchEntry* own = PartyCliSearchGetEntry(PartyCliSearchGetOwnId()))
      if (wcsncmp(own->description, L"Realm Party", PT_SEARCH_DESC_CHARS)) {
        s_advertised = false;
        s_ownType = own->value1;
        LogMsg(1, "uihost: ptsearch own %u", own->value1);
        UiHostAfter(0.5f, ChangeType);
      }
  }
  if (s_typed) {
    if (const PartySearchEntry* own = PartyCliSearchGetEntry(PartyCliSearchGetOwnId()))
      if (own->value1 != s_ownType) {
        s_typed = false;
        LogMsg(1, "uihost: ptsearch type %u", own->value1);
        UiHostAfter(0.5f, Merge);
      }
  }
  // The realm's answer marks the request to party 10.
  if (s_requested && PartyCliSearchInSet1(ASKED)) {
    s_requested = false;
    UiHostAfter(0.5f, [] {
      const FrameId withdraw = Button(PT_SEARCH_BTN_WITHDRAW);
      LogMsg(1, "uihost: ptsearch withdraw shown %d %d", withdraw && FrameIsShown(withdraw) ? 1 : 0,
             withdraw && FrameIsEnabled(withdraw) ? 1 : 0);
      Withdraw();
    });
  }
  if (s_withdrawn && !PartyCliSearchInSet1(ASKED)) {
    s_withdrawn = false;
    LogMsg(1, "uihost: ptsearch withdrawn 0");
    UiHostAfter(0.5f, Accept);
  }
  // The realm's answer pairs the own party with party 11 both ways.
  if (s_accepted && PartyCliSearchInSet1(ASKING)) {
    s_accepted = false;
    LogMsg(1, "uihost: ptsearch accepted %d", PartyCliSearchInSet2(ASKING) ? 1 : 0);
    UiHostAfter(0.5f, Whisper);
  }
  return UIHOST_CASE_GOES_ON;
}
