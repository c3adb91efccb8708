#pragma once
// Fixture of the UI shell's tests: an event context and a frame system on
// the graphics and text doubles, with the root frame (and with it the game
// root) created over the doubles of the other subsystems.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/event/evttest.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/ui/testing/uiroot_doubles.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uiroot.h"

class UiTest : public EventFixture {
 protected:
  void SetUp() override {
    archive = ArchiveFileOpen(L"ov_ui_test.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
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
    UiDoubles::Reset();
    FrameInit(GrDouble::Device());
    uint32_t size[2] = {1024, 768};
    Dispatch(EVENT_SIZE, size, sizeof(size));
    // Raw keys 100 to 103 stand for the bound actions of the root.
    uint32_t remap[FRAME_KEYS];
    for (uint32_t i = 0; i < FRAME_KEYS; ++i)
      remap[i] = i;
    remap[100] = UI_KEY_SCREENSHOT;
    remap[101] = UI_KEY_ALT_LANGUAGE;
    remap[102] = UI_KEY_QUIT;
    remap[103] = UI_KEY_OPTIONS;
    FrameSetKeyRemapTable(FRAME_KEYS, remap);
    if (CreateRootAtStart())
      CreateRoot();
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
    FileDeletePath(L"ov_ui_test.dat", nullptr);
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
  virtual bool CreateRootAtStart() { return true; }
  void CreateRoot() {
    UiCreateRoot();
    root = FrameGetChild(0, 0);
    // The form "SCREEN" is archive data these tests do not load.
    FrameSetRectOrigin(root, FramePoint{0, 0}, FramePoint{1024, 768});
    game = FrameGetChild(root, UI_ROOT_CHILD_GAME);
  }
  void Dispatch(uint32_t id, const void* data, uint32_t bytes) { EventDispatch(ctx, id, bytes, data, false, true); }
  // Update and frame events of the given milliseconds each.
  void Run(uint32_t frames, uint32_t ms) {
    for (uint32_t i = 0; i < frames; ++i) {
      Dispatch(EVENT_UPDATE, &ms, sizeof(ms));
      Dispatch(EVENT_FRAME, nullptr, 0);
    }
  }
  void Key(uint32_t key, uint32_t modifiers) {
    static const uint32_t actions[] = {UI_KEY_SCREENSHOT, UI_KEY_ALT_LANGUAGE, UI_KEY_QUIT, UI_KEY_OPTIONS};
    for (uint32_t i = 0; i < 4; ++i)
      if (key == actions[i])
        key = 100 + i;
    EventKey e = {key, 0, modifiers};
    Dispatch(EVENT_KEY_DOWN, &e, sizeof(e));
    Dispatch(EVENT_KEY_UP, &e, sizeof(e));
  }
  void Notify(FrameId child, uint32_t id, void* data = nullptr) { FrameNotify(child, id, 0, data); }
  FrameId Child(int32_t code) { return FrameGetChild(game, code); }
  void    Broadcast(uint32_t msg, void* data = nullptr) { FrameBroadcastMessage(msg, data, nullptr); }
  static UiDoubles::State& D() { return UiDoubles::Get(); }
  static size_t            Calls(const char* prefix) { return UiDoubles::Count(prefix); }

  HArchive      archive = nullptr;
  EventContext* ctx  = nullptr;
  FrameId       root = 0, game = 0;
};
