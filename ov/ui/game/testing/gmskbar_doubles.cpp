// Doubles of the skill bar's and effects bars' neighbours (see the header).
#include "ov/ui/game/testing/gmskbar_doubles.h"

#include "base/rtl/array.h"
#include "base/rtl/time.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/charscore.h"
#include "ov/char/cli/charskill.h"
#include "ov/char/cli/charstat.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmeffect.h"
#include "ov/ui/game/gmskbar.h"
#include "ov/ui/game/gmtipskill.h"
#include "ov/ui/game/gmwindows.h"

namespace gmskbar_doubles {
// The record is built on first use and lives until the program ends. Nothing in these doubles
// clears it, so the recorded lists grow across tests until the user of the record resets them.
State& S() {
  static State s;
  return s;
}
std::string Str(uint32_t v) { return std::to_string(v); }
}  // namespace gmskbar_doubles
using gmskbar_doubles::HotKey;
using gmskbar_doubles::S;
using gmskbar_doubles::Str;


// ---- neighbours ----
const ConstSkill* ConstSkillFind(uint32_t skill) {
  // The pointer leads into the map itself, so a test's later edit of the row shows through it, and
  // erasing the row leaves it dangling.
  auto it = S().skills.find(skill);
  return it == S().skills.end() ? nullptr : &it->second;
}
const int32_t* ConstSkillGetEnergy(uint32_t index) {
  static const int32_t kEnergy[SKILL_ENERGY_ENTRIES] = {0, 1, 5, 10, 15, 25};
  // An index past the table falls back to entry 0, a cost of 0; index 3 gives 10.
  return &kEnergy[index < SKILL_ENERGY_ENTRIES ? index : 0];
}
// This and the next three answers are scripted as a whole: the arguments play no part, so a test
// can't give two skills different answers at once.
uint32_t ConstSkillGetBarConflicts(uint32_t, uint32_t, const uint32_t*) { return S().conflicts; }
bool     ConstMissionIsAllSkills(uint32_t) { return S().allSkills; }
bool     ConstSealedDeckIsMission(uint32_t) { return S().sealed; }
bool     ConstSealedDeckHasSkill(uint32_t, uint32_t, uint32_t, bool) { return S().listed; }
// Keys 0 to 116 and 128 to 297 are valid; 117 to 127 form a gap.
bool     ConstKeyIsValid(uint32_t key) { return key < 117 || (key >= 128 && key < 298); }
// The id offset makes the text traceable to its key: key 5 encodes text 90005. The skill
// descriptions below do the same from 50000 (full) and 60000 (short).
const wchar_t* ConstKeyGetInfo(uint32_t key) { return TextEncode(90000 + key); }
void AccountCliGetUnlockedSkills(const CArray<uint32_t>** bits) {
  // Rebuilt on every call and shared by the callers: a pointer from an earlier call sees the new
  // contents.
  static CArray<uint32_t> s_bits;
  s_bits.SetCount(0);
  for (uint32_t w : S().unlocked)
    s_bits.Add(w);
  *bits = &s_bits;
}
void     CommCliPostCoded(uint32_t type, const wchar_t*) { S().calls.push_back("Post " + Str(type)); }
uint32_t AvGetTarget() { return S().target; }
uint32_t MissionCliGetMap() { return S().map; }
uint32_t MissionCliGetMissionId() { return S().mission; }
uint32_t PrefGetFlag(uint32_t pref) {
  return pref == GM_SKBAR_PREF_NO_TIPS ? S().noTips : pref == GM_EFFECT_PREF_NO_TIPS ? S().effectTips : 0;
}
const BuffTarget* CharCliEnumBuffTargets(uint32_t agent, uint32_t* index) {
  // The caller's index is the cursor: start it at 0 and call until null. With two entries it goes
  // 0, 1, 2 and then stays at 2. The list must not change in between, as the results point into
  // the vector. CharCliEnumBuffSources works alike.
  auto& v = S().targets[agent];
  return *index < v.size() ? &v[(*index)++] : nullptr;
}
const BuffSource* CharCliEnumBuffSources(uint32_t agent, uint32_t* index) {
  auto& v = S().sources[agent];
  return *index < v.size() ? &v[(*index)++] : nullptr;
}
// An agent without an entry has morale 100, not the 0 that a plain map lookup would give and
// insert.
uint32_t CharCliGetMorale(uint32_t agent) { return S().morale.count(agent) ? S().morale[agent] : 100; }
uint32_t CharCliGetAgentPairValue(uint32_t agent) { return S().counter[agent]; }
const wchar_t* CharCliGetCharacterName(uint32_t agent) {
  return S().names.count(agent) ? S().names[agent].c_str() : nullptr;
}
void CharCliEffectRequest31(uint32_t a, uint32_t b) { S().calls.push_back("Request31 " + Str(a) + " " + Str(b)); }
void CharCliEffectRequest32(uint32_t a, uint32_t b) { S().calls.push_back("Request32 " + Str(a) + " " + Str(b)); }
void CharCliEffectRequest39(uint32_t a) { S().calls.push_back("Request39 " + Str(a)); }
// Recorded under "Request34", not under the function's name, so searches of the calls have to use
// that text.
void CharCliSkillMonitorRequest(uint32_t a, uint32_t b) { S().calls.push_back("Request34 " + Str(a) + " " + Str(b)); }
bool     AvValidate(uint32_t agent) { return S().known.count(agent) != 0; }
void     AvSelectTarget(uint32_t agent) { S().calls.push_back("SelectTarget " + Str(agent)); }
uint32_t AvGetKind(uint32_t agent) { return S().kind[agent]; }
uint32_t AvGetManualTarget() { return S().manual; }
// The clock stands still until a test changes S().now, which makes elapsed times exact.
uint32_t TimeGetMs() { return S().now; }
void     HelpGuideAddSkill(uint32_t skill) { S().calls.push_back("Guide " + Str(skill)); }
// The skill progress bar records what it is sent.
int GmCtlSkProgressProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Without a frame there is no child code to file the message under, so it is passed on.
  if (!hdr->frameId)
    return FrameCallNextProc(hdr, data, result);
  const int32_t code = FrameGetChildCode(hdr->frameId);
  switch (hdr->msgId) {
    // Here data is the skill number itself, cast to a pointer. The duration message instead points
    // to a float, which is logged with six decimals: 2.5 becomes "seconds 2.500000".
    case GM_SK_PROGRESS_MSG_SET_SKILL:
      S().progress[code].push_back("skill " + Str(uint32_t(reinterpret_cast<uintptr_t>(data))));
      return 1;
    case GM_SK_PROGRESS_MSG_DURATION:
      S().progress[code].push_back("seconds " + std::to_string(*static_cast<const float*>(data)));
      return 1;
    case GM_SK_PROGRESS_MSG_CANCELLED: S().progress[code].push_back("cancelled"); return 1;
    case GM_SK_PROGRESS_MSG_COMPLETED: S().progress[code].push_back("completed"); return 1;
    // A fixed answer, whatever skill was set before.
    case GM_SK_PROGRESS_MSG_GET_SKILL: *static_cast<uint32_t*>(result) = 44; return 1;
    default: return FrameCallNextProc(hdr, data, result);
  }
}
uint32_t PrefGetValue(uint32_t pref) { return pref == GM_SK_PREF_SEALED_SEED ? S().seed : 0; }
bool     GmChatIsAnnounceKeyHeld() { return S().announceKey; }
void     GmSkUseHotkey(uint32_t agent, uint32_t slot) { S().calls.push_back("Use " + Str(agent) + " " + Str(slot)); }
bool     GmSkIsAllowed(uint32_t skill) { return !S().disallowed.count(skill); }
uint32_t GmSkGetAgentLevel(uint32_t, uint32_t agent) { return agent ? 9 : 0; }
const wchar_t* GmSkDescribeFull(uint32_t skill, uint32_t level) { return TextEncodeF(50000 + skill, 1, level, 0); }
const wchar_t* GmSkDescribeShort(uint32_t skill) { return TextEncode(60000 + skill); }
uint32_t CharCliAgentGetControlled() { return S().controlled; }
const CharCliActiveHero* CharCliGetActiveHero(uint32_t agent) {
  auto it = S().heroes.find(agent);
  return it == S().heroes.end() ? nullptr : &it->second;
}
void CharCliGetHotKeySkill(uint32_t agent, uint32_t hotKey, uint32_t* skill, uint32_t* copy) {
  // The map lookup creates a missing agent or hot key, so an unset slot reads as skill 0 with its
  // flags false. The single-value getters below rely on the same defaults.
  const HotKey& k = S().bars[agent][hotKey];
  *skill = k.skill;
  *copy = k.copy;
}
uint32_t CharCliGetHotKeyAdrenaline(uint32_t agent, uint32_t hotKey) { return S().bars[agent][hotKey].adrenaline; }
bool     CharCliTestHotKeyFlag(uint32_t agent, uint32_t hotKey) { return S().bars[agent][hotKey].aiOff; }
bool     CharCliIsHotKeyPending(uint32_t agent, uint32_t hotKey) { return S().bars[agent][hotKey].pending; }
bool     CharCliIsHotKeyActive(uint32_t agent, uint32_t hotKey) { return S().bars[agent][hotKey].active; }
uint32_t CharCliGetHotKeyRecharge(uint32_t agent, uint32_t hotKey) { return S().bars[agent][hotKey].recharge; }
uint32_t CharCliIsSkillLearned(uint32_t skill) { return S().learned[skill]; }
// Using, cancelling and toggling are only logged. The slot's active, pending and recharge values
// stay as the test set them.
void     CharCliAgentUseSkill(uint32_t agent, uint32_t hotKey, uint32_t target) {
  S().calls.push_back("HeroUse " + Str(agent) + " " + Str(hotKey) + " " + Str(target));
}
void CharCliAgentCancelSkill(uint32_t agent, uint32_t hotKey) {
  S().calls.push_back("HeroCancel " + Str(agent) + " " + Str(hotKey));
}
void CharCliUseHeroSkill(uint32_t agent, uint32_t hotKey) {
  S().calls.push_back("HeroToggle " + Str(agent) + " " + Str(hotKey));
}
void CharCliAnnounce(uint32_t kind, uint32_t id) { S().calls.push_back("Announce " + Str(kind) + " " + Str(id)); }
uint32_t CharCliSetHotKey(uint32_t agent, uint32_t hotKey, uint32_t skill, uint32_t copy) {
  S().calls.push_back("Set " + Str(agent) + " " + Str(hotKey) + " " + Str(skill) + " " + Str(copy));
  // Besides logging, the new skill is stored, so a later CharCliGetHotKeySkill sees it.
  // Adrenaline, recharge and the flags of the slot are kept.
  S().bars[agent][hotKey].skill = skill;
  S().bars[agent][hotKey].copy = copy;
  return 0;
}
void CharCliSwapHotKeys(uint32_t agent, uint32_t a, uint32_t b) {
  // Only logged, unlike CharCliSetHotKey: the bars keep their order, and reading them back shows
  // the skills unswapped.
  S().calls.push_back("Swap " + Str(agent) + " " + Str(a) + " " + Str(b));
}
void FrameKeyGetRemapTable(uint32_t count, uint32_t* table) {
  // Stops at the 117 entries of remap; a longer table keeps its remaining values.
  for (uint32_t i = 0; i < count && i < 117; ++i)
    table[i] = S().remap[i];
}
bool FrameEnumKeyMappings(uint32_t key, uint32_t* index, uint32_t* osKey) {
  // One mapping at most: the first call with index 0 reports boundKey and moves the index to 1, so
  // the second call ends the caller's loop.
  if (key != GM_TIP_SKILL_HINT_KEY_COMMAND || !S().keyBound || *index)
    return false;
  *osKey = S().boundKey;
  ++*index;
  return true;
}
// The skill image records its messages (the drag frame's under "drag").
int GmCtlSkillImageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Messages 70 to 87 are recorded and end here; others go on to the next procedure.
  if (hdr->msgId >= 70 && hdr->msgId <= 87) {
    const FrameId parent = FrameGetParent(hdr->frameId);
    // An image whose parent isn't a skill slot is filed under -1.
    const int32_t slot = parent && FrameHasClass(parent, GmSkillSlotProc) ? FrameGetChildCode(parent) : -1;
    S().image[slot].push_back(hdr->msgId);
    std::string v;
    // The charge message may come with null data, logged as "none"; otherwise 3 of 5 becomes
    // "3/5". The recharge and timer messages are dereferenced and must carry data. For the rest
    // the pointer's own value is logged as a number.
    if (hdr->msgId == GM_SKILL_IMAGE_MSG_CHARGE)
      v = data ? Str(static_cast<const GmSkillImageCharge*>(data)->current) + "/" +
                     Str(static_cast<const GmSkillImageCharge*>(data)->required)
               : "none";
    else if (hdr->msgId == GM_SKILL_IMAGE_MSG_RECHARGE)
      v = std::to_string(static_cast<const GmSkillImageTime*>(data)->remaining) + "/" +
          std::to_string(static_cast<const GmSkillImageTime*>(data)->total);
    else if (hdr->msgId == GM_SKILL_IMAGE_MSG_CHARGE_TIMER)
      v = std::to_string(*static_cast<const float*>(data));
    else
      v = Str(uint32_t(reinterpret_cast<uintptr_t>(data)));
    // Keeps just the latest value per message, whereas image above keeps the whole sequence.
    S().imageValue[slot][hdr->msgId] = v;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
int GmCtlSkillStatProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_MEASURE) {
    // A constant size, so layouts around the stat don't depend on text or fonts.
    auto* m = static_cast<FrameMeasureRecord*>(data);
    m->size[0] = 30;
    m->size[1] = 24;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
int UiCtlTipProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
uint32_t MissionCliGetMissionKind() { return S().missionKind; }
const ConstMission* ConstMissionFind(uint32_t mission) {
  // One static row serves every mission below MISSIONS. A later call rewrites it, so two missions
  // looked up in turn share the same pointer and values.
  static ConstMission s_row;
  s_row = ConstMission{};
  s_row.type = S().missionType;
  s_row.flags = S().missionFlags;
  return mission < MISSIONS ? &s_row : nullptr;
}
const CBitArray& CharCliGetMissionsCompletedAlt() {
  // Nothing sets a bit here, and the bonus query returns this same array. CharCliTestMissionAlt
  // doesn't consult it but answers from missionAlt.
  static CBitArray s_bits;
  return s_bits;
}
const CBitArray& CharCliGetMissionsBonusAlt() { return CharCliGetMissionsCompletedAlt(); }
uint32_t CharCliTestMissionAlt(uint32_t) { return S().missionAlt; }
uint32_t CharCliGetValue251a() { return S().counterA; }
uint32_t CharCliGetValue251b() { return S().counterB; }
