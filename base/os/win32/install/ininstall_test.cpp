// Installing and uninstalling in the test's own Wine prefix: registry
// values, links and shortcuts appear and go again, pre-existing folders
// stay, a failed install leaves the previous one as it was, and the
// uninstall batch removes a file once it is released.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "base/os/install.h"
#include "base/os/reg.h"
#include "ininstall.h"

namespace {

// A text's position is its index for InStrGet: "Support" (9) and "Forum" (10) name the .url files
// that Paths expects, and 11 and 12 are their addresses. The table must stay alive while the
// installer is used, since IInStrSet keeps the pointers.
const char* const kStrings[IN_STRINGS] = {
    "Orvanta", "Path:", "Folders:", "Choose", "Folder check", "Cannot write", "OK", "Cancel", "unused",
    "Support", "Forum", "http://support.tarnwick.example/", "http://forum.tarnwick.example/",
    "Needs %u MB, has %u MB", "Removed"};
const InGameId kId = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

// Written by the launch hook and not cleared between tests, so it holds the path of the last
// launch.
std::wstring s_launched;
void Launched(const wchar_t* written) { s_launched = written; }

// The registry folder is empty until InSetup has run, so that call is made once per process. Later
// tests just put the texts back, because another test may have installed its own table.
void SetUpInstaller() {
  if (!IInGetRegistryFolder()[0])
    InSetup(kStrings, kId);
  else
    IInStrSet(kStrings);
  IInSetLaunchHook(Launched);
  IInSetQuiet(true);
}

// Resolves against the current directory without needing the file to exist. The tests need
// absolute paths because they compare them with registry values and link targets.
std::wstring Full(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  GetFullPathNameW(name, MAX_PATH, path, nullptr);
  return path;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Read(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return "<none>";
  char buffer[4096];
  DWORD bytes = 0;
  ReadFile(file, buffer, sizeof(buffer), &bytes, nullptr);
  CloseHandle(file);
  return std::string(buffer, bytes);
}

// The key is passed on even when it did not open: the check after an uninstall expects an empty
// string for a key that is gone.
std::wstring RegString(void* root, const std::wstring& key, const wchar_t* name) {
  void* k = OsRegOpenKey(root, key.c_str(), OS_REG_READ);
  wchar_t text[MAX_PATH];
  OsRegQueryString(k, name, MAX_PATH, text);
  OsRegClose(k);
  return text;
}

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
  return path;
}

std::wstring LinkTarget(const std::wstring& link) {
  CoInitialize(nullptr);
  IShellLinkW* shell = nullptr;
  IPersistFile* file = nullptr;
  wchar_t target[MAX_PATH] = L"<none>";
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&shell))) &&
      SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Load(link.c_str(), STGM_READ)))
    shell->GetPath(target, MAX_PATH, nullptr, 0);
  // Both interfaces have to be released before CoUninitialize, which may unload the server behind
  // them.
  if (file)
    file->Release();
  if (shell)
    shell->Release();
  CoUninitialize();
  return target;
}

std::wstring UrlOf(const std::wstring& file) {
  wchar_t url[MAX_PATH] = L"";
  GetPrivateProfileStringW(L"InternetShortcut", L"URL", L"<none>", url, MAX_PATH, file.c_str());
  return url;
}

const std::wstring kKey = L"Software\\Tarnwick\\Orvanta";
const std::wstring kUninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvanta";

struct Installed {
  std::wstring exe, startFolder, startLink, desktopLink, url1, url2;
};

// Just computes names and touches no files. The links depend on the game name and not on exe, so
// installs in different folders share the same shortcuts, in the folders common to all users.
Installed Paths(const std::wstring& exe) {
  Installed i;
  i.exe = exe;
  i.startFolder = ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Orvanta";
  i.startLink = i.startFolder + L"\\Orvanta.lnk";
  i.desktopLink = ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\Orvanta.lnk";
  i.url1 = i.startFolder + L"\\Support.url";
  i.url2 = i.startFolder + L"\\Forum.url";
  return i;
}

void ExpectInstalled(const Installed& i, const std::string& image) {
  EXPECT_EQ(image, Read(i.exe));
  EXPECT_EQ(i.exe, RegString(OS_REG_LOCAL_MACHINE, kKey, L"Path"));
  EXPECT_EQ(L"\"" + i.exe + L"\" -uninstall", RegString(OS_REG_LOCAL_MACHINE, kUninstall, L"UninstallString"));
  EXPECT_EQ(L"Orvanta", RegString(OS_REG_LOCAL_MACHINE, kUninstall, L"DisplayName"));
  EXPECT_EQ(i.exe, LinkTarget(i.startLink));
  EXPECT_EQ(i.exe, LinkTarget(i.desktopLink));
  EXPECT_EQ(L"http://support.tarnwick.example/", UrlOf(i.url1));
  EXPECT_EQ(L"http://forum.tarnwick.example/", UrlOf(i.url2));
}

}  // namespace

TEST(Install, InstallAndUninstall) {
  SetUpInstaller();
  CreateDirectoryW(L"inst", nullptr);
  CreateDirectoryW(L"inst\\Games", nullptr);  // there before: stays
  // The space and the accented letter in the folder name check that the path survives the
  // registry, the links and the launch hook unchanged.
  Installed i = Paths(Full(L"inst\\Games\\Orvanta \u00e9\\Ov.exe"));
  const std::string image = "MZ image one";
  ASSERT_EQ(1u, InInstall(image.data(), (unsigned)image.size(), i.exe.c_str(), true));
  EXPECT_EQ(i.exe, s_launched);
  ExpectInstalled(i, image);
  wchar_t path[MAX_PATH];
  InGetInstallPath(MAX_PATH, path);
  EXPECT_EQ(i.exe, path);

  InSetTerritory(2);
  EXPECT_EQ(2, InGetTerritory());

  // Nothing holds the installed file here, so the checks expect it to be gone at once, with no
  // waiting loop as in the batch test.
  InUninstall();
  EXPECT_FALSE(Exists(i.exe));
  EXPECT_FALSE(Exists(Full(L"inst\\Games\\Orvanta \u00e9")));
  EXPECT_TRUE(Exists(Full(L"inst\\Games")));
  EXPECT_FALSE(Exists(i.startLink));
  EXPECT_FALSE(Exists(i.startFolder));
  EXPECT_TRUE(Exists(ShellFolder(CSIDL_COMMON_PROGRAMS)));
  EXPECT_FALSE(Exists(i.desktopLink));
  EXPECT_EQ(L"", RegString(OS_REG_LOCAL_MACHINE, kKey, L"Path"));
  EXPECT_FALSE(OsRegOpenKey(OS_REG_LOCAL_MACHINE, kUninstall.c_str(), OS_REG_READ));
  EXPECT_EQ(-1, InGetTerritory());
}

TEST(Install, AFailedInstallLeavesThePreviousOne) {
  SetUpInstaller();
  Installed i = Paths(Full(L"inst2\\Orvanta\\Ov.exe"));
  const std::string first = "MZ first", second = "MZ second image";
  ASSERT_EQ(1u, InInstall(first.data(), (unsigned)first.size(), i.exe.c_str(), false));
  // Each index has to lie inside the action list, or nothing would fail and InInstall would return
  // 1; 25 therefore needs at least 26 actions. The spread makes the rollback start from early,
  // middle and late steps.
  for (unsigned k : {0u, 1u, 2u, 5u, 9u, 14u, 20u, 25u}) {
    IInFailActionAt(k);
    EXPECT_EQ(0u, InInstall(second.data(), (unsigned)second.size(), i.exe.c_str(), false)) << k;
    // Switched off before the checks, so that a failed expectation cannot leave the failure armed
    // for a later install.
    IInFailActionAt(~0u);
    ExpectInstalled(i, first);
    // Ov.000 is the first name IOsPatchMoveAside tries for Ov.exe. Finding it here would mean that
    // a rollback left the old program under its moved-aside name.
    EXPECT_FALSE(Exists(Full(L"inst2\\Orvanta\\Ov.000"))) << k;
  }
  // A failure on a fresh install leaves nothing behind.
  InUninstall();
  // With the previous install removed there is nothing to fall back to: what actions 0 to 11
  // created must be undone, down to the folder and the registry key.
  IInFailActionAt(12);
  EXPECT_EQ(0u, InInstall(first.data(), (unsigned)first.size(), i.exe.c_str(), false));
  IInFailActionAt(~0u);
  EXPECT_FALSE(Exists(Full(L"inst2\\Orvanta")));
  EXPECT_FALSE(Exists(i.startFolder));
  EXPECT_FALSE(OsRegOpenKey(OS_REG_LOCAL_MACHINE, kKey.c_str(), OS_REG_READ));
}

TEST(Install, BatchDeletesAReleasedFileAndStopsAtItsBound) {
  SetUpInstaller();
  // A batch file would expand %PATH% in a plain path and depends on the code page for the accented
  // letter, so this name checks that both reach the batch intact.
  CreateDirectoryW(L"b%PATH%\u00e9", nullptr);
  std::wstring file = Full(L"b%PATH%\u00e9\\r\u00e9.exe");
  // Share mode 0 keeps others from deleting the file until this handle is closed, which forces the
  // way through the batch.
  HANDLE held = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  IInSetBatchTries(300);
  ASSERT_TRUE(IInDeleteOrSchedule(file.c_str()));
  Sleep(300);
  EXPECT_TRUE(Exists(file));
  CloseHandle(held);
  // Polls for up to 30 seconds (300 times 100 ms) and stops as soon as the file is gone.
  for (int i = 0; i < 300 && Exists(file); ++i)
    Sleep(100);
  EXPECT_FALSE(Exists(file));
  // The folder can only go after its file, so it gets a wait of its own.
  for (int i = 0; i < 100 && Exists(Full(L"b%PATH%\u00e9")); ++i)
    Sleep(100);
  EXPECT_FALSE(Exists(Full(L"b%PATH%\u00e9")));

  // Held for good: the batch gives up and removes itself.
  CreateDirectoryW(L"kept", nullptr);
  std::wstring kept = Full(L"kept\\k.exe");
  held = CreateFileW(kept.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  IInSetBatchTries(2);
  ASSERT_TRUE(IInDeleteOrSchedule(kept.c_str()));
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The name must match the one the installer gives its batch in the temp folder; with another
  // name the wait below would end at once and prove nothing.
  std::wstring batch = std::wstring(temp) + L"_uninov$.bat";
  Sleep(500);
  for (int i = 0; i < 300 && Exists(batch); ++i)
    Sleep(100);
  EXPECT_FALSE(Exists(batch));
  EXPECT_TRUE(Exists(kept));
  // Has to be closed before the delete, which the exclusive handle would otherwise block.
  CloseHandle(held);
  DeleteFileW(kept.c_str());
  RemoveDirectoryW(L"kept");
  // The bound is global to the process, so the normal one is put back for later tests.
  IInSetBatchTries(IN_BATCH_TRIES);
}
