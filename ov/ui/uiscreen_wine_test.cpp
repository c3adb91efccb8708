// Screenshots on a real Direct3D 9 device: a cleared frame is written as
// ov001.jpg (read back through GDI+, near the colour) and, with the "bmp"
// option, as ov00N.jpg.bmp (exact); the quality settings are raised for the
// shot and restored; every failure posts text 1863 and leaves no file.
#include <windows.h>
// GDI+ reads the written files back; it needs the OLE types that a lean
// windows.h leaves out.
#include <objidl.h>
#include <gdiplus.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/os/folder.h"
#include "base/rtl/err.h"
#include "base/rtl/path.h"
#include "base/rtl/propctx.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "engine/gr/dx9/testing/dxwindow.h"
#include "engine/map/map.h"
#include "engine/text/text.h"
#include "ov/param/param.h"
#include "ov/ui/testing/uistatus_doubles.h"
#include "ov/ui/uiscreen.h"

// The shot hides the cursor and the UI through the frame system's counters;
// the test starts no frame system (it is not attached to the event loop).
void EvtGrAttachDevice(HGrDevice) { ErrAssert("the test starts no frame system", __FILE__, __LINE__); }

namespace {

constexpr uint32_t COLOR = 0xFF3366CC;

std::wstring Coded(const wchar_t* coded) { return std::wstring(coded, TextCodedLength(coded) - 1); }

struct UiScreenTest : DxWindowFixture {
  PropContext*  prop = nullptr;
  ULONG_PTR     gdiplus = 0;
  std::wstring  data;

  void SetUp() override {
    prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(prop);
    DxWindowFixture::SetUp();
    UiStatusDoubles::Reset();
    ParamResetForTest();
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr);
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    data = std::wstring(cwd) + L"\\uiscreen_data";
    Clean();
    UiScreenshotSetDataFolder(data.c_str());
  }
  void TearDown() override {
    UiScreenshotSetDataFolder(nullptr);
    Clean();
    Gdiplus::GdiplusShutdown(gdiplus);
    ParamResetForTest();
    DxWindowFixture::TearDown();
    PropContextSet(nullptr);
    PropContextDestroy(prop);
  }
  std::wstring Screens() { return data + L"\\Screens"; }
  void Clean() {
    CArray<PathFoundFile> found;
    PathFindFiles(&found, (Screens() + L"\\*").c_str(), PATH_FIND_FILES | PATH_FIND_FOLDERS);
    for (unsigned i = 0; i < found.Count(); ++i) {
      std::wstring path = Screens() + L"\\" + PathFindFileName(found[i].path);
      if (found[i].kind & PATH_FIND_FOLDERS)
        RemoveDirectoryW(path.c_str());
      else
        DeleteFileW(path.c_str());
    }
    RemoveDirectoryW(Screens().c_str());
    RemoveDirectoryW(data.c_str());
  }
  // One shot of a cleared frame; the chat lines posted.
  std::vector<UiStatusDoubles::State::Post> Shot() {
    UiStatusDoubles::Get().posts.clear();
    UiScreenshotRequest(true);
    GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, COLOR);
    UiScreenshotTake();
    GrDeviceEndFrame(device);
    return UiStatusDoubles::Get().posts;
  }
  std::wstring Done(const std::wstring& path) { return Coded(TextEncodeF(1862, TEXT_PARAM_STR1, path.c_str(), 0)); }
  std::wstring Failed() { return Coded(TextEncode(1863)); }
  static bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
  // Pixels of a picture file through GDI+, ARGB; empty when it cannot be read.
  static std::vector<uint32_t> Pixels(const std::wstring& path, uint32_t* w, uint32_t* h) {
    std::vector<uint32_t> out;
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (Gdiplus::DllExports::GdipCreateBitmapFromFile(path.c_str(), &bitmap) != Gdiplus::Ok)
      return out;
    UINT width = 0, height = 0;
    Gdiplus::DllExports::GdipGetImageWidth(bitmap, &width);
    Gdiplus::DllExports::GdipGetImageHeight(bitmap, &height);
    *w = width;
    *h = height;
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x) {
        Gdiplus::ARGB argb = 0;
        Gdiplus::DllExports::GdipBitmapGetPixel(bitmap, (INT)x, (INT)y, &argb);
        out.push_back(argb);
      }
    Gdiplus::DllExports::GdipDisposeImage(bitmap);
    return out;
  }
  static int MaxDiff(const std::vector<uint32_t>& pixels, uint32_t color) {
    int worst = 0;
    for (uint32_t p : pixels)
      for (int s = 0; s < 24; s += 8) {
        int d = std::abs((int)(p >> s & 0xFF) - (int)(color >> s & 0xFF));
        worst = d > worst ? d : worst;
      }
    return worst;
  }
};

TEST_F(UiScreenTest, AClearedFrameIsWrittenAsNumberedJpegThenExactBmpWithTheOption) {
  auto posts = Shot();
  std::wstring jpg = Screens() + L"\\ov001.jpg";
  ASSERT_EQ(1u, posts.size());
  EXPECT_EQ(10u, posts[0].channel);
  EXPECT_EQ(Done(jpg), posts[0].coded);
  uint32_t w = 0, h = 0;
  std::vector<uint32_t> pixels = Pixels(jpg, &w, &h);
  ASSERT_EQ(640u * 480u, pixels.size());
  EXPECT_EQ(640u, w);
  EXPECT_LE(MaxDiff(pixels, COLOR), 3);

  Shot();
  EXPECT_TRUE(Exists(Screens() + L"\\ov002.jpg"));

  ParamSetFlag(PARAM_FLAG_BMP, 1);
  posts = Shot();
  std::wstring bmp = Screens() + L"\\ov003.jpg.bmp";
  ASSERT_EQ(1u, posts.size());
  EXPECT_EQ(Done(bmp), posts[0].coded);
  EXPECT_FALSE(Exists(Screens() + L"\\ov003.jpg"));
  pixels = Pixels(bmp, &w, &h);
  ASSERT_EQ(640u * 480u, pixels.size());
  EXPECT_EQ(0, MaxDiff(pixels, COLOR));
  // The BMP keeps its number: the next one does not write over it.
  Shot();
  EXPECT_TRUE(Exists(Screens() + L"\\ov004.jpg.bmp"));
}

TEST_F(UiScreenTest, QualityIsRaisedForTheShotAndRestoredAfterwards) {
  auto& d = UiStatusDoubles::Get();
  for (uint32_t shadow : {1u, 4u}) {
    d.mapPrefs[MAP_PREF_REFLECTIONS] = 0;
    d.mapPrefs[MAP_PREF_TERRAIN_QUALITY] = 1;
    d.shadowPref = shadow;
    GrDeviceSetMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_TEXTURE_REDUCE, 2);
    GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_TEXTURE_REDUCE, 2);
    UiScreenshotRequest(false);
    EXPECT_EQ(3u, d.mapPrefs[MAP_PREF_REFLECTIONS]);
    EXPECT_EQ(3u, d.mapPrefs[MAP_PREF_TERRAIN_QUALITY]);
    EXPECT_EQ(shadow > 3 ? shadow : 3u, d.shadowPref);
    EXPECT_EQ(0u, GrDeviceGetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_TEXTURE_REDUCE));
    EXPECT_EQ(0u, GrDeviceGetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_TEXTURE_REDUCE));
    EXPECT_FALSE(FrameIsUiShown());
    EXPECT_EQ(1, d.avActive);
    UiScreenshotRequest(true);  // pending: ignored
    GrDeviceClear(device, DDI_CLEAR_COLOR, COLOR);
    UiScreenshotTake();
    GrDeviceEndFrame(device);
    EXPECT_EQ(0u, d.mapPrefs[MAP_PREF_REFLECTIONS]);
    EXPECT_EQ(1u, d.mapPrefs[MAP_PREF_TERRAIN_QUALITY]);
    EXPECT_EQ(shadow, d.shadowPref);
    EXPECT_EQ(2u, GrDeviceGetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_TEXTURE_REDUCE));
    EXPECT_EQ(2u, GrDeviceGetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_TEXTURE_REDUCE));
    EXPECT_TRUE(FrameIsUiShown());
    EXPECT_EQ(0, d.avActive);
  }
  EXPECT_EQ(4u, d.terrainApplied);
  // Without a request nothing is taken.
  d.posts.clear();
  UiScreenshotTake();
  EXPECT_TRUE(d.posts.empty());
}

TEST_F(UiScreenTest, EveryFailurePostsText1863AndLeavesNoFile) {
  // No data folder; a data folder too long for the name.
  for (const std::wstring& folder : {std::wstring(), data + L"\\" + std::wstring(230, L'x')}) {
    UiScreenshotSetDataFolder(folder.c_str());
    auto posts = Shot();
    ASSERT_EQ(1u, posts.size());
    EXPECT_EQ(Failed(), posts[0].coded);
  }
  UiScreenshotSetDataFolder(data.c_str());
  // The folder cannot be made: the data folder is a file.
  CreateDirectoryW(data.c_str(), nullptr);
  std::wstring file = data + L"\\file";
  CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  UiScreenshotSetDataFolder(file.c_str());
  auto posts = Shot();
  ASSERT_EQ(1u, posts.size());
  EXPECT_EQ(Failed(), posts[0].coded);
  DeleteFileW(file.c_str());
  // Neither the JPEG nor the BMP can be written: folders hold both names.
  UiScreenshotSetDataFolder(data.c_str());
  CreateDirectoryW(Screens().c_str(), nullptr);
  CreateDirectoryW((Screens() + L"\\ov001.jpg").c_str(), nullptr);
  CreateDirectoryW((Screens() + L"\\ov001.jpg.bmp").c_str(), nullptr);
  posts = Shot();
  ASSERT_EQ(1u, posts.size());
  EXPECT_EQ(Failed(), posts[0].coded);
  CArray<PathFoundFile> found;
  PathFindFiles(&found, (Screens() + L"\\*").c_str(), PATH_FIND_FILES);
  EXPECT_EQ(0u, found.Count());
}

}  // namespace
