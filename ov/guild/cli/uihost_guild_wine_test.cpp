// The guild client and the friend list in the program's own start-up under
// Wine against the realm in this process with its guild world (uihost_run's
// "guild-..." cases, testing/uihost_guild_run.cpp): the account's friends
// after the log-in with their notices, the test character's guild after the
// play with its tabard, a cape control that follows the own guild holding
// its cape, and two requests refused here.
#include <string>

#include "net/realm/realm.h"
#include "net/realm/realmauth.h"
#include "net/realm/realmguild.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostGuild : public UiHost {
 protected:
  void SetUp() override {
    RealmPortalRegister();
    RealmGameRegister();
    RealmAcctSetGamePort((uint16_t)s_port);
    RealmWorldReset();
    RealmGuildReset();
    RealmGuildEnable(true);
    SetPreferences({{L"Windowed", 1}});
  }
  static bool Has(const std::string& line) { return Count(s_log, "uihost: " + line) > 0; }
  void TearDown() override {
    RealmGuildEnable(false);
    RealmWorldSelect("");
    RealmGameUnregister();
    RealmPortalUnregister();
  }
};

TEST_F(UiHostGuild, FriendsAfterTheLoginGuildAndCapeAfterThePlay) {
  ASSERT_TRUE(RealmWorldSelect("outpost"));
  ASSERT_EQ(0, Run("guild-social", L"-windowed")) << s_log;
  EXPECT_TRUE(Has("case done")) << s_log;
  // The realm's three friends; status and character names from notice 44,
  // the location from notice 40; the one of category 2 is ignored.
  EXPECT_TRUE(Has("guild friend Realm Friend category 1 status 1 character Friendly Hero location 6")) << s_log;
  EXPECT_TRUE(Has("guild friend Realm Foe category 2 status 4 character Realm Foe location 0")) << s_log;
  EXPECT_TRUE(Has("guild friend Realm Pal category 1 status 3 character Pal Hero location 0")) << s_log;
  EXPECT_TRUE(Has("guild friends ignored 1")) << s_log;
  EXPECT_TRUE(Has("guild own 1 rank 5 name Realm Guild tag RG status 20 members 7")) << s_log;
  EXPECT_TRUE(Has("guild result 7 17")) << s_log;
  EXPECT_TRUE(Has("guild result 8 25")) << s_log;
  EXPECT_TRUE(Has("guild cape held 1")) << s_log;
}

}  // namespace
