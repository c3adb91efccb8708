// Command lines and names of self-patching.
#include <gtest/gtest.h>

#include <string>

#include "base/os/install.h"

// Runs the two command line helpers as a pair, the arguments of one line put behind another
// program's path, then tries the length limit and the extension check, with the cases held in
// tables so that a new one is just another row.
TEST(PatchText, CommandLines) {
  const struct {
    const wchar_t* commandLine;
    bool image;
    const wchar_t* expected;
  } cases[] = {
      {L"\"C:\\Program Files\\Orvanta\\Ov.exe\" -email x", true, L"\"C:\\Games\\Ov.tmp\" -email x -image"},
      {L"Ov.exe", false, L"\"C:\\Games\\Ov.tmp\""},
      {L"Ov.exe", true, L"\"C:\\Games\\Ov.tmp\" -image"},
      {L"C:\\Ov.exe\t-a  -b", false, L"\"C:\\Games\\Ov.tmp\"\t-a  -b"},
      {L"\"C:\\Ov.exe\"", false, L"\"C:\\Games\\Ov.tmp\""},
      {L"\"C:\\Ov.exe", false, L"\"C:\\Games\\Ov.tmp\""},  // no closing quote
      {L"", false, L"\"C:\\Games\\Ov.tmp\""},
  };
  for (const auto& c : cases) {
    wchar_t line[OS_COMMAND_LINE_CHARS];
    EXPECT_TRUE(OsPatchCommandLine(line, OS_COMMAND_LINE_CHARS, L"C:\\Games\\Ov.tmp",
                                   OsCommandLineArguments(c.commandLine), c.image));
    // The wide string on one side makes this compare the characters, not two pointers.
    EXPECT_EQ(std::wstring(c.expected), line);
  }
}

TEST(PatchText, LongCommandLinesFitOrFail) {
  // Arguments beyond the old 520 characters stay whole.
  std::wstring args = L" -email " + std::wstring(600, L'a');
  // The "#" filling leaves no zero in the buffer, so the comparison below also shows that the
  // result is terminated.
  std::wstring line(OS_COMMAND_LINE_CHARS, L'#');
  ASSERT_TRUE(OsPatchCommandLine(&line[0], OS_COMMAND_LINE_CHARS, L"C:\\Ov.exe", args.c_str(), true));
  EXPECT_EQ(L"\"C:\\Ov.exe\"" + args + L" -image", std::wstring(line.c_str()));
  // Exactly fitting, and one character too many.
  std::wstring app(OS_COMMAND_LINE_CHARS - 3 - 7, L'b');
  // The path has 32767 - 10 = 32757 characters; two quotes, seven for " -image" and the terminator
  // bring it to 32767, the whole buffer.
  EXPECT_TRUE(OsPatchCommandLine(&line[0], OS_COMMAND_LINE_CHARS, app.c_str(), L"", true));
  app += L'b';
  EXPECT_FALSE(OsPatchCommandLine(&line[0], OS_COMMAND_LINE_CHARS, app.c_str(), L"", true));
  // The successful call before left text here, so this proves that a failure empties the buffer.
  EXPECT_EQ(L'\0', line[0]);
}

TEST(PatchText, TemporaryCopyByExtension) {
  const struct {
    const wchar_t* path;
    bool temporary;
  } cases[] = {
      {L"C:\\Games\\Ov.exe", false}, {L"C:\\Games\\Ov.EXE", false}, {L"C:\\Games\\Ov.Exe", false},
      {L"C:\\Games\\Ov.tmp", true},  {L"C:\\Games\\Ov.TMP", true},  {L"C:\\Games\\Ov.000", true},
      {L"C:\\Games\\Ov", true},      {L"C:\\Games\\Ov.exe2", true}, {L"C:\\x.exe\\Ov", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.temporary, OsPatchIsTemporaryCopy(c.path)) << c.path;
}
