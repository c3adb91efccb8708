#pragma once
// A windowed 640 x 480 Direct3D 9 device for the back end's drawing and
// read-back tests.

#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/dx9/dxint.h"
#include "engine/gr/gr.h"

struct DxWindowFixture : testing::Test {
  HGrDevice   device  = nullptr;
  CDxContext* context = nullptr;

  void SetUp() override {
    device = GrDeviceCreate(0, 0, nullptr);
    ASSERT_TRUE(device) << "no Direct3D 9 device";
    GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 640);
    GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 480);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    ASSERT_TRUE(GrDeviceValidate(device));
    context = IDxContextGet(GrDeviceGetDefaultId());
    ASSERT_TRUE(context && context->device);
    // The transform stacks outlive a test: every test starts from identity.
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
  }
  void TearDown() override {
    if (device)
      HandleClose(device);
  }
  // The top-left w x h pixels of the frame, ARGB.
  std::vector<uint32_t> ReadFrame(uint32_t w = 640, uint32_t h = 480) {
    std::vector<uint32_t> image(w * h, 0x12345678);
    GrDeviceReadFrame(device, GR_FORMAT_ARGB_8888, GrDims{w, h}, image.data());
    return image;
  }
};

// Red, green and blue within 1 of each other.
inline bool DxNearRgb(uint32_t a, uint32_t b) {
  for (int s = 0; s < 24; s += 8) {
    int d = (int)(a >> s & 0xFF) - (int)(b >> s & 0xFF);
    if (d < -1 || d > 1)
      return false;
  }
  return true;
}
