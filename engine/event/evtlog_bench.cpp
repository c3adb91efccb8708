// Event log benchmarks: recording cost per event beside fwrite of the same
// bytes to a buffered file, and parsing cost per byte beside memcpy.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/event/evtlog.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A tick's worth of events: update, mouse move, frame, frame sample.
struct Event {
  uint32_t id, bytes;
};
// Sizes must agree with s_sizeof, or the append asserts. All four ids have a fixed size, so a tick
// takes 5 + 25 + 5 + 9 = 44 bytes.
const Event kEvents[] = {{1, 4}, {31, 24}, {2, 4}, {41, 8}};

}  // namespace

int main() {
  constexpr uint32_t TICKS = 500000;
  const uint32_t     payload[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint64_t           events = 0, recorded = 0;

  EvtRecorder recorder;
  auto        t0 = Clock::now();
  for (uint32_t i = 0; i < TICKS; ++i)
    for (const Event& e : kEvents) {
      // The recorder's default limit is the largest 64-bit value, so no append is refused and the
      // result can be ignored.
      EventLogAppend(&recorder, e.id, e.bytes, payload, true);
      ++events;
    }
  double record = Seconds(t0, Clock::now());
  recorded      = recorder.total;

  FILE* f = fopen("evtlog_bench.tmp", "wb");
  t0      = Clock::now();
  for (uint32_t i = 0; i < TICKS; ++i)
    for (const Event& e : kEvents) {
      // The same id byte the recorder stores, so both sides write equal records.
      uint8_t id = (uint8_t)(e.id | 0x80);
      fwrite(&id, 1, 1, f);
      fwrite(payload, 1, e.bytes, f);
    }
  double writes = Seconds(t0, Clock::now());
  fclose(f);
  remove("evtlog_bench.tmp");
  printf("record append: %.1f ns/event; fwrite of the same records: %.1f ns/event (%llu events, %llu bytes)\n",
         record * 1e9 / events, writes * 1e9 / events, (unsigned long long)events, (unsigned long long)recorded);

  std::vector<uint8_t> file(recorded + 8);
  EventLogBytes(&recorder, file.data());
  // The blocks can go once their bytes are copied; this stays outside the timed parse.
  EvtRecorderReset(&recorder);
  const uint8_t* end = file.data() + file.size();
  t0                 = Clock::now();
  // Skips the eight header bytes, since the record reader expects to stand on an id byte.
  const uint8_t* p   = file.data() + 8;
  uint64_t       parsed = 0, sum = 0;
  uint32_t       id, bytes;
  bool           source;
  const uint8_t* data;
  // At the end of the buffer the reader reports an incomplete record, which ends the loop.
  while (EventLogReadRecord(&p, end, &id, &bytes, &source, &data) == EVENT_LOG_RECORD) {
    // Passing "id == 4" as the first-record flag satisfies the start-event rule for any id, so the
    // sum counts only refusals for size or content.
    sum += EventLogCheckRecord(id, bytes, data, id == 4) ? 1 : 0;
    ++parsed;
  }
  double parse = Seconds(t0, Clock::now());
  std::vector<uint8_t> copy(file.size());
  t0 = Clock::now();
  memcpy(copy.data(), file.data(), file.size());
  double copied = Seconds(t0, Clock::now());
  printf("parse and check: %.3f ns/byte; memcpy: %.3f ns/byte (%llu records, %llu refused, check %u)\n",
         parse * 1e9 / file.size(), copied * 1e9 / file.size(), (unsigned long long)parsed,
         (unsigned long long)sum, (unsigned)copy[file.size() / 2]);
  return 0;
}
