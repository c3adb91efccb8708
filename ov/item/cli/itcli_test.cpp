// The item client on recording doubles: messages go to the real handler as
// unpacked records laid out by the real descriptor table; broadcasts, sent
// requests and file requests are recorded. Expected values are worked out
// from the protocol's rules by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "engine/agent/agent.h"
#include "engine/text/text.h"
#include "net/msg/msgconn.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/const/const.h"
#include "ov/item/cli/itcliint.h"
#include "ov/item/cli/testing/itcli_doubles.h"

using namespace itcli_doubles;
using V = std::vector<uint32_t>;

// The agent module's handler: its clock ticks (message 30) run the timers.
uint32_t AgentMsgDispatch(const void* msg, void* param);

MsgConn* GcGetGameConnection() { return reinterpret_cast<MsgConn*>(&S()); }
void     MsgSend(MsgConn*, uint32_t bytes, const void* msg) {
  V w((bytes + 3) / 4);
  memcpy(w.data(), msg, bytes);
  S().sent.push_back(w);
}

namespace {

const MsgSendRow& Row(uint32_t id) {
  const gamemsgdesc::Module& m = gamemsgdesc::kModules[gamemsgdesc::MODULE_ITEM];
  for (uint32_t k = 0; k < m.inCount; ++k)
    if (m.in[k].desc[0] == id)
      return m.in[k];
  ADD_FAILURE() << "no message " << id;
  return m.in[0];
}

// The unpacked record: word fields from the list in order; a text field
// takes `text` (UTF-16 units); a struct or counted array takes `list`.
void Msg(V words, const std::vector<uint16_t>& text = {}, V list = {}) {
  const MsgSendRow&    row = Row(words[0]);
  std::vector<uint8_t> m(4096, 0);
  memcpy(m.data(), &words[0], 4);
  uint32_t at = 4, w = 1;
  for (uint32_t i = 1; i < row.count; ++i) {
    const MsgDesc  f    = row.desc[i];
    const uint32_t type = MSG_FIELD_TYPE_GET(f);
    if (type == MSG_FIELD_WORD) {
      const uint32_t v = w < words.size() ? words[w++] : 0;
      memcpy(m.data() + at, &v, 4);
      at += 4;
    } else if (type == MSG_FIELD_STRING) {
      for (size_t k = 0; k < text.size(); ++k) {
        m[at + 2 * k]     = (uint8_t)text[k];
        m[at + 2 * k + 1] = (uint8_t)(text[k] >> 8);
      }
      at += 2 * MSG_FIELD_COUNT_GET(f);
    } else if (type == MSG_FIELD_STRUCT) {
      // list: the element count, then its words
      if (!list.empty())
        memcpy(m.data() + at, list.data(), 4 * list.size());
      break;
    } else if (type == MSG_FIELD_ARRAY_COUNT) {
      if (!list.empty())
        memcpy(m.data() + at, list.data(), 4 * list.size());
      at += 4 + (MSG_FIELD_COUNT_GET(f) << MSG_FIELD_INDEX_GET(f));
      ++i;
    }
  }
  ItemCliHandleMessage(m.data(), nullptr);
}

// A coded text of one text id, as the server sends an item name.
std::vector<uint16_t> Name(uint32_t id) { return {(uint16_t)(0x100 + id)}; }

// Item with general info and details (352): type, flags, modifiers.
void Item(uint32_t id, uint32_t type, uint32_t flags = 0, V mods = {}, uint32_t quantity = 1) {
  V list{(uint32_t)mods.size()};
  list.insert(list.end(), mods.begin(), mods.end());
  Msg({352, id, 1000 + id, type, 0, 0, 0, 0, flags, 10, 77, quantity}, Name(500 + id), list);
}

void Tick(uint32_t ms) {
  const uint32_t m[2] = {30, ms};
  AgentMsgDispatch(m, nullptr);
}

uint32_t W(uint32_t id, uint32_t arg, uint32_t lo) { return id << 20 | arg << 8 | lo; }

class ItemCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    m_prop = PropContextCreate(0);
    PropContextSet(m_prop);
    TimeSourceSetContext();
    TimeContextStart(130000000000000000ull, 1000);
  }
  void TearDown() override {
    TextFreeScratch();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  // The own inventory 1: equipment bag 1 (9 slots), backpack 2 in slot 0
  // (size 10), bag 3 in slot 1 (size 5).
  void Inventory() {
    Msg({323, 1, 0});
    Msg({318, 1, 2, 0, 1, 9, 0});
    Msg({318, 1, 1, 0, 2, 10, 0});
    Msg({318, 1, 1, 1, 3, 5, 0});
  }
  static ItemClient::CItem* P(uint32_t id) { return ItemCliFind(id); }
  PropContext*              m_prop = nullptr;
};

TEST_F(ItemCliTest, GeneralInfoFormulaAndReplacement) {
  Inventory();
  Reset();
  Msg({349, 5, 900, 24, 0, 0, 0, 9, 0, 10});
  EXPECT_EQ((uint32_t)ITEM_FORMULAS, ItemCliGetFormula(5));
  EXPECT_EQ(0u, ItemCliGetFormulaArg(5));
  EXPECT_TRUE(Ids().empty());  // a new item: nothing told
  Msg({317, 1, 5, 2, 3});
  Msg({340, 5, 77});
  Reset();
  Msg({349, 5, 901, 24, 0, 0, 5, 9, 0, 10});
  EXPECT_EQ(4u, ItemCliGetFormula(5));
  EXPECT_EQ(9u, ItemCliGetFormulaArg(5));
  EXPECT_EQ(3u, ItemCliGetSlot(5));  // placement and price kept
  EXPECT_EQ(77u, P(5)->price);
  EXPECT_EQ((std::vector<V>{{5}}), Of(UI_MSG_ITEM_CHANGED));
  // 350 replaces the record in its place, silently.
  Reset();
  Msg({350, 5, 902, 24, 0, 0, 0, 0, 0, 10});
  EXPECT_TRUE(Ids().empty());
  EXPECT_EQ(0u, P(5)->price);
  EXPECT_EQ(3u, ItemCliGetSlot(5));
  EXPECT_EQ(5u, ItemCliGetBagItemCount(0) ? ItemCliFindNextByExtra(0, 0) : 0u);
  // The wire file id's bit 31 asks for the model file.
  Msg({349, 6, 0x80000000u | 444, 24});
  EXPECT_EQ((std::vector<V>{{20, 444}}), S().fileRequests);
}

TEST_F(ItemCliTest, RefusedGeneralInfo) {
  Msg({349, 7, 0, 24});                 // file id 0
  Msg({349, ITEM_ID_MAX + 1, 5, 24});   // beyond the item table
  Msg({351, 8, 1, 1});                  // details of an unknown item
  EXPECT_FALSE(ItemCliValidate(7));
  EXPECT_FALSE(ItemCliValidate(ITEM_ID_MAX + 1));
  EXPECT_FALSE(ItemCliValidate(8));
  Msg({349, ITEM_ID_MAX, 5, 24});
  EXPECT_TRUE(ItemCliValidate(ITEM_ID_MAX));
}

TEST_F(ItemCliTest, PlacementAndEquipmentMessages) {
  Inventory();
  Item(1, 2);   // sword: main hand
  Item(2, 12);  // shield: off hand
  Item(3, 4);   // equipment slot 5
  Reset();
  Msg({317, 1, 1, 1, 0});
  Msg({317, 1, 2, 1, 1});
  Msg({317, 1, 3, 2, 4});
  EXPECT_EQ((std::vector<V>{{1, 1, 0, 1}, {1, 2, 1, 1}, {1, 1, 0, 1}}), Of(UI_MSG_ITEM_EQUIPPED));
  EXPECT_EQ((std::vector<V>{{1, 3, 0, 4}}), Of(UI_MSG_ITEM_ADDED));
  uint32_t visible;
  EXPECT_EQ(1u, ItemCliGetEquippedItem(1, 0, &visible));
  EXPECT_EQ(1u, visible);
  EXPECT_EQ(0u, ItemCliGetEquippedSlot(1));
  EXPECT_EQ((uint32_t)ITEM_EQUIP_SLOTS, ItemCliGetEquippedSlot(3));
  // The active set follows the hands.
  uint32_t pair[2];
  EXPECT_EQ(1u, ItemCliGetEquipSetItems(0, pair));
  EXPECT_EQ(2u, pair[1]);
  // Removal: unequipped, then removed; the off hand leaves the active set.
  Reset();
  Msg({332, 1, 2});
  EXPECT_EQ((std::vector<V>{{1, 2, 1}}), Of(UI_MSG_ITEM_UNEQUIPPED));
  EXPECT_EQ((std::vector<V>{{1, 2, 21, 1}}), Of(UI_MSG_ITEM_REMOVED));
  ItemCliGetEquipSetItems(0, pair);
  EXPECT_EQ(0u, pair[1]);
  EXPECT_EQ(0u, ItemCliGetEquipSetMask(2));
  // Slots outside the bag or taken are refused.
  Reset();
  Msg({317, 1, 3, 3, 5});
  Msg({317, 1, 2, 2, 4});
  EXPECT_TRUE(Ids().empty());
  EXPECT_FALSE(ItemCliIsInInventory(2));
}

TEST_F(ItemCliTest, WeaponSetsPerEquipmentSlot) {
  Inventory();
  Item(1, 2);
  Item(2, 12);
  Item(3, 4);  // equipment slot 5: never leaves a set on its own
  Msg({317, 1, 1, 2, 0});
  Msg({317, 1, 2, 2, 1});
  Msg({317, 1, 3, 2, 2});
  Msg({326, 1, 2, 1, 2});
  Msg({326, 1, 3, 3, 1});
  EXPECT_EQ(0xCu, ItemCliGetEquipSetMask(1) | 0u) << "sets 2 and 3";
  Reset();
  // A storage move takes the main-hand item out of its sets.
  Msg({318, 1, 4, 8, 4, 6, 0});
  Reset();
  Msg({330, 1, 1, 4, 0});
  EXPECT_EQ(0u, ItemCliGetEquipSetMask(1));
  EXPECT_EQ((std::vector<V>{{1, 1, 8}, {1, 1, 0}}), Of(UI_MSG_ITEM_SET_MASK));
  EXPECT_EQ((std::vector<V>{{1, 2}, {1, 3}}), Of(UI_MSG_ITEM_SET_CHANGED));
  // A slot-5 item moved to storage keeps its set.
  Msg({330, 1, 3, 4, 1});
  EXPECT_EQ(8u, ItemCliGetEquipSetMask(3));
  // Another agent's inventory has no weapon sets.
  Msg({323, 2, 1});
  Reset();
  Msg({326, 2, 0, 2, 0});
  EXPECT_TRUE(Ids().empty());
  // The active set.
  Msg({327, 1, 2});
  Msg({327, 1, 2});
  EXPECT_EQ((std::vector<V>{{1, 2}}), Of(UI_MSG_ITEM_ACTIVE_SET));
  EXPECT_EQ(2u, ItemCliGetActiveEquipSet());
}

TEST_F(ItemCliTest, HandsVisibility) {
  Inventory();
  Item(1, 5, ITEM_FLAG_TWO_HANDED);
  Item(2, 12);
  Item(6, 6);  // a hands item of type 6
  Msg({317, 1, 1, 1, 0});
  Msg({317, 1, 2, 1, 1});
  uint32_t visible;
  EXPECT_EQ(2u, ItemCliGetEquippedItem(1, 1, &visible));
  EXPECT_EQ(0u, visible);  // hidden by the two-handed weapon
  uint32_t pair[2];
  ItemCliGetEquipSetItems(0, pair);
  EXPECT_EQ((V{1, 0}), V(pair, pair + 2));
  Reset();
  Msg({336, 1, 6});
  EXPECT_EQ((std::vector<V>{{1, 1, 0, 0}, {1, 6, 0, 1}, {1, 2, 1, 0}}), Of(UI_MSG_ITEM_EQUIPPED));
  ItemCliGetEquippedItem(1, 0, &visible);
  EXPECT_EQ(0u, visible);
}

TEST_F(ItemCliTest, ResizeSwapCompactAndBagRemoval) {
  Inventory();
  Msg({318, 1, 1, 2, 7, 20, 0});
  for (uint32_t id = 11; id <= 14; ++id)
    Item(id, 24);
  Msg({317, 1, 11, 7, 0});
  Msg({317, 1, 12, 7, 9});
  Msg({317, 1, 13, 7, 15});
  Reset();
  Msg({328, 1, 7, 10});
  EXPECT_EQ(10u, ItemCliGetBagSize(2));
  EXPECT_EQ(2u, ItemCliGetBagItemCount(2));
  EXPECT_EQ((std::vector<V>{{1, 13, 2, 15}}), Of(UI_MSG_ITEM_REMOVED));  // cut off, detached
  EXPECT_EQ((std::vector<V>{{1, 2, 10}}), Of(UI_MSG_ITEM_BAG_RESIZED));
  EXPECT_FALSE(ItemCliIsInInventory(13));
  // Compact.
  Msg({322, 1, 7});
  CArray<uint32_t> ids;
  ItemCliGetBagItems(2, &ids);
  EXPECT_EQ(11u, ids[0]);
  EXPECT_EQ(12u, ids[1]);
  EXPECT_EQ(1u, ItemCliGetSlot(12));
  // Swap slot 2 with the empty slot 4.
  Reset();
  Msg({331, 1, 2, 4});
  EXPECT_EQ(0u, ItemCliGetBagSize(2));
  EXPECT_EQ(10u, ItemCliGetBagSize(4));
  EXPECT_EQ(4u, ItemCliGetItemBagSlot(11));
  EXPECT_EQ((std::vector<V>{{1, 2, 4}}), Of(UI_MSG_ITEM_BAGS_SWAPPED));
  // The bag leaves the inventory: its items are reported removed.
  Reset();
  Msg({333, 1, 7});
  EXPECT_EQ((std::vector<V>{{1, 11, 4, 0}, {1, 12, 4, 1}}), Of(UI_MSG_ITEM_REMOVED));
  EXPECT_EQ((std::vector<V>{{1, 4}}), Of(UI_MSG_ITEM_BAG_REMOVED));
  EXPECT_FALSE(ItemCliIsInInventory(11));
}

// Slots from the server are checked: past the bag's size or taken, the
// move, swap or unequip is refused and nothing moves.
TEST_F(ItemCliTest, MovesOutsideTheBagAreRefused) {
  Inventory();
  Item(1, 24);
  Item(2, 24);
  Item(9, 3);
  Msg({317, 1, 1, 2, 0});
  Msg({317, 1, 2, 3, 4});
  Msg({325, 1, 2, 7, 3, 9});
  Reset();
  Msg({330, 1, 1, 3, 5});    // bag 3 has 5 slots
  Msg({330, 1, 1, 3, 4});    // taken by item 2
  Msg({330, 1, 1, 99, 0});   // no bag 99
  Msg({330, 1, 77, 3, 0});   // no item 77
  Msg({330, 1, 9, 7, 0});    // a bag item into its own bag
  Msg({337, 1, 1, 77});      // swap with an unknown item
  Msg({338, 1, 1, 2, 1});    // item 1 forms no bag
  EXPECT_TRUE(Ids().empty());
  EXPECT_EQ(0u, ItemCliGetItemBagSlot(1));
  EXPECT_EQ(0u, ItemCliGetSlot(1));
  // A valid swap puts each in the other's place.
  Msg({337, 1, 1, 2});
  EXPECT_EQ(1u, ItemCliGetItemBagSlot(1));
  EXPECT_EQ(4u, ItemCliGetSlot(1));
  EXPECT_EQ(0u, ItemCliGetItemBagSlot(2));
}

TEST_F(ItemCliTest, Message348) {
  Inventory();
  Item(7, 2);
  Item(8, 24);
  Msg({317, 1, 7, 1, 0});
  Msg({317, 1, 8, 2, 0});
  Msg({336, 1, 8});
  Reset();
  Msg({348, 0, 0});
  EXPECT_TRUE(Ids().empty());
  Msg({348, 8, 8});
  EXPECT_EQ((std::vector<V>{{8}}), Of(UI_MSG_ITEM_SERVER_348_SAME));
  Reset();
  Msg({348, 0, 7});
  EXPECT_EQ((V{UI_MSG_ITEM_UNEQUIPPED, UI_MSG_ITEM_REMOVED, UI_MSG_ITEM_SET_MASK, UI_MSG_ITEM_SET_CHANGED,
               UI_MSG_ITEM_DESTROYED}),
            Ids());
  EXPECT_FALSE(ItemCliValidate(7));
  uint32_t pair[2];
  EXPECT_EQ(0u, ItemCliGetEquipSetItems(0, pair));
  // The hands item destroyed: no reference is left behind.
  Reset();
  Msg({348, 9, 8});
  EXPECT_EQ((std::vector<V>{{8}}), Of(UI_MSG_ITEM_DESTROYED));
  EXPECT_EQ((std::vector<V>{{9}}), Of(UI_MSG_ITEM_SERVER_348_NEW));
  EXPECT_EQ(nullptr, ItemCliContextGet()->own->handsItem);
  EXPECT_EQ(0u, ItemCliGetBagItemCount(0));
}

TEST_F(ItemCliTest, BagItemsAndReplacedBags) {
  Inventory();
  Item(9, 3);  // a bag item
  Item(10, 24);
  Msg({317, 1, 9, 2, 0});
  Msg({317, 1, 10, 3, 2});
  // The bag item forms bag 3 in slot 1 again: the old bag 3 goes, announced.
  Reset();
  Msg({325, 1, 1, 3, 6, 9});
  EXPECT_EQ((std::vector<V>{{1, 9, 0, 0}, {1, 10, 1, 2}}), Of(UI_MSG_ITEM_REMOVED));
  EXPECT_EQ((std::vector<V>{{1, 1, 9}}), Of(UI_MSG_ITEM_BAG_ADDED));
  uint32_t slot, count;
  ItemCliGetOwnedBagInfo(9, &slot, &count);
  EXPECT_EQ(1u, slot);
  EXPECT_EQ(9u, ItemCliGetBagId(1));
  EXPECT_FALSE(ItemCliIsInInventory(10));
  EXPECT_EQ(1u, ItemCliGetOwnerAgent(9));
  // The bag item destroyed: its bag stays, without an item.
  Msg({348, 0, 9});
  EXPECT_EQ(0u, ItemCliGetBagId(1));
  EXPECT_EQ(6u, ItemCliGetBagSize(1));
  // 318 replacing a bag id in use.
  Msg({317, 1, 10, 3, 0});
  Reset();
  Msg({318, 1, 1, 1, 3, 4, 0});
  EXPECT_FALSE(ItemCliIsInInventory(10));
  EXPECT_EQ(4u, ItemCliGetBagSize(1));
  EXPECT_EQ((std::vector<V>{{1, 10, 1, 0}}), Of(UI_MSG_ITEM_REMOVED));
}

TEST_F(ItemCliTest, InventoryDestroyedWithItsEquipmentBag) {
  Inventory();
  Item(1, 2);
  Msg({317, 1, 1, 1, 0});
  const size_t bags = ItemCliContextGet()->bags.size();
  Msg({324, 1});
  EXPECT_FALSE(ItemCliHasInventory());
  EXPECT_FALSE(ItemCliIsInInventory(1));
  uint32_t live = 0;
  for (auto* b : ItemCliContextGet()->bags)
    live += b != nullptr;
  EXPECT_EQ(0u, live) << "of " << bags;
  // A message for the equipment bag of the gone inventory finds nothing.
  Msg({317, 1, 1, 1, 0});
  EXPECT_FALSE(ItemCliIsInInventory(1));
  // The equipment bag of fewer than two slots: the hands read as empty.
  Msg({323, 1, 0});
  Msg({318, 1, 2, 0, 1, 1, 0});
  Msg({317, 1, 1, 1, 0});
  uint32_t pair[2];
  EXPECT_EQ(1u, ItemCliGetEquipSetItems(0, pair));
  EXPECT_EQ(0u, pair[1]);
}

TEST_F(ItemCliTest, GoldIsHeldAtItsBounds) {
  Inventory();
  Msg({319, 1, 500});
  Msg({334, 1, 800});
  EXPECT_EQ(0u, ItemCliGetGold());
  Msg({320, 1, 0xFFFFFFF0u});
  Msg({320, 1, 0x100});
  EXPECT_EQ(0xFFFFFFFFu, ItemCliGetStorageGold());
  EXPECT_EQ((std::vector<V>{{1, 500}, {1, 0}}), Of(UI_MSG_ITEM_GOLD));
}

TEST_F(ItemCliTest, Requests) {
  Inventory();
  for (uint32_t id = 1; id <= 16; ++id)
    Item(id, 24);
  Item(20, 3);
  // Moves: bag slot -1 is the first basic bag with room.
  EXPECT_EQ(1u, ItemCliMoveItem(1, -1, 4));
  EXPECT_EQ((V{112, 1, 2, 4}), S().sent.back());
  for (uint32_t id = 1; id <= 15; ++id)
    Msg({317, 1, id, id <= 10 ? 2u : 3u, id <= 10 ? id - 1 : id - 11});
  S().sent.clear();
  EXPECT_EQ(0u, ItemCliMoveItem(16, -1, 0));
  EXPECT_EQ(0u, ItemCliMoveItem(1, 0, 0));  // where it is already
  EXPECT_EQ(0u, ItemCliMoveItem(16, 3, 0));  // no bag in slot 3
  EXPECT_EQ(0u, ItemCliMoveItemPart(1, 2, 1, 0));  // more than it holds
  EXPECT_TRUE(S().sent.empty());
  EXPECT_EQ(1u, ItemCliMoveItemPart(1, 1, 1, 0));
  EXPECT_EQ((V{115, 1, 1, 3, 0}), S().sent.back());
  ItemCliEquipBag(20, -1);
  EXPECT_EQ((V{105, 20, 0}), S().sent.back());
  ItemCliEquipBag(20, 2);
  EXPECT_EQ((V{105, 20, 3}), S().sent.back());
  const uint32_t dyes[2] = {2, 3};
  ItemCliDyeMix(1, 2, dyes);
  EXPECT_EQ((V{104, 1, 2, 2, 3, 0, 0}), S().sent.back());
  const uint32_t unlocks[2] = {7, 389};
  ItemCliPvpItemCreate(1, 339, 2, unlocks, 1, 9, 2);
  EXPECT_EQ(132u, S().sent.back()[0]);
  EXPECT_EQ(1u, S().sent.back()[1]);
  EXPECT_EQ(339u, S().sent.back()[2]);
  EXPECT_EQ(2u, S().sent.back()[3]);
  EXPECT_EQ(7u | 389u << 16, S().sent.back()[4]);
}

TEST(ItemCliDeathTest, DyeMixCounts) {
  PropContext* prop = PropContextCreate(0);
  PropContextSet(prop);
  Msg({349, 1, 5, 10});
  const uint32_t dyes[5] = {1, 1, 1, 1, 1};
  EXPECT_DEATH(ItemCliDyeMix(1, 0, dyes), "count");
  EXPECT_DEATH(ItemCliDyeMix(1, 5, dyes), "count");
  PropContextSet(nullptr);
  PropContextDestroy(prop);
}

TEST_F(ItemCliTest, Forwarded) {
  Msg({315, 2, 9});
  EXPECT_TRUE(Ids().empty());
  Msg({315, 3, 9});
  EXPECT_EQ((std::vector<V>{{0, 9}}), Of(UI_MSG_ITEM_SERVER_315));
  Msg({346, 4, 5});
  Msg({346, 0, 0});
  EXPECT_TRUE(Of(UI_MSG_ITEM_SERVER_346).empty());
  Msg({346, 4, 4});
  EXPECT_EQ((std::vector<V>{{4}}), Of(UI_MSG_ITEM_SERVER_346));
  Msg({354, 1, 2}, {}, {2, 7, 8, 99});
  EXPECT_EQ((std::vector<V>{{1, 2, 7, 8, 0}}), Of(UI_MSG_ITEM_SERVER_354));
}

TEST_F(ItemCliTest, EquipmentSpecification) {
  Inventory();
  EXPECT_FALSE(ItemCliHasEquipSpec(1));
  Msg({347, 1}, {}, {1, 3, 40, 5, 1, 2, 3, 9});
  EXPECT_TRUE(Of(UI_MSG_ITEM_EQUIP_SPEC).empty());  // none asked for
  ItemCliRequestEquipSpec(1);
  EXPECT_EQ((V{131, 1}), S().sent.back());
  EXPECT_FALSE(ItemCliHasEquipSpec(1));
  Msg({347, 1}, {}, {1, 3, 40, 5, 1, 2, 3, 9});
  EXPECT_TRUE(ItemCliHasEquipSpec(1));
  ItemCliEquipSpec equip;
  EXPECT_EQ(1u, ItemCliGetEquipSpec(1, &equip));
  EXPECT_EQ(1u, equip.count);
  EXPECT_EQ(3u, equip.entries[0].unlockCount);  // 5 held at 3
  EXPECT_EQ((V{1, 2, 3}), V(equip.entries[0].unlocks, equip.entries[0].unlocks + 3));
  EXPECT_EQ(9u, equip.entries[0].last);
}

TEST_F(ItemCliTest, MarketLists) {
  Item(5, 24);
  Item(6, 24);
  Msg({342, 5, 1, 2, 10});
  Msg({342, 6, 3, 4, 0});
  Msg({342, 5, 5, 6, 0});
  Msg({343, 2, 9});
  uint32_t count, value;
  const ItemCliMarketEntry* e = ItemCliGetMarketList(2, &count, &value);
  ASSERT_EQ(3u, count);
  EXPECT_EQ(9u, value);
  EXPECT_EQ(TimeGetSeconds() - 10, e[0].time);
  // Item 5 replaced: only its first entry goes, the last takes its place.
  Reset();
  Msg({350, 5, 900, 24});
  e = ItemCliGetMarketList(2, &count, &value);
  ASSERT_EQ(2u, count);
  EXPECT_EQ(5u, e[0].item);
  EXPECT_EQ(6u, e[1].item);
  EXPECT_EQ((std::vector<V>{{2}}), Of(UI_MSG_ITEM_MARKET_LIST));
  // A commit without entries empties the list and still tells.
  Msg({343, 2, 1});
  EXPECT_EQ(nullptr, ItemCliGetMarketList(2, &count, &value));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(2u, Of(UI_MSG_ITEM_MARKET_LIST).size());
  // List 6 and beyond, and entries past 1,024, are refused.
  Msg({343, 6, 1});
  EXPECT_EQ(2u, Of(UI_MSG_ITEM_MARKET_LIST).size());
  for (uint32_t k = 0; k < 1100; ++k)
    Msg({342, 5, k, 0, 0});
  Msg({343, 0, 0});
  ItemCliGetMarketList(0, &count, &value);
  EXPECT_EQ(1024u, count);
  // The reset tells every list that existed.
  Reset();
  ItemCliReset();
  EXPECT_EQ((std::vector<V>{{0}, {2}}), Of(UI_MSG_ITEM_MARKET_LIST));
}

TEST_F(ItemCliTest, Assignment) {
  Item(5, 24);
  Msg({308, 5, 3, 0});  // 0 s: ends at once
  EXPECT_FALSE(ItemCliIsAssigned(5));
  EXPECT_TRUE(ItemCliContextGet()->timers.empty());
  uint32_t two;
  const float f = 2.0f;
  memcpy(&two, &f, 4);
  Msg({308, 5, 3, two});
  Msg({308, 5, 4, two});  // twice: one timer
  EXPECT_TRUE(ItemCliIsAssigned(5));
  EXPECT_EQ(1u, ItemCliContextGet()->timers.size());
  EXPECT_EQ(4u, ItemCliAssignState(5));
  Tick(1999);
  EXPECT_TRUE(ItemCliIsAssigned(5));
  Tick(1);
  EXPECT_FALSE(ItemCliIsAssigned(5));
  EXPECT_TRUE(ItemCliContextGet()->timers.empty());
  // Seconds outside 0..4,194 are held there.
  for (float s : {-5.0f, std::numeric_limits<float>::quiet_NaN(), 1e9f, std::numeric_limits<float>::infinity()}) {
    uint32_t bits;
    memcpy(&bits, &s, 4);
    Msg({308, 5, 1, bits});
  }
  EXPECT_TRUE(ItemCliIsAssigned(5));
  Tick(4194000);
  EXPECT_FALSE(ItemCliIsAssigned(5));
  // 344 ends an assignment and clears flag 0x2000.
  Msg({349, 6, 5, 24, 0, 0, 0, 0, 0x2000});
  Msg({351, 6, 0, 1}, Name(600));
  Msg({308, 6, 1, two});
  Msg({344, 6, 3});
  EXPECT_FALSE(ItemCliIsAssigned(6));
  EXPECT_EQ(0u, ItemCliGetData(6)->flags);
  EXPECT_TRUE(ItemCliContextGet()->timers.empty());
}

// Entries of one timer: equal due times fire newest first; an expiry that
// stops its own timer deletes it only after the expiry returns.
class Recorder : public CItemTimer {
 public:
  Recorder(std::vector<uint32_t>* log) : CItemTimer(1, nullptr), m_log(log) {}
  bool m_stopOnExpire = false;

 protected:
  void OnExpire(void*, uint32_t value) override {
    m_log->push_back(value);
    if (m_stopOnExpire)
      Stop();
  }
  void OnCancel(void*, uint32_t value) override { m_log->push_back(1000 + value); }

 private:
  std::vector<uint32_t>* m_log;
};

TEST_F(ItemCliTest, TimerOrder) {
  std::vector<uint32_t> log;
  Recorder*             t = new Recorder(&log);
  int                   a, b, c;
  t->AddEntry(&a, 100, 1);
  t->AddEntry(&b, 100, 2);
  t->AddEntry(&c, 50, 3);
  t->AddEntry(&c, 0, 4);  // at once
  EXPECT_EQ((V{4}), log);
  Tick(50);
  Tick(50);
  EXPECT_EQ((V{4, 3, 2, 1}), log);
  EXPECT_FALSE(t->IsQueued());
  t->AddEntry(&a, 10, 5);
  t->AddEntry(&b, 20, 6);
  t->RemoveEntry(&a);
  EXPECT_EQ(1005u, log.back());  // cancelled
  t->m_stopOnExpire = true;
  Tick(20);
  EXPECT_EQ(6u, log.back());  // stopped inside its own expiry, then deleted
}

TEST_F(ItemCliTest, NamesAndQueries) {
  Inventory();
  Item(5, 2, 0x40000000, {W(528, 0, 3)}, 3);
  const wchar_t* name = nullptr;
  ItemCliGetNameEx(5, 0xFF, 0, 0, &name, nullptr);
  EXPECT_TRUE(name && TextValidateCoded(name));
  const wchar_t* cached = ItemCliComposeName(5, 3, 0);
  EXPECT_EQ(P(5)->name, cached);
  Reset();
  Msg({312, 5, 7});
  EXPECT_EQ(7u, ItemCliGetQuantity(5));
  EXPECT_EQ((std::vector<V>{{5}}), Of(UI_MSG_ITEM_CHANGED));
  Msg({313, 5}, {'A', 'r', 'i', 'a'});
  EXPECT_EQ(1u, ItemCliIsCustomized(5));
  EXPECT_FALSE(ItemCliIsSellable(5));
  // Customization and flag 0x40000000 lines join the description.
  const wchar_t* d    = ItemCliGetName(5, 0xFF, 0);
  const wchar_t* base = P(5)->description;
  ASSERT_TRUE(d && base);
  EXPECT_GT(TextCodedLength(d), TextCodedLength(base));
  // Book texts: book < 33.
  Msg({311, 40, 1}, {'x'});
  EXPECT_TRUE(ItemCliContextGet()->books.empty());
  Msg({311, 3, 200}, {'p'});
  Item(6, 43, 0, {647u << 20 | 3});
  const wchar_t* texts[4];
  EXPECT_EQ(1u, ItemCliGetBookPage(6, 200, texts));
  EXPECT_EQ(std::wstring(L"p"), texts[0]);
  EXPECT_EQ(0u, ItemCliGetBookPage(6, 201, texts));
}

// An item's definition (its `extra`) comes from one getter or the other by
// the loot flag 0x40, only with the full details; unknown ids give none.
TEST_F(ItemCliTest, DefinitionsByTheLootFlag) {
  Item(40, 9);
  Item(41, 9, 0x40);
  Msg({349, 42, 1042, 9, 0, 0, 0, 0, 0, 10});  // general info only
  const struct {
    uint32_t item, plain, loot;  // results; the definition is 77 where 1
  } cases[] = {{40, 1, 0}, {41, 0, 1}, {42, 0, 0}, {999, 0, 0}};
  for (const auto& c : cases) {
    uint32_t def = 5;
    EXPECT_EQ(c.plain, ItemCliGetExtra(c.item, &def)) << c.item;
    EXPECT_EQ(c.plain ? 77u : 0u, def) << c.item;
    def = 5;
    EXPECT_EQ(c.loot, ItemCliGetExtraFlagged(c.item, &def)) << c.item;
    EXPECT_EQ(c.loot ? 77u : 0u, def) << c.item;
  }
}

TEST_F(ItemCliTest, AllItemsAndComponents) {
  Inventory();
  Msg({318, 1, 1, 2, 7, 20, 0});
  Msg({318, 1, 1, 3, 8, 20, 0});
  for (uint32_t id = 1; id <= 30; ++id) {
    Item(id, 24);
    Msg({317, 1, id, id <= 10 ? 2u : id <= 20 ? 7u : 8u, (id - 1) % 10});
  }
  for (uint32_t s = 0; s < 9; ++s) {
    Item(100 + s, 2);
    Msg({317, 1, 100 + s, 1, s});
  }
  uint32_t ids[64], count;
  ItemCliGetAllItems(1, 54, ids, &count);
  EXPECT_EQ(39u, count);
  EXPECT_EQ(1u, ids[0]);
  EXPECT_EQ(30u, ids[29]);
  EXPECT_EQ(100u, ids[30]);
  ItemCliGetAllItems(1, 32, ids, &count);
  EXPECT_EQ(32u, count);
  // Extra: all items carry 77; the next after item 10 is item 11.
  EXPECT_EQ(11u, ItemCliFindNextByExtra(77, 10));
  EXPECT_EQ(0u, ItemCliFindNextByExtra(77, 30));
  // Components: type 8 with an upgrade kind that fits a sword (type 2,
  // format 489 = bits 0, 3, 5, 6, 7, 8).
  Item(200, 8, 0x10000, {W(603, 2, 0)});
  Item(201, 8, 0x10000, {W(603, 38, 0)});
  Item(202, 8, 0x10000, {W(603, 41, 0)});
  Item(203, 8, 0x10000 | 0x100000, {W(603, 2, 0)});
  Item(204, 8, 0x4000000, {W(603, 2, 0)});
  EXPECT_TRUE(ItemCliCanApplyComponent(100, 200));
  EXPECT_TRUE(ItemCliCanApplyComponent(100, 201));
  EXPECT_FALSE(ItemCliCanApplyComponent(100, 202));
  EXPECT_FALSE(ItemCliCanApplyComponent(100, 203));
  EXPECT_FALSE(ItemCliCanApplyComponent(100, 204));  // the sword lacks flag 0x8000000
  EXPECT_EQ(2u, ItemCliGetComponentKind(200));
  EXPECT_EQ((uint32_t)ITEM_TYPES, ItemCliGetComponentKind(100));
}

TEST_F(ItemCliTest, FilesOfTrackedItems) {
  ItemCliTrackDownloads();
  Msg({349, 5, 0x80000000u | 444, 24});
  Msg({349, 6, 0x80000000u | 444, 24});
  EXPECT_EQ(1u, S().fileRequests.size());  // the second finds it known
  EXPECT_EQ(1u, S().callbacks);
  ASSERT_TRUE(S().callback);
  S().callback();
  EXPECT_EQ((std::vector<V>{{5}, {6}}), Of(UI_MSG_ITEM_FILES_LOADED));
}

}  // namespace
