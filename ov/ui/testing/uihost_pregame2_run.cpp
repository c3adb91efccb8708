// uihost_run's pregame case "pregame-mouse": the PvP or roleplaying page
// driven by the mouse as the system sends it (SendInput through Wine's
// hardware input, the window under the cursor taking it): the mouse over a
// card highlights it, a click selects it, a double click and Next report the
// choice, creation started and cancelled shows the page again with its
// cards fading in anew (pictures at 0, 0.25 and 1 s), and Back returns to
// character select. The pregame's own show message hides and shows the page
// too, with the same fade.
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/gr/gr.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/testing/uihost_pregame.h"
#include "ov/ui/uicardselect.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uipvppage.h"

namespace {

using namespace uihost_pregame;

void Step(float seconds, void (*next)()) { UiHostAfter(seconds, next); }

POINT ScreenPoint(FrameId frame, float fx, float fy) { return UiHostScreenPoint(frame, fx, fy); }

// Where the cards stand in the selector (fractions of its rectangle): the
// first left of the middle, the second right of it.
POINT CardPoint(uint32_t card) { return ScreenPoint(Cards(), card ? 0.75f : 0.25f, 0.5f); }
POINT ButtonPoint(int32_t code) { return ScreenPoint(FrameGetChild(Page(), code), 0.5f, 0.5f); }

void Send(DWORD flags, POINT p) { UiHostMouse(flags, p); }
void MoveTo(POINT p) { Send(0, p); }
void Click(POINT p) {
  Send(0, p);
  Send(MOUSEEVENTF_LEFTDOWN, p);
  Send(MOUSEEVENTF_LEFTUP, p);
}
// The system makes the second press a double click.
void DoubleClick(POINT p) {
  Click(p);
  Click(p);
}

// The page hears its cards: the mouse over one, and selections.
int PageSpyProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && data) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    const UiCardNotify*      note = static_cast<const UiCardNotify*>(n->data);
    if (n->childCode == UI_PVP_PAGE_CARDS && note && n->notifyId == UI_CARD_NOTIFY_HIGHLIGHT && note->flag)
      LogMsg(1, "uihost: mouse over card %u", note->index);
    else if (n->childCode == UI_PVP_PAGE_CARDS && note && n->notifyId == UI_CARD_NOTIFY_SELECTED)
      LogMsg(1, "uihost: card %u selected%s", note->index, note->flag ? " by a double click" : "");
  }
  return FrameCallNextProc(hdr, data, result);
}

// The player cancels the wait for the creation map the choice asked for.
void CancelWait() {
  if (FrameId wait = FrameGetChild(Game(), UI_GAME_CHILD_CREATE_CANCEL))
    FrameNotify(wait, 7, 0, nullptr);
}

void Back() {
  Click(ButtonPoint(UI_PVP_PAGE_BACK));
  Step(1, [] {
    LogState("after back");
    LogMsg(1, "uihost: page after back %s", Page() ? "shown" : "none");
    UiHostPointerRestore();
    EventQuit();
  });
}

// The pregame hides and shows its page (its show message in the page's
// sub-state): the cards fade in anew.
void HiddenAndShown() {
  FrameSendMessage(Pregame(), MSG_SHOW, nullptr, nullptr);
  Step(0.5f, [] {
    FrameSendMessage(Pregame(), MSG_SHOW, (void*)1, nullptr);
    FadePictures("pregame-mouse-shown", Back);
  });
}

// The game root's creation as it goes when the map for the choice arrives
// (the wait ends, the page is hidden) and the creation is cancelled (the
// page is shown again).
void CreationStartsAndEnds() {
  if (FrameId wait = FrameGetChild(Game(), UI_GAME_CHILD_CREATE_CANCEL))
    FrameDestroy(wait);
  FrameSendMessage(Pregame(), MSG_PREPARE_CREATE, nullptr, nullptr);
  LogMsg(1, "uihost: page during creation %s", FrameIsShown(Page()) ? "shown" : "hidden");
  Step(0.5f, [] {
    FrameSendMessage(Pregame(), MSG_CREATION_ENDED, nullptr, nullptr);
    FadePictures("pregame-mouse-again", HiddenAndShown);
  });
}

void ClicksOnThePage() {
  MoveTo(CardPoint(1));
  Step(0.5f, [] {
    Click(CardPoint(1));
    Step(0.5f, [] {
      LogSelected("after click");
      DoubleClick(CardPoint(0));
      Step(0.5f, [] {
        LogSelected("after double click");
        CancelWait();
        Click(CardPoint(1));
        Step(0.5f, [] {
          LogSelected("before next");
          Click(ButtonPoint(UI_PVP_PAGE_NEXT));
          // Off the buttons and cards: the pictures show none under the mouse.
          MoveTo(ScreenPoint(Cards(), 0.5f, 0.85f));
          Step(0.5f, CreationStartsAndEnds);
        });
      });
    });
  });
}

}  // namespace

bool UiHostPregame2Start(const std::string& name) {
  if (name != "pregame-mouse")
    return false;
  // The page comes once the start-up's art is in: its fade is pictured on
  // the real clock.
  StartWithPregame([] {
    UiHostWhenArtReady([] {
      UiHostPointerKeep();
      EnterPage();
      if (FrameId login = Child(CHILD_LOGIN))
        FrameDestroy(login);
      if (Page())
        FrameSubclass(Page(), PageSpyProc, 0);
      LogSelected("at first");
      // The cards have faded in by then.
      Step(1.5f, ClicksOnThePage);
    });
  });
  return true;
}
