// The segment cutting tree: the named cut lists, and 1,000 random segment
// soups against engine/map/path/testdata/bsp_oracle.py (exact rationals,
// every earlier segment tested, no tree).
#include <gtest/gtest.h>

#include <vector>

#include "engine/map/path/pathbuildint.h"
#include "bspcases.inc"

namespace {
PathSegment Seg(double ax, double ay, double bx, double by) {
  PathSegment s;
  PathOrderSegment(ax, ay, bx, by, &s);
  return s;
}

struct Expected {
  double   t;
  uint32_t flag;
};
struct Named {
  const char*           name;
  std::vector<double>   earlier;  // ax, ay, bx, by per segment
  double                s[4];
  std::vector<Expected> expected;
};
}  // namespace

TEST(PathBsp, NamedCutLists) {
  const Named cases[] = {
      {"empty tree", {}, {0, 10, 0, 0}, {{0, 1}, {1, 1}}},
      {"crossing", {-5, 5, 5, 5}, {0, 10, 0, 0}, {{0, 1}, {0.5, 1}, {1, 1}}},
      {"start at an earlier end", {-5, 5, 5, 5}, {5, 5, 10, 0}, {{0, 0}, {1, 1}}},
      {"on an earlier segment", {0, 10, 0, 0}, {0, 8, 0, 2}, {}},
      {"equal to an earlier segment", {0, 10, 0, 0}, {0, 10, 0, 0}, {}},
      {"first half on an earlier one", {0, 15, 0, 5}, {0, 10, 0, 0}, {{0.5, 0}, {1, 1}}},
      {"overlap strictly inside", {0, 7, 0, 3}, {0, 10, 0, 0}, {{0, 1}, {0.3, 0}, {0.7, 0}, {1, 1}}},
      {"through an earlier end", {0, 5, 5, 5}, {-5, 10, 5, 0}, {{0, 1}, {0.5, 0}, {1, 1}}},
      {"touching ranges cover it", {0, 10, 0, 5, 0, 5, 0, 0}, {0, 10, 0, 0}, {}},
      {"a miss", {20, 20, 30, 30}, {0, 10, 0, 0}, {{0, 1}, {1, 1}}},
  };
  for (const Named& c : cases) {
    SCOPED_TRACE(c.name);
    PathBsp*             tree = PathBspCreate(0);
    std::vector<PathCut> cuts;
    PathSegment          clipped;
    for (size_t i = 0; i + 3 < c.earlier.size(); i += 4)
      PathBspCut(tree, Seg(c.earlier[i], c.earlier[i + 1], c.earlier[i + 2], c.earlier[i + 3]), &clipped, &cuts);
    PathBspCut(tree, Seg(c.s[0], c.s[1], c.s[2], c.s[3]), &clipped, &cuts);
    ASSERT_EQ(cuts.size(), c.expected.size());
    for (size_t i = 0; i < cuts.size(); ++i) {
      EXPECT_DOUBLE_EQ(cuts[i].t, c.expected[i].t) << i;
      EXPECT_EQ(cuts[i].flag, c.expected[i].flag) << i;
    }
    PathBspDestroy(tree);
  }
}

TEST(PathBsp, RandomSoupsEqualTheExactOracle) {
  uint32_t flagged = 0, covered = 0;
  for (const auto& soup : kBspSoups) {
    PathBsp*             tree = PathBspCreate(3);
    std::vector<PathCut> cuts;
    PathSegment          clipped;
    for (uint32_t i = soup[0]; i < soup[0] + soup[1]; ++i) {
      const BspCaseSeg& s = kBspSegs[i];
      PathBspCut(tree, Seg(s.ax, s.ay, s.bx, s.by), &clipped, &cuts);
      ASSERT_EQ(cuts.size(), s.count) << "soup at segment " << soup[0] << ", segment " << i;
      covered += s.count == 0;
      for (uint32_t k = 0; k < s.count; ++k) {
        EXPECT_NEAR(cuts[k].t, kBspCuts[s.first + k].t, 1e-12) << i << " cut " << k;
        EXPECT_EQ(cuts[k].flag, kBspCuts[s.first + k].flag) << i << " cut " << k;
        flagged += cuts[k].flag == 0;
      }
      if (s.count) {
        EXPECT_NEAR(clipped.startX, s.ax + kBspCuts[s.first].t * (s.bx - s.ax), 1e-9);
        EXPECT_NEAR(clipped.endY, s.ay + kBspCuts[s.first + s.count - 1].t * (s.by - s.ay), 1e-9);
      }
    }
    PathBspDestroy(tree);
  }
  // The soups reach the degenerate cases: shared ends and covered segments.
  EXPECT_GT(flagged, 500u);
  EXPECT_GT(covered, 50u);
}

// A run of collinear segments (a wall of many pieces) is stored once each,
// not doubled below every earlier one: 2,000 of them insert at once.
TEST(PathBsp, CollinearRunStaysSmall) {
  PathBsp*             tree = PathBspCreate(0);
  std::vector<PathCut> cuts;
  PathSegment          clipped;
  for (int i = 0; i < 2000; ++i) {
    PathBspCut(tree, Seg(0, i + 1, 0, i), &clipped, &cuts);
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[0].flag, 1u);
    EXPECT_EQ(cuts[1].flag, i == 0 ? 1u : 0u);
  }
  // One crossing them all finds every end on its way as a flag-0 cut.
  PathBspCut(tree, Seg(0, 2000, 0, 0), &clipped, &cuts);
  EXPECT_TRUE(cuts.empty());
  PathBspCut(tree, Seg(-5, 10.5, 5, 10.5), &clipped, &cuts);
  ASSERT_EQ(cuts.size(), 3u);
  EXPECT_EQ(cuts[1].flag, 1u);
  PathBspDestroy(tree);
}
