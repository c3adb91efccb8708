// uihost_run's character information case ("attrib"), against the realm's
// outpost world: the test account logs in and character select plays Bram;
// once the game view is up the attributes window opens (the game view's
// "Attributes" dialog) with the realm's standing: pictures of its three
// pages ("attrib-account", "attrib-faction"; the titles page's tier names
// do not show yet); with the
// system's mouse the first title's check box is clicked (the realm logs
// message 86). An attribute list of the player's agent (as the deck
// builder makes it) beside it: the first row's "BtnInc" clicked with the
// system's mouse shows the new rank and points as the character client
// answers ("attrib-list"). "!feats" in chat opens the feats board of set 1
// (picture "feats-board" of its first page), and the credits browser
// shows category 2 ("credits"). The log gets:
//   attrib window X0 Y0 X1 Y1   the window's rectangle
//   attrib title rows N         the title page's rows
//   attrib raise tip T          whether "BtnInc" has its tip
//   attrib row A rank R points P   the first row's attribute, its rank and
//                               the agent's points, at once after the click
//   attrib feats N              the first page's entries
//   attrib credits N            the credits list's entries
//   attrib case done
#include <windows.h>

#include <cstring>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charentry.h"
#include "ov/chat/chatcli.h"
#include "ov/comm/commcli.h"
#include "ov/ui/game/attributes/attributes.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 200, PLAYER = 100, ATTRIB_DIALOG = 8, FEAT_CHILD = 30 };
enum : int32_t { CODE_LIST = 0x7A77, CODE_CREDITS = 0x7A78, PAGES = 2 };

unsigned s_viewAt, s_t;
bool     s_waiting;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Window() { return View() ? GmViewGetDialog(View(), ATTRIB_DIALOG) : 0; }
FrameId Board() { return View() ? FrameGetChild(View(), FEAT_CHILD) : 0; }
FrameId List() { return View() ? FrameGetChild(View(), CODE_LIST) : 0; }
FrameId ListPage(FrameId view) {
  FrameId page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}
// The first item of a frame list.
FrameId First(FrameId list, int32_t* code) {
  FrameId              item = 0;
  CtlFrameListRelative rel  = {CTL_FRAMELIST_FIRST, 0, &item, code};
  if (list)
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &rel, nullptr);
  return item;
}
uint32_t Count(FrameId list) {
  uint32_t n    = 0;
  int32_t  code = 0;
  for (FrameId item = First(list, &code); item;) {
    ++n;
    FrameId              next = 0;
    int32_t              nextCode = 0;
    CtlFrameListRelative rel  = {CTL_FRAMELIST_AFTER, code, &next, &nextCode};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &rel, nullptr);
    item = next;
    code = nextCode;
  }
  return n;
}
FrameId PageList(int32_t page) {
  FrameId p = Window() ? CtlPageGetPageFrame(FrameGetChild(Window(), PAGES), page) : 0;
  return p ? ListPage(FrameGetChild(p, 0)) : 0;
}

void Click(FrameId frame) {
  if (!frame) {
    LogMsg(1, "uihost: attrib nothing to click");
    return;
  }
  const POINT p = UiHostScreenPoint(frame, 0.5f, 0.5f);
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
}

void Picture(const char* name, FrameId frame) {
  if (!frame) {
    LogMsg(1, "uihost: attrib no frame for %s", name);
    return;
  }
  MathRect   r = {0, 0, 0, 0};
  FramePoint origin = {0, 0};
  FrameGetRect(&r, frame);
  FrameMapPoint(&origin, frame, FramePoint{0, 0}, 0);
  const MathRect root = {origin.x, origin.y, origin.x + (r.x1 - r.x0), origin.y + (r.y1 - r.y0)};
  UiHostPicture(name, &root, 1);
}
// A picture once the art is in; the case's steps wait for it.
const char* s_pictureName;
FrameId     s_pictureFrame;
void PictureWhenReady(const char* name, FrameId frame) {
  s_pictureName  = name;
  s_pictureFrame = frame;
  s_waiting      = true;
  UiHostWhenArtReady([] {
    Picture(s_pictureName, s_pictureFrame);
    s_waiting = false;
  });
}
void SelectPage(int32_t page) {
  if (Window())
    FrameSendMessage(FrameGetChild(Window(), PAGES), 77, reinterpret_cast<void*>((intptr_t)page), nullptr);
}
void LogRow() {
  int32_t attrib = -1;
  FrameId row    = First(ListPage(FrameGetChild(List(), 0)), &attrib);
  const CharCliAttribRecord* r = row ? CharCliGetAttrib(PLAYER, (uint32_t)attrib) : nullptr;
  uint32_t index = 0, count = 0;
  while (CharCliEnumAttribs(PLAYER, &index))
    ++count;
  LogMsg(1, "uihost: attrib row %d rank %d points %d", attrib, r ? r->baseValue : -1,
         CharCliGetAttribPointsAvail(PLAYER));
  LogMsg(1, "uihost: attrib attributes %u primary %u", count, CharCliGetPrimaryProfession(PLAYER));
}
FrameId FirstRowButton(int32_t code) {
  int32_t attrib = 0;
  FrameId row    = First(ListPage(FrameGetChild(List(), 0)), &attrib);
  FrameId btn    = row ? FrameGetChild(row, code) : 0;
  return btn ? FrameGetChild(btn, 0) : 0;
}

}  // namespace

UiHostCaseStep UiHostAttribCase(const char* name, unsigned tick) {
  bool                 inPlay;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "attrib", tick, TICKS_MAX, L"UiHostAttrib", L"Bram", &inPlay);
  if (!inPlay)
    return start;
  if (!s_viewAt) {
    if (!View() && CharCliAgentGetControlled() == PLAYER && AgentIsValid(PLAYER))
      FrameBroadcastMessage(UI_MSG_AGENT_VIEW_READY, nullptr, nullptr);
    if (View() && CharCliAgentGetControlled() == PLAYER)
      s_viewAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  // The steps count the ticks not spent waiting for a picture's art.
  if (s_waiting)
    return UIHOST_CASE_GOES_ON;
  const unsigned t = ++s_t;
  switch (t) {
    case 2:
      if (FrameId w = GmViewOpenDialog(View(), ATTRIB_DIALOG, true, 0)) {
        FrameSetRectOrigin(w, FramePoint{60, 120}, FramePoint{360, 440});
        UiHostPointerKeep();
      }
      break;
    case 4:
      UiHostLogRect("attrib window", Window());
      SelectPage(0);
      break;
    case 6: PictureWhenReady("attrib-account", Window()); break;
    case 10: SelectPage(1); break;
    case 12: PictureWhenReady("attrib-faction", Window()); break;
    case 16: SelectPage(2); break;
    case 18:
      LogMsg(1, "uihost: attrib title rows %u", Count(PageList(2)));
      PictureWhenReady("attrib-titles", Window());
      break;
    case 22: {
      int32_t title = 0;
      FrameId row   = First(PageList(2), &title);
      Click(row ? FrameGetChild(row, 0) : 0);
      break;
    }
    case 24: {
      // The attribute list beside the window, as the deck builder makes it.
      if (FrameId list = FrameCreate(View(), 0, CODE_LIST, AttribListProc, 0, L"UiHostAttribList")) {
        FrameSetRectOrigin(list, FramePoint{440, 120}, FramePoint{320, 240});
        FrameSendMessage(list, ATTRIB_LIST_MSG_SET_AGENT, reinterpret_cast<void*>((uintptr_t)PLAYER), nullptr);
      }
      break;
    }
    case 26:
      LogRow();
      LogMsg(1, "uihost: attrib raise tip %d",
             FirstRowButton(1) && FrameHasTip(FrameGetParent(FirstRowButton(1))) ? 1 : 0);
      Click(FirstRowButton(1));
      break;
    case 27: LogRow(); break;
    case 30: PictureWhenReady("attrib-list", List()); break;
    case 34:
      ChatStart();
      CommCliSendChat(L"!feats", 0);
      break;
    case 40:
      LogMsg(1, "uihost: attrib feats %u",
             Board() ? Count(FrameGetChild(ListPage(CtlPageGetPageFrame(FrameGetChild(Board(), 1), 0)), 1)) : 0u);
      if (Board())
        FrameSetRectOrigin(Board(), FramePoint{60, 120}, FramePoint{420, 360});
      break;
    case 42: PictureWhenReady("feats-board", Board()); break;
    case 46:
      if (List())
        FrameDestroy(List());
      if (FrameId credits = FrameCreate(View(), CREDITS_STYLE_BROWSE, CODE_CREDITS, GmCreditsProc, 0, L"UiHostCredits")) {
        FrameSetRectOrigin(credits, FramePoint{520, 120}, FramePoint{360, 420});
        CreditsShowChapter(credits, 2);
      }
      break;
    case 48: {
      FrameId credits = FrameGetChild(View(), CODE_CREDITS);
      LogMsg(1, "uihost: attrib credits %u", credits ? Count(ListPage(FrameGetChild(credits, 0))) : 0u);
      PictureWhenReady("credits", FrameGetChild(View(), CODE_CREDITS));
      break;
    }
    case 52:
      UiHostPointerRestore();
      LogMsg(1, "uihost: attrib case done");
      return UIHOST_CASE_DONE;
    default: break;
  }
  return UIHOST_CASE_GOES_ON;
}
