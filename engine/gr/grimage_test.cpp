// The image functions against files that Pillow wrote and decoded, and
// cube maps whose texels the fixture script chose.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/mem.h"
#include "engine/gr/gr.h"

namespace {
#include "engine/gr/testdata/gr_image.inc"

// Checks the image functions by comparing texels as ARGB 8888 words, whatever format an image is
// held in. Fixture arrays supply files and the texels expected of them; other cases build small
// images, encode them and decode the result. Each decoded image is reduced to a vector one level
// at a time, so a mismatch shows as a plain comparison. Generated and scaled levels are held
// against direct calls to the library's scaler. One test writes a file to the working directory
// and removes it at its end.
typedef std::vector<uint32_t> Texels;

// Level l of an image as ARGB 8888 words, converted by the image library.
Texels Argb(void* const* bits, const uint32_t* palette, GrFormat format, GrDims dims, unsigned l) {
  // The sides of level l, held at 1 once the shift reaches 0: level 3 of a 4 x 8 image shifts to 0
  // x 1 and is read as 1 x 1.
  Coord2u d = {dims.width >> l ? dims.width >> l : 1, dims.height >> l ? dims.height >> l : 1};
  Texels  out((size_t)d.x * d.y);
  void*   dest[1]   = {out.data()};
  // The wanted level is put alone in a one-entry table, so the library treats it as level 0 of an
  // image with its sides.
  const void* src[1] = {bits[l]};
  ImgBltLevels(dest, nullptr, GR_FORMAT_ARGB_8888, nullptr, src, palette, format, nullptr, d, 1, 0, nullptr);
  return out;
}

Texels Words(const uint32_t* p, size_t n) { return Texels(p, p + n); }

// A fixture with its name for failure messages; the bytes are borrowed from a static array.
struct File {
  const char*    name;
  const uint8_t* bytes;
  uint32_t       size;
};
// The argument must be the array itself: through a pointer, sizeof would give the pointer's size
// rather than the file's.
#define FILE_OF(x) File{#x, x, sizeof(x)}

}  // namespace

TEST(GrImage, DecodedFilesEqualPillowsTexels) {
  struct Case {
    File            file;
    const uint32_t* expect;
    GrDims          dims;
    GrFormat        format;  // flattened
  } cases[] = {
      {FILE_OF(kFile_pal16x8_pcx), kPcxTexels, {16, 8}, GR_FORMAT_RGB_888},
      {FILE_OF(kFile_rgb8x4_bmp), kBmpTexels, {8, 4}, GR_FORMAT_RGB_888},
      {FILE_OF(kFile_rgba4x8_tga), kTgaTexels, {4, 8}, GR_FORMAT_ARGB_8888},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.name);
    void*    bits = nullptr;
    unsigned format, levels;
    GrDims   dims;
    // No palette is asked for, so the paletted PCX must come back flattened to RGB 888, like a
    // file that never had one.
    ASSERT_TRUE(GrImageDecode(c.file.size, c.file.bytes, &bits, nullptr, &format, &dims, &levels));
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(dims.width, c.dims.width);
    EXPECT_EQ(dims.height, c.dims.height);
    EXPECT_EQ(levels, 1u);
    EXPECT_EQ(Argb((void**)bits, nullptr, format, dims, 0), Words(c.expect, (size_t)dims.width * dims.height));
    GrImageFree(bits);
    // The format alone is the flattened one too.
    EXPECT_TRUE(GrImageDecode(c.file.size, c.file.bytes, nullptr, nullptr, &format, nullptr, nullptr));
    EXPECT_EQ(format, c.format);
  }
}

// Covers both sides of the palette choice: kept as P 8 when a palette pointer is passed, and
// flattened by its alpha when not.
TEST(GrImage, PalettedFileKeepsItsPaletteWhenAsked) {
  void*     bits    = nullptr;
  uint32_t* palette = nullptr;
  unsigned  format;
  GrDims    dims;
  ASSERT_TRUE(
      GrImageDecode(sizeof kFile_pal16x8_pcx, kFile_pal16x8_pcx, &bits, &palette, &format, &dims, nullptr));
  EXPECT_EQ(format, GR_FORMAT_P_8);
  ASSERT_TRUE(palette);
  EXPECT_EQ(Argb((void**)bits, palette, format, dims, 0), Words(kPcxTexels, 16 * 8));
  // The palette shares the image's allocation, so it is not freed separately.
  GrImageFree(bits);

  // A colour-mapped TGA whose palette has one translucent entry flattens to
  // ARGB 8888, the same map all opaque to RGB 888.
  uint32_t* pal = nullptr;
  void**    p8  = (void**)ImgMemAlloc(GR_FORMAT_P_8, Coord2u{4, 4}, 1, &pal);
  for (unsigned i = 0; i < 256; ++i)
    pal[i] = 0xFF000000u | (i * 0x010203u);
  for (unsigned i = 0; i < 16; ++i)
    ((uint8_t*)p8[0])[i] = (uint8_t)(i * 7);
  for (uint32_t alpha : {0xFFu, 0x80u}) {
    // Only entry 7 changes: 0xFF123456 keeps the map opaque, while 0x80123456 must turn the whole
    // image to ARGB 8888.
    pal[7] = (alpha << 24) | 0x123456;
    CArray<uint8_t> out;
    ASSERT_TRUE(GrImageEncode(&out, L"tga", p8, pal, GR_FORMAT_P_8, GrDims{4, 4}, 1));
    ASSERT_TRUE(GrImageDecode(out.Count(), out.Ptr(), &bits, nullptr, &format, &dims, nullptr));
    EXPECT_EQ(format, alpha == 0xFF ? GR_FORMAT_RGB_888 : GR_FORMAT_ARGB_8888);
    Texels want;
    // Each expected texel is its palette entry with alpha included, so the translucent one must
    // survive both writing and flattening.
    for (unsigned i = 0; i < 16; ++i)
      want.push_back(pal[i * 7]);
    EXPECT_EQ(Argb((void**)bits, nullptr, format, dims, 0), want);
    GrImageFree(bits);
  }
  FREE(p8);
}

TEST(GrImage, RefusalsGiveNoImage) {
  // The container probe needs 20 bytes; a 65,536-wide TGA is refused.
  uint8_t  atex[4] = {'A', 'T', 'E', 'X'};
  uint8_t  tga[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x01, 0x00, 32, 8};  // width 0 (65,536)
  // Starts as a non-null value, and format as 0, so the checks show that a refusal really resets
  // them.
  void*    bits    = (void*)1;
  unsigned format  = 0;
  EXPECT_FALSE(GrImageDecode(sizeof atex, atex, &bits, nullptr, &format, nullptr, nullptr));
  EXPECT_EQ(bits, nullptr);
  EXPECT_EQ(format, (unsigned)GR_FORMATS);
  EXPECT_FALSE(GrImageDecode(sizeof tga, tga, &bits, nullptr, &format, nullptr, nullptr));
  EXPECT_FALSE(GrImageDecode(0, atex, &bits, nullptr, nullptr, nullptr, nullptr));
  // Not a container: the conversion job is not started.
  CArray<uint8_t> out;
  void*           job = nullptr;
  // A BMP lacks the ATEX tag, and three bytes are too few to compare with it; both must return 0
  // without setting job.
  EXPECT_EQ(GrImageConvertContainer(sizeof kFile_rgb8x4_bmp, kFile_rgb8x4_bmp, &out, &job), 0);
  EXPECT_EQ(GrImageConvertContainer(3, atex, &out, &job), 0);
  EXPECT_EQ(job, nullptr);
  // A plain image is no cube.
  void* cube = nullptr;
  EXPECT_FALSE(GrImageDecodeCube(sizeof kFile_rgb8x4_bmp, kFile_rgb8x4_bmp, &cube, nullptr, nullptr,
                                 nullptr));
  // A file that cannot be opened is reported in the same way as bytes that cannot be decoded.
  EXPECT_FALSE(GrImageLoad(L"no such file.tga", &bits, nullptr, nullptr, nullptr, nullptr));
}

// The cube comes back as faces of levels, hence the three-star pointer and the cast to the
// function's void** output.
TEST(GrImage, CubeFacesAndLevelsAreTheFilesTexels) {
  void*** cube = nullptr;
  unsigned format, levels;
  GrDims   dims;
  ASSERT_TRUE(GrImageDecodeCube(sizeof kFile_cube8_dds, kFile_cube8_dds, (void**)&cube, &format, &dims, &levels));
  EXPECT_EQ(format, GR_FORMAT_ARGB_8888);
  EXPECT_EQ(dims.width, 8u);
  EXPECT_EQ(levels, 4u);
  for (unsigned f = 0; f < 6; ++f)
    for (unsigned l = 0; l < 4; ++l) {
      // The sides go 8, 4, 2, 1, so the comparisons take 64, 16, 4 and 1 words for each of the six
      // faces.
      unsigned side = 8 >> l;
      EXPECT_EQ(Argb(cube[f], nullptr, format, dims, l), Words(kCubeTexels[f][l], side * side)) << f << " " << l;
    }
  // One call releases the faces and all their levels.
  GrImageFree(cube);
  // As a plain image it is its first face.
  void* bits = nullptr;
  ASSERT_TRUE(GrImageDecode(sizeof kFile_cube8_dds, kFile_cube8_dds, &bits, nullptr, &format, &dims, &levels));
  // Level 1 rather than 0 is compared, which shows that the plain reader finds the smaller levels
  // of the first face too; 4 x 4 makes 16 texels.
  EXPECT_EQ(Argb((void**)bits, nullptr, format, dims, 1), Words(kCubeTexels[0][1], 16));
  GrImageFree(bits);
  // 8 x 6 faces decode; sizing them is the texture's business.
  ASSERT_TRUE(GrImageDecodeCube(sizeof kFile_cube8x6_dds, kFile_cube8x6_dds, (void**)&cube, &format, &dims, &levels));
  EXPECT_EQ(dims.height, 6u);
  GrImageFree(cube);
}

TEST(GrImage, WriterFollowsTheExtension) {
  GrDims   dims  = {4, 8};
  // Zero levels allocates the whole chain, four for 4 x 8, which the cases with a maxLevels of 0
  // go on to write.
  void**   bits  = (void**)GrImageAlloc(GR_FORMAT_ARGB_8888, dims, 0, nullptr);
  memcpy(bits[0], kTgaTexels, sizeof kTgaTexels);
  // Level 0 is provided and 0 wanted means the rest, so levels 1 to 3 hold real texels before they
  // are encoded.
  GrImageGenerateMips(bits, nullptr, GR_FORMAT_ARGB_8888, dims, 1, 0, 1.0f);
  CArray<uint8_t> out;
  struct Case {
    const wchar_t* name;
    bool           written;
    const char*    magic;
    unsigned       maxLevels;
  } cases[] = {
      {L"dir.x/shot.TGA", true, nullptr, 1}, {L"tga", true, nullptr, 1},   {L".dds", true, "DDS ", 0},
      {L"a.DdS", true, "DDS ", 2},           {L"a.gif", false, nullptr, 1}, {L"a", false, nullptr, 1},
      {L"a.raw", false, nullptr, 0},  // four levels: the raw writer takes one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    bool ok = GrImageEncode(&out, c.name, bits, nullptr, GR_FORMAT_ARGB_8888, dims, c.maxLevels);
    EXPECT_EQ(ok, c.written);
    EXPECT_EQ(out.GrowStep(), 0x10000u);
    if (!ok)
      EXPECT_EQ(out.Count(), 0u);
    if (c.magic && ok)
      EXPECT_EQ(memcmp(out.Ptr(), c.magic, 4), 0);
    if (ok) {
      // The TGA reads back as the level written.
      void*    back = nullptr;
      unsigned f;
      GrDims   d;
      unsigned levels;
      // Only the bytes are passed, not the name, so the reader has to recognise by content what
      // the writer chose by extension.
      ASSERT_TRUE(GrImageDecode(out.Count(), out.Ptr(), &back, nullptr, &f, &d, &levels));
      // A maxLevels of 0 was written as the full chain and must read back as four levels.
      EXPECT_EQ(levels, c.maxLevels ? c.maxLevels : 4u);
      EXPECT_EQ(Argb((void**)back, nullptr, f, d, 0), Words(kTgaTexels, 32));
      GrImageFree(back);
    }
  }
  // One level goes raw: exactly the texels.
  ASSERT_TRUE(GrImageEncode(&out, L"x.raw", bits, nullptr, GR_FORMAT_ARGB_8888, dims, 1));
  // 32 texels of four bytes make 128, so a header of even one byte would fail this.
  ASSERT_EQ(out.Count(), sizeof kTgaTexels);
  EXPECT_EQ(memcmp(out.Ptr(), kTgaTexels, sizeof kTgaTexels), 0);
  // A paletted image does not go raw.
  uint32_t* palette = nullptr;
  void**    p8      = (void**)ImgMemAlloc(GR_FORMAT_P_8, Coord2u{4, 4}, 1, &palette);
  memset(p8[0], 0, 16);
  // Covers the palette's 256 entries of four bytes.
  memset(palette, 0xFF, 1024);
  EXPECT_FALSE(GrImageEncode(&out, L"x.raw", p8, palette, GR_FORMAT_P_8, GrDims{4, 4}, 1));
  FREE(p8);

  // Saved and loaded through a file.
  EXPECT_TRUE(GrImageSave(L"saved.dds", bits, nullptr, GR_FORMAT_ARGB_8888, dims, 0));
  // The extension is refused before a file is opened, so only saved.dds needs removing.
  EXPECT_FALSE(GrImageSave(L"saved.gif", bits, nullptr, GR_FORMAT_ARGB_8888, dims, 0));
  void*    back = nullptr;
  unsigned f, levels;
  GrDims   d;
  ASSERT_TRUE(GrImageLoad(L"saved.dds", &back, nullptr, &f, &d, &levels));
  EXPECT_EQ(levels, 4u);
  // All four levels are compared, so the file must carry the generated ones as well as level 0.
  for (unsigned l = 0; l < 4; ++l)
    EXPECT_EQ(Argb((void**)back, nullptr, f, d, l), Argb(bits, nullptr, GR_FORMAT_ARGB_8888, dims, l));
  GrImageFree(back);
  GrImageFree(bits);
  remove("saved.dds");
}

TEST(GrImage, GeneratedLevelsAreTheScalersInEveryFormat) {
  GrDims dims = {8, 4};
  void** argb = (void**)GrImageAlloc(GR_FORMAT_ARGB_8888, dims, 0, nullptr);
  for (unsigned i = 0; i < 32; ++i)
    ((uint32_t*)argb[0])[i] = kTgaTexels[i] | 0xFF000000u;
  // The reference: the scaler itself, level by level.
  std::vector<Texels> expect(1, Words((uint32_t*)argb[0], 32));
  for (unsigned l = 1; l < 4; ++l) {
    // Mirrors the halving in GrImageGenerateMips: for l = 3 the level above is 2 x 1 and the new
    // one 1 x 1.
    Coord2u above = {std::max(1u, 8u >> (l - 1)), std::max(1u, 4u >> (l - 1))};
    Coord2u here  = {std::max(1u, 8u >> l), std::max(1u, 4u >> l)};
    expect.push_back(Texels((size_t)here.x * here.y));
    ImgScaleCubic(expect[l].data(), here, expect[l - 1].data(), above, 1.0f);
  }
  GrImageGenerateMips(argb, nullptr, GR_FORMAT_ARGB_8888, dims, 1, 0, 1.0f);
  for (unsigned l = 0; l < 4; ++l)
    EXPECT_EQ(Argb(argb, nullptr, GR_FORMAT_ARGB_8888, dims, l), expect[l]) << l;
  // The full chain provided: nothing changes.
  ((uint32_t*)argb[3])[0] = 0x12345678;
  GrImageGenerateMips(argb, nullptr, GR_FORMAT_ARGB_8888, dims, 4, 0, 1.0f);
  EXPECT_EQ(((uint32_t*)argb[3])[0], 0x12345678u);

  // XRGB 8888 goes through a temporary: the same levels (alpha aside).
  void** xrgb = (void**)GrImageAlloc(GR_FORMAT_XRGB_8888, dims, 0, nullptr);
  memcpy(xrgb[0], expect[0].data(), 32 * 4);
  // Asks for three levels, so only 1 and 2 are made and compared; level 3 of this image is never
  // filled.
  GrImageGenerateMips(xrgb, nullptr, GR_FORMAT_XRGB_8888, dims, 1, 3, 1.0f);
  for (unsigned l = 1; l < 3; ++l)
    EXPECT_EQ(Argb(xrgb, nullptr, GR_FORMAT_XRGB_8888, dims, l), Argb(argb, nullptr, GR_FORMAT_ARGB_8888, dims, l))
        << l;
  GrImageFree(xrgb);

  // Scaling from and to another format equals scaling in ARGB 8888.
  Texels scaled(16 * 8);
  ImgScaleCubic(scaled.data(), Coord2u{16, 8}, expect[0].data(), Coord2u{8, 4}, 0.5f);
  void** dest = (void**)GrImageAlloc(GR_FORMAT_XRGB_8888, GrDims{16, 8}, 1, nullptr);
  void** src  = (void**)GrImageAlloc(GR_FORMAT_XRGB_8888, dims, 1, nullptr);
  memcpy(src[0], expect[0].data(), 32 * 4);
  // Passes dest[0] and src[0], since GrImageScale takes the texels of one level and not a level
  // table.
  GrImageScale(dest[0], nullptr, GR_FORMAT_XRGB_8888, GrDims{16, 8}, src[0], nullptr, GR_FORMAT_XRGB_8888, dims,
               0.5f);
  Texels got = Argb(dest, nullptr, GR_FORMAT_XRGB_8888, GrDims{16, 8}, 0);
  for (uint32_t& t : scaled)
    t |= 0xFF000000u;
  EXPECT_EQ(got, scaled);
  GrImageFree(dest);
  GrImageFree(src);
  GrImageFree(argb);
}

TEST(GrImage, RectangleBlitLandsAtItsPosition) {
  GrDims   dims = {8, 8};
  void**   dest = (void**)GrImageAlloc(GR_FORMAT_ARGB_8888, dims, 1, nullptr);
  void**   src  = (void**)GrImageAlloc(GR_FORMAT_ARGB_8888, GrDims{4, 8}, 1, nullptr);
  // 8 x 8 texels of four bytes, cleared so that any texel written outside the rectangle shows up.
  memset(dest[0], 0, 256);
  memcpy(src[0], kTgaTexels, sizeof kTgaTexels);
  // The source rectangle runs from (1, 2) up to but not including (3, 5): two texels wide and
  // three high, landing with its corner at (4, 2).
  GrImageBltRect(dest, nullptr, GR_FORMAT_ARGB_8888, GrDims{4, 2}, dims, src, nullptr, GR_FORMAT_ARGB_8888,
                 ImgRect{1, 2, 3, 5}, GrDims{4, 8}, 1, 0);
  const uint32_t* d = (const uint32_t*)dest[0];
  for (unsigned y = 0; y < 8; ++y)
    for (unsigned x = 0; x < 8; ++x) {
      bool     inside = x >= 4 && x < 6 && y >= 2 && y < 5;
      // Maps a target texel back to its source: (4, 2) comes from (1, 2), word 2 * 4 + 1 = 9, and
      // (5, 4) from (2, 4), word 18.
      uint32_t want   = inside ? kTgaTexels[(y - 2 + 2) * 4 + (x - 4 + 1)] : 0;
      EXPECT_EQ(d[y * 8 + x], want) << x << "," << y;
    }
  GrImageFree(dest);
  GrImageFree(src);
}
