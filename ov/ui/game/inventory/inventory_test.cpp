// The inventory rules: layouts, storage, gold and salvage against the tables
// of testdata/gen_inv_cases.py; drop queries, use actions, bag-button drops
// and visibility states against tables written from the windows' rules.
#include <gtest/gtest.h>

#include "ov/ui/game/inventory/inventory.h"

namespace {

// Positions are whole pixels; the tests cast them to float and compare exactly, so a layout that
// yields a fraction of a pixel fails.
struct Cell {
  int x, y;
};
// One bag pane: the inputs come first and the expected layout after, with `before` the last input.
// Only the first `positions` entries of `cells` are read, so a row must not have more than 48
// positions.
struct BagCase {
  uint32_t positions;
  bool     widthDriven;
  float    width;
  bool     continuous;
  uint32_t before, columns, firstColumn, rows;
  float    measuredWidth, measuredHeight;
  Cell     cells[48];
};
// Expected stacking of up to four panes. `count` bounds the loop over `tops`, and both arrays hold
// four, so a larger count would run past them.
struct AggCase {
  uint32_t count;
  float    heights[4];
  bool     collapse;
  float    tops[4];
  float    total;
};
struct MaterialCase {
  uint32_t cell;
  int      x, y;
};
struct StorageCase {
  uint32_t mask, feature;
  bool     extra;
  uint32_t usable;
};
// Position, usable pane count and extra-tab flag together choose a tab's look, so tip, icon and
// fading are all checked for the same triple.
struct TabCase {
  uint32_t position, usable;
  bool     extra;
  uint32_t tip, icon;
  bool     faded;
};
// `most` is the maximum at these purses, whatever `amount` is. `newGold` and `newStorage` count
// only when `sends` is true; otherwise they are ignored.
struct GoldCase {
  bool     deposit;
  uint32_t amount, gold, storage, most;
  bool     sends;
  uint32_t newGold, newStorage;
};
struct SalvageCase {
  uint32_t tool, t45, t46, percent;
};

#include "inv_cases.inc"

// Runs the calls in the order they depend on each other: columns, then the measured layout, then
// the cell corners from that layout. The computed column count is passed on, not the expected one,
// so a wrong count also shows up as wrong rows and cells below it.
TEST(InvLayout, BagsAgainstTheModel) {
  for (const BagCase& c : kBagCases) {
    SCOPED_TRACE(testing::Message() << c.positions << " after " << c.before << " width " << c.width);
    const uint32_t cols = InvBagColumns(c.widthDriven, c.width);
    EXPECT_EQ(cols, c.columns);
    const InvBagLayout l = InvBagMeasure(c.positions, cols, c.continuous, c.before);
    EXPECT_EQ(l.firstColumn, c.firstColumn);
    EXPECT_EQ(l.rows, c.rows);
    EXPECT_EQ(l.width, c.measuredWidth);
    EXPECT_EQ(l.height, c.measuredHeight);
    for (uint32_t i = 0; i < c.positions; ++i) {
      // Reset for each cell, so that a call which leaves an output unwritten cannot pass on the
      // previous cell's coordinates.
      float x = -1, y = -1;
      InvBagCellPos(l, c.continuous, i, &x, &y);
      EXPECT_EQ(x, static_cast<float>(c.cells[i].x)) << "cell " << i;
      EXPECT_EQ(y, static_cast<float>(c.cells[i].y)) << "cell " << i;
    }
  }
}

// Checks the height returned and then each pane's top. The tops start at -1 so that a pane skipped
// by the arrangement, such as a collapsed one, must still be given a position.
TEST(InvLayout, AggregateStacks) {
  for (const AggCase& c : kAggCases) {
    float tops[4] = {-1, -1, -1, -1};
    EXPECT_EQ(InvAggregateArrange(c.heights, c.count, c.collapse, tops), c.total);
    for (uint32_t i = 0; i < c.count; ++i)
      EXPECT_EQ(tops[i], c.tops[i]) << i;
  }
}

TEST(InvLayout, MaterialCellsAndAuxiliary) {
  for (const MaterialCase& c : kMaterialCases) {
    float x, y;
    InvMaterialCellPos(c.cell, &x, &y);
    EXPECT_EQ(x, static_cast<float>(c.x));
    EXPECT_EQ(y, static_cast<float>(c.y));
  }
  // INV_ELEMENTS in the middle of the list means no cell and must not raise the row count: the
  // highest real cell is 7, which needs 3 rows. With a count of 0 the array is not consulted and
  // there are no rows.
  const uint32_t cells[] = {0, 4, INV_ELEMENTS, 7};
  EXPECT_EQ(InvMaterialRows(cells, 4), 3u);
  EXPECT_EQ(InvMaterialRows(cells, 0), 0u);
  EXPECT_EQ(InvMaterialPaneHeight(3), 64.0f);
  // Highlighting outranks the quantity: an element with none in stock is still shown at full
  // white. Without it, a quantity of 0 gives the grey and anything held the normal colour.
  EXPECT_EQ(InvMaterialColor(true, 0), 0xFFFFFFFFu);
  EXPECT_EQ(InvMaterialColor(false, 3), 0xFFFFEAB8u);
  EXPECT_EQ(InvMaterialColor(false, 0), 0xFFA0A0A0u);
  EXPECT_EQ(InvMaterialLook(false, 0), 1u);
  // Cells from the element rows {flags, position}: hidden (flag 0x2 of the
  // low byte), no cell (41 or beyond), a place taken twice (the first keeps it).
  uint32_t flags[INV_ELEMENTS] = {}, places[INV_ELEMENTS], got[INV_ELEMENTS];
  // Elements not listed in the rows below keep "no cell", so they neither add to the count nor
  // occupy a place. A zero fill would instead have all of them contend for cell 0.
  for (uint32_t e = 0; e < INV_ELEMENTS; ++e)
    places[e] = INV_ELEMENTS;
  // Element 1 names place 5 but is hidden, so it does not reserve it: element 3 gets 5 (its flag
  // 0x100 does not hide), and element 4, coming later, loses it. Flags 3 on element 2 contain bit
  // 0x2, so it is hidden as well. Places 41 and 900 both give no cell.
  const uint32_t rows[][4] = {
      // element, flags, place, cell
      {0, 0, 37, 37}, {1, 2, 5, INV_ELEMENTS}, {2, 3, 6, INV_ELEMENTS}, {3, 0x100, 5, 5},
      {4, 1, 5, INV_ELEMENTS}, {5, 0, 41, INV_ELEMENTS}, {6, 0, 900, INV_ELEMENTS}, {40, 0x200, 0, 0},
  };
  for (const auto& r : rows) {
    flags[r[0]] = r[1];
    places[r[0]] = r[2];
  }
  // The three are elements 0, 3 and 40, at cells 37, 5 and 0. Cell 0 is a real place, so it must
  // not be taken for "none".
  EXPECT_EQ(InvMaterialCells(flags, places, got), 3u);
  for (const auto& r : rows)
    EXPECT_EQ(got[r[0]], r[3]) << r[0];
  float x, y;
  // With four cells a row, index 5 lies in column 1 (5 % 4) of row 1 (5 / 4), so one step in each
  // direction is checked.
  InvAuxCellPos(5, &x, &y);
  EXPECT_EQ(x, 45.0f);
  EXPECT_EQ(y, 54.0f);
}

// The usable pane count decides which tabs are live, so the first table checks how it is derived
// and the second what each tab shows for a given count.
TEST(InvStorage, UsablePanesTabsAndCount) {
  for (const StorageCase& c : kStorageCases)
    EXPECT_EQ(InvStorageUsable(c.mask, c.feature, c.extra), c.usable) << c.mask << " " << c.feature;
  for (const TabCase& c : kTabCases) {
    SCOPED_TRACE(testing::Message() << "tab " << c.position << " A " << c.usable << " extra " << c.extra);
    EXPECT_EQ(InvAccountTabTip(c.position, c.usable, c.extra), c.tip);
    EXPECT_EQ(InvAccountTabIcon(c.position, c.usable, c.extra), c.icon);
    EXPECT_EQ(InvAccountTabFaded(c.position, c.usable, c.extra), c.faded);
  }
  // The server's pane count: none shows none, more than 14 are capped.
  EXPECT_EQ(InvStoragePanes(0), 0u);
  EXPECT_EQ(InvStoragePanes(9), 9u);
  EXPECT_EQ(InvStoragePanes(15), 14u);
  // The largest unsigned value must be capped too; a signed comparison would read it as -1 and let
  // it through.
  EXPECT_EQ(InvStoragePanes(0xFFFFFFFF), 14u);
}

// A transfer is limited by both the source and the room left at the destination. Withdrawing 3,000
// with 99,000 carried and 5,000 stored is cut to 1,000, leaving 100,000 and 4,000. Depositing 500
// from 500 with 999,900 stored is cut to 100, leaving 400 and 1,000,000.
TEST(InvGold, TransfersClampedAtTheCurrentPurses) {
  for (const GoldCase& c : kGoldCases) {
    SCOPED_TRACE(testing::Message() << (c.deposit ? "deposit " : "withdraw ") << c.amount << " at " << c.gold << "/"
                                    << c.storage);
    EXPECT_EQ(c.deposit ? InvMaxDeposit(c.gold, c.storage) : InvMaxWithdraw(c.gold, c.storage), c.most);
    // Marker values: when nothing is to be sent, the gold output must still hold its marker, so
    // callers may rely on a false result leaving it untouched.
    uint32_t g = 0xDEAD, s = 0xDEAD;
    EXPECT_EQ(InvGoldTransfer(c.deposit, c.amount, c.gold, c.storage, &g, &s), c.sends);
    if (c.sends) {
      EXPECT_EQ(g, c.newGold);
      EXPECT_EQ(s, c.newStorage);
    } else {
      EXPECT_EQ(g, 0xDEADu);
    }
  }
}

// Each tier point takes three percentage points off 50, so a sum of 5 gives about 35 and a sum of
// 17 would be negative and gives 0. The cut toward zero makes the result depend on float rounding:
// a product just below a whole number loses one, so reordering the arithmetic can change a
// percentage.
TEST(InvSalvage, PercentAgainstFloatModel) {
  for (const SalvageCase& c : kSalvageCases)
    EXPECT_EQ(InvSalvagePercent(c.tool, c.t45, c.t46), c.percent) << c.tool << " " << c.t45 << "+" << c.t46;
}

TEST(InvSalvage, OptionsAndHeading) {
  // Formula 7 with tool kind 2 and no flags is the accepted base case. Each refusal below changes
  // one input from it: no formula (1498), kit kind 6, item flag 0x100, item flag 0x1000. Any one
  // of them is enough to withdraw the option.
  EXPECT_TRUE(InvSalvageMaterials(0, 7, 2));
  EXPECT_FALSE(InvSalvageMaterials(0, 1498, 2));
  EXPECT_FALSE(InvSalvageMaterials(0, 7, 6));
  EXPECT_FALSE(InvSalvageMaterials(0x100, 7, 2));
  EXPECT_FALSE(InvSalvageMaterials(0x1000, 7, 2));
  // A stack takes its own heading even when it has components; the component heading is for single
  // items.
  EXPECT_EQ(InvSalvageHeading(true, true), 50580u);
  EXPECT_EQ(InvSalvageHeading(false, true), 38527u);
  EXPECT_EQ(InvSalvageHeading(false, false), 51162u);
}

// ---- drop queries ----
InvItemFacts Item(uint32_t id, uint32_t type = 0, uint32_t flags = 0) {
  // Zero does not mean "none" for every field: tool kind, component kind and formula have their
  // own none values (10, 46 and 1498). Left at 0, a plain item would count as a tool, a component
  // and a crafted item at once. The item belongs to the player unless `Other` says otherwise, and
  // id 0 serves as an empty slot.
  InvItemFacts f{};
  f.id = id;
  f.type = type;
  f.flags = flags;
  f.toolKind = 10;
  f.componentKind = 46;
  f.formula = 1498;
  f.ownedByPlayer = true;
  return f;
}
// The mask has one bit per equipment slot, so 16 (1 << 4) fits the helm slot's mask below and 1
// does not.
InvItemFacts Equippable(uint32_t id, uint32_t mask) {
  InvItemFacts f = Item(id, 5);
  f.equippable = true;
  f.equipSlotMask = mask;
  return f;
}
// Type 3 is what makes the item a bag for the use action; the count decides whether it may be
// moved into a cell or equipped.
InvItemFacts Bag(uint32_t id, uint32_t count) {
  InvItemFacts f = Item(id, 3);
  f.bagCount = count;
  return f;
}
// Carries flag 0x1000000, which the usable items in the use-action table also have. The kind then
// picks between a tool drag, a salvage drag and direct use.
InvItemFacts Tool(uint32_t id, uint32_t kind) {
  InvItemFacts f = Item(id, 29, 0x1000000);
  f.toolKind = kind;
  return f;
}
// The formula is passed explicitly because salvage can rest on either source: a formula other than
// 1498, or the component bits in the flags.
InvItemFacts Salvageable(uint32_t id, uint32_t flags, uint32_t formula) {
  InvItemFacts f = Item(id, 5, flags);
  f.formula = formula;
  return f;
}
// Any component kind other than 46 marks the item as a component. Whether it fits is a fact given
// to the rules, not something they work out, so each row simply states it.
InvItemFacts Component(uint32_t id, uint32_t flags, bool fits) {
  InvItemFacts f = Item(id, 8, flags);
  f.componentKind = 2;
  f.componentFits = fits;
  return f;
}
// Works on a copy, so it can wrap any of the builders above without changing its argument; `Worn`
// does the same.
InvItemFacts Other(InvItemFacts f) {
  f.ownedByPlayer = false;
  return f;
}
InvItemFacts Worn(InvItemFacts f) {
  f.equipped = true;
  return f;
}

// 0xA05 is quantity (0x800), no-equipped (0x200), items (0x4) and empty bags (0x1). Full bags
// (0x2) is absent, which is why a bag holding items is refused here.
constexpr InvSlotFacts kCell{0xA05, 0, false, false};           // a bag pane's cell
// No accept flags at all: only the equipment mask lets an item in, so one that does not match bit
// 4 is refused instead of placed.
constexpr InvSlotFacts kHelm{0, 1u << 4, false, false};         // the helm slot
constexpr InvSlotFacts kHelmLocked{0x100, 1u << 4, false, false};
// 7 accepts items and both empty and full bags, so a refusal on a button comes from which bag it
// shows, not from its flags.
constexpr InvSlotFacts kButton{7, 0, true, false};              // an equipped bag's button
constexpr InvSlotFacts kPackButton{7, 0, true, true};           // the equipment pack's button
constexpr InvSlotFacts kEmptyButton{7, 0, false, false};

struct DropCase {
  const char*  what;
  uint32_t     kind;
  InvSlotFacts slot;
  InvItemFacts held, dragged;
  uint32_t     effect;
};

TEST(InvDrop, QueryTable) {
  // Neighbouring rows differ in one fact, so each pair pins one condition. A worn item is refused
  // by a cell only when the cell is occupied. A 0x4000000 component needs 0x8000000 on its target
  // even when it fits. With component bits set, kit 2 gives the choice while kit 3 salvages
  // outright; kit 6 gives the choice too, but refuses an item that offers only a formula.
  const DropCase cases[] = {
      {"page into an empty cell", 1, kCell, Item(0), Item(9), INV_DROP_PLACE},
      {"page onto an item", 1, kCell, Item(3), Item(9), INV_DROP_REFUSED},
      {"item into an empty cell", 5, kCell, Item(0), Item(9), INV_DROP_PLACE},
      {"item onto itself", 5, kCell, Item(9), Item(9), INV_DROP_REFUSED},
      {"item onto another", 5, kCell, Item(3), Item(9), INV_DROP_PLACE},
      {"worn item onto an occupied cell", 5, kCell, Item(3), Worn(Equippable(9, 16)), INV_DROP_REFUSED},
      {"worn item into an empty cell", 5, kCell, Item(0), Worn(Equippable(9, 16)), INV_DROP_PLACE},
      {"helm on the helm slot", 5, kHelm, Item(0), Equippable(9, 16), INV_DROP_EQUIP},
      {"sword on the helm slot", 5, kHelm, Item(0), Equippable(9, 1), INV_DROP_REFUSED},
      {"helm on a locked helm slot", 5, kHelmLocked, Item(0), Equippable(9, 16), INV_DROP_REFUSED},
      {"item on a bag button", 5, kButton, Item(30), Item(9), INV_DROP_PLACE},
      {"bag's own item on its button", 5, kButton, Item(30), Item(30), INV_DROP_NONE},
      {"plain item on the equipment pack", 5, kPackButton, Item(34), Item(9), INV_DROP_REFUSED},
      {"equippable item on the equipment pack", 5, kPackButton, Item(34), Equippable(9, 1), INV_DROP_PLACE},
      {"empty bag on an empty button", 6, kEmptyButton, Item(0), Bag(40, 0), INV_DROP_PLACE},
      {"full bag on an empty button", 6, kEmptyButton, Item(0), Bag(40, 3), INV_DROP_PLACE},
      {"empty bag into a cell", 6, kCell, Item(0), Bag(40, 0), INV_DROP_PLACE},
      {"full bag into a cell", 6, kCell, Item(0), Bag(40, 2), INV_DROP_REFUSED},
      {"bag on its own button", 6, kButton, Item(40), Bag(40, 0), INV_DROP_NONE},
      {"bag on the equipment pack", 6, kPackButton, Item(34), Bag(40, 0), INV_DROP_REFUSED},
      {"component that fits", 11, kCell, Item(3), Component(9, 0, true), INV_DROP_UPGRADE},
      {"component that does not fit", 11, kCell, Item(3), Component(9, 0, false), INV_DROP_REFUSED},
      {"component on an empty cell", 11, kCell, Item(0), Component(9, 0, true), INV_DROP_REFUSED},
      {"0x4000000 component on a plain target", 11, kCell, Item(3), Component(9, 0x4000000, true), INV_DROP_REFUSED},
      {"0x4000000 component on a 0x8000000 target", 11, kCell, Item(3, 5, 0x8000000), Component(9, 0x4000000, true),
       INV_DROP_UPGRADE},
      {"dye on an item", 12, kCell, Item(3, 5), Item(9, 10), INV_DROP_DYE},
      {"dye on a dye", 12, kCell, Item(3, 10), Item(9, 10), INV_DROP_REFUSED},
      {"dye on another inventory's item", 12, kCell, Other(Item(3, 5)), Item(9, 10), INV_DROP_REFUSED},
      {"dye on an undyeable item", 12, kCell, Item(3, 5, 0x200), Item(9, 10), INV_DROP_REFUSED},
      {"tool on an item", 13, kCell, Item(3), Tool(9, 1), INV_DROP_TOOL},
      {"tool on itself", 13, kCell, Item(9), Tool(9, 1), INV_DROP_REFUSED},
      {"kit on a crafted item", 14, kCell, Salvageable(3, 0, 7), Tool(9, 3), INV_DROP_SALVAGE},
      {"expert kit on a crafted item", 14, kCell, Salvageable(3, 0, 7), Tool(9, 2), INV_DROP_SALVAGE},
      {"kit on an item with components", 14, kCell, Salvageable(3, 0x10000, 7), Tool(9, 2),
       INV_DROP_SALVAGE_CHOICE},
      {"kit 3 on an item with components", 14, kCell, Salvageable(3, 0x10000, 7), Tool(9, 3), INV_DROP_SALVAGE},
      {"kit on a component-only item", 14, kCell, Salvageable(3, 0x4000000, 1498), Tool(9, 3),
       INV_DROP_SALVAGE},
      {"kit on an item of no use", 14, kCell, Salvageable(3, 0, 1498), Tool(9, 2), INV_DROP_REFUSED},
      {"kit on a 0x800000 item", 14, kCell, Salvageable(3, 0x10000 | 0x800000, 1498), Tool(9, 2),
       INV_DROP_REFUSED},
      {"kit 6 on a crafted item", 14, kCell, Salvageable(3, 0, 7), Tool(9, 6), INV_DROP_REFUSED},
      {"kit 6 on an item with components", 14, kCell, Salvageable(3, 0x100000, 7), Tool(9, 6),
       INV_DROP_SALVAGE_CHOICE},
      {"kit on a bag", 14, kCell, Bag(3, 0), Tool(9, 2), INV_DROP_REFUSED},
      {"kit on a kit", 14, kCell, Tool(3, 2), Tool(9, 2), INV_DROP_REFUSED},
      {"kit on a 0x10000000 item", 14, kCell, Salvageable(3, 0x10000000, 7), Tool(9, 2), INV_DROP_REFUSED},
      {"kit on a component", 14, kCell, Component(3, 0, true), Tool(9, 2), INV_DROP_REFUSED},
      {"kit on 0x420000 crafted item", 14, kCell, Salvageable(3, 0x20000, 7), Tool(9, 2),
       INV_DROP_SALVAGE_CHOICE},
      {"type-21 item", 15, kCell, Item(3), Item(9, 21), INV_DROP_REFUSED},
      {"outside drag", 4, kCell, Item(0), Item(9), INV_DROP_REFUSED},
  };
  for (const DropCase& c : cases) {
    // Cleared for each row: most rows drag item 9, so a leftover from an earlier row could pass
    // for a fresh answer.
    uint32_t hovered = 0;
    EXPECT_EQ(InvSlotDropQuery(c.kind, c.slot, c.held, c.dragged, &hovered), c.effect) << c.what;
    // Only an accepted item move is checked for the hovered id, which must be the dragged item and
    // not the one held.
    if (c.kind == 5 && c.effect == INV_DROP_PLACE) {
      EXPECT_EQ(hovered, c.dragged.id) << c.what;
    }
  }
}

TEST(InvDrop, FeedbackUpgradeKindsAndSounds) {
  InvDragCursor cur;
  // Asserted rather than expected, because `cur` has no initial value and would be read unset if
  // the call answered false.
  ASSERT_TRUE(InvDragFeedback(5, 3, &cur));
  EXPECT_EQ(cur.art, 9075u);
  ASSERT_TRUE(InvDragFeedback(6, 0, &cur));
  EXPECT_EQ(cur.art, 8957u);
  EXPECT_TRUE(cur.forbidden);
  // A refused dye keeps its own texture as the cursor and adds the forbidden overlay, so both must
  // be set together.
  ASSERT_TRUE(InvDragFeedback(12, 0, &cur));
  EXPECT_TRUE(cur.heldTexture && cur.forbidden);
  ASSERT_TRUE(InvDragFeedback(14, 11, &cur));
  EXPECT_EQ(cur.art, 265534u);
  // Effect 8 is "no effect", not a refusal: the cursor falls back to plain art without the
  // forbidden overlay, which effect 0 does set.
  ASSERT_TRUE(InvDragFeedback(14, 8, &cur));
  EXPECT_EQ(cur.art, 111825u);
  EXPECT_FALSE(cur.forbidden);
  ASSERT_TRUE(InvDragFeedback(14, 0, &cur));
  EXPECT_TRUE(cur.forbidden);
  EXPECT_FALSE(InvDragFeedback(4, 5, &cur));  // never started by a slot: refused, not asserted
  // The flags are tested in a fixed order: with both set, 0x10000 wins over 0x100000. No known
  // flag gives kind 3.
  EXPECT_EQ(InvUpgradeKind(0x10000 | 0x100000), 0u);
  EXPECT_EQ(InvUpgradeKind(0x100000), 1u);
  EXPECT_EQ(InvUpgradeKind(0x4000000), 2u);
  EXPECT_EQ(InvUpgradeKind(0), 3u);
  // Component kind and upgrade flag choose the sound together: kind 2 differs between 0x10000 and
  // 0x100000, while kinds 35 and 36 share one. The last two rows are the fallback, reached either
  // by a known kind without a flag or by a kind with no sound of its own.
  const struct {
    uint32_t kind, flags, sound;
  } sounds[] = {{2, 0x10000, 144763}, {2, 0x100000, 144764}, {5, 0x10000, 144765}, {5, 0x100000, 144766},
                {15, 0x10000, 144767}, {15, 0x100000, 144768}, {27, 0x10000, 144771}, {32, 0x100000, 144772},
                {35, 0x10000, 144770}, {36, 0x100000, 144770}, {26, 0x10000, 144769}, {26, 0x100000, 144770},
                {2, 0, 144762},       {9, 0x10000, 144762}};
  for (const auto& s : sounds)
    EXPECT_EQ(InvUpgradeSound(s.kind, s.flags), s.sound) << s.kind << " " << s.flags;
}

// The image flags are a different bit set from the slot's flags. Drop hover adds 0x800, and so
// does the slot's highlight flag. Dragging or busy yields 0x1000 alone, even when the slot is
// dimmed as well. Dimming an occupied slot gives 0x6 and drops the background, which otherwise
// shows under an item for kinds 13 and 16.
TEST(InvSlot, ImageFlagsAndBackground) {
  const struct {
    uint32_t flags, bg;
    bool     item, hover, busy;
    uint32_t image;
    bool     drawsBg;
  } cases[] = {
      {0xA05, 15, false, false, false, 0x20, false},
      {0xA05, 15, true, true, false, 0x820, false},
      {0x20 | 0x40 | 0x80, 15, true, false, false, 0x40 | 0x80 | 0x100, false},
      {0x1000 | 0x8, 16, true, false, false, 0x1000, false},
      {0, 16, true, false, true, 0x1000, false},
      {0x8, 16, true, false, false, 0x6, false},
      {0, 16, true, false, false, 0x3, true},
      {0, 13, true, false, false, 0x3, true},
      {0x400, 4, false, false, false, 0x801, true},
      {0, 10, true, false, false, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InvSlotImageFlags(c.flags, c.bg, c.item, c.hover, c.busy), c.image) << c.flags << " " << c.bg;
    EXPECT_EQ(InvSlotDrawsBackground(c.flags, c.bg, c.item, c.busy), c.drawsBg) << c.flags << " " << c.bg;
  }
}

// Flag 0x1000000 alone is not enough: type 5 with it still does nothing, and a tool needs a kind
// other than 10. Tool kinds 2, 3 and 6 start a salvage drag without art, kind 7 is used at once,
// and kinds 1 and 4 start a tool drag with different art. Equippable items and bags reach their
// actions without the flag.
TEST(InvUseAction, ByTypeAndToolKind) {
  const struct {
    const char*  what;
    InvItemFacts item;
    InvUse       use;
    uint32_t     kind, art, sound;
  } cases[] = {
      {"component", Item(1, 8, 0x1000000), InvUse::Drag, 11, 111825, 0},
      {"dye", Item(1, 10, 0x1000000), InvUse::Drag, 12, 9079, 91633},
      {"type 21", Item(1, 21, 0x1000000), InvUse::Drag, 15, 9079, 0},
      {"usable 9", Item(1, 9, 0x1000000), InvUse::UseItem, 0, 0, 0},
      {"usable 43", Item(1, 43, 0x1000000), InvUse::UseItem, 0, 0, 0},
      {"tool 1", Tool(1, 1), InvUse::Drag, 13, 152353, 91621},
      {"tool 2", Tool(1, 2), InvUse::Drag, 14, 0, 91621},
      {"tool 3", Tool(1, 3), InvUse::Drag, 14, 0, 91621},
      {"tool 6", Tool(1, 6), InvUse::Drag, 14, 0, 91621},
      {"tool 7", Tool(1, 7), InvUse::UseItem, 0, 0, 0},
      {"tool 4", Tool(1, 4), InvUse::Drag, 13, 111825, 91621},
      {"tool of no kind", Tool(1, 10), InvUse::Nothing, 0, 0, 0},
      {"usable of another type", Item(1, 5, 0x1000000), InvUse::Nothing, 0, 0, 0},
      {"equippable", Equippable(1, 1), InvUse::Equip, 0, 0, 0},
      {"bag", Bag(1, 0), InvUse::EquipBag, 0, 0, 0},
      {"plain", Item(1, 5), InvUse::Nothing, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const InvUseAction a = InvUseActionOf(c.item, false);
    EXPECT_EQ(a.use, c.use) << c.what;
    EXPECT_EQ(a.kind, c.kind) << c.what;
    EXPECT_EQ(a.art, c.art) << c.what;
    EXPECT_EQ(a.sound, c.sound) << c.what;
  }
  // The colour shift is skipped when the dye is the identity, since it would change nothing.
  EXPECT_TRUE(InvUseActionOf(Item(1, 10, 0x1000000), false).tint);
  EXPECT_FALSE(InvUseActionOf(Item(1, 10, 0x1000000), true).tint);
}

TEST(InvWindow, OpenBagPreferenceAndBagButtons) {
  // The preference is stored one above the bag slot, so 1 opens slot 0 and 5 opens slot 4. A value
  // of 6 would name the material storage, which is not a basic bag, and gives none like every
  // value above it.
  const uint32_t prefs[][2] = {{0, 21}, {1, 0}, {5, 4}, {6, 21}, {9, 21}, {21, 21}, {22, 21}, {23, 21}, {1000, 21}};
  for (const auto& p : prefs)
    EXPECT_EQ(InvPrefOpenBag(p[0]), p[1]) << p[0];
  EXPECT_TRUE(InvBagOpenable(4));
  EXPECT_FALSE(InvBagOpenable(5));
  EXPECT_FALSE(InvBagOpenable(9));
  EXPECT_FALSE(InvBagOpenable(0xFFFFFFFF));
  // An equipped bag is moved between buttons, except that an empty one dropped on an occupied
  // button goes into that bag. An unequipped bag that holds items is refused either way; an empty
  // one is equipped on a free button and stored in an occupied one. For other items, equipment
  // slot 9 means not worn, so 4 must be unequipped first.
  const struct {
    bool       bag;
    uint32_t   own, count, equip;
    bool       buttonHasBag;
    InvBagDrop drop;
  } drops[] = {
      {true, 2, 3, 9, true, InvBagDrop::MoveBag},       {true, 2, 0, 9, false, InvBagDrop::MoveBag},
      {true, 2, 0, 9, true, InvBagDrop::BagIntoBag},    {true, 21, 0, 9, false, InvBagDrop::EquipBag},
      {true, 21, 0, 9, true, InvBagDrop::Move},         {true, 21, 4, 9, false, InvBagDrop::Refused},
      {true, 21, 4, 9, true, InvBagDrop::Refused},      {false, 21, 0, 4, true, InvBagDrop::Unequip},
      {false, 21, 0, 9, true, InvBagDrop::Move},
  };
  for (const auto& d : drops)
    EXPECT_EQ(InvBagButtonDrop(d.bag, d.own, d.count, d.equip, d.buttonHasBag), d.drop) << d.own << " " << d.count;
  // Any bag must be empty to be destroyed, equipped or not, and the backpack (own slot 0) is
  // refused even when empty. Drag kinds other than items and bags are refused.
  EXPECT_EQ(InvTrashQuery(5, 0, 21), 4u);
  EXPECT_EQ(InvTrashQuery(6, 0, 2), 4u);
  EXPECT_EQ(InvTrashQuery(6, 0, 21), 4u);
  EXPECT_EQ(InvTrashQuery(6, 3, 2), 0u);
  EXPECT_EQ(InvTrashQuery(6, 0, 0), 0u);
  EXPECT_EQ(InvTrashQuery(12, 0, 21), 0u);
  EXPECT_FALSE(InvAskQuantity(true, 1));
  EXPECT_TRUE(InvAskQuantity(true, 2));
  EXPECT_FALSE(InvAskQuantity(false, 40));
}

TEST(InvEquipment, SlotFlagsKindsAndToggles) {
  // Slot 0 is a weapon, so a hero does not lock it. Slot 1 inactive combines 0x80 and 0x8. Slot 4
  // is inactive in both of its rows, but is dimmed only when it holds an item.
  EXPECT_EQ(InvEquipSlotFlags(0, true, true, true), 0x80u);
  EXPECT_EQ(InvEquipSlotFlags(1, true, false, false), 0x88u);
  EXPECT_EQ(InvEquipSlotFlags(4, false, false, true), 0x100u);
  EXPECT_EQ(InvEquipSlotFlags(4, true, false, false), 0x8u);
  // Spelled out instead of read from the header's constant, so a change to that table fails here.
  // An occupied slot gives 16 whatever its own kind is.
  const uint32_t kinds[] = {6, 7, 1, 3, 0, 5, 2, 14, 9};
  for (uint32_t s = 0; s < 9; ++s) {
    EXPECT_EQ(InvEquipSlotKind(s, false), kinds[s]);
    EXPECT_EQ(InvEquipSlotKind(s, true), 16u);
  }
  // Display flags: cape field 2 (state 5), helm field 0 (state 3), costume 1
  // field 3 (state 1), costume 2 field 1 (state 2).
  const uint32_t flags = 0x2 | (0 << 2) | (3 << 4) | (1 << 6);
  // Each toggle reads its own two-bit field, at bit 2 x index of the flags, here 0x72. The field
  // value is not the state: each toggle maps it through its own table, so 0 means state 3 for the
  // helm.
  EXPECT_EQ(InvVisCurrent(0, flags), 5u);
  EXPECT_EQ(InvVisCurrent(1, flags), 3u);
  EXPECT_EQ(InvVisCurrent(2, flags), 1u);
  EXPECT_EQ(InvVisCurrent(3, flags), 2u);
  uint32_t v = 0, m = 0;
  EXPECT_FALSE(InvVisChoose(0, flags, 5, &v, &m));  // already current: nothing sent
  EXPECT_FALSE(InvVisChoose(1, flags, 6, &v, &m));  // not the helm's state
  // State 4 is field value 2 for the helm, shifted into bits 2 and 3: value 8 under mask 0xC. The
  // mask keeps the other toggles' fields out of the request.
  ASSERT_TRUE(InvVisChoose(1, flags, 4, &v, &m));
  EXPECT_EQ(v, 2u << 2);
  EXPECT_EQ(m, 0xCu);
  // State 3 is field value 0 here, so the request's value is 0 and only the mask 0xC0 tells which
  // field to clear. A caller must not take a zero value for "nothing to send"; the return value
  // says that.
  ASSERT_TRUE(InvVisChoose(3, flags, 3, &v, &m));
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(m, 0xC0u);
  EXPECT_EQ(InvVisStateText(6), 817u);
  EXPECT_EQ(InvVisStateText(7), 100298u);
  EXPECT_EQ(InvVisLabelText(2), 89052u);
  uint32_t a, b;
  InvVisIcons(6, &a, &b);
  EXPECT_EQ(a, 6u);
  EXPECT_EQ(b, 7u);
  InvVisIcons(0, &a, &b);
  EXPECT_EQ(a, 0u);
}

}  // namespace
