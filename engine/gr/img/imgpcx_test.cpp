#include "engine/gr/img/imgcodec_test.h"

using namespace imgtest;

namespace {

const Codec& Pcx() { return CodecOf("pcx"); }
const Codec& Dcx() { return CodecOf("dcx"); }

Bytes WritePcx(const Bytes& level, const uint32_t* palette, GrFormat f, Coord2u dims) {
  const void* bits[1] = {level.data()};
  return Write(Pcx(), bits, palette, f, dims, 1);
}

// A DCX of the given pages, with the terminator.
Bytes MakeDcx(const std::vector<Bytes>& pages, bool terminator = true) {
  Bytes out(4 + 4 * pages.size() + (terminator ? 4 : 0));
  ImgStore32(out.data(), 987654321);
  for (size_t i = 0; i < pages.size(); ++i) {
    ImgStore32(&out[4 + 4 * i], (uint32_t)out.size());
    out.insert(out.end(), pages[i].begin(), pages[i].end());
  }
  return out;
}

}  // namespace

TEST(ImgPcx, WritesRunsHeaderAndFooter) {
  uint32_t palette[256];
  for (unsigned i = 0; i < 256; ++i)
    palette[i] = 0x80000000u | i << 16 | (255 - i) << 8 | (i ^ 0x5A);
  // One byte of 200 alone, then 100 equal bytes: (193, 200), (255, v), (229, v).
  Bytes row(101, 7);
  row[0] = 200;
  Bytes f = WritePcx(row, palette, GR_FORMAT_P_8, {101, 1});
  const uint8_t codes[] = {193, 200, 255, 7, 229, 7};
  ASSERT_EQ(f.size(), 128u + sizeof(codes) + 769);
  EXPECT_EQ(Bytes(f.begin() + 128, f.begin() + 134), Bytes(codes, codes + 6));
  EXPECT_EQ(f[0], 10);
  EXPECT_EQ(f[1], 5);
  EXPECT_EQ(f[2], 1);
  EXPECT_EQ(f[3], 8);
  EXPECT_EQ(Le16(f, 8), 100u);
  EXPECT_EQ(Le16(f, 10), 0u);
  EXPECT_EQ(Le16(f, 12), 72u);
  EXPECT_EQ(f[65], 1);
  EXPECT_EQ(Le16(f, 66), 101u);
  EXPECT_EQ(Le16(f, 68), 1u);
  // The footer: 12, then red, green, blue (alpha dropped); entries 240-255
  // again in the header.
  const size_t foot = f.size() - 769;
  EXPECT_EQ(f[foot], 12);
  EXPECT_EQ(f[foot + 1 + 3 * 77], 77);
  EXPECT_EQ(f[foot + 1 + 3 * 77 + 1], 255 - 77);
  EXPECT_EQ(Bytes(f.begin() + 16, f.begin() + 64), Bytes(f.begin() + foot + 1 + 720, f.end()));
  // Grey: kind 2 and the ramp.
  f = WritePcx(row, nullptr, GR_FORMAT_L_8, {101, 1});
  EXPECT_EQ(Le16(f, 68), 2u);
  EXPECT_EQ(f[f.size() - 769 + 1 + 3 * 200 + 2], 200);
  // RGB: three planes of a row, red first.
  const uint8_t texels[] = {1, 2, 3, 4, 5, 6};  // B, G, R of two texels
  f = WritePcx(Bytes(texels, texels + 6), nullptr, GR_FORMAT_RGB_888, {2, 1});
  const uint8_t planes[] = {3, 6, 2, 5, 1, 4};
  ASSERT_EQ(f.size(), 128u + 6);
  EXPECT_EQ(Bytes(f.begin() + 128, f.end()), Bytes(planes, planes + 6));
  EXPECT_EQ(f[65], 3);

  // Other formats, several levels, sides past 16 bits: false.
  CArray<uint8_t> out;
  Bytes big(65536, 0);
  const void* bits[2] = {big.data(), big.data()};
  EXPECT_FALSE(ImgPcxWrite(bits, palette, GR_FORMAT_ARGB_8888, {2, 2}, 1, &out));
  EXPECT_FALSE(ImgPcxWrite(bits, palette, GR_FORMAT_L_8, {2, 2}, 2, &out));
  EXPECT_FALSE(ImgPcxWrite(bits, palette, GR_FORMAT_L_8, {65536, 1}, 1, &out));
  EXPECT_TRUE(ImgPcxWrite(bits, palette, GR_FORMAT_L_8, {65535, 1}, 1, &out));
}

TEST(ImgPcx, DecodingClampsRunsAndShortData) {
  Bytes level(4 * 2, 9);
  Bytes f = WritePcx(level, nullptr, GR_FORMAT_L_8, {4, 2});
  f.resize(128);
  // A run of 6 in a row of 4 ends with the row; a count of 0 writes
  // nothing; then the data ends: zeros.
  const uint8_t codes[] = {198, 5, 192, 8, 3};
  f.insert(f.end(), codes, codes + 5);
  f.resize(128 + 5);
  Read r(Pcx(), f);
  ASSERT_TRUE(r.ok);
  const uint8_t want[] = {5, 5, 5, 5, 3, 0, 0, 0};
  EXPECT_EQ(r.level[0], Bytes(want, want + 8));
}

TEST(ImgPcx, RefusesMalformedFiles) {
  uint32_t palette[256] = {};
  Bytes level(6 * 3, 1);
  const Bytes good = WritePcx(level, palette, GR_FORMAT_P_8, {6, 3});
  ASSERT_TRUE(Read(Pcx(), good).ok);
  auto with = [&](size_t at, uint16_t v) {
    Bytes b = good;
    ImgStore16(&b[at], v);
    return b;
  };
  EXPECT_FALSE(Read(Pcx(), with(66, 8)).ok);   // padded lines
  EXPECT_FALSE(Read(Pcx(), with(8, 4097)).ok);  // wider than IMG_MAX_SIDE
  EXPECT_FALSE(Read(Pcx(), with(4, 6)).ok);     // x min past x max
  EXPECT_FALSE(Read(Pcx(), with(68, 3)).ok);    // palette kind
  Bytes b = good;
  b[b.size() - 769] = 11;  // no footer mark
  EXPECT_FALSE(Read(Pcx(), b).ok);
  // Fewer bytes than one a row after the header and before the footer.
  b = good;
  b.erase(b.begin() + 128, b.end() - 769);
  b.insert(b.begin() + 128, 2, 0xC6);
  EXPECT_FALSE(Read(Pcx(), b).ok);
  b.insert(b.begin() + 128, 1, 0xC6);
  EXPECT_TRUE(Read(Pcx(), b).ok);
}

TEST(ImgDcx, PagesAreMipLevels) {
  auto page = [](uint32_t w, uint32_t h, uint8_t v) {
    Bytes level((size_t)w * h, v);
    return WritePcx(level, nullptr, GR_FORMAT_L_8, {w, h});
  };
  Bytes f = MakeDcx({page(64, 64, 1), page(32, 32, 2), page(16, 16, 3)});
  Read r(Dcx(), f);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.levels, 3u);
  EXPECT_EQ(r.dims.x, 64u);
  EXPECT_EQ(r.level[2], Bytes(256, 3));
  // A second page that is not the first halved.
  EXPECT_FALSE(Read(Dcx(), MakeDcx({page(64, 64, 1), page(64, 32, 2)})).ok);
  // Pages past the full chain are not levels.
  r = Read(Dcx(), MakeDcx({page(2, 2, 1), page(1, 1, 2), page(1, 1, 3), page(1, 1, 4)}));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.levels, 2u);
  // Without a terminator the list stops where the first page begins.
  r = Read(Dcx(), MakeDcx({page(4, 4, 1)}, false));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.levels, 1u);
  // Offsets out of order or past the file.
  Bytes bad = f;
  ImgStore32(&bad[8], Le32(bad, 12) + 1);
  EXPECT_FALSE(Read(Dcx(), bad).ok);
  bad = f;
  ImgStore32(&bad[12], (uint32_t)bad.size() + 5);
  EXPECT_FALSE(Read(Dcx(), bad).ok);
  // Only an offset list, the file ending in it.
  Bytes list(12, 0);
  ImgStore32(list.data(), 987654321);
  ImgStore32(&list[4], 8);
  ImgStore32(&list[8], 9);
  EXPECT_FALSE(Read(Dcx(), list).ok);
}

TEST(ImgDcx, KeepsTheFirstPagesPalette) {
  uint32_t p0[256], p1[256];
  for (unsigned i = 0; i < 256; ++i)
    p0[i] = 0xFF000000u | i, p1[i] = 0xFF000000u | i << 8;
  Bytes a(4, 1), b(1, 2);
  Bytes f = MakeDcx({WritePcx(a, p0, GR_FORMAT_P_8, {2, 2}), WritePcx(b, p1, GR_FORMAT_P_8, {1, 1})});
  Read r(Dcx(), f);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(memcmp(r.palette, p0, sizeof(p0)), 0);
}

TEST(ImgDcx, WritesOnePageALevel) {
  // Eleven levels of 1024 x 1024: eleven offsets, then the terminator.
  std::vector<Bytes> levels;
  std::vector<const void*> bits;
  for (unsigned i = 0; i < 11; ++i)
    levels.push_back(Bytes((size_t)ImgCalcFormatLevelSize(GR_FORMAT_L_8, {1024, 1024}, i), (uint8_t)i));
  for (const Bytes& l : levels)
    bits.push_back(l.data());
  Bytes f = Write(Dcx(), bits.data(), nullptr, GR_FORMAT_L_8, {1024, 1024}, 11);
  EXPECT_EQ(Le32(f, 0), 987654321u);
  EXPECT_EQ(Le32(f, 4), 4u + 44 + 4);
  for (unsigned i = 1; i < 11; ++i)
    EXPECT_GT(Le32(f, 4 + 4 * i), Le32(f, 4 * i));
  EXPECT_EQ(Le32(f, 48), 0u);
  Read r(Dcx(), f);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.levels, 11u);
  for (unsigned i = 0; i < 11; ++i)
    EXPECT_EQ(r.level[i], levels[i]) << i;
  // 1,024 pages: no terminator; more: false.
  std::vector<const void*> many(1025, levels[10].data());
  CArray<uint8_t> out;
  ASSERT_TRUE(ImgDcxWrite(many.data(), nullptr, GR_FORMAT_L_8, {1, 1}, 1024, &out));
  EXPECT_EQ(ImgLoad32(out.Ptr() + 4), 4u + 4096);
  EXPECT_FALSE(ImgDcxWrite(many.data(), nullptr, GR_FORMAT_L_8, {1, 1}, 1025, &out));
  EXPECT_FALSE(ImgDcxWrite(many.data(), nullptr, GR_FORMAT_L_8, {1, 1}, 0, &out));
  EXPECT_FALSE(ImgDcxWrite(many.data(), nullptr, GR_FORMAT_ARGB_8888, {1, 1}, 1, &out));
}
