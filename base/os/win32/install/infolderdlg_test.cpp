// The install-folder dialog on the virtual display, driven by messages from
// a second thread while the dialog runs modally.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <thread>

#include "base/os/codepage.h"
#include "base/os/install.h"
#include "ininstall.h"

namespace {

// The dialog title "Choose" and the message caption "Folder check" come from this table, and the
// test searches for both, so a change here has to be made there too.
const char* const kStrings[IN_STRINGS] = {
    "Orvanta", "Path:", "Folders:", "Choose", "Folder check", "Cannot write", "OK", "Cancel", "unused",
    "Support", "Forum", "http://support.tarnwick.example/", "http://forum.tarnwick.example/",
    "Needs %u MB, has %u MB", "Removed"};
const InGameId kId = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

std::wstring Text(HWND window) {
  wchar_t text[MAX_PATH] = L"";
  GetWindowTextW(window, text, MAX_PATH);
  return text;
}

std::wstring ItemText(HWND tree, HTREEITEM item) {
  wchar_t text[MAX_PATH] = L"";
  TVITEMW data{};
  data.mask = TVIF_TEXT;
  data.hItem = item;
  data.pszText = text;
  data.cchTextMax = MAX_PATH;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
  return text;
}

// Drive fills this on its own thread, and the test reads it only after join, so no lock is needed.
struct Seen {
  bool dialog = false;
  std::wstring emptyMessage, caption, computerPath, childPath;
  bool computerFound = false;
};

// Each step uses SendMessageW, which returns only after the dialog's thread has handled the
// message, so the controls can be read straight afterwards.
void Drive(Seen* seen, const std::wstring& initial) {
  HWND dialog = nullptr;
  // Polls for at most 300 * 50 ms = 15 seconds, because the modal dialog appears at some point
  // after this thread starts.
  for (int i = 0; i < 300 && !dialog; ++i) {
    Sleep(50);
    dialog = FindWindowW(L"#32770", L"Choose");
  }
  if (!dialog)
    return;
  seen->dialog = true;
  HWND edit = GetDlgItem(dialog, 103);
  HWND tree = GetDlgItem(dialog, 104);
  seen->caption = Text(GetDlgItem(dialog, 101)) + L"|" + Text(GetDlgItem(dialog, 102)) + L"|" +
                  Text(GetDlgItem(dialog, IDOK)) + L"|" + Text(GetDlgItem(dialog, IDCANCEL));
  SetWindowTextW(edit, L"");
  // OK with an empty path must leave the dialog open, since the later steps still talk to it.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  seen->emptyMessage = IInGetLastMessage();
  for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
       item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item))) {
    if (ItemText(tree, item).find(L"Computer") == std::wstring::npos)
      continue;
    seen->computerFound = true;
    // A dummy text first, so the path read back can only come from the selection that follows.
    SetWindowTextW(edit, L"something else");
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    seen->computerPath = Text(edit);
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    auto child = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)item));
    if (child) {
      SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child));
      seen->childPath = Text(edit);
    }
    break;
  }
  SetWindowTextW(edit, L"dlg\\choice");
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  (void)initial;
}

}  // namespace

TEST(InstallFolderDialog, DrivenByMessages) {
  // InSetup asserts that it has not run before in this process; a later test replaces only the
  // strings.
  if (!IInGetRegistryFolder()[0])
    InSetup(kStrings, kId);
  else
    IInStrSet(kStrings);
  // Quiet mode records the message without a message box, which would otherwise block the driver's
  // SendMessageW.
  IInSetQuiet(true);
  IInSetFreeSpace(100000000000ull);  // whatever the machine's disk holds
  wchar_t path[MAX_PATH] = L"C:\\Initial\\Orvanta";
  Seen seen;
  std::thread driver(Drive, &seen, std::wstring(path));
  unsigned result = InFolderChooseDialog(MAX_PATH, path);
  driver.join();
  // Reset before the assertions, because a failing ASSERT_TRUE leaves the test at once.
  IInSetFreeSpace(~0ull);
  ASSERT_TRUE(seen.dialog);
  EXPECT_EQ(L"Path:|Folders:|OK|Cancel", seen.caption);
  wchar_t system[512];
  OsFormatError(3, 512, system);
  EXPECT_EQ(L"Folder check " + std::wstring(system) + L" (3)", seen.emptyMessage);
  EXPECT_TRUE(seen.computerFound);
  EXPECT_EQ(L"C:\\Initial\\Orvanta", seen.computerPath);
  // "\Orvanta" is 8 characters, the backslash included. A computer item without children leaves
  // childPath empty and skips this check.
  if (!seen.childPath.empty())
    EXPECT_EQ(L"\\Orvanta", seen.childPath.substr(seen.childPath.size() - 8)) << seen.childPath;
  EXPECT_EQ(1u, result);
  wchar_t full[MAX_PATH];
  GetFullPathNameW(L"dlg\\choice", MAX_PATH, full, nullptr);
  EXPECT_STREQ(full, path);
  // The folder is only chosen here: the dialog must not leave "dlg" on the disk.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(L"dlg"));
}
