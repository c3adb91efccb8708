// Registry wrappers against the registry of the test's Wine prefix, in keys
// of the test's own.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/os/codepage.h"
#include "base/os/reg.h"

namespace {

// The test parameter is the mode handed to OsSetAnsiMode, so each TEST_P body runs once per mode.
// Every run gets a fresh key under HKEY_CURRENT_USER\Software, and TearDown removes it with
// whatever the test left inside.
class Registry : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The mode is set before the key is created, so creation goes through the mode under test as
    // well. The returned old mode is kept for TearDown, because the setting outlives the fixture.
    m_previous = OsSetAnsiMode(GetParam());
    // The process id keeps two runs at the same time from sharing, and deleting, one key.
    m_name = L"OvRegTest" + std::to_wstring(GetCurrentProcessId());
    m_path = L"Software\\" + m_name;
    m_key = OsRegCreateKey(OS_REG_CURRENT_USER, m_path.c_str(), OS_REG_ALL_ACCESS);
    ASSERT_TRUE(m_key);
  }
  void TearDown() override {
    OsRegClose(m_key);
    RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
    OsSetAnsiMode(m_previous);
  }
  // Goes past the wrappers to store types and lengths that OsRegSetString and OsRegSetDword would
  // not produce. The size is in bytes, not characters.
  void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(static_cast<HKEY>(m_key), name, 0, type,
                                            static_cast<const BYTE*>(data), bytes));
  }

  bool m_previous;
  std::wstring m_name, m_path;
  void* m_key = nullptr;
};

}  // namespace

TEST_P(Registry, StringsAndDwordsRoundTrip) {
  EXPECT_TRUE(OsRegSetString(m_key, L"Path", L"C:\\Games\\Orvanta\\Ov.exe"));
  EXPECT_TRUE(OsRegSetDword(m_key, L"Territory", 3));
  wchar_t text[64];
  OsRegQueryString(m_key, L"Path", 64, text);
  EXPECT_STREQ(L"C:\\Games\\Orvanta\\Ov.exe", text);
  // A start value other than 3 and 0, so the checks below prove that the query wrote its result.
  uint32_t value = 7;
  EXPECT_TRUE(OsRegQueryDword(m_key, L"Territory", &value));
  EXPECT_EQ(3u, value);
  // The wrong type in either direction.
  EXPECT_FALSE(OsRegQueryDword(m_key, L"Path", &value));
  // The value held 3 from the query before, so a type mismatch clears the output as well as
  // returning false.
  EXPECT_EQ(0u, value);
  OsRegQueryString(m_key, L"Territory", 64, text);
  EXPECT_STREQ(L"", text);
  // A null key: nothing written, nothing read, out unchanged for DWORDs.
  EXPECT_FALSE(OsRegSetString(nullptr, L"Path", L"x"));
  value = 9;
  EXPECT_FALSE(OsRegQueryDword(nullptr, L"Territory", &value));
  EXPECT_EQ(9u, value);
  // With a null key the string query still empties the buffer, unlike the DWORD query above.
  wcscpy(text, L"old");
  OsRegQueryString(nullptr, L"Path", 64, text);
  EXPECT_STREQ(L"", text);
  OsRegDeleteValue(m_key, L"Path");
  OsRegQueryString(m_key, L"Path", 64, text);
  EXPECT_STREQ(L"", text);
}

TEST_P(Registry, StoredDataIsCheckedBeforeUse) {
  // Eight bytes with no terminator, so the query has to supply one itself.
  const wchar_t unterminated[] = {'a', 'b', 'c', 'd'};
  SetRaw(L"Bare", REG_SZ, unterminated, sizeof(unterminated));
  // Six characters and the terminator make 7 * 2 = 14 bytes.
  SetRaw(L"Expand", REG_EXPAND_SZ, L"%TEMP%", 14);
  SetRaw(L"Binary", REG_BINARY, "abcd", 4);
  // Two bytes under a type that needs four.
  SetRaw(L"Short", REG_DWORD, "\x05\x00", 2);
  SetRaw(L"Long", REG_SZ, L"abcdefgh", 18);
  const struct {
    const wchar_t* name;
    unsigned chars;
    const wchar_t* expected;
  } cases[] = {
      {L"Bare", 16, L"abcd"},   // ends at the stored length, not beyond
      {L"Bare", 5, L"abcd"},
      {L"Expand", 16, L""},
      {L"Binary", 16, L""},
      {L"Long", 9, L"abcdefgh"},
      {L"Long", 8, L""},        // does not fit with its terminator
      {L"Missing", 8, L""},
  };
  for (const auto& c : cases) {
    wchar_t text[16];
    // The filler makes a missing terminator show up as a mismatch instead of being hidden by a
    // chance zero.
    wmemset(text, L'#', 16);
    OsRegQueryString(m_key, c.name, c.chars, text);
    EXPECT_STREQ(c.expected, text) << c.name << " " << c.chars;
  }
  uint32_t value = 7;
  EXPECT_FALSE(OsRegQueryDword(m_key, L"Short", &value));
  EXPECT_EQ(0u, value);
}

TEST_P(Registry, ProgramStringsAndKeyDeletion) {
  ASSERT_TRUE(OsRegSetString(m_key, L"Folder", L"C:\\Music"));
  wchar_t text[64];
  // Takes the key name without the Software prefix, and the buffer before its size, the reverse of
  // OsRegQueryString.
  OsRegQueryProgramString(m_name.c_str(), L"Folder", text, 64);
  EXPECT_STREQ(L"C:\\Music", text);
  OsRegQueryProgramString(L"OvRegTestNobody", L"Folder", text, 64);
  EXPECT_STREQ(L"", text);

  void* child = OsRegCreateKey(m_key, L"Child\\Grandchild", OS_REG_ALL_ACCESS);
  ASSERT_TRUE(child);
  OsRegClose(child);
  // The refused deletion must also leave Child in place, which the open below confirms. Deletion
  // then works from the deepest key upwards.
  EXPECT_NE(0, OsRegDeleteKey(m_key, L"Child"));  // has a subkey
  void* still = OsRegOpenKey(m_key, L"Child", OS_REG_READ);
  EXPECT_TRUE(still);
  OsRegClose(still);
  EXPECT_EQ(0, OsRegDeleteKey(m_key, L"Child\\Grandchild"));
  EXPECT_EQ(0, OsRegDeleteKey(m_key, L"Child"));
  EXPECT_FALSE(OsRegOpenKey(m_key, L"Child", OS_REG_READ));
  EXPECT_EQ(0, OsRegDeleteKey(nullptr, L"Child"));
}

INSTANTIATE_TEST_SUITE_P(WideAndNarrow, Registry, testing::Values(false, true));

// Both builds keep the program's machine-wide keys in the 32-bit view, where
// the other build finds them.
TEST(RegistryView, MachineKeysLiveInThe32BitView) {
  // This test does not use the fixture, so it builds its own path and deletes its own key at the
  // end.
  std::wstring path = L"Software\\OvRegView" + std::to_wstring(GetCurrentProcessId());
  void* key = OsRegCreateKey(OS_REG_LOCAL_MACHINE, path.c_str(), OS_REG_ALL_ACCESS);
  if (!key)
    GTEST_SKIP() << "no write access to HKEY_LOCAL_MACHINE";
  EXPECT_TRUE(OsRegSetString(key, L"Path", L"x"));
  OsRegClose(key);
  HKEY view32 = nullptr;
  // Opens the key with the plain API and an explicit view flag, so the result does not depend on
  // how the wrappers choose a view.
  EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &view32));
  if (view32)
    RegCloseKey(view32);
#if defined(_WIN64)
  HKEY view64 = nullptr;
  EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &view64));
  if (view64)
    RegCloseKey(view64);
#endif
  EXPECT_EQ(0, OsRegDeleteKey(OS_REG_LOCAL_MACHINE, path.c_str()));
}
