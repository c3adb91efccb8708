// Morale, the observer's ranking and its timer, and the score series.
#include <algorithm>
#include <string>
#include <vector>

#include "ov/char/charcli.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charscore.h"
#include "ov/char/cli/testing/progressfix.h"

using progressfix::Calls;
using progressfix::Ui;
using progressfix::WordsOf;

namespace {
constexpr uint32_t Player(uint32_t id) { return CHAR_CLASS_PLAYER_BASE + id; }

class CharScore : public progressfix::Fixture {
 protected:
  void SetUp() override {
    progressfix::Fixture::SetUp();
    progressfix::Decoders()[CHAR_UI_OBSERVER_RANK] = [](const void* d) {
      auto m = static_cast<const CharCliObserverRankMsg*>(d);
      return std::vector<uint32_t>(m->tokens, m->tokens + m->count);
    };
    progressfix::Decoders()[CHAR_UI_SCORE_SLICE] = WordsOf(1);
    progressfix::Decoders()[CHAR_UI_MORALE]      = WordsOf(2);
  }
  // A player's character on its agent of the team, at (x, 0).
  void Character(uint32_t playerId, uint32_t agent, uint32_t token, float x) {
    const uint32_t words[8] = {};
    CharCliOnPlayer(playerId, agent, words, L"p");
    agentdouble::Create(agent, Player(playerId), token);
    agentdouble::Find(agent)->position = PathPoint{x, 0, 0, 0};
  }
  void Words(std::vector<uint32_t> w) { CharCliOnScoreWords((uint32_t)w.size(), w.data()); }
  std::vector<uint32_t> Column(uint32_t team, uint32_t column) {
    CArray<uint32_t> out;
    CharCliGetScoreColumn(team, column, &out);
    return std::vector<uint32_t>(out.begin(), out.end());
  }
};

TEST_F(CharScore, Morale) {
  EXPECT_EQ(CharCliGetMorale(5), 0u);
  CharCliOnMorale(5, 120);
  CharCliOnMorale(5, 110);
  EXPECT_EQ(CharCliGetMorale(5), 110u);
  CharCliOnMorale(CHAR_MAX_MORALE_AGENTS, 1);
  EXPECT_EQ(TakeWarnings(), 1u);
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_MORALE, {5, 120}}, {CHAR_UI_MORALE, {5, 110}}}));
  CharCliReset();
  EXPECT_EQ(CharCliGetMorale(5), 0u);
}

TEST_F(CharScore, ObserverRanksTheTeamsNearTheFocus) {
  // Team 1: one agent at 1,000 units; team 2: three at 3,000; team 3: one at
  // 1,500 and one at 1,900 (1 + 0.5); team 4: its focus agent far away.
  Character(1, 11, 1, 1000);
  Character(2, 12, 2, 3000);
  Character(3, 13, 2, -3000);
  Character(4, 14, 2, 3000);
  Character(5, 15, 3, 1200);
  Character(6, 16, 3, 1900);
  Character(7, 17, 4, 0);
  agentdouble::Find(17)->position = PathPoint{0, 0, 0, 0};
  Character(8, 18, 5, 0);  // the focus agent's team
  agentdouble::g_time = 1000;
  TakeCalls();
  CharCliOnObserveAgent(18, 0);
  // Team 5 has the observed agent (100), team 3 1.5, team 1 1, team 2 0.75;
  // team 4's agent stands on the focus: 1.
  std::vector<Ui> ui = TakeUi();
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].words[0], 5u);
  EXPECT_EQ(ui[0].words[1], 3u);
  EXPECT_EQ(std::min(ui[0].words[2], ui[0].words[3]), 1u);  // 1 and 4 tie, in either order
  EXPECT_EQ(std::max(ui[0].words[2], ui[0].words[3]), 4u);
  EXPECT_EQ(ui[0].words[4], 2u);
  EXPECT_EQ(TakeCalls(), (Calls{"AvSetFocusAgent 18", "AgentTimerSet 6000"}));
  // One agent at 1,000 outweighs three at 3,000; the manual target counts
  // 100.
  agentdouble::g_manualTarget = 12;
  CharCliObserverRecompute();
  ui = TakeUi();
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].words[0] == 5 || ui[0].words[0] == 2, true);
  EXPECT_EQ(ui[0].words[1] == 5 || ui[0].words[1] == 2, true);
  EXPECT_EQ(ui[0].words[2], 3u);
  // The timer runs the ranking again and re-arms itself.
  agentdouble::g_manualTarget = 0;
  agentdouble::g_time         = 7000;
  TakeCalls();
  AgentTimer* timer = CharCliObserverTimer();
  timer->ops->fired(timer);
  EXPECT_EQ(TakeUi().size(), 1u);
  EXPECT_EQ(TakeCalls(), (Calls{"AgentTimerSet 12000"}));
}

TEST_F(CharScore, ObserverFocusAndTargets) {
  Character(1, 11, 1, 0);
  // Message 171 with the flag selects the agent; without leaves the target.
  agentdouble::g_manualTarget = 40;
  CharCliOnObserveAgent(11, 0);
  EXPECT_EQ(agentdouble::g_manualTarget, 40u);
  CharCliOnObserveAgent(11, 1);
  EXPECT_EQ(agentdouble::g_manualTarget, 11u);
  // Message 172 clears it whatever its flag; the marker is the focus.
  CharCliOnMarkerSet(3, PathPoint{10, 0, 0, 0}, 1, 0, 0, L"m");
  TakeUi();
  TakeCalls();
  CharCliOnObserveMarker(3, 0);
  EXPECT_EQ(agentdouble::g_manualTarget, 0u);
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_OBSERVER_RANK, {1}}}));
  EXPECT_EQ(TakeCalls(), (Calls{"AvSetFocusMarker 3", "AgentTimerSet 5000", "AvSelectTarget 0"}));
  // No focus (an unknown marker): no message, the timer not re-armed.
  CharCliOnObserveMarker(4, 1);
  EXPECT_TRUE(TakeUi().empty());
  EXPECT_EQ(TakeCalls(), (Calls{"AvSetFocusMarker 4", "AvSelectTarget 0"}));
  // The reset stops the timer.
  CharCliOnObserveAgent(11, 0);
  TakeCalls();
  CharCliReset();
  EXPECT_EQ(TakeCalls(), (Calls{"AgentTimerRemove 5000"}));
}

TEST_F(CharScore, ScoreSeries) {
  // Teams 1 and 3, two slices each.
  Words({1, 2, 3, 4, 5, 6});
  Words({7, 8, 9, 10, 11, 12});
  CharCliOnScoresDone(2, 0xA);
  EXPECT_EQ(Column(1, 0), (std::vector<uint32_t>{1, 4}));
  EXPECT_EQ(Column(3, 2), (std::vector<uint32_t>{9, 12}));
  EXPECT_TRUE(Column(2, 0).empty());
  uint32_t index = 0;
  EXPECT_EQ(CharCliNextScoreTeam(&index), 1u);
  EXPECT_EQ(CharCliNextScoreTeam(&index), 3u);
  EXPECT_EQ(CharCliNextScoreTeam(&index), 0u);
  // Slice 2 for teams 3 and 4: team 4 appears with zero-filled slices 0 and 1.
  Words({20, 21, 22, 30, 31, 32});
  CharCliOnScoresUpdate(2, 0x18);
  EXPECT_EQ(Column(3, 0), (std::vector<uint32_t>{7, 10, 20}));
  EXPECT_EQ(Column(4, 1), (std::vector<uint32_t>{0, 0, 31}));
  EXPECT_EQ(Column(1, 0), (std::vector<uint32_t>{1, 4}));
  EXPECT_EQ(CharCliGetTimeSliceCount(), 3u);
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_SCORES, {0}}, {CHAR_UI_SCORE_SLICE, {3}}}));
  // The reset keeps the series.
  CharCliReset();
  EXPECT_EQ(Column(4, 2), (std::vector<uint32_t>{0, 0, 32}));
}

// Word counts and slice indices are checked before anything changes or
// grows: a mismatch is logged and the scores stay as they were.
TEST_F(CharScore, ScoreProtocolViolationsChangeNothing) {
  Words({1, 2, 3});
  CharCliOnScoresDone(1, 0x1);
  TakeUi();
  TakeWarnings();
  const struct {
    bool                  update;
    uint32_t              slice, mask;
    std::vector<uint32_t> words;
  } cases[] = {
      {false, 2, 0x1, {1, 2, 3}},               // too few words for 192
      {false, 0xFFFFFFFF, 0xFFFFFFFF, {1, 2, 3}},  // a series of 4 G slices
      {false, CHAR_MAX_TIME_SLICES + 1, 0, {}},  // beyond the bound, no words
      {true, 1, 0x3, {1, 2, 3}},                // 193 reads three words a team
      {true, 5, 0x1, {1, 2, 3}},                // not the next slice
      {true, 0xFFFFFFFF, 0x1, {1, 2, 3}},       // nor a huge one
      {true, 0, 0x1, {1, 2, 3}},                // an old one
  };
  for (const auto& c : cases) {
    Words(c.words);
    if (c.update)
      CharCliOnScoresUpdate(c.slice, c.mask);
    else
      CharCliOnScoresDone(c.slice, c.mask);
    EXPECT_EQ(TakeWarnings(), 1u) << c.slice;
    EXPECT_TRUE(TakeUi().empty()) << c.slice;
    EXPECT_EQ(Column(0, 0), (std::vector<uint32_t>{1})) << c.slice;
    EXPECT_EQ(CharCliGetTimeSliceCount(), 1u);
  }
  // The words were used up by each message: a good update follows.
  Words({4, 5, 6});
  CharCliOnScoresUpdate(1, 0x1);
  EXPECT_EQ(Column(0, 0), (std::vector<uint32_t>{1, 4}));
  // The words collected stop at 4,096.
  std::vector<uint32_t> many(CHAR_MAX_SCORE_WORDS + 3, 7);
  Words(many);
  EXPECT_EQ(TakeWarnings(), 1u);
  CharCliOnScoresDone(CHAR_MAX_SCORE_WORDS / 3 + 1, 0x1);  // needs 4,098: refused
  EXPECT_EQ(TakeWarnings(), 1u);
  Words(std::vector<uint32_t>(CHAR_MAX_SCORE_WORDS / 4 * 3, 9));
  CharCliOnScoresDone(CHAR_MAX_SCORE_WORDS / 4, 0x1);
  EXPECT_EQ(Column(0, 2).size(), (size_t)CHAR_MAX_SCORE_WORDS / 4);
}
}  // namespace
