// Glyph benchmark: glyphs decoded a second from the test range files beside
// FreeType rendering the same characters of the same fonts at the same sizes
// (host build, Debian libfreetype-dev); then colour ramps built and band
// pixels converted a second; then text: 100 mixed strings of the default
// font rasterised (glyphs a second, beside FreeType rendering the same
// glyphs from the font the built-in range came from, DejaVu Sans at 17
// pixels) and built into geosets and materials on glyph sheets (strings a
// second).
//
//   build/host/engine/gr/fnt/fnt_bench
//   tools/wine-run build/win64/engine/gr/fnt/fnt_bench.exe
#include <cstdio>
#include <vector>

#include "base/rtl/bench.h"
#include <string>

#include "engine/gr/fnt/fnt.h"
#include "engine/gr/fnt/fntfont.h"
#include "engine/gr/fnt/fnttest.h"

#if OV_FNT_BENCH_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace {

// A font file, its pixel size and whether its glyphs are rendered with grey levels; entry i
// belongs to entry i of k_ranges.
struct Source {
  const char* file;
  unsigned    size;
  bool        antialiased;
};

// The fonts the generator script rendered each range from, in its order.
const Source kSources[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 11, true},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", 19, true},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 15, false},
};
// main indexes both tables with one counter. This checks the lengths only; the order has to be
// kept by hand.
static_assert(sizeof(kSources) / sizeof(kSources[0]) == sizeof(k_ranges) / sizeof(k_ranges[0]), "sources");

// Takes a result from each timed loop so that the optimiser can't drop the work; wrapping does no
// harm.
unsigned s_sink;

// Decodes pixel by pixel and returns the sum of the coverage. The range must hold a glyph for each
// character from first up to termChar, as the lookup's result is used directly.
unsigned DecodeAll(const FontRange& range) {
  unsigned sum = 0;
  for (uint32_t ch = range.first; ch < range.termChar; ++ch) {
    const FontGlyph* glyph = FontRangeFind(range, ch);
    FontRle rle;
    rle.Start(range.data.Ptr(), range.data.Count(), glyph->dataOffset);
    uint32_t n = rle.Width() * rle.Height();
    for (uint32_t i = 0; i < n; ++i)
      sum += rle.NextPixel();
  }
  return sum;
}

// 100 strings of words, numbers and punctuation, 3 to 60 characters.
std::vector<std::wstring> MixedStrings() {
  static const wchar_t* const kWords[] = {L"Inventory", L"the", L"Quest", L"log:", L"12,345", L"gold", L"(x3)",
                                          L"AVAWAY", L"_File", L"fj", L"Ready!", L"[Guild]", L"over", L"99%"};
  std::vector<std::wstring> out;
  // A fixed seed gives the same strings on every run, so rates can be compared between runs.
  uint32_t seed = 12345;
  for (int i = 0; i < 100; ++i) {
    std::wstring s;
    // The word count cycles from 1 to 9: string 0 has one word, string 8 nine, string 9 one again.
    unsigned words = 1 + i % 9;
    for (unsigned w = 0; w < words; ++w) {
      seed = seed * 1103515245 + 12345;
      if (w)
        s += L" ";
      // Takes the upper bits because the low bits of such a generator repeat after a short period.
      s += kWords[(seed >> 16) % (sizeof(kWords) / sizeof(kWords[0]))];
    }
    out.push_back(s);
  }
  return out;
}

// Counts 0x21 to 0x7E, the same test as in the FreeType loop, so both text rates divide the same
// number of glyphs. Spaces don't count.
unsigned GlyphCount(const std::vector<std::wstring>& strings) {
  unsigned n = 0;
  for (const std::wstring& s : strings)
    for (wchar_t c : s)
      n += c > 0x20 && c < 0x7F;
  return n;
}

#if OV_FNT_BENCH_FREETYPE
// Returns 0 when the font can't be opened, which main prints as a dash.
double FreeTypeStringGlyphsPerSecond(FT_Library library, const std::vector<std::wstring>& strings) {
  FT_Face face;
  if (FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face))
    return 0;
  FT_Set_Pixel_Sizes(face, 0, 17);
  double seconds = BenchTime([&] {
    for (const std::wstring& s : strings)
      for (wchar_t c : s)
        if (c > 0x20 && !FT_Load_Char(face, c, FT_LOAD_RENDER))
          s_sink += face->glyph->bitmap.rows;
  });
  FT_Done_Face(face);
  return GlyphCount(strings) / seconds;
}

double FreeTypeGlyphsPerSecond(FT_Library library, const Source& source) {
  FT_Face face;
  if (FT_New_Face(library, source.file, 0, &face))
    return 0;
  FT_Set_Pixel_Sizes(face, 0, source.size);
  // The mono target makes FreeType render one-bit glyphs, to match a range without antialiasing.
  FT_Int32 flags = FT_LOAD_RENDER | (source.antialiased ? 0 : FT_LOAD_TARGET_MONO);
  double seconds = BenchTime([&] {
    for (unsigned ch = 0x21; ch < 0x7F; ++ch)
      if (!FT_Load_Char(face, ch, flags))
        s_sink += face->glyph->bitmap.rows;
  });
  FT_Done_Face(face);
  // 0x7F - 0x21 = 94 characters are rendered in each run.
  return 94 / seconds;
}
#endif

}  // namespace

int main() {
  printf("%-24s %14s %14s\n", "glyphs/s", "ours", "FreeType");
#if OV_FNT_BENCH_FREETYPE
  FT_Library library;
  bool haveFreeType = !FT_Init_FreeType(&library);
#endif
  for (unsigned i = 0; i < sizeof(k_ranges) / sizeof(k_ranges[0]); ++i) {
    const FntRangeVector& v = k_ranges[i];
    FontRange range;
    // The bounds have to be set before loading: records are given to characters from first up, and
    // each must stay below termChar.
    range.first = 0x21;
    range.termChar = 0x7F;
    if (!FontRangeLoadData(&range, v.data, v.dataBytes, false))
      return 1;
    double ours = 94 / BenchTime([&] { s_sink += DecodeAll(range); });
    double reference = 0;
#if OV_FNT_BENCH_FREETYPE
    if (haveFreeType)
      reference = FreeTypeGlyphsPerSecond(library, kSources[i]);
#endif
    if (reference > 0)
      printf("%-24s %14.0f %14.0f\n", v.name, ours, reference);
    else
      printf("%-24s %14.0f %14s\n", v.name, ours, "-");
  }
#if OV_FNT_BENCH_FREETYPE
  // The text comparison further down initialises the library again, so this handle ends here.
  if (haveFreeType)
    FT_Done_FreeType(library);
#endif
  uint8_t levels[4] = {10, 100, 160, 230};
  double rampSeconds = BenchTime([&] {
    ++levels[0];
    // Keeps the first level between 10 and 59, below the second one, while changing it on each
    // run: 10, 21, 32, 43, 54, 15.
    levels[0] = (uint8_t)(10 + levels[0] % 50);
    s_sink += FontColorRampGet(GR_FORMAT_ARGB_4444, 0xFFC08040, levels)->m_ramp[300];
    // Without the purge a level that comes round again would find its ramp in the cache, and the
    // loop would time a lookup instead of a build.
    FontColorRampPurge(true);
  });
  printf("%-24s %14.0f\n", "colour ramps built/s", 1 / rampSeconds);
  // The pointer is good until the purge after the conversion loop; nothing in between may purge
  // all ramps.
  const FontColorRamp* ramp = FontColorRampGet(GR_FORMAT_ARGB_4444, 0xFFC08040, levels);
  std::vector<uint8_t> coverage(256 * 32);
  for (size_t i = 0; i < coverage.size(); ++i)
    coverage[i] = (uint8_t)(i * 37 % 11 < 5 ? 0 : i * 13);
  // Sixteen bits a pixel, matching the ramp's 4444 format and the 2 bytes per pixel passed to
  // FontConvert.
  std::vector<uint16_t> page(256 * 32);
  void* dest[1] = {page.data()};
  const uint8_t* cov[1] = {coverage.data()};
  const uint32_t dims[2] = {256, 32};
  for (uint32_t effects : {0u, 8u, 0x40u}) {
    double s = BenchTime([&] { FontConvert(dest, 0, 0, 256, cov, dims, 1, effects, ramp, 2); });
    printf("band pixels/s, 0x%02x %9s %14.0f\n", effects, "", 256 * 32 / s);
  }
  FontColorRampPurge(true);

  std::vector<std::wstring> strings = MixedStrings();
  HGrFont font = GrFontCreateDefault();
  CIGrFont* f = IGrFontGet(font);
  // Wide enough that no string is clipped, so every glyph counted is also drawn.
  const MathRect clip = {-1e6f, -1e6f, 1e6f, 1e6f};
  double rasterSeconds = BenchTime([&] {
    for (const std::wstring& t : strings) {
      // A fresh object for each string, so setting it up and freeing it are part of the measured
      // time.
      FontTextPages pages;
      IGrFontRasterise(f, t.c_str(), t.c_str() + t.size(), 14.0f, GrPoint3{0, 0, 0}, clip, 0xFFFFFFFF, 0, &pages);
      s_sink += pages.extentX;
    }
  });
  double reference = 0;
#if OV_FNT_BENCH_FREETYPE
  if (!FT_Init_FreeType(&library)) {
    reference = FreeTypeStringGlyphsPerSecond(library, strings);
    FT_Done_FreeType(library);
  }
#endif
  if (reference > 0)
    printf("%-24s %14.0f %14.0f\n", "text glyphs/s", GlyphCount(strings) / rasterSeconds, reference);
  else
    printf("%-24s %14.0f %14s\n", "text glyphs/s", GlyphCount(strings) / rasterSeconds, "-");
  double buildSeconds = BenchTime([&] {
    for (const std::wstring& t : strings) {
      FontTextParts parts;
      IGrFontBuildText(font, t.c_str(), t.c_str() + t.size(), 14.0f, GrPoint3{0, 0, 0}, clip, 0xFFFFFFFF, 0, &parts);
      s_sink += parts.geosets.Count();
    }
    // Inside the timed part, so one update for each 100 strings is included in the rate.
    GrFontUpdate();
  });
  printf("%-24s %14.0f\n", "strings built/s", 100 / buildSeconds);
  HandleClose(font);
  GrFontUpdate();
  FontColorRampPurge(true);
  // Reading the sum here keeps the additions above alive. The exit code is 0 unless the sum
  // happens to be 12345; 1 means a range did not load.
  return s_sink == 12345 ? 2 : 0;
}
