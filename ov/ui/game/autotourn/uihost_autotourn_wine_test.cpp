// The tournament window under Wine in the program's own start-up
// (uihost_run's "autotourn" case, testing/uihost_autotourn_run.cpp) against
// the realm's outpost world and its tournaments: the list from the earliest
// start with the first row selected, tournament 9 viewed with the system's
// mouse on the player's instance 2, instance 1 and then 2 chosen on the
// drop list (the realm logs each bracket asked for; one asked again within
// 2,000 ms is not sent), the paired order chosen on the order menu, Close.
#include <cstdio>

#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostAutoTourn : public UiHostInWorldRealmLog {};

TEST_F(UiHostAutoTourn, ListInstancesAndPairs) {
  ASSERT_EQ(0, Run("autotourn", L"-windowed", 120000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: autotourn nothing to click")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: autotourn shown ")) << s_log;
  // Tournament 7 (start 0), 9 (2026-06-01), 8 (2027-01-15); the first
  // selected; the player's party entered in 7 and 9.
  EXPECT_EQ((std::vector<std::string>{"7,9,8"}), Lines(s_log, "uihost: autotourn rows ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"7"}), Lines(s_log, "uihost: autotourn selected ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"7,9"}), Lines(s_log, "uihost: autotourn markers ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"9"}), Lines(s_log, "uihost: autotourn picked ")) << s_log;
  // Viewed on the player's own instance.
  EXPECT_EQ((std::vector<std::string>{"1 instance 2"}), Lines(s_log, "uihost: autotourn parties ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1", "2"}), Lines(s_log, "uihost: autotourn chose ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1", "2"}), Lines(s_log, "uihost: autotourn instance ")) << s_log;
  // Instance 2 asked for again: sent only when 2,000 ms had passed.
  const std::vector<std::string> spaced = Lines(s_log, "uihost: autotourn spaced ");
  ASSERT_EQ(1u, spaced.size()) << s_log;
  unsigned unchanged = 9, elapsed = 0;
  ASSERT_EQ(2, sscanf(spaced[0].c_str(), "%u %u", &unchanged, &elapsed)) << s_log;
  EXPECT_EQ(elapsed < 2000, unchanged == 1) << spaced[0];
  // Back and View again at once: the remembered instance 2, asked for
  // within 2,000 ms of its last request, is not sent.
  const std::vector<std::string> again = Lines(s_log, "uihost: autotourn again ");
  ASSERT_EQ(1u, again.size()) << s_log;
  unsigned shown = 0;
  ASSERT_EQ(3, sscanf(again[0].c_str(), "%u %u %u", &unchanged, &elapsed, &shown)) << s_log;
  EXPECT_EQ(2u, shown) << again[0];
  EXPECT_EQ(elapsed < 2000, unchanged == 1) << again[0];
  std::string realm;
  realm = RealmLog();
  EXPECT_GE(Count(realm, "Realm: mission message 148: tournament 9 instance 2"), 1u) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: mission message 148: tournament 9 instance 1")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: tournament 8 removed")) << realm;
  // Paired: four pairs in category 1 (shades A and B alternating) and three
  // singles (one naming a paired party, two both out); every party again in
  // category 2.
  EXPECT_EQ((std::vector<std::string>{"0"}), Lines(s_log, "uihost: autotourn order ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1:0,1,2,3,0,1,2,3,4,4,4|2:4,4,4,4,4,4,4,4,4,4,4,4"}),
            Lines(s_log, "uihost: autotourn listing "))
      << s_log;
  EXPECT_EQ((std::vector<std::string>{"0"}), Lines(s_log, "uihost: autotourn closed ")) << s_log;
  ExpectPicture("autotourn-list", 3.0, 0.02, s_log);
  ExpectPicture("autotourn-pairs", 3.0, 0.02, s_log);
}

}  // namespace
