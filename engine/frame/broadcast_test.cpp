/*
 * Checks how messages reach registered frames and what the update, frame, size and app events send
 * out. Hooks on the test procs record the messages or copy their records, and the tests compare
 * these with expected lists or sums. For drawing, the hooks write into the same log as the
 * graphics double, so one list shows the order of messages and graphics calls. An update event
 * sets the elapsed time that a following frame event passes on, so the tests send an update first.
 */
#include "engine/frame/frametest.h"

#include <cmath>

#include "engine/event/event.h"

using namespace FrameTest;

namespace {

// Adds nothing to the fixture; it gives these tests their own suite name.
class FrameBroadcast : public Fixture {};

// Lies in the range that FrameBroadcastMessage accepts; ids below FRAME_MSG_EX stop the program,
// as the death test shows.
const uint32_t UI_MSG = 0x10000001;

TEST_F(FrameBroadcast, DeliversOncePerFrameInRegistrationOrder) {
  LogMessages({UI_MSG});
  FrameId a = FrameCreate(0, 0, 0, ProcA, 0, nullptr);
  FrameId b = FrameCreate(0, 0, 1, ProcB, 0, nullptr);
  FrameRegisterMessage(b, UI_MSG);
  FrameRegisterMessage(a, UI_MSG);
  // A second registration of the same frame must neither add a delivery nor move b behind a.
  FrameRegisterMessage(b, UI_MSG);
  FrameBroadcastMessage(UI_MSG, nullptr, nullptr);
  EXPECT_EQ(g_log, (std::vector<std::string>{Entry("B", b, UI_MSG), Entry("A", a, UI_MSG)}));
  g_log.clear();
  FrameUnregisterMessage(b, UI_MSG);
  // Unregistering a frame that is no longer registered must do no harm.
  FrameUnregisterMessage(b, UI_MSG);
  FrameBroadcastMessage(UI_MSG, nullptr, nullptr);
  // Nobody registered this id, so it must add nothing to the log.
  FrameBroadcastMessage(UI_MSG + 1, nullptr, nullptr);
  EXPECT_EQ(g_log, std::vector<std::string>{Entry("A", a, UI_MSG)});
}

TEST_F(FrameBroadcast, SurvivesDestroyAndRegisterDuringTheBroadcast) {
  LogMessages({UI_MSG});
  FrameId a = FrameCreate(0, 0, 0, ProcA, 0, nullptr);
  FrameId b = FrameCreate(0, 0, 1, ProcB, 0, nullptr);
  FrameId c = FrameCreate(0, 0, 2, ProcC, 0, nullptr);
  FrameId late = 0;
  // While A handles the message it destroys the next receiver and registers a new one. The check
  // on b makes this happen only in the first broadcast.
  g_hooks[0]   = [&](const FrameMsgHdr* hdr, void*, void*) {
    if (hdr->msgId == UI_MSG && FrameIsValid(b)) {
      FrameDestroy(b);
      late = FrameCreate(0, 0, 3, ProcD, 0, nullptr);
      FrameRegisterMessage(late, UI_MSG);
    }
    return 0;
  };
  for (FrameId f : {a, b, c})
    FrameRegisterMessage(f, UI_MSG);
  FrameBroadcastMessage(UI_MSG, nullptr, nullptr);
  // B is gone before its turn, and D, registered during the broadcast, has to wait for the next
  // one.
  EXPECT_EQ(g_log, (std::vector<std::string>{Entry("A", a, UI_MSG), Entry("C", c, UI_MSG)}));
  g_log.clear();
  FrameBroadcastMessage(UI_MSG, nullptr, nullptr);
  // Each delivered registration goes back to the tail, after the one made
  // meanwhile.
  EXPECT_EQ(g_log, (std::vector<std::string>{Entry("A", a, UI_MSG), Entry("D", late, UI_MSG),
                                             Entry("C", c, UI_MSG)}));
}

TEST_F(FrameBroadcast, UpdateSmoothing) {
  std::vector<FrameElapsedRecord> seen;
  g_hooks[0] = [&](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_TIME_ELAPSED)
      seen.push_back(*(FrameElapsedRecord*)data);
    return 0;
  };
  FrameRegisterMessage(FrameCreate(0, 0, 0, ProcA, 0, nullptr), FRAME_MSG_TIME_ELAPSED);
  // Short frames follow a running average; the steps add up to the raw time.
  float average = 0.03f, carry = 0, rawSum = 0, stepSum = 0;
  // The loop repeats the expected sums beside the real ones. For 16 ms the average becomes 0.03 -
  // 0.014 / 8 = 0.02825, which is also the first step, and the carry becomes 0.016 - 0.02825 =
  // -0.01225. That carry makes the next step shorter than the average.
  for (uint32_t ms : {16u, 20u, 0u, 33u}) {
    float raw = ms / 1000.0f;
    average += (raw - average) * 0.125f;
    float step = average + carry * 0.125f;
    // The carry is the raw time not yet handed out, negative when the steps have run ahead. An
    // eighth of it goes into each step.
    carry += raw - step;
    FrameOnUpdateEvent(ms);
    ASSERT_FALSE(seen.empty());
    EXPECT_FLOAT_EQ(seen.back().elapsed, step);
    EXPECT_FLOAT_EQ(seen.back().rawElapsed, raw);
    rawSum += raw;
    stepSum += step;
  }
  // What the steps have not delivered must be exactly the carry, so smoothing neither loses nor
  // gains time.
  EXPECT_NEAR(stepSum + carry, rawSum, 1e-6);
  // A hitch passes through at once with the carry, which becomes 0.
  FrameOnUpdateEvent(300);
  EXPECT_FLOAT_EQ(seen.back().elapsed, 0.3f + carry);
  size_t count = seen.size();
  FrameOnUpdateEvent(16);
  // There is no carry term, since the hitch used it up, and the average is the one from before the
  // hitch: the 300 ms did not enter it.
  EXPECT_FLOAT_EQ(seen.back().elapsed, average + (0.016f - average) * 0.125f);
  ++count;
  // A run of idle updates drives the step to zero or below: nothing is
  // broadcast and no ids are released.
  bool skipped = false;
  // With a raw time of 0 each step is taken from the carry while the average shrinks by an eighth,
  // so the step must reach zero at some point. The limit of 200 only keeps a failure from looping
  // forever.
  for (int i = 0; i < 200 && !skipped; ++i) {
    FrameId dead = FrameCreate(0, 0, 1, nullptr, 0, nullptr);
    FrameDestroy(dead);
    FrameOnUpdateEvent(0);
    // No new record after an update means that nothing was broadcast.
    skipped = seen.size() == count;
    count   = seen.size();
    if (skipped) {
      // The id of the destroyed frame must still be held back, so a new frame gets a different
      // one.
      EXPECT_NE(FrameCreate(0, 0, 2, nullptr, 0, nullptr), dead);
    }
  }
  EXPECT_TRUE(skipped);
}

TEST_F(FrameBroadcast, FrameEventCallsTheGraphicsLayerInOrder) {
  // Writes the three messages into the graphics log, so that their place among the graphics calls
  // can be compared. Other messages are left out.
  g_hooks[0] = [](const FrameMsgHdr* hdr, void* data, void*) {
    char buf[64];
    if (hdr->msgId != FRAME_MSG_TICK && hdr->msgId != FRAME_MSG_RENDER && hdr->msgId != FRAME_MSG_RENDER_DONE)
      return 0;
    if (hdr->msgId == FRAME_MSG_RENDER)
      snprintf(buf, sizeof(buf), "msg 67 %.3f", ((FrameRenderRecord*)data)->elapsed);
    else
      snprintf(buf, sizeof(buf), "msg %u", hdr->msgId);
    GrDouble::Log().push_back(buf);
    return 0;
  };
  FrameId f = FrameCreate(0, 0, 0, ProcA, 0, nullptr);
  for (uint32_t id : {FRAME_MSG_TICK, FRAME_MSG_RENDER, FRAME_MSG_RENDER_DONE})
    FrameRegisterMessage(f, id);
  int sample = 0;
  // A long update passes through unsmoothed, which gives the exact 0.300 expected below.
  FrameOnUpdateEvent(300);
  // Drops whatever was logged during setup, so that the list holds one frame only.
  GrDouble::ClearLog();
  FrameOnFrameEvent(&sample);
  std::vector<std::string> expected = {"msg 60",    "validate",           "msg 67 0.300",
                                       "clear 2 0", "viewport 0 0 1 1",   "viewport 0 0 1 1",
                                       "msg 68",    "endframe"};
  EXPECT_EQ(GrDouble::Log(), expected);
  // The clear happens once after a resize.
  GrDouble::ClearLog();
  FrameOnFrameEvent(&sample);
  EXPECT_EQ(std::count(GrDouble::Log().begin(), GrDouble::Log().end(), "clear 2 0"), 0);

  // Without an area only 60 is broadcast; the held-back time, at most 1 s,
  // is the next drawn frame's elapsed time.
  FrameOnSizeEvent(0, 0);
  GrDouble::ClearLog();
  for (int i = 0; i < 5; ++i)
    FrameOnFrameEvent(&sample);
  EXPECT_EQ(GrDouble::Log(), std::vector<std::string>(5, "msg 60"));
  FrameOnSizeEvent(800, 600);
  GrDouble::ClearLog();
  FrameOnFrameEvent(&sample);
  // Entry 2 is the render message, after msg 60 and validate. Five undrawn frames after an update
  // of 0.3 s are enough to reach the limit of 1 s.
  EXPECT_EQ(GrDouble::Log()[2], "msg 67 1.000");
}

TEST_F(FrameBroadcast, AppEventAndFontScaleCarryTheirRecords) {
  FrameAppRecord           app   = {};
  FrameScaleChangedRecord  scale = {};
  g_hooks[0] = [&](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_APP)
      app = *(FrameAppRecord*)data;
    if (hdr->msgId == FRAME_MSG_SCALE_CHANGED)
      scale = *(FrameScaleChangedRecord*)data;
    return 0;
  };
  FrameId f = FrameCreate(0, 0, 0, ProcA, 0, nullptr);
  FrameRegisterMessage(f, FRAME_MSG_APP);
  FrameRegisterMessage(f, FRAME_MSG_SCALE_CHANGED);
  // The array has four bytes with its end mark, but only 3 are announced, and that count must
  // arrive unchanged.
  const char bytes[] = "xyz";
  FrameOnAppEvent(7, 8, 3, bytes);
  EXPECT_EQ(app.code, 7u);
  EXPECT_EQ(app.key, 8u);
  EXPECT_EQ(app.bytes, 3u);
  // Compares addresses, not text: the record points at the caller's bytes, so a receiver may rely
  // on them only while the caller keeps them.
  EXPECT_EQ(app.data, bytes);
  FrameSetFontScale(4, 3);
  EXPECT_EQ(scale.fontSet, 4u);
  // The argument 3 arrives as 1: the record carries a flag, not the value passed in.
  EXPECT_EQ(scale.flag, 1u);
}

using FrameBroadcastDeathTest = FrameBroadcast;

TEST_F(FrameBroadcastDeathTest, RefusesFrameSystemIdsAndMissingFrameSamples) {
  // The id is refused before any delivery, so no frame has to be registered for it.
  EXPECT_DEATH(FrameBroadcastMessage(FRAME_MSG_TICK, nullptr, nullptr), "msgId >= FRAME_MSG_EX");
  FrameOnUpdateEvent(16);
  EXPECT_DEATH(FrameOnFrameEvent(nullptr), "param");
}

}  // namespace

namespace {

TEST_F(FrameBroadcast, EventHandlersUnpackTheirPayloads) {
  std::vector<uint32_t> seen;
  g_hooks[0] = [&](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_APP)
      seen.push_back(((FrameAppRecord*)data)->bytes);
    if (hdr->msgId == FRAME_MSG_TIME_ELAPSED)
      seen.push_back((uint32_t)lrintf(((FrameElapsedRecord*)data)->rawElapsed * 1000));
    return 0;
  };
  FrameId f = FrameCreate(0, 0, 0, ProcA, 0, nullptr);
  FrameRegisterMessage(f, FRAME_MSG_APP);
  FrameRegisterMessage(f, FRAME_MSG_TIME_ELAPSED);
  uint32_t ms  = 300;
  EventHdr hdr = {0, EVENT_UPDATE, 4, nullptr, nullptr};
  IFrame::OnUpdateEvent(&hdr, &ms);
  // Three words of code, key and byte count, then the data. 12 + 5 = 17 bytes are announced below,
  // so the last three bytes of the array are not part of the payload.
  uint32_t app[5] = {1, 2, 5, 0x11111111, 0x22};
  hdr             = EventHdr{0, EVENT_APP, 17, nullptr, nullptr};
  IFrame::OnAppEvent(&hdr, app);
  uint32_t size[2] = {1000, 700};
  hdr              = EventHdr{0, EVENT_SIZE, 8, nullptr, nullptr};
  IFrame::OnSizeEvent(&hdr, size);
  // The size event adds no entry here; its effect shows in the UI scale instead.
  EXPECT_EQ(seen, (std::vector<uint32_t>{300, 5}));
  EXPECT_FLOAT_EQ(FrameGetUiScale(), 1 / 0.9f);
  // An update carries one 4-byte value, so a header that claims 8 bytes must stop the program.
  hdr = EventHdr{0, EVENT_UPDATE, 8, nullptr, nullptr};
  EXPECT_DEATH(IFrame::OnUpdateEvent(&hdr, size), "hdr.bytes == sizeof");
}

}  // namespace

namespace {

TEST_F(FrameBroadcast, ViewportFramesRenderTheirClientOncePerFrame) {
  g_hooks[0] = [](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_RENDER_CLIENT) {
      const float* rec = (const float*)data;  // elapsed, then the viewport
      char         buf[64];
      snprintf(buf, sizeof(buf), "49 %g %g %g %g", rec[1], rec[2], rec[3], rec[4]);
      GrDouble::Log().push_back(buf);
    }
    return 0;
  };
  FrameId view = FrameCreate(0, FRAME_STYLE_VIEWPORT, 0, ProcA, 0, nullptr);
  // The expected viewport of 0.5 by 0.5 shows that this covers half the screen in each direction.
  FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{960, 540});
  int sample = 0;
  FrameOnUpdateEvent(16);
  // The first frame also clears the screen, so it is drawn before the log is emptied and the
  // second one is compared.
  FrameOnFrameEvent(&sample);
  GrDouble::ClearLog();
  FrameOnFrameEvent(&sample);
  // The client is drawn between two viewport calls: its own area is set first, and the full one is
  // restored afterwards.
  std::vector<std::string> expected = {"validate",          "viewport 0 0 1 1",     "viewport 0 0 0.5 0.5",
                                       "49 0 0 0.5 0.5",    "viewport 0 0 1 1",     "endframe"};
  EXPECT_EQ(GrDouble::Log(), expected);
  FrameEnableClientRender(view, false);
  GrDouble::ClearLog();
  FrameOnFrameEvent(&sample);
  EXPECT_EQ(std::count(GrDouble::Log().begin(), GrDouble::Log().end(), "49 0 0 0.5 0.5"), 0);
}

TEST_F(FrameBroadcast, ViewportFrameMayDestroyAFrameDrawnAfterIt) {
  // Static, so that the hooks can use them without capturing; the counter is set back to 0 for
  // repeated runs.
  static FrameId s_later;
  static int     s_renders;
  s_renders  = 0;
  g_hooks[0] = [](const FrameMsgHdr* hdr, void*, void*) {
    // The check matters on the second frame, when the other frame is already gone.
    if (hdr->msgId == FRAME_MSG_RENDER_CLIENT && FrameIsValid(s_later))
      FrameDestroy(s_later);
    return 0;
  };
  g_hooks[1] = [](const FrameMsgHdr* hdr, void*, void*) {
    if (hdr->msgId == FRAME_MSG_RENDER_CLIENT)
      ++s_renders;
    return 0;
  };
  FrameId first = FrameCreate(0, FRAME_STYLE_VIEWPORT, 0, ProcA, 0, nullptr);
  s_later       = FrameCreate(0, FRAME_STYLE_VIEWPORT, 1, ProcB, 0, nullptr);
  FrameSetRectOrigin(first, FramePoint{0, 0}, FramePoint{960, 540});
  FrameSetRectOrigin(s_later, FramePoint{960, 540}, FramePoint{960, 540});
  int sample = 0;
  FrameOnUpdateEvent(16);
  FrameOnFrameEvent(&sample);
  // A second frame shows that drawing still works once the destroyed frame has left the list.
  FrameOnFrameEvent(&sample);
  EXPECT_FALSE(FrameIsValid(s_later));
  // The second frame must not get even one render call, as it is destroyed before its turn in the
  // very first frame drawn.
  EXPECT_EQ(s_renders, 0);
  // The frame has to be finished properly although the set of viewport frames changed while it was
  // drawn.
  EXPECT_EQ(GrDouble::Log().back(), "endframe");
  FrameDestroy(first);
}

}  // namespace
