// Models drawn through the whole graphics layer onto a real device: built
// shapes in colour materials under a perspective camera, read back at the
// projected centre of each shape and around them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/gr/dx9/testing/dxwindow.h"
#include "engine/gr/gr.h"

namespace {

constexpr uint32_t W = 640, H = 480, BACKGROUND = 0xFF102030;
constexpr float    FOV = 1.2f, ASPECT = 4.0f / 3;

// Colours a DXT1 block holds exactly.
constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, YELLOW = 0xFFFFFF00;

bool Near(uint32_t a, uint32_t b, int tolerance = 8) {
  for (int s = 0; s < 24; s += 8) {
    int d = (int)(a >> s & 0xFF) - (int)(b >> s & 0xFF);
    if (d < -tolerance || d > tolerance)
      return false;
  }
  return true;
}

// The pixel a view-space point (eye at the origin looking along +z, y up)
// lands on.
void Project(const GrPoint3& p, uint32_t* x, uint32_t* y) {
  const float t = tanf(FOV / 2);
  const float nx = p.x / (p.z * t * ASPECT), ny = p.y / (p.z * t);
  *x = (uint32_t)((nx + 1) / 2 * W);
  *y = (uint32_t)((1 - ny) / 2 * H);
}

struct DxModels : DxWindowFixture {
  std::vector<HGrModel> models;

  void TearDown() override {
    for (HGrModel m : models)
      HandleRelease(m);
    DxWindowFixture::TearDown();
  }
  void Add(HGrModel m) {
    ASSERT_TRUE(m);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(m, 0);
    GrModelCaptureTransforms(m);
    models.push_back(m);
  }
};

}  // namespace

TEST_F(DxModels, BuiltShapesInColourMaterialsUnderAPerspectiveCamera) {
  GrTransformLookAt(GR_TRANSFORM_VIEW, GrPoint3{0, 0, 0}, GrPoint3{0, 0, 1}, GrPoint3{0, 1, 0});
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, FOV, 100, ASPECT, GR_PERSPECTIVE_VERTICAL);

  HGrMaterial red = GrMaterialCreateFromColor(RED), green = GrMaterialCreateFromColor(GREEN),
              blue = GrMaterialCreateFromColor(BLUE), yellow = GrMaterialCreateFromColor(YELLOW);
  // Each shape with the point of its face toward the eye.
  struct Shape {
    uint32_t color;
    GrPoint3 face;
  };
  std::vector<Shape> shapes;
  HGrGeoset box = GrBuildBox(GrPoint3{-3, -1, 8}, GrPoint3{-1, 1, 10});
  Add(GrModelCreateSimple(1, &box, &red, nullptr, nullptr));
  HandleRelease(box);
  shapes.push_back({RED, {-2, 0, 8}});
  Add(GrBuildDisc(GrPoint3{2, 1.5f, 9}, 1, 24, 1, green));
  shapes.push_back({GREEN, {2, 1.5f, 9}});
  Add(GrBuildCylinder(GrPoint2{1, -2}, 1, 7, 9, 16, blue));
  shapes.push_back({BLUE, {1, -2, 7}});
  // Partly behind the red box: its own centre shows, the overlap is red.
  box = GrBuildBox(GrPoint3{-2.5f, 0.5f, 12}, GrPoint3{0, 3, 14});
  Add(GrModelCreateSimple(1, &box, &yellow, nullptr, nullptr));
  HandleRelease(box);
  shapes.push_back({YELLOW, {-0.6f, 2.2f, 12}});
  shapes.push_back({RED, {-1.2f, 0.8f, 8}});
  for (HGrMaterial m : {red, green, blue, yellow})
    HandleRelease(m);

  GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, BACKGROUND);
  GrDeviceRenderModels(device, (unsigned)models.size(), models.data(), 0);
  std::vector<uint32_t> frame = ReadFrame();
  GrDeviceEndFrame(device);

  for (const Shape& s : shapes) {
    uint32_t x, y;
    Project(s.face, &x, &y);
    ASSERT_TRUE(x < W && y < H);
    EXPECT_TRUE(Near(frame[y * W + x], s.color))
        << std::hex << "at " << std::dec << x << "," << y << ": " << std::hex << frame[y * W + x] << " want "
        << s.color;
  }
  // Away from every shape the clear colour stays.
  const uint32_t empty[][2] = {{2, 2}, {W - 3, 2}, {2, H - 3}, {W - 3, H - 3}, {W / 2, H / 2}};
  for (const auto& p : empty)
    EXPECT_TRUE(Near(frame[p[1] * W + p[0]], BACKGROUND, 1))
        << std::dec << p[0] << "," << p[1] << ": " << std::hex << frame[p[1] * W + p[0]];
}
