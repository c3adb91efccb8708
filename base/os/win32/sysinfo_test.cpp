#include "base/os/sysinfo.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstring>

TEST(SystemInfo, ReportsWhatTheMachineOffers) {
  OsSetSoundDeviceInfo("A sound device name that is too long", "A vendor that is too long", 0x3, 0x12, 0x4);
  OsSystemInfo info;
  memset(&info, 0xCC, sizeof(info));
  OsGetSystemInfo(&info);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&info);
  EXPECT_EQ(3, bytes[0]);
  EXPECT_EQ(0, bytes[1]);
  EXPECT_EQ(92, bytes[2] | bytes[3] << 8);
  EXPECT_EQ(0, bytes[5]);

  SYSTEM_INFO system;
  GetSystemInfo(&system);
  EXPECT_EQ((uint8_t)system.dwNumberOfProcessors, info.processorCount);
  EXPECT_NE(0, info.processorVendor[0]);
  EXPECT_TRUE(info.processorFeatures & OS_CPU_SSE2);  // every x86_64 processor
  if (info.processorFeatures & OS_CPU_TSC) {
    EXPECT_GT(info.processorMhz, 100);
  }

  typedef LONG(WINAPI * GetVersionProc)(OSVERSIONINFOEXW*);
  auto rtlGetVersion = reinterpret_cast<GetVersionProc>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll"), "RtlGetVersion")));
  OSVERSIONINFOEXW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  ASSERT_TRUE(rtlGetVersion && rtlGetVersion(&version) == 0);
  EXPECT_EQ(version.dwMajorVersion, info.osMajor);
  EXPECT_EQ(version.dwMinorVersion, info.osMinor);

  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof(memory);
  GlobalMemoryStatusEx(&memory);
  uint64_t mb = (memory.ullTotalPhys + 524288) >> 20;
  EXPECT_EQ(mb > 0xFFFF ? 0xFFFF : mb, info.memoryMb);

  EXPECT_EQ(0u, info.flags & ~0xFu);
  EXPECT_FALSE((info.flags & OS_SYSINFO_MODEM) && (info.flags & OS_SYSINFO_NO_NET_STATE));
  EXPECT_FALSE((info.flags & OS_SYSINFO_DVD) && (info.flags & OS_SYSINFO_NO_DRIVE_LIST));
  // d3d9.dll is part of every system this runs on.
  EXPECT_EQ(0x9020, info.directXLevel);

  EXPECT_STREQ("A sound device name tha", info.soundDeviceName);
  EXPECT_STREQ("A vendor that i", info.soundDeviceVendor);
  EXPECT_EQ(0x12u << 16 | 0x3u << 4 | 0x4u, info.soundDeviceNumbers);
}

TEST(SystemInfo, DirectXLevelFromFileVersions) {
  auto v = [](unsigned a, unsigned b, unsigned c, unsigned d) {
    return std::array<uint32_t, 2>{a << 16 | b, c << 16 | d};
  };
  const std::array<uint32_t, 2> none{0, 0};
  const struct {
    std::array<uint32_t, 2> d3d9, d3d8, ddraw;
    uint16_t level;
  } cases[] = {
      {v(5, 3, 2600, 0), none, none, 0x9020},
      {none, none, v(4, 8, 0, 399), 0},
      {none, none, v(4, 8, 0, 400), 0x8020},
      {none, none, v(5, 1, 2258, 400), 0x8020},
      {none, v(5, 1, 2600, 900), none, 0x8120},
      {none, v(5, 1, 2600, 901), none, 0x8161},
      {none, v(4, 8, 1, 881), none, 0x8120},
      {none, v(4, 8, 1, 880), v(4, 8, 0, 400), 0x8020},
      // Another major number never counts: the ddraw.dll tests decide.
      {none, v(6, 0, 0, 0), v(4, 8, 0, 399), 0},
      {none, v(6, 0, 0, 0), v(4, 9, 0, 0), 0x8020},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.level, OsDirectXLevel(c.d3d9.data(), c.d3d8.data(), c.ddraw.data()))
        << std::hex << c.d3d8[0] << " " << c.d3d8[1] << " " << c.ddraw[0] << " " << c.ddraw[1];
}

TEST(SystemInfo, MegabytesRoundAndClamp) {
  EXPECT_EQ(4096, OsMegabytes(0xFFFFFFFFull));
  EXPECT_EQ(0, OsMegabytes(524287));
  EXPECT_EQ(1, OsMegabytes(524288));
  EXPECT_EQ(0xFFFF, OsMegabytes(1ull << 40));
}

TEST(SystemInfo, LanguagesCodePagesAndCountries) {
  const struct {
    unsigned lcid, language;
  } languages[] = {{0x0804, 7}, {0x1004, 7}, {0x0404, 6}, {0x0C04, 6}, {0x1404, 6}, {0x1804, 0}, {0x0409, 0},
                   {0x0412, 1}, {0x040C, 2}, {0x0407, 3}, {0x0410, 4}, {0x0C0A, 5}, {0x0403, 5}, {0x042D, 5},
                   {0x0456, 5}, {0x0411, 8}, {0x0415, 9}, {0x0419, 10}, {0x0413, 0}};
  for (const auto& l : languages)
    EXPECT_EQ(l.language, OsLanguageFromLcid(l.lcid)) << std::hex << l.lcid;
  EXPECT_LE(OsGetUserLanguage(), 10u);

  const unsigned pages[][2] = {{932, 5}, {936, 4}, {949, 2}, {950, 3}, {1250, 6},
                               {1251, 7}, {1252, 1}, {1253, 0}, {65001, 0}};
  for (const auto& p : pages)
    EXPECT_EQ(p[1], OsCodePageGroup(p[0])) << p[0];
  EXPECT_EQ(OsCodePageGroup(GetACP()), OsGetCodePageLanguage());

  const struct {
    const char* text;
    int group;
  } countries[] = {{"1", 0}, {"2", 0}, {"82", 1}, {"0x52", 1}, {"082", -1}, {"3", -1}, {"0", -1}, {"-1", -1},
                   {"", -1}};
  for (const auto& c : countries)
    EXPECT_EQ(c.group, OsCountryGroup(c.text)) << c.text;
  int country = OsGetUserCountry();
  EXPECT_TRUE(country >= -1 && country <= 1);
}
