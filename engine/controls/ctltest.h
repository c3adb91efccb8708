#pragma once
// The controls' test fixture: a frame system on the recording graphics and
// text doubles, with a parent that records its children's notifications.
// Input messages are delivered as the frame system's input does; timers run
// on the frame system's own timers, driven by frame events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/controls/controls.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/testing/ctltesting.h"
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
    CtlTesting::Reset();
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
  // Delivers a frame message below FRAME_MSG_EX as the frame system does.
  static int Send(FrameId frameId, uint32_t msgId, void* data, void* result = nullptr) {
    return IFrame::Send(IFrame::Get(frameId), msgId, data, result);
  }
  // Rendered frames until the seconds have passed, each ending no later
  // than the next frame timer falls due: the frame timers see the raw
  // elapsed time of each frame event.
  static void Advance(float seconds) {
    uint32_t sample[2] = {};
    for (long left = std::lround(seconds * 1000); left > 0;) {
      long step = std::min(left, std::max(1L, std::lround(NextDue() * 1000)));
      FrameOnUpdateEvent((uint32_t)step);
      FrameOnFrameEvent(sample);
      left -= step;
    }
  }
  // Seconds until the first frame timer falls due, or a long time.
  static float NextDue() {
    float    due  = 1000;
    uint32_t seen = 0;
    for (FrameId id = 1; seen < IFrame::LiveFrameCount() && id < 0x10000; ++id)
      if (Frame* frame = IFrame::Find(id)) {
        ++seen;
        for (IFrame::TimerNode* node = frame->timers.Head(); node; node = frame->timers.Next(node))
          due = std::min(due, node->interval - node->elapsed);
      }
    return due;
  }
  static bool TimerRunning(FrameId frameId, uint32_t timerId) {
    Frame* frame = IFrame::Get(frameId);
    for (IFrame::TimerNode* node = frame->timers.Head(); node; node = frame->timers.Next(node))
      if (node->id == timerId)
        return true;
    return false;
  }
  // The frame's key registrations: {frame, key, flags}.
  static std::set<std::tuple<FrameId, uint32_t, uint32_t>> KeysOf(FrameId frameId) {
    std::set<std::tuple<FrameId, uint32_t, uint32_t>> keys;
    Frame* frame = IFrame::Get(frameId);
    for (IFrame::KeyNode* node = frame->key.registerList.Head(); node; node = frame->key.registerList.Next(node))
      keys.insert({frameId, node->key, node->flags & ~(uint32_t)FRAME_KEY_REGISTERED});
    return keys;
  }
  static void Press(FrameId frameId, FramePoint point = {1, 1}, uint32_t button = 0) {
    FrameMouseMsg record = {button, 0, point.x, point.y, 1, 1u << button, 0};
    Send(frameId, FRAME_MSG_MOUSE_DOWN, &record);
  }
  static void Release(FrameId frameId, bool over, FramePoint point = {1, 1}, uint32_t button = 0) {
    FrameMouseMsg record = {button, 0, point.x, point.y, over ? 1u : 0u, 0, 0};
    Send(frameId, FRAME_MSG_MOUSE_UP, &record);
  }
  static void Move(FrameId frameId, FramePoint point, bool over, uint32_t held = 1) {
    FrameMouseMsg record = {0, 0, point.x, point.y, over ? 1u : 0u, held, 0};
    Send(frameId, FRAME_MSG_MOUSE_MOVE, &record);
  }
  static void Key(FrameId frameId, uint32_t key, uint32_t modifiers = 0) {
    FrameKeyRecord record = {key, 0, modifiers};
    Send(frameId, FRAME_MSG_KEY_DOWN, &record);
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

// The tests' default font (GrDouble::CharWidth): lines 14 high, characters
// half that wide, spaces a quarter; a letter after a character that is not
// a letter takes the font's spacing more.
constexpr float kCtlLine = 14, kCtlChar = 7, kCtlSpace = 3.5f, kCtlSpacing = 0.875f;

// An edit's text and its {cursor, anchor}.
inline std::wstring CtlEditText(FrameId edit) {
  CtlEditState state;
  EXPECT_TRUE(CtlEditGetState(edit, &state));
  return std::wstring(state.text, state.count - 1);
}
inline std::pair<uint32_t, uint32_t> CtlEditSel(FrameId edit) {
  CtlEditState state;
  EXPECT_TRUE(CtlEditGetState(edit, &state));
  return {state.cursor, state.anchor};
}
