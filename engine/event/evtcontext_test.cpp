/*
 * Drives the event scheduler by hand through a fake clock, counter and sleep, and checks what
 * reaches the handlers. A test creates a context whose start handler registers logging handlers,
 * calls the idle procedure with chosen times, then compares the logged events, sleeps and quit
 * counts with what it expects. Handlers are plain function pointers, so their results go into
 * globals that the fixture clears before a test. The first tick delivers only the start event;
 * update and frame events begin with the second, which is why many tests make one idle call before
 * they measure.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/event/evtcontext.h"
#include "engine/event/evtgr/evtgr.h"
#include "engine/event/evttest.h"

// Test double of the graphics layer's event hook: registers its close
// procedure, which releases the device once.
static HGrDevice s_grDevice;
static int s_deviceReleases;
void EvtGrAttachDevice(HGrDevice device) {
  // A failed ASSERT_EQ returns from this function, so a second attach without a release keeps the
  // first device and sets no new hook.
  ASSERT_EQ(nullptr, s_grDevice);
  s_grDevice = device;
  EventSetCloseHook([] {
    ++s_deviceReleases;
    s_grDevice = nullptr;
  });
}

namespace {

struct Seen {
  uint32_t id;
  uint32_t word;  // first payload word, or the start payload's ms
  uint32_t flags;
  bool extraZero;
};
std::vector<Seen> s_seen;
int s_closeHooks;

// The word stays 0 for payloads under four bytes. extraZero becomes true only when extra data came
// along and both its words are 0, so a missing sample does not pass for a zeroed one.
void Log(const EventHdr* hdr, const void* data) {
  Seen s = {hdr->id, 0, hdr->flags, false};
  if (hdr->bytes >= 4)
    std::memcpy(&s.word, data, 4);
  if (hdr->extra) {
    const uint32_t* sample = static_cast<const uint32_t*>(hdr->extra);
    s.extraZero = sample[0] == 0 && sample[1] == 0;
  }
  s_seen.push_back(s);
}

void OnStart(const EventHdr* hdr, const void* data) {
  Log(hdr, data);
  EventStart start;
  std::memcpy(&start, data, sizeof(start));
  // Replaces the word that Log took from the payload's first four bytes.
  s_seen.back().word = start.ms;
  for (uint32_t id : {EVENT_UPDATE, EVENT_FRAME, EVENT_QUIT, EVENT_APP})
    EventSetHandler(id, Log, 0);
}

std::vector<uint32_t> Ids() {
  std::vector<uint32_t> ids;
  for (auto& s : s_seen)
    ids.push_back(s.id);
  return ids;
}

struct SchedulerFixture : EventFixture {
  EventContext* ctx = nullptr;
  void SetUp() override {
    EventFixture::SetUp();
    s_seen.clear();
    s_closeHooks = 0;
  }
  void Create() {
    ctx = EventContextCreate(OnStart, 0, nullptr, nullptr);
    ASSERT_TRUE(ctx);
  }
  // Ends whatever context remains, so that the next test starts clean.
  void TearDown() override {
    EvtPropSet(nullptr);
    if (EvtSchedulerContextCount()) {
      EventQuit();
      // Ten seconds on the counter exceed the longest frame period used here, 100,000 us at 10
      // fps, so pacing cannot hold back the tick that ends the context.
      FakeEnv::counterUs += 10000000;
      for (int i = 0; i < 3 && EvtSchedulerContextCount(); ++i)
        EventIdleProc(FakeEnv::ms, 1);
      // Needed for a context that the idle calls do not end, such as one created after a quit,
      // which is never queued.
      if (EvtSchedulerContextCount() && ctx)
        EventContextDiscard(ctx);
    }
    EventFixture::TearDown();
  }
};

TEST_F(SchedulerFixture, StartEventCarriesTimeAndCreateData) {
  const char data[] = "record";
  ctx = EventContextCreate(
      [](const EventHdr* hdr, const void* p) {
        EventStart start;
        std::memcpy(&start, p, sizeof(start));
        // The create data follows the EventStart directly. Its 7 bytes are the six letters and the
        // terminator, which lets the string comparison below read it in place.
        EXPECT_EQ(sizeof(start) + 7, hdr->bytes);
        EXPECT_EQ(130000000000000000ull, start.fileTime);
        EXPECT_EQ(1000u, start.ms);
        EXPECT_EQ(7u, start.bytes);
        EXPECT_STREQ("record", static_cast<const char*>(p) + sizeof(start));
        // Only the source bit is set: a live start event does not carry the replayed bit.
        EXPECT_EQ((uint32_t)EVENT_FLAG_SOURCE, hdr->flags);
        s_seen.push_back({hdr->id, 0, 0, false});
      },
      sizeof(data), data, nullptr);
  EXPECT_EQ(1, FakeEnv::idleAdds);
  EXPECT_EQ(0u, EventIdleProc(1000, 1));
  EXPECT_EQ(std::vector<uint32_t>{EVENT_START}, Ids());
}

TEST_F(SchedulerFixture, ElapsedTimeIsClamped) {
  Create();
  ASSERT_EQ(1, EventContextTick(ctx, 1000));
  struct {
    int32_t step;
    uint32_t elapsed;
  } cases[] = {{16, 16}, {0, 0}, {-50, 0}, {599999, 599999}, {600000, 600000}, {700000, 600000}};
  uint32_t now = 1000;
  for (auto& c : cases) {
    s_seen.clear();
    // The negative step relies on unsigned wraparound: 1016 - 50 gives 966. The next case expects
    // the full 599999, so a backward step still becomes the new reference time.
    now += c.step;
    ASSERT_EQ(1, EventContextTick(ctx, now));
    ASSERT_EQ(2u, s_seen.size());
    EXPECT_EQ((uint32_t)EVENT_UPDATE, s_seen[0].id);
    EXPECT_EQ(c.elapsed, s_seen[0].word) << c.step;
    EXPECT_EQ((uint32_t)EVENT_FRAME, s_seen[1].id);
    EXPECT_EQ(c.elapsed, s_seen[1].word);
    EXPECT_TRUE(s_seen[1].extraZero);
  }
  // Game time starts at the start event's 1000 and adds the clamped values, giving 1801015, while
  // the clock passed in has reached 1900965.
  EXPECT_EQ(1000u + 16 + 599999 + 600000 + 600000, ctx->gameTime);
}

TEST_F(SchedulerFixture, TickDispatchesUpdateThenPostedRecordsThenFrame) {
  Create();
  EventIdleProc(1000, 1);
  uint32_t a = 11, b = 22;
  EXPECT_EQ(1, EventPost(ctx, 1, 0, &a, 4));
  EXPECT_EQ(1, EventPost(ctx, 2, 0, &b, 4));
  s_seen.clear();
  EventIdleProc(1016, 1);
  EXPECT_EQ((std::vector<uint32_t>{EVENT_UPDATE, EVENT_APP, EVENT_APP, EVENT_FRAME}), Ids());
  // The code precedes the payload in a posted record, so the logged word is 1 or 2, not 11 or 22.
  EXPECT_EQ(1u, s_seen[1].word);  // code
  EXPECT_EQ(2u, s_seen[2].word);
}

// Another thread posts while the game thread ticks: every record arrives in
// order, and the posting thread reads nothing the tick writes (run under
// ThreadSanitizer: tools/build tsan).
TEST_F(SchedulerFixture, PostsFromAnotherThreadWhileTicking) {
  Create();
  EventIdleProc(1000, 1);
  constexpr uint32_t POSTS = 2000;
  std::atomic<bool> go{false};
  std::thread poster([&] {
    while (!go.load())
      std::this_thread::yield();
    for (uint32_t i = 0; i < POSTS; ++i) {
      uint32_t v = i;
      EXPECT_EQ(1, EventPost(ctx, i, 0, &v, 4));
    }
  });
  s_seen.clear();
  // Released only now, so that the posts overlap the ticks below instead of finishing before them.
  go = true;
  uint32_t now = 1000;
  // Counts posted records alone, because a tick logs its update and frame events as well.
  auto apps = [] {
    uint32_t n = 0;
    for (const Seen& seen : s_seen)
      n += seen.id == EVENT_APP;
    return n;
  };
  while (apps() < POSTS)
    EventIdleProc(++now, 1);
  poster.join();
  uint32_t next = 0;
  for (const Seen& seen : s_seen) {
    if (seen.id == EVENT_APP) {
      // The poster uses its loop index as the code, so the words must run 0, 1, 2 and so on
      // without a gap or repeat.
      EXPECT_EQ(next++, seen.word);
    }
  }
}

TEST_F(SchedulerFixture, WithoutCapTheContextTicksOncePerCall) {
  // All three calls pass the same time: without a cap, zero elapsed time does not hold back a
  // tick.
  Create();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(0u, EventIdleProc(1000, 1));
  EXPECT_EQ((std::vector<uint32_t>{EVENT_START, EVENT_UPDATE, EVENT_FRAME, EVENT_UPDATE, EVENT_FRAME}), Ids());
  EXPECT_TRUE(FakeEnv::sleeps.empty());
}

TEST_F(SchedulerFixture, PacingYieldsSleepsOrSpins) {
  EventSetMaxFps(60);
  // 1,000,000 / 60, truncated to whole microseconds.
  EXPECT_EQ(16666u, EvtSchedulerFramePeriodUs());
  Create();
  // First call: no frame yet, so it ticks; the next frame is 16 ms away.
  EXPECT_EQ(0u, EventIdleProc(1000, 1));
  EXPECT_EQ(1u, s_seen.size());
  EXPECT_EQ(std::vector<uint32_t>{1}, FakeEnv::sleeps);

  // Due by the clock, 1,000 us left by the counter: yield.
  FakeEnv::sleeps.clear();
  FakeEnv::ms += 16;
  FakeEnv::counterUs += 16666 - 1000;
  EXPECT_EQ(0u, EventIdleProc(FakeEnv::ms, 1));
  EXPECT_EQ(1u, s_seen.size());
  EXPECT_EQ(std::vector<uint32_t>{0}, FakeEnv::sleeps);

  // 200 us left: spin on the counter to the frame time, then tick.
  FakeEnv::sleeps.clear();
  FakeEnv::counterUs += 800;
  // The 200 us left are within EVT_SPIN_US (250). At 50 us a read, reaching the frame time takes
  // at least four reads.
  FakeEnv::counterStep = 50;
  FakeEnv::counterReads = 0;
  EXPECT_EQ(0u, EventIdleProc(FakeEnv::ms, 1));
  EXPECT_EQ(3u, s_seen.size());  // update and frame
  EXPECT_GE(FakeEnv::counterReads, 4u);
}

TEST_F(SchedulerFixture, NotDueYetSleepsOneMsOrYields) {
  EventSetMaxFps(60);
  Create();
  EventIdleProc(1000, 1);  // ticks; due at 1016
  struct {
    uint32_t now;
    uint32_t sleep;
  } cases[] = {{1010, 1}, {1014, 1}, {1015, 0}};
  // With 6 or 2 ms left it sleeps 1 ms; with 1 ms left it only yields, since a sleep could overrun
  // the due time.
  for (auto& c : cases) {
    FakeEnv::sleeps.clear();
    EXPECT_EQ(0u, EventIdleProc(c.now, 1));
    EXPECT_EQ(std::vector<uint32_t>{c.sleep}, FakeEnv::sleeps) << c.now;
  }
  EXPECT_EQ(1u, s_seen.size());
}

TEST_F(SchedulerFixture, ContextStaysOnTheWorkerThatFirstRanIt) {
  Create();
  EventIdleProc(1000, 2);
  // The wrong worker gets 1 back and neither ticks the context nor sleeps.
  EXPECT_EQ(1u, EventIdleProc(1000, 1));
  EXPECT_EQ(1u, s_seen.size());
  EXPECT_TRUE(FakeEnv::sleeps.empty());
  EXPECT_EQ(0u, EventIdleProc(1000, 2));
  EXPECT_EQ(3u, s_seen.size());
}

TEST_F(SchedulerFixture, QuitWithNoContextQuitsTheProcess) {
  EventQuit();
  EXPECT_EQ(1, FakeEnv::quits);
  EXPECT_EQ(0xFFFFFFFFu, EventIdleProc(1000, 1));
}

TEST_F(SchedulerFixture, ContextCreatedAfterQuitNeverTicks) {
  EventQuit();
  Create();
  EXPECT_FALSE(EvtContextIsQueued(ctx));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(0xFFFFFFFFu, EventIdleProc(1000 + i, 1));
  EXPECT_TRUE(s_seen.empty());
  // No tick will end this context, so it must be discarded explicitly.
  EventContextDiscard(ctx);
  EXPECT_EQ(0u, EvtSchedulerContextCount());
}

TEST_F(SchedulerFixture, QuitDispatchesQuitAndEndsTheLastContext) {
  EventSetMaxFps(60);
  Create();
  EventSetCloseHook([] { ++s_closeHooks; });
  EventIdleProc(1000, 1);
  s_seen.clear();
  EventQuit();  // makes the context due at once
  // More than the 16666 us frame period, so that the counter does not delay the quit tick at 1001,
  // well before the normal due time of 1016.
  FakeEnv::counterUs += 20000;
  EXPECT_EQ(0u, EventIdleProc(1001, 1));
  EXPECT_EQ(std::vector<uint32_t>{EVENT_QUIT}, Ids());
  EXPECT_EQ(0u, EvtSchedulerContextCount());
  EXPECT_EQ(1, FakeEnv::idleRemoves);
  EXPECT_EQ(1, FakeEnv::quits);
  EXPECT_EQ(1, s_closeHooks);
}

TEST_F(SchedulerFixture, CloseQueuesQuitAndLaterPostsAreRefused) {
  Create();
  EventIdleProc(1000, 1);
  s_seen.clear();
  uint32_t v = 5;
  EXPECT_EQ(1, EventPost(ctx, 9, 0, &v, 4));
  // EventContextClose takes no argument and acts on the current property context, so this one is
  // made current just for the call.
  EvtPropSet(ctx->prop);
  EventContextClose();
  EvtPropSet(nullptr);
  EXPECT_EQ(0, EventPost(ctx, 9, 0, &v, 4));
  EventIdleProc(1016, 1);
  // Quitting: no frame event after the queued quit.
  EXPECT_EQ((std::vector<uint32_t>{EVENT_UPDATE, EVENT_APP, EVENT_QUIT}), Ids());
  EXPECT_EQ(0u, EvtSchedulerContextCount());
  EXPECT_EQ(1, FakeEnv::quits);
}

TEST_F(SchedulerFixture, WakeMakesALaterContextDueNow) {
  EventSetMaxFps(10);
  Create();
  EventIdleProc(1000, 1);  // due at 1100
  FakeEnv::ms = 1020;
  // With the counter satisfied, only the due time of 1100 holds the context back, and that is what
  // the wake must change.
  FakeEnv::counterUs += 100000;  // the frame period has passed by the counter
  EXPECT_EQ(0u, EventIdleProc(1020, 1));
  EXPECT_EQ(1u, s_seen.size());
  EventContextWake(ctx);
  EXPECT_EQ(0u, EventIdleProc(1020, 1));
  EXPECT_EQ(3u, s_seen.size());
}

TEST_F(SchedulerFixture, GraphicsDeviceIsReleasedOnceWhenTheContextEnds) {
  s_deviceReleases = 0;
  ctx = EventContextCreate(
      [](const EventHdr*, const void*) { EvtGrAttachDevice(reinterpret_cast<HGrDevice>(&s_seen)); }, 0, nullptr,
      nullptr);
  EventIdleProc(1000, 1);
  EXPECT_NE(nullptr, s_grDevice);
  EventQuit();
  EventIdleProc(1001, 1);
  EXPECT_EQ(0u, EvtSchedulerContextCount());
  EXPECT_EQ(nullptr, s_grDevice);
  EXPECT_EQ(1, s_deviceReleases);
}

TEST(GameContextSection, Format) {
  char text[64];
  // 3723000 ms is 3600 + 120 + 3 seconds, hence 01:02:03.
  EvtFormatGameContext(text, sizeof(text), 148, 0x41, 3723000);
  EXPECT_STREQ("MapId: 148\r\nFlags: 0x41\r\nElapsedTime: 01:02:03\r\n", text);
  // The largest values give the longest text: with hours written in full as 1193:02:47, the lines
  // take 19 + 19 + 25 = 63 characters, leaving one for the terminator.
  EvtFormatGameContext(text, sizeof(text), 4294967295u, 0xFFFFFFFF, 0xFFFFFFFF);
  EXPECT_EQ(std::string(text).size(), strlen(text));
  EXPECT_LT(strlen(text), 64u);
}

}  // namespace
