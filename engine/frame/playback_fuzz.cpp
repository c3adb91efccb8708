// Playback files are user files: any bytes go through the header and record
// checks and are replayed into the frame system's real event handlers
// without an assertion or a read past a payload.
#include <cstdint>
#include <cstring>

#include "base/rtl/propctx.h"
#include "engine/event/evtcontext.h"
#include "engine/event/evtlog.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"

namespace {

uint32_t s_ms = 1000;

const EvtEnv* Env() {
  static EvtEnv env = [] {
    EvtEnv e          = *EvtDefaultEnv();
    e.getMs           = [] { return s_ms; };
    e.getCounter      = []() -> uint64_t { return (uint64_t)s_ms * 1000; };
    e.counterToUs     = [](uint64_t c) { return c; };
    e.getFileTime     = []() -> uint64_t { return 0; };
    e.sleep           = [](uint32_t) {};
    e.quit            = [] {};
    e.idleProcAdd     = [](EventIdleProcType) {};
    e.idleProcRemove  = [](EventIdleProcType) {};
    e.timeContextStart   = nullptr;
    e.timeContextAdvance = nullptr;
    e.runTick         = EventContextTick;
    return e;
  }();
  return &env;
}

void OnStart(const EventHdr*, const void*) {
  GrDouble::Reset();
  FrameInit(GrDouble::Device());
  FrameId f = FrameCreate(0, 0, 0, nullptr, 0, L"child");
  FrameSetRectOrigin(f, FramePoint{10, 10}, FramePoint{100, 50});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EvtSetEnv(Env());
  // Most inputs get a valid header, so that the records are exercised.
  uint8_t* file = new uint8_t[size + 8];
  size_t   bytes;
  if (size && data[0] == 0xFF) {
    memcpy(file, data + 1, size - 1);
    bytes = size - 1;
  } else {
    const uint32_t header[2] = {EVENT_LOG_MAGIC, EVENT_LOG_BUILD};
    memcpy(file, header, 8);
    if (size)
      memcpy(file + 8, data, size);
    bytes = size + 8;
  }
  EventContext* ctx = EvtContextCreatePlaybackBytes(OnStart, file, bytes, L"fuzz.evl");
  delete[] file;
  if (ctx) {
    // Each tick plays at least one record or waits for a signal.
    bool alive = true;
    for (size_t i = 0; alive && i < size + 4; ++i)
      alive = EventContextTick(ctx, s_ms += 16) != 0;
    if (alive) {
      // Held by a signal wait: end it as the scheduler would at exit.
      EventSignal(ctx, 0);
      PropContextSet(nullptr);
      EventContextDiscard(ctx);
    }
    PropContextSet(nullptr);
    FrameShutdown();
    IFrame::ReleaseFreedIds();
    EvtSchedulerReset();
  }
  EvtSetEnv(nullptr);
  return 0;
}
