// Focus rules of the default procedures and the text control.
#include <gtest/gtest.h>

#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"

namespace {

// Delivers a frame message below FRAME_MSG_EX as the frame system does.
int Deliver(FrameId frameId, uint32_t msgId, void* data) { return IFrame::Send(IFrame::Get(frameId), msgId, data, nullptr); }

// A plain control and a frame outside the controls.
int TestCtlProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefProc;
    return 1;
  }
  if (hdr->msgId == FRAME_MSG_CREATE || hdr->msgId == FRAME_MSG_DESTROY || hdr->msgId == FRAME_MSG_CLASS_INIT ||
      hdr->msgId == FRAME_MSG_CLASS_SHUTDOWN)
    return 0;
  return FrameCallNextProc(hdr, data, result);
}
int PlainProc(const FrameMsgHdr*, void*, void*) { return 0; }

std::vector<std::pair<uint32_t, uint32_t>> g_notes;  // {notification, value}
int ParentProc(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    auto* rec = static_cast<FrameNotifyRecord*>(data);
    if (rec->notifyId >= FRAME_NOTIFY_EX)
      g_notes.push_back({rec->notifyId, rec->value});
  }
  return 0;
}

class CtlTest : public testing::Test {
 protected:
  void SetUp() override {
    GrDouble::Reset();
    TextDouble::Reset();
    g_notes.clear();
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1920, 1080);
  }
  void TearDown() override {
    FrameShutdown();
    IFrame::ReleaseFreedIds();
    TextDouble::Reset();
  }
  FrameId Control(FrameId parent, uint32_t styles) { return FrameCreate(parent, styles, 0, TestCtlProc, 0, nullptr); }
  void Key(uint32_t key, uint32_t modifiers) {
    FrameKeyRecord record = {key, 0, modifiers};
    Deliver(FrameGetFocus(), FRAME_MSG_KEY_DOWN, &record);
  }
  void Click(FrameId frameId) {
    FrameMouseMsg record = {0, 0, 1, 1, 1, 1, 0};
    Deliver(frameId, FRAME_MSG_MOUSE_DOWN, &record);
  }
  static void Step() {
    FrameLayoutPass();
    IFrame::ContentStep(0.02f);
  }
};

TEST_F(CtlTest, TabMovesThroughTheDialogsControls) {
  FrameId dialog = FrameCreate(0, 0, 0, CtlDefDlgProc, 0, nullptr);
  FrameId c1 = Control(dialog, CTL_STYLE_TAB_STOP);
  FrameId box = Control(dialog, CTL_STYLE_TAB_STOP);
  FrameId inner = Control(box, CTL_STYLE_TAB_STOP);
  Control(dialog, (uint32_t)CTL_STYLE_TAB_STOP | FRAME_STYLE_DISABLED);
  Control(dialog, (uint32_t)CTL_STYLE_TAB_STOP | FRAME_STYLE_HIDDEN);
  FrameCreate(dialog, CTL_STYLE_TAB_STOP, 0, PlainProc, 0, nullptr);
  FrameId last = Control(dialog, CTL_STYLE_TAB_STOP);
  Control(dialog, 0);
  ASSERT_TRUE(FrameIsVisible(last));
  FrameSetFocus(c1);
  // A container is reached after its children; the last wraps to the first.
  std::vector<FrameId> order;
  for (int i = 0; i < 5; ++i) {
    Key(CTL_KEY_TAB, 0);
    order.push_back(FrameGetFocus());
  }
  EXPECT_EQ(order, (std::vector<FrameId>{inner, box, last, c1, inner}));
  // Backward: from the first to the last; climbing out of a container skips it.
  FrameSetFocus(c1);
  order.clear();
  for (int i = 0; i < 3; ++i) {
    Key(CTL_KEY_TAB, CTL_MOD_SHIFT);
    order.push_back(FrameGetFocus());
  }
  EXPECT_EQ(order, (std::vector<FrameId>{last, inner, c1}));
  // Ctrl+Tab and Ctrl+Shift+Tab do nothing.
  Key(CTL_KEY_TAB, 2);
  Key(CTL_KEY_TAB, 6);
  EXPECT_EQ(FrameGetFocus(), c1);
}

TEST_F(CtlTest, TabOutsideADialogAndClicks) {
  FrameId a = Control(0, CTL_STYLE_TAB_STOP);
  FrameId b = Control(0, CTL_STYLE_TAB_STOP);
  FrameId plain = Control(0, 0);
  FrameSetFocus(a);
  Key(CTL_KEY_TAB, 0);
  EXPECT_EQ(FrameGetFocus(), a);
  Click(plain);
  EXPECT_EQ(FrameGetFocus(), a);
  Click(b);
  EXPECT_EQ(FrameGetFocus(), b);
}

TEST_F(CtlTest, DialogsPassFocusAndEnabling) {
  FrameId dialog = FrameCreate(0, 0, 0, CtlDefDlgProc, 0, nullptr);
  FrameId label = Control(dialog, 0);
  FrameId first = Control(dialog, CTL_STYLE_TAB_STOP);
  FrameId kept = Control(dialog, CTL_STYLE_KEEP_ENABLED);
  FrameId keptChild = Control(kept, CTL_STYLE_TAB_STOP);
  FrameSetFocus(dialog);
  EXPECT_EQ(FrameGetFocus(), first);
  FrameEnable(dialog, false);
  EXPECT_FALSE(FrameIsEnabled(label));
  EXPECT_FALSE(FrameIsEnabled(first));
  EXPECT_TRUE(FrameIsEnabled(kept));
  EXPECT_TRUE(FrameIsEnabled(keptChild));
  FrameEnable(dialog, true);
  EXPECT_TRUE(FrameIsEnabled(first));
  // Without a tab stop the focus is cleared; a childless dialog focuses
  // nothing outside itself.
  FrameId outside = Control(0, CTL_STYLE_TAB_STOP);
  FrameId bare = FrameCreate(0, 0, 0, CtlDefDlgProc, 0, nullptr);
  Control(bare, 0);
  FrameSetFocus(bare);
  EXPECT_EQ(FrameGetFocus(), 0u);
  FrameId childless = FrameCreate(0, 0, 0, CtlDefDlgProc, 0, nullptr);
  FrameSetFocus(childless);
  EXPECT_EQ(FrameGetFocus(), 0u);
  Deliver(childless, FRAME_MSG_ACTIVATE, (void*)(uintptr_t)1);
  EXPECT_NE(FrameGetFocus(), outside);
}

std::wstring Coded(const wchar_t* text) {
  // The text double decodes each unit lowered by 0x100.
  std::wstring coded;
  for (; *text; ++text)
    coded.push_back((wchar_t)(*text + 0x100));
  coded.push_back(0);
  return coded;
}

std::wstring Shown(FrameId text) {
  CArray<wchar_t> out;
  CtlTextGetDecodedText(text, &out);
  return out.Ptr();
}

// The double's default font: lines 14 high, characters half that wide.
constexpr float kLine = 14, kChar = 7;

FramePoint Measure(FrameId frameId) {
  FramePoint size;
  FrameMeasure(&size, frameId, FramePoint{100, 100});
  return size;
}

CArray<HGrModel>& TextLayer(FrameId frameId) { return FrameGetRecord(frameId)->content.layers[CTLTEXT_LAYER]; }

TEST_F(CtlTest, TextControlDecodesMeasuresAndDraws) {
  FrameId parent = FrameCreate(0, 0, 0, ParentProc, 0, nullptr);
  FrameSetRectOrigin(parent, FramePoint{0, 0}, FramePoint{200, 100});
  std::wstring hello = Coded(L"Hello");
  FrameId text = FrameCreate(parent, CTLTEXT_STYLE_LAYOUT_2, 0, CtlTextProc, (uintptr_t)hello.c_str(), nullptr);
  FrameSetRectOrigin(text, FramePoint{0, 0}, FramePoint{80, 20});
  EXPECT_EQ(FrameGetRecord(text)->mouse.mask, 0u);  // the mouse passes through
  // While decoding: nothing shown or drawn, the coded string kept.
  EXPECT_EQ(Shown(text), L"");
  CArray<wchar_t> coded;
  CtlTextGetCodedText(text, &coded);
  EXPECT_EQ(std::wstring(coded.Ptr()), hello.substr(0, 5));
  FramePoint size = Measure(text);
  EXPECT_EQ(size.x, 0);
  EXPECT_EQ(size.y, 0);
  Step();
  EXPECT_EQ(TextLayer(text).Count(), 0u);
  TextDouble::CompleteAll();
  EXPECT_EQ(Shown(text), L"Hello");
  EXPECT_EQ(g_notes, (std::vector<std::pair<uint32_t, uint32_t>>{{FRAME_NOTIFY_EX, 0}}));
  EXPECT_EQ(FrameGetRecord(text)->content.invalid, (uint32_t)CTLTEXT_LAYER_MASK);
  size = Measure(text);
  EXPECT_EQ(size.x, 5 * kChar);
  EXPECT_EQ(size.y, kLine);
  // Drawn right-aligned in the text layer, in the style's colour; no
  // background of the frame system's.
  Step();
  Frame* record = FrameGetRecord(text);
  EXPECT_EQ(record->content.layers[0].Count(), 0u);
  ASSERT_EQ(TextLayer(text).Count(), 1u);
  HGrModel drawn = TextLayer(text)[0];
  EXPECT_EQ(GrDouble::Model(drawn).text, L"Hello");
  EXPECT_FLOAT_EQ(GrDouble::Model(drawn).lineRect.x1, 80);
  EXPECT_EQ(GrDouble::Model(drawn).argb, 0xFFFFFFFFu);
  // Rebuilding other layers leaves the text alone.
  FrameInvalidateLayers(text, 1);
  Step();
  ASSERT_EQ(TextLayer(text).Count(), 1u);
  EXPECT_EQ(TextLayer(text)[0], drawn);
  // A colour redraws the text once, and not again when set to the same.
  uint32_t red = 0xFFFF0000;
  CtlTextSetColor(text, &red);
  EXPECT_EQ(record->content.invalid, (uint32_t)CTLTEXT_LAYER_MASK);
  Step();
  ASSERT_EQ(TextLayer(text).Count(), 1u);
  EXPECT_EQ(GrDouble::Model(TextLayer(text)[0]).argb, red);
  CtlTextSetColor(text, &red);
  EXPECT_EQ(record->content.invalid, 0u);
  uint32_t color = 0;
  FrameSendMessage(text, CTLTEXT_MSG_GET_COLOR, nullptr, &color);
  EXPECT_EQ(color, red);
  // Empty controls measure nothing, or a line with the one-line style.
  FrameId empty = FrameCreate(parent, 0, 0, CtlTextProc, 0, nullptr);
  size = Measure(empty);
  EXPECT_EQ(size.x, 0);
  EXPECT_EQ(size.y, 0);
  FrameId line = FrameCreate(parent, CTLTEXT_STYLE_ONE_LINE, 0, CtlTextProc, 0, nullptr);
  size = Measure(line);
  EXPECT_EQ(size.x, 0);
  EXPECT_EQ(size.y, kLine);
}

TEST_F(CtlTest, ModelTextKeepsItsModelsInTheModelColour) {
  FrameId text = FrameCreate(0, CTLTEXT_STYLE_MODEL, 0, CtlTextProc, 0, nullptr);
  FrameSetRectOrigin(text, FramePoint{0, 0}, FramePoint{4 * kChar, 40});
  uint32_t half = 0x80FFFFFF;
  FrameSendMessage(text, CTLTEXT_MSG_SET_MODEL_COLOR, &half, nullptr);
  CtlTextSetText(text, L"one two");
  Step();
  ASSERT_EQ(TextLayer(text).Count(), 2u);
  for (HGrModel m : TextLayer(text))
    EXPECT_EQ(GrDouble::Model(m).color, half);
  // A new model colour reaches the drawn models at once.
  uint32_t blue = 0xFF0000FF;
  FrameSendMessage(text, CTLTEXT_MSG_SET_MODEL_COLOR, &blue, nullptr);
  EXPECT_EQ(FrameGetRecord(text)->content.invalid, 0u);
  for (HGrModel m : TextLayer(text))
    EXPECT_EQ(GrDouble::Model(m).color, blue);
  // Redrawing lets the models of the last drawing go.
  unsigned live = GrDouble::Live("model");
  CtlTextSetText(text, L"one");
  Step();
  ASSERT_EQ(TextLayer(text).Count(), 1u);
  EXPECT_EQ(GrDouble::Model(TextLayer(text)[0]).color, blue);
  EXPECT_EQ(GrDouble::Live("model"), live - 1);
  FrameDestroy(text);
  EXPECT_EQ(GrDouble::Live("model"), live - 2);
}

TEST_F(CtlTest, ScaleChangesDecodeAgainAndLateResultsAreDropped) {
  FrameId parent = FrameCreate(0, 0, 0, ParentProc, 0, nullptr);
  std::wstring a = Coded(L"A");
  std::wstring b = Coded(L"B");
  FrameId text = FrameCreate(parent, 0, 0, CtlTextProc, (uintptr_t)a.c_str(), nullptr);
  TextDouble::CompleteAll();
  g_notes.clear();
  FrameSetFontScale(0, 1 | 2);
  EXPECT_EQ(Shown(text), L"");
  TextDouble::CompleteAll();
  EXPECT_EQ(Shown(text), L"A");
  EXPECT_EQ(g_notes, (std::vector<std::pair<uint32_t, uint32_t>>{{FRAME_NOTIFY_EX, 1}}));
  // A decode under the change flag, then a new coded text: only B shows.
  FrameSetFontScale(0, 1 | 2);
  CtlTextSetCodedText(text, b.c_str());
  TextDouble::CompleteAll();
  EXPECT_EQ(Shown(text), L"B");
  // A plain text set while a decode is pending stays.
  FrameSetFontScale(0, 1 | 2);
  CtlTextSetText(text, L"plain");
  g_notes.clear();
  TextDouble::CompleteAll();
  EXPECT_EQ(Shown(text), L"plain");
  EXPECT_TRUE(g_notes.empty());
  CArray<wchar_t> coded;
  CtlTextGetCodedText(text, &coded);
  EXPECT_EQ(std::wstring(coded.Ptr()), L"plain");
  // Plain text is left alone by a scale change.
  FrameSetFontScale(0, 1 | 2);
  EXPECT_EQ(TextDouble::Pending(), 0u);
  EXPECT_EQ(Shown(text), L"plain");
}

// A parent that destroys the control when it reports its decoded text.
int DestroyingParent(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY)
    FrameDestroy(static_cast<FrameNotifyRecord*>(data)->childId);
  return 0;
}

TEST_F(CtlTest, ControlDestroyedByItsNotification) {
  FrameId parent = FrameCreate(0, 0, 0, DestroyingParent, 0, nullptr);
  std::wstring a = Coded(L"A");
  FrameId text = FrameCreate(parent, 0, 0, CtlTextProc, (uintptr_t)a.c_str(), nullptr);
  TextDouble::CompleteAll();
  EXPECT_FALSE(FrameIsValid(text));
}

using CtlDeathTest = CtlTest;

TEST_F(CtlDeathTest, ModelColourNeedsTheModelStyle) {
  FrameId text = FrameCreate(0, 0, 0, CtlTextProc, 0, nullptr);
  uint32_t color = 1;
  EXPECT_EXIT(FrameSendMessage(text, CTLTEXT_MSG_SET_MODEL_COLOR, &color, nullptr), testing::ExitedWithCode(1),
              "CTLTEXT_STYLE_MODEL");
}

}  // namespace
