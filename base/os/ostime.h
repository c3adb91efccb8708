#pragma once
// Calendar dates, clock formats, the high-resolution counter, the
// floating-point precision, unique ids, machine and user names, file
// permissions and the application info that crash reports print.

#include <cstdint>

// File time: 100-nanosecond intervals since 1601-01-01 00:00 UTC.
// Packed date: low 16 bits days since 1900-01-01, high 16 bits minute of day.
struct OsTimeDesc {
  uint32_t year;
  uint32_t month;      // 1..12
  uint32_t day;        // 1..31
  uint32_t dayOfWeek;  // 0 = Sunday
  uint32_t hour;
  uint32_t minute;
  uint32_t second;
};

uint64_t OsTimePackedToFileTime(uint32_t packed);
void     OsTimeToDesc(uint64_t fileTime, OsTimeDesc* desc);       // UTC
void     OsTimeToLocalDesc(uint64_t fileTime, OsTimeDesc* desc);  // local time
uint64_t OsTimeDescToFileTime(const OsTimeDesc& desc);            // 0 on failure

enum : unsigned {
  OS_TIME_24HOUR = 1,  // the user's time format uses 'H'
  OS_TIME_AMPM   = 2,  // it uses an AM/PM marker 't' (only without 'H')
  OS_TIME_HH     = 4,  // it contains "hh" (two-digit hours)
};
unsigned OsTimeGetLocaleFormat();
unsigned OsTimeFormatFlags(const char* format);

uint64_t OsTimeGetCounter();
uint64_t OsTimeCounterToMicroseconds(uint64_t count);
uint32_t OsTimeCounterToMilliseconds(uint64_t count);

// Precision control of the floating-point unit (mask 0x300: 0 single,
// 0x200 double, 0x300 extended), as the x87 control word holds it.
enum : unsigned { OS_FPU_PRECISION_MASK = 0x300 };
unsigned OsFpuGetPrecision();
unsigned OsFpuSetPrecision(unsigned precision);  // returns the previous bits

bool OsCreateGuid(uint8_t guid[16]);
void OsGetComputerName(unsigned size, wchar_t* dest);
void OsGetUserName(unsigned size, wchar_t* dest);
void OsFileAllowEveryone(const wchar_t* path);

void        OsSetAppInfo(const char* name, uint32_t flags);
const char* OsGetAppName();
uint32_t    OsGetAppFlags();
