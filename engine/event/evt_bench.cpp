// Event system benchmarks: posting throughput with four threads, dispatch
// cost per handler, and tick jitter at a 60 fps cap on the real clocks.

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/event/evtcontext.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The posters spin on `go` until all are created, so thread creation stays out of the measured
// time. This thread is the only reader and drains until it has counted 4,000,000 records.
void PostingThroughput() {
  constexpr uint32_t THREADS = 4, PER_THREAD = 1000000;
  EvtQueue q;
  EvtQueueInit(&q);
  std::atomic<bool> go{false};
  std::vector<std::thread> posters;
  for (uint32_t t = 0; t < THREADS; ++t) {
    posters.emplace_back([&, t] {
      while (!go.load())
        std::this_thread::yield();
      uint32_t body[4] = {t, 0, 0, 0};
      const void* datas[] = {body};
      // 16 bytes of body after the 12-byte EVENT_APP head make the 28 bytes named in the output.
      const uint32_t sizes[] = {sizeof(body)};
      for (uint32_t i = 0; i < PER_THREAD; ++i) {
        body[1] = i;
        EvtQueuePostApp(&q, 1, t, 1, sizes, datas);
      }
    });
  }
  const auto start = Clock::now();
  go = true;
  uint64_t total = 0, takes = 0;
  while (total < (uint64_t)THREADS * PER_THREAD) {
    EvtQueueReader reader;
    EvtQueueTake(&q, &reader);
    uint32_t id, bytes;
    bool source;
    while (EvtQueueNext(&reader, &id, &bytes, &source))
      ++total;
    EvtQueueReaderEnd(&reader);
    // Takes that found nothing are counted too, so the number also shows how often the reader
    // outran the posters.
    ++takes;
  }
  // The time is read before the joins, but the joins must come before the queue is destroyed,
  // because the posters hold a reference to it.
  const double s = Seconds(start, Clock::now());
  for (auto& p : posters)
    p.join();
  EvtQueueDestroy(&q);
  printf("posting: %u threads x %u records of 28 bytes, drained by one thread in %llu takes: %.3f s, %.2f M records/s\n",
         THREADS, PER_THREAD, (unsigned long long)takes, s, total / s / 1e6);
}

// Gives the handler a visible effect, so its calls cannot be dropped. The atomic add is part of
// the measured cost.
std::atomic<uint32_t> s_sink;
void Handler(const EventHdr* hdr, const void*) { s_sink.fetch_add(hdr->bytes, std::memory_order_relaxed); }

void DispatchCost() {
  for (uint32_t handlers : {1u, 8u, 64u}) {
    EvtHandlerList lists[EVENTS];
    EvtDispatchInit(lists);
    for (uint32_t i = 0; i < handlers; ++i)
      EvtDispatchAddHandler(lists, EVENT_APP, Handler, (int32_t)(i % 3));
    // Keeps the handler calls per round at 4,000,000: 8 handlers give 500,000 dispatches and 64
    // give 62,500.
    const uint32_t runs = 4000000 / handlers;
    uint32_t payload[4] = {};
    const auto start = Clock::now();
    for (uint32_t i = 0; i < runs; ++i)
      EvtDispatchRun(lists, 0, EVENT_APP, sizeof(payload), payload, nullptr);
    const double s = Seconds(start, Clock::now());
    EvtDispatchDestroy(lists);
    printf("dispatch: %2u handlers: %.1f ns per dispatch, %.2f ns per handler\n", handlers, s / runs * 1e9,
           s / runs / handlers * 1e9);
  }
}

std::vector<double> s_frameTimes;
Clock::time_point s_epoch;

void OnFrame(const EventHdr*, const void*) {
  s_frameTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - s_epoch).count());
}
void OnStart(const EventHdr*, const void*) { EventSetHandler(EVENT_FRAME, OnFrame, 0); }

// Runs the scheduler on this thread as worker 1, with an environment built on the steady clock,
// and records the time of each EVENT_FRAME.
void TickJitter() {
  // Static, because EvtSetEnv stores the pointer and not a copy.
  static EvtEnv env = *EvtDefaultEnv();
  s_epoch = Clock::now();
  env.getMs = [] { return (uint32_t)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - s_epoch).count() + 1000; };
  env.getCounter = [] { return (uint64_t)std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - s_epoch).count(); };
  // The counter above already counts microseconds, so no conversion is needed.
  env.counterToUs = [](uint64_t c) { return c; };
  env.sleep = [](uint32_t ms) {
    if (ms)
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else
      std::this_thread::yield();
  };
  // The loop below calls EventIdleProc itself, so there is no run loop to leave and no idle
  // procedure to register.
  env.quit = [] {};
  env.idleProcAdd = [](EventIdleProcType) {};
  env.idleProcRemove = [](EventIdleProcType) {};
  const EvtEnv* previous = EvtSetEnv(&env);
  // Three seconds at 60 fps give about 180 entries, so the vector does not reallocate inside a
  // measured frame.
  s_frameTimes.reserve(1000);
  EventSetMaxFps(60);
  EventContext* ctx = EventContextCreate(OnStart, 0, nullptr, nullptr);
  (void)ctx;
  const auto end = Clock::now() + std::chrono::seconds(3);
  while (Clock::now() < end)
    EventIdleProc(env.getMs(), 1);
  EventQuit();
  // EventQuit only marks and wakes the contexts; each ends in its own next tick. The environment
  // must stay set until then, as that teardown still uses it.
  while (EvtSchedulerContextCount())
    EventIdleProc(env.getMs() + 1000, 1);
  EvtSetEnv(previous);

  double sum = 0, sumSq = 0, worst = 0;
  const size_t n = s_frameTimes.size();
  // n frame times give n - 1 intervals. 16666 is the truncated period that EventSetMaxFps derives
  // from 60 fps.
  for (size_t i = 1; i < n; ++i) {
    const double d = s_frameTimes[i] - s_frameTimes[i - 1];
    sum += d;
    sumSq += d * d;
    worst = std::fmax(worst, std::fabs(d - 16666.0));
  }
  const double mean = sum / (double)(n - 1);
  // Mean of the squares minus the square of the mean: intervals of 16000 and 17000 us have a mean
  // of 16500 and a deviation of 500.
  const double sd = std::sqrt(sumSq / (double)(n - 1) - mean * mean);
  printf("ticks at 60 fps: %zu frames in 3 s, mean interval %.1f us, std dev %.1f us, worst deviation %.1f us\n", n,
         mean, sd, worst);
}

}  // namespace

int main() {
  PostingThroughput();
  DispatchCost();
  TickJitter();
  return 0;
}
