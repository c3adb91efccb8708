#pragma once
// Two small status controls placed by name: "DnStat", the download status
// indicator (a 16 x 16 icon coloured by the game connection's latency, a
// download picture while data files arrive in the background, and a tooltip
// with the frame rate, latency, server address and amount downloaded), and
// "StClock", the clock (local or server time by the clock preference,
// refreshed every second).

#include <cstdint>

struct FrameMsgHdr;
typedef uint32_t FrameId;

int  UiDnStatProc(const FrameMsgHdr* hdr, void* data, void* result);
int  UiStClockProc(const FrameMsgHdr* hdr, void* data, void* result);
// Turns the indicator's download watch on or off; off stops the progress
// tracking it started.
void DnStatEnable(bool enable);

// What both controls answer the same way: frame message 51 places child 0
// in the client rectangle by the margins flags; 52 is passed on first and
// answered with the size (null: the whole available size).
void UiStatusArrangeChild(FrameId frameId, const void* arrange, uint32_t marginsFlags);
int  UiStatusMeasure(const FrameMsgHdr* hdr, void* data, void* result, const float* size);

// The rules of the indicator and the clock, Windows-free.
enum : uint32_t {
  UI_DNSTAT_BANDS  = 3,  // icon images: below 250 ms, below 750 ms, slower
  UI_DNSTAT_NO_ICON = 3,
};
// The icon band of a latency sample; no icon while neither the sample nor
// its average is known (both 0).
uint32_t UiDnStatBand(uint32_t latency, uint32_t average);

// The amount downloaded as shown: below 1,024,000 bytes whole kilobytes
// (text 47336, first = bytes / 1024), else megabytes with one decimal (text
// 47337, first = bytes / 1,024,000, tenth = (bytes / 102,400) mod 10).
struct UiDnStatSize {
  uint32_t textId;
  uint32_t first;  // clamped to 32 bits
  uint32_t tenth;
};
UiDnStatSize UiDnStatSizeOf(uint64_t bytes);

// The download layer counts the bytes since tracking began in 32 bits; the
// indicator keeps 64. The count only grows while tracking and reads 0 when
// nothing is transferring: a smaller non-zero count has wrapped past 4 GiB.
uint64_t UiDnStatExtendCount(uint64_t previous, uint32_t count);

// Preference values of the clock mode.
enum : uint32_t { UI_CLOCK_NONE = 0, UI_CLOCK_LOCAL = 1, UI_CLOCK_SERVER = 2 };
enum : uint32_t { UI_CLOCK_FLAG_SERVER = 8 };
// The time and text flags the clock shows for the mode; false (hidden) for
// any mode but local and server time.
bool UiStClockChoose(uint32_t mode, uint32_t localeFlags, uint64_t localTime, uint64_t serverTime, uint64_t* time,
                     uint32_t* flags);
