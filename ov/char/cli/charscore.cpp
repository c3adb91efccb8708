// Morale, the observer's focus and ranking, and the score series.
#include "ov/char/cli/charscore.h"

#include <algorithm>
#include <bit>
#include <unordered_map>
#include <vector>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charpool.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charmap.h"

namespace {
// Keeps what the server reports about morale, the observer's focus and the score series, and turns
// it into broadcasts for the interface. The handlers write to one state object that hangs on the
// character context and is made on first need; the plain readers never create it. A new focus
// recomputes the ranking of teams, and each completed ranking arms a timer for the next. Score
// words have to be gathered first; a full series or a single slice then uses them up, whether it
// is accepted or refused.
struct Team {
  float    score;
  uint32_t token;
};
// Nothing to free: the timer is a member of CharCliScoreState and ends with it.
void TimerDestroy(AgentTimer*, bool) {}
void TimerFired(AgentTimer*) { CharCliObserverRecompute(); }
const AgentTimerOps kTimerOps = {TimerDestroy, TimerFired};
}  // namespace

// Owned by context->scores: State(true) allocates it and CharCliScoreDestroy deletes it.
struct CharCliScoreState {
  // The queue index starts at -1, not queued, which is what StopTimer tests.
  AgentTimer                             timer = {&kTimerOps, 0, -1};
  std::unordered_map<uint32_t, uint32_t> morale;
  std::vector<Team>                      teams;  // by token when idle
  // At most one of the two is set, since each observe handler zeroes the other; 0 means none.
  uint32_t                               observedAgent = 0, observedMarker = 0;
  // A team that was not in the mask has an empty series here.
  std::vector<std::vector<CharCliScoreSlice>> slices;  // by team index
  uint32_t                               timeSliceCount = 0;
  std::vector<uint32_t>                  words;  // of message 190
};

namespace {
// Gives null without a context, and with create false also before the first write. Callers that
// pass true and use the result at once rely on the context being there.
CharCliScoreState* State(bool create) {
  CharCliContext* context = CharCliGetContext();
  if (!context)
    return nullptr;
  if (!context->scores && create)
    context->scores = new CharCliScoreState;
  return context->scores;
}

// The data is often a local of the caller, so it is valid only while the broadcast runs.
void Broadcast(uint32_t id, const void* data) { FrameBroadcastMessage(id, const_cast<void*>(data), nullptr); }

void StopTimer(CharCliScoreState* s) {
  if (s->timer.queueIndex >= 0)
    AgentTimerRemove(&s->timer);
}

bool IsPlayerClass(uint32_t classId) { return (classId & CHAR_CLASS_BASE_MASK) == CHAR_CLASS_PLAYER_BASE; }

// The words the series messages need: three a team of the mask a slice.
bool WordsMatch(const CharCliScoreState* s, uint64_t slices, uint32_t mask, const char* what) {
  // Computed in 64 bits so that a large slice count cannot wrap to a matching size. Ten slices for
  // the mask 0b101 need 10 * 2 * 3 = 60 words.
  const uint64_t need = slices * (uint64_t)std::popcount(mask) * CHAR_SCORE_SLICE_WORDS;
  if (need == s->words.size())
    return true;
  LogMsg(2, "CharCli: %s: %u score words for %llu slices of %d teams: scores unchanged", what,
         (uint32_t)s->words.size(), (unsigned long long)slices, std::popcount(mask));
  return false;
}
// Slices first .. first + count - 1 of each team of the mask from the
// gathered words, team by team.
void FillSlices(CharCliScoreState* s, uint32_t first, uint32_t count, uint32_t teamMask) {
  const uint32_t* w = s->words.data();
  for (uint32_t t = 0; t < CHAR_SCORE_TEAMS; ++t) {
    if (!(teamMask >> t & 1))
      continue;
    if (s->slices.size() < t + 1)
      s->slices.resize(t + 1);
    // A team that first appears at a later slice gets default slices before it, so the index stays
    // the slice number for every team filled.
    s->slices[t].resize(first + count, CharCliScoreSlice{});
    for (uint32_t i = first; i < first + count; ++i)
      for (uint32_t& v : s->slices[t][i].values)
        v = *w++;
  }
}
}  // namespace

// ---------------------------------------------------------------------------
// Morale.

uint32_t CharCliGetMorale(uint32_t agent) {
  // An agent without a reported morale reads as 0, the same as having no state at all.
  const CharCliScoreState* s = State(false);
  if (!s)
    return 0;
  auto it = s->morale.find(agent);
  return it != s->morale.end() ? it->second : 0;
}
void CharCliOnMorale(uint32_t agent, uint32_t morale) {
  // The bound keeps the map from growing with arbitrary agent numbers.
  if (agent >= CHAR_MAX_MORALE_AGENTS) {
    LogMsg(2, "CharCli: morale of agent %u ignored (agents below %u)", agent, (uint32_t)CHAR_MAX_MORALE_AGENTS);
    return;
  }
  State(true)->morale[agent] = morale;
  const uint32_t msg[2]      = {agent, morale};
  Broadcast(CHAR_UI_MORALE, msg);
}

// ---------------------------------------------------------------------------
// The observer.

AgentTimer* CharCliObserverTimer() { return &State(true)->timer; }

// Rebuilds the team list, scores each team by its characters' closeness to the focus and
// broadcasts the tokens from highest to lowest. Without a usable focus it returns before the
// broadcast and leaves the timer unarmed, so the ranking rests until something calls it again.
void CharCliObserverRecompute() {
  CharCliContext* context = CharCliGetContext();
  if (!context)
    return;
  CharCliScoreState* s = State(true);
  s->teams.clear();
  for (const CharCliPlayer& p : context->players) {
    if (!p.agentId || !AgentIsValid(p.agentId))
      continue;
    const uint32_t token = AgentGetTeamToken(p.agentId);
    if (!token)
      continue;
    // Inserting at the lower bound keeps the list sorted and free of duplicates: tokens 5, 2, 5
    // end as 2, 5.
    auto it = std::lower_bound(s->teams.begin(), s->teams.end(), token,
                               [](const Team& t, uint32_t k) { return t.token < k; });
    if (it == s->teams.end() || it->token != token)
      s->teams.insert(it, Team{0, token});
  }
  PathPoint focus;
  // A valid observed agent decides the focus; otherwise the marker's position is used.
  if (s->observedAgent && AgentIsValid(s->observedAgent)) {
    AgentGetPosition(&focus, s->observedAgent);
  } else {
    CharCliMarkerInfo marker;
    if (!s->observedMarker || !CharCliGetMarker(s->observedMarker, &marker))
      return;
    focus = marker.position;
  }
  const uint32_t manual = AvGetManualTarget();
  for (const CharCliChar* c = context->charHead; c; c = c->next) {
    if (!((c->m_flags & 0x58) || IsPlayerClass(c->classId)) || !AgentIsValid(c->m_agent))
      continue;
    const uint32_t token = AgentGetTeamToken(c->m_agent);
    auto it = std::lower_bound(s->teams.begin(), s->teams.end(), token,
                               [](const Team& t, uint32_t k) { return t.token < k; });
    // Characters do not add teams: a team without a player's agent in the list above is left out
    // of the ranking.
    if (it == s->teams.end() || it->token != token)
      continue;
    PathPoint at;
    AgentGetPosition(&at, c->m_agent);
    // Squared distances avoid the root: the limits below are 1250 and 2000 squared. A character
    // 1500 away has 2250000 and adds 0.5.
    const float dx = at.x - focus.x, dy = at.y - focus.y, d2 = dx * dx + dy * dy;
    // The watched agent or the manual target adds 100 in place of its distance score, which
    // outweighs 99 close characters.
    if (c->m_agent == s->observedAgent || (manual && c->m_agent == manual))
      it->score += 100.0f;
    else
      it->score += d2 <= 1562500.0f ? 1.0f : d2 <= 4000000.0f ? 0.5f : 0.25f;
  }
  // Stable, so teams with equal scores stay in token order and do not swap places from one period
  // to the next.
  std::stable_sort(s->teams.begin(), s->teams.end(), [](const Team& a, const Team& b) { return a.score > b.score; });
  std::vector<uint32_t> tokens;
  for (const Team& t : s->teams)
    tokens.push_back(t.token);
  const CharCliObserverRankMsg msg = {(uint32_t)tokens.size(), tokens.data()};
  Broadcast(CHAR_UI_OBSERVER_RANK, &msg);
  std::sort(s->teams.begin(), s->teams.end(), [](const Team& a, const Team& b) { return a.token < b.token; });
  // Reached only after a ranking was sent; this is what keeps the ranking repeating.
  const uint32_t due = AgentGetTime() + CHAR_OBSERVER_PERIOD;
  CharCliTimerSetEarliest(&s->timer, 1, 1, &due);
}

void CharCliOnObserveAgent(uint32_t agent, uint32_t flag) {
  CharCliScoreState* s = State(true);
  s->observedAgent     = agent;
  // The old marker must be cleared, or it would become the focus as soon as the agent is no longer
  // valid.
  s->observedMarker    = 0;
  AvSetFocusAgent(agent);
  CharCliObserverRecompute();
  if (flag)
    AvSelectTarget(agent);
}
void CharCliOnObserveMarker(uint32_t marker, uint32_t) {
  CharCliScoreState* s = State(true);
  s->observedAgent     = 0;
  s->observedMarker    = marker;
  AvSetFocusMarker(marker);
  CharCliObserverRecompute();
  AvSelectTarget(0);
}

// ---------------------------------------------------------------------------
// Scores.

uint32_t CharCliNextScoreTeam(uint32_t* index) {
  // Start with *index at 0; it is left one past the team found, so the next call goes on from
  // there. With series for teams 0 and 2 the calls return 0 and 2 and leave 1 and 3.
  const CharCliScoreState* s = State(false);
  for (; s && *index < s->slices.size(); ++*index)
    if (!s->slices[*index].empty())
      return (*index)++;
  return 0;
}
// Appends one value per slice in time order to whatever out already holds; an unknown team or
// column adds nothing.
void CharCliGetScoreColumn(uint32_t team, uint32_t column, CArray<uint32_t>* out) {
  const CharCliScoreState* s = State(false);
  if (!s || team >= s->slices.size() || column >= CHAR_SCORE_SLICE_WORDS)
    return;
  for (const CharCliScoreSlice& slice : s->slices[team])
    out->Add(slice.values[column]);
}
uint32_t CharCliGetTimeSliceCount() {
  const CharCliScoreState* s = State(false);
  return s ? s->timeSliceCount : 0;
}

void CharCliOnScoreWords(uint32_t count, const uint32_t* words) {
  CharCliScoreState* s = State(true);
  // Words may come in several pieces and add up until a series message uses them. A piece that
  // crosses the limit is cut to the part that fits.
  if (s->words.size() + count > CHAR_MAX_SCORE_WORDS) {
    LogMsg(2, "CharCli: score words beyond %u dropped", (uint32_t)CHAR_MAX_SCORE_WORDS);
    count = CHAR_MAX_SCORE_WORDS - (uint32_t)s->words.size();
  }
  s->words.insert(s->words.end(), words, words + count);
}
void CharCliOnScoreNotice(uint32_t a, const wchar_t* b, uint32_t c, const wchar_t* d, uint32_t e) {
  // Null texts become empty strings, so receivers get a valid pointer.
  const CharCliScoreNoticeMsg msg = {a, b ? b : L"", c, d ? d : L"", e};
  Broadcast(CHAR_UI_SCORE_NOTICE, &msg);
}

void CharCliOnScoresDone(uint32_t timeSliceCount, uint32_t teamMask) {
  CharCliScoreState* s = State(true);
  if (timeSliceCount > CHAR_MAX_TIME_SLICES)
    LogMsg(2, "CharCli: score series of %u time slices refused (at most %u)", timeSliceCount,
           (uint32_t)CHAR_MAX_TIME_SLICES);
  else if (WordsMatch(s, timeSliceCount, teamMask, "score series")) {
    // A full series replaces the old one, including teams that the new mask no longer names.
    s->slices.clear();
    FillSlices(s, 0, timeSliceCount, teamMask);
    s->timeSliceCount = timeSliceCount;
    Broadcast(CHAR_UI_SCORES, nullptr);
  }
  // The swap gives the memory back, where clear would keep the capacity of a whole series.
  std::vector<uint32_t>().swap(s->words);
}

void CharCliOnScoresUpdate(uint32_t timeSlice, uint32_t teamMask) {
  CharCliScoreState* s = State(true);
  // Slices are appended without gaps: with 4 known, only slice 4 is accepted, and the count
  // becomes 5.
  if (timeSlice != s->timeSliceCount || timeSlice >= CHAR_MAX_TIME_SLICES) {
    LogMsg(2, "CharCli: time slice %u while %u are known (at most %u): scores unchanged", timeSlice,
           s->timeSliceCount, (uint32_t)CHAR_MAX_TIME_SLICES);
  } else if (WordsMatch(s, 1, teamMask, "time slice")) {
    FillSlices(s, timeSlice, 1, teamMask);
    ++s->timeSliceCount;
    const uint32_t msg[1] = {s->timeSliceCount};
    Broadcast(CHAR_UI_SCORE_SLICE, msg);
  }
  // Emptied after a refusal too, since leftover words would spoil the count of the next message.
  s->words.clear();
}

// ---------------------------------------------------------------------------
// Context members.

void CharCliScoreReset(CharCliContext* context) {
  CharCliScoreState* s = context->scores;
  if (!s)
    return;
  StopTimer(s);
  s->morale.clear();
  s->teams.clear();
  s->observedAgent = s->observedMarker = 0;
  std::vector<uint32_t>().swap(s->words);
}
void CharCliScoreDestroy(CharCliContext* context) {
  if (!context->scores)
    return;
  // The timer lives inside the state, so it must leave the queue before the delete, or the queue
  // would point at freed memory.
  StopTimer(context->scores);
  delete context->scores;
  context->scores = nullptr;
}
