#include <cmath>

#include "engine/frame/frametest.h"

using namespace FrameTest;

namespace {

struct BreakLine {
  uint32_t start, drawn, consumed;
};
// One row of the included table. count tells how many of the 80 units are in use, and a row with
// fewer than 8 lines ends at the first record whose drawn and consumed are both 0.
struct BreakCase {
  uint16_t  units[80];
  uint32_t  count;
  float     width;
  BreakLine lines[8];
};

#include "engine/frame/testdata/linebreaks_expected.inc"

class FrameText : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    frame = FrameCreate(0, 0, 0, ProcA, 0, nullptr);
  }
  void TearDown() override {
    for (HGrModel m : models)
      HandleRelease(m);
    models.Clear();
    Fixture::TearDown();
  }
  // Lays text out into line records (and models when asked for).
  std::vector<FrameTextLine> Lines(const std::wstring& text, const MathRect& rect, uint32_t layoutFlags = 0,
                                   uint32_t* chars = nullptr, FramePoint* cont = nullptr, bool withModels = false) {
    CArray<FrameTextLine> out;
    uint32_t              n      = 0;
    // The continue flag is set only together with a pointer. cont is read as the pen's start and
    // written back as its end.
    FrameTextParams       params = {FRAME_TEXT_OUT_LINES | FRAME_TEXT_OUT_CHARS | (cont ? FRAME_TEXT_OUT_CONTINUE : 0u),
                                    nullptr, &n, &out, cont};
    // The three zeros choose style 0, add no font flags and leave the colour to the style. Models
    // are appended to those of earlier calls.
    FrameBuildTextModels(frame, text.c_str(), (uint32_t)text.size(), rect, layoutFlags, 0, 0, 0, &params,
                         withModels ? &models : nullptr);
    if (chars)
      *chars = n;
    return std::vector<FrameTextLine>(out.begin(), out.end());
  }
  FrameId          frame = 0;
  CArray<HGrModel> models;
};

// One wchar_t per unit, even where wchar_t has 32 bits: surrogate halves are not joined, so string
// indices equal the table's offsets.
std::wstring Wide(const uint16_t* units, uint32_t count) {
  std::wstring s;
  for (uint32_t i = 0; i < count; ++i)
    s.push_back((wchar_t)units[i]);
  return s;
}

TEST_F(FrameText, BreaksMatchTheReferenceForTheCorpus) {
  for (const BreakCase& c : kBreakCases) {
    std::wstring text = Wide(c.units, c.count);
    SCOPED_TRACE(testing::Message() << "width " << c.width << " text of " << c.count << " units");
    auto lines = Lines(text, MathRect{0, 0, c.width, 1e7f});
    size_t expected = 0;
    // A line that draws nothing can still consume a line feed, so only both being 0 ends the row.
    while (expected < 8 && (c.lines[expected].drawn || c.lines[expected].consumed))
      ++expected;
    ASSERT_EQ(lines.size(), expected);
    for (size_t i = 0; i < expected; ++i) {
      EXPECT_EQ(lines[i].text - lines[0].text, (ptrdiff_t)c.lines[i].start) << "line " << i;
      EXPECT_EQ(lines[i].drawn, c.lines[i].drawn) << "line " << i;
      EXPECT_EQ(lines[i].consumed, c.lines[i].consumed) << "line " << i;
    }
  }
}

TEST_F(FrameText, LinesStopAtTheMaximumAndAZeroWidthStillConsumesEverything) {
  // Height 46 holds round(48 / 16) = 3 lines of height 14.
  uint32_t chars = 0;
  // At 7 a letter "one two" needs 45.5 of the 35 units, so each word gets its own line; "three"
  // fills one exactly.
  auto     lines = Lines(L"one two three four five six", MathRect{0, 0, 35, 46}, 0, &chars);
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_EQ(chars, 14u);  // "one ", "two ", "three "
  // Each line of a zero-width rectangle takes one character.
  lines = Lines(L"abcdef", MathRect{10, 0, 10, 1000}, 0, &chars);
  EXPECT_EQ(lines.size(), 6u);
  EXPECT_EQ(chars, 6u);
  // A rectangle of 4,000,000 units and one character: one line record.
  CArray<FrameTextLine> out;
  FrameTextParams       params = {FRAME_TEXT_OUT_LINES, nullptr, nullptr, &out, nullptr};
  FrameBuildTextModels(frame, L"x", 1, MathRect{0, 0, 100, 4000000}, 0, 0, 0, 0, &params, nullptr);
  EXPECT_EQ(out.Count(), 1u);
  // Single-line mode measures a line feed like any character.
  lines = Lines(L"ab\ncd", MathRect{0, 0, 100, 100}, FRAME_TEXT_SINGLE_LINE, &chars);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].drawn, 5u);
}

TEST_F(FrameText, ContinuedTextMovesALongWordWholeAndPlacesLines) {
  // The pen starts at x 30, leaving 40 of the 70 units. Five letters would fit there, but the word
  // is cut only on a fresh line, after 10 letters (70 / 7).
  FramePoint cont   = {30, 0};
  auto       lines  = Lines(L"Extraordinary", MathRect{0, 0, 70, 100}, 0, nullptr, &cont);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].drawn, 0u);  // nothing fits after the indent: the word moves on
  EXPECT_EQ(lines[1].drawn, 10u);
  EXPECT_FLOAT_EQ(lines[0].rect.x0, 30);
  EXPECT_FLOAT_EQ(lines[1].rect.x0, 0);
  EXPECT_FLOAT_EQ(lines[1].rect.y1, 100 - 16);
  EXPECT_FLOAT_EQ(cont.x, 21);  // the end of the last line
  EXPECT_FLOAT_EQ(cont.y, -32);

  // Alignment: right wins over centre, bottom over vertical centre.
  lines = Lines(L"ab cd", MathRect{0, 0, 100, 100}, FRAME_TEXT_RIGHT | FRAME_TEXT_CENTER_H | FRAME_TEXT_BOTTOM |
                                                        FRAME_TEXT_CENTER_V);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_FLOAT_EQ(lines[0].rect.x0, 69);  // 100 - 31.5 (a space is a quarter of the height), rounded
  EXPECT_FLOAT_EQ(lines[0].rect.y0, 0);
  lines = Lines(L"ab cd", MathRect{0, 0, 100, 100}, FRAME_TEXT_CENTER_H | FRAME_TEXT_CENTER_V);
  EXPECT_FLOAT_EQ(lines[0].rect.x0, 34);  // 50 - 15.75, rounded to the pixel
  EXPECT_FLOAT_EQ(lines[0].rect.y0, 43);
}

TEST_F(FrameText, ALineWithNothingToDrawHasNoModel) {
  auto lines = Lines(L"a\n\nb", MathRect{0, 0, 100, 100}, 0, nullptr, nullptr, true);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].drawn, 0u);
  // The blank line keeps its record but gets no model, so indices differ: models[1] belongs to
  // lines[2].
  ASSERT_EQ(models.Count(), 2u);
  EXPECT_EQ(GrDouble::Model(models[0]).text, L"a");
  EXPECT_EQ(GrDouble::Model(models[1]).text, L"b");
}

TEST_F(FrameText, StylesFontsColoursAndModels) {
  // Style 0 uses font 0 (10 x 20) and style 2 uses font 1 (8 x 16). Entry 1 is never set, yet can
  // be queried.
  FrameRegisterFont(0, 0, 0, 0x40, GrPoint2{10, 20}, 0, nullptr, nullptr);
  FrameRegisterFont(0, 0, 1, 0x10, GrPoint2{8, 16}, 0, nullptr, nullptr);
  FrameSetTextStyleData(0, 0, 0x08, 0xFF102030, L"Body");
  FrameSetTextStyleData(2, 1, 0x01, 0x80FFFFFF, L"Title");
  EXPECT_EQ(FrameFindTextStyleByTag(L"TITLE"), 2);
  EXPECT_EQ(FrameFindTextStyleByTag(L"none"), -1);
  EXPECT_FLOAT_EQ(FrameGetTextStyleFontHeight(1), 20);  // the gap entry names font 0
  EXPECT_FLOAT_EQ(FrameGetTextStyleFontHeight(9), 16);  // past the end: the last style
  // A frame takes its parent's style when created: child predates the change and keeps 0, later
  // gets 2.
  FrameId child = FrameCreate(frame, 0, 0, nullptr, 0, nullptr);
  FrameSetTextStyle(frame, 2);
  FrameId later = FrameCreate(frame, 0, 0, nullptr, 0, nullptr);
  EXPECT_EQ(FrameGetTextStyle(child), 0u);
  EXPECT_EQ(FrameGetTextStyle(later), 2u);
  EXPECT_FLOAT_EQ(FrameGetFontHeight(later), 16);

  CArray<HGrModel> out;
  FrameTextParams  none = {};
  // Flag 0x01 widens the spacing by a pixel: "there" is 5 x 9 wide.
  FrameBuildTextModels(frame, L"hi there", FRAME_TEXT_LENGTH_ZERO_TERMINATED, MathRect{0, 0, 45, 100}, 0,
                       FRAME_TEXT_STYLE_DEFAULT, 0x100, 0, &none, &out);
  // "there" takes exactly the 45 units, so "hi" stands alone. The default style resolves to the
  // frame's own, style 2.
  ASSERT_EQ(out.Count(), 2u);
  GrDouble::ModelInfo& m = GrDouble::Model(out[0]);
  EXPECT_EQ(m.text, L"hi");
  EXPECT_EQ(m.argb, 0x80FFFFFFu);       // the style's colour
  EXPECT_EQ(m.fontFlags, 0x101u);       // 0x01 wins over the font's 0x10
  EXPECT_FLOAT_EQ(m.height, 16);
  EXPECT_FLOAT_EQ(m.origin.y, 100 - 16);
  EXPECT_EQ(GrDouble::Model(out[1]).text, L"there");
  // Null params are accepted because models are asked for. out keeps its two entries, so the new
  // model is out[2].
  FrameBuildTextModels(frame, L"x", 1, MathRect{0, 0, 40, 100}, 0, 0, 0x10, 0x11223344, nullptr, &out);
  EXPECT_EQ(GrDouble::Model(out[2]).argb, 0x11223344u);
  EXPECT_EQ(GrDouble::Model(out[2]).fontFlags, 0x08u);  // 0x08 wins over 0x10 and 0x40
  for (HGrModel h : out)
    HandleRelease(h);

  // Letters are 10 wide here: the text needs 75 of the 60 units and breaks, and the longer line
  // gives the width, 5 x 10.
  FramePoint size = FrameMeasureText(frame, L"hi there", 8, MathRect{0, 0, 60, 100}, 0, 0, 0, nullptr);
  EXPECT_FLOAT_EQ(size.x, 50);
  EXPECT_FLOAT_EQ(size.y, 20 + 2 + 20);
  size = FrameMeasureText(frame, L"", 0, MathRect{0, 0, 40, 100}, 0, 0, 0, nullptr);
  EXPECT_FLOAT_EQ(size.x, 0);
  EXPECT_FLOAT_EQ(size.y, 0);
}

TEST_F(FrameText, AddTextFillsTheTextLayerWhileItIsRebuilt) {
  std::vector<std::wstring> seen;
  g_hooks[0] = [&](const FrameMsgHdr* hdr, void* data, void*) {
    // 0x40 is the bit of layer 6. A layer takes text only while it is being rebuilt, so the calls
    // sit in the handler.
    if (hdr->msgId == FRAME_MSG_BUILD_CONTENT && (((FrameBuildRecord*)data)->layers & 0x40)) {
      FrameTextRecord record = {L"one two", 7, MathRect{0, 0, 30, 40}, 0, 0, 0, nullptr, nullptr};
      FrameAddTextEx(hdr->frameId, record);
      CArray<HGrModel> mine;
      // The model goes to layer 4 and a handle to it into mine. Releasing that handle leaves the
      // layer's model in place.
      FrameAddText(hdr->frameId, L"three", 5, MathRect{0, 0, 100, 40}, 0, 0, 0, 0, nullptr, &mine, 4);
      seen.push_back(GrDouble::Model(mine[0]).text);
      HandleRelease(mine[0]);
    }
    return 0;
  };
  FrameSetRectOrigin(frame, FramePoint{0, 0}, FramePoint{100, 100});
  FrameLayoutPass();
  IFrame::ContentStep(0.02f);
  Frame* record = FrameGetRecord(frame);
  ASSERT_EQ(record->content.layers[6].Count(), 2u);
  EXPECT_EQ(GrDouble::Model(record->content.layers[6][1]).text, L"two");
  ASSERT_EQ(record->content.layers[4].Count(), 1u);
  EXPECT_EQ(seen, std::vector<std::wstring>{L"three"});
}

TEST_F(FrameText, OnlyTheLatestDecodeOfASlotIsDelivered) {
  std::vector<std::pair<uint32_t, std::wstring>> got;
  g_hooks[0] = [&](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_DECODED_TEXT) {
      auto* rec = (FrameDecodedText*)data;
      got.push_back({rec->slot, rec->text});
    }
    return 0;
  };
  // The decoder double takes 0x100 off each unit, giving "old" and "new".
  const wchar_t first[]  = {0x100 + L'o', 0x100 + L'l', 0x100 + L'd', 0};
  const wchar_t second[] = {0x100 + L'n', 0x100 + L'e', 0x100 + L'w', 0};
  FrameDecodeText(frame, first, 1);
  FrameDecodeText(frame, second, 1);
  FrameDecodeText(frame, first, 2);
  FrameId other = FrameCreate(0, 0, 0, ProcA, 0, nullptr);
  FrameDecodeText(other, first, 1);
  FrameDestroy(other);
  // Two of the four requests are left: the second for slot 1 replaced the first, and destroying
  // other dropped its own. Slots are kept per frame, so other's slot 1 replaced nothing here.
  EXPECT_EQ(TextDouble::Pending(), 2u);
  TextDouble::CompleteAll();
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, std::wstring>>{{1, L"new"}, {2, L"old"}}));
}

using FrameTextDeathTest = FrameText;

TEST_F(FrameTextDeathTest, RefusesMissingTextOutputsAndColours) {
  // Each statement dies in a child process, so the frame stays usable here. The expected text is a
  // pattern, hence the escaped bars.
  EXPECT_DEATH(FrameBuildTextModels(frame, L"x", 1, MathRect{0, 0, 9, 9}, 0, 0, 0, 0, nullptr, nullptr),
               "params \\|\\| models");
  EXPECT_DEATH(FrameMeasureText(frame, nullptr, 1, MathRect{0, 0, 9, 9}, 0, 0, 0, nullptr), "text");
  EXPECT_DEATH(FrameSetTextStyleData(0, 0, 0, 0x00FFFFFF, nullptr), "color.a != 0");
  // The default stands for a frame's own style, and this call names no frame.
  EXPECT_DEATH(FrameGetTextStyleFontHeight(FRAME_TEXT_STYLE_DEFAULT), "style != FRAME_TEXT_STYLE_DEFAULT");
  FrameTextParams lines = {FRAME_TEXT_OUT_LINES, nullptr, nullptr, nullptr, nullptr};
  EXPECT_DEATH(FrameBuildTextModels(frame, L"x", 1, MathRect{0, 0, 9, 9}, 0, 0, 0, 0, &lines, nullptr),
               "params->lineData");
  EXPECT_DEATH(FrameAddText(frame, L"x", 1, MathRect{0, 0, 9, 9}, 0, 0, 0, 0, nullptr, nullptr, 6),
               "s_layerInvalid & 1 << layer");
}

}  // namespace
