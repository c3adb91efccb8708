#pragma once
// Fixture of the input tests: a started frame system inside an event
// context, so that input arrives through the event system's dispatch.

#include "engine/event/evttest.h"
#include "engine/frame/frametest.h"

namespace FrameTest {

class InputFixture : public Fixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(0u, EvtSchedulerContextCount());
    FakeEnv::Reset();
    EvtSetEnv(&FakeEnv::env);
    EvtSchedulerReset();
    EvtOsReset();
#ifndef _WIN32
    OsInputHostReset();
#endif
    ctx = EventContextCreate([](const EventHdr*, const void*) {}, 0, nullptr, nullptr);
    EvtPropSet(ctx->prop);
    EventContextTick(ctx, FakeEnv::ms);  // the start event
    EvtPropSet(ctx->prop);
    Fixture::SetUp();
  }
  void TearDown() override {
    Fixture::TearDown();
    EvtPropSet(nullptr);
    EventQuit();
    EventContextTick(ctx, FakeEnv::ms);
    EvtSetEnv(nullptr);
  }
  void Dispatch(uint32_t id, const void* data, uint32_t bytes) { EventDispatch(ctx, id, bytes, data, false, true); }

  EventContext* ctx = nullptr;
};

}  // namespace FrameTest
