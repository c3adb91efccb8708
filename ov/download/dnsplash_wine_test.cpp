// The update window on the Windows platform against the realm's file server
// (a thread of this process on 127.0.0.1 to .3, File1/2/3.orvanta.example
// through tools/with-hosts): a newer program served with the project's
// signature reaches the patcher byte for byte; one with a bad or missing
// signature shows the failure page and nothing is handed on or written.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/os/install.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "base/services/profile.h"
#include "net/filecli/fcapi.h"
#include "net/realm/realmauth.h"
#include "net/realm/realmfile.h"
#include "net/realm/win32/realmwin.h"
#include "ov/download/dnbloat.h"
#include "ov/download/dnsplash.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kProgramId = 0x5000;
constexpr uint32_t kTableId = 0x1F000;

std::mutex s_mutex;
std::vector<std::wstring> s_log;
Bytes s_patched;
int s_patches;

void Sink(int, const wchar_t* text) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_log.push_back(text);
}
void Patch(const void* image, unsigned bytes, const wchar_t*, bool) {
  s_patched.assign(static_cast<const uint8_t*>(image), static_cast<const uint8_t*>(image) + bytes);
  ++s_patches;
}
unsigned Install(const void*, unsigned, const wchar_t*, bool) { return 0; }
const DnSplashInstallProcs kProcs = {Patch, Install};

Bytes Image() {
  Bytes image(150000);
  for (size_t i = 0; i < image.size(); ++i)
    image[i] = (uint8_t)("MZ new program "[i % 15] ^ (i >> 10));
  return image;
}

class DnSplashWine : public testing::Test {
 protected:
  HArchive m_archive = nullptr;
  PropContext* m_context = nullptr;

  void Serve(const Bytes& program) {
    RealmFileReset();
    RealmFileAdd(kProgramId, 4102, program);
    RealmFileBuildTable(kTableId);
    RealmFileSetHello(kProgramId, kTableId, 0);
    uint32_t port = RealmStart();
    ASSERT_NE(port, 0u);
    for (uint32_t h = 2; h <= 3; ++h)
      ASSERT_TRUE(RealmSetHostUp(h, false));
    ASSERT_TRUE(RealmSetHostUp(1, true));
    DeleteFileW(L"dnsplash_wine.dat");
    m_archive = ArchiveFileOpen(L"dnsplash_wine.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(m_archive);
    HProfile p = ProfileCreate();
    ProfileSetUnsigned(p, L"File", L"ClientPort", port);
    CArray<uint8_t> text;
    ProfileWrite(p, &text);
    HandleClose(p);
    HFile f = FileOpenIdStream(m_archive, 1, 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    ASSERT_TRUE(FileWriteAll(f, text.Ptr(), text.Count()));
    FileClose(f);
    FileSetDefaultArchive(m_archive);
    m_context = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
    PropContextSet(m_context);
    FileCliStart(m_archive, 0, DnBloatGetExpander());
  }
  void SetUp() override {
    static const char* const kStrings[IN_STRINGS] = {"Orvanta"};
    static bool s_setup;
    if (!s_setup)
      InSetup(kStrings, InGameId{});
    s_setup = true;
    s_log.clear();
    s_patched.clear();
    s_patches = 0;
    LogSinkRegister(Sink);
    DnSplashSetInstallProcs(&kProcs);
  }
  void TearDown() override {
    if (HasFailure())
      for (const std::wstring& line : s_log)
        printf("log: %ls\n", line.c_str());
    DnSplashDestroy();
    FileCliShutdown();
    PropContextSet(nullptr);
    if (m_context)
      PropContextDestroy(m_context);
    RealmStop();
    FileSetDefaultArchive(nullptr);
    if (m_archive)
      HandleClose(m_archive);
    DeleteFileW(L"dnsplash_wine.dat");
    DnSplashSetInstallProcs(nullptr);
    LogSinkUnregister(Sink);
  }
  bool Logged(const wchar_t* text) {
    std::lock_guard<std::mutex> lock(s_mutex);
    for (const std::wstring& line : s_log)
      if (line.find(text) != std::wstring::npos)
        return true;
    return false;
  }
  // Runs the update window; once the refusal is logged, presses the failure
  // page's OK.
  int RunPressingOk() {
    std::atomic<bool> stop{false};
    std::thread presser([&] {
      while (!stop) {
        Sleep(50);
        if (!Logged(L"not signed with the project key"))
          continue;
        HWND window = FindWindowW(nullptr, L"Orvanta");
        if (window) {
          PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(440, 320));
          PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(440, 320));
        }
      }
    });
    int result = DnSplashRun(false, false, false, 0);
    stop = true;
    presser.join();
    return result;
  }
  std::vector<std::filesystem::path> TemporaryCopies() {
    std::vector<std::filesystem::path> found;
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(exe).parent_path()))
      if (entry.path().extension() == ".tmp" || entry.path().extension() == ".000")
        found.push_back(entry.path());
    return found;
  }
};

TEST_F(DnSplashWine, SignedProgramReachesThePatcherByteForByte) {
  Bytes image = Image();
  Serve(RealmSign(image.data(), (uint32_t)image.size()));
  EXPECT_EQ(0, DnSplashRun(false, false, false, 0));
  EXPECT_EQ(1, s_patches);
  EXPECT_TRUE(s_patched == image) << s_patched.size() << " bytes handed on";
}

TEST_F(DnSplashWine, BadSignatureShowsTheFailurePageAndRunsNothing) {
  Bytes image = Image();
  Bytes tampered = RealmSign(image.data(), (uint32_t)image.size());
  tampered[100] ^= 1;
  Serve(tampered);
  EXPECT_EQ(0, RunPressingOk());
  EXPECT_EQ(0, s_patches);
  EXPECT_TRUE(TemporaryCopies().empty());
}

TEST_F(DnSplashWine, MissingSignatureShowsTheFailurePageAndRunsNothing) {
  Serve(Image());
  EXPECT_EQ(0, RunPressingOk());
  EXPECT_EQ(0, s_patches);
  EXPECT_TRUE(TemporaryCopies().empty());
}

}  // namespace
