// The PvP equipment window under Wine in the program's own start-up
// (uihost_run's "pvpitem-create" case, testing/uihost_pvpitem_run.cpp)
// against the realm's outpost world with its "pvp" account script: opened
// with the system's mouse from the inventory's "PvpItem" button, Create
// waits for the unlocks and the equipment record; a weapon with two
// upgrades and a dye, created after the question before replacing the
// starter weapon, reaches the realm (item message 132) and Create waits
// again; pictures of the weapon page and the chest page; the party's hero's
// doll clicked in the roster with the system's mouse (hovering it once
// crashed) shows the note instead of the check box.

#include "net/realm/realmaccount.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

// A PvP character whose account holds every PvP unlock.
class UiHostPvpItem : public UiHostInWorldRealmLog {
 protected:
  void SetUp() override {
    UiHostInWorldRealmLog::SetUp();
    ASSERT_TRUE(RealmAccountSelect("pvp"));
  }
  void TearDown() override {
    RealmAccountSelect("");
    UiHostInWorldRealmLog::TearDown();
  }
};

TEST_F(UiHostPvpItem, AWeaponWithTwoUpgradesAndADye) {
  ASSERT_EQ(0, Run("pvpitem-create", L"-windowed", 180000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: pvpitem case done")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: pvpitem button 1")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: pvpitem open 1")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: pvpitem create enabled 1")) << s_log;
  const std::vector<std::string> chosen = Lines(s_log, "uihost: pvpitem chosen page ");
  ASSERT_EQ(1u, chosen.size()) << s_log;
  // Two upgrades and the third swatch's dye (3).
  const std::vector<std::string> upgrades = Lines(s_log, "uihost: pvpitem upgrades ");
  ASSERT_EQ(1u, upgrades.size()) << s_log;
  EXPECT_NE(upgrades[0].find(" "), std::string::npos);
  EXPECT_EQ(0u, Count(s_log, "uihost: pvpitem upgrades 0 0")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"3"}), Lines(s_log, "uihost: pvpitem dye ")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: pvpitem confirm 1")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: pvpitem create after 0")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"4"}), Lines(s_log, "uihost: pvpitem page now ")) << s_log;
  {
    const std::string realm = RealmLog();
    const std::vector<std::string> created = Lines(realm, "Realm: item message 132: inventory ");
    ASSERT_EQ(1u, created.size()) << realm;
    const std::string row = chosen[0].substr(chosen[0].find("row ") + 4);
    EXPECT_NE(created[0].find("PvP item " + row + " with 2 upgrades"), std::string::npos) << created[0];
  }
  // The hero: no check box, the note instead.
  EXPECT_EQ((std::vector<std::string>{"111 check 0 note 1"}), Lines(s_log, "uihost: pvpitem hero ")) << s_log;
  for (const char* name : {"pvpitem-weapon", "pvpitem-armor"})
    ExpectPicture(name, 3.0, 0.02, s_log);
}

}  // namespace
