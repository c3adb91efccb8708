#pragma once
// System information: the 92-byte machine description that crash reports
// print and the game server receives, and the user's language and country.

#include <cstddef>
#include <cstdint>

// A wire record: little-endian, every byte at its place, unnamed bytes 0.
struct OsSystemInfo {
  uint8_t  version;          // 3 once filled
  uint8_t  reserved1;
  uint16_t size;             // 92
  uint8_t  processorCount;   // low byte of the logical processor count
  uint8_t  reserved5;
  uint16_t processorFeatures;  // OS_CPU_*
  uint16_t processorMhz;     // 0 without a time-stamp counter
  uint16_t processorSignature;  // family << 8 | model << 4 | stepping
  char     processorVendor[12];  // not terminated
  uint8_t  osMajor;
  uint8_t  osMinor;
  uint16_t memoryMb;         // physical memory, clamped to 65,535
  uint32_t flags;            // OS_SYSINFO_*
  uint32_t displayDeviceId;
  uint32_t displayDriverBuild;
  uint32_t displayVendorId;
  uint16_t videoMemoryMb;
  uint16_t directXLevel;     // 0x9020, 0x8161, 0x8120, 0x8020 or 0
  char     soundDeviceName[24];
  char     soundDeviceVendor[16];
  uint32_t soundDeviceNumbers;  // high << 16 | middle << 4 | low
};
static_assert(sizeof(OsSystemInfo) == 92);
static_assert(offsetof(OsSystemInfo, processorVendor) == 12);
static_assert(offsetof(OsSystemInfo, osMajor) == 24);
static_assert(offsetof(OsSystemInfo, flags) == 28);
static_assert(offsetof(OsSystemInfo, videoMemoryMb) == 44);
static_assert(offsetof(OsSystemInfo, soundDeviceName) == 48);
static_assert(offsetof(OsSystemInfo, soundDeviceVendor) == 72);
static_assert(offsetof(OsSystemInfo, soundDeviceNumbers) == 88);

enum : uint32_t {
  OS_SYSINFO_MODEM         = 1,  // the Internet connection is a modem connection
  OS_SYSINFO_NO_NET_STATE  = 2,  // the connection state could not be read
  OS_SYSINFO_DVD           = 4,  // a DVD drive is present
  OS_SYSINFO_NO_DRIVE_LIST = 8,  // the optical drives could not be enumerated
};

enum : uint16_t {
  OS_CPU_3DNOW = 0x0001, OS_CPU_CMOV = 0x0002, OS_CPU_EIST = 0x0004, OS_CPU_HTT = 0x0008,
  OS_CPU_MMX = 0x0010, OS_CPU_PSN = 0x0020, OS_CPU_SSE = 0x0040, OS_CPU_SSE2 = 0x0080,
  OS_CPU_SSE3 = 0x0100, OS_CPU_TSC = 0x0200,
};

// Fills all 92 bytes; never fails (parts that cannot be read stay 0 or set
// their flag). Takes at least 100 ms (the clock measurement).
void OsGetSystemInfo(OsSystemInfo* info);
// Fills only version, size, processor count, processor features, vendor and
// signature, OS version and physical memory (the rest 0): quick, no library
// is loaded. Crash reports use it: the device probes of the full record load
// graphics drivers and take seconds, which a failing process cannot afford.
void OsGetSystemSummary(OsSystemInfo* info);
// Stores the sound device's description for later records.
void OsSetSoundDeviceInfo(const char* name, const char* vendor, unsigned middle, unsigned high, unsigned low);

// Language ids: 0 English, 1 Korean, 2 French, 3 German, 4 Italian,
// 5 Spanish, 6 Chinese (traditional), 7 Chinese (simplified), 8 Japanese,
// 9 Polish, 10 Russian.
unsigned OsGetUserLanguage();
unsigned OsLanguageFromLcid(unsigned lcid);
// Code-page groups: 0 other, 1 Western (1252), 2 Korean (949), 3 Chinese
// traditional (950), 4 Chinese simplified (936), 5 Japanese (932),
// 6 Central European (1250), 7 Cyrillic (1251).
unsigned OsGetCodePageLanguage();
unsigned OsCodePageGroup(unsigned codePage);
// 0 for country code 1 or 2, 1 for 82, -1 otherwise.
int OsGetUserCountry();
int OsCountryGroup(const char* countryText);

// Supporting queries.
// Bytes to megabytes, rounded to the nearest and clamped to 16 bits.
uint16_t OsMegabytes(uint64_t bytes);
void OsGetCpuInfo(uint16_t* features, char vendor[12], uint16_t* signature);
// The registers of one CPUID leaf.
struct OsCpuidLeaf {
  uint32_t eax, ebx, ecx, edx;
};
// What OsGetCpuInfo makes of the leaves 0, 1, 0x80000000 and 0x80000001, in
// that order: leaf 1 counts only when leaf 0 names it, leaf 0x80000001 only
// when leaf 0x80000000 does (compared as signed numbers).
void OsCpuInfoFromLeaves(const OsCpuidLeaf leaves[4], uint16_t* features, char vendor[12], uint16_t* signature);
// A file's version as two words, most significant first; zeros without one.
void OsGetFileVersion(const char* fileName, uint32_t out[2]);
// True when version's major number is `major` and the whole version is at
// least major.minor.build.revision.
bool OsVersionIsAtLeast(const uint32_t version[2], unsigned major, unsigned minor, unsigned build,
                        unsigned revision);
// The DirectX level from the file versions of d3d9.dll, d3d8.dll, ddraw.dll.
uint16_t OsDirectXLevel(const uint32_t d3d9[2], const uint32_t d3d8[2], const uint32_t ddraw[2]);
// Each returns whether the query worked; the finding goes to *out.
bool OsGetInternetState(bool* modem);
bool OsGetDvdState(bool* dvd);
