// The quest log and the score chart under Wine in the program's own
// start-up (uihost_run's "gmquest" case, uihost_gmquest_run.cpp): the
// character client's quests in their groups with the active quest's page
// and tasks, a quest chosen with the system's mouse becoming the active one
// and the mission entry clearing it, a group collapsed with the system's
// mouse staying collapsed across closing and opening, a group going with
// its last quest; the
// chart of two teams following the end of its history, scrolled back and
// stepped with the system's mouse on its bar's arrows.
#include <algorithm>

#include "net/realm/realmauth.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostGmQuest : public UiHost {};

TEST_F(UiHostGmQuest, QuestLogAndScoreChart) {
  SetPreferences({{L"Windowed", 1}});
  EXPECT_EQ(0, Run("gmquest", L"-windowed")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: gmquest context ")) << s_log;
  // Training (2), Outskirts (2), group 1 (1), Bounties (1) and the mission.
  EXPECT_EQ((std::vector<std::string>{"5 entries 7"}), Lines(s_log, "uihost: gmquest groups ")) << s_log;
  // The active quest's page: three tasks, the first completed.
  EXPECT_EQ((std::vector<std::string>{"3"}), Lines(s_log, "uihost: gmquest tasks ")) << s_log;
  // Outside an outpost an abandonable quest's button is shown disabled.
  EXPECT_EQ((std::vector<std::string>{"1 0"}), Lines(s_log, "uihost: gmquest abandon ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"25"}), Lines(s_log, "uihost: gmquest active ")) << s_log;
  // The mission entry chosen clears the active quest (and so does the
  // window opened again on the mission entry).
  EXPECT_EQ((std::vector<std::string>{"0"}), Lines(s_log, "uihost: gmquest mission ")) << s_log;
  // Over the login screen there is no server: the requests, 18 for the
  // quest chosen and 17 for the mission entry, reach the message layer and
  // stop there.
  EXPECT_EQ(1u, Count(s_log, "CharMsg: message 18 without a game connection")) << s_log;
  EXPECT_LE(1u, Count(s_log, "CharMsg: message 17 without a game connection")) << s_log;
  // A group collapsed with the system's mouse stays collapsed after the
  // window closed and opened again.
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: gmquest clicked ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: gmquest collapsed ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"4 entries 5"}), Lines(s_log, "uihost: gmquest removed ")) << s_log;
  const std::vector<std::string> bar = Lines(s_log, "uihost: gmquest bar ");
  ASSERT_EQ(3u, bar.size()) << s_log;
  // 400 samples over a plot W wide: the excess 800 - W plus 32 is the range,
  // and the view followed the end (the bar clamps the position to its
  // maximum).
  int max0 = 0, pos0 = 0, max1 = 0, pos1 = 0, max2 = 0, pos2 = 0;
  ASSERT_EQ(2, sscanf(bar[0].c_str(), "%d %d", &max0, &pos0)) << s_log;
  ASSERT_EQ(2, sscanf(bar[1].c_str(), "%d %d", &max1, &pos1)) << s_log;
  ASSERT_EQ(2, sscanf(bar[2].c_str(), "%d %d", &max2, &pos2)) << s_log;
  EXPECT_GT(max0, 32) << s_log;
  EXPECT_EQ(max0, pos0) << s_log;
  // One sample more: two units; the end moved on by less than 32, so the
  // view stays.
  EXPECT_EQ(max0 + 2, max1) << s_log;
  EXPECT_EQ(pos0, pos1) << s_log;
  EXPECT_EQ(0, pos2) << s_log;
  // The system's mouse on the bar's right arrow, its left one, then on its
  // track: a page of 128 units on.
  EXPECT_EQ((std::vector<std::string>{"32", "0", "128"}), Lines(s_log, "uihost: gmquest mouse bar ")) << s_log;
  ExpectPicture("gmquest-log", 3.0, 0.02, s_log);
  ExpectPicture("gmquest-chart", 3.0, 0.02, s_log);
  ExpectPicture("gmquest-chart-start", 3.0, 0.02, s_log);
  ExpectPicture("gmquest-chart-paged", 3.0, 0.02, s_log);
}

// The quest log in the realm's outpost (uihost_run's "gmquest-play" case):
// the realm's quests of the mission group, groups 1 and 2 and categories;
// a quest chosen with the system's mouse sends 18 (its page 16 for the
// details it lacks), the mission entry 17;
// the caravan quest's abandon button is enabled in the outpost, and its
// confirmation sends 15, whose answer (81) takes the quest out of the log;
// the score chart over the realm's scores growing each second, paged back
// with the system's mouse on its bar.
class UiHostGmQuestPlay : public UiHostInWorld {};

TEST_F(UiHostGmQuestPlay, RequestsAndAbandonInTheOutpost) {
  ASSERT_EQ(0, Run("gmquest-play", L"-windowed", 90000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: gmquest-play case done")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"6"}), Lines(s_log, "uihost: gmquest-play quests ")) << s_log;
  // The mission group (objectives and the 0x10 quest), group 1, Bounties,
  // Outskirts and Training: six quests and the mission entry.
  EXPECT_EQ((std::vector<std::string>{"5 entries 7"}), Lines(s_log, "uihost: gmquest-play groups ")) << s_log;
  // The group-1 quest's page filled from the texts the realm sent on its
  // request: three tasks; the mission page: the two objectives.
  EXPECT_EQ((std::vector<std::string>{"3"}), Lines(s_log, "uihost: gmquest-play tasks ")) << s_log;
  // The realm's objective changed and completed in place, a third added.
  EXPECT_EQ((std::vector<std::string>{"2", "3"}), Lines(s_log, "uihost: gmquest-play objectives ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1 1"}), Lines(s_log, "uihost: gmquest-play abandon ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: gmquest-play confirm ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: gmquest-play gone ")) << s_log;
  const std::vector<uint32_t> seen = RealmWorldSeenList();
  std::vector<uint32_t>       quest;
  std::copy_if(seen.begin(), seen.end(), std::back_inserter(quest), [](uint32_t id) { return id >= 15 && id <= 18; });
  // The group-1 quest chosen: its page asks for its details (16) once, and
  // it becomes the active quest (18); the mission entry clears it (17); the
  // caravan quest chosen (18); its abandon confirmed (15).
  EXPECT_EQ((std::vector<uint32_t>{16, 18, 17, 18, 15}), quest) << s_log;
  ExpectPicture("gmquest-play-objectives", 3.0, 0.02, s_log);
  ExpectPicture("gmquest-play", 3.0, 0.02, s_log);
  // The chart over the realm's scores growing a slice (two units) a second:
  // opened at the end, three seconds on, paged back by the system's mouse
  // on the bar's track, three seconds on (a view scrolled back stays).
  const std::vector<std::string> bar = Lines(s_log, "uihost: gmquest-play bar ");
  ASSERT_EQ(4u, bar.size()) << s_log;
  int mx[4], pos[4];
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(2, sscanf(bar[i].c_str(), "%d %d", &mx[i], &pos[i])) << s_log;
  EXPECT_GT(mx[0], 32) << s_log;
  EXPECT_GE(pos[0] + 32, mx[0]) << s_log;
  EXPECT_GT(mx[1], mx[0]) << s_log;
  EXPECT_EQ(0, (mx[1] - mx[0]) % 2) << s_log;
  EXPECT_EQ(pos[1] - 128, pos[2]) << s_log;
  EXPECT_GT(mx[3], mx[2]) << s_log;
  EXPECT_EQ(pos[2], pos[3]) << s_log;
  ExpectPicture("gmquest-play-chart", 3.0, 0.02, s_log);
}

}  // namespace
