// The ground-cover atlas's packing (two 512 x 512 textures side by side,
// sixteen filling 2,048 x 2,048, seventeen over the budget, mixed sizes
// without overlap), the size classes, and the clusters' distance fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "base/rtl/math.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/map/zones/zoneset.h"

using namespace IZones;

namespace {

using Sizes = std::vector<std::pair<uint32_t, uint32_t>>;

// Class 0 is expected both for a true 8 x 8 and for each refused size: 1,024 is too wide, 8 x 16
// is higher than wide, 32 x 8 is wider than 2:1, 12 is no power of two and 4 is too small. 64 x 32
// is 2^11 texels, hence 11 - 6 = 5.
TEST(ZoneAtlas, SizeClasses) {
  struct {
    uint32_t w, h, k;
  } const cases[] = {{8, 8, 0},     {16, 8, 1},   {16, 16, 2},  {512, 256, 11}, {512, 512, 12},
                     {1024, 512, 0}, {8, 16, 0},  {32, 8, 0},   {12, 8, 0},     {4, 4, 0},
                     {64, 32, 5}};
  for (const auto& c : cases)
    EXPECT_EQ(c.k, TextureClass(c.w, c.h)) << c.w << " x " << c.h;
}

// Two of class 12 need one node of class 13, and one of each class above, so the root drops from
// 16 to 13.
TEST(ZoneAtlas, TwoOf512SideBySide) {
  const AtlasPack p = PackAtlas(Sizes{{512, 512}, {512, 512}});
  EXPECT_FALSE(p.overBudget);
  EXPECT_EQ(1024u, p.width);  // class 13
  EXPECT_EQ(512u, p.height);
  // Sorted by class and index, descending: texture 1 takes the first leaf.
  EXPECT_EQ((std::pair<uint32_t, uint32_t>{512, 0}), p.offsets[0]);
  EXPECT_EQ((std::pair<uint32_t, uint32_t>{0, 0}), p.offsets[1]);
}

TEST(ZoneAtlas, SixteenFillTheBudgetAndSeventeenExceedIt) {
  const AtlasPack p = PackAtlas(Sizes(16, {512, 512}));
  EXPECT_FALSE(p.overBudget);
  EXPECT_EQ(2048u, p.width);
  EXPECT_EQ(2048u, p.height);
  // Sixteen distinct offsets, all multiples of 512 below 2,048, can only be the full 4 x 4 grid,
  // so this also proves that no two textures overlap.
  std::set<std::pair<uint32_t, uint32_t>> cells(p.offsets.begin(), p.offsets.end());
  EXPECT_EQ(16u, cells.size());
  for (const auto& [x, y] : cells) {
    EXPECT_EQ(0u, x % 512);
    EXPECT_EQ(0u, y % 512);
    EXPECT_LT(x, 2048u);
    EXPECT_LT(y, 2048u);
  }
  LogCapture log;
  const AtlasPack over = PackAtlas(Sizes(17, {512, 512}));
  EXPECT_TRUE(over.overBudget);
  EXPECT_EQ(2048u, over.width);
  EXPECT_EQ(2048u, over.height);
  // A refused pack still returns one offset per texture, each left at its initial (0, 0).
  for (const auto& o : over.offsets)
    EXPECT_EQ((std::pair<uint32_t, uint32_t>{0, 0}), o);
  EXPECT_EQ(1, log.Count("Maximum groundcover texture budget exceeded"));
}

TEST(ZoneAtlas, MixedSizesDoNotOverlap) {
  const Sizes     sizes{{512, 512}, {256, 128}, {8, 8},  {16, 8},   {64, 64}, {1024, 8},
                        {128, 256}, {32, 16},   {32, 32}, {512, 256}, {16, 16}, {8, 8}};
  const AtlasPack p = PackAtlas(sizes);
  ASSERT_FALSE(p.overBudget);
  std::vector<std::pair<uint32_t, uint32_t>> extent(sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    const uint32_t k = TextureClass(sizes[i].first, sizes[i].second);
    // The extent comes from the class and not from the given size, since 1,024 x 8 and 128 x 256
    // are packed as 8 x 8.
    extent[i]        = {8u << ((k + 1) >> 1), 8u << (k >> 1)};  // odd sizes count as 8 x 8
    EXPECT_LE(p.offsets[i].first + extent[i].first, p.width) << i;
    EXPECT_LE(p.offsets[i].second + extent[i].second, p.height) << i;
  }
  for (size_t i = 0; i < sizes.size(); ++i)
    for (size_t j = i + 1; j < sizes.size(); ++j) {
      // Two rectangles are apart if one ends at or before the other's start on either axis; tiles
      // that share an edge pass.
      const bool apart = p.offsets[i].first + extent[i].first <= p.offsets[j].first ||
                         p.offsets[j].first + extent[j].first <= p.offsets[i].first ||
                         p.offsets[i].second + extent[i].second <= p.offsets[j].second ||
                         p.offsets[j].second + extent[j].second <= p.offsets[i].second;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
  // 512 x 512, 512 x 256 and the rest (under 128 x 256 together) fit
  // class 13.
  EXPECT_EQ(1024u, p.width);
  EXPECT_EQ(512u, p.height);
}

// 255 (1 - (d - fade start) / 768) with the runtime's approximate root.
double Faded(float d, float start) {
  float r = d * d;
  // Replaces r with its root in place. Using the same approximation as the runtime keeps its error
  // out of the comparison.
  MathFastSqrt(&r);
  // Clamped at 0 only. Nearer than `start` the result would exceed 255, so the table gives those
  // cases as a plain 255.
  return std::max(255.0 * (1 - (r - start) / 768), 0.0);
}

TEST(ZoneAtlas, ClusterFadeByDistance) {
  ZoneMap m;
  m.detail = 1;  // radius 96 (1,920 / 96 + 3) = 2,208, fading from 1,440
  ZoneCluster c;
  struct {
    float  d;
    double opacity;
  } const cases[] = {{0, 255}, {1000, 255}, {1824, Faded(1824, 1440)}, {2100, Faded(2100, 1440)},
                     {2300, 0}};
  for (const auto& k : cases) {
    // Only this coordinate changes, so the distance from the default view position is d itself. At
    // 1,824 the fade is half done, (1,824 - 1,440) / 768 = 0.5, or about 127.5; 2,300 lies past
    // the radius.
    c.centre[0] = k.d;
    EXPECT_NEAR(k.opacity, (double)ClusterFade(m, c), 0.5) << k.d;
  }
  // The fade keeps its length of 768 at the larger radius: 7,968 - 768 = 7,200.
  m.detail    = 2;  // radius 96 (7,680 / 96 + 3) = 7,968
  c.centre[0] = 7500;
  EXPECT_NEAR(Faded(7500, 7200), (double)ClusterFade(m, c), 0.5);
}

}  // namespace
