// The program's start-up and shut-down against the realm in this process:
// the run program (mainrealm_run.cpp) downloads the realm's data set, loads
// the signed login library from its archive, starts the UI on the graphics
// device with the UI's files of the data set, creates the root frame, logs
// the test account in, changes preferences and quits; the local ones reach
// archive file 3, the account's the realm.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/services/profile.h"
#include "net/realm/realmauth.h"
#include "net/realm/realmfile.h"
#include "net/realm/win32/realmwin.h"
#include "ov/const/const.h"
#include "ov/main/mainrun_testing.h"

namespace {

constexpr uint32_t kTableId = 0x1F000, kLoginFileId = 0x5C000;

// The realm's log lines, shown when the test fails.
void PrintLog(int, const wchar_t* text) { fprintf(stderr, "realm: %ls\n", text); }

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) { return MainTestReadBytes(path); }

// Starts the realm with the data set: the program (current) and the login
// library, both signed, the UI's pack and the table naming them; file
// server 1 up. Clears what an earlier run left beside the program.
uint32_t StartRealm(const std::filesystem::path& program, std::vector<uint8_t>* library, bool world = false) {
  const std::filesystem::path folder = program.parent_path();
  for (const wchar_t* name : {L"Ov.dat", L"MemLeak.log", L"OvLoginClient.dll", L"realmrun.log"})
    std::filesystem::remove(folder / name);
  std::filesystem::remove(std::filesystem::path(program).replace_extension(L".tmp"));
  std::vector<uint8_t> image = ReadBytes(program);
  *library = ReadBytes(OV_PORTAL_STUB);
  EXPECT_GT(image.size(), 1000u);
  EXPECT_GT(library->size(), 1000u);
  if (image.size() <= 1000 || library->size() <= 1000)
    return 0;
  LogSinkRegister(PrintLog);
  RealmFileReset();
  RealmFileAdd(CONST_SPLASH_FILE_ID, REALM_FILE_PROGRAM_BASE, RealmSign(image.data(), (uint32_t)image.size()));
  const std::vector<uint8_t> signedLibrary = RealmSign(library->data(), (uint32_t)library->size());
  RealmFileAdd(kLoginFileId, REALM_FILE_LOGIN_BASE, signedLibrary);
  // The UI's forms, art, strings and fonts come with the start-up download.
  const std::vector<uint8_t> pack = ReadBytes(OV_UIDATA_PACK);
  EXPECT_TRUE(RealmFileAddPack(pack.data(), pack.size(), REALM_FILE_STARTUP_BASE));
  if (world) {
    // tools/run's world pack joins the same group.
    const std::vector<uint8_t> worldPack = ReadBytes(std::string(OV_WORLDGEN_DIR) + "/world.pak");
    EXPECT_TRUE(RealmFileAddPack(worldPack.data(), worldPack.size(), REALM_FILE_STARTUP_BASE));
  }
  RealmFileBuildTable(kTableId);
  RealmFileSetHello(CONST_SPLASH_FILE_ID, kTableId, 0);
  RealmAuthReset();
  RealmAcctReset();
  RealmAuthRegister();
  RealmPortalRegister();
  const uint32_t port = RealmStart();
  EXPECT_NE(port, 0u);
  for (uint32_t h = 2; h <= 3; ++h)
    EXPECT_TRUE(RealmSetHostUp(h, false));
  EXPECT_TRUE(RealmSetHostUp(1, true));
  return port;
}

void StopRealm() {
  RealmStop();
  RealmPortalUnregister();
  RealmAuthUnregister();
  LogSinkUnregister(PrintLog);
}

// The archive beside the program, knowing the file servers' port.
HArchive OpenArchive(const std::wstring& path, uint32_t port) {
  HArchive archive = ArchiveFileOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  EXPECT_TRUE(archive);
  if (!archive)
    return nullptr;
  HProfile profile = ProfileCreate();
  ProfileSetUnsigned(profile, L"File", L"ClientPort", port);
  CArray<uint8_t> text;
  ProfileWrite(profile, &text);
  HandleClose(profile);
  HFile f = FileOpenIdStream(archive, 1, 0, FILE_OPEN_WRITE, nullptr);
  EXPECT_TRUE(f);
  if (f) {
    EXPECT_TRUE(FileWriteAll(f, text.Ptr(), text.Count()));
    FileClose(f);
  }
  return archive;
}

// Two minutes: the whole suite running beside it can slow a start-up with
// its download past one; a hang still ends the run.
int RunProgram(const std::filesystem::path& program, uint32_t port, const std::wstring& more = L"") {
  MainTestInstalledAs installed(program);
  const std::wstring address = L"127.0.0.1:" + std::to_wstring(port);
  return MainTestRunProgram(
      program, L"-authsrv " + address + L" -portal " + address + L" -email tester -password secret" + more, 120000);
}

std::string RunLog(const std::filesystem::path& folder) {
  const std::vector<uint8_t> log = ReadBytes(folder / L"realmrun.log");
  return std::string(log.begin(), log.end());
}

TEST(MainRealm, DownloadsLogsInSavesPreferencesAndQuitsCleanly) {
  const std::filesystem::path program = OV_REALM_RUN, folder = program.parent_path();
  std::vector<uint8_t> library;
  const uint32_t port = StartRealm(program, &library);
  ASSERT_FALSE(HasFailure());

  const std::wstring archivePath = (folder / L"Ov.dat").wstring();
  HArchive archive = OpenArchive(archivePath, port);
  ASSERT_TRUE(archive);
  FileClose(archive);

  EXPECT_EQ(0, RunProgram(program, port)) << "its log:\n" << RunLog(folder);
  // The UI started on the graphics device before the login screen ran.
  const std::string log = RunLog(folder);
  EXPECT_NE(std::string::npos, log.find("Ui: started"));
  // The root frame was created with the game root below it, which entered
  // the pregame screen with its login frame.
  EXPECT_NE(std::string::npos, log.find("Login: screen created"));
  // The UI's files came with the data set: the forms loaded.
  EXPECT_EQ(std::string::npos, log.find("Failed to load form file"));
  EXPECT_NE(std::string::npos, log.find("Realm run: the screen's form is loaded"));
  const std::vector<RealmFileRequestSeen> requests = RealmFileRequests();
  StopRealm();

  // A clean start and quit leaves no temporary copy of the program beside it.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(program).replace_extension(L".tmp")));
  // No leak was reported.
  std::error_code error;
  const auto leaks = std::filesystem::file_size(folder / L"MemLeak.log", error);
  EXPECT_TRUE(error || leaks == 0) << "MemLeak.log holds " << leaks << " bytes";
  // The library came with the start-up download and was loaded from the
  // archive: its copy beside the program is the signed file's content.
  bool libraryRequested = false;
  for (const RealmFileRequestSeen& r : requests)
    for (uint32_t id : r.fileIds)
      libraryRequested |= id == kLoginFileId;
  EXPECT_TRUE(libraryRequested);
  EXPECT_TRUE(ReadBytes(folder / L"OvLoginClient.dll") == library);
  // The local preference is in archive file 3, the account's on the realm.
  archive = ArchiveFileOpen(archivePath.c_str(), FILE_OPEN_READ, nullptr, nullptr);
  ASSERT_TRUE(archive);
  FileSetDefaultArchive(archive);
  wchar_t local[3];
  FileIdToName(3, local);
  HProfile profile = ProfileCreate();
  ASSERT_TRUE(ProfileAddFile(profile, local));
  EXPECT_STREQ(ProfileGetString(profile, L"Prefs", L"VolMaster", L""), L"37");
  HandleClose(profile);
  FileSetDefaultArchive(nullptr);
  FileClose(archive);
  EXPECT_FALSE(RealmAcctPrefs().empty());
}

// A form file already in the archive whose stored bytes were damaged on disk
// (its CRC fails when the UI reads it): the file client deletes it and
// downloads it again in the same run, the UI reads it again, and the root
// gets its screen's form and the login screen.
TEST(MainRealm, ACorruptFormFileIsDownloadedAgainInTheSameRun) {
  const std::filesystem::path program = OV_REALM_RUN, folder = program.parent_path();
  std::vector<uint8_t> library;
  const uint32_t port = StartRealm(program, &library);
  ASSERT_FALSE(HasFailure());
  constexpr uint32_t kFormFile = 96337;  // the pack's form file, served under its base id
  std::vector<RealmPackFile> files;
  const std::vector<uint8_t> pack = ReadBytes(OV_UIDATA_PACK);
  ASSERT_TRUE(RealmFileReadPack(pack.data(), pack.size(), &files));
  const std::vector<uint8_t>* forms = nullptr;
  for (const RealmPackFile& f : files)
    if (f.baseId == kFormFile)
      forms = &f.data;
  ASSERT_TRUE(forms);

  // The form file as an earlier run stored it: present, so the start-up
  // download does not fetch it.
  const std::wstring archivePath = (folder / L"Ov.dat").wstring();
  HArchive archive = OpenArchive(archivePath, port);
  ASSERT_TRUE(archive);
  HFile f = FileOpenIdStream(archive, kFormFile, 0, FILE_OPEN_WRITE, nullptr);
  ASSERT_TRUE(f);
  ASSERT_TRUE(FileWriteAll(f, forms->data(), (uint32_t)forms->size()));
  FileClose(f);
  uint64_t offset = 0;
  uint32_t stored = 0;
  std::vector<ArchiveEnumRecord> records;
  ExeArchiveEnumerate(static_cast<CExeFileArchive*>(FileGetManagerObject(archive)), &records);
  for (const ArchiveEnumRecord& r : records)
    if (r.lowId == kFormFile) {
      offset = r.offset;
      stored = r.bytes;
    }
  FileClose(archive);
  ASSERT_GT(stored, 16u);
  // Damage a byte inside the stored data once the archive is on disk.
  std::vector<uint8_t> image;
  for (int i = 0; i < 500; ++i) {
    image = ReadBytes(folder / L"Ov.dat");
    if (image.size() % 512 == 0 && image.size() >= offset + stored)
      break;
    Sleep(10);
  }
  ASSERT_GE(image.size(), offset + stored);
  image[offset + stored / 2] ^= 0x40;
  {
    FILE* out = _wfopen((folder / L"Ov.dat").c_str(), L"wb");
    ASSERT_TRUE(out);
    fwrite(image.data(), 1, image.size(), out);
    fclose(out);
  }

  EXPECT_EQ(0, RunProgram(program, port)) << "its log:\n" << RunLog(folder);
  const std::string log = RunLog(folder);
  // Read, found corrupt, downloaded again and read again.
  EXPECT_NE(std::string::npos, log.find("File 0x17851 stream 0x0 is corrupt")) << log;
  EXPECT_NE(std::string::npos, log.find("FileCli: file 0x17851:0x17851 is corrupt in the archive")) << log;
  EXPECT_NE(std::string::npos, log.find("Ui: form file 0x17851 downloaded again")) << log;
  // The screen shows: the root has its form and the login screen came up.
  EXPECT_NE(std::string::npos, log.find("Realm run: the screen's form is loaded")) << log;
  EXPECT_NE(std::string::npos, log.find("Login: screen created")) << log;
  EXPECT_EQ(std::string::npos, log.find("the screen's form is missing")) << log;
  const std::vector<RealmFileRequestSeen> requests = RealmFileRequests();
  StopRealm();
  size_t formRequests = 0;
  for (const RealmFileRequestSeen& r : requests)
    for (uint32_t id : r.fileIds)
      formRequests += id == kFormFile;
  EXPECT_EQ(formRequests, 1u);
  // The archive holds the sound file again.
  archive = ArchiveFileOpen(archivePath.c_str(), FILE_OPEN_READ, nullptr, nullptr);
  ASSERT_TRUE(archive);
  f = FileOpenIdStream(archive, kFormFile, 0, FILE_OPEN_READ, nullptr);
  ASSERT_TRUE(f);
  uint32_t bytes = 0;
  const void* data = FileReadAll(f, &bytes);
  EXPECT_EQ(bytes, forms->size());
  EXPECT_TRUE(bytes == forms->size() && memcmp(data, forms->data(), bytes) == 0);
  FileFreeBuffer(f, data);
  FileClose(f);
  FileClose(archive);
}

// The realm's data set with the world's pack: the program's start-up
// download stores its stored character model, expanded on arrival; the
// model's streams 2 and 11 in Ov.dat are the world generator's
// (charmodel/: quaternions within single precision, either sign); the
// start-up loads the pack's composite catalogue.
TEST(MainRealm, TheWorldPacksCharacterModelIsExpandedIntoTheArchive) {
  const std::filesystem::path program = OV_REALM_RUN, folder = program.parent_path();
  const std::string generated = std::string(OV_WORLDGEN_DIR) + "/charmodel/";
  const std::vector<uint8_t> manifest = ReadBytes(generated + "manifest");
  std::istringstream lines(std::string(manifest.begin(), manifest.end()));
  std::string kind;
  uint32_t id = 0, model = 0, at = 0, ambiguous = 0;
  std::vector<uint32_t> quats;
  while (lines >> kind >> id) {
    if (kind == "model")
      model = id;
    else if (kind == "quat" && lines >> at >> ambiguous && id == model)
      quats.push_back(at);
  }
  ASSERT_NE(model, 0u);
  std::vector<uint8_t> want2 = ReadBytes(generated + std::to_string(model) + ".s2");
  const std::vector<uint8_t> want11 = ReadBytes(generated + std::to_string(model) + ".s11");
  ASSERT_FALSE(want2.empty());
  ASSERT_FALSE(want11.empty());

  std::vector<uint8_t> library;
  const uint32_t port = StartRealm(program, &library, true);
  ASSERT_FALSE(HasFailure());
  const std::wstring archivePath = (folder / L"Ov.dat").wstring();
  HArchive archive = OpenArchive(archivePath, port);
  ASSERT_TRUE(archive);
  FileClose(archive);
  EXPECT_EQ(0, RunProgram(program, port)) << "its log:\n" << RunLog(folder);
  StopRealm();

  archive = ArchiveFileOpen(archivePath.c_str(), FILE_OPEN_READ, nullptr, nullptr);
  ASSERT_TRUE(archive);
  auto stored = [&](unsigned stream) {
    std::vector<uint8_t> out;
    if (HFile f = FileOpenIdStream(archive, model, stream, FILE_OPEN_READ, nullptr)) {
      uint32_t bytes = 0;
      const void* data = FileReadAll(f, &bytes);
      if (data) {
        out.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
        FileFreeBuffer(f, data);
      }
      FileClose(f);
    }
    return out;
  };
  std::vector<uint8_t> got2 = stored(2);
  const std::vector<uint8_t> got11 = stored(11);
  FileClose(archive);
  ASSERT_EQ(got2.size(), want2.size()) << "its log:\n" << RunLog(folder);
  for (uint32_t q : quats) {
    ASSERT_LE(q + 16u, got2.size());
    float a[4], b[4];
    memcpy(a, &got2[q], 16);
    memcpy(b, &want2[q], 16);
    const float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    EXPECT_NEAR(1.0f, dot < 0 ? -dot : dot, 1e-4f);
    memcpy(&got2[q], b, 16);
  }
  EXPECT_TRUE(got2 == want2);
  EXPECT_TRUE(got11 == want11);
  // The pack's composite catalogue came with the download before the start-up
  // loaded it.
  const std::string log = RunLog(folder);
  EXPECT_NE(std::string::npos, log.find("Composite data file 13290: 3 races, 3700 composites")) << log;
  EXPECT_EQ(std::string::npos, log.find("Failed to open composite data file")) << log;
}

// The sound options: "-mute" starts sound on the silent device, "-nosound"
// on none, the automatic setting and "-sndwinmm" on the audio kit (Wine's
// audio goes to a file here, ALSA_CONFIG_PATH from the CMake file), and the
// log says which; "-dsound" on the DirectSound device, whose device report
// (probe counts, device count) is logged. ASIO does not exist here: the kit
// fails and sound is off.
TEST(MainRealm, SoundStartsOnTheDeviceTheOptionsChoose) {
  const std::filesystem::path program = OV_REALM_RUN, folder = program.parent_path();
  struct Case {
    const wchar_t* option;
    const char*    line;
    const char*    also;
  };
  const Case cases[] = {
      {L" -mute", "Sound: started on the silent device", nullptr},
      {L" -nosound", "Sound: no sound (empty device)", nullptr},
      {L"", "Sound: started on the audio-kit device", "EAX support  = None"},
      {L" -sndwinmm", "Sound: started on the audio-kit device", nullptr},
      {L" -sndasio", "Unable to initialize FMod.", "Sound failed to init"},
      {L" -dsound", "Sound: started on the DirectSound device", "Device count = "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "option \"" << std::filesystem::path(c.option).string() << "\"");
    std::vector<uint8_t> library;
    const uint32_t       port = StartRealm(program, &library);
    ASSERT_TRUE(port);
    HArchive archive = OpenArchive((folder / L"Ov.dat").wstring(), port);
    ASSERT_TRUE(archive);
    FileClose(archive);
    EXPECT_EQ(0, RunProgram(program, port, c.option)) << "its log:\n" << RunLog(folder);
    StopRealm();
    const std::string log = RunLog(folder);
    EXPECT_NE(std::string::npos, log.find(c.line)) << log;
    if (c.also) {
      EXPECT_NE(std::string::npos, log.find(c.also)) << log;
    }
    EXPECT_EQ(std::string::npos, log.find("Sound: not built")) << log;
  }
}

}  // namespace
