// Opening "Ov.dat" beside the program on the Windows platform: a damaged
// archive is repaired behind the repair window, which is gone once done, and
// its files are kept.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/propctx.h"
#include "ov/download/dnarchive.h"

namespace {

std::vector<std::wstring> s_created;  // titles of top-level windows made meanwhile
std::vector<std::wstring> s_log;

LRESULT CALLBACK Created(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const CREATESTRUCTW* cs = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
    if (!cs->hwndParent && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
      s_created.push_back(cs->lpszName);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
void Sink(int, const wchar_t* text) { s_log.push_back(text); }

std::wstring ArchivePath() {
  wchar_t dir[MAX_PATH], path[MAX_PATH];
  PathGetProgramDir(dir, MAX_PATH);
  PathCombine(path, dir, L"Ov.dat", MAX_PATH);
  return path;
}

std::string Content(uint32_t id) { return "file " + std::to_string(id) + std::string(5000 + id, (char)id); }

std::string Read(HArchive archive, uint32_t id) {
  HFile f = FileOpenIdStream(archive, id, 0, FILE_OPEN_READ, nullptr);
  if (!f)
    return "";
  uint32_t bytes = 0;
  const void* data = FileReadAll(f, &bytes);
  std::string text(static_cast<const char*>(data), bytes);
  FileFreeBuffer(f, data);
  FileClose(f);
  return text;
}

TEST(DnArchiveWine, DamagedArchiveIsRepairedBehindTheRepairWindow) {
  std::wstring path = ArchivePath();
  DeleteFileW(path.c_str());
  HArchive a = ArchiveFileOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  ASSERT_TRUE(a);
  for (uint32_t id = 100; id < 103; ++id) {
    HFile f = FileOpenIdStream(a, id, 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    std::string content = Content(id);
    ASSERT_TRUE(FileWriteAll(f, content.data(), (uint32_t)content.size()));
    FileClose(f);
  }
  FileClose(a);
  // A wrong header checksum: the archive is searched and rebuilt.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SetFilePointer(h, 12, nullptr, FILE_BEGIN);
  DWORD written = 0;
  uint8_t junk = 0x77;
  ASSERT_TRUE(WriteFile(h, &junk, 1, &written, nullptr));
  CloseHandle(h);

  s_created.clear();
  s_log.clear();
  LogSinkRegister(Sink);
  HHOOK hook = SetWindowsHookExW(WH_CBT, Created, nullptr, GetCurrentThreadId());
  ASSERT_TRUE(hook);
  int opened = DnArchiveOpen(true);
  UnhookWindowsHookEx(hook);
  LogSinkUnregister(Sink);
  ASSERT_EQ(1, opened);
  EXPECT_EQ(1, std::count(s_created.begin(), s_created.end(), L"Orvanta"));
  EXPECT_FALSE(FindWindowW(nullptr, L"Orvanta"));  // closed once the repair ended
  bool repaired = false;
  for (const std::wstring& line : s_log)
    repaired |= line.find(L"Repairing") != std::wstring::npos;
  EXPECT_TRUE(repaired);
  for (uint32_t id = 100; id < 103; ++id)
    EXPECT_EQ(Content(id), Read(DnArchiveGetInterface(), id)) << id;
  DnArchiveClose();
  EXPECT_FALSE(DnArchiveGetOpened());
  DeleteFileW(path.c_str());
}

}  // namespace
