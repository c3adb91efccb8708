// Debug render modes on Direct3D 9 under Wine.
#include <gtest/gtest.h>

#include "engine/gr/dx9/testing/dxwindow.h"

// In mode 2 a clear that asks only for depth paints the whole frame 0x80
// (blue 0x80); mode 0 leaves the colour alone again.
TEST_F(DxWindowFixture, DebugMode2ClearsToBlue80) {
  GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, 0xFF3366CC);
  GrDeviceSetDebugMode(device, 2);
  GrDeviceClear(device, DDI_CLEAR_DEPTH, 0xFFFFFFFF);
  size_t bad = 0;
  for (uint32_t p : ReadFrame())
    bad += (p & 0xFFFFFF) != 0x80;
  EXPECT_EQ(bad, 0u);
  GrDeviceEndFrame(device);
  GrDeviceSetDebugMode(device, 0);
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0xFF3366CC);
  GrDeviceClear(device, DDI_CLEAR_DEPTH, 0xFFFFFFFF);
  bad = 0;
  for (uint32_t p : ReadFrame())
    bad += (p & 0xFFFFFF) != 0x3366CC;
  EXPECT_EQ(bad, 0u);
  GrDeviceEndFrame(device);
}
