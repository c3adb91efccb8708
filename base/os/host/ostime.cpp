// Host stand-ins for the calendar conversions: both give UTC, so that tests
// do not depend on the machine's time zone. Times past the range that
// Windows converts (2^63 and more) fail as there: the description is zeroed.
#include <cstring>

#include "base/os/ostime.h"

namespace {

constexpr uint64_t kTicksPerSecond = 10000000;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDays1601To1970 = 134774;

// Civil date of days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(int64_t z, uint32_t* y, uint32_t* m, uint32_t* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = (uint32_t)(doy - (153 * mp + 2) / 5 + 1);
  *m = (uint32_t)(mp < 10 ? mp + 3 : mp - 9);
  *y = (uint32_t)(yoe + era * 400 + (*m <= 2));
}

}  // namespace

void OsTimeToDesc(uint64_t fileTime, OsTimeDesc* desc) {
  memset(desc, 0, sizeof(*desc));
  if (fileTime >> 63)
    return;
  const uint64_t seconds = fileTime / kTicksPerSecond;
  const int64_t days = (int64_t)(seconds / 86400);
  const uint32_t secondOfDay = (uint32_t)(seconds % 86400);
  CivilFromDays(days - kDays1601To1970, &desc->year, &desc->month, &desc->day);
  desc->dayOfWeek = (uint32_t)((days + 1) % 7);  // 1601-01-01 was a Monday
  desc->hour = secondOfDay / 3600;
  desc->minute = secondOfDay / 60 % 60;
  desc->second = secondOfDay % 60;
}

void OsTimeToLocalDesc(uint64_t fileTime, OsTimeDesc* desc) { OsTimeToDesc(fileTime, desc); }

// Days since 1900 in the low half, minutes in the high half, as on Windows.
uint64_t OsTimePackedToFileTime(uint32_t packed) {
  return (uint64_t)(packed & 0xFFFF) * 864000000000ull + (uint64_t)(packed >> 16) * 600000000ull +
         94354848000000000ull;
}
