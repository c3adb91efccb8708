// The file readers against files of other tools, and every writer's files
// read back by our readers; the written files are left for Pillow
// (check_written.py) in img_written beside the test program, since the
// test's own folder goes when it ends.
#include <cstdio>
#include <filesystem>

#include "engine/gr/img/imgcodec_test.h"

using namespace imgtest;

namespace {
#include "engine/gr/img/testdata/img_codecs.inc"

std::string Ext(const char* name) { return std::string(name, 3); }

// DXT decoders round the interpolated colours differently (Pillow's and
// ours differ by one step): block texels may differ by 1 a channel.
bool Near(uint32_t a, uint32_t b, GrFormat f) {
  if (!(ImgFmtClassify(f) & IMG_FMT_COMPRESSED))
    return a == b;
  for (unsigned s = 0; s < 32; s += 8) {
    int d = (int)((a >> s) & 0xFF) - (int)((b >> s) & 0xFF);
    if (d < -1 || d > 1)
      return false;
  }
  return true;
}

}  // namespace

// Files of ImageMagick and Pillow (and ones built from them); the texels
// that the other tool decodes.
TEST(ImgCodec, ReadsFilesOfOtherTools) {
  for (const CodecCase& c : kCodecCases) {
    SCOPED_TRACE(c.name);
    Read r(CodecOf(Ext(c.name)), c.bytes, c.size);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.format, c.format);
    EXPECT_EQ(r.dims.x, c.dims.x);
    EXPECT_EQ(r.dims.y, c.dims.y);
    unsigned kind = 0;
    if (Ext(c.name) == "dds") {
      GrFormat f;
      Coord2u d;
      unsigned l;
      ASSERT_TRUE(ImgDdsProbe(c.bytes, c.size, &f, &d, &l, &kind));
    }
    if (kind == IMG_DDS_CUBE) {
      // Six faces, each with its levels.
      ASSERT_EQ(r.levels * 6, c.levels);
      void*** faces = ImgMemAllocCube(r.format, r.dims, r.levels);
      ImgDdsDecodeCube(c.bytes, c.size, r.format, r.dims, r.levels, faces);
      size_t t = 0;
      for (unsigned f = 0; f < 6; ++f)
        for (unsigned i = 0; i < r.levels; ++i) {
          Coord2u d = {r.dims.x >> i ? r.dims.x >> i : 1, r.dims.y >> i ? r.dims.y >> i : 1};
          std::vector<uint32_t> argb = ToArgb(faces[f][i], nullptr, r.format, d);
          for (size_t k = 0; k < argb.size(); ++k, ++t)
            ASSERT_PRED3(Near, argb[k], c.argb[t], r.format) << "face " << f << " level " << i << " texel " << k;
        }
      FREE(faces);
      // Read as a plain image: the first face.
      for (size_t k = 0; k < r.argb.size(); ++k)
        ASSERT_PRED3(Near, r.argb[k], c.argb[k], r.format);
      continue;
    }
    ASSERT_EQ(r.levels, c.levels);
    for (size_t t = 0; t < r.argb.size(); ++t)
      ASSERT_PRED3(Near, r.argb[t], c.argb[t], r.format) << "texel " << t;
  }
}

namespace {

// Writes name.ext and the texels our reader gives (name.argb: B, G, R, A
// bytes of every level) and lists the file in written.txt with the bits a
// channel keeps and the difference allowed, for check_written.py.
void LeaveForPillow(FILE* list, const std::string& name, const Bytes& file, const Read& r, unsigned bits) {
  const unsigned slack = ImgFmtClassify(r.format) & IMG_FMT_COMPRESSED ? 1 : 0;
  FILE* f = fopen(name.c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(file.data(), 1, file.size(), f);
  fclose(f);
  f = fopen((name + ".argb").c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(r.argb.data(), 4, r.argb.size(), f);
  fclose(f);
  fprintf(list, "%s %u %u %u %u %u\n", std::filesystem::path(name).filename().string().c_str(), r.dims.x, r.dims.y, r.levels, bits, slack);
}

}  // namespace

// Every format a writer accepts: our reader gives back the level bytes
// (and palette); the files go to Pillow, which reads BMP, PCX, DCX, DDS
// (DXT and 8-bit channels), PSD and TGA.
TEST(ImgCodec, WritersRoundTrip) {
  std::error_code ec;
  std::filesystem::create_directories("../img_written", ec);
  FILE* list = fopen("../img_written/written.txt", "w");
  ASSERT_TRUE(list);
  const Coord2u dims = {16, 8};
  uint32_t palette[256];
  for (unsigned i = 0; i < 256; ++i)
    palette[i] = 0xFF000000u | (i * 0x3B1F07u & 0xFFFFFF);
  struct Case {
    const char* ext;
    GrFormat    format;
    unsigned    levels;
    // Bits a channel keeps for Pillow; 0: Pillow does not read it (nor
    // 8-bit DCX pages, whose rows it seeks from the file's start).
    unsigned pillowBits;
  } cases[] = {
      {"bmp", GR_FORMAT_XRGB_8888, 1, 8}, {"bmp", GR_FORMAT_RGB_888, 1, 8},  {"bmp", GR_FORMAT_RGB_565, 1, 5},
      {"bmp", GR_FORMAT_RGB_555, 1, 5},   {"bmp", GR_FORMAT_P_8, 1, 8},      {"pcx", GR_FORMAT_RGB_888, 1, 8},
      {"pcx", GR_FORMAT_L_8, 1, 8},       {"pcx", GR_FORMAT_P_8, 1, 8},      {"dcx", GR_FORMAT_P_8, 5, 0},
      {"dcx", GR_FORMAT_RGB_888, 3, 8},   {"dds", GR_FORMAT_ARGB_8888, 5, 8}, {"dds", GR_FORMAT_RGB_888, 3, 8},
      {"dds", GR_FORMAT_DXT1, 5, 8},      {"dds", GR_FORMAT_DXT3, 4, 8},     {"dds", GR_FORMAT_DXT5, 5, 8},
      {"dds", GR_FORMAT_XRGB_8888, 1, 0}, {"dds", GR_FORMAT_ARGB_4444, 2, 0}, {"dds", GR_FORMAT_ARGB_1555, 1, 0},
      {"dds", GR_FORMAT_RGB_565, 1, 0},   {"dds", GR_FORMAT_RGB_555, 1, 0},  {"dds", GR_FORMAT_AL_88, 1, 0},
      {"dds", GR_FORMAT_AL_44, 1, 0},     {"dds", GR_FORMAT_AL_8, 1, 0},     {"dds", GR_FORMAT_L_8, 1, 0},
      {"dds", GR_FORMAT_A_8, 1, 0},       {"dds", GR_FORMAT_VU_88, 1, 0},    {"dds", GR_FORMAT_DXT2, 1, 0},
      {"dds", GR_FORMAT_DXT4, 1, 0},      {"dds", GR_FORMAT_DXTA, 1, 0},     {"dds", GR_FORMAT_DXTL, 1, 0},
      {"dds", GR_FORMAT_DXTN, 1, 0},      {"psd", GR_FORMAT_ARGB_8888, 1, 8}, {"psd", GR_FORMAT_RGB_888, 1, 8},
      {"psd", GR_FORMAT_L_8, 1, 8},       {"psd", GR_FORMAT_P_8, 1, 8},      {"tga", GR_FORMAT_ARGB_8888, 1, 8},
      {"tga", GR_FORMAT_ARGB_1555, 1, 0}, {"tga", GR_FORMAT_RGB_888, 1, 8},  {"tga", GR_FORMAT_RGB_555, 1, 5},
      {"tga", GR_FORMAT_L_8, 1, 8},       {"tga", GR_FORMAT_A_8, 1, 0},      {"tga", GR_FORMAT_P_8, 1, 8},
  };
  unsigned n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ext) + " " + std::to_string(c.format));
    std::vector<Bytes> levels;
    std::vector<const void*> bits;
    for (unsigned i = 0; i < c.levels; ++i)
      levels.push_back(Pattern(c.format, dims, i, n + i));
    if (c.format == GR_FORMAT_ARGB_8888 && c.ext == std::string("tga"))
      memset(levels[0].data(), 0x31, 4 * 20);  // runs as well as literals
    // Colour halves in four-colour order: decoders differ on the others in
    // DXT3 and DXT5.
    const unsigned unit = ImgFmtClassify(c.format) & IMG_FMT_COMPRESSED ? (c.format == GR_FORMAT_DXT1 ? 8 : 16) : 0;
    for (Bytes& b : levels)
      for (size_t at = unit - 8; unit && at < b.size(); at += unit)
        b[at + 1] |= 0x80, b[at + 3] &= 0x7F;
    for (const Bytes& b : levels)
      bits.push_back(b.data());
    const Codec& codec = CodecOf(c.ext);
    Bytes file = Write(codec, bits.data(), palette, c.format, dims, c.levels);
    Read r(codec, file);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.format, c.format);
    ASSERT_EQ(r.levels, c.levels);
    for (unsigned i = 0; i < c.levels; ++i)
      EXPECT_EQ(r.level[i], levels[i]) << "level " << i;
    if (c.format == GR_FORMAT_P_8) {
      EXPECT_EQ(memcmp(r.palette, palette, sizeof(palette)), 0);
    }
    if (c.pillowBits)
      LeaveForPillow(list, "../img_written/written" + std::to_string(n) + "." + c.ext, file, r, c.pillowBits);
    ++n;
  }
  fclose(list);
}
