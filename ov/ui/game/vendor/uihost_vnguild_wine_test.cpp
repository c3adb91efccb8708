// The guild and account vendors under Wine in the program's own start-up
// (uihost_run's "vendor-guild" case, testing/uihost_vnguild_run.cpp) against
// the realm's outpost world, the player without a guild: with the system's
// mouse and keyboard a guild service is bought (message 50), "Test Guild"
// [TG] registered (52; the guild then arrives), the guild's tabard designed
// with the pickers and accepted (54 with the seven words) and the account
// name set (76). The realm logs each request.

#include <string>

#include "net/realm/realmguild.h"
#include "net/realm/realmvendor.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostVnGuild : public UiHostInWorldRealmLog {
 protected:
  void SetUp() override {
    UiHostInWorldRealmLog::SetUp();
    RealmGuildEnable(false);  // the player starts without a guild
  }
};

TEST_F(UiHostVnGuild, GuildServicesRegistrationTabardAndAccountName) {
  ASSERT_EQ(0, Run("vendor-guild", L"-windowed", 180000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: vnguild nothing to click")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: vnguild faction closed")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"4"}), Lines(s_log, "uihost: vnguild pages ")) << s_log;
  const std::string realm = RealmLog();
  // The service bought: its price paid, the entry marked owned.
  EXPECT_EQ(1u, Count(realm, "Realm: guild service 50: service 3 for 50000 gold")) << realm;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: vnguild owned ")) << s_log;
  // Registered as typed; the window closed and the guild arrived.
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: vnguild register ")) << s_log;
  EXPECT_EQ(1u, Count(realm, "Realm: guild register 52: \"Test Guild\" [TG] for 1000 gold")) << realm;
  const std::vector<std::string> guild = Lines(s_log, "uihost: vnguild guild ");
  ASSERT_EQ(1u, guild.size()) << s_log;
  EXPECT_NE("0", guild[0]) << s_log;
  // The guild's tabard (52 92 7 2 4 17 0) with the pattern's colour 9 (at
  // its brightness 12), the next variation and the emblem chosen; Accept
  // only once it differed.
  EXPECT_EQ((std::vector<std::string>{"0"}), Lines(s_log, "uihost: vnguild accept before ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: vnguild accept after ")) << s_log;
  const std::vector<std::string> emblem = Lines(s_log, "uihost: vnguild emblem ");
  ASSERT_EQ(1u, emblem.size()) << s_log;
  EXPECT_EQ(1u, Count(realm, "Realm: guild tabard 54 for 5000 gold: 52 156 7 2 5 " + emblem[0] + " 0")) << realm;
  // The account name typed exactly.
  EXPECT_EQ(1u, Count(realm, "Realm: named transaction 76 of kind 0: \"Bram\"")) << realm;
  EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), Lines(s_log, "uihost: vnguild closed ")) << s_log;
  ExpectPicture("vnguild-services", 3.0, 0.02, s_log);
  ExpectPicture("vnguild-faction", 3.0, 0.02, s_log);
  ExpectPicture("vnguild-register", 3.0, 0.02, s_log);
  ExpectPicture("vnguild-tabard", 3.0, 0.02, s_log);
  ExpectPicture("vnguild-doll", 3.0, 0.02, s_log);
  ExpectPicture("vnguild-account", 3.0, 0.02, s_log);
}

}  // namespace
