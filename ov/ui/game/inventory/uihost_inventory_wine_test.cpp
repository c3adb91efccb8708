// The inventory windows under Wine in the program's own start-up
// (uihost_run's "inventory-items" case, testing/uihost_inventory_run.cpp)
// against the realm's outpost world: with the system's mouse the potions
// go into another cell of the backpack (item message 112), the scroll into
// the trash after its question (103), gold into the storage through the
// amount dialog (122) and a component out of the stored item through the
// salvage kit's offer (117, then 121), part of a stack with Shift (115),
// the dye into the bag a held drag opened, a stored helm onto the helm
// slot (an equip asked of the game view); a stack of a crafting element
// onto the material storage's tab (112 into its element's position); that
// page and the hero's equipment panel pictured. The realm logs each request.

#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostInventory : public UiHostInWorldRealmLog {};

TEST_F(UiHostInventory, MoveTrashDepositAndSalvage) {
  ASSERT_EQ(0, Run("inventory-items", L"-windowed", 240000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: inventory nothing to point at")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"0"}), Lines(s_log, "uihost: inventory open ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: inventory confirm ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: inventory salvage ")) << s_log;
  std::string realm;
  realm = RealmLog();
  EXPECT_EQ(1u, Count(realm, "Realm: item message 112: item 5 to bag 2 slot 10")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: item message 103")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: item message 122")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: item message 117: kit 21 on item 23")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: item message 121")) << realm;
  // Shift on the stack of 40 asked how many; OK moved part of it.
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: inventory split ")) << s_log;
  EXPECT_EQ(1u, Count(realm, "Realm: item message 115: item 20 to bag 20 slot 10")) << realm;
  // The drag held over bag button 1 opened bag 1; the dye went into it.
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: inventory hover open ")) << s_log;
  EXPECT_EQ(1u, Count(realm, "Realm: item message 112: item 6 to bag 3 slot 5")) << realm;
  // The stored helm dropped on the helm slot: an equip of the player.
  EXPECT_EQ((std::vector<std::string>{"26 100"}), Lines(s_log, "uihost: inventory equip ")) << s_log;
  ExpectPicture("inventory-bag", 3.0, 0.02, s_log);
  ExpectPicture("inventory-storage", 3.0, 0.02, s_log);
  ExpectPicture("inventory-salvage", 3.0, 0.02, s_log);
  // The material storage page: a cell per element shown (the element rows
  // give 15 places, the others hidden or taken); the hero's panel.
  EXPECT_EQ((std::vector<std::string>{"15"}), Lines(s_log, "uihost: inventory material cells ")) << s_log;
  // The stack of element 5 dropped on the material storage's tab: into its
  // element's position of the material storage (bag 24).
  EXPECT_EQ(1u, Count(realm, "Realm: item message 112: item 28 to bag 24 slot 5")) << realm;
  // The dye's use action dropped on an empty cell: refused, nothing asked.
  EXPECT_EQ(0u, Count(realm, "Realm: item message 104")) << realm;
  EXPECT_EQ((std::vector<std::string>{"111"}), Lines(s_log, "uihost: inventory hero ")) << s_log;
  ExpectPicture("inventory-materials", 3.0, 0.02, s_log);
  ExpectPicture("inventory-hero", 3.0, 0.02, s_log);
}

}  // namespace
