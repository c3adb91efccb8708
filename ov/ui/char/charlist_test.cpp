// The character select screen's slot list against gen_charlist_cases.py:
// building, the three sort modes, saved orders short, repeated, out of
// range and too long, the caps, and the order kept across a deletion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ov/ui/char/charlist.h"
#include "ov/ui/char/charsummary.h"

namespace {

#include "ov/ui/char/testdata/charlist_cases.inc"

// Turns the table's compact characters into the records the list code takes. Kind 'x' leaves
// summaryBytes at 0, so that record carries no summary; the other kinds get a freshly initialised
// one, with pvp set for 'p'.
std::vector<CharacterInfo> Records(const ListChar* chars, uint32_t count) {
  std::vector<CharacterInfo> out;
  for (uint32_t i = 0; i < count; ++i) {
    CharacterInfo info = {};
    // Copies at most 20 units and pads shorter names with zeros; a name that fills all 20 gets no
    // terminator.
    wcsncpy(info.characterName, chars[i].name, 20);
    info.pendingDeletion = chars[i].pending;
    if (chars[i].kind != 'x') {
      CharSummary summary;
      CharSummaryInit(&summary);
      summary.pvp = chars[i].kind == 'p';
      CArray<uint8_t> bytes;
      CharSummaryEncode(&summary, &bytes);
      info.summaryBytes = bytes.Count();
      memcpy(info.summary, bytes.Ptr(), bytes.Count());
    }
    out.push_back(info);
  }
  return out;
}

std::vector<uint8_t> Bytes(const CArray<uint8_t>& a) { return std::vector<uint8_t>(a.begin(), a.end()); }

TEST(CharList, BuildAndSortByEachMode) {
  for (const ListCase& c : kListCases) {
    std::vector<CharacterInfo> records = Records(c.chars, c.charCount);
    CArray<CharListEntry>      list;
    uint32_t                   chars = 0;
    CharListBuild(records.data(), (uint32_t)records.size(), nullptr, CharListSlotTotal(c.feature), &list, &chars);
    EXPECT_EQ(c.characters, chars) << c.title;
    CArray<uint8_t> saved;
    saved.Add(c.savedCount, c.saved);
    // The sort also rewrites the saved order in place, which is why the same array is compared
    // with the expected bytes at the end.
    CharListSort(&list, c.mode, &saved);
    // Fatal on a mismatch, because the loop below indexes the list up to slotCount.
    ASSERT_EQ(c.slotCount, list.Count()) << c.title;
    for (uint32_t i = 0; i < c.slotCount; ++i) {
      // The 21st unit stays zero, so even a full 20-unit name ends before it is compared as a
      // string.
      wchar_t name[21] = {};
      wmemcpy(name, list[i].info.characterName, 20);
      EXPECT_EQ(std::wstring(c.slots[i].name), name) << c.title << " " << i;
      if (c.mode == CHAR_SORT_BY_SLOT) {
        EXPECT_EQ(c.slots[i].index, list[i].index) << c.title << " " << i;
      }
    }
    EXPECT_EQ(std::vector<uint8_t>(c.resaved, c.resaved + c.resavedCount), Bytes(saved)) << c.title;
  }
}

TEST(CharList, DeletionKeepsTheOthersInTheirSlots) {
  for (const DeleteCase& c : kDeleteCases) {
    std::vector<CharacterInfo> records = Records(c.chars, c.charCount);
    CArray<uint8_t>            saved;
    saved.Add(c.savedCount, c.saved);
    // No list is built here: the new order comes from the records and the saved bytes alone.
    CharListOrderAfterDelete(records.data(), (uint32_t)records.size(), c.deleted, CharListSlotTotal(c.feature),
                             &saved);
    EXPECT_EQ(std::vector<uint8_t>(c.resaved, c.resaved + c.resavedCount), Bytes(saved)) << c.title;
  }
}

TEST(CharList, SlotTotalAndNamesAreBounded) {
  EXPECT_EQ(2u, CharListSlotTotal(0));
  // The total is the feature value plus 2, capped at 255: 253 gives 255 exactly, and 254 would
  // give 256.
  EXPECT_EQ(255u, CharListSlotTotal(253));
  EXPECT_EQ(255u, CharListSlotTotal(254));
  EXPECT_EQ(255u, CharListSlotTotal(0xFFFFFFFF));  // no wrap to a small total
  // Full 20-unit names compare without a terminator.
  wchar_t a[20], b[20];
  wmemset(a, L'x', 20);
  wmemset(b, L'x', 20);
  EXPECT_EQ(0, CharListNameCompare(a, b));
  // Only the last unit differs, so the comparison has to reach index 19 to see it.
  b[19] = L'y';
  EXPECT_LT(CharListNameCompare(a, b), 0);
  EXPECT_GT(CharListNameCompare(L"a", L"B"), 0);  // case-sensitive
}

}  // namespace
