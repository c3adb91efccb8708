#include "engine/gr/img/imgcodec_test.h"

using namespace imgtest;

namespace {

const Codec& Tga() { return CodecOf("tga"); }

// A header of a w x h image and its data (no footer).
Bytes Tga(unsigned type, unsigned depth, uint32_t w, uint32_t h, unsigned descriptor, const Bytes& data,
          const Bytes& map = {}, unsigned mapBits = 0) {
  Bytes b(18, 0);
  b[1] = map.empty() ? 0 : 1;
  b[2] = (uint8_t)type;
  ImgStore16(&b[5], (uint16_t)(map.empty() ? 0 : map.size() / ((mapBits + 7) / 8)));
  b[7] = (uint8_t)mapBits;
  ImgStore16(&b[12], (uint16_t)w);
  ImgStore16(&b[14], (uint16_t)h);
  b[16] = (uint8_t)depth;
  b[17] = (uint8_t)descriptor;
  b.insert(b.end(), map.begin(), map.end());
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes Footer(Bytes b, uint32_t extension = 0, uint32_t developer = 0) {
  Bytes f(8);
  ImgStore32(&f[0], extension);
  ImgStore32(&f[4], developer);
  const char sig[] = "TRUEVISION-XFILE.";
  f.insert(f.end(), sig, sig + 18);
  b.insert(b.end(), f.begin(), f.end());
  return b;
}

Bytes WriteTga(const Bytes& level, const uint32_t* palette, GrFormat f, Coord2u dims) {
  const void* bits[1] = {level.data()};
  return Write(Tga(), bits, palette, f, dims, 1);
}

}  // namespace

TEST(ImgTga, Orientation) {
  // Four 8-bit texels 1, 2, 3, 4 in file order, 2 x 2, each descriptor.
  const Bytes data = {1, 2, 3, 4};
  struct {
    unsigned descriptor;
    uint8_t  topLeft, topRight, bottomLeft, bottomRight;
  } cases[] = {{0x00, 3, 4, 1, 2}, {0x10, 4, 3, 2, 1}, {0x20, 1, 2, 3, 4}, {0x30, 2, 1, 4, 3}};
  for (const auto& c : cases) {
    for (bool rle : {false, true}) {
      Bytes d = rle ? Bytes({3, 1, 2, 3, 4}) : data;
      Read r(Tga(), Tga(rle ? 11 : 3, 8, 2, 2, c.descriptor, d));
      ASSERT_TRUE(r.ok);
      EXPECT_EQ(r.level[0], Bytes({c.topLeft, c.topRight, c.bottomLeft, c.bottomRight})) << c.descriptor;
    }
  }
  // A 32-bit top-down, right-to-left file: its first texel at the top right.
  Bytes px = {1, 2, 3, 4, 5, 6, 7, 8};
  Read r(Tga(), Tga(2, 32, 2, 1, 0x38, px));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.format, GR_FORMAT_ARGB_8888);
  EXPECT_EQ(r.level[0], Bytes({5, 6, 7, 8, 1, 2, 3, 4}));
}

TEST(ImgTga, FormatsAndMaps) {
  struct {
    unsigned type, depth, descriptor;
    GrFormat format;
  } cases[] = {{3, 8, 0, GR_FORMAT_L_8},        {3, 8, 8, GR_FORMAT_A_8},        {2, 8, 0, GR_FORMAT_L_8},
               {2, 15, 0, GR_FORMAT_RGB_555},   {2, 16, 0, GR_FORMAT_RGB_555},   {2, 16, 1, GR_FORMAT_ARGB_1555},
               {2, 24, 0, GR_FORMAT_RGB_888},   {2, 32, 8, GR_FORMAT_ARGB_8888}, {10, 24, 1, GR_FORMAT_RGB_888},
               {2, 24, 2, GR_FORMATS},          {2, 16, 9, GR_FORMATS},          {3, 16, 0, GR_FORMATS},
               {2, 12, 0, GR_FORMATS},          {4, 8, 0, GR_FORMATS},           {0x22, 24, 0, GR_FORMATS}};
  for (const auto& c : cases) {
    Read r(Tga(), Tga(c.type, c.depth, 2, 2, c.descriptor, Bytes(16, 0)));
    EXPECT_EQ(r.ok, c.format != GR_FORMATS) << c.type << " " << c.depth;
    if (r.ok) {
      EXPECT_EQ(r.format, c.format) << c.type << " " << c.depth;
    }
  }
  // Colour maps: 24-bit entries opaque; 16-bit entries' alpha from bit 15;
  // entries outside the map opaque black.
  Bytes map24 = {10, 20, 30, 40, 50, 60};
  Read r(Tga(), Tga(1, 8, 2, 1, 0, Bytes({0, 1}), map24, 24));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.palette[0], 0xFF1E140Au);
  EXPECT_EQ(r.palette[1], 0xFF3C3228u);
  EXPECT_EQ(r.palette[2], 0xFF000000u);
  Bytes map16 = {0xFF, 0x7F, 0x00, 0x80};
  r = Read(Tga(), Tga(1, 8, 2, 1, 0, Bytes({0, 1}), map16, 16));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.palette[0], 0x00FFFFFFu);
  EXPECT_EQ(r.palette[1], 0xFF000000u);
  // A true-colour file with a map: texels after the map.
  r = Read(Tga(), Tga(3, 8, 2, 1, 0, Bytes({7, 9}), map24, 24));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.level[0], Bytes({7, 9}));
  // Maps that do not fit 256 entries, of no entries, of other entry sizes.
  Bytes bad = Tga(1, 8, 2, 1, 0, Bytes({0, 1}), map24, 24);
  ImgStore16(&bad[3], 255);
  EXPECT_FALSE(Read(Tga(), bad).ok);
  bad[3] = 0, bad[4] = 0, bad[5] = 0;
  EXPECT_FALSE(Read(Tga(), bad).ok);
  EXPECT_FALSE(Read(Tga(), Tga(1, 8, 2, 1, 0, Bytes({0, 1}), map24, 8)).ok);
  EXPECT_FALSE(Read(Tga(), Tga(1, 8, 2, 1, 0, Bytes({0, 1}))).ok);  // mapped without a map
}

TEST(ImgTga, SizesAndFooter) {
  const Bytes exact = Tga(2, 24, 3, 2, 0, Bytes(18, 5));
  EXPECT_TRUE(Read(Tga(), exact).ok);
  EXPECT_FALSE(Read(Tga(), Bytes(exact.begin(), exact.end() - 1)).ok);
  EXPECT_FALSE(Read(Tga(), Tga(2, 24, 0, 2, 0, Bytes(18, 5))).ok);
  EXPECT_FALSE(Read(Tga(), Tga(2, 24, 4097, 1, 0, Bytes(3 * 4097, 5))).ok);
  // With the footer (any case) the data must fit before it.
  EXPECT_TRUE(Read(Tga(), Footer(exact)).ok);
  Bytes lower = Footer(exact);
  lower[lower.size() - 5] = 'i';
  EXPECT_TRUE(Read(Tga(), lower).ok);
  Bytes shortData = Footer(Bytes(exact.begin(), exact.end() - 1));
  EXPECT_FALSE(Read(Tga(), shortData).ok);
  // Extension offsets inside the file and past the data; the data ends there.
  Bytes ext = exact;
  ext.insert(ext.end(), 10, 0xEE);
  EXPECT_TRUE(Read(Tga(), Footer(ext, (uint32_t)exact.size())).ok);
  EXPECT_FALSE(Read(Tga(), Footer(ext, (uint32_t)exact.size() - 1)).ok);
  EXPECT_FALSE(Read(Tga(), Footer(ext, 0, 1000)).ok);
  // Run-length data ends at the extension area, not at the footer.
  Bytes rle = Tga(11, 8, 4, 1, 0, Bytes({0x81, 6}));
  size_t end = rle.size();
  rle.insert(rle.end(), {0x81, 9});
  Read r(Tga(), Footer(rle, (uint32_t)end));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.level[0], Bytes({6, 6, 0, 0}));
}

TEST(ImgTga, RunLengthClamps) {
  // A run past the last texel stops there; packets cross rows.
  Read r(Tga(), Tga(11, 8, 2, 2, 0x20, Bytes({0x01, 1, 2, 0xFF, 3})));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.level[0], Bytes({1, 2, 3, 3}));
  // Truncated inside a raw packet and inside a run's texel: zeros after.
  r = Read(Tga(), Tga(11, 8, 2, 2, 0x20, Bytes({0x03, 1, 2})));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.level[0], Bytes({1, 2, 0, 0}));
  r = Read(Tga(), Tga(10, 24, 2, 1, 0x20, Bytes({0x00, 1, 2, 3, 0x80, 4, 5})));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.level[0], Bytes({1, 2, 3, 0, 0, 0}));
}

TEST(ImgTga, WritesPackets) {
  // Two equal texels: one run packet of 2.
  Bytes f = WriteTga(Bytes({5, 6, 7, 5, 6, 7}), nullptr, GR_FORMAT_RGB_888, {2, 1});
  EXPECT_EQ(f[2], 10);
  EXPECT_EQ(Bytes(f.begin() + 18, f.end() - 26), Bytes({0x81, 5, 6, 7}));
  // Coded no shorter than plain: plain.
  EXPECT_EQ(WriteTga(Bytes({5, 5}), nullptr, GR_FORMAT_L_8, {2, 1})[2], 3);
  EXPECT_EQ(Bytes(f.end() - 18, f.end() - 1), Bytes({'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O', 'N', '-', 'X',
                                                    'F', 'I', 'L', 'E', '.'}));
  EXPECT_EQ(f.back(), 0);
  // 300 different texels: raw packets of 128, 128 and 44 texels; not
  // smaller, so written plain, rows bottom-up.
  Bytes level(300 * 2);
  for (size_t i = 0; i < level.size(); ++i)
    level[i] = (uint8_t)(i / 2 + i % 2 * 77);
  f = WriteTga(level, nullptr, GR_FORMAT_RGB_555, {300, 1});
  EXPECT_EQ(f[2], 2);
  EXPECT_EQ(Bytes(f.begin() + 18, f.end() - 26), level);
  Bytes twice = level;
  twice.insert(twice.end(), 600, 0);  // a second row of one colour
  f = WriteTga(twice, nullptr, GR_FORMAT_RGB_555, {300, 2});
  ASSERT_EQ(f[2], 10);
  // Bottom row first: one run of 128, 128, 44 (0xFF, 0xFF, 0xAB), then the raw packets.
  EXPECT_EQ(f[18], 0xFF);
  EXPECT_EQ(f[21], 0xFF);
  EXPECT_EQ(f[24], 0xAB);
  EXPECT_EQ(f[27], 127);
  EXPECT_EQ(f[27 + 1 + 256], 127);
  EXPECT_EQ(f[27 + 2 + 512], 43);
  EXPECT_EQ(Read(Tga(), f).level[0], twice);
  // Paletted: 24-bit entries when opaque, 32-bit with any translucent one.
  uint32_t palette[256];
  for (unsigned i = 0; i < 256; ++i)
    palette[i] = 0xFF000000u | i;
  f = WriteTga(Bytes({1, 2}), palette, GR_FORMAT_P_8, {2, 1});
  EXPECT_EQ(f[1], 1);
  EXPECT_EQ(f[7], 24);
  EXPECT_EQ(f[17], 8);
  EXPECT_EQ(f.size(), 18u + 768 + 2 + 26);
  palette[200] = 0x80FFFFFF;
  f = WriteTga(Bytes({1, 2}), palette, GR_FORMAT_P_8, {2, 1});
  EXPECT_EQ(f[7], 32);
  Read r(Tga(), f);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.palette[200], 0x80FFFFFFu);
  // Descriptors: the alpha bits.
  EXPECT_EQ(WriteTga(Bytes(4, 1), nullptr, GR_FORMAT_ARGB_8888, {1, 1})[17], 8);
  EXPECT_EQ(WriteTga(Bytes(2, 1), nullptr, GR_FORMAT_ARGB_1555, {1, 1})[17], 1);
  EXPECT_EQ(WriteTga(Bytes(1, 1), nullptr, GR_FORMAT_A_8, {1, 1})[17], 8);
  // Other formats, levels, sides past 16 bits.
  CArray<uint8_t> out;
  Bytes wide(65536, 0);
  const void* bits[1] = {wide.data()};
  EXPECT_FALSE(ImgTgaWrite(bits, nullptr, GR_FORMAT_RGB_565, {2, 1}, 1, &out));
  EXPECT_FALSE(ImgTgaWrite(bits, nullptr, GR_FORMAT_L_8, {2, 1}, 2, &out));
  EXPECT_FALSE(ImgTgaWrite(bits, nullptr, GR_FORMAT_L_8, {65536, 1}, 1, &out));
}
