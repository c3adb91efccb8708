#pragma once
// Skill bars (eight hot keys per agent, as the server reports them) and the
// player's skill inventory. Server messages change the model; the player's
// edits are applied and sent. Every change is broadcast to the UI.

#include <cstdint>

struct CharCliContext;

enum : uint32_t {
  CHAR_SKILL_HOTKEYS   = 8,
  CHAR_HOTKEY_NONE     = 8,  // no active hot key
  CHAR_RECHARGE_NEVER  = 0xFFFFFFFF,
  CHAR_RECHARGE_ENDLESS_REMAINING = 0x7FFFFFFF,
};

// UI messages (payloads of 32-bit words; "f" marks a float).
enum : uint32_t {
  CHAR_UI_SKILL_COPY_ADDED     = 0x10000051,  // {skill, highest copy, -1}
  CHAR_UI_SUBSTITUTED          = 0x10000054,  // data word: the target skill
  CHAR_UI_ADRENALINE_GAIN      = 0x10000058,  // {agent, 25.0f}
  CHAR_UI_ADRENALINE           = 0x10000059,  // {agent}
  CHAR_UI_HOTKEY_FLAG          = 0x1000005A,  // {agent, hot key, 0/1}
  CHAR_UI_SKILL_PENDING        = 0x1000005B,  // {agent, skill, copy, 1 added / 0 released}
  CHAR_UI_HOTKEY_ACTIVE        = 0x1000005C,  // {agent, skill, copy, 1/0}
  CHAR_UI_RECHARGE             = 0x1000005D,  // {agent, skill, copy, f, f}
  CHAR_UI_SKILL_BAR            = 0x1000005E,  // {agent}
  CHAR_UI_SKILL_BITS           = 0x1000005F,  // none
  CHAR_UI_SKILL_COPY_REMOVED   = 0x10000060,  // {skill, copy}
};

struct CharCliAgentMsg {
  uint32_t agent;
};
struct CharCliAdrenalineGainMsg {
  uint32_t agent;
  float    value;
};
struct CharCliHotKeyFlagMsg {
  uint32_t agent, hotKey, on;
};
struct CharCliSkillCopyMsg {
  uint32_t agent, skill, copy, on;
};
struct CharCliRechargeMsg {
  uint32_t agent, skill, copy;
  float    remaining, total;
};
struct CharCliInventoryAddMsg {
  uint32_t skill, highestCopy;
  int32_t  minusOne;
};
struct CharCliInventoryRemoveMsg {
  uint32_t skill, copy;
};

// Readers: neutral values for an agent without a bar.
void     CharCliHotKeyGetSkill(uint32_t agent, uint32_t hotKey, uint32_t* skill, uint32_t* copy);
uint32_t CharCliHotKeyGetAdrenaline(uint32_t agent, uint32_t hotKey);
bool     CharCliHotKeyGetFlag(uint32_t agent, uint32_t hotKey);
bool     CharCliHotKeyIsPending(uint32_t agent, uint32_t hotKey);
bool     CharCliHotKeyIsActive(uint32_t agent, uint32_t hotKey);
// 0 ready; 0x7FFFFFFF without end; else the ms left, 1 once the end passed.
uint32_t CharCliHotKeyGetRecharge(uint32_t agent, uint32_t hotKey);
uint32_t CharCliSkillGetCopies(uint32_t skill);
// The next inventory skill at or after *index; false past the last.
bool     CharCliSkillEnum(uint32_t* index, uint32_t* skill, uint32_t* copies);

// The player's edits. Build changes (set hot key, set bar) are allowed in an
// outpost or in synthetic mode; otherwise they return the map kind, else 0.
uint32_t CharCliSkillBarSetHotKey(uint32_t agent, uint32_t hotKey, uint32_t skill, uint32_t copy);
uint32_t CharCliSkillBarSet(uint32_t agent, uint32_t count, const uint32_t* skills);
void     CharCliSkillBarSwapHotKeys(uint32_t agent, uint32_t hotKey1, uint32_t hotKey2);
// A hero's hot key used or cancelled (game maps only).
void     CharCliSkillBarUseSkill(uint32_t agent, uint32_t hotKey, uint32_t target);
void     CharCliSkillBarCancelSkill(uint32_t agent, uint32_t hotKey);
void     CharCliSkillBarAddPending(uint32_t agent, uint32_t skill, uint32_t copy);

// The adrenaline commit step (run by the agent view in order with its
// queued events): the oldest queued agent's bar shows its adrenaline.
void     CharCliSkillBarCommit();

// Context members: the removal of an agent's bar; everything at the reset.
void     CharCliSkillRemoveAgent(CharCliContext* context, uint32_t agent);
void     CharCliSkillReset(CharCliContext* context);

// Server messages 99, 100, 103, 104, 206 to 210, 213, 216 to 221, 225 to
// 231 (231's remaining time as float bits), and 247 (the agent left: its
// records go from every module's tables).
void CharCliOnHotKeyFlag(uint32_t agent, uint32_t hotKey, uint32_t on);
void CharCliOnHotKeyFlags(uint32_t agent, uint32_t mask);
void CharCliOnHotKeyActive(uint32_t agent, uint32_t skill, uint32_t copy);
void CharCliOnHotKeyInactive(uint32_t agent);
void CharCliOnAdrenalineGain(uint32_t agent, uint32_t amount);
void CharCliOnAdrenalineClear(uint32_t agent);
void CharCliOnAdrenalineSet(uint32_t agent, uint32_t skill, uint32_t copy, uint32_t value);
void CharCliOnAdrenalineSpent(uint32_t agent, uint32_t skill, uint32_t copy);
void CharCliOnInventoryWords(uint32_t bytes, const uint32_t* words);
void CharCliOnSkillSubstitute(uint32_t targetSkill, uint32_t sourceSkill, uint32_t sourceCopy);
void CharCliOnHotKeySet(uint32_t agent, uint32_t hotKey, uint32_t skill, uint32_t copy);
void CharCliOnSkillBar(uint32_t agent, uint32_t count, const uint32_t* skills, const uint32_t* copies, uint32_t create);
void CharCliOnSkillBits(uint32_t count, const uint32_t* words);
void CharCliOnSkillAdd(uint32_t skill, uint32_t copies);
void CharCliOnSkillCopies(uint32_t skill, uint32_t copies);
void CharCliOnSkillRemove(uint32_t skill);
void CharCliOnSkillRelease(uint32_t agent, uint32_t skill, uint32_t copy);
void CharCliOnSkillPending(uint32_t agent, uint32_t skill, uint32_t copy);
void CharCliOnRechargeStart(uint32_t agent, uint32_t skill, uint32_t copy, uint32_t seconds);
void CharCliOnRechargeClear(uint32_t agent, uint32_t skill, uint32_t copy);
void CharCliOnRechargeDisabled(uint32_t agent, uint32_t skill, uint32_t copy);
void CharCliOnRecharge(uint32_t agent, uint32_t skill, uint32_t copy, uint32_t total, uint32_t remainingBits);
void CharCliRemoveAgent(uint32_t agent);
