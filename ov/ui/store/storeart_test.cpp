// The art cache: one download request and one open per file, one ready
// broadcast, the file closed once read; the prefetch by region.
#include "ov/ui/store/storeart.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ov/ui/store/storecart.h"
#include "ov/ui/store/testing/art_doubles.h"
#include "ov/ui/store/testing/cart_doubles.h"

namespace {

using StoreArtDoubles::S;

class StoreArtTest : public testing::Test {
 protected:
  void SetUp() override {
    StoreArtClear();
    StoreArtDoubles::Reset();
    StoreCartDoubles::Reset();
  }
  void TearDown() override { StoreArtClear(); }
  size_t ReadyBroadcasts(uint32_t id) {
    size_t n = 0;
    for (const auto& s : StoreCartDoubles::S().sent)
      n += s.msgId == STORE_MSG_ART_READY && s.a == id;
    return n;
  }
};

TEST_F(StoreArtTest, RequestsOnceOpensOnceBroadcastsOnceAndCloses) {
  EXPECT_FALSE(StoreArtRequest(0, true));
  EXPECT_TRUE(S().requested.empty());
  // Still downloading: asked of the download layer once.
  EXPECT_FALSE(StoreArtRequest(500, true));
  EXPECT_FALSE(StoreArtIsReady(500));
  EXPECT_EQ(std::vector<uint32_t>{500}, S().requested);
  // Downloaded but not read yet: opened once and polled.
  S().present.insert(500);
  EXPECT_FALSE(StoreArtRequest(500, false));
  EXPECT_FALSE(StoreArtRequest(500, false));
  EXPECT_EQ(std::vector<uint32_t>{500}, S().opened);
  EXPECT_EQ(1u, StoreArtOpenFiles());
  // Read: ready ever after, one broadcast, closed even when not asked to.
  S().read.insert(500);
  EXPECT_TRUE(StoreArtRequest(500, false));
  EXPECT_TRUE(StoreArtIsReady(500));
  EXPECT_TRUE(StoreArtRequest(500, false));
  EXPECT_EQ(1u, ReadyBroadcasts(500));
  EXPECT_EQ(std::vector<uint32_t>{500}, S().closed);
  EXPECT_EQ(0u, StoreArtOpenFiles());
  EXPECT_EQ(std::vector<uint32_t>{500}, S().requested);
  EXPECT_EQ(std::vector<uint32_t>{500}, S().opened);
}

TEST_F(StoreArtTest, PrefetchTakesTheRegionsProductsAndLeavesNoFileOpen) {
  const uint32_t region = 4;
  const ConstStoreCategory* category = ConstStoreGetCategory(1);
  std::set<uint32_t> expected;
  for (const ConstStoreProduct* const* p = category->first; p <= category->last; ++p)
    if ((*p)->region == region || (*p)->region == 0)
      for (uint32_t id : {(*p)->image, (*p)->art[0], (*p)->art[1], (*p)->art[2]})
        if (id)
          expected.insert(id);
  ASSERT_FALSE(expected.empty());
  StoreArtPrefetchCategory(category, region);
  EXPECT_EQ(expected, std::set<uint32_t>(S().requested.begin(), S().requested.end()));
  EXPECT_EQ(expected.size(), S().requested.size());
  // Every file arrives and is read: after the next prefetch all are ready
  // and none stays open.
  S().present = expected;
  StoreArtPrefetchCategory(category, region);
  EXPECT_EQ(expected.size(), StoreArtOpenFiles());
  S().read = expected;
  StoreArtPrefetchCategory(category, region);
  StoreArtPrefetchCategory(category, region);
  EXPECT_EQ(0u, StoreArtOpenFiles());
  EXPECT_EQ(expected.size(), S().closed.size());
  for (uint32_t id : expected)
    EXPECT_EQ(1u, ReadyBroadcasts(id)) << id;
  EXPECT_EQ(expected.size(), S().requested.size());
}

}  // namespace
