#pragma once
// The controls' test fixture: a frame system on the recording graphics and
// text doubles, with a parent that records its children's notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/testing/ctldouble.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"

struct CtlNote {
  FrameId  child;
  uint32_t notifyId;
  uint32_t value;
  bool     operator==(const CtlNote& o) const {
    return child == o.child && notifyId == o.notifyId && value == o.value;
  }
};

class CtlFixture : public testing::Test {
 public:
  static std::vector<CtlNote>& Notes() {
    static std::vector<CtlNote> notes;
    return notes;
  }
  // Records notifications from 6 up; destroys the child on the one named by
  // DestroyOn().
  static uint32_t& DestroyOn() {
    static uint32_t id;
    return id;
  }
  static int ParentProc(const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
      auto* rec = static_cast<FrameNotifyRecord*>(data);
      if (rec->notifyId >= FRAME_NOTIFY_EX) {
        Notes().push_back({rec->childId, rec->notifyId, rec->value});
        if (rec->notifyId == DestroyOn())
          FrameDestroy(rec->childId);
      }
    }
    return 0;
  }

 protected:
  void SetUp() override {
    GrDouble::Reset();
    TextDouble::Reset();
    CtlDouble::Reset();
    Notes().clear();
    DestroyOn() = 0;
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1920, 1080);
  }
  void TearDown() override {
    FrameShutdown();
    IFrame::ReleaseFreedIds();
    TextDouble::Reset();
  }
  FrameId Parent() {
    FrameId parent = FrameCreate(0, 0, 0, ParentProc, 0, nullptr);
    FrameSetRectOrigin(parent, FramePoint{0, 0}, FramePoint{800, 600});
    return parent;
  }
  static void Step() {
    FrameLayoutPass();
    IFrame::ContentStep(0.02f);
  }
  static FramePoint Measure(FrameId frameId, float w = 1000, float h = 1000) {
    FramePoint size;
    FrameMeasure(&size, frameId, FramePoint{w, h});
    return size;
  }
  static void Press(FrameId frameId, FramePoint point = {1, 1}, uint32_t button = 0) {
    FrameMouseRecord record = {button, 0, point, 0, 1u << button, 0};
    CtlDouble::Send(frameId, FRAME_MSG_MOUSE_DOWN, &record);
  }
  static void Release(FrameId frameId, bool over, FramePoint point = {1, 1}, uint32_t button = 0) {
    FrameMouseRecord record = {button, 0, point, over ? 1u : 0u, 0, 0};
    CtlDouble::Send(frameId, FRAME_MSG_MOUSE_UP, &record);
  }
  static void Move(FrameId frameId, FramePoint point, bool over, uint32_t held = 1) {
    FrameMouseMoveRecord record = {0, point, over ? 1u : 0u, held};
    CtlDouble::Send(frameId, FRAME_MSG_MOUSE_MOVE, &record);
  }
  static void Key(FrameId frameId, uint32_t key, uint32_t modifiers = 0) {
    FrameKeyRecord record = {key, 0, modifiers};
    CtlDouble::Send(frameId, FRAME_MSG_KEY_DOWN, &record);
  }
  static std::wstring Coded(const wchar_t* text) {
    // The text double decodes each unit lowered by 0x100.
    std::wstring coded;
    for (; *text; ++text)
      coded.push_back((wchar_t)(*text + 0x100));
    coded.push_back(0);
    return coded;
  }
  static CArray<HGrModel>& Layer(FrameId frameId, uint32_t layer) {
    return FrameGetRecord(frameId)->content.layers[layer];
  }
};

// The double's default font: lines 14 high, characters half that wide.
constexpr float kCtlLine = 14, kCtlChar = 7;
