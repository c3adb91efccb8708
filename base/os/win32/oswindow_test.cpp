// Launcher windows on the virtual display: sizes, painting and text, and a
// pump whose idle calls create and destroy windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "base/os/window.h"

namespace {

class CTestWindow : public COsWindow {
 public:
  void OnIdle() override {
    ++idles;
    // A copy: the call may delete this window with its function.
    if (onIdle) {
      std::function<void()> call = onIdle;
      call();
    }
  }
  void Paint(uint8_t* pixels, unsigned width) override {
    ++paints;
    firstPixel = pixels[0] | pixels[1] << 8 | pixels[2] << 16;
    (void)width;
    if (onPaint)
      onPaint();
  }
  unsigned idles = 0, paints = 0;
  uint32_t firstPixel = 0;
  std::function<void()> onIdle, onPaint;
};

void Drain() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Pumps without waiting until a step ran the idle calls.
void PumpToIdle(CTestWindow* watch) {
  unsigned before = watch->idles;
  for (int i = 0; i < 200 && watch->idles == before; ++i) {
    Drain();
    EXPECT_EQ(1, OsWindowPump(false));
  }
}

}  // namespace

TEST(LauncherWindow, ClientSizeIsRoundedUp) {
  CTestWindow window;
  ASSERT_TRUE(OsWindowCreate(&window, "Sizes", 301, 199, true));
  unsigned width, height;
  OsWindowGetClientSize(&window, &width, &height);
  EXPECT_EQ(304u, width);
  EXPECT_EQ(200u, height);
  RECT client;
  GetClientRect(static_cast<HWND>(OsWindowGetHandle(&window)), &client);
  EXPECT_EQ(304, client.right);
  EXPECT_EQ(200, client.bottom);
  EXPECT_EQ(OsWindowGetHandle(&window), OsWindowGetMain());
}

TEST(LauncherWindow, PumpRunsEveryIdleCallAndSurvivesChanges) {
  EXPECT_EQ(0, OsWindowPump(false));  // no window
  {
    CTestWindow a, b;
    ASSERT_TRUE(OsWindowCreate(&a, "A", 100, 100, false));
    ASSERT_TRUE(OsWindowCreate(&b, "B", 100, 100, false));
    PumpToIdle(&a);
    EXPECT_EQ(a.idles, b.idles);
    EXPECT_GT(a.idles, 0u);

    // A's idle call destroys B and creates two windows in its place.
    auto* c = new CTestWindow;
    auto* d = new CTestWindow;
    CTestWindow* gone = new CTestWindow;
    ASSERT_TRUE(OsWindowCreate(gone, "Gone", 50, 50, false));
    a.onIdle = [&] {
      a.onIdle = nullptr;
      delete gone;
      gone = nullptr;
      ASSERT_TRUE(OsWindowCreate(c, "C", 60, 60, false));
      ASSERT_TRUE(OsWindowCreate(d, "D", 60, 60, false));
    };
    PumpToIdle(&a);
    EXPECT_EQ(nullptr, gone);
    PumpToIdle(&a);
    EXPECT_GT(c->idles, 0u);
    EXPECT_GT(d->idles, 0u);
    // A window destroying itself in its idle call.
    d->onIdle = [&] {
      d->onIdle = nullptr;
      delete d;
      d = nullptr;
    };
    PumpToIdle(&a);
    EXPECT_EQ(nullptr, d);
    delete c;
  }
  EXPECT_EQ(0, OsWindowPump(false));
  // The table starts anew.
  CTestWindow fresh;
  ASSERT_TRUE(OsWindowCreate(&fresh, "Fresh", 40, 40, false));
  EXPECT_EQ(0u, fresh.m_data);
}

TEST(LauncherWindow, PaintingAndText) {
  CTestWindow window;
  ASSERT_TRUE(OsWindowCreate(&window, "Paint", 200, 100, false));
  unsigned font = OsWindowAddFont(&window, -13, false, false);
  EXPECT_EQ(13, OsWindowGetFontHeight(&window, font));
  EXPECT_EQ(0u, OsWindowTextWidth(&window, font, "outside painting"));
  const char* rest = nullptr;
  const char* text = "first line words go on and on past the edge\nsecond";
  OsWindowDrawText(&window, font, (const uint8_t*)"\0\0\0", OsRect{0, 0, 200, 20}, OS_TEXT_WRAP, text, &rest);
  EXPECT_EQ(text, rest);  // not painting: nothing drawn

  unsigned width = 0, badWidth = 1;
  std::string lines[8];
  bool validated = false;
  window.onPaint = [&] {
    width = OsWindowTextWidth(&window, font, "wide text");
    badWidth = OsWindowTextWidth(&window, 99, "wide text");
    const char* at = text;
    for (unsigned i = 0; i < 8 && *at; ++i) {
      const char* next;
      OsWindowDrawText(&window, font, (const uint8_t*)"\x10\x20\x30", OsRect{0, (int)i * 14, 60, (int)i * 14 + 14},
                       OS_TEXT_WRAP, at, &next);
      lines[i].assign(at, next - at);
      at = next;
    }
    // A paint request met while painting is answered, not left pending.
    HWND handle = static_cast<HWND>(OsWindowGetHandle(&window));
    InvalidateRect(handle, nullptr, FALSE);
    SendMessageW(handle, WM_PAINT, 0, 0);
    validated = !GetUpdateRect(handle, nullptr, FALSE);
  };
  OsWindowRedraw(&window);
  EXPECT_EQ(1u, window.paints);
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ((uint32_t)(GetBValue(face) | GetGValue(face) << 8 | GetRValue(face) << 16), window.firstPixel);
  EXPECT_GT(width, 0u);
  EXPECT_EQ(0u, badWidth);
  EXPECT_TRUE(validated);
  // Lines break after spaces and the line feed starts a new one.
  EXPECT_EQ("first ", lines[0].substr(0, 6));
  std::string joined;
  for (const std::string& line : lines)
    joined += line;
  EXPECT_EQ(std::string(text), joined);
  EXPECT_EQ("second", lines[0 + [&] {
              unsigned i = 0;
              while (i < 7 && lines[i] != "second")
                ++i;
              return i;
            }()]);
}
