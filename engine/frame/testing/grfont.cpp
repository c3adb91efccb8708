// The tests' view of the graphics layer's fonts: what a font holds, and the
// test font (engine/gr/fnt/testdata/gen_test_font.py), whose widths a test
// can compute.
#include <map>
#include <set>
#include <cwchar>

#include "engine/frame/testing/doubles.h"
#include "engine/gr/fnt/fntfont.h"

namespace {

std::map<uint32_t, GrDouble::FontInfo> s_fonts;  // by font serial
std::set<uint32_t>                     s_defaults;

}  // namespace

namespace GrDouble {

FontInfo& Font(HGrFont font) {
  const CIGrFont* f    = IGrFontGet(font);
  FontInfo&       info = s_fonts[f->m_serial];
  info.isDefault       = s_defaults.count(f->m_serial) != 0;
  info.cell            = GrPoint2{(float)f->m_maxGlyphWidth, (float)f->m_height};
  info.ranges.clear();
  for (const ::FontRange* r : f->m_ranges) {
    const uint32_t n = r->fileName.Count();
    info.ranges.push_back(FontRange{r->first, r->termChar - 1, std::wstring(r->fileName.Ptr(), n ? n - 1 : 0)});
  }
  return info;
}

float CharWidth(wchar_t ch, float height) {
  const unsigned c = (uint16_t)ch;
  if (c <= 32)
    return height / 4;
  return c >= 0x1100 ? height : height / 2;
}

HGrFont MakeTestFont(bool asDefault) {
  HGrFont font = GrFontCreate(0, GrPoint2{16, 16});
  // The ranges of the font's files (a font loads only those a text uses).
  static const unsigned kFirst[] = {0x21,   0x100,  0x1100, 0x2000, 0x3000, 0x4000, 0x5000, 0x6000, 0x7000,
                                    0x8000, 0x9000, 0xA000, 0xB000, 0xC000, 0xD000, 0xE000, 0xF000, 0x10000};
  for (size_t i = 0; i + 1 < sizeof(kFirst) / sizeof(kFirst[0]); ++i) {
    wchar_t name[160];
    swprintf(name, 160, L"%ls/testfont_%04X.fnr", L"" OV_TEST_FONT_DIR, kFirst[i]);
    GrFontAddRange(font, kFirst[i], kFirst[i + 1] - 1, name);
  }
  if (asDefault)
    s_defaults.insert(IGrFontGet(font)->m_serial);
  return font;
}

}  // namespace GrDouble
