// Money's controls under Wine in the program's own start-up (uihost_run's
// "gmgold" case, testing/uihost_gmgold_run.cpp): gold displays, the gold
// entry, the item split dialog and the gold amount dialog over the login
// screen, an outgoing trade window in its edit state and an NPC window with
// three answers (the last a closing button). In the realm's outpost
// (the "gmgold-realm" case): the gold amount dialog typed into, Max, OK and
// closed by a shrinking purse; a stack of 5 dragged onto a trade cart and
// split to 2; storage gold dropped on the player's and a hero's doll. The
// realm's trade ("gmgold-trade-realm"): a trade with the realm's partner
// from the prompt to its completion, with the confirmation box for the
// partner's flagged item, then the friends window on the account's friends
// and the realm's NPC page answered.
#include "net/realm/realmguild.h"
#include "net/realm/realmtrade.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostGmGold : public UiHost {};

TEST_F(UiHostGmGold, DisplaysEntryAndDialogs) {
  SetPreferences({{L"Windowed", 1}});
  EXPECT_EQ(0, Run("gmgold", L"-windowed")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"5234 max 100000"}), Lines(s_log, "uihost: gmgold entry ")) << s_log;
  // An item the client does not hold: the dialog stays, with OK off.
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: gmgold split open ")) << s_log;
  ExpectPicture("gmgold", 3.0, 0.02, s_log);
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: gmgold trade editing ")) << s_log;
  ExpectPicture("gmgold-trade", 3.0, 0.02, s_log);
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: gmgold npc button ")) << s_log;
  ExpectPicture("gmgold-npc", 3.0, 0.02, s_log);
}

class UiHostGmGoldRealm : public UiHostInWorldRealmLog {};

TEST_F(UiHostGmGoldRealm, AmountCartAndDolls) {
  ASSERT_EQ(0, Run("gmgold-realm", L"-windowed", 180000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: gmgold-realm nothing to point at")) << s_log;
  // 75 typed with the keyboard; Max is the purse; OK hands it to the owner
  // and closes the dialog.
  EXPECT_EQ((std::vector<std::string>{"75"}), Lines(s_log, "uihost: gmgold-realm typed ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1250"}), Lines(s_log, "uihost: gmgold-realm max ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1250"}), Lines(s_log, "uihost: gmgold-realm ok ")) << s_log;
  // Closed by OK; the second open until the realm took the purse.
  EXPECT_EQ((std::vector<std::string>{"0", "1", "0"}), Lines(s_log, "uihost: gmgold-realm open ")) << s_log;
  const std::string realm = RealmLog();
  EXPECT_EQ(1u, Count(realm, "Realm: pay 1250 gold: paid")) << realm;
  // The stack of 5 asked how many; 2 went into the cart.
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: gmgold-realm split ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"5 2"}), Lines(s_log, "uihost: gmgold-realm cart added ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"5 2"}), Lines(s_log, "uihost: gmgold-realm slot ")) << s_log;
  // Storage gold: the player's doll takes it (5), the hero's refuses (0).
  EXPECT_EQ((std::vector<std::string>{"5", "0"}), Lines(s_log, "uihost: gmgold-realm drop ")) << s_log;
  ExpectPicture("gmgold-amount", 3.0, 0.02, s_log);
  ExpectPicture("gmgold-cart", 3.0, 0.02, s_log);
  ExpectPicture("gmgold-doll", 3.0, 0.02, s_log);
}

class UiHostGmTradeRealm : public UiHostInWorldRealmLog {
 protected:
  void SetUp() override {
    UiHostInWorldRealmLog::SetUp();
    RealmTradeReset();
    RealmGuildReset();
    RealmGuildEnable(true);
  }
  void TearDown() override {
    RealmGuildEnable(false);
    UiHostInWorldRealmLog::TearDown();
  }
};

TEST_F(UiHostGmTradeRealm, TradeToItsEndAndFriends) {
  ASSERT_EQ(0, Run("gmgold-trade-realm", L"-windowed", 180000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: gmgold-realm nothing to point at")) << s_log;
  // The prompt, then the trade once viewed.
  EXPECT_EQ((std::vector<std::string>{"0", "1"}), Lines(s_log, "uihost: gmgold-trade trading ")) << s_log;
  // The dye dragged into the cart and 100 typed as the offer's gold.
  EXPECT_EQ((std::vector<std::string>{"6 1 100"}), Lines(s_log, "uihost: gmgold-trade offer ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"75 900"}), Lines(s_log, "uihost: gmgold-trade partner ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"900"}), Lines(s_log, "uihost: gmgold-trade shown ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: gmgold-trade confirm ")) << s_log;
  // Accepted after the box; the partner completed it and the window closed.
  EXPECT_EQ((std::vector<std::string>{"0"}), Lines(s_log, "uihost: gmgold-trade open ")) << s_log;
  // Asked for (0), the dye offered (2), submitted (3), accepted (7).
  EXPECT_EQ((std::vector<uint32_t>{0, 2, 3, 7}), RealmTradeSeen()) << RealmLog();
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: gmgold-trade friends ")) << s_log;
  ExpectPicture("gmgold-trade-prompt", 3.0, 0.02, s_log);
  ExpectPicture("gmgold-trade-edit", 3.0, 0.02, s_log);
  ExpectPicture("gmgold-trade-confirm", 3.0, 0.02, s_log);
  ExpectPicture("gmgold-friends", 3.0, 0.02, s_log);
  // The NPC's page with its answers and closing button; the first answer
  // reaches the realm as character message 57 with its id.
  EXPECT_EQ((std::vector<std::string>{"1 1"}), Lines(s_log, "uihost: gmgold-trade npc ")) << s_log;
  const std::string realm = RealmLog();
  EXPECT_EQ(1u, Count(realm, "Realm: unlock request 57: 0x00000101")) << realm;
  EXPECT_EQ(0u, Count(realm, "Realm: unlock request 57: 0x00000102")) << realm;
  ExpectPicture("gmgold-npc-realm", 3.0, 0.02, s_log);
}

}  // namespace
