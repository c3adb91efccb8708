// Doubles of the game view's neighbours (gm_doubles.h).
#include "ov/ui/game/testing/gm_doubles.h"

#include <cstdarg>
#include <cstdio>

#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charabsent.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmwindows.h"

namespace GmDoubles {
State& S() {
  static State s;
  return s;
}
void Reset() { S() = State(); }
void Call(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  S().calls.push_back(text);
}
int Find(const std::string& prefix) {
  for (size_t i = 0; i < S().calls.size(); ++i)
    if (S().calls[i].rfind(prefix, 0) == 0)
      return (int)i;
  return -1;
}
size_t Count(const std::string& prefix) {
  size_t n = 0;
  for (const std::string& c : S().calls)
    n += c.rfind(prefix, 0) == 0;
  return n;
}
}  // namespace GmDoubles

using GmDoubles::Call;
using GmDoubles::S;

namespace {
template <typename T>
T Lookup(const std::map<uint32_t, T>& m, uint32_t key, T fallback) {
  auto it = m.find(key);
  return it == m.end() ? fallback : it->second;
}
}  // namespace

// ---- constant rows ----
const ConstMission* ConstMissionFind(uint32_t mission) {
  auto it = S().missions.find(mission);
  return it == S().missions.end() ? nullptr : &it->second;
}
const ConstSkill* ConstSkillFind(uint32_t skill) {
  auto it = S().skills.find(skill);
  return it == S().skills.end() ? nullptr : &it->second;
}

// ---- mission client ----
bool     MissionCliIsObserver() { return S().observer; }
bool     MissionCliIsPrivileged() { return S().privileged; }
uint32_t MissionCliGetPlayerId() { return S().playerId; }
uint32_t MissionCliGetMissionId() { return S().missionId; }
uint32_t MissionCliGetMap() { return S().map; }
uint32_t MissionCliGetDistrictValue() { return S().districtValue; }
bool     MissionCliIsChapter5Map() { return S().chapter5; }

// ---- character client ----
uint32_t CharCliAgentGetControlled() { return S().controlled; }
const uint32_t* CharCliGetMissionsCompleted(uint32_t* count) {
  *count = (uint32_t)S().completed.size();
  return S().completed.data();
}
const uint32_t* CharCliGetMissionsCompletedAlt(uint32_t* count) {
  *count = (uint32_t)S().completedAlt.size();
  return S().completedAlt.data();
}
bool CharCliTestMission(uint32_t mask, uint32_t mission) { return mask < 2 && S().missionMask[mask].count(mission); }
bool CharCliTestUnlock(uint32_t bit) { return S().unlocks.count(bit) != 0; }

// ---- agent view ----
uint32_t AvGetCharFlags(uint32_t agent) { return Lookup(S().charFlags, agent, 0u); }
uint32_t AvGetPlayerId(uint32_t agent) { return Lookup(S().playerOf, agent, 0u); }

// ---- party client ----
uint32_t PartyCliGetOwnPartyId() { return S().ownParty; }
bool PartyCliFindPlayer(uint32_t party, uint32_t player, uint32_t* index) {
  *index = 0;
  return party == S().ownParty && S().partyPlayers.count(player);
}
bool PartyCliFindHenchman(uint32_t party, uint32_t agent, uint32_t* index) {
  *index = 0;
  return party == S().ownParty && S().partyHenchmen.count(agent);
}
bool PartyCliFindHero(uint32_t party, uint32_t agent, uint32_t* owner) {
  *owner = 0;
  return party == S().ownParty && S().partyHeroes.count(agent);
}

// ---- camera ----
void GmCamSetFovDegrees(float degrees) { Call("cam fov %g", (double)degrees); }
void GmCamSetSensitivity(float value) { Call("cam sensitivity %g", (double)value); }
void GmCamViewForPoint(const GrPoint2& p, float yaw, GrPoint3* eye, GrPoint3* target) {
  Call("cam view for %g %g %g", (double)p.x, (double)p.y, (double)yaw);
  *eye    = {p.x, p.y, -80};
  *target = {p.x, p.y, 0};
}

// ---- game windows' contexts ----
void AtContextCreate() { Call("AtContextCreate"); }
void AtContextDestroy() { Call("AtContextDestroy"); }
void AtContextReset() { Call("AtContextReset"); }
void AtGuildContextCreate() { Call("AtGuildContextCreate"); }
void AtGuildContextDestroy() { Call("AtGuildContextDestroy"); }
void AtGuildContextReset() { Call("AtGuildContextReset"); }
void HelpGuideContextCreate() { Call("HelpGuideContextCreate"); }
void HelpGuideContextDestroy() { Call("HelpGuideContextDestroy"); }
void HelpGuideContextReset() { Call("HelpGuideContextReset"); }
void ObContextCreate() { Call("ObContextCreate"); }
void ObContextDestroy() { Call("ObContextDestroy"); }
void ObContextReset() { Call("ObContextReset"); }
void GmPersonContextCreate() { Call("GmPersonContextCreate"); }
void GmPersonContextDestroy() { Call("GmPersonContextDestroy"); }
void GmPersonContextReset() { Call("GmPersonContextReset"); }
void SkillListContextClear() { Call("SkillListContextClear"); }
const wchar_t* GmSkDescribe(uint32_t skill, uint32_t variant) {
  Call("GmSkDescribe %u %u", skill, variant);
  return L"description";
}
