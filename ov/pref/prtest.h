#pragma once
// The preference tests' fixture: a game context on a driven clock, a fresh
// archive for the local profile file, the options cleared, and PrefInit run.
// Doubles of the UI's mapping tables and the character client's sender.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/event/evttest.h"
#include "engine/frame/frame.h"
#include "ov/param/param.h"
#include "ov/pref/printernal.h"
#include "ov/pref/testing/prdouble.h"
#ifdef _WIN32
#include <direct.h>
#else
#include <unistd.h>
#endif

namespace PrefTest {

using PrefDouble::kMapping;
inline PrefDouble::Gc& s_gc = PrefDouble::GcState();

inline std::wstring TempPath(const char* name) {
  char cwd[512] = {};
#ifdef _WIN32
  if (!_getcwd(cwd, sizeof(cwd)))
    cwd[0] = 0;
  std::string path = std::string(cwd) + "\\" + name;
#else
  if (!getcwd(cwd, sizeof(cwd)))
    cwd[0] = 0;
  std::string path = std::string(cwd) + "/" + name;
#endif
  remove(path.c_str());
  return std::wstring(path.begin(), path.end());
}

// The log lines written while it lives.
struct LogCapture {
  static inline std::vector<std::wstring>* s_lines;
  std::vector<std::wstring> lines;
  LogCapture() {
    s_lines = &lines;
    LogSinkRegister(Sink);
  }
  ~LogCapture() {
    LogSinkUnregister(Sink);
    s_lines = nullptr;
  }
  static void Sink(int, const wchar_t* text) {
    if (s_lines)
      s_lines->push_back(text);
  }
  size_t Count(const wchar_t* part) const {
    size_t n = 0;
    for (const std::wstring& l : lines)
      n += l.find(part) != std::wstring::npos;
    return n;
  }
};

// The frame system hears the preferences as in the program with a UI.
inline const PrefFrameProcs kFrameProcs = {
    [](uint32_t msg, void* data) { FrameBroadcastMessage(msg, data, nullptr); }, FrameSetKeyRemapTable};

struct Fixture : EventFixture {
  EventContext* ctx = nullptr;
  HArchive archive = nullptr;
  std::wstring archivePath;

  // Opens a new archive for the test (a second one gets its own file, so
  // that it never waits for the first one's close).
  std::vector<std::wstring> archivePaths;
  void OpenArchive() {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    archivePath = TempPath((name + std::to_string(archivePaths.size()) + ".dat").c_str());
    archivePaths.push_back(archivePath);
    EvtPropSet(nullptr);  // the default archive belongs to the default property context
    archive = ArchiveFileOpen(archivePath.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    FileSetDefaultArchive(archive);
    if (ctx)
      EvtPropSet(ctx->prop);
    ASSERT_TRUE(archive);
  }
  void CloseArchive() {
    EvtPropSet(nullptr);
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    archive = nullptr;
    if (ctx)
      EvtPropSet(ctx->prop);
  }
  void SetUp() override {
    EventFixture::SetUp();
    ctx = nullptr;
    archivePaths.clear();
    OpenArchive();
    ctx = EventContextCreate([](const EventHdr*, const void*) {}, 0, nullptr, nullptr);
    EvtPropSet(ctx->prop);
    EventContextTick(ctx, FakeEnv::ms);  // the start event
    EvtPropSet(ctx->prop);
    TimeSourceSetContext();  // preferences time their writes by the context clock
    ParamResetForTest();
    PrefResetForTest();
    PrefDouble::Reset();
    PrefSetFrameProcs(&kFrameProcs);
    PrefInit();
  }
  void TearDown() override {
    PrefResetForTest();
    PrefSetFrameProcs(nullptr);
    if (archive)
      CloseArchive();
    EventContext* context = ctx;
    ctx = nullptr;
    EvtPropSet(nullptr);
    EventQuit();
    EventContextTick(context, FakeEnv::ms);
    EventFixture::TearDown();
    TimeSourceSetPlatform();
    for (const std::wstring& path : archivePaths)
      remove(std::string(path.begin(), path.end()).c_str());
  }
  // Advances the context clock by ms in one tick.
  void Tick(uint32_t ms) {
    FakeEnv::ms += ms;
    EventContextTick(ctx, FakeEnv::ms);
    EvtPropSet(ctx->prop);
  }
  // Advances second by second; the dirty bits after each step.
  std::vector<uint32_t> Seconds(uint32_t count) {
    std::vector<uint32_t> dirty;
    for (uint32_t i = 0; i < count; ++i) {
      Tick(1000);
      dirty.push_back(PrefGetDirtyFlags());
    }
    return dirty;
  }
};

}  // namespace PrefTest
