// Debug render modes on Direct3D 9 under Wine.
#include <gtest/gtest.h>
#include <string>
#include <utility>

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

// Operation 7: the vendor name of the adapter's compatibility row, cut to
// the caller's buffer with its terminator, and the trusted-driver flag.
TEST_F(DxWindowFixture, AdapterNameIsCutToTheBuffer) {
  wchar_t  full[32];
  wchar_t  cut[4] = {L'x', L'x', L'x', L'x'};
  uint32_t flag   = 7;
  for (auto [buffer, chars] : {std::pair<wchar_t*, uint32_t>{full, 32}, {cut, 3}}) {
    DdiCmdAdapterName c{sizeof(DdiCmdAdapterName), DDI_CMD_ADAPTER_NAME, reinterpret_cast<uintptr_t>(&flag), chars,
                        reinterpret_cast<uintptr_t>(buffer)};
    ASSERT_EQ(DdiSubmit(GrDeviceGetDefaultId(), sizeof(c), &c), DDI_OK);
  }
  EXPECT_EQ(flag, (context->adapter.compatFlags & 0x400000) ? 0u : 1u);
  EXPECT_EQ(std::wstring(full), std::wstring(context->adapter.vendorName));
  EXPECT_EQ(std::wstring(cut), std::wstring(full).substr(0, 2));
  EXPECT_EQ(cut[3], L'x');
}
