// The trade services under Wine in the program's own start-up (uihost_run's
// "vendor-trade" case, testing/uihost_vntrade_run.cpp) against the realm's
// outpost world and its dye trader, customizer and trainer: with the
// system's mouse a quote is requested and the good bought at it, the dye
// quoted and sold, two items crafted, trophies traded at the collector;
// the customizer's and trainer's panes open and a skill is
// learned (message 57 with 0x0A000000). The realm
// logs each request.

#include <string>

#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostVnTrade : public UiHostInWorldRealmLog {};

TEST_F(UiHostVnTrade, QuoteBuySellAndTheOtherPanes) {
  ASSERT_EQ(0, Run("vendor-trade", L"-windowed", 150000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: vntrade nothing to click")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"2"}), Lines(s_log, "uihost: vntrade pages ")) << s_log;
  const std::string realm = RealmLog();
  EXPECT_EQ(1u, Count(realm, "Realm: trader quote 12: item 950 at 100 gold")) << realm;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: vntrade buy ")) << s_log;
  EXPECT_EQ(1u, Count(realm, "Realm: trader purchase: item 950 for 100 gold")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: trader quote 13: item 6 at 35 gold")) << realm;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: vntrade sell ")) << s_log;
  EXPECT_EQ(1u, Count(realm, "Realm: trader sale: item 6 for 35 gold")) << realm;
  // Two items crafted from the three stacks of the two elements (75).
  EXPECT_EQ((std::vector<std::string>{"1 quantity 2"}), Lines(s_log, "uihost: vntrade craft ")) << s_log;
  EXPECT_EQ(1u, Count(realm, "Realm: craft: item 960, quantity 2, for 8816 gold, stacks 970 971 972")) << realm;
  EXPECT_EQ(0u, Count(realm, "Realm: vendor transaction 3 refused")) << realm;
  // The collector's trophies are the player's potions (the five and the
  // one bought, the smallest stack first): Trade gives one whole and four
  // of the five for the sword.
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: vntrade collect trade ")) << s_log;
  EXPECT_EQ(std::string::npos, s_log.find("Vendor collect: the trophy 980 has no")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"100x1 5x4"}), Lines(realm, "Realm: collector trade: reward 951 for ")) << realm;
  EXPECT_EQ(0u, Count(realm, "Realm: vendor transaction 2 refused")) << realm;
  EXPECT_EQ((std::vector<std::string>{"4", "10"}), Lines(s_log, "uihost: vntrade shown ")) << s_log;
  // The trainer's first skill (8) asked for by 57 with 0x0A000000.
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: vntrade learn ")) << s_log;
  EXPECT_EQ(1u, Count(realm, "Realm: unlock request 57: 0x0A000008")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: skill 8 learned")) << realm;
  ExpectPicture("vntrade-buy", 3.0, 0.02, s_log);
  ExpectPicture("vntrade-sell", 3.0, 0.02, s_log);
  ExpectPicture("vntrade-craft", 3.0, 0.02, s_log);
  ExpectPicture("vntrade-collect", 3.0, 0.02, s_log);
  ExpectPicture("vntrade-customize", 3.0, 0.02, s_log);
  ExpectPicture("vntrade-learn", 3.0, 0.02, s_log);
}

}  // namespace
