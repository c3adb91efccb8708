// The installer's texts: kept pointers, the wide game name, dialog texts.
#include <gtest/gtest.h>
#include <windows.h>

#include "base/os/install.h"
#include "ininstall.h"

namespace {
const char* const kStrings[IN_STRINGS] = {
    "Orvanta \xe9", "Path:", "Folders:", "Choose", "Folder check", "Cannot write", "OK", "Cancel", "unused",
    "Support", "Forum", "http://support.tarnwick.example/", "http://forum.tarnwick.example/",
    "Needs %u MB, has %u MB", "Removed"};
}  // namespace

TEST(InstallStrings, TextsAndWideForms) {
  // Checked just when no earlier test in this process has run the set-up.
  if (!IInGetRegistryFolder()[0])
    EXPECT_STREQ(L"", IInStrGetLocalizedGameName());  // before start-up sets them
  IInStrSet(kStrings);
  // Compares pointers, not characters: the table must not copy its texts.
  EXPECT_EQ(kStrings[13], InStrGet(13));
  wchar_t wide[8];
  EXPECT_STREQ(L"Cancel", InStrGetWide(7, 8, wide));
  // The size counts the terminator, so 6 leaves room for five letters of "Support".
  EXPECT_STREQ(L"Suppo", InStrGetWide(9, 6, wide));
  EXPECT_STREQ(L"Orvanta \u00e9", IInStrGetLocalizedGameName());

  // A plain window can stand in for a dialog, since GetDlgItem looks up a child by its id, given
  // below as the menu argument.
  HWND dialog = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(dialog);
  HWND label = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 50, 10, dialog, (HMENU)(INT_PTR)101, nullptr,
                               nullptr);
  const uint8_t ids[] = {0, 101};
  const uint8_t indices[] = {3, 1};
  InStrSetDialogTexts(dialog, 2, ids, indices);
  wchar_t text[32];
  GetWindowTextW(dialog, text, 32);
  EXPECT_STREQ(L"Choose", text);
  GetWindowTextW(label, text, 32);
  EXPECT_STREQ(L"Path:", text);
  DestroyWindow(dialog);
}

TEST(InstallStringsDeathTest, IndexOutOfRangeIsFatal) {
  // 15 is the first index past the table, whose last entry is 14.
  EXPECT_EXIT(InStrGet(15), testing::ExitedWithCode(1), "index < arrsize\\(s_installStrings\\)");
}
