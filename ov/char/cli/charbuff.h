#pragma once
// Effects (buffs) per agent, as the server reports them (messages 62 to
// 67): the effects on an agent (its targets) and the effects it upholds on
// others (its sources). Readers compute a timed effect's remaining time from
// its duration and start time.

#include <cstdint>

struct CharCliContext;

// UI messages.
enum : uint32_t {
  CHAR_UI_BUFF_TARGET_ADDED    = 0x10000055,  // CharCliBuffTargetMsg
  CHAR_UI_BUFF_TARGET_EXTENDED = 0x10000056,  // CharCliBuffExtendMsg
  CHAR_UI_BUFF_TARGET_REMOVED  = 0x10000057,  // data word: the buff id
  CHAR_UI_BUFF_SOURCE_ADDED    = 0x10000062,  // CharCliBuffSourceMsg
  CHAR_UI_BUFF_SOURCE_REMOVED  = 0x10000063,  // CharCliBuffRemovedMsg
};

// An effect that an agent upholds on another agent.
struct BuffSource {
  uint32_t skill;
  uint32_t value;
  uint32_t buffId;
  uint32_t targetAgent;
};

// An effect on an agent: with a source agent, or timed (no source).
struct BuffTarget {
  uint32_t skill;
  uint32_t value;
  uint32_t buffId;
  uint32_t sourceAgent;
  float    duration;   // seconds; 0 with a source agent
  uint32_t startTime;  // TimeGetMs when added or extended; 0 with a source agent
};

struct CharCliBuffSourceMsg {
  uint32_t          agent;
  const BuffSource* source;
};
struct CharCliBuffTargetMsg {
  uint32_t          agent;
  const BuffTarget* target;
};
struct CharCliBuffExtendMsg {
  uint32_t buffId;
  uint32_t value;
  float    duration;
};
struct CharCliBuffRemovedMsg {
  uint32_t agent;
  uint32_t buffId;
};

// Message 62.
void BuffSourceAdd(uint32_t targetAgent, uint32_t agent, uint32_t skill, uint32_t value, uint32_t buffId);
// Message 63.
void BuffSourceRemove(uint32_t agent, uint32_t buffId);
// Message 64: an effect upheld by sourceAgent.
void BuffTargetAdd(uint32_t agent, uint32_t sourceAgent, uint32_t skill, uint32_t value, uint32_t buffId);
// Message 65: a timed effect.
void BuffTargetAdd(uint32_t agent, uint32_t skill, uint32_t value, uint32_t buffId, float duration);
// Message 66.
void BuffTargetExtendTimed(uint32_t agent, uint32_t value, uint32_t buffId, float duration);
// Message 67.
void BuffTargetRemove(uint32_t agent, uint32_t buffId);

// The entry at *index, advancing it; null past the end or when the agent has
// no effects.
const BuffSource* BuffSourceEnum(uint32_t agent, uint32_t* index);
const BuffTarget* BuffTargetEnum(uint32_t agent, uint32_t* index);

// Agent removal and the context reset.
void BuffStateRemoveAgent(CharCliContext* context, uint32_t agent);
void BuffStateClear(CharCliContext* context);

// The entry points of messages 62 to 67 (fields as the messages give them;
// durations as the bits of a float) and of the effect windows.
void CharCliOnBuffSourceAdd(uint32_t targetAgent, uint32_t agent, uint32_t skill, uint32_t value, uint32_t buffId);
void CharCliOnBuffSourceRemove(uint32_t agent, uint32_t buffId);
void CharCliOnBuffTargetAdd(uint32_t agent, uint32_t sourceAgent, uint32_t skill, uint32_t value, uint32_t buffId);
void CharCliOnBuffTargetAddTimed(uint32_t agent, uint32_t skill, uint32_t value, uint32_t buffId, uint32_t durationBits);
void CharCliOnBuffTargetExtend(uint32_t agent, uint32_t value, uint32_t buffId, uint32_t durationBits);
void CharCliOnBuffTargetRemove(uint32_t agent, uint32_t buffId);
const BuffSource* CharCliEnumBuffSources(uint32_t agent, uint32_t* index);
const BuffTarget* CharCliEnumBuffTargets(uint32_t agent, uint32_t* index);
