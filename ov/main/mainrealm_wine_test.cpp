// The program's start-up and shut-down against the realm in this process:
// the run program (mainrealm_run.cpp) downloads the realm's data set, loads
// the signed login library from its archive, starts the UI on the graphics
// device with the UI's files of the data set, creates the root frame, logs
// the test account in, changes preferences and quits; the local ones reach
// archive file 3, the account's the realm.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <filesystem>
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

TEST(MainRealm, DownloadsLogsInSavesPreferencesAndQuitsCleanly) {
  const std::filesystem::path program = OV_REALM_RUN, folder = program.parent_path();
  for (const wchar_t* name : {L"Ov.dat", L"MemLeak.log", L"OvLoginClient.dll", L"realmrun.log"})
    std::filesystem::remove(folder / name);
  const std::filesystem::path patchCopy = std::filesystem::path(program).replace_extension(L".tmp");
  std::filesystem::remove(patchCopy);

  // The realm's data set: the program (current) and the login library, both
  // signed, and the table naming them.
  std::vector<uint8_t> image = ReadBytes(program), library = ReadBytes(OV_PORTAL_STUB);
  ASSERT_GT(image.size(), 1000u);
  ASSERT_GT(library.size(), 1000u);
  LogSinkRegister(PrintLog);
  RealmFileReset();
  RealmFileAdd(CONST_SPLASH_FILE_ID, REALM_FILE_PROGRAM_BASE, RealmSign(image.data(), (uint32_t)image.size()));
  const std::vector<uint8_t> signedLibrary = RealmSign(library.data(), (uint32_t)library.size());
  RealmFileAdd(kLoginFileId, REALM_FILE_LOGIN_BASE, signedLibrary);
  // The UI's forms, art, strings and fonts come with the start-up download.
  const std::vector<uint8_t> pack = ReadBytes(OV_UIDATA_PACK);
  ASSERT_TRUE(RealmFileAddPack(pack.data(), pack.size(), REALM_FILE_STARTUP_BASE));
  RealmFileBuildTable(kTableId);
  RealmFileSetHello(CONST_SPLASH_FILE_ID, kTableId, 0);
  RealmAuthReset();
  RealmAcctReset();
  RealmAuthRegister();
  RealmPortalRegister();
  const uint32_t port = RealmStart();
  ASSERT_NE(port, 0u);
  for (uint32_t h = 2; h <= 3; ++h)
    ASSERT_TRUE(RealmSetHostUp(h, false));
  ASSERT_TRUE(RealmSetHostUp(1, true));

  // The archive beside the program knows the file servers' port.
  const std::wstring archivePath = (folder / L"Ov.dat").wstring();
  HArchive archive = ArchiveFileOpen(archivePath.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  ASSERT_TRUE(archive);
  HProfile profile = ProfileCreate();
  ProfileSetUnsigned(profile, L"File", L"ClientPort", port);
  CArray<uint8_t> text;
  ProfileWrite(profile, &text);
  HandleClose(profile);
  HFile f = FileOpenIdStream(archive, 1, 0, FILE_OPEN_WRITE, nullptr);
  ASSERT_TRUE(f);
  ASSERT_TRUE(FileWriteAll(f, text.Ptr(), text.Count()));
  FileClose(f);
  FileClose(archive);

  MainTestInstalledAs installed(program);
  const std::wstring address = L"127.0.0.1:" + std::to_wstring(port);
  EXPECT_EQ(0, MainTestRunProgram(program,
                                  L"-authsrv " + address + L" -portal " + address + L" -email tester -password secret",
                                  60000))
      << "its log:\n" << std::string(reinterpret_cast<const char*>(ReadBytes(folder / L"realmrun.log").data()),
                                     ReadBytes(folder / L"realmrun.log").size());
  // The UI started on the graphics device before the login screen ran.
  const std::vector<uint8_t> log = ReadBytes(folder / L"realmrun.log");
  EXPECT_NE(std::string::npos, std::string(log.begin(), log.end()).find("Ui: started"));
  // The root frame was created with the game root below it, which entered
  // the pregame screen with its login frame.
  EXPECT_NE(std::string::npos, std::string(log.begin(), log.end()).find("Login: screen created"));
  // The UI's files came with the data set: the forms loaded.
  EXPECT_EQ(std::string::npos, std::string(log.begin(), log.end()).find("Failed to load form file"));
  const std::vector<RealmFileRequestSeen> requests = RealmFileRequests();
  RealmStop();
  RealmPortalUnregister();
  RealmAuthUnregister();
  LogSinkUnregister(PrintLog);

  // A clean start and quit leaves no temporary copy of the program beside it.
  EXPECT_FALSE(std::filesystem::exists(patchCopy));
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
  profile = ProfileCreate();
  ASSERT_TRUE(ProfileAddFile(profile, local));
  EXPECT_STREQ(ProfileGetString(profile, L"Prefs", L"VolMaster", L""), L"37");
  HandleClose(profile);
  FileSetDefaultArchive(nullptr);
  FileClose(archive);
  EXPECT_FALSE(RealmAcctPrefs().empty());
}

}  // namespace
