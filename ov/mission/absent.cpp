// The mission client is not built yet: no game master, district language
// English, no alternative content, game type 0, language changes go nowhere.
// The account's e-mail
// address is kept as set: the pregame's automatic login reads it back.
#include <cstring>

#include "base/os/addr.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "ov/mission/missioncli.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"

namespace {
// The flag is one static shared by the callers, so the log gets a single line for the whole run,
// and that line does not tell which function was reached first.
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "MissionCli: not built");
  }
}
// Zero-initialised as a static, so MissionCliGetAccountEmail returns an empty string, not null,
// until an address is set.
wchar_t s_accountEmail[65];  // 64 characters and the terminator
}  // namespace

void MissionCliSetMap(uint32_t) { NotBuilt(); }
bool MissionCliIsGameMaster() {
  NotBuilt();
  return false;
}
void MissionCliSetTextLanguage(uint32_t) { NotBuilt(); }
void MissionCliSetAudioLanguage(uint32_t) { NotBuilt(); }
uint32_t MissionCliGetDistrictLanguage() {
  NotBuilt();
  return 0;
}
bool MissionCliIsAltContentTerritory() {
  NotBuilt();
  return false;
}
// Answers 0 whatever the mission and flag, so callers cannot tell missions apart by their game
// type here.
uint32_t MissionGameType(uint32_t, bool) {
  NotBuilt();
  return 0;
}

bool MissionCliAllowsBuildChange() {
  NotBuilt();
  return false;
}
void MissionCliCancelTravel() { NotBuilt(); }
void MissionCliDiscardReconnect() { NotBuilt(); }
void MissionCliDisconnect() { NotBuilt(); }
const wchar_t* MissionCliGetAccountEmail() { return s_accountEmail; }
void MissionCliGetCharKey(uint32_t key[4]) {
  NotBuilt();
  // key is a pointer here despite the [4], so sizeof(key) would give the pointer's size; 4 *
  // sizeof(key[0]) clears the 16 bytes.
  memset(key, 0, 4 * sizeof(key[0]));
}
int32_t MissionCliGetDistrictTerritory() {
  NotBuilt();
  return 0;
}
uint32_t MissionCliGetLocalMissionId() {
  NotBuilt();
  return 0;
}
uint32_t MissionCliGetLocationTag() {
  NotBuilt();
  return 0;
}
uint32_t MissionCliGetMap() {
  NotBuilt();
  return 0;
}
uint32_t MissionCliGetPlayerId() {
  NotBuilt();
  return 0;
}
uint32_t MissionCliGetMissionId() {
  NotBuilt();
  return 0;
}
uint32_t MissionCliGetMissionKind() {
  NotBuilt();
  return 0;
}
const wchar_t* MissionCliGetName() {
  NotBuilt();
  return L"";
}
// Handing back the caller's own default makes each lookup look like a name that has no value.
uint32_t MissionCliGetNamedValue(const wchar_t*, uint32_t defaultValue) {
  NotBuilt();
  return defaultValue;
}
void MissionCliGetReconnectAddress(uint8_t out[24]) {
  NotBuilt();
  memset(out, 0, 24);
}
void MissionCliGetServerAddress(ExeAddr* addr) {
  NotBuilt();
  *addr = {};
}
bool MissionCliIsObserver() {
  NotBuilt();
  return false;
}
bool MissionCliIsTravelling() {
  NotBuilt();
  return false;
}
bool MissionCliReconnect() {
  NotBuilt();
  return false;
}
bool MissionCliReconnectMatches(const uint32_t*) {
  NotBuilt();
  return false;
}
void MissionCliRequestCharCreateMap(const void*) { NotBuilt(); }
void MissionCliRetryTravel() { NotBuilt(); }
// Null counts as the empty string and so clears the address. The 65 must stay equal to the length
// of s_accountEmail. No NotBuilt call here or in the getter, because this pair really works.
void MissionCliSetAccountEmail(const wchar_t* email) { StrCopy(s_accountEmail, email ? email : L"", 65); }
void MissionCliSetCharKey(const uint32_t*) { NotBuilt(); }
void MissionCliSetName(const wchar_t*) { NotBuilt(); }
void MissionCliStartGameHandler() { NotBuilt(); }
void MissionCliStopGameHandler() { NotBuilt(); }
void MissionCliTravel(uint32_t, uint32_t, int32_t, uint32_t, int32_t) { NotBuilt(); }
void MissionCliTravelToKey(uint32_t, const uint32_t*) { NotBuilt(); }
bool MissionCliTravelsWithParty() {
  NotBuilt();
  return false;
}
void MissionCliCreateCharacter(const wchar_t*, const uint32_t*) { NotBuilt(); }

// Registers the mission module's messages with one shared handler, so the module has an entry
// although nothing here reads a message.
void MissionCliMsgRegister() { GameMsgRegisterModule(gamemsgdesc::MODULE_MISSION, GameMsgAcceptNotBuilt); }
