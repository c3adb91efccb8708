// Dates, clock formats, the performance counter, the floating-point
// precision, unique ids, machine and user names, file permissions and the
// application info of crash reports.
#include "base/os/ostime.h"

#include <windows.h>
#include <cstdio>
#include <cstring>

#include "base/os/codepage.h"
#include "base/rtl/err.h"

// Ticks of 100 ns from 1601-01-01, where file times start, to 1900-01-01: 109207 days *
// 864000000000.
static constexpr uint64_t kFileTime1900 = 94354848000000000ull;
static constexpr uint64_t kTicksPerDay = 864000000000ull;
static constexpr uint64_t kTicksPerMinute = 600000000ull;

// The low 16 bits are days since 1900-01-01 and the high 16 bits are minutes. With 90 << 16 | 1
// the result is 1900-01-02 01:30. Minutes of 1440 and up are not rejected but run on into the
// following days. Both halves are widened before the multiplication, which would overflow 32 bits.
uint64_t OsTimePackedToFileTime(uint32_t packed) {
  return (uint64_t)(packed & 0xFFFF) * kTicksPerDay + (uint64_t)(packed >> 16) * kTicksPerMinute + kFileTime1900;
}

static void DescFromSystemTime(const SYSTEMTIME& time, OsTimeDesc* desc) {
  desc->year = time.wYear;
  desc->month = time.wMonth;
  desc->day = time.wDay;
  desc->dayOfWeek = time.wDayOfWeek;
  desc->hour = time.wHour;
  desc->minute = time.wMinute;
  desc->second = time.wSecond;
}

static FILETIME ToFileTime(uint64_t value) {
  FILETIME time;
  time.dwLowDateTime = (DWORD)value;
  time.dwHighDateTime = (DWORD)(value >> 32);
  return time;
}

// A file time that Windows cannot convert, such as one with the top bit set, gives a description
// of all zeros. Its month 0 tells it from a real date.
void OsTimeToDesc(uint64_t fileTime, OsTimeDesc* desc) {
  ASSERT(desc);
  FILETIME time = ToFileTime(fileTime);
  SYSTEMTIME system;
  if (!FileTimeToSystemTime(&time, &system))
    memset(&system, 0, sizeof(system));
  DescFromSystemTime(system, desc);
}

void OsTimeToLocalDesc(uint64_t fileTime, OsTimeDesc* desc) {
  ASSERT(desc);
  FILETIME time = ToFileTime(fileTime), local;
  // Without a local conversion the UTC time is shown instead. Windows applies the bias in force
  // now, not the one in force on the date converted.
  if (!FileTimeToLocalFileTime(&time, &local))
    local = time;
  SYSTEMTIME system;
  if (!FileTimeToSystemTime(&local, &system))
    memset(&system, 0, sizeof(system));
  DescFromSystemTime(system, desc);
}

uint64_t OsTimeDescToFileTime(const OsTimeDesc& desc) {
  // The fields are narrowed to 16 bits below, so larger ones are refused first: year 0x10000 +
  // 2026 would otherwise turn into 2026.
  if (desc.year > 0xFFFF || desc.month > 0xFFFF || desc.day > 0xFFFF || desc.hour > 0xFFFF ||
      desc.minute > 0xFFFF || desc.second > 0xFFFF)
    return 0;
  // The day of the week stays 0, since SystemTimeToFileTime ignores it, and so do the
  // milliseconds.
  SYSTEMTIME system{};
  system.wYear = (WORD)desc.year;
  system.wMonth = (WORD)desc.month;
  system.wDay = (WORD)desc.day;
  system.wHour = (WORD)desc.hour;
  system.wMinute = (WORD)desc.minute;
  system.wSecond = (WORD)desc.second;
  FILETIME time;
  // Fails for impossible dates such as month 13. The 0 returned is also the file time of
  // 1601-01-01 00:00, so that moment cannot be told from an error.
  if (!SystemTimeToFileTime(&system, &time))
    return 0;
  return (uint64_t)time.dwHighDateTime << 32 | time.dwLowDateTime;
}

// The pair search accepts either case, and a capital H takes precedence over t. "HH:mm:ss" gives
// OS_TIME_HH and OS_TIME_24HOUR, "h:mm tt" gives OS_TIME_AMPM alone. The loop tests p[0] first, so
// an empty string is never read past its end.
unsigned OsTimeFormatFlags(const char* format) {
  unsigned flags = 0;
  for (const char* p = format; p[0] && p[1]; ++p) {
    if ((p[0] == 'h' || p[0] == 'H') && (p[1] == 'h' || p[1] == 'H')) {
      flags = OS_TIME_HH;
      break;
    }
  }
  if (strchr(format, 'H'))
    flags |= OS_TIME_24HOUR;
  else if (strchr(format, 't'))
    flags |= OS_TIME_AMPM;
  return flags;
}

unsigned OsTimeGetLocaleFormat() {
  char format[81];
  // One byte of the buffer is held back for the terminator set below. A failed query leaves an
  // empty format, hence no flags.
  if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, format, 80))
    format[0] = 0;
  format[80] = 0;
  return OsTimeFormatFlags(format);
}

uint64_t OsTimeGetCounter() {
  LARGE_INTEGER count;
  BOOL result = QueryPerformanceCounter(&count);
  ASSERT(result);
  return (uint64_t)count.QuadPart;
}

static uint64_t CounterFrequency() {
  LARGE_INTEGER frequency;
  BOOL result = QueryPerformanceFrequency(&frequency);
  ASSERT(result);
  ASSERT(frequency.QuadPart > 0);
  return (uint64_t)frequency.QuadPart;
}

// count * scale / frequency without overflowing the product: the quotient
// and the remainder are scaled apart (exact while the result fits).
static uint64_t ScaleCount(uint64_t count, uint64_t scale) {
  uint64_t frequency = CounterFrequency();
  // With a frequency of 10000000, a count of 25000000 and a scale of 1000 this is 2 * 1000 +
  // 5000000 * 1000 / 10000000 = 2500. The remainder is below the frequency, so its product stays
  // under frequency * scale however large the count is.
  return count / frequency * scale + count % frequency * scale / frequency;
}

uint64_t OsTimeCounterToMicroseconds(uint64_t count) { return ScaleCount(count, 1000000); }
// The cast wraps after 2^32 ms, about 49.7 days of counter time.
uint32_t OsTimeCounterToMilliseconds(uint64_t count) { return (uint32_t)ScaleCount(count, 1000); }

// The precision is read and written in the x87 control word itself on both
// targets: the C run time's _controlfp refuses the precision mask on
// x86_64. SSE arithmetic, which the program's own code uses, is unaffected;
// the setting matters to x87 code such as the graphics drivers'.
static unsigned short ReadControlWord() {
  unsigned short word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

unsigned OsFpuGetPrecision() { return ReadControlWord() & OS_FPU_PRECISION_MASK; }

// Returns the old precision bits in place, unshifted, so a caller restores them by passing the
// result back. Bits outside the mask are dropped from the argument and kept in the control word.
unsigned OsFpuSetPrecision(unsigned precision) {
  unsigned short word = ReadControlWord();
  unsigned previous = word & OS_FPU_PRECISION_MASK;
  precision &= OS_FPU_PRECISION_MASK;
  if (precision != previous) {
    word = (unsigned short)((word & ~OS_FPU_PRECISION_MASK) | precision);
    asm volatile("fldcw %0" : : "m"(word));
  }
  return previous;
}

bool OsCreateGuid(uint8_t guid[16]) {
  typedef HRESULT(WINAPI * CreateGuidProc)(GUID*);
  // Looked up on the first call and kept. The library is never freed, so the pointer stays valid;
  // a failed lookup is tried again on the next call.
  static CreateGuidProc s_createGuid;
  if (!s_createGuid) {
    HMODULE ole = LoadLibraryW(L"ole32.dll");
    if (ole)
      s_createGuid = reinterpret_cast<CreateGuidProc>(reinterpret_cast<void*>(GetProcAddress(ole, "CoCreateGuid")));
  }
  GUID value;
  if (!s_createGuid || FAILED(s_createGuid(&value))) {
    memset(guid, 0, 16);
    return false;
  }
  // Copies the memory layout. The first three GUID fields are little-endian there, so the bytes do
  // not follow the order of the printed form.
  memcpy(guid, &value, 16);
  return true;
}

void OsGetComputerName(unsigned size, wchar_t* dest) {
  // A size of 0 leaves no room even for a terminator, so dest is not touched.
  if (!size)
    return;
  char name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD chars = sizeof(name);
  if (!GetComputerNameA(name, &chars))
    name[0] = 0;
  OsStrToWide(dest, name, size);
}

void OsGetUserName(unsigned size, wchar_t* dest) {
  if (!size)
    return;
  char name[257];
  DWORD chars = sizeof(name);
  // On failure the empty string is converted instead, so no uninitialised bytes reach dest.
  if (!GetUserNameA(name, &chars))
    name[0] = 0;
  OsStrToWide(dest, name, size);
}

void OsFileAllowEveryone(const wchar_t* path) {
  if (OsIsAnsiMode())
    return;  // the Windows 95 family has no access lists
  SECURITY_DESCRIPTOR descriptor;
  if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION))
    return;
  // A list marked present but null grants everyone full access. An empty list would instead deny
  // everyone.
  if (!SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE))
    return;
  // The result is dropped, so callers do not learn whether the permissions changed.
  SetFileSecurityW(path, DACL_SECURITY_INFORMATION, &descriptor);
}

