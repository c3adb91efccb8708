// Plain and monster models on the recording back end, with the character
// client's class records and the mission map as doubles.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/gr/grtest.h"
#include "engine/gr/grtex2d.h"
#include "engine/gr/grtexture.h"
#include "ov/composite/composite.h"
#include "ov/composite/compositemodel.h"
#include "ov/composite/compositetex.h"
#include "ov/composite/testing/compositedoubles.h"
#include "ov/const/const.h"

using namespace compositedouble;

namespace {

#include "monster.inc"

constexpr uint32_t kSkinFile  = 0x7100;
constexpr uint32_t kModelFile = 0x7200;  // not in the archive: the placeholder model

struct CompositeModelTest : GrFixture {
  HArchive archive = nullptr;
  void     SetUp() override {
    GrFixture::SetUp();
    Create();
    archive = ArchiveFileOpen(L"compositemodel_test.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
    Reset();
  }
  void TearDown() override {
    CompositeTextureCacheClear();
    ModelShutdown();
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(L"compositemodel_test.dat", nullptr);
    GrFixture::TearDown();
  }
};

// An uncompressed 32-bit TGA of one colour.
void StoreSolidTga(uint32_t fileId, uint32_t w, uint32_t h, uint32_t argb) {
  std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h),
                              uint8_t(h >> 8), 32, 0x28};
  for (uint32_t i = 0; i < w * h; ++i)
    for (uint32_t shift : {0u, 8u, 16u, 24u})
      tga.push_back(uint8_t(argb >> shift));
  HFile f = FileOpenIdStream(nullptr, fileId, 0, FILE_OPEN_WRITE, nullptr);
  ASSERT_TRUE(f);
  ASSERT_TRUE(FileWriteAll(f, tga.data(), (uint32_t)tga.size()));
  FileClose(f);
}

void Settle() {
  for (int i = 0; i < 500 && GrTextureFilesWaiting(); ++i) {
    IGrTextureUpdateFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (int i = 0; i < 4; ++i)
    IGrTextureUpdateFrame();
}

uint32_t TexId(HGrTexture t) { return IGrTextureGetId(IGrTextureGet(t)); }

// Texel (0, 0) of an uncompressed 32-bit texture.
uint32_t FirstTexel(HGrTexture t) {
  const CIGrTexture2dData* d = IGrTexture2dGet(t);
  return d && d->m_bits ? static_cast<const uint32_t*>(d->m_bits[0])[0] : 0;
}

}  // namespace

// Byte 3 of the class value is the scale in percent; 0 (no value) is 100.
TEST(CompositeModel, MonsterScaleIsByteThreeInPercent) {
  const struct {
    uint32_t value;
    float    scale;
  } cases[] = {{0, 1.0f}, {0x64000000u, 1.0f}, {0x96000000u, 1.5f}, {0x78FFFFFFu, 1.2f}, {0x50000000u, 0.8f}};
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(c.scale, CompositeMonsterScale(c.value)) << std::hex << c.value;
}

// Two monsters of one hue-shifted class share one skin texture, adjusted
// once (as a second copy of the file adjusted once by the graphics layer);
// the cache holds it under the class id.
TEST_F(CompositeModelTest, MonstersOfAShiftedClassShareOneSkinAdjustedOnce) {
  StoreSolidTga(kSkinFile, 8, 8, 0xFFC04020u);
  g_class.modelFileId = kModelFile;
  g_class.skinFileId  = kSkinFile;
  g_classValue        = 0x64E61432u;  // hue 50, saturation +20, lightness -26, 100 %
  GrTextureSetModificationLimit(false);
  HModel first = CompositeBuildMonsterModel(1, 0x20000003, GrPoint3{0, 0, 0});
  ASSERT_TRUE(first);
  Settle();
  HModel second = CompositeBuildMonsterModel(2, 0x20000003, GrPoint3{0, 0, 0});
  ASSERT_TRUE(second);
  Settle();
  HGrTexture a = ModelGetBlitTexture(first, 0), b = ModelGetBlitTexture(second, 0);
  HGrTexture cached = CompositeMonsterSkinFind(0x20000003);
  ASSERT_TRUE(a && b && cached);
  EXPECT_EQ(TexId(a), TexId(b));
  EXPECT_EQ(TexId(a), TexId(cached));

  wchar_t name[3];
  FileIdToName(kSkinFile, name);
  HGrTexture reference = GrTextureLoad(name, GR_TEXTURE_ENABLE_MODIFICATION);
  Settle();
  GrTextureAdjustColor(reference, 0.0f, 1.0f, 50 * 0.0628f, 1.2f, 0.74f);
  Settle();
  EXPECT_NE(0xFFC04020u, FirstTexel(reference));
  EXPECT_EQ(FirstTexel(reference), FirstTexel(a));
  GrTextureSetModificationLimit(true);
  for (HGrTexture t : {a, b, cached, reference})
    HandleClose(t);
  HandleClose(first);
  HandleClose(second);
}

// A class without its own skin: no skin is cached; with a hue shift the
// model's missing skin texture is logged. More than seven composite ids are
// cut to seven, logged with 7.
TEST_F(CompositeModelTest, MissingSkinAndTooManyCompositeIdsAreLogged) {
  LogCapture log;
  g_class.modelFileId = kModelFile;
  g_classValue        = 0x96000010u;
  HModel plain        = CompositeBuildMonsterModel(1, 0x20000004, GrPoint3{0, 0, 0});
  ASSERT_TRUE(plain);
  EXPECT_TRUE(log.Has("Monster class 536870916 specifies a hue shift but model does not use MODEL_TEX_BLITID_SKIN.  FileId=7200."));
  EXPECT_FALSE(CompositeMonsterSkinFind(0x20000004));

  g_class.flags = 0x4;
  g_geometry    = {1, 2, 3, 4, 5, 6, 7};
  HModel seven  = CompositeBuildMonsterModel(1, 0x20000005, GrPoint3{0, 0, 0});
  ASSERT_TRUE(seven);
  EXPECT_FALSE(log.Has("composite ids and the model geometry was truncated"));
  g_geometry.push_back(8);
  HModel eight = CompositeBuildMonsterModel(1, 0x20000005, GrPoint3{0, 0, 0});
  ASSERT_TRUE(eight);
  EXPECT_TRUE(log.Has("returned more than 7 composite ids and the model geometry was truncated."));
  // A plain composite's model, with and without its one geometry file.
  HModel p0 = CompositeBuildPlainModel(kModelFile, 0, GrPoint3{0, 0, 0});
  HModel p1 = CompositeBuildPlainModel(kModelFile, 0x7300, GrPoint3{0, 0, 0});
  EXPECT_TRUE(p0 && p1);
  for (HModel m : {plain, seven, eight, p0, p1})
    HandleClose(m);
}

// A monster class the server names without a model file (id 0 has no file
// name) or without a class record gets no model, logged; its composite is
// made without one and closes.
TEST_F(CompositeModelTest, ClassWithoutModelFileOrRecordGetsNoModel) {
  const struct {
    bool        noRecord;
    const char* logged;
  } cases[] = {{false, "Composite: monster class 0x20000007 has no model file; no model"},
               {true, "Composite: monster class 0x20000007 has no class record; no model"}};
  for (const auto& c : cases) {
    LogCapture log;
    Reset();
    g_noClass    = c.noRecord;
    g_classValue = 0x96000000u;
    EXPECT_FALSE(CompositeBuildMonsterModel(1, 0x20000007, GrPoint3{0, 0, 0})) << c.logged;
    EXPECT_TRUE(log.Has(c.logged));
    HModel     model = reinterpret_cast<HModel>(1);
    float      scale = 0;
    HComposite h     = CompositeCreateMonster(1, 0x20000007, GrPoint3{0, 0, 0}, &model, &scale);
    ASSERT_TRUE(h);
    EXPECT_FALSE(model);
    EXPECT_FLOAT_EQ(1.5f, scale);
    EXPECT_FALSE(CompositeGetModel(h));
    HandleClose(h);
  }
  Reset();
}

// The realm's monster from the world pack's generator: its class record
// names the model file and the skin, its class lists the geometry. The
// monster is the combined model (valid, of the skeleton's cylinder, with
// the character animation set's still sequence), skinned with the
// generated 64 x 64 skin, which the class's cache keeps.
TEST_F(CompositeModelTest, TheRealmsMonsterIsItsGeneratedModel) {
  std::ifstream              f(std::string(OV_COMPOSITE_GEN_DIR) + "/monster.pak", std::ios::binary);
  const std::vector<uint8_t> pack(std::istreambuf_iterator<char>(f), {});
  ASSERT_GE(pack.size(), 8u);
  uint32_t count = 0;
  memcpy(&count, pack.data() + 4, 4);
  ASSERT_EQ(3u, count);
  size_t at = 8;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t head[2];
    ASSERT_LE(at + 8, pack.size());
    memcpy(head, pack.data() + at, 8);
    ASSERT_LE(at + 8 + head[1], pack.size());
    HFile file = FileOpenIdStream(nullptr, head[0], 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(file);
    ASSERT_TRUE(FileWriteAll(file, pack.data() + at + 8, head[1]));
    FileClose(file);
    at += 8 + head[1];
  }
  g_class.flags       = kMonsterClassFlags;
  g_class.modelFileId = kMonsterModel;
  g_class.skinFileId  = kMonsterSkin;
  g_geometry          = {kMonsterGeometry};
  LogCapture log;
  HModel     model = nullptr;
  float      scale = 0;
  HComposite h     = CompositeCreateMonster(1, 0x20000001, GrPoint3{0, 0, 0}, &model, &scale);
  ASSERT_TRUE(h);
  ASSERT_TRUE(model);
  Settle();
  EXPECT_TRUE(ModelIsValid(model));
  EXPECT_FLOAT_EQ(1.0f, scale);
  float radius = 0, top = 0, bottom = 0;
  ModelGetBoundCylinder(model, 0, &radius, &top, &bottom);
  EXPECT_FLOAT_EQ(18.0f, radius);
  CArray<uint32_t> sequences;
  ModelGetSequences(model, &sequences);
  EXPECT_GT(sequences.Count(), 1u);
  EXPECT_TRUE(std::find(sequences.begin(), sequences.end(), 0x51u) != sequences.end());
  // The walk's (animation 17) and the run's (18) sequences in the unarmed
  // style (letter index 19: id 19 + 23 x key - 0x20000000) carry the feet's
  // events, 2 and 6, where the legs swing furthest: a quarter and three
  // quarters into the 1 s walk and the 0.6 s run.
  struct Feet {
    uint32_t key;
    float    first, second;
  } feet[] = {{0x365BE353u, 0.25f, 0.75f}, {0x337428C9u, 0.15f, 0.45f}};
  for (const Feet& f : feet) {
    const uint32_t id = 19u + 23u * f.key - 0x20000000u;
    auto           at = std::find(sequences.begin(), sequences.end(), id);
    ASSERT_TRUE(at != sequences.end()) << std::hex << id;
    CArray<ModelSequenceKey> keys;
    ASSERT_EQ(2u, ModelGetSequenceInfo(model, (uint32_t)(at - sequences.begin()), &keys));
    EXPECT_EQ(2u, keys[0].value);
    EXPECT_NEAR(f.first, keys[0].time, 1e-5);
    EXPECT_EQ(6u, keys[1].value);
    EXPECT_NEAR(f.second, keys[1].time, 1e-5);
  }
  HGrTexture skin = ModelGetBlitTexture(model, 0);
  ASSERT_TRUE(skin);
  const CIGrTexture2dData* d = IGrTexture2dGet(skin);
  ASSERT_TRUE(d);
  EXPECT_EQ(64, (int)d->m_dims.x);
  EXPECT_EQ(64, (int)d->m_dims.y);
  HGrTexture cached = CompositeMonsterSkinFind(0x20000001);
  EXPECT_TRUE(cached);
  EXPECT_FALSE(log.Has("could not be created"));
  // Its parts are opaque: drawn with the opaque sort order the part asks
  // for, not blended into what is behind.
  EXPECT_FALSE(log.Has("not valid for translucent material"));
  for (HGrTexture t : {skin, cached})
    if (t)
      HandleClose(t);
  HandleClose(model);
  HandleClose(h);
}
