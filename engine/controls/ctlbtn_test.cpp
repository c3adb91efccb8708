// Buttons: clicks, check boxes, radio groups, captions with hot keys, and
// parents that destroy a button from its notifications.
#include "engine/controls/ctltest.h"

namespace {

using BtnTest = CtlFixture;
// Buttons keep 4 units inside each edge.
constexpr float kInsets = 4;
using NoteList = std::vector<CtlNote>;

FrameId Button(FrameId parent, uint32_t styles, const wchar_t* coded = nullptr) {
  return FrameCreate(parent, styles, 0, CtlBtnProc, (uintptr_t)coded, nullptr);
}

uint32_t Checked(FrameId frameId) {
  uint32_t checked = 2;
  FrameSendMessage(frameId, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  return checked;
}

uint32_t Pushed(FrameId frameId) {
  uint32_t pushed = 2;
  FrameSendMessage(frameId, CTL_BTN_MSG_GET_PUSHED, nullptr, &pushed);
  return pushed;
}

TEST_F(BtnTest, RadioGroupsAndCheckBoxes) {
  FrameId parent = Parent();
  FrameId a = Button(parent, CTL_BTN_STYLE_RADIO | CTL_BTN_STYLE_GROUP);
  FrameId b = Button(parent, CTL_BTN_STYLE_RADIO);
  FrameId c = Button(parent, CTL_BTN_STYLE_RADIO);
  FrameId d = Button(parent, CTL_BTN_STYLE_RADIO | CTL_BTN_STYLE_GROUP);
  FrameId e = Button(parent, CTL_BTN_STYLE_RADIO);
  for (FrameId f : {a, b, d, e})
    CtlSendValue(f, CTL_BTN_MSG_SET_CHECKED, 1);
  EXPECT_TRUE(Notes().empty());
  FrameSendMessage(c, CTL_BTN_MSG_CLICK, nullptr, nullptr);
  EXPECT_EQ(std::vector<uint32_t>({Checked(a), Checked(b), Checked(c), Checked(d), Checked(e)}),
            std::vector<uint32_t>({0, 0, 1, 1, 1}));
  EXPECT_EQ(Notes(), (NoteList{{c, 7, 0}, {c, 6, 0}}));
  // An already checked radio button notifies only the click.
  Notes().clear();
  FrameSendMessage(c, CTL_BTN_MSG_CLICK, nullptr, nullptr);
  EXPECT_EQ(Notes(), (NoteList{{c, 6, 0}}));
  // A group's first button unchecks the rest of its group only.
  Notes().clear();
  FrameSendMessage(a, CTL_BTN_MSG_CLICK, nullptr, nullptr);
  EXPECT_EQ(std::vector<uint32_t>({Checked(a), Checked(b), Checked(c), Checked(d), Checked(e)}),
            std::vector<uint32_t>({1, 0, 0, 1, 1}));
  // A check box toggles: 7 then 6, 8 then 6.
  FrameId box = Button(parent, CTL_BTN_STYLE_CHECK);
  Notes().clear();
  FrameSendMessage(box, CTL_BTN_MSG_CLICK, nullptr, nullptr);
  FrameSendMessage(box, CTL_BTN_MSG_CLICK, nullptr, nullptr);
  EXPECT_EQ(Notes(), (NoteList{{box, 7, 0}, {box, 6, 0}, {box, 8, 0}, {box, 6, 0}}));
  EXPECT_EQ(Checked(box), 0u);
}

TEST_F(BtnTest, ParentsDestroyingTheButtonFromANotification) {
  // The check notifications come first; a parent closing the dialog there
  // ends the click.
  for (uint32_t note : {7u, 8u, 6u}) {
    FrameId parent = Parent();
    FrameId a = Button(parent, CTL_BTN_STYLE_RADIO | CTL_BTN_STYLE_GROUP);
    FrameId box = Button(parent, CTL_BTN_STYLE_CHECK);
    if (note == 8)
      CtlSendValue(box, CTL_BTN_MSG_SET_CHECKED, 1);
    DestroyOn() = note;
    Notes().clear();
    FrameSendMessage(box, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_FALSE(FrameIsValid(box));
    EXPECT_EQ(Notes().size(), note == 6 ? 2u : 1u);
    if (note == 7) {
      Notes().clear();
      Press(a);
      Release(a, true);
      EXPECT_FALSE(FrameIsValid(a));
      EXPECT_EQ(Notes(), (NoteList{{a, 7, 0}}));
    }
    FrameDestroy(parent);
  }
}

TEST_F(BtnTest, MouseAndDisabledButtons) {
  FrameId parent = Parent();
  FrameId btn = Button(parent, 0);
  // Press, move off, release elsewhere: no click, not pushed.
  Press(btn);
  EXPECT_EQ(Pushed(btn), 1u);
  // Message 70 while held is ignored.
  FrameSendMessage(btn, CTL_BTN_MSG_CLICK, nullptr, nullptr);
  Move(btn, {-5, -5}, false);
  EXPECT_EQ(Pushed(btn), 0u);
  Release(btn, false);
  EXPECT_TRUE(Notes().empty());
  // Moving back on pushes again; releasing over it clicks.
  Press(btn);
  Move(btn, {-5, -5}, false);
  Move(btn, {2, 2}, true);
  EXPECT_EQ(Pushed(btn), 1u);
  Release(btn, true);
  EXPECT_EQ(Notes(), (NoteList{{btn, 6, 0}}));
  EXPECT_EQ(Pushed(btn), 0u);
  // Click on press clicks once.
  FrameId early = Button(parent, CTL_BTN_STYLE_CLICK_ON_PRESS);
  Notes().clear();
  Press(early);
  Release(early, true);
  EXPECT_EQ(Notes(), (NoteList{{early, 6, 0}}));
  // Disabled: neither pushed nor clicked, not even by a key or message 15.
  FrameEnable(btn, false);
  Notes().clear();
  Press(btn);
  EXPECT_EQ(Pushed(btn), 0u);
  Release(btn, true);
  Key(btn, 20);
  uint32_t action[2] = {0, 1}, answer = 0;
  Send(btn, CTL_FRAME_MSG_ACTION, action, &answer);
  EXPECT_EQ(answer, 1u);
  EXPECT_TRUE(Notes().empty());
  FrameEnable(btn, true);
  Send(btn, CTL_FRAME_MSG_ACTION, action, &answer);
  EXPECT_EQ(Notes(), (NoteList{{btn, 6, 0}}));
}

TEST_F(BtnTest, KeysByStyleAndHotKeys) {
  FrameId parent = Parent();
  FrameId def = Button(parent, CTL_BTN_STYLE_DEFAULT);
  FrameId cancel = Button(parent, CTL_BTN_STYLE_CANCEL);
  FrameId keys = Button(parent, CTL_BTN_STYLE_KEYS);
  using Keys = std::set<std::tuple<FrameId, uint32_t, uint32_t>>;
  EXPECT_EQ(KeysOf(def), (Keys{{def, 20, 1}, {def, 105, 1}, {def, 21, 0}}));
  EXPECT_EQ(KeysOf(cancel), (Keys{{cancel, 9, 1}}));
  EXPECT_EQ(KeysOf(keys), (Keys{{keys, 20, 0}, {keys, 105, 0}, {keys, 21, 0}}));
  // "_S" registers S and Alt+S once decoded; a new caption unregisters both
  // before it is decoded, and shows nothing until then.
  std::wstring save = Coded(L"_save");
  FrameId btn = Button(parent, 0, save.c_str());
  EXPECT_TRUE(KeysOf(btn).empty());
  TextDouble::CompleteAll();
  EXPECT_EQ(KeysOf(btn), (Keys{{btn, 'S', 0}, {btn, 'S', 3}}));
  std::wstring quit = Coded(L"_quit");
  CtlBtnSetCodedText(btn, quit.c_str());
  EXPECT_TRUE(KeysOf(btn).empty());
  EXPECT_EQ(Measure(btn).x, kCtlLine + 2 * kInsets);
  TextDouble::CompleteAll();
  EXPECT_EQ(KeysOf(btn), (Keys{{btn, 'Q', 0}, {btn, 'Q', 3}}));
  // A plain caption replaces a pending decode: the late result neither
  // shows nor registers a second key.
  FrameSetFontScale(0, 1 | 2);
  EXPECT_TRUE(KeysOf(btn).empty());
  CtlBtnSetText(btn, L"e_xit");
  TextDouble::CompleteAll();
  EXPECT_EQ(KeysOf(btn), (Keys{{btn, 'X', 0}, {btn, 'X', 3}}));
  EXPECT_EQ(Measure(btn).x, 5 * kCtlChar + kCtlSpacing + 2 * kInsets);  // "x" follows "_"
  // Scale changes leave a plain caption alone.
  FrameSetFontScale(0, 1 | 2);
  EXPECT_EQ(TextDouble::Pending(), 0u);
  // Letters without key codes of their own, and no letter at all: no key.
  for (const wchar_t* caption : {L"_\xD55C", L"_\x0416", L"a_", L"_!", L"plain"}) {
    CtlBtnSetText(btn, caption);
    EXPECT_TRUE(KeysOf(btn).empty());
  }
  CtlBtnSetText(btn, L"_7");
  EXPECT_EQ(KeysOf(btn), (Keys{{btn, '7', 0}, {btn, '7', 3}}));
}

TEST_F(BtnTest, MeasureByAspectAndCheckBox) {
  FrameId parent = Parent();
  const uint32_t aspects[] = {0, 0x100000, 0x200000, 0x300000};
  const float widths[] = {2 * kCtlChar, 3 * kCtlLine, 4.5f * kCtlLine, 6 * kCtlLine};
  for (int i = 0; i < 4; ++i) {
    FrameId btn = Button(parent, aspects[i]);
    CtlBtnSetText(btn, L"ab");
    FramePoint size = Measure(btn);
    EXPECT_FLOAT_EQ(size.x, widths[i] + 2 * kInsets) << i;
    EXPECT_FLOAT_EQ(size.y, kCtlLine + 2 * kInsets);
  }
  // Without text: the image list's image.
  FrameId pic = Button(parent, 0);
  HFrameImageList list = FrameImageListCreate(0, 0, 0, GrDims{32, 20});
  FrameSendMessage(pic, CTL_BTN_MSG_SET_IMAGE_LIST, list, nullptr);
  HandleClose(list);
  FramePoint size = Measure(pic);
  EXPECT_EQ(size.x, 32 + 2 * kInsets);
  EXPECT_EQ(size.y, 20 + 2 * kInsets);
}

// A skin that answers the check box size and records the drawn captions.
std::vector<uint32_t> g_hidden;
int SkinProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == CTL_BTN_MSG_CHECK_BOX_SIZE) {
    float* box = static_cast<float*>(result);
    box[0] = 20, box[1] = 16, box[2] = 4;
    return 1;
  }
  if (hdr->msgId == CTL_BTN_MSG_DRAW_TEXT)
    g_hidden.push_back(static_cast<FrameTextMessage*>(data)->words[2]);
  return FrameCallNextProc(hdr, data, result);
}

TEST_F(BtnTest, CheckBoxSkinDrawingAndBlinking) {
  FrameId parent = Parent();
  FrameId box = Button(parent, CTL_BTN_STYLE_CHECK);
  FrameSubclass(box, SkinProc, 0);
  CtlBtnSetText(box, L"ab");
  FramePoint size = Measure(box);
  EXPECT_FLOAT_EQ(size.x, 2 * kCtlChar + 20 + 2 * kInsets);
  EXPECT_FLOAT_EQ(size.y, 20 + 2 * kInsets);
  FrameSetRectOrigin(box, FramePoint{0, 0}, FramePoint{100, 30});
  g_hidden.clear();
  Step();
  ASSERT_EQ(Layer(box, 6).Count(), 1u);
  EXPECT_EQ(GrDouble::Model(Layer(box, 6)[0]).argb, 0xFFDCDCDCu);
  EXPECT_FLOAT_EQ(GrDouble::Model(Layer(box, 6)[0]).lineRect.x0, 20);
  // Background: grey, then blue-ish once checked.
  ASSERT_EQ(Layer(box, 0).Count(), 1u);
  CtlSendValue(box, CTL_BTN_MSG_SET_CHECKED, 1);
  Step();
  ASSERT_EQ(Layer(box, 0).Count(), 1u);
  // Blinking hides the caption every other period.
  float period = 0.5f;
  FrameSendMessage(box, CTL_BTN_MSG_BLINK, &period, nullptr);
  Step();
  Advance(0.5f);
  Step();
  FrameSendMessage(box, CTL_BTN_MSG_BLINK, nullptr, nullptr);
  Step();
  EXPECT_EQ(g_hidden, (std::vector<uint32_t>{0, 0, 1, 0, 0}));
  EXPECT_EQ(Layer(box, 6).Count(), 1u);
  EXPECT_FALSE(TimerRunning(box, 0));
}

using BtnDeathTest = BtnTest;

TEST_F(BtnDeathTest, MissingResultsAndTexts) {
  FrameId btn = Button(0, 0);
  EXPECT_EXIT(FrameSendMessage(btn, CTL_BTN_MSG_GET_CHECKED, nullptr, nullptr), testing::ExitedWithCode(1),
              "checked");
  EXPECT_EXIT(CtlBtnSetText(btn, nullptr), testing::ExitedWithCode(1), "text");
  EXPECT_EXIT(CtlBtnSetText(0, L"x"), testing::ExitedWithCode(1), "frameId");
}

}  // namespace
