// The conversion job against doubles of the graphics layer's image
// functions that forward to this library.
#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/mem.h"
#include "engine/gr/gr.h"

namespace {

// Counts calls of the GrImageSave double across all tests, so a test compares it with a value
// taken beforehand.
unsigned s_saves;

Coord2u Dims(const GrDims& d) { return {d.width, d.height}; }

}  // namespace

// The job passes null for outBytes. The levels and their pointer table come as one allocation that
// GrImageFree releases with a single FREE.
void* GrImageAlloc(unsigned format, const GrDims& dims, unsigned levels, uint32_t* outBytes) {
  if (outBytes)
    *outBytes = 0;
  return ImgMemAlloc(format, Dims(dims), levels, nullptr);
}

void GrImageFree(void* bits) { FREE(bits); }

// Both bits arguments are level pointer tables, so the job converts a single level n by passing
// the table advanced by n, that level's dims and a count of 1.
void GrImageBlt(void* destBits, const void* destPalette, unsigned destFormat, const void* sourceBits,
                const void* sourcePalette, unsigned sourceFormat, const GrDims& dims, unsigned levels, uint32_t flags) {
  ImgBltLevels(static_cast<void* const*>(destBits), static_cast<const uint32_t*>(destPalette), destFormat, nullptr,
               static_cast<const void* const*>(sourceBits), static_cast<const uint32_t*>(sourcePalette), sourceFormat,
               nullptr, Dims(dims), levels, flags, nullptr);
}

// The outputs are written only on success. On failure the job's bits pointer stays null and there
// is no image to release.
bool GrImageDecode(uint32_t byteCount, const void* bytes, void** outBits, uint32_t** outPalette, unsigned* outFormat,
                   GrDims* outDims, unsigned* outLevels) {
  GrFormat format;
  Coord2u dims;
  unsigned levels;
  if (!ImgAtexProbe(bytes, byteCount, &format, &dims, &levels))
    return false;
  // The table needs room for the full chain, not just the levels decoded here: the job encodes the
  // missing levels into this same image and saves it whole.
  void** bits = ImgMemAlloc(format, dims, 0, nullptr);
  ImgAtexDecode(bytes, byteCount, format, dims, levels, bits, nullptr);
  *outBits = bits;
  *outPalette = nullptr;
  *outFormat = format;
  *outDims = {dims.x, dims.y};
  *outLevels = levels;
  return true;
}

// Unlike the blitter, this takes the texels of one level directly, not a level table. The job
// scales only within its ARGB 8888 working copy, so no other format or palette should arrive.
void GrImageScale(void* destBits, const void*, unsigned destFormat, const GrDims& destDims, const void* sourceBits,
                  const void*, unsigned sourceFormat, const GrDims& sourceDims, float sharpness) {
  ASSERT(destFormat == GR_FORMAT_ARGB_8888 && sourceFormat == GR_FORMAT_ARGB_8888);
  ImgScaleCubic(destBits, Dims(destDims), sourceBits, Dims(sourceDims), sharpness);
}

bool GrImageSave(CArray<uint8_t>* out, const wchar_t* name, const void* bits, const void* palette, unsigned format,
                 const GrDims& dims, unsigned levels) {
  ++s_saves;
  EXPECT_EQ(wcscmp(name, L"atex"), 0);
  return ImgAtexWrite(static_cast<const void* const*>(bits), static_cast<const uint32_t*>(palette), format,
                      Dims(dims), levels, out);
}

namespace {

typedef std::vector<uint8_t> Bytes;

// The blitter wants level tables, so the single level and its destination are each wrapped in a
// table of one entry.
std::vector<uint32_t> RawTexels(const void* level, GrFormat f, Coord2u d) {
  std::vector<uint32_t> out((size_t)d.x * d.y);
  void* dest[1] = {out.data()};
  const void* source[1] = {level};
  ImgBltLevels(dest, nullptr, GR_FORMAT_ARGB_8888, nullptr, source, nullptr, f, nullptr, d, 1, 0, nullptr);
  return out;
}

// Texels as they show: the colour of a transparent texel does not count.
std::vector<uint32_t> Texels(const void* level, GrFormat f, Coord2u d) {
  std::vector<uint32_t> out = RawTexels(level, f, d);
  for (uint32_t& t : out)
    if (!(t >> 24))
      t = 0;
  return out;
}

// The same masking for texels already in ARGB 8888. It works on its own copy, because the caller
// goes on scaling from the unmasked colours.
std::vector<uint32_t> Shown(std::vector<uint32_t> texels) {
  for (uint32_t& t : texels)
    if (!(t >> 24))
      t = 0;
  return texels;
}

// A container of the first `levels` levels of a random image.
Bytes Source(GrFormat f, Coord2u dims, unsigned levels, uint32_t seed) {
  void** bits = ImgMemAlloc(f, dims, levels, nullptr);
  Coord2u d = dims;
  for (unsigned n = 0; n < levels; ++n) {
    uint8_t* p = static_cast<uint8_t*>(bits[n]);
    // The bytes go straight in as encoded blocks, and the seed runs on from level to level, so a
    // kept level cannot pass for a scaled one.
    for (uint64_t i = 0; i < ImgCalcFormatLevelSize(f, dims, n); ++i)
      p[i] = (uint8_t)((seed = seed * 1664525u + 1013904223u) >> 24);
  }
  (void)d;
  CArray<uint8_t> out;
  EXPECT_TRUE(ImgAtexEncode(bits, f, dims, levels, IMG_ATEX_MAGIC, &out));
  FREE(bits);
  return Bytes(out.begin(), out.end());
}

// The levels of a container, decoded.
void** Levels(const CArray<uint8_t>& file, GrFormat* f, Coord2u* d, unsigned* levels) {
  EXPECT_TRUE(ImgAtexProbe(file.Ptr(), file.Count(), f, d, levels));
  void** bits = ImgMemAlloc(*f, *d, *levels, nullptr);
  ImgAtexDecode(file.Ptr(), file.Count(), *f, *d, *levels, bits, nullptr);
  return bits;
}

}  // namespace

// Single-level containers become full chains one unit per call; each new
// level is the cubic scaling of the working copy's level above, encoded; a
// one-shot run writes the same file.
TEST(ImgAtexJob, MakesFullChainsOneUnitPerCall) {
  for (GrFormat f : {GR_FORMAT_DXT1, GR_FORMAT_DXT5}) {
    // The full chain is 32x16, 16x8, 8x4, 4x2, 2x1, 1x1: six levels, five of them missing from the
    // source.
    const Coord2u dims = {32, 16};
    Bytes source = Source(f, dims, 1, 77 + f);
    CArray<uint8_t> stepped, oneShot;
    void* state = nullptr;
    unsigned calls = 0;
    int result;
    do {
      result = ImgAtexConvertStep(source.size(), source.data(), &stepped, &state);
      ++calls;
      // The saving call also returns 1, so only the cleared state ends the loop; the limit of 100
      // stops a job that never finishes.
      EXPECT_EQ(result, 1);
    } while (state && calls < 100);
    // Decode, working copy, 5 scalings, 5 conversions, save.
    EXPECT_EQ(calls, 13u);
    EXPECT_EQ(ImgAtexConvertStep(source.size(), source.data(), &oneShot, nullptr), 1);
    ASSERT_EQ(stepped.Count(), oneShot.Count());
    EXPECT_EQ(memcmp(stepped.Ptr(), oneShot.Ptr(), stepped.Count()), 0);

    GrFormat rf;
    Coord2u rd;
    unsigned levels;
    void** got = Levels(stepped, &rf, &rd, &levels);
    ASSERT_EQ(levels, 6u);
    // The expected chain: the source's level 0 in ARGB 8888, each level
    // scaled from the one above and encoded.
    GrFormat sf;
    Coord2u sd;
    unsigned sl;
    CArray<uint8_t> src;
    src.Add((uint32_t)source.size(), source.data());
    void** given = Levels(src, &sf, &sd, &sl);
    // Raw texels, since the job's working copy keeps the colour under alpha 0 and the scaler reads
    // it.
    std::vector<uint32_t> work = RawTexels(given[0], f, dims);
    Coord2u d = dims;
    EXPECT_EQ(Texels(got[0], f, d), Shown(work));
    for (unsigned n = 1; n < levels; ++n) {
      Coord2u next = {d.x > 1 ? d.x / 2 : 1, d.y > 1 ? d.y / 2 : 1};
      std::vector<uint32_t> scaled((size_t)next.x * next.y);
      ImgScaleCubic(scaled.data(), next, work.data(), d, 1.0f);
      Bytes encoded((size_t)ImgCalcFormatLevelSize(f, next, 0));
      void* dest[1] = {encoded.data()};
      const void* from[1] = {scaled.data()};
      ImgBltLevels(dest, nullptr, f, nullptr, from, nullptr, GR_FORMAT_ARGB_8888, nullptr, next, 1, 0, nullptr);
      EXPECT_EQ(Texels(got[n], f, next), Texels(encoded.data(), f, next)) << ImgFmtGetName(f) << " level " << n;
      // Carries on from the unencoded texels, as the job does: it scales in the working copy, so
      // encoding losses do not pass from level to level.
      work = scaled;
      d = next;
    }
    FREE(got);
    FREE(given);
  }
}

// A source with several levels keeps them; only the missing ones are made.
TEST(ImgAtexJob, KeepsProvidedLevels) {
  const Coord2u dims = {16, 16};
  Bytes source = Source(GR_FORMAT_DXT3, dims, 2, 5);
  CArray<uint8_t> out, src;
  EXPECT_EQ(ImgAtexConvertStep(source.size(), source.data(), &out, nullptr), 1);
  GrFormat f;
  Coord2u d;
  unsigned levels, sl;
  void** got = Levels(out, &f, &d, &levels);
  src.Add((uint32_t)source.size(), source.data());
  void** given = Levels(src, &f, &d, &sl);
  // 16x16 halves to 1x1 in five levels; two are given and three are made.
  EXPECT_EQ(levels, 5u);
  EXPECT_EQ(sl, 2u);
  EXPECT_EQ(Texels(got[0], f, dims), Texels(given[0], f, dims));
  EXPECT_EQ(Texels(got[1], f, {8, 8}), Texels(given[1], f, {8, 8}));
  FREE(got);
  FREE(given);
}

TEST(ImgAtexJob, UndecodableSourcesAndAbortsLeaveNothing) {
  const uint8_t junk[32] = {'A', 'T', 'E', 'X', 1, 2, 3};
  CArray<uint8_t> out;
  void* state = nullptr;
  unsigned saves = s_saves;
  EXPECT_EQ(ImgAtexConvertStep(sizeof(junk), junk, &out, &state), 0);
  EXPECT_EQ(state, nullptr);
  EXPECT_EQ(ImgAtexConvertStep(sizeof(junk), junk, &out, nullptr), 0);
  EXPECT_EQ(s_saves, saves);

  // Abort after each number of units: nothing leaks (the sanitizer checks).
  Bytes source = Source(GR_FORMAT_DXT5, {16, 8}, 1, 9);
  // A 16x8 source takes 11 calls: decode, working copy, four scalings, four conversions, save. One
  // to nine units therefore stop after the decode, after the copy, among the scalings or among the
  // conversions, always before the save.
  for (unsigned units = 1; units < 10; ++units) {
    state = nullptr;
    // A null state starts a new job, so only the first call may be made with one.
    for (unsigned i = 0; i < units && (i == 0 || state); ++i)
      ImgAtexConvertStep(source.size(), source.data(), &out, &state);
    ImgAtexConvertAbort(&state);
    EXPECT_EQ(state, nullptr);
  }
}
