// The character client's entry points for the windows.
#include "ov/char/cli/charentry.h"

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/char/chardata.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charskill.h"
#include "ov/const/const.h"

namespace {
// Agent 0 is a hot-key read's agent only in synthetic mode; before the
// controlled agent exists (a map loading) windows get neutral answers.
bool HotKeyAgentOk(uint32_t agent) {
  // A non-zero agent passes without a look at the client flags. Only agent 0 depends on
  // CHAR_CLIENT_FLAG_SYNTH.
  if (agent || (CharCliGetClientFlags() & CHAR_CLIENT_FLAG_SYNTH))
    return true;
  static bool s_logged;
  // The flag is shared by all six hot-key reads and is not cleared again, so the first refused
  // read logs and later ones stay silent for the rest of the process. The test counts on this: six
  // refused reads, one warning.
  if (!s_logged) {
    s_logged = true;
    LogMsg(2, "CharCli: hot key read for agent 0 outside synthetic mode: neutral values");
  }
  return false;
}
}  // namespace

const CharCliAttribRecord* CharCliEnumAttribs(uint32_t agent, uint32_t* index) { return CharCliAttribEnum(agent, index); }
const CharCliAttribRecord* CharCliGetAttrib(uint32_t agent, uint32_t attrib) {
  // The bound is checked before the module is asked, so index 50 still reaches CharCliAttribGet
  // while 51 is logged and stops here. The type is unsigned, so a negative value passed by mistake
  // is refused too.
  if (attrib >= CHAR_ATTRIBS) {
    LogMsg(2, "CharCli: attribute %u of agent %u: none (below %u)", attrib, agent, (uint32_t)CHAR_ATTRIBS);
    return nullptr;
  }
  return CharCliAttribGet(agent, attrib);
}
int32_t  CharCliGetAttribPointsAvail(uint32_t agent) { return CharCliAttribGetPointsAvail(agent); }
uint32_t CharCliGetAttribPointsTotal(uint32_t agent) { return CharCliAttribGetPointsTotal(agent); }

const CharCliActiveHero* CharCliEnumActiveHeroes(uint32_t* index) { return CharCliActiveHeroEnum(index); }
const CharCliHeroData*   CharCliEnumHeroData(uint32_t* index) { return CharCliHeroDataEnum(index); }
const CharCliPoolHero*   CharCliHeroEnumPool(uint32_t* cursor) {
  static CharCliPoolHero entry;
  // A null cursor ends the walk at once instead of reaching the enumeration, which moves the
  // cursor on.
  const CharCliHeroData* data = cursor ? CharCliHeroDataEnum(cursor) : nullptr;
  if (!data)
    return nullptr;
  // The entry is one static record that the next successful call overwrites, so a caller that
  // keeps a hero must copy its fields first. A hero counts as active when its data holds a
  // non-zero agent.
  entry = {data->hero, data->agent != 0, data->values8[0], data->values8[1], data->level};
  return &entry;
}
uint32_t                 CharCliGetActiveHeroCount() { return CharCliActiveHeroCount(); }
uint32_t                 CharCliGetHeroDataCount() {
  uint32_t index = 0;
  // The walk itself does the counting: the index starts at 0 and ends as the number of entries
  // passed, 2 after two heroes were added. Each call walks the whole list.
  while (CharCliHeroDataEnum(&index))
    ;
  return index;
}
const CharCliHeroData*   CharCliGetHeroData(uint32_t hero) { return CharCliHeroDataFind(hero); }
const CharCliActiveHero* CharCliGetActiveHero(uint32_t agent) { return CharCliActiveHeroFind(agent); }
uint32_t                 CharCliIsHeroDisabled(uint32_t hero) { return CharCliHeroIsDisabled(hero); }
uint32_t                 CharCliEnumPets(uint32_t* index) { return CharCliPetEnum(index); }
bool                     CharCliGetPetInfo(uint32_t agent, CharCliPetInfo* out) {
  *out = {agent, 0, nullptr, 0, 0};
  // The lookup writes straight into the caller's record, which already holds the asked agent and
  // neutral values, so out must not be null.
  return CharCliPetGet(agent, &out->owner, &out->name, &out->aiMode, &out->targetAgent);
}

bool CharCliEnumSkillInventory(uint32_t* index, uint32_t* skill, uint32_t* copies) {
  return CharCliSkillEnum(index, skill, copies);
}
// The answer is the number of copies, not a plain yes or no. Test it against zero, not against 1.
uint32_t CharCliIsSkillLearned(uint32_t skill) { return CharCliSkillGetCopies(skill); }
void     CharCliGetHotKeySkill(uint32_t agent, uint32_t hotKey, uint32_t* skill, uint32_t* copy) {
  // Both outputs are written when the agent is refused, so skill and copy must be valid pointers
  // even then.
  if (HotKeyAgentOk(agent)) {
    CharCliHotKeyGetSkill(agent, hotKey, skill, copy);
    return;
  }
  *skill = *copy = 0;
}
uint32_t CharCliGetHotKeyAdrenaline(uint32_t agent, uint32_t hotKey) {
  // A refused read gives the same 0 as an empty reading; the caller cannot tell them apart.
  return HotKeyAgentOk(agent) ? CharCliHotKeyGetAdrenaline(agent, hotKey) : 0;
}
bool CharCliTestHotKeyFlag(uint32_t agent, uint32_t hotKey) {
  // The guard stands first so that a refused agent never reaches the module's lookup.
  return HotKeyAgentOk(agent) && CharCliHotKeyGetFlag(agent, hotKey);
}
bool CharCliIsHotKeyPending(uint32_t agent, uint32_t hotKey) {
  return HotKeyAgentOk(agent) && CharCliHotKeyIsPending(agent, hotKey);
}
bool CharCliIsHotKeyActive(uint32_t agent, uint32_t hotKey) {
  return HotKeyAgentOk(agent) && CharCliHotKeyIsActive(agent, hotKey);
}
uint32_t CharCliGetHotKeyRecharge(uint32_t agent, uint32_t hotKey) {
  return HotKeyAgentOk(agent) ? CharCliHotKeyGetRecharge(agent, hotKey) : 0;
}

bool CharCliEnumChapterSkills(uint32_t chapter, uint32_t profession, uint32_t* index, uint32_t* skill) {
  return CharCliNextSkill(chapter, profession, index, skill);
}
void CharCliGetSkillExperienceBounds(uint32_t experience, uint32_t* low, uint32_t* high) {
  CharDataGetSkillExperienceBounds(experience, low, high);
}
uint32_t CharCliGetSkillPrice(uint32_t count) { return CharDataGetSkillPrice(count); }

void     CharCliAgentUseSkill(uint32_t agent, uint32_t hotKey, uint32_t target) { CharCliSkillBarUseSkill(agent, hotKey, target); }
void     CharCliAgentCancelSkill(uint32_t agent, uint32_t hotKey) { CharCliSkillBarCancelSkill(agent, hotKey); }
uint32_t CharCliSetHotKey(uint32_t agent, uint32_t hotKey, uint32_t skill, uint32_t copy) {
  return CharCliSkillBarSetHotKey(agent, hotKey, skill, copy);
}
uint32_t CharCliSetSkillBar(uint32_t agent, uint32_t count, const uint32_t* skills) {
  return CharCliSkillBarSet(agent, count, skills);
}
void CharCliSwapHotKeys(uint32_t agent, uint32_t hotKey1, uint32_t hotKey2) {
  CharCliSkillBarSwapHotKeys(agent, hotKey1, hotKey2);
}

// The message carries no data, so receivers have to read the skills again themselves.
void CharCliOnSkillsNotice() { FrameBroadcastMessage(CHAR_UI_SKILLS_NOTICE, nullptr, nullptr); }
