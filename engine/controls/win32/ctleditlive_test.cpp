// Edits in a dialog of a live event context, driven by window messages
// posted to a window of the game thread: typing with a character beyond the
// basic plane, Tab between edits, Ctrl+C and Ctrl+V through the system's
// clipboard, a password edit that leaves the clipboard as it was and shows
// the caps-lock indicator its subclass offers. A
// program of its own: the platform's run loop runs once per process.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/services/clipboard.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/testing/livetest.h"

namespace {

namespace live {

enum {
  SCAN_TAB = 0x0F, SCAN_CONTROL = 0x1D, SCAN_CAPS = 0x3A, SCAN_A = 0x1E, SCAN_C = 0x2E, SCAN_V = 0x2F, SCAN_X = 0x2D,
};
constexpr uint32_t kMaxFrames = 1200;  // 20 s at 60 frames per second
const std::wstring kTyped = L"ab\xD83D\xDE00z";

struct Run : LiveTest::State {
  FrameId dialog = 0, name = 0, password = 0, notes = 0;
} s_live;

using LiveTest::Check;
using LiveTest::Post;
using LiveTest::PostKey;

std::wstring Text(FrameId edit) {
  CtlEditState state;
  if (!CtlEditGetState(edit, &state))
    return L"(none)";
  return std::wstring(state.text, state.count - 1);
}

std::wstring Clipboard() {
  CArray<wchar_t> text;
  ClipboardGetText(64, &text);
  return text.Count() ? std::wstring(text.Ptr()) : L"";
}

// Ctrl with a letter key.
void PostCtrl(WPARAM vKey, UINT scan) {
  Post(WM_KEYDOWN, VK_CONTROL, (LPARAM)(1 | (SCAN_CONTROL << 16)));
  PostKey(vKey, scan);
  Post(WM_KEYUP, VK_CONTROL, (LPARAM)(1 | (SCAN_CONTROL << 16) | (1u << 30) | (1u << 31)));
}

// The game thread's own view of the toggle: posted key messages leave it.
void SetCapsLock(bool on) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CAPITAL] = on ? 1 : 0;
  SetKeyboardState(keys);
}

// The password edit's subclass offers the caps-lock indicator's text.
const wchar_t kCapsText[] = L"\x0143\x0161\x0170\x0173";  // coded "Caps"
int CapsAnswer(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == CTL_EDIT_MSG_CAPS_INDICATOR) {
    static_cast<CtlEditCapsIndicator*>(result)->createParam = (uintptr_t)kCapsText;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

void Script() {
  Run& r = s_live;
  switch (r.step) {
    case 0:  // the window's size reaches the frame system
      Post(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
      FrameSetFocus(r.name);
      ClipboardSetText(L"before");
      r.wakeAt = r.frames + 3;
      break;
    case 1:
      // A character goes to the frame that got the key press making it.
      for (wchar_t ch : kTyped) {
        Post(WM_KEYDOWN, VK_F13, (LPARAM)(1 | (0x64 << 16)));
        Post(WM_CHAR, ch, 1);
        Post(WM_KEYUP, VK_F13, (LPARAM)(1 | (0x64 << 16) | (1u << 30) | (1u << 31)));
      }
      r.wakeAt = r.frames + 3;
      break;
    case 2:
      Check(Text(r.name) == kTyped, "typed characters, a pair beyond the basic plane among them, are stored");
      PostCtrl('A', SCAN_A);
      PostCtrl('C', SCAN_C);
      r.wakeAt = r.frames + 3;
      break;
    case 3:
      Check(Clipboard() == kTyped, "Ctrl+A and Ctrl+C put the text on the system's clipboard");
      Check(Text(r.name) == kTyped, "copying changes nothing");
      PostKey(VK_TAB, SCAN_TAB);
      r.wakeAt = r.frames + 3;
      break;
    case 4:
      Check(FrameGetFocus() == r.password, "Tab moves to the password edit");
      PostCtrl('V', SCAN_V);
      r.wakeAt = r.frames + 3;
      break;
    case 5:
      Check(Text(r.password) == kTyped, "Ctrl+V pastes the clipboard into the password edit");
      ClipboardSetText(L"kept");
      PostCtrl('A', SCAN_A);
      PostCtrl('C', SCAN_C);
      PostCtrl('X', SCAN_X);
      r.wakeAt = r.frames + 3;
      break;
    case 6:
      Check(Clipboard() == L"kept", "a password edit neither copies nor cuts");
      Check(Text(r.password) == kTyped, "nor loses its text");
      SetCapsLock(true);
      PostKey(VK_CAPITAL, SCAN_CAPS);
      r.wakeAt = r.frames + 20;
      break;
    case 7: {
      FrameId caps = FrameGetChild(r.password, 3);
      Check(caps && FrameGetOpacity(caps) == 1, "Caps Lock on in a password edit shows the indicator its subclass offers");
      SetCapsLock(false);
      PostKey(VK_CAPITAL, SCAN_CAPS);
      r.wakeAt = r.frames + 20;
      break;
    }
    case 8: {
      FrameId caps = FrameGetChild(r.password, 3);
      Check(caps && FrameGetOpacity(caps) == 0, "Caps Lock off fades the indicator out");
      PostKey(VK_TAB, SCAN_TAB);
      r.wakeAt = r.frames + 3;
      break;
    }
    case 9:
      Check(FrameGetFocus() == r.notes, "Tab moves on to the multi-line edit");
      PostCtrl('V', SCAN_V);
      Post(WM_CHAR, L'\r', 1);
      r.wakeAt = r.frames + 3;
      break;
    default:
      Check(Text(r.notes).rfind(L"kept", 0) == 0, "the multi-line edit pastes too");
      r.done = true;
      EventQuit();
      return;
  }
  ++r.step;
}

void Build() {
  Run& r = s_live;
  r.dialog = FrameCreate(0, 0, 0, CtlDefDlgProc, 0, nullptr);
  FrameSetRectOrigin(r.dialog, FramePoint{100, 100}, FramePoint{400, 300});
  r.name = FrameCreate(r.dialog, 0, 1, CtlEditProc, 0, nullptr);
  r.password = FrameCreate(r.dialog, CTL_EDIT_STYLE_PASSWORD, 2, CtlEditProc, 0, nullptr);
  FrameSubclass(r.password, CapsAnswer, 0);
  r.notes = FrameCreate(r.dialog, CTL_EDIT_STYLE_MULTILINE, 3, CtlEditProc, 0, nullptr);
  FrameSetRectOrigin(r.name, FramePoint{10, 250}, FramePoint{200, 22});
  FrameSetRectOrigin(r.password, FramePoint{10, 220}, FramePoint{200, 22});
  FrameSetRectOrigin(r.notes, FramePoint{10, 100}, FramePoint{200, 100});
}

}  // namespace live

TEST(CtlWin32, EditsTakePostedKeysAndUseTheSystemClipboard) {
  LiveTest::Run({&live::s_live, L"OvEditLive", live::kMaxFrames, live::Build, live::Script});
}

}  // namespace
