// The scheduler on the real clocks and under the tick's exception filter.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>

#include "base/os/exe.h"
#include "base/rtl/time.h"
#include "engine/event/evtcontext.h"

namespace {

// The real clocks and tick filter, with the scheduler driven by the test
// instead of the workers.
const EvtEnv* ManualEnv() {
  static EvtEnv env = [] {
    EvtEnv e = *EvtDefaultEnv();
    e.quit = nullptr;
    e.idleProcAdd = nullptr;
    e.idleProcRemove = nullptr;
    return e;
  }();
  return &env;
}

struct Win32Fixture : testing::Test {
  void SetUp() override {
    ASSERT_EQ(0u, EvtSchedulerContextCount());
    EvtSetEnv(ManualEnv());
    EvtSchedulerReset();
  }
  void TearDown() override {
    EventSetMaxFps(0);
    EventQuit();
    for (int i = 0; i < 100 && EvtSchedulerContextCount(); ++i)
      EventIdleProc(TimeGetMsPlatform(), 1);
  }
  // Runs the scheduler as the game thread's worker does, for `ms`.
  static void RunFor(uint32_t ms) {
    const uint32_t end = TimeGetMsPlatform() + ms;
    while ((int32_t)(TimeGetMsPlatform() - end) < 0)
      EventIdleProc(TimeGetMsPlatform(), 1);
  }
};

std::atomic<uint32_t> s_frames;
void CountFrame(const EventHdr*, const void*) { ++s_frames; }

std::atomic<uint32_t> s_gameThread;
void FrameThenQuit(const EventHdr*, const void*) {
  s_gameThread = GetCurrentThreadId();
  if (++s_frames == 10)
    EventQuit();
}

// The first context registers the scheduler with the workers: one of them
// becomes the game thread, and the end of the last context ends the run.
TEST(Win32Scheduler, WorkersTickTheContextUntilQuit) {
  ASSERT_EQ(0u, EvtSchedulerContextCount());
  EvtSetEnv(nullptr);
  EvtSchedulerReset();
  s_frames = 0;
  EventContextCreate([](const EventHdr*, const void*) { EventSetHandler(EVENT_FRAME, FrameThenQuit, 0); }, 0,
                     nullptr, nullptr);
  ExeRun();  // returns once the last context has closed
  EXPECT_GE(s_frames.load(), 10u);
  EXPECT_NE(GetCurrentThreadId(), s_gameThread.load());
  EXPECT_EQ(0u, EvtSchedulerContextCount());
  EvtSchedulerReset();
}

TEST_F(Win32Fixture, SixtyFramesPerSecondUnderTheCap) {
  EventSetMaxFps(60);
  EventContextCreate([](const EventHdr*, const void*) { EventSetHandler(EVENT_FRAME, CountFrame, 0); }, 0, nullptr,
                     nullptr);
  RunFor(500);  // settle
  // The cap is never exceeded. A busy machine may take frames away, so the
  // lower side only checks that the loop is not held back far below the cap;
  // the rate itself is measured by evt_bench. A loaded machine starves the
  // loop for seconds at a time, so it has up to ten windows to show it.
  uint32_t best = 0;
  for (int attempt = 0; attempt < 10; ++attempt) {
    s_frames = 0;
    RunFor(2000);
    const uint32_t frames = s_frames.load();
    EXPECT_LE(frames, 124u);
    best = frames > best ? frames : best;
    if (best >= 90)
      break;
  }
  EXPECT_GE(best, 90u);
}

std::atomic<int> s_afterBreakpoint;
void LoneBreakpoint(const EventHdr*, const void*) {
  // A breakpoint instruction followed by a no-op: stepped over once.
  __asm__ volatile("int3\n\tnop");
  ++s_afterBreakpoint;
}

TEST_F(Win32Fixture, LoneBreakpointInATickIsSteppedOver) {
  s_afterBreakpoint = 0;
  EventContextCreate([](const EventHdr*, const void*) { EventSetHandler(EVENT_UPDATE, LoneBreakpoint, 0); }, 0,
                     nullptr, nullptr);
  for (int i = 0; i < 3; ++i)
    EventIdleProc(TimeGetMsPlatform(), 1);
  EXPECT_EQ(2, s_afterBreakpoint.load());
  EXPECT_EQ(1u, EvtSchedulerContextCount());
}

void Crash(const EventHdr*, const void*) { *static_cast<volatile int*>(nullptr) = 1; }

void CrashInATick() {
  EvtSetEnv(ManualEnv());
  EvtSchedulerReset();
  EventContextCreate(
      [](const EventHdr*, const void*) {
        EventSetMapId(148);
        EventSetHandler(EVENT_UPDATE, Crash, 0);
      },
      0, nullptr, nullptr);
  for (int i = 0; i < 3; ++i)
    EventIdleProc(TimeGetMsPlatform(), 1);
}

// The crash report goes to "Tarnwick.log" beside the program; the first
// lines also to standard error.
std::wstring LogPath() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  while (n && path[n - 1] != L'\\' && path[n - 1] != L'/')
    --n;
  return std::wstring(path, n) + L"Tarnwick.log";
}

TEST(Win32DeathTest, CrashInsideATickReportsTheGameContext) {
  const std::wstring log = LogPath();
  DeleteFileW(log.c_str());
  EXPECT_EXIT(CrashInATick(), [](int code) { return code != 0; }, "Exception: c0000005");
  std::ifstream file(log.c_str(), std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(std::string::npos,
            text.str().find("*--> Game Context <--*\r\nMapId: 148\r\nFlags: 0x"))
      << text.str();
  EXPECT_NE(std::string::npos, text.str().find("ElapsedTime: 00:00:00\r\n"));
  file.close();
  DeleteFileW(log.c_str());
}

}  // namespace
