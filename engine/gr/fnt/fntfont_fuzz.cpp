// Loads arbitrary bytes as the range of a font (read from a file, and held
// in memory) and measures and rasterises strings with it: whatever the data,
// layout and rasterising stay inside the glyph records and the pages.
#include <vector>

#include "base/rtl/err.h"
#include "engine/gr/fnt/fntfont.h"

namespace {

const wchar_t* const kTexts[] = {
    L"The quick brown fox jumps over the lazy dog",
    L"_File __x _",
    L"AVAWAY To fly; jig {[(|)]} @#$% 0123456789 ~!^&*",
    L"\x4E00 spaces \x7F and past the range \xFFFF",
};

void Exercise(CIGrFont* f, const uint8_t* data, uint32_t size) {
  const uint32_t flags = size ? (data[0] ^ data[size - 1]) | ((size & 0x30) << 3) : 0;
  for (const wchar_t* text : kTexts) {
    const wchar_t* end = text;
    while (*end)
      ++end;
    uint32_t count = 0;
    uint32_t all = f->Measure(text, end, 0xFFFFFFFFu, flags, &count);
    ASSERT(count == (uint32_t)(end - text));
    uint32_t part = f->Measure(text, end, all / 2, flags, &count);
    ASSERT(part <= all / 2 && count <= (uint32_t)(end - text));
    FontTextPages pages;
    const MathRect clip = {-1e6f, -1e6f, 1e6f, 1e6f};
    if (IGrFontRasterise(f, text, end, 12.0f, GrPoint3{0, 0, 0}, clip, 0xFFC08040, flags, &pages)) {
      ASSERT(pages.extentX == all && pages.images.Count() == pages.pages);
    }
  }
  // Text of the data's own characters, cut by a clip.
  std::vector<wchar_t> own;
  for (uint32_t i = 0; i + 1 < size && own.size() < 300; i += 2)
    own.push_back((wchar_t)(data[i] | (data[i + 1] << 8)));
  own.push_back(0);
  FontTextPages pages;
  const MathRect clip = {3.5f, 1.0f, 200.0f, 8.0f};
  IGrFontRasterise(f, own.data(), own.data() + own.size() - 1, 10.0f, GrPoint3{-20, 0, 0}, clip, 0x80FFFFFF, flags,
                   &pages);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t n = size > (1u << 16) ? (1u << 16) : (uint32_t)size;
  const float height = (float)(8 + n % 40);
  HGrFont font = GrFontCreate(n & 1, GrPoint2{18, height});
  CIGrFont* f = IGrFontGet(font);
  FontRange* r = f->AddRange(0x21, 0x7F);
  if (FontRangeLoadData(r, data, n, false))
    f->m_dirty = 1;
  Exercise(f, data, n);
  HandleClose(font);

  font = GrFontCreate(0, GrPoint2{18, height});
  f = IGrFontGet(font);
  IGrFontLoadMemoryRange(f, 0x20, data, n);
  Exercise(f, data, n);
  HandleClose(font);
  GrFontUpdate();
  return 0;
}
