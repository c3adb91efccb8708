// The sex page on a real Direct3D 9 device under the frame system: each
// frame draws both cards' pictures into the render targets, and a device
// reset, or a device lost and found again, brings new targets that are drawn
// again. The model views are doubled
// (they draw nothing), the pictures are one-colour TGA files in the test's
// archive, written before the property context exists.
#include <windows.h>

#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/propctx.h"
#include "engine/frame/frame.h"
#include "engine/gr/dx9/testing/dxwindow.h"
#include "ov/ui/game/charcreate/charcreate.h"
#include "ov/ui/game/charcreate/crsextarget.h"
#include "ov/ui/game/charcreate/testing/crcontext_double.h"
#include "ov/ui/game/charcreate/testing/crsexwine.h"
#include "ov/ui/game/charcreate/testing/crcards_doubles.h"

// The test drives the frame system's events itself, silently.
void      EvtGrAttachDevice(HGrDevice) {}
uintptr_t UiPlaySound(const wchar_t*, bool) { return 0; }

namespace {

constexpr uint32_t kPicture[2] = {0xFFC03020, 0xFF2050B0};  // by sex

// A 32-bit TGA of one colour, rows from the top.
std::vector<uint8_t> Tga(uint32_t width, uint32_t height, uint32_t argb) {
  std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, (uint8_t)width, (uint8_t)(width >> 8),
                                (uint8_t)height, (uint8_t)(height >> 8), 32, 0x28};
  for (uint32_t i = 0; i < width * height; ++i)
    for (int s : {0, 8, 16, 24})
      bytes.push_back((uint8_t)(argb >> s));
  return bytes;
}

struct CrSexPageWine : DxWindowFixture {
  PropContext* prop    = nullptr;
  HArchive     archive = nullptr;

  void SetUp() override {
    DxProxy::Install();
    archive = ArchiveFileOpen(L"ov_crsexpage_wine_test.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
    for (uint32_t s = 0; s < 2; ++s) {
      HFile file = FileOpenIdStream(archive, 171041 + 2 * s, 0, FILE_OPEN_WRITE, nullptr);
      ASSERT_TRUE(file);
      std::vector<uint8_t> tga = Tga(128, 256, kPicture[s]);
      ASSERT_TRUE(FileWriteAll(file, tga.data(), (uint32_t)tga.size()));
      FileClose(file);
    }
    prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(prop);
    CrContextDouble::Reset();
    CrPagesDoubles::ResetViews();
    DxWindowFixture::SetUp();
    FrameInit(device);
    FrameOnSizeEvent(640, 480);
    root = FrameCreate(0, 0, 0, [](const FrameMsgHdr*, void*, void*) { return 0; }, 0, nullptr);
    FrameSetRectOrigin(root, FramePoint{0, 0}, FramePoint{640, 480});
  }
  void TearDown() override {
    FrameShutdown();
    DxWindowFixture::TearDown();
    PropContextSet(nullptr);
    PropContextDestroy(prop);
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(L"ov_crsexpage_wine_test.dat", nullptr);
    DxProxy::Remove();
  }
  FrameId Page() {
    return FrameCreate(root, FRAME_STYLE_FILL_PARENT, CHAR_CREATE_CHILD_SEX, CrSexRowProc,
                       (uintptr_t)CrContextDouble::Context(), L"Sex");
  }
  static void Frames(int count) {
    uint32_t sample[2] = {};
    for (int i = 0; i < count; ++i) {
      FrameOnUpdateEvent(16);
      FrameOnFrameEvent(sample);
    }
  }
  uint32_t Shown(HGrMaterial material) { return CrShownMiddle(device, material); }

  FrameId root = 0;
};

TEST_F(CrSexPageWine, EachFrameDrawsThePicturesIntoTheTargetsAgainAfterAResetOrALostDevice) {
  ASSERT_TRUE(GrDeviceGetMetric(device, GR_METRIC_CAPS) & (1u << 19)) << "no render targets";
  FrameId page = Page();
  Frames(30);  // the pictures load over frames
  HGrTexture first = CrSexTarget(0);
  ASSERT_TRUE(first && CrSexTarget(1));
  for (uint32_t s = 0; s < 2; ++s)
    EXPECT_TRUE(DxNearRgb(kPicture[s], Shown(CrSexTargetMaterial(s)))) << s << " " << std::hex
                                                                      << Shown(CrSexTargetMaterial(s));

  // A mode change resets the device: the next frame makes and draws new targets.
  uint32_t resets = GrDeviceGetResetCount(device);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 600);
  ASSERT_TRUE(GrDeviceValidate(device));
  ASSERT_EQ(resets + 1, GrDeviceGetResetCount(device));
  Frames(2);
  ASSERT_TRUE(CrSexTarget(0));
  EXPECT_NE(first, CrSexTarget(0));
  for (uint32_t s = 0; s < 2; ++s)
    EXPECT_TRUE(DxNearRgb(kPicture[s], Shown(CrSexTargetMaterial(s)))) << s;

  // The device is lost while the page draws: frames go by without harm, and
  // once the device is back the cards are drawn into new targets.
  HGrTexture second = CrSexTarget(0);
  CrLoseDevice(device);
  Frames(3);
  CrRecoverDevice();
  ASSERT_TRUE(GrDeviceValidate(device));
  Frames(2);
  ASSERT_TRUE(CrSexTarget(0));
  EXPECT_NE(second, CrSexTarget(0));
  for (uint32_t s = 0; s < 2; ++s)
    EXPECT_TRUE(DxNearRgb(kPicture[s], Shown(CrSexTargetMaterial(s)))) << s;
  FrameDestroy(page);
  EXPECT_EQ(nullptr, CrSexTarget(0));
}

}  // namespace
