// The item client in the program's own start-up under Wine against the
// realm in this process (uihost_run's "item-inventory" case,
// testing/uihost_item_run.cpp): after the outpost's map is entered the
// realm's items arrive and the UI messages follow in the order the item
// messages give them (worked out from net/realm/realmitem.cpp by hand); the
// starter equipment is worn by the inventory agent; the names decode.
#include <algorithm>
#include <string>
#include <vector>

#include "net/realm/realm.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostItem : public UiHost {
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

TEST_F(UiHostItem, InventoryArrivesInOrder) {
  ASSERT_EQ(0, Run("item-inventory", L"-windowed")) << s_log;
  EXPECT_EQ(0u, Lines(s_log, "uihost: case ended by its timer").size()) << s_log;
  // Bags {agent, bag slot, bag item}, placements {agent, item, bag slot,
  // slot}, equipment {agent, item, slot, visible}, weapon-set masks {agent,
  // item, mask} and sets {agent, set}, gold {agent, gold}, market lists.
  const std::vector<std::string> expected = {
      "0x100000e1 100 0 0",                                                      // 318: the backpack
      "0x100000ed 100 1 0 1", "0x100000ee 100 1 1", "0x100000e9 100 0",         // 317: the sword
      "0x100000ed 100 2 1 1", "0x100000ed 100 1 0 1", "0x100000ee 100 2 1", "0x100000e9 100 0",  // the shield
      "0x100000ed 100 3 2 1",                                                   // the helm
      "0x100000ed 100 4 3 1",                                                   // the chest piece
      "0x100000ec 100 5 0 0", "0x100000ec 100 6 0 1", "0x100000ec 100 7 0 2",   // backpack items
      "0x100000ef 100 7 0 2", "0x100000e1 100 1 7",                             // 325: item 7 forms bag 1
      "0x100000ec 100 8 1 0",                                                   // the scroll
      "0x100000ea 100 1250",                                                    // 319
      "0x100000f3 0",                                                           // 343
      "0x100000ec 100 20 7 0", "0x100000ec 100 21 7 1",                       // the first storage pane
      "0x100000ec 100 22 7 2", "0x100000ec 100 23 7 3", "0x100000ec 100 26 7 4",
      "0x100000ec 100 27 5 7", "0x100000ec 100 28 7 6",                       // the material storage's stacks
  };
  std::vector<std::string> got;
  for (const std::string& line : Lines(s_log, "uihost: item ui "))
    got.push_back(line);
  EXPECT_EQ(expected, got) << s_log;
  EXPECT_EQ("100", Field("item inventory ")) << s_log;
  EXPECT_EQ("1 2 3 4 0 0 0 0 0", Field("item equipped ")) << s_log;
  EXPECT_EQ("1250", Field("item gold ")) << s_log;
  // Every worn item's name decodes to its stand-in wording (the names are
  // the item type names of the data set's string files).
  std::vector<std::string> names = Lines(s_log, "uihost: item name ");
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"1 Sword", "2 Shield", "3 Helm", "4 Chest Armor"}), names) << s_log;
}

}  // namespace
