// Dates, clock times, durations and elapsed times as coded texts.
#include "base/os/ostime.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/text/text.h"
#include "ov/const/constdata.h"

namespace {

// Ids of coded texts. The TextEncodeF calls below follow the id with pairs of parameter number and
// value and end the list with 0. Parameters 1 to 4 carry numbers, 7 to 9 digit strings, and 10 to
// 12 texts that are already encoded.
enum : uint32_t {
  TEXT_DATE = 1631,
  TEXT_DATE_SHORT = 1630,
  TEXT_DATE_SHORT_ALT = 61774,
  TEXT_DURATION_MS = 31896,
  TEXT_DURATION_HMS = 31895,
  TEXT_ELAPSED = 1635,
  TEXT_HOURS_MINUTES = 59835,
  TEXT_HOURS = 1638,
  TEXT_MINUTES = 1637,
  TEXT_CLOCK_AMPM = 1634,
  TEXT_AM = 1632,
  TEXT_PM = 1633,
  TEXT_CLOCK = 100275,
};

// Times come from servers: one the system cannot convert has no month.
bool Convert(uint64_t time, bool secondConversion, OsTimeDesc* desc) {
  if (secondConversion)
    OsTimeToDesc(time, desc);
  else
    OsTimeToLocalDesc(time, desc);
  // Month and weekday go on to index the name tables, whose getters assert their range. Callers
  // show CONST_TEXT_NONE when this check fails.
  if (desc->month >= 1 && desc->month <= 12 && desc->dayOfWeek < 7)
    return true;
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(2, "Time 0x%llx cannot be shown as a date", (unsigned long long)time);
  }
  return false;
}

// Returned by value, so a caller can hold hours, minutes and seconds at once. Ten digits of the
// largest uint32_t and the terminator fit.
struct Digits {
  wchar_t text[12];
};

// Decimal digits, at least minDigits of them.
Digits Format(uint32_t value, unsigned minDigits) {
  wchar_t reversed[12];
  unsigned n = 0;
  // Digits come out lowest first and are reversed below: 7 with minDigits 2 gives 7, 0 and then
  // "07". The do loop makes value 0 yield a digit.
  do {
    reversed[n++] = (wchar_t)(L'0' + value % 10);
    value /= 10;
  } while (value || n < minDigits);
  Digits d;
  for (unsigned i = 0; i < n; ++i)
    d.text[i] = reversed[n - 1 - i];
  d.text[n] = 0;
  return d;
}

Digits Two(uint32_t value) { return Format(value, 2); }
Digits Plain(uint32_t value) { return Format(value, 1); }

}  // namespace

uint32_t ConstTimeGetMonthName(uint32_t month, bool alternative) {
  ASSERT(month);
  ASSERTMSG(month <= 12, "month < arrsize(s_monthStr)");
  // The table holds two runs of 13 entries, each with an unused entry 0, so the alternative name
  // of month 1 is at 14 and that of month 12 at 25.
  return kMonthText[alternative ? month + 13 : month];
}

uint32_t ConstTimeGetDayName(uint32_t dayOfWeek) {
  ASSERTMSG(dayOfWeek < arrsize(kDayText), "dayOfWeek < arrsize(s_dayStr)");
  return kDayText[dayOfWeek];
}

const wchar_t* ConstTimeFormatDate(uint64_t time) {
  OsTimeDesc desc;
  if (!Convert(time, false, &desc))
    return TextEncode(CONST_TEXT_NONE);
  const wchar_t* day = TextEncode(ConstTimeGetDayName(desc.dayOfWeek));
  const wchar_t* month = TextEncode(ConstTimeGetMonthName(desc.month, false));
  return TextEncodeF(TEXT_DATE, 10, day, 12, month, 2, desc.day, 4, desc.year, 0);
}

const wchar_t* ConstTimeFormatDateShort(uint64_t time, bool flag) {
  OsTimeDesc desc;
  if (!Convert(time, false, &desc))
    return TextEncode(CONST_TEXT_NONE);
  return TextEncodeF(flag ? TEXT_DATE_SHORT : TEXT_DATE_SHORT_ALT, 2, desc.day, 3, desc.month, 4, desc.year, 0);
}

const wchar_t* ConstTimeFormatDuration(uint32_t seconds) {
  // Hours are not wrapped into days. 3725 seconds give 01, 02 and 05; 125 seconds have no hour and
  // give 02 and 05.
  const uint32_t hours = seconds / 3600;
  Digits m = Two(seconds / 60 % 60), s = Two(seconds % 60);
  if (!hours)
    return TextEncodeF(TEXT_DURATION_MS, 7, m.text, 8, s.text, 0);
  // With hours present, minutes move from parameter 7 to 8 and seconds from 8 to 9.
  Digits h = Two(hours);
  return TextEncodeF(TEXT_DURATION_HMS, 7, h.text, 8, m.text, 9, s.text, 0);
}

const wchar_t* ConstTimeFormatElapsedDesc(const ConstElapsedDesc& desc) {
  ASSERTMSG(desc.timeUnit < arrsize(kUnitText), "simpleElapsedDesc.timeUnit < arrsize(s_unitStrs)");
  const wchar_t* unit = TextEncode(kUnitText[desc.timeUnit]);
  return TextEncodeF(TEXT_ELAPSED, 1, desc.count, 10, unit, 0);
}

const wchar_t* ConstTimeFormatElapsed(uint32_t seconds) {
  TimeSpan span;
  TimeFormatSpan(seconds, &span);
  // The unit is used as an index into kUnitText, so the unit numbering of TimeSpan must match that
  // table.
  return ConstTimeFormatElapsedDesc({(uint32_t)span.unit, span.value});
}

// Leftover seconds are dropped, and an hour count of 0 is still passed: 3725 gives 1 and 2, 59
// gives 0 and 0.
const wchar_t* ConstTimeFormatHoursMinutes(uint32_t seconds) {
  const wchar_t* hours = TextEncodeF(TEXT_HOURS, 1, seconds / 3600, 0);
  const wchar_t* minutes = TextEncodeF(TEXT_MINUTES, 1, seconds / 60 % 60, 0);
  return TextEncodeF(TEXT_HOURS_MINUTES, 10, hours, 11, minutes, 0);
}

const wchar_t* ConstTimeFormatClock(uint64_t time, uint32_t flags) {
  const bool use24 = flags & CONST_TIME_CLOCK_24HOUR;
  const bool showAmPm = flags & CONST_TIME_CLOCK_AMPM;
  ASSERT(!showAmPm || !use24);
  OsTimeDesc desc;
  if (!Convert(time, flags & CONST_TIME_CLOCK_SECOND_CONVERSION, &desc))
    return TextEncode(CONST_TEXT_NONE);
  uint32_t hour = desc.hour;
  if (!use24) {
    // Hours 0 and 12 both become 12, and 13 becomes 1.
    hour %= 12;
    if (!hour)
      hour = 12;
  }
  Digits h = (flags & CONST_TIME_CLOCK_PAD_HOUR) ? Two(hour) : Plain(hour);
  Digits m = Two(desc.minute);
  if (!showAmPm)
    return TextEncodeF(TEXT_CLOCK, 7, h.text, 8, m.text, 0);
  // The half of the day comes from desc.hour, because the reduced hour no longer tells 1 from 13.
  const wchar_t* ampm = TextEncode(desc.hour < 12 ? TEXT_AM : TEXT_PM);
  return TextEncodeF(TEXT_CLOCK_AMPM, 7, h.text, 8, m.text, 10, ampm, 0);
}
