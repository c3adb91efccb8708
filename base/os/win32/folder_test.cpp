/*
 * Runs folder creation, removal, searching and path completion against real folders on disk, then
 * looks up the program, personal and temporary folders. The fixture gives each parameterised test
 * an empty root of its own and runs it once in each ANSI mode, so both modes must give the same
 * results. SetUp switches the mode before its first path call, and TearDown puts it back after the
 * root is gone. Found turns search results into sorted names relative to the root, so comparisons
 * do not depend on the order of the file system. The last test uses no fixture and restores the
 * current directory itself.
 */
#include "base/os/folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/os/codepage.h"

namespace {

// A fresh folder under the temporary folder, removed with its content.
class FolderTest : public testing::TestWithParam<bool> {
 protected:
  // A failed assertion here skips the test body, but TearDown still runs and restores the mode.
  void SetUp() override {
    m_previousMode = OsSetAnsiMode(GetParam());
    wchar_t temp[MAX_PATH];
    PathGetTempDir(temp, MAX_PATH);
    // The process id keeps test programs running side by side apart, the counter the tests of one
    // process. The name is appended directly, so the temporary folder must end in a backslash.
    m_root = std::wstring(temp) + L"ovfolder_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
             std::to_wstring(++s_count);
    ASSERT_EQ(0u, PathCreateDirectory(m_root.c_str(), 0));
  }
  void TearDown() override {
    Remove(m_root);
    OsSetAnsiMode(m_previousMode);
  }
  // Works depth first, because RemoveDirectoryW only takes an empty folder.
  static void Remove(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = data.cFileName;
        // Following these two entries would recurse into the folder itself or its parent. The
        // continue still evaluates the loop condition, so the search moves on.
        if (name == L"." || name == L"..")
          continue;
        std::wstring path = folder + L"\\" + name;
        // A read-only entry could not be deleted. The folder test below uses the attributes read
        // before this change.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          Remove(path);
        else
          DeleteFileW(path.c_str());
      } while (FindNextFileW(find, &data));
      // An open search handle would keep the folder in use and make its removal fail.
      FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
  }
  std::wstring Path(const wchar_t* relative) const { return m_root + L"\\" + relative; }
  void MakeFile(const wchar_t* relative, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    HANDLE file = CreateFileW(Path(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written;
    WriteFile(file, "12345", 5, &written, nullptr);
    CloseHandle(file);
  }
  static bool IsFolder(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
    // pass for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  std::wstring m_root;
  bool m_previousMode = false;
  // Static, because the framework builds a new fixture object for each test.
  static int s_count;
};
int FolderTest::s_count;

std::vector<std::wstring> Found(const CArray<PathFoundFile>& found, size_t rootChars) {
  std::vector<std::wstring> names;
  // The extra 1 skips the backslash after the root: with a root of 6 characters,
  // "C:\T\r\sub\c.txt" gives "sub\c.txt". Folders get a trailing slash to tell them from files.
  for (const PathFoundFile& f : found)
    names.push_back(std::wstring(f.path + rootChars + 1) + (f.kind & PATH_FIND_FOLDERS ? L"/" : L""));
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST_P(FolderTest, CreateDirectoryResults) {
  const std::wstring a = Path(L"a");
  EXPECT_EQ(0u, PathCreateDirectory(a.c_str(), 0));
  EXPECT_EQ(0u, PathCreateDirectory(a.c_str(), 0));
  // An existing folder counts as success unless the caller asks to be told; the result is then 4,
  // or the system's code with PATH_CREATE_SYSERR.
  EXPECT_EQ(4u, PathCreateDirectory(a.c_str(), PATH_CREATE_REPORT_SOME));
  EXPECT_EQ(0u, PathCreateDirectory(a.c_str(), PATH_CREATE_SYSERR));
  EXPECT_EQ((unsigned)ERROR_ALREADY_EXISTS,
            PathCreateDirectory(a.c_str(), PATH_CREATE_SYSERR | PATH_CREATE_REPORT_SOME));
  MakeFile(L"file");
  EXPECT_EQ(3u, PathCreateDirectory(Path(L"file").c_str(), 0));

  // Missing parents: only with the flag.
  EXPECT_EQ(1u, PathCreateDirectory(Path(L"p\\q\\r").c_str(), 0));
  EXPECT_EQ((unsigned)ERROR_PATH_NOT_FOUND, PathCreateDirectory(Path(L"p\\q\\r").c_str(), PATH_CREATE_SYSERR));
  EXPECT_EQ(0u, PathCreateDirectory(Path(L"p\\q\\r").c_str(), PATH_CREATE_PARENTS));
  EXPECT_TRUE(IsFolder(Path(L"p\\q\\r")));
  // A file's folder.
  EXPECT_EQ(0u, PathCreateDirectory(Path(L"s\\t\\name.txt").c_str(), PATH_CREATE_PARENTS | PATH_CREATE_FILE));
  // With PATH_CREATE_FILE the last part is taken as a file name, so only the folders before it are
  // made.
  EXPECT_TRUE(IsFolder(Path(L"s\\t")));
  EXPECT_FALSE(IsFolder(Path(L"s\\t\\name.txt")));
}

TEST_P(FolderTest, RemoveDirectoryWithParents) {
  ASSERT_EQ(0u, PathCreateDirectory(Path(L"x\\y\\z").c_str(), PATH_CREATE_PARENTS));
  ASSERT_EQ(0u, PathCreateDirectory(Path(L"x\\keep").c_str(), 0));
  EXPECT_TRUE(PathRemoveDirectory(Path(L"x\\y\\z").c_str(), 0));
  EXPECT_TRUE(IsFolder(Path(L"x\\y")));
  ASSERT_EQ(0u, PathCreateDirectory(Path(L"x\\y\\z").c_str(), 0));
  // Parents go while they become empty: "x" still holds "keep".
  EXPECT_TRUE(PathRemoveDirectory(Path(L"x\\y\\z\\file.txt").c_str(), PATH_REMOVE_PARENTS | PATH_REMOVE_FILE));
  // "file.txt" is cut off, "z" and then the emptied "y" are removed, and stopping at "x" still
  // counts as success.
  EXPECT_FALSE(IsFolder(Path(L"x\\y")));
  EXPECT_TRUE(IsFolder(Path(L"x\\keep")));
  EXPECT_FALSE(PathRemoveDirectory(Path(L"missing").c_str(), 0));
  MakeFile(L"x\\keep\\f");
  EXPECT_FALSE(PathRemoveDirectory(Path(L"x\\keep").c_str(), 0));
}

TEST_P(FolderTest, FilesAndFullPaths) {
  MakeFile(L"f.txt");
  EXPECT_TRUE(PathIsFile(Path(L"f.txt").c_str()));
  EXPECT_FALSE(PathIsFile(m_root.c_str()));
  EXPECT_FALSE(PathIsFile(Path(L"none").c_str()));
  EXPECT_TRUE(PathDeleteFile(Path(L"f.txt").c_str()));
  EXPECT_FALSE(PathDeleteFile(Path(L"f.txt").c_str()));

  wchar_t full[MAX_PATH];
  // "sub" does not exist: the ".." is resolved in the text alone.
  EXPECT_TRUE(PathFromStringInDir(full, L"sub\\..\\g.txt", MAX_PATH, m_root.c_str()));
  EXPECT_EQ(Path(L"g.txt"), full);
  wcscpy(full, (m_root + L"\\a\\.\\b").c_str());
  EXPECT_TRUE(PathFromString(full, full, MAX_PATH));  // in place
  EXPECT_EQ(Path(L"a\\b"), full);
  // Four characters cannot hold the root, and the result is an empty string, not a cut path.
  EXPECT_FALSE(PathFromString(full, m_root.c_str(), 4));
  EXPECT_EQ(0, full[0]);
  EXPECT_GT(OsGetDiskFree(m_root.c_str()), 0u);
}

TEST_P(FolderTest, FindFiles) {
  MakeFile(L"a.txt");
  MakeFile(L"b.dat");
  MakeFile(L"hidden.txt", FILE_ATTRIBUTE_HIDDEN);
  ASSERT_EQ(0u, PathCreateDirectory(Path(L"sub\\deeper").c_str(), PATH_CREATE_PARENTS));
  MakeFile(L"sub\\c.txt");
  MakeFile(L"sub\\deeper\\d.txt");
  size_t rootChars = m_root.size();

  CArray<PathFoundFile> found;
  PathFindFiles(&found, Path(L"*").c_str(), PATH_FIND_FILES);
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.dat"}), Found(found, rootChars));
  EXPECT_GE(found.GrowStep(), 64u);
  for (const PathFoundFile& f : found)
    EXPECT_EQ(5u, f.size);

  CArray<PathFoundFile> all;
  PathFindFiles(&all, Path(L"*").c_str(), PATH_FIND_FILES | PATH_FIND_FOLDERS | PATH_FIND_HIDDEN);
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.dat", L"hidden.txt", L"sub/"}), Found(all, rootChars));
  for (const PathFoundFile& f : all) {
    if (wcsstr(f.path, L"hidden")) {
      EXPECT_EQ((uint32_t)(PATH_FIND_FILES | PATH_FIND_HIDDEN), f.kind);
    }
  }

  CArray<PathFoundFile> deep;
  // The pattern selects files only: "sub" does not match "*.txt" and is searched all the same.
  PathFindFiles(&deep, Path(L"*.txt").c_str(), PATH_FIND_FILES | PATH_FIND_RECURSE);
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"sub\\c.txt", L"sub\\deeper\\d.txt"}), Found(deep, rootChars));

  CArray<PathFoundFile> none;
  PathFindFiles(&none, Path(L"missing\\*").c_str(), PATH_FIND_FILES);
  EXPECT_EQ(0u, none.Count());
}

// A sub-folder whose full path does not fit in MAX_PATH is not searched:
// its cut path would name the parent again, without end.
TEST_P(FolderTest, FindFilesSkipsFoldersTooLongToName) {
  MakeFile(L"a.txt");
  // The full path has 260 characters whatever the root's length: root, backslash and 259 minus the
  // root's length. With the terminator that is one more than MAX_PATH holds.
  std::wstring longName(MAX_PATH - 1 - m_root.size(), L'x');
  // The prefix lifts the MAX_PATH limit for this call.
  std::wstring longFolder = L"\\\\?\\" + m_root + L"\\" + longName;
  ASSERT_TRUE(CreateDirectoryW(longFolder.c_str(), nullptr)) << GetLastError();
  CArray<PathFoundFile> deep;
  PathFindFiles(&deep, Path(L"*.txt").c_str(), PATH_FIND_FILES | PATH_FIND_RECURSE);
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt"}), Found(deep, m_root.size()));
  // Removed here through the prefixed path, since Remove in TearDown uses plain paths.
  EXPECT_TRUE(RemoveDirectoryW(longFolder.c_str()));
}

INSTANTIATE_TEST_SUITE_P(WideAndNarrow, FolderTest, testing::Bool());

TEST(Folders, ProgramPersonalAndTemporaryFolders) {
  wchar_t file[MAX_PATH], module[MAX_PATH], folder[MAX_PATH];
  PathGetProgramFile(file, MAX_PATH);
  EXPECT_NE(nullptr, wcsstr(file, L"ov_win32_test.exe"));
  PathGetProgramModuleFile(module, MAX_PATH);
  EXPECT_STREQ(file, module);
  EXPECT_GT(PathGetPersonalDir(folder, MAX_PATH), 0u);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder));
  PathGetTempDir(folder, MAX_PATH);
  EXPECT_NE(0, folder[0]);
  // Three characters leave room for "C:" and the terminator, so the test expects the temporary
  // folder on drive C.
  PathGetTempDir(folder, 3);
  EXPECT_STREQ(L"C:", folder);

  wchar_t saved[MAX_PATH], now[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, saved);
  OsInitFolders();
  GetCurrentDirectoryW(MAX_PATH, now);
  PathGetProgramDir(folder, MAX_PATH);
  EXPECT_EQ(std::wstring(folder), std::wstring(now) + L"\\");
  // The current directory belongs to the whole process and would otherwise stay changed for later
  // tests.
  SetCurrentDirectoryW(saved);
}
