// The credits categories on the frame system over the recording graphics
// back end and the coded-text double, with doubles of the credits table and
// of the text ids' encoding: an id the test gives a text encodes as that
// text with each unit raised by 0x100, which the coded-text double decodes
// back.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/testing/doubles.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/credits/credits.h"
#include "ov/ui/game/testing/gmframes.h"

namespace {

struct World {
  std::vector<ConstCredit>          rows;
  std::map<uint32_t, std::wstring>  texts;  // text id -> decoded
  std::wstring                      scratch;
};
World& W() {
  static World w;
  return w;
}

}  // namespace

const ConstCredit* ConstCreditsGetNext(uint32_t category, uint32_t* position) {
  for (uint32_t i = *position; i < W().rows.size(); ++i)
    if (W().rows[i].category == category) {
      *position = i + 1;
      return &W().rows[i];
    }
  return nullptr;
}
const wchar_t* TextEncode(uint32_t textId) {
  auto it = W().texts.find(textId);
  const std::wstring plain = it != W().texts.end() ? it->second : L"#" + std::to_wstring(textId);
  W().scratch.clear();
  for (wchar_t c : plain)
    W().scratch += (wchar_t)(c + 0x100);
  return W().scratch.c_str();
}
bool TextValidateCoded(const wchar_t* text) { return text && text[0] >= 0x100 && text[0] != 0xFFFF; }

namespace {

class CreditsTest : public testing::Test {
 protected:
  void SetUp() override {
    W()    = World();
    m_root = gmframes::Start(&m_prop);
    // The credits browser's children: the list (here without the view) and
    // the chapters' drop list.
    m_credits = FrameCreate(m_root, 0, 30, nullptr, 0, nullptr);
    FrameSetRectOrigin(m_credits, FramePoint{0, 0}, FramePoint{600, 480});
    m_list = FrameCreate(m_credits, 0, 0, CtlFrameListProc, 0, nullptr);
    FrameSetRectOrigin(m_list, FramePoint{0, 0}, FramePoint{600, 400});
    m_drop = FrameCreate(m_credits, 0, 1, UiCtlDropListProc, 0, nullptr);
    for (uint32_t c = 1; c <= 5; ++c)
      CtlDropListAddItem(m_drop, TextEncode(10 + c), c);
  }
  void TearDown() override { gmframes::Stop(m_prop); }
  // Delivers the decoded texts the entries asked for.
  static void Complete() {
    TextDouble::CompleteAll();
    FrameLayoutPass();
  }
  FrameId Item(int32_t code) const {
    FrameId item = 0;
    FrameSendMessage(m_list, CTL_FRAMELIST_MSG_GET_ITEM, reinterpret_cast<void*>((intptr_t)code), &item);
    return item;
  }
  static std::wstring Text(FrameId text) {
    TextDouble::CompleteAll();
    CArray<wchar_t> decoded;
    CtlTextGetDecodedText(text, &decoded);
    return decoded.Count() ? std::wstring(decoded.Ptr()) : std::wstring();
  }
  static MathRect Rect(FrameId frame) {
    MathRect r;
    FrameGetRect(&r, frame);
    return r;
  }

  PropContext* m_prop = nullptr;
  FrameId      m_root = 0, m_credits = 0, m_list = 0, m_drop = 0;
};

const uint32_t N = CONST_TEXT_NONE;

TEST_F(CreditsTest, AChapterListsItsRowsInTableOrder) {
  W().rows = {{2, {100, N, N, N}}, {3, {101, 102, N, N}}, {3, {103, N, N, N}}, {4, {104, N, N, N}}};
  CreditsShowChapter(m_credits, 3);
  EXPECT_EQ(2, CtlDropListGetSelection(m_drop));
  EXPECT_FALSE(Item(1));
  ASSERT_TRUE(Item(2));
  ASSERT_TRUE(Item(3));
  EXPECT_FALSE(Item(4));
  EXPECT_TRUE(FrameGetChild(Item(2), 1)) << "a subtitle";
  EXPECT_FALSE(FrameGetChild(Item(3), 1)) << "no subtitle: no child 1";
  CreditsShowChapter(m_credits, 2);
  EXPECT_TRUE(Item(1));
  EXPECT_FALSE(Item(2));
}

TEST_F(CreditsTest, LinesAndNamesFillTheirColumns) {
  W().rows      = {{2, {100, N, 200, 300}}, {2, {101, N, N, 301}}};
  W().texts[200] = L"one;two";
  W().texts[300] = L"a;b;c";
  W().texts[301] = L";x;y";
  CreditsShowChapter(m_credits, 2);
  Complete();
  const FrameId e = Item(1);
  ASSERT_TRUE(e);
  EXPECT_EQ(L"one", Text(FrameGetChild(e, 2)));
  EXPECT_EQ(L"two", Text(FrameGetChild(e, 3)));
  const FrameId a = FrameGetChild(e, 0x1000003), b = FrameGetChild(e, 0x1000004), c = FrameGetChild(e, 0x1000005);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(L"a", Text(a));
  EXPECT_EQ(L"b", Text(b));
  EXPECT_EQ(L"c", Text(c));
  EXPECT_EQ(Rect(a).x0, Rect(c).x0) << "a and c on the left";
  EXPECT_LT(Rect(a).x0, Rect(b).x0) << "b on the right";
  // The frame system's y runs up: c below a, the names below the lines.
  EXPECT_GT(Rect(a).y0, Rect(c).y0);
  EXPECT_LE(Rect(a).y1, Rect(FrameGetChild(e, 3)).y0) << "names below the lines";
  // No lines and names starting with ";": full-width lines.
  const FrameId f = Item(2);
  ASSERT_TRUE(f);
  EXPECT_FALSE(FrameGetChild(f, 0x1000003));
  EXPECT_EQ(L"x", Text(FrameGetChild(f, 3)));
  EXPECT_EQ(L"y", Text(FrameGetChild(f, 4)));
}

TEST_F(CreditsTest, AScaleChangeDecodesAgainAndAShorterTextDropsLeftovers) {
  W().rows       = {{2, {100, N, 200, N}}};
  W().texts[200] = L"a;b;c";
  CreditsShowChapter(m_credits, 2);
  Complete();
  const FrameId e = Item(1);
  ASSERT_TRUE(FrameGetChild(e, 4));
  W().texts[200] = L"a";
  FrameSetFontScale(0, 1);
  EXPECT_LE(1u, TextDouble::Pending());
  Complete();
  EXPECT_TRUE(FrameGetChild(e, 2));
  EXPECT_FALSE(FrameGetChild(e, 3));
  EXPECT_FALSE(FrameGetChild(e, 4));
  // A decoded text for another slot is refused, not asserted.
  W().texts[500] = L"z";
  FrameDecodeText(e, TextEncode(500), 7);
  Complete();
  EXPECT_FALSE(FrameGetChild(e, 7));
}

}  // namespace
