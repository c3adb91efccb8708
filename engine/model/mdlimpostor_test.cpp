// Impostors on the recording back end: the sheets by the device's
// capability, facing classes, tilt rotations, cell sizes and cameras and
// the fade against testdata/gen_mdlimpostor.py; pictures shared by octant,
// released with their last set, taken from unused angles when the sheets
// are full; a refused picture material draws the model in full; the
// update pass draws the quad, the model or both.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/gr/grtest.h"
#include "engine/model/mdlimpostor.h"
#include "engine/model/mdlpose.h"
#include "engine/model/model.h"
#include "engine/sound/testing/snddouble.h"

namespace {

#include "mdlimpostor.inc"

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::string  Dir() { return std::string(OV_MODEL_IMPOSTOR_DIR) + "/"; }

HGrMaterial Refuse(HGrTexture) { return nullptr; }

struct Impostors : GrFixture {
  std::vector<HModel> models;
  CArray<HGrModel>    queue;
  void SetUp() override {
    GrFixture::SetUp();
    Create();
    SndDouble::Reset();
    ModelSetKeepRecords(0);
    MdlSetClock(1000);
    ModelPushViewCopy();
    ModelSetView(GrPoint3{0, 0, 0}, GrPoint3{0, 1, 0});
  }
  void TearDown() override {
    for (size_t i = models.size(); i-- > 0;)
      HandleClose(models[i]);
    MdlImpostorSetMaterialProbe(nullptr);
    ModelImpostorShutdown();
    ModelPopView();
    ModelShutdown();
    GrFixture::TearDown();
  }
  void Sheets() {
    GrDeviceSetMetric(device, GR_MODE_WINDOWED, 19, 0x100000);
    ModelImpostorInitialize();
    ASSERT_TRUE(ModelImpostorsEnabled());
  }
  HModel Make(const std::string& file, const GrPoint3& forward = GrPoint3{0, 1, 0}, uint32_t flags = 0) {
    HModel m = ModelCreate(Wide(Dir() + file).c_str(), GrPoint3{0, 0, 0}, flags, nullptr);
    models.push_back(m);
    ModelSetPosition(m, GrPoint3{0, 0, 0}, forward, GrPoint3{0, 0, -1});
    return m;
  }
  static uint32_t Id(HModel m) { return ModelGet(m)->impostor; }
  // A viewer beyond (or inside) the distance in the direction of octant a
  // as seen from the model at the origin (the viewer looks from there).
  static GrPoint3 Viewer(uint32_t angle, float distance) {
    // The centre of octant a's span of directions from viewer to model.
    static const float kDirs[8][2] = {{-0.92f, 0.38f}, {-0.38f, 0.92f}, {0.38f, 0.92f},  {0.92f, 0.38f},
                                      {0.92f, -0.38f}, {0.38f, -0.92f}, {-0.38f, -0.92f}, {-0.92f, -0.38f}};
    return GrPoint3{-kDirs[angle][0] * distance, -kDirs[angle][1] * distance, 0};
  }
};

TEST_F(Impostors, SheetsOnlyWithTheCapabilityAndReleasedAtShutdown) {
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, 19, 0x8000);
  ModelImpostorInitialize();
  EXPECT_FALSE(ModelImpostorsEnabled());
  EXPECT_EQ(0u, ModelImpostorSheetCount());
  ModelImpostorShutdown();

  GrDeviceSetMetric(device, GR_MODE_WINDOWED, 19, 0x108000);
  ModelImpostorInitialize();
  EXPECT_TRUE(ModelImpostorsEnabled());
  EXPECT_EQ(14u, ModelImpostorSheetCount());
  ModelImpostorShutdown();
  EXPECT_FALSE(ModelImpostorsEnabled());
  EXPECT_EQ(0u, ModelImpostorSheetCount());
  ModelImpostorInitialize();  // again after a shut-down
  EXPECT_EQ(14u, ModelImpostorSheetCount());
}

TEST_F(Impostors, FacingClassesTiltsCellsAndCamerasMatchNumpy) {
  for (const FacingCase& c : kFacingCases)
    EXPECT_EQ(c.cls, MdlImpostorFacingClass(c.x, c.y)) << c.x << ", " << c.y;
  for (const TiltCase& c : kTiltCases) {
    float q[2][4];
    MdlImpostorTilt(GrPoint3{c.up[0], c.up[1], c.up[2]}, GrPoint3{c.forward[0], c.forward[1], c.forward[2]}, q);
    for (int k = 0; k < 8; ++k)
      EXPECT_NEAR(c.q[k / 4][k % 4], q[k / 4][k % 4], 2e-6f) << k;
  }
  struct {
    const char*     file;
    const uint32_t* cell;
    const float (*cameras)[3];
  } const kModels[] = {{"tree.mdl", kTreeCell, kTreeCameras}, {"bush.mdl", kBushCell, kBushCameras}};
  for (const auto& k : kModels) {
    HModel m = Make(k.file);
    ASSERT_NE(0u, Id(m)) << k.file;
    const uint32_t t = MdlImpostorTargetOf(Id(m));
    for (uint32_t a = 0; a < 8; ++a) {
      uint32_t cell[2];
      float    camera[3], rect[4];
      MdlImpostorAngleInfo(t, a, cell, camera, rect);
      EXPECT_EQ(k.cell[0], cell[0]) << k.file;
      EXPECT_EQ(k.cell[1], cell[1]) << k.file;
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(k.cameras[a][i], camera[i], 0.01f) << k.file << " angle " << a;
    }
  }
  // The tree's projection window: its box (120 wide, 300 high) seen from
  // about the distance, the depth that of its farthest corner.
  {
    float window[4], depth;
    MdlImpostorSetFrame(MdlImpostorTargetOf(Id(models[0])), window, &depth);
    EXPECT_NEAR(kTreeDistance * 0.9659258f + 60, depth, 40.0f);
    EXPECT_NEAR(120.0f, window[2] - window[0], 12.0f);
    EXPECT_NEAR(300.0f, std::fabs(window[3] - window[1]), 30.0f);
  }
  // An upright model facing along y: (0, 0, 0, -1) twice.
  float q[2][4];
  MdlImpostorTilts(Id(models[0]), q);
  for (int k = 0; k < 8; ++k)
    EXPECT_NEAR(k % 4 == 3 ? -1.0f : 0.0f, q[k / 4][k % 4], 1e-6f);
}

// Created beyond the distance the fade starts at 150,000; crossing moves it
// linearly both ways over 1.5 s, clamped; render flag 0x2 freezes it and
// counts no use. One created inside starts at 0.
TEST_F(Impostors, FadesBothWaysAndFlagTwoFreezes) {
  Sheets();
  HModel         m = Make("tree.mdl");
  const uint32_t id = Id(m), t = MdlImpostorTargetOf(id);
  const float    L = kTreeDistance * kTreeDistance;
  uint32_t       clock = 1000;
  for (const FadeStep& s : kFadeSteps) {
    clock += (uint32_t)s.step;
    const uint32_t uses = MdlImpostorAngleUses(t, 2);
    bool           seen = false;
    int r = ModelImpostorDecide(id, Viewer(2, s.beyond ? kTreeDistance * 2 : 10), L, clock, s.flags, &seen);
    EXPECT_EQ(s.fade, ModelImpostorGetFade(id)) << "step " << s.step;
    EXPECT_TRUE(seen);
    EXPECT_EQ(1, r);  // the picture of angle 2 exists from the first frame
    if (s.flags & 0x2) {
      EXPECT_EQ(uses, MdlImpostorAngleUses(t, 2));
    }
  }
  EXPECT_EQ(1u, MdlImpostorAngleStatus(t, 2));
  EXPECT_EQ(1u, MdlImpostorPictures());

  HModel inside = Make("tree.mdl");
  bool   seen   = false;
  ModelImpostorDecide(Id(inside), Viewer(0, 10), L, clock, 0, &seen);
  EXPECT_EQ(0, ModelImpostorGetFade(Id(inside)));
}

// Two models facing into one octant share a set; turning one gives it the
// other octant's set; the last model of a set going frees its cells.
TEST_F(Impostors, SharedByOctantAndReleasedWithTheLastModel) {
  Sheets();
  HModel a = Make("tree.mdl", GrPoint3{0, 1, 0});
  HModel b = Make("tree.mdl", GrPoint3{0.1f, 0.99498744f, 0});
  ASSERT_EQ(MdlImpostorTargetOf(Id(a)), MdlImpostorTargetOf(Id(b)));
  const uint32_t shared = MdlImpostorTargetOf(Id(a));
  EXPECT_EQ(2u, MdlImpostorSetCount(shared));
  const float L = kTreeDistance * kTreeDistance;
  bool        seen;
  for (uint32_t angle : {0u, 3u, 6u})
    EXPECT_EQ(1, ModelImpostorDecide(Id(a), Viewer(angle, 5000), L, 2000, 0, &seen));
  EXPECT_EQ(3u, MdlImpostorPictures());
  // b turns to face -x (octant 7): a set of its own.
  ModelSetPosition(b, GrPoint3{0, 0, 0}, GrPoint3{-1, 0, 0}, GrPoint3{0, 0, -1});
  EXPECT_NE(shared, MdlImpostorTargetOf(Id(b)));
  EXPECT_EQ(1u, MdlImpostorSetCount(shared));
  EXPECT_EQ(1, ModelImpostorDecide(Id(b), Viewer(1, 5000), L, 2000, 0, &seen));
  EXPECT_EQ(4u, MdlImpostorPictures());
  HandleClose(a);
  models.erase(models.begin());
  EXPECT_EQ(0u, MdlImpostorSetCount(shared));
  EXPECT_EQ(1u, MdlImpostorPictures());  // the three cells of a's set went at once
  for (uint32_t angle : {0u, 3u, 6u})
    EXPECT_EQ(0u, MdlImpostorAngleStatus(shared, angle));
}

// A picture material the device refuses leaves the angle without a picture
// (logged once), and the update pass draws the model in full.
TEST_F(Impostors, ARefusedPictureMaterialDrawsTheModelInFull) {
  Sheets();
  ModelPushSyncTextures(true);
  MdlImpostorSetMaterialProbe(Refuse);
  LogCapture log;
  HModel   m = Make("tree.mdl");
  bool     seen;
  EXPECT_EQ(0, ModelImpostorDecide(Id(m), Viewer(4, 5000), kTreeDistance * kTreeDistance, 2000, 0, &seen));
  const uint32_t t = MdlImpostorTargetOf(Id(m));
  EXPECT_EQ(0u, MdlImpostorAngleStatus(t, 4));
  EXPECT_EQ(0u, MdlImpostorPictures());
  ModelSetView(Viewer(4, 5000), GrPoint3{0, 1, 0});
  for (int i = 0; i < 3; ++i) {
    queue.Clear();
    ModelAnimate(m, 0, &queue, 0);
    ASSERT_EQ(1u, queue.Count());
    EXPECT_EQ(ModelGet(m)->m_grModel, queue[0]);
  }
  EXPECT_EQ(1, log.Count(L"refused the impostor picture"));
  ModelPushSyncTextures(false);
}

// The update pass: beyond the distance only the quad is queued; after
// crossing inside half the fade, the quad and the model at half opacity;
// inside after the fade, the model alone.
TEST_F(Impostors, TheUpdatePassDrawsQuadModelOrBoth) {
  Sheets();
  ModelPushSyncTextures(true);
  HModel m = Make("tree.mdl");
  CModel* c = ModelGet(m);
  ModelSetView(Viewer(5, 5000), GrPoint3{0, 1, 0});
  MdlSetClock(100000);
  queue.Clear();
  ModelAnimate(m, 0, &queue, 0);
  ASSERT_EQ(1u, queue.Count());
  EXPECT_EQ(ModelImpostorGetModel(Id(m)), queue[0]);
  ModelSetView(Viewer(5, 100), GrPoint3{0, 1, 0});
  MdlSetClock(175000);
  queue.Clear();
  ModelAnimate(m, 0, &queue, 0);
  EXPECT_EQ(75000, ModelImpostorGetFade(Id(m)));
  ASSERT_EQ(2u, queue.Count());
  EXPECT_EQ(ModelImpostorGetModel(Id(m)), queue[0]);
  EXPECT_EQ(255u - 127u, c->opacityCurrent);
  MdlSetClock(260000);
  queue.Clear();
  ModelAnimate(m, 0, &queue, 0);
  EXPECT_EQ(0, ModelImpostorGetFade(Id(m)));
  ASSERT_EQ(1u, queue.Count());
  EXPECT_EQ(c->m_grModel, queue[0]);
  EXPECT_EQ(255u, c->opacityCurrent);
  ModelPushSyncTextures(false);
}

// With every sheet full a newly needed angle has no picture; the next
// upkeep takes a cell from an angle not used at the upkeep's clock and
// renders it.
TEST_F(Impostors, FullSheetsReassignCellsToTheAnglesInUse) {
  Sheets();
  // Two files of 16 sets each (8 octants, two flags), 64 x 64 cells: 224
  // cells fill the 14 sheets.
  std::ifstream      in(Dir() + "bush.mdl", std::ios::binary);
  std::vector<char>  bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(Dir() + "bush2.mdl", std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
  const float L = kBushDistance * kBushDistance;
  const float kForward[8][2] = {{-0.9f, 0.1f}, {-0.1f, 0.9f}, {0.1f, 0.9f}, {0.9f, 0.1f},
                                {0.9f, -0.1f}, {0.1f, -0.9f}, {-0.1f, -0.9f}, {-0.9f, -0.1f}};
  std::vector<HModel> made;
  uint32_t            clock = 2000;
  for (const char* file : {"bush.mdl", "bush2.mdl"})
    for (uint32_t flag : {0u, 0x40u})
      for (const auto& f : kForward) {
        if (made.size() == 28)
          break;
        float  l = std::sqrt(f[0] * f[0] + f[1] * f[1]);
        HModel m = Make(file, GrPoint3{f[0] / l, f[1] / l, 0}, flag);
        made.push_back(m);
        bool seen;
        for (uint32_t a = 0; a < 8; ++a)
          ASSERT_EQ(1, ModelImpostorDecide(Id(m), Viewer(a, 5000), L, clock, 0, &seen)) << made.size() << " " << a;
      }
  ASSERT_EQ(224u, MdlImpostorPictures());
  // The 29th set's angle 3: no room, no picture this frame.
  HModel extra = Make("bush2.mdl", GrPoint3{0, -1, 0}, 0x40);
  ASSERT_NE(MdlImpostorTargetOf(Id(extra)), MdlImpostorTargetOf(Id(made.back())));
  const uint32_t t = MdlImpostorTargetOf(Id(extra));
  clock += 100000;
  bool seen = false;
  EXPECT_EQ(0, ModelImpostorDecide(Id(extra), Viewer(3, 5000), L, clock, 0, &seen));
  EXPECT_TRUE(seen);
  EXPECT_EQ(0u, MdlImpostorAngleStatus(t, 3));
  // The one model seen at this clock besides: the first, from angle 0.
  const uint32_t first = MdlImpostorTargetOf(Id(made[0]));
  EXPECT_EQ(1, ModelImpostorDecide(Id(made[0]), Viewer(0, 5000), L, clock, 0, &seen));
  ModelImpostorStep(clock);
  EXPECT_EQ(1u, MdlImpostorAngleStatus(t, 3));
  EXPECT_EQ(1u, MdlImpostorAngleStatus(first, 0));  // in use: kept
  // Entries beyond the first 223 (sets in order, 8 angles each, the
  // reserved set first) unused at the clock gave their cells: the last
  // made set's eight and one of the set before; one went to the new angle.
  const uint32_t last = MdlImpostorTargetOf(Id(made.back()));
  for (uint32_t a = 0; a < 8; ++a)
    EXPECT_EQ(0u, MdlImpostorAngleStatus(last, a)) << a;
  EXPECT_EQ(224u - 9u + 1u, MdlImpostorPictures());
  EXPECT_EQ(1, ModelImpostorDecide(Id(extra), Viewer(3, 5000), L, clock + 1600, 0, &seen));
}

}  // namespace

namespace {

// A device reset with the capability kept renders every picture again in
// its cell; one that loses the capability releases everything.
TEST_F(Impostors, ADeviceResetRendersEveryPictureAgain) {
  Sheets();
  HModel      m = Make("tree.mdl");
  const float L = kTreeDistance * kTreeDistance;
  bool        seen;
  for (uint32_t a : {1u, 5u})
    ASSERT_EQ(1, ModelImpostorDecide(Id(m), Viewer(a, 5000), L, 2000, 0, &seen));
  const uint32_t t = MdlImpostorTargetOf(Id(m)), before = MdlImpostorRenders();
  uint32_t       cell[2];
  float          camera[3], rect[2][4], after[4];
  MdlImpostorAngleInfo(t, 5, cell, camera, rect[0]);
  GrDeviceReset(device);
  ModelImpostorStep(2000);
  EXPECT_EQ(before + 2, MdlImpostorRenders());
  EXPECT_EQ(2u, MdlImpostorPictures());
  MdlImpostorAngleInfo(t, 5, cell, camera, after);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(rect[0][i], after[i]);  // in place
  EXPECT_EQ(1, ModelImpostorDecide(Id(m), Viewer(5, 5000), L, 2100, 0, &seen));

  GrDeviceSetMetric(device, GR_MODE_WINDOWED, 19, 0);
  GrDeviceReset(device);
  ModelImpostorStep(2100);
  EXPECT_FALSE(ModelImpostorsEnabled());
  EXPECT_EQ(0u, MdlImpostorPictures());
  EXPECT_EQ(0u, ModelImpostorSheetCount());
}

}  // namespace
