// The rules of buying in the store: the start page's banner and click, the
// checkout flags and subtotal, payment options and the card check, the
// address, the records' bytes, and the payment account checks.
#include "ov/ui/store/storebuy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ov/ui/store/testing/cart_doubles.h"

namespace {

// A UTF-16 text read from the record's bytes at a byte offset.
std::wstring TextAt(const void* rec, size_t offset, size_t units) {
  // The offset counts bytes and units counts 16-bit characters, so a test states a field's place
  // in the record without naming its member.
  const uint8_t* p = static_cast<const uint8_t*>(rec) + offset;
  std::wstring   s;
  for (size_t i = 0; i < units; ++i) {
    // The low byte comes first: the bytes 4F 00 give 0x004F, the letter O.
    const uint16_t c = uint16_t(p[2 * i] | (p[2 * i + 1] << 8));
    if (!c)
      return s;
    s += wchar_t(c);
  }
  // Reached only when every unit of the field is non-zero. ADD_FAILURE does not leave the
  // function, so the caller still gets the text gathered so far.
  ADD_FAILURE() << "no terminator within " << units << " units at " << offset;
  return s;
}
// Puts a little-endian 32-bit word together byte by byte, so the offset needs no alignment.
uint32_t WordAt(const void* rec, size_t offset) {
  const uint8_t* p = static_cast<const uint8_t*>(rec) + offset;
  // The top byte is cast before its shift, because a uint8_t is promoted to int and a value of
  // 0x80 or more shifted by 24 would reach the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

TEST(StoreStart, BannerAndClickPerOpenFlags) {
  // Banner and product are chosen separately: adding 0x20 to 0x4 keeps banner 1 but gives the
  // click product 73. The second mask can change either one: with 0x100 alone, 0x20000 keeps
  // banner 10 and takes away product 17, while with 0x80 also set it turns banner 10 into 9 and
  // product 17 into 79.
  const struct {
    uint32_t flags, second, banner, product;
  } cases[] = {
      {0x8, 0, 4, 61},
      {0x4, 0, 1, STORE_CART_NONE},
      {0, 0, 12, STORE_CART_NONE},
      {0x100, 0, 10, 17},
      {0x100, 0x20000, 10, STORE_CART_NONE},  // the second rows of 0x100
      {0x100 | 0x400, 0x20000, 10, 87},
      {0x4 | 0x20, 0, 1, 73},
      {0x80 | 0x100, 0, 10, 17},
      {0x80 | 0x100, 0x20000, 9, 79},
      {0x4000 | 0x8000, 0, 16, STORE_CART_NONE},
      {0x20000, 0, 19, 92},
      {0x80000, 0, 21, 98},
      {0x40000, 0, 20, 95},
  };
  for (const auto& c : cases) {
    // The trace shows the flags in decimal and leaves out the second mask, so both rows for 0x100
    // read 256.
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(StoreOfferBannerFor(c.flags, c.second), c.banner);
    EXPECT_EQ(StoreOfferClickProduct(c.flags, c.second), c.product);
    // A missing row ends the test here. Banner 4, from the first case, is dereferenced after the
    // loop.
    ASSERT_NE(StoreOfferBannerGet(c.banner), nullptr);
  }
  EXPECT_EQ(StoreOfferBannerGet(4)->artFile, 352364u);
  EXPECT_EQ(StoreOfferBannerGet(4)->titleText, 0u);
  EXPECT_EQ(StoreOfferBannerGet(17)->bodyColour, 0xFFFFBA00u);
  // Banner indices have gaps: 1 and 4 have rows, 2 has none, so callers must be ready for null.
  EXPECT_EQ(StoreOfferBannerGet(2), nullptr);
  // With both bits set slot 0 holds 87. The next check shows that 0x1000 alone leaves slot 3
  // empty, so a reader of the list must skip STORE_CART_NONE.
  EXPECT_EQ(StoreSecondList(0x1000 | 0x800)[0], 87u);
  EXPECT_EQ(StoreSecondList(0x1000)[3], STORE_CART_NONE);
  EXPECT_EQ(StoreSecondList(0)[0], 61u);
  EXPECT_EQ(StoreFeaturedList()[STORE_FEATURED_ITEMS - 1], 18u);
}

TEST(StoreCheckout, FlagsReachCompleteOnlyWithAllFour) {
  uint32_t flags = 0;
  EXPECT_TRUE(StoreCheckoutSetFlag(&flags, STORE_CHECKOUT_PAYMENT, true));
  // False means that the bit was already set, not that the call failed.
  EXPECT_FALSE(StoreCheckoutSetFlag(&flags, STORE_CHECKOUT_PAYMENT, true));
  StoreCheckoutSetFlag(&flags, STORE_CHECKOUT_ADDRESS, true);
  StoreCheckoutSetFlag(&flags, STORE_CHECKOUT_SUBTOTAL, true);
  // Payment, address and subtotal give 2 + 1 + 4 = 7, still short of 15 without the quantity bit.
  EXPECT_NE(flags, uint32_t(STORE_CHECKOUT_COMPLETE));
  StoreCheckoutSetFlag(&flags, STORE_CHECKOUT_QUANTITY, true);
  EXPECT_EQ(flags, uint32_t(STORE_CHECKOUT_COMPLETE));
  EXPECT_TRUE(StoreCheckoutSetFlag(&flags, STORE_CHECKOUT_SUBTOTAL, false));
  // Clearing bit 4 leaves the other three: 15 - 4 = 11.
  EXPECT_EQ(flags, 11u);
}

TEST(StoreCheckout, SubtotalRequestSkipsZeroQuantities) {
  StoreCartDoubles::Reset();
  StoreCart cart;
  StoreCartInit(&cart);
  StoreCartAdd(&cart, 61);
  StoreCartAdd(&cart, 58);
  ASSERT_EQ(cart.count, 2u);
  uint32_t ids[STORE_PRODUCTS], q[STORE_PRODUCTS];
  // Starts as true so that the false expected below proves the call writes the flag even when no
  // quantity is 0.
  bool     zero = true;
  EXPECT_EQ(StoreSubtotalRequest(&cart, ids, q, &zero), 2u);
  EXPECT_FALSE(zero);
  EXPECT_EQ(ids[1], StoreGetServerProductId(58));
  // A quantity of 0 keeps the entry in the cart. Product 61 is still first when its quantity
  // returns to 1 further down.
  StoreCartSetQuantity(&cart, 61, 0);
  EXPECT_EQ(StoreSubtotalRequest(&cart, ids, q, &zero), 1u);
  EXPECT_TRUE(zero);
  // The skipped entry leaves no gap: product 58 moves from slot 1 to slot 0.
  EXPECT_EQ(ids[0], StoreGetServerProductId(58));

  // The record lists every entry in cart order at its offsets.
  StoreCartSetQuantity(&cart, 61, 1);
  StoreCheckoutRecord rec = {};
  StoreCheckoutFillItems(&cart, &rec);
  EXPECT_EQ(WordAt(&rec, 0), 2u);
  EXPECT_EQ(WordAt(&rec, 4), StoreGetServerProductId(61));
  EXPECT_EQ(WordAt(&rec, 8), StoreGetServerProductId(58));
  // Quantities start at 404, after the count and 100 ids of four bytes each: 4 + 100 * 4. Entry i
  // has its id at 4 + 4 * i and its quantity at 404 + 4 * i.
  EXPECT_EQ(WordAt(&rec, 404), StoreCartGetQuantity(&cart, 61));
  EXPECT_EQ(WordAt(&rec, 408), StoreCartGetQuantity(&cart, 58));
}

// A subtotal record's bytes.
std::vector<uint8_t> Subtotal(uint32_t result, uint32_t currency, std::vector<std::pair<uint32_t, int32_t>> options,
                              size_t bytes = STORE_SUBTOTAL_BYTES) {
  // Built at full size whatever `bytes` says, so the writes below stay in bounds; the cut comes
  // last.
  std::vector<uint8_t> b(STORE_SUBTOTAL_BYTES, 0);
  auto put = [&](size_t at, uint32_t v) { memcpy(&b[at], &v, 4); };
  put(0, result);
  put(8, currency);
  const float total = 12.5f;
  // The five amounts start at byte 16, so this is the last one: 16 + 4 * 4 = 32.
  memcpy(&b[32], &total, 4);
  // The count is written as given, even when it is over the limit, so that a test can make a
  // record the reader must refuse.
  put(36, uint32_t(options.size()));
  // Sixteen slots fill the record exactly: types take bytes 40 to 103 and values 104 to 167. A
  // 17th type would overwrite the first value.
  for (size_t i = 0; i < options.size() && i < 16; ++i) {
    put(40 + 4 * i, options[i].first);
    put(104 + 4 * i, uint32_t(options[i].second));
  }
  b.resize(bytes);
  return b;
}

TEST(StoreCheckout, SubtotalOutsideTheLimitsIsAFailedSubtotal) {
  StoreSubtotal s;
  // Currency 3 is the highest one accepted; 4 is the first refused below.
  auto          ok = Subtotal(0, 3, {{1, -1}, {8, -1}});
  ASSERT_TRUE(StoreSubtotalRead(ok.data(), ok.size(), &s));
  EXPECT_EQ(s.optionCount, 2u);
  EXPECT_EQ(s.types[1], 8u);
  EXPECT_EQ(s.amounts[4], 12.5f);
  // The records break one limit each: currency 4, 14 options, 100 bytes instead of 168, and 8
  // bytes. The last also carries result 34, which must not survive the read, or the page would ask
  // again instead of showing the error.
  const std::vector<uint8_t> bad[] = {
      Subtotal(0, 4, {{1, -1}}),
      Subtotal(0, 0, std::vector<std::pair<uint32_t, int32_t>>(14, {1, -1})),
      Subtotal(0, 0, {{1, -1}}, 100),
      Subtotal(STORE_SUBTOTAL_NOT_READY, 0, {}, 8),
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(StoreSubtotalRead(b.data(), b.size(), &s));
    EXPECT_NE(s.result, 0u);
    // A fresh count for each record, so the error comes from the result itself and not from a run
    // of 34s.
    uint32_t count = 0;
    EXPECT_EQ(StoreSubtotalActionFor(s.result, &count), STORE_SUBTOTAL_ERROR);
  }
}

TEST(StoreCheckout, NotReadyIsAskedAgainUntilTheSixtiethAnswer) {
  uint32_t count = 0;
  // Answers 1 to 59 are asked again; the 60th follows the loop.
  for (int i = 1; i < 60; ++i)
    ASSERT_EQ(StoreSubtotalActionFor(STORE_SUBTOTAL_NOT_READY, &count), STORE_SUBTOTAL_ASK_AGAIN) << i;
  // This answer must also set the count back to 0. Otherwise the next 34 would count as the 61st
  // and give the error box again.
  EXPECT_EQ(StoreSubtotalActionFor(STORE_SUBTOTAL_NOT_READY, &count), STORE_SUBTOTAL_ERROR);
  // The box's retry starts over: another 59 are asked again.
  EXPECT_EQ(StoreSubtotalActionFor(STORE_SUBTOTAL_NOT_READY, &count), STORE_SUBTOTAL_ASK_AGAIN);
  EXPECT_EQ(StoreSubtotalActionFor(0, &count), STORE_SUBTOTAL_SHOW);
  EXPECT_EQ(count, 0u);
  // Any result other than 0 and 34 is an error at once, without a retry.
  EXPECT_EQ(StoreSubtotalActionFor(7, &count), STORE_SUBTOTAL_ERROR);
}

TEST(StoreAddress, CountryOrder) {
  struct C {
    const wchar_t *name, *code;
  };
  std::vector<C> list = {{L"Zeta", L"ZZ"},   {L"united", L"US"}, {L"alpha", L"AL"}, {L"Italy", L"IT"},
                         {L"Beta", L"BE"},   {L"Canada", L"CA"}, {L"x", L"__"},     {L"Britain", L"GB"},
                         {L"Spain", L"ES"},  {L"france", L"FR"}, {L"Germany", L"DE"}, {L"ALPHA2", L"A2"}};
  // StoreCompareCountries tells whether its first country sorts after its second, while std::sort
  // asks whether a comes before b. Passing b first turns one into the other and still gives false
  // for equal entries, as std::sort requires.
  std::sort(list.begin(), list.end(),
            [](const C& a, const C& b) { return StoreCompareCountries(b.name, b.code, a.name, a.code); });
  std::vector<std::wstring> codes;
  for (const C& c : list)
    codes.push_back(c.code);
  // The priority codes keep their own order whatever their names. The rest follow by name without
  // regard to case, so "alpha" comes before "ALPHA2"; by character code the capitals would come
  // first.
  const std::vector<std::wstring> expected = {L"__", L"CA", L"FR", L"DE", L"IT", L"ES",
                                              L"GB", L"US", L"AL", L"A2", L"BE", L"ZZ"};
  EXPECT_EQ(codes, expected);
  EXPECT_TRUE(StoreCompareCountries(L"b", L"US", L"a", L"US"));  // equal priority codes compare their names
  // By character code "a" (0x61) would sort after "B" (0x42) and this would be true.
  EXPECT_FALSE(StoreCompareCountries(L"a", L"US", L"B", L"US"));
  EXPECT_TRUE(StoreCompareCountries(L"b", L"ZZ", L"A", L"YY"));
}

TEST(StoreAddress, FieldsShownAndComplete) {
  auto us = StoreAddressShownFor(L"US", L"NY");
  EXPECT_TRUE(us.stateList);
  EXPECT_FALSE(us.stateName);
  EXPECT_FALSE(us.region);
  EXPECT_TRUE(StoreAddressShownFor(L"US", L"Ot").stateName);
  // The state "Ot" opens the state name only under "US"; a state left over from an earlier country
  // has no effect.
  EXPECT_FALSE(StoreAddressShownFor(L"FR", L"Ot").stateName);
  auto ot = StoreAddressShownFor(L"Ot", nullptr);
  EXPECT_TRUE(ot.region);
  EXPECT_FALSE(ot.stateList);

  // The second street line is empty throughout this test and never keeps the address from being
  // complete.
  StoreAddressInput in = {L"1 Main St", L"", L"Town", L"", L"", L"12345", L"US", L"Ot"};
  EXPECT_FALSE(StoreAddressIsComplete(&in));  // the state name is shown and empty
  in.stateName = L"Somewhere";
  EXPECT_TRUE(StoreAddressIsComplete(&in));
  // "__" is a list entry that stands for no country, so it counts the same as null.
  in.country = L"__";
  EXPECT_FALSE(StoreAddressIsComplete(&in));
  in.country = nullptr;
  EXPECT_FALSE(StoreAddressIsComplete(&in));
  // The state name is still filled in, but "Ot" shows the region name instead, and only shown
  // fields are required.
  in.country = L"Ot";
  EXPECT_FALSE(StoreAddressIsComplete(&in));  // region empty
  in.regionName = L"Region";
  EXPECT_TRUE(StoreAddressIsComplete(&in));
  in.postalCode = L"";
  EXPECT_FALSE(StoreAddressIsComplete(&in));
}

TEST(StoreAddress, RecordFields) {
  StoreCheckoutRecord rec = {};
  // The field holds 63 characters and a terminator. The first line takes 32 and the line feed 1,
  // which leaves 30 of the second line's 32.
  const std::wstring  line1(32, L'a'), line2 = L"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbXYZ";  // 32 each
  // State name, region name and state are filled although France shows none of them, to prove that
  // hidden input stays out of the record.
  StoreAddressInput   in = {line1.c_str(), line2.c_str(), L"Paris", L"ignored", L"ignored", L"75001", L"FR", L"NY"};
  StoreAddressFill(&in, &rec);
  const std::wstring street = TextAt(&rec, 960, 64);
  EXPECT_EQ(street.size(), 63u);
  EXPECT_EQ(street, line1 + L"\n" + line2.substr(0, 30));
  EXPECT_EQ(TextAt(&rec, 1088, 28), L"Paris");
  EXPECT_EQ(TextAt(&rec, 1144, 3), L"Ot");  // not the United States
  EXPECT_EQ(TextAt(&rec, 1150, 28), L"");
  EXPECT_EQ(TextAt(&rec, 1206, 3), L"FR");
  EXPECT_EQ(TextAt(&rec, 1212, 28), L"");
  EXPECT_EQ(TextAt(&rec, 1396, 12), L"75001");

  in.country = L"US";
  in.state   = L"Ot";
  in.street2 = L"";
  // The record is not zeroed between fills. The street shrinks from 63 characters to 32, so the
  // copy must write its own terminator to hide the old tail.
  StoreAddressFill(&in, &rec);
  EXPECT_EQ(TextAt(&rec, 960, 64), line1);
  EXPECT_EQ(TextAt(&rec, 1144, 3), L"Ot");
  EXPECT_EQ(TextAt(&rec, 1150, 28), L"ignored");
  // A field's whole size typed is cut to keep its terminator.
  const std::wstring city(40, L'c');
  in.city = city.c_str();
  StoreAddressFill(&in, &rec);
  EXPECT_EQ(TextAt(&rec, 1088, 28), city.substr(0, 27));
  // The city's 28 units end at 1088 + 56 = 1144, where the state code starts. The mask keeps its
  // first unit.
  EXPECT_EQ(WordAt(&rec, 1144) & 0xFFFF, uint32_t(L'O'));  // the next field is untouched by the city
}

// StoreCopyField cuts at size - 1, so an edit as long as its field would lose the last typed
// character without notice.
TEST(StoreAddress, EditsLeaveRoomForTheTerminator) {
  EXPECT_LT(STORE_ADDRESS_CITY_CHARS, 28u);
  EXPECT_LT(STORE_ADDRESS_NAME_CHARS, 28u);
  EXPECT_LT(STORE_ADDRESS_POSTAL_CHARS, 12u);
  EXPECT_LT(STORE_PAYMENT_HOLDER_CHARS, 64u);
  EXPECT_LT(STORE_PAYMENT_ACCOUNT_CHARS, 64u);
  EXPECT_LT(STORE_PAYMENT_ACCOUNT3_CHARS, 10u);
  EXPECT_LT(STORE_PAYMENT_CODE_CHARS, 6u);
}

StoreSubtotal Offer(std::vector<std::pair<uint32_t, int32_t>> options) {
  auto          b = Subtotal(0, 0, options);
  StoreSubtotal s;
  // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
  // that returns one.
  EXPECT_TRUE(StoreSubtotalRead(b.data(), b.size(), &s));
  return s;
}

TEST(StorePayment, OptionLists) {
  StorePaymentOptions o;
  // Type 3 gets no entry, so list positions and option indices part: list entry 0 stands for
  // option 1, and entry 1 for option 2.
  StoreSubtotal       s = Offer({{3, -1}, {1, -1}, {8, -1}});
  StorePaymentBuildOptions(&s, &o);
  ASSERT_EQ(o.count, 2u);
  EXPECT_EQ(o.entries[0].option, 1u);
  EXPECT_EQ(o.entries[0].label, 34854u);
  EXPECT_EQ(o.entries[1].option, 2u);
  EXPECT_EQ(o.types[o.entries[1].option], 8u);
  EXPECT_EQ(o.entries[1].label, 34861u);
  EXPECT_EQ(o.selected, 0u);
  EXPECT_FALSE(o.storedFound);

  // A value other than -1 marks a stored option. It is selected even though it comes last, ahead
  // of the usual first entry.
  s = Offer({{1, -1}, {8, -1}, {13, 4}});
  StorePaymentBuildOptions(&s, &o);
  ASSERT_EQ(o.count, 3u);
  EXPECT_TRUE(o.storedFound);
  EXPECT_EQ(o.selected, 2u);
  EXPECT_TRUE(o.entries[2].stored);
  EXPECT_EQ(o.entries[2].label, 34866u);
  EXPECT_EQ(o.values[o.entries[2].option], 4);

  // Types 0 and above 13 cannot be offered: left out, the rest kept.
  s = Offer({{0, -1}, {14, -1}, {5, -1}, {4, -1}, {99, -1}});
  StorePaymentBuildOptions(&s, &o);
  ASSERT_EQ(o.count, 1u);
  // Only type 4 is left, and its entry keeps the subtotal's index 3, so types and values are still
  // looked up by that index.
  EXPECT_EQ(o.entries[0].option, 3u);
  s = Offer({});
  StorePaymentBuildOptions(&s, &o);
  EXPECT_EQ(o.count, 0u);
  // With nothing to select the value is STORE_OPTIONS, 14, one past the last possible entry, and
  // not the list's count of 0. Compare it with the count before using it as an index.
  EXPECT_EQ(o.selected, uint32_t(STORE_OPTIONS));
}

TEST(StorePayment, FieldsShownPerType) {
  EXPECT_TRUE(StorePaymentShownFor(8).checkBox);
  EXPECT_FALSE(StorePaymentShownFor(9).checkBox);
  EXPECT_TRUE(StorePaymentShownFor(9).startDate);
  EXPECT_FALSE(StorePaymentShownFor(12).expiry);
  EXPECT_TRUE(StorePaymentShownFor(12).account);
  EXPECT_FALSE(StorePaymentShownFor(13).card);
  EXPECT_FALSE(StorePaymentShownFor(13).line);
  EXPECT_TRUE(StorePaymentShownFor(11).expiry);
}

TEST(StorePayment, CardCheck) {
  StorePaymentInput in = {1, L"A Holder", L"4111111111111111", L"123", L"", L"", L"", L"", false, 5, 2030, 1, 2020};
  // Type 1 needs at least three characters of code and type 4 needs four. Type 0 is never
  // complete, and type 13 is complete with no code because it shows no card fields.
  const struct {
    uint32_t       type;
    const wchar_t* code;
    bool           complete;
  } codes[] = {{1, L"12", false}, {1, L"123", true}, {4, L"123", false}, {4, L"1234", true},
               {5, L"1234", true}, {2, L"123", true}, {0, L"1234", false}, {13, L"", true}};
  for (const auto& c : codes) {
    in.type = c.type;
    in.code = c.code;
    EXPECT_EQ(StorePaymentIsComplete(&in), c.complete) << c.type << " " << c.code;
  }
  in.type   = 1;
  in.code   = L"123";
  in.holder = L"";
  EXPECT_FALSE(StorePaymentIsComplete(&in));
  in.holder = L"A Holder";

  // Start dates: the month of expiry is too late, the month before is fine.
  in.type = 8;
  // The year decides before the month: 12/2029 to 1/2030 passes although 12 is above 1, and 1/2031
  // to 12/2030 fails although 1 is below 12. The issue number is empty throughout, so it is not
  // required.
  const struct {
    uint32_t m1, y1, m2, y2;
    bool     complete;
  } dates[] = {{5, 2030, 5, 2030, false}, {4, 2030, 5, 2030, true}, {12, 2029, 1, 2030, true},
               {1, 2031, 12, 2030, false}, {6, 2030, 5, 2030, false}};
  for (const auto& d : dates) {
    in.startMonth  = d.m1;
    in.startYear   = d.y1;
    in.expiryMonth = d.m2;
    in.expiryYear  = d.y2;
    in.type        = 8;
    EXPECT_EQ(StorePaymentIsComplete(&in), d.complete);
    in.type = 9;
    EXPECT_EQ(StorePaymentIsComplete(&in), d.complete);
  }
  // These dates fail by themselves, so only the checked box can make type 8 complete.
  in.startMonth = in.expiryMonth = 5;
  in.startYear = in.expiryYear = 2030;
  in.noStartDate               = true;
  in.type                      = 8;
  EXPECT_TRUE(StorePaymentIsComplete(&in));
  in.type = 9;  // no check box on type 9
  EXPECT_FALSE(StorePaymentIsComplete(&in));

  // Start and expiry are still both 5/2030 and the box is now off, yet type 12 passes once its
  // three account fields are filled: it has no date check.
  in.type        = 12;
  in.noStartDate = false;
  EXPECT_FALSE(StorePaymentIsComplete(&in));
  in.account1 = L"a";
  in.account2 = L"b";
  in.account3 = L"c";
  EXPECT_TRUE(StorePaymentIsComplete(&in));
}

TEST(StorePayment, RecordFields) {
  StoreCheckoutRecord rec = {};
  StorePaymentInput   in  = {8, L"A Holder", L"4111111111111111", L"1234", L"", L"", L"", L"042", false, 3, 2031, 11, 2024};
  StorePaymentFill(&in, L"2031", &rec);
  EXPECT_EQ(WordAt(&rec, 804), 8u);
  EXPECT_EQ(TextAt(&rec, 808, 6), L"1234");
  // The issue text is read as decimal; the leading zero does not make it octal, which would give
  // 34.
  EXPECT_EQ(WordAt(&rec, 820), 42u);
  EXPECT_EQ(WordAt(&rec, 824), 11u);
  // The start year is stored as its last two digits, 2024 as 24, while the expiry text keeps all
  // four.
  EXPECT_EQ(WordAt(&rec, 828), 24u);
  EXPECT_EQ(TextAt(&rec, 832, 64), L"A Holder");
  EXPECT_EQ(TextAt(&rec, 1268, 64), L"4111111111111111");
  // The month is padded to two digits, and the year comes from the separate text argument.
  EXPECT_EQ(TextAt(&rec, 1420, 64), L"03/2031");

  in.noStartDate = true;
  StorePaymentFill(&in, L"2031", &rec);
  // The earlier 11 and 24 must be overwritten with 0, since the same record is filled again.
  EXPECT_EQ(WordAt(&rec, 824), 0u);
  EXPECT_EQ(WordAt(&rec, 828), 0u);

  StoreCheckoutRecord acc = {};
  in                      = {12, L"H", L"N", L"123", L"first", L"second", L"12345678", L"", false, 1, 2030, 1, 2020};
  StorePaymentFill(&in, L"2030", &acc);
  EXPECT_EQ(TextAt(&acc, 1420, 64), L"");  // no expiry for type 12
  EXPECT_EQ(TextAt(&acc, 1548, 64), L"first");
  EXPECT_EQ(TextAt(&acc, 1676, 64), L"second");
  EXPECT_EQ(TextAt(&acc, 1804, 10), L"12345678");
  // An empty issue text gives 0.
  EXPECT_EQ(WordAt(&acc, 820), 0u);
}

TEST(StoreAccount, Age) {
  // Born on 14 December 2013, today 14 December 2026: 13.
  EXPECT_TRUE(StoreAccountAgeIsEnough(2013, 12, 14, 2026, 12, 14));
  // One day before the birthday the age is still 12, and 13 is needed.
  EXPECT_FALSE(StoreAccountAgeIsEnough(2013, 12, 15, 2026, 12, 14));
  // The day counts only within the birth month. November has passed, so day 30 against day 1 does
  // not matter.
  EXPECT_TRUE(StoreAccountAgeIsEnough(2013, 11, 30, 2026, 12, 1));
  EXPECT_FALSE(StoreAccountAgeIsEnough(2014, 1, 1, 2026, 12, 31));
  EXPECT_EQ(StoreAccountAge(2000, 2, 29, 2026, 3, 1), 26);
}

TEST(StoreAccount, Phone) {
  // The full stop and the "a" go. The text is edited in place and can only get shorter, so the
  // buffer is large enough.
  wchar_t text[32] = L"+1 (555) 123.45a67-8";
  EXPECT_TRUE(StorePhoneClean(text));
  EXPECT_EQ(std::wstring(text), L"+1 (555) 1234567-8");
  EXPECT_TRUE(StorePhoneIsComplete(text));  // 12 digits
  wchar_t ten[] = L"555 123 4567";
  EXPECT_FALSE(StorePhoneClean(ten));
  EXPECT_TRUE(StorePhoneIsComplete(ten));
  wchar_t slashes[] = L"x1\\2/3X";
  EXPECT_FALSE(StorePhoneClean(slashes));
  // Only digits count towards the nine: this has eight and a dash.
  EXPECT_FALSE(StorePhoneIsComplete(L"1234-5678"));
  EXPECT_TRUE(StorePhoneIsComplete(L"123456789"));
}

TEST(StoreAccount, NamesPasswordsAndEmail) {
  // Five characters is the shortest name, and the first must be a letter; digits may follow.
  EXPECT_TRUE(StoreAccountNameIsValid(L"abcde"));
  EXPECT_TRUE(StoreAccountNameIsValid(L"Z1234"));
  EXPECT_FALSE(StoreAccountNameIsValid(L"1abcd"));
  EXPECT_FALSE(StoreAccountNameIsValid(L"abcd"));
  EXPECT_FALSE(StoreAccountNameIsValid(nullptr));

  EXPECT_TRUE(StorePasswordIsValid(L"abcdefg1", L"abcdefg1"));
  // The repeat is compared without regard to case.
  EXPECT_TRUE(StorePasswordIsValid(L"abcdefg1", L"ABCDEFG1"));
  // The next three fail in turn for having no digit, for starting with a digit, and for having
  // seven characters instead of eight.
  EXPECT_FALSE(StorePasswordIsValid(L"abcdefgh", L"abcdefgh"));
  EXPECT_FALSE(StorePasswordIsValid(L"1abcdefg", L"1abcdefg"));
  EXPECT_FALSE(StorePasswordIsValid(L"abcdef1", L"abcdef1"));
  EXPECT_FALSE(StorePasswordIsValid(L"abcdefg1", L"abcdefg2"));
  // Only the first 16 characters are compared and searched.
  EXPECT_TRUE(StorePasswordIsValid(L"abcdefghijklmno1xyz", L"abcdefghijklmno1abc"));
  // The only digit is the 17th character, past the part that is searched.
  EXPECT_FALSE(StorePasswordIsValid(L"abcdefghijklmnop1", L"abcdefghijklmnop1"));

  EXPECT_TRUE(StoreEmailIsValid(L"unlinked@realm.example"));
  EXPECT_FALSE(StoreEmailIsValid(L"@realm.example"));
  EXPECT_FALSE(StoreEmailIsValid(L"a@b@realm.example"));
  EXPECT_FALSE(StoreEmailIsValid(L"a@realm"));
  // 60 + 5 = 65 characters, one over the limit.
  EXPECT_FALSE(StoreEmailIsValid((std::wstring(60, L'a') + L"@b.cd").c_str()));
}

TEST(StoreAccount, LinkBufferIsBoundedAndTerminated) {
  wchar_t            buf[STORE_LINK_BUFFER_CHARS];
  const std::wstring name(50, L'n'), password(30, L'p');
  StoreLinkFill(name.c_str(), password.c_str(), buf);
  // The name fills 0 to 34 with its terminator at 35. The password fills 36 to 50 with its
  // terminator at 51, the last of the 52.
  EXPECT_EQ(std::wstring(buf), name.substr(0, 35));
  EXPECT_EQ(std::wstring(buf + 36), password.substr(0, 15));
  // Shorter texts go into the same buffer, so each needs its terminator right after its last
  // character.
  StoreLinkFill(L"shop", L"secret", buf);
  EXPECT_EQ(std::wstring(buf), L"shop");
  EXPECT_EQ(std::wstring(buf + 36), L"secret");
}

TEST(StoreAccount, RecordOffsets) {
  // Fields are written by member and read back by byte offset, so a moved or resized member shows
  // up here.
  StoreAccountRecord rec = {};
  rec.birthYear          = 1990;
  StoreCopyField(rec.accountName, 36, L"shopper");
  StoreCopyField(rec.email, 64, L"unlinked@realm.example");
  rec.checkBox = 1;
  EXPECT_EQ(WordAt(&rec, 0), 1990u);
  EXPECT_EQ(TextAt(&rec, 16, 36), L"shopper");
  EXPECT_EQ(TextAt(&rec, 1296, 64), L"unlinked@realm.example");
  EXPECT_EQ(WordAt(&rec, 1424), 1u);
}

}  // namespace
