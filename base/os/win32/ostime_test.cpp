/*
 * Checks the time, counter, precision and name functions against values worked out independently
 * of them. DaysFromCivil supplies a second calendar, and packed dates are run through file times
 * to descriptions and back to compare with it. Where the result depends on the machine, such as
 * the locale or time zone, only its bounds are tested. The tests that change the floating-point
 * precision or the application info put the old state back at the end.
 */
#include "base/os/ostime.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <random>

namespace {

// Days since 1970-01-01 of a civil date (an independent proleptic Gregorian
// computation).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so January and February belong to the year before and the leap day
  // comes last.
  y -= m <= 2;
  // Rounds down for negative years too, where plain division would round towards zero.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = (unsigned)(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 is the day number of 1970-01-01. For that date
  // the era is 4 and the day of the era 135080, so 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + (int64_t)doe - 719468;
}

// Seconds must be 0 because packed dates carry whole minutes only.
void ExpectDesc(const OsTimeDesc& desc, unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute) {
  EXPECT_EQ(year, desc.year);
  EXPECT_EQ(month, desc.month);
  EXPECT_EQ(day, desc.day);
  EXPECT_EQ(hour, desc.hour);
  EXPECT_EQ(minute, desc.minute);
  EXPECT_EQ(0u, desc.second);
}

}  // namespace

TEST(OsTime, PackedDates) {
  OsTimeDesc desc;
  OsTimeToDesc(OsTimePackedToFileTime(0), &desc);
  ExpectDesc(desc, 1900, 1, 1, 0, 0);
  EXPECT_EQ(1u, desc.dayOfWeek);  // a Monday
  OsTimeToDesc(OsTimePackedToFileTime(90u << 16 | 1), &desc);
  ExpectDesc(desc, 1900, 1, 2, 1, 30);

  // Random packed dates against the independent calendar.
  std::mt19937 random(7);
  const int64_t days1900 = DaysFromCivil(1900, 1, 1);
  for (int i = 0; i < 2000; ++i) {
    // Minutes stay below 1440, as more would carry into the next day and upset the date
    // comparison.
    uint32_t days = random() & 0xFFFF, minute = random() % 1440;
    OsTimeToDesc(OsTimePackedToFileTime(minute << 16 | days), &desc);
    EXPECT_EQ(days1900 + days, DaysFromCivil(desc.year, desc.month, desc.day)) << days;
    EXPECT_EQ(minute, desc.hour * 60 + desc.minute);
    // Day 0 is a Monday, numbered 1 with Sunday as 0, hence the shift by one.
    EXPECT_EQ((uint32_t)((days + 1) % 7), desc.dayOfWeek);
    EXPECT_EQ(OsTimePackedToFileTime(minute << 16 | days), OsTimeDescToFileTime(desc));
  }
}

TEST(OsTime, DescriptionsToFileTimes) {
  OsTimeDesc desc{2026, 12, 12, 99, 3, 52, 16};  // the day of the week is ignored
  uint64_t expected = (uint64_t)(DaysFromCivil(2026, 12, 12) - DaysFromCivil(1601, 1, 1)) * 864000000000ull +
                      (3 * 3600 + 52 * 60 + 16) * 10000000ull;
  EXPECT_EQ(expected, OsTimeDescToFileTime(desc));
  OsTimeDesc bad{2026, 13, 1, 0, 0, 0, 0};
  EXPECT_EQ(0u, OsTimeDescToFileTime(bad));
  // Cut to 16 bits this year would be 2026 and pass as valid.
  OsTimeDesc worse{0x10000 + 2026, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(0u, OsTimeDescToFileTime(worse));

  // Local time differs from UTC by the zone's bias only.
  OsTimeDesc utc, local;
  OsTimeToDesc(expected, &utc);
  OsTimeToLocalDesc(expected, &local);
  // Both descriptions go through the same conversion back, so the difference left is the zone's
  // bias in 100 ns ticks.
  int64_t shift = (int64_t)OsTimeDescToFileTime(local) - (int64_t)OsTimeDescToFileTime(utc);
  EXPECT_EQ(0, shift % 600000000);  // whole minutes
  // The widest offset in use is UTC+14.
  EXPECT_LE(shift < 0 ? -shift : shift, 14 * 3600 * 10000000ll);
}

TEST(OsTime, LocaleFormatFlags) {
  // Bit 1 is the 24-hour clock, 2 the am/pm mark and 4 the two-digit hour. "hh:mm" yields 4 alone,
  // having neither H nor t.
  const struct {
    const char* format;
    unsigned flags;
  } cases[] = {{"H:mm:ss", 1}, {"HH:mm:ss", 5}, {"h:mm:ss tt", 2}, {"hh:mm:ss tt", 6}, {"hh:mm", 4}, {"", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(c.flags, OsTimeFormatFlags(c.format)) << c.format;
  EXPECT_LE(OsTimeGetLocaleFormat(), 7u);
}

TEST(OsTime, CounterConversions) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  // Counts are built from the real frequency, so f ticks are one second on any machine.
  uint64_t f = (uint64_t)frequency.QuadPart;
  uint64_t a = OsTimeGetCounter(), b = OsTimeGetCounter();
  EXPECT_LE(a, b);
  EXPECT_EQ(1000000u, OsTimeCounterToMicroseconds(f));
  EXPECT_EQ(1500u, OsTimeCounterToMilliseconds(f + f / 2));
  // A long uptime does not overflow the product.
  EXPECT_EQ(10000000000000ull, OsTimeCounterToMicroseconds(f * 10000000));
}

TEST(OsTime, FpuPrecision) {
  // Kept to be restored at the end, since the control word belongs to the thread and would carry
  // over into later tests.
  unsigned current = OsFpuGetPrecision();
  EXPECT_EQ(current, OsFpuSetPrecision(current));
  EXPECT_EQ(current, OsFpuSetPrecision(0));
  EXPECT_EQ(0u, OsFpuGetPrecision());
  // In the x87 precision field 0 selects single and 0x200 double precision. Each set returns the
  // value of the one before.
  EXPECT_EQ(0u, OsFpuSetPrecision(0x200));
  EXPECT_EQ(0x200u, OsFpuGetPrecision());
  OsFpuSetPrecision(current);
  EXPECT_EQ(current, OsFpuGetPrecision());
}

TEST(OsTime, GuidsNamesAndAppInfo) {
  uint8_t a[16], b[16], zero[16] = {};
  EXPECT_TRUE(OsCreateGuid(a));
  EXPECT_TRUE(OsCreateGuid(b));
  EXPECT_NE(0, memcmp(a, zero, 16));
  EXPECT_NE(0, memcmp(a, b, 16));

  wchar_t name[257];
  OsGetComputerName(257, name);
  EXPECT_NE(0, name[0]);
  OsGetUserName(257, name);
  EXPECT_NE(0, name[0]);
  // The buffer still holds the full name from the call before, so the zero at index 2 shows where
  // the shorter limit cut it.
  OsGetUserName(3, name);
  EXPECT_NE(0, name[0]);
  EXPECT_EQ(0, name[2]);

  EXPECT_STREQ("The application", OsGetAppName());
  EXPECT_EQ(0u, OsGetAppFlags());
  OsSetAppInfo("Orvanta", 1);
  EXPECT_STREQ("Orvanta", OsGetAppName());
  EXPECT_EQ(1u, OsGetAppFlags());
  // Puts the defaults back, so the checks above also hold when the test is repeated in one
  // process.
  OsSetAppInfo("The application", 0);
}
