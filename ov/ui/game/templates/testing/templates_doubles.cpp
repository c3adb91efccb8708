// The template windows' neighbours for their tests (templates_doubles.h).
#include "ov/ui/game/templates/testing/templates_doubles.h"

#include <cstdio>

#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charrequest.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/gmitemhelpers.h"
#include "ov/ui/game/gmwindows.h"

namespace tpldouble {
// Stands in for the character, mission, party and item clients by defining their functions over
// plain global state. A test fills the maps and flags, runs the window code, and then reads
// g_calls, where requests are appended in the order they were made. Requests change none of the
// state that the readers answer from, so a test that wants to see an effect must write it into the
// maps itself. Reset must run between tests, because the globals outlive each one.
std::map<uint32_t, Agent> g_agents;
std::map<std::pair<uint32_t, uint32_t>, uint32_t> g_equipped;
std::map<uint32_t, Item> g_items;
std::map<uint32_t, ItemCliEquipSpec> g_equipSpecs;
uint32_t g_controlled;
bool     g_observer;
bool     g_pvpCharacter;
bool     g_enterLocked;
uint32_t g_map;
uint32_t g_chapterMask, g_pvpChapterMask;
uint32_t g_missionFlags, g_missionKind, g_missionId;
std::vector<std::string> g_calls;

// Covers only the state defined here; the frame and store state has its own ResetFrames. Pointers
// handed out earlier into g_agents are invalid afterwards.
void Reset() {
  g_agents.clear();
  g_equipped.clear();
  g_items.clear();
  g_equipSpecs.clear();
  g_controlled = 0;
  g_observer = g_pvpCharacter = g_enterLocked = false;
  g_map = 0;
  g_chapterMask = g_pvpChapterMask = 0;
  g_missionFlags = g_missionKind = 0;
  g_missionId = 0;
  g_calls.clear();
}

namespace {
// Uses find instead of operator[], so that asking about an unknown agent does not add it to the
// map.
const Agent* Find(uint32_t agent) {
  auto it = g_agents.find(agent);
  return it == g_agents.end() ? nullptr : &it->second;
}
// Reads exactly count values, so a count of 0 gives "[]" without touching the pointer; 3, 5 and 9
// give "[3,5,9]".
std::string List(uint32_t count, const uint32_t* values) {
  std::string s = "[";
  for (uint32_t i = 0; i < count; ++i)
    s += (i ? "," : "") + std::to_string(values[i]);
  return s + "]";
}
}  // namespace
}  // namespace tpldouble

using namespace tpldouble;

bool     MissionCliIsObserver() { return g_observer; }
uint32_t MissionCliGetMap() { return g_map; }
uint32_t MissionCliGetChapterMask() { return g_chapterMask; }
uint32_t MissionCliGetPvpChapterMask() { return g_pvpChapterMask; }
uint32_t MissionCliGetMissionFlags() { return g_missionFlags; }
uint32_t MissionCliGetMissionKind() { return g_missionKind; }
uint32_t MissionCliGetMissionId() { return g_missionId; }
bool     PartyCliIsEnterLocked() { return g_enterLocked; }

uint32_t CharCliAgentGetControlled() { return g_controlled; }
uint32_t CharCliIsPvpCharacter() { return g_pvpCharacter ? 1 : 0; }
// An unknown agent gives CHAR_PROFESSION_UNKNOWN, whereas a known agent whose profession was not
// set gives the default 0.
uint32_t CharCliGetPrimaryProfession(uint32_t agent) {
  const Agent* a = Find(agent);
  return a ? a->primary : CHAR_PROFESSION_UNKNOWN;
}
uint32_t CharCliGetSecondaryProfession(uint32_t agent) {
  const Agent* a = Find(agent);
  return a ? a->secondary : CHAR_PROFESSION_UNKNOWN;
}
// Searches only the professions list; primary and secondary do not count unless the test lists
// them there too.
bool CharCliHasProfession(uint32_t agent, uint32_t profession) {
  const Agent* a = Find(agent);
  if (!a)
    return false;
  for (uint32_t p : a->professions)
    if (p == profession)
      return true;
  return false;
}
// The caller starts *index at 0 and passes it back each time. With two records the calls return
// the first, the second and then null, with *index staying at 2. The pointer refers into the
// agent's vector, so adding records during the walk can invalidate it.
const CharCliAttribRecord* CharCliEnumAttribs(uint32_t agent, uint32_t* index) {
  const Agent* a = Find(agent);
  if (!a || *index >= a->attribs.size())
    return nullptr;
  return &a->attribs[(*index)++];
}
// Both outputs are written in every case: an unknown agent or a hotKey of 8 or more gives skill 0,
// and copy is always 0.
void CharCliGetHotKeySkill(uint32_t agent, uint32_t hotKey, uint32_t* skill, uint32_t* copy) {
  const Agent* a = Find(agent);
  *skill = a && hotKey < 8 ? a->skills[hotKey] : 0;
  *copy = 0;
}
const wchar_t* CharCliGetCharacterName(uint32_t agent) {
  const Agent* a = Find(agent);
  return a ? a->name : nullptr;
}
void CharCliTemplateRequest63(uint32_t agent, uint32_t value) {
  g_calls.push_back("Msg63 " + std::to_string(agent) + " " + std::to_string(value));
}
// Agent 7 setting attributes 3 and 5 to 9 and 12 is recorded as "Msg14 7 2 [3,5] [9,12]". Tests
// compare such text, so spacing and order matter.
void CharCliAttribSendSet(uint32_t agent, uint32_t count, const uint32_t* attribs, const uint32_t* values) {
  g_calls.push_back("Msg14 " + std::to_string(agent) + " " + std::to_string(count) + " " + List(count, attribs) + " " +
                    List(count, values));
}
// Reports success for any agent, known or not, and leaves the agent's skills as they were.
uint32_t CharCliSetSkillBar(uint32_t agent, uint32_t count, const uint32_t* skills) {
  g_calls.push_back("Msg91 " + std::to_string(agent) + " " + std::to_string(count) + " " + List(count, skills));
  return 1;
}

uint32_t GmItemGetAgentBag(uint32_t agent) {
  const Agent* a = Find(agent);
  return a ? a->bag : 0;
}
// outVisible may be null. It tells whether an entry exists, which separates an absent entry from
// one that holds item 0.
uint32_t ItemCliGetEquippedItem(uint32_t inventory, uint32_t slot, uint32_t* outVisible) {
  auto it = g_equipped.find({inventory, slot});
  if (outVisible)
    *outVisible = it != g_equipped.end();
  return it == g_equipped.end() ? 0 : it->second;
}
// All calls share one static record, so a later successful call overwrites what an earlier pointer
// shows. Only flags is filled from the test's item; the rest is zeroed.
const ItemCliData* ItemCliGetData(uint32_t item) {
  static ItemCliData s_data;
  auto it = g_items.find(item);
  if (it == g_items.end())
    return nullptr;
  s_data = {};
  s_data.flags = it->second.flags;
  return &s_data;
}
// An unknown item and an item with index 0 give the same answer.
uint32_t ItemCliGetPvpItemIndex(uint32_t item) {
  auto it = g_items.find(item);
  return it == g_items.end() ? 0 : it->second.pvpIndex;
}
// The two loose arguments a and b are recorded around the slot, in parameter order, after the
// unlock list.
void ItemCliPvpItemCreate(uint32_t inventory, uint32_t pvpItem, uint32_t count, const uint32_t* unlocks, uint32_t a,
                          uint32_t slot, uint32_t b) {
  g_calls.push_back("Msg132 " + std::to_string(inventory) + " " + std::to_string(pvpItem) + " " +
                    std::to_string(count) + " " + List(count, unlocks) + " " + std::to_string(a) + " " +
                    std::to_string(slot) + " " + std::to_string(b));
}
// Only records the request. The record becomes readable when the test puts it into g_equipSpecs.
void ItemCliRequestEquipSpec(uint32_t inventory) { g_calls.push_back("RequestEquipSpec " + std::to_string(inventory)); }
// Without an entry the result is 0 and *out is not written, which EquipFromInventory takes as not
// readable yet. An entry with a count of 0 still succeeds and yields an empty template there.
uint32_t ItemCliGetEquipSpec(uint32_t inventory, ItemCliEquipSpec* out) {
  auto it = g_equipSpecs.find(inventory);
  if (it == g_equipSpecs.end())
    return 0;
  *out = it->second;
  return 1;
}
