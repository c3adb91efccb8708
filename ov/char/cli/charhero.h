#pragma once
// The player's hero pool, the active heroes of the current game and the
// pets, as the server reports them.

#include <cstdint>

#include "engine/agent/agent.h"

struct CharCliContext;

enum : uint32_t {
  CHAR_HERO_DISABLED  = 1,  // heroFlags bit 0
  CHAR_HERO_NAME_CHARS = 20,  // with the terminator
  CHAR_HERO_LOOK_ITEMS = 5,
};

// UI messages.
enum : uint32_t {
  CHAR_UI_HERO_ACTIVATED   = 0x10000038,  // data: const CharCliActiveHero*
  CHAR_UI_HERO_ADDED       = 0x10000039,  // data: const CharCliHeroData*
  CHAR_UI_HERO_AI_MODE     = 0x1000003A,  // data: const CharCliActiveHero*
  CHAR_UI_HERO_DEACTIVATED = 0x1000003B,  // data: a copy of the CharCliActiveHero
  CHAR_UI_HERO_DISABLED    = 0x1000003C,  // data: const CharCliHeroData*
  CHAR_UI_HERO_ENABLED     = 0x1000003D,  // data: const CharCliHeroData*
  CHAR_UI_HERO_VALUE       = 0x1000003E,  // data: const CharCliHeroData*
  CHAR_UI_HERO_TARGET      = 0x1000003F,  // data: const CharCliActiveHero*
  CHAR_UI_PET_ADDED        = 0x10000049,  // {agent, aiMode}
  CHAR_UI_PET_REMOVED      = 0x1000004A,  // data word: the agent
  CHAR_UI_PET_AI_MODE      = 0x1000004B,  // {agent, mode}
  CHAR_UI_PET_TARGET       = 0x1000004C,  // {agent, target}
  CHAR_UI_HERO_MOVE_POINT  = 0x1000009E,  // {agent, x, y, plane, 0}
  CHAR_UI_PET_RENAMED      = 0x100000AB,  // data word: the agent
};

struct CharCliHeroData {
  uint32_t hero;
  uint32_t agent;  // 0 while not active
  uint32_t level;
  uint32_t values8[2];
  uint32_t values32[2];
  uint32_t value7;
  uint32_t heroFlags;
  uint32_t named;
  uint32_t lookItems[CHAR_HERO_LOOK_ITEMS];
  uint32_t lookColors[CHAR_HERO_LOOK_ITEMS];
  wchar_t  name[CHAR_HERO_NAME_CHARS];
};
struct CharCliActiveHero {
  uint32_t  hero;
  uint32_t  agent;
  uint32_t  inventoryId;
  uint32_t  aiMode;
  PathPoint movePoint;
  uint32_t  targetAgent;
};
struct CharCliPetMsg {
  uint32_t agent, value;
};
struct CharCliHeroMovePointMsg {
  uint32_t agent;
  float    x, y;
  uint32_t plane, zero;
};

// Readers.
const CharCliHeroData*   CharCliHeroDataFind(uint32_t hero);
const CharCliActiveHero* CharCliActiveHeroFind(uint32_t agent);
uint32_t                 CharCliActiveHeroCount();
const CharCliActiveHero* CharCliActiveHeroEnum(uint32_t* index);
const CharCliHeroData*   CharCliHeroDataEnum(uint32_t* index);
uint32_t                 CharCliHeroIsDisabled(uint32_t hero);
// The next pet's agent, 0 past the last.
uint32_t                 CharCliPetEnum(uint32_t* index);
// The pet's owner, name (null: none) and AI mode; false without one.
bool                     CharCliPetGet(uint32_t agent, uint32_t* owner, const wchar_t** name, uint32_t* aiMode,
                                       uint32_t* target);

// Messages 97, 98, 101, 113 to 118, 120, 177 to 179 (114: no look, no name).
void CharCliOnAiMode(uint32_t agent, uint32_t mode);
void CharCliOnTargetAgent(uint32_t agent, uint32_t target);
void CharCliOnHeroMovePoint(uint32_t agent, const PathPoint& position);
void CharCliOnHeroActivate(uint32_t hero, uint32_t agent, uint32_t inventoryId, uint32_t aiMode);
void CharCliOnHeroDataAdd(uint32_t hero, uint32_t level, uint32_t v3, uint32_t v4, uint32_t v5, uint32_t v6,
                          uint32_t v7, uint32_t disabled, const uint32_t* lookItems, const uint32_t* lookColors,
                          uint32_t named, const wchar_t* name);
void CharCliOnHeroDeactivate(uint32_t agent);
void CharCliOnHeroDisable(uint32_t hero);
void CharCliOnHeroEnable(uint32_t hero);
void CharCliOnHeroValue(uint32_t hero, uint32_t value);
void CharCliOnPetAdd(uint32_t agent, uint32_t owner, const wchar_t* name, uint32_t value1, uint32_t value2,
                     uint32_t aiMode);
void CharCliOnPetRemove(uint32_t agent);
void CharCliOnPetRename(uint32_t agent, const wchar_t* name);
// The hero takes the player's look and name (enable non-zero) or drops
// them: the items of equipment slots 2 to 6, the costume bodies and hat
// when the display flags show them (professions 1 to 10 only).
void HeroSetPlayerLook(uint32_t hero, uint32_t enable);
// The level event of an active hero's agent (agent event 37).
void CharCliHeroSetLevel(uint32_t agent, uint32_t level);

// Context members.
void CharCliHeroRemoveAgent(CharCliContext* context, uint32_t agent);
void CharCliHeroReset(CharCliContext* context);
