#pragma once
// The base of the UI shell's frame tests: an archive of its own in the
// working folder as the default archive, an event context, the frame system
// on the graphics and text doubles at 1024 x 768, and the log captured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/event/evttest.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"

class UiFrameTest : public EventFixture {
 protected:
  explicit UiFrameTest(const wchar_t* archiveName) : m_archiveName(archiveName) {}
  // The derived fixture's doubles are reset between the context's start and
  // the frame system's.
  virtual void ResetDoubles() {}
  void SetUp() override {
    archive = ArchiveFileOpen(m_archiveName, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
    EventFixture::SetUp();
    ctx = EventContextCreate([](const EventHdr*, const void*) {}, 0, nullptr, nullptr);
    EvtPropSet(ctx->prop);
    EventContextTick(ctx, FakeEnv::ms);
    EvtPropSet(ctx->prop);
    Logs().clear();
    LogSinkRegister(Sink);
    GrDouble::Reset();
    TextDouble::Reset();
    ResetDoubles();
    FrameInit(GrDouble::Device());
    uint32_t size[2] = {1024, 768};
    Dispatch(EVENT_SIZE, size, sizeof(size));
  }
  void TearDown() override {
    FrameShutdown();
    IFrame::ReleaseFreedIds();
    TextDouble::Reset();
    EvtPropSet(nullptr);
    EventQuit();
    EventContextTick(ctx, FakeEnv::ms);
    EventFixture::TearDown();
    LogSinkUnregister(Sink);
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(m_archiveName, nullptr);
  }
  static std::vector<std::wstring>& Logs() {
    static std::vector<std::wstring> logs;
    return logs;
  }
  static void Sink(int, const wchar_t* text) { Logs().push_back(text); }
  // Log lines containing the text.
  static size_t Logged(const wchar_t* part) {
    size_t n = 0;
    for (const std::wstring& line : Logs())
      n += line.find(part) != std::wstring::npos;
    return n;
  }
  void Dispatch(uint32_t id, const void* data, uint32_t bytes) { EventDispatch(ctx, id, bytes, data, false, true); }
  // Update and frame events of the given milliseconds each.
  void Run(uint32_t frames, uint32_t ms) {
    for (uint32_t i = 0; i < frames; ++i) {
      Dispatch(EVENT_UPDATE, &ms, sizeof(ms));
      Dispatch(EVENT_FRAME, nullptr, 0);
    }
  }

  HArchive      archive = nullptr;
  EventContext* ctx     = nullptr;

 private:
  const wchar_t* m_archiveName;
};
