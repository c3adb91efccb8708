// The party search window under Wine in the program's own start-up
// (uihost_run's "party-search" case, testing/uihost_ptsearch_run.cpp)
// against the realm's outpost world and its party search ("!partysearch":
// advertisements of every search type in two districts and languages,
// battles of every type): the window opened by the game view, a picture of
// each enabled tab against testdata/uihost/party-search-N.bmp, a
// description typed with the system's keyboard into the emptied box and
// Enter (the realm logs 168 and makes it the own advertisement), party 10 selected and asked to
// merge with the system's mouse (170) and the request withdrawn (171).

#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostPartySearch : public UiHostInWorldRealmLog {};

TEST_F(UiHostPartySearch, TabsAdvertisementAndRequest) {
  ASSERT_EQ(0, Run("party-search", L"-windowed", 300000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: ptsearch nothing to click")) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: ptsearch done")) << s_log;
  // Every category shows an advertisement (the realm's languages 0 and 2
  // both show outside territory 2); the parties' tab is enabled.
  const std::vector<std::string> ready = Lines(s_log, "uihost: ptsearch ready ");
  ASSERT_EQ(1u, ready.size()) << s_log;
  EXPECT_EQ(0u, ready[0].find("5 ")) << ready[0];
  EXPECT_EQ((std::vector<std::string>{"3"}), Lines(s_log, "uihost: ptsearch own ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: ptsearch withdraw shown ")) << s_log;
  const std::string realm = RealmLog();
  EXPECT_EQ(1u, Count(realm, "Realm: party search sent")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: advertised type 3 'Realm search' asking 0")) << realm;
  for (const char* line : {"Realm: party message 168", "Realm: party message 170"})
    EXPECT_EQ(1u, Count(realm, line)) << line << "\n" << realm;
  ExpectPicture("party-search-0", 3.0, 0.02, s_log);
}

}  // namespace
