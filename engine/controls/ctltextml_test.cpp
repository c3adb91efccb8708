// The markup language: tags, parameters, values, styles and diagnostics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/ctltextml.h"

namespace {

// The log sink is a plain function with no context argument, so it reaches the running test's
// messages through this pointer. It is set between SetUp and TearDown and null otherwise, which
// the sink checks before it stores anything.
std::vector<std::wstring>* s_log;
void CaptureSink(int severity, const wchar_t* text) {
  // The tokeniser's WARNING texts arrive at severity 2 just like its ERROR texts, so tests that
  // count messages count both kinds.
  if (s_log && severity == 2)
    s_log->push_back(text);
}

// One callback, copied by value so that it outlives the references the tokeniser passes. For a
// run, tagId is 0 and params is zeroed; for a tag, chars is empty and style is the one in force
// after the tag has acted.
struct Event {
  bool           run;
  uint32_t       tagId;
  std::wstring   chars;
  CtlTextMlStyle style;
  CtlTextMlTagParams params;
};

// Keeps runs and tags in one list, in the order they were reported. Both callbacks return true, so
// a pass is never cut short from here.
struct Recorder : CtlTextMl::MarkupSink {
  std::vector<Event> events;
  bool Run(const CtlTextMlStyle& style, const wchar_t* chars, unsigned count) override {
    events.push_back({true, 0, std::wstring(chars, count), style, {}});
    return true;
  }
  bool Tag(const CtlTextMlStyle& style, uint32_t tagId, const CtlTextMlTagParams& params, const wchar_t*) override {
    events.push_back({false, tagId, L"", style, params});
    return true;
  }
  // The pointers lead into events: they hold as long as this Recorder lives and its list is
  // neither extended nor reassigned.
  std::vector<const Event*> Runs() const {
    std::vector<const Event*> out;
    for (const Event& e : events)
      if (e.run)
        out.push_back(&e);
    return out;
  }
};

class MarkupTest : public testing::Test {
 protected:
  void SetUp() override {
    s_log = &log;
    LogSinkRegister(CaptureSink);
  }
  // Unregisters before clearing the pointer, and does both while the fixture's log still exists,
  // so that no late message is written to a destroyed vector.
  void TearDown() override {
    LogSinkUnregister(CaptureSink);
    s_log = nullptr;
  }
  // The values are chosen to show whether a tag changed them. linkValue starts at 0, so the -1 of
  // a link without a value must come from the tag; the hover colour is 20 per channel above the
  // link colour, so it differs from one derived by adding 30.
  static CtlTextMlStyle Base() {
    CtlTextMlStyle s = {};
    s.linkValue = 0;
    s.linkColor = 0xFF64BEEB;
    s.textFormat = 0x100;
    s.linkHoverColor = 0xFF78D2FF;
    s.textStyle = -1;
    return s;
  }
  // Clears the log first, so after each call it holds the messages of that text alone. A test that
  // parses several texts has to check the log before the next call.
  Recorder Parse(const wchar_t* text) {
    Recorder r;
    log.clear();
    CtlTextMl::Tokenise(Base(), text, &r);
    return r;
  }
  std::vector<std::wstring> log;
};

// The expected ids combine the kind with the flag bits: "</FONT>" is kind 8 with the paired and
// closing bits, 0xC0000008, while "<li>" is kind 10 with the paired bit alone. "<brx>" must not be
// taken for "<br" followed by a parameter "x", and a ">" outside a tag is ordinary text.
TEST_F(MarkupTest, TagNamesAreMatchedLongestFirstIgnoringCase) {
  struct Case {
    const wchar_t* text;
    uint32_t       tagId;
    const wchar_t* after;  // the run that follows, or null
  } cases[] = {
      {L"<BR>x", 0, L"x"},
      {L"<brx>x", 1, L"x"},
      {L"<br>x>", 0, L"x>"},
      {L"<img>", 2, nullptr},
      {L"<P>", 3, nullptr},
      {L"<li>y", 0x4000000A, L"y"},
      {L"</FONT>", 0xC0000008, nullptr},
      {L"<s>z", 0x4000000C, L"z"},
  };
  for (const Case& c : cases) {
    Recorder r = Parse(c.text);
    ASSERT_GE(r.events.size(), 1u) << c.text;
    EXPECT_FALSE(r.events[0].run) << c.text;
    EXPECT_EQ(r.events[0].tagId, c.tagId) << c.text;
    if (c.after) {
      ASSERT_EQ(r.events.size(), 2u) << c.text;
      EXPECT_EQ(r.events[1].chars, c.after) << c.text;
    } else {
      EXPECT_EQ(r.events.size(), 1u) << c.text;
    }
    EXPECT_TRUE(log.empty()) << c.text;
  }
}

// An unknown tag is dropped up to its ">" with no text left over. "<bold>" behaves differently:
// "b" matches as the tag name and "old" is then rejected as a parameter name, but the bold tag
// still opens, so "c" is bold.
TEST_F(MarkupTest, UnknownTagsAndParametersAreReportedAndSkipped) {
  Recorder r = Parse(L"a<zap x=1>b<bold>c");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], L"CtlTextMl::Markup() ERROR: Invalid tag name detected. Context: \"<zap x=1>\".");
  EXPECT_EQ(log[1], L"CtlTextMl::ConvertParamSeries() ERROR: Invalid parameter name detected. Context: \"old>\".");
  auto runs = r.Runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0]->chars, L"a");
  EXPECT_EQ(runs[1]->chars, L"b");
  EXPECT_EQ(runs[2]->chars, L"c");
  EXPECT_EQ(runs[2]->style.effects, CTL_TEXTML_EFFECT_BOLD);
}

TEST_F(MarkupTest, ColoursAndLinks) {
  // Returns the style by value, because the Recorder that Runs() points into is a temporary that
  // is gone once the statement ends.
  auto last = [&](const wchar_t* text) { return Parse(text).Runs().at(0)->style; };
  EXPECT_EQ(last(L"<c=@ItemRare>gold</c>").textColor, 0xFFFFD24Fu);
  EXPECT_EQ(last(L"<c=@itemrare>gold").textColor, 0xFFFFD24Fu);
  EXPECT_EQ(last(L"<c>white").textColor, 0xFFFFFFFFu);
  // A 0x number is taken whole, alpha included, while six digits after "#" get an alpha of 0xFF.
  EXPECT_EQ(last(L"<c=0x80FF0001>x").textColor, 0x80FF0001u);
  EXPECT_EQ(last(L"<c=#32F00d>x").textColor, 0xFF32F00Du);

  CtlTextMlStyle link = last(L"<a=3 color=#102030>go");
  EXPECT_EQ(link.insideLink, 1u);
  EXPECT_EQ(link.linkValue, 3);
  EXPECT_EQ(link.linkColor, 0xFF102030u);
  // Derived from the link colour by adding 30 (0x1E) per channel: 0x10, 0x20, 0x30 become 0x2E,
  // 0x3E, 0x4E. In the next check 0xF0 + 0x1E would pass 255 and is held at 0xFF.
  EXPECT_EQ(link.linkHoverColor, 0xFF2E3E4Eu);
  EXPECT_EQ(last(L"<a color=#F0F0F0>go").linkHoverColor, 0xFFFFFFFFu);
  EXPECT_EQ(last(L"<a color=#F0F0F0>go").linkValue, -1);
  // An explicit hover colour wins even when it is written before the link colour, so the
  // derivation must not overwrite it.
  EXPECT_EQ(last(L"<a hoverColor=#010203 color=#102030>go").linkHoverColor, 0xFF010203u);
  CtlTextMlStyle named = last(L"<a=7 text=\"the key\">go");
  EXPECT_EQ(std::wstring(named.linkText), L"the key");
  EXPECT_TRUE(log.empty());

  Recorder bad = Parse(L"<c=#12345G>x");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0],
            L"CtlTextMl::ConvertParamUnsigned() ERROR: A non-hex character was found in some text that should be "
            L"a set of six hex digits. Both upper and lower case letters are accepted. Example of a correct number: "
            L"\"#32F00d\". Context: \"#12345G>\".");
  EXPECT_EQ(log[1], L"CtlTextMl::ConvertParamSeries() ERROR: Invalid unsigned integer detected. Context: \"=#12345G>\".");
  // A failed value leaves its bit in the mask clear, so the tag acts as a plain "<c>" and gives
  // white. The base text colour is 0, which shows that the tag was still applied.
  EXPECT_EQ(bad.events[0].params.specified & CTL_TEXTML_PARAM_VALUE, 0u);
  EXPECT_EQ(bad.Runs()[0]->style.textColor, 0xFFFFFFFFu);
}

// The number ends at the comma with the value 1, which is kept. Parsing resumes on the comma
// itself, so ",000" is then reported as a bad parameter name. The colour is exactly 1: a plain
// decimal gets no alpha added.
TEST_F(MarkupTest, DigitSeparatorWarnsAndEndsTheNumber) {
  Recorder r = Parse(L"<img color=1,000>");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0],
            L"CtlTextMl::ConvertParamUnsigned() WARNING: An unexpected digit separator was found inside of text for "
            L"an unsigned integer. If this is because of a numerical substitution being made during text decoding, "
            L"please use \"[nosep]\" to remove these digit serperators. Context: \"1,000>\".");
  EXPECT_EQ(log[1], L"CtlTextMl::ConvertParamSeries() ERROR: Invalid parameter name detected. Context: \",000>\".");
  EXPECT_EQ(r.events[0].params.specified, CTL_TEXTML_PARAM_COLOR);
  EXPECT_EQ(r.events[0].params.color, 1u);
}

TEST_F(MarkupTest, CoordinatesAndTheirErrors) {
  Recorder ok = Parse(L"<img size=( 32 ,0x10 ) viewPos=(0xFFFFFF00,2) color=@ItemSell halign=right>");
  const CtlTextMlTagParams& p = ok.events[0].params;
  EXPECT_EQ(p.specified, CTL_TEXTML_PARAM_SIZE | CTL_TEXTML_PARAM_VIEW_POS | CTL_TEXTML_PARAM_HALIGN | CTL_TEXTML_PARAM_COLOR);
  EXPECT_EQ(p.color, 0xFFFFFF00u);
  EXPECT_EQ(p.size[0], 32.f);
  EXPECT_EQ(p.size[1], 16.f);
  // 0xFFFFFF00 is read as unsigned, giving 4294967040 rather than -256. It has 24 significant
  // bits, so a float holds it exactly and the comparison can be strict.
  EXPECT_EQ(p.viewPos[0], 4294967040.f);
  EXPECT_EQ(p.halign, 3u);
  EXPECT_TRUE(log.empty());

  const std::wstring delimiter =
      L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: A dimension delimeter was expected, but could not be "
      L"found. Context: ";
  struct Case {
    const wchar_t* text;
    std::wstring   first;
  } cases[] = {
      {L"<img size=(32 32)>", delimiter + L"\"(32 32)>\"."},
      {L"<img size=(32)>", delimiter + L"\"(32)>\"."},
      {L"<img size=(32,)>",
       L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: 2 dimensions were expected, but only 1 dimension(s) could "
       L"be parsed out. Context: \"(32,)>\"."},
      {L"<img size=(1,2,3)>",
       L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: 2 dimensions were expected, but the coordinate's end was "
       L"not found after 2 dimensions were parsed out. Context: \"(1,2,3)>\"."},
      {L"<img size=32>",
       L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: Coordinates must begin with a left parenthesis. Example: "
       L"\"(200, 100)\" Context: \"32>\"."},
  };
  // The count is a lower bound because parsing goes on inside the rejected coordinate, and what is
  // left of it can be reported again as a bad name.
  for (const Case& c : cases) {
    Recorder r = Parse(c.text);
    // "(32 32)" goes on after the space: "32)>" is no parameter name.
    ASSERT_GE(log.size(), 2u) << c.text;
    EXPECT_EQ(log[0], c.first);
    // Checks the start of the message only, since its context differs from case to case. The
    // specified mask must stay 0, so a half-read coordinate such as "(32,)" never counts as a
    // size.
    EXPECT_EQ(log[1].rfind(L"CtlTextMl::ConvertParamSeries() ERROR: Invalid coordinate format detected.", 0), 0u);
    EXPECT_EQ(r.events[0].params.specified, 0u) << c.text;
  }
}

TEST_F(MarkupTest, QuotesAreLiteralAndNeverPassTheEnd) {
  Recorder r = Parse(L"<quote=5><b>x</b>");
  auto     runs = r.Runs();
  Recorder keep;
  ASSERT_EQ(runs.size(), 2u);
  // The five literal characters are "<", "b", ">", "x" and "<". The quote thus swallows the "<" of
  // "</b>", and the remaining "/b>" is plain text; no bold tag is ever opened.
  EXPECT_EQ(runs[0]->chars, L"<b>x<");
  EXPECT_EQ(runs[1]->chars, L"/b>");
  EXPECT_EQ(runs[1]->style.effects, 0u);

  // Without a count the quote runs to the end of the text. Assigning to keep invalidates the
  // pointers in runs, so they are fetched again after each parse.
  keep = Parse(L"<quote>a<b>c");
  runs = keep.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]->chars, L"a<b>c");

  // A count beyond the text is cut to the two characters that are left. With nothing left, as in
  // the last check, no run is reported at all rather than an empty one.
  keep = Parse(L"<quote=4000000000>ab");
  runs = keep.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]->chars, L"ab");
  EXPECT_TRUE(Parse(L"<quote=9>").Runs().empty());
}

TEST_F(MarkupTest, StackOfOpenTags) {
  // One closing removes one entry; closing what is not open changes nothing.
  EXPECT_EQ(Parse(L"<b><b></b>x").Runs()[0]->style.effects, CTL_TEXTML_EFFECT_BOLD);
  EXPECT_EQ(Parse(L"</c><u>x").Runs()[0]->style.effects, CTL_TEXTML_EFFECT_UNDERLINE);
  // The most recent of the kind goes, the rest are applied again in order.
  Recorder r = Parse(L"<c=#010101><c=#020202><c=#030303></c>x</c>y");
  auto     runs = r.Runs();
  EXPECT_EQ(runs[0]->style.textColor, 0xFF020202u);
  EXPECT_EQ(runs[1]->style.textColor, 0xFF010101u);
  // "<indent>" and "<li>" each add a level, and "</indent>" takes its entry out from beneath the
  // list item and the font, leaving one level. 0xFFFFFFFE is -2 as a signed number and gives -1,
  // the frame's own style, instead of falling back to the 2 of the font still open.
  r = Parse(L"<indent><li><font=2>x</indent><font=0xFFFFFFFE>y</font></font>z");
  runs = r.Runs();
  EXPECT_EQ(runs[0]->style.indent, 2u);
  EXPECT_EQ(runs[0]->style.textStyle, 2);
  EXPECT_EQ(runs[1]->style.indent, 1u);
  EXPECT_EQ(runs[1]->style.textStyle, -1);
  EXPECT_EQ(runs[2]->style.textStyle, -1);
}

// A tag cut off by the end of the text still acts with what was read so far, so each text gives
// the run "x" and one tag event.
TEST_F(MarkupTest, UnclosedLastTagEndsAtTheTextsEnd) {
  for (const wchar_t* text : {L"x<b", L"x<img size=(1,2)", L"x<a=", L"x<c=#12"}) {
    Recorder r = Parse(text);
    ASSERT_EQ(r.events.size(), 2u) << text;
    EXPECT_EQ(r.events[0].chars, L"x");
  }
  Recorder img = Parse(L"<img size=(1,2)");
  EXPECT_EQ(img.events[0].params.size[1], 2.f);
}

// 64 tags are stored and the other 936 are ignored with a single message for the whole pass. The
// first 64 closings empty the stack and the rest find nothing to close, so "y" is plain.
TEST_F(MarkupTest, OpenTagsAreCapped) {
  std::wstring text;
  for (int i = 0; i < 1000; ++i)
    text += L"<u>";
  text += L"x";
  for (int i = 0; i < 1000; ++i)
    text += L"</u>";
  text += L"y";
  Recorder r = Parse(text.c_str());
  auto     runs = r.Runs();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find(L"64"), std::wstring::npos);
  EXPECT_EQ(runs[0]->style.effects, CTL_TEXTML_EFFECT_UNDERLINE);
  EXPECT_EQ(runs[1]->style.effects, 0u);
}

// The second "=" finds a value already given: it is skipped with a warning, and "2" is then read
// as a parameter name. The first value stands, so the colour is 1.
TEST_F(MarkupTest, RedundantParameterValueIsReadAsAName) {
  Recorder r = Parse(L"<c=1 =2>x");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0],
            L"CtlTextMl::ConvertParamSeries() WARNING: Redundant tag parameter found and ignored. Full Context: "
            L"\"=1 =2>\".");
  EXPECT_EQ(log[1], L"CtlTextMl::ConvertParamSeries() ERROR: Invalid parameter name detected. Context: \"2>\".");
  EXPECT_EQ(r.Runs()[0]->style.textColor, 1u);
}

}  // namespace

namespace {

// A layout pass on fixed-size characters: 10 wide, text height 10, lines 12
// apart, wrapping at any character.
struct Placed {
  wchar_t ch;
  float   x, y;  // bottom left
};
// Stands in for the control and records what the layout asks for. The lists are not cleared
// between layouts, so a test that reuses one object sees the results of its earlier calls too.
struct FakePass {
  std::vector<Placed>     chars;
  std::vector<MathRect>   images;
  std::vector<MathRect>   rects;
  std::vector<HGrMaterial> materials;

  static float Height(void*, int32_t) { return 10; }
  static void Run(void* self, const CtlTextMlStyle&, const MathRect& rect, FramePoint* pen, MathRect* bounds,
                  unsigned* count, const wchar_t* text) {
    FakePass* p = static_cast<FakePass*>(self);
    p->rects.push_back(rect);
    // The pen is relative to the rectangle's left edge and top, whereas y here is absolute and
    // marks the top of the current line; a character fills y - 10 to y.
    float    x = pen->x, y = rect.y1 + pen->y;
    unsigned placed = 0;
    *bounds = {0, 0, -1, -1};
    while (placed < *count) {
      if (y - 10 < rect.y0 - 0.01f)
        break;
      if (rect.x0 + x + 10 > rect.x1 + 0.01f) {
        // At the line start a character that does not fit will not fit on a lower line either, so
        // placing stops instead of stepping through empty lines to the bottom.
        if (x == 0)
          break;
        x = 0;
        y -= 12;
        continue;
      }
      MathRect c = {rect.x0 + x, y - 10, rect.x0 + x + 10, y};
      p->chars.push_back({text[placed], c.x0, c.y0});
      // The first character replaces the empty bounds. Merging into {0, 0, -1, -1} would drag x0
      // down to 0 for a text that starts at 32.
      if (bounds->x0 > bounds->x1)
        *bounds = c;
      bounds->x0 = std::min(bounds->x0, c.x0);
      bounds->y0 = std::min(bounds->y0, c.y0);
      bounds->x1 = std::max(bounds->x1, c.x1);
      bounds->y1 = std::max(bounds->y1, c.y1);
      x += 10;
      ++placed;
    }
    *pen = {x, y - rect.y1};
    *count = placed;
  }
  // The position is the image's lower left corner, as y points upward.
  static void Image(void* self, const CtlTextMlStyle&, HGrMaterial material, const FramePoint& pos,
                    const FramePoint& size, const FramePoint&, const FramePoint&, const FramePoint&) {
    FakePass* p = static_cast<FakePass*>(self);
    p->images.push_back({pos.x, pos.y, pos.x + size.x, pos.y + size.y});
    p->materials.push_back(material);
  }
  // File 9 is the one the archive has. The material handles in these tests are made-up numbers
  // that are compared but never dereferenced.
  static HGrMaterial File(void*, uint32_t fileId) { return fileId == 9 ? (HGrMaterial)(uintptr_t)0x99 : nullptr; }

  CtlTextMl::MarkupPass Pass(bool withImages = true) {
    return {this, Height, Run, withImages ? Image : nullptr, File};
  }
};

class MarkupLayoutTest : public MarkupTest {
 protected:
  // Both materials are always passed, but imageCount says how many the text may use; with the
  // default of 0 no image index is valid. The default area holds ten characters per line.
  MathRect Lay(FakePass* p, const wchar_t* text, MathRect area = {0, 0, 100, 1000}, unsigned imageCount = 0) {
    log.clear();
    HGrMaterial images[2] = {(HGrMaterial)(uintptr_t)0x11, (HGrMaterial)(uintptr_t)0x22};
    return CtlTextMl::Markup(Base(), 10, area, text, images, imageCount, p->Pass());
  }
};

TEST_F(MarkupLayoutTest, ImageSourcesAndTheirErrors) {
  FakePass p;
  Lay(&p, L"<img=2 size=(8,8)>", {0, 0, 100, 1000}, 2);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0],
            L"CtlTextMl::MarkupTagImage() ERROR: The image index of an image tag is 2, but only 2 image filenames "
            L"have been specified (max image index = 1). Context: \"<img=2 size=(8,8)>\".");
  EXPECT_TRUE(p.images.empty());

  Lay(&p, L"<img fileId=7 size=(16,16)>");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0],
            L"CtlTextMl::MarkupTagImage() ERROR: The image file specified using file ID 7 does not exist in this "
            L"client's archive. Context: \"<img fileId=7 size=(16,16)>\".");
  Lay(&p, L"<img fileId=9>");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find(L"The placement size of an image tag must be specified"), std::wstring::npos);
  Lay(&p, L"<img size=(4,4)>");
  EXPECT_NE(log.at(0).find(L"Either the image index or file ID"), std::wstring::npos);
  // Giving both sources is reported but does not stop the tag, so the zero height is found as well
  // and two messages result.
  Lay(&p, L"<img=1 fileId=9 size=(4,0)>", {0, 0, 100, 1000}, 2);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find(L"both an image index and a file ID"), std::wstring::npos);
  EXPECT_NE(log[1].find(L"greater than zero"), std::wstring::npos);
  EXPECT_TRUE(p.images.empty());

  // With both sources given the index wins: 0x22 is images[1], not file 9's 0x99. The one recorded
  // material also proves that none of the earlier tags placed an image.
  Lay(&p, L"<img=1 fileId=9 size=(4,4)>", {0, 0, 100, 1000}, 2);
  ASSERT_EQ(p.materials.size(), 1u);
  EXPECT_EQ(p.materials[0], (HGrMaterial)(uintptr_t)0x22);
}

// Beside the image 68 units remain, enough for six characters. The line tops are at 1000 and 988;
// a third line from 976 would reach down to 966, past the image's bottom at 970, so the last two
// of the 14 characters go below it.
TEST_F(MarkupLayoutTest, TextFlowsBesideALeftImageUntilItsBottom) {
  FakePass p;
  // 32 wide, 30 high: two lines of 12 beside it, then the full width.
  Lay(&p, L"<img fileId=9 size=(32,30)>aaaaaaaaaaaaaa");
  ASSERT_EQ(p.images.size(), 1u);
  EXPECT_EQ(p.images[0].x0, 0.f);
  EXPECT_EQ(p.images[0].y1, 1000.f);
  ASSERT_EQ(p.chars.size(), 14u);
  // Beside the image: from x 32, six characters per line (32..92).
  EXPECT_EQ(p.chars[0].x, 32.f);
  EXPECT_EQ(p.chars[5].x, 82.f);
  EXPECT_EQ(p.chars[6].x, 32.f);
  EXPECT_EQ(p.chars[6].y, p.chars[0].y - 12);
  // Below the image: from x 0 again, below its bottom.
  EXPECT_EQ(p.chars[12].x, 0.f);
  EXPECT_LE(p.chars[12].y + 10, p.images[0].y0);
}

// Forty levels of indentation use up the 100-unit width and the image is five times as wide as the
// area. The edges must be limited so that each rectangle passed to the run callback stays valid,
// even though no character fits.
TEST_F(MarkupLayoutTest, EdgesNeverCross) {
  FakePass p;
  std::wstring deep;
  for (int i = 0; i < 40; ++i)
    deep += L"<indent>";
  deep += L"x<br><img fileId=9 size=(500,20)>y";
  Lay(&p, deep.c_str());
  for (const MathRect& r : p.rects)
    EXPECT_TRUE(MathRectIsValid(r));
  EXPECT_TRUE(p.chars.empty());
}

TEST_F(MarkupLayoutTest, ListItemsWithoutABulletPlaceNone) {
  FakePass p;
  CtlTextMl::SetBullet({});
  Lay(&p, L"<li>one</li><li>two");
  EXPECT_TRUE(p.images.empty());
  ASSERT_EQ(p.chars.size(), 6u);
  EXPECT_EQ(p.chars[0].x, 30.f);  // indented by 3 line heights
  // The second item starts on a lower line although the text has no break between the items.
  EXPECT_LT(p.chars[3].y, p.chars[0].y);
  CtlTextMl::SetBullet({(HGrMaterial)(uintptr_t)0x55, {16, 16}, {0, 0}, {16, 16}, {2, 0}});
  Lay(&p, L"<li>one");
  // The bullet is shared by all texts, so it is reset before the assertions: a failing ASSERT
  // leaves the test at once and would otherwise pass the bullet on to later tests.
  CtlTextMl::SetBullet({});
  ASSERT_EQ(p.images.size(), 1u);
  EXPECT_LE(p.images[0].x1, 30.f);
}

TEST_F(MarkupLayoutTest, TextStopsAtTheAreasBottom) {
  FakePass p;
  std::wstring text(200, L'a');
  // Ten characters a line; 30 units hold two lines and part of a third.
  MathRect bounds = Lay(&p, text.c_str(), {0, 0, 100, 30});
  EXPECT_EQ(p.chars.size(), 30u);
  EXPECT_EQ(bounds.y1 - bounds.y0, 34.f);
  bounds = Lay(&p, L"ab<br>cd<p>e");
  EXPECT_EQ(bounds.y1, 1000.f);
  // From the top at 1000 the break moves down one line height of 10 and the paragraph two, so "e"
  // has its top at 970 and its bottom at 960.
  EXPECT_EQ(p.chars.back().y, 1000.f - 10 - 20 - 10);
}

}  // namespace
