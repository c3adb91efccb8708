#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "engine/gr/dx9/dxint.h"
#include "engine/gr/dx9/testing/dxwindow.h"
#include "engine/gr/gr.h"

namespace {

constexpr uint32_t COLOR = 0xFF3366CC;

using Dx9Fixture = DxWindowFixture;

// Alpha of an X8R8G8B8 back buffer is not defined: compare colour only.
constexpr uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFF; }

}  // namespace

TEST_F(Dx9Fixture, AWindowedClearReadsBackAsTheColourInBothFormats) {
  EXPECT_EQ(640u, GrDeviceGetMetric(device, GR_METRIC_WIDTH));
  EXPECT_EQ(480u, GrDeviceGetMetric(device, GR_METRIC_HEIGHT));
  EXPECT_TRUE(GrDeviceGetWindow(device));
  GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, COLOR);
  std::vector<uint32_t> argb = ReadFrame(640, 480);
  std::vector<uint16_t> rgb565(640 * 480, 0x1234);
  GrDeviceReadFrame(device, GR_FORMAT_RGB_565, GrDims{640, 480}, rgb565.data());
  GrDeviceEndFrame(device);
  const uint16_t expected565 = (uint16_t)((0x33 >> 3) << 11 | (0x66 >> 2) << 5 | (0xCC >> 3));
  size_t         bad32 = 0, bad16 = 0;
  for (uint32_t p : argb)
    bad32 += Rgb(p) != Rgb(COLOR);
  for (uint16_t p : rgb565)
    bad16 += p != expected565;
  EXPECT_EQ(0u, bad32) << std::hex << argb[0];
  EXPECT_EQ(0u, bad16) << std::hex << rgb565[0];
}

TEST_F(Dx9Fixture, AQuarterViewportClearsExactlyTheLowerLeftQuarter) {
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0xFF000000);
  GrDeviceSetViewport(device, MathRect{0, 0, 0.5f, 0.5f});
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0xFFFFFFFF);
  std::vector<uint32_t> image = ReadFrame(640, 480);
  GrDeviceSetViewport(device, MathRect{0, 0, 1, 1});
  GrDeviceEndFrame(device);
  size_t bad = 0;
  for (uint32_t y = 0; y < 480; ++y)
    for (uint32_t x = 0; x < 640; ++x)
      bad += Rgb(image[y * 640 + x]) != ((x < 320 && y >= 240) ? 0xFFFFFFu : 0u);
  EXPECT_EQ(0u, bad);
}

TEST_F(Dx9Fixture, ASizeChangeResetsTheDeviceAndPublishesTheNewSize) {
  uint32_t resets = GrDeviceGetResetCount(device);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 320);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 200);
  ASSERT_TRUE(GrDeviceValidate(device));
  EXPECT_EQ(320u, GrDeviceGetMetric(device, GR_METRIC_WIDTH));
  EXPECT_EQ(200u, GrDeviceGetMetric(device, GR_METRIC_HEIGHT));
  EXPECT_EQ(resets + 1, GrDeviceGetResetCount(device));
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  std::vector<uint32_t> image = ReadFrame(320, 200);
  GrDeviceEndFrame(device);
  EXPECT_EQ(Rgb(COLOR), Rgb(image[0]));
  EXPECT_EQ(Rgb(COLOR), Rgb(image.back()));
}

TEST_F(Dx9Fixture, APresentRateOf30SpacesPresentsAtLeast33MsApart) {
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_PRESENT_RATE, 30);
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  GrDeviceEndFrame(device);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) {
    GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
    GrDeviceEndFrame(device);
  }
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(ms, 10 * 33 - 10);  // Sleep granularity
}

TEST_F(Dx9Fixture, TheAdapterIsDescribedAndItsModesListed) {
  wchar_t  name[64];
  uint32_t caps = 0, memory = 0;
  EXPECT_EQ(1, GrDeviceGetAdapterInfo(1, 0, 64, name, &caps, &memory));
  EXPECT_TRUE(caps & DX_CAPS_ALWAYS);
  EXPECT_NE(L'\0', name[0]);
  uint32_t w = 0, h = 0, bits = 0, rate = 0;
  EXPECT_EQ(1, GrDeviceEnumMode(1, 0, 0, &w, &h, &bits, &rate));
  EXPECT_EQ(24u, bits);
  EXPECT_EQ(0, GrDeviceGetAdapterInfo(1, 5, 64, name, &caps, &memory));
}

#include "base/os/input.h"
#include "engine/gr/dx9/testing/dxproxy.h"

namespace {

struct LostFixture : Dx9Fixture {
  void SetUp() override {
    DxProxy::Install();
    Dx9Fixture::SetUp();
  }
  void TearDown() override {
    DxProxy::Remove();
    Dx9Fixture::TearDown();
  }
  static bool SawInputKind(uint32_t kind) {
    bool          seen = false;
    OsInputRecord rec;
    while (OsInputNext(&rec)) {
      seen |= rec.kind == kind;
      if (rec.pointer)
        FREE(rec.pointer);
    }
    return seen;
  }
};

}  // namespace

TEST_F(LostFixture, ALostPresentMakesTheNextClearResetAndSkipsOnePresent) {
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  DxProxy::Fail(DxProxy::PRESENT, D3DERR_DEVICELOST, 1);
  GrDeviceEndFrame(device);
  uint32_t resets = GrDeviceGetResetCount(device);
  DxProxy::ClearCounts();
  SawInputKind(3);
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);  // recovers: resets the device
  GrDeviceEndFrame(device);
  EXPECT_EQ(1u, DxProxy::Count(DxProxy::RESET));
  EXPECT_EQ(resets + 1, GrDeviceGetResetCount(device));
  EXPECT_TRUE(SawInputKind(3)) << "device-reset message";
  EXPECT_EQ(1u, DxProxy::Count(DxProxy::PRESENT));
  // The present that follows the reset is skipped, once.
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  GrDeviceEndFrame(device);
  EXPECT_EQ(1u, DxProxy::Count(DxProxy::PRESENT));
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  GrDeviceEndFrame(device);
  EXPECT_EQ(2u, DxProxy::Count(DxProxy::PRESENT));
}

TEST_F(LostFixture, AFailingResetKeepsTheDeviceLostAndTheSettingsPending) {
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  DxProxy::Fail(DxProxy::PRESENT, D3DERR_DEVICELOST, 1);
  GrDeviceEndFrame(device);
  DxProxy::Fail(DxProxy::RESET, D3DERR_DEVICELOST, 0xFFFFFFFF);
  DxProxy::ClearCounts();
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);  // cannot recover: skipped
  GrDeviceEndFrame(device);
  EXPECT_EQ(0u, DxProxy::Count(DxProxy::CLEAR));
  EXPECT_EQ(0u, DxProxy::Count(DxProxy::PRESENT));
  EXPECT_GE(DxProxy::Count(DxProxy::RESET), 1u);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 600);
  EXPECT_FALSE(GrDeviceValidate(device));  // the settings update answers 1
  DxProxy::Fail(DxProxy::RESET, S_OK, 0);
  EXPECT_TRUE(GrDeviceValidate(device));  // and goes again
  EXPECT_EQ(600u, GrDeviceGetMetric(device, GR_METRIC_WIDTH));
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  std::vector<uint32_t> image = ReadFrame(600, 480);
  GrDeviceEndFrame(device);
  EXPECT_EQ(Rgb(COLOR), Rgb(image[0]));
}

TEST_F(Dx9Fixture, FullScreenInTheReportedModeAndBackAlsoByAltEnter) {
  uint32_t w = 0, h = 0, bits = 0, rate = 0;
  ASSERT_EQ(1, GrDeviceEnumMode(1, 0, 0, &w, &h, &bits, &rate));
  GrDeviceSetMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, w);
  GrDeviceSetMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, h);
  GrDeviceSetMode(device, GR_MODE_FULLSCREEN);
  ASSERT_TRUE(GrDeviceValidate(device));
  EXPECT_EQ(w, GrDeviceGetMetric(device, GR_METRIC_WIDTH));
  EXPECT_EQ(h, GrDeviceGetMetric(device, GR_METRIC_HEIGHT));
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  std::vector<uint32_t> image = ReadFrame(w, h);
  GrDeviceEndFrame(device);
  EXPECT_EQ(Rgb(COLOR), Rgb(image[0]));
  EXPECT_EQ(Rgb(COLOR), Rgb(image.back()));
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  ASSERT_TRUE(GrDeviceValidate(device));
  EXPECT_EQ(640u, GrDeviceGetMetric(device, GR_METRIC_WIDTH));

  // Alt+Enter toggles into full screen and back.
  HWND window = static_cast<HWND>(GrDeviceGetWindow(device));
  ASSERT_TRUE(window);
  SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, VK_RETURN);
  EXPECT_EQ((unsigned)GR_MODE_FULLSCREEN, GrDeviceGetMode(device));
  SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, VK_RETURN);
  EXPECT_EQ((unsigned)GR_MODE_WINDOWED, GrDeviceGetMode(device));
  GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
  image = ReadFrame(640, 480);
  GrDeviceEndFrame(device);
  EXPECT_EQ(Rgb(COLOR), Rgb(image[0]));
}
