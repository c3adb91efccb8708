/*
 * Checks the item, attribute, title, hero, chapter, store and world tables through their
 * accessors. Most tests pair a Get function, which must die on a bad index, with its Find
 * companion, which must return null or false. Others walk whole tables to check rules the rows
 * must keep, such as page ranges, sorted store categories and unique unlock ids. Expected
 * checksums and dye cases come from gamedata_expect.inc, while the attribute orders and grid sizes
 * are written out here. Many bounds are plain numbers, so a table that grows needs its numbers
 * changed here as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "base/rtl/crc32.h"
#include "ov/const/constdata.h"

namespace {

#include "gamedata_expect.inc"

// Each number is the table's row count, the first index that is out of range: 549 means the last
// valid attribute row is 548.
TEST(ConstItem, BoundsAndCheckedCompanions) {
  EXPECT_DEATH(ConstItemGetAttribute(549), "attribute < ITEM_ATTRIBUTES");
  EXPECT_DEATH(ConstItemGetDescription(355), "description < ITEM_DESCRIPTIONS");
  EXPECT_DEATH(ConstItemGetColorName(14), "color < ITEM_COLORS");
  EXPECT_DEATH(ConstItemGetColorMaterial(14, 0), "color < ITEM_COLORS");
  // Colour 1 is valid here, so the material check must be the one that fires.
  EXPECT_DEATH(ConstItemGetColorMaterial(1, 50), "material < ITEM_MATERIALS");
  EXPECT_DEATH(ConstItemGetElement(41), "element < ITEM_ELEMENTS");
  EXPECT_DEATH(ConstItemGetFormula(1498), "formula < ITEM_FORMULAS");
  EXPECT_DEATH(ConstItemGetBook(33), "book < ITEM_BOOKS");
  EXPECT_DEATH(ConstItemPvpGetItem(340), "index < ITEM_PVP_ITEM_COUNT");
  EXPECT_DEATH(ConstItemPvpGetUnlock(390), "unlockIndex < ITEM_PVP_UNLOCK_COUNT");
  EXPECT_EQ(ConstItemGetColorName(0), 2156u);
  EXPECT_EQ(ConstItemGetColorName(13), 92318u);
  EXPECT_EQ(ConstItemFindColorMaterial(13, 49), ConstItemGetColorMaterial(13, 49));
  // Chosen around the table sizes, so one value can be good for one table and bad for another: 41
  // is one past the last element but a valid material and formula. All of them are past the
  // colours and books, so those lookups must give null.
  for (uint32_t bad : {41u, 50u, 340u, 390u, 1498u, 0xFFFFFFFFu}) {
    EXPECT_EQ(ConstItemFindColorMaterial(bad, 0), nullptr);
    // The call takes the colour first, but the table is indexed by material first.
    EXPECT_EQ(ConstItemFindColorMaterial(0, bad), bad < ITEM_MATERIALS ? &kItemColorMaterial[bad][0] : nullptr);
    EXPECT_EQ(ConstItemFindElement(bad), bad < ITEM_ELEMENTS ? &kItemElements[bad] : nullptr);
    EXPECT_EQ(ConstItemFindFormula(bad), bad < ITEM_FORMULAS ? &kItemFormulas[bad] : nullptr);
    EXPECT_EQ(ConstItemFindBook(bad), nullptr);
    EXPECT_EQ(ConstItemPvpFindItem(bad), bad < ITEM_PVP_ITEM_COUNT ? &kPvpItems[bad] : nullptr);
    EXPECT_EQ(ConstItemPvpFindUnlock(bad), bad < ITEM_PVP_UNLOCK_COUNT ? &kPvpUnlocks[bad] : nullptr);
  }
}

TEST(ConstItem, StarterItems) {
  uint32_t value = 0;
  // Chapters count from 1, so chapter 5 is row 4. The call takes profession before type, while the
  // table puts type before profession.
  EXPECT_EQ(ConstItemGetStarterItems(5, 10, 5, &value), kStarterItems[4][5][10].item);
  EXPECT_EQ(value, kStarterItems[4][5][10].value);
  // The value pointer may be null when the caller wants just the item.
  EXPECT_EQ(ConstItemGetStarterItems(1, 0, 0, nullptr), kStarterItems[0][0][0].item);
  EXPECT_DEATH(ConstItemGetStarterItems(0, 1, 0, nullptr), "chapter");
  EXPECT_DEATH(ConstItemGetStarterItems(6, 1, 0, nullptr), "chapter <= MISSION_CHAPTER_COUNT");
  EXPECT_DEATH(ConstItemGetStarterItems(1, 11, 0, nullptr), "profession < CHAR_PROFESSIONS");
  EXPECT_DEATH(ConstItemGetStarterItems(1, 1, 6, nullptr), "type < ITEM_STARTER_TYPES");
  // The first four cases spoil one argument each, so each check has to work by itself; the last
  // spoils all three.
  const uint32_t kBad[][3] = {{0, 1, 0}, {6, 1, 0}, {1, 11, 0}, {1, 1, 6}, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}};
  for (const auto& b : kBad) {
    // Both outputs start at 1 to show that a failed lookup sets them to 0 and does not leave them
    // alone.
    uint32_t item = 1;
    value = 1;
    EXPECT_FALSE(ConstItemFindStarterItems(b[0], b[1], b[2], &item, &value));
    EXPECT_EQ(item, 0u);
    EXPECT_EQ(value, 0u);
  }
  uint32_t item = 0;
  EXPECT_TRUE(ConstItemFindStarterItems(5, 10, 5, &item, &value));
  EXPECT_EQ(item, kStarterItems[4][5][10].item);
}

TEST(ConstItem, FormulasDivideSafely) {
  for (uint32_t i = 0; i < ITEM_FORMULAS; ++i) {
    const ConstItemFormula& f = *ConstItemGetFormula(i);
    // The count must lie between 1 and 4 before the loop below uses it as the limit for reading
    // elements, hence ASSERT and not EXPECT.
    ASSERT_GE(f.elementCount, 1u);
    ASSERT_LE(f.elementCount, 4u);
    EXPECT_TRUE(f.altCost == 0 || f.altCost == 1 || f.altCost == 15);
    for (uint32_t e = 0; e < f.elementCount; ++e) {
      EXPECT_LT(f.elements[e].element, ITEM_ELEMENTS);
      // At least 1, so that a quantity can be used as a divisor.
      EXPECT_GE(f.elements[e].quantity, 1u);
    }
  }
}

TEST(ConstItem, BooksWithoutContentHaveEmptyPageRanges) {
  unsigned empty = 0;
  for (uint32_t b = 0; b < ITEM_BOOKS; ++b) {
    const ConstItemBook& book = *ConstItemGetBook(b);
    EXPECT_LT(book.bookType, ITEM_BOOK_TYPES);
    // Even a book without content needs real pointers, because its page count comes from an empty
    // range and not from a null test.
    ASSERT_NE(book.pageStart, nullptr);
    ASSERT_LE(book.pageStart, book.pageTerm);
    // An id of ITEM_BOOKS, one past the last book, marks a row without content. Other rows must
    // carry their own index as id.
    if (book.id == ITEM_BOOKS) {
      ++empty;
      EXPECT_EQ(ConstItemBookGetPageCount(book), 0u);
    } else {
      EXPECT_EQ(book.id, b);
      EXPECT_GT(ConstItemBookGetPageCount(book), 0u);
    }
  }
  // Pins the number of rows without content, so a book that loses its pages is noticed.
  EXPECT_EQ(empty, 5u);
}

TEST(ConstItem, DyesOnRealRows) {
  for (const DyeCase& c : kDyeCases) {
    ConstColorShift shift;
    // Unpacks the packed dyes for one material into the five shift values that are compared below.
    ConstItemColorUnpack(c.packed, c.material, &shift);
    // Copied in the order used by the expected values, so one loop can compare all five.
    const float got[5] = {shift.brightness, shift.contrast, shift.hue, shift.saturation, shift.lightness};
    // Single dyes are exact; mixes go through float colour conversions.
    float tolerance = c.packed <= 15 ? 1e-5f : 0.03f;
    for (int i = 0; i < 5; ++i)
      EXPECT_NEAR(got[i], c.shift[i], tolerance) << "dye 0x" << std::hex << c.packed << " material " << c.material;
  }
}

TEST(ConstItem, PvpRows) {
  std::set<uint32_t> ids;
  for (uint32_t i = 0; i < ITEM_PVP_UNLOCK_COUNT; ++i) {
    // The set refuses a value it already holds, so second is false when two rows share an unlock
    // id.
    EXPECT_TRUE(ids.insert(ConstItemPvpGetUnlock(i)->unlockId).second);
    EXPECT_LE(ConstItemPvpGetUnlock(i)->profession, 11u);
  }
  for (uint32_t i = 0; i < ITEM_PVP_ITEM_COUNT; ++i) {
    const ConstItemPvpItem& p = *ConstItemPvpGetItem(i);
    // A null requirements pointer is allowed only together with a count of 0.
    EXPECT_TRUE(p.requirementCount == 0 || p.requirements != nullptr);
  }
}

// The listing order of each profession's attributes.
const std::vector<uint32_t> kAttribOrder[13] = {
    {}, {20, 21, 17, 19, 18}, {25, 22, 23, 24}, {16, 15, 13, 14}, {6, 7, 5, 4}, {0, 3, 1, 2}, {11, 8, 10, 9, 12},
    {31, 35, 29, 30}, {36, 32, 34, 33}, {37, 39, 40, 38}, {44, 41, 43, 42}, {27, 26, 28, 45, 46, 47, 48, 49, 50}, {}};

TEST(ConstAttrib, IterationFollowsTheListingOrder) {
  // Professions 0 and 12 are included although their lists are empty: the very first call must
  // already answer none.
  for (uint32_t p = 0; p <= 12; ++p) {
    std::vector<uint32_t> got;
    uint32_t position = 0;
    // The guard is larger than the 51 attributes, so an iteration that never ends stops after 60
    // calls and then fails the comparison below.
    for (int guard = 0; guard < 60; ++guard) {
      uint32_t a = ConstAttribGetNextForProfession(p, &position);
      if (a == CHAR_ATTRIB_NONE)
        break;
      got.push_back(a);
      EXPECT_EQ(ConstAttribGetProfession(a), p);
    }
    EXPECT_EQ(got, kAttribOrder[p]) << "profession " << p;
    // At the end it keeps answering none.
    EXPECT_EQ(ConstAttribGetNextForProfession(p, &position), CHAR_ATTRIB_NONE);
  }
  // Positions and professions from anywhere stay safe.
  for (uint32_t position : {51u, 52u, 1000u, 0xFFFFFFFFu}) {
    // The call takes the position by pointer and may change it, so each case works on its own
    // copy.
    uint32_t pos = position;
    EXPECT_EQ(ConstAttribGetNextForProfession(5, &pos), CHAR_ATTRIB_NONE);
  }
  uint32_t pos = 0;
  EXPECT_EQ(ConstAttribGetNextForProfession(0xFFFFFFFF, &pos), CHAR_ATTRIB_NONE);
  // The position is set back to 0 within the call. The 0 expected is a real attribute, the first
  // in the order of profession 5, and not a sign of failure.
  EXPECT_EQ(ConstAttribEnumProfession(5, &(pos = 0)), 0u);
}

TEST(ConstAttrib, RowsTitlesHeroesChapters) {
  // Kinds are summed over the profession's attributes: a total of 1 means one attribute of kind 1
  // and kind 0 for the rest. Professions 0 and 12 have no attributes, and 11 is not tested.
  for (uint32_t p = 1; p <= 10; ++p) {
    unsigned primary = 0;
    for (uint32_t a : kAttribOrder[p])
      primary += ConstAttribGetKind(a);
    EXPECT_EQ(primary, 1u) << p;
  }
  EXPECT_DEATH(ConstAttribGetName(51), "index < arrsize\\(s_attrib\\)");
  EXPECT_EQ(ConstAttribFind(51), nullptr);
  EXPECT_EQ(ConstAttribFind(50)->id, 50u);
  EXPECT_EQ(ConstTitleGetClientData(47)->id, 47u);
  EXPECT_DEATH(ConstTitleGetClientData(48), "index < arrsize\\(s_titleClientData\\)");
  EXPECT_EQ(ConstTitleFind(48), nullptr);
  // Hero 0 is a valid row but has no name text.
  EXPECT_EQ(ConstHeroGetClientData(0)->name, CONST_TEXT_NONE);
  EXPECT_EQ(ConstHeroGetClientData(37)->id, 37u);
  EXPECT_DEATH(ConstHeroGetClientData(38), "index < arrsize\\(s_heroClientData\\)");
  EXPECT_EQ(ConstHeroFind(0xFFFFFFFF), nullptr);
  EXPECT_EQ(ConstChapterGetCharText(3), ConstChapterGetAccountText(3));
  EXPECT_NE(ConstChapterGetName(5), ConstChapterGetGroupText(5));
  EXPECT_DEATH(ConstChapterGetName(6), "chapter < CHAPTERS");
}

// The store index is an array of product pointers, and each category is a range of it.
TEST(ConstStore, CategoryRanges) {
  ASSERT_EQ(ConstStoreGetCategoryCount(), 2u);
  unsigned total = 0;
  for (uint32_t c = 0; c < 2; ++c) {
    const ConstStoreCategory* r = ConstStoreGetCategory(c);
    ASSERT_LE(r->first, r->last);
    // The last pointer is part of the range, so a category holds last - first + 1 products and the
    // loop runs with <=.
    for (const ConstStoreProduct* const* p = r->first; p <= r->last; ++p) {
      EXPECT_EQ((*p)->category, c);
      if (p > r->first) {
        EXPECT_LT((*(p - 1))->id, (*p)->id);  // ties by id
      }
      ++total;
    }
  }
  EXPECT_EQ(total, STORE_PRODUCTS);
  // Both categories lie back to back in one array: from the first entry to the last there are 99
  // steps for 100 products.
  EXPECT_EQ(ConstStoreGetCategory(1)->last - ConstStoreGetCategory(0)->first, (ptrdiff_t)STORE_PRODUCTS - 1);
  // The row after the real categories holds null pointers; the accessors below must refuse it and
  // not hand it out.
  EXPECT_EQ(kStoreRanges[2].first, nullptr);
  EXPECT_EQ(kStoreRanges[2].last, nullptr);
  EXPECT_DEATH(ConstStoreGetCategory(2), "category < s_categories");
  EXPECT_EQ(ConstStoreFindCategory(2), nullptr);
  EXPECT_EQ(ConstStoreGetProduct(99)->id, 99u);
  EXPECT_DEATH(ConstStoreGetProduct(100), "index < arrsize\\(s_store\\)");
  EXPECT_EQ(ConstStoreFindProduct(100), nullptr);
}

TEST(ConstStore, PageKindAndRegion) {
  // Rows: mode or territory 0..3; columns: kind or language 0..7.
  const uint32_t kExpect[4][8] = {
      {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 3, 5, 4, 6, 2, 2}, {1, 1, 1, 1, 1, 1, 1, 1}};
  // One grid serves both functions because they map their different arguments to the same numbers.
  for (uint32_t m = 0; m < 4; ++m)
    for (uint32_t k = 0; k < 8; ++k) {
      EXPECT_EQ(ConstStoreGetPageKind(m, k), kExpect[m][k]) << m << " " << k;
      EXPECT_EQ(ConstStoreGetRegion(m, k), kExpect[m][k]) << m << " " << k;
    }
  // A very large kind falls to the default 2, while a large territory in the next check is simply
  // not 2 and gives 1.
  EXPECT_EQ(ConstStoreGetPageKind(2, 0xFFFFFFFF), 2u);
  EXPECT_EQ(ConstStoreGetRegion(0xFFFFFFFF, 2), 1u);
}

// Reads a name as two digits in base 65280, low digit first, each stored with 256 added. That
// offset keeps either character from being zero, which would end the string. Characters 258 and
// 257 give 2 + 1 * 65280 + 1 = 65283; the lowest id is 1.
uint32_t NameToFileId(const wchar_t* name) {
  return ((uint32_t)name[0] - 256) + ((uint32_t)name[1] - 256) * 65280 + 1;
}

TEST(ConstWorld, TilesAtGridEdges) {
  // Chunk tiles per world, width times height: world 0 has 16 * 32 = 512.
  const uint32_t kDetailed[7] = {512, 32, 192, 32, 192, 32, 128};
  using Lookup = const wchar_t* (*)(uint32_t, ConstWorldTile);
  // Same order as the rows of grid below, so that l picks a lookup and its matching size.
  const Lookup kLookups[3] = {ConstWorldMapGetChunkFile, ConstWorldMapGetParchmentFile, ConstWorldMapGetSatelliteFile};
  for (uint32_t w = 0; w < 7; ++w) {
    const ConstWorld& d = *ConstWorldGetData(w);
    EXPECT_EQ(d.chunkCX * d.chunkCY, kDetailed[w]);
    const uint32_t grid[3][2] = {{d.chunkCX, d.chunkCY}, {d.parchmentCX, d.parchmentCY}, {d.satelliteCX, d.satelliteCY}};
    for (int l = 0; l < 3; ++l) {
      uint32_t cx = grid[l][0], cy = grid[l][1];
      // The project's tiles have files at the four corners.
      for (ConstWorldTile t : {ConstWorldTile{0, 0}, ConstWorldTile{cx - 1, 0}, ConstWorldTile{0, cy - 1},
                               ConstWorldTile{cx - 1, cy - 1}}) {
        const wchar_t* name = kLookups[l](w, t);
        // Stops here on null, because the next checks read the name's characters.
        ASSERT_NE(name, nullptr) << w << " " << l;
        EXPECT_GE(NameToFileId(name), 1048576u);
        // A name is exactly two characters and the closing zero.
        EXPECT_EQ(name[2], 0);
      }
    }
    // One axis is out of range at a time, then both, so each half of the test in the Find function
    // is needed.
    EXPECT_EQ(ConstWorldMapFindChunkFile(w, {d.chunkCX, 0}), nullptr);
    EXPECT_EQ(ConstWorldMapFindChunkFile(w, {0, d.chunkCY}), nullptr);
    EXPECT_EQ(ConstWorldMapFindChunkFile(w, {0xFFFFFFFF, 0xFFFFFFFF}), nullptr);
    EXPECT_EQ(ConstWorldMapFindChunkFile(w, {d.chunkCX - 1, d.chunkCY - 1}),
              ConstWorldMapGetChunkFile(w, {d.chunkCX - 1, d.chunkCY - 1}));
  }
  EXPECT_EQ(ConstWorldGetData(0)->chunkCX, 16u);
  EXPECT_EQ(ConstWorldGetData(0)->chunkCY, 32u);
  // Offset 16 lies well inside world 0's list of 512 files, so only the check on x can catch this
  // tile.
  EXPECT_DEATH(ConstWorldMapGetChunkFile(0, {16, 0}), "chunk.x < worldData.chunkCX");
  EXPECT_DEATH(ConstWorldMapGetChunkFile(0, {0, 32}), "chunk.y < worldData.chunkCY");
  const ConstWorld& w2 = *ConstWorldGetData(2);
  EXPECT_DEATH(ConstWorldMapGetParchmentFile(2, {w2.parchmentCX, 0}), "chunk.x < worldData.parchmentCX");
  EXPECT_DEATH(ConstWorldMapGetSatelliteFile(2, {0, w2.satelliteCY}), "chunk.y < worldData.satelliteCY");
  // Worlds 7 and 8 exist but have no tiles, so even the asserting lookups return null. World 9 is
  // past the table and must die.
  for (uint32_t w : {7u, 8u}) {
    EXPECT_EQ(ConstWorldMapGetChunkFile(w, {0, 0}), nullptr);
    EXPECT_EQ(ConstWorldMapGetSatelliteFile(w, {0, 0}), nullptr);
  }
  EXPECT_DEATH(ConstWorldMapGetChunkFile(9, {0, 0}), "world < WORLDS");
  EXPECT_DEATH(ConstWorldGetData(9), "index < arrsize\\(s_worldData\\)");
  EXPECT_EQ(ConstWorldFind(9), nullptr);
  EXPECT_EQ(ConstWorldMapFindChunkFile(9, {0, 0}), nullptr);
}

// Raw-byte checksums again, for tables that are otherwise tested just in part.
TEST(ConstGameData, MoreTablesMatchTheGeneratorsLayout) {
  EXPECT_EQ(CrcCompute(0, kItemAttributes, sizeof(kItemAttributes)), kItemAttributesCrc);
  EXPECT_EQ(CrcCompute(0, kItemColorMaterial, sizeof(kItemColorMaterial)), kItemColorMaterialCrc);
  EXPECT_EQ(CrcCompute(0, kItemElements, sizeof(kItemElements)), kItemElementsCrc);
  EXPECT_EQ(CrcCompute(0, kAttribs, sizeof(kAttribs)), kAttribsCrc);
  EXPECT_EQ(CrcCompute(0, kTitles, sizeof(kTitles)), kTitlesCrc);
  EXPECT_EQ(CrcCompute(0, kHeroes, sizeof(kHeroes)), kHeroesCrc);
  EXPECT_EQ(CrcCompute(0, kStore, sizeof(kStore)), kStoreCrc);
  EXPECT_EQ(CrcCompute(0, kWorlds, sizeof(kWorlds)), kWorldsCrc);
}

}  // namespace
