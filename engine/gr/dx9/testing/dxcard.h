#pragma once
// Tests of what the adapter reports under Wine: Wine takes the adapter's PCI
// ids from HKCU\Software\Wine\Direct3D once per process, so each case runs
// in a child process of the test program.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <initializer_list>
#include <string>

// Wine reports the adapter as this card from the next device on.
inline void DxSetWineCard(uint32_t vendor, uint32_t device) {
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Direct3D", 0, nullptr, 0,
                                           KEY_SET_VALUE, nullptr, &key, nullptr));
  DWORD ids[2] = {vendor, device};
  RegSetValueExW(key, L"VideoPciVendorID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ids[0]), 4);
  RegSetValueExW(key, L"VideoPciDeviceID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ids[1]), 4);
  RegCloseKey(key);
}

// Runs this program once per case with the variable set to the case's index
// and the test filter; every child must end with code 0. Then forgets the
// variable and the Wine values named.
inline void DxRunCasesInChildren(const char* variable, const char* filter, unsigned count,
                                 std::initializer_list<const wchar_t*> wineValues) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  for (unsigned i = 0; i < count; ++i) {
    char value[8];
    snprintf(value, sizeof(value), "%u", i);
    SetEnvironmentVariableA(variable, value);
    std::wstring cmd = std::wstring(L"\"") + self + L"\" --gtest_filter=";
    for (const char* c = filter; *c; ++c)
      cmd += (wchar_t)*c;
    STARTUPINFOW si{};
    PROCESS_INFORMATION pi{};
    si.cb = sizeof(si);
    // Under Wine on a loaded machine a start occasionally fails; a case that
    // cannot start after a few tries is a failure.
    bool  started = false;
    DWORD error   = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
      started = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
      if (!started) {
        error = GetLastError();
        Sleep(1000);
      }
    }
    ASSERT_TRUE(started) << "case " << i << " did not start, error " << error;
    WaitForSingleObject(pi.hProcess, 120000);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    EXPECT_EQ(0u, code) << "case " << i;
  }
  SetEnvironmentVariableA(variable, nullptr);
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Direct3D", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    for (const wchar_t* name : wineValues)
      RegDeleteValueW(key, name);
    RegCloseKey(key);
  }
}
