// The UI's start-up under Wine on Direct3D 9, the program's own sequence
// (uihost_run.cpp, one process per run) against the realm in this process,
// which serves the program, the login library and the UI's files
// (ov/ui/testdata/gen_uidata.py). The first run downloads them; later runs
// find them in the archive.
#include "ov/ui/testing/uihost_fixture.h"
#include "ov/ui/testing/uihost_art.h"

#include "engine/gr/dx9/testing/dxcard.h"
#include "ov/ui/testing/uipicture.h"

namespace {

using namespace uihost;

// The first run downloads the data set: the forms load, the strings and
// fonts are found, and the UI starts and quits cleanly.
// The game root covers the root; the title buttons sit at the form's place
// from the top right (frame rectangles run up from the bottom).
TEST_F(UiHost, StartsWithTheDataSetsFilesAndQuits) {
  SetPreferences();
  EXPECT_EQ(0, Run("start", L"-windowed")) << s_log;
  EXPECT_NE(std::string::npos, s_log.find("Ui: started")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: root created")) << s_log;
  for (const char* fault : {"Failed to load form file", "Failed to load font range", "Invalid text string file"})
    EXPECT_EQ(std::string::npos, s_log.find(fault)) << fault << "\n" << s_log;
  int x0, y0, w, h;
  ASSERT_EQ(4, sscanf(Field("frame 2 ").c_str(), "shown %d %d %d %d", &x0, &y0, &w, &h)) << s_log;
  EXPECT_EQ(0, x0);
  EXPECT_EQ(0, y0);
  EXPECT_GT(w, 600);
  EXPECT_GT(h, 400);
  int b[4];
  for (const auto& button : {std::make_pair("frame 3 ", 2), {"frame 4 ", 25}, {"frame 5 ", 48}}) {
    const std::string field = Field(button.first);
    ASSERT_EQ(4, sscanf(field.substr(field.find(' ') + 1).c_str(), "%d %d %d %d", &b[0], &b[1], &b[2], &b[3]))
        << s_log;
    EXPECT_EQ(w - button.second, b[2]) << button.first;
    EXPECT_EQ(b[2] - 21, b[0]) << button.first;
    EXPECT_EQ(h - 2, b[3]) << button.first;
    EXPECT_EQ(h - 23, b[1]) << button.first;
  }
}

// The title buttons show where the window has no frame of its own: full
// screen and borderless windows.
TEST_F(UiHost, TitleButtonsPerMode) {
  struct Case {
    const wchar_t* options;
    uint32_t windowed, borderless;
    const char* mode;
    const char* shown;
  } cases[] = {
      {L"-windowed", 1, 0, "2", "hidden"},
      {L"-windowed", 1, 2, "2", "shown"},
      {L"", 0, 0, "0", "shown"},
  };
  for (const Case& c : cases) {
    // Full screen at the display's own size (the one Xvfb offers).
    SetPreferences({{L"Windowed", c.windowed}, {L"ScreenBorderless", c.borderless}, {L"ScreenSizeX", 1280},
                    {L"ScreenSizeY", 1024}});
    EXPECT_EQ(0, Run("titles", c.options)) << s_log;
    EXPECT_EQ(c.mode, Field("mode ").substr(0, 1)) << s_log;
    for (const char* button : {"frame 3 ", "frame 4 ", "frame 5 "})
      EXPECT_EQ(c.shown, Field(button).substr(0, Field(button).find(' '))) << button << "\n" << s_log;
  }
}

// All modifiers held at start: full screen is 800 x 600 whatever the
// preferences ask; without them the preferred size where offered.
TEST_F(UiHost, ModifiersHeldGive800x600) {
  for (const char* name : {"start", "safe"}) {
    SetPreferences({{L"Windowed", 1}, {L"ScreenSizeX", 1280}, {L"ScreenSizeY", 1024}});
    EXPECT_EQ(0, Run(name, L"-windowed")) << s_log;
    const std::string mode = Field("mode ");
    const std::string fullscreen = mode.substr(mode.rfind(' ') + 1);
    if (!strcmp(name, "safe"))
      EXPECT_EQ("800x600", fullscreen) << s_log;
    else
      EXPECT_EQ("1280x1024", fullscreen) << s_log;
  }
}

// A driver error shows its alert and ends the program cleanly.
TEST_F(UiHost, DriverErrorQuits) {
  SetPreferences({{L"Windowed", 1}});
  EXPECT_EQ(0, Run("driver", L"-windowed")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: alert 6")) << s_log;
  EXPECT_NE(std::string::npos, s_log.find("Driver internal error encountered.")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
}

// Cards known to fall short: asked about on every start, or on the first
// start with that card (the last card is a preference). Wine reports only
// the cards it knows: the other vendor's card (asked once, like 0x5333's
// 0x8A22 in the host tables) is its VMware adapter.
TEST_F(UiHost, VideoCardQuestionOverTwoStarts) {
  struct Card {
    uint32_t vendor, device;
    unsigned asksFirst, asksSecond;
  } cards[] = {
      {0x10DE, 0x0020, 1, 1},
      {0x8086, 0x2562, 1, 0},
      {0x15AD, 0x0405, 1, 0},
      {0x10DE, 0x06CD, 0, 0},
  };
  for (const Card& c : cards) {
    DxSetWineCard(c.vendor, c.device);
    SetPreferences({{L"Windowed", 1}});
    for (unsigned asks : {c.asksFirst, c.asksSecond}) {
      EXPECT_EQ(0, Run("card", L"-windowed")) << s_log;
      EXPECT_EQ(asks, Count(s_log, "uihost: ask 2")) << std::hex << c.vendor << ":" << c.device << "\n" << s_log;
    }
  }
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Direct3D", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    RegDeleteValueW(key, L"VideoPciVendorID");
    RegDeleteValueW(key, L"VideoPciDeviceID");
    RegCloseKey(key);
  }
}

// Full screen preferred; resets fail through the device's fault proxy:
// then the window; when that fails too, the five fallback sizes (each with
// both depth formats), which Xvfb does not offer: no device, its alert, and
// the program ends cleanly.
TEST_F(UiHost, DeviceFallbacksThroughTheFaultProxy) {
  struct Case {
    const char* name;
    const char* mode;
  } cases[] = {
      {"fallback=0", "0 size 1280x1024"},
      {"fallback=2", "2 size"},
  };
  for (const Case& c : cases) {
    SetPreferences({{L"Windowed", 0}, {L"ScreenSizeX", 1280}, {L"ScreenSizeY", 1024}});
    EXPECT_EQ(0, Run(c.name)) << s_log;
    EXPECT_EQ(0u, Field("mode ").rfind(c.mode, 0)) << c.name << "\n" << s_log;
  }
  SetPreferences({{L"Windowed", 0}, {L"ScreenSizeX", 1280}, {L"ScreenSizeY", 1024}});
  EXPECT_EQ(0, Run("fallback=4")) << s_log;
  EXPECT_NE(std::string::npos, s_log.find("Ui: windowed mode failed, trying fallback resolutions")) << s_log;
  EXPECT_NE(std::string::npos, s_log.find("Ui: no graphics device")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: alert 1")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: root created")) << s_log;
  EXPECT_EQ("14", Field("resets ")) << s_log;
}

// A lost connection (error 7) with the request's address and a different
// reconnect address: the box shows under the root, its code as "007", and
// its text decoded from the data set's strings names both addresses.
TEST_F(UiHost, Error7ShowsItsCodeAndBothAddresses) {
  SetPreferences({{L"Windowed", 1}});
  EXPECT_EQ(0, Run("error7", L"-windowed")) << s_log;
  EXPECT_EQ("shown", Field("error box ")) << s_log;
  EXPECT_EQ("007", Field("error code ")) << s_log;
  EXPECT_EQ("The connection to the server was lost. (10.1.2.3:6112, then 127.0.0.2:80)", Field("error text "))
      << s_log;
}

// Error boxes are centred on the screen whatever their parent's place: a
// parent over the whole root (character select's) and a small one at the
// root's bottom left (the login dialog's). The character's status code 100
// reads from the data set's strings as the unknown error's text.
TEST_F(UiHost, ErrorBoxesAreCentredWithTheirText) {
  SetPreferences({{L"Windowed", 1}});
  EXPECT_EQ(0, Run("errorbox", L"-windowed")) << s_log;
  unsigned sw = 0, sh = 0;
  ASSERT_EQ(2, sscanf(Field("screen ").c_str(), "%u %u", &sw, &sh)) << s_log;
  for (const char* which : {"error dialog 0 ", "error dialog 1 "}) {
    int r[4];
    char shown[8] = "";
    ASSERT_EQ(5, sscanf(Field(which).c_str(), "%7s %d %d %d %d", shown, &r[0], &r[1], &r[2], &r[3]))
        << which << "\n" << s_log;
    EXPECT_STREQ("shown", shown) << which;
    // At least the message dialog's smallest size, its middle at the screen's.
    EXPECT_GE(r[2] - r[0], 330) << which;
    EXPECT_GE(r[3] - r[1], 130) << which;
    EXPECT_NEAR((r[0] + r[2]) / 2.0, sw / 2.0, 1.0) << which << "\n" << s_log;
    EXPECT_NEAR((r[1] + r[3]) / 2.0, sh / 2.0, 1.0) << which << "\n" << s_log;
  }
  EXPECT_EQ("Error 100: An unexpected error occurred.", Field("error text ")) << s_log;
}

// The print-screen key (raw key 16, which the default key map binds to the
// screenshot command 174) writes Screens/ov001.jpg near the frame read back
// after it; with "bmp" ov001.jpg.bmp, exactly the frame, title buttons
// included (a borderless window).
TEST_F(UiHost, PrintScreenWritesTheFrame) {
  for (const wchar_t* options : {L"-windowed", L"-windowed -bmp"}) {
    SetPreferences({{L"Windowed", 1}, {L"ScreenBorderless", 2}});
    std::error_code error;
    std::filesystem::path screens;
    if (!s_dataFolder.empty())
      std::filesystem::remove_all(std::filesystem::path(s_dataFolder) / L"Screens", error);
    EXPECT_EQ(0, Run("screenshot", options)) << s_log;
    const std::string folder = Field("data folder ");
    s_dataFolder.assign(folder.begin(), folder.end());
    screens = std::filesystem::path(s_dataFolder) / L"Screens";
    const bool bmp = wcsstr(options, L"-bmp") != nullptr;
    const std::filesystem::path shot = screens / (bmp ? L"ov001.jpg.bmp" : L"ov001.jpg");
    EXPECT_EQ(bmp, !std::filesystem::exists(screens / L"ov001.jpg")) << s_log;
    uint32_t w = 0, h = 0, rw = 0, rh = 0;
    const std::vector<uint32_t> picture = UiTestPicturePixels(shot.wstring(), &w, &h);
    const std::vector<uint32_t> frame = ReadBack(std::filesystem::path(OV_UIHOST_RUN).parent_path() / L"readback.raw",
                                                 &rw, &rh);
    ASSERT_FALSE(picture.empty()) << shot << "\n" << s_log;
    ASSERT_EQ(rw * rh, frame.size()) << s_log;
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    int worst;
    double mean;
    Compare(picture, frame, &worst, &mean);
    if (bmp) {
      EXPECT_EQ(0, worst);
      // The title buttons show their art's cells (file 143762: six of 21 x
      // 21, each button's plain then pushed; exit, restore, minimize) at
      // their places, as the data set has them. Frame units run up from the
      // bottom; the root covers the picture.
      int root[4];
      ASSERT_EQ(4, sscanf(Field("frame 2 ").c_str(), "shown %d %d %d %d", &root[0], &root[1], &root[2], &root[3]))
          << s_log;
      const double kx = (double)w / root[2], ky = (double)h / root[3];
      for (const auto& button : {std::make_pair("frame 3 ", 0), {"frame 4 ", 2}, {"frame 5 ", 4}}) {
        const std::string field = Field(button.first);
        int r[4];
        ASSERT_EQ(4, sscanf(field.substr(field.find(' ') + 1).c_str(), "%d %d %d %d", &r[0], &r[1], &r[2], &r[3]))
            << s_log;
        const double box[4] = {r[0] * kx, (root[3] - r[3]) * ky, r[2] * kx, (root[3] - r[1]) * ky};
        ExpectArtCorners(picture, w, h, ArtCut{143762, 21, 21, 6, button.second}, box,
                         std::string("title button ") + button.first);
      }
    } else {
      // JPEG rings at the buttons' edges and marks over the pregame's clear
      // colour.
      EXPECT_LT(mean, 2.0);
      EXPECT_LT(worst, 128);
    }
  }
}

}  // namespace
