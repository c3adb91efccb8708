/*
 * Drives frame timers through whole rendered frames and compares what fired, when and in which
 * order. The fixture's hook records each timer message with the current tick, and a test can set
 * onTimer to set, kill or destroy from inside the handler while the pass is running. Each Tick()
 * advances time by 0.1 s.
 */
#include <cmath>
#include <functional>

#include "engine/frame/frametest.h"

using namespace FrameTest;

namespace {

struct Fired {
  FrameId  frame;
  uint32_t id;
  float    elapsed;
  unsigned tick;
};

class FrameTimers : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    g_hooks[0] = [this](const FrameMsgHdr* hdr, void* data, void*) {
      if (hdr->msgId == FRAME_MSG_TIMER) {
        auto* msg = (FrameTimerMsg*)data;
        fired.push_back({hdr->frameId, msg->timerId, msg->elapsed, tick});
        // Runs after the record is made, so a handler that destroys the frame still leaves its
        // entry.
        if (onTimer)
          onTimer(hdr->frameId, msg->timerId);
      }
      return 0;
    };
  }
  void TearDown() override {
    // The test's lambda may refer to locals that are gone by now, so a timer message during the
    // base tear-down must not reach it.
    onTimer = nullptr;
    Fixture::TearDown();
  }
  FrameId Frame() { return FrameCreate(0, 0, 0, ProcA, 0, nullptr); }
  // One rendered frame 100 ms after the last.
  void Tick() {
    ++tick;
    FrameOnUpdateEvent(100);
    FrameOnFrameEvent(sample);
  }
  std::vector<std::pair<FrameId, uint32_t>> Order() const {
    std::vector<std::pair<FrameId, uint32_t>> out;
    for (const Fired& f : fired)
      out.push_back({f.frame, f.id});
    return out;
  }

  uint32_t                                    sample[2] = {};
  unsigned                                    tick      = 0;
  std::vector<Fired>                          fired;
  std::function<void(FrameId, uint32_t)>      onTimer;
};

typedef std::vector<std::pair<FrameId, uint32_t>> Fires;

TEST_F(FrameTimers, TimersFireOnceTheRawElapsedTimeReachesThem) {
  FrameId f = Frame();
  FrameSetTimer(f, 1, 0);
  FrameSetTimer(f, 2, 0.25f);
  Tick();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].id, 1u);
  EXPECT_FLOAT_EQ(fired[0].elapsed, 0.1f);
  Tick();
  Tick();
  Tick();
  ASSERT_EQ(fired.size(), 2u);
  // 0.25 is passed at the third tick: 0.1, 0.2, 0.3.
  EXPECT_EQ(fired[1].tick, 3u);
  EXPECT_FLOAT_EQ(fired[1].elapsed, 0.3f);
  // Due in the same pass: the newest first, and from the newest setter.
  FrameId g = Frame();
  fired.clear();
  FrameSetTimer(f, 3, 0);
  FrameSetTimer(f, 4, 0);
  FrameSetTimer(g, 5, 0);
  Tick();
  EXPECT_EQ(Order(), (Fires{{g, 5}, {f, 4}, {f, 3}}));
}

TEST_F(FrameTimers, ARepeatingTimerFiresOncePerFrameEvent) {
  FrameId f = Frame();
  // A timer set during a pass carries that pass's serial and waits for the next, so an interval of
  // 0 does not loop within one tick.
  onTimer   = [](FrameId frame, uint32_t id) { FrameSetTimer(frame, id, 0); };
  FrameSetTimer(f, 9, 0);
  Tick();
  Tick();
  Tick();
  ASSERT_EQ(fired.size(), 3u);
  for (unsigned i = 0; i < 3; ++i)
    EXPECT_EQ(fired[i].tick, i + 1);
}

TEST_F(FrameTimers, AFrameGivenATimerMidPassStillAdvances) {
  FrameId a = Frame(), b = Frame();
  FrameSetTimer(a, 1, 0.15f);
  FrameSetTimer(b, 2, 0);
  // b is served first and sets a timer on a, which a has not been served.
  onTimer = [&](FrameId frame, uint32_t id) {
    if (frame == b && id == 2) {
      // Moves a to the front of the list in mid-pass. The pass still serves it, from the ids
      // gathered at its start; otherwise timer 1 would stand at 0.1 after the second tick and not
      // fire.
      FrameSetTimer(a, 3, 5);
      FrameSetTimer(b, 2, 0);
    }
  };
  Tick();
  Tick();
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_EQ(fired[2].frame, a);
  EXPECT_EQ(fired[2].tick, 2u);
  EXPECT_FLOAT_EQ(fired[2].elapsed, 0.2f);
}

TEST_F(FrameTimers, KillsAndDestructionDuringThePass) {
  FrameId f = Frame();
  FrameSetTimer(f, 1, 0);
  FrameSetTimer(f, 1, 0.5f);
  FrameKillTimer(f, 1);
  FrameKillTimer(f, 2);  // not pending: nothing
  Tick();
  EXPECT_TRUE(fired.empty());
  // A kill by a handler leaves the pass's place alone, whatever the id.
  FrameSetTimer(f, 5, 0);
  FrameSetTimer(f, 6, 0);
  FrameSetTimer(f, 7, 0);
  onTimer = [&](FrameId frame, uint32_t id) {
    if (id == 7) {
      // The pass's marker has id 0 too, and must survive this call.
      FrameKillTimer(frame, 0);
      FrameKillTimer(frame, 6);
    }
  };
  Tick();
  EXPECT_EQ(Order(), (Fires{{f, 7}, {f, 5}}));
  // A frame destroyed by its handler fires no more; others still run.
  fired.clear();
  // f sets its timers after g and so is served first; its timer 2 destroys it before timer 1 can
  // fire.
  FrameId g = Frame();
  FrameSetTimer(g, 1, 0);
  FrameSetTimer(f, 1, 0);
  FrameSetTimer(f, 2, 0);
  onTimer = [&](FrameId frame, uint32_t) {
    if (frame == f)
      FrameDestroy(f);
  };
  Tick();
  EXPECT_EQ(Order(), (Fires{{f, 2}, {g, 1}}));
  Tick();
  EXPECT_EQ(fired.size(), 2u);
}

using FrameTimersDeathTest = FrameTimers;

TEST_F(FrameTimersDeathTest, RefusesIntervalsThatNeverEnd) {
  FrameId f = Frame();
  EXPECT_DEATH(FrameSetTimer(f, 1, -1), "seconds >= 0");
  // NAN fails the first comparison; INFINITY passes it and needs the second check.
  EXPECT_DEATH(FrameSetTimer(f, 1, NAN), "seconds >= 0");
  EXPECT_DEATH(FrameSetTimer(f, 1, INFINITY), "seconds < \\(float\\)HUGE_VAL");
  EXPECT_DEATH(FrameSetTimer(0, 1, 1), "frameId");
}

}  // namespace
