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
    ctx = EvtTestStartContext();
    Fixture::SetUp();
  }
  void TearDown() override {
    Fixture::TearDown();
    EvtTestStopContext(ctx);
  }
  void Dispatch(uint32_t id, const void* data, uint32_t bytes) { EventDispatch(ctx, id, bytes, data, false, true); }

  EventContext* ctx = nullptr;
};

}  // namespace FrameTest
