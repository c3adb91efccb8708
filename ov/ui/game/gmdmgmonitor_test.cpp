// The damage monitor's rules against testdata/gen_dmgmonitor.py: where hits
// go among rows, the rows kept on a shrink, saturated sums, ageing and the
// side test; and the rules' examples spelled out.
#include <gtest/gtest.h>

#include "ov/ui/game/gmdmgmonitor.h"
#include "dmgmonitor_cases.inc"

namespace {

struct ChooseCase {
  uint32_t    count;
  GmDmgRow    rows[3];
  int32_t     skill;
  float       height, rowHeight;
  uint32_t    place, row;
};
const ChooseCase kChoose[] = {DMG_CHOOSE_CASES};

TEST(GmDmgMonitor, ChooseRow) {
  ASSERT_GT(sizeof(kChoose) / sizeof(kChoose[0]), 1000u);
  for (const ChooseCase& c : kChoose) {
    const GmDmgChoice got = GmDmgChooseRow(c.rows, c.count, c.skill, c.height, c.rowHeight);
    std::string       what = "rows " + std::to_string(c.count) + " skill " + std::to_string(c.skill) + " height " +
                       std::to_string(c.height);
    for (uint32_t i = 0; i < c.count; ++i)
      what += " [" + std::to_string(c.rows[i].skill) + " " + std::to_string(c.rows[i].age) + "]";
    EXPECT_EQ((uint32_t)got.place, c.place) << what;
    if (got.place != GM_DMG_IGNORE) {
      EXPECT_EQ(got.row, c.row) << what;
    }
  }
}

TEST(GmDmgMonitor, RowsKeptSumsAgeingAndSide) {
  struct {
    uint32_t count;
    float    height, rowHeight;
    uint32_t kept;
  } kept[] = {DMG_KEPT_CASES};
  for (const auto& c : kept)
    EXPECT_EQ(GmDmgRowsKept(c.count, c.height, c.rowHeight), c.kept) << c.count << " " << c.height << " " << c.rowHeight;
  struct {
    long long a, b, sum;
  } sums[] = {DMG_SUM_CASES};
  for (const auto& c : sums)
    EXPECT_EQ(GmDmgAddAmount((int32_t)c.a, (int32_t)c.b), (int32_t)c.sum) << c.a << " + " << c.b;
  struct {
    float age, seconds;
    bool  dead, hovered;
    float opacity, newAge;
    bool  fade, empty;
  } ages[] = {DMG_AGE_CASES};
  for (const auto& c : ages) {
    const GmDmgAgeing a = GmDmgAge(c.age, c.seconds, c.dead, c.hovered, c.opacity);
    const std::string what = std::to_string(c.age) + " " + std::to_string(c.seconds) + " dead " +
                             std::to_string(c.dead) + " hovered " + std::to_string(c.hovered) + " opacity " +
                             std::to_string(c.opacity);
    EXPECT_EQ(a.age, c.newAge) << what;
    EXPECT_EQ(a.fade, c.fade) << what;
    EXPECT_EQ(a.empty, c.empty) << what;
  }
  struct {
    float width, x, root;
    bool  right;
  } sides[] = {DMG_SIDE_CASES};
  for (const auto& c : sides)
    EXPECT_EQ(GmDmgOnRight(c.width, c.x, c.root), c.right) << c.width << " " << c.x << " " << c.root;
  EXPECT_EQ(GmDmgRowHeight(14), 39.0f);
}

// The examples: shrinking to two rows keeps three of five; a pane of n rows
// creates the n-th and then takes over the oldest, the earlier on a tie.
TEST(GmDmgMonitor, Examples) {
  EXPECT_EQ(GmDmgRowsKept(5, 2 * 39.0f, 39.0f), 3u);
  const GmDmgRow two[2] = {{5, 2.0f}, {9, 1.0f}};
  EXPECT_EQ(GmDmgChooseRow(two, 2, 12, 3 * 39.0f, 39.0f).place, GM_DMG_CREATE);
  const GmDmgRow three[3] = {{5, 2.0f}, {9, 3.0f}, {12, 3.0f}};
  const GmDmgChoice c = GmDmgChooseRow(three, 3, 7, 3 * 39.0f, 39.0f);
  EXPECT_EQ(c.place, GM_DMG_TAKEOVER);
  EXPECT_EQ(c.row, 1u);
  // An emptied row is reused even with room left.
  const GmDmgRow faded[2] = {{5, 9.0f}, {0, 9.0f}};
  const GmDmgChoice r = GmDmgChooseRow(faded, 2, 7, 10 * 39.0f, 39.0f);
  EXPECT_EQ(r.place, GM_DMG_REUSE);
  EXPECT_EQ(r.row, 1u);
  // Skill ids beyond the table are ignored.
  EXPECT_EQ(GmDmgChooseRow(two, 2, 3433, 10 * 39.0f, 39.0f).place, GM_DMG_IGNORE);
}

// The player counts as dead only with a controlled character whose health
// has the dead flag, and not while observing.
TEST(GmDmgMonitor, PlayerDead) {
  struct {
    bool     observer, controlled;
    uint32_t healthFlags;
    bool     dead;
  } cases[] = {{false, true, 0x10, true},  {false, true, 0x0, false}, {true, true, 0x10, false},
               {false, false, 0x10, false}, {false, true, 0x1F, true}, {false, true, 0x20, false}};
  for (const auto& c : cases)
    EXPECT_EQ(GmDmgPlayerDead(c.observer, c.controlled, c.healthFlags), c.dead)
        << c.observer << " " << c.controlled << " " << c.healthFlags;
}

}  // namespace
