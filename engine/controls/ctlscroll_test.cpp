// Scroll bars: geometry, held buttons on the repeat timer, thumb drags,
// keys, smooth scrolls and owners that set the notified positions.
#include "engine/controls/ctltest.h"

// The frame system's broadcast without the control-message check, as its
// update event sends message 61.
void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {

using ScrollTest = CtlFixture;
using NoteList = std::vector<CtlNote>;

// A skin that records the rectangles the bar asks for.
std::vector<std::pair<uint32_t, MathRect>> g_rects;
int RecordRects(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_ADD_RECT) {
    auto* record = static_cast<FrameAddRectRecord*>(data);
    g_rects.push_back({record->force, record->rect});
  }
  return FrameCallNextProc(hdr, data, result);
}

// An owner that takes every position its bar notifies.
int OwnerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    auto* rec = static_cast<FrameNotifyRecord*>(data);
    if (rec->notifyId == CTL_SCROLL_NOTIFY_POSITION)
      CtlSendValue(rec->childId, CTL_SCROLL_MSG_SET_POSITION, (uintptr_t)(intptr_t)(int32_t)rec->value);
  }
  return CtlFixture::ParentProc(hdr, data, result);
}

class Bar : public ScrollTest {
 protected:
  FrameId Make(uint32_t styles, float length, int32_t max = 99, uint32_t page = 10, FrameProc owner = nullptr) {
    Step();
    FrameId parent = owner ? FrameCreate(0, 0, 0, owner, 0, nullptr) : Parent();
    FrameSetRectOrigin(parent, FramePoint{0, 0}, FramePoint{800, 600});
    FrameId bar = FrameCreate(parent, styles, 0, CtlScrollProc, 0, nullptr);
    FrameSubclass(bar, RecordRects, 0);
    bool horizontal = styles & CTL_SCROLL_STYLE_HORIZONTAL;
    FrameSetRectOrigin(bar, FramePoint{0, 0}, horizontal ? FramePoint{length, 12} : FramePoint{12, length});
    CtlScrollRange range = {0, max};
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr);
    CtlSendValue(bar, CTL_SCROLL_MSG_SET_PAGE_SIZE, page);
    g_rects.clear();
    Step();
    return bar;
  }
  static MathRect Drawn(uint32_t kind) {
    for (auto& r : g_rects)
      if (r.first == kind)
        return r.second;
    ADD_FAILURE() << "no rectangle of kind " << kind;  // drawn since the last clear
    return {};
  }
  static int32_t Position(FrameId bar) {
    int32_t pos = -1;
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POSITION, nullptr, &pos);
    return pos;
  }
  static uint32_t PageSize(FrameId bar) {
    uint32_t size = 0;
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_PAGE_SIZE, nullptr, &size);
    return size;
  }
  static void Redraw(FrameId bar) {
    Step();
    g_rects.clear();
    FrameInvalidate(bar);
    Step();
  }
};

TEST_F(Bar, ThumbLengthsStepsAndPageSizes) {
  // Track 200 between two arrows 12 long: thumb 32, step 168 / 90.
  FrameId bar = Make(0, 224);
  CtlSendValue(bar, CTL_SCROLL_MSG_SET_POSITION, 45);
  Redraw(bar);
  MathRect thumb = Drawn(CTL_SCROLL_RECT_THUMB);
  EXPECT_FLOAT_EQ(thumb.y1, 224 - 12 - 45 * 168.0f / 90);
  EXPECT_FLOAT_EQ(thumb.y1 - thumb.y0, 32);
  MathRect track = Drawn(CTL_SCROLL_RECT_TRACK);
  EXPECT_FLOAT_EQ(track.y0, 12);
  EXPECT_FLOAT_EQ(track.y1, 212);
  EXPECT_FLOAT_EQ(Drawn(CTL_SCROLL_RECT_START_ARROW).y0, 212);
  EXPECT_FLOAT_EQ(Drawn(CTL_SCROLL_RECT_END_ARROW).y1, 12);
  // Positions are clamped to 0..90.
  CtlSendValue(bar, CTL_SCROLL_MSG_SET_POSITION, 95);
  EXPECT_EQ(Position(bar), 90);
  CtlSendValue(bar, CTL_SCROLL_MSG_SET_POSITION, (uintptr_t)(intptr_t)-5);
  EXPECT_EQ(Position(bar), 0);
  // Track 40: thumb min(20, 32).
  FrameId small = Make(0, 64);
  thumb = Drawn(CTL_SCROLL_RECT_THUMB);
  EXPECT_FLOAT_EQ(thumb.y1 - thumb.y0, 20);
  // Page sizes 0 and 1 are 1; a page above the count pins min and fills.
  for (uint32_t page : {0u, 1u}) {
    CtlSendValue(small, CTL_SCROLL_MSG_SET_PAGE_SIZE, page);
    EXPECT_EQ(PageSize(small), 1u);
  }
  CtlSendValue(small, CTL_SCROLL_MSG_SET_POSITION, 50);
  EXPECT_EQ(Position(small), 50);
  CtlSendValue(small, CTL_SCROLL_MSG_SET_PAGE_SIZE, 500);
  EXPECT_EQ(Position(small), 0);
  EXPECT_FALSE(CtlScrollNeeded(small));
  Redraw(small);
  thumb = Drawn(CTL_SCROLL_RECT_THUMB);
  EXPECT_FLOAT_EQ(thumb.y1 - thumb.y0, 40);
  // The widest range counts in 64 bits.
  CtlScrollRange all = {INT32_MIN, INT32_MAX};
  FrameSendMessage(small, CTL_SCROLL_MSG_SET_RANGE, &all, nullptr);
  EXPECT_TRUE(CtlScrollNeeded(small));
  CtlSendValue(small, CTL_SCROLL_MSG_SET_POSITION, (uintptr_t)(intptr_t)INT32_MAX);
  EXPECT_EQ(Position(small), INT32_MAX - 499);
}

TEST_F(Bar, HeldArrowRepeatsOnTheTimer) {
  FrameId bar = Make(0, 224);
  // The end arrow is at the bottom of a vertical bar.
  Press(bar, {6, 5});
  EXPECT_EQ(Notes().size(), 1u);
  Advance(0.49f);
  EXPECT_EQ(Notes().size(), 1u);
  Advance(0.01f);
  EXPECT_EQ(Notes().size(), 2u);
  Advance(0.1f);
  Advance(0.1f);
  EXPECT_EQ(Notes().size(), 4u);
  // Off the arrow the ticks send nothing; back on, they resume.
  Move(bar, {6, 100}, true);
  Advance(0.3f);
  EXPECT_EQ(Notes().size(), 4u);
  Move(bar, {6, 5}, true);
  Advance(0.1f);
  EXPECT_EQ(Notes().size(), 5u);
  for (auto& note : Notes())
    EXPECT_EQ(note.notifyId, (uint32_t)CTL_SCROLL_NOTIFY_LINE_FORWARD);
  Release(bar, true);
  EXPECT_FALSE(TimerRunning(bar, 0));
  // A release lost elsewhere, then a press on the thumb: the repeat stops,
  // and a stray tick for the thumb does nothing.
  Notes().clear();
  Press(bar, {6, 219});
  EXPECT_EQ(Notes(), (NoteList{{bar, CTL_SCROLL_NOTIFY_LINE_BACK, 0}}));
  Press(bar, {6, 200});
  EXPECT_FALSE(TimerRunning(bar, 0));
  uint32_t element = 0;
  FrameSendMessage(bar, CTL_SCROLL_MSG_GET_ELEMENT, nullptr, &element);
  EXPECT_EQ(element, 5u);
  FrameTimerMsg tick = {0, 0.1f};
  Send(bar, FRAME_MSG_TIMER, &tick);
  EXPECT_EQ(Notes().size(), 1u);
  // Holding the track pages until the thumb reaches the pointer.
  Release(bar, true);
  FrameId paged = Make(0, 224, 99, 10, OwnerProc);
  Notes().clear();
  Press(paged, {6, 100});
  Advance(3);
  EXPECT_GT(Notes().size(), 1u);
  for (auto& note : Notes())
    EXPECT_EQ(note.notifyId, (uint32_t)CTL_SCROLL_NOTIFY_PAGE_FORWARD);
}

// A parent that destroys the bar on its first notification.
TEST_F(Bar, DestroyedByItsOwnerWhileHeld) {
  FrameId bar = Make(0, 224);
  DestroyOn() = CTL_SCROLL_NOTIFY_LINE_FORWARD;
  Press(bar, {6, 5});
  EXPECT_FALSE(FrameIsValid(bar));
  Advance(1);
}

TEST_F(Bar, ThumbDragsKeysAndReversedBars) {
  FrameId bar = Make(0, 224);
  // Thumb at 12..44 from the top; take it at 20 and move 168/90 per
  // position.
  Press(bar, {6, 224 - 20});
  Move(bar, {6, 224 - 20 - 10 * 168.0f / 90}, true);
  EXPECT_EQ(Notes(), (NoteList{{bar, CTL_SCROLL_NOTIFY_POSITION, 10}}));
  Move(bar, {6, 224 - 20 - 10.2f * 168.0f / 90}, true);
  EXPECT_EQ(Notes().size(), 1u);
  Move(bar, {6, -500}, true);
  EXPECT_EQ(Notes().back().value, 90u);
  Release(bar, false);
  // Keys, plain and reversed.
  const uint32_t keys[] = {26, 27, 28, 29, 30, 31, 9};
  Notes().clear();
  for (uint32_t key : keys)
    Key(bar, key);
  FrameId reversed = Make(CTL_SCROLL_STYLE_REVERSED | CTL_SCROLL_STYLE_HORIZONTAL, 224);
  for (uint32_t key : keys)
    Key(reversed, key);
  std::vector<uint32_t> ids;
  for (auto& note : Notes())
    ids.push_back(note.notifyId);
  EXPECT_EQ(ids, (std::vector<uint32_t>{8, 9, 6, 7, 6, 7, 9, 8, 7, 6, 7, 6}));
  // Reversed: min puts the thumb at the far end.
  Redraw(reversed);
  MathRect thumb = Drawn(CTL_SCROLL_RECT_THUMB);
  EXPECT_FLOAT_EQ(thumb.x1, 212);
}

TEST_F(Bar, SmoothScrollAndMakeVisible) {
  FrameId bar = Make(0, 224, 999, 10, OwnerProc);
  FrameSendMessage(bar, CTL_SCROLL_MSG_SMOOTH_SCROLL, (void*)(intptr_t)100, nullptr);
  FrameElapsedRecord frame = {1.0f / 60, 1.0f / 60};
  std::vector<int32_t> positions;
  for (int i = 0; i < 20; ++i) {
    IFrameBroadcast(FRAME_MSG_TIME_ELAPSED, &frame, nullptr);
    positions.push_back(Position(bar));
  }
  // engine/controls/gen_smooth_scroll.py
  std::vector<int32_t> expected = {13, 25, 36, 46, 55, 63, 71, 78, 84, 89, 93, 96, 98, 99, 99};
  expected.resize(20, 99);
  EXPECT_EQ(positions, expected);
  EXPECT_EQ(Notes().size(), 15u);
  // A press stops a running scroll.
  FrameSendMessage(bar, CTL_SCROLL_MSG_SMOOTH_SCROLL, (void*)(intptr_t)-50, nullptr);
  IFrameBroadcast(FRAME_MSG_TIME_ELAPSED, &frame, nullptr);
  Press(bar, {6, 300});
  int32_t stopped = Position(bar);
  IFrameBroadcast(FRAME_MSG_TIME_ELAPSED, &frame, nullptr);
  EXPECT_EQ(Position(bar), stopped);
  // Make visible from position 20, page 10.
  struct Case {
    int32_t a, b, target;  // -1: nothing
  } cases[] = {{5, 8, 5}, {5, 18, 8}, {5, 40, -1}, {40, 45, 35}, {40, 60, 40}, {15, 35, -1}, {22, 28, -1}};
  for (const Case& c : cases) {
    CtlSendValue(bar, CTL_SCROLL_MSG_SET_POSITION, 20);
    Notes().clear();
    CtlScrollRange shown = {c.a, c.b};
    FrameSendMessage(bar, CTL_SCROLL_MSG_MAKE_VISIBLE, &shown, nullptr);
    if (c.target < 0)
      EXPECT_TRUE(Notes().empty()) << c.a;
    else
      EXPECT_EQ(Position(bar), c.target) << c.a;
  }
}

using BarDeathTest = Bar;

TEST_F(BarDeathTest, ReversedRanges) {
  FrameId bar = Make(0, 100);
  CtlScrollRange range = {5, 4};
  EXPECT_EXIT(FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr), testing::ExitedWithCode(1),
              "range.max >= range.min");
  EXPECT_EXIT(FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POSITION, nullptr, nullptr), testing::ExitedWithCode(1),
              "pos");
}

}  // namespace
