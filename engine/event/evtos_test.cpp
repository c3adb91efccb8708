/*
 * Feeds hand-made OS input records through the translation and checks the ids and payloads of the
 * events that come out. The fixture owns one queue: Rec translates a record into it, and Take
 * drains it, passing each event to the dispatched state as well. Queries such as EventIsKeyDown
 * therefore change only after Take, and mouse look needs a Take between the button press and its
 * start. The tests for mouse look, pumping and failed assertions are built only off Windows, where
 * they can inspect and drive the host input layer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/os/input.h"
#include "base/rtl/mem.h"
#include "engine/event/evtcontext.h"
#include "engine/event/evttest.h"

namespace {

// An event with its payload split into 32-bit words. For mouse events these are button,
// double-click, x, y, held buttons and modifiers, so F(2) and F(3) give the position.
struct Ev {
  uint32_t id;
  std::vector<uint32_t> words;
  // Copies the bits, because the word holds a float's representation and a cast would convert its
  // integer value.
  float F(size_t i) const {
    float f;
    std::memcpy(&f, &words[i], 4);
    return f;
  }
};

struct TranslateFixture : EventFixture {
  EvtQueue q;
  void SetUp() override {
    // The base fixture is set up before the queue and torn down after it, so the queue lives
    // wholly inside the base's lifetime.
    EventFixture::SetUp();
    EvtQueueInit(&q);
  }
  void TearDown() override {
    EvtQueueDestroy(&q);
    EventFixture::TearDown();
  }
  // The arguments follow the field order of OsInputRecord. A block passed as p is freed by the
  // translation, so the caller must not free it or use it again.
  void Rec(uint32_t kind, int32_t x = 0, int32_t y = 0, uint32_t a = 0, uint32_t b = 0, void* p = nullptr) {
    OsInputRecord r = {kind, x, y, a, b, p};
    EvtOsTranslate(&r, &q);
  }
  // The events queued so far; each also goes through the dispatched state.
  std::vector<Ev> Take() {
    std::vector<Ev> out;
    EvtQueueReader reader;
    EvtQueueTake(&q, &reader);
    uint32_t id, bytes;
    bool source;
    while (const void* data = EvtQueueNext(&reader, &id, &bytes, &source)) {
      // Whole words only: an 18-byte payload gives 4 words and its last 2 bytes are not kept.
      Ev e{id, std::vector<uint32_t>(bytes / 4)};
      // An empty vector may return a null pointer, which memcpy must not be given.
      if (bytes >= 4)
        std::memcpy(e.words.data(), data, bytes / 4 * 4);
      // Gets the full payload from the queue, not the shortened copy in e.
      EvtOsTrackState(id, data);
      out.push_back(e);
    }
    EvtQueueReaderEnd(&reader);
    return out;
  }
  // Drains the size event, so it does not count among the events a test checks, and makes the
  // dispatched size match.
  void Size(int32_t w, int32_t h) {
    Rec(OS_INPUT_SIZE, w, h);
    Take();
  }
};

// Six records give six events: the key-up of A gives none and the lone Print Screen key-up gives
// two.
TEST_F(TranslateFixture, KeysRepeatModifiersAndPrintScreen) {
  Rec(OS_INPUT_KEY_DOWN, 0, 0, KEY_SHIFT, 0);
  Rec(OS_INPUT_KEY_DOWN, 0, 0, KEY_W, 0);
  Rec(OS_INPUT_KEY_DOWN, 0, 0, KEY_W, 0x4000);  // auto-repeat
  Rec(OS_INPUT_KEY_UP, 0, 0, KEY_A, 0);         // not held: dropped
  Rec(OS_INPUT_KEY_UP, 0, 0, KEY_PRINTSCREEN, 0);
  Rec(OS_INPUT_KEY_UP, 0, 0, KEY_W, 0);
  auto ev = Take();
  ASSERT_EQ(6u, ev.size());
  // Compares the payload alone; the id in the temporary Ev is not checked.
  EXPECT_EQ((Ev{EVENT_KEY_DOWN, {KEY_SHIFT, 0, MODIFIER_SHIFT}}).words, ev[0].words);
  EXPECT_EQ((std::vector<uint32_t>{KEY_W, 0, MODIFIER_SHIFT}), ev[1].words);
  EXPECT_EQ((std::vector<uint32_t>{KEY_W, 0x4000, MODIFIER_SHIFT}), ev[2].words);
  EXPECT_EQ((uint32_t)EVENT_KEY_DOWN, ev[3].id);  // Print Screen gets its key-down first
  EXPECT_EQ((std::vector<uint32_t>{KEY_PRINTSCREEN, 0, MODIFIER_SHIFT}), ev[3].words);
  EXPECT_EQ((uint32_t)EVENT_KEY_UP, ev[4].id);
  EXPECT_EQ(KEY_PRINTSCREEN, ev[4].words[0]);
  EXPECT_EQ((uint32_t)EVENT_KEY_UP, ev[5].id);
  // Shift was pressed and not released, so it is still down after the drain.
  EXPECT_TRUE(EventIsKeyDown(KEY_SHIFT));
  EXPECT_FALSE(EventIsKeyDown(KEY_W));
}

// W is pressed first, yet Shift is released first, because the releases follow key numbers and not
// the order of pressing.
TEST_F(TranslateFixture, DeactivationReleasesHeldKeysInKeyOrder) {
  Rec(OS_INPUT_KEY_DOWN, 0, 0, KEY_W, 0);
  Rec(OS_INPUT_KEY_DOWN, 0, 0, KEY_SHIFT, 0);
  Take();
  Rec(OS_INPUT_WINDOW_ACTIVATE, 0, 0, 1);  // activation gives nothing
  Rec(OS_INPUT_WINDOW_ACTIVATE, 0, 0, 0);
  // Deactivation has already cleared the held bits, so this adds no third event.
  Rec(OS_INPUT_KEY_UP, 0, 0, KEY_W, 0);  // no longer held
  auto ev = Take();
  ASSERT_EQ(2u, ev.size());
  EXPECT_EQ((uint32_t)EVENT_KEY_UP, ev[0].id);
  EXPECT_EQ((std::vector<uint32_t>{KEY_SHIFT, 0, 0}), ev[0].words);
  EXPECT_EQ((std::vector<uint32_t>{KEY_W, 0, 0}), ev[1].words);
  EXPECT_FALSE(EventIsKeyDown(KEY_SHIFT));
}

TEST_F(TranslateFixture, MousePositionsAreNormalisedAndRepeatsDropped) {
  Size(1000, 500);
  Rec(OS_INPUT_MOUSE_MOVE, 500, 0);
  Rec(OS_INPUT_MOUSE_MOVE, 0, 499);
  Rec(OS_INPUT_MOUSE_MOVE, 0, 499);  // same pixel: dropped
  auto ev = Take();
  ASSERT_EQ(2u, ev.size());
  EXPECT_EQ((uint32_t)EVENT_MOUSE_MOVE, ev[0].id);
  EXPECT_EQ(BUTTONS, ev[0].words[0]);
  // 500 / 1000 across, and 1 - 1/500 = 0.998 up, since y 0 is the top row.
  EXPECT_FLOAT_EQ(0.5f, ev[0].F(2));
  EXPECT_FLOAT_EQ(0.998f, ev[0].F(3));
  EXPECT_FLOAT_EQ(0.0f, ev[1].F(2));
  // The bottom row, 499 of 500, gives exactly 0.
  EXPECT_FLOAT_EQ(0.0f, ev[1].F(3));
  Rec(OS_INPUT_BUTTON_DOWN, 500, 0, BUTTON_RIGHT, 1);
  Rec(OS_INPUT_BUTTON_DOWN, 500, 0, BUTTON_RIGHT, 0);  // already held: dropped
  // The negative delta travels as its unsigned bit pattern and comes back unchanged in the button
  // word.
  Rec(OS_INPUT_WHEEL, 250, 250, (uint32_t)-120);
  Rec(OS_INPUT_BUTTON_UP, 100, 100, BUTTON_RIGHT);
  Rec(OS_INPUT_BUTTON_UP, 100, 100, BUTTON_RIGHT);  // not held: dropped
  ev = Take();
  ASSERT_EQ(3u, ev.size());
  EXPECT_EQ((uint32_t)EVENT_MOUSE_DOWN, ev[0].id);
  EXPECT_EQ(BUTTON_RIGHT, ev[0].words[0]);
  EXPECT_EQ(1u, ev[0].words[1]);  // double-click
  // Bit 2, the pressed button's own bit, is already set in its down event.
  EXPECT_EQ(4u, ev[0].words[4]);  // held buttons
  EXPECT_EQ((uint32_t)EVENT_MOUSE_WHEEL, ev[1].id);
  EXPECT_EQ((uint32_t)-120, ev[1].words[0]);
  EXPECT_FLOAT_EQ(0.25f, ev[1].F(2));
  EXPECT_EQ((uint32_t)EVENT_MOUSE_UP, ev[2].id);
  // 100 / 1000: an ordinary release takes its position from its own record, not from the wheel
  // event before it.
  EXPECT_FLOAT_EQ(0.1f, ev[2].F(2));
  // The button's bit is cleared before its up event is built.
  EXPECT_EQ(0u, ev[2].words[4]);
  uint32_t w, h;
  EventGetClientSize(&w, &h);
  EXPECT_EQ(1000u, w);
  EXPECT_EQ(500u, h);
}

// The right button goes down first, but the left one is released first because the loop runs in
// ascending button number.
TEST_F(TranslateFixture, CaptureLossReleasesButtonsInOrder) {
  Size(100, 100);
  Rec(OS_INPUT_BUTTON_DOWN, 10, 10, BUTTON_RIGHT);
  Rec(OS_INPUT_BUTTON_DOWN, 20, 20, BUTTON_LEFT);
  Take();
  EXPECT_TRUE(EventIsButtonDown(BUTTON_LEFT));
  Rec(OS_INPUT_CAPTURE_LOST);
  auto ev = Take();
  ASSERT_EQ(2u, ev.size());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ((uint32_t)EVENT_MOUSE_UP, ev[i].id);
    // Even the first release reports no held buttons, although the second is still to come.
    EXPECT_EQ(0u, ev[i].words[4]);
    // Both report 20 / 100, the position of the latest press, since a capture-loss record brings
    // none of its own.
    EXPECT_FLOAT_EQ(0.2f, ev[i].F(2));
  }
  EXPECT_EQ(BUTTON_LEFT, ev[0].words[0]);
  EXPECT_EQ(BUTTON_RIGHT, ev[1].words[0]);
  EXPECT_FALSE(EventIsButtonDown(BUTTON_LEFT));
}

// The four record fields get different values, so a payload built from the wrong field or in the
// wrong order fails to match. Characters expect a final 0 because no modifier key is held, and
// activation turns the non-zero a into 1.
TEST_F(TranslateFixture, SimpleRecordsMapOneToOne) {
  struct {
    uint32_t kind;
    uint32_t id;  // EVENTS: no event
    std::vector<uint32_t> words;
  } cases[] = {
      {OS_INPUT_CHAR, EVENT_CHAR, {0x263A, 0x4000, 0}},
      {OS_INPUT_IME_CHAR, EVENT_IME_CHAR, {0x263A, 0x4000, 0}},
      {OS_INPUT_DEVICE_CHANGE, EVENTS, {}},
      {OS_INPUT_TIMER, EVENTS, {}},
      {OS_INPUT_DEVICE_LOST, EVENT_DEVICE_LOST, {}},
      {OS_INPUT_DEVICE_RESET, EVENT_DEVICE_RESET, {}},
      {OS_INPUT_IME_CANDIDATE_CLOSE, EVENT_IME_CANDIDATE_CLOSE, {}},
      {OS_INPUT_IME_STATE, EVENT_IME_STATE, {7, 0x263A, 0x4000}},
      {OS_INPUT_IME_READING_END, EVENT_IME_READING_END, {}},
      {OS_INPUT_IME_SELECTION, EVENT_IME_SELECTION, {7, 0x263A, 0x4000}},
      {OS_INPUT_FOCUS_LOST, EVENT_FOCUS_LOST, {}},
      {OS_INPUT_MOUSE_LEAVE, EVENT_MOUSE_LEAVE, {}},
      {OS_INPUT_WINDOW_MOVE, EVENT_WINDOW_MOVE, {7, (uint32_t)-3}},
      {OS_INPUT_APP_ACTIVATE, EVENT_ACTIVATE, {1}},
      {OS_INPUT_FOCUS_GAINED, EVENT_FOCUS_GAINED, {}},
  };
  for (auto& c : cases) {
    Rec(c.kind, 7, -3, 0x263A, 0x4000);
    auto ev = Take();
    // The continue keeps rows without an event away from the ev[0] checks below.
    if (c.id == EVENTS) {
      EXPECT_TRUE(ev.empty()) << c.kind;
      continue;
    }
    ASSERT_EQ(1u, ev.size()) << c.kind;
    EXPECT_EQ(c.id, ev[0].id) << c.kind;
    EXPECT_EQ(c.words, ev[0].words) << c.kind;
  }
  // These values come from the OS_INPUT_IME_STATE row; the rows after it leave them alone.
  EXPECT_EQ(0x263Au, EventGetImeStatus());
  EXPECT_EQ(0x4000u, EventGetImeState());
}

TEST_F(TranslateFixture, InputMethodBlocksAreCopiedAndFreed) {
  // Composition: 8 words, the last two count the bytes that follow.
  uint32_t* block = static_cast<uint32_t*>(ALLOC(8 * 4 + 6));
  for (uint32_t i = 0; i < 8; ++i)
    block[i] = i;
  // The two counts add up to the 6 bytes allocated after the header.
  block[6] = 2;
  block[7] = 4;
  std::memcpy(block + 8, "abcdef", 6);
  Rec(OS_INPUT_IME_COMPOSITION, 0, 0, 0, 0, block);
  // Reading string: 4 words, the fourth counts the bytes.
  uint32_t* reading = static_cast<uint32_t*>(ALLOC(4 * 4 + 2));
  reading[0] = 1, reading[1] = 2, reading[2] = 3, reading[3] = 2;
  std::memcpy(reading + 4, "xy", 2);
  Rec(OS_INPUT_IME_READING, 0, 0, 0, 0, reading);
  auto ev = Take();
  ASSERT_EQ(2u, ev.size());
  EXPECT_EQ((uint32_t)EVENT_IME_COMPOSITION, ev[0].id);
  ASSERT_EQ(9u + 1u, ev[0].words.size());  // 36-byte head, 6 bytes (+2 unread)
  // The added ninth word, 2 + 4. The text therefore starts at word 9 of the event, although it
  // started at word 8 of the block.
  EXPECT_EQ(6u, ev[0].words[8]);
  EXPECT_EQ(0, std::memcmp(&ev[0].words[9], "abcd", 4));
  EXPECT_EQ((uint32_t)EVENT_IME_READING, ev[1].id);
  EXPECT_EQ(4u, ev[1].words.size());  // 16-byte head, 2 bytes not counted in words
}

TEST_F(TranslateFixture, OversizedInputMethodBlocksAreDroppedAndFreed) {
  // A payload over 64 KB cannot be queued; the whole block is counted here.
  const uint32_t count = 0x10000;
  // Each half, 0x8000, would fit the size limit by itself; only the sum is too large, so this
  // shows that both counts are added before the check.
  uint32_t* composition = static_cast<uint32_t*>(ALLOCZERO(8 * 4 + count));
  composition[6] = count / 2;
  composition[7] = count / 2;
  Rec(OS_INPUT_IME_COMPOSITION, 0, 0, 0, 0, composition);
  uint32_t* candidates = static_cast<uint32_t*>(ALLOCZERO(8 * 4 + count));
  // A candidate block has one count, in its eighth word. 65536 is already over the 65535 limit
  // before the 32 header bytes are added.
  candidates[7] = count;
  Rec(OS_INPUT_IME_CANDIDATE_CHANGE, 0, 0, 0, 0, candidates);
  EXPECT_TRUE(Take().empty());
}

#ifndef _WIN32
TEST_F(TranslateFixture, MouseLookHidesTheCursorAndReportsRelativeMoves) {
  EventContext* ctx = EventContextCreate([](const EventHdr*, const void*) {}, 0, nullptr, nullptr);
  // Starting mouse look asserts that there is a current context, so this must come before it.
  EvtPropSet(ctx->prop);
  Size(200, 100);
  // Leaves the stored y at 1 - 50/100 = 0.5, which the press during mouse look reports later.
  Rec(OS_INPUT_MOUSE_MOVE, 50, 49);
  Rec(OS_INPUT_BUTTON_DOWN, 50, 49, BUTTON_RIGHT);
  // The press must reach the dispatched state first, or EventBeginMouseLook fails its assertion.
  Take();
  // The assertion passes because the right button is held; the check on this particular button
  // then returns.
  EventBeginMouseLook(BUTTON_LEFT);  // not held: nothing
  EXPECT_FALSE(OsInputHostCursorHidden());
  EventBeginMouseLook(BUTTON_RIGHT);
  EXPECT_TRUE(OsInputHostCursorHidden());
  // The cursor event went to the context's own queue.
  EXPECT_FALSE(EvtQueueIsEmpty(&ctx->input));

  Rec(OS_INPUT_MOUSE_MOVE, 20, 10);  // offset from the centre
  Rec(OS_INPUT_WHEEL, 1, 1, 120);    // dropped during mouse look
  Rec(OS_INPUT_BUTTON_DOWN, 0, 0, BUTTON_LEFT);
  // The right button alone holds mouse look, so its release ends it and queues the cursor event
  // ahead of the up event, with the left button still down.
  Rec(OS_INPUT_BUTTON_UP, 0, 0, BUTTON_RIGHT);
  auto ev = Take();
  ASSERT_EQ(4u, ev.size());
  EXPECT_EQ((uint32_t)EVENT_MOUSE_LOOK_MOVE, ev[0].id);
  EXPECT_FLOAT_EQ(0.1f, ev[0].F(2));
  // 10 / 100 with the sign turned, because y points up in events.
  EXPECT_FLOAT_EQ(-0.1f, ev[0].F(3));
  EXPECT_EQ((uint32_t)EVENT_MOUSE_DOWN, ev[1].id);
  EXPECT_TRUE(std::isinf(ev[1].F(2)));
  EXPECT_FLOAT_EQ(0.5f, ev[1].F(3));  // the last y
  EXPECT_EQ((uint32_t)EVENT_CURSOR, ev[2].id);
  EXPECT_EQ(std::vector<uint32_t>{1}, ev[2].words);
  EXPECT_EQ((uint32_t)EVENT_MOUSE_UP, ev[3].id);
  EXPECT_FALSE(OsInputHostCursorHidden());
  EXPECT_EQ(1, OsInputHostShowCount());

  // Unset before the discard, so the current property does not outlive the context it came from.
  EvtPropSet(nullptr);
  EventContextDiscard(ctx);
}

// The hide event from EventBeginMouseLook sits in the context's queue, so q holds just the two
// from the capture loss: the cursor shown again, then the button released.
TEST_F(TranslateFixture, CaptureLossEndsMouseLook) {
  EventContext* ctx = EventContextCreate([](const EventHdr*, const void*) {}, 0, nullptr, nullptr);
  EvtPropSet(ctx->prop);
  Size(200, 100);
  Rec(OS_INPUT_BUTTON_DOWN, 50, 49, BUTTON_LEFT);
  Take();
  EventBeginMouseLook(BUTTON_LEFT);
  Rec(OS_INPUT_CAPTURE_LOST);
  auto ev = Take();
  ASSERT_EQ(2u, ev.size());
  EXPECT_EQ((uint32_t)EVENT_CURSOR, ev[0].id);
  EXPECT_EQ((uint32_t)EVENT_MOUSE_UP, ev[1].id);
  EXPECT_FALSE(OsInputHostCursorHidden());
  EvtPropSet(nullptr);
  EventContextDiscard(ctx);
}

// The quit message is seen before the record is read, yet its event comes second, because the pump
// appends it after all the records.
TEST_F(TranslateFixture, PumpTranslatesRecordsAndAQuitMessageQueuesQuit) {
  OsInputHostPush({OS_INPUT_FOCUS_GAINED, 0, 0, 0, 0, nullptr});
  OsInputHostQueueQuit(2);
  EvtOsPump(&q);
  auto ev = Take();
  ASSERT_EQ(2u, ev.size());
  EXPECT_EQ((uint32_t)EVENT_FOCUS_GAINED, ev[0].id);
  EXPECT_EQ((uint32_t)EVENT_QUIT, ev[1].id);
}

TEST(TranslateDeath, MouseLookNeedsAHeldButton) {
  // This test has no fixture, so the reset is what ensures that no button counts as held and the
  // assertion fires.
  EvtOsReset();
  EXPECT_DEATH(EventBeginMouseLook(BUTTON_LEFT), "s_asyncState.buttonState");
  // KEYS is the first value past the valid range.
  EXPECT_DEATH(EventIsKeyDown(KEYS), "key < KEYS");
  // KEY_A is within range, so it passes the range assertion and the failure comes from the Caps
  // Lock query instead.
  EXPECT_DEATH(EventIsKeyToggled(KEY_A), "No valid case");
}
#endif

}  // namespace
