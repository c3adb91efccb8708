// The timer pie object on the graphics layer's recording back end: its
// dynaset holds the sectors' triangles (white, depth 0, texture centre),
// time is clamped, an elapsed clock empties its overlay, and the shared
// material lives while any clock does.
#include <gtest/gtest.h>

#include "engine/gr/grdynaset.h"
#include "engine/gr/grtest.h"
#include "ov/ui/game/gmclock/gmclockint.h"
#include "ov/ui/game/gmwindows.h"

namespace {
struct GmClockTest : GrFixture {
  void SetUp() override {
    GrFixture::SetUp();
    Create();
  }
  static CIGrDynaset* Set(GmClock* c) { return static_cast<CIGrDynaset*>(IGrDynamicGet(c->set)); }
  // The clock's vertices match the sectors worked out for its state.
  static void ExpectSectors(GmClock* c) {
    GmClockPoint   tri[GM_CLOCK_MAX_TRIANGLES][3];
    const uint32_t n = GmClockSectors(c->rect, c->elapsed, c->total, tri);
    CIGrDynaset*   d = Set(c);
    ASSERT_EQ(d->m_vertexCount, 3 * n);
    const GmClockVertex* v = reinterpret_cast<const GmClockVertex*>(d->m_vertices.Ptr());
    for (uint32_t i = 0; i < 3 * n; ++i) {
      EXPECT_FLOAT_EQ(v[i].x, tri[i / 3][i % 3].x);
      EXPECT_FLOAT_EQ(v[i].y, tri[i / 3][i % 3].y);
      EXPECT_EQ(v[i].z, 0.0f);
      EXPECT_EQ(v[i].argb, 0xFFFFFFFFu);
      EXPECT_EQ(v[i].u, 0.5f);
      EXPECT_EQ(v[i].v, 0.5f);
    }
  }
};

TEST_F(GmClockTest, OverlayFollowsTheTime) {
  GmClock* c = GmClockCreate(0);
  ASSERT_TRUE(c && c->set);
  EXPECT_EQ(GmClockLiveCount(), 1u);
  GmClockSetTime(c, 0, 8);
  HGrModel m = GmClockBuildModel(c, {0, 0, 64, 32});
  ASSERT_TRUE(m);
  HandleRelease(m);
  EXPECT_EQ(Set(c)->m_vertexCount, 15u);  // five triangles at time 0
  ExpectSectors(c);
  EXPECT_TRUE(GmClockAdvance(c, 2));
  EXPECT_EQ(Set(c)->m_vertexCount, 12u);
  ExpectSectors(c);
  // Past the total: clamped, false, nothing left covered.
  EXPECT_FALSE(GmClockAdvance(c, 100));
  EXPECT_EQ(c->elapsed, 8.0f);
  EXPECT_EQ(Set(c)->m_vertexCount, 0u);
  // Elapsed above the total and a total of 0 are clamped, not fatal.
  GmClockSetTime(c, 9, 4);
  EXPECT_EQ(c->elapsed, 4.0f);
  EXPECT_EQ(Set(c)->m_vertexCount, 0u);
  GmClockSetTime(c, 1, 0);
  EXPECT_EQ(Set(c)->m_vertexCount, 0u);
  EXPECT_FALSE(GmClockAdvance(c, 1));
  GmClockDestroy(c);
  EXPECT_EQ(GmClockLiveCount(), 0u);
}

TEST_F(GmClockTest, SharedMaterialOutlivesAllButTheLastClock) {
  GmClock* a = GmClockCreate(0);
  GmClock* b = GmClockCreate(0);
  EXPECT_EQ(GmClockLiveCount(), 2u);
  GmClockDestroy(a);
  GmClockSetTime(b, 1, 4);
  HGrModel m = GmClockBuildModel(b, {10, 10, 30, 30});
  ASSERT_TRUE(m);
  HandleRelease(m);
  ExpectSectors(b);
  GmClockDestroy(b);
  EXPECT_EQ(GmClockLiveCount(), 0u);
}
}  // namespace
