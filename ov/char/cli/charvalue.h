#pragma once
// Agent values and status flags from the server (messages 158, 159, 239 and
// 240): the per-agent pool records, the display records' values, the
// character records' agent events and an active hero's level.

#include <cstdint>

#include "ov/char/charpool.h"
#include "engine/agent/agent.h"

enum : uint32_t {
  CHAR_POOLS           = 3,
  CHAR_ANIM_PARAMS     = 5,
  CHAR_UI_AGENT_VALUE48 = 0x10000025,  // {agent, value}
};

struct CharCliAgentPools {
  CharPool pool[CHAR_POOLS];
  uint32_t flags;  // status flags of messages 239, 240; CHAR_STATUS_DEAD freezes the pools
};
static_assert(sizeof(CharCliAgentPools) == 52, "three 16-byte pools and the flags");

// Messages 158 (source 0) and 159.
void CharCliOnAgentValue(uint32_t kind, uint32_t agent, uint32_t source, uint32_t value);
// Messages 161 (source 0) and 162.
void CharCliOnAgentValueF(uint32_t kind, uint32_t agent, uint32_t source, float value);
// Message 156: pool1's value and rate as fractions of its maximum.
void CharCliOnAgentPoolRates(uint32_t agent, float a, float b);
// Messages 163 and 166: events for a character's or a gadget's view; 163
// for an agent that does not exist is logged and ignored.
void CharCliOnAgentEvent(uint32_t agent, const PathPoint& point, float a, uint32_t b, uint32_t c, uint32_t d);
void CharCliOnAgentEvent2(uint32_t agent, uint32_t a, uint32_t b);
// Messages 239 and 240.
void CharCliOnAgentFlags(uint32_t agent, uint32_t flags);
void CharCliOnAgentFlags2(uint32_t agent, uint32_t flags);

// The agent's pool record; null when it has none.
const CharCliAgentPools* CharCliAgentPoolsFind(uint32_t agent);
// The shown value of an agent (a level): the display record's when set,
// else word 7 of its display class's data; 0 when neither is known.
uint32_t CharCliGetAgentShownValue(uint32_t agent);
