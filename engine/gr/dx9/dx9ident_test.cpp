// The adapter's identity as Wine reports it: each case runs in a process of
// its own, which sets Wine's Direct3D registry values before d3d9.dll loads.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/gr/gr.h"

namespace {

struct Identity {
  uint32_t vendor, device, memoryMb;
  uint32_t value1, value2;  // family values the compatibility script gives
};
// 0x5144: family 14; 0x2582: family 30. (Wine replaces NVIDIA devices it
// does not know, 0x0324 among them, by its default card: the host test covers
// that row.)
const Identity s_cases[] = {
    {0x1002, 0x5144, 256, 1, 0},
    {0x8086, 0x2582, 256, 1, 1},
    {0x1002, 0x5144, 6144, 1, 0},
};

void SetWineValue(HKEY key, const wchar_t* name, const wchar_t* value) {
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                 (DWORD)((wcslen(value) + 1) * sizeof(wchar_t)));
}

}  // namespace

// Runs only as the child of the test below.
TEST(DxIdentity, Child) {
  const char* env = getenv("OV_DX_IDENTITY");
  if (!env)
    GTEST_SKIP() << "run by DxIdentity.EachCaseInItsOwnProcess";
  const Identity& c = s_cases[atoi(env)];
  HKEY            key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Direct3D", 0, nullptr, 0,
                                           KEY_SET_VALUE, nullptr, &key, nullptr));
  DWORD ids[2] = {c.vendor, c.device};
  RegSetValueExW(key, L"VideoPciVendorID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ids[0]), 4);
  RegSetValueExW(key, L"VideoPciDeviceID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ids[1]), 4);
  wchar_t text[32];
  swprintf(text, 32, L"%u", c.memoryMb);
  SetWineValue(key, L"VideoMemorySize", text);
  RegCloseKey(key);

  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  ASSERT_TRUE(device);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 64);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 64);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  ASSERT_TRUE(GrDeviceValidate(device));
  EXPECT_EQ(c.device, GrDeviceGetMetric(device, GR_METRIC_DEVICE_ID));
  EXPECT_EQ(c.vendor, GrDeviceGetMetric(device, GR_METRIC_VENDOR_ID));
  EXPECT_EQ(c.value1, GrDeviceGetMetric(device, GR_METRIC_SHADER_LEVEL_A));
  EXPECT_EQ(c.value2, GrDeviceGetMetric(device, GR_METRIC_SHADER_LEVEL_B));
  uint32_t memory = GrDeviceGetMetric(device, GR_METRIC_VIDEO_MEMORY);
  if (c.vendor == 0x8086)
    EXPECT_EQ(0x4000000u, memory);  // the compatibility rules fix 64 MB
  else if (c.memoryMb >= 4096)
    EXPECT_EQ(0xFFFFFFFFu, memory) << "4 GiB or more saturates";
  else  // the platform's own figure, near the size set
    EXPECT_TRUE(memory >= (c.memoryMb << 20) && memory < (c.memoryMb << 21)) << memory;
  HandleClose(device);
  printf("identity %04x:%04x memory %u\n", c.vendor, c.device, memory);
}

TEST(DxIdentity, EachCaseInItsOwnProcess) {
  if (getenv("OV_DX_IDENTITY"))
    GTEST_SKIP();
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  for (unsigned i = 0; i < sizeof(s_cases) / sizeof(s_cases[0]); ++i) {
    char value[8];
    snprintf(value, sizeof(value), "%u", i);
    SetEnvironmentVariableA("OV_DX_IDENTITY", value);
    std::wstring        cmd = std::wstring(L"\"") + self + L"\" --gtest_filter=DxIdentity.Child";
    STARTUPINFOW        si{};
    PROCESS_INFORMATION pi{};
    si.cb = sizeof(si);
    ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    WaitForSingleObject(pi.hProcess, 120000);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    EXPECT_EQ(0u, code) << "case " << i;
  }
  SetEnvironmentVariableA("OV_DX_IDENTITY", nullptr);
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Direct3D", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    for (const wchar_t* name : {L"VideoPciVendorID", L"VideoPciDeviceID", L"VideoMemorySize"})
      RegDeleteValueW(key, name);
    RegCloseKey(key);
  }
}
