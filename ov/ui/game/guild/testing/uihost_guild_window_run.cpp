// uihost_run's guild window case ("guildwnd-pages"), against the realm's
// outpost world with the guild window's world (net/realm/realmguild.cpp):
// the test account logs in and character select plays Bram; once the
// guild's roster is in, the window is chosen on the start menu. Then, with
// the system's mouse and keyboard: a member promoted through its
// line's menu and the confirmation; a name typed into the membership
// editor and invited, after the gold confirmation; the status and alliance
// tabs, where the leader accepts the alliance invitation; the invitations
// tab. The log gets:
//   guild categories R...          the roster's categories, top down
//   guild lines R N,N              a category's lines, top down
//   guild result ID CODE           every transaction result
//   guild chat line                a chat-log line posted
//   guild confirm C                the editor's confirmation shown (1)
//   guild tab T                    the tab shown after a click on it
//   guild case done
// Pictures of the window: "guild-roster", "guild-status",
// "guild-alliance", "guild-invitations".
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "ov/char/charcli.h"
#include "ov/guild/guildcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/guild/guildwnd.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t {
  TICKS_MAX = 240, PLAYER = 100, UI_MSG_CHAT_LINE = 0x1000007E, MEMBERS = 6,
  START_BAR = 110, START_ITEM_GUILD = 5,
};
enum : int32_t { CODE_WATCH = 109, GUILD_DIALOG = 18 + 14 };

unsigned s_openAt, s_menuAt;
bool     s_asked, s_done;

std::string Narrow(const wchar_t* text) {
  std::string out;
  for (const wchar_t* p = text; p && *p; ++p)
    out += *p < 0x80 ? (char)*p : '?';
  return out;
}

int WatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == UI_MSG_GUILD_RESULT && data) {
    const uint32_t* r = static_cast<const uint32_t*>(data);
    LogMsg(1, "uihost: guild result %u %u", r[0], r[1]);
  } else if (hdr->msgId == UI_MSG_CHAT_LINE) {
    LogMsg(1, "uihost: guild chat line");
  }
  return FrameCallNextProc(hdr, data, result);
}

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Window() { return View() ? FrameGetChild(View(), GUILD_DIALOG) : 0; }
FrameId StartButton() { return View() ? FrameGetChild(View(), START_BAR) : 0; }
FrameId StartEntry() {
  const FrameId list = StartButton() ? FrameGetChild(StartButton(), 0) : 0;
  return list ? FrameGetChild(list, START_ITEM_GUILD) : 0;
}
FrameId Nav() { return FrameGetChild(Window(), GUILD_WND_CHILD_PAGE); }
FrameId Tabs() { return FrameGetChild(Nav(), 3); }
FrameId TabPage(int32_t page) { return Tabs() ? CtlPageGetPageFrame(Tabs(), page) : 0; }
FrameId PageOfView(FrameId view) {
  FrameId page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}
FrameId Item(FrameId list, uint32_t code) {
  FrameId item = 0;
  if (list)
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, reinterpret_cast<void*>((uintptr_t)code), &item);
  return item;
}
template <class F>
void EachItem(FrameId list, F f) {
  FrameId              item = 0;
  int32_t              code = 0;
  CtlFrameListRelative r    = {CTL_FRAMELIST_FIRST, 0, &item, &code};
  if (list)
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
  while (item) {
    f(item, code);
    item                       = 0;
    CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &item, &code};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
  }
}
// The roster's categories, and a category's lines (list child 2).
FrameId Categories() { return PageOfView(FrameGetChild(FrameGetChild(TabPage(0), 0), 0)); }
FrameId Category(uint32_t rank) { return Item(Categories(), rank); }
FrameId LineOf(uint32_t rank, const wchar_t* name) {
  FrameId found = 0;
  EachItem(FrameGetChild(Category(rank), 2), [&](FrameId line, int32_t code) {
    const GuildCliMember* m = GuildCliGetMember((uint32_t)code);
    if (m && !wcscmp(m->displayName, name))
      found = line;
  });
  return found;
}

void LogRoster() {
  std::string codes;
  EachItem(Categories(), [&](FrameId, int32_t code) { codes += std::to_string(code); });
  LogMsg(1, "uihost: guild categories %s", codes.c_str());
  for (uint32_t rank : {3u, 4u}) {
    std::string names;
    EachItem(FrameGetChild(Category(rank), 2), [&](FrameId, int32_t code) {
      const GuildCliMember* m = GuildCliGetMember((uint32_t)code);
      names += (names.empty() ? "" : ",") + Narrow(m ? m->displayName : L"?");
    });
    LogMsg(1, "uihost: guild lines %u %s", rank, names.c_str());
  }
}

void Click(FrameId frame, float fx = 0.5f, float fy = 0.5f) {
  if (!frame) {
    LogMsg(1, "uihost: guild nothing to click");
    return;
  }
  const POINT p = UiHostScreenPoint(frame, fx, fy);
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
}

// Typed into the focused edit box as the keyboard gives each letter.
void Type(const char* text) {
  HWND window = static_cast<HWND>(GrDeviceGetWindow(nullptr));
  for (const char* c = text; *c; ++c) {
    const UINT   vk   = (UINT)toupper((unsigned char)*c);
    const UINT   scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    const LPARAM down = (LPARAM)(1 | scan << 16);
    PostMessageW(window, WM_KEYDOWN, (WPARAM)vk, down);
    PostMessageW(window, WM_CHAR, (WPARAM)*c, down);
    PostMessageW(window, WM_KEYUP, (WPARAM)vk, down | (LPARAM)0xC0000000);
  }
}

void Picture(const char* name) {
  MathRect r;
  FrameGetRect(&r, Window());
  UiHostPicture(name, &r, 1);
}

void ClickTab(int32_t page, void (*next)()) {
  // A tab is the pages control's child under the page code's complement.
  Click(FrameGetChild(Tabs(), ~page));
  static void (*s_next)();
  static int32_t s_page;
  s_next = next;
  s_page = page;
  UiHostAfter(0.6f, [] {
    int32_t current = -1;
    FrameSendMessage(Tabs(), CTL_PAGE_MSG_GET_CURRENT, nullptr, &current);
    LogMsg(1, "uihost: guild tab %d", current);
    (void)s_page;
    s_next();
  });
}

void Finish() {
  UiHostPointerRestore();
  LogMsg(1, "uihost: guild case done");
  s_done = true;
}

void Invitations() {
  UiHostWhenArtReady([] {
    Picture("guild-invitations");
    UiHostAfter(0.5f, Finish);
  });
}

// The alliance tab: the incoming invitation accepted as the leader.
void Alliance() {
  UiHostWhenArtReady([] {
    Picture("guild-alliance");
    UiHostAfter(0.5f, [] {
      const FrameId invites = FrameGetChild(TabPage(3), 2);
      Click(FrameGetChild(invites, 2));
      UiHostAfter(1.5f, [] { ClickTab(2, Invitations); });
    });
  });
}

void Status() {
  UiHostWhenArtReady([] {
    Picture("guild-status");
    UiHostAfter(0.5f, [] { ClickTab(3, Alliance); });
  });
}

// The membership editor under the invited: a name typed, invite, Yes.
void InviteMember() {
  const FrameId editor = FrameGetChild(Category(GUILD_RANK_INVITED), 1);
  Click(FrameGetChild(editor, 1));
  UiHostAfter(0.4f, [] {
    Type("Newbie");
    UiHostAfter(0.6f, [] {
      const FrameId editor = FrameGetChild(Category(GUILD_RANK_INVITED), 1);
      Click(FrameGetChild(editor, 0));
      UiHostAfter(0.6f, [] {
        const FrameId editor  = FrameGetChild(Category(GUILD_RANK_INVITED), 1);
        const FrameId confirm = FrameGetChild(editor, 4);
        LogMsg(1, "uihost: guild confirm %d", confirm ? 1 : 0);
        Click(FrameGetChild(confirm, DLG_MSG_CHILD_YES));
        UiHostAfter(1.5f, [] { ClickTab(1, Status); });
      });
    });
  });
}

// Realm Member's line: its menu, "promote", the confirmation's Yes.
void Promote() {
  const FrameId line   = LineOf(GUILD_RANK_MEMBER, L"Realm Member");
  FrameId       button = 0;
  if (FrameId menu = FrameGetChild(line, 0))
    FrameSendMessage(menu, UI_DROPMENU_MSG_GET_BUTTON, nullptr, &button);
  Click(button);
  UiHostAfter(0.6f, [] {
    const FrameId menu  = FrameGetChild(LineOf(GUILD_RANK_MEMBER, L"Realm Member"), 0);
    const FrameId list  = FrameGetChild(menu, 1);
    FrameId       entry = 0;
    for (FrameId item = list ? FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0) : 0; item;
         item         = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, item))
      if (FrameGetUserData(item) == TRANSACTION_PROMOTE)
        entry = item;
    Click(entry);
    UiHostAfter(0.6f, [] {
      const FrameId confirm = FrameGetChild(LineOf(GUILD_RANK_MEMBER, L"Realm Member"), 3);
      Click(FrameGetChild(confirm, DLG_MSG_CHILD_YES));
      UiHostAfter(1.5f, [] {
        LogRoster();
        UiHostAfter(0.3f, InviteMember);
      });
    });
  });
}

void OnOpen() {
  LogRoster();
  UiHostWhenArtReady([] {
    Picture("guild-roster");
    UiHostAfter(0.5f, Promote);
  });
}

uint32_t MemberCount() {
  uint32_t index = 0, n = 0;
  while (GuildCliEnumMembers(&index))
    ++n;
  return n;
}

}  // namespace

UiHostCaseStep UiHostGuildWindowCase(const char* name, unsigned tick) {
  bool                 inPlay;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "guildwnd-pages", tick, TICKS_MAX, L"UiHostGuildWindow", L"Bram", &inPlay);
  if (!inPlay)
    return start;
  if (s_done)
    return UIHOST_CASE_DONE;
  if (!s_asked) {
    if (!View() || !StartButton() || CharCliAgentGetControlled() != PLAYER || !GuildCliIsRosterReady() ||
        MemberCount() < MEMBERS)
      return UIHOST_CASE_GOES_ON;
    if (FrameId watch = FrameCreate(FrameGetChild(0, 0), 0, CODE_WATCH, WatchProc, 0, L"UiHostGuildWatch")) {
      FrameRegisterMessage(watch, UI_MSG_GUILD_RESULT);
      FrameRegisterMessage(watch, UI_MSG_CHAT_LINE);
    }
    s_asked  = true;
    s_menuAt = tick;
    UiHostPointerKeep();
    return UIHOST_CASE_GOES_ON;
  }
  // The start menu: pressed on its button, dragged over the guild's entry
  // and released there.
  const unsigned t = tick - s_menuAt;
  if (t == 2) {
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, UiHostScreenPoint(StartButton(), 0.5f, 0.5f));
  } else if (t == 3 && StartEntry()) {
    UiHostMouse(0, UiHostScreenPoint(StartEntry(), 0.5f, 0.5f));
  } else if (t == 4 && StartEntry()) {
    UiHostMouse(MOUSEEVENTF_LEFTUP, UiHostScreenPoint(StartEntry(), 0.5f, 0.5f));
  }
  if (!s_openAt && Window() && Categories()) {
    s_openAt = tick;
    FrameSetRectOrigin(Window(), FramePoint{40, 40}, FramePoint{620, 600});
    UiHostAfter(0.8f, OnOpen);
  }
  return UIHOST_CASE_GOES_ON;
}
