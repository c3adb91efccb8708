// The view base object: facing and turning, fade, ground queries, markers,
// name tags, picking tests.
#include <cmath>

#include "ov/agentview/testing/avtestview.h"

using namespace avdouble;

namespace {

constexpr float PI = 3.14159265358979f;

struct AvViewTest : AvFixture {};

TEST_F(AvViewTest, FacingZeroIsOneZero) {
  g_agents[3].fx = 0;
  g_agents[3].fy = 0;
  TestView v(3);
  EXPECT_EQ(v.Facing().x, 1.0f);
  EXPECT_EQ(v.Facing().y, 0.0f);
  EXPECT_EQ(v.FacingAngle(), 0.0f);
}

TEST_F(AvViewTest, TurningRates) {
  // {target angle, seconds, expected angle after one update}
  struct Case {
    float target, seconds, expected;
  } cases[] = {
      {0.5f * PI / 180, 0.016f, 0.5f * PI / 180},  // under a degree: at once
      {PI / 2, 0.01f, 0.1f},                       // 90 degrees: 10 rad/s
      {0.1f, 0.01f, 0.05f},                        // 0.1 rad: at least 5 rad/s
      {-0.1f, 0.01f, -0.05f},
      {0.1f, 1.0f, 0.1f},  // never beyond the target
  };
  for (const Case& c : cases) {
    g_agents[4] = {};
    TestView v(4);
    g_agents[4].fx = std::cos(c.target);
    g_agents[4].fy = std::sin(c.target);
    v.Update(c.seconds);
    EXPECT_NEAR(v.FacingAngle(), c.expected, 1e-5) << c.target;
    EXPECT_NEAR(v.Facing().x, std::cos(c.expected), 1e-5);
    EXPECT_EQ((v.Flags() & AV_VIEW_TURNING_POSITIVE) != 0, c.target > 0);
    EXPECT_EQ((v.Flags() & AV_VIEW_TURNING_NEGATIVE) != 0, c.target < 0);
  }
}

TEST_F(AvViewTest, FadeWithDistance) {
  TestView* v = Add(5, 0, 0);
  // {distance, alpha}: ceiling - round((d - 4750) * 255 / 250), ties to even.
  struct Case {
    float   d;
    uint8_t alpha;
  } cases[] = {{4700, 255}, {4875, 127}, {4750, 255}, {4999, 1}, {5000.5f, 0}, {100, 255}};
  for (const Case& c : cases) {
    AvSetCamera({c.d, 0, v->Position().z}, {0, 0, v->Position().z});
    Draw({c.d, 0, v->Position().z});
    EXPECT_EQ(v->Alpha(), c.alpha) << c.d;
    EXPECT_EQ(Find(v->Model())->opacity, c.alpha);
  }
  // The option bit lifts a lowered maximum unless the owner set its own.
  v->SetMaxAlpha(100);
  AvSetCamera({0, 10, 0}, {0, 0, 0});
  Draw();
  EXPECT_EQ(v->Alpha(), 100);
  ManagerSetOptions(2);
  Draw();
  EXPECT_EQ(v->Alpha(), 255);
  v->SetOwnAlpha(true);
  Draw();
  EXPECT_EQ(v->Alpha(), 100);
}

TEST_F(AvViewTest, GroundQueriedOnlyAfterChange) {
  TestView* v      = Add(6, 10, 10);
  uint32_t  before = g_groundQueries;
  for (int i = 0; i < 5; ++i)
    v->Update(0.016f);
  EXPECT_EQ(g_groundQueries, before);  // standing on terrain
  g_agents[6].position.x = 20;
  v->Update(0.016f);
  EXPECT_EQ(g_groundQueries, before + 1);
  EXPECT_EQ(v->Position().z, -1.0f);  // stands a unit above the surface

  // Plane 1: QueryGround runs every update, the map is asked while failing.
  g_agents[6].position.map = 1;
  g_groundOk               = false;
  g_altitude               = -50;
  before                   = g_groundQueries;
  for (int i = 0; i < 3; ++i)
    v->Update(0.016f);
  EXPECT_EQ(g_groundQueries, before + 3);
  EXPECT_TRUE(v->Flags() & AV_VIEW_NO_GROUND);
  EXPECT_EQ(v->Position().z, -1.0f);  // the old altitude stays
  g_groundOk = true;
  v->Update(0.016f);
  EXPECT_EQ(v->Position().z, -51.0f);
  before = g_groundQueries;
  for (int i = 0; i < 3; ++i)
    v->Update(0.016f);
  EXPECT_EQ(g_groundQueries, before);
}

TEST_F(AvViewTest, HoverAndTargetMarkersSwap) {
  TestView* v = Add(7, 0, 0);
  v->SetHover(true);
  ASSERT_TRUE(v->Marker());
  EXPECT_EQ(g_overlayCalls[0].rfind("create", 0), 0u);
  EXPECT_NE(g_overlayCalls[0].find(" 1 18"), std::string::npos);  // art 0: dashed, layer flags 18
  EXPECT_EQ(Find(v->Model())->ids, std::vector<uint8_t>{5});
  v->SetTarget(true);
  EXPECT_EQ(g_overlays, 1);
  bool twoLayers = false, params = false;
  for (auto& c : g_overlayCalls) {
    twoLayers |= c.find(" 2 6") != std::string::npos;  // art 1: two layers
    params |= c.rfind("param", 0) == 0 && c.find(" 5") != std::string::npos;
  }
  EXPECT_TRUE(twoLayers);
  EXPECT_TRUE(params);
  HMapOverlay targetMarker = v->Marker();
  v->SetHover(false);
  EXPECT_EQ(v->Marker(), targetMarker);  // the target marker stays
  EXPECT_TRUE(Find(v->Model())->ids.empty());
  // A new overlay (by the double's count: the heap may give the new one the
  // old one's address).
  auto creates = [] {
    size_t n = 0;
    for (auto& c : g_overlayCalls)
      n += c.rfind("create", 0) == 0;
    return n;
  };
  size_t before = creates();
  v->SetHover(true);
  v->SetTarget(false);
  ASSERT_TRUE(v->Marker());  // the hover marker is back
  EXPECT_EQ(creates(), before + 1);
  EXPECT_EQ(g_overlays, 1);
  v->SetHover(false);
  EXPECT_FALSE(v->Marker());
  EXPECT_EQ(g_overlays, 0);
}

TEST_F(AvViewTest, NameTagBroadcasts) {
  TestView* v = Add(8, 0, 0);
  g_broadcasts.clear();
  v->SetHover(true);
  ASSERT_EQ(g_broadcasts.size(), 1u);
  EXPECT_EQ(g_broadcasts[0].id, AV_MSG_NAME_SHOW);
  auto m = Payload<AvNameTagMsg>(g_broadcasts[0]);
  EXPECT_EQ(m.agent, 8u);
  EXPECT_EQ(m.full1, 1u);
  EXPECT_STREQ(m.text, L"name");
  EXPECT_EQ(m.priority, -4);
  EXPECT_EQ(m.color, 0xFF00FF00u);
  EXPECT_EQ(m.extra, 7u);
  EXPECT_EQ(m.hover, 0x1000u);
  EXPECT_STREQ(m.text2, L"guild");
  EXPECT_EQ(m.extra2, 9u);

  v->SetTarget(true);  // priority stays -4 (hovered): nothing
  EXPECT_EQ(g_broadcasts.size(), 1u);
  v->SetHover(false);  // -5: an update
  ASSERT_EQ(g_broadcasts.size(), 2u);
  EXPECT_EQ(g_broadcasts[1].id, AV_MSG_NAME_UPDATE);
  m = Payload<AvNameTagMsg>(g_broadcasts[1]);
  EXPECT_EQ(m.priority, -5);
  EXPECT_EQ(m.text2, nullptr);
  v->SetTarget(false);
  ASSERT_EQ(g_broadcasts.size(), 3u);
  EXPECT_EQ(g_broadcasts[2].id, AV_MSG_NAME_WITHDRAW);
  EXPECT_EQ(Payload<uint32_t>(g_broadcasts[2]), 8u);

  // Named when near: compact, with the compact colour and flag 0.
  ManagerSetNearNamed(AV_KIND_TEST);
  ManagerSetFocusAgent(8);
  g_broadcasts.clear();
  TestView* w = Add(9, 100, 0);
  w->Update(0.01f);
  ASSERT_FALSE(g_broadcasts.empty());
  m = Payload<AvNameTagMsg>(g_broadcasts.back());
  EXPECT_EQ(g_broadcasts.back().id, AV_MSG_NAME_SHOW);
  EXPECT_EQ(m.agent, 9u);
  EXPECT_EQ(m.full1, 0u);
  EXPECT_EQ(m.color, 0xFF008000u);
  EXPECT_EQ(m.priority, -6);
}

TEST_F(AvViewTest, ConeTestStraightDown) {
  TestView* v = Add(10, 50, 50);
  // The overview camera looks straight down: no assertion, a hit over the
  // view, a miss beside it.
  EXPECT_TRUE(v->ConeTest({52, 50, -2000}, {0, 0, 1}, 5000, 0.025f));
  EXPECT_FALSE(v->ConeTest({50, 150, -2000}, {0, 0, 1}, 5000, 0.0f));
  EXPECT_FALSE(v->ConeTest({50, 50, -2000}, {0, 0, 0}, 5000, 0.025f));
  // A slanted ray through the body.
  EXPECT_TRUE(v->ConeTest({-100, 50, -37}, {1, 0, 0}, 5000, 0.025f));
  EXPECT_FALSE(v->ConeTest({-100, 50, -300}, {1, 0, 0}, 5000, 0.025f));
}

TEST_F(AvViewTest, RayTestCylinder) {
  TestView* v = Add(11, 0, 0);  // radius 10, z -73..-1
  struct Case {
    GrPoint3 o, d;
    bool     hit;
    float    distance;
  } cases[] = {
      {{-100, 0, -30}, {1, 0, 0}, true, 90},
      {{-100, 0, -100}, {1, 0, 0}, false, 0},  // over the top
      {{-100, 0, 10}, {1, 0, 0}, false, 0},    // under the bottom
      {{-100, 20, -30}, {1, 0, 0}, false, 0},  // beside
      {{-100, 0, -30}, {0, 0, 1}, false, 0},   // no horizontal part
  };
  for (const Case& c : cases) {
    float d = 5000;
    EXPECT_EQ(v->RayTest(c.o, c.d, &d), c.hit);
    if (c.hit) {
      EXPECT_NEAR(d, c.distance, 1e-3);
    }
  }
}

TEST_F(AvViewTest, Floaters) {
  TestView* v = Add(12, 0, 0);
  AvSetCamera({100, 0, -1}, {0, 0, -1});
  g_broadcasts.clear();
  v->ShowSkillFloater(42, 30, 7, 5);
  v->ShowSkillFloater(9999, 30, 7, 5);  // an unknown skill: no name
  AvSetFloaterPref(true);
  v->ShowSkillFloater(42, 30, 7, 5);
  AvSetFloaterPref(false);
  ASSERT_EQ(g_broadcasts.size(), 3u);
  auto m = Payload<AvFloaterMsg>(g_broadcasts[0]);
  EXPECT_EQ(g_broadcasts[0].id, AV_MSG_FLOATER);
  EXPECT_EQ(m.agent, 12u);
  EXPECT_EQ(m.value, 5u);
  EXPECT_STREQ(m.text, L"skill77");
  EXPECT_EQ(m.words[1], 7u);
  EXPECT_EQ(m.words[3], 42u);
  EXPECT_EQ(m.words[4], 1u);
  EXPECT_EQ(m.words[5], 7u);
  EXPECT_EQ(m.words[6], 30u);
  EXPECT_EQ(Payload<AvFloaterMsg>(g_broadcasts[1]).text, nullptr);
  EXPECT_EQ(Payload<AvFloaterMsg>(g_broadcasts[2]).words[4], 2u);
  // Farther than 5,000 units from the camera, or inactive: nothing.
  AvSetCamera({6000, 0, -1}, {0, 0, -1});
  v->ShowFloater(1, 2, 3);
  AvSetCamera({100, 0, -1}, {0, 0, -1});
  AvDeactivate();
  v->ShowEffectFloater(L"fx", 1, 2, 3);
  AvActivate();
  EXPECT_EQ(g_broadcasts.size(), 3u);
  v->ShowFloater(30, 7, 5);
  m = Payload<AvFloaterMsg>(g_broadcasts.back());
  EXPECT_EQ(m.words[5], 7u);
  EXPECT_EQ(m.words[6], 30u);
}

TEST(AvOrientTest, NormalNotUnitGivesNoNaN) {
  GrPoint3 f, u;
  // A map normal that is not unit: the root's argument is clamped at 0.
  AvOrient({1, 0}, {2, 0, -1}, false, &f, &u);
  EXPECT_TRUE(std::isfinite(u.x) && std::isfinite(u.z) && std::isfinite(f.x) && std::isfinite(f.z));
  EXPECT_EQ(u.z, -0.0f);
  // A unit slope along the facing pitches the model.
  float s = std::sqrt(0.5f);
  AvOrient({1, 0}, {s, 0, -s}, false, &f, &u);
  EXPECT_NEAR(u.x, s, 1e-5);
  EXPECT_NEAR(u.z, -s, 1e-5);
  EXPECT_NEAR(f.x * u.x + f.y * u.y + f.z * u.z, 0, 1e-5);
}

}  // namespace
