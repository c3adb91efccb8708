// The sex page's render targets on a real Direct3D 9 device: made and
// accepted, drawn into and shown by their materials; a lost device refuses
// them without harm, and they come back once the device does.
#include <vector>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/testing/dxwindow.h"
#include "ov/ui/game/charcreate/crsextarget.h"
#include "ov/ui/game/charcreate/testing/crsexwine.h"

namespace {

// Checks the target functions by clearing each target to a colour and reading back the middle of
// what its material shows. The fixture collects log text in a list, which lets a test tell a quiet
// success from a refusal. Since the targets outlive a single test, TearDown releases them.
constexpr uint32_t kRed = 0xFFE01020, kBlue = 0xFF2040D0;

std::vector<std::wstring>& Logs() {
  static std::vector<std::wstring> logs;
  return logs;
}
void Sink(int, const wchar_t* text) { Logs().push_back(text); }

// The proxy is installed before the base fixture's SetUp and removed after its TearDown, so it is
// in place for the whole of the device's use. The targets are released while the base fixture is
// still up.
struct CrSexTargetTest : DxWindowFixture {
  void SetUp() override {
    DxProxy::Install();
    DxWindowFixture::SetUp();
    // The list is static and would otherwise carry lines from an earlier test into the check that
    // nothing was logged.
    Logs().clear();
    LogSinkRegister(Sink);
  }
  void TearDown() override {
    LogSinkUnregister(Sink);
    CrSexTargetsRelease();
    DxWindowFixture::TearDown();
    DxProxy::Remove();
  }
  // Restores the back buffer and flushes, so the clear has been carried out before Middle reads
  // the material.
  void Fill(uint32_t sex, uint32_t argb) {
    GrDeviceSetRenderTarget(device, CrSexTarget(sex), true);
    GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, argb);
    GrDeviceSetRenderTarget(device, nullptr, true);
    GrDeviceFlush(device);
  }
  uint32_t Middle(HGrMaterial material) { return CrShownMiddle(device, material); }
  void Lose() { CrLoseDevice(device); }
};

TEST_F(CrSexTargetTest, TheTargetsAreAcceptedAndTheirMaterialsShowWhatWasDrawn) {
  ASSERT_TRUE(GrDeviceGetMetric(device, GR_METRIC_CAPS) & (1u << 19)) << "no render targets";
  ASSERT_TRUE(CrSexTargetsMake());
  ASSERT_TRUE(CrSexTarget(0) && CrSexTarget(1));
  EXPECT_NE(CrSexTarget(0), CrSexTarget(1));
  EXPECT_TRUE(GrDeviceValidateMaterial(device, CrSexTargetMaterial(0)));
  // Both are filled before either is read: with two colours, a material showing the other sex's
  // target would fail.
  Fill(0, kRed);
  Fill(1, kBlue);
  EXPECT_TRUE(DxNearRgb(kRed, Middle(CrSexTargetMaterial(0)))) << std::hex << Middle(CrSexTargetMaterial(0));
  EXPECT_TRUE(DxNearRgb(kBlue, Middle(CrSexTargetMaterial(1))));
  // Making them again keeps the ones that exist.
  HGrTexture first = CrSexTarget(0);
  ASSERT_TRUE(CrSexTargetsMake());
  EXPECT_EQ(first, CrSexTarget(0));
  EXPECT_TRUE(Logs().empty());
}

TEST_F(CrSexTargetTest, ALostDeviceRefusesTheTargetsAndTheyComeBackWithIt) {
  // Lost before the first make, so a refusal must leave both sexes empty, not just the one that
  // failed.
  Lose();
  EXPECT_FALSE(CrSexTargetsMake());
  EXPECT_EQ(nullptr, CrSexTarget(0));
  EXPECT_EQ(nullptr, CrSexTargetMaterial(0));
  EXPECT_EQ(nullptr, CrSexTarget(1));
  ASSERT_FALSE(Logs().empty());
  // Matches the wording logged by Refused; a change to that message has to be made here as well.
  EXPECT_NE(std::wstring::npos, Logs().back().find(L"sex cards show their pictures"));

  CrRecoverDevice();
  ASSERT_TRUE(GrDeviceValidate(device));
  ASSERT_TRUE(CrSexTargetsMake());
  Fill(0, kRed);
  EXPECT_TRUE(DxNearRgb(kRed, Middle(CrSexTargetMaterial(0))));
}

TEST_F(CrSexTargetTest, ADeviceLostAfterTheTargetsWereMadeRefusesThemOnTheNextMake) {
  ASSERT_TRUE(CrSexTargetsMake());
  Lose();
  CrSexTargetsRelease();  // as the page does after a reset
  EXPECT_FALSE(CrSexTargetsMake());
  EXPECT_EQ(nullptr, CrSexTarget(0));
  CrRecoverDevice();
  ASSERT_TRUE(GrDeviceValidate(device));
  EXPECT_TRUE(CrSexTargetsMake());
}

}  // namespace
