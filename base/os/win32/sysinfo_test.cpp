/*
 * Checks the machine record and the lookups behind it against values worked out apart from the
 * code under test. Some checks read the live machine and compare the result with other Windows
 * calls, so they don't depend on one particular computer. The rest feed fixed input, such as CPUID
 * leaves, packed file versions, locale numbers and country texts, through tables of cases. One
 * test fills the record by hand and compares it byte by byte with an expected image. No test needs
 * another to have run first.
 */
#include "base/os/sysinfo.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstring>
#include <string>

TEST(SystemInfo, ReportsWhatTheMachineOffers) {
  OsSetSoundDeviceInfo("A sound device name that is too long", "A vendor that is too long", 0x3, 0x12, 0x4);
  OsSystemInfo info;
  // With 0xCC in place beforehand, a byte that OsGetSystemInfo left untouched would show up, the
  // padding bytes 1 and 5 included.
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
  // The same rounding written out again, fed by the Ex call instead of the GlobalMemoryStatus that
  // the record uses.
  uint64_t mb = (memory.ullTotalPhys + 524288) >> 20;
  EXPECT_EQ(mb > 0xFFFF ? 0xFFFF : mb, info.memoryMb);

  // Only the four low bits may be set. The next two lines hold because "unknown" and "yes" are set
  // in opposite branches.
  EXPECT_EQ(0u, info.flags & ~0xFu);
  EXPECT_FALSE((info.flags & OS_SYSINFO_MODEM) && (info.flags & OS_SYSINFO_NO_NET_STATE));
  EXPECT_FALSE((info.flags & OS_SYSINFO_DVD) && (info.flags & OS_SYSINFO_NO_DRIVE_LIST));
  // d3d9.dll is part of every system this runs on.
  EXPECT_EQ(0x9020, info.directXLevel);

  // Cut to 23 and 15 characters, which leaves the last byte of the 24-byte and 16-byte fields for
  // the terminator.
  EXPECT_STREQ("A sound device name tha", info.soundDeviceName);
  EXPECT_STREQ("A vendor that i", info.soundDeviceVendor);
  EXPECT_EQ(0x12u << 16 | 0x3u << 4 | 0x4u, info.soundDeviceNumbers);
}

// The processor as Windows itself describes it, not through CPUID here.
TEST(SystemInfo, ProcessorAgreesWithWhatWindowsReports) {
  OsSystemInfo info;
  // The summary alone fills the processor fields checked here and skips the clock measurement of
  // at least 100 ms.
  OsGetSystemSummary(&info);
  // The bits are plain numbers, so a changed OS_CPU_ constant fails here even though the code
  // would still agree with itself.
  const struct {
    DWORD feature;
    uint16_t bit;
  } features[] = {{PF_MMX_INSTRUCTIONS_AVAILABLE, 0x0010},     {PF_XMMI_INSTRUCTIONS_AVAILABLE, 0x0040},
                  {PF_XMMI64_INSTRUCTIONS_AVAILABLE, 0x0080},  {PF_SSE3_INSTRUCTIONS_AVAILABLE, 0x0100},
                  {PF_RDTSC_INSTRUCTION_AVAILABLE, 0x0200},    {PF_3DNOW_INSTRUCTIONS_AVAILABLE, 0x0001}};
  for (const auto& f : features)
    EXPECT_EQ(IsProcessorFeaturePresent(f.feature) != 0, (info.processorFeatures & f.bit) != 0) << f.feature;

  char vendor[32] = {};
  DWORD bytes = sizeof(vendor) - 1;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "VendorIdentifier",
                   RRF_RT_REG_SZ, nullptr, vendor, &bytes) == ERROR_SUCCESS) {
    // The record's vendor has no terminator, so its length of 12 is given.
    EXPECT_EQ(std::string(vendor), std::string(info.processorVendor, 12));
  }

  // Family, model and stepping: Windows gives the family with its extension
  // and the model with its extension in the high byte of the revision.
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  // The signature holds just the 4-bit base family, which stops at 15, while Windows adds the
  // extension to it: level 25 must show as 15.
  const unsigned family = system.wProcessorLevel >= 15 ? 15 : system.wProcessorLevel;
  EXPECT_EQ(family, info.processorSignature >> 8u);
  // Only the low half of the model is kept in the signature: revision 0x9E0A gives model 0xE and
  // stepping 0xA.
  EXPECT_EQ((system.wProcessorRevision >> 8) & 0xFu, (info.processorSignature >> 4) & 0xFu);
  EXPECT_EQ(system.wProcessorRevision & 0xFu, info.processorSignature & 0xFu);
}

// Leaves as published processors answer them; the feature bits named in the
// CPUID documentation, each alone and together.
TEST(SystemInfo, CpuidLeavesToFeaturesVendorAndSignature) {
  // "GenuineIntel" and "AuthenticAMD" as EBX, EDX, ECX.
  const uint32_t intel[3] = {0x756E6547, 0x49656E69, 0x6C65746E};
  const uint32_t amd[3] = {0x68747541, 0x69746E65, 0x444D4163};
  auto leaves = [](const uint32_t v[3], uint32_t max, uint32_t eax1, uint32_t ecx1, uint32_t edx1, uint32_t maxExt,
                   uint32_t edxExt) {
    std::array<OsCpuidLeaf, 4> l{};
    // The vendor words come in EBX, EDX, ECX order but the leaf is EAX, EBX, ECX, EDX, hence v[2]
    // before v[1].
    l[0] = {max, v[0], v[2], v[1]};
    l[1] = {eax1, 0, ecx1, edx1};
    l[2] = {maxExt, 0, 0, 0};
    l[3] = {0, 0, 0, edxExt};
    return l;
  };
  // The case "others" sets every bit of ECX and EDX in leaf 1 except those the code tests, so a
  // wrongly chosen bit shows up as a feature where 0 is expected.
  const struct {
    const char* name;
    std::array<OsCpuidLeaf, 4> leaves;
    const char* vendor;
    uint16_t features, signature;
  } cases[] = {
      // A Core i7 (family 6, extended model 9, model 0xE, stepping 0xA).
      {"i7", leaves(intel, 0x16, 0x000906EA, 0x7FFAFBFF, 0xBFEBFBFF, 0x80000008, 0x2C100800), "GenuineIntel",
       0x0002 | 0x0004 | 0x0008 | 0x0010 | 0x0040 | 0x0080 | 0x0100 | 0x0200, 0x6EA},
      // An Athlon (family 6, model 6, stepping 2) with 3DNow!.
      {"athlon", leaves(amd, 1, 0x00000662, 0, 0x0383FBFF, 0x80000008, 0xC1C3FBFF), "AuthenticAMD",
       0x0001 | 0x0002 | 0x0010 | 0x0040 | 0x0200, 0x662},
      // The 3DNow! bit counts for AMD only.
      {"intel 3dnow bit", leaves(intel, 1, 0x00000F29, 0, 0, 0x80000001, 0x80000000), "GenuineIntel", 0, 0xF29},
      // No extended leaf 0x80000001: its EDX is not looked at.
      {"no leaf 0x80000001", leaves(amd, 1, 0, 0, 0, 0x80000000, 0x80000000), "AuthenticAMD", 0, 0},
      // A greatest extended leaf that is positive as a signed number counts.
      {"positive extended", leaves(amd, 1, 0, 0, 0, 0x00000005, 0x80000000), "AuthenticAMD", 0x0001, 0},
      // Leaf 0 names no leaf 1: no features and no signature.
      {"no leaf 1", leaves(intel, 0, 0x000906EA, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0), "GenuineIntel", 0, 0},
      // Bits of leaf 1 one by one (the signature keeps 12 bits).
      {"CMOV", leaves(intel, 1, 0xFFFFF000, 0, 0x00008000, 0, 0), "GenuineIntel", 0x0002, 0},
      {"EIST", leaves(intel, 1, 0, 0x00000080, 0, 0, 0), "GenuineIntel", 0x0004, 0},
      {"HTT", leaves(intel, 1, 0, 0, 0x10000000, 0, 0), "GenuineIntel", 0x0008, 0},
      {"MMX", leaves(intel, 1, 0, 0, 0x00800000, 0, 0), "GenuineIntel", 0x0010, 0},
      {"PSN", leaves(intel, 1, 0, 0, 0x00040000, 0, 0), "GenuineIntel", 0x0020, 0},
      {"SSE", leaves(intel, 1, 0, 0, 0x02000000, 0, 0), "GenuineIntel", 0x0040, 0},
      {"SSE2", leaves(intel, 1, 0, 0, 0x04000000, 0, 0), "GenuineIntel", 0x0080, 0},
      {"SSE3", leaves(intel, 1, 0, 0x00000001, 0, 0, 0), "GenuineIntel", 0x0100, 0},
      {"TSC", leaves(intel, 1, 0, 0, 0x00000010, 0, 0), "GenuineIntel", 0x0200, 0},
      {"others", leaves(intel, 1, 0, 0xFFFFFF7E, 0xE97B7FEF, 0, 0), "GenuineIntel", 0, 0},
  };
  for (const auto& c : cases) {
    // Both start at 0xFFFF so that a result of 0 proves the function wrote it.
    uint16_t features = 0xFFFF, signature = 0xFFFF;
    char vendor[12];
    OsCpuInfoFromLeaves(c.leaves.data(), &features, vendor, &signature);
    EXPECT_EQ(std::string(c.vendor), std::string(vendor, 12)) << c.name;
    EXPECT_EQ(c.features, features) << c.name;
    EXPECT_EQ(c.signature, signature) << c.name;
  }
}

// Every field at the byte the server expects, little-endian: the expected
// bytes come from the table of offsets, not from the structure.
TEST(SystemInfo, FieldsSitAtTheirBytes) {
  OsSystemInfo info;
  memset(&info, 0, sizeof(info));
  info.version = 0x03;
  info.size = 0x005C;
  info.processorCount = 0x11;
  // The bytes within a number differ from each other, so a swapped byte order can't pass
  // unnoticed.
  info.processorFeatures = 0x2122;
  info.processorMhz = 0x3132;
  info.processorSignature = 0x0F21;
  memcpy(info.processorVendor, "AuthenticAMD", 12);
  info.osMajor = 0x0A;
  info.osMinor = 0x0B;
  info.memoryMb = 0x4142;
  info.flags = 0x51525354;
  info.displayDeviceId = 0x61626364;
  info.displayDriverBuild = 0x71727374;
  info.displayVendorId = 0x81828384;
  info.videoMemoryMb = 0x9192;
  info.directXLevel = 0x9020;
  memcpy(info.soundDeviceName, "name", 5);
  memcpy(info.soundDeviceVendor, "vendor", 7);
  info.soundDeviceNumbers = 0xA1A2A3A4;

  // Offsets 1 and 5 are missing because they are padding in front of the 16-bit fields at 2 and 6.
  const struct {
    unsigned offset, size;
    uint32_t value;
  } numbers[] = {{0, 1, 0x03},        {2, 2, 92},          {4, 1, 0x11},        {6, 2, 0x2122},
                 {8, 2, 0x3132},      {10, 2, 0x0F21},     {24, 1, 0x0A},       {25, 1, 0x0B},
                 {26, 2, 0x4142},     {28, 4, 0x51525354}, {32, 4, 0x61626364}, {36, 4, 0x71727374},
                 {40, 4, 0x81828384}, {44, 2, 0x9192},     {46, 2, 0x9020},     {88, 4, 0xA1A2A3A4}};
  uint8_t expected[92] = {};
  // Writes the lowest byte first: 0x2122 at offset 6 becomes 0x22 at byte 6 and 0x21 at byte 7.
  for (const auto& n : numbers)
    for (unsigned i = 0; i < n.size; ++i)
      expected[n.offset + i] = (uint8_t)(n.value >> (8 * i));
  // The strings lie between the numbers, and the zeros already in the image demand that the bytes
  // behind the short texts are 0 as well.
  memcpy(expected + 12, "AuthenticAMD", 12);
  memcpy(expected + 48, "name", 5);
  memcpy(expected + 72, "vendor", 7);

  // Stops here on a wrong size, as the loop below counts on 92 bytes.
  ASSERT_EQ(92u, sizeof(info));
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&info);
  for (unsigned i = 0; i < 92; ++i)
    EXPECT_EQ(expected[i], bytes[i]) << "byte " << i;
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
  // Adding the half megabyte needs 64 bits: in 32 bits this input would wrap and give 0.
  EXPECT_EQ(4096, OsMegabytes(0xFFFFFFFFull));
  EXPECT_EQ(0, OsMegabytes(524287));
  EXPECT_EQ(1, OsMegabytes(524288));
  EXPECT_EQ(0xFFFF, OsMegabytes(1ull << 40));
}

TEST(SystemInfo, LanguagesCodePagesAndCountries) {
  // Primary language 4 is tried with sublanguages 1 to 6: 0x1404 has 5 and gives 6, 0x1804 has 6
  // and gives 0. 0x0413 has primary language 19, which is not listed.
  const struct {
    unsigned lcid, language;
  } languages[] = {{0x0804, 7}, {0x1004, 7}, {0x0404, 6}, {0x0C04, 6}, {0x1404, 6}, {0x1804, 0}, {0x0409, 0},
                   {0x0412, 1}, {0x040C, 2}, {0x0407, 3}, {0x0410, 4}, {0x0C0A, 5}, {0x0403, 5}, {0x042D, 5},
                   {0x0456, 5}, {0x0411, 8}, {0x0415, 9}, {0x0419, 10}, {0x0413, 0}};
  for (const auto& l : languages)
    EXPECT_EQ(l.language, OsLanguageFromLcid(l.lcid)) << std::hex << l.lcid;
  // The user's locale isn't known here, so only the range is checked.
  EXPECT_LE(OsGetUserLanguage(), 10u);

  const unsigned pages[][2] = {{932, 5}, {936, 4}, {949, 2}, {950, 3}, {1250, 6},
                               {1251, 7}, {1252, 1}, {1253, 0}, {65001, 0}};
  for (const auto& p : pages)
    EXPECT_EQ(p[1], OsCodePageGroup(p[0])) << p[0];
  EXPECT_EQ(OsCodePageGroup(GetACP()), OsGetCodePageLanguage());

  // "0x52" is 82 in hexadecimal. "082" starts like an octal number and stops at the 8, so it
  // counts as 0, and so does the empty text.
  const struct {
    const char* text;
    int group;
  } countries[] = {{"1", 0}, {"2", 0}, {"82", 1}, {"0x52", 1}, {"082", -1}, {"3", -1}, {"0", -1}, {"-1", -1},
                   {"", -1}};
  for (const auto& c : countries)
    EXPECT_EQ(c.group, OsCountryGroup(c.text)) << c.text;
  // Here -1 is a valid result: it stands for an unlisted country as well as a failed query.
  int country = OsGetUserCountry();
  EXPECT_TRUE(country >= -1 && country <= 1);
}
