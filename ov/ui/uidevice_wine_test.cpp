// The UI's device on Direct3D 9 under Wine: safe mode's fullscreen size, the
// windowed mode, and the video-card question over two starts for cards that
// Wine reports under chosen PCI ids (one process per card: Wine reads the
// ids once). The question goes to a recorder instead of a window.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/os/exe.h"
#include "engine/gr/dx9/testing/dxcard.h"
#include "engine/gr/gr.h"
#include "ov/ui/uidevice.h"

namespace {

struct Card {
  uint32_t vendor, device;
  unsigned asksFirst, asksSecond;
  uint32_t remembered;
};
// Asked on every start (never remembered); asked once (a known vendor's
// listed card, another vendor's card); never. Wine reports only the cards it
// knows, so the other vendor is its VMware adapter.
const Card kCards[] = {
    {0x10DE, 0x0020, 1, 1, 0},
    {0x8086, 0x2562, 1, 0, 0x2562},
    {0x15AD, 0x0405, 1, 0, 0x0405},
    {0x10DE, 0x06CD, 0, 0, 0x06CD},
};

std::vector<std::string> s_calls;

UiDeviceProcs RecordingProcs() {
  UiDeviceProcs p = *UiProgramDeviceProcs();
  p.minimize = [](HGrDevice) { s_calls.push_back("minimize"); };
  p.restore = [](HGrDevice) { s_calls.push_back("restore"); };
  p.alertShow = [](const char*, unsigned url) { s_calls.push_back("alert " + std::to_string(url)); };
  p.alertAsk = [](const char*, const char*, unsigned url) {
    s_calls.push_back("ask " + std::to_string(url));
    return 1;
  };
  return p;
}

UiDeviceSettings Windowed() {
  UiDeviceSettings s = {};
  s.screenX = 1024, s.screenY = 768, s.refresh = 75;
  s.windowW = 320, s.windowH = 240;
  s.windowedOption = true;
  return s;
}

unsigned Asks() {
  unsigned n = 0;
  for (const std::string& c : s_calls)
    n += c == "ask 2";
  return n;
}

}  // namespace

// Runs only as the child of the test below.
TEST(UiDeviceWine, CardChild) {
  const char* env = getenv("OV_UI_CARD");
  if (!env)
    GTEST_SKIP() << "run by UiDeviceWine.EachCardInItsOwnProcess";
  const Card& c = kCards[atoi(env)];
  DxSetWineCard(c.vendor, c.device);
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  InSetDataFolder((std::wstring(folder) + L"ov_uicard" + std::to_wstring(atoi(env))).c_str());

  const UiDeviceProcs procs = RecordingProcs();
  UiSetDeviceProcs(&procs);
  UiDeviceSettings settings = Windowed();
  HGrDevice device = UiDeviceCreate(&settings, false);
  ASSERT_TRUE(device);
  EXPECT_EQ((unsigned)GR_MODE_WINDOWED, GrDeviceGetMode(device));
  // Two starts: the second remembers the card of the first.
  uint32_t last = 0;
  EXPECT_TRUE(UiVideoCardCheck(device, &last));
  EXPECT_EQ(c.asksFirst, Asks());
  EXPECT_EQ(c.remembered, last);
  s_calls.clear();
  EXPECT_TRUE(UiVideoCardCheck(device, &last));
  EXPECT_EQ(c.asksSecond, Asks());
  if (c.asksSecond) {
    EXPECT_EQ((std::vector<std::string>{"minimize", "ask 2", "restore"}), s_calls);
  }
  HandleClose(device);
  UiSetDeviceProcs(nullptr);
}

TEST(UiDeviceWine, EachCardInItsOwnProcess) {
  if (getenv("OV_UI_CARD"))
    GTEST_SKIP();
  DxRunCasesInChildren("OV_UI_CARD", "UiDeviceWine.CardChild", sizeof(kCards) / sizeof(kCards[0]),
                       {L"VideoPciVendorID", L"VideoPciDeviceID"});
}

// All modifiers held at start: full screen becomes 800 x 600 at the driver's
// refresh whatever the preferences say; the window still opens.
TEST(UiDeviceWine, SafeModeFullscreenSize) {
  if (getenv("OV_UI_CARD"))
    GTEST_SKIP();
  const UiDeviceProcs procs = RecordingProcs();
  UiSetDeviceProcs(&procs);
  for (bool safe : {false, true}) {
    UiDeviceSettings settings = Windowed();
    HGrDevice device = UiDeviceCreate(&settings, safe);
    ASSERT_TRUE(device);
    EXPECT_EQ((unsigned)GR_MODE_WINDOWED, GrDeviceGetMode(device));
    const uint32_t width = GrDeviceGetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH);
    const uint32_t height = GrDeviceGetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT);
    if (safe) {
      EXPECT_EQ(800u, width);
      EXPECT_EQ(600u, height);
      EXPECT_EQ(0u, GrDeviceGetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE));
    } else {
      // The adapter's own modes decide: 1024 x 768 when offered at 24 bits.
      EXPECT_TRUE((width == 1024 && height == 768) || (width == 800 && height == 600)) << width << "x" << height;
    }
    EXPECT_EQ(320u, GrDeviceGetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH));
    HandleClose(device);
  }
  EXPECT_TRUE(s_calls.empty());
  UiSetDeviceProcs(nullptr);
}
