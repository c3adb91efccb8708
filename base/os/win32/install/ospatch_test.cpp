// Self-patching: replacing files without ever leaving a cut one, the patch
// mutex, and a program that patches itself from start to end.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "base/os/install.h"
#include "ospatch.h"

namespace {

// Runs OsPatch and its mutex against real files in folders under the current directory, and judges
// the outcome by reading the bytes back and counting numbered files left beside them. The failure
// tests set a write limit that must be switched off again before a patch that should succeed. The
// last two tests copy patchchild.exe from the test program's folder and start the copy, because a
// program can only be seen replacing itself from outside. They learn what happened from the
// done.txt which that child writes next to itself.
std::wstring Full(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  GetFullPathNameW(name, MAX_PATH, path, nullptr);
  return path;
}

std::string Read(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return "<none>";
  std::string text;
  char buffer[65536];
  DWORD bytes;
  while (ReadFile(file, buffer, sizeof(buffer), &bytes, nullptr) && bytes)
    text.append(buffer, bytes);
  CloseHandle(file);
  return text;
}

// CREATE_ALWAYS cuts an existing file to nothing first, so loops can reset the same path in each
// round.
void Write(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written;
  WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
  CloseHandle(file);
}

// Files named like the path with a ".000" ... ".099" extension.
unsigned Numbered(const std::wstring& path) {
  // The extension is dropped before probing: Pt.exe and Pt.tmp both look for Pt.000 to Pt.099, so
  // one count covers both.
  std::wstring stem = path.substr(0, path.find_last_of(L'.'));
  unsigned count = 0;
  for (unsigned i = 0; i < 100; ++i) {
    wchar_t ext[8];
    swprintf(ext, 8, L".%03u", i);
    if (GetFileAttributesW((stem + ext).c_str()) != INVALID_FILE_ATTRIBUTES)
      ++count;
  }
  return count;
}

}  // namespace

TEST(SelfPatch, FailedWritesLeaveTheOldFile) {
  std::wstring path = Full(L"victim.exe");
  const std::string old = "old program bytes";
  std::string image(200000, '\0');
  // The bytes run 3, 10, 17 and so on, wrapping at 256, so the image resembles neither the old
  // text nor zero filling.
  for (size_t i = 0; i < image.size(); ++i)
    image[i] = (char)(i * 7 + 3);
  // Limits at the very start, on both sides of 65536, at twice that, and one byte short of the
  // 200000-byte image. As they are below the image size, each patch here has to fail.
  for (uint64_t k : {0ull, 1ull, 65535ull, 65536ull, 65537ull, 131072ull, 199999ull}) {
    Write(path, old);
    IOsPatchFailWritesAfter(k);
    EXPECT_FALSE(OsPatch(path.c_str(), image.data(), (unsigned)image.size(), 0)) << k;
    // Without this reset the limit would also hit the patch after the loop, which has to succeed.
    IOsPatchFailWritesAfter(~0ull);
    EXPECT_EQ(old, Read(path)) << k;
    // A failed patch must not leave the old program under a numbered name either.
    EXPECT_EQ(0u, Numbered(path)) << k;
  }
  EXPECT_TRUE(OsPatch(path.c_str(), image.data(), (unsigned)image.size(), 0));
  EXPECT_EQ(image, Read(path));
  EXPECT_EQ(0u, Numbered(path));
  // A count of 0 leaves an empty file.
  EXPECT_TRUE(OsPatch(path.c_str(), nullptr, 0, 0));
  EXPECT_EQ("", Read(path));
  DeleteFileW(path.c_str());
}

TEST(SelfPatch, AHeldFileIsMovedAside) {
  std::wstring path = Full(L"held.tmp");
  std::wstring aside = Full(L"held.000");
  Write(path, "old");
  // This handle refuses others write access but permits renaming and deleting. Overwriting in
  // place is therefore impossible, and moving the file aside is the way left.
  HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  EXPECT_TRUE(OsPatch(path.c_str(), "new", 3, 0));
  EXPECT_EQ("new", Read(path));
  // The rename does not disturb the open handle. The name ends in .000 because the first free
  // number is taken, so a held.000 left by an earlier run would break this check.
  EXPECT_EQ("old", Read(aside));
  CloseHandle(holder);
  DeleteFileW(path.c_str());
  DeleteFileW(aside.c_str());
}

TEST(SelfPatch, AnAbandonedMutexCountsAsTaken) {
  std::thread([] {
    // The thread owns the mutex from its creation and ends with the handle still open. That handle
    // keeps the object alive; with no handle left the mutex would vanish instead of being
    // abandoned.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, L"TW-Mutex-OsPatch");
    ASSERT_TRUE(mutex);
    // Ends without releasing it.
  }).join();
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread locker([done] {
    // A mutex belongs to the thread that took it, so taking and releasing both happen here; the
    // event only reports that the lock was obtained.
    OsPatchLock();
    SetEvent(done);
    OsPatchUnlock();
  });
  EXPECT_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(done, 5000));
  locker.join();
  CloseHandle(done);
}

TEST(SelfPatch, AProgramReplacesItself) {
  wchar_t module[MAX_PATH];
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring source(module);
  source = source.substr(0, source.find_last_of(L"\\/") + 1) + L"patchchild.exe";
  CreateDirectoryW(L"patch", nullptr);
  std::wstring exe = Full(L"patch\\Pt.exe");
  std::wstring tmp = Full(L"patch\\Pt.tmp");
  std::wstring done = Full(L"patch\\done.txt");
  // A done.txt from an earlier run would end the polling below at once.
  DeleteFileW(done.c_str());
  ASSERT_TRUE(CopyFileW(source.c_str(), exe.c_str(), FALSE));
  // Must be read before the child starts, because the child replaces this file with these bytes
  // plus a marker.
  std::string original = Read(exe);

  std::wstring commandLine = L"\"" + exe + L"\" launch -email x";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  // CreateProcessW may write to the command line, hence the pointer into a modifiable string.
  ASSERT_TRUE(CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &info));
  // The process started here only begins the patch and a later one writes done.txt, so its exit
  // would tell nothing. The loop polls for the file instead, 600 times 100 ms, about a minute.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  for (int i = 0; i < 600 && GetFileAttributesW(done.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
    Sleep(100);
  Sleep(500);  // the last process ends after writing
  std::string doneText = Read(done);
  // The child writes raw two-byte characters without a terminator, so the length comes from the
  // byte count: 80 bytes are 40 characters.
  std::wstring finalLine((const wchar_t*)doneText.data(), doneText.size() / 2);
  EXPECT_NE(std::wstring::npos, finalLine.find(L"\" launch -email x -image")) << doneText;
  // Position 0 shows that the final process was started under the program's own name, not that of
  // the temporary copy.
  EXPECT_EQ(0u, finalLine.find(L"\"" + exe + L"\""));
  EXPECT_EQ(original + "PATCHED-IMAGE", Read(exe));
  // The temporary copy is gone, not left empty.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(tmp.c_str()));
  EXPECT_EQ(0u, Numbered(exe));
  for (const std::wstring& f : {exe, tmp, done})
    DeleteFileW(f.c_str());
  RemoveDirectoryW(L"patch");
}

// A plain start and quit removes the leftover patch files beside the
// program: the temporary copy (read-only too) and the moved-aside ones, and
// leaves no empty copy behind.
TEST(SelfPatch, AStartRemovesLeftoverPatchFiles) {
  wchar_t module[MAX_PATH];
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring source(module);
  source = source.substr(0, source.find_last_of(L"\\/") + 1) + L"patchchild.exe";
  CreateDirectoryW(L"leftover", nullptr);
  std::wstring exe = Full(L"leftover\\Pt.exe"), tmp = Full(L"leftover\\Pt.tmp"), done = Full(L"leftover\\done.txt");
  ASSERT_TRUE(CopyFileW(source.c_str(), exe.c_str(), FALSE));
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly);
    // Removed in each round, so that the check for done.txt below cannot be met by the round
    // before.
    DeleteFileW(done.c_str());
    Write(tmp, "old copy");
    // DeleteFileW refuses read-only files, so in this round a plain delete would leave the copy
    // behind.
    if (readOnly)
      SetFileAttributesW(tmp.c_str(), FILE_ATTRIBUTE_READONLY);
    // Numbers 000 to 002 are free here, so a cleanup that stopped at the first missing number
    // would miss this file.
    Write(Full(L"leftover\\Pt.003"), "moved aside");
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &info));
    EXPECT_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 60000));
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    EXPECT_NE("<none>", Read(done));  // it ran to its end
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(tmp.c_str()));
    EXPECT_EQ(0u, Numbered(exe));
  }
  for (const std::wstring& f : {exe, tmp, done})
    DeleteFileW(f.c_str());
  RemoveDirectoryW(L"leftover");
}
