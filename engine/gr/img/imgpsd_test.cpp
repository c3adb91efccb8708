#include "engine/gr/img/imgcodec_test.h"

using namespace imgtest;

namespace {

const Codec& Psd() { return CodecOf("psd"); }

void Be16(Bytes* b, uint32_t v) {
  b->push_back((uint8_t)(v >> 8));
  b->push_back((uint8_t)v);
}
void Be32(Bytes* b, uint32_t v) {
  Be16(b, v >> 16);
  Be16(b, v & 0xFFFF);
}

// A document of the given mode and channels; data follows the
// compression field as it stands.
Bytes Doc(unsigned mode, unsigned channels, uint32_t w, uint32_t h, unsigned compression, const Bytes& data,
          uint32_t colorModeBytes = 0) {
  Bytes b = {'8', 'B', 'P', 'S'};
  Be16(&b, 1);
  b.resize(12, 0);
  Be16(&b, channels);
  Be32(&b, h);
  Be32(&b, w);
  Be16(&b, 8);
  Be16(&b, mode);
  Be32(&b, colorModeBytes);
  b.resize(b.size() + colorModeBytes, 0);
  Be32(&b, 4);  // resources, skipped
  Be32(&b, 0xDEADBEEF);
  Be32(&b, 0);
  Be16(&b, compression);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Run-length data of one row a channel: the table, then the rows.
Bytes Rle(const std::vector<Bytes>& rows) {
  Bytes b;
  for (const Bytes& r : rows)
    Be16(&b, (uint32_t)r.size());
  for (const Bytes& r : rows)
    b.insert(b.end(), r.begin(), r.end());
  return b;
}

}  // namespace

TEST(ImgPsd, RunLengthRows) {
  // 0xFE 0x07: three 7s; 0x02 1 2 3: literals; 0x80 5: 129 fives.
  Bytes data = Rle({{0xFE, 7, 0x02, 1, 2, 3, 0x80, 5}});
  Read r(Psd(), Doc(1, 1, 135, 1, 1, data));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.format, GR_FORMAT_L_8);
  Bytes want = {7, 7, 7, 1, 2, 3};
  want.resize(135, 5);
  EXPECT_EQ(r.level[0], want);
}

TEST(ImgPsd, ChannelsGoToTheirBytes) {
  // Five channels (an extra mask): ARGB 8888 of the first four.
  Bytes planes;
  for (unsigned c = 0; c < 5; ++c)
    for (unsigned i = 0; i < 2; ++i)
      planes.push_back((uint8_t)(c * 16 + i));
  Read r(Psd(), Doc(3, 5, 2, 1, 0, planes));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.format, GR_FORMAT_ARGB_8888);
  const uint8_t want[] = {0x20, 0x10, 0x00, 0x30, 0x21, 0x11, 0x01, 0x31};
  EXPECT_EQ(r.level[0], Bytes(want, want + 8));
  // Greyscale with two channels: channel 0, one byte a texel.
  r = Read(Psd(), Doc(1, 2, 2, 1, 1, Rle({{1, 9, 8}, {1, 6, 6}})));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.format, GR_FORMAT_L_8);
  EXPECT_EQ(r.level[0], Bytes({9, 8}));
}

TEST(ImgPsd, WritesRawPlanes) {
  uint32_t palette[256];
  for (unsigned i = 0; i < 256; ++i)
    palette[i] = 0x7F000000u | i << 16 | (i / 2) << 8 | (255 - i);
  Bytes idx = {4, 5, 6, 7};
  const void* bits[1] = {idx.data()};
  Bytes f = Write(Psd(), bits, palette, GR_FORMAT_P_8, {2, 2}, 1);
  ASSERT_EQ(f.size(), 808u + 4);
  EXPECT_EQ(f[29], 0);  // colour-mode length 768
  EXPECT_EQ(f[28], 3);
  EXPECT_EQ(f[30 + 9], 9);          // red of entry 9
  EXPECT_EQ(f[30 + 256 + 9], 4);    // green
  EXPECT_EQ(f[30 + 512 + 9], 246);  // blue
  EXPECT_EQ(Bytes(f.begin() + 808, f.end()), idx);
  Read r(Psd(), f);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.palette[9], 0xFF000000u | (palette[9] & 0xFFFFFF));
  // ARGB 8888 keeps its alpha in byte 3.
  Bytes argb = {1, 2, 3, 4, 5, 6, 7, 8};
  bits[0] = argb.data();
  f = Write(Psd(), bits, nullptr, GR_FORMAT_ARGB_8888, {2, 1}, 1);
  const uint8_t planes[] = {3, 7, 2, 6, 1, 5, 4, 8};
  EXPECT_EQ(Bytes(f.begin() + 40, f.end()), Bytes(planes, planes + 8));
  EXPECT_EQ(Read(Psd(), f).level[0], argb);
  CArray<uint8_t> out;
  EXPECT_FALSE(ImgPsdWrite(bits, nullptr, GR_FORMAT_RGB_565, {2, 1}, 1, &out));
  EXPECT_FALSE(ImgPsdWrite(bits, nullptr, GR_FORMAT_L_8, {2, 1}, 2, &out));
}

TEST(ImgPsd, RefusesOrClampsMalformedDocuments) {
  const Bytes raw(6, 1);
  ASSERT_TRUE(Read(Psd(), Doc(1, 1, 3, 2, 0, raw)).ok);
  EXPECT_FALSE(Read(Psd(), Doc(1, 1, 3, 2, 0, Bytes(5, 1))).ok);  // a plane past the file
  EXPECT_FALSE(Read(Psd(), Doc(1, 1, 3, 2, 2, raw)).ok);           // compression 2
  EXPECT_FALSE(Read(Psd(), Doc(1, 0, 3, 2, 0, raw)).ok);           // no channels
  EXPECT_FALSE(Read(Psd(), Doc(2, 1, 3, 2, 0, raw, 767)).ok);      // indexed without 768 colours
  EXPECT_FALSE(Read(Psd(), Doc(2, 3, 3, 2, 0, raw, 768)).ok);      // indexed with three channels
  EXPECT_FALSE(Read(Psd(), Doc(3, 2, 3, 2, 0, raw)).ok);           // RGB with two
  EXPECT_FALSE(Read(Psd(), Doc(4, 1, 3, 2, 0, raw)).ok);           // CMYK
  EXPECT_FALSE(Read(Psd(), Doc(1, 1, 0, 2, 0, raw)).ok);
  EXPECT_FALSE(Read(Psd(), Doc(1, 1, 4097, 2, 0, raw)).ok);
  // A section length that runs past the file, one that would wrap.
  Bytes b = Doc(1, 1, 3, 2, 0, raw);
  b[30] = 0x7F;
  EXPECT_FALSE(Read(Psd(), b).ok);
  b[30] = 0xFF, b[31] = 0xFF, b[32] = 0xFF, b[33] = 0xFF;
  EXPECT_FALSE(Read(Psd(), b).ok);
  // The run-length table past the file.
  EXPECT_FALSE(Read(Psd(), Doc(1, 1, 3, 2, 1, Bytes(3, 0))).ok);
  // Rows that end early leave zeros; rows that overrun are cut; counts
  // past the file read what is there.
  Read r(Psd(), Doc(1, 1, 3, 3, 1, Rle({{0, 4}, {0xFD, 9, 2, 1, 2, 3}, {5, 1}})));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.level[0], Bytes({4, 0, 0, 9, 9, 9, 1, 0, 0}));
  Bytes trunc = Doc(1, 1, 2, 2, 1, Rle({{1, 7, 7}, {1, 8, 8}}));
  trunc.resize(trunc.size() - 2);
  r = Read(Psd(), trunc);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.level[0], Bytes({7, 7, 0, 0}));
}
