// The update window on the Windows platform against the realm's file server
// (a thread of this process on 127.0.0.1 to .3, File1/2/3.orvanta.example
// through tools/with-hosts): a newer program served with the project's
// signature reaches the patcher byte for byte; one with a bad or missing
// signature shows the failure page and nothing is handed on or written. A
// current program goes on to the start-up manifest (every file with the
// image flag); no reachable server shows the connect failure; the install
// window installs into the chosen folder. Run on the game's own context, a
// start-up download holding the world's stripped maps finishes, each map
// expanded into its stream 1 as the world generator expands it, and the
// pack's stored character model into its streams 2 and 11.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/os/install.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "base/services/profile.h"
#include "engine/map/map.h"
#include "engine/map/testing/mappathchunk.h"
#include "net/filecli/fcapi.h"
#include "net/realm/realmauth.h"
#include "net/realm/realmfile.h"
#include "net/realm/win32/realmwin.h"
#include "ov/const/const.h"
#include "ov/download/dnbloat.h"
#include "ov/download/dnsplash.h"
#include "ov/download/dntest.h"
#include "ov/download/dnwinetest.h"
#include "gadgetitem.inc"
#include "worldgen.inc"

void DnWineSetupInstall() {
  static const char* const kStrings[IN_STRINGS] = {"Orvanta"};
  static bool s_setup;
  if (!s_setup)
    InSetup(kStrings, InGameId{});
  s_setup = true;
}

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
Bytes s_installed;
std::wstring s_installTarget;
unsigned s_installResult;
unsigned Install(const void* image, unsigned bytes, const wchar_t* target, bool) {
  s_installed.assign(static_cast<const uint8_t*>(image), static_cast<const uint8_t*>(image) + bytes);
  s_installTarget = target;
  return s_installResult;
}
const DnSplashInstallProcs kProcs = {Patch, Install};

Bytes Image() {
  Bytes image(150000);
  for (size_t i = 0; i < image.size(); ++i)
    image[i] = (uint8_t)("MZ new program "[i % 15] ^ (i >> 10));
  return image;
}

struct Served {
  uint32_t fileId, baseId;
  Bytes data;
};

class DnSplashWine : public testing::Test {
 protected:
  HArchive m_archive = nullptr;
  PropContext* m_context = nullptr;
  bool m_gameContext = false;

  // The realm serves the files on 127.0.0.1 with a hello naming the program
  // file id; the client's archive points at its port.
  void Serve(uint32_t helloProgram, const std::vector<Served>& files) {
    RealmFileReset();
    for (const Served& f : files)
      RealmFileAdd(f.fileId, f.baseId, f.data);
    RealmFileBuildTable(kTableId);
    RealmFileSetHello(helloProgram, kTableId, 0);
    uint32_t port = RealmStart();
    ASSERT_NE(port, 0u);
    for (uint32_t h = 2; h <= 3; ++h)
      ASSERT_TRUE(RealmSetHostUp(h, false));
    ASSERT_TRUE(RealmSetHostUp(1, true));
    StartClient(port);
  }
  void Serve(const Bytes& program) { Serve(kProgramId, {{kProgramId, 4102, program}}); }
  // Every file-server address refuses connections.
  void ServeNothing() {
    RealmFileReset();
    uint32_t port = RealmStart();
    ASSERT_NE(port, 0u);
    for (uint32_t h = 1; h <= 3; ++h)
      ASSERT_TRUE(RealmSetHostUp(h, false));
    StartClient(port);
  }
  void StartClient(uint32_t port) {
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
    // The game's context holds an event context, which the file client binds
    // as the thread to write maps on; the plain one has none.
    m_context = PropContextCreate(m_gameContext ? PROP_CONTEXT_INTERACTIVE : PROP_CONTEXT_NO_HOOKS);
    PropContextSet(m_context);
    FileCliStart(m_archive, 0, DnBloatGetExpander());
  }
  Bytes Stored(uint32_t fileId) {
    std::string data = DnTestRead(m_archive, fileId);
    return Bytes(data.begin(), data.end());
  }
  Bytes StoredStream(uint32_t fileId, unsigned stream) {
    HFile f = FileOpenIdStream(m_archive, fileId, stream, FILE_OPEN_READ, nullptr);
    if (!f)
      return {};
    uint32_t bytes = 0;
    const void* data = FileReadAll(f, &bytes);
    Bytes out(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
    if (data)
      FileFreeBuffer(f, data);
    FileClose(f);
    return out;
  }
  void SetUp() override {
    DnWineSetupInstall();
    s_log.clear();
    s_patched.clear();
    s_patches = 0;
    s_installed.clear();
    s_installTarget.clear();
    s_installResult = 1;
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
    m_context = nullptr;
    RealmStop();
    FileSetDefaultArchive(nullptr);
    if (m_archive)
      HandleClose(m_archive);
    m_archive = nullptr;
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
  // Runs the update window; once `trigger` is logged (at once when null),
  // clicks at (x, y) every 50 ms while the window is up. A window still up
  // after two minutes is closed, so a run that never gets there fails
  // instead of hanging.
  int RunClicking(bool installMode, bool imageFlag, const wchar_t* trigger, int x, int y) {
    std::atomic<bool> stop{false};
    std::thread presser([&] {
      for (int waited = 0; !stop; waited += 50) {
        Sleep(50);
        HWND window = DnTestOwnWindow(L"Orvanta");
        if (window && waited >= 120000)
          PostMessageW(window, WM_CLOSE, 0, 0);
        if (!window || (trigger && !Logged(trigger)))
          continue;
        PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
      }
    });
    int result = DnSplashRun(installMode, imageFlag, false, 0);
    stop = true;
    presser.join();
    return result;
  }
  // The normal window's failure page: OK at (400, 308)-(484, 332).
  int RunPressingOk(const wchar_t* trigger = L"not signed with the project key") {
    return RunClicking(false, false, trigger, 440, 320);
  }
  // The install window: (440, 270) is the folder page's OK and the OK of its
  // failure and install-error pages.
  int RunInstall(const wchar_t* trigger = nullptr) { return RunClicking(true, false, trigger, 440, 270); }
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

// Files of the start-up manifest and one beyond it.
std::vector<Served> ManifestFiles() {
  uint32_t count = 0;
  const uint32_t* ids = ConstManifestGet(0, &count);
  std::set<uint32_t> manifest(ids, ids + count);
  uint32_t other = 10000;
  while (manifest.count(other))
    ++other;
  std::vector<Served> files;
  for (uint32_t base : {ids[0], ids[count / 2], ids[count - 1], other}) {
    Bytes data(3000 + 1000 * files.size());
    for (size_t i = 0; i < data.size(); ++i)
      data[i] = (uint8_t)(base * 7 + i * 13 + (i >> 7));
    files.push_back({0x21000u + (uint32_t)files.size(), base, data});
  }
  return files;
}

TEST_F(DnSplashWine, CurrentProgramDownloadsTheStartUpManifestAndGoesOn) {
  std::vector<Served> files = ManifestFiles();
  Serve(CONST_SPLASH_FILE_ID, files);
  EXPECT_EQ(1, DnSplashRun(false, false, false, 0));
  EXPECT_EQ(0, s_patches);
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Stored(files[i].fileId) == (i < 3 ? files[i].data : Bytes()));
  }
}

// The realm's data set: the program and the login library, both signed. The
// start-up download brings the library, which the client loads next.
TEST_F(DnSplashWine, StartUpDownloadFetchesTheLoginLibrary) {
  Bytes program = Image(), library(40000);
  for (size_t i = 0; i < library.size(); ++i)
    library[i] = (uint8_t)("MZ login "[i % 9] + (i >> 9));
  Bytes signedProgram = RealmSign(program.data(), (uint32_t)program.size());
  Bytes signedLibrary = RealmSign(library.data(), (uint32_t)library.size());
  Serve(CONST_SPLASH_FILE_ID, {{CONST_SPLASH_FILE_ID, 4102, signedProgram},
                               {0x5C123, REALM_FILE_LOGIN_BASE, signedLibrary}});
  EXPECT_EQ(1, DnSplashRun(false, false, false, 0));
  EXPECT_EQ(0, s_patches);
  EXPECT_TRUE(Stored(0x5C123) == signedLibrary);
}

Bytes ReadGenerated(const std::string& path) {
  std::ifstream f(std::string(OV_WORLDGEN_DIR) + "/" + path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// The world pack's stored character model (charmodel/manifest): the model's
// id, its files in pack order and the quaternions' offsets in their stream 2.
struct CharModel {
  uint32_t model = 0;
  std::vector<uint32_t> files;
  std::vector<std::pair<uint32_t, uint32_t>> quats;
};

CharModel ReadCharModel() {
  const Bytes m = ReadGenerated("charmodel/manifest");
  std::istringstream lines(std::string(m.begin(), m.end()));
  CharModel out;
  std::string kind;
  uint32_t id = 0, at = 0, ambiguous = 0;
  while (lines >> kind >> id) {
    if (kind == "model")
      out.model = id;
    else if (kind == "file")
      out.files.push_back(id);
    else if (kind == "quat" && lines >> at >> ambiguous)
      out.quats.push_back({id, at});
  }
  return out;
}

// Stream 2 of a model file equals the generator's, its quaternions within
// single precision (either sign).
void ExpectGeneratedStream2(const CharModel& set, uint32_t fileId, Bytes got) {
  const Bytes want = ReadGenerated("charmodel/" + std::to_string(fileId) + ".s2");
  ASSERT_FALSE(want.empty());
  ASSERT_EQ(want.size(), got.size());
  for (const auto& q : set.quats) {
    if (q.first != fileId)
      continue;
    ASSERT_LE(q.second + 16u, got.size());
    float a[4], b[4];
    memcpy(a, &got[q.second], 16);
    memcpy(b, &want[q.second], 16);
    const float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    EXPECT_NEAR(1.0f, dot < 0 ? -dot : dot, 1e-4f);
    memcpy(&got[q.second], b, 16);
  }
  EXPECT_TRUE(got == want);
}

// The realm serves the world's pack (tools/run's: the maps, their tile
// textures, a stored character model, the props' models and textures, the
// composite parts and the composite catalogue) with the start-up download.
// On the game's context each map is expanded on arrival on the window's
// thread, so the window goes on (a window still up after two minutes is
// closed and the run answers 0); stream 1 of each is the generator's own
// expansion, stream 0 the stripped map as served. The model expands on
// arrival into streams 2 and 11, the generator's; so do the props' models
// (stream 11 the generator's), which arrive before the maps: the maps'
// props convert with their outlines.
TEST_F(DnSplashWine, StartUpDownloadWithMapsFinishesAndExpandsThem) {
  const Bytes pack = ReadGenerated("world.pak");
  std::vector<RealmPackFile> maps;
  ASSERT_TRUE(RealmFileReadPack(pack.data(), pack.size(), &maps));
  const CharModel model = ReadCharModel();
  ASSERT_FALSE(model.files.empty());
  ASSERT_EQ(model.files.back(), model.model);
  // The composite parts (skeletons, part geometry, part textures), by id in
  // pack order.
  std::vector<uint32_t> parts;
  {
    const Bytes list = ReadGenerated("composite/parts");
    std::istringstream lines(std::string(list.begin(), list.end()));
    for (uint32_t id = 0; lines >> id;)
      parts.push_back(id);
  }
  ASSERT_FALSE(parts.empty());
  // The five maps, their five tile textures, then the model's animation
  // files and the model, then the props' models and textures, then the
  // composite parts, then the character views' textures, then the realm's
  // monster, then the gadget and item models, then the water's models, then
  // the effect ghosts, then the composite catalogue.
  const Bytes propsManifest = ReadGenerated("worldprops/manifest");
  std::istringstream propLines(std::string(propsManifest.begin(), propsManifest.end()));
  std::vector<std::pair<std::string, uint32_t>> props;
  std::string kind;
  uint32_t id = 0;
  while (propLines >> kind >> id)
    props.push_back({kind, id});
  ASSERT_EQ(props.size(), 8u);
  size_t art = 0;  // the character views' textures
  {
    const Bytes list = ReadGenerated("charart/textures");
    std::istringstream lines(std::string(list.begin(), list.end()));
    for (uint32_t t = 0; lines >> t;)
      ++art;
  }
  ASSERT_EQ(art, 3u);
  // Then the realm's monster (model file, geometry, skin).
  const uint32_t monster[] = {kWorldgenMonster.model, kWorldgenMonster.geometry, kWorldgenMonster.skin};
  // Then the gadget, item and flag models and their textures.
  const uint32_t gadgets[] = {kGadgetChest,   kGadgetLauncher, kGadgetItem,    kGadgetMarker, kGadgetDrop,
                              kGadgetFlags[0], kGadgetFlags[1], kGadgetFlags[2], kGadgetFlags[3],
                              kEffectBlade,    kEffectArrow};
  // Then the footprint atlases, then the items' sounds.
  const size_t gadgetFiles = 2 * std::size(gadgets) + std::size(kFootprintAtlases) + std::size(kItemSounds);
  // Then the water's splash and ripple models and their textures.
  const size_t waterFiles = 2 * std::size(kWorldgenWaterModels);
  // Then the character views' effect ghosts and their textures.
  const size_t ghostFiles = 2 * std::size(kWorldgenGhostModels);
  ASSERT_EQ(maps.size(), 10 + model.files.size() + props.size() + parts.size() + art + std::size(monster) +
                             gadgetFiles + waterFiles + ghostFiles + 1);
  for (size_t i = 0; i < std::size(kWorldgenWaterModels); ++i)
    EXPECT_EQ(maps[maps.size() - 1 - ghostFiles - waterFiles + i].baseId, kWorldgenWaterModels[i]);
  for (size_t i = 0; i < std::size(kWorldgenGhostModels); ++i)
    EXPECT_EQ(maps[maps.size() - 1 - ghostFiles + i].baseId, kWorldgenGhostModels[i]);
  for (size_t i = 0; i < std::size(gadgets); ++i)
    EXPECT_EQ(maps[maps.size() - 1 - ghostFiles - waterFiles - gadgetFiles + i].baseId, gadgets[i]);
  for (size_t i = 0; i < std::size(monster); ++i)
    EXPECT_EQ(maps[maps.size() - 1 - ghostFiles - waterFiles - gadgetFiles - std::size(monster) + i].baseId,
              monster[i]);
  RealmFileReset();
  ASSERT_TRUE(RealmFileAddPack(pack.data(), pack.size(), REALM_FILE_STARTUP_BASE));
  RealmFileBuildTable(kTableId);
  RealmFileSetHello(CONST_SPLASH_FILE_ID, kTableId, 0);
  uint32_t port = RealmStart();
  ASSERT_NE(port, 0u);
  for (uint32_t h = 2; h <= 3; ++h)
    ASSERT_TRUE(RealmSetHostUp(h, false));
  ASSERT_TRUE(RealmSetHostUp(1, true));
  m_gameContext = true;
  StartClient(port);
  ASSERT_FALSE(HasFatalFailure());

  EXPECT_EQ(1, RunClicking(false, false, L"(no clicks)", 0, 0));
  const char* names[] = {"outpost", "outpost_dest", "coast", "zones", "wide"};
  const char* tiles[] = {"grass", "rock", "sand", "snow", "mud"};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(tiles[i]);
    // Stored as served, or expanded: a map's terrain expands a plain tile
    // file in place the first time it names it (maps arrive first).
    const Bytes& served = maps[5 + i].data;
    EXPECT_TRUE(served == ReadGenerated(std::string("tiles/") + tiles[i] + ".dds"));
    CArray<uint8_t> expanded;
    ASSERT_TRUE(MapConvertTexture((uint32_t)served.size(), served.data(), &expanded));
    const Bytes stored = StoredStream(maps[5 + i].baseId, 0);
    EXPECT_TRUE(stored == served || stored == Bytes(expanded.Ptr(), expanded.Ptr() + expanded.Count()));
  }
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(names[i]);
    const Bytes strip = ReadGenerated(std::string("maps/") + names[i] + ".strip");
    const Bytes bloat = ReadGenerated(std::string("maps/") + names[i] + ".bloat");
    ASSERT_FALSE(bloat.empty());
    EXPECT_TRUE(maps[i].data == strip);
    EXPECT_TRUE(StoredStream(maps[i].baseId, 0) == strip);
    // The generator's expansion, and the path chunk the client built, in
    // sync with the recorded checksum, on the worlds with ground.
    Bytes path;
    EXPECT_TRUE(mappathchunk::Split(StoredStream(maps[i].baseId, 1), &path) == bloat);
    EXPECT_EQ(!path.empty(), std::string(names[i]) != "wide");
    if (!path.empty())
      EXPECT_TRUE(mappathchunk::InSync(path));
    EXPECT_FALSE(FileExists(m_archive, maps[i].baseId, 255));
  }
  for (size_t i = 0; i < model.files.size(); ++i) {
    const uint32_t id = model.files[i];
    SCOPED_TRACE(id);
    const std::string generated = "charmodel/" + std::to_string(id);
    EXPECT_EQ(maps[10 + i].baseId, id);
    EXPECT_TRUE(maps[10 + i].data == ReadGenerated(generated + ".s0"));
    EXPECT_TRUE(StoredStream(id, 0) == maps[10 + i].data);
    ExpectGeneratedStream2(model, id, StoredStream(id, 2));
    const Bytes collision = ReadGenerated(generated + ".s11");
    EXPECT_FALSE(collision.empty());
    EXPECT_TRUE(StoredStream(id, 11) == collision);
  }
  for (size_t i = 0; i < props.size(); ++i) {
    const RealmPackFile& f = maps[10 + model.files.size() + i];
    SCOPED_TRACE(f.baseId);
    EXPECT_EQ(f.baseId, props[i].second);
    const std::string generated = "worldprops/" + std::to_string(f.baseId);
    EXPECT_TRUE(f.data == ReadGenerated(generated + ".s0"));
    EXPECT_TRUE(StoredStream(f.baseId, 0) == f.data);
    if (props[i].first == "model") {
      EXPECT_FALSE(StoredStream(f.baseId, 2).empty());
      EXPECT_TRUE(StoredStream(f.baseId, 11) == ReadGenerated(generated + ".s11"));
    }
  }
  // The composite parts and catalogue are stored as served, where the
  // game's start-up and the composites read them.
  for (size_t i = 0; i < parts.size(); ++i) {
    const RealmPackFile& f = maps[10 + model.files.size() + props.size() + i];
    EXPECT_EQ(parts[i], f.baseId);
    EXPECT_TRUE(StoredStream(f.baseId, 0) == f.data) << f.baseId;
  }
  EXPECT_EQ(maps.back().baseId, 13290u);
  EXPECT_FALSE(maps.back().data.empty());
  EXPECT_TRUE(StoredStream(13290, 0) == maps.back().data);
}

TEST_F(DnSplashWine, ImageRunFetchesEveryFileAndQuits) {
  std::vector<Served> files = ManifestFiles();
  Serve(CONST_SPLASH_FILE_ID, files);
  EXPECT_EQ(0, DnSplashRun(false, true, false, 0));
  for (const Served& f : files)
    EXPECT_TRUE(Stored(f.fileId) == f.data) << f.baseId;
}

TEST_F(DnSplashWine, NoServerShowsTheConnectFailurePage) {
  for (bool install : {false, true}) {
    SCOPED_TRACE(install);
    if (install) {
      TearDown();
      SetUp();
    }
    ServeNothing();
    EXPECT_EQ(0, install ? RunInstall(L"failure page: Unable To Connect")
                         : RunPressingOk(L"failure page: Unable To Connect"));
    EXPECT_TRUE(Logged(L"failure page: Unable To Connect"));
    EXPECT_EQ(0, s_patches);
    EXPECT_TRUE(s_installed.empty());
  }
}

TEST_F(DnSplashWine, InstallWindowInstallsTheSignedProgramIntoTheFolder) {
  Bytes image = Image();
  Serve(RealmSign(image.data(), (uint32_t)image.size()));
  EXPECT_EQ(0, RunInstall());
  EXPECT_TRUE(s_installed == image) << s_installed.size() << " bytes handed on";
  wchar_t folder[MAX_PATH];
  InFolderGetDefaultDirectory(MAX_PATH, folder);
  EXPECT_EQ(std::wstring(folder) + L"\\Ov.exe", s_installTarget);
  EXPECT_EQ(0, s_patches);
}

TEST_F(DnSplashWine, InstallWindowShowsTheInstallErrorWhenTheInstallFails) {
  Bytes image = Image();
  Serve(RealmSign(image.data(), (uint32_t)image.size()));
  s_installResult = 0;
  EXPECT_EQ(0, RunInstall());
  EXPECT_TRUE(Logged(L"failure page: Unable To Install"));
  EXPECT_TRUE(s_installed == image);
  EXPECT_EQ(0, s_patches);
}

}  // namespace
