// Window messages to OS input records. Scan codes go into lParam directly:
// the display's keymap varies.
#include "base/os/input.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

namespace {

LPARAM KeyParam(UINT scan, bool extended = false, bool repeat = false) {
  return (LPARAM)(1 | (scan << 16) | (extended ? 1u << 24 : 0) | (repeat ? 1u << 30 : 0));
}

// Records the message and reads back what it converts to.
bool Convert(UINT message, WPARAM wParam, LPARAM lParam, OsInputRecord* out) {
  OsInputRecordMessage(nullptr, message, wParam, lParam);
  std::memset(out, 0xEE, sizeof(*out));
  return OsInputNext(out) != 0;
}

TEST(OsInput, KeysByPhysicalPosition) {
  struct {
    UINT message;
    WPARAM vKey;
    UINT scan;
    bool extended;
    bool produces;
    uint32_t key;
  } cases[] = {
      {WM_KEYDOWN, 'A', 0x1E, false, true, KEY_A},
      {WM_KEYUP, 'A', 0x1E, false, true, KEY_A},
      {WM_KEYDOWN, VK_SNAPSHOT, 0x00, false, true, KEY_PRINTSCREEN},  // whatever the scan code
      {WM_SYSKEYDOWN, VK_F4, 0x3E, false, false, 0},                  // Alt+F4: the system's
      {WM_SYSKEYDOWN, VK_RETURN, 0x1C, false, false, 0},              // Alt+Enter: the system's
      {WM_SYSKEYUP, VK_F4, 0x3E, false, true, KEY_F4},
      {WM_KEYDOWN, VK_PROCESSKEY, 0x1E, false, false, 0},  // the input method's
      {WM_KEYDOWN, VK_HOME, 0x47, false, true, KEY_PAD_0 + 7},  // keypad 7, Num Lock off
      {WM_KEYDOWN, VK_HOME, 0x47, true, true, KEY_HOME},        // Home of the navigation block
      {WM_KEYDOWN, VK_CONTROL, 0x1D, true, true, KEY_RIGHT_CTRL},
      {WM_KEYDOWN, VK_SHIFT, 0x2A, false, true, KEY_SHIFT},
  };
  for (auto& c : cases) {
    OsInputRecord r;
    const bool produced = Convert(c.message, c.vKey, KeyParam(c.scan, c.extended), &r);
    EXPECT_EQ(c.produces, produced) << c.message << " " << c.scan;
    if (produced && c.produces) {
      EXPECT_EQ(c.message == WM_KEYDOWN || c.message == WM_SYSKEYDOWN ? OS_INPUT_KEY_DOWN : OS_INPUT_KEY_UP, r.kind);
      EXPECT_EQ(c.key, r.a) << c.scan;
      EXPECT_EQ(0u, r.b);
    }
  }
  OsInputRecord r;
  ASSERT_TRUE(Convert(WM_KEYDOWN, 'A', KeyParam(0x1E, false, true), &r));
  EXPECT_EQ(0x4000u, r.b);  // auto-repeat
}

TEST(OsInput, MouseButtonsCharactersAndWindowRecords) {
  OsInputRecord r;
  ASSERT_TRUE(Convert(WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(10, 20), &r));
  EXPECT_EQ(OS_INPUT_BUTTON_DOWN, r.kind);
  EXPECT_EQ(BUTTON_RIGHT, r.a);
  EXPECT_EQ(1u, r.b);
  EXPECT_EQ(10, r.x);
  EXPECT_EQ(20, r.y);
  ASSERT_TRUE(Convert(WM_RBUTTONUP, 0, MAKELPARAM(11, 21), &r));
  EXPECT_EQ(OS_INPUT_BUTTON_UP, r.kind);
  EXPECT_EQ(BUTTON_RIGHT, r.a);
  EXPECT_FALSE(Convert(WM_CAPTURECHANGED, 0, 0, &r));  // no button held
  ASSERT_TRUE(Convert(WM_XBUTTONDOWN, MAKEWPARAM(0, 2), 0, &r));
  EXPECT_EQ(BUTTON_EXTRA2, r.a);
  ASSERT_TRUE(Convert(WM_CAPTURECHANGED, 0, 0, &r));
  EXPECT_EQ(OS_INPUT_CAPTURE_LOST, r.kind);

  EXPECT_FALSE(Convert(WM_CHAR, 8, 0, &r));    // control character
  EXPECT_FALSE(Convert(WM_CHAR, 127, 0, &r));  // delete
  ASSERT_TRUE(Convert(WM_CHAR, 0x263A, 0, &r));
  EXPECT_EQ(OS_INPUT_CHAR, r.kind);
  EXPECT_EQ(0x263Au, r.a);

  ASSERT_TRUE(Convert(WM_SIZE, 0, MAKELPARAM(800, 600), &r));
  EXPECT_EQ(OS_INPUT_SIZE, r.kind);
  EXPECT_EQ(800, r.x);
  EXPECT_EQ(600, r.y);
  ASSERT_TRUE(Convert(WM_MOVE, 0, MAKELPARAM((WORD)-5, 7), &r));
  EXPECT_EQ(-5, r.x);
  ASSERT_TRUE(Convert(WM_ACTIVATE, WA_INACTIVE, 0, &r));
  EXPECT_EQ(OS_INPUT_WINDOW_ACTIVATE, r.kind);
  EXPECT_EQ(0u, r.a);
  ASSERT_TRUE(Convert(OS_MSG_DEVICE_LOST, 0, 0, &r));
  EXPECT_EQ(OS_INPUT_DEVICE_LOST, r.kind);
  EXPECT_FALSE(Convert(WM_PAINT, 0, 0, &r));
}

TEST(OsInput, UnreadCloseRequestDestroysTheWindowWhenItAgesOut) {
  HWND window = CreateWindowExW(0, L"STATIC", L"input", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(window);
  OsInputRecordMessage(window, WM_CLOSE, 0, 0);
  OsInputAgeOut(window);
  OsInputAgeOut(window);
  EXPECT_TRUE(IsWindow(window));  // kept over two presents
  OsInputAgeOut(window);
  EXPECT_FALSE(IsWindow(window));
  OsInputRecord r;
  EXPECT_EQ(0, OsInputNext(&r));
}

// A close request right behind the records an age-out removes is carried
// out by that age-out.
TEST(OsInput, CloseRequestBehindTheRemovedRecordsDestroysTheWindow) {
  HWND window = CreateWindowExW(0, L"STATIC", L"input", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(window);
  OsInputRecordMessage(window, WM_PAINT, 0, 0);
  OsInputAgeOut(window);  // marks the paint record
  OsInputRecordMessage(window, WM_CLOSE, 0, 0);
  OsInputAgeOut(window);
  EXPECT_TRUE(IsWindow(window));
  OsInputAgeOut(window);  // removes the paint record; the close index was 1
  EXPECT_FALSE(IsWindow(window));
  OsInputRecord r;
  while (OsInputNext(&r)) {
  }
}

}  // namespace
