#pragma once
// Doubles of the skill bar's and effects bars' neighbours (the skill table,
// the character, mission and account clients, the agent view, preferences,
// the skill image, stat and progress controls, the tip frame): their state
// in one record the tests and the fuzz target set, and the requests and
// messages they record.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ov/char/cli/charbuff.h"
#include "ov/char/cli/charhero.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"

namespace gmskbar_doubles {
struct HotKey {
  uint32_t skill = 0, copy = 0, adrenaline = 0, recharge = 0;
  bool     aiOff = false, pending = false, active = false;
};
struct State {
  std::map<uint32_t, ConstSkill>                       skills;
  std::map<uint32_t, std::map<uint32_t, HotKey>>       bars;  // agent -> hot key
  std::map<uint32_t, CharCliActiveHero>                heroes;
  std::map<uint32_t, uint32_t>                         learned;
  std::set<uint32_t>                                   disallowed;
  uint32_t controlled = 1, map = MISSION_MAP_GAME, mission = 10, target = 77, conflicts = 0;
  uint32_t noTips = 0, seed = 0, suppressing = 0, deckAgent = 0;
  bool     announceKey = false, allSkills = false, sealed = false, listed = false;
  std::vector<uint32_t> unlocked;
  uint32_t         remap[117] = {};
  bool             keyBound = false;
  uint32_t         boundKey = 0;
  std::vector<std::string> calls;
  std::map<uint32_t, std::vector<BuffTarget>> targets;
  std::map<uint32_t, std::vector<BuffSource>> sources;
  std::map<uint32_t, uint32_t> morale, counter, kind;
  std::set<uint32_t> known;  // agents the agent view knows
  std::map<uint32_t, std::wstring> names;  // coded
  uint32_t manual = 0, now = 100000, effectTips = 0;
  // The current mission: kind, row type and flags, medal answer, counters.
  uint32_t missionKind = 0, missionType = 0, missionFlags = 0, missionAlt = 0, counterA = 0, counterB = 0;
  // What each skill progress child (by child code) was sent.
  std::map<int32_t, std::vector<std::string>> progress;
  // The messages each slot's image was sent, in order (slot -> list).
  std::map<int32_t, std::vector<uint32_t>> image;
  std::map<int32_t, std::map<uint32_t, std::string>> imageValue;
};
State&      S();
std::string Str(uint32_t v);
}  // namespace gmskbar_doubles
