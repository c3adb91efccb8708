// Cube maps: chunks good and bad (sample headers of 20 bytes), a sample
// image that cannot be read replaced and logged, the nearest sample (first
// of equals), one shared grey fallback, and the general cube map by kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "base/rtl/testing/lebytes.h"
#include "engine/gr/grtest.h"
#include "engine/map/cubemap/cubemap.h"
#include "engine/gr/testdata/gr_image.inc"

namespace {

// Builds chunk bytes field by field; the default arguments give a good header, so a case overrides
// only the field it wants wrong.
struct Chunk : LeBytes {
  void Header(uint16_t count, uint32_t signature = 0x45425543, uint32_t version = 2, uint8_t tag = 0) {
    U32(signature);
    U32(version);
    U8(tag);
    U16(count);
  }
  // The size field and the image bytes agree here; cases that need a false size write the fields
  // by hand.
  void Sample(float x, float y, float z, uint32_t flags, const uint8_t* image, uint32_t size) {
    U32(size);
    F32(x);
    F32(y);
    F32(z);
    U32(flags);
    bytes.insert(bytes.end(), image, image + size);
  }
  CubeMapSet* Load() const { return CubeMapCreateFromData((uint32_t)bytes.size(), bytes.data()); }
};

// No readable image, so a sample holding it loads with the substitute texture and one log line.
const uint8_t kJunk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

struct CubeMapGr : GrFixture {
  void SetUp() override {
    GrFixture::SetUp();
    Create();
  }
};

TEST_F(CubeMapGr, SamplesTheirImagesAndRefusedChunks) {
  Chunk good;
  good.Header(3);
  good.Sample(0, 0, 0, 1, kFile_cube8_dds, sizeof kFile_cube8_dds);
  good.Sample(100, 0, 0, 0, kJunk, sizeof kJunk);
  good.Sample(200, 0, 0, 0, kFile_rgb8x4_bmp, sizeof kFile_rgb8x4_bmp);  // not a cube
  good.U8(255);
  // 11 bytes of header (4 + 4 + 1 + 2), 20 for each sample header, the images, and 1 for the end
  // tag.
  ASSERT_EQ(11u + 3 * 20 + sizeof kFile_cube8_dds + sizeof kJunk + sizeof kFile_rgb8x4_bmp + 1, good.bytes.size());
  GrLogCapture log;
  CubeMapSet*  set = good.Load();
  ASSERT_TRUE(set);
  ASSERT_EQ(3u, set->samples.size());
  for (const CubeMapSample& s : set->samples)
    EXPECT_TRUE(s.texture);
  EXPECT_EQ(200.0f, set->samples[2].x);
  EXPECT_EQ(1u, set->samples[0].flags);
  // One line each for the junk and the flat bitmap; the real cube logs nothing.
  ASSERT_EQ(2u, log.lines.size());
  EXPECT_EQ(L"Failed to load cubeMap sample cube texture data.", log.lines[0]);
  CubeMapDestroy(set);

  std::vector<std::pair<const char*, Chunk>> bad(7);
  bad[0].first = "signature";
  bad[0].second.Header(0, 0x46554342);
  bad[1].first = "version";
  bad[1].second.Header(0, 0x45425543, 1);
  bad[2].first = "field tag";
  bad[2].second.Header(0, 0x45425543, 2, 3);
  bad[3].first = "end tag";
  bad[3].second.Header(0);
  bad[4].first = "image size past the data";
  bad[4].second.Header(1);
  bad[4].second.U32(1000);
  // 16 bytes complete the sample header and 10 stand for the image. With the end tag added below,
  // 11 bytes are left against a claimed 1000.
  bad[4].second.bytes.resize(bad[4].second.bytes.size() + 16 + 10);
  bad[5].first = "count past the samples";
  // After the one sample only the end tag is left, too short for the second sample's size field.
  bad[5].second.Header(2);
  bad[5].second.Sample(0, 0, 0, 0, kJunk, sizeof kJunk);
  bad[6].first = "image size wrapping";
  bad[6].second.Header(1);
  // 16 short of 2 to the 32nd: added to a 32-bit offset it would step back by 16 and seem to fit.
  bad[6].second.U32(0xFFFFFFF0u);
  bad[6].second.bytes.resize(bad[6].second.bytes.size() + 40);
  // The header cases get a proper end tag, so that the header field is the only thing wrong with
  // them.
  for (size_t i = 0; i < 3; ++i)
    bad[i].second.U8(255);
  bad[3].second.U8(7);
  for (auto& [name, chunk] : bad) {
    // The sample cases are ended properly too, so a refusal cannot come from a lacking end tag.
    // The end tag case keeps its 7.
    if (std::string(name) != "end tag" && chunk.bytes.back() != 255)
      chunk.U8(255);
    EXPECT_EQ(nullptr, chunk.Load()) << name;
  }
  // Every prefix lacks at least the end tag, so each must be refused wherever the cut falls: in
  // the header, a sample header or an image.
  for (size_t n = 0; n < good.bytes.size(); n += 7)
    EXPECT_EQ(nullptr, CubeMapCreateFromData((uint32_t)n, good.bytes.data())) << n;
  EXPECT_EQ(nullptr, CubeMapCreateFromData(0, nullptr));
}

TEST_F(CubeMapGr, NearestSampleFirstOfEqualsAndOneGreyFallback) {
  CubeMapSet*          empty    = CubeMapCreate();
  const HGrTextureCube fallback = CubeMapGetNearest(empty, {0, 0, 0});
  ASSERT_TRUE(fallback);
  // The same handle for a far point shows that the second call made no new texture.
  EXPECT_EQ(fallback, CubeMapGetNearest(empty, {5000, -3, 1e30f}));
  EXPECT_EQ(nullptr, CubeMapGetByKind(empty, 1));
  CubeMapDestroy(empty);
  EXPECT_EQ(nullptr, CubeMapGetNearest(nullptr, {0, 0, 0}));

  Chunk c;
  c.Header(4);
  // Junk images will do, since only the choice of sample is checked here.
  c.Sample(-100, 0, 0, 0, kJunk, sizeof kJunk);
  c.Sample(100, 0, 0, 0, kJunk, sizeof kJunk);
  c.Sample(0, 500, 0, 0, kJunk, sizeof kJunk);
  c.Sample(100, 0, 0, 0, kJunk, sizeof kJunk);  // equal to the second
  c.U8(255);
  CubeMapSet* set = c.Load();
  ASSERT_TRUE(set);
  const auto& s = set->samples;
  // Squared distances are 9801 to the first sample and 10201 to the second.
  EXPECT_EQ(s[0].texture, CubeMapGetNearest(set, {-1, 0, 0}));
  EXPECT_EQ(s[1].texture, CubeMapGetNearest(set, {1, 0, 0}));
  // The second and fourth samples are both at distance 0, and the earlier one must win.
  EXPECT_EQ(s[1].texture, CubeMapGetNearest(set, {100, 0, 0}));
  EXPECT_EQ(s[0].texture, CubeMapGetNearest(set, {0, 0, 0}));  // -100 and 100 equal: the first
  // 200 squared is 40000 for the third sample, against 100 squared plus 300 squared, 100000, for
  // the others.
  EXPECT_EQ(s[2].texture, CubeMapGetNearest(set, {0, 300, 0}));
  // A set with samples answers from them and has no need to make the grey texture.
  EXPECT_FALSE(set->fallback);
  CubeMapDestroy(set);
}

TEST_F(CubeMapGr, GeneralCubeMapByKindIsANewReferenceToAFlaggedFirstSample) {
  // Bit 0 alone decides: 1 and 3 give the general cube map, 0 and 2 do not.
  for (uint32_t flags : {0u, 1u, 3u, 2u}) {
    Chunk c;
    c.Header(2);
    c.Sample(0, 0, 0, flags, kFile_cube8_dds, sizeof kFile_cube8_dds);
    // This one is always flagged, which proves that a flag on the second sample does not make up
    // for one absent on the first.
    c.Sample(9, 0, 0, 1, kFile_cube8_dds, sizeof kFile_cube8_dds);
    c.U8(255);
    CubeMapSet* set = c.Load();
    ASSERT_TRUE(set);
    EXPECT_EQ(nullptr, CubeMapGetByKind(set, 0));
    EXPECT_EQ(nullptr, CubeMapGetByKind(set, 2));
    HGrTextureCube general = CubeMapGetByKind(set, 1);
    if (!(flags & 1)) {
      EXPECT_EQ(nullptr, general) << flags;
      CubeMapDestroy(set);
      continue;
    }
    ASSERT_TRUE(general) << flags;
    // Compares the objects behind the handles, as a new reference need not be the same handle
    // value.
    EXPECT_EQ(HandleGetObject(set->samples[0].texture, HandleKey("grtx")), HandleGetObject(general, HandleKey("grtx")));
    CubeMapDestroy(set);
    // The caller's reference outlives the set.
    EXPECT_TRUE(HandleGetObject(general, HandleKey("grtx")));
    HandleClose(general);
  }
  EXPECT_EQ(nullptr, CubeMapGetByKind(nullptr, 1));
}

#ifdef OV_CUBEMAP_SEEDS
// The generator's chunk: its numpy DDS cubes decode; only the junk sample is
// replaced.
TEST_F(CubeMapGr, TheGeneratorsChunkLoads) {
  FILE* f = fopen(OV_CUBEMAP_SEEDS "/samples.cube", "rb");
  ASSERT_TRUE(f);
  // Room for 64 KB; the resize after the read then trims the buffer to the bytes the file really
  // gave.
  std::vector<uint8_t> bytes(1 << 16);
  bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
  fclose(f);
  GrLogCapture log;
  CubeMapSet*  set = CubeMapCreateFromData((uint32_t)bytes.size(), bytes.data());
  ASSERT_TRUE(set);
  ASSERT_EQ(3u, set->samples.size());
  // One line means one replaced image, so the other two samples decoded.
  EXPECT_EQ(1u, log.lines.size());
  EXPECT_EQ(4000.0f, set->samples[1].x);
  HGrTextureCube general = CubeMapGetByKind(set, 1);
  EXPECT_TRUE(general);
  HandleRelease(general);
  CubeMapDestroy(set);
}
#endif

}  // namespace
