// The alert windows on the virtual display under Wine.
#ifdef _WIN32
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/services/url.h"
#include "ov/alert/alert.h"

namespace {

std::wstring s_opened;
// Takes the place of the shell open procedure, so the test sees the address and nothing is
// launched.
intptr_t RecordOpen(const wchar_t* address) {
  s_opened = address;
  return 33;
}

class CPaintedAlert : public CAlertWindow {
 public:
  void Paint(uint8_t* pixels, unsigned width) override {
    // The base paints first, so the sample below reads finished pixels.
    CAlertWindow::Paint(pixels, width);
    const uint8_t* p = pixels + (5 * width + 5) * 3;
    // Bytes come as blue, green, red: D8 E9 EC gives 0xECE9D8.
    corner = p[0] | p[1] << 8 | p[2] << 16;
    ++paints;
  }
  uint32_t corner = 0;
  int paints = 0;
};

void Post(CAlertWindow* w, UINT message, WPARAM wParam, int x, int y) {
  // Posting queues the message and returns; it is handled once the window's thread pumps messages,
  // so a whole click sequence can be lined up before Run.
  PostMessageW(static_cast<HWND>(OsWindowGetHandle(w)), message, wParam, MAKELPARAM(x, y));
}

TEST(AlertWindow, ClickOnOkEndsTheDialogAfterPainting) {
  UrlSetLanguage(0);
  CPaintedAlert window;
  ASSERT_TRUE(window.Create("Alert", 600, 200, true));
  AlertBuildMessage(&window, "Your video card is not supported.", 1);
  // Paints before any click, so the corner can be checked; the sample at (5, 5) should show the
  // background colour.
  OsWindowRedraw(&window);
  EXPECT_GT(window.paints, 0);
  EXPECT_EQ(0xECE9D8u, window.corner);
  // Press on "OK", release outside: still open; then a click on "OK".
  Post(&window, WM_LBUTTONDOWN, MK_LBUTTON, 300, 178);
  Post(&window, WM_LBUTTONUP, 0, 20, 20);
  Post(&window, WM_LBUTTONDOWN, MK_LBUTTON, 300, 178);
  Post(&window, WM_LBUTTONUP, 0, 300, 178);
  window.Run();
  EXPECT_TRUE(window.m_done);
}

TEST(AlertWindow, LinkOpensItsAddressAndNoChoosesNo) {
  UrlSetLanguage(0);
  // The previous procedure is kept and put back at the end, because the setting outlives this
  // test.
  UrlShellOpenProc old = UrlSetShellOpenProc(RecordOpen);
  s_opened.clear();
  CAlertWindow window;
  ASSERT_TRUE(window.Create("Question", 600, 200, true));
  AlertBuildQuestion(&window, "Restore the settings?", "second", 1);
  Post(&window, WM_LBUTTONDOWN, MK_LBUTTON, 20, 100);  // the link
  Post(&window, WM_LBUTTONUP, 0, 20, 100);
  Post(&window, WM_LBUTTONDOWN, MK_LBUTTON, 340, 178);  // "No"
  Post(&window, WM_LBUTTONUP, 0, 340, 178);
  window.Run();
  EXPECT_TRUE(window.m_done);
  EXPECT_EQ(0, window.m_result);
  EXPECT_FALSE(s_opened.empty());
  UrlSetShellOpenProc(old);
}

}  // namespace
#endif
