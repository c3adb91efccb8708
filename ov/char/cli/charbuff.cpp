// Effects per agent: two lists sorted by buff id in a state per agent,
// kept in an array sorted by agent id.
#include "ov/char/cli/charbuff.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/frame/frame.h"
#include "ov/char/cli/charcliint.h"

namespace {
// Effects on one agent or upheld by it are a handful; a list this long is
// a server fault, refused so that memory stays bounded.
constexpr uint32_t kMaxEntries = 1024;

// An id occurs at most once in a list, but the same id may stand in both lists. States are held by
// value in the array, so a BuffState pointer is good only until a state is inserted or erased.
struct BuffState {
  uint32_t                agent;
  std::vector<BuffSource> sources;
  std::vector<BuffTarget> targets;
};
}  // namespace

// FindOrCreate makes this on the first add in a context, and BuffStateClear deletes it. Until then
// the context's pointer is null, which lookups treat as no effects.
struct CharCliBuffStates {
  std::vector<BuffState> states;  // sorted by agent
};

namespace {
// Gives the first entry whose id is not below buffId, which is both the match and the place to
// insert. With ids 10, 20, 30, asking for 20 gives the 20, 25 gives the 30 and 35 gives end(), so
// callers must test for end() and compare the id.
template <class T>
typename std::vector<T>::iterator LowerById(std::vector<T>& list, uint32_t buffId) {
  return std::lower_bound(list.begin(), list.end(), buffId, [](const T& e, uint32_t id) { return e.buffId < id; });
}
template <class T>
T* FindById(std::vector<T>& list, uint32_t buffId) {
  auto it = LowerById(list, buffId);
  return it != list.end() && it->buffId == buffId ? &*it : nullptr;
}

// Null without a context, before the first add, or for an agent with no state. A state whose lists
// have both become empty is still found, and the remove functions log a different text for it.
BuffState* Find(uint32_t agent) {
  CharCliContext* context = CharCliGetContext();
  if (!context || !context->buffs)
    return nullptr;
  std::vector<BuffState>& s = context->buffs->states;
  auto it = std::lower_bound(s.begin(), s.end(), agent, [](const BuffState& b, uint32_t a) { return b.agent < a; });
  return it != s.end() && it->agent == agent ? &*it : nullptr;
}

// Null (logged) beyond the agent bound.
BuffState* FindOrCreate(uint32_t agent, const char* what) {
  CharCliContext* context = CharCliGetContext();
  if (!context)
    return nullptr;
  // Tested before anything is allocated, so a refused id leaves no trace in the array.
  if (agent >= CHAR_MAX_AGENTS) {
    LogMsg(2, "%s: agent %u out of range", what, agent);
    return nullptr;
  }
  if (!context->buffs)
    context->buffs = new CharCliBuffStates;
  std::vector<BuffState>& s = context->buffs->states;
  auto it = std::lower_bound(s.begin(), s.end(), agent, [](const BuffState& b, uint32_t a) { return b.agent < a; });
  // Inserting at the lower bound keeps the array sorted for the binary searches. It can move the
  // other states, so pointers from earlier Find calls are stale afterwards.
  if (it == s.end() || it->agent != agent)
    it = s.insert(it, BuffState{agent, {}, {}});
  return &*it;
}

// A duration from the server that every reader can use: NaN, infinite and
// negative ones become 0, logged.
float SaneDuration(float duration, uint32_t agent, uint32_t buffId) {
  // Infinity passes the >= 0 test, so isfinite has to catch it; -1 is finite and fails the second
  // test.
  if (std::isfinite(duration) && duration >= 0)
    return duration;
  LogMsg(2, "Buff (agent %u, buffId %u): duration %g stored as 0", agent, buffId, (double)duration);
  return 0;
}

// Both BuffTargetAdd overloads end here, so the duplicate test, the size limit and the broadcast
// are the same for upheld and timed effects.
void AddTarget(uint32_t agent, const BuffTarget& entry) {
  BuffState* s = FindOrCreate(agent, "BuffTargetAdd");
  if (!s)
    return;
  auto it = LowerById(s->targets, entry.buffId);
  // The entry already present wins: the new skill, value and source are dropped and no message
  // goes out.
  if (it != s->targets.end() && it->buffId == entry.buffId) {
    LogMsg(2, "BuffTargetAdd (agent %d, skill %d, buffId %d): BuffId exists on agent already", (int)agent,
           (int)entry.skill, (int)entry.buffId);
    return;
  }
  // Comes after the duplicate test, so a repeated id on a full list is still logged as a
  // duplicate. The 1024th entry is accepted and the next one refused.
  if (s->targets.size() >= kMaxEntries) {
    LogMsg(2, "BuffTargetAdd (agent %u, buffId %u): too many effects on agent, ignored", agent, entry.buffId);
    return;
  }
  // The insert may reallocate the list, so the iterator it returns replaces the old one before the
  // message takes its address.
  it = s->targets.insert(it, entry);
  // The message points into the list itself. A listener that needs the entry after the call must
  // copy it, since a later add or remove can move it.
  CharCliBuffTargetMsg msg = {agent, &*it};
  FrameBroadcastMessage(CHAR_UI_BUFF_TARGET_ADDED, &msg, nullptr);
}
}  // namespace

// The state belongs to agent, the one upholding the effect; targetAgent is only recorded in the
// entry.
void BuffSourceAdd(uint32_t targetAgent, uint32_t agent, uint32_t skill, uint32_t value, uint32_t buffId) {
  BuffState* s = FindOrCreate(agent, "BuffSourceAdd");
  if (!s)
    return;
  auto it = LowerById(s->sources, buffId);
  if (it != s->sources.end() && it->buffId == buffId) {
    LogMsg(2, "BuffSourceAdd (agent %d, skill %d): BuffId exists on agent already", (int)agent, (int)skill);
    return;
  }
  if (s->sources.size() >= kMaxEntries) {
    LogMsg(2, "BuffSourceAdd (agent %u, buffId %u): too many effects upheld by agent, ignored", agent, buffId);
    return;
  }
  it = s->sources.insert(it, BuffSource{skill, value, buffId, targetAgent});
  CharCliBuffSourceMsg msg = {agent, &*it};
  FrameBroadcastMessage(CHAR_UI_BUFF_SOURCE_ADDED, &msg, nullptr);
}

void BuffSourceRemove(uint32_t agent, uint32_t buffId) {
  BuffState* s = Find(agent);
  if (!s) {
    LogMsg(2, "BuffSourceRemove (agent %d, buffId %d): No BuffState exists for agent", (int)agent, (int)buffId);
    return;
  }
  auto it = LowerById(s->sources, buffId);
  if (it == s->sources.end() || it->buffId != buffId) {
    LogMsg(2, "BuffSourceRemove (agent %d, buffId %d): BuffId is not on agent", (int)agent, (int)buffId);
    return;
  }
  // Erased before the broadcast, so a listener that enumerates the sources no longer meets the
  // effect. The message therefore carries ids, not a pointer to the entry.
  s->sources.erase(it);
  CharCliBuffRemovedMsg msg = {agent, buffId};
  FrameBroadcastMessage(CHAR_UI_BUFF_SOURCE_REMOVED, &msg, nullptr);
}

void BuffTargetAdd(uint32_t agent, uint32_t sourceAgent, uint32_t skill, uint32_t value, uint32_t buffId) {
  AddTarget(agent, BuffTarget{skill, value, buffId, sourceAgent, 0, 0});
}

void BuffTargetAdd(uint32_t agent, uint32_t skill, uint32_t value, uint32_t buffId, float duration) {
  // Looked up ahead of AddTarget so that a duplicate with a bad duration logs one line, without
  // another from SaneDuration about a value that is not stored.
  if (Find(agent) && FindById(Find(agent)->targets, buffId)) {
    LogMsg(2, "BuffTargetAdd (agent %d, skill %d, buffId %d): BuffId exists on agent already", (int)agent, (int)skill,
           (int)buffId);
    return;
  }
  // The source agent 0 marks the effect as timed; BuffTargetExtendTimed tests that field.
  AddTarget(agent, BuffTarget{skill, value, buffId, 0, SaneDuration(duration, agent, buffId), TimeGetMs()});
}

void BuffTargetExtendTimed(uint32_t agent, uint32_t value, uint32_t buffId, float duration) {
  BuffState* s = Find(agent);
  if (!s) {
    LogMsg(2, "BuffTargetExtendTimed (agent %d, buffId %d): No BuffState exists for agent", (int)agent, (int)buffId);
    return;
  }
  BuffTarget* t = FindById(s->targets, buffId);
  if (!t) {
    LogMsg(2, "BuffTargetExtendTimed (agent %d, buffId %d): BuffId not found for agent", (int)agent, (int)buffId);
    return;
  }
  // Only timed effects are extended; one upheld by an agent stays as it is.
  if (t->sourceAgent) {
    LogMsg(2, "BuffTargetExtendTimed (agent %u, buffId %u): effect upheld by agent %u is not timed, ignored", agent,
           buffId, t->sourceAgent);
    return;
  }
  // The new duration replaces the old one and counts from now. An effect of 12.5 s started at
  // 10000 ms and extended by 30 s at 14000 ms runs to 44000 ms.
  t->duration  = SaneDuration(duration, agent, buffId);
  t->startTime = TimeGetMs();
  // The value argument only travels in the message; the stored entry keeps its own. The duration
  // sent is the stored one, already passed through SaneDuration.
  CharCliBuffExtendMsg msg = {buffId, value, t->duration};
  FrameBroadcastMessage(CHAR_UI_BUFF_TARGET_EXTENDED, &msg, nullptr);
}

void BuffTargetRemove(uint32_t agent, uint32_t buffId) {
  BuffState* s = Find(agent);
  if (!s) {
    LogMsg(2, "BuffTargetRemove (agent %d, buffId %d): No BuffState exists for agent", (int)agent, (int)buffId);
    return;
  }
  auto it = LowerById(s->targets, buffId);
  if (it == s->targets.end() || it->buffId != buffId) {
    LogMsg(2, "BuffTargetRemove (agent %d, buffId %d): BuffId is not on agent", (int)agent, (int)buffId);
    return;
  }
  s->targets.erase(it);
  // The id itself is sent in place of a pointer, so listeners must not dereference it.
  FrameBroadcastMessage(CHAR_UI_BUFF_TARGET_REMOVED, reinterpret_cast<void*>((uintptr_t)buffId), nullptr);
}

// Start with *index at 0. It is a position, not an id: if 10 is removed from 10, 20, 30 after
// being returned, 20 moves to position 0 and the next call gives 30. At the end *index stays
// unchanged.
const BuffSource* BuffSourceEnum(uint32_t agent, uint32_t* index) {
  BuffState* s = Find(agent);
  if (!s || *index >= s->sources.size())
    return nullptr;
  return &s->sources[(*index)++];
}

const BuffTarget* BuffTargetEnum(uint32_t agent, uint32_t* index) {
  BuffState* s = Find(agent);
  if (!s || *index >= s->targets.size())
    return nullptr;
  return &s->targets[(*index)++];
}

// Drops both lists at once without a log line or a UI message. The context comes from the caller,
// not from CharCliGetContext.
void BuffStateRemoveAgent(CharCliContext* context, uint32_t agent) {
  if (!context || !context->buffs)
    return;
  std::vector<BuffState>& s = context->buffs->states;
  auto it = std::lower_bound(s.begin(), s.end(), agent, [](const BuffState& b, uint32_t a) { return b.agent < a; });
  if (it != s.end() && it->agent == agent)
    s.erase(it);
}

void BuffStateClear(CharCliContext* context) {
  if (!context)
    return;
  // Deleting null does nothing, and the pointer is nulled afterwards, so a repeated call is
  // harmless and the next add allocates afresh.
  delete context->buffs;
  context->buffs = nullptr;
}

namespace {
// Reinterprets the bits without converting the number: 0x41480000 becomes 12.5. Some patterns give
// NaN or infinity, which SaneDuration handles later.
float AsFloat(uint32_t bits) {
  float f;
  memcpy(&f, &bits, 4);
  return f;
}
}  // namespace

void CharCliOnBuffSourceAdd(uint32_t targetAgent, uint32_t agent, uint32_t skill, uint32_t value, uint32_t buffId) {
  BuffSourceAdd(targetAgent, agent, skill, value, buffId);
}
void CharCliOnBuffSourceRemove(uint32_t agent, uint32_t buffId) { BuffSourceRemove(agent, buffId); }
void CharCliOnBuffTargetAdd(uint32_t agent, uint32_t sourceAgent, uint32_t skill, uint32_t value, uint32_t buffId) {
  BuffTargetAdd(agent, sourceAgent, skill, value, buffId);
}
void CharCliOnBuffTargetAddTimed(uint32_t agent, uint32_t skill, uint32_t value, uint32_t buffId, uint32_t durationBits) {
  // Both BuffTargetAdd overloads take five arguments, and the float at the end selects the timed
  // one. Passing durationBits unconverted would select the upheld one and shift the meaning of the
  // fields.
  BuffTargetAdd(agent, skill, value, buffId, AsFloat(durationBits));
}
void CharCliOnBuffTargetExtend(uint32_t agent, uint32_t value, uint32_t buffId, uint32_t durationBits) {
  BuffTargetExtendTimed(agent, value, buffId, AsFloat(durationBits));
}
void CharCliOnBuffTargetRemove(uint32_t agent, uint32_t buffId) { BuffTargetRemove(agent, buffId); }
const BuffSource* CharCliEnumBuffSources(uint32_t agent, uint32_t* index) { return BuffSourceEnum(agent, index); }
const BuffTarget* CharCliEnumBuffTargets(uint32_t agent, uint32_t* index) { return BuffTargetEnum(agent, index); }
