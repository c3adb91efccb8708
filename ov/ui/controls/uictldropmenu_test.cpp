// The drop menu: its toggle button's content kinds, opening, choosing,
// closing and the reopen guard; expected kinds from
// testdata/gen_uictlsmall.py.
#include "ov/ui/controls/uictlsmall_testing.h"

namespace {

struct Asked {
  uint32_t kind, word, layer;
};
// Global because LookProc is a plain function with no access to the fixture; SetUp and Kinds empty
// it.
std::vector<Asked> s_asked;

// The look a window gives its menu button: records the kinds asked.
int LookProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Naming the real button procedure as base keeps its behaviour under test, with
  // FrameCallNextProc passing on what this look does not answer.
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlDropMenuButtonProc;
    return 1;
  }
  if (hdr->msgId == FRAME_MSG_ADD_RECT) {
    const FrameAddRectRecord* request = static_cast<const FrameAddRectRecord*>(data);
    // The request is recorded and answered with 1 instead of being passed on, so the tests see
    // what was asked without needing any art.
    s_asked.push_back({request->force, request->word, request->layer});
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

class DropMenuTest : public SmallCtlTest {
 protected:
  void SetUp() override {
    SmallCtlTest::SetUp();
    s_asked.clear();
    parent = Parent();
    // The menu takes the address of param, whose LookProc becomes the button's procedure and whose
    // 9 becomes the button's first value.
    menu   = FrameCreate(parent, 0, 3, UiCtlDropMenuProc, (uintptr_t)&param, nullptr);
    FrameSetRectOrigin(menu, FramePoint{100, 300}, FramePoint{24, 24});
    FrameSendMessage(menu, UI_DROPMENU_MSG_GET_BUTTON, nullptr, &button);
    Step();
  }
  // The kinds asked per layer on a full rebuild (0: none).
  std::vector<uint32_t> Kinds() {
    // Emptied before invalidating, so what remains afterwards comes from this rebuild alone.
    s_asked.clear();
    FrameInvalidate(button);
    Step();
    std::vector<uint32_t> kinds(3, 0);
    for (const Asked& a : s_asked) {
      EXPECT_LT(a.layer, 3u);
      // EXPECT_LT does not stop the test, so the index still has to be checked before use.
      if (a.layer < 3)
        kinds[a.layer] = a.kind;
      // Icon requests must also carry the button's current value, which the tests keep in the
      // value member.
      if (a.kind == UI_DROPMENU_RECT_ICON_OPEN || a.kind == UI_DROPMENU_RECT_ICON_CLOSED)
        EXPECT_EQ(value, a.word);
    }
    return kinds;
  }
  FrameId List() { return FrameGetChild(menu, 1); }
  // Sending the message returns no frame, so the new item is found by walking the list to its last
  // child. This relies on items being appended.
  FrameId Add(const UiDropMenuEntry& entry, bool enabled = true) {
    FrameSendMessage(menu, enabled ? UI_DROPMENU_MSG_ADD : UI_DROPMENU_MSG_ADD_DISABLED, (void*)&entry, nullptr);
    FrameId last = 0;
    for (FrameId item = FrameGetRelative(List(), FRAME_REL_CHILD_FIRST, 0); item;
         item = FrameGetRelative(List(), FRAME_REL_CHILD_NEXT, item))
      last = item;
    return last;
  }

  UiDropMenuParam param = {LookProc, 9};
  FrameId         parent = 0, menu = 0, button = 0;
  uint32_t        value  = 9;
  std::wstring    text = Coded(L"Entry");
};

// Sets the flags by message instead of pressing, so no list opens and each combination of open and
// hot is seen by itself.
TEST_F(DropMenuTest, ButtonAsksForItsKindsByState) {
  for (const MenuKindCase& c : kMenuKindCases) {
    SCOPED_TRACE(testing::Message() << "open " << c.open << " hot " << c.hot);
    CtlSendValue(button, UI_DROPMENU_BTN_MSG_SET_OPEN, c.open);
    CtlSendValue(button, UI_DROPMENU_BTN_MSG_SET_HOT, c.hot);
    EXPECT_EQ(std::vector<uint32_t>(c.kinds, c.kinds + 3), Kinds());
  }
  // Both sizes are the smaller side limited to 24: 30 is cut to 24, while 20 is kept.
  FramePoint size = Measure(button, 100, 30);
  EXPECT_EQ(24.0f, size.x);
  size = Measure(button, 100, 20);
  EXPECT_EQ(20.0f, size.y);
}

TEST_F(DropMenuTest, ChoosingNotifiesTheValueAndRemovesTheList) {
  Press(button);
  ASSERT_TRUE(List());
  EXPECT_TRUE(FrameHasClass(List(), UiCtlTipProc));
  // Notes hold the frame, the notification id and the value: 6 is the opened notification and,
  // further down, 7 is the chosen one with the entry's value.
  EXPECT_EQ((std::vector<CtlNote>{{menu, 6, 0}}), NotesOf(menu));
  FrameId chosen   = Add({11, {nullptr, nullptr, 0, text.c_str()}});
  FrameId disabled = Add({12, {nullptr, nullptr, 0, text.c_str()}}, false);
  FrameSendMessage(menu, UI_DROPMENU_MSG_ADD_SEPARATOR, nullptr, nullptr);
  EXPECT_TRUE(FrameIsEnabled(chosen));
  EXPECT_FALSE(FrameIsEnabled(disabled));

  // A disabled entry cannot be chosen.
  Release(disabled, true);
  // The release reached the disabled entry but sent no choice, so the list must still be open.
  EXPECT_TRUE(List());
  Release(chosen, true);
  EXPECT_FALSE(List());
  EXPECT_EQ((std::vector<CtlNote>{{menu, 6, 0}, {menu, 7, 11}}), NotesOf(menu));
  // The button shows closed again.
  EXPECT_EQ(2u, Kinds()[0]);
}

TEST_F(DropMenuTest, ClickThatClosedTheListDoesNotReopenIt) {
  Press(button);
  ASSERT_TRUE(List());
  // The list closes itself on the press outside it, before the button
  // sees the press.
  FrameDestroy(List());
  // The button toggles itself open, but the guard word is still 1, so OpenList refuses and sets it
  // back to closed.
  Press(button);
  EXPECT_FALSE(List());
  // Kind 2 on layer 0 is the closed background, which shows that the refused press did not leave
  // the button looking open.
  EXPECT_EQ(2u, Kinds()[0]);
  // A frame later the button opens the list again.
  Advance(0.05f);
  Press(button);
  EXPECT_TRUE(List());
  // Clicking the button while open closes it and leaves it closed.
  Press(button);
  EXPECT_FALSE(List());
  EXPECT_EQ(2u, Kinds()[0]);
}

TEST_F(DropMenuTest, ClearingEmptiesTheListAndValueReachesTheButton) {
  Press(button);
  Add({11, {nullptr, nullptr, 0, text.c_str()}});
  FrameSendMessage(menu, UI_DROPMENU_MSG_CLEAR, nullptr, nullptr);
  ASSERT_TRUE(List());
  EXPECT_EQ(0u, FrameGetRelative(List(), FRAME_REL_CHILD_FIRST, 0));
  // The second note comes from clearing, which announces the list again so that it can be
  // refilled.
  EXPECT_EQ((std::vector<CtlNote>{{menu, 6, 0}, {menu, 6, 0}}), NotesOf(menu));
  // Changed first because Kinds compares the word of each icon request with this member.
  value = 33;
  CtlSendValue(menu, UI_DROPMENU_MSG_SET_VALUE, value);
  // The list is still open here, so layer 1 asks for the open icon.
  EXPECT_EQ(4u, Kinds()[1]);
}

TEST_F(DropMenuTest, DisablingClosesWithoutAChoice) {
  Press(button);
  Add({11, {nullptr, nullptr, 0, text.c_str()}});
  FrameEnable(menu, false);
  EXPECT_FALSE(List());
  EXPECT_FALSE(FrameIsEnabled(button));
  // Just the opening was reported; closing by disabling must not look like a choice.
  EXPECT_EQ((std::vector<CtlNote>{{menu, 6, 0}}), NotesOf(menu));
}

TEST_F(DropMenuTest, AddingWhileClosedIsAProgrammingError) {
  UiDropMenuEntry entry = {1, {nullptr, nullptr, 0, nullptr}};
  // With no list open, AddEntry stops at its assertion on the list, and the expected text is that
  // assertion's message.
  EXPECT_DEATH(FrameSendMessage(menu, UI_DROPMENU_MSG_ADD, &entry, nullptr), "listFrame");
}

}  // namespace
