// Controls in a dialog driven through the event system: mouse and key
// events dispatched in an event context reach the frame system's input,
// which delivers them to the controls; frame timers run on update events.
#include "engine/controls/ctltest.h"
#include "engine/event/evttest.h"

namespace {

using NoteList = std::vector<CtlNote>;

enum { KEY_ESCAPE = 9, KEY_ENTER = 20 };

// The dialog records its children's notifications, then goes on as a dialog.
int DialogNotes(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    CtlFixture::ParentProc(hdr, data, result);
    if (!FrameIsValid(hdr->frameId))
      return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

class CtlEvents : public CtlFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(0u, EvtSchedulerContextCount());
    ctx = EvtTestStartContext();
    CtlFixture::SetUp();
    uint32_t size[2] = {800, 600};
    Dispatch(EVENT_SIZE, size, sizeof(size));
    FrameGetScreenSize(&screen);
  }
  void TearDown() override {
    CtlFixture::TearDown();
    EvtTestStopContext(ctx);
  }
  void Dispatch(uint32_t id, const void* data, uint32_t bytes) { EventDispatch(ctx, id, bytes, data, false, true); }
  // Mouse events carry the position as a fraction of the window, y up.
  void Mouse(uint32_t id, FramePoint at, uint32_t button) {
    if (id == EVENT_MOUSE_DOWN)
      held |= 1u << button;
    if (id == EVENT_MOUSE_UP)
      held &= ~(1u << button);
    EventMouse e = {button, 0, at.x / screen.x, at.y / screen.y, held, 0};
    Dispatch(id, &e, sizeof(e));
  }
  void Click(FramePoint at) {
    Mouse(EVENT_MOUSE_MOVE, at, 5);
    Mouse(EVENT_MOUSE_DOWN, at, 0);
    Mouse(EVENT_MOUSE_UP, at, 0);
  }
  void Key(uint32_t key, uint32_t modifiers = 0) {
    EventKey e = {key, 0, modifiers};
    Dispatch(EVENT_KEY_DOWN, &e, sizeof(e));
    Dispatch(EVENT_KEY_UP, &e, sizeof(e));
  }
  // Update and frame events of the given milliseconds each.
  void Run(uint32_t frames, uint32_t ms) {
    for (uint32_t i = 0; i < frames; ++i) {
      Dispatch(EVENT_UPDATE, &ms, sizeof(ms));
      Dispatch(EVENT_FRAME, nullptr, 0);
    }
  }
  // A dialog with OK (default), Cancel and a vertical scroll bar.
  void Dialog() {
    dialog = FrameCreate(0, 0, 0, CtlDefDlgProc, 0, nullptr);
    FrameSubclass(dialog, DialogNotes, 0);
    FrameSetRectOrigin(dialog, FramePoint{100, 100}, FramePoint{400, 300});
    ok = FrameCreate(dialog, (uint32_t)CTL_BTN_STYLE_DEFAULT | CTL_STYLE_TAB_STOP, 1, CtlBtnProc, 0, nullptr);
    cancel = FrameCreate(dialog, (uint32_t)CTL_BTN_STYLE_CANCEL | CTL_STYLE_TAB_STOP, 2, CtlBtnProc, 0, nullptr);
    bar = FrameCreate(dialog, 0, 3, CtlScrollProc, 0, nullptr);
    FrameSetRectOrigin(ok, FramePoint{10, 10}, FramePoint{80, 30});
    FrameSetRectOrigin(cancel, FramePoint{100, 10}, FramePoint{80, 30});
    FrameSetRectOrigin(bar, FramePoint{380, 50}, FramePoint{12, 224});
    CtlScrollRange range = {0, 99};
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr);
    Run(1, 16);
  }

  EventContext* ctx = nullptr;
  FramePoint    screen = {0, 0};
  uint32_t      held = 0;
  FrameId       dialog = 0, ok = 0, cancel = 0, bar = 0;
};

TEST_F(CtlEvents, ClicksKeysAndTabReachTheDialogsControls) {
  Dialog();
  Click(FramePoint{150, 125});
  EXPECT_EQ(Notes(), (NoteList{{ok, CTL_BTN_NOTIFY_CLICK, 0}}));
  EXPECT_EQ(FrameGetFocus(), ok);
  Key(CTL_KEY_TAB);
  EXPECT_EQ(FrameGetFocus(), cancel);
  Key(CTL_KEY_TAB, CTL_MOD_SHIFT);
  EXPECT_EQ(FrameGetFocus(), ok);
  // Enter clicks the default button, Escape the cancel button, wherever the
  // focus is.
  Notes().clear();
  Key(CTL_KEY_TAB);
  Key(KEY_ENTER);
  Key(KEY_ESCAPE);
  EXPECT_EQ(Notes(), (NoteList{{ok, CTL_BTN_NOTIFY_CLICK, 0}, {cancel, CTL_BTN_NOTIFY_CLICK, 0}}));
  // Press on Cancel, move off, release: no click.
  Notes().clear();
  Mouse(EVENT_MOUSE_MOVE, FramePoint{240, 125}, 5);
  Mouse(EVENT_MOUSE_DOWN, FramePoint{240, 125}, 0);
  Mouse(EVENT_MOUSE_MOVE, FramePoint{240, 300}, 5);
  Mouse(EVENT_MOUSE_UP, FramePoint{240, 300}, 0);
  EXPECT_TRUE(Notes().empty());
}

TEST_F(CtlEvents, AHeldArrowRepeatsOnUpdateEvents) {
  Dialog();
  // The bar's end arrow is at its bottom.
  Mouse(EVENT_MOUSE_MOVE, FramePoint{486, 155}, 5);
  Mouse(EVENT_MOUSE_DOWN, FramePoint{486, 155}, 0);
  EXPECT_EQ(Notes().size(), 1u);
  Run(24, 20);  // 0.48 s
  EXPECT_EQ(Notes().size(), 1u);
  Run(8, 20);   // 0.64 s: after 0.5 s, then 0.6 s
  EXPECT_EQ(Notes().size(), 3u);
  Mouse(EVENT_MOUSE_UP, FramePoint{486, 155}, 0);
  Run(20, 20);
  EXPECT_EQ(Notes().size(), 3u);
  for (const CtlNote& note : Notes())
    EXPECT_EQ(note, (CtlNote{bar, CTL_SCROLL_NOTIFY_LINE_FORWARD, 0}));
}

TEST_F(CtlEvents, ADialogClosedFromAClickNotification) {
  Dialog();
  DestroyOn() = CTL_BTN_NOTIFY_CLICK;
  // The button goes with its click; the next events find nothing.
  Key(KEY_ENTER);
  EXPECT_FALSE(FrameIsValid(ok));
  Key(KEY_ENTER);
  Click(FramePoint{150, 125});
  EXPECT_EQ(Notes().size(), 1u);
}

}  // namespace
