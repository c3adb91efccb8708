// uihost_run's cases of the loading screen and the reconnect dialog, reached
// through the game root's broadcasts as the mission client (absent so far)
// would send them. "loading": the loading screen of a region-7 map with the
// game server's address known, then the game view's arrival fades it out.
// "reconnect": travel error 5 with a reconnect record for the character
// opens the timed dialog; "Yes" once it can be pressed.
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/os/addr.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "ov/chat/chatcli.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uiroot.h"

namespace {

bool IsCase(const char* name) {
  const char* which = getenv("OV_UIHOST_CASE");
  return which && !strcmp(which, name);
}

FrameId Game() { return FrameGetChild(FrameGetChild(0, 0), UI_ROOT_CHILD_GAME); }

// The literal parameters of a coded text (its units from '0' on).
std::string Literals(FrameId text) {
  CArray<wchar_t> coded;
  if (text)
    CtlTextGetCodedText(text, &coded);
  std::string out;
  for (uint32_t i = 0; i < coded.Count(); ++i)
    if (coded[i] >= L'.' && coded[i] <= L'9')
      out += (char)coded[i];
  return out.empty() ? "none" : out;
}

int LoadingStep(unsigned tick) {
  const FrameId game = Game();
  if (tick == 4) {
    // The chat module starts with the login, before any game view (whose
    // chat window the view's arrival makes).
    ChatStart();
    uint32_t map = MISSIONS;
    for (uint32_t id = 0; id < MISSIONS && map == MISSIONS; ++id)
      if (const ConstMission* row = ConstMissionFind(id); row && row->region == 7 && id != 855)
        map = id;
    UiMsgLoading loading = {map, 0, 0};
    FrameBroadcastMessage(UI_MSG_LOADING_START, &loading, nullptr);
    LogMsg(1, "uihost: state %d", UiGetState());
    return 1;
  }
  const FrameId screen = FrameGetChild(game, UI_GAME_CHILD_LOADING);
  if (tick == 5) {
    LogMsg(1, "uihost: loading picture %s", screen && FrameGetChild(screen, 6) ? "shown" : "none");
    const FrameId server = screen ? FrameGetChild(screen, 1) : 0;
    LogMsg(1, "uihost: loading server %s %s", server && FrameIsShown(server) ? "shown" : "hidden",
           Literals(server).c_str());
    LogMsg(1, "uihost: loading progress %s", screen && FrameGetChild(screen, 2) ? "shown" : "none");
    // The game view is ready: the loading screen fades out.
    FrameBroadcastMessage(UI_MSG_CHAR_RESET, nullptr, nullptr);
    return 1;
  }
  if (tick == 6)
    LogMsg(1, "uihost: loading opacity %s", screen && FrameGetOpacity(screen) < 1 ? "fading" : "kept");
  if (tick == 9) {
    // The fade ends the screen; the game view stays.
    LogMsg(1, "uihost: loading screen %s, state %d", screen ? "kept" : "gone", UiGetState());
    return -1;
  }
  return 1;
}

int ReconnectStep(unsigned tick) {
  const FrameId game = Game();
  if (tick == 4) {
    UiMsgTravelResult result = {5, {}, 0};
    FrameBroadcastMessage(UI_MSG_TRAVEL_RESULT, &result, nullptr);
  }
  const FrameId dialog = FrameGetChild(game, UI_GAME_CHILD_RECONNECT);
  if (tick >= 4 && tick <= 11) {
    const FrameId yes = dialog ? FrameGetChild(dialog, 3) : 0, timer = dialog ? FrameGetChild(dialog, 2) : 0;
    LogMsg(1, "uihost: reconnect %s yes %s timer %s", dialog ? "shown" : "none", yes && FrameIsEnabled(yes) ? "on" : "off",
           Literals(timer).c_str());
  }
  if (tick == 11) {
    if (dialog)
      FrameSendMessage(FrameGetChild(dialog, 3), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    LogMsg(1, "uihost: reconnect answered %s, error %s", FrameGetChild(game, UI_GAME_CHILD_RECONNECT) ? "shown" : "gone",
           FrameGetChild(game, UI_GAME_CHILD_ERROR) ? "shown" : "none");
    return -1;
  }
  return 1;
}

}  // namespace

int UiHostLoadingStep(const char* name, unsigned tick) {
  if (!strcmp(name, "loading"))
    return tick >= 4 ? LoadingStep(tick) : 0;
  if (!strcmp(name, "reconnect"))
    return tick >= 4 ? ReconnectStep(tick) : 0;
  return 0;
}

// The mission client is absent: in these cases the game server's address
// and the reconnect record come from here (linked before its absent form).
void MissionCliGetServerAddress(ExeAddr* addr) {
  *addr = {};
  if (IsCase("loading"))
    ExeAddrParse(addr, L"127.0.0.2:6112", 0);
}
bool MissionCliHasReconnect(const uint32_t*) { return IsCase("reconnect"); }
