// The diagnostics' dialog on a thread of the test: its rows and button, a
// cancel that ends a running tool, and the report opened after a finished run.
#include "net/diaglib/win32/diagdlg.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "base/services/url.h"
#include "net/diaglib/win32/diagtest.h"

namespace {

// Both tests run the modal dialog on a second thread while the test thread plays the user. The
// second thread publishes its id in s_runThread, WaitForDialog uses the id to find the window, and
// the test then polls control texts and posts messages. The shell opener is replaced by
// RecordOpen, which leaves its address in s_opened. The tests read that string and the report
// after joining the thread, so the dialog has closed by then.
std::wstring s_opened;
intptr_t RecordOpen(const wchar_t* address) {
  s_opened = address;
  // ShellExecute reports success with values above 32, so 33 counts as opened.
  return 33;
}

HWND s_found;
BOOL CALLBACK FindDialog(HWND window, LPARAM) {
  s_found = window;
  // FALSE stops the enumeration at the first window.
  return FALSE;
}

std::atomic<DWORD> s_runThread;

// The dialog of the running thread, once it shows (null after 10 s).
HWND WaitForDialog() {
  for (int i = 0; i < 500; ++i) {
    s_found = nullptr;
    if (DWORD id = s_runThread)
      EnumThreadWindows(id, FindDialog, 0);
    // Button 2 must exist as well: the window can be found before its controls are created.
    if (s_found && GetDlgItem(s_found, 2))
      return s_found;
    Sleep(20);
  }
  return nullptr;
}

std::wstring ItemText(HWND dialog, int id) {
  wchar_t text[64] = L"";
  GetDlgItemTextW(dialog, id, text, 64);
  return text;
}

bool WaitForText(HWND dialog, int id, const wchar_t* text) {
  // 500 tries of 20 ms give the text 10 s to appear.
  for (int i = 0; i < 500; ++i) {
    if (ItemText(dialog, id) == text)
      return true;
    Sleep(20);
  }
  return false;
}

const char* const kWait[] = {"OvDiagDlgWait", nullptr};
const char* const kZero[] = {"0", nullptr};
// The row runner joins command and host to "diagchild.exe wait OvDiagDlgWait". The tool has to be
// still running when the test cancels.
const NetDiagRow kLong[] = {{0, NET_DIAG_COMMAND, "diagchild.exe wait", kWait}};
const NetDiagRow kShort[] = {{1, NET_DIAG_COMMAND, "diagchild.exe exit", kZero}};

struct NetDiagDialog : testing::Test {
  void SetUp() override {
    // Clears the id of the previous test's thread, so that WaitForDialog cannot search a thread
    // that has ended.
    s_runThread = 0;
    s_opened.clear();
    UrlSetShellOpenProc(RecordOpen);
    remove("NetworkDiag.log");
  }
  void TearDown() override {
    UrlSetShellOpenProc(nullptr);
    remove("NetworkDiag.log");
  }
};

TEST_F(NetDiagDialog, CancelEndsTheRunningToolAndTheDialog) {
  EXPECT_STREQ(NetDiagLogName(), L"NetworkDiag.log");
  std::thread run([] {
    s_runThread = GetCurrentThreadId();
    NetDiagRunRowsModal(L"NetworkDiag.log", kLong, 1);
  });
  HWND dialog = WaitForDialog();
  ASSERT_TRUE(dialog);
  // Its controls exist before its initialisation fills them in.
  EXPECT_TRUE(WaitForText(dialog, 2005, L"Running DirectX diagnostic"));
  EXPECT_EQ(ItemText(dialog, 2000), L"Gathering adapter settings");
  EXPECT_TRUE(WaitForText(dialog, 3000, L"Testing..."));
  EXPECT_EQ(ItemText(dialog, 2), L"&Cancel");
  // Posted as a click on button 2 would arrive: the id in the low word and notification 0 in the
  // high word.
  PostMessageW(dialog, WM_COMMAND, 2, 0);
  run.join();
  EXPECT_TRUE(s_opened.empty());
  std::string report = DiagTest::TakeFile("NetworkDiag.log");
  EXPECT_NE(report.find("= Gathering adapter settings\r\n"), std::string::npos);
  EXPECT_NE(report.find("Test canceled\r\n<EOF>\r\n"), std::string::npos);
}

TEST_F(NetDiagDialog, AfterTheRunClosingOpensTheReport) {
  std::thread run([] {
    s_runThread = GetCurrentThreadId();
    NetDiagRunRowsModal(L"NetworkDiag.log", kShort, 1);
  });
  HWND dialog = WaitForDialog();
  ASSERT_TRUE(dialog);
  // The button's new text is the sign that the run has ended.
  EXPECT_TRUE(WaitForText(dialog, 2, L"&View results"));
  // Row 1 shows its state in control 3001, as row 0 does in 3000.
  EXPECT_EQ(ItemText(dialog, 3001), L"Complete");
  PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  run.join();
  EXPECT_EQ(s_opened, L"NetworkDiag.log");
  EXPECT_NE(DiagTest::TakeFile("NetworkDiag.log").find("Test complete\r\n<EOF>\r\n"), std::string::npos);
}

}  // namespace
