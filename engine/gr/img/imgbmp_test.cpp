#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/imgdxt.h"

namespace {
#include "engine/gr/img/testdata/img_files.inc"

typedef std::vector<uint8_t> Bytes;

struct Decoded {
  bool     ok = false;
  GrFormat format = GR_FORMATS;
  Coord2u  dims = {};
  Bytes    level;
  uint32_t palette[256] = {};
};

Decoded Read(const uint8_t* data, size_t size) {
  Decoded d;
  unsigned levels;
  d.ok = ImgBmpProbe(data, size, &d.format, &d.dims, &levels);
  if (!d.ok)
    return d;
  EXPECT_EQ(levels, 1u);
  d.level.resize((size_t)ImgCalcFormatLevelSize(d.format, d.dims, 0));
  void* bits[1] = {d.level.data()};
  ImgBmpDecode(data, size, d.format, d.dims, 1, bits, d.palette);
  return d;
}

Decoded Read(const Bytes& b) { return Read(b.data(), b.size()); }

std::vector<uint32_t> Argb(const Decoded& d) {
  std::vector<uint32_t> out((size_t)d.dims.x * d.dims.y);
  void* dest[1] = {out.data()};
  const void* source[1] = {d.level.data()};
  ImgBltLevels(dest, nullptr, GR_FORMAT_ARGB_8888, nullptr, source, d.palette, d.format, nullptr, d.dims, 1, 0,
               nullptr);
  return out;
}

Bytes Write(const void* level, const uint32_t* palette, GrFormat f, Coord2u dims, bool compress) {
  CArray<uint8_t> out;
  const void* bits[1] = {level};
  EXPECT_TRUE(ImgBmpEncode(bits, palette, f, dims, 1, compress, &out));
  return Bytes(out.begin(), out.end());
}

uint32_t Field(const Bytes& b, size_t at) { return ImgLoad32(&b[at]); }
void SetField(Bytes* b, size_t at, uint32_t v) { ImgStore32(&(*b)[at], v); }

}  // namespace

// Files of Pillow and ImageMagick: 8-bit (palette, run-length), 16-bit (555
// and 565 bit fields), 24-bit and 32-bit with an alpha mask; the texels the
// other tool decodes.
TEST(ImgBmp, ReadsFilesOfOtherTools) {
  const GrFormat formats[] = {GR_FORMAT_P_8,   GR_FORMAT_P_8,   GR_FORMAT_RGB_555,
                              GR_FORMAT_RGB_565, GR_FORMAT_RGB_888, GR_FORMAT_ARGB_8888};
  ASSERT_EQ(arrsize(kFileCases), arrsize(formats));
  for (size_t i = 0; i < arrsize(kFileCases); ++i) {
    const FileCase& c = kFileCases[i];
    Decoded d = Read(c.bytes, c.size);
    ASSERT_TRUE(d.ok) << c.name;
    EXPECT_EQ(d.format, formats[i]) << c.name;
    EXPECT_EQ(d.dims.x, kFileWidth);
    EXPECT_EQ(d.dims.y, kFileHeight);
    if (d.format == GR_FORMAT_RGB_555 || d.format == GR_FORMAT_RGB_565) {
      // Tools widen 5 and 6 bits differently; the fields keep the top bits.
      bool six = d.format == GR_FORMAT_RGB_565;
      for (size_t t = 0; t < (size_t)kFileWidth * kFileHeight; ++t) {
        unsigned v = ImgLoad16(&d.level[2 * t]), e = c.argb[t];
        unsigned want = ((e >> 19) & 31) << (six ? 11 : 10) | ((e >> (six ? 10 : 11)) & (six ? 63 : 31)) << 5 |
                        ((e >> 3) & 31);
        ASSERT_EQ(v, want) << c.name << " texel " << t;
      }
      continue;
    }
    std::vector<uint32_t> argb = Argb(d);
    for (size_t t = 0; t < argb.size(); ++t)
      ASSERT_EQ(argb[t], c.argb[t]) << c.name << " texel " << t;
  }
}

TEST(ImgBmp, WritesWhatItReads) {
  const Coord2u dims = {13, 5};
  uint32_t palette[256];
  for (unsigned i = 0; i < 256; ++i)
    palette[i] = 0xFF000000u | (i * 0x010203u);
  struct {
    GrFormat f;
    uint32_t offset, compression;
  } cases[] = {{GR_FORMAT_XRGB_8888, 68, 3}, {GR_FORMAT_RGB_888, 56, 0}, {GR_FORMAT_RGB_565, 68, 3},
               {GR_FORMAT_RGB_555, 56, 0},   {GR_FORMAT_P_8, 1080, 0}};
  for (const auto& c : cases) {
    size_t bytes = (size_t)ImgCalcFormatLevelSize(c.f, dims, 0);
    Bytes level(bytes);
    for (size_t i = 0; i < bytes; ++i)
      level[i] = (uint8_t)(i * 7 + 1);
    if (c.f == GR_FORMAT_RGB_555)
      for (size_t i = 1; i < bytes; i += 2)
        level[i] &= 0x7F;
    if (c.f == GR_FORMAT_XRGB_8888)
      for (size_t i = 3; i < bytes; i += 4)
        level[i] = 0xFF;  // read back as XRGB, whose fourth byte is kept
    Bytes file = Write(level.data(), palette, c.f, dims, true);
    EXPECT_EQ(Field(file, 10), c.offset) << ImgFmtGetName(c.f);
    EXPECT_EQ(Field(file, 30), c.compression) << ImgFmtGetName(c.f);
    uint32_t row = ((dims.x * ImgFmtGetBitCount(c.f) / 8) + 3) & ~3u;
    EXPECT_EQ(Field(file, 34), row * dims.y);
    Decoded d = Read(file);
    ASSERT_TRUE(d.ok) << ImgFmtGetName(c.f);
    EXPECT_EQ(d.format, c.f);
    EXPECT_EQ(d.level, level) << ImgFmtGetName(c.f);
    if (c.f == GR_FORMAT_P_8) {
      EXPECT_EQ(memcmp(d.palette, palette, sizeof(palette)), 0);
    }
  }
  // Formats with alpha or without packed colour, and several levels: false.
  CArray<uint8_t> out;
  uint8_t px[64] = {};
  const void* bits[2] = {px, px};
  EXPECT_FALSE(ImgBmpWrite(bits, nullptr, GR_FORMAT_ARGB_8888, {2, 2}, 1, &out));
  EXPECT_FALSE(ImgBmpWrite(bits, nullptr, GR_FORMAT_L_8, {2, 2}, 1, &out));
  EXPECT_FALSE(ImgBmpWrite(bits, nullptr, GR_FORMAT_RGB_888, {2, 2}, 2, &out));
}

TEST(ImgBmp, RunLengthCodes) {
  uint32_t palette[256] = {};
  // One colour, 300 wide: runs of at most 255, (0, 0) per row, (0, 1) last.
  Bytes flat(300 * 2, 9);
  Bytes file = Write(flat.data(), palette, GR_FORMAT_P_8, {300, 2}, true);
  EXPECT_EQ(Field(file, 30), 1u);
  EXPECT_EQ(Field(file, 10), 1078u);
  const uint8_t codes[] = {255, 9, 45, 9, 0, 0, 255, 9, 45, 9, 0, 1};
  ASSERT_EQ(file.size(), 1078u + sizeof(codes));
  EXPECT_EQ(memcmp(&file[1078], codes, sizeof(codes)), 0);
  EXPECT_EQ(Read(file).level, flat);

  // A run of three equal bytes joins a literal; a literal of one or two
  // bytes is written as runs of 1.
  uint8_t row[32] = {5, 5, 5, 6, 7, 7, 7, 7, 8, 9};
  memset(row + 10, 3, 20);
  row[30] = 4, row[31] = 2;
  file = Write(row, palette, GR_FORMAT_P_8, {32, 1}, true);
  const uint8_t expect[] = {0, 4, 5, 5, 5, 6, 4, 7, 1, 8, 1, 9, 20, 3, 1, 4, 1, 2, 0, 1};
  EXPECT_EQ(Bytes(file.begin() + 1078, file.end()), Bytes(expect, expect + sizeof(expect)));
  EXPECT_EQ(Read(file).level, Bytes(row, row + 32));
  // Not smaller: written uncompressed, the gap before the rows zero.
  file = Write(row, palette, GR_FORMAT_P_8, {10, 1}, true);
  EXPECT_EQ(Field(file, 30), 0u);
  EXPECT_EQ(file[1078], 0);
  EXPECT_EQ(file[1079], 0);

  // Random bytes do not compress: an uncompressed file at 1,080.
  Bytes noise(64 * 4);
  for (size_t i = 0; i < noise.size(); ++i)
    noise[i] = (uint8_t)(i * 131 + (i >> 3) * 17);
  file = Write(noise.data(), palette, GR_FORMAT_P_8, {64, 4}, true);
  EXPECT_EQ(Field(file, 30), 0u);
  EXPECT_EQ(Field(file, 10), 1080u);
}

namespace {

// An 8-bit run-length file of w x h with the given codes.
Bytes RleFile(uint32_t w, uint32_t h, const std::vector<uint8_t>& codes) {
  uint32_t palette[256] = {};
  Bytes level((size_t)w * h, 1);
  Bytes file = Write(level.data(), palette, GR_FORMAT_P_8, {w, h}, true);
  file.resize(1078);
  file.insert(file.end(), codes.begin(), codes.end());
  SetField(&file, 2, (uint32_t)file.size());
  SetField(&file, 10, 1078);
  SetField(&file, 30, 1);
  SetField(&file, 34, (uint32_t)codes.size());
  return file;
}

}  // namespace

TEST(ImgBmp, RunLengthDecodingFillsAndClamps) {
  // End of line mid-row fills the rest with 255; end of bitmap fills all.
  Decoded d = Read(RleFile(4, 3, {2, 7, 0, 0, 1, 8, 0, 1}));
  ASSERT_TRUE(d.ok);
  const uint8_t want[] = {255, 255, 255, 255, 8, 255, 255, 255, 7, 7, 255, 255};
  EXPECT_EQ(d.level, Bytes(want, want + 12));
  // A delta passes texels writing 0 and later runs advance from there; a
  // run or a literal longer than the image stops at its end.
  d = Read(RleFile(4, 2, {0, 2, 2, 1, 3, 5, 200, 6}));
  ASSERT_TRUE(d.ok);
  const uint8_t want2[] = {0, 0, 5, 5, 0, 0, 0, 0};
  EXPECT_EQ(d.level, Bytes(want2, want2 + 8)) << (int)d.level[0];
  d = Read(RleFile(3, 1, {0, 5, 1, 2, 3, 4, 5, 0}));
  ASSERT_TRUE(d.ok);
  const uint8_t want3[] = {1, 2, 3};
  EXPECT_EQ(d.level, Bytes(want3, want3 + 3));
  // Truncated codes read as zeros: end-of-line codes fill the rows.
  d = Read(RleFile(2, 2, {1, 4}));
  ASSERT_TRUE(d.ok);
  const uint8_t want4[] = {255, 255, 4, 255};
  EXPECT_EQ(d.level, Bytes(want4, want4 + 4));
}

TEST(ImgBmp, RefusesMalformedFiles) {
  Bytes px(16 * 4 * 3, 0x40);
  Bytes good = Write(px.data(), nullptr, GR_FORMAT_RGB_888, {16, 4}, false);
  ASSERT_TRUE(Read(good).ok);
  auto with = [&](size_t at, uint32_t v) {
    Bytes b = good;
    SetField(&b, at, v);
    return b;
  };
  EXPECT_FALSE(Read(with(22, (uint32_t)-4)).ok);           // top-down rows
  EXPECT_FALSE(Read(with(2, (uint32_t)good.size() + 1)).ok);  // size field off by one
  EXPECT_FALSE(Read(with(18, 0)).ok);                       // width 0
  EXPECT_FALSE(Read(with(18, 4097)).ok);                    // wider than IMG_MAX_SIDE
  EXPECT_FALSE(Read(with(10, 20)).ok);                      // pixel offset inside the header
  // Rows past the file, whatever the size field says (0 included).
  Bytes shortFile(good.begin(), good.end() - 4);
  SetField(&shortFile, 2, (uint32_t)shortFile.size());
  SetField(&shortFile, 34, 0);
  EXPECT_FALSE(Read(shortFile).ok);
  // A 16-byte header with compression word 1 is read uncompressed: it too
  // needs every row.
  Bytes small = shortFile;
  SetField(&small, 14, 16);
  SetField(&small, 30, 1);
  EXPECT_FALSE(Read(small).ok);
  // Bit fields with a pixel offset below the masks: no palette gap to
  // underflow, refused.
  uint8_t idx[16] = {};
  uint32_t palette[256] = {};
  Bytes p8 = Write(idx, palette, GR_FORMAT_P_8, {4, 4}, false);
  SetField(&p8, 30, 3);
  SetField(&p8, 10, 60);
  EXPECT_FALSE(Read(p8).ok);
}

TEST(ImgRaw, CopiesWholeLevels) {
  uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const void* bits[1] = {block};
  CArray<uint8_t> out;
  ASSERT_TRUE(ImgRawWrite(bits, nullptr, GR_FORMAT_DXT1, {2, 2}, 1, &out));
  ASSERT_EQ(out.Count(), 8u);
  EXPECT_EQ(memcmp(out.Ptr(), block, 8), 0);
  EXPECT_FALSE(ImgRawWrite(bits, nullptr, GR_FORMAT_P_8, {2, 2}, 1, &out));
  EXPECT_FALSE(ImgRawWrite(bits, nullptr, GR_FORMAT_DXT1, {2, 2}, 2, &out));
}
