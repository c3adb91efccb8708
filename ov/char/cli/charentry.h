#pragma once
// The character client's entry points for the windows: each takes the
// current context's module state and calls the module's operation; the few
// that add a check or a UI message say so.

#include <cstdint>

#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charhero.h"
#include "ov/const/const.h"  // CHAR_ATTRIBS

enum : uint32_t {
  CHAR_UI_SKILLS_NOTICE = 0x10000053,  // no payload
};

// A pet as the windows read it.
struct CharCliPetInfo {
  uint32_t       agent;
  uint32_t       owner;
  const wchar_t* name;  // null: none
  uint32_t       aiMode;
  uint32_t       targetAgent;
};

// Attributes: an attribute of 51 or more is logged and answers null.
const CharCliAttribRecord* CharCliEnumAttribs(uint32_t agent, uint32_t* index);
const CharCliAttribRecord* CharCliGetAttrib(uint32_t agent, uint32_t attrib);
int32_t                    CharCliGetAttribPointsAvail(uint32_t agent);
uint32_t                   CharCliGetAttribPointsTotal(uint32_t agent);
// A hero of the player's pool as the windows read it: the hero data's two
// 8-bit server values carry its primary and secondary profession.
struct CharCliPoolHero {
  uint32_t hero;
  uint32_t active;
  uint32_t primary, secondary;
  uint32_t level;
};

// Heroes and pets.
const CharCliActiveHero* CharCliEnumActiveHeroes(uint32_t* index);
const CharCliHeroData*   CharCliEnumHeroData(uint32_t* index);
// The pool's next entry after *cursor; null at the end.
const CharCliPoolHero*   CharCliHeroEnumPool(uint32_t* cursor);
uint32_t                 CharCliGetActiveHeroCount();
uint32_t                 CharCliGetHeroDataCount();
const CharCliHeroData*   CharCliGetHeroData(uint32_t hero);
const CharCliActiveHero* CharCliGetActiveHero(uint32_t agent);
uint32_t                 CharCliIsHeroDisabled(uint32_t hero);
// The next pet's agent (0 past the end, the index then unchanged).
uint32_t                 CharCliEnumPets(uint32_t* index);
bool                     CharCliGetPetInfo(uint32_t agent, CharCliPetInfo* out);
// Skills. The six hot-key reads answer neutral values (logged once) for
// agent 0 outside synthetic mode: windows may ask before the controlled
// agent exists.
bool     CharCliEnumSkillInventory(uint32_t* index, uint32_t* skill, uint32_t* copies);
uint32_t CharCliIsSkillLearned(uint32_t skill);
void     CharCliGetHotKeySkill(uint32_t agent, uint32_t hotKey, uint32_t* skill, uint32_t* copy);
uint32_t CharCliGetHotKeyAdrenaline(uint32_t agent, uint32_t hotKey);
bool     CharCliTestHotKeyFlag(uint32_t agent, uint32_t hotKey);
bool     CharCliIsHotKeyPending(uint32_t agent, uint32_t hotKey);
bool     CharCliIsHotKeyActive(uint32_t agent, uint32_t hotKey);
uint32_t CharCliGetHotKeyRecharge(uint32_t agent, uint32_t hotKey);
// The next skill after *cursor (0 at first, then the last id returned) of
// the chapter and profession that the skill table marks as listed
// (availability flag 1), in index order; false past the last (both then
// 3,433). `CharCliEnumChapterSkills` is the same walk under the entry
// points' name (charlisted.cpp: no client state, so the store's skill lists
// link it alone).
bool     CharCliNextSkill(uint32_t chapter, uint32_t profession, uint32_t* cursor, uint32_t* skill);
bool     CharCliEnumChapterSkills(uint32_t chapter, uint32_t profession, uint32_t* index, uint32_t* skill);
void     CharCliGetSkillExperienceBounds(uint32_t experience, uint32_t* low, uint32_t* high);
uint32_t CharCliGetSkillPrice(uint32_t count);

// Requests.
void     CharCliAgentUseSkill(uint32_t agent, uint32_t hotKey, uint32_t target);
void     CharCliAgentCancelSkill(uint32_t agent, uint32_t hotKey);
uint32_t CharCliSetHotKey(uint32_t agent, uint32_t hotKey, uint32_t skill, uint32_t copy);
uint32_t CharCliSetSkillBar(uint32_t agent, uint32_t count, const uint32_t* skills);
void     CharCliSwapHotKeys(uint32_t agent, uint32_t hotKey1, uint32_t hotKey2);

// Message 212: the skills changed (UI 0x10000053).
void CharCliOnSkillsNotice();
