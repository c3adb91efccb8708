// The skill bar's, effects bars', floater's, warm-up's and skill tip's rules
// against the tables of testdata/gen_skillbar.py and gen_effects.py.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ov/ui/game/gmeffect.h"
#include "ov/ui/game/gmeffectfloater.h"
#include "ov/ui/game/gmskbar.h"
#include "ov/ui/game/gmskmonitor.h"
#include "ov/ui/game/gmtipskill.h"

namespace {
#include "gmskbar_cases.inc"
#include "gmeffect_cases.inc"

// Infinities are compared for equality because the difference of two equal infinities is NaN,
// which would fail a nearness check. Finite values get a tolerance of 1e-4 up to a magnitude of 1
// and a proportional one above it, so an expected 2000 may be off by 0.2. The index names the
// failing table row.
void ExpectFloat(float expected, float actual, const char* what, size_t index) {
  if (std::isinf(expected))
    EXPECT_EQ(expected, actual) << what << " " << index;
  else
    EXPECT_NEAR(expected, actual, 1e-4f * std::fmax(1.0f, std::fabs(expected))) << what << " " << index;
}

TEST(GmSkillBarRules, LayoutByAspect) {
  for (size_t i = 0; i < std::size(kLayout); ++i) {
    const auto& c = kLayout[i];
    const GmSkBarLayout l = GmSkillBarLayout(c.w, c.h, c.oneRow);
    EXPECT_EQ(l.columns, c.columns) << i;
    EXPECT_EQ(l.rows, c.rows) << i;
    ExpectFloat(c.size, l.iconSize, "size", i);
  }
  // Sizes that are no numbers are none.
  const GmSkBarLayout nan = GmSkillBarLayout(NAN, NAN, false);
  // NaN sizes still give 8 columns, but with an icon size of exactly zero, so no NaN reaches the
  // caller through the size.
  EXPECT_EQ(nan.columns, 8u);
  EXPECT_EQ(nan.iconSize, 0.0f);
}

TEST(GmSkillBarRules, SlotOriginsAndEdges) {
  for (size_t i = 0; i < std::size(kOrigin); ++i) {
    const auto& c = kOrigin[i];
    float x, y;
    GmSkillBarSlotOrigin(GmSkillBarLayout(c.w, c.h, false), c.h, c.slot, &x, &y);
    ExpectFloat(c.x, x, "x", i);
    ExpectFloat(c.y, y, "y", i);
  }
  for (size_t i = 0; i < std::size(kEdge); ++i) {
    const auto& c = kEdge[i];
    EXPECT_EQ(GmSkillBarEdge(c.x, c.y, c.w, c.h, c.pw, c.ph), c.edge) << i;
  }
}

TEST(GmSkillBarRules, FrameArt) {
  // One client rectangle serves all rows, so the rectangles in kArt hold only for these four
  // numbers; changing them means regenerating the table.
  const float client[4] = {100, 20, 420, 60};
  for (const auto& c : kArt) {
    const GmSkBarArt& art = GmSkillBarArt(c.type, c.edge);
    EXPECT_EQ(art.fileId, c.file);
    EXPECT_EQ(art.tipX, c.tipX);
    EXPECT_EQ(art.tipY, c.tipY);
    EXPECT_EQ(art.mirror, c.mirror);
    float out[4];
    GmSkillBarArtRect(c.type, c.edge, client, out);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(out[k], c.rect[k]) << c.type << "/" << c.edge << " " << k;
  }
}

TEST(GmSkillBarRules, RechargeShown) {
  for (size_t i = 0; i < std::size(kRecharge); ++i) {
    const auto& c = kRecharge[i];
    const GmSkBarRecharge r = GmSkillBarRecharge(c.has, c.ms, c.row);
    ExpectFloat(c.remaining, r.remaining, "remaining", i);
    ExpectFloat(c.total, r.total, "total", i);
  }
}

TEST(GmSkillBarRules, KeyLabel) {
  // A table of zeros maps no key, and 117 is the label returned when no entry holds the slot's
  // skill.
  uint32_t remap[GM_SKBAR_KEYS] = {};
  EXPECT_EQ(GmSkillBarKeyLabel(remap, 0), 117u);
  remap[30] = 164;  // key 30 uses skill 1
  // Slot n is looked up as 164 + n, so 171 stands for slot 7. Keys 12 and 50 both hold it, and the
  // lower index is reported.
  remap[12] = 171;
  remap[50] = 171;  // the first key wins
  EXPECT_EQ(GmSkillBarKeyLabel(remap, 0), 30u);
  EXPECT_EQ(GmSkillBarKeyLabel(remap, 7), 12u);
  // Slot 3 would need an entry of 167; other keys being mapped does not change its fallback.
  EXPECT_EQ(GmSkillBarKeyLabel(remap, 3), 117u);
}

TEST(GmSkillBarRules, AllowedCopiesAndLinkedSkills) {
  for (size_t i = 0; i < std::size(kAllowed); ++i) {
    const auto& c = kAllowed[i];
    // The initializer is positional, so its order must follow the struct's members; swapping two
    // of the same type would still compile.
    GmSkAllowedInput in{c.controlled, c.hero, c.learned, c.allSkills, c.sealed, c.listed, c.unlocked};
    EXPECT_EQ(GmSkillBarAllowedCopies(in), c.n) << i;
  }
  for (const auto& c : kLinked)
    EXPECT_EQ(GmSkillBarLinkedSkill(c.skill, c.flags, c.related), c.placed) << c.skill;
}

TEST(GmSkillBarRules, Placement) {
  for (const auto& c : kPlace) {
    const GmSkPlacement p = GmSkillBarPlace(c.skill, c.hotKey, c.allowed, c.skills, c.copies, c.conflicts);
    EXPECT_EQ(p.placed, c.placed) << c.what;
    EXPECT_EQ(p.moved, c.moved) << c.what;
    // This must be an assertion that ends the test, since the count bounds the reads of both clear
    // arrays below.
    ASSERT_EQ(p.clearCount, c.clearCount) << c.what;
    for (uint32_t k = 0; k < p.clearCount; ++k)
      EXPECT_EQ(p.clear[k], c.clear[k]) << c.what;
    EXPECT_EQ(p.copy, c.copy) << c.what;
  }
}

TEST(GmEffectRules, SortGroupsAndOrder) {
  for (const auto& c : kGroups)
    EXPECT_EQ(GmEffectSortGroup(c.code, c.type), c.group) << std::hex << c.code << " " << c.type;
  // The bar's children as the frames keep them: activation removes the
  // icon and inserts it before the first of a greater group.
  std::vector<uint32_t> codes, groups;
  // Replays the activations on two parallel vectors, which must be erased and inserted at the same
  // index to stay paired.
  for (const auto& s : kOrderSteps) {
    uint32_t g = GmEffectSortGroup(s.code, s.type);
    for (size_t i = 0; i < codes.size(); ++i)
      if (codes[i] == s.code) {
        // An icon already present keeps the group it was first inserted with, even if this step's
        // type would give another.
        g = groups[i];
        codes.erase(codes.begin() + i);
        groups.erase(groups.begin() + i);
        break;
      }
    // The index is taken after the removal, so it fits the shortened list. With groups 1, 1, 2,
    // activating the first icon leaves 1, 2 and inserts at 1, which moves it behind its peer.
    const uint32_t at = GmEffectInsertionIndex(groups.data(), uint32_t(groups.size()), g);
    codes.insert(codes.begin() + at, s.code);
    groups.insert(groups.begin() + at, g);
  }
  ASSERT_EQ(codes.size(), std::size(kOrderFinal));
  for (size_t i = 0; i < codes.size(); ++i)
    EXPECT_EQ(codes[i], kOrderFinal[i]) << i;
}

TEST(GmEffectRules, GridFromEachCorner) {
  for (size_t i = 0; i < std::size(kGrid); ++i) {
    const auto& c = kGrid[i];
    const GmEffectGrid g = GmEffectGridFor(c.w, c.h, c.icon);
    EXPECT_GE(g.perLine, 1u);
    EXPECT_GE(g.lines, 1u);
    // Twelve places are checked whatever count the row has; c.n only feeds the measurement. In the
    // failure label, 305 means row 3, icon 5.
    for (uint32_t k = 0; k < 12; ++k) {
      float x, y;
      GmEffectGridPlace(g, c.w, c.h, c.flags, k, &x, &y);
      ExpectFloat(c.x[k], x, "x", i * 100 + k);
      ExpectFloat(c.y[k], y, "y", i * 100 + k);
    }
    float w, h;
    GmEffectGridMeasure(g, c.n, &w, &h);
    ExpectFloat(c.mw, w, "measured width", i);
    ExpectFloat(c.mh, h, "measured height", i);
  }
}

TEST(GmEffectRules, DockFlagsAndTips) {
  for (size_t i = 0; i < std::size(kDock); ++i) {
    const auto& c = kDock[i];
    const uint32_t flags = GmEffectDockFlags(c.cx, c.cy, c.w, c.h, 1024, 768);
    EXPECT_EQ(flags, c.flags) << i;
    uint32_t a, b;
    // The tip placement is fed the computed flags, not the table's, so a wrong flag can also show
    // up as a wrong placement.
    GmEffectTipPlacement(flags, &a, &b);
    EXPECT_EQ(a, c.first) << i;
    EXPECT_EQ(b, c.second) << i;
  }
}

TEST(GmEffectRules, Blinking) {
  for (const auto& c : kBlink) {
    GmEffectTimer t;
    ASSERT_TRUE(GmEffectTimerStart(&t, c.duration));
    // The timer carries its elapsed time from step to step, so an error in one step can surface in
    // later ones.
    for (uint32_t k = 0; k < c.steps; ++k) {
      GmEffectTimerStep(&t, c.dt);
      EXPECT_EQ(t.opacity, c.opacity[k]) << c.duration << " step " << k;
    }
  }
  // A 10 s effect starts blinking after 8 s, a 30 s one after 26 s.
  for (float d : {10.0f, 30.0f}) {
    GmEffectTimer t;
    GmEffectTimerStart(&t, d);
    float at = 0;
    // The second condition ends the loop if blinking never starts. A step of 0.0625 is a power of
    // two, so the sum in at is exact.
    while (t.opacity == 1.0f && at < d) {
      GmEffectTimerStep(&t, 0.0625f);
      at += 0.0625f;
    }
    // At exactly 8 s the opacity is still 1; the first step beyond it, the 129th, changes it. For
    // 30 s that is the 417th step.
    EXPECT_FLOAT_EQ(at, d == 10 ? 8.0625f : 26.0625f);
  }
  // An extension shorter than the time left does not restart the timer.
  GmEffectTimer t;
  GmEffectTimerStart(&t, 10);
  GmEffectTimerStep(&t, 2);
  // After 2 of 10 s, 8 are left: 7.5 is refused and leaves the elapsed time alone, while 9 is
  // accepted and resets it. The total stays at the longer 10.
  EXPECT_FALSE(GmEffectTimerStart(&t, 7.5f));
  EXPECT_EQ(t.elapsed, 2.0f);
  EXPECT_TRUE(GmEffectTimerStart(&t, 9));
  EXPECT_EQ(t.elapsed, 0.0f);
  EXPECT_EQ(t.total, 10.0f);
  EXPECT_FALSE(GmEffectTimerStart(&t, NAN));
  EXPECT_FALSE(GmEffectTimerStart(&t, INFINITY));
}

TEST(GmEffectRules, InstancesByLevel) {
  GmEffectInstances list;
  EXPECT_EQ(GmEffectShownLevel(list), 0);
  GmEffectInstanceAdd(&list, {1, 100, 5});
  GmEffectInstanceAdd(&list, {2, 101, 3});
  GmEffectInstanceAdd(&list, {3, 102, 5});  // before the first of at least its level
  ASSERT_EQ(list.count, 3u);
  // Buff 2 at level 3 went before buff 1 at level 5, then buff 3 at level 5 went before buff 1,
  // giving ascending levels with the newer of equals first.
  EXPECT_EQ(list.items[0].buffId, 2u);
  EXPECT_EQ(list.items[1].buffId, 3u);
  EXPECT_EQ(list.items[2].buffId, 1u);
  EXPECT_EQ(GmEffectShownLevel(list), 5);
  // Extended to a level above 99: shown less 100; the order is kept.
  EXPECT_TRUE(GmEffectInstanceExtend(&list, 1, 112));
  // Buff 1 is now at 112, shown as 12. An extension for a buff that is not listed returns false.
  EXPECT_EQ(GmEffectShownLevel(list), 12);
  EXPECT_FALSE(GmEffectInstanceExtend(&list, 9, 1));
  // One buff reported twice replaces its instance: one removal clears it.
  GmEffectInstanceAdd(&list, {2, 101, 4});
  EXPECT_EQ(list.count, 3u);
  EXPECT_TRUE(GmEffectInstanceRemove(&list, 2));
  EXPECT_FALSE(GmEffectInstanceRemove(&list, 2));
  EXPECT_TRUE(GmEffectInstanceRemove(&list, 3));
  EXPECT_TRUE(GmEffectInstanceRemove(&list, 1));
  EXPECT_EQ(list.count, 0u);
  // Bounded.
  for (uint32_t i = 0; i < GM_EFFECT_INSTANCES_MAX; ++i)
    EXPECT_TRUE(GmEffectInstanceAdd(&list, {i + 10, 1, int32_t(i)}));
  // The loop's ids all differ, so no add replaced another and the list is full; a further add is
  // refused.
  EXPECT_FALSE(GmEffectInstanceAdd(&list, {5000, 1, 0}));
}

TEST(GmEffectRules, Morale) {
  // The percentage is the morale less 100, with image 1 for negative results. Both 100 and 0 are
  // hidden, though 0 still yields -100. The largest unsigned value is capped at 1000000 and must
  // not be read as -1.
  struct {
    uint32_t morale;
    bool     shown;
    uint32_t image;
    int32_t  percent;
  } cases[] = {{100, false, 0, 0}, {110, true, 0, 10}, {85, true, 1, -15}, {90, true, 1, -10}, {1, true, 1, -99}, {0, false, 1, -100},
               {0xFFFFFFFF, true, 0, 1000000}};
  for (const auto& c : cases) {
    const GmEffectMorale m = GmEffectMoraleFor(c.morale);
    EXPECT_EQ(m.shown, c.shown) << c.morale;
    EXPECT_EQ(m.image, c.image) << c.morale;
    EXPECT_EQ(m.percent, c.percent) << c.morale;
  }
}

TEST(GmEffectFloaterRules, FlyInTracks) {
  const GmTrackKey *alpha, *scaleRel, *scale;
  const GmTrackPointKey* pos;
  uint32_t na, np, ns;
  GmEffectFlyInTracks(true, &alpha, &na, &pos, &np, &scaleRel, &ns);
  // This call overwrites everything the first one returned except scaleRel, which has its own
  // pointer so that both scale tracks can be loaded.
  GmEffectFlyInTracks(false, &alpha, &na, &pos, &np, &scale, &ns);
  // The first member of a key is a length added to the previous keys, not a point in time: 0 + 1 +
  // 0.5 + 0.5 gives the duration of 2 expected below.
  const GmTrackKey custom[] = {{0, 0, 2}, {1, 1, 4}, {0.5f, 0, 10}, {0.5f, 9, -1}};
  GmTrack tracks[4];
  GmTrackLoad(&tracks[0], alpha, na);
  GmTrackLoad(&tracks[1], scaleRel, 3);
  GmTrackLoad(&tracks[2], scale, 3);
  GmTrackLoad(&tracks[3], custom, 4);
  EXPECT_FLOAT_EQ(GmTrackDuration(tracks[1]), 0.5f);
  EXPECT_FLOAT_EQ(GmTrackDuration(tracks[3]), 2.0f);
  for (size_t i = 0; i < std::size(kTracks); ++i) {
    // The table picks its track by index, so the loading order above is part of the table's
    // meaning.
    const auto& c = kTracks[i];
    ExpectFloat(c.value, GmTrackEvaluate(tracks[c.which], c.t, 0), "track", i);
  }
  GmTrack p;
  GmTrackLoadPoints(&p, pos, np);
  // A point track of zero duration holds its value at later times; the last argument selects the
  // component.
  EXPECT_EQ(GmTrackDuration(p), 0.0f);
  EXPECT_EQ(GmTrackEvaluate(p, 0.3f, 0), 0.5f);
  EXPECT_EQ(GmTrackEvaluate(p, 0.3f, 1), 0.5f);
}

TEST(GmSkMonitorRules, WarmupAndCodes) {
  for (const auto& c : kWarmup)
    EXPECT_EQ(GmSkWarmupShows(c.seconds), c.shows) << c.seconds;
  EXPECT_FALSE(GmSkWarmupShows(NAN));
  for (const auto& c : kWarmupHeight)
    EXPECT_FLOAT_EQ(GmSkWarmupHeight(c.w, c.h), c.out);
  EXPECT_EQ(GmSkMonitorNextCode(0x1000000, 0x1000000, 0x1FFFFFF), 0x1000001u);
  // The upper bound is exclusive: the code after 0x1FFFFFE would be 0x1FFFFFF, so the count wraps
  // to the lower bound instead.
  EXPECT_EQ(GmSkMonitorNextCode(0x1FFFFFE, 0x1000000, 0x1FFFFFF), 0x1000000u);
  EXPECT_EQ(GmSkMonitorNextCode(0x2FFFFFE, 0x2000000, 0x2FFFFFF), 0x2000000u);
  float s;
  EXPECT_FALSE(GmSkMonitorActivation(NAN, &s));
  EXPECT_FALSE(GmSkMonitorActivation(INFINITY, &s));
  // Finite times out of range are accepted and clamped to 0 through 3600 s, whereas NaN and
  // infinity are refused.
  ASSERT_TRUE(GmSkMonitorActivation(-2, &s));
  EXPECT_EQ(s, 0.0f);
  ASSERT_TRUE(GmSkMonitorActivation(1e9f, &s));
  EXPECT_EQ(s, 3600.0f);
  float x, y;
  GmSkMonitorChildOrigin(true, 60, 40, &x, &y);
  EXPECT_EQ(x, 20.0f);
  EXPECT_EQ(y, -20.0f);
  GmSkMonitorChildOrigin(false, 60, 40, &x, &y);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);
}

// At width 200, 420 / 200 rounds up to 3 lines, so the result is 200 by 48; at 500 it is 420 by
// 16. The width must be above zero, as it is a divisor. The context pointer is ignored, which is
// why the test can pass null.
void MeasureDesc(void*, float width, float* w, float* h) {
  // The description double: 420 units of text wrapped in lines 16 high.
  *w = std::fmin(width, 420.0f);
  *h = std::ceil(420.0f / width) * 16.0f;
}

TEST(GmTipSkillRules, Measure) {
  for (size_t i = 0; i < std::size(kTip); ++i) {
    const auto& c = kTip[i];
    float w, h;
    GmTipSkillMeasure(c.nw, c.nh, c.n, c.sw, c.sh, MeasureDesc, nullptr, &w, &h);
    ExpectFloat(c.w, w, "width", i);
    ExpectFloat(c.h, h, "height", i);
  }
}

}  // namespace
