#pragma once
// A live event context with a window of the game thread, for tests that
// post window input: the platform's input ring, the event system's
// translation and the frame system's input deliver it. The run loop runs
// once per process, so each such test is a program of its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "base/os/exe.h"
#include "base/os/input.h"
#include "engine/event/evtcontext.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"

namespace LiveTest {

// What every live run keeps; a test's own run derives from it.
struct State {
  HWND                     window = nullptr;
  uint32_t                 frames = 0;
  uint32_t                 step = 0;
  uint32_t                 wakeAt = 0;  // the script runs again at this frame
  std::vector<std::string> failures;
  bool                     done = false;
};

struct Config {
  State*         state;
  const wchar_t* className;
  uint32_t       maxFrames;      // the run ends here at the latest (60 a second)
  void (*build)();               // makes the frames, after the frame system starts
  void (*script)();              // each step of input; quits with EventQuit
  void (*eachFrame)() = nullptr;
  void (*quit)() = nullptr;      // before the frame system shuts down
};

inline Config& Current() {
  static Config s_config;
  return s_config;
}

inline void Post(UINT message, WPARAM wParam, LPARAM lParam) {
  PostMessageW(Current().state->window, message, wParam, lParam);
}

inline void PostKey(WPARAM vKey, UINT scan) {
  Post(WM_KEYDOWN, vKey, (LPARAM)(1 | (scan << 16)));
  Post(WM_KEYUP, vKey, (LPARAM)(1 | (scan << 16) | (1u << 30) | (1u << 31)));
}

inline void Check(bool ok, const char* what) {
  if (!ok)
    Current().state->failures.push_back(what);
}

inline LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  OsInputRecordMessage(window, message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

inline void OnQuit(const EventHdr*, const void*) {
  const Config& c = Current();
  if (c.quit)
    c.quit();
  FrameShutdown();
  IFrame::ReleaseFreedIds();
  DestroyWindow(c.state->window);
  EventSetMaxFps(0);
}

inline void OnFrame(const EventHdr*, const void*) {
  const Config& c = Current();
  State&        s = *c.state;
  ++s.frames;
  if (c.eachFrame)
    c.eachFrame();
  if (s.frames >= c.maxFrames) {
    EventQuit();
    return;
  }
  if (s.frames >= s.wakeAt)
    c.script();
}

inline void OnStart(const EventHdr*, const void*) {
  const Config& c = Current();
  EventSetMaxFps(60);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = c.className;
  RegisterClassW(&wc);
  c.state->window = CreateWindowExW(0, wc.lpszClassName, c.className, WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                                    nullptr, wc.hInstance, nullptr);
  FrameInit(GrDouble::Device());
  FrameOnSizeEvent(800, 600);
  c.build();
  EventSetHandler(EVENT_FRAME, OnFrame, -100);
  EventSetHandler(EVENT_QUIT, OnQuit, 0);
}

// Runs the context to its end, then reports where the script stopped and
// every failed check.
inline void Run(const Config& config) {
  Current() = config;
  ASSERT_EQ(0u, EvtSchedulerContextCount());
  EvtSetEnv(nullptr);
  EvtSchedulerReset();
  EventContextCreate(OnStart, 0, nullptr, nullptr);
  ExeRun();
  EXPECT_EQ(0u, EvtSchedulerContextCount());
  EvtSchedulerReset();
  const State& s = *config.state;
  EXPECT_TRUE(s.done) << "stopped at step " << s.step;
  for (const std::string& failure : s.failures)
    ADD_FAILURE() << failure;
}

}  // namespace LiveTest
