// The adapter's identity as Wine reports it: each case runs in a process of
// its own, which sets Wine's Direct3D registry values before d3d9.dll loads.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/os/exe.h"
#include "engine/gr/dx9/dxint.h"
#include "engine/gr/dx9/testing/dxcard.h"
#include "engine/gr/gr.h"

namespace {

struct Identity {
  uint32_t vendor, device, memoryMb;
  uint32_t value1, value2;  // family values the compatibility script gives
  uint32_t compat;          // its flags at the driver version Wine reports
};
// 0x5144: family 14; 0x2582: family 30. (Wine replaces NVIDIA devices it
// does not know, 0x0324 among them, by its default card: the host test covers
// that row.) Flags from compat/testdata/gen_compat_vectors.py's lookup at
// Wine's driver versions 8.21.10.6614 (ATI) and 8.21.10.4764 (Intel).
const Identity s_cases[] = {
    {0x1002, 0x5144, 256, 1, 0, 0x11},
    {0x8086, 0x2582, 256, 1, 1, 0x140000C1},
    {0x1002, 0x5144, 6144, 1, 0, 0x11},
};

void SetWineValue(HKEY key, const wchar_t* name, const wchar_t* value) {
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                 (DWORD)((wcslen(value) + 1) * sizeof(wchar_t)));
}

// The text expected at the end of every crash report, from the identity
// set for this case and the driver's own identifier.
std::string DeviceInfoSection(const Identity& c, uint32_t memory) {
  D3DADAPTER_IDENTIFIER9 id{};
  EXPECT_EQ(D3D_OK, IDxBindGet()->GetAdapterIdentifier(0, 0, &id));
  const uint32_t high = (uint32_t)id.DriverVersion.HighPart, low = id.DriverVersion.LowPart;
  char text[1024];
  snprintf(text, sizeof(text),
           "*--> DirectX Device Info <--*\r\n"
           "VendorId    = 0x%04x\r\nDeviceId    = 0x%04x\r\nVersion     = %u.%u.%04u.%04u\r\n"
           "Description = %s\r\nCompat      = 0x%08x\r\nVidMem      = %u MB\r\n\r\n",
           c.vendor, c.device, high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF, id.Description,
           c.compat, (unsigned)(((uint64_t)memory + (1u << 19)) >> 20));
  return text;
}

std::string ReadAndDelete(const std::wstring& path) {
  std::string text;
  if (FILE* f = _wfopen(path.c_str(), L"rb")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
      text.append(buffer, n);
    fclose(f);
  }
  DeleteFileW(path.c_str());
  return text;
}

// A fatal assertion in a child process writes its report; the report ends
// with the adapter's section.
void ExpectDeviceInfoInCrashReports(const Identity& c, uint32_t memory) {
  wchar_t folder[MAX_PATH];
  InGetDataFolder(MAX_PATH, folder);
  std::wstring log = folder;
  if (!log.empty() && log.back() != L'\\')
    log += L'\\';
  log += L"Tarnwick.log";
  DeleteFileW(log.c_str());
  EXPECT_EXIT(ErrAssert("report wanted", __FILE__, __LINE__), testing::ExitedWithCode(1), "report wanted");
  const std::string report   = ReadAndDelete(log);
  const std::string expected = DeviceInfoSection(c, memory);
  ASSERT_GE(report.size(), expected.size()) << report;
  EXPECT_EQ(expected, report.substr(report.size() - expected.size()));
  RemoveDirectoryW(folder);
}

}  // namespace

// Runs only as the child of the test below.
TEST(DxIdentity, Child) {
  const char* env = getenv("OV_DX_IDENTITY");
  if (!env)
    GTEST_SKIP() << "run by DxIdentity.EachCaseInItsOwnProcess";
  const Identity& c = s_cases[atoi(env)];
  DxSetWineCard(c.vendor, c.device);
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Direct3D", 0, nullptr, 0,
                                           KEY_SET_VALUE, nullptr, &key, nullptr));
  wchar_t text[32];
  swprintf(text, 32, L"%u", c.memoryMb);
  SetWineValue(key, L"VideoMemorySize", text);
  RegCloseKey(key);
  // Crash reports of this case go to a folder of its own.
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  InSetDataFolder((std::wstring(folder) + L"ov_dxident" + std::to_wstring(atoi(env))).c_str());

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
  ExpectDeviceInfoInCrashReports(c, memory);
  HandleClose(device);
  printf("identity %04x:%04x memory %u\n", c.vendor, c.device, memory);
}

TEST(DxIdentity, EachCaseInItsOwnProcess) {
  if (getenv("OV_DX_IDENTITY"))
    GTEST_SKIP();
  DxRunCasesInChildren("OV_DX_IDENTITY", "DxIdentity.Child", sizeof(s_cases) / sizeof(s_cases[0]),
                       {L"VideoPciVendorID", L"VideoPciDeviceID", L"VideoMemorySize"});
}
