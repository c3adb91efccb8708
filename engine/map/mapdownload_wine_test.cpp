// The start-up download on the Windows platform against the realm's file
// server (a thread of this process, File1.orvanta.example through
// tools/with-hosts): the realm serves the world pack's stripped maps with the
// start-up download; the client stores each as received and writes its
// expanded stream, byte for byte the generator's own expansion.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/os/install.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "base/services/profile.h"
#include "net/filecli/fcapi.h"
#include "net/realm/realmfile.h"
#include "net/realm/win32/realmwin.h"
#include "ov/const/const.h"
#include "ov/download/dnbloat.h"
#include "ov/download/dnsplash.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kTableId = 0x1F000;
constexpr const wchar_t* kArchive = L"mapdownload_wine.dat";

Bytes ReadGenerated(const std::string& path) {
  std::ifstream f(std::string(OV_WORLDGEN_DIR) + "/" + path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

std::vector<std::wstring> s_log;
void Sink(int, const wchar_t* text) { s_log.push_back(text); }

class MapDownloadWine : public testing::Test {
 protected:
  HArchive     m_archive = nullptr;
  PropContext* m_context = nullptr;

  void SetUp() override {
    static const char* const kStrings[IN_STRINGS] = {"Orvanta"};
    static bool s_setup;
    if (!s_setup)
      InSetup(kStrings, InGameId{});
    s_setup = true;
    s_log.clear();
    LogSinkRegister(Sink);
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
    DeleteFileW(kArchive);
    LogSinkUnregister(Sink);
  }
  // The realm serves the pack as tools/run does (--pack), the client's
  // archive points at its port.
  void Serve(const Bytes& pack) {
    RealmFileReset();
    ASSERT_TRUE(RealmFileAddPack(pack.data(), pack.size(), REALM_FILE_STARTUP_BASE));
    RealmFileBuildTable(kTableId);
    RealmFileSetHello(CONST_SPLASH_FILE_ID, kTableId, 0);
    uint32_t port = RealmStart();
    ASSERT_NE(port, 0u);
    for (uint32_t h = 2; h <= 3; ++h)
      ASSERT_TRUE(RealmSetHostUp(h, false));
    ASSERT_TRUE(RealmSetHostUp(1, true));
    DeleteFileW(kArchive);
    m_archive = ArchiveFileOpen(kArchive, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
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
  Bytes Stored(uint32_t fileId, unsigned stream) {
    HFile f = FileOpenIdStream(m_archive, fileId, stream, FILE_OPEN_READ, nullptr);
    if (!f)
      return {};
    uint32_t    bytes = 0;
    const void* data  = FileReadAll(f, &bytes);
    Bytes out(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
    if (data)
      FileFreeBuffer(f, data);
    FileClose(f);
    return out;
  }
};

TEST_F(MapDownloadWine, StrippedMapOfThePackIsStoredAndExpanded) {
  Bytes pack = ReadGenerated("world.pak");
  ASSERT_FALSE(pack.empty());
  Serve(pack);
  ASSERT_EQ(1, DnSplashRun(false, false, false, 0));
  struct World {
    uint32_t    fileId;
    const char* name;
  } worlds[] = {{600001, "outpost"}, {600002, "outpost_dest"}, {600003, "coast"}};
  for (const World& w : worlds) {
    SCOPED_TRACE(w.name);
    EXPECT_TRUE(Stored(w.fileId, 0) == ReadGenerated(std::string("maps/") + w.name + ".strip"));
    Bytes expanded = Stored(w.fileId, 1);
    EXPECT_FALSE(expanded.empty());
    EXPECT_TRUE(expanded == ReadGenerated(std::string("maps/") + w.name + ".bloat"));
  }
}

}  // namespace
