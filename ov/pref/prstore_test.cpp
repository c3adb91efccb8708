// Delayed writing with the context clock driven: when each location is
// written, the local profile file, and changes that must not be lost.
#include <cstring>
#include <cwchar>

#include "base/services/profile.h"
#include "ov/pref/prtest.h"

using namespace PrefTest;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t LOCAL_WINDOW = 70, LOCAL_FLAG = 44, LOCAL_VALUE = PREF_VALUE_CAMERA_FOV;
constexpr uint32_t LOCAL_BIT = 1u << PREF_LOCATION_LOCAL;

wchar_t* LocalName() {
  static wchar_t name[3];
  FileIdToName(3, name);
  return name;
}

// The local profile file's value of a key ("" when absent or no file).
std::wstring StoredKey(const wchar_t* key) {
  HProfile p = ProfileCreate();
  std::wstring value;
  if (ProfileAddFile(p, LocalName()))
    value = ProfileGetString(p, L"Prefs", key, L"");
  HandleClose(p);
  return value;
}

struct PrefStore : Fixture {
  void Restart() {
    PrefResetForTest();
    PrefInit();
  }
  // The second at which the local location was written, running actions
  // {second, 'w' window or 'f' flag}; 0 when not written within 40 s.
  float edge = 1;  // every move goes elsewhere
  uint32_t WriteTime(std::vector<std::pair<uint32_t, char>> actions) {
    for (uint32_t t = 0; t <= 40; ++t) {
      if (t)
        Tick(1000);
      for (auto& a : actions) {
        if (a.first != t)
          continue;
        if (a.second == 'w')
          PrefSetWindow(LOCAL_WINDOW, {2, edge++, 0, 0, 0});
        else
          PrefSetFlag(LOCAL_FLAG, !PrefGetFlag(LOCAL_FLAG));
      }
      Tick(0);  // timers already due
      if (!(PrefGetDirtyFlags() & LOCAL_BIT) && t >= actions.back().first)
        return t;
    }
    return 0;
  }
};

TEST_F(PrefStore, WriteDelayRunsFromTheFirstChange) {
  struct Case {
    std::vector<std::pair<uint32_t, char>> actions;
    uint32_t written;
  } const cases[] = {
      {{{0, 'w'}}, 30},
      {{{0, 'w'}, {20, 'w'}}, 30},  // restarted for the 10 s left
      {{{0, 'w'}, {1, 'f'}}, 3},
      {{{0, 'w'}, {28, 'f'}}, 28},  // overdue: at once
      {{{0, 'f'}, {1, 'w'}}, 4},    // the kept 3 s restart at the window's change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case written at " << c.written);
    EXPECT_EQ(WriteTime(c.actions), c.written);
    EXPECT_EQ(PrefGetDirtyFlags(), 0u);
    Tick(60000);
  }
}

TEST_F(PrefStore, LocalProfileHoldsTheLocalPreferencesOnly) {
  PrefSetValue(LOCAL_VALUE, 90);
  PrefSetEnum(PREF_ENUM_UI_SCALE, 1);
  PrefSetString(PREF_STRING_EMAIL, L"me@realm.example");
  PrefSetWindow(LOCAL_WINDOW, {2, 5, 5, 5, 5});
  Seconds(30);
  ASSERT_EQ(PrefGetDirtyFlags(), 0u);
  HProfile p = ProfileCreate();
  ASSERT_TRUE(ProfileAddFile(p, LocalName()));
  std::vector<std::wstring> keys;
  HProfKeyEnum e = ProfileKeyEnumCreate(p, L"Prefs");
  while (const wchar_t* k = ProfileKeyEnumNext(e))
    keys.push_back(k);
  HandleClose(e);
  HandleClose(p);
  std::vector<std::wstring> expected;
  for (uint32_t i = 0; i < PREF_FLAGS; ++i)
    if (PrefGetFlagInfo(i)->location == PREF_LOCATION_LOCAL)
      expected.push_back(PrefGetFlagInfo(i)->name);
  for (uint32_t i = 0; i < PREF_ENUMS; ++i)
    expected.push_back(PrefGetEnumInfo(i)->name);
  for (uint32_t i = 0; i < PREF_VALUES; ++i)
    if (PrefGetValueInfo(i)->location == PREF_LOCATION_LOCAL)
      expected.push_back(PrefGetValueInfo(i)->name);
  expected.push_back(L"Email");
  expected.push_back(L"SecurityCharacterName");
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(StoredKey(L"UiScale"), L"2");  // the index, not the value
  // The next start reads them back; the window stays with the session.
  Restart();
  EXPECT_EQ(PrefGetValue(LOCAL_VALUE), 90u);
  EXPECT_EQ(PrefGetEnum(PREF_ENUM_UI_SCALE), 1);
  EXPECT_STREQ(PrefGetString(PREF_STRING_EMAIL), L"me@realm.example");
  EXPECT_TRUE(PrefIsWindowDefault(LOCAL_WINDOW));
  EXPECT_EQ(PrefGetDirtyFlags(), 0u);
}

// A damaged local file: each fault is logged with the file, the preference
// keeps its default, and the next write puts the default back in the file.
TEST_F(PrefStore, DamagedLocalFilesAreLoggedAndKeepTheDefaults) {
  const uint32_t screenX = PrefGetValue(PREF_VALUE_SCREEN_SIZE_X), fov = PrefGetValue(LOCAL_VALUE);
  const uint32_t post = PrefGetFlag(PREF_FLAG_POST_PROCESS), volUi = PrefGetValue(PREF_VALUE_VOL_UI);
  const uint32_t scale = PrefGetEnumIndex(PREF_ENUM_UI_SCALE);
  struct Case {
    const char* text;  // null: a stream that reads corrupt
    std::vector<const wchar_t*> logged;
    uint32_t fovAfter;
  } const cases[] = {
      {"", {L"Pref: local preferences file 0x3 is empty or unreadable"}, fov},
      {nullptr, {L"Pref: local preferences file 0x3 is empty or unreadable"}, fov},
      {"[Other]\r\nCameraFov = 90\r\n", {L"Pref: local preferences file 0x3 has no section [Prefs]"}, fov},
      {"[Prefs]\r\nScreenSizeX = 4294967295\r\nCameraFov = 90\r\n",
       {L"0x3: ScreenSizeX = 4294967295 is out of range; kept the default"}, 90},
      {"[Prefs]\r\nPostProcess = 7\r\nUiScale = 9\r\nVolUi = 101\r\nCameraFov = 101\r\n",
       {L"0x3: PostProcess = 7 is neither 0 nor 1", L"0x3: UiScale = 9 is past the enum's values",
        L"0x3: VolUi = 101 is out of range", L"0x3: CameraFov = 101 is out of range"},
       fov},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(corrupt stream)");
    ASSERT_TRUE(FileDelete(archive, 3) || !FileExists(archive, 3, 0));
    if (c.text) {
      HFile f = FileOpenId(3, FILE_OPEN_WRITE, nullptr);
      ASSERT_TRUE(f);
      ASSERT_TRUE(FileWriteAll(f, c.text, (uint32_t)strlen(c.text)));
      FileClose(f);
    } else {
      // Stored with a malformed trailer: the read proves it corrupt.
      const uint8_t bad[] = {'[', 'P', ']', '\n', 0x04, 0x00, 0x01, 0x80};
      ASSERT_TRUE(ExeArchiveStreamWriteStored(static_cast<CExeFileArchive*>(FileGetManagerObject(archive)), 3, 0,
                                              bad, sizeof(bad), 4));
    }
    LogCapture log;
    Restart();
    size_t prefLines = log.Count(L"Pref: ");
    EXPECT_EQ(prefLines, c.logged.size());
    for (const wchar_t* line : c.logged)
      EXPECT_EQ(log.Count(line), 1u) << std::string(line, line + wcslen(line));
    EXPECT_EQ(PrefGetValue(PREF_VALUE_SCREEN_SIZE_X), screenX);
    EXPECT_EQ(PrefGetValue(LOCAL_VALUE), c.fovAfter);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_POST_PROCESS), post);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_VOL_UI), volUi);
    EXPECT_EQ(PrefGetEnumIndex(PREF_ENUM_UI_SCALE), scale);
    EXPECT_EQ(PrefGetDirtyFlags(), 0u);
  }
  // Not saved back: the next write holds the defaults.
  PrefSetValue(LOCAL_VALUE, 91);
  Seconds(30);
  EXPECT_EQ(StoredKey(L"ScreenSizeX"), std::to_wstring(screenX));
  EXPECT_EQ(StoredKey(L"UiScale"), std::to_wstring(scale));
}

TEST_F(PrefStore, ResetLocalOptionKeepsTheDefaultsAndTheFile) {
  PrefSetValue(LOCAL_VALUE, 90);
  Seconds(3);
  ASSERT_EQ(StoredKey(L"CameraFov"), L"90");
  ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);
  Restart();
  EXPECT_EQ(PrefGetValue(LOCAL_VALUE), 75u);
  Seconds(40);
  EXPECT_EQ(StoredKey(L"CameraFov"), L"90");
}

TEST_F(PrefStore, EnumIndexesPastTheTableAreIgnored) {
  HProfile p = ProfileCreate();
  ProfileSetUnsigned(p, L"Prefs", L"UiScale", 4);  // four values: 0 to 3
  ProfileSetUnsigned(p, L"Prefs", L"FpsLimit", 2);
  ASSERT_TRUE(ProfileSave(p, LocalName()));
  HandleClose(p);
  LogCapture log;
  Restart();
  EXPECT_EQ(PrefGetEnumIndex(PREF_ENUM_UI_SCALE), 0u);
  EXPECT_EQ(PrefGetEnumIndex(PREF_ENUM_FPS_LIMIT), 2u);
  EXPECT_EQ(log.Count(L"UiScale = 4 is past the enum's values"), 1u);
}

TEST_F(PrefStore, FailedLocalWriteStaysDirtyAndIsRetried) {
  CloseArchive();  // the archive file cannot be written
  PrefSetValue(LOCAL_VALUE, 60);
  LogCapture log;
  Seconds(3);
  EXPECT_EQ(log.Count(L"Failed to write preferences file to archive."), 1u);
  EXPECT_EQ(PrefGetDirtyFlags(), LOCAL_BIT);
  OpenArchive();
  std::vector<uint32_t> dirty = Seconds(30);
  EXPECT_EQ(dirty[28], LOCAL_BIT);
  EXPECT_EQ(dirty[29], 0u);  // 30 s after the failure
  EXPECT_EQ(StoredKey(L"CameraFov"), L"60");
  // At quit as well.
  CloseArchive();
  PrefSetValue(LOCAL_VALUE, 61);
  Seconds(3);
  OpenArchive();
  PrefSave();
  EXPECT_EQ(PrefGetDirtyFlags(), 0u);
  EXPECT_EQ(StoredKey(L"CameraFov"), L"61");
}

TEST_F(PrefStore, ServerBlocksAreHandedOverAfterTheirDelay) {
  PrefSetFlag(0, 1);    // account
  PrefSetFlag(11, 0);   // character
  Seconds(2);
  EXPECT_TRUE(s_gc.stored.empty());
  Seconds(1);
  CArray<uint8_t> acct, chr;
  PrefBuildData(PREF_LOCATION_ACCT, &acct);
  PrefBuildData(PREF_LOCATION_CHAR, &chr);
  ASSERT_EQ(s_gc.stored.size(), 1u);
  EXPECT_EQ(s_gc.stored[0], Bytes(acct.Ptr(), acct.Ptr() + acct.Count()));
  ASSERT_EQ(PrefDouble::CharSent().size(), 1u);
  EXPECT_EQ(PrefDouble::CharSent()[0], Bytes(chr.Ptr(), chr.Ptr() + chr.Count()));
  EXPECT_EQ(PrefGetDirtyFlags(), 0u);
}

TEST_F(PrefStore, FailedStoreIsSentAgain) {
  PrefSetFlag(0, 1);
  Seconds(3);
  ASSERT_EQ(s_gc.stored.size(), 1u);
  ASSERT_TRUE(s_gc.resultProc);
  s_gc.resultProc(26);  // no authentication server
  EXPECT_EQ(PrefGetDirtyFlags(), 1u);
  Seconds(3);
  EXPECT_EQ(s_gc.stored.size(), 2u);
  s_gc.resultProc(0);
  Seconds(5);
  EXPECT_EQ(s_gc.stored.size(), 2u);
  EXPECT_EQ(PrefGetDirtyFlags(), 0u);
}

TEST_F(PrefStore, QuitSendsPendingServerChangesWhenConnected) {
  PrefSetFlag(0, 1);
  PrefSetFlag(11, 0);
  PrefSetValue(LOCAL_VALUE, 99);
  Seconds(1);
  PrefSave();
  EXPECT_EQ(s_gc.stored.size(), 1u);
  EXPECT_EQ(PrefDouble::CharSent().size(), 1u);
  EXPECT_EQ(StoredKey(L"CameraFov"), L"99");
  EXPECT_EQ(PrefGetDirtyFlags(), 0u);
  // Not connected: the account block is not sent.
  s_gc.open = false;
  PrefSetFlag(0, 0);
  PrefSave();
  EXPECT_EQ(s_gc.stored.size(), 1u);
}

TEST_F(PrefStore, LoginDataAndTheCharactersWindow) {
  // No block from the login: the defaults stay.
  Bytes before;
  {
    CArray<uint8_t> b;
    PrefBuildData(PREF_LOCATION_ACCT, &b);
    before.assign(b.Ptr(), b.Ptr() + b.Count());
  }
  PrefResetServer();
  PrefLoadServer(0, nullptr);
  CArray<uint8_t> after;
  PrefBuildData(PREF_LOCATION_ACCT, &after);
  EXPECT_EQ(Bytes(after.Ptr(), after.Ptr() + after.Count()), before);
  // A character's data hides window 93 first, without marking anything.
  PrefSetWindowQuiet(93, {3, 0, 0, 0, 0}, false);
  PrefLoadCharacter(0, nullptr);
  EXPECT_FALSE(PrefGetWindowShown(93));
  EXPECT_EQ(PrefGetDirtyFlags(), 0u);
}

}  // namespace
