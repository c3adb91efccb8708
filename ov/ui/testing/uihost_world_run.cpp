// uihost_run's game world case ("world-play"): the test account logs in,
// character select plays Bram (not the current one, so the server is
// asked), the game root hands the play to the mission client, which
// travels (the transfer's record 29) and connects to the game server of its
// answer (record 30), and the realm's outpost world arrives on the game
// connection. A watch frame logs the records and the character client's
// broadcasts; then the log gets what the character client holds: the
// account name, the player records, the controlled agent (by the mission
// client's player id from the world's location), the mission client's map
// and player, and whether the game connection is still open.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/chat/chatcli.h"
#include "ov/char/cli/charcliint.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcchar.h"
#include "ov/net/cli/gcgame.h"
#include "ov/net/cli/gcmap.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/char/charselect.h"
#include "ov/ui/ui.h"
#include "ov/ui/game/gmview.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 60 };

bool     s_loggedIn;
unsigned s_shownAt, s_playAt;
uint8_t  s_loginRecord[GC_LOGIN_RESULT_BYTES];

uint32_t Word0(const FrameAppRecord* r) {
  const uint8_t* p = static_cast<const uint8_t*>(r->data);
  return p && r->bytes >= 4 ? (uint32_t)(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24) : 0xFFFFFFFF;
}

std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; text && *text; ++text)
    out += *text < 0x80 ? (char)*text : '?';
  return text ? out : "(null)";
}

int WatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_APP && data) {
    const FrameAppRecord* r = static_cast<const FrameAppRecord*>(data);
    if (r->code == GC_RECORD_LOGIN || r->code == GC_RECORD_SELECT || r->code == GC_RECORD_ENTER_MAP ||
        r->code == GC_RECORD_CONNECT_GAME)
      LogMsg(1, "uihost: world record %u result %u", r->code, Word0(r));
    if (r->code == GC_RECORD_LOGIN && Word0(r) == 0 && r->bytes >= GC_LOGIN_RESULT_BYTES) {
      memcpy(s_loginRecord, r->data, GC_LOGIN_RESULT_BYTES);
      s_loggedIn = true;
    }
  } else if (hdr->msgId == CHAR_UI_ACCOUNT_NAME || hdr->msgId == CHAR_UI_OBSERVERS ||
             hdr->msgId == CHAR_UI_PLAYER_VALUE) {
    LogMsg(1, "uihost: world broadcast %#x", hdr->msgId);
  }
  return FrameCallNextProc(hdr, data, result);
}

FrameId Game() { return FrameGetChild(FrameGetChild(0, 0), UI_ROOT_CHILD_GAME); }
FrameId Screen() {
  FrameId game    = Game();
  FrameId pregame = game ? FrameGetChild(game, UI_GAME_CHILD_PREGAME) : 0;
  return pregame ? FrameGetChild(pregame, 1) : 0;
}

void LogModel() {
  const CharCliAccountName* account = CharCliGetAccountNameData();
  LogMsg(1, "uihost: world account %s", account ? Narrow(account->name).c_str() : "(none)");
  LogMsg(1, "uihost: world player 1 %s agent %u", Narrow(CharCliGetPlayerCharName(1)).c_str(),
         CharCliGetPlayerAgent(1));
  LogMsg(1, "uihost: world controlled %u", CharCliAgentGetControlled());
  LogMsg(1, "uihost: world mission map %u player %u", MissionCliGetMap(), MissionCliGetPlayerId());
  LogMsg(1, "uihost: world connection %s reason %u", GcGetGameConnection() ? "open" : "closed",
         GcGameGetDisconnectReason());
}

}  // namespace

// The map-open cases ("world-map-outpost", "world-map-damaged"): the
// generator's map (or a damaged one) is stored in the archive and the game
// root gets the map-open message, as the mission client will send it; the
// log gets the result, whether a map is open and its rect.
namespace {

constexpr uint32_t MAP_DAMAGED_ID = 600099;

bool StoreMap(uint32_t id, const char* path) {
  std::vector<uint8_t> data;
  if (FILE* f = fopen((std::string(OV_WORLDGEN_DIR "/") + path).c_str(), "rb")) {
    uint8_t buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), f)) > 0;)
      data.insert(data.end(), buffer, buffer + n);
    fclose(f);
  }
  HFile file = data.empty() ? nullptr : FileOpenIdStream(nullptr, id, 0, FILE_OPEN_WRITE, nullptr);
  bool  ok   = file && FileWriteAll(file, data.data(), (uint32_t)data.size());
  if (file)
    FileClose(file);
  return ok;
}

bool MapOpenTick(const std::string& name, unsigned tick) {
  if (tick != 4)
    return false;
  bool     damaged = name == "world-map-damaged";
  uint32_t id      = damaged ? MAP_DAMAGED_ID : 600001;
  if (!StoreMap(id, damaged ? "malformed/params_nan.strip" : "maps/outpost.strip"))
    LogMsg(1, "uihost: world map not stored");
  uint32_t     result = 7;
  UiMsgMapOpen open   = {id, 41, 0, 100, -50, 0.5f, 0, &result};
  FrameBroadcastMessage(UI_MSG_MAP_OPEN, &open, nullptr);
  MathRect rect;
  MapGetRect(&rect);
  LogMsg(1, "uihost: world map result %u", result);
  LogMsg(1, "uihost: world map open %d rect %g %g %g %g", MapIsCreated() ? 1 : 0, rect.x0, rect.y0, rect.x1,
         rect.y1);
  EventQuit();
  return false;
}

}  // namespace

// The game view case ("world-view"): the generator's outpost map opens as in
// the map-open cases, then the agent view's ready message makes the game
// root create its game view; a few frames later the log gets whether the
// view is there and the picture "world-view" is read back. Then the
// customisation dialog's messages: the list of customisable children
// (0x10000169), and a child moved away placed again from its preference
// (0x10000141).
namespace {

void CustomHud(FrameId view) {
  GmCustomHudList list = {};
  FrameBroadcastMessage(0x10000169, &list, nullptr);
  LogMsg(1, "uihost: world custom list %u term %u", list.count, list.term);
  for (uint32_t i = 0; i < list.count; ++i) {
    FrameId child = FrameGetChild(view, (int32_t)list.codes[i]);
    if (!child || list.codes[i] != 12)
      continue;
    FramePlacement before = {}, moved = {}, after = {};
    FrameGetPlacement(child, &before);
    FrameSetPlacement(child, FramePlacement{FRAME_PLACE_LEFT | FRAME_PLACE_TOP, 5, 7, 105, 57});
    FrameGetPlacement(child, &moved);
    uint32_t slot = list.prefSlots[i];
    FrameBroadcastMessage(0x10000141, &slot, nullptr);
    FrameGetPlacement(child, &after);
    const bool again = after.flags == before.flags && after.x0 == before.x0 && after.y0 == before.y0 &&
                       after.x1 == before.x1 && after.y1 == before.y1;
    LogMsg(1, "uihost: world custom chat moved %d placed again %d", moved.x0 == 5 ? 1 : 0, again ? 1 : 0);
  }
}

bool ViewTick(unsigned tick) {
  static unsigned s_openedAt;
  if (tick == 4) {
    if (!StoreMap(600001, "maps/outpost.strip"))
      LogMsg(1, "uihost: world map not stored");
    // The chat module starts with the login, before any game view.
    ChatStart();
    uint32_t     result = 7;
    UiMsgMapOpen open   = {600001, 41, 0, 100, -50, 0.5f, 0, &result};
    FrameBroadcastMessage(UI_MSG_MAP_OPEN, &open, nullptr);
    FrameBroadcastMessage(UI_MSG_AGENT_VIEW_READY, nullptr, nullptr);
    s_openedAt = tick;
    return true;
  }
  if (tick == s_openedAt + 6) {
    FrameId view = FrameGetChild(Game(), CONTROL_GAME_VIEW);
    LogMsg(1, "uihost: world view %s", view ? "shown" : "absent");
    UiHostPicture("world-view", nullptr, 8);
  } else if (tick == s_openedAt + 8) {
    if (FrameId view = FrameGetChild(Game(), CONTROL_GAME_VIEW))
      CustomHud(view);
  } else if (tick >= s_openedAt + 12) {
    EventQuit();
    return false;
  }
  return true;
}

}  // namespace

// The chat window's case (uihost_gmchat_run.cpp) starts as "world-view".
bool UiHostGmChatCase(const std::string& name);
bool UiHostGmChatTick(const std::string& name, unsigned tick);

bool UiHostWorldCase(const std::string& name) {
  return name == "world-play" || name == "world-map-outpost" || name == "world-map-damaged" ||
         name == "world-view" || UiHostGmChatCase(name);
}

// From the fourth tick; false once the case has ended.
bool UiHostWorldTick(const std::string& name, unsigned tick) {
  if (UiHostGmChatCase(name))
    return UiHostGmChatTick(name, tick);
  if (name == "world-view")
    return ViewTick(tick);
  if (name != "world-play")
    return MapOpenTick(name, tick);
  if (tick == 4) {
    if (FrameId watch = FrameCreate(FrameGetChild(0, 0), 0, 102, WatchProc, 0, L"UiHostWorld")) {
      FrameRegisterMessage(watch, FRAME_MSG_APP);
      for (uint32_t id : {(uint32_t)CHAR_UI_ACCOUNT_NAME, (uint32_t)CHAR_UI_OBSERVERS, (uint32_t)CHAR_UI_PLAYER_VALUE})
        FrameRegisterMessage(watch, id);
    }
    GcApiLogin(L"tester", L"secret", nullptr);
    return true;
  }
  if (tick >= TICKS_MAX) {
    LogMsg(1, "uihost: case ended by its timer");
    EventQuit();
    return false;
  }
  if (!s_loggedIn)
    return true;
  if (!s_shownAt) {
    if (!Screen())
      UiGameOnLoginComplete(Game(), s_loginRecord);
    s_shownAt = tick;
    return true;
  }
  if (tick == s_shownAt + 2) {
    LogMsg(1, "uihost: world asks to play Bram");
    FrameSendMessage(Screen(), UI_CHAR_SELECT_MSG_PLAY, (void*)L"Bram", nullptr);
    s_playAt = tick;
  } else if (s_playAt && tick == s_playAt + 12) {
    LogModel();
    EventQuit();
    return false;
  }
  return true;
}
