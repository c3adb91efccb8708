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
#include "ov/ui/testing/uiframetest.h"
#include "ov/ui/testing/uiroot_doubles.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uiroot.h"

class UiTest : public UiFrameTest {
 protected:
  UiTest() : UiFrameTest(L"ov_ui_test.dat") {}
  void ResetDoubles() override { UiDoubles::Reset(); }
  void SetUp() override {
    UiFrameTest::SetUp();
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
  virtual bool CreateRootAtStart() { return true; }
  void CreateRoot() {
    UiCreateRoot();
    root = FrameGetChild(0, 0);
    // The form "SCREEN" is archive data these tests do not load.
    FrameSetRectOrigin(root, FramePoint{0, 0}, FramePoint{1024, 768});
    game = FrameGetChild(root, UI_ROOT_CHILD_GAME);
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

  FrameId root = 0, game = 0;
};
