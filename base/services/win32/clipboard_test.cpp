/*
 * Puts text on the real clipboard and reads it back, both in this process and through a separate
 * reader program that hands its result over in a temporary file. The reader must stand in the same
 * folder as the test program. Running the tests replaces whatever the clipboard held.
 */
#include "base/services/clipboard.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::wstring Read(unsigned maxChars) {
  CArray<wchar_t> text;
  return ClipboardGetText(maxChars, &text);
}

// Runs the reader program beside this test; returns what it read.
std::wstring ReadInOtherProcess() {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string dir(exe);
  dir.resize(dir.find_last_of("\\/") + 1);
  char tempDir[MAX_PATH], out[MAX_PATH];
  GetTempPathA(MAX_PATH, tempDir);
  // This also creates the file, so it exists even if the reader writes nothing, and it is deleted
  // at the end.
  GetTempFileNameA(tempDir, "clp", 0, out);
  std::string cmd = "\"" + dir + "clipboard_reader.exe\" \"" + out + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return L"<no process>";
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  std::wstring text;
  if (FILE* f = fopen(out, "rb")) {
    wchar_t c;
    while (fread(&c, sizeof(c), 1, f) == 1)
      text += c;
    fclose(f);
  }
  DeleteFileA(out);
  return text;
}

}  // namespace

TEST(Clipboard, RoundTripInThisAndAnotherProcess) {
  const std::wstring text = L"Orvanta \x4E2D\x6587 \x00E9\r\nsecond line";
  ClipboardSetText(text.c_str());
  EXPECT_EQ(Read(4096), text);
  // The limit counts the terminator, so 8 gives 7 characters and 1 gives none.
  EXPECT_EQ(Read(8), text.substr(0, 7));
  EXPECT_EQ(Read(1), L"");
  EXPECT_EQ(ReadInOtherProcess(), text);

  ClipboardSetText(L"");
  EXPECT_EQ(Read(100), L"");
  ClipboardSetText(L"again");
  EXPECT_EQ(ReadInOtherProcess(), L"again");
}

TEST(Clipboard, ArgumentsAssert) {
  CArray<wchar_t> text;
  EXPECT_DEATH(ClipboardGetText(0, &text), "maxChars");
  text.Add(L'x');
  EXPECT_DEATH(ClipboardGetText(10, &text), "Count");
}
