// The vendor rules against the tables of testdata/gen_vendor_cases.py.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ov/ui/game/vendor/vendor.h"

namespace {

// The factor is kept as raw float bits so that the table can hold NaN and infinity as well as
// exact factors. The price is 64 bits wide, which leaves -1 free to mean unknown beside the whole
// uint32_t range.
struct BuyCase {
  uint32_t value, factorBits;
  int64_t  price;  // -1: unknown
};
struct SellCase {
  uint32_t value;
  int64_t  price;
};
struct LargestCase {
  uint32_t gold, price;
  bool     stackable;
  uint32_t most;
};
struct ClampCase {
  // One input triple with three expected results: typed for VnQuantityClamp, down for
  // VnQuantityDown and up for VnQuantityUp.
  uint32_t step, maximum, value, typed, down, up;
};
struct ParseCase {
  const wchar_t* text;
  uint32_t       value;
};
// The entries of a case are the slice [first, first + count) of the shared kReselectEntries table.
struct ReselectCase {
  int      first, count;
  // The bit is a position in the order, not a group number: bit 0 is the equipped group 21 and bit
  // 1 is bag 0, so a mask of 3 checks just these two.
  uint32_t checkedMask;  // bit i: VENDOR_GROUP_ORDER[i]
  int32_t  group;
  uint32_t item;
  int32_t  newGroup;
  uint32_t newItem;
};
struct ReselectEntry {
  int32_t  group;
  uint32_t item;
  bool     shown;
};
struct ErrorCase {
  uint32_t kind, reason, text;
};

#include "vendor_cases.inc"

// Copies the bits with memcpy, since reading a uint32_t through a float pointer would break the
// aliasing rules.
float FromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

TEST(VendorPrice, BuyAndSellAgainstSinglePrecision) {
  for (const BuyCase& c : kBuyCases) {
    // A marker value: a call that returns true without writing the price fails the comparison
    // below.
    uint32_t   price = 0xDEADu;
    const bool known = VendorUnitBuyPrice(c.value, FromBits(c.factorBits), &price);
    EXPECT_EQ(known, c.price >= 0) << c.value << " x " << FromBits(c.factorBits);
    // The price is compared only when both sides know one. A disagreement was already reported
    // above, and casting -1 would add a misleading second failure.
    if (known && c.price >= 0) {
      EXPECT_EQ(price, static_cast<uint32_t>(c.price)) << c.value << " x " << FromBits(c.factorBits);
    }
  }
  for (const SellCase& c : kSellCases) {
    uint32_t   price = 0xDEADu;
    const bool known = VendorUnitSellPrice(c.value, &price);
    EXPECT_EQ(known, c.price >= 0) << c.value;
    if (known && c.price >= 0) {
      EXPECT_EQ(price, static_cast<uint32_t>(c.price)) << c.value;
    }
  }
}

TEST(VendorPrice, NamedCasesAndServerFaults) {
  uint32_t p = 0;
  ASSERT_TRUE(VendorUnitBuyPrice(7, 1.5f, &p));
  EXPECT_EQ(p, 21u);
  ASSERT_TRUE(VendorUnitBuyPrice(7, 1.25f, &p));
  EXPECT_EQ(p, 18u);  // 17.5 to the even 18
  // A value over about two million gold, a NaN, infinite or negative factor:
  // unknown, no assertion.
  EXPECT_FALSE(VendorUnitBuyPrice(2100000, 1.0f, &p));
  // The limit is 0x3FFFFF = 4,194,303 and buying doubles the value, so 2,100,000 at factor 1 gives
  // 4,200,000 and is already too high; this is the largest value the type can hold.
  EXPECT_FALSE(VendorUnitBuyPrice(0xFFFFFFFFu, 1.5f, &p));
  EXPECT_FALSE(VendorUnitBuyPrice(5, FromBits(0x7FC00000u), &p));
  EXPECT_FALSE(VendorUnitBuyPrice(5, FromBits(0x7F800000u), &p));
  EXPECT_FALSE(VendorUnitBuyPrice(5, -1.0f, &p));
  EXPECT_FALSE(VendorUnitSellPrice(0xFFFFFFFFu, &p));
  // Selling applies no factor and no doubling, so the limit itself is still a known price.
  ASSERT_TRUE(VendorUnitSellPrice(0x3FFFFF, &p));
  EXPECT_EQ(p, 0x3FFFFFu);
}

TEST(VendorQuantity, Largest) {
  for (const LargestCase& c : kLargestCases)
    EXPECT_EQ(VendorLargestQuantity(c.gold, c.price, c.stackable), c.most)
        << c.gold << " gold at " << c.price << (c.stackable ? " stackable" : "");
}

TEST(VendorQuantity, ClampTypedAndArrows) {
  for (const ClampCase& c : kClampCases) {
    EXPECT_EQ(VnQuantityClamp(c.step, c.maximum, c.value), c.typed) << c.step << "/" << c.maximum << ": " << c.value;
    EXPECT_EQ(VnQuantityDown(c.step, c.maximum, c.value), c.down) << c.step << "/" << c.maximum << ": " << c.value;
    EXPECT_EQ(VnQuantityUp(c.step, c.maximum, c.value), c.up) << c.step << "/" << c.maximum << ": " << c.value;
  }
}

TEST(VendorQuantity, ParseSaturates) {
  for (const ParseCase& c : kParseCases)
    EXPECT_EQ(VnQuantityParse(c.text), c.value) << static_cast<int>(wcslen(c.text));
  EXPECT_EQ(VnQuantityParse(nullptr), 0u);
  // Ten digits saturate, then clamp to the maximum instead of wrapping small.
  EXPECT_EQ(VnQuantityClamp(1, 250, VnQuantityParse(L"4294967297")), 250u);
}

// The lists of one case, walked as the pane's frame lists are.
struct Lists {
  const ReselectCase* c;
  // Gives the bit position for checkedMask. The -1 for a group outside the order is no usable
  // shift count, so Checked may be asked only about groups of VENDOR_GROUP_ORDER.
  static int Index(int32_t group) {
    for (int i = 0; i < 6; ++i)
      if (VENDOR_GROUP_ORDER[i] == group)
        return i;
    return -1;
  }
  // Keeps the table's order and the hidden entries too, so a walk can start from an item that is
  // no longer shown.
  std::vector<ReselectEntry> Group(int32_t group) const {
    std::vector<ReselectEntry> out;
    for (int i = c->first; i < c->first + c->count; ++i)
      if (kReselectEntries[i].group == group)
        out.push_back(kReselectEntries[i]);
    return out;
  }
  static bool Checked(void* ctx, int32_t group) {
    return (static_cast<Lists*>(ctx)->c->checkedMask >> Index(group)) & 1;
  }
  // Finds the item, steps past it and returns the next shown entry. With 5 shown, 6 hidden and 7
  // shown, the entry after 5 is 7. An item not in the group runs off the end and gives 0.
  static uint32_t Next(void* ctx, int32_t group, uint32_t item) {
    const std::vector<ReselectEntry> g = static_cast<Lists*>(ctx)->Group(group);
    size_t i = 0;
    if (item) {
      while (i < g.size() && g[i].item != item)
        ++i;
      ++i;
    }
    for (; i < g.size(); ++i)
      if (g[i].shown)
        return g[i].item;
    return 0;
  }
  // The mirror of Next: end is the item's index and is itself excluded. For item 0 or an item not
  // in the group it is the list's size, so the search begins at the last entry.
  static uint32_t Prev(void* ctx, int32_t group, uint32_t item) {
    const std::vector<ReselectEntry> g = static_cast<Lists*>(ctx)->Group(group);
    size_t end = g.size();
    if (item)
      for (end = 0; end < g.size() && g[end].item != item; ++end) {
      }
    // Tests before decrementing, so index 0 is still visited and the unsigned counter ends the
    // loop without a wrapped index being used.
    for (size_t i = end; i-- > 0;)
      if (g[i].shown)
        return g[i].item;
    return 0;
  }
};

TEST(VendorReselect, WalksForwardThenBackward) {
  int n = 0;
  for (const ReselectCase& c : kReselectCases) {
    Lists                 lists{&c};
    const VendorWalk      walk{&lists, Lists::Checked, Lists::Next, Lists::Prev};
    const VendorSelection got = VendorReselect(walk, {c.group, c.item});
    EXPECT_EQ(got.group, c.newGroup) << "case " << n;
    EXPECT_EQ(got.item, c.newItem) << "case " << n;
    // Counts the table rows so that a failure names its case.
    ++n;
  }
}

TEST(VendorTexts, ErrorsPrefsAndCaptions) {
  for (const ErrorCase& c : kErrorCases)
    EXPECT_EQ(VendorTransactErrorText(c.kind, c.reason), c.text) << c.kind << "/" << c.reason;
  for (const auto& p : kBagPrefs)
    EXPECT_EQ(VendorBagPrefFlag(p[0]), p[1]) << p[0];
  for (uint32_t k = 0; k < sizeof kCaptions / sizeof kCaptions[0]; ++k)
    EXPECT_EQ(VendorKindCaption(k), kCaptions[k]) << k;
  EXPECT_EQ(VendorKindCaption(17), 0u);
}

TEST(VendorRecord, PagesAndItemsBounded) {
  EXPECT_TRUE(VendorRecordAddsPage(1, 0));
  // Both limits at once: 16 is the last kind with a page, and a window holding 31 pages has room
  // for the 32nd.
  EXPECT_TRUE(VendorRecordAddsPage(16, 31));
  EXPECT_FALSE(VendorRecordAddsPage(7, 0));            // no pane
  EXPECT_FALSE(VendorRecordAddsPage(17, 0));           // beyond the kind table
  EXPECT_FALSE(VendorRecordAddsPage(0xFFFFFFFFu, 0));  // ditto
  EXPECT_FALSE(VendorRecordAddsPage(1, 32));           // a 33rd page
  EXPECT_EQ(VendorItemCount(0), 0u);
  EXPECT_EQ(VendorItemCount(256), 256u);
  EXPECT_EQ(VendorItemCount(257), 256u);
  EXPECT_EQ(VendorItemCount(0xFFFFFFFFu), 256u);
}

}  // namespace
