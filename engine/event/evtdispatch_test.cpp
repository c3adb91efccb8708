/*
 * Tests handler dispatch, registration misuse and timers of the event system. The dispatch tests
 * call the list functions directly on a file-wide array of lists, and small handlers append
 * letters to one shared string, so the string shows the order of calls. The misuse and timer tests
 * go through a context instead, which EvtPropSet must have made current first. The timer tests
 * move a fake clock and collect the fired tags in a static vector. These statics outlive a test,
 * so they are cleared before each use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/event/evtcontext.h"
#include "engine/event/evttest.h"

namespace {

std::string s_log;
EvtHandlerList s_lists[EVENTS];

void A(const EventHdr*, const void*) { s_log += "A"; }
void B(const EventHdr*, const void*) { s_log += "B"; }
void C(const EventHdr*, const void*) { s_log += "C"; }
// Takes its own entry out while the dispatch is still standing on it; the walk must still reach
// the handler that follows.
void RemoveSelf(const EventHdr* hdr, const void*) {
  s_log += "R";
  EvtDispatchRemoveHandler(s_lists, hdr->id, RemoveSelf);
}
void Stop(const EventHdr* hdr, const void*) {
  s_log += "S";
  *hdr->stop = 1;
}
void AddInFrontAndBehind(const EventHdr* hdr, const void*) {
  s_log += "X";
  EvtDispatchAddHandler(s_lists, hdr->id, A, 100);  // in front of the cursor: not called
  EvtDispatchAddHandler(s_lists, hdr->id, C, -100);  // behind it: called
}
// Counts the calls of Nested. Only the first call after a reset dispatches again, which bounds the
// recursion.
int s_depth;
void Nested(const EventHdr* hdr, const void*) {
  s_log += "N";
  if (s_depth++ == 0)
    EvtDispatchRun(s_lists, 0, hdr->id, 0, nullptr, nullptr);
}

struct DispatchFixture : testing::Test {
  void SetUp() override {
    EvtDispatchInit(s_lists);
    s_log.clear();
    s_depth = 0;
  }
  void TearDown() override { EvtDispatchDestroy(s_lists); }
  void Run(uint32_t id = 5) { EvtDispatchRun(s_lists, 0, id, 0, nullptr, nullptr); }
};

// B is added second but has priority 1, so it runs before A and C, which share priority 0 and keep
// their order: "BAC".
TEST_F(DispatchFixture, HigherPriorityFirstEqualInRegistrationOrder) {
  EvtDispatchAddHandler(s_lists, 5, A, 0);
  EvtDispatchAddHandler(s_lists, 5, B, 1);
  EvtDispatchAddHandler(s_lists, 5, C, 0);
  Run();
  EXPECT_EQ("BAC", s_log);
  EvtDispatchRemoveHandler(s_lists, 5, A);
  s_log.clear();
  Run();
  EXPECT_EQ("BC", s_log);
}

// Each case runs twice on the same lists. The first string shows the effect of a change during the
// walk, the second what that change left registered.
TEST_F(DispatchFixture, HandlersChangingTheListDuringDispatch) {
  struct Case {
    const char* name;
    void (*setup)();
    const char* first;
    const char* second;
  } cases[] = {
      {"self removal", [] {
         EvtDispatchAddHandler(s_lists, 5, RemoveSelf, 0);
         EvtDispatchAddHandler(s_lists, 5, B, 0);
       }, "RB", "B"},
      {"stop flag", [] {
         EvtDispatchAddHandler(s_lists, 5, A, 0);
         EvtDispatchAddHandler(s_lists, 5, Stop, 0);
         EvtDispatchAddHandler(s_lists, 5, B, 0);
       }, "AS", "AS"},
      {"added in front and behind", [] {
         // The first run leaves A, X, C. In the second, X adds another A behind the cursor's past
         // and another C ahead of it, so "AXCC" has one A and two Cs.
         EvtDispatchAddHandler(s_lists, 5, AddInFrontAndBehind, 0);
       }, "XC", "AXCC"},
      {"nested same id", [] {
         // B shows up once in "ANANB" although two dispatches of the id were under way. The second
         // run starts with s_depth at 2, so Nested does not dispatch again and the result is
         // "ANB".
         EvtDispatchAddHandler(s_lists, 5, A, 2);
         EvtDispatchAddHandler(s_lists, 5, Nested, 1);
         EvtDispatchAddHandler(s_lists, 5, B, 0);
       }, "ANANB", "ANB"},
  };
  for (const Case& c : cases) {
    // Drops the handlers of the previous case, which would otherwise run in this one too.
    EvtDispatchDestroy(s_lists);
    EvtDispatchInit(s_lists);
    s_depth = 0;
    c.setup();
    s_log.clear();
    Run();
    EXPECT_EQ(c.first, s_log) << c.name;
    s_log.clear();
    Run();
    EXPECT_EQ(c.second, s_log) << c.name;
  }
}

TEST_F(DispatchFixture, OtherIdsAreSeparate) {
  EvtDispatchAddHandler(s_lists, 5, A, 0);
  Run(6);
  EXPECT_EQ("", s_log);
}

// Misuse of registration ends the program, whichever call makes it.
struct DispatchDeath : EventFixture {};

TEST_F(DispatchDeath, RegistrationMisuse) {
  // No context is current yet, so both calls must stop at the context check before they look at
  // the id or handler.
  EXPECT_DEATH(EventSetHandler(1, A, 0), "Assertion: context\r?\n");
  EXPECT_DEATH(EventRemoveHandler(1, A), "Assertion: context\r?\n");
  EventContext* ctx = EventContextCreate(A, 0, nullptr, nullptr);
  EvtPropSet(ctx->prop);
  struct Case {
    uint32_t id;
    EventHandler handler;
    const char* text;
  };
  // Each row breaks one check, and setting and removing must report it with the same text.
  // 0xFFFFFFFF would pass the range check if ids were compared as signed numbers, being -1 there.
  const Case cases[] = {
      {EVENTS, A, "Assertion: id < EVENTS\r?\n"},
      {0xFFFFFFFF, A, "Assertion: id < EVENTS\r?\n"},
      {EVENT_TIMER, A, "Assertion: id != EVENT_TIMER\r?\n"},
      {1, nullptr, "Assertion: handler\r?\n"},
  };
  for (const Case& c : cases) {
    EXPECT_DEATH(EventSetHandler(c.id, c.handler, 0), c.text) << c.id;
    EXPECT_DEATH(EventRemoveHandler(c.id, c.handler), c.text) << c.id;
  }
  EvtPropSet(nullptr);
  EventQuit();
  EventContextTick(ctx, FakeEnv::ms);
}

// Timers run in game time, within a context.
struct TimerFixture : EventFixture {
  // Static because OnTimer and Rearm are plain callbacks with no fixture object to write to.
  static inline std::vector<std::pair<uint32_t, float>> fired;
  static inline EventContext* ctx;
  static void OnTimer(const EventHdr* hdr, const void* data) {
    EXPECT_EQ((uint32_t)EVENT_TIMER, hdr->id);
    // Timer calls carry no stop pointer, so a handler like Stop, which writes through it, cannot
    // serve as a timer handler.
    EXPECT_EQ(nullptr, hdr->stop);
    EventTimer t;
    std::memcpy(&t, data, sizeof(t));
    fired.push_back({t.tag, t.seconds});
  }
  void SetUp() override {
    EventFixture::SetUp();
    fired.clear();
    ctx = EventContextCreate([](const EventHdr*, const void*) {}, 0, nullptr, nullptr);
    EvtPropSet(ctx->prop);
    EventContextTick(ctx, FakeEnv::ms);  // dispatches the start event
    EvtPropSet(ctx->prop);
    // The tests count from here: a timer of 2.5 s set now is due at game time 3,500.
    ASSERT_EQ(1000u, ctx->gameTime);
  }
  void TearDown() override {
    EvtPropSet(nullptr);
    EventQuit();
    EventContextTick(ctx, FakeEnv::ms);
    EventFixture::TearDown();
  }
  // One tick `ms` later; the context stays current for the test.
  void Tick(uint32_t ms) {
    FakeEnv::ms += ms;
    ASSERT_EQ(1, EventContextTick(ctx, FakeEnv::ms));
    EvtPropSet(ctx->prop);
  }
};

TEST_F(TimerFixture, DueInGameTimeWithSecondsSinceSet) {
  // 1.5 ms is cut to 1 ms, not rounded up to 2: the timer must run in the Tick(1) below.
  EventSetTimer(0.0015f, OnTimer, 1);  // due 1 ms later
  EventSetTimer(0.0f, OnTimer, 2);     // at the next frame event
  EventSetTimer(2.5f, OnTimer, 3);
  // No time passes, so only the timer of 0 s is due.
  Tick(0);
  ASSERT_EQ(1u, fired.size());
  EXPECT_EQ(2u, fired[0].first);
  Tick(1);
  ASSERT_EQ(2u, fired.size());
  EXPECT_EQ(1u, fired[1].first);
  // Brings game time to 1,000 + 1 + 2,498 = 3,499, one short of the third timer's due time.
  Tick(2498);
  EXPECT_EQ(2u, fired.size());
  Tick(1);  // game time 3,500
  ASSERT_EQ(3u, fired.size());
  EXPECT_EQ(3u, fired[2].first);
  EXPECT_FLOAT_EQ(2.5f, fired[2].second);
}

TEST_F(TimerFixture, OutOfRangeSecondsGiveDefinedDueTimes) {
  // Due times more than 2^31 ms apart, set in every order: the overdue and
  // the immediate timers run at the next frame event, the far one never.
  struct Set {
    float seconds;
    uint32_t tag;
  };
  // Starts sorted by tag, which next_permutation needs in order to visit all 24 orders.
  Set sets[] = {{-1e30f, 1}, {0.0f, 2}, {NAN, 3}, {1e30f, 4}};
  do {
    SCOPED_TRACE(testing::Message() << "order " << sets[0].tag << sets[1].tag << sets[2].tag << sets[3].tag);
    fired.clear();
    std::string zeroOrder;  // 0 s and NaN are due at once, in the order set
    for (const Set& set : sets) {
      EventSetTimer(set.seconds, OnTimer, set.tag);
      if (set.tag == 2 || set.tag == 3)
        zeroOrder += (char)('0' + set.tag);
    }
    Tick(0);
    ASSERT_EQ(3u, fired.size());
    EXPECT_EQ(1u, fired[0].first);
    std::string ran;
    ran += (char)('0' + fired[1].first);
    ran += (char)('0' + fired[2].first);
    EXPECT_EQ(zeroOrder, ran);
    // Eight ticks of 600,000 ms move the clock on by 80 minutes, and timer 4 must still not have
    // run.
    for (int i = 0; i < 8; ++i)
      Tick(600000);
    EXPECT_EQ(3u, fired.size());
    // Timer 4 is still pending; left in place, it would pile up with those of the following
    // orders.
    EventKillTimer(OnTimer, 4);
  } while (std::next_permutation(sets, sets + 4, [](const Set& a, const Set& b) { return a.tag < b.tag; }));
}

// A kill matches handler and tag together. Of the two timers tagged 7 one must survive, and it
// still runs before 8.
TEST_F(TimerFixture, KillRemovesOnlyTheFirstMatch) {
  EventSetTimer(1.0f, OnTimer, 7);
  EventSetTimer(1.0f, OnTimer, 7);
  EventSetTimer(1.0f, OnTimer, 8);
  EventKillTimer(OnTimer, 7);
  EventKillTimer(OnTimer, 9);  // none: nothing happens
  Tick(1000);
  ASSERT_EQ(2u, fired.size());
  EXPECT_EQ(7u, fired[0].first);
  EXPECT_EQ(8u, fired[1].first);
}

// Sets the next tag from inside the timer call, 1 to 2 to 3. The bound on the tag ends the chain;
// without it each call would add another timer that is already due.
void Rearm(const EventHdr*, const void* data) {
  EventTimer t;
  std::memcpy(&t, data, sizeof(t));
  TimerFixture::fired.push_back({t.tag, t.seconds});
  if (t.tag < 3)
    EventSetTimer(0.0f, Rearm, t.tag + 1);  // already due: runs in the same loop
}

TEST_F(TimerFixture, TimerSetByATimerThatIsDueRunsInTheSameFrame) {
  EventSetTimer(0.0f, Rearm, 1);
  Tick(16);
  ASSERT_EQ(3u, fired.size());
  EXPECT_EQ(3u, fired[2].first);
}

}  // namespace
