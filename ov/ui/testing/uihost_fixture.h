#pragma once
// The uihost cases' fixture: the realm in this process serves the program,
// the login library and the UI's files (ov/ui/testdata/gen_uidata.py) to
// uihost_run.exe, which runs the program's start-up once per case.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/services/profile.h"
#include "net/realm/realmagent.h"
#include "net/realm/realmauth.h"
#include "net/realm/realmfile.h"
#include "net/realm/win32/realmwin.h"
#include "ov/const/const.h"
#include "ov/main/mainrun_testing.h"
#include "ov/ui/testing/uipicture.h"

namespace uihost {

inline constexpr uint32_t kTableId = 0x1F000, kLoginFileId = 0x5C000;

// The run's copy of uihost_run.exe: in the folder "uihost" of the folder the
// test started in (the test works in its NAME.files below it, removed after
// the run; the run's log and pictures stay), so that tests of uihost.exe
// started from folders of their own (one per suite, each in a Wine prefix of
// its own) run side by side. Started from the build's folder, it is the
// built program itself. The path leaves out the drive Z: (the machine's
// root), as the build's own paths do.
inline const std::filesystem::path& RunProgram() {
  static const std::filesystem::path program = [] {
    std::filesystem::path here = std::filesystem::current_path().parent_path();
    if (here.root_name() == L"Z:" || here.root_name() == L"z:")
      here = here.root_directory() / here.relative_path();
    return here / L"uihost" / std::filesystem::path(OV_UIHOST_PROGRAM).filename();
  }();
  return program;
}

}  // namespace uihost

// The cases find the run's program and its files here.
#define OV_UIHOST_RUN (::uihost::RunProgram())

namespace uihost {

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) { return MainTestReadBytes(path); }

inline std::string ReadText(const std::filesystem::path& path) {
  const std::vector<uint8_t> b = ReadBytes(path);
  return std::string(b.begin(), b.end());
}

// The lines of the run's log that begin with the prefix, without it.
inline std::vector<std::string> Lines(const std::string& log, const std::string& prefix) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos)
      end = log.size();
    std::string line = log.substr(at, end - at);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.rfind(prefix, 0) == 0)
      out.push_back(line.substr(prefix.size()));
    at = end + 1;
  }
  return out;
}

inline unsigned Count(const std::string& log, const std::string& line) {
  unsigned n = 0;
  for (const std::string& l : Lines(log, line))
    n += l.empty();
  return n;
}

inline void PrintLog(int, const wchar_t* text) { fprintf(stderr, "realm: %ls\n", text); }

class UiHost : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::filesystem::path program = OV_UIHOST_RUN, folder = program.parent_path();
    // The built program, copied unless the run is in the build's own folder.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::equivalent(program, OV_UIHOST_PROGRAM, error)) {
      // (Under Wine, copy_file does not overwrite: the old copy goes first.) A hard link
      // where the file system allows it: two dozen suites each holding a copy cost gigabytes.
      std::filesystem::remove(program, error);
      std::filesystem::create_hard_link(OV_UIHOST_PROGRAM, program, error);
      if (error) {
        ASSERT_TRUE(std::filesystem::copy_file(OV_UIHOST_PROGRAM, program, error)) << program << ": " << error.message();
      }
    }
    for (const wchar_t* name : {L"Ov.dat", L"MemLeak.log", L"OvLoginClient.dll", L"uihost.log", L"readback.raw"})
      std::filesystem::remove(folder / name);
    std::filesystem::remove_all(folder / L"userdata", error);
    const std::vector<uint8_t> image = ReadBytes(program), library = ReadBytes(OV_PORTAL_STUB),
                               pack = ReadBytes(OV_UIDATA_PACK);
    ASSERT_GT(image.size(), 1000u);
    ASSERT_GT(library.size(), 1000u);
    LogSinkRegister(PrintLog);
    RealmFileReset();
    RealmFileAdd(CONST_SPLASH_FILE_ID, REALM_FILE_PROGRAM_BASE, RealmSign(image.data(), (uint32_t)image.size()));
    RealmFileAdd(kLoginFileId, REALM_FILE_LOGIN_BASE, RealmSign(library.data(), (uint32_t)library.size()));
    ASSERT_TRUE(RealmFileAddPack(pack.data(), pack.size(), REALM_FILE_STARTUP_BASE));
    if (s_worldPack) {
      // The world pack (tools/worldgen) joins the start-up download.
      const std::vector<uint8_t> world = ReadBytes(s_worldPack);
      ASSERT_TRUE(RealmFileAddPack(world.data(), world.size(), REALM_FILE_STARTUP_BASE)) << s_worldPack;
    }
    RealmFileBuildTable(kTableId);
    RealmFileSetHello(CONST_SPLASH_FILE_ID, kTableId, 0);
    RealmAuthReset();
    RealmAuthRegister();
    RealmPortalRegister();
    s_port = RealmStart();
    ASSERT_NE(s_port, 0u);
    for (uint32_t h = 2; h <= 3; ++h)
      ASSERT_TRUE(RealmSetHostUp(h, false));
    ASSERT_TRUE(RealmSetHostUp(1, true));

    // The archive beside the program knows the file servers' port.
    WithArchive([](HArchive archive) { WriteProfile(archive, 1, L"File", {{L"ClientPort", s_port}}); });
    s_installed = new MainTestInstalledAs(program);
  }

  static void TearDownTestSuite() {
    delete s_installed;
    s_installed = nullptr;
    RealmStop();
    RealmPortalUnregister();
    RealmAuthUnregister();
    LogSinkUnregister(PrintLog);
  }

  // Archive file `id` as a profile of one section with these values.
  static void WriteProfile(HArchive archive, uint32_t id, const wchar_t* section,
                           std::initializer_list<std::pair<const wchar_t*, uint32_t>> values) {
    HProfile profile = ProfileCreate();
    for (const auto& v : values)
      ProfileSetUnsigned(profile, section, v.first, v.second);
    CArray<uint8_t> text;
    ProfileWrite(profile, &text);
    HandleClose(profile);
    HFile f = FileOpenIdStream(archive, id, 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    ASSERT_TRUE(FileWriteAll(f, text.Ptr(), text.Count()));
    FileClose(f);
  }

  template <typename F>
  static void WithArchive(F use) {
    const std::wstring path = (std::filesystem::path(OV_UIHOST_RUN).parent_path() / L"Ov.dat").wstring();
    HArchive archive = ArchiveFileOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    use(archive);
    FileClose(archive);
  }

  // The local preferences (archive file 3): these values, the rest their
  // defaults.
  static void SetPreferences(std::initializer_list<std::pair<const wchar_t*, uint32_t>> values = {}) {
    WithArchive([&](HArchive archive) {
      FileDelete(archive, 3);
      if (values.size())
        WriteProfile(archive, 3, L"Prefs", values);
    });
  }

  // Runs the program for the case with the options; its exit code, or -1
  // when it did not end within `limitMs`. The limit only stops a run that
  // hangs: the default leaves room for a case's own two-minute timer
  // (a loaded run's slow frames stretch its steps). The log stays in s_log.
  static int Run(const char* name, const std::wstring& options = L"", unsigned limitMs = 150000) {
    const std::filesystem::path program = OV_UIHOST_RUN;
    SetEnvironmentVariableA("OV_UIHOST_CASE", name);
    const std::wstring address = L"127.0.0.1:" + std::to_wstring(s_port);
    const int code = MainTestRunProgram(program, L"-authsrv " + address + L" -portal " + address + L" " + options, limitMs);
    SetEnvironmentVariableA("OV_UIHOST_CASE", nullptr);
    s_log = ReadText(program.parent_path() / L"uihost.log");
    return code;
  }

  static std::string Field(const std::string& prefix) {
    const std::vector<std::string> lines = Lines(s_log, "uihost: " + prefix);
    return lines.empty() ? std::string("(none)") : lines.back();
  }

  static inline uint32_t    s_port;
  static inline std::string s_log;
  static inline std::wstring s_dataFolder;
  static inline MainTestInstalledAs* s_installed;
  // A suite that sets it before this fixture's SetUpTestSuite serves the
  // world pack beside the UI's (the composite catalogue and its parts).
  static inline const char* s_worldPack;
};

// A suite of game cases against the realm's world World() with its agents
// on, windowed: each test enters it, and leaves it after.
class UiHostInWorld : public UiHost {
 protected:
  virtual const char* World() const { return "outpost"; }
  void SetUp() override {
    RealmPortalRegister();
    RealmGameRegister();
    ASSERT_TRUE(RealmWorldSelect(World()));
    RealmAcctSetGamePort((uint16_t)s_port);
    RealmWorldReset();
    RealmAgentEnable(true);
    SetPreferences({{L"Windowed", 1}});
  }
  void TearDown() override {
    RealmAgentEnable(false);
    RealmWorldSelect("");
    RealmGameUnregister();
    RealmPortalUnregister();
  }
};

// A world suite that keeps the realm's log lines (ASCII, '?' for the rest)
// of each test: RealmLog() while or after the case runs.
class UiHostInWorldRealmLog : public UiHostInWorld {
 protected:
  void SetUp() override {
    UiHostInWorld::SetUp();
    {
      std::lock_guard<std::mutex> lock(s_realmMutex);
      s_realmLog.clear();
    }
    LogSinkRegister(RealmLines);
  }
  void TearDown() override {
    LogSinkUnregister(RealmLines);
    UiHostInWorld::TearDown();
  }
  static std::string RealmLog() {
    std::lock_guard<std::mutex> lock(s_realmMutex);
    return s_realmLog;
  }

 private:
  static void RealmLines(int, const wchar_t* text) {
    std::string line;
    for (const wchar_t* p = text; *p; ++p)
      line += *p < 0x80 ? (char)*p : '?';
    std::lock_guard<std::mutex> lock(s_realmMutex);
    s_realmLog += line + "\n";
  }
  static inline std::mutex  s_realmMutex;
  static inline std::string s_realmLog;
};

// The same with the world pack served by the start-up download: the
// characters' composites, their animation set, the monster, the bar and
// shadow art.
class UiHostInWorldPack : public UiHostInWorld {
 public:
  static void SetUpTestSuite() {
    s_worldPack = OV_WORLDGEN_DIR "/world.pak";
    UiHost::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    UiHost::TearDownTestSuite();
    s_worldPack = nullptr;
  }
};

// The run's read-back: {width, height}, then ARGB rows.
inline std::vector<uint32_t> ReadBack(const std::filesystem::path& path, uint32_t* w, uint32_t* h) {
  const std::vector<uint8_t> b = ReadBytes(path);
  if (b.size() < 8)
    return {};
  memcpy(w, b.data(), 4);
  memcpy(h, b.data() + 4, 4);
  std::vector<uint32_t> out((b.size() - 8) / 4);
  memcpy(out.data(), b.data() + 8, out.size() * 4);
  return out;
}

// Colour channels compared without alpha: the largest and the mean
// difference.
inline void Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int* worst, double* mean) {
  *worst = 0;
  double sum = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    for (int s = 0; s < 24; s += 8) {
      const int d = std::abs((int)(a[i] >> s & 0xFF) - (int)(b[i] >> s & 0xFF));
      *worst = d > *worst ? d : *worst;
      sum += d;
    }
  *mean = a.empty() ? 0 : sum / (3.0 * (double)a.size());
}

// The largest difference of a colour channel between the means of the two
// pictures' `block` x `block` squares (w x h pictures): JPEG's ringing beside
// sharp marks averages out, a missing or moved piece of the screen does not.
inline int WorstBlockDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, uint32_t w, uint32_t h,
                                uint32_t block, uint32_t* atX = nullptr, uint32_t* atY = nullptr) {
  int worst = 0;
  if (a.size() < (size_t)w * h || b.size() < (size_t)w * h)
    return 256;
  for (uint32_t y0 = 0; y0 + block <= h; y0 += block)
    for (uint32_t x0 = 0; x0 + block <= w; x0 += block)
      for (int s = 0; s < 24; s += 8) {
        int sa = 0, sb = 0;
        for (uint32_t y = y0; y < y0 + block; ++y)
          for (uint32_t x = x0; x < x0 + block; ++x) {
            sa += (int)(a[(size_t)y * w + x] >> s & 0xFF);
            sb += (int)(b[(size_t)y * w + x] >> s & 0xFF);
          }
        const int d = std::abs(sa - sb) / (int)(block * block);
        if (d > worst) {
          worst = d;
          if (atX)
            *atX = x0;
          if (atY)
            *atY = y0;
        }
      }
  return worst;
}

}  // namespace uihost

namespace uihost {

// The run's picture NAME.bmp against the committed one in
// ov/ui/testing/testdata/uihost: same size, and colour channels apart by at most
// `mean` on average and by more than 48 in at most `outliers` of the pixels.
// With `shift` above 0 the run's picture may lie up to that many pixels
// aside in each direction (a picture framing something the camera trails):
// the overlap at the best offset is compared.
// With OV_UIHOST_WRITE_PICTURES=1 in the environment the run's picture
// replaces the committed one instead:
//   OV_UIHOST_WRITE_PICTURES=1 tools/with-hosts tools/wine-ctest -R uihost
inline void ExpectPicture(const std::string& name, double mean, double outliers, const std::string& log,
                          int shift = 0) {
  const std::filesystem::path run = std::filesystem::path(OV_UIHOST_RUN).parent_path() / (name + ".bmp");
  const std::filesystem::path committed = std::filesystem::path(OV_UIHOST_PICTURES) / (name + ".bmp");
  ASSERT_TRUE(std::filesystem::exists(run)) << name << "\n" << log;
  const char* write = getenv("OV_UIHOST_WRITE_PICTURES");
  if (write && !strcmp(write, "1")) {
    std::error_code error;
    std::filesystem::remove(committed, error);
    std::filesystem::copy_file(run, committed, error);
    EXPECT_FALSE(error) << committed << ": " << error.message();
    return;
  }
  uint32_t w = 0, h = 0, cw = 0, ch = 0;
  const std::vector<uint32_t> got = UiTestPicturePixels(run.wstring(), &w, &h);
  const std::vector<uint32_t> want = UiTestPicturePixels(committed.wstring(), &cw, &ch);
  ASSERT_FALSE(want.empty()) << committed;
  ASSERT_EQ(cw, w) << name;
  ASSERT_EQ(ch, h) << name;
  // The mean channel difference over the overlap with the run's picture
  // moved by (dx, dy), and its pixels with a channel more than 48 apart.
  const auto overlap = [&](int dx, int dy, double* average, size_t* offCount, size_t* count) {
    double sum = 0;
    *offCount = *count = 0;
    for (int y = std::max(0, -dy); y < (int)h && y + dy < (int)h; ++y)
      for (int x = std::max(0, -dx); x < (int)w && x + dx < (int)w; ++x) {
        const uint32_t a = got[(size_t)(y + dy) * w + (size_t)(x + dx)], b = want[(size_t)y * w + (size_t)x];
        bool off = false;
        for (int s = 0; s < 24; s += 8) {
          const int d = std::abs((int)(a >> s & 0xFF) - (int)(b >> s & 0xFF));
          sum += d;
          off = off || d > 48;
        }
        *offCount += off;
        ++*count;
      }
    *average = *count ? sum / (3.0 * (double)*count) : 0;
  };
  ASSERT_TRUE(shift >= 0 && 2 * shift < (int)std::min(w, h)) << name;
  double average = 0;
  size_t offCount = 0, count = 0;
  int    atX = 0, atY = 0;
  overlap(0, 0, &average, &offCount, &count);
  for (int dy = -shift; dy <= shift; ++dy)
    for (int dx = -shift; dx <= shift; ++dx) {
      if (!dx && !dy)
        continue;
      double a;
      size_t o, n;
      overlap(dx, dy, &a, &o, &n);
      if (a < average)
        average = a, offCount = o, count = n, atX = dx, atY = dy;
    }
  EXPECT_LE(average, mean) << name << " (moved by " << atX << ", " << atY << ")";
  EXPECT_LE((double)offCount, outliers * (double)count)
      << name << ": " << offCount << " pixels far off (moved by " << atX << ", " << atY << ")";
}

// The mean colour (r, g, b) of the picture's pixels in the box {x0, y0, x1,
// y1}, given as fractions of its size from the top left.
inline void MeanColour(const std::vector<uint32_t>& pixels, uint32_t w, uint32_t h, const float box[4], double rgb[3]) {
  rgb[0] = rgb[1] = rgb[2] = 0;
  const uint32_t x0 = (uint32_t)(box[0] * w), x1 = (uint32_t)(box[2] * w), y0 = (uint32_t)(box[1] * h),
                 y1 = (uint32_t)(box[3] * h);
  size_t n = 0;
  for (uint32_t y = y0; y < y1 && y < h; ++y)
    for (uint32_t x = x0; x < x1 && x < w; ++x, ++n)
      for (int c = 0; c < 3; ++c)
        rgb[c] += pixels[(size_t)y * w + x] >> (16 - 8 * c) & 0xFF;
  for (int c = 0; c < 3 && n; ++c)
    rgb[c] /= (double)n;
}

}  // namespace uihost

namespace uihost {

// The login screen's cases (uihost_login.h): each logs a realm account in
// (net/realm/realmauth.h's scripted accounts) with the password as typed.
class UiHostLogin : public UiHost {
 protected:
  static void SetUpTestSuite() {
    UiHost::SetUpTestSuite();
    RealmPortalRegister();
  }
  static void TearDownTestSuite() {
    RealmPortalUnregister();
    UiHost::TearDownTestSuite();
  }
  void SetUp() override {
    RealmAuthHoldReplies(false);
    RealmAuthReset();
    SetPreferences({{L"Windowed", 1}});
  }

  // Runs the case for the account; the password is "secret" unless given.
  static int Login(const char* name, const wchar_t* account, const char* password = "secret") {
    SetEnvironmentVariableA("OV_UIHOST_PASSWORD", password);
    const int code = Run(name, std::wstring(L"-windowed -email ") + account);
    SetEnvironmentVariableA("OV_UIHOST_PASSWORD", nullptr);
    return code;
  }

  static bool Has(const std::string& line) { return Count(s_log, "uihost: " + line) > 0; }

  // The dialog's picture the run read back, cut to its rectangle (frame
  // units are pixels here, y up), against testdata/uihost/<name>.png: the
  // same size, colours within JPEG-free tolerance of the fonts' rendering.
  static void ExpectPicture(const char* name) {
    int r[4];
    ASSERT_EQ(4, sscanf(Field(std::string("picture ") + name + " ").c_str(), "%d %d %d %d", &r[0], &r[1], &r[2], &r[3]))
        << s_log;
    uint32_t w = 0, h = 0, rw = 0, rh = 0;
    const std::vector<uint32_t> frame =
        ReadBack(std::filesystem::path(OV_UIHOST_RUN).parent_path() / (std::string(name) + ".raw"), &w, &h);
    ASSERT_EQ((size_t)w * h, frame.size());
    ASSERT_TRUE(r[0] >= 0 && r[1] >= 0 && r[2] <= (int)w && r[3] <= (int)h && r[0] < r[2] && r[1] < r[3]);
    std::vector<uint32_t> cut;
    for (int y = (int)h - r[3]; y < (int)h - r[1]; ++y)
      for (int x = r[0]; x < r[2]; ++x)
        cut.push_back(frame[(size_t)y * w + x]);
    // The cut as read ({width, height}, ARGB rows) beside the run, from
    // which a new reference is made.
    const std::filesystem::path folder = std::filesystem::path(OV_UIHOST_RUN).parent_path();
    if (FILE* f = _wfopen((folder / (std::string(name) + "-cut.raw")).wstring().c_str(), L"wb")) {
      const uint32_t size[2] = {(uint32_t)(r[2] - r[0]), (uint32_t)(r[3] - r[1])};
      fwrite(size, 4, 2, f);
      fwrite(cut.data(), 4, cut.size(), f);
      fclose(f);
    }
    const std::wstring reference = std::wstring(OV_UIHOST_PICTURES L"/") +
                                   std::wstring(name, name + strlen(name)) + L".png";
    // With OV_UIHOST_WRITE_PICTURES=1 the cut becomes the reference.
    const char* write = getenv("OV_UIHOST_WRITE_PICTURES");
    if (write && !strcmp(write, "1")) {
      EXPECT_TRUE(UiTestWritePng(reference, cut, (uint32_t)(r[2] - r[0]), (uint32_t)(r[3] - r[1]))) << name;
      return;
    }
    const std::vector<uint32_t> expected = UiTestPicturePixels(reference, &rw, &rh);
    ASSERT_FALSE(expected.empty()) << "no reference picture " << name;
    ASSERT_EQ((uint32_t)(r[2] - r[0]), rw) << name;
    ASSERT_EQ((uint32_t)(r[3] - r[1]), rh) << name;
    int worst;
    double mean;
    Compare(cut, expected, &worst, &mean);
    EXPECT_LT(mean, 1.0) << name;
  }

  // The authentication messages the realm received of an id.
  static std::vector<RealmAuthSeen> Seen(uint32_t id) {
    std::vector<RealmAuthSeen> out;
    for (const RealmAuthSeen& s : RealmAuthSeenList())
      if (s.id == id)
        out.push_back(s);
    return out;
  }
};

}  // namespace uihost
