// Tooltips: the plain one shows its text, the live one follows its source;
// both wrap within their width limit (sizes from testdata/gen_uitip.py).
#include "ov/ui/uitip.h"

#include "engine/controls/ctltextml.h"
#include "ov/ui/uitest.h"

namespace {

#include "ov/ui/testdata/uitip_expected.inc"

// One row of the expected table: styles, words and available are the input, width and height the
// result. The sizes are compared exactly as floats, so the table must hold the very values the
// layout yields.
struct MeasureCase {
  uint32_t styles;
  uint32_t words;
  float    available;
  float    width, height;
};
const MeasureCase kMeasures[] = {UI_TIP_MEASURES};

// Words of nine letters.
std::wstring Words(uint32_t count) {
  std::wstring text;
  // The space goes before each word but the first, so 3 words make 29 characters with no trailing
  // blank to measure.
  for (uint32_t i = 0; i < count; ++i)
    text += i ? L" abcdefghi" : L"abcdefghi";
  return text;
}

class UiTipTest : public UiFixture {
 protected:
  // The tooltip frame as the frame system makes it for the tip.
  FrameId Show(FrameProc proc, uint32_t styles, const void* param, uint32_t bytes) {
    FrameId owner = Parent();
    FrameSetTip(owner, styles, proc, param, bytes);
    // Activating the tip creates its frame, which is then found as the tooltip child of frame 0,
    // not of the owner.
    FrameSetActiveTip(owner);
    FrameId tip = FrameGetChild(0, FRAME_CODE_TOOLTIP);
    TextDouble::CompleteAll();
    return tip;
  }
  static std::wstring CodedTextOf(FrameId tip) {
    CArray<wchar_t> coded;
    FrameSendMessage(FrameGetChild(tip, 0), CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
    // The stored text is cut at its coded length, so the result compares equal to a string without
    // terminator; an empty array never has its pointer read.
    return coded.Count() ? std::wstring(coded.Ptr(), TextCodedLength(coded.Ptr())) : L"";
  }
};

TEST_F(UiTipTest, PlainTipWrapsWithinItsLimit) {
  for (const MeasureCase& c : kMeasures) {
    std::wstring coded = Coded(Words(c.words).c_str());
    // The size counts the terminator, because the tip reads its copied parameter as a terminated
    // string.
    FrameId      tip   = Show(UiTipTextProc, c.styles, coded.c_str(), (uint32_t)(coded.size() + 1) * sizeof(wchar_t));
    ASSERT_NE(0u, tip);
    EXPECT_EQ(coded, CodedTextOf(tip));
    FrameId text = FrameGetChild(tip, 0);
    EXPECT_EQ(0x280u, FrameTestStyles(text, 0x280));
    // The height offered is ample, so the width decides the wrapping: 300 available stays 300
    // without a style but becomes 200 with the narrow one.
    FramePoint size = Measure(tip, c.available, 1000);
    EXPECT_EQ(c.width, size.x) << "styles " << c.styles << " words " << c.words << " available " << c.available;
    EXPECT_EQ(c.height, size.y) << "styles " << c.styles << " words " << c.words;
    // Ends this tip so that the next case's lookup finds its own.
    FrameSetActiveTip(0);
  }
}

// A source whose text the test changes; it names the messages it listens to
// and which one changes the text.
struct SourceState {
  std::wstring          text;
  std::vector<uint32_t> messages;
  uint32_t              affectedBy = 0;
  uint32_t              value      = 0;  // from the create parameter
  // Sources constructed minus destroyed; back at 0 once the tip has deleted its source.
  int                   live       = 0;
};
SourceState s_state;

class TestSource : public CUiTipSource {
 public:
  TestSource() { ++s_state.live; }
  ~TestSource() override { --s_state.live; }
  const wchar_t* GetText() override {
    // The copy keeps the returned pointer valid when the test replaces the shared text, until the
    // next call.
    m_text = s_state.text;
    return m_text.c_str();
  }
  bool IsAffectedBy(const FrameMsgHdr* hdr, const void*, const void*) override {
    return hdr->msgId == s_state.affectedBy;
  }
  void GetMessages(CArray<uint32_t>* ids) override {
    for (uint32_t id : s_state.messages)
      ids->Add(id);
  }

 private:
  std::wstring m_text;
};

// The factory's data follows the full-width factory pointer.
struct TestParam {
  // Must stay first: the tip procedure copies the pointer from the start of the parameter.
  UiTipSourceFactory factory;
  uint32_t           value;
};
CUiTipSource* MakeSource(const void* param) {
  s_state.value = static_cast<const TestParam*>(param)->value;
  return new TestSource;
}

TEST_F(UiTipTest, LiveTipFollowsItsSource) {
  s_state = {};
  s_state.text = Coded(L"first");
  s_state.messages = {0x10000123, 0x10000124};
  s_state.affectedBy = 0x10000123;
  TestParam param = {MakeSource, 0xC0FFEE};
  FrameId   tip = Show(UiTipSourceProc, 0, &param, sizeof(param));
  ASSERT_NE(0u, tip);
  EXPECT_EQ(0xC0FFEEu, s_state.value);
  EXPECT_EQ(1, s_state.live);
  EXPECT_EQ(Coded(L"first"), CodedTextOf(tip));

  s_state.text = Coded(L"second");
  // This message is registered but does not affect the text, so the tip must keep the old one
  // although the source already holds the new.
  FrameBroadcastMessage(0x10000124, nullptr, nullptr);
  EXPECT_EQ(Coded(L"first"), CodedTextOf(tip));
  FrameBroadcastMessage(0x10000123, nullptr, nullptr);
  EXPECT_TRUE(FrameIsValid(tip));
  EXPECT_EQ(Coded(L"second"), CodedTextOf(tip));

  FrameSetActiveTip(0);
  EXPECT_FALSE(FrameIsValid(tip));
  EXPECT_EQ(0, s_state.live);
}

TEST_F(UiTipTest, SourceWithoutMessagesChangesOnOtherMessages) {
  s_state = {};
  s_state.text = Coded(L"quiet");
  // No message is registered here; the timer message is sent straight to the tip and still reaches
  // the source's check.
  s_state.affectedBy = FRAME_MSG_TIMER;
  TestParam param = {MakeSource, 1};
  FrameId   tip = Show(UiTipSourceProc, UI_TIP_STYLE_NARROW, &param, sizeof(param));
  EXPECT_EQ(Coded(L"quiet"), CodedTextOf(tip));
  s_state.text = Coded(L"woken");
  FrameBroadcastMessage(0x10000123, nullptr, nullptr);
  EXPECT_EQ(Coded(L"quiet"), CodedTextOf(tip));
  FrameTimerMsg timer = {1, 0.5f};
  Send(tip, FRAME_MSG_TIMER, &timer);
  EXPECT_EQ(Coded(L"woken"), CodedTextOf(tip));
  FrameSetActiveTip(0);
  EXPECT_EQ(0, s_state.live);
}

}  // namespace
