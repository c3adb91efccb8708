// Fonts: ranges loaded from files (and refused when malformed), the levels,
// measuring and rasterised glyph pages against the generator script's
// layout, and the geosets and materials of built text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/gr/fnt/fntfont.h"
#include "engine/gr/fnt/fnttest.h"
#include "engine/gr/grgeoset.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grtest.h"
#include "engine/gr/grtexture.h"

namespace {

// Checks measuring, range loading, glyph pages and built text against expected values compiled
// into the test. The fixture writes a range's bytes to a file, opens a font over it, and on
// teardown closes the fonts and deletes the files. A range loads when its text is first measured,
// which is why cases measure before they look at states, levels or the log. Cases about time add
// to the test clock and then run a frame update, because the new time counts only from there.
const MathRect kWide = {-1e6f, -1e6f, 1e6f, 1e6f};

// The script's entry of a range by name.
template <class T, size_t N>
const T& Named(const T (&list)[N], const char* name) {
  for (const T& entry : list)
    if (!strcmp(entry.name, name))
      return entry;
  // An unknown name fails the test, but a reference must still be returned, so the caller runs on
  // with the first entry.
  ADD_FAILURE() << name;
  return list[0];
}

const FntRangeVector& Range(const char* name) { return Named(k_ranges, name); }
const FntTextFont& Metrics(const char* name) { return Named(k_textFonts, name); }

// Drains the queue until a read gives no more text. Each wide character is cut to a char, which
// keeps ASCII lines intact, and the severity is dropped.
std::vector<std::string> ReadLog(LogQueue* queue) {
  std::vector<std::string> lines;
  int severity;
  while (const wchar_t* text = LogQueueRead(queue, &severity))
    lines.push_back(std::string(text, text + wcslen(text)));
  return lines;
}

// Fonts over range files written into the test's folder.
struct FontTest : GrFixture {
  // Names to delete on teardown. A name written twice is listed twice, and the second remove finds
  // nothing, which does no harm.
  std::vector<std::string> files;
  std::vector<HGrFont>     fonts;

  void TearDown() override {
    // The fonts are closed before their files go, and both while the base fixture is still up.
    for (HGrFont f : fonts)
      HandleClose(f);
    for (const std::string& f : files)
      remove(f.c_str());
    GrFixture::TearDown();
  }
  // Returns the name widened char by char, which suits ASCII names only. Zero bytes make an empty
  // file, which is a different case from a missing one.
  std::wstring Write(const std::string& name, const void* data, size_t bytes) {
    FILE* f = fopen(name.c_str(), "wb");
    // A non-fatal check, because a fatal one cannot be used in a function that returns a value.
    // The null test below then skips the write.
    EXPECT_TRUE(f);
    if (f) {
      fwrite(data, 1, bytes, f);
      fclose(f);
    }
    files.push_back(name);
    return std::wstring(name.begin(), name.end());
  }
  // A font over one of the script's range files ('!' to '~'), of the
  // glyphs' cell height unless another is given.
  HGrFont NewFont(const char* range, bool automatic, uint32_t height = 0) {
    const FntRangeVector& v = Range(range);
    // A range's bytes and its metrics sit in two lists under the same name.
    const FntTextFont& m = Metrics(range);
    path = Write(std::string("fnt_") + range + ".fnr", v.data, v.dataBytes);
    HGrFont font = GrFontCreate(automatic, GrPoint2{(float)m.maxWidth, (float)(height ? height : m.height)});
    // Both ends are inclusive: 0x21 to 0x7E is 94 characters.
    GrFontAddRange(font, 0x21, 0x7E, path.c_str());
    fonts.push_back(font);
    return font;
  }
  CIGrFont* Font(const char* range, bool automatic) { return IGrFontGet(NewFont(range, automatic)); }
  std::wstring path;  // of the last range file written
  // The default font joins the list too, so teardown closes it like the others.
  HGrFont Default() {
    fonts.push_back(GrFontCreateDefault());
    return fonts.back();
  }
  // Measures a whole NUL-terminated string. The default limit is the largest uint32_t, so it cuts
  // nothing short.
  static uint32_t Width(CIGrFont* f, const wchar_t* text, uint32_t flags = 0, uint32_t* count = nullptr,
                        uint32_t limit = 0xFFFFFFFFu) {
    return f->Measure(text, text + wcslen(text), limit, flags, count);
  }
};

TEST_F(FontTest, BuiltInRangeHoldsTheDefaultGlyphs) {
  HGrFont font = Default();
  CIGrFont* f = IGrFontGet(font);
  GrPoint2 cell;
  GrFontGetCellSize(&cell, font);
  EXPECT_EQ(18.0f, cell.x);
  EXPECT_EQ(21.0f, cell.y);
  ASSERT_EQ(1u, f->m_ranges.Count());
  const FontRange& r = *f->m_ranges[0];
  EXPECT_EQ(FONT_RANGE_BUILT_IN, r.state);
  EXPECT_EQ(0x21u, r.first);
  // termChar is one past the last character, which is '~' at 0x7E.
  EXPECT_EQ(0x7Fu, r.termChar);
  uint32_t glyphs = 0;
  for (uint32_t ch = 0x21; ch < 0x7F; ++ch) {
    const FontGlyph* g = FontRangeFind(r, ch);
    ASSERT_TRUE(g) << ch;
    FontRle rle;
    // Start decodes the header and the first run, so this also shows that the offset in the hash
    // leads to a readable record.
    ASSERT_TRUE(rle.Start(r.data.Ptr(), r.data.Count(), g->dataOffset));
    // The glyph must lie inside the 18 x 21 cell: no wider than it, and the empty rows above it
    // plus its own rows no more than 21.
    EXPECT_LE(rle.Width(), 18u) << ch;
    EXPECT_LE(rle.Top() + rle.Height(), 21u) << ch;
    ++glyphs;
  }
  // 0x7F - 0x21 = 94, one glyph for each printable ASCII character but the space.
  EXPECT_EQ(94u, glyphs);
  EXPECT_FALSE(FontRangeFind(r, 0x7F));
  // Levels 0, 255, 255, 255; the automatic spacing and space width.
  EXPECT_GT(Width(f, L"A"), 0u);
  // The length is passed explicitly, so the zero byte in front does not end the comparison.
  EXPECT_EQ(0, memcmp(f->m_levels, "\x00\xFF\xFF\xFF", 4));
  EXPECT_EQ(1u, f->m_spacing);
  EXPECT_EQ(6u, f->m_spaceWidth);
}

TEST_F(FontTest, MeasuringEdgeCases) {
  CIGrFont* f = IGrFontGet(Default());
  // A, a space of (21 + 3) / 4 pixels, then B placed from there.
  EXPECT_EQ(Width(f, L"A") + 6 + Width(f, L"B"), Width(f, L"A B"));
  // An underscore marks the next letter and is not drawn, yet counted.
  uint32_t count = 0;
  EXPECT_EQ(Width(f, L"File"), Width(f, L"_File", FONT_TEXT_UNDERSCORE, &count));
  EXPECT_EQ(5u, count);
  // The first underscore marks the second, which is then drawn as an ordinary character; both are
  // counted.
  EXPECT_EQ(Width(f, L"_"), Width(f, L"__", FONT_TEXT_UNDERSCORE, &count));
  EXPECT_EQ(2u, count);
  // Without the flag the underscore is drawn and adds its own width.
  EXPECT_LT(Width(f, L"File"), Width(f, L"_File"));
  // A limit below the first glyph: nothing fits.
  count = 99;
  // The limit is one pixel short of the W. The count held 99 before the call, so a zero shows that
  // Measure wrote it.
  EXPECT_EQ(0u, Width(f, L"Wide", 0, &count, Width(f, L"W") - 1));
  EXPECT_EQ(0u, count);
  // Widening adds a pixel of spacing after every glyph.
  EXPECT_LT(Width(f, L"wide"), Width(f, L"wide", FONT_TEXT_WIDEN));
  // A NUL ends the text early; characters no range holds are blanks.
  EXPECT_EQ(Width(f, L"AB"), f->Measure(L"AB\0CD", L"AB\0CD" + 5, 0xFFFFFFFFu, 0, &count));
  // Five characters are passed, but only the A and B before the NUL are counted.
  EXPECT_EQ(2u, count);
  // Two blanks of 6 pixels each.
  EXPECT_EQ(12u, Width(f, L"\x4E00\x4E01"));
}

TEST_F(FontTest, MeasuringMatchesTheScript) {
  // Both results must match: the width in pixels and the number of characters that fitted the
  // limit.
  for (const FntMeasureVector& m : k_measures) {
    CIGrFont* f = Font(m.range, false);
    uint32_t count = 0;
    EXPECT_EQ(m.width, f->Measure(m.text, m.text + wcslen(m.text), m.limit, m.flags, &count)) << m.range;
    EXPECT_EQ(m.count, count) << m.range;
  }
  // In world units: the limit rounds to pixels and the width scales back.
  CIGrFont* f = Font("sans_11", false);
  HGrFont font = fonts.back();
  const uint32_t pixels = Width(f, L"Wide text here");
  unsigned chars = 0;
  float width = 0;
  // The cell is 14 rows high, so a height of 28 makes two world units of each pixel. The limit of
  // 1000 leaves room for all 14 characters.
  GrFontMeasure(font, L"Wide text here", 14, 1000.0f, 28.0f, 0, &chars, &width);
  EXPECT_EQ(14u, chars);
  EXPECT_FLOAT_EQ(pixels * 2.0f, width);
  GrFontMeasure(font, L"Wide text here", 14, 79.0f, 28.0f, 0, &chars, &width);  // 39.5 pixels: 40
  // "Wide t" fits in the 40 pixels and takes 35 of them, which scale back to 70 units.
  EXPECT_EQ(6u, chars);
  EXPECT_FLOAT_EQ(70.0f, width);
  // A negative limit fits nothing, and a caller that does not want the width may pass null.
  GrFontMeasure(font, L"Wide", 4, -5.0f, 28.0f, 0, &chars, nullptr);
  EXPECT_EQ(0u, chars);
}

TEST_F(FontTest, AutomaticLevelsMatchTheScript) {
  for (const FntTextFont& m : k_textFonts) {
    CIGrFont* f = Font(m.name, true);
    // Measuring makes the font load its range; the levels are compared only after that.
    Width(f, L"x");
    EXPECT_EQ(0, memcmp(m.levels, f->m_levels, 4)) << m.name << " " << (int)f->m_levels[0] << " "
                                                   << (int)f->m_levels[1] << " " << (int)f->m_levels[2] << " "
                                                   << (int)f->m_levels[3];
  }
}

TEST_F(FontTest, MissingOrMalformedRangesLogOnceAndDrawAsSpaces) {
  const FntRangeVector& v = Range("sans_11");
  std::vector<uint8_t> badType(v.data, v.data + v.dataBytes);
  badType[1] = (uint8_t)((badType[1] & 0xF0) | 3);  // the first glyph's coding type
  std::vector<uint8_t> endless(v.data, v.data + 2);
  endless.push_back(0xF0);  // type 0, then runs of 15 nibbles to the end
  endless.resize(400, 0xFF);
  // One way for a load to fail. Null data means that no file is written. In the last case the
  // range ends at 0x70, which leaves 0x70 - 0x20 + 1 = 81 places for a file of 94 glyphs.
  struct Case {
    const char* what;
    const uint8_t* data;
    size_t bytes;
    unsigned last;
    const char* why;  // the reason the line gives
  } cases[] = {
      {"missing", nullptr, 0, 0x7E, "the file is missing"},
      {"empty (a corrupt archive stream reads so)", v.data, 0, 0x7E, "the file is empty or unreadable"},
      {"truncated", v.data, v.dataBytes - 1, 0x7E, "is malformed or cut off"},
      {"unknown coding type", badType.data(), badType.size(), 0x7E, "the glyph of 0x20 at byte 0 of"},
      {"endless run", endless.data(), endless.size(), 0x7E, "the glyph of 0x20 at byte 0 of 400"},
      {"more glyphs than characters", v.data, v.dataBytes, 0x70, "more than the range's 81 glyphs"},
  };
  for (const Case& c : cases) {
    std::wstring file = c.data ? Write("fnt_bad.fnr", c.data, c.bytes) : L"fnt_no_such_range.fnr";
    HGrFont font = GrFontCreate(0, GrPoint2{11, 14});
    fonts.push_back(font);
    GrFontAddRange(font, 0x20, c.last, file.c_str());
    CIGrFont* f = IGrFontGet(font);
    // The queue is opened after the range was added, so the line it collects comes from measuring
    // and not from GrFontAddRange.
    LogQueue* queue = LogQueueCreate(0);
    // Two blanks of (14 + 3) / 4 = 4 pixels, since a failed range supplies no glyphs.
    EXPECT_EQ(2u * 4u, Width(f, L"AB")) << c.what;
    // A second measurement must not try the load again, or the log would hold two lines.
    EXPECT_EQ(2u * 4u, Width(f, L"CD")) << c.what;
    std::vector<std::string> lines = ReadLog(queue);
    LogQueueDestroy(queue);
    ASSERT_EQ(1u, lines.size()) << c.what;
    char want[64];
    // The log gives the end of the range as one past its last character, hence last + 1.
    snprintf(want, sizeof(want), "Failed to load font range 0x20 - 0x%x of font ", c.last + 1);
    EXPECT_NE(std::string::npos, lines[0].find(want)) << c.what << ": " << lines[0];
    // The line names the font by its cell and the file by its name.
    EXPECT_NE(std::string::npos, lines[0].find("(cell 11 x 14) from file '")) << c.what << ": " << lines[0];
    std::string narrow(file.begin(), file.end());
    EXPECT_NE(std::string::npos, lines[0].find(narrow + "': ")) << c.what << ": " << lines[0];
    EXPECT_NE(std::string::npos, lines[0].find(c.why)) << c.what << ": " << lines[0];
    EXPECT_EQ(FONT_RANGE_FAILED, f->m_ranges[0]->state) << c.what;
    // A failed range keeps none of the bytes it read.
    EXPECT_EQ(0u, f->m_ranges[0]->data.Count()) << c.what;
  }
}

TEST_F(FontTest, IdleRangesUnloadAndLoadAgain) {
  CIGrFont* f = Font("sans_11", false);
  CIGrFont* builtIn = IGrFontGet(Default());
  const uint32_t width = Width(f, L"Hello");
  Width(builtIn, L"Hello");
  // The reference is held across the unload: the FontRange object stays in the font and only its
  // data goes.
  FontRange& r = *f->m_ranges[0];
  ASSERT_EQ(FONT_RANGE_LOADED, r.state);
  // Idle for exactly five minutes is still kept; the one millisecond added further down tips it
  // over.
  GrClock::ms += 300000;
  GrFontUpdate();
  GrFontUnloadIdleRanges();
  EXPECT_EQ(FONT_RANGE_LOADED, r.state);
  GrClock::ms += 1;
  GrFontUpdate();
  GrFontUnloadIdleRanges();
  EXPECT_EQ(FONT_RANGE_IDLE, r.state);
  EXPECT_EQ(0u, r.data.Count());
  // The built-in range has been idle just as long, yet it stays.
  EXPECT_EQ(FONT_RANGE_BUILT_IN, builtIn->m_ranges[0]->state);
  // Measuring loads the file again and must arrive at the same width as before.
  EXPECT_EQ(width, Width(f, L"Hello"));
  EXPECT_EQ(FONT_RANGE_LOADED, r.state);
  // A use keeps it loaded.
  GrClock::ms += 200000;
  GrFontUpdate();
  Width(f, L"H");
  // By now 400000 ms have passed since the reload but only 200000 since the H was measured, so the
  // range must stay.
  GrClock::ms += 200000;
  GrFontUpdate();
  GrFontUnloadIdleRanges();
  EXPECT_EQ(FONT_RANGE_LOADED, r.state);
}

TEST_F(FontTest, RangesServeTheirOwnCharacters) {
  // Two ranges over one file: lookups move between them through the
  // two-range cache and each keeps its glyphs.
  HGrFont font = NewFont("sans_11", false);
  // The same 94 glyphs serve a second range 0x100 higher, so 0x141 shows the glyph of A (0x41) and
  // 0x142 that of B.
  GrFontAddRange(font, 0x121, 0x17E, path.c_str());
  CIGrFont* f = IGrFontGet(font);
  // A font with the first range alone supplies the expected widths.
  CIGrFont* one = Font("sans_11", false);
  // The last string is written in two pieces because the hex escape would otherwise take the B as
  // another digit.
  for (const wchar_t* pair : {L"AB", L"\x141\x142", L"A\x142", L"\x141" L"B"})
    EXPECT_EQ(Width(one, L"AB"), Width(f, pair));
  EXPECT_EQ(Width(one, L"A") + 4, Width(f, L"A\x17F"));  // past the second range
}

TEST_F(FontTest, RasterisedPagesMatchTheScript) {
  for (const FntTextVector& t : k_texts) {
    CIGrFont* f = Font(t.range, t.automatic != 0);
    FontTextPages pages;
    const wchar_t* end = t.text + wcslen(t.text);
    // Drawing at the cell's own height makes one world unit of each pixel, so nothing is scaled.
    const float h = (float)f->m_height;
    ASSERT_TRUE(IGrFontRasterise(f, t.text, end, h, GrPoint3{0, 0, 0}, kWide, t.argb, t.flags, &pages));
    EXPECT_EQ(t.width, pages.extentX);
    // With a single page, the size of the last page is the size of the whole result.
    ASSERT_EQ(1u, pages.pages);
    ASSERT_EQ(t.pageWidth, pages.lastWidth);
    ASSERT_EQ(t.pageHeight, pages.lastHeight);
    const uint16_t* got = static_cast<const uint16_t*>(pages.images[0][0]);
    // Counts every differing pixel, while only the first five are reported one by one.
    uint32_t wrong = 0;
    for (uint32_t i = 0; i < t.pageWidth * t.pageHeight; ++i)
      if (got[i] != t.page[i] && wrong++ < 5)
        ADD_FAILURE() << t.range << " \"" << std::string(t.text, end) << "\" pixel " << i % t.pageWidth << ", "
                      << i / t.pageWidth << ": " << std::hex << got[i] << " not " << t.page[i];
    EXPECT_EQ(0u, wrong);
  }
}

TEST_F(FontTest, ClippedAwayTextBuildsNothing) {
  HGrFont font = Default();
  CIGrFont* f = IGrFontGet(font);
  const float nan = std::nanf("");
  // A rectangle beside the text, one extremely far away, and one with a NaN edge. Each must make
  // the build return false, not produce an empty page.
  const MathRect clips[] = {{100, 100, 200, 200}, {-1e30f, -1e30f, -1e29f, -1e29f}, {nan, 0, 10, 10}};
  for (const MathRect& clip : clips) {
    FontTextPages pages;
    EXPECT_FALSE(IGrFontRasterise(f, L"Hidden", L"Hidden" + 6, 21, GrPoint3{0, 0, 0}, clip, ~0u, 0, &pages));
    FontTextParts parts;
    EXPECT_FALSE(IGrFontBuildText(font, L"Hidden", L"Hidden" + 6, 21, GrPoint3{0, 0, 0}, clip, ~0u, 0, &parts));
    EXPECT_EQ(0u, parts.geosets.Count());
  }
  // An empty string builds nothing even when the rectangle is wide open.
  FontTextParts parts;
  EXPECT_FALSE(IGrFontBuildText(font, L"", L"", 21, GrPoint3{0, 0, 0}, kWide, ~0u, 0, &parts));
}

TEST_F(FontTest, TextBuildsAGeosetAndMaterialPerPageOnSharedSheets) {
  HGrFont font = Default();
  CIGrFont* f = IGrFontGet(font);
  const wchar_t* text = L"Sheets keep the pages";
  const uint32_t W = Width(f, text);
  FontTextParts parts;
  ASSERT_TRUE(IGrFontBuildText(font, text, text + wcslen(text), 42.0f, GrPoint3{10, 20, 0.5f}, kWide, 0xFFFFFFFF, 0,
                               &parts));
  ASSERT_EQ(1u, parts.geosets.Count());
  ASSERT_EQ(1u, parts.materials.Count());
  EXPECT_EQ(1u, IGrFontSheetCount());
  EXPECT_EQ(1u, IGrFontAllocationCount());
  const CIGrGeosetData& g = *IGrGeosetGet(parts.geosets[0])->m_data;
  EXPECT_EQ(0x101u, g.m_fvf);
  // The text fits one band, which is one quad: four vertices and two triangles.
  ASSERT_EQ(4u, g.m_vertexCount);
  ASSERT_EQ(6u, g.m_indexCount);
  const FontVertex* v = reinterpret_cast<const FontVertex*>(g.m_vertices);
  // Two world units per pixel from the origin; the first sheet's corner.
  EXPECT_FLOAT_EQ(10.0f, v[0].x);
  EXPECT_FLOAT_EQ(20.0f + 42.0f, v[0].y);
  EXPECT_FLOAT_EQ(10.0f + 2.0f * W, v[3].x);
  EXPECT_FLOAT_EQ(20.0f, v[3].y);
  EXPECT_FLOAT_EQ(0.5f, v[3].z);
  // 1/512 is half a texel of the 256-wide sheet, so the corners fall on texel centres: from 0.5 to
  // W + 0.5 across and from 0.5 to 21.5 down.
  EXPECT_FLOAT_EQ(1.0f / 512, v[0].u);
  EXPECT_FLOAT_EQ(1.0f / 512, v[0].v);
  EXPECT_FLOAT_EQ((W + 1) / 256.0f - 1.0f / 512, v[1].u);
  EXPECT_FLOAT_EQ(21 / 256.0f + 1.0f / 512, v[2].v);
  unsigned textures = 0, sortOrder = 99;
  CIGrTexture* const* list = nullptr;
  const uint32_t *ops = nullptr, *texFlags = nullptr;
  uint32_t flags = 0;
  IGrMaterialDescribe(parts.materials[0], &textures, &list, &ops, &texFlags, &flags, &sortOrder);
  ASSERT_EQ(1u, textures);
  EXPECT_EQ(7u, ops[0]);
  EXPECT_EQ(0x19Au, texFlags[0]);
  EXPECT_EQ(0x3E0u, flags);

  // A second string shares the sheet. Released text keeps its rectangle
  // until the end of the frame.
  FontTextParts second;
  ASSERT_TRUE(IGrFontBuildText(font, L"More", L"More" + 4, 21.0f, GrPoint3{0, 0, 0}, kWide, 0xFF00FF00, 0x100,
                               &second));
  EXPECT_EQ(1u, IGrFontSheetCount());
  EXPECT_EQ(2u, IGrFontAllocationCount());
  for (HGrGeoset geoset : parts.geosets)
    HandleRelease(geoset);
  for (HGrMaterial material : parts.materials)
    HandleRelease(material);
  // These handles are already released, so the lists are emptied to keep them from being used
  // again.
  parts.geosets.SetCount(0);
  parts.materials.SetCount(0);
  EXPECT_EQ(2u, IGrFontAllocationCount());
  GrFontUpdate();
  // Only the page of the second string is still referred to.
  EXPECT_EQ(1u, IGrFontAllocationCount());
  // The counter takes the number of sheets at the update, not the number of strings placed on
  // them.
  EXPECT_EQ(1u, GrPerfGetCounter(GR_COUNTER_FONT_PAGES, GR_PERIOD_CURRENT));
}

TEST_F(FontTest, LongTextSpreadsOverBandsAndPages) {
  // A cell of 100 rows: bands 128 high, two a page, and an odd band count:
  // the last page holds one band and is narrower than the bands.
  HGrFont font = NewFont("serif_bold_19", false, 100);
  CIGrFont* f = IGrFontGet(font);
  std::wstring text = L"Bands of glyphs, ";
  uint32_t W = 0, bands = 0;
  // Lengthens the text until the layout fits the case. With five bands that means W from 1020 to
  // 1146: 1020 + 255 is 5 * 255, and 1146 leaves 126 + 2 = 128 columns for the last band.
  for (;;) {
    W = Width(f, text.c_str());
    bands = (W + 255) / 255;
    if (bands >= 5 && bands % 2 && (W + 255) % 255 + 2 <= 128)
      break;
    text += L"x";
  }
  FontTextPages pages;
  ASSERT_TRUE(IGrFontRasterise(f, text.c_str(), text.c_str() + text.size(), 10.0f, GrPoint3{0, 0, 0}, kWide,
                               0xFFFFFFFF, 0x80, &pages));
  EXPECT_EQ(bands, pages.bands);
  // The odd band gets a page to itself: five bands take three pages.
  EXPECT_EQ((bands + 1) / 2, pages.pages);
  EXPECT_EQ(128u, pages.lastWidth);
  FontTextParts parts;
  ASSERT_TRUE(IGrFontBuildText(font, text.c_str(), text.c_str() + text.size(), 10.0f, GrPoint3{0, 0, 0}, kWide,
                               0xFFFFFFFF, 0x80, &parts));
  ASSERT_EQ(pages.pages, parts.geosets.Count());
  // The two bands of a full page have 8 vertices, the single band of the last page has 4.
  for (uint32_t p = 0; p < pages.pages; ++p)
    EXPECT_EQ(p + 1 < pages.pages ? 8u : 4u, IGrGeosetGet(parts.geosets[p])->m_data->m_vertexCount) << p;
  // The strike-through runs across every band: row 50 of each band.
  for (uint32_t p = 0; p < pages.pages; ++p) {
    const uint16_t* px = static_cast<const uint16_t*>(pages.images[p][0]);
    const uint32_t w = pages.Dims(p).width;
    // Looks at the first band of each page, one column in from the left. 0xFFFF is opaque white in
    // ARGB 4444.
    EXPECT_EQ(0xFFFFu, px[50 * w + 1]) << p;
    // The right side is checked on full pages only, since on the last page the text may stop short
    // of it.
    if (p + 1 < pages.pages) {
      EXPECT_EQ(0xFFFFu, px[50 * w + w - 2]) << p;
    }
  }
}

TEST_F(FontTest, DeviceFramesAndDestructionReturnReleasedPages) {
  Create();
  HGrFont font = Default();
  const MathRect clip = kWide;
  // The first pass ends a frame and the second closes the device instead; both must return the
  // page and take up the new time.
  for (int pass = 0; pass < 2; ++pass) {
    {
      FontTextParts parts;
      ASSERT_TRUE(IGrFontBuildText(font, L"Frame", L"Frame" + 5, 21, GrPoint3{0, 0, 0}, clip, ~0u, 0, &parts));
    }
    // The parts went away with the block, but their page stays counted until a frame ends.
    EXPECT_EQ(1u, IGrFontAllocationCount());
    // The clock moves so that the frame time below matches only if it was read afresh.
    GrClock::ms += 5000;
    if (pass == 0) {
      GrDeviceEndFrame(device);
    } else {
      HandleClose(device);
      // Cleared so that the closed handle is not used again.
      device = nullptr;
    }
    EXPECT_EQ(0u, IGrFontAllocationCount()) << pass;
    EXPECT_EQ(GrClock::ms, IGrFontFrameTime()) << pass;
  }
}

}  // namespace
