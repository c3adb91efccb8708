#pragma once
// Morale per agent; the observer's focus (an agent or a map marker) with a
// ranking of the teams near it every 5 s; and the score series of a match,
// three words a time slice per team, filled from the score words that
// message 190 collects.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/agent/agent.h"

struct CharCliContext;

enum : uint32_t {
  CHAR_SCORE_TEAMS       = 32,  // the bits of a team mask
  CHAR_SCORE_SLICE_WORDS = 3,
  // Score words collected at most, and time slices a series at most;
  // beyond, logged and refused.
  CHAR_MAX_SCORE_WORDS   = 4096,
  CHAR_MAX_TIME_SLICES   = 4096,
  CHAR_OBSERVER_PERIOD   = 5000,  // ms of agent time
  CHAR_MAX_MORALE_AGENTS = 65536,
};

// UI messages.
enum : uint32_t {
  CHAR_UI_MORALE        = 0x10000047,  // {agent, morale}
  CHAR_UI_OBSERVER_RANK = 0x1000010C,  // CharCliObserverRankMsg
  CHAR_UI_SCORE_NOTICE  = 0x10000158,  // CharCliScoreNoticeMsg
  CHAR_UI_SCORES        = 0x10000159,  // no payload
  CHAR_UI_SCORE_SLICE   = 0x1000015A,  // {time slice count}
};

// A time slice of one team.
struct CharCliScoreSlice {
  uint32_t values[CHAR_SCORE_SLICE_WORDS];
};
static_assert(sizeof(CharCliScoreSlice) == 3 * sizeof(uint32_t), "a time slice is three words");

struct CharCliObserverRankMsg {
  uint32_t        count;
  const uint32_t* tokens;  // highest score first
};
struct CharCliScoreNoticeMsg {
  uint32_t       a;
  const wchar_t* b;
  uint32_t       c;
  const wchar_t* d;
  uint32_t       e;
};

// Readers: an agent's morale (0 when never reported); the next team with
// scores from *index on (its index, *index moved past it; 0 when none);
// value `column` of every slice of the team appended to out; the number of
// slices received.
uint32_t CharCliGetMorale(uint32_t agent);
uint32_t CharCliNextScoreTeam(uint32_t* index);
void     CharCliGetScoreColumn(uint32_t team, uint32_t column, CArray<uint32_t>* out);
uint32_t CharCliGetTimeSliceCount();
// The observer's ranking now (also every 5 s while there is a focus).
void     CharCliObserverRecompute();
// The observer's timer (tests fire it).
AgentTimer* CharCliObserverTimer();

// Messages 155, 171, 172 and 190 to 193.
void CharCliOnMorale(uint32_t agent, uint32_t morale);
void CharCliOnObserveAgent(uint32_t agent, uint32_t flag);
void CharCliOnObserveMarker(uint32_t marker, uint32_t flag);
void CharCliOnScoreWords(uint32_t count, const uint32_t* words);
void CharCliOnScoreNotice(uint32_t a, const wchar_t* b, uint32_t c, const wchar_t* d, uint32_t e);
void CharCliOnScoresDone(uint32_t timeSliceCount, uint32_t teamMask);
void CharCliOnScoresUpdate(uint32_t timeSlice, uint32_t teamMask);

// Context members: the reset frees the morale, the score words and the
// observer's focus and stops its timer (the score series stays).
void CharCliScoreReset(CharCliContext* context);
void CharCliScoreDestroy(CharCliContext* context);
