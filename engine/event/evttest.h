#pragma once
// Test environment of the event system: a manual clock and counter, and a
// record of what the scheduler asked of the platform.

#include <gtest/gtest.h>

#include <vector>

#ifndef _WIN32
#include "base/os/host/input_host.h"
#endif
#include "base/rtl/propctx.h"
#include "engine/event/evtcontext.h"

struct FakeEnv {
  static inline uint32_t ms;
  static inline uint64_t counterUs;
  static inline uint64_t counterStep;  // added on every counter read
  static inline uint32_t counterReads;
  static inline std::vector<uint32_t> sleeps;
  static inline int quits;
  static inline int idleAdds;
  static inline int idleRemoves;
  static inline EvtEnv env;

  static void Reset() {
    ms = 1000;
    counterUs = 1000000;
    counterStep = 0;
    counterReads = 0;
    sleeps.clear();
    quits = idleAdds = idleRemoves = 0;
    env = *EvtDefaultEnv();
    env.getMs = [] { return ms; };
    env.getCounter = [] {
      ++counterReads;
      counterUs += counterStep;
      return counterUs;
    };
    env.counterToUs = [](uint64_t c) { return c; };
    env.getFileTime = []() -> uint64_t { return 130000000000000000ull; };
    env.sleep = [](uint32_t m) { sleeps.push_back(m); };
    env.quit = [] { ++quits; };
    env.idleProcAdd = [](EventIdleProcType) { ++idleAdds; };
    env.idleProcRemove = [](EventIdleProcType) { ++idleRemoves; };
    env.runTick = EventContextTick;
  }
};

// Every test starts with no context, no quit, no cap and fresh input state.
struct EventFixture : testing::Test {
  void SetUp() override {
    ASSERT_EQ(0u, EvtSchedulerContextCount());
    FakeEnv::Reset();
    EvtSetEnv(&FakeEnv::env);
    EvtSchedulerReset();
    EvtOsReset();
#ifndef _WIN32
    OsInputHostReset();
#endif
  }
  void TearDown() override {
    EvtSetEnv(nullptr);
  }
};

// Makes a context's property context current (none: no context).
inline void EvtPropSet(void* prop) { PropContextSet(static_cast<PropContext*>(prop)); }

// An event context on the fake environment with fresh scheduler and input
// state, its start event handled and its property context current: the
// fixture of tests that drive frames through the event system's dispatch.
inline EventContext* EvtTestStartContext() {
  FakeEnv::Reset();
  EvtSetEnv(&FakeEnv::env);
  EvtSchedulerReset();
  EvtOsReset();
#ifndef _WIN32
  OsInputHostReset();
#endif
  EventContext* ctx = EventContextCreate([](const EventHdr*, const void*) {}, 0, nullptr, nullptr);
  EvtPropSet(ctx->prop);
  EventContextTick(ctx, FakeEnv::ms);  // the start event
  EvtPropSet(ctx->prop);
  return ctx;
}

// Quits the context as the program does and clears the environment.
inline void EvtTestStopContext(EventContext* ctx) {
  EvtPropSet(nullptr);
  EventQuit();
  EventContextTick(ctx, FakeEnv::ms);
  EvtSetEnv(nullptr);
}

