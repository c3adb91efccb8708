// uihost_run's pregame case "pregame", started once the root exists: the
// pregame's login frame carries a double of its own (a panel), then
// character select, whose account has no characters (nobody logged in), goes
// straight on to the PvP or roleplaying page: pictures as its cards fade in, the arrow keys, a
// double click (as the card selector reports it), Next, the page hidden and
// shown again, and Back (as their buttons report clicks). What the page
// chooses reaches the game root as the pregame's notification 14.
#include <string>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/gr/gr.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/testing/uihost_pregame.h"
#include "ov/ui/uicardselect.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uipregame.h"
#include "ov/ui/uipvppage.h"

namespace uihost_pregame {

FrameId Game() { return FrameGetChild(FrameGetChild(0, 0), UI_ROOT_CHILD_GAME); }
FrameId Pregame() { return FrameGetChild(Game(), UI_GAME_CHILD_PREGAME); }
FrameId Child(int32_t code) { return FrameGetChild(Pregame(), code); }
FrameId Page() { return Child(CHILD_PAGE); }
FrameId Cards() { return FrameGetChild(Page(), UI_PVP_PAGE_CARDS); }

namespace {

// The game root hears what the page chose.
int GameSpyProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && data) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    if (n->childCode == UI_GAME_CHILD_PREGAME && n->notifyId == PREGAME_NOTIFY_CHOSEN)
      LogMsg(1, "uihost: chosen %u", n->value);
  }
  return FrameCallNextProc(hdr, data, result);
}

void (*s_start)();

}  // namespace

void StartWithPregame(void (*then)()) {
  s_start = then;
  UiHostAfter(2, [] {
    if (!Pregame()) {
      LogMsg(1, "uihost: no pregame");
      EventQuit();
      return;
    }
    FrameSubclass(Game(), GameSpyProc, 0);
    s_start();
  });
}

void LogState(const char* when) {
  uint32_t state = 0;
  FrameSendMessage(Pregame(), MSG_SUB_STATE, nullptr, &state);
  LogMsg(1, "uihost: state %s %u", when, state);
}

void LogSelected(const char* when) {
  uint32_t selected = UI_CARD_NONE;
  if (Cards())
    FrameSendMessage(Cards(), UI_CARD_MSG_GET_SELECTED, nullptr, &selected);
  LogMsg(1, "uihost: selected %s %d", when, (int)selected);
}

void EnterPage() {
  FrameSendMessage(Pregame(), MSG_SELECT_AFTER_LOGIN, nullptr, nullptr);
  LogState("select");
}

namespace {
std::string s_fadeName;
void (*s_afterFade)();
}  // namespace

void FadePictures(const char* name, void (*then)()) {
  s_fadeName  = name;
  s_afterFade = then;
  UiHostPicture((s_fadeName + "-0").c_str(), nullptr, 16);
  UiHostAfter(0.25f, [] {
    UiHostPicture((s_fadeName + "-025").c_str(), nullptr, 16);
    UiHostAfter(0.75f, [] {
      UiHostPicture((s_fadeName + "-1").c_str(), nullptr, 16);
      // The PvP page at full size too, where the art's corner marks show.
      if (s_fadeName == "pregame-pvp")
        UiHostPicture("pregame-pvp-art", nullptr, 1);
      UiHostAfter(0.5f, s_afterFade);
    });
  });
}

}  // namespace uihost_pregame

namespace {

using namespace uihost_pregame;

enum : int32_t { DOUBLE_CODE = 77 };
constexpr uint32_t kLoginArt = 164437;

// A double: a panel of one art over the middle of its frame.
int PanelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE && hdr->param) {
    *hdr->param = static_cast<const FrameCreateRecord*>(data)->createParam;
    return 1;
  }
  if (hdr->msgId == FRAME_MSG_BUILD_CONTENT && hdr->param && *hdr->param) {
    const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
    wchar_t name[3];
    FileIdToName((uint32_t)*hdr->param, name);
    const float w = build->clientWidth, h = build->clientHeight;
    FrameAddArt(hdr->frameId, MathRect{w / 4, h / 4, 3 * w / 4, 3 * h / 4}, name, FramePoint{16, 16},
                FramePoint{0, 0}, FramePoint{16, 16}, 7, 18, 0, nullptr);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

void AddPanel(FrameId frame, uint32_t art) {
  if (frame)
    FrameCreate(frame, FRAME_STYLE_FILL_PARENT, DOUBLE_CODE, PanelProc, art, L"UiHostDouble");
}

void Step(float seconds, void (*next)()) { UiHostAfter(seconds, next); }

// Back as its button reports a click.
void Back() {
  FrameNotify(FrameGetChild(Page(), UI_PVP_PAGE_BACK), 6, 0, nullptr);
  Step(1, [] {
    LogState("after back");
    LogMsg(1, "uihost: page after back %s", Page() ? "shown" : "none");
    EventQuit();
  });
}

void Replay() {
  FrameSendMessage(Pregame(), MSG_SHOW, nullptr, nullptr);
  Step(0.5f, [] {
    FrameSendMessage(Pregame(), MSG_SHOW, (void*)1, nullptr);
    Step(1, [] {
      UiHostPicture("pregame-replay-1", nullptr, 16);
      Step(0.5f, Back);
    });
  });
}

void Choices() {
  UiHostPressKey(VK_RIGHT, true);
  Step(0.5f, [] {
    LogSelected("after right");
    UiHostPressKey(VK_LEFT, true);
    Step(0.5f, [] {
      LogSelected("after left");
      // A double click on the second card as the selector reports it.
      UiCardNotify note = {1, 1};
      FrameSendMessage(Cards(), UI_CARD_MSG_SELECT, (void*)(uintptr_t)1, nullptr);
      FrameNotify(Cards(), UI_CARD_NOTIFY_SELECTED, 1, &note);
      Step(0.5f, [] {
        LogSelected("after double click");
        // Next, as its button reports a click, gives the selected card.
        FrameNotify(FrameGetChild(Page(), UI_PVP_PAGE_NEXT), 6, 0, nullptr);
        Step(0.5f, Replay);
      });
    });
  });
}

void PvpPage() {
  // The faded login with its double goes (the login screen ends itself once
  // faded): the page stands alone.
  LogMsg(1, "uihost: login during select %s", Child(CHILD_LOGIN) ? "there" : "gone");
  if (FrameId login = Child(CHILD_LOGIN))
    FrameDestroy(login);
  LogState("page");
  LogSelected("at first");
  LogMsg(1, "uihost: select during the page %s", FrameIsShown(Child(CHILD_SELECT)) ? "shown" : "hidden");
  FadePictures("pregame-pvp", Choices);
}

// Character select with an account of no characters (nobody logged in)
// goes straight on to creation: the pregame's page comes at once.
void CharSelect() {
  EnterPage();
  PvpPage();
}

// The login double's art comes from the file server with the start-up's
// downloads: the panel is made once it is in the archive (on a busy machine
// that takes longer than a second), and the picture is taken once it is
// drawn. The page's art is in by then too, for its fade's pictures.
void WaitForLoginArt() {
  UiHostWhenArtReady(
      [] {
        AddPanel(Child(CHILD_LOGIN), kLoginArt);
        // A second for the login screen to settle, as before: the page's fade
        // below is pictured on the real clock.
        Step(1, [] {
          UiHostWhenArtReady([] {
            UiHostPicture("pregame-login", nullptr, 16);
            Step(1, CharSelect);
          });
        });
      },
      kLoginArt);
}

}  // namespace

bool UiHostPregameStart(const std::string& name) {
  if (name != "pregame")
    return false;
  StartWithPregame([] {
    LogState("start");
    WaitForLoginArt();
  });
  return true;
}
