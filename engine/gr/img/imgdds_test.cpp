#include "engine/gr/img/imgcodec_test.h"

using namespace imgtest;

namespace {

const Codec& Dds() { return CodecOf("dds"); }

// A file written from patterned levels.
Bytes WriteDds(GrFormat f, Coord2u dims, unsigned levels) {
  std::vector<Bytes> data;
  std::vector<const void*> bits;
  for (unsigned i = 0; i < levels; ++i)
    data.push_back(Pattern(f, dims, i, i));
  for (const Bytes& b : data)
    bits.push_back(b.data());
  return Write(Dds(), bits.data(), nullptr, f, dims, levels);
}

struct Probed {
  bool     ok;
  GrFormat format;
  Coord2u  dims;
  unsigned levels, kind;
};

Probed Probe(const Bytes& b) {
  Probed p = {};
  p.ok = ImgDdsProbe(b.data(), b.size(), &p.format, &p.dims, &p.levels, &p.kind);
  return p;
}

Bytes With(Bytes b, size_t at, uint32_t v) {
  ImgStore32(&b[at], v);
  return b;
}

}  // namespace

TEST(ImgDds, WritesTheHeaderFields) {
  Bytes f = WriteDds(GR_FORMAT_ARGB_8888, {8, 4}, 3);
  EXPECT_EQ(Le32(f, 0), 0x20534444u);
  EXPECT_EQ(Le32(f, 4), 124u);
  EXPECT_EQ(Le32(f, 8), 0x1007u | 0x8 | 0x20000);
  EXPECT_EQ(Le32(f, 20), 32u);  // pitch
  EXPECT_EQ(Le32(f, 28), 3u);
  EXPECT_EQ(Le32(f, 80), 0x41u);
  EXPECT_EQ(Le32(f, 88), 32u);
  EXPECT_EQ(Le32(f, 92), 0xFF0000u);
  EXPECT_EQ(Le32(f, 96), 0xFF00u);
  EXPECT_EQ(Le32(f, 100), 0xFFu);
  EXPECT_EQ(Le32(f, 104), 0xFF000000u);
  EXPECT_EQ(Le32(f, 108), 0x401008u);
  EXPECT_EQ(f.size(), 128u + 128 + 32 + 8);
  f = WriteDds(GR_FORMAT_A_8, {4, 4}, 1);
  EXPECT_EQ(Le32(f, 80), 0x2u);
  EXPECT_EQ(Le32(f, 8), 0x100Fu);
  EXPECT_EQ(Le32(f, 108), 0x1000u);
  f = WriteDds(GR_FORMAT_L_8, {4, 4}, 1);
  EXPECT_EQ(Le32(f, 80), 0x20000u);
  f = WriteDds(GR_FORMAT_DXT5, {8, 8}, 1);
  EXPECT_EQ(Le32(f, 8), 0x81007u);
  EXPECT_EQ(Le32(f, 20), 64u);  // linear size
  EXPECT_EQ(Le32(f, 80), 0x4u);
  EXPECT_EQ(Le32(f, 84), 0x35545844u);  // "DXT5"
  f = WriteDds(GR_FORMAT_VU_88, {4, 4}, 1);
  EXPECT_EQ(Le32(f, 80), 0x80000u);
  // An RGB 888 file has XRGB 8888's masks in 24 bits: read as RGB 888.
  f = WriteDds(GR_FORMAT_RGB_888, {4, 4}, 1);
  EXPECT_EQ(Le32(f, 88), 24u);
  EXPECT_EQ(Probe(f).format, GR_FORMAT_RGB_888);
  // Paletted and R 32F (no masks a reader maps back): false.
  CArray<uint8_t> out;
  uint8_t px[64] = {};
  const void* bits[1] = {px};
  EXPECT_FALSE(ImgDdsWrite(bits, nullptr, GR_FORMAT_P_8, {4, 4}, 1, &out));
  EXPECT_FALSE(ImgDdsWrite(bits, nullptr, GR_FORMAT_R_32F, {4, 4}, 1, &out));
  EXPECT_FALSE(ImgDdsWrite(bits, nullptr, GR_FORMAT_DXT1, {4, 4}, 0, &out));
}

TEST(ImgDds, LevelCounts) {
  // A DXT5 file of 9 levels whose data holds 3.
  Bytes f = WriteDds(GR_FORMAT_DXT5, {256, 256}, 9);
  uint64_t three = 0;
  for (unsigned i = 0; i < 3; ++i)
    three += ImgCalcFormatLevelSize(GR_FORMAT_DXT5, {256, 256}, i);
  Bytes cut(f.begin(), f.begin() + 128 + (size_t)three + 15);
  Probed p = Probe(cut);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.levels, 3u);
  Read r(Dds(), cut);
  EXPECT_EQ(r.level[2], Bytes(f.begin() + 128 + (size_t)three - 4096, f.begin() + 128 + (size_t)three));
  // Not even level 0: refused.
  EXPECT_FALSE(Probe(Bytes(f.begin(), f.begin() + 128 + 65535)).ok);
  // The count flag with a count of 0; without the flag one level whatever
  // the count says; a count of 4 billion is cut to the chain at once.
  EXPECT_FALSE(Probe(With(f, 28, 0)).ok);
  EXPECT_EQ(Probe(With(f, 8, 0x1007)).levels, 1u);
  EXPECT_EQ(Probe(With(f, 28, 0xFFFFFFFF)).levels, 9u);
  // A header size that would wrap past the data.
  EXPECT_FALSE(Probe(With(f, 4, 0xFFFFFFFF)).ok);
  EXPECT_FALSE(Probe(With(f, 4, 100)).ok);
  // A volume: its first slice, one level.
  p = Probe(With(f, 112, 0x200000));
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.kind, 1u);
  EXPECT_EQ(p.levels, 1u);
}

TEST(ImgDds, PixelFormats) {
  Bytes f = WriteDds(GR_FORMAT_VU_88, {4, 4}, 1);
  EXPECT_EQ(Probe(f).format, GR_FORMAT_VU_88);
  EXPECT_FALSE(Probe(With(f, 96, 0xFF0000)).ok);  // bump masks other than 0xFF, 0xFF00
  EXPECT_FALSE(Probe(With(f, 88, 32)).ok);
  // The FourCC field without its flag, and the flag without a field.
  Bytes d = WriteDds(GR_FORMAT_DXT1, {4, 4}, 1);
  EXPECT_FALSE(Probe(With(d, 80, 0)).ok);
  EXPECT_FALSE(Probe(With(d, 84, 0)).ok);
  EXPECT_FALSE(Probe(With(d, 84, 0x31545859)).ok);  // an unknown FourCC
  // Masks of 32-bit texels in 16-bit ones.
  Bytes x = WriteDds(GR_FORMAT_XRGB_8888, {4, 4}, 1);
  EXPECT_EQ(Probe(x).format, GR_FORMAT_XRGB_8888);
  EXPECT_FALSE(Probe(With(x, 88, 16)).ok);
  // The alpha mask counts only with an alpha flag.
  Bytes a = WriteDds(GR_FORMAT_ARGB_8888, {4, 4}, 1);
  EXPECT_EQ(Probe(With(a, 80, 0x40)).format, GR_FORMAT_XRGB_8888);
  // Required flags and the pixel format size.
  EXPECT_FALSE(Probe(With(a, 8, 0x1004)).ok);
  EXPECT_FALSE(Probe(With(a, 76, 24)).ok);
  EXPECT_FALSE(Probe(With(a, 16, 4097)).ok);
  EXPECT_FALSE(Probe(With(a, 12, 0)).ok);
}

TEST(ImgDds, CubeMaps) {
  const Coord2u dims = {8, 8};
  Bytes f = WriteDds(GR_FORMAT_DXT1, dims, 4);
  const size_t face = f.size() - 128;
  Bytes cube(f.begin(), f.begin() + 128);
  ImgStore32(&cube[112], 0xFE00);
  for (unsigned i = 0; i < 6; ++i) {
    Bytes body(face);
    for (size_t k = 0; k < face; ++k)
      body[k] = (uint8_t)(k * 3 + i * 41);
    cube.insert(cube.end(), body.begin(), body.end());
  }
  Probed p = Probe(cube);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.kind, 2u);
  EXPECT_EQ(p.levels, 4u);
  void*** faces = ImgMemAllocCube(p.format, p.dims, p.levels);
  ImgDdsDecodeCube(cube.data(), cube.size(), p.format, p.dims, p.levels, faces);
  for (unsigned i = 0; i < 6; ++i) {
    EXPECT_EQ(memcmp(faces[i][0], &cube[128 + i * face], 32), 0) << i;
    EXPECT_EQ(memcmp(faces[i][3], &cube[128 + i * face + 48], 8), 0) << i;
  }
  FREE(faces);
  // Five faces' bytes: refused, not read past the end.
  EXPECT_FALSE(Probe(Bytes(cube.begin(), cube.end() - 1)).ok);
  // Not all six faces present.
  EXPECT_FALSE(Probe(With(cube, 112, 0x7E00)).ok);
}
