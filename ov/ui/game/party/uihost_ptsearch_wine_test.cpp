// The party search window under Wine in the program's own start-up
// (uihost_run's "party-search" case, testing/uihost_ptsearch_run.cpp)
// against the realm's outpost world and its party search ("!partysearch":
// advertisements of every search type in two districts and languages,
// battles of every type, the player's hero pool and three henchmen on
// offer): the window opened by the game view, a picture of each tab against
// testdata/uihost/party-search-N.bmp, with the system's mouse a hero added
// (28) and a henchman (157), with the keyboard a description typed into the
// emptied box and Enter (the realm logs 168 and makes it the own
// advertisement), the search type changed in its drop list (172), party 10
// selected and asked to merge (170), the request withdrawn (171), party
// 11's request accepted (170), and the whisper button opening the chat
// window's whisper to party 11's leader.
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostPartySearch : public UiHostInWorldRealmLog {};

TEST_F(UiHostPartySearch, TabsAdvertisementRequestsAndCompany) {
  ASSERT_EQ(0, Run("party-search", L"-windowed", 300000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: ptsearch nothing to click")) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: ptsearch done")) << s_log;
  // Every category shows an advertisement (the realm's languages 0 and 2
  // both show outside territory 2); all three tabs are enabled.
  const std::vector<std::string> ready = Lines(s_log, "uihost: ptsearch ready ");
  ASSERT_EQ(1u, ready.size()) << s_log;
  EXPECT_EQ("5 7", ready[0]) << ready[0];
  // Heroes by primary profession (3: 1, 1: 2, 7: 4, 5: 6); hero 9 of
  // profession 0 has no entry. The henchmen in the client's order.
  EXPECT_EQ((std::vector<std::string>{"3 1 7 5"}), Lines(s_log, "uihost: ptsearch heroes ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"120 121 122"}), Lines(s_log, "uihost: ptsearch henchmen ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: ptsearch hero in party ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: ptsearch henchman in party ")) << s_log;
  // The own advertisement keeps its type 3; the drop list's second row is
  // type 2 (the display order 1, 2, 0, 4, 3).
  EXPECT_EQ((std::vector<std::string>{"3"}), Lines(s_log, "uihost: ptsearch own ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"2"}), Lines(s_log, "uihost: ptsearch type ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1 1"}), Lines(s_log, "uihost: ptsearch withdraw shown ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"0"}), Lines(s_log, "uihost: ptsearch withdrawn ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1 1"}), Lines(s_log, "uihost: ptsearch accept shown ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: ptsearch accepted ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"Edda"}), Lines(s_log, "uihost: ptsearch whisper ")) << s_log;
  const std::string realm = RealmLog();
  EXPECT_EQ(1u, Count(realm, "Realm: party search sent")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: hero pool sent")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: hero 3 added")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: advertised type 3 'Realm search' asking 0")) << realm;
  for (const char* line : {"Realm: party message 157", "Realm: party message 168", "Realm: party message 171",
                           "Realm: party message 172"})
    EXPECT_EQ(1u, Count(realm, line)) << line << "\n" << realm;
  // The merge request to party 10 and party 11's request accepted.
  EXPECT_EQ(2u, Count(realm, "Realm: party message 170")) << realm;
  for (uint32_t t = 0; t < 3; ++t)
    ExpectPicture(("party-search-" + std::to_string(t)).c_str(), 3.0, 0.02, s_log);
}

}  // namespace
