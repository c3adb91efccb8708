// The game world after "Play" in the program's own start-up under Wine
// (uihost_run's "world-play" case, uihost_world_run.cpp) against the realm's
// outpost world: the script arrives through every module's tables, the
// character client holds the account and the player, and no message closes
// the connection.
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostWorld : public UiHost {
 protected:
  void SetUp() override {
    RealmPortalRegister();
    RealmGameRegister();
    ASSERT_TRUE(RealmWorldSelect("outpost"));
    RealmAcctSetGamePort((uint16_t)s_port);
    RealmWorldReset();
    SetPreferences({{L"Windowed", 1}});
  }
  void TearDown() override {
    RealmWorldSelect("");
    RealmGameUnregister();
    RealmPortalUnregister();
  }
};

TEST_F(UiHostWorld, PlayReceivesTheOutpostWorld) {
  ASSERT_EQ(0, Run("world-play", L"-windowed")) << s_log;
  EXPECT_EQ(1u, Lines(s_log, "uihost: world asks to play Bram").size()) << s_log;
  // The play goes through the mission client: its transfer, then its
  // connect to the game server of the transfer's answer.
  EXPECT_EQ(1u, Lines(s_log, "uihost: world record 29 result 0").size()) << s_log;
  EXPECT_EQ(1u, Lines(s_log, "uihost: world record 30 result 0").size()) << s_log;
  // The model: the account name, player 1 with its agent, which is the
  // controlled one by the mission client's player id 1 (the location's).
  EXPECT_EQ("Realm Player", Field("world account ")) << s_log;
  EXPECT_EQ("Bram agent 100", Field("world player 1 ")) << s_log;
  EXPECT_EQ("100", Field("world controlled ")) << s_log;
  EXPECT_EQ(1u, Lines(s_log, "uihost: world broadcast 0x1000002a").size()) << s_log;
  // Nothing closed the game connection; the mission messages reached the
  // mission client: an outpost, the world's player.
  EXPECT_EQ("open reason 0", Field("world connection ")) << s_log;
  EXPECT_EQ("0 player 1", Field("world mission map ")) << s_log;
  EXPECT_EQ(std::string::npos, s_log.find("message 419: its client is not built")) << s_log;
  EXPECT_EQ(0u, Lines(s_log, "uihost: case ended by its timer").size()) << s_log;
}

// The game root's map open (the message the mission client will send):
// the outpost opens with its own rect; a damaged map leaves the default
// 6,144 x 6,144 map open with both log lines. Each warms up and reports
// success.
TEST_F(UiHostWorld, MapOpenOpensWarmsUpAndReports) {
  struct Case {
    const char* name;
    const char* rect;
    bool        damaged;
  } cases[] = {{"world-map-outpost", "-3072 -3072 3072 3072", false},
               {"world-map-damaged", "-3072 -3072 3072 3072", true}};
  for (const Case& c : cases) {
    ASSERT_EQ(0, Run(c.name, L"-windowed")) << s_log;
    EXPECT_EQ("1", Field("world map result ")) << c.name << s_log;
    EXPECT_EQ(std::string("1 rect ") + c.rect, Field("world map open ")) << c.name << s_log;
    EXPECT_EQ(0u, Lines(s_log, "uihost: world map not stored").size()) << c.name << s_log;
    EXPECT_EQ(c.damaged ? 1u : 0u, Lines(s_log, "Creating default map").size()) << c.name << s_log;
    EXPECT_EQ(c.damaged ? 1u : 0u, Lines(s_log, "Map '0x092823' failed to load").size()) << c.name << s_log;
  }
}

// The game root's game view over the generator's outpost: the view is
// created once the agent view is ready and its read-back picture matches the
// committed one (its HUD over the map's colour: no agent is there for the
// camera to follow, so the world is not drawn).
TEST_F(UiHostWorld, GameViewOverTheOutpost) {
  ASSERT_EQ(0, Run("world-view", L"-windowed")) << s_log;
  EXPECT_EQ("shown", Field("world view ")) << s_log;
  EXPECT_EQ(1u, Lines(s_log, "Game view: entered mission").size()) << s_log;
  EXPECT_EQ(1u, Lines(s_log, "Game view: left mission").size()) << s_log;
  ExpectPicture("world-view", 3.0, 0.02, s_log);
  // The customisation dialog's list: the player's 26 children; the chat
  // moved away is placed again from its preference.
  EXPECT_EQ("26 term 135", Field("world custom list ")) << s_log;
  EXPECT_EQ("1 placed again 1", Field("world custom chat moved ")) << s_log;
}

}  // namespace
