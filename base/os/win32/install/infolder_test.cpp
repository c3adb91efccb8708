// The install folder test: messages, free space, and only created folders
// removed again.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/os/codepage.h"
#include "base/os/install.h"
#include "ininstall.h"

namespace {

// Checks the install-folder functions against the real file system, using relative folders below
// the current directory. Every test calls Strings first, so the texts are known and messages can
// be compared through IInGetLastMessage. The free-space override is shared by the whole process,
// so a test that sets it puts it back to all ones.
const char* const kStrings[IN_STRINGS] = {
    "Orvanta", "Path:", "Folders:", "Choose", "Folder check", "Cannot write", "OK", "Cancel", "unused",
    "Support", "Forum", "http://support.tarnwick.example/", "http://forum.tarnwick.example/",
    "Needs %u MB, has %u MB", "Removed"};

const InGameId kId = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

void Strings() {
  // The full setup runs while no registry folder is set; after that, just the texts are replaced.
  if (!IInGetRegistryFolder()[0])
    InSetup(kStrings, kId);
  else
    IInStrSet(kStrings);
  IInSetQuiet(true);
}

bool Exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

std::wstring Full(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  GetFullPathNameW(name, MAX_PATH, path, nullptr);
  return path;
}

}  // namespace

TEST(InstallFolder, EmptyPathMessage) {
  Strings();
  wchar_t path[MAX_PATH] = L"";
  EXPECT_EQ(0u, InFolderValidate(nullptr, MAX_PATH, path));
  wchar_t system[512];
  OsFormatError(3, 512, system);
  EXPECT_EQ(L"Folder check " + std::wstring(system) + L" (3)", std::wstring(IInGetLastMessage()));
  // Filled beforehand to show that a failed test empties it.
  wchar_t out[MAX_PATH] = L"x";
  EXPECT_EQ(3u, InFolderWriteTest(MAX_PATH, path, out));
  EXPECT_STREQ(L"", out);
}

TEST(InstallFolder, FreeSpaceLimitDependsOnTheSystemFamily) {
  Strings();
  // One megabyte below the normal limit of 3600 but above the ANSI limit of 2000, so the same
  // number fails first and then passes.
  IInSetFreeSpace(3599000000ull);
  wchar_t path[MAX_PATH] = L"space\\game";
  EXPECT_EQ(0u, InFolderValidate(nullptr, MAX_PATH, path));
  EXPECT_STREQ(L"Needs 3600 MB, has 3599 MB", IInGetLastMessage());
  bool previous = OsSetAnsiMode(true);
  EXPECT_EQ(1u, InFolderValidate(nullptr, MAX_PATH, path));
  OsSetAnsiMode(previous);
  IInSetFreeSpace(3600000000ull);
  EXPECT_EQ(1u, InFolderValidate(nullptr, MAX_PATH, path));
  IInSetFreeSpace(~0ull);
  EXPECT_EQ(Full(L"space\\game"), path);  // made full
  // Both missing levels were created, so the parent must be gone too, not just "game".
  EXPECT_FALSE(Exists(L"space"));
}

TEST(InstallFolder, OnlyCreatedFoldersAreRemoved) {
  Strings();
  CreateDirectoryW(L"pre", nullptr);
  CreateDirectoryW(L"pre\\old", nullptr);
  // Two of the four levels are missing, so exactly two may be removed.
  wchar_t path[MAX_PATH] = L"pre\\old\\new\\deeper";
  // Large enough that the machine's real free space cannot decide the result.
  IInSetFreeSpace(100000000000ull);
  EXPECT_EQ(1u, InFolderValidate(nullptr, MAX_PATH, path));
  IInSetFreeSpace(~0ull);
  EXPECT_TRUE(Exists(L"pre\\old"));
  EXPECT_FALSE(Exists(L"pre\\old\\new"));
  // The write test keeps the folder for its caller.
  wchar_t out[MAX_PATH];
  wcscpy(path, L"pre\\old");
  EXPECT_EQ(0u, InFolderWriteTest(MAX_PATH, path, out));
  EXPECT_EQ(Full(L"pre\\old"), out);
  EXPECT_FALSE(Exists(L"pre\\old\\_temp$.dat"));
  RemoveDirectoryW(L"pre\\old");
  RemoveDirectoryW(L"pre");
}

TEST(InstallFolder, DefaultIsTheProgramFolder) {
  Strings();
  wchar_t directory[MAX_PATH], module[MAX_PATH];
  // Reaches the program-folder branch: the test program has neither setup name, and no install
  // path may be recorded.
  InFolderGetDefaultDirectory(MAX_PATH, directory);
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring folder(module);
  folder = folder.substr(0, folder.find_last_of(L'\\'));
  EXPECT_EQ(folder, directory);
}
