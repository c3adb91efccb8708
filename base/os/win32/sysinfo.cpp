// System information: the 92-byte machine record and the user's language.
// Every system library a query needs is loaded by name and unloaded after
// it, so a missing library or entry point only leaves its fields 0.
#include "base/os/sysinfo.h"

#include <windows.h>
#include <initguid.h>
#include <cpuid.h>
#include <d3d8.h>
#include <ddraw.h>
#include <setupapi.h>
#include <winioctl.h>
#include <x86intrin.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/os/guard.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"

// The sound device, as the sound system reported it.
static char s_soundName[24];
static char s_soundVendor[16];
// Zero, like both strings, until OsSetSoundDeviceInfo runs; OsGetSystemInfo copies whatever is
// here at that moment.
static uint32_t s_soundNumbers;

// A missing entry point gives null, which callers test before use. The pointer is good only while
// the library stays loaded.
template <typename T>
static T Proc(HMODULE library, const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// Clears the whole buffer first, so a null source gives an empty string. At most size - 1
// characters follow, which keeps the last byte 0: a 24-byte buffer holds 23 characters.
static void CopyCut(char* dest, size_t size, const char* source) {
  memset(dest, 0, size);
  if (source)
    strncpy(dest, source, size - 1);
}

void OsSetSoundDeviceInfo(const char* name, const char* vendor, unsigned middle, unsigned high, unsigned low) {
  CopyCut(s_soundName, sizeof(s_soundName), name);
  CopyCut(s_soundVendor, sizeof(s_soundVendor), vendor);
  // The parts are joined without masks, so low must stay below 16 and middle below 4096 to keep to
  // their own bits. Middle 3, high 0x12 and low 4 give 0x120034.
  s_soundNumbers = high << 16 | middle << 4 | low;
}

// ---------------------------------------------------------------------------
// Processor

void OsCpuInfoFromLeaves(const OsCpuidLeaf leaves[4], uint16_t* features, char vendor[12], uint16_t* signature) {
  // The four entries answer CPUID 0, 1, 0x80000000 and 0x80000001, in that order.
  const OsCpuidLeaf& leaf0 = leaves[0];
  const OsCpuidLeaf& leaf1 = leaves[1];
  // CPUID spells the vendor in EBX, EDX, ECX order. The 12 characters fill the array with no
  // terminator, so readers must pass the length.
  memcpy(vendor, &leaf0.ebx, 4);
  memcpy(vendor + 4, &leaf0.edx, 4);
  memcpy(vendor + 8, &leaf0.ecx, 4);
  *features = 0;
  *signature = 0;
  // Leaf 1 counts only if leaf 0 names it as available; otherwise features and signature stay 0.
  // The signature drops the extended family and model: 0x906EA becomes 0x6EA.
  if (leaf0.eax >= 1) {
    const uint32_t c = leaf1.ecx, d = leaf1.edx;
    *signature = (uint16_t)(leaf1.eax & 0xFFF);
    uint16_t f = 0;
    if (d & (1u << 15)) f |= OS_CPU_CMOV;
    if (c & (1u << 7)) f |= OS_CPU_EIST;
    if (d & (1u << 28)) f |= OS_CPU_HTT;
    if (d & (1u << 23)) f |= OS_CPU_MMX;
    if (d & (1u << 18)) f |= OS_CPU_PSN;
    if (d & (1u << 25)) f |= OS_CPU_SSE;
    if (d & (1u << 26)) f |= OS_CPU_SSE2;
    if (c & (1u << 0)) f |= OS_CPU_SSE3;
    if (d & (1u << 4)) f |= OS_CPU_TSC;
    *features = f;
  }
  // The compare is signed: 0x80000008 passes, 0x80000000 does not, and a small positive value such
  // as 5 passes too. Bit 31 means 3DNow! only with this vendor string.
  if ((int32_t)leaves[2].eax >= (int32_t)0x80000001u && (leaves[3].edx & (1u << 31)) &&
      !memcmp(vendor, "AuthenticAMD", 12))
    *features |= OS_CPU_3DNOW;
}

void OsGetCpuInfo(uint16_t* features, char vendor[12], uint16_t* signature) {
  *features = 0;
  *signature = 0;
  memset(vendor, 0, 12);
  // Checks the ID flag of the flags register on i686 (0 without CPUID).
  unsigned maxLeaf = __get_cpuid_max(0, nullptr);
  // A greatest leaf of 0 may mean no CPUID or leaf 0 alone. Only if the extended range gives 0 as
  // well are the cleared outputs left as they are.
  if (!maxLeaf && !__get_cpuid_max(0x80000000u, nullptr))
    return;
  // Zeroed so that a leaf which is not queried shows no features in OsCpuInfoFromLeaves.
  OsCpuidLeaf leaves[4] = {};
  __cpuid(0, leaves[0].eax, leaves[0].ebx, leaves[0].ecx, leaves[0].edx);
  if (leaves[0].eax >= 1)
    __cpuid(1, leaves[1].eax, leaves[1].ebx, leaves[1].ecx, leaves[1].edx);
  __cpuid(0x80000000u, leaves[2].eax, leaves[2].ebx, leaves[2].ecx, leaves[2].edx);
  if ((int32_t)leaves[2].eax >= (int32_t)0x80000001u)
    __cpuid(0x80000001u, leaves[3].eax, leaves[3].ebx, leaves[3].ecx, leaves[3].edx);
  OsCpuInfoFromLeaves(leaves, features, vendor, signature);
}

// Clock in MHz from the time-stamp counter over at least 100 ms, measured at
// the highest priority.
static uint16_t MeasureMhz() {
  HANDLE thread = GetCurrentThread();
  HANDLE process = GetCurrentProcess();
  int priority = GetThreadPriority(thread);
  DWORD priorityClass = GetPriorityClass(process);
  SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
  SetPriorityClass(process, REALTIME_PRIORITY_CLASS);
  DWORD edge = GetTickCount();
  DWORD now;
  // Waits for the tick to change. GetTickCount moves in steps of several milliseconds, and
  // starting inside a step would make the elapsed time wrong by part of it.
  while ((now = GetTickCount()) == edge) {
  }
  edge = now;
  uint64_t start = __rdtsc();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x54 it is
  // 100.
  while ((now = GetTickCount()) - edge < 100) {
  }
  uint64_t end = __rdtsc();
  SetThreadPriority(thread, priority);
  SetPriorityClass(process, priorityClass ? priorityClass : NORMAL_PRIORITY_CLASS);
  uint64_t elapsed = now - edge;
  // Cycles per millisecond divided by 1000 are MHz. Adding 100 * elapsed lifts the result by a
  // tenth before the division cuts it: over 100 ms, 299,995,000 cycles give 3000 and 299,950,000
  // give 2999.
  uint64_t mhz = (end - start + 100 * elapsed) / (1000 * elapsed);
  return mhz > 0xFFFF ? 0xFFFF : (uint16_t)mhz;
}

// ---------------------------------------------------------------------------
// Network and optical drives

namespace {
// Packs the arguments and the result of the call, because OsGuardedCall hands its callback a
// single pointer.
struct ConnectedCall {
  BOOL(WINAPI* proc)(LPDWORD, DWORD);
  DWORD flags;
  BOOL result;
};
void CallConnectedState(void* param) {
  ConnectedCall* call = static_cast<ConnectedCall*>(param);
  call->result = call->proc(&call->flags, 0);
}
}  // namespace

// The return value tells whether the state could be read, and *modem what it was. False therefore
// means unknown, not a connection without a modem.
bool OsGetInternetState(bool* modem) {
  *modem = false;
  HMODULE library = LoadLibraryW(L"wininet.dll");
  if (!library)
    return false;
  ConnectedCall call{};
  call.proc = Proc<BOOL(WINAPI*)(LPDWORD, DWORD)>(library, "InternetGetConnectedState");
  bool worked = false;
  if (call.proc) {
    if (OsGuardedCall(CallConnectedState, &call, nullptr, nullptr, nullptr)) {
      *modem = call.result && (call.flags & 1);
      worked = true;
    } else {
      LogMsg(2, "InternetGetConnectedState() has thrown an exception.");
    }
  }
  FreeLibrary(library);
  return worked;
}

// OR with 0x20 makes the compare ignore case. Reading ahead stays inside the string, because a
// terminator becomes 0x20, fails its compare and stops the test.
static bool ContainsDvd(const char* path) {
  for (const char* p = path; p[0]; ++p) {
    if ((p[0] | 0x20) == 'd' && (p[1] | 0x20) == 'v' && (p[2] | 0x20) == 'd')
      return true;
  }
  return false;
}

// Walks the CD-ROM interfaces that are present, judging a drive first by its device path and then
// by what its driver reports. Returns true once either test gave an answer, so false means
// unknown.
bool OsGetDvdState(bool* dvd) {
  *dvd = false;
  HMODULE library = LoadLibraryW(L"setupapi.dll");
  if (!library)
    return false;
  typedef HDEVINFO(WINAPI * GetClassDevsProc)(const GUID*, PCSTR, HWND, DWORD);
  typedef BOOL(WINAPI * EnumInterfacesProc)(HDEVINFO, PSP_DEVINFO_DATA, const GUID*, DWORD,
                                             PSP_DEVICE_INTERFACE_DATA);
  typedef BOOL(WINAPI * GetDetailProc)(HDEVINFO, PSP_DEVICE_INTERFACE_DATA, PSP_DEVICE_INTERFACE_DETAIL_DATA_A, DWORD,
                                        PDWORD, PSP_DEVINFO_DATA);
  typedef BOOL(WINAPI * DestroyListProc)(HDEVINFO);
  auto getClassDevs = Proc<GetClassDevsProc>(library, "SetupDiGetClassDevsA");
  auto enumInterfaces = Proc<EnumInterfacesProc>(library, "SetupDiEnumDeviceInterfaces");
  auto getDetail = Proc<GetDetailProc>(library, "SetupDiGetDeviceInterfaceDetailA");
  auto getProperty = Proc<void*>(library, "SetupDiGetDeviceRegistryPropertyA");
  auto destroyList = Proc<DestroyListProc>(library, "SetupDiDestroyDeviceInfoList");
  bool worked = false;
  if (getClassDevs && enumInterfaces && getDetail && getProperty && destroyList) {
    static const GUID kCdromClass = {0x4D36E965, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
    static const GUID kCdromInterface = {0x53F56308, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
    HDEVINFO devices = getClassDevs(&kCdromClass, nullptr, nullptr, DIGCF_PRESENT);
    HDEVINFO interfaces = getClassDevs(&kCdromInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (devices != INVALID_HANDLE_VALUE && interfaces != INVALID_HANDLE_VALUE) {
      for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA data;
        memset(&data, 0, sizeof(data));
        data.cbSize = sizeof(data);
        if (!enumInterfaces(interfaces, nullptr, &kCdromInterface, index, &data))
          break;
        DWORD bytes = 0;
        // With no buffer the call is expected to fail with ERROR_INSUFFICIENT_BUFFER and put the
        // needed size in bytes.
        if (!getDetail(interfaces, &data, nullptr, 0, &bytes, nullptr) &&
            GetLastError() != ERROR_INSUFFICIENT_BUFFER)
          break;
        if (bytes < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A))
          break;
        auto* detail = static_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(ALLOCZERO(bytes + 1));
        // The size word names the fixed part of the record: 5 bytes on i686, 8 on x86_64.
        detail->cbSize = sizeof(void*) == 8 ? 8 : 5;
        if (!getDetail(interfaces, &data, detail, bytes, nullptr, nullptr)) {
          FREE(detail);
          break;
        }
        if (ContainsDvd(detail->DevicePath)) {
          *dvd = true;
          worked = true;
        }
        HANDLE device = CreateFileA(detail->DevicePath, GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        // The path lives inside detail, so the block can go only after the open, and it goes
        // before the continue so that no drive leaks it.
        FREE(detail);
        if (device == INVALID_HANDLE_VALUE)
          continue;
        alignas(8) uint8_t media[2048];
        DWORD returned = 0;
        // The answer is read only if at least 8 bytes came back. Type 2 overrides a path that
        // matched, while types other than 2 and 51 change nothing.
        if (DeviceIoControl(device, 0x2D0C04, nullptr, 0, media, sizeof(media), &returned, nullptr) &&
            returned >= 8) {
          DWORD type;
          memcpy(&type, media, 4);
          if (type == 51) {
            *dvd = true;
            worked = true;
          } else if (type == 2) {
            *dvd = false;
            worked = true;
          }
        }
        CloseHandle(device);
        if (*dvd)
          break;
      }
    }
    if (devices != INVALID_HANDLE_VALUE)
      destroyList(devices);
    if (interfaces != INVALID_HANDLE_VALUE)
      destroyList(interfaces);
  }
  FreeLibrary(library);
  return worked;
}

// ---------------------------------------------------------------------------
// Display adapter, video memory and DirectX level

static void GetAdapterInfo(OsSystemInfo* info) {
  HMODULE library = LoadLibraryW(L"d3d8.dll");
  if (!library)
    return;
  typedef IDirect3D8*(WINAPI * CreateProc)(UINT);
  auto create = Proc<CreateProc>(library, "Direct3DCreate8");
  IDirect3D8* d3d = create ? create(120) : nullptr;
  if (d3d) {
    D3DADAPTER_IDENTIFIER8 id;
    memset(&id, 0, sizeof(id));
    if (SUCCEEDED(d3d->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id))) {
      info->displayDeviceId = id.DeviceId;
      info->displayDriverBuild = id.DriverVersion.LowPart & 0xFFFF;
      info->displayVendorId = id.VendorId;
    }
    // Must come before FreeLibrary, since Release runs code inside d3d8.dll.
    d3d->Release();
  }
  FreeLibrary(library);
}

// Rounds to the nearest megabyte by adding half of one, then clamps to 16 bits: 524287 bytes give
// 0, 524288 give 1 and 2^40 give 65535.
uint16_t OsMegabytes(uint64_t bytes) {
  uint64_t mb = (bytes + 524288) >> 20;
  return mb > 0xFFFF ? 0xFFFF : (uint16_t)mb;
}

static void GetVideoMemory(OsSystemInfo* info) {
  HMODULE library = LoadLibraryW(L"ddraw.dll");
  if (!library)
    return;
  typedef HRESULT(WINAPI * CreateProc)(GUID*, IDirectDraw**, IUnknown*);
  auto create = Proc<CreateProc>(library, "DirectDrawCreate");
  IDirectDraw* draw = nullptr;
  if (create && SUCCEEDED(create(nullptr, &draw, nullptr)) && draw) {
    static const GUID kDirectDraw7 = {0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
    IDirectDraw7* draw7 = nullptr;
    // DirectDrawCreate hands out the oldest interface, but GetAvailableVidMem with a DDSCAPS2
    // needs IDirectDraw7. Both references are released before the library goes.
    if (SUCCEEDED(draw->QueryInterface(kDirectDraw7, reinterpret_cast<void**>(&draw7))) && draw7) {
      DDSCAPS2 caps;
      memset(&caps, 0, sizeof(caps));
      caps.dwCaps = 0x10002000;  // 3-D device, local video memory
      DWORD total = 0, available = 0;
      if (SUCCEEDED(draw7->GetAvailableVidMem(&caps, &total, &available)))
        info->videoMemoryMb = OsMegabytes(total);
      draw7->Release();
    }
    draw->Release();
  }
  FreeLibrary(library);
}

void OsGetFileVersion(const char* fileName, uint32_t out[2]) {
  out[0] = out[1] = 0;
  HMODULE library = LoadLibraryW(L"version.dll");
  if (!library)
    return;
  typedef DWORD(WINAPI * SizeProc)(LPCSTR, LPDWORD);
  typedef BOOL(WINAPI * InfoProc)(LPCSTR, DWORD, DWORD, LPVOID);
  typedef BOOL(WINAPI * QueryProc)(LPCVOID, LPCSTR, LPVOID*, PUINT);
  auto getSize = Proc<SizeProc>(library, "GetFileVersionInfoSizeA");
  auto getInfo = Proc<InfoProc>(library, "GetFileVersionInfoA");
  auto query = Proc<QueryProc>(library, "VerQueryValueA");
  if (getSize && getInfo && query) {
    DWORD handle = 0;
    DWORD size = getSize(fileName, &handle);
    if (size && size <= 8192) {
      // Each call has its own block: threads may fill records at once.
      void* block = ALLOC(size);
      VS_FIXEDFILEINFO* fixed = nullptr;
      UINT fixedBytes = 0;
      if (getInfo(fileName, 0, size, block) &&
          query(block, "\\", reinterpret_cast<void**>(&fixed), &fixedBytes) && fixed &&
          fixedBytes >= sizeof(VS_FIXEDFILEINFO)) {
        // The fixed record lies inside block, so its numbers are copied out before FREE.
        // 5.1.2600.901 arrives as 0x00050001 and 0x0A280385.
        out[0] = fixed->dwFileVersionMS;
        out[1] = fixed->dwFileVersionLS;
      }
      FREE(block);
    }
  }
  FreeLibrary(library);
}

bool OsVersionIsAtLeast(const uint32_t version[2], unsigned major, unsigned minor, unsigned build,
                        unsigned revision) {
  if (version[0] >> 16 != major)
    return false;
  uint64_t have = (uint64_t)version[0] << 32 | version[1];
  uint64_t want = (uint64_t)(major & 0xFFFF) << 48 | (uint64_t)(minor & 0xFFFF) << 32 |
                  (uint64_t)(build & 0xFFFF) << 16 | (revision & 0xFFFF);
  return have >= want;
}

// Goes from the newest level down and returns at the first match, so the order of the tests
// matters. A d3d8.dll of 5.1.2600.900 misses 901 but passes 881, which gives 0x8120. Zeros, as
// OsGetFileVersion leaves them for a missing file, match nothing.
uint16_t OsDirectXLevel(const uint32_t d3d9[2], const uint32_t d3d8[2], const uint32_t ddraw[2]) {
  if (d3d9[0])
    return 0x9020;
  if (OsVersionIsAtLeast(d3d8, 4, 8, 1, 901) || OsVersionIsAtLeast(d3d8, 5, 1, 2600, 901))
    return 0x8161;
  if (OsVersionIsAtLeast(d3d8, 4, 8, 1, 881) || OsVersionIsAtLeast(d3d8, 5, 1, 2600, 881))
    return 0x8120;
  if (OsVersionIsAtLeast(ddraw, 4, 8, 0, 400) || OsVersionIsAtLeast(ddraw, 5, 1, 2258, 400))
    return 0x8020;
  return 0;
}

// ---------------------------------------------------------------------------
// The record

void OsGetSystemSummary(OsSystemInfo* info) {
  // Clears padding as well as fields, so whatever the later steps can't find out is reported as 0.
  memset(info, 0, sizeof(*info));
  info->version = 3;
  info->size = sizeof(OsSystemInfo);

  SYSTEM_INFO system;
  GetSystemInfo(&system);
  info->processorCount = (uint8_t)system.dwNumberOfProcessors;

  OsGetCpuInfo(&info->processorFeatures, info->processorVendor, &info->processorSignature);

  typedef LONG(WINAPI * GetVersionProc)(OSVERSIONINFOEXW*);
  // Every Windows process has ntdll loaded, so the handle needs no release. GetVersion is only the
  // fallback, as it may report an older system to a program whose manifest doesn't name the newer
  // one.
  auto rtlGetVersion = Proc<GetVersionProc>(GetModuleHandleW(L"ntdll"), "RtlGetVersion");
  OSVERSIONINFOEXW version;
  memset(&version, 0, sizeof(version));
  version.dwOSVersionInfoSize = sizeof(version);
  static_assert(sizeof(OSVERSIONINFOEXW) == 284);
  if (rtlGetVersion && rtlGetVersion(&version) == 0) {
    info->osMajor = (uint8_t)version.dwMajorVersion;
    info->osMinor = (uint8_t)version.dwMinorVersion;
  } else {
    DWORD classic = GetVersion();
    info->osMajor = (uint8_t)classic;
    info->osMinor = (uint8_t)(classic >> 8);
  }

  MEMORYSTATUS memory;
  memset(&memory, 0, sizeof(memory));
  memory.dwLength = sizeof(memory);
  GlobalMemoryStatus(&memory);
  info->memoryMb = OsMegabytes(memory.dwTotalPhys);
}

void OsGetSystemInfo(OsSystemInfo* info) {
  // Must come first: it clears the whole record, and the clock is measured only if the features it
  // fills in include the time-stamp counter.
  OsGetSystemSummary(info);
  if (info->processorFeatures & OS_CPU_TSC)
    info->processorMhz = MeasureMhz();

  // Needs no start value, since both queries set it false before anything else. For each of them
  // one flag means unknown, the other means yes, and neither means no.
  bool found;
  if (!OsGetInternetState(&found))
    info->flags |= OS_SYSINFO_NO_NET_STATE;
  else if (found)
    info->flags |= OS_SYSINFO_MODEM;
  if (!OsGetDvdState(&found))
    info->flags |= OS_SYSINFO_NO_DRIVE_LIST;
  else if (found)
    info->flags |= OS_SYSINFO_DVD;

  GetAdapterInfo(info);
  GetVideoMemory(info);

  uint32_t d3d9[2], d3d8[2], ddraw[2];
  OsGetFileVersion("d3d9.dll", d3d9);
  OsGetFileVersion("d3d8.dll", d3d8);
  OsGetFileVersion("ddraw.dll", ddraw);
  info->directXLevel = OsDirectXLevel(d3d9, d3d8, ddraw);

  memcpy(info->soundDeviceName, s_soundName, sizeof(s_soundName));
  memcpy(info->soundDeviceVendor, s_soundVendor, sizeof(s_soundVendor));
  info->soundDeviceNumbers = s_soundNumbers;
}

// ---------------------------------------------------------------------------
// Language and country

unsigned OsLanguageFromLcid(unsigned lcid) {
  // An LCID holds the primary language in its low 10 bits and the sublanguage in the next 6:
  // 0x0804 splits into 4 and 2 and gives 7.
  unsigned primary = lcid & 0x3FF;
  unsigned sub = (lcid >> 10) & 0x3F;
  switch (primary) {
    case 3: case 10: case 45: case 86: return 5;
    case 4:
      if (sub == 2 || sub == 4)
        return 7;
      if (sub == 1 || sub == 3 || sub == 5)
        return 6;
      return 0;
    case 7: return 3;
    case 12: return 2;
    case 16: return 4;
    case 17: return 8;
    case 18: return 1;
    case 21: return 9;
    case 25: return 10;
    default: return 0;
  }
}

unsigned OsGetUserLanguage() { return OsLanguageFromLcid(GetUserDefaultLCID()); }

// These groups are numbered apart from the languages of OsLanguageFromLcid, so the two results
// must not be compared.
unsigned OsCodePageGroup(unsigned codePage) {
  switch (codePage) {
    case 932: return 5;
    case 936: return 4;
    case 949: return 2;
    case 950: return 3;
    case 1250: return 6;
    case 1251: return 7;
    case 1252: return 1;
    default: return 0;
  }
}

unsigned OsGetCodePageLanguage() { return OsCodePageGroup(GetACP()); }

int OsCountryGroup(const char* countryText) {
  // Base 0 lets a prefix choose the base: "0x52" is 82, while "082" is read as octal, stops at the
  // 8 and gives 0. Text without digits also gives 0 and ends as -1.
  long value = strtol(countryText, nullptr, 0);
  if (value == 1 || value == 2)
    return 0;
  if (value == 82)
    return 1;
  return -1;
}

int OsGetUserCountry() {
  char text[17];
  // 16 of the 17 bytes are offered, which leaves text[16] for the terminator. A failed query gives
  // the same -1 as an unlisted country.
  if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTCOUNTRY, text, 16))
    return -1;
  text[16] = 0;
  return OsCountryGroup(text);
}
