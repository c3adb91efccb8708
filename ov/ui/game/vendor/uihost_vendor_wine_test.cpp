// The merchant's window under Wine in the program's own start-up
// (uihost_run's "vendor-merchant" case, testing/uihost_vendor_run.cpp)
// against the realm's outpost world: the merchant's two services open the
// window of two tabs; with the system's mouse and keyboard a purchase of 4
// potions reaches the backpack and the gold follows, the third purchase is
// refused with its text, 15 of a stack of 40 are sold, and the sale of the
// equipped sword asks first. The realm logs each transaction.

#include "net/realm/realmagent.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostVendor : public UiHostInWorldRealmLog {};

TEST_F(UiHostVendor, BuyAndSellAtTheMerchant) {
  ASSERT_EQ(0, Run("vendor-merchant", L"-windowed", 120000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: vendor nothing to click")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"2"}), Lines(s_log, "uihost: vendor pages ")) << s_log;
  // 3 typed, the up arrow: 4 potions at 21 gold.
  EXPECT_EQ((std::vector<std::string>{"4"}), Lines(s_log, "uihost: vendor quantity ")) << s_log;
  std::string realm;
  realm = RealmLog();
  // The realm logged each transaction: two purchases of 4, the third refused.
  EXPECT_EQ(1u, Count(realm, "Realm: merchant purchase 1: item 950, quantity 4, for 84 gold")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: merchant purchase 2: item 950, quantity 4, for 84 gold")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: merchant transaction 1 refused, reason 8")) << realm;
  EXPECT_EQ(1u, Count(s_log, "uihost: vendor refused")) << s_log;
  EXPECT_EQ(1u, Count(realm, "Realm: merchant sale: item 955, quantity 15, for 60 gold")) << realm;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: vendor confirm ")) << s_log;
  // The gold: 1,250, less 84 twice, plus 60.
  const std::vector<std::string> gold = Lines(s_log, "uihost: vendor gold ");
  ASSERT_GE(gold.size(), 3u) << s_log;
  EXPECT_EQ(gold.back(), "1142") << s_log;
  ExpectPicture("vendor-buy", 3.0, 0.02, s_log);
  ExpectPicture("vendor-refused", 3.0, 0.02, s_log);
  ExpectPicture("vendor-sell", 3.0, 0.02, s_log);
  ExpectPicture("vendor-confirm", 3.0, 0.02, s_log);
}

}  // namespace
