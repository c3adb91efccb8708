// The world map screen's device-free rules against the answers of
// testdata/gen_maptags.py (derived from the rules, numpy in single
// precision): token sets, the image lists' geometry, the tag measure, the
// camera, clamping, zoom phases, the tag area, wanted tags and the panel's
// place; and a few cases worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ov/ui/game/map/gmmapworld.h"

namespace {
struct TokenIn {
  uint32_t mission, chapter, kind, flags;
  bool     hover, overview, mode, completed, bonus;
  uint32_t test;
  bool     locationBit;
  uint32_t faction;
};
// Only the first count entries of tokens are compared; the rest of the array is filler.
struct TokenCase {
  TokenIn         in;
  uint32_t        count;
  GmMapImageToken tokens[GM_MAP_TAG_TOKEN_MAX];
};
// In insets, entries 0 and 2 come off the image's width and entries 1 and 3 off its height, as
// GmMapTagMeasure uses them.
struct ListCase {
  uint32_t list, file;
  bool     single;
  uint32_t format, layout, op, artW, artH, imageW, imageH, insets[4], anchorX, anchorY, count;
};
// When valid is false only the refusal itself is checked, and the geometry fields of the row are
// ignored.
struct ResolveCase {
  GmMapImageToken token;
  bool            valid;
  uint32_t        ax, ay, w, h, insets[4];
};
struct MeasureCase {
  uint32_t        count;
  GmMapImageToken tokens[GM_MAP_TAG_TOKEN_MAX];
  uint32_t        w, h;
};
struct CameraCase {
  float     m, fw, fh;
  GmMapRect world;
  float     cx, cy;
  float     rect[4];
};
struct ClampCase {
  float     fw, fh;
  GmMapRect world;
  float     tx, ty, x, y;
};
// The rows form sequences: each is one frame of t seconds continuing from the row before it, and a
// negative t closes the sequence. The order of the rows therefore matters, and phase, blend,
// tagPhase and events are the values expected after the step.
struct ZoomCase {
  bool     inward;
  float    t, phase, blend;
  int32_t  tagPhase;
  uint32_t events;
};
// Both rect and area are in the order x0, y0, x1, y1, with the low edges first.
struct AreaCase {
  float rect[4], fw, fh, area[4];
};
struct WantCase {
  uint32_t      mission;
  GmMapTagWish  wish;
  GmMapTagWorld world;
  bool          want;
};
struct PanelCase {
  float px, py, w, h, fw, fh, x, y;
};
#include "maptags_cases.inc"

// GmMapTagState is filled by position, so this list must follow the order of its fields. Two
// neighbouring bools swapped here would still compile and would only show up as wrong tokens.
GmMapTagState State(const TokenIn& in) {
  return {in.mission, in.chapter, in.kind, in.flags, in.hover, in.overview, in.mode,
          in.completed, in.bonus, in.test, in.locationBit, in.faction};
}

// Relative to the values' size: the rectangles reach 32,768 units.
void ExpectNear(float want, float got) { EXPECT_NEAR(want, got, std::fabs(want) * 2e-6f + 1e-4f); }

TEST(GmMapWorldRules, TokenSets) {
  for (const TokenCase& c : kTokenCases) {
    GmMapImageToken got[GM_MAP_TAG_TOKEN_MAX];
    const uint32_t  n = GmMapTagTokens(State(c.in), got);
    SCOPED_TRACE(testing::Message() << "mission " << c.in.mission << " chapter " << c.in.chapter << " kind "
                                    << c.in.kind << " mode " << c.in.mode << " overview " << c.in.overview
                                    << " test " << c.in.test << " faction " << c.in.faction);
    // The count must match before the tokens are compared, since GmMapTagTokens writes only the
    // first n entries of got. ASSERT leaves the whole test, so cases after a wrong count do not
    // run.
    ASSERT_EQ(n, c.count);
    for (uint32_t i = 0; i < n; ++i)
      EXPECT_TRUE(got[i] == c.tokens[i]) << "token " << i << ": " << got[i].type << "," << got[i].list << ","
                                         << got[i].image << "," << got[i].flags;
  }
}

// The cases named with the tag images, worked by hand.
TEST(GmMapWorldRules, TokenSetsByHand) {
  GmMapImageToken t[GM_MAP_TAG_TOKEN_MAX];
  // By position: mission 100, chapter 0, kind 5, no flags, hovered, not overview, not mode,
  // completed, with bonus, test 3, no location bit, faction 4. Completed means not playable, so no
  // pulse joins the three tokens, and test plays no part in chapter 0.
  GmMapTagState   s{100, 0, 5, 0, true, false, false, true, true, 3, false, 4};
  ASSERT_EQ(GmMapTagTokens(s, t), 3u);  // bonus, completion, the hovered base
  EXPECT_TRUE(t[0] == (GmMapImageToken{3, 10, 0, 0}) && t[1] == (GmMapImageToken{3, 9, 0, 0}) &&
              t[2] == (GmMapImageToken{3, 7, 1, 0}));
  // Without completion the mission is playable again, so the base in list 7 is followed by the
  // pulse in list 8.
  s.completed = s.bonus = false, s.test = 0;
  ASSERT_EQ(GmMapTagTokens(s, t), 2u);
  EXPECT_TRUE(t[1] == (GmMapImageToken{3, 8, 0, GM_MAP_TOKEN_PULSES}));
  s.chapter = 1;  // chapter 1 never pulses
  EXPECT_EQ(GmMapTagTokens(s, t), 1u);
  // In overview kind 13 owns images 5 to 9 of list 1, and 100 % 5 is 0, which gives image 5. Kind
  // 13 is not playable, so there is no second token from list 2.
  s = {100, 0, 13, 0, false, true, false, false, false, 0, false, 4};
  ASSERT_EQ(GmMapTagTokens(s, t), 1u);
  EXPECT_TRUE(t[0] == (GmMapImageToken{3, 1, 5, 0}));
  // Faction 4 stands for none, so chapter 2's kind 7 yields just its base. Any other value, such
  // as the 0 set below, adds the background and emblem fills after it.
  s = {60, 2, 7, 0, false, false, false, false, false, 0, false, 4};
  EXPECT_EQ(GmMapTagTokens(s, t), 1u);
  s.faction = 0;
  ASSERT_EQ(GmMapTagTokens(s, t), 3u);
  EXPECT_TRUE(t[0] == (GmMapImageToken{3, 15, 0, 0}) && t[1].type == GM_MAP_TOKEN_FILL_BACKGROUND &&
              t[2].type == GM_MAP_TOKEN_FILL_EMBLEM);
  s = {60, 0, 3, 0, true, false, false, false, false, 0, false, 4};  // a kind without a rule
  ASSERT_EQ(GmMapTagTokens(s, t), 1u);
  EXPECT_TRUE(t[0] == (GmMapImageToken{GM_MAP_TOKEN_COLOR, 0, 1, 0}));
}

TEST(GmMapWorldRules, ImageLists) {
  for (const ListCase& c : kListCases) {
    SCOPED_TRACE(c.list);
    const GmMapImageListRow& r = GmMapImageList(c.list);
    const GmMapImageLayout&  l = GmMapImageListLayout(c.list);
    EXPECT_EQ(r.file, c.file);
    EXPECT_EQ(r.single, c.single);
    EXPECT_EQ(r.format, c.format);
    EXPECT_EQ(r.layout, c.layout);
    EXPECT_EQ(r.op, c.op);
    EXPECT_EQ(l.artW, c.artW);
    EXPECT_EQ(l.artH, c.artH);
    EXPECT_EQ(l.imageW, c.imageW);
    EXPECT_EQ(l.imageH, c.imageH);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(l.insets[i], c.insets[i]);
    EXPECT_EQ(l.anchorX, c.anchorX);
    EXPECT_EQ(l.anchorY, c.anchorY);
    // The count is derived from the art and image sizes, except for single lists, so this also
    // catches a layout whose images do not divide its art as expected.
    EXPECT_EQ(GmMapImageListCount(c.list), c.count);
  }
}

TEST(GmMapWorldRules, ResolveAndMeasure) {
  for (const ResolveCase& c : kResolveCases) {
    SCOPED_TRACE(testing::Message() << c.token.type << "," << c.token.list << "," << c.token.image);
    GmMapTokenGeometry g;
    // Compared with ASSERT because g holds only zeros or means nothing useful once the verdict is
    // wrong.
    ASSERT_EQ(GmMapTokenResolve(c.token, &g), c.valid);
    if (!c.valid)
      continue;
    EXPECT_EQ(g.anchorX, (float)c.ax);
    EXPECT_EQ(g.anchorY, (float)c.ay);
    EXPECT_EQ(g.width, (float)c.w);
    EXPECT_EQ(g.height, (float)c.h);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(g.insets[i], c.insets[i]);
  }
  for (const MeasureCase& c : kMeasureCases) {
    const GmMapPoint size = GmMapTagMeasure(c.tokens, c.count);
    EXPECT_EQ(size.x, (float)c.w);
    EXPECT_EQ(size.y, (float)c.h);
  }
  // An empty list measures zero, and the null pointer is not read because the loop runs count
  // times.
  EXPECT_EQ(GmMapTagMeasure(nullptr, 0).x, 0.0f);
}

TEST(GmMapWorldRules, Camera) {
  for (const CameraCase& c : kCameraCases) {
    SCOPED_TRACE(testing::Message() << "blend " << c.m << " frame " << c.fw << "x" << c.fh);
    // Blended rectangles carry rounding from several products and are compared with a relative
    // tolerance, while the clamped points below must match exactly.
    const GmMapCameraRect r = GmMapCameraGetRect(c.m, c.fw, c.fh, c.world, c.cx, c.cy);
    ExpectNear(c.rect[0], r.x0);
    ExpectNear(c.rect[1], r.y0);
    ExpectNear(c.rect[2], r.x1);
    ExpectNear(c.rect[3], r.y1);
  }
  for (const ClampCase& c : kClampCases) {
    const GmMapPoint p = GmMapCameraClamp(c.fw, c.fh, c.world, c.tx, c.ty);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
  // Pixels and continent units both ways; y grows the other way.
  const GmMapCameraRect r{100, 200, 1100, 700};
  // The rectangle is 1000 by 500 units on a frame of 1000 by 500 pixels, so x is 350 - 100 = 250.
  // For y, 300 lies 100 units above the low edge, a fifth of the height, which leaves four fifths
  // of 500 = 400 from the top.
  const GmMapPoint      p = GmMapWorldToPixel(r, 1000, 500, 350, 300);
  EXPECT_FLOAT_EQ(p.x, 250);
  EXPECT_FLOAT_EQ(p.y, 400);
  const GmMapPoint w = GmMapPixelToWorld(r, 1000, 500, p.x, p.y);
  EXPECT_FLOAT_EQ(w.x, 350);
  EXPECT_FLOAT_EQ(w.y, 300);
  // A side of exactly 2048 units does not count as large; 2049 on either axis alone does.
  EXPECT_FALSE(GmMapIsLargeWorld({0, 0, 2048, 2048}));
  EXPECT_TRUE(GmMapIsLargeWorld({0, 0, 2049, 100}));
  EXPECT_TRUE(GmMapIsLargeWorld({0, 0, 4096, 8192}));
}

TEST(GmMapWorldRules, ZoomPhases) {
  float   phase = 0;
  int32_t tag   = 2;
  bool    first = true;
  for (const ZoomCase& c : kZoomCases) {
    if (c.t < 0) {  // a sequence ends
      first = true;
      continue;
    }
    // The reset waits for the first row of the next sequence, because the starting tag phase
    // depends on its direction: 2 going in, 0 going out.
    if (first)
      phase = 0, tag = c.inward ? 2 : 0, first = false;
    const GmMapZoomStep s = c.inward ? GmMapZoomInStep(phase, tag, c.t) : GmMapZoomOutStep(phase, tag, c.t);
    SCOPED_TRACE(testing::Message() << (c.inward ? "in" : "out") << " phase " << c.phase);
    EXPECT_FLOAT_EQ(s.phase, c.phase);
    EXPECT_NEAR(s.blend, c.blend, 1e-6f);
    EXPECT_EQ(s.tagPhase, c.tagPhase);
    EXPECT_EQ(s.events, c.events);
    // The next step starts from the values the function returned, not from the table's, as a
    // caller's frame loop would, so a small error in one step carries on into the later ones.
    phase = s.phase, tag = s.tagPhase;
  }
  // The styles and enabling by state and tag phase.
  EXPECT_TRUE(GmMapTagsOverviewStyle(GM_MAP_STATE_OVERVIEW, 0));
  EXPECT_FALSE(GmMapTagsOverviewStyle(GM_MAP_STATE_DETAIL, 2));
  // Tag phase 1 means the detail style while zooming in but the overview style while zooming out,
  // so both directions are checked around it.
  EXPECT_TRUE(GmMapTagsOverviewStyle(GM_MAP_STATE_ZOOM_IN, 2));
  EXPECT_FALSE(GmMapTagsOverviewStyle(GM_MAP_STATE_ZOOM_IN, 1));
  EXPECT_TRUE(GmMapTagsOverviewStyle(GM_MAP_STATE_ZOOM_OUT, 1));
  EXPECT_FALSE(GmMapTagsOverviewStyle(GM_MAP_STATE_ZOOM_OUT, 0));
  EXPECT_TRUE(GmMapTagsEnabled(GM_MAP_STATE_DETAIL));
  EXPECT_TRUE(GmMapTagsEnabled(GM_MAP_STATE_OVERVIEW));
  EXPECT_FALSE(GmMapTagsEnabled(GM_MAP_STATE_DRAGGING));
  EXPECT_FALSE(GmMapTagsEnabled(GM_MAP_STATE_ZOOM_IN));
}

TEST(GmMapWorldRules, TagsAndPanels) {
  for (const AreaCase& c : kAreaCases) {
    const GmMapCameraRect a = GmMapTagArea({c.rect[0], c.rect[1], c.rect[2], c.rect[3]}, c.fw, c.fh);
    ExpectNear(c.area[0], a.x0);
    ExpectNear(c.area[1], a.y0);
    ExpectNear(c.area[2], a.x1);
    ExpectNear(c.area[3], a.y1);
  }
  for (const WantCase& c : kWantCases)
    EXPECT_EQ(GmMapTagWanted(c.mission, c.wish, c.world), c.want)
        << c.mission << " kind " << c.wish.kind << " flags " << c.wish.travelFlags;
  for (const PanelCase& c : kPanelCases) {
    const GmMapPoint p = GmMapPanelOrigin(c.px, c.py, c.w, c.h, c.fw, c.fh);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
  EXPECT_TRUE(GmMapHallsOnly(3, false, false));
  EXPECT_FALSE(GmMapHallsOnly(3, true, false));
  EXPECT_FALSE(GmMapHallsOnly(3, false, true));
  EXPECT_FALSE(GmMapHallsOnly(0, false, false));
  // The mission map beside its location, on the side with more room.
  const GmMapCameraRect m = GmMapMissionMapRect(100, 3000, {0, 0, 4096, 8192}, 200, 150);
  EXPECT_EQ(m.x0, 128);
  EXPECT_EQ(m.y0, 3028);
  EXPECT_EQ(m.x1, 328);
  const GmMapCameraRect n = GmMapMissionMapRect(4000, 8000, {0, 0, 4096, 8192}, 200, 150);
  EXPECT_EQ(n.x0, 3772);
  EXPECT_EQ(n.y0, 7822);
}

}  // namespace
