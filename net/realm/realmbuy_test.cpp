// The store accounts' buying answers: "not ready" once per store open, then
// the four options with the stored one's value; order numbers from 5001.
#include <gtest/gtest.h>

#include "net/realm/realmbuy.h"

TEST(RealmBuyTest, SubtotalOnceNotReadyThenOptionsAndOrderNumbers) {
  RealmBuyReset();
  RealmBuyOnStoreOpen();
  EXPECT_EQ(34u, RealmBuyNextSubtotal().result);
  for (int i = 0; i < 2; ++i) {
    const RealmBuySubtotal s = RealmBuyNextSubtotal();
    EXPECT_EQ(0u, s.result);
    ASSERT_EQ(4u, s.count);
    const uint32_t types[4] = {1, 8, 12, 13}, values[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 4};
    for (uint32_t k = 0; k < 4; ++k) {
      EXPECT_EQ(types[k], s.types[k]);
      EXPECT_EQ(values[k], s.values[k]);
    }
  }
  RealmBuyOnStoreOpen();
  EXPECT_EQ(34u, RealmBuyNextSubtotal().result);
  EXPECT_EQ(5001u, RealmBuyNextOrder());
  EXPECT_EQ(5002u, RealmBuyNextOrder());
  RealmBuyReset();
  EXPECT_EQ(5001u, RealmBuyNextOrder());
}
