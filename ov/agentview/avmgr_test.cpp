// The view manager: the table, activation, target cycling, picking, the
// focus, the alert count, and the sequence table.
#include <cmath>

#include "engine/gr/testing/ddirec.h"
#include "ov/agentview/avghost.h"
#include "ov/agentview/testing/avtestview.h"

using namespace avdouble;

namespace {

constexpr float PI = 3.14159265358979f;

struct AvMgrTest : AvFixture {};

TEST_F(AvMgrTest, TableTrimmedToHighestView) {
  Add(3, 0, 0);
  Add(7, 10, 0);
  Add(12, 20, 0);
  EXPECT_EQ(ManagerTableCount(), 13u);
  AvRemoveView(12);
  EXPECT_EQ(ManagerTableCount(), 8u);
  AvRemoveView(7);
  EXPECT_EQ(ManagerTableCount(), 4u);
  AvRemoveView(3);
  EXPECT_EQ(ManagerTableCount(), 0u);
}

TEST_F(AvMgrTest, ActivationDepth) {
  TestView* v = Add(3, 0, 0);
  AvDeactivate();
  AvDeactivate();
  AvActivate();
  EXPECT_FALSE(ManagerIsActive());
  EXPECT_TRUE(v->Flags() & AV_VIEW_INACTIVE);
  AvActivate();
  EXPECT_TRUE(ManagerIsActive());
  EXPECT_FALSE(v->Flags() & AV_VIEW_INACTIVE);

  AvDeactivate();
  AvActivate();
  AvActivate();
  AvDeactivate();
  EXPECT_TRUE(ManagerIsActive());
  EXPECT_FALSE(v->Flags() & AV_VIEW_INACTIVE);
  // A view made while inactive starts inactive.
  AvDeactivate();
  EXPECT_TRUE(Add(4, 0, 0)->Flags() & AV_VIEW_INACTIVE);
  AvActivate();
}

TEST_F(AvMgrTest, CyclingCost) {
  Add(1, 0, 0);  // the focus, facing (1, 0)
  ManagerSetFocusAgent(1);
  TestView* behind = Add(2, -4000, 0);
  EXPECT_NEAR(ManagerTargetCost(behind, AV_KIND_TEST), 4010.0f, 0.01f);
  TestView* far = Add(3, -4491, 0);
  EXPECT_LT(ManagerTargetCost(far, AV_KIND_TEST), 0.0f);
  TestView* side = Add(4, 0, 100);
  EXPECT_NEAR(ManagerTargetCost(side, AV_KIND_TEST), 105.0f, 0.01f);
  side->weight = 1;
  EXPECT_NEAR(ManagerTargetCost(side, AV_KIND_TEST), 855.0f, 0.01f);
  side->weight = 0;

  // Nearest, then next by cost, wrapping back to the first visited.
  EXPECT_EQ(AvTargetNearest(AV_KIND_TEST), 4u);
  EXPECT_EQ(AvGetManualTarget(), 4u);
  EXPECT_EQ(AvTargetNext(AV_KIND_TEST), 2u);
  EXPECT_EQ(AvTargetPrevious(AV_KIND_TEST), 4u);
  EXPECT_EQ(AvTargetNext(AV_KIND_TEST), 2u);
  EXPECT_EQ(AvTargetNext(AV_KIND_TEST), 4u);
  // Without a focus view nothing is found.
  ManagerSetFocusAgent(0);
  EXPECT_EQ(ManagerTargetNearest(AV_KIND_TEST), 0u);
}

TEST_F(AvMgrTest, RemovingTheCandidateMovesOn) {
  Add(1, 0, 0);
  ManagerSetFocusAgent(1);
  Add(2, 100, 0);
  Add(3, 200, 0);
  EXPECT_EQ(AvTargetNearest(AV_KIND_TEST), 2u);
  EXPECT_EQ(AvTargetNext(AV_KIND_TEST), 3u);
  AvRemoveView(3);
  EXPECT_EQ(AvGetManualTarget(), 0u);
  EXPECT_EQ(AvTargetNext(AV_KIND_TEST), 2u);
}

TEST_F(AvMgrTest, PickingPrefersModelHits) {
  // The ray runs along x at the bodies' height; the nearest accepted
  // distance is 500 without a focus.
  TestView* nearView = Add(2, 300, 0);  // too near the eye
  TestView* a        = Add(3, 800, 0);
  TestView* b        = Add(4, 1200, 0);
  Draw();
  GrPoint3 o{0, 0, -30}, d{1, 0, 0};
  EXPECT_EQ(AvPickRay(o, d, 5000, AV_KIND_TEST), 3u);
  EXPECT_TRUE(a->Flags() & AV_VIEW_UNDER_CURSOR);
  EXPECT_TRUE(nearView->Flags() & AV_VIEW_UNDER_CURSOR);
  // The kind weight pushes a view back by 200 units a unit.
  a->weight = 3;
  EXPECT_EQ(AvPickRay(o, d, 5000, AV_KIND_TEST), 4u);
  a->weight = 0;
  // Another kind mask, or a ray beside them: none, and the marks go.
  EXPECT_EQ(AvPickRay(o, d, 5000, AV_KIND_ITEM), 0u);
  EXPECT_FALSE(a->Flags() & AV_VIEW_UNDER_CURSOR);
  EXPECT_EQ(AvPickRay({0, 500, -30}, d, 5000, AV_KIND_TEST), 0u);
  // A focus view moves the nearest accepted distance (0.9 x 1200).
  ManagerSetFocusAgent(4);
  EXPECT_EQ(AvPickRay(o, d, 5000, AV_KIND_TEST), 4u);
  (void)b;
}

// The views' drawn models are ray-tested (the fixture's graphics device).
using AvMgrDeviceTest = AvFixture;

TEST_F(AvMgrDeviceTest, PickingFallsBackToAttachmentHits) {
  // Precise views of radius 0 whose drawn models (the double's unit quads
  // at their positions) lie under a ray straight down.
  NextModel().radius[1] = 0;
  TestView* v           = Add(5, 3000, 3000);
  TestView* plain       = Add(6, -3000, 3000);
  v->SetFlagsRaw(AV_VIEW_PRECISE);
  PlaceGrModels(v->Model());
  PlaceGrModels(plain->Model());
  Draw({0, 3000, -100});
  ASSERT_EQ(v->m_renderCount, 1u);
  EXPECT_EQ(AvPickRay({3000.2f, 3000.2f, -1000}, {0, 0, 1}, 5000, AV_KIND_TEST), 5u);
  EXPECT_EQ(AvPickRay({3030, 3000.2f, -1000}, {0, 0, 1}, 5000, AV_KIND_TEST), 0u);  // beyond the tolerance
  // Not precise: its models are not tested.
  EXPECT_EQ(AvPickRay({-3000, 3000, -1000}, {0, 0, 1}, 5000, AV_KIND_TEST), 0u);
  // A slanted ray over the quad: the attachment hit, unless a body on the
  // way gives a model hit, which wins.
  GrPoint3 o{2970.2f, 3000.2f, -1000}, d{0.0299955f, 0, 0.99955f};
  EXPECT_EQ(AvPickRay(o, d, 5000, AV_KIND_TEST), 5u);
  NextModel().radius[1] = 10;
  Add(7, 2999, 3000.2f);
  Draw({0, 3000, -100});
  EXPECT_EQ(AvPickRay(o, d, 5000, AV_KIND_TEST), 7u);
}

TEST_F(AvMgrDeviceTest, DrawingPassesHoldTheirModelsOnce) {
  TestView* a = Add(1, 0, 0);
  Add(2, 100, 0);
  Draw();
  uint32_t records = HandleGetAllocCount();
  Draw();
  Draw();
  EXPECT_EQ(HandleGetAllocCount(), records);
  // A view that changes its model between passes: the pass holds and hands
  // out the new model's graphics models, and the old ones go.
  a->DetachModel();
  HModel m = ModelCreate(L"tv2", {0, 0, 0}, 2, nullptr);
  a->AttachModel(m);
  HandleClose(m);
  CArray<HGrModel> mine;
  ModelAnimate(a->Model(), 0, &mine, 0);
  ASSERT_EQ(mine.Count(), 1u);
  CArray<HGrModel> models;
  EXPECT_EQ(AvRenderCollect(0.01f, {0, 0, -100}, &models), 2u);
  ASSERT_EQ(models.Count(), 2u);
  EXPECT_EQ(models[0]->object, mine[0]->object);
  EXPECT_NE(models[1]->object, mine[0]->object);
  for (HGrModel g : models)
    HandleClose(g);
  AvUpdate(0.01f);  // the old model's deferred release
  Draw();
  EXPECT_EQ(HandleGetAllocCount(), records);
  EXPECT_EQ(ModelsLive(), 2u);
}

TEST_F(AvMgrTest, FarViewsAreThoseOutsideTheViewsChunks) {
  // The camera at the origin looks along +x with a field of view of 1 rad
  // across: on the ground it sees the wedge |y| <= tan(0.5) x = 0.5463 x.
  // Chunks of 768 units from the map's corner at -12,288; a chunk row is
  // seen from where the wedge reaches its edge nearest the axis, so a view
  // (radius 10) is seen when its chunk reaches that far.
  struct Case {
    float x, y;
    bool  far;
  } cases[] = {
      {3000, 0, false},     {3000, 1500, false},  // 26.6 degrees aside
      {3000, 2500, true},                         // row from 2,304: seen from x 4,217; its chunk ends at 3,072
      {-3000, 0, true},     {500, 2000, true},    // behind, aside
      {11000, 5000, false},                       // row from 4,608: seen from x 8,435
      {20000, 0, true},                           // beyond the map: not filed
  };
  std::vector<TestView*> views;
  uint32_t               agent = 1;
  for (const Case& c : cases)
    views.push_back(Add(agent++, c.x, c.y));
  Draw();
  for (size_t i = 0; i < views.size(); ++i) {
    ASSERT_EQ(views[i]->renders.size(), 1u);
    EXPECT_EQ((bool)views[i]->renders[0], cases[i].far) << cases[i].x << ", " << cases[i].y;
  }
  // Moved into the wedge, it is seen at the next pass; a picking ray finds
  // only views in the frame.
  g_agents[3].position.x = 5000;
  AvUpdate(0.01f);
  Draw();
  EXPECT_FALSE(views[2]->renders[1]);
  EXPECT_EQ(AvPickRay({-3000, -1000, -30}, {0, 1, 0}, 5000, AV_KIND_TEST), 0u);  // view 4, not seen
  // The camera moved back to -6,000: the view behind the origin is ahead.
  Draw({-6000, 0, -100});
  EXPECT_FALSE(views[3]->renders[2]);
  EXPECT_FALSE(views[4]->renders[2]);  // 17 degrees aside from there
  EXPECT_TRUE(views[6]->renders[2]);
  EXPECT_EQ(AvPickRay({-3000, -1000, -30}, {0, 1, 0}, 5000, AV_KIND_TEST), 4u);
}

TEST_F(AvMgrTest, RegionQueryAndEnum) {
  Add(1, 0, 0);
  Add(2, 5000, 5000);
  Add(3, 100, 100, AV_KIND_ITEM);
  CArray<uint32_t> out;
  AvRegionQuery({-200, -200, 200, 200}, AV_KIND_TEST | AV_KIND_ITEM, &out);
  ASSERT_EQ(out.Count(), 2u);
  out.SetCount(0);
  AvEnumAgents(AV_KIND_TEST, &out);
  ASSERT_EQ(out.Count(), 2u);
  EXPECT_EQ(out[0], 1u);
  EXPECT_EQ(out[1], 2u);
}

TEST_F(AvMgrTest, AlertCountClampsAtZero) {
  AvLogCapture log;
  ManagerAlertLower();  // server-driven: logged, not fatal
  EXPECT_FALSE(ManagerAlertIsSet());
  EXPECT_TRUE(log.Has(L"alert count"));
  ManagerAlertRaise();
  EXPECT_TRUE(ManagerAlertIsSet());
  ManagerAlertLower();
  EXPECT_FALSE(ManagerAlertIsSet());
}

TEST_F(AvMgrTest, FocusMarkerUnknownKeepsFocus) {
  Add(1, 0, 0);
  AvSetFocusAgent(1);
  AvLogCapture log;
  g_broadcasts.clear();
  AvSetFocusMarker(77);  // the server removed it
  EXPECT_EQ(AvGetFocusAgent(), 1u);
  EXPECT_EQ(AvGetFocusMarker(), 0u);
  EXPECT_TRUE(g_broadcasts.empty());
  EXPECT_TRUE(log.Has(L"focus marker 77"));

  AvCharRowsGet().markerFind = [](uint32_t marker, PathPoint* p) {
    *p = {40, 50, 0, 3};
    return marker == 77;
  };
  AvSetFocusMarker(77);
  EXPECT_EQ(AvGetFocusAgent(), 0u);
  EXPECT_EQ(AvGetFocusMarker(), 77u);
  ASSERT_EQ(Broadcasts(AV_MSG_FOCUS_MARKER).size(), 1u);
  struct M {
    uint32_t marker;
    float    x, y;
    uint32_t plane, trapezoid;
  } m = Payload<M>(Broadcasts(AV_MSG_FOCUS_MARKER)[0]);
  EXPECT_EQ(m.marker, 77u);
  EXPECT_EQ(m.x, 40.0f);
  EXPECT_EQ(m.trapezoid, 3u);
  EXPECT_TRUE(ManagerTestState(AV_STATE_FOREIGN_FOCUS));
}

TEST_F(AvMgrTest, MapRectangles) {
  // From the map's file: too large, empty or not finite.
  struct Case {
    MathRect rect;
    float    x, y;
    bool     found;
  } cases[] = {
      {{0, 0, 1e7f, 1e7f}, 1000, 1000, true},
      {{0, 0, 1e7f, 1e7f}, 5e6f, 5e6f, false},  // beyond the partition
      {{0, 0, 0, 0}, 100, 100, true},
      {{NAN, 0, 10, 10}, 100, 100, true},
  };
  for (const Case& c : cases) {
    AvShutdown();
    g_rect = c.rect;
    AvInit();
    Add(1, c.x, c.y);
    CArray<uint32_t> out;
    AvRegionQuery({c.x - 50, c.y - 50, c.x + 50, c.y + 50}, AV_KIND_TEST, &out);
    EXPECT_EQ(out.Count(), c.found ? 1u : 0u) << c.x;
  }
}

TEST(AvSeqTest, Rows) {
  EXPECT_EQ(AvSeqFallback(0x337C96C1, 0), 0x337C96C1u);
  EXPECT_EQ(AvSeqFallback(0x337C96C1, 1), 0x3712868Au);
  EXPECT_EQ(AvSeqFallback(0x337C96C1, 2), 0xFFFFFFFFu);
  EXPECT_EQ(AvSeqFindRow(0x337C96C1)->styleKey, 0x9F04883Fu);
  EXPECT_EQ(AvSeqFallback(0x33E47BF0, 1), 0xFFFFFFFFu);
  EXPECT_EQ(AvSeqFallback(0x33E47BF0, 2), 0xFFFFFFFFu);
  EXPECT_EQ(AvSeqFindRow(0x33E47BF0)->styleKey, 0xFFFFFFFFu);
  EXPECT_EQ(AvSeqFallback(0x365BD0E4, 1), 0x365BEA51u);
  EXPECT_EQ(AvSeqFallback(0x365BD0E4, 2), 0x365BE353u);
  EXPECT_EQ(AvSeqFallback(0x12345678, 0), 0x12345678u);
  EXPECT_EQ(AvSeqFallback(0x12345678, 1), 0xFFFFFFFFu);
  EXPECT_EQ(AvSeqFallback(0x12345678, 2), 0xFFFFFFFFu);
  EXPECT_EQ(AvSeqLength(nullptr, 0xFFFFFFFF), 1.0f);
}

TEST(AvUtilTest, WrapAngle) {
  EXPECT_NEAR(AvWrapAngle(PI + 0.5f), -PI + 0.5f, 1e-5);
  EXPECT_NEAR(AvWrapAngle(-PI - 0.5f), PI - 0.5f, 1e-5);
  EXPECT_EQ(AvWrapAngle(1.0f), 1.0f);
}

}  // namespace
