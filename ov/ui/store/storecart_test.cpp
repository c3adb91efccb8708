// The cart and its purchase rules against the cases worked out by hand from
// the rules; the account's masks and features and the broadcasts are
// doubles (testing/cart_doubles.cpp). Limits come from the product table.
#include "ov/ui/store/storecart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ov/ui/store/testing/cart_doubles.h"

namespace {

using StoreCartDoubles::S;
using StoreCartDoubles::Sent;

// Expected values come from the product table's own limit, so a changed limit moves them too. The
// result is unsigned: a case such as Limit(87) - 3 only makes sense while that limit is at least
// 3.
uint32_t Limit(uint32_t code) { return ConstStoreGetProduct(code)->limit; }

class StoreCartTest : public testing::Test {
 protected:
  // The doubles are reached through S() and not through the fixture, so they are reset before the
  // cart is made. Otherwise masks, features and recorded broadcasts of one test would show up in
  // the next.
  void SetUp() override {
    StoreCartDoubles::Reset();
    cart = std::make_unique<StoreCart>();
    StoreCartInit(cart.get());
  }
  void Add(std::initializer_list<uint32_t> codes) {
    for (uint32_t c : codes)
      StoreCartAdd(cart.get(), c);
  }
  std::unique_ptr<StoreCart> cart;
};

TEST_F(StoreCartTest, StartsEmptyWithoutPrimaryProduct) {
  EXPECT_EQ(0u, cart->count);
  EXPECT_EQ(100u, cart->primaryProduct);
  EXPECT_EQ(0u, cart->discount);
  EXPECT_EQ(0u, cart->currency);
  EXPECT_EQ(0u, cart->directProduct);
  // An absent product has the index 0xFFFFFFFF, which callers must test for before they use it as
  // an index into the entries.
  EXPECT_EQ(0xFFFFFFFFu, StoreCartIndexOf(cart.get(), 5));
}

TEST_F(StoreCartTest, AddingTwiceKeepsOneEntryAndSendsTheQuantity) {
  S().access = 1;
  Add({0, 0});
  EXPECT_EQ(1u, cart->count);
  EXPECT_EQ(2u, StoreCartGetQuantity(cart.get(), 0));
  // The first add announces a new entry by code alone. The second finds the entry, raises it to 2
  // and sends the new total, not the difference. An unused last value is recorded as 0.
  EXPECT_EQ((std::vector<Sent>{{0x20000000, 0, 0}, {0x2000000B, 0, 2}}), S().sent);
}

TEST_F(StoreCartTest, PrimaryProductFollowsThePreferenceList) {
  // In each pair with a result the preferred product is added second, so these cases show a later
  // product displacing the earlier one. Products 0 and 19 are no candidates and leave
  // STORE_CART_NONE (100).
  const struct {
    std::vector<uint32_t> added;
    uint32_t              primary;
  } cases[] = {{{8}, 8}, {{8, 7}, 7}, {{31, 14}, 14}, {{0, 19}, 100}, {{33, 32}, 32}};
  for (const auto& c : cases) {
    StoreCartInit(cart.get());
    for (uint32_t code : c.added)
      StoreCartAdd(cart.get(), code);
    EXPECT_EQ(c.primary, cart->primaryProduct);
  }
  StoreCartInit(cart.get());
  // The primary product is worked out again on removal: with 14 gone the 7 still in the cart takes
  // over, and with 7 gone it falls back to 100.
  Add({7, 14});
  StoreCartRemove(cart.get(), 14);
  EXPECT_EQ(7u, cart->primaryProduct);
  StoreCartRemove(cart.get(), 7);
  EXPECT_EQ(100u, cart->primaryProduct);
}

TEST_F(StoreCartTest, AFullCartRefusesEveryProductWithFive) {
  S().access = 1;
  // The limit must be passed, not just reached. 127 units of product 19 do not yet give reason 5;
  // the one unit of product 0 makes 128, and from then on 5 takes precedence over any other
  // reason.
  for (int i = 0; i < 127; ++i)
    StoreCartAdd(cart.get(), 19);
  // Only "not 5" is checked because product 0 may be refused for another reason here:
  // RefusalReasons expects 1 for it under the same access mask. StoreCartAdd does not ask for the
  // refusal, so the unit still goes in.
  EXPECT_NE(5u, StoreCartGetRefusal(cart.get(), 0));
  StoreCartAdd(cart.get(), 0);
  for (uint32_t code = 0; code < STORE_PRODUCTS; ++code)
    EXPECT_EQ(5u, StoreCartGetRefusal(cart.get(), code)) << code;
}

TEST_F(StoreCartTest, RemovingAChapterProductRemovesItsUpgradesEachBroadcast) {
  // No chapter owned: 19 and 51 can be bought only beside chapter product 7.
  Add({7});
  EXPECT_EQ(0u, StoreCartGetRefusal(cart.get(), 19));
  EXPECT_EQ(0u, StoreCartGetRefusal(cart.get(), 51));
  Add({19, 51, 0});
  S().sent.clear();
  // Products 19 and 51 were allowed only because of 7, so they must leave with it. Product 7 is
  // announced first, then its dependants in the order they were added; product 0 does not depend
  // on it and keeps its unit.
  StoreCartRemove(cart.get(), 7);
  EXPECT_EQ((std::vector<Sent>{{0x2000000A, 7, 0}, {0x2000000A, 19, 0}, {0x2000000A, 51, 0}}), S().sent);
  EXPECT_EQ(1u, cart->count);
  EXPECT_EQ(1u, StoreCartGetQuantity(cart.get(), 0));
}

TEST_F(StoreCartTest, RefusalReasons) {
  // An inCart of 100 means an empty cart. Related rows differ in one condition: product 56 is
  // accepted with access 1 or beside product 7, but refused with 1 once bit 33 of the second mask
  // is set. Product 50 goes from 4 to 0 with access bit 3, and product 49 does so when 54 is in
  // the cart.
  const struct {
    uint64_t access, extra;
    uint32_t inCart, code, reason;
  } cases[] = {
      {0, 0, 100, 17, 2},  {1, 2ull << 32, 100, 56, 1}, {1, 0, 100, 56, 0},  {0, 0, 7, 56, 0},    {0, 0, 100, 19, 2},    {1, 0, 100, 37, 0},
      {0, 0, 100, 37, 3},  {0, 0, 100, 49, 4},  {0, 0, 100, 50, 4},  {8, 0, 100, 50, 0},    {0, 0, 100, 53, 4},
      {0, 1ull << 32, 100, 53, 0}, {0, 0, 100, 57, 2}, {0, 0, 100, 20, 1}, {1, 0, 100, 0, 1}, {0, 0, 100, 0, 0},
      {0, 0, 54, 49, 0},   {0, 0, 100, 84, 1},
  };
  for (const auto& c : cases) {
    // StoreCartInit clears the cart but not the account doubles, so each case writes both masks
    // itself.
    StoreCartInit(cart.get());
    S().access = c.access;
    S().extra  = c.extra;
    if (c.inCart != 100)
      StoreCartAdd(cart.get(), c.inCart);
    EXPECT_EQ(c.reason, StoreCartGetRefusal(cart.get(), c.code)) << c.code << " with " << c.inCart;
  }
}

TEST_F(StoreCartTest, SetQuantityIsCappedByTheAddableUnits) {
  // Product 19: its limit less the used, where used is F(1) less 2 for each
  // owned chapter beyond the first (A bits 0-2 and bit 0x20000 of the
  // second mask's low word).
  const struct {
    // Second row: access 3 and bit 0x20000 make three owned chapters, two beyond the first, so
    // used is 5 - 4 = 1 and the limit drops by one. Third row: access 7 also makes three chapters,
    // 4 - 4 = 0 is used and the whole limit stays. With 30 used nothing is left and the result
    // stops at 0 instead of wrapping.
    uint64_t access, extra;
    uint32_t f1, request, expected;
  } product19[] = {{1, 0, 0, 100, Limit(19)},
                   {3, 0x20000, 5, 100, Limit(19) > 1 ? Limit(19) - 1 : 0},
                   {7, 0, 4, 100, Limit(19)},
                   {1, 0, 30, 100, 0},
                   {1, 0, 0, 0, 0}};
  for (const auto& c : product19) {
    StoreCartInit(cart.get());
    S().access        = c.access;
    S().extra         = c.extra;
    S().features[1]   = c.f1;
    StoreCartAdd(cart.get(), 19);
    S().sent.clear();
    StoreCartSetQuantity(cart.get(), 19, c.request);
    EXPECT_EQ(c.expected, StoreCartGetQuantity(cart.get(), 19)) << c.access << " " << c.f1;
    // Exactly one quantity broadcast is expected, carrying the capped quantity and not the
    // request. That also holds for 0, which is not announced as a removal.
    EXPECT_EQ((std::vector<Sent>{{0x2000000B, 19, c.expected}}), S().sent);
  }
  // Clears the F(1) left by the cases above before the budget cases set their own features.
  S().features.clear();
  // Products 87, 88 and 89 share a budget of 8: w = F(118) + Q(87) +
  // 3 (F(119) + Q(88)).
  S().access = 1;
  // A unit of 88 costs 3 of the budget and 89 takes all 8. With two units of 87, w is 2 and (8 -
  // 2) / 3 gives 2 of product 88; with three, 5 / 3 gives 1. One unit of 87 already rules out 89.
  // For 87 itself w comes off its limit, and F(118) = 9 overdraws the budget and must give 0.
  const struct {
    uint32_t f118, f119, q87, q88, code, addable;
  } budget[] = {{1, 0, 1, 0, 87, Limit(87) - 2}, {0, 0, 2, 0, 88, 2}, {0, 0, 3, 0, 88, 1}, {0, 1, 2, 0, 88, 1},
                {0, 2, 0, 0, 88, 0},             {0, 0, 0, 0, 89, 1}, {0, 0, 1, 0, 89, 0}, {9, 0, 0, 0, 87, 0},
                {0, 0, 0, 1, 87, Limit(87) - 3}};
  for (const auto& b : budget) {
    StoreCartInit(cart.get());
    S().features[118] = b.f118;
    S().features[119] = b.f119;
    for (uint32_t i = 0; i < b.q87; ++i)
      StoreCartAdd(cart.get(), 87);
    for (uint32_t i = 0; i < b.q88; ++i)
      StoreCartAdd(cart.get(), 88);
    EXPECT_EQ(b.addable, StoreCartGetAddable(cart.get(), b.code, false))
        << b.code << " F118 " << b.f118 << " F119 " << b.f119 << " Q87 " << b.q87 << " Q88 " << b.q88;
  }
  StoreCartInit(cart.get());
  S().features[118] = 1;
  S().features[119] = 0;
  StoreCartAdd(cart.get(), 87);
  // The unit already in the cart counts towards w while the cap is worked out: F(118) + Q(87) = 1
  // + 1 = 2, so a request for 1000 ends at the limit less 2.
  StoreCartSetQuantity(cart.get(), 87, 1000);
  EXPECT_EQ(Limit(87) - 2, StoreCartGetQuantity(cart.get(), 87));
}

TEST_F(StoreCartTest, ClearingSendsEachCodeThenMinusOneAndMaySetDiscountTwo) {
  // The discount starts at 1 in each case. It becomes 2 only in the row where product 7 is cleared
  // after a reply whose third amount is 0; an amount of 1.5, a cart without 7 and an empty cart
  // leave it at 1.
  const struct {
    std::vector<uint32_t> added;
    float                 thirdAmount;
    uint32_t              discount;
  } cases[] = {{{7, 0}, 0, 2}, {{7}, 1.5f, 1}, {{0}, 0, 1}, {{}, 0, 1}};
  for (const auto& c : cases) {
    StoreCartInit(cart.get());
    cart->discount = 1;
    for (uint32_t code : c.added)
      StoreCartAdd(cart.get(), code);
    StorePurchaseReply reply = {};
    reply.amounts[2]         = c.thirdAmount;
    // The reply has to come before the clear, because StoreCartClear takes no amount and relies on
    // what the cart kept from the reply.
    StoreCartOnPurchaseReply(cart.get(), &reply);
    S().sent.clear();
    StoreCartClear(cart.get());
    std::vector<Sent> expected;
    for (uint32_t code : c.added)
      expected.push_back({0x2000000A, code, 0});
    // The closing 0xFFFFFFFF is sent even for an empty cart, so listeners can rely on it as the
    // end of a clear.
    expected.push_back({0x2000000A, 0xFFFFFFFF, 0});
    EXPECT_EQ(expected, S().sent);
    EXPECT_EQ(c.discount, cart->discount);
    EXPECT_EQ(100u, cart->primaryProduct);
    EXPECT_EQ(0u, cart->count);
  }
}

TEST_F(StoreCartTest, ACatalogOmittingAProductZeroesItsListPricesAndKeepsBAndC) {
  // Prices are laid out by currency, then by catalog slot. A slot is tied to products through its
  // server id, so slot 1 with id 2 prices six products at once.
  auto msg        = std::make_unique<StoreCatalogMsg>();
  *msg            = {};
  msg->currency   = 2;
  msg->discount   = 3;
  msg->itemCount  = 2;
  msg->itemIds[0] = 40;  // product 63
  msg->itemIds[1] = 2;   // products 7 to 12
  for (uint32_t c = 0; c < 4; ++c) {
    msg->pricesA[c][1] = 1.0f + c;
    msg->pricesB[c][1] = 10.0f + c;
    msg->pricesC[c][1] = 20.0f + c;
    msg->pricesA[c][0] = 5.5f;
  }
  StoreCartOnCatalog(cart.get(), msg.get());
  EXPECT_EQ(2u, cart->currency);
  EXPECT_EQ(3u, cart->discount);
  float p[4];
  StoreGetListPrices(9, p);
  EXPECT_EQ(3.0f, p[2]);
  StoreGetHalfPrices(9, p);
  // Half of the list price 1.0 + 2 in currency 2.
  EXPECT_EQ(1.5f, p[2]);
  StoreGetListPrices(63, p);
  EXPECT_EQ(5.5f, p[3]);
  StoreGetListPrices(0, p);
  EXPECT_EQ(0.0f, p[0]);
  // The B and C prices are read through the direct product, so it must be set before either getter
  // is called.
  cart->directProduct = 9;
  StoreCartGetDirectPricesB(cart.get(), p);
  EXPECT_EQ(11.0f, p[1]);
  // The next catalog lists only product 63.
  msg->itemCount = 1;
  StoreCartOnCatalog(cart.get(), msg.get());
  StoreGetListPrices(9, p);
  EXPECT_EQ(0.0f, p[2]);
  StoreCartGetDirectPricesB(cart.get(), p);
  EXPECT_EQ(12.0f, p[2]);
  StoreCartGetDirectPricesC(cart.get(), p);
  EXPECT_EQ(23.0f, p[3]);
  EXPECT_EQ(2u, StoreCartGetDirectServerId(cart.get()));
}

TEST_F(StoreCartTest, SaleDisplayFollowsTheOpenFlags) {
  // With flag 4 and inCart true, place in the cart decides these cases: discount 0 puts the second
  // product on sale, discount 2 the first. A product not yet in the cart is judged by the place it
  // would take, so 9 is on sale beside 8 but not with an empty cart. Product 0 stays at full price
  // even with every flag set.
  const struct {
    uint32_t flags, discount;
    std::vector<uint32_t> added;
    uint32_t code;
    bool     inCart, onSale;
  } cases[] = {
      {0x10, 0, {}, 7, true, true},       {0, 0, {}, 7, false, false},      {4, 0, {}, 7, false, true},
      {4, 2, {}, 7, true, true},          {4, 2, {8}, 8, true, true},       {4, 2, {8}, 7, true, false},
      {4, 0, {8}, 8, true, false},        {4, 0, {8, 9}, 9, true, true},    {4, 0, {8, 9, 10}, 10, true, false},
      {4, 0, {8}, 9, true, true},         {4, 0, {}, 9, true, false},       {0x10, 0, {}, 17, false, true},
      {0x10, 0, {}, 63, false, true},     {0x2000, 0, {}, 19, false, true}, {0x800, 0, {}, 52, false, true},
      {0x800, 0, {}, 87, false, true},    {8, 0, {}, 61, false, true},      {0x2000, 0, {}, 61, false, true},
      {0x1000, 0, {}, 79, false, true},   {0x1000, 0, {}, 98, false, true}, {0xFFFFFFFF, 0, {}, 0, false, false},
      {0x800, 0, {}, 54, false, false},
  };
  for (const auto& c : cases) {
    StoreCartInit(cart.get());
    StoreCartSetOpenFlags(cart.get(), c.flags);
    // Set after StoreCartInit, which puts the discount back to 0.
    cart->discount = c.discount;
    for (uint32_t code : c.added)
      StoreCartAdd(cart.get(), code);
    EXPECT_EQ(c.onSale, StoreCartIsOnSale(cart.get(), c.code, c.inCart))
        << "flags " << c.flags << " discount " << c.discount << " code " << c.code;
  }
  StoreCartSetOpenFlags(cart.get(), 0x14);
  // The masked bits themselves come back, not 1: 0x14 and 0x6 share only bit 2, which is 4.
  EXPECT_EQ(4u, StoreCartTestOpenFlags(cart.get(), 0x6));
}

TEST_F(StoreCartTest, RegularPricesOnExactFloats) {
  // The lookup depends on currency as well as price: 4.49 stands for 8.99 in currency 2 but 5.99
  // in currency 3. A price that is no sale price there gives 0, as 4.5 does in currency 2, and so
  // does a currency past the last index.
  const struct {
    uint32_t currency;
    float    price, regular;
  } cases[] = {{2, 4.49f, 8.99f}, {2, 6.74f, 8.99f}, {2, 4.5f, 0},      {3, 2.99f, 5.99f}, {3, 4.49f, 5.99f},
               {3, 4.99f, 0},     {0, 4.95f, 9.95f}, {1, 4.99f, 9.99f}, {1, 7.49f, 9.99f}, {0, 7.5f, 0},
               {4, 4.99f, 0},     {1, 4.490001f, 0}};
  for (const auto& c : cases) {
    cart->currency = c.currency;
    EXPECT_EQ(c.regular, StoreCartGetRegularPrice(cart.get(), c.price)) << c.currency << " " << c.price;
  }
}

TEST_F(StoreCartTest, ServerProductIds) {
  // Indexed by product code. Several codes may share one id, as 7 to 12 share 2, so the id cannot
  // be turned back into a single product. If STORE_PRODUCTS grows, the missing entries are 0 and
  // the loop fails for them.
  const uint32_t ids[STORE_PRODUCTS] = {
      1,  1,  1,  1,  1,  1,  15, 2,  2,  2,  2,  2,  2,  16, 13, 17, 23, 21, 32, 3,  4,  5,  6,  7,  8,
      9,  10, 11, 12, 14, 22, 18, 18, 18, 18, 18, 18, 19, 19, 19, 19, 19, 19, 20, 20, 20, 20, 20, 20, 24,
      25, 26, 27, 28, 29, 30, 33, 35, 38, 39, 36, 37, 41, 40, 42, 43, 44, 45, 46, 47, 48, 50, 49, 51, 52,
      53, 54, 55, 56, 57, 59, 61, 62, 64, 58, 60, 63, 65, 66, 67, 68, 69, 70, 71, 72, 73, 75, 74, 76, 77};
  for (uint32_t code = 0; code < STORE_PRODUCTS; ++code)
    EXPECT_EQ(ids[code], StoreGetServerProductId(code)) << code;
  // Codes outside the table give 31, an id that no product in the table has.
  EXPECT_EQ(31u, StoreGetServerProductId(100));
  EXPECT_EQ(31u, StoreGetServerProductId(0xFFFFFFFF));
}

TEST_F(StoreCartTest, RegionVariantsPerTerritoryAndLanguage) {
  // Product 38 (category 1, region 1) and its variants 39 (5), 40 (3),
  // 41 and 42 (4) share server id 19.
  const struct {
    // Language matters only in territory 2 here: language 4 selects product 41 there, but leaves
    // 38 in place in territory 1.
    uint32_t territory, language, code;
  } cases[] = {{1, 4, 38}, {2, 4, 41}, {2, 2, 40}, {2, 3, 39}, {2, 0, 38}, {0, 2, 38}};
  for (const auto& c : cases) {
    StoreCartInit(cart.get());
    Add({38});
    const uint32_t region = ConstStoreGetRegion(c.territory, c.language);
    S().sent.clear();
    StoreCartApplyRegion(cart.get(), region);
    ASSERT_EQ(1u, cart->count);
    EXPECT_EQ(c.code, cart->entries[0].product->id) << c.territory << " " << c.language;
    // A swap is announced with the old and the new code, and the applied message follows even when
    // nothing was swapped. Region 1 sends neither.
    std::vector<Sent> expected;
    if (c.code != 38)
      expected.push_back({0x2000000E, 38, c.code});
    if (region != 1)
      expected.push_back({0x2000000F, 0, 0});
    EXPECT_EQ(expected, S().sent) << c.territory << " " << c.language;
  }
  // Region 2 has no variant of server id 19 in category 1 beside region 0.
  StoreCartInit(cart.get());
  Add({38, 0});
  S().sent.clear();
  StoreCartApplyRegion(cart.get(), 4);
  StoreCartApplyRegion(cart.get(), 4);
  // The same region is applied twice, yet only one run of messages is expected, closed by a single
  // applied message.
  EXPECT_EQ((std::vector<Sent>{{0x2000000E, 38, 41}, {0x2000000E, 0, 0}, {0x2000000F, 0, 0}}), S().sent);
}

TEST_F(StoreCartTest, ARegionVariantKeepsItsQuantityWithinItsOwnLimit) {
  // Products 41 (region 4) and 40 (region 3) are variants of one server
  // product whose limits differ in the product table; 39 and 42 become 41
  // together in region 4.
  S().access = 1;
  Add({41});
  StoreCartSetQuantity(cart.get(), 41, 2);
  ASSERT_EQ(std::min<uint32_t>(2, Limit(41)), StoreCartGetQuantity(cart.get(), 41));
  StoreCartApplyRegion(cart.get(), 3);
  // The two units move to the new variant and are then cut to that variant's limit, not to the one
  // of the product they came from.
  EXPECT_EQ(std::min<uint32_t>(2, Limit(40)), StoreCartGetQuantity(cart.get(), 40));
  StoreCartInit(cart.get());
  Add({39, 42});
  StoreCartApplyRegion(cart.get(), 4);
  // One unit each of 39 and 42 would give two entries for product 41. They are merged into one
  // with 1 + 1 units, because the cart holds a product at most once.
  ASSERT_EQ(1u, cart->count);
  EXPECT_EQ(std::min<uint32_t>(2, Limit(41)), StoreCartGetQuantity(cart.get(), 41));
}

TEST_F(StoreCartTest, BitCountAndListing) {
  // The last two values check that bit 31 is counted like the others.
  const struct {
    uint32_t v, n;
  } cases[] = {{0, 0}, {1, 1}, {7, 3}, {0x80000001, 2}, {0xFFFFFFFF, 32}};
  for (const auto& c : cases)
    EXPECT_EQ(c.n, StoreBitCount(c.v));
  for (uint32_t code = 0; code < STORE_PRODUCTS; ++code)
    EXPECT_FALSE(StoreCartIsListed(code));
}

}  // namespace
