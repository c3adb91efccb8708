// Texture owners, format alternatives and cube textures through the back
// end's entries.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/gr/grtest.h"
#include "engine/gr/grtexture.h"

namespace {
#include "engine/gr/testdata/gr_image.inc"

// Drives cube textures and the format alternatives end to end: textures are made or loaded through
// the public calls, then read back through the back end's entries by data id. The fixture hooks a
// log sink into its set-up and collects messages in s_log, which is cleared there and again before
// each bad file, so a count of messages belongs to one step. A test has to close the handles it
// opens, because tear-down expects no cube data object to be left.
std::vector<std::wstring> s_log;
void Sink(int severity, const wchar_t* text) {
  // Severity 2 is what a failed cube file logs with; other severities are dropped so that they
  // cannot upset the message counts.
  if (severity == 2)
    s_log.push_back(text);
}

struct GrTexture : GrFixture {
  void SetUp() override {
    GrFixture::SetUp();
    s_log.clear();
    LogSinkRegister(Sink);
  }
  void TearDown() override {
    LogSinkUnregister(Sink);
    GrFixture::TearDown();
    // Checked after the base fixture is down: a handle left open keeps its owner, and through it
    // the data object, in the count.
    EXPECT_EQ(IGrTextureCubeCount(), 0u);
  }
  static uint32_t Id(HGrTextureCube cube) { return IGrTextureGetId(IGrTextureGet(cube)); }
  // Reads one level back as ARGB_8888. The blit looks at destLevels[level] and no other entry, so
  // the entries below it may stay null.
  static std::vector<uint32_t> Face(uint32_t id, unsigned face, unsigned level, Coord2u dims) {
    std::vector<uint32_t> out((size_t)dims.x * dims.y);
    std::vector<void*>    levels(level + 1, nullptr);
    levels[level] = out.data();
    DdiTextureCubeBlt(id, face, levels.data(), GR_FORMAT_ARGB_8888, (int32_t)dims.x * 4, level);
    return out;
  }
  static void WriteFile(const char* name, const uint8_t* bytes, size_t n) {
    FILE* f = fopen(name, "wb");
    // In a helper this assertion returns from WriteFile alone; the calling test carries on and
    // fails later, at the load.
    ASSERT_TRUE(f);
    fwrite(bytes, 1, n, f);
    fclose(f);
  }
};

}  // namespace

TEST(GrTextureFormats, AlternativesFollowTheList) {
  const GrFormat N = GR_FORMATS;
  struct Case {
    GrFormat format;
    // Holds alternatives 1 onward and must end with N, which stops the loop below; the longest
    // lists use seven of the eight places.
    GrFormat expect[8];
  } cases[] = {
      {GR_FORMAT_RGB_565,
       {GR_FORMAT_RGB_555, GR_FORMAT_ARGB_1555, GR_FORMAT_ARGB_4444, GR_FORMAT_RGB_888, GR_FORMAT_XRGB_8888,
        GR_FORMAT_ARGB_8888, N}},
      {GR_FORMAT_DXT1, {GR_FORMAT_DXT3, GR_FORMAT_ARGB_1555, GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_8888, N}},
      {GR_FORMAT_AL_8, {GR_FORMAT_AL_88, GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_8888, N}},
      {GR_FORMAT_VU_88, {N}},
      {GR_FORMAT_ARGB_8888, {GR_FORMAT_ARGB_4444, N}},
      {GR_FORMAT_RGB_888,
       {GR_FORMAT_ARGB_8888, GR_FORMAT_RGB_565, GR_FORMAT_RGB_555, GR_FORMAT_ARGB_1555, GR_FORMAT_ARGB_4444, N}},
      {GR_FORMAT_XRGB_8888,
       {GR_FORMAT_RGB_565, GR_FORMAT_RGB_555, GR_FORMAT_ARGB_1555, GR_FORMAT_ARGB_4444, GR_FORMAT_RGB_888,
        GR_FORMAT_ARGB_8888, N}},
      {GR_FORMAT_RGB_555,
       {GR_FORMAT_ARGB_1555, GR_FORMAT_RGB_565, GR_FORMAT_ARGB_4444, GR_FORMAT_RGB_888, GR_FORMAT_XRGB_8888,
        GR_FORMAT_ARGB_8888, N}},
      {GR_FORMAT_DXTA, {GR_FORMAT_DXT5, GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_8888, N}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IGrTextureFormatAlternative(c.format, 0), c.format);
    for (unsigned i = 0;; ++i) {
      // expect[0] is alternative 1, hence the shift by one. The closing N is compared too, which
      // proves that the list ends there.
      EXPECT_EQ(IGrTextureFormatAlternative(c.format, i + 1), c.expect[i]) << c.format << " alternative " << i + 1;
      if (c.expect[i] == N)
        break;
    }
  }
  EXPECT_EQ(IGrTextureFormatAlternative(N, 0), N);
}

TEST_F(GrTexture, CubeFromMemoryGeneratesItsLevelsAndReportsThroughTheBackEnd) {
  Coord2u dims  = {8, 8};
  void*** faces = ImgMemAllocCube(GR_FORMAT_ARGB_8888, dims, 1);
  for (unsigned f = 0; f < 6; ++f)
    memcpy(faces[f][0], kCubeTexels[f][0], 256);
  HGrTextureCube cube = GrTextureCubeCreate(faces, GR_FORMAT_ARGB_8888, GrDims{8, 8}, 1, 0);
  // Without GR_TEXTURE_TRANSFER_OWNERSHIP the texels were copied, so the block still belongs to
  // the test.
  FREE(faces);
  uint32_t id = Id(cube);
  EXPECT_TRUE(DdiTextureIsValid(id));
  EXPECT_EQ(DdiTextureGetType(id), (uint32_t)DDI_TEXTURE_CUBE);
  uint32_t d[2], levels, flags, format, bpp;
  DdiTextureGetDesc(id, d, &levels, &flags);
  EXPECT_EQ(d[0], 8u);
  // One level was given, and the chain 8, 4, 2, 1 makes four.
  EXPECT_EQ(levels, 4u);
  EXPECT_EQ(DdiTextureGetFormat(id, 1, &format, &bpp), 1);
  EXPECT_EQ(format, (uint32_t)GR_FORMAT_ARGB_4444);
  EXPECT_EQ(bpp, 16u);
  // Past the last alternative the entry returns 0 and still writes the format, as GR_FORMATS.
  EXPECT_EQ(DdiTextureGetFormat(id, 2, &format, &bpp), 0);
  EXPECT_EQ(format, (uint32_t)GR_FORMATS);
  for (unsigned f = 0; f < 6; ++f)
    EXPECT_EQ(Face(id, f, 0, dims), std::vector<uint32_t>(kCubeTexels[f][0], kCubeTexels[f][0] + 64));
  // Level 1 is the image library's filter of level 0.
  void** ref = ImgMemAlloc(GR_FORMAT_ARGB_8888, dims, 2, nullptr);
  memcpy(ref[0], kCubeTexels[2][0], 256);
  ImgMipGenerate(ref, GR_FORMAT_ARGB_8888, &dims, nullptr, 1, 2);
  EXPECT_EQ(Face(id, 2, 1, Coord2u{4, 4}), std::vector<uint32_t>((uint32_t*)ref[1], (uint32_t*)ref[1] + 16));
  FREE(ref);
  HandleClose(cube);
  EXPECT_FALSE(DdiTextureIsValid(id));
}

TEST_F(GrTexture, CubeBlockIsTakenOverWhole) {
  Coord2u dims  = {4, 4};
  // A level count of 0 asks for the full chain, here 4 x 4, 2 x 2 and 1 x 1.
  void*** faces = ImgMemAllocCube(GR_FORMAT_DXT1, dims, 0);
  // DXT1 stores 4 x 4 texels in 8 bytes, and the smaller levels still take one whole block, so 8
  // bytes fill each of the three.
  for (unsigned f = 0; f < 6; ++f)
    for (unsigned l = 0; l < 3; ++l)
      memset(faces[f][l], 0, 8);
  HGrTextureCube cube = GrTextureCubeCreate(faces, GR_FORMAT_DXT1, GrDims{4, 4}, 3, GR_TEXTURE_TRANSFER_OWNERSHIP);
  // A zero block has colour 0 at every index, which decodes to opaque black. The block is not
  // freed here, since the texture now owns it.
  EXPECT_EQ(Face(Id(cube), 5, 2, Coord2u{1, 1})[0], 0xFF000000u);
  HandleClose(cube);
  // A block of one level is no full chain: copied, freed, levels generated.
  faces = ImgMemAllocCube(GR_FORMAT_DXT1, dims, 1);
  for (unsigned f = 0; f < 6; ++f)
    memset(faces[f][0], 0, 8);
  cube = GrTextureCubeCreate(faces, GR_FORMAT_DXT1, GrDims{4, 4}, 1, GR_TEXTURE_TRANSFER_OWNERSHIP);
  EXPECT_EQ(Face(Id(cube), 0, 2, Coord2u{1, 1})[0], 0xFF000000u);
  HandleClose(cube);
}

TEST_F(GrTexture, CubeFilesLoadOnceAndBadOnesAreTransparent) {
  WriteFile("cube8.dds", kFile_cube8_dds, sizeof kFile_cube8_dds);
  WriteFile("cube8x6.dds", kFile_cube8x6_dds, sizeof kFile_cube8x6_dds);
  WriteFile("plain.bmp", kFile_rgb8x4_bmp, sizeof kFile_rgb8x4_bmp);
  HGrTextureCube a = GrTextureCubeLoad(L"cube8.dds", 0);
  // Differs in case alone, so it finds the first request and its owner; the two handles are still
  // separate and both need closing.
  HGrTextureCube b = GrTextureCubeLoad(L"CUBE8.dds", 0);
  EXPECT_EQ(Id(a), Id(b));
  EXPECT_EQ(IGrTextureGet(a), IGrTextureGet(b));
  // The mip choice is part of the lookup key, so the same name gives a second data object.
  HGrTextureCube c = GrTextureCubeLoad(L"cube8.dds", GR_TEXTURE_NO_MIPS);
  EXPECT_NE(Id(a), Id(c));
  // The description waits for the read.
  uint32_t d[2], levels, flags;
  DdiTextureGetDesc(Id(a), d, &levels, &flags);
  EXPECT_EQ(d[0], 8u);
  EXPECT_EQ(levels, 4u);
  // Level l has 64 >> 2 * l texels: 64, 16, 4 and 1.
  for (unsigned l = 0; l < 4; ++l)
    EXPECT_EQ(Face(Id(a), 3, l, Coord2u{8u >> l, 8u >> l}),
              std::vector<uint32_t>(kCubeTexels[3][l], kCubeTexels[3][l] + (64 >> 2 * l)));
  DdiTextureGetDesc(Id(c), d, &levels, &flags);
  EXPECT_EQ(levels, 1u);

  struct Case {
    const wchar_t* name;
    const wchar_t* message;
  } cases[] = {
      {L"cube8x6.dds", L"Cube texture 'cube8x6.dds' dimensions not a power of two"},
      {L"plain.bmp", L"Cube texture 'plain.bmp' format unrecognized"},
      {L"missing.dds", L"Cube texture 'missing.dds' file not found"},
  };
  for (const Case& k : cases) {
    s_log.clear();
    HGrTextureCube bad = GrTextureCubeLoad(k.name, 0);
    DdiTextureGetDesc(Id(bad), d, &levels, &flags);
    // The limit turns a message that does not come into a failed count below instead of an endless
    // loop.
    for (unsigned i = 0; i < 60 && s_log.empty(); ++i)
      GrTextureCubePoll();
    // Must be an ASSERT: the next line indexes s_log[0].
    ASSERT_EQ(s_log.size(), 1u);
    EXPECT_NE(s_log[0].find(k.message), std::wstring::npos) << testing::PrintToString(s_log[0]);
    DdiTextureGetDesc(Id(bad), d, &levels, &flags);
    EXPECT_EQ(d[0], 4u);
    EXPECT_EQ(levels, 3u);
    // The top byte is alpha, and 0 there means transparent whatever the colour.
    for (uint32_t t : Face(Id(bad), 1, 0, Coord2u{4, 4}))
      EXPECT_EQ(t >> 24, 0u);
    EXPECT_EQ(Face(Id(bad), 1, 2, Coord2u{1, 1})[0] >> 24, 0u);
    HandleClose(bad);
  }
  HandleClose(a);
  HandleClose(b);
  HandleClose(c);
  remove("cube8.dds");
  remove("cube8x6.dds");
  remove("plain.bmp");
}

TEST_F(GrTexture, PendingArchiveCubeStaysPendingWithoutAMessage) {
  unsigned error   = 0;
  HArchive archive = ArchiveFileOpen(L"pending.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
  ASSERT_TRUE(archive) << error;
  FileSetDefaultArchive(archive);
  wchar_t name[3];
  // Names a file the new archive does not hold, so the request can neither finish nor fail.
  FileIdToName(0x123456, name);
  HGrTextureCube cube = GrTextureCubeLoad(name, 0);
  for (unsigned i = 0; i < 30; ++i)
    GrTextureCubePoll();
  EXPECT_TRUE(s_log.empty());
  uint32_t d[2], levels, flags;
  EXPECT_FALSE(IGrTextureIsReady(IGrTextureGet(cube)));
  DdiTextureGetDesc(Id(cube), d, &levels, &flags);
  EXPECT_EQ(d[0], 4u);
  EXPECT_EQ(levels, 1u);
  // Without bits the blit is the transparent block.
  EXPECT_EQ(Face(Id(cube), 0, 2, Coord2u{1, 1})[0] >> 24, 0u);
  // The cube goes before the archive, so its request is deleted while the archive is still open.
  HandleClose(cube);
  FileSetDefaultArchive(nullptr);
  HandleClose(archive);
  remove("pending.dat");
}

TEST_F(GrTexture, ReleaseCallbackRunsWhenTheOwnerGoes) {
  Coord2u dims  = {4, 4};
  void*** faces = ImgMemAllocCube(GR_FORMAT_ARGB_8888, dims, 1);
  HGrTextureCube cube = GrTextureCubeCreate(faces, GR_FORMAT_ARGB_8888, GrDims{4, 4}, 1, GR_TEXTURE_NO_MIPS);
  FREE(faces);
  static uint32_t s_released;
  s_released = 0;
  // The callback is a plain function pointer, so the lambda cannot capture; the result travels
  // through a static, reset above for repeated runs.
  GrTextureSetReleaseCallback(IGrTextureGet(cube), [](CIGrTexture*, uintptr_t user) { s_released = (uint32_t)user; }, 77);
  HGrTexture again = GrTextureGetHandle(cube);
  HandleClose(cube);
  // The second handle still holds the owner, so closing the first releases nothing.
  EXPECT_EQ(s_released, 0u);
  HandleClose(again);
  EXPECT_EQ(s_released, 77u);
}
