#pragma once
// Time for game code. While event contexts run, the answers come from the
// current property context's clock, which the scheduler advances by each
// tick's elapsed time; otherwise from the platform clocks. Calendar values
// count from 2001-01-01 00:00 UTC.

#include <cstdint>

// 2001-01-01 00:00 UTC as a file time (100-ns units since 1601) and in minutes.
constexpr uint64_t TIME_EPOCH_FILETIME = 126227808000000000ull;
constexpr uint32_t TIME_EPOCH_MINUTES = 210379680u;
constexpr uint64_t TIME_FILETIME_PER_SECOND = 10000000u;

enum TimeUnit {
  TIME_UNIT_SECONDS,
  TIME_UNIT_MINUTES,
  TIME_UNIT_HOURS,
  TIME_UNIT_DAYS,
  TIME_UNIT_WEEKS,
  TIME_UNIT_MONTHS,
  TIME_UNIT_YEARS,
  TIME_NUM_UNITS
};

struct TimeSpan {
  TimeUnit unit;
  uint32_t value;
};

// The clock kept in a property context: real time 0 means not started.
struct TimeContextClock {
  uint64_t realTime;  // file time
  uint32_t ms;
};

uint32_t TimeGetMs();
uint32_t TimeGetMsPlatform();
uint64_t TimeGetFileTime();
uint32_t TimeGetSeconds();
uint32_t TimeGetMinutes();
uint64_t TimeSecondsToFileTime(uint32_t seconds);
uint32_t TimeFileTimeToSeconds(uint64_t fileTime);
void     TimeFormatSpan(uint32_t seconds, TimeSpan* span);

void     TimeContextStart(uint64_t realTime, uint32_t ms);
uint32_t TimeContextAdvance(uint32_t elapsedMs);
void     TimeSourceSetContext();
void     TimeSourceSetPlatform();
