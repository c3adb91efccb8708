// Components on the recording back end: the parts of the generated
// catalogue loaded with their flags, geometry and textures for each sex and
// resolution, stand-ins replaced once their files arrive, the blit textures'
// sizes and formats, and the tinted paint's work texture.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/gr/grtest.h"
#include "engine/gr/grtex2d.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/grtexture.h"
#include "ov/composite/composite.h"
#include "ov/composite/compositecomp.h"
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

const ExpectRecord* Record(uint32_t id) {
  for (const ExpectRecord& r : kExpectRecords)
    if (r.id == id)
      return &r;
  return nullptr;
}

struct CompositeCompTest : GrFixture {
  HArchive archive = nullptr;
  void     SetUp() override {
    GrFixture::SetUp();
    Create();
    // Each case starts as a frame does: the whole modification budget.
    IGrTextureResetModificationCount();
    archive = ArchiveFileOpen(L"compositecomp_test.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
    std::vector<uint8_t> cat = ReadGen("catalogue.bin");
    ASSERT_TRUE(CompositeDataParse(cat.data(), (uint32_t)cat.size()));
  }
  void TearDown() override {
    CompositeTextureCacheClear();
    CompositeDataFree();
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(L"compositecomp_test.dat", nullptr);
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
  static GrDims   Dims(HGrTexture t) {
    uint32_t d[2] = {}, levels = 0, flags = 0;
    DdiTextureGetDesc(TexId(t), d, &levels, &flags);
    return GrDims{d[0], d[1]};
  }
};

}  // namespace

TEST(CompositeComp, WorkTextureIsThePowerOfTwoBoxSquaredToItsWidth) {
  struct Case {
    uint32_t w, h, ew, eh;
  } cases[] = {{100, 40, 128, 64}, {40, 100, 128, 128}, {64, 64, 64, 64}, {1, 1, 1, 1}, {5, 3, 8, 4}, {3, 5, 8, 8}};
  for (const Case& c : cases) {
    GrDims d = CompositeWorkTextureDims(c.w, c.h);
    EXPECT_EQ(c.ew, d.width) << c.w << "x" << c.h;
    EXPECT_EQ(c.eh, d.height) << c.w << "x" << c.h;
  }
}

TEST_F(CompositeCompTest, BlitTexturesHaveTheSizeOfTheirIdAtEachResolution) {
  struct Case {
    uint32_t blitId, resolution, w, h;
  } cases[] = {{0, 0, 512, 256}, {0, 1, 256, 128}, {1, 0, 512, 512}, {1, 1, 256, 256}, {2, 0, 256, 128}, {2, 1, 128, 64}};
  const unsigned formats[] = {GR_FORMAT_DXT1, GR_FORMAT_DXT5, GR_FORMAT_DXT5};
  for (const Case& c : cases) {
    HGrTexture t = CompositeCreateBlitTexture(c.blitId, c.resolution, 0);
    ASSERT_TRUE(t);
    const CIGrTexture2dData* d = IGrTexture2dGet(t);
    EXPECT_EQ(c.w, d->m_dims.x) << c.blitId << "/" << c.resolution;
    EXPECT_EQ(c.h, d->m_dims.y) << c.blitId << "/" << c.resolution;
    EXPECT_EQ(formats[c.blitId], (unsigned)d->m_format);
    EXPECT_TRUE(d->m_flags & GR_TEXTURE_ENABLE_MODIFICATION);
    HandleClose(t);
  }
  for (uint32_t id = 3; id < 6; ++id)
    EXPECT_EQ(nullptr, CompositeCreateBlitTexture(id, 0, 0));
}

// Flags from the record (base parts always tinted; items by their masks or
// the tint-skin flag), the sex's geometry and a texture for each present
// file slot of the sex.
TEST_F(CompositeCompTest, SetReadsTheSexsFilesAndTintFlags) {
  LogCapture log;
  struct Case {
    uint32_t id, flags;
  } cases[] = {{10, COMPONENT_TINT_MAIN | COMPONENT_TINT_SKIN},
               {1000, COMPONENT_TINT_MAIN | COMPONENT_TINT_SKIN},
               {1001, 0},
               {1002, COMPONENT_TINT_SKIN},
               {1031, COMPONENT_TINT_MAIN | COMPONENT_TINT_SKIN | COMPONENT_OVERLAY}};
  for (const Case& c : cases)
    for (uint32_t sex = 0; sex < 2; ++sex)
      for (uint32_t res = 0; res < 2; ++res) {
        SCOPED_TRACE(testing::Message() << c.id << " sex " << sex << " res " << res);
        const ExpectRecord* rec = Record(c.id);
        ASSERT_TRUE(rec);
        CompositeComponent comp;
        bool               pending = true;
        comp.Set(c.id, sex, res, &pending);
        EXPECT_FALSE(pending);  // no file and no companion: loaded plainly, not a stand-in
        EXPECT_EQ(c.flags | (res ? COMPONENT_HALF : 0), comp.flags);
        bool overlay = false;
        EXPECT_EQ(rec->file[5 * sex], comp.GetGeometry(&overlay));
        EXPECT_EQ((c.flags & COMPONENT_OVERLAY) != 0, overlay);
        for (uint32_t i = 0; i < 4; ++i)
          EXPECT_EQ(rec->file[5 * sex + 1 + i] != 0, comp.texture[i] != nullptr) << i;
      }
  // An id past the catalogue (server data) leaves the component empty.
  CompositeComponent comp;
  bool               pending = true;
  comp.Set(60000, 0, 0, &pending);
  EXPECT_FALSE(pending);
  EXPECT_EQ(0u, comp.id);
  EXPECT_TRUE(log.Has("composite 60000 is not in the catalogue"));
}

// A main texture whose file is missing but whose companion is there stands
// in, pending; it stays pending until the file arrives, then is replaced.
TEST_F(CompositeCompTest, AStandInStaysPendingUntilItsFileArrives) {
  const ExpectRecord* rec = Record(1000);
  ASSERT_TRUE(rec);
  const uint32_t main = rec->file[1];
  Store(main + 1, "tex_half.tga");
  CompositeComponent comp;
  bool               pending = false;
  comp.Set(1000, 0, 0, &pending);
  EXPECT_TRUE(pending);
  EXPECT_EQ(1u << COMPONENT_PENDING_SHIFT, comp.flags & COMPONENT_PENDING_MASK);
  EXPECT_EQ(16u, Dims(comp.texture[0]).width);  // the 8 x 8 companion doubled
  bool still = false;
  comp.ReloadPending(&still);
  EXPECT_TRUE(still);
  HGrTexture standIn = comp.texture[0];
  Store(main, "tex_full.tga");
  comp.ReloadPending(&still);
  EXPECT_FALSE(still);
  EXPECT_EQ(0u, comp.flags & COMPONENT_PENDING_MASK);
  EXPECT_NE(standIn, comp.texture[0]);
  EXPECT_EQ(16u, Dims(comp.texture[0]).width);
  comp.ReloadPending(&still);
  EXPECT_FALSE(still);
}

// Clearing releases the textures and forgets the tints.
TEST_F(CompositeCompTest, ClearEmptiesTheComponent) {
  CompositeComponent comp;
  comp.Set(1000, 1, 0, nullptr);
  comp.SetColour1(ConstColorEntry{128, 64, 0, 64, 128});
  comp.SetItemColour(ConstColorShift{0.1f, 1, 0, 1, 1});
  EXPECT_TRUE(comp.hasColour1 && comp.hasColour2);
  comp.Clear();
  EXPECT_EQ(0u, comp.id);
  EXPECT_EQ(0u, comp.flags);
  EXPECT_FALSE(comp.hasColour1 || comp.hasColour2);
  for (HGrTexture t : comp.texture)
    EXPECT_EQ(nullptr, t);
}

namespace {

// The texel at (x, y) of level 0 of a DXT5 texture's bits.
uint32_t Dxt5Texel(HGrTexture t, uint32_t x, uint32_t y) {
  const CIGrTexture2dData* d = IGrTexture2dGet(t);
  if (!d->m_bits)
    return 0;
  const uint8_t* block = static_cast<const uint8_t*>(d->m_bits[0]) + ((y / 4) * (d->m_dims.x / 4) + x / 4) * 16;
  uint32_t       texels[16];
  ImgDxtDecodeBlock(texels, block, DXT_ALPHA_INTERPOLATED, DXT_COLOR_STRAIGHT);
  return texels[(y % 4) * 4 + x % 4];
}

HGrTexture Solid(uint32_t w, uint32_t h, uint32_t argbLeft, uint32_t argbRight) {
  std::vector<uint32_t> px(size_t(w) * h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      px[size_t(y) * w + x] = x < w / 2 ? argbLeft : argbRight;
  const void* levels[1] = {px.data()};
  return GrTextureCreate(levels, GR_FORMAT_ARGB_8888, GrDims{w, h}, 1,
                         GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_FORCE_MIP_LEVELS);
}

}  // namespace

// The armour part painted into a model's armour texture: untinted it is
// copied; tinted through a mask, the tint shows only where the mask is
// opaque (contrast 0 makes every channel 128), on the image layer's real
// blits (DXT5 work texture, mask into its alpha, blend keeping alpha).
TEST_F(CompositeCompTest, PaintCopiesOrTintsThroughTheMask) {
  HGrTexture blits[MODEL_NUM_TEX_BLITIDS] = {};
  blits[COMPOSITE_BLIT_ARMOR]             = CompositeCreateBlitTexture(COMPOSITE_BLIT_ARMOR, 0, 0);
  HModel model = ModelCreate(L"compositecomp_no_such_model", GrPoint3{0, 0, 0}, 0, blits);
  ASSERT_TRUE(model);
  HGrTexture part = Solid(16, 16, 0xFFFF0000u, 0xFFFF0000u);  // opaque red, exact in DXT5
  HGrTexture mask = Solid(16, 16, 0x00000000u, 0xFF000000u);  // the right half opaque
  HGrTexture target = ModelGetBlitTexture(model, COMPOSITE_BLIT_ARMOR);
  ASSERT_TRUE(target);
  // Profession 1, sex 0, component 0: the whole armour texture.
  CompositeTextureBlit(model, part, 1, 0, COMPOSITE_BLIT_ARMOR, 0, 0, COMPOSITE_BLT_COPY, nullptr, nullptr);
  EXPECT_EQ(0xFFFF0000u, Dxt5Texel(target, 1, 1));
  EXPECT_EQ(0xFFFF0000u, Dxt5Texel(target, 14, 14));
  const ConstColorShift grey = {0, 0, 0, 1, 1};
  CompositeTextureBlit(model, part, 1, 0, COMPOSITE_BLIT_ARMOR, 0, 0, COMPOSITE_BLT_COPY, &grey, mask);
  EXPECT_EQ(0xFFFF0000u, Dxt5Texel(target, 2, 5));  // mask clear: the part untinted
  const uint32_t t = Dxt5Texel(target, 13, 5);      // mask opaque: grey
  EXPECT_EQ(0xFFu, t >> 24);
  for (uint32_t shift : {16u, 8u, 0u})
    EXPECT_NEAR(128, int((t >> shift) & 0xFF), 6) << shift;
  // Without rectangles (blit id 3 has none) nothing is painted, no fault.
  CompositeTextureBlit(model, part, 1, 0, 3, 0, 0, COMPOSITE_BLT_COPY, &grey, mask);
  HandleClose(target);
  HandleClose(part);
  HandleClose(mask);
  HandleClose(model);
  HandleClose(blits[COMPOSITE_BLIT_ARMOR]);
  ModelShutdown();
}

// A part tinted whole (no mask) is tinted once per colour and painted again
// from the cache with the same texels as a part tinted afresh (the cache
// emptied); another colour or part makes another entry, the 32 most
// recently used stay, and the part texture itself keeps its texels.
TEST_F(CompositeCompTest, PartsTintedWholeAreKeptForLaterPaints) {
  HGrTexture blits[MODEL_NUM_TEX_BLITIDS] = {};
  blits[COMPOSITE_BLIT_ARMOR]             = CompositeCreateBlitTexture(COMPOSITE_BLIT_ARMOR, 0, 0);
  HModel model = ModelCreate(L"compositecomp_no_such_model", GrPoint3{0, 0, 0}, 0, blits);
  ASSERT_TRUE(model);
  HGrTexture part   = Solid(16, 16, 0xFFFF0000u, 0xFF00FF00u);  // red left, green right
  HGrTexture part2  = Solid(16, 16, 0xFF0000FFu, 0xFF0000FFu);
  HGrTexture target = ModelGetBlitTexture(model, COMPOSITE_BLIT_ARMOR);
  ASSERT_TRUE(target);
  CompositeTintCacheClear();
  GrTextureSetModificationLimit(false);
  const ConstColorShift grey = {0, 0, 0, 1, 1}, dark = {-0.25f, 1, 0, 1, 1};
  auto paint = [&](HGrTexture p, const ConstColorShift* colour) {
    CompositeTextureBlit(model, p, 1, 0, COMPOSITE_BLIT_ARMOR, 0, 0, COMPOSITE_BLT_COPY, colour, nullptr);
  };
  auto texels = [&] { return std::vector<uint32_t>{Dxt5Texel(target, 2, 5), Dxt5Texel(target, 13, 5)}; };
  paint(part, &grey);
  EXPECT_EQ(1u, CompositeWholeTintCacheCount());
  EXPECT_EQ(0u, CompositeTintCacheCount());
  const std::vector<uint32_t> fresh = texels();
  EXPECT_NEAR(int((fresh[0] >> 16) & 0xFF), int((fresh[0] >> 8) & 0xFF), 6);  // grey, not red
  paint(part, nullptr);  // the part itself is untouched
  EXPECT_EQ(0xFFFF0000u, Dxt5Texel(target, 2, 5));
  EXPECT_EQ(0xFF00FF00u, Dxt5Texel(target, 13, 5));
  paint(part, &grey);
  EXPECT_EQ(1u, CompositeWholeTintCacheCount());
  EXPECT_EQ(fresh, texels());
  paint(part, &dark);
  EXPECT_EQ(2u, CompositeWholeTintCacheCount());
  const std::vector<uint32_t> darker = texels();
  EXPECT_NE(fresh, darker);
  paint(part2, &grey);
  EXPECT_EQ(3u, CompositeWholeTintCacheCount());
  // Tinted afresh after the caches went: the same texels as from the cache.
  CompositeTextureCacheClear();
  EXPECT_EQ(0u, CompositeWholeTintCacheCount());
  paint(part, &dark);
  EXPECT_EQ(darker, texels());
  for (int i = 0; i < 40; ++i) {
    const ConstColorShift c = {i / 100.0f, 1, 0, 1, 1};
    paint(part, &c);
  }
  EXPECT_EQ(32u, CompositeWholeTintCacheCount());
  CompositeTextureCacheClear();
  GrTextureSetModificationLimit(true);
  IGrTextureResetModificationCount();
  HandleClose(target);
  HandleClose(part);
  HandleClose(part2);
  HandleClose(model);
  HandleClose(blits[COMPOSITE_BLIT_ARMOR]);
  ModelShutdown();
}

// The tint's work texture of a part through a mask in a colour is made once
// and painted again from the cache (the same texels), another colour or
// mask makes another; the cache keeps the 32 most recently used and empties
// with the texture caches.
TEST_F(CompositeCompTest, TintedWorkTexturesAreKeptForLaterPaints) {
  HGrTexture blits[MODEL_NUM_TEX_BLITIDS] = {};
  blits[COMPOSITE_BLIT_ARMOR]             = CompositeCreateBlitTexture(COMPOSITE_BLIT_ARMOR, 0, 0);
  HModel model = ModelCreate(L"compositecomp_no_such_model", GrPoint3{0, 0, 0}, 0, blits);
  ASSERT_TRUE(model);
  HGrTexture part   = Solid(16, 16, 0xFFFF0000u, 0xFFFF0000u);
  HGrTexture mask   = Solid(16, 16, 0x00000000u, 0xFF000000u);
  HGrTexture mask2  = Solid(16, 16, 0xFF000000u, 0x00000000u);
  HGrTexture target = ModelGetBlitTexture(model, COMPOSITE_BLIT_ARMOR);
  ASSERT_TRUE(target);
  CompositeTintCacheClear();
  GrTextureSetModificationLimit(false);  // every paint at once, past a frame's budget
  const ConstColorShift grey = {0, 0, 0, 1, 1}, dark = {-0.25f, 1, 0, 1, 1};
  auto paint = [&](const ConstColorShift* colour, HGrTexture m) {
    CompositeTextureBlit(model, part, 1, 0, COMPOSITE_BLIT_ARMOR, 0, 0, COMPOSITE_BLT_COPY, colour, m);
  };
  paint(&grey, mask);
  EXPECT_EQ(1u, CompositeTintCacheCount());
  const uint32_t first = Dxt5Texel(target, 13, 5);
  EXPECT_NEAR(128, int((first >> 16) & 0xFF), 6);
  paint(nullptr, nullptr);  // red again
  EXPECT_EQ(0xFFFF0000u, Dxt5Texel(target, 13, 5));
  paint(&grey, mask);
  EXPECT_EQ(1u, CompositeTintCacheCount());
  EXPECT_EQ(first, Dxt5Texel(target, 13, 5));
  paint(&dark, mask);
  EXPECT_EQ(2u, CompositeTintCacheCount());
  EXPECT_NE(first, Dxt5Texel(target, 13, 5));
  paint(&grey, mask2);
  EXPECT_EQ(3u, CompositeTintCacheCount());
  EXPECT_EQ(0xFFFF0000u, Dxt5Texel(target, 13, 5));  // that mask is clear on the right
  // Forty colours more: the 32 latest stay.
  for (int i = 0; i < 40; ++i) {
    const ConstColorShift c = {i / 100.0f, 1, 0, 1, 1};
    paint(&c, mask);
  }
  EXPECT_EQ(32u, CompositeTintCacheCount());
  CompositeTextureCacheClear();
  EXPECT_EQ(0u, CompositeTintCacheCount());
  GrTextureSetModificationLimit(true);
  IGrTextureResetModificationCount();
  HandleClose(target);
  HandleClose(part);
  HandleClose(mask);
  HandleClose(mask2);
  HandleClose(model);
  HandleClose(blits[COMPOSITE_BLIT_ARMOR]);
  ModelShutdown();
}

namespace {

// An uncompressed 32-bit TGA of one colour, top row first.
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

// Lets texture files finish loading and queued changes run, as frames do.
void Settle() {
  for (int i = 0; i < 500 && GrTextureFilesWaiting(); ++i) {
    IGrTextureUpdateFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (int i = 0; i < 4; ++i)
    IGrTextureUpdateFrame();
}

}  // namespace

// A tabard on a clear background: the emblem's alpha lands at x = 104 (52 at
// half resolution), y = 0, 64 (32) wide; a pattern without alpha and no
// style leave the rest clear.
TEST_F(CompositeCompTest, TabardEmblemLandsInTheRightThird) {
  EXPECT_EQ(104u, CompositeTabardEmblemX(0));
  EXPECT_EQ(52u, CompositeTabardEmblemX(1));
  const ConstCapePattern* cape = ConstGuildGetCapePattern(1);
  StoreSolidTga(cape->base, 256, 128, 0x00000000u);
  StoreSolidTga(ConstGuildGetCapeTrim(2), 256, 128, 0x00000000u);
  StoreSolidTga(ConstGuildGetEmblem(5), 64, 64, 0xFFFFFFFFu);
  const uint32_t tabard[7] = {0x12, 0x34, 0x56, 1, 2, 5, 0};
  for (uint32_t res = 0; res < 2; ++res) {
    SCOPED_TRACE(res);
    HGrTexture target = CompositeCreateTabardTexture(res);
    ASSERT_TRUE(target);
    GrTextureSetModificationLimit(false);
    CompositeDrawTabard(target, res, tabard, 0);
    Settle();
    const uint32_t x = CompositeTabardEmblemX(res), w = 64 >> res;
    EXPECT_EQ(0u, Dxt5Texel(target, x - 1, 3) >> 24);
    EXPECT_EQ(255u, Dxt5Texel(target, x, 3) >> 24);
    EXPECT_EQ(255u, Dxt5Texel(target, x + w - 1, (w - 1)) >> 24);
    EXPECT_EQ(0u, Dxt5Texel(target, x + w, 3) >> 24);
    EXPECT_EQ(0u, Dxt5Texel(target, x, w) >> 24);
    HandleClose(target);
    CompositeTextureCacheClear();
  }
  GrTextureSetModificationLimit(true);
}

// Guild data out of range and a call with nothing to paint: logged, no fault.
TEST_F(CompositeCompTest, TabardRefusesBadGuildDataSoftly) {
  LogCapture log;
  const ConstCapePattern* cape = ConstGuildGetCapePattern(0);
  StoreSolidTga(cape->base, 256, 128, 0xFF808080u);
  StoreSolidTga(cape->overlay, 256, 128, 0x80FFFFFFu);
  HGrTexture target = CompositeCreateTabardTexture(0);
  const uint32_t bad[7] = {300, 0, 0, 77, 99, 999, 14};
  CompositeDrawTabard(target, 0, bad, 0);
  EXPECT_TRUE(log.Has("guild colour 300 is not a colour"));
  EXPECT_TRUE(log.Has("style 14 is not a style"));
  CompositeDrawTabard(target, 0, nullptr, 0);
  EXPECT_TRUE(log.Has("neither a tabard nor a team colour"));
  // A team colour alone: the background, tinted, and nothing else.
  CompositeDrawTabard(target, 0, nullptr, 3);
  Settle();
  EXPECT_EQ(255u, Dxt5Texel(target, 200, 10) >> 24);
  HandleClose(target);
}
