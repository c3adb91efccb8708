// The PvP lists' rules against testdata/gen_pvp_cases.py (rows per page,
// slot, profession and base type over the built tables, disabled rows and
// the upgrades' order for scripted unlock bits) and the window's decisions.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ov/const/const.h"
#include "ov/ui/game/pvpitem/pvpitem.h"

namespace {

// One query for PvpListFill with its expected results. The rows stand in list order, disabled is a
// part of them in the same order, and order is compared for the upgrade kind alone.
struct PvpListCase {
  uint32_t listKind, kindMask, page, slot, profession, baseType;
  bool controlled;
  std::vector<uint32_t> rows, disabled, order;
};
#include "pvp_cases.inc"

// Reads the scripted bits as ten words, so bits 0 to 319 can be set and a higher number counts as
// not owned.
bool Owned(uint32_t unlock) { return !PvpUnlockBitMissing(kCaseUnlockWords, 10, unlock); }

TEST(PvpLists, RowsPerPageSlotProfessionAndBaseType) {
  size_t filled = 0;
  for (const PvpListCase& c : kListCases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.listKind << " mask " << std::hex << c.kindMask << std::dec
                                    << " page " << c.page << " slot " << c.slot << " profession " << c.profession
                                    << " base " << c.baseType << " controlled " << c.controlled);
    const PvpListQuery q = {c.listKind, c.kindMask, c.page, c.slot, c.profession, c.baseType, c.controlled};
    std::vector<uint32_t> rows;
    PvpListFill(q, &rows);
    EXPECT_EQ(rows, c.rows);
    // Counts the cases with a non-empty list. Without the check after the loop, a fill that gave
    // nothing would pass wherever the case expects nothing too.
    filled += !rows.empty();
    std::vector<uint32_t> disabled;
    // Disabled rows are collected in fill order, so the comparison below depends on order as well
    // as content. Item rows need only the chapter mask, upgrade rows also the unlock bit.
    for (uint32_t r : rows) {
      const bool enabled = c.listKind == PVP_LIST_ITEMS ? PvpItemRowEnabled(r, kCaseChapterMask)
                                                        : PvpUpgradeRowEnabled(r, kCaseChapterMask, Owned(r));
      if (!enabled)
        disabled.push_back(r);
    }
    EXPECT_EQ(disabled, c.disabled);
    if (c.listKind == PVP_LIST_UPGRADES) {
      std::vector<PvpSortEntry> entries;
      for (uint32_t r : rows)
        entries.push_back({r, false, Owned(r), ConstItemPvpGetUnlock(r)->unlockId});
      // The predicate says that its first argument belongs after its second. Swapping the
      // arguments turns it into the "comes before" order that std::sort requires.
      std::sort(entries.begin(), entries.end(),
                [](const PvpSortEntry& a, const PvpSortEntry& b) { return PvpUpgradeEntryAfter(b, a); });
      std::vector<uint32_t> order;
      for (const PvpSortEntry& e : entries)
        order.push_back(e.row);
      EXPECT_EQ(order, c.order);
    }
  }
  // The tables give lists with rows, not only empty ones.
  EXPECT_GT(filled, 100u);
}

// The agent's profession comes from a server record: 11 and above are
// unknown and fill nothing (no assertion).
TEST(PvpLists, UnknownProfessionFillsNothing) {
  for (uint32_t profession : {11u, 12u, 200u, 0xFFFFFFFFu})
    for (uint32_t kind : {0u, 1u}) {
      // The vector starts with one row, so an empty result proves that the fill clears its output
      // even when it finds nothing.
      std::vector<uint32_t> rows = {1};
      PvpListFill({kind, kind ? 0x10000u : 0xFFFFFFFFu, 0, 0, profession, 46, true}, &rows);
      EXPECT_TRUE(rows.empty()) << profession;
    }
  // A slot beyond the nine fills nothing either.
  std::vector<uint32_t> rows = {1};
  PvpListFill({0, 0xFFFFFFFF, 0, 9, 1, 46, true}, &rows);
  EXPECT_TRUE(rows.empty());
}

// PvpUpgradeFits takes the upgrade's type first and the base type second. Base 12, for example,
// takes upgrade types 12, 39 and 40, while base 30 takes its own type only.
TEST(PvpLists, UpgradeFitTable) {
  struct Fit {
    uint32_t base;
    std::vector<uint32_t> fits;  // besides the base's own type
  };
  const Fit table[] = {
      {2, {37, 38, 40}},  {5, {37, 38, 40}},  {15, {37, 38, 40}}, {27, {37, 38, 40}}, {32, {37, 38, 40}},
      {35, {37, 38, 40}}, {36, {37, 38, 40}}, {22, {37, 40, 41}}, {26, {37, 40, 41}}, {12, {39, 40}},
      {24, {39, 40}},     {39, {40}},         {4, {0}},           {7, {0}},           {13, {0}},
      {16, {0}},          {19, {0}},          {30, {}},           {0, {}},
  };
  for (const Fit& f : table)
    for (uint32_t u = 0; u <= 46; ++u) {
      // A base fits its own type without a table entry, so the pairs list just the additional
      // types. The loop also checks that types outside the pairs are refused.
      const bool expected = u == f.base || std::find(f.fits.begin(), f.fits.end(), u) != f.fits.end();
      EXPECT_EQ(PvpUpgradeFits(u, f.base), expected) << "upgrade " << u << " base " << f.base;
    }
  // Without a base type there is no restriction: types 0 to 46 all fit.
  for (uint32_t u = 0; u <= 46; ++u)
    EXPECT_TRUE(PvpUpgradeFits(u, PVP_ITEM_TYPE_NONE));
}

// Row 0 leads although its flag is false. Rows 12 and 30, whose flag is set, follow by row number,
// then 5 and 40 without it.
TEST(PvpLists, ItemSortSpecialFirstThenRequirementMetThenRow) {
  std::vector<PvpSortEntry> entries = {{40, false, false, 0}, {12, true, false, 0}, {0, false, false, 0},
                                       {30, true, false, 0},  {5, false, false, 0}};
  std::sort(entries.begin(), entries.end(),
            [](const PvpSortEntry& a, const PvpSortEntry& b) { return PvpItemEntryAfter(b, a); });
  std::vector<uint32_t> order;
  for (const PvpSortEntry& e : entries)
    order.push_back(e.row);
  EXPECT_EQ(order, (std::vector<uint32_t>{0, 12, 30, 5, 40}));
}

TEST(PvpLists, UnlockBitsBeyondTheArrayAreMissing) {
  // Bit n is bit n % 32 of word n / 32. The set bits are therefore 1 (word 0) and 63 (word 1, top
  // bit), and 64 is the first number past the two words.
  const uint32_t words[2] = {0x2, 0x80000000};
  EXPECT_FALSE(PvpUnlockBitMissing(words, 2, 1));
  EXPECT_TRUE(PvpUnlockBitMissing(words, 2, 0));
  EXPECT_FALSE(PvpUnlockBitMissing(words, 2, 63));
  EXPECT_TRUE(PvpUnlockBitMissing(words, 2, 64));
  // With a count of zero the null array must not be read.
  EXPECT_TRUE(PvpUnlockBitMissing(nullptr, 0, 1));
}

// Each entry is a row and whether it is shown. Asking for hidden row 0 or 9, or for the absent 55,
// gives 17, the first shown, while -1 clears the selection without a fallback.
TEST(PvpLists, SelectingAHiddenEntrySelectsTheFirstShownAndNotifies) {
  const std::vector<PvpShownEntry> entries = {{0, false}, {17, true}, {9, false}, {21, true}};
  struct Case {
    int32_t current, wanted, selected;
    bool fallback;
  };
  // The last two cases raise the fallback flag although the selection was 17 before and stays 17.
  const Case cases[] = {
      {-1, 21, 21, false}, {21, 21, 21, false}, {21, -1, -1, false}, {-1, 0, 17, true},
      {-1, 9, 17, true},   {17, 55, 17, true},  {17, 0, 17, true},
  };
  for (const Case& c : cases) {
    bool fallback = false;
    EXPECT_EQ(PvpSelect(c.current, c.wanted, entries, &fallback), c.selected) << c.wanted;
    EXPECT_EQ(fallback, c.fallback) << c.wanted;
  }
  bool fallback = false;
  // With nothing shown the result is -1, yet the fallback is still reported.
  EXPECT_EQ(PvpSelect(-1, 0, {{0, false}}, &fallback), -1);
  EXPECT_TRUE(fallback);
}

TEST(PvpLists, SpecialEntryAndPicker) {
  const uint32_t keeps = PVP_ITEM_FLAG_CREATED | PVP_ITEM_FLAG_KEEPS_BASE;
  // In slot 0 both flags are needed, since either one alone hides the entry. Slot 9 hides it even
  // with both.
  EXPECT_TRUE(PvpSpecialShown(0, keeps, false, 0));
  EXPECT_FALSE(PvpSpecialShown(0, PVP_ITEM_FLAG_CREATED, false, 0));
  EXPECT_FALSE(PvpSpecialShown(0, PVP_ITEM_FLAG_KEEPS_BASE, false, 0));
  EXPECT_FALSE(PvpSpecialShown(9, keeps, false, 0));
  for (uint32_t page = 0; page < PVP_PAGES; ++page) {
    // With the third argument set, the entry appears without item flags, but from page 3 on.
    EXPECT_EQ(PvpSpecialShown(PvpPageSlot(page), 0, true, page), page >= 3) << page;
    EXPECT_FALSE(PvpSpecialShown(PvpPageSlot(page), 0, false, page)) << page;
    // A true first argument, which the window passes for a hero, limits the picker to pages 0 to
    // 2. Otherwise profession 1 has it on every page, and professions 6 and 9 lose it on page 3.
    EXPECT_EQ(PvpPickerShown(true, page, 1), page < 3) << page;
    EXPECT_TRUE(PvpPickerShown(false, page, 1)) << page;
    for (uint32_t profession : {6u, 9u})
      EXPECT_EQ(PvpPickerShown(false, page, profession), page != 3) << page;
  }
}

TEST(PvpWindow, FirstPageByTheItemType) {
  // Indexed by item type: type 15 opens page 0, type 2 page 1 and type 12 page 2. Types without a
  // page among the first three open page 3, as does a value out of range.
  const uint32_t expect[47] = {
      3, 3, 1, 3, 3, 0, 3, 3, 3, 3, 3, 3, 2, 3, 3, 0, 3, 3, 3, 3, 3, 3, 1, 3,
      2, 3, 0, 1, 1, 3, 3, 3, 0, 3, 3, 0, 1, 3, 3, 2, 3, 3, 3, 3, 3, 3, 3,
  };
  for (uint32_t type = 0; type <= 46; ++type)
    EXPECT_EQ(PvpFirstPage(type), expect[type]) << type;
  EXPECT_EQ(PvpFirstPage(0xFFFFFFFF), 3u);
  // Pages 0 and 1 share slot 0, so a slot alone doesn't tell the page. A page past the last gives
  // 9, a slot for which the lists fill nothing.
  const uint32_t slots[PVP_PAGES] = {0, 0, 1, 4, 2, 6, 3, 5};
  for (uint32_t page = 0; page < PVP_PAGES; ++page)
    EXPECT_EQ(PvpPageSlot(page), slots[page]);
  EXPECT_EQ(PvpPageSlot(8), 9u);
  // Slots 2 to 6 each have a type of their own; the others give 46.
  const uint32_t defaults[10] = {46, 46, 7, 19, 16, 4, 13, 46, 46, 46};
  for (uint32_t slot = 0; slot < 10; ++slot)
    EXPECT_EQ(PvpSlotDefaultType(slot), defaults[slot]) << slot;
}

TEST(PvpWindow, CreateDecision) {
  const uint32_t created = PVP_ITEM_FLAG_CREATED, keeps = PVP_ITEM_FLAG_CREATED | PVP_ITEM_FLAG_KEEPS_BASE;
  // The slot passed in is fixed at 4. A shown, unchecked box turns it into slot 9 with last 255,
  // while a hidden box counts as equipping.
  struct Case {
    bool checkShown, checked, confirmed, equipped;
    uint32_t flags, index;
    PvpCreateStep step;
    uint32_t slot, last;
  };
  const Case cases[] = {
      // Into the inventory: no dialog whatever is equipped.
      {true, false, false, true, 0, 5, PVP_CREATE_SEND, 9, 255},
      // An ordinary item is replaced only after the question.
      {true, true, false, true, 0, 5, PVP_CREATE_CONFIRM, 4, 0},
      {false, false, false, true, 0x10, 5, PVP_CREATE_CONFIRM, 4, 0},
      {true, true, true, true, 0, 5, PVP_CREATE_SEND, 4, 0},
      // A created item that keeps its base, with a base item chosen.
      {true, true, false, true, keeps, 5, PVP_CREATE_INFO, 4, 0},
      {true, true, false, true, keeps, 0, PVP_CREATE_SEND, 4, 0},
      {true, true, false, true, created, 5, PVP_CREATE_SEND, 4, 0},
      {false, false, false, false, 0, 5, PVP_CREATE_SEND, 4, 0},
  };
  for (const Case& c : cases) {
    const PvpCreateDecision d = PvpCreateDecide(c.checkShown, c.checked, c.confirmed, 4, c.equipped, c.flags, c.index);
    EXPECT_EQ(d.step, c.step);
    EXPECT_EQ(d.slot, c.slot);
    EXPECT_EQ(d.last, c.last);
  }
}

}  // namespace
