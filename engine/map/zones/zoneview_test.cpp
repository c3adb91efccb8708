// The view: which level windows a camera move re-centres (a jump of more
// than 32 cells all of them, coarse first; negative cells), the occlusion
// fade's hold and recovery, the reflection pass leaving opacities alone,
// the first update filling every window, streaming requests ignored.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "engine/map/zones/zoneset.h"

using namespace IZones;

namespace {

const MathRect kRect{-49152, -49152, 49152, 49152};

using Windows = std::array<std::array<int32_t, 4>, ZONE_LEVEL_COUNT>;
Windows WindowsOf(const ZoneSet* set) {
  Windows w;
  for (uint32_t l = 0; l < ZONE_LEVEL_COUNT; ++l)
    for (int i = 0; i < 4; ++i)
      w[l][i] = set->map.levels[l].window[i];
  return w;
}
// The window of level L centred on level cell c (no map edge near): n
// cells each way, detail 1.
std::array<int32_t, 4> Around(uint32_t l, int32_t cx, int32_t cy) {
  const int32_t n = (int32_t)HalfWindow(l, 1);
  return {cx - n, cy - n, cx + n, cy + n};
}
GrPoint3 AtCell(int32_t cx, int32_t cy) { return {96.0f * cx + 48, 96.0f * cy + 48, 0}; }

TEST(ZoneView, CameraMovesRecentreTheLevelsTheRulesName) {
  ZonesSetDetail(1);
  ZoneSet* set = ZonesCreate(kRect, 0);
  // The first update comes from outside the map: every level re-centred.
  ZonesUpdate(set, AtCell(40, 7), {0, 0, 0});
  Windows w = WindowsOf(set);
  EXPECT_EQ(Around(0, 40, 4), w[0]);
  for (uint32_t l = 1; l < ZONE_LEVEL_COUNT; ++l)
    EXPECT_EQ(Around(l, 40 >> l, 7 >> l), w[l]) << l;
  struct {
    int32_t from[2], to[2];
    int32_t level0[2];  // the new level-0 centre
  } const cases[] = {
      // 33 cells: the jump path, level 0 on c and not 3 (-1 gives -4).
      {{32, 7}, {-1, 7}, {-4, 4}},
      // 32 cells: the small path, level 0 on 4 trunc(c / 4) (-1 gives 0).
      {{31, 7}, {-1, 7}, {0, 4}},
      {{-9, -9}, {-6, -5}, {-4, -4}},
  };
  for (const auto& c : cases) {
    ZonesUpdate(set, AtCell(c.from[0], c.from[1]), {0, 0, 0});
    ZonesUpdate(set, AtCell(c.to[0], c.to[1]), {0, 0, 0});
    w = WindowsOf(set);
    EXPECT_EQ(Around(0, c.level0[0], c.level0[1]), w[0]) << c.to[0];
    for (uint32_t l = 1; l < ZONE_LEVEL_COUNT; ++l)
      EXPECT_EQ(Around(l, c.to[0] >> l, c.to[1] >> l), w[l]) << c.to[0] << " level " << l;
  }
  // A small move leaves the levels whose cell did not change: from cell 1
  // to 2 only level 1 moves (1 >> 1 = 0, 2 >> 1 = 1); level 0 stays on 0.
  ZonesUpdate(set, AtCell(1, 1), {0, 0, 0});
  const Windows before = WindowsOf(set);
  ZonesUpdate(set, AtCell(2, 1), {0, 0, 0});
  w = WindowsOf(set);
  EXPECT_EQ(before[0], w[0]);
  EXPECT_EQ(Around(1, 1, 0), w[1]);
  for (uint32_t l = 2; l < ZONE_LEVEL_COUNT; ++l)
    EXPECT_EQ(before[l], w[l]) << l;
  // Only z changed: nothing scrolls, the target is taken.
  ZonesUpdate(set, {AtCell(2, 1).x, AtCell(2, 1).y, 500}, {1, 2, 3});
  EXPECT_EQ(w, WindowsOf(set));
  EXPECT_EQ(1.0f, set->map.target[0]);
  EXPECT_FALSE(set->map.propsInvalid);
  // A camera that is not a number, or far off the map, is cell 0 or far
  // away: no overflow, nothing held off the map.
  ZonesUpdate(set, {NAN, NAN, 0}, {0, 0, 0});
  EXPECT_EQ(Around(0, 0, 0), WindowsOf(set)[0]);
  ZonesUpdate(set, {3e38f, -3e38f, 0}, {0, 0, 0});
  for (const auto& window : WindowsOf(set))
    EXPECT_EQ((std::array<int32_t, 4>{0, 0, 0, 0}), window);
  ZonesDestroy(set);
}

TEST(ZoneView, OcclusionHoldsThenFadesAndRecovers) {
  ZoneProp p{};
  p.opacity   = 1;
  p.fadeTimer = 1.5f;
  // Occluded: the opacity holds while the 1.5 s timer runs down (15 steps).
  for (int i = 0; i < 15; ++i) {
    OcclusionFade(&p, true, 0.1f);
    EXPECT_EQ(1.0f, p.opacity) << i;
  }
  EXPECT_NEAR(0.0f, p.fadeTimer, 1e-6f);
  p.fadeTimer = 0;
  OcclusionFade(&p, true, 0.1f);
  EXPECT_FLOAT_EQ(0.8f, p.opacity);
  for (int i = 0; i < 10; ++i)
    OcclusionFade(&p, true, 0.1f);
  EXPECT_FLOAT_EQ(0.2f, p.opacity);  // never below
  // Clear again: the timer climbs to 0.5 first, then the opacity by 4 dt.
  for (int i = 0; i < 5; ++i) {
    OcclusionFade(&p, false, 0.1f);
    EXPECT_FLOAT_EQ(0.2f, p.opacity) << i;
  }
  EXPECT_FLOAT_EQ(0.5f, p.fadeTimer);
  OcclusionFade(&p, false, 0.1f);
  EXPECT_FLOAT_EQ(0.6f, p.opacity);
  OcclusionFade(&p, false, 0.1f);
  EXPECT_FLOAT_EQ(1.0f, p.opacity);
  EXPECT_FLOAT_EQ(1.5f, p.fadeTimer);  // the hold again
}

TEST(ZoneView, TheReflectionPassNeitherFadesNorSkips) {
  ZonesSetDetail(1);
  ZoneSet* set = ZonesCreate(kRect, 0);
  ZonesUpdate(set, AtCell(0, 0), {0, 0, 0});
  ZoneLayer layer{};
  layer.fadeStart = 100;
  layer.spacing   = 40;
  // Far beyond level 2's draw radius (7,296) and inside the fade start.
  ZoneProp far{}, near{};
  far.mipLevel = near.mipLevel = 2;
  far.layer = near.layer = &layer;
  far.opacity = near.opacity = 0.5f;
  far.fadeTimer = near.fadeTimer = 1.5f;
  far.position[0]  = 20000;
  near.position[0] = 50;
  far.animatedFrame = near.animatedFrame = ~0u;
  set->map.visible[1] = {&far, &near};
  set->map.visible[0] = {&far, &near};
  CArray<HGrModel> models;
  ZonesRender(set, 1, 0.25f, 1, 7, &models);
  EXPECT_EQ(0.5f, far.opacity);
  EXPECT_EQ(0.5f, near.opacity);
  EXPECT_EQ(7u, far.animatedFrame);  // drawn despite the distance
  EXPECT_EQ(7u, near.animatedFrame);
  // The main pass skips the far one and fades the near one in (nothing
  // hides the target).
  ZonesRender(set, 0, 0.05f, 1, 8, &models);
  EXPECT_EQ(7u, far.animatedFrame);
  EXPECT_EQ(8u, near.animatedFrame);
  EXPECT_EQ(0.5f, far.opacity);
  EXPECT_FLOAT_EQ(0.7f, near.opacity);  // its timer at the hold: up by 4 dt
  set->map.visible[0].clear();
  set->map.visible[1].clear();
  ZonesDestroy(set);
}

TEST(ZoneView, StreamingRequestsAreIgnoredAndLoggedOnce) {
  LogCapture log;
  ZoneSet*   set = ZonesCreate(kRect, 0);
  ZonesSetStreaming(set, true);
  ZonesSetStreaming(set, false);
  EXPECT_LE(log.Count("streaming is not used"), 1);
  ZonesEnableOcclusion(set, false);
  EXPECT_TRUE(set->map.occlusionOff);
  ZonesEnableOcclusion(set, true);
  EXPECT_FALSE(set->map.occlusionOff);
  ZonesDestroy(set);
}

}  // namespace
