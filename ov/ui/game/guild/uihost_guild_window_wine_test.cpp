// The guild window under Wine in the program's own start-up (uihost_run's
// "guildwnd-pages" case, testing/uihost_guild_window_run.cpp) against the
// realm's guild window world: the roster by rank, a member promoted through
// its line's menu and confirmation (request 187 logged, a chat line, the
// line moved to the officers), a name typed into the membership editor and
// invited after the gold confirmation (179), the alliance invitation
// accepted by the leader (180); pictures of the roster, status, alliance
// and invitations pages.

#include "net/realm/realmguild.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostGuildWindow : public UiHostInWorldRealmLog {
 protected:
  void SetUp() override {
    UiHostInWorldRealmLog::SetUp();
    RealmGuildReset();
    RealmGuildEnable(true);
    RealmGuildWindowWorld(true);
  }
  void TearDown() override {
    RealmGuildWindowWorld(false);
    RealmGuildEnable(false);
    UiHostInWorldRealmLog::TearDown();
  }
};

TEST_F(UiHostGuildWindow, RosterPromotionInvitationsAndPages) {
  ASSERT_EQ(0, Run("guildwnd-pages", L"-windowed", 150000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: guild nothing to click")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: guild case done")) << s_log;
  // Leader, officers, members, then the invited and the guests (shown to a
  // leader even when empty); Realm Member (3 h 10 ago) above Realm Recruit
  // (no time), then promoted below the online officer.
  EXPECT_EQ((std::vector<std::string>{"54312", "54312"}), Lines(s_log, "uihost: guild categories ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"3 Realm Member,Realm Recruit", "4 Realm Officer",
                                      "3 Realm Recruit", "4 Realm Officer,Realm Member"}),
            Lines(s_log, "uihost: guild lines "))
      << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: guild confirm ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1", "3", "2"}), Lines(s_log, "uihost: guild tab ")) << s_log;
  // Three transactions, each answered 0 with a chat line.
  const std::vector<std::string> results = Lines(s_log, "uihost: guild result ");
  ASSERT_EQ(3u, results.size()) << s_log;
  for (const std::string& r : results)
    EXPECT_EQ(" 0", r.substr(r.find(' '))) << r;
  EXPECT_GE(Count(s_log, "uihost: guild chat line"), 3u) << s_log;
  std::string realm;
  realm = RealmLog();
  EXPECT_EQ(1u, Count(realm, "Realm: guild window world sent")) << realm;
  EXPECT_EQ((std::vector<std::string>{"187 (request id 1) Realm Member answered 0",
                                      "179 (request id 2) Newbie answered 0", "180 (request id 3) answered 0"}),
            Lines(realm, "Realm: guild request "))
      << realm;
  EXPECT_EQ((std::vector<uint32_t>{187, 179, 180}), RealmGuildRequests()) << realm;
  ExpectPicture("guild-roster", 3.0, 0.02, s_log);
  ExpectPicture("guild-status", 3.0, 0.02, s_log);
  ExpectPicture("guild-alliance", 3.0, 0.02, s_log);
  ExpectPicture("guild-invitations", 3.0, 0.02, s_log);
}

}  // namespace
