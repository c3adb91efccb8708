// uihost_run's mission client cases ("mission-..."), against the realm in
// the test's process: the test account logs in and character select plays
// Bram; the game root hands the play to the mission client, which travels
// and connects, and the realm's world arrives. A watch frame logs the
// records 29, 30 and 31, the loading screen's start (0x1000010F) and the
// map open records (0x10000096); doubles of the other clients' resets, whose
// services are absent from the program, log the cleanup's order. At the
// end the log gets the client id and which archive files are left.
//   mission-game-lost   the "mission" world (a redirect during the connect,
//                       then mission 6 entered by 404); after 397 a language
//                       change (147) makes the realm close the connection
//                       (reason 7)
//   mission-game-leave  the same; after 397 the program leaves the game
//                       server (reason 1)
//   mission-refused     the outpost world; a receiver answers the map's
//                       open "not loaded"
//   mission-party       the outpost world; once the own party is known the
//                       game root travels to mission 2 (the party's 175, the
//                       realm's redirect), then, connected again, the party
//                       enters the mission (150; the realm's 440 takes the
//                       lock), cancels (151; its 441 releases it) and joins
//                       a battle while not entering (refused locally); the party's UI
//                       messages are logged
// The outpost's map is stored in the archive first.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcchar.h"
#include "ov/net/cli/gcgame.h"
#include "ov/net/cli/gcmap.h"
#include "ov/net/cli/gcsession.h"
#include "ov/party/partycli.h"
#include "ov/pref/pref.h"
#include "ov/ui/char/charselect.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"
#include "engine/text/text.h"

namespace {

enum : uint32_t { TICKS_MAX = 80, MAP_FILE = 600001 };

std::string s_name;
bool        s_loggedIn, s_connected;
unsigned    s_shownAt, s_playAt, s_actAt, s_travelAt, s_enterAt;
unsigned    s_ownParties;  // 0x10000112 broadcasts
uint8_t     s_loginRecord[GC_LOGIN_RESULT_BYTES];

uint32_t Word(const void* data, uint32_t at) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(data) + at, 4);
  return v;
}

int WatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_APP && data) {
    const FrameAppRecord* r = static_cast<const FrameAppRecord*>(data);
    if ((r->code == GC_RECORD_ENTER_MAP || r->code == GC_RECORD_CONNECT_GAME || r->code == GC_RECORD_GAME_LOST) &&
        r->data && r->bytes >= 4)
      LogMsg(1, "uihost: mission record %u result %u", r->code, Word(r->data, 0));
    if (r->code == GC_RECORD_CONNECT_GAME)
      s_connected = true;
    if (r->code == GC_RECORD_LOGIN && r->data && r->bytes >= GC_LOGIN_RESULT_BYTES && !Word(r->data, 0)) {
      memcpy(s_loginRecord, r->data, GC_LOGIN_RESULT_BYTES);
      s_loggedIn = true;
    }
  } else if (hdr->msgId == UI_MSG_PARTY_OWN && data) {
    ++s_ownParties;
    LogMsg(1, "uihost: mission party own %u leader %u", Word(data, 0), Word(data, 4));
  } else if (hdr->msgId == UI_MSG_PARTY_LOCK && data) {
    LogMsg(1, "uihost: mission party lock %u", Word(data, 0));
  } else if (hdr->msgId == UI_MSG_PARTY_JOIN_NOTICE && data) {
    const PartyMsgJoinNotice* n = static_cast<const PartyMsgJoinNotice*>(data);
    const bool                own = n->text && !wcscmp(n->text, TextEncode(2540 + 42));
    LogMsg(1, "uihost: mission party join notice %u %u %s", n->code, n->second,
           !n->text ? "no text" : own && TextValidateCoded(n->text) ? "text of 42" : "another text");
  } else if (hdr->msgId == UI_MSG_LOADING_START && data) {
    const UiMsgLoading* l = static_cast<const UiMsgLoading*>(data);
    LogMsg(1, "uihost: mission loading %u %u %u", l->a, l->b, l->c);
  } else if (hdr->msgId == UI_MSG_MAP_OPEN && data) {
    const UiMsgMapOpen* open = static_cast<const UiMsgMapOpen*>(data);
    LogMsg(1, "uihost: mission map open %u mission %u kind %u at %g %g facing %.4f start %u", open->mapFile,
           open->mapId, open->musicKind, open->startX, open->startY, open->startAngle, open->connectFlags);
    // The receiver that cannot open the map (the game root's answer came
    // first: its frame was registered before this one).
    if (s_name == "mission-refused" && open->result) {
      LogMsg(1, "uihost: mission refused map, answered %u: 0 instead", *open->result);
      *open->result = 0;
    }
  }
  return FrameCallNextProc(hdr, data, result);
}

FrameId Game() { return FrameGetChild(FrameGetChild(0, 0), UI_ROOT_CHILD_GAME); }
FrameId Screen() {
  FrameId game    = Game();
  FrameId pregame = game ? FrameGetChild(game, UI_GAME_CHILD_PREGAME) : 0;
  return pregame ? FrameGetChild(pregame, 1) : 0;
}

// The outpost without its terrain chunk: these cases follow the mission
// client's connections, not the ground.
bool StoreOutpostMap() {
  std::vector<uint8_t> data;
  if (FILE* f = fopen(OV_WORLDGEN_DIR "/maps/bare/outpost.strip", "rb")) {
    uint8_t buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), f)) > 0;)
      data.insert(data.end(), buffer, buffer + n);
    fclose(f);
  }
  HFile file = data.empty() ? nullptr : FileOpenIdStream(nullptr, MAP_FILE, 0, FILE_OPEN_WRITE, nullptr);
  bool  ok   = file && FileWriteAll(file, data.data(), (uint32_t)data.size());
  if (file)
    FileClose(file);
  return ok;
}

bool Has(uint32_t id) { return FileExists(nullptr, id, 0); }

void LogEnd() {
  uint32_t id[4];
  GcApiGetClientId(reinterpret_cast<uint8_t*>(id));
  LogMsg(1, "uihost: mission client id %08x %08x %08x %08x", id[0], id[1], id[2], id[3]);
  LogMsg(1, "uihost: mission files map %s record %s", Has(MAP_FILE) ? "present" : "gone",
         Has(MISSION_RECONNECT_FILE) ? "present" : "gone");
  LogMsg(1, "uihost: mission connected %u mission %u map %u", MissionCliIsConnected() ? 1 : 0,
         MissionCliGetMissionId(), MissionCliGetMap());
}

}  // namespace

// The other clients' resets: their services are absent from the program
// (linked before the absent forms, these stand in for them); once a
// mission case's game connection is answered they log the cleanup's order.
namespace {
void Reset(const char* what) {
  if (s_connected)
    LogMsg(1, "uihost: mission reset %s", what);
}
}  // namespace
void AccountCliReset() { Reset("account"); }
void CinematicCliReset() { Reset("cinematic"); }
void CommCliReset() { Reset("comm"); }
void PartyCliReset() { Reset("party"); }
void ItemCliReset() { Reset("item"); }
void GuildCliClearMapGuilds() { Reset("guild map"); }
void TradeCliClear() { Reset("trade"); }

UiHostCaseStep UiHostMissionCase(const char* name, unsigned tick) {
  if (strncmp(name, "mission-", 8))
    return UIHOST_CASE_NOT_MINE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    s_name = name;
    if (FrameId watch = FrameCreate(FrameGetChild(0, 0), 0, 103, WatchProc, 0, L"UiHostMission")) {
      FrameRegisterMessage(watch, FRAME_MSG_APP);
      FrameRegisterMessage(watch, UI_MSG_LOADING_START);
      FrameRegisterMessage(watch, UI_MSG_MAP_OPEN);
      FrameRegisterMessage(watch, UI_MSG_PARTY_OWN);
      FrameRegisterMessage(watch, UI_MSG_PARTY_LOCK);
      FrameRegisterMessage(watch, UI_MSG_PARTY_JOIN_NOTICE);
    }
    // The outpost's map in the archive: its opens do not wait for a
    // download (the realm of these cases serves the UI's files alone).
    if (!StoreOutpostMap())
      LogMsg(1, "uihost: mission map not stored");
    // 143 carries the languages: the second one the preference's.
    PrefSetValue(PREF_VALUE_LANGUAGE_AUDIO, 2);
    GcApiLogin(L"tester", L"secret", nullptr);
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= TICKS_MAX) {
    LogMsg(1, "uihost: case ended by its timer");
    LogEnd();
    return UIHOST_CASE_DONE;
  }
  if (!s_loggedIn)
    return UIHOST_CASE_GOES_ON;
  if (!s_shownAt) {
    if (!Screen())
      UiGameOnLoginComplete(Game(), s_loginRecord);
    s_shownAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (tick == s_shownAt + 2) {
    FrameSendMessage(Screen(), UI_CHAR_SELECT_MSG_PLAY, (void*)L"Bram", nullptr);
    s_playAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (!s_playAt)
    return UIHOST_CASE_GOES_ON;
  if (s_name == "mission-party") {
    // Connected with the own party: travel as the party.
    if (!s_travelAt) {
      if (!s_ownParties || !MissionCliTravelsWithParty())
        return UIHOST_CASE_GOES_ON;
      s_travelAt = tick;
      LogMsg(1, "uihost: mission party travels");
      UiGameChangeState(Game(), UiGameTransitionByMission(2), 1);
      return UIHOST_CASE_GOES_ON;
    }
    // The redirect's connection named the own party again.
    if (!s_enterAt) {
      if (s_ownParties < 2 || !MissionCliTravelsWithParty())
        return UIHOST_CASE_GOES_ON;
      s_enterAt = tick;
      PartyCliEnterMission();
      return UIHOST_CASE_GOES_ON;
    }
    if (tick == s_enterAt + 4)
      PartyCliCancelEnterMission();
    if (tick == s_enterAt + 8)
      PartyCliJoinBattle(1, L"go");
    if (tick == s_enterAt + 12) {
      LogEnd();
      return UIHOST_CASE_DONE;
    }
    return UIHOST_CASE_GOES_ON;
  }
  const bool game = s_name == "mission-game-lost" || s_name == "mission-game-leave";
  if (game && !s_actAt) {
    // 397 armed the record: it is in the archive.
    if (!Has(MISSION_RECONNECT_FILE))
      return UIHOST_CASE_GOES_ON;
    LogMsg(1, "uihost: mission record written");
    s_actAt = tick;
    if (s_name == "mission-game-lost")
      MissionCliSetAudioLanguage(3);
    else
      GcGameDisconnect();
    return UIHOST_CASE_GOES_ON;
  }
  const unsigned wait = game ? 14 : 12;
  if ((game ? s_actAt : s_playAt) + wait == tick) {
    LogEnd();
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}
