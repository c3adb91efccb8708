// Opening "Ov.dat" beside the program on the Windows platform: a damaged
// archive is repaired behind the repair window, which is gone once done, and
// its files are kept. The disc copy from the install's disc folder, with the
// disc window's prompts answered by clicks.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/propctx.h"
#include "ov/download/dnarchive.h"
#include "ov/download/dntest.h"
#include "ov/download/dnwinetest.h"

namespace {

std::vector<std::wstring> s_created;  // titles of top-level windows made meanwhile
std::vector<std::wstring> s_log;
std::mutex s_mutex;

LRESULT CALLBACK Created(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const CREATESTRUCTW* cs = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
    if (!cs->hwndParent && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
      s_created.push_back(cs->lpszName);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
void Sink(int, const wchar_t* text) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_log.push_back(text);
}

std::wstring ArchivePath() {
  wchar_t dir[MAX_PATH], path[MAX_PATH];
  PathGetProgramDir(dir, MAX_PATH);
  PathCombine(path, dir, L"Ov.dat", MAX_PATH);
  return path;
}

std::string Content(uint32_t id) { return "file " + std::to_string(id) + std::string(5000 + id, (char)id); }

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
  EXPECT_FALSE(DnTestOwnWindow(L"Orvanta"));  // closed once the repair ended
  bool repaired = false;
  for (const std::wstring& line : s_log)
    repaired |= line.find(L"Repairing") != std::wstring::npos;
  EXPECT_TRUE(repaired);
  for (uint32_t id = 100; id < 103; ++id)
    EXPECT_EQ(Content(id), DnTestRead(DnArchiveGetInterface(), id)) << id;
  DnArchiveClose();
  EXPECT_FALSE(DnArchiveGetOpened());
  DeleteFileW(path.c_str());
}

// Two folder "discs" of a series of chapter 3, put in turn into the drive
// folder that the install names as its disc.
class DnDiscWine : public testing::Test {
 protected:
  std::filesystem::path root = std::filesystem::absolute("dndisc_wine");
  HKEY m_key = nullptr;

  void SetUp() override {
    DnWineSetupInstall();
    std::filesystem::remove_all(root);
    ASSERT_TRUE(DnTestMakeDiscs(root));
    // The install, per user: its program path and its disc folder.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Tarnwick\\Orvanta", 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &m_key, nullptr));
    SetValue(L"Path", (root / "Ov.exe").wstring());
    SetValue(L"CD", (root / "drive" / "Data").wstring());
  }
  void TearDown() override {
    if (m_key)
      RegCloseKey(m_key);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tarnwick\\Orvanta");
    std::filesystem::remove_all(root);
  }
  void SetValue(const wchar_t* name, const std::wstring& value) {
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                            (DWORD)((value.size() + 1) * sizeof(wchar_t))));
  }
  void Insert(int disc) { DnTestInsertDisc(root, disc); }
};

TEST_F(DnDiscWine, WrongDiscPromptsAgainAndTheChapterIsRecorded) {
  Insert(2);
  std::wstring dest = (root / "Ov.dat").wstring();
  HArchive archive = ArchiveFileOpen(dest.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  ASSERT_TRUE(archive);
  DnArchiveAddRef(false);
  DnArchiveSetOpened(archive);
  s_log.clear();
  LogSinkRegister(Sink);
  // Each refusal is logged right before its prompt, whose page is the next
  // to take input: one click on its OK per refusal, after a disc went in
  // (the wrong one again for the first).
  std::atomic<bool> stop{false};
  std::vector<int> asked;
  std::thread presser([&] {
    size_t seen = 0;
    for (int waited = 0; !stop; waited += 50) {
      Sleep(50);
      std::wstring line;
      {
        std::lock_guard<std::mutex> lock(s_mutex);
        for (; seen < s_log.size() && line.empty(); ++seen)
          if (s_log[seen].find(L"is not disc") != std::wstring::npos)
            line = s_log[seen];
      }
      HWND window = DnTestOwnWindow(L"Orvanta");
      if (window && waited >= 120000)
        PostMessageW(window, WM_CLOSE, 0, 0);
      if (line.empty() || !window)
        continue;
      int disc = (int)wcstol(line.c_str() + line.find(L"is not disc") + 12, nullptr, 10);
      asked.push_back(disc);
      Insert(asked.size() == 1 ? 2 : disc);
      PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(428, 270));
      PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(428, 270));
    }
  });
  int copied = DnArchiveInstallFromDisc();
  stop = true;
  presser.join();
  LogSinkUnregister(Sink);
  EXPECT_EQ(1, copied);
  EXPECT_EQ((std::vector<int>{1, 1, 2}), asked);
  EXPECT_EQ("disc 1", DnTestRead(archive, 101));
  EXPECT_EQ("disc 2", DnTestRead(archive, 102));
  wchar_t chapter[8] = {};
  DWORD bytes = sizeof(chapter);
  EXPECT_EQ(ERROR_SUCCESS, RegGetValueW(m_key, nullptr, L"Chapter 3", RRF_RT_REG_SZ, nullptr, chapter, &bytes));
  EXPECT_STREQ(L"1", chapter);
  DnArchiveClose();
}

}  // namespace
