// The texture cache on the recording back end: keys and modes, placeholders
// enlarged from the companion and replaced once the file arrives, missing,
// unreadable and oversized files, clearing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/gr/grtest.h"
#include "engine/gr/grtexture.h"
#include "ov/composite/compositedata.h"
#include "ov/composite/compositetex.h"

namespace {

struct ExpectList {
  uint32_t race, profession, type, count, first;
};
struct ExpectRecord {
  uint32_t id, flags, file[COMPOSITE_FILE_SLOTS];
};
struct ExpectCase {
  const char* file;
  uint32_t    parses, races, records;
};
#include "composite_expect.inc"

std::vector<uint8_t> ReadGen(const std::string& name) {
  std::ifstream f(std::string(OV_COMPOSITE_GEN_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(f.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

struct Desc {
  uint32_t width = 0, height = 0, levels = 0;
};

struct CompositeTexTest : GrFixture {
  HArchive archive = nullptr;
  void     SetUp() override {
    GrFixture::SetUp();
    Create();
    archive = ArchiveFileOpen(L"compositetex_test.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
  }
  void TearDown() override {
    CompositeTextureCacheClear();
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(L"compositetex_test.dat", nullptr);
    GrFixture::TearDown();
  }
  void Store(uint32_t id, const std::string& gen) {
    std::vector<uint8_t> bytes = ReadGen(gen);
    HFile                f     = FileOpenIdStream(nullptr, id, 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    ASSERT_TRUE(FileWriteAll(f, bytes.data(), static_cast<uint32_t>(bytes.size())));
    FileClose(f);
  }
  static uint32_t TexId(HGrTexture t) { return IGrTextureGetId(IGrTextureGet(t)); }
  static Desc     Describe(HGrTexture t) {
    uint32_t d[2] = {}, levels = 0, flags = 0;
    DdiTextureGetDesc(TexId(t), d, &levels, &flags);
    return Desc{d[0], d[1], levels};
  }
  static std::vector<uint32_t> Texels(HGrTexture t, uint32_t level, uint32_t w, uint32_t h) {
    std::vector<uint32_t> out(size_t(w) * h);
    Describe(t);  // waits for a file still being read
    DdiTextureBlt(TexId(t), out.data(), GR_FORMAT_ARGB_8888, int32_t(w * 4), level);
    return out;
  }
};

TEST_F(CompositeTexTest, HalfResolutionModesShareOneEntryKeyedWithBit31) {
  Store(501, "tex_half.tga");
  bool       ph = true;
  HGrTexture a  = CompositeTextureGet(500, COMPOSITE_TEX_HALF, &ph);
  EXPECT_FALSE(ph);
  EXPECT_EQ(8u, Describe(a).width);
  EXPECT_EQ(std::vector<uint32_t>(std::begin(kHalfTexels), std::end(kHalfTexels)), Texels(a, 0, 8, 8));
  // Mode 3 of 500 finds the same entry (no load of 500 itself).
  HGrTexture b = CompositeTextureGet(500, COMPOSITE_TEX_HALF_OF_FULL, &ph);
  EXPECT_FALSE(ph);
  EXPECT_EQ(1u, CompositeTextureCacheCount());
  EXPECT_EQ(8u, Describe(b).width);
  HandleClose(a);
  HandleClose(b);
}

TEST_F(CompositeTexTest, APlaceholderIsTheCompanionDoubledUntilTheFileArrives) {
  Store(301, "tex_half.tga");
  bool       ph = false;
  HGrTexture p  = CompositeTextureGet(300, COMPOSITE_TEX_PLACEHOLDER, &ph);
  ASSERT_TRUE(ph);
  Desc d = Describe(p);
  EXPECT_EQ(16u, d.width);
  EXPECT_EQ(16u, d.height);
  EXPECT_GE(d.levels, 2u);
  // Below the enlarged level, the companion unchanged.
  EXPECT_EQ(std::vector<uint32_t>(std::begin(kHalfTexels), std::end(kHalfTexels)), Texels(p, 1, 8, 8));
  // Asked again while the file is missing: the same placeholder.
  HGrTexture q = CompositeTextureGet(300, COMPOSITE_TEX_PLACEHOLDER, &ph);
  EXPECT_TRUE(ph);
  EXPECT_EQ(1u, CompositeTextureCacheCount());
  // A half-resolution request of a placeholder key is its own entry.
  HGrTexture h = CompositeTextureGet(300, COMPOSITE_TEX_HALF, &ph);
  EXPECT_FALSE(ph);
  EXPECT_EQ(2u, CompositeTextureCacheCount());
  // The file arrives: the next full request replaces the entry.
  Store(300, "tex_full.tga");
  HGrTexture r = CompositeTextureGet(300, COMPOSITE_TEX_PLACEHOLDER, &ph);
  EXPECT_FALSE(ph);
  EXPECT_EQ(std::vector<uint32_t>(std::begin(kFullTexels), std::end(kFullTexels)), Texels(r, 0, 16, 16));
  // Those holding the placeholder keep it until they ask again.
  EXPECT_EQ(std::vector<uint32_t>(std::begin(kHalfTexels), std::end(kHalfTexels)), Texels(p, 1, 8, 8));
  EXPECT_EQ(2u, CompositeTextureCacheCount());
  for (HGrTexture t : {p, q, h, r})
    HandleClose(t);
}

TEST_F(CompositeTexTest, MissingUnreadableAndOversizedFilesAreLoadedPlainly) {
  LogCapture log;
  bool       ph = true;
  // Neither file nor companion: logged, cached as real.
  HGrTexture a = CompositeTextureGet(700, COMPOSITE_TEX_PLACEHOLDER, &ph);
  EXPECT_FALSE(ph);
  EXPECT_EQ(1, log.Count("Composite texture file 700 missing."));
  HGrTexture b = CompositeTextureGet(700, COMPOSITE_TEX_FULL, &ph);
  EXPECT_EQ(1, log.Count("Composite texture file 700 missing."));
  // A companion that is no image, and one whose double would be too large.
  Store(801, "tex_bad.tga");
  Store(901, "tex_wide.tga");
  HGrTexture c = CompositeTextureGet(800, COMPOSITE_TEX_PLACEHOLDER, &ph);
  EXPECT_FALSE(ph);
  EXPECT_TRUE(log.Has("Composite texture 800: companion unreadable"));
  HGrTexture d = CompositeTextureGet(900, COMPOSITE_TEX_PLACEHOLDER, &ph);
  EXPECT_FALSE(ph);
  EXPECT_TRUE(log.Has("Composite texture 900: companion of 4096 x 4 too large"));
  for (HGrTexture t : {a, b, c, d})
    HandleClose(t);
}

TEST_F(CompositeTexTest, ClearingDropsEntriesButNotTexturesInUse) {
  Store(300, "tex_full.tga");
  HGrTexture held = CompositeTextureGet(300, COMPOSITE_TEX_FULL, nullptr);
  HGrTexture skin = CompositeTextureGet(300, COMPOSITE_TEX_FULL, nullptr);
  CompositeMonsterSkinAdd(42, skin);
  HandleClose(skin);
  HGrTexture found = CompositeMonsterSkinFind(42);
  EXPECT_TRUE(found);
  HandleClose(found);
  CompositeTextureCacheClear();
  EXPECT_EQ(0u, CompositeTextureCacheCount());
  EXPECT_EQ(nullptr, CompositeMonsterSkinFind(42));
  EXPECT_EQ(std::vector<uint32_t>(std::begin(kFullTexels), std::end(kFullTexels)), Texels(held, 0, 16, 16));
  HandleClose(held);
}

}  // namespace
