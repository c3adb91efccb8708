// 2-D textures: creation, file loading and its cache, alpha sampling, the
// modification chain with its budget and dirty rectangles, render targets
// and texture sheets, read through the back end's entries.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/gr/grtest.h"
#include "engine/gr/grtex2d.h"

namespace {
#include "engine/gr/testdata/gr_tex2d.inc"

// Holds the texts of severity 2 messages since the last clear. Tests compare the whole list, so a
// test that expects one message also proves that no second one was logged.
std::vector<std::wstring> s_log;
// Notes of severity 1, such as the one for a two-pass conversion, are left out. They are logged
// once per format pair, so keeping them would make the comparisons depend on which tests ran
// before.
void Sink(int severity, const wchar_t* text) {
  if (severity == 2)
    s_log.push_back(text);
}

struct GrTex2d : GrFixture {
  std::vector<std::string> files;
  HArchive                 archive = nullptr;

  void SetUp() override {
    GrFixture::SetUp();
    s_log.clear();
    LogSinkRegister(Sink);
    // The limit and the count are statics that outlive a test. Without these two calls a test that
    // lifted the limit or used up the budget would change how the next one queues its changes.
    GrTextureSetModificationLimit(true);
    IGrTextureResetModificationCount();
  }
  void TearDown() override {
    if (archive) {
      // The default is unset before the handle closes, so the file layer is not left with a closed
      // archive as its default.
      FileSetDefaultArchive(nullptr);
      HandleClose(archive);
    }
    LogSinkUnregister(Sink);
    // A test may have removed a file itself already. The second remove() then just fails, and its
    // result is ignored.
    for (const std::string& f : files)
      remove(f.c_str());
    GrFixture::TearDown();
    // Checked after the fixture's own teardown, so a handle that a test forgot to close, or a
    // queued record that kept its source, shows up as a count above 0.
    EXPECT_EQ(IGrTexture2dCount(), 0u);
  }
  // The name is remembered for TearDown(), which deletes the file from the working directory.
  void Write(const char* name, const uint8_t* bytes, size_t n) {
    FILE* f = fopen(name, "wb");
    ASSERT_TRUE(f);
    fwrite(bytes, 1, n, f);
    fclose(f);
    files.push_back(name);
  }
  using GrFixture::Id;
  // An empty archive as the default one; files are put in by id.
  void OpenArchive() {
    unsigned error = 0;
    archive        = ArchiveFileOpen(L"tex2d.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    ASSERT_TRUE(archive) << error;
    files.push_back("tex2d.dat");
    FileSetDefaultArchive(archive);
  }
  // Tests call this after the texture was requested, so the request is already pending when the
  // file appears.
  void PutFile(uint32_t id, const uint8_t* bytes, size_t n) {
    HFile f = FileOpenIdStream(archive, id, 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    ASSERT_TRUE(FileWriteAll(f, bytes, (uint32_t)n));
    FileClose(f);
  }
  // Ask again after a change: a handle that shared its texture gets a copy of its own when it is
  // modified, and its id changes with it.
  static uint32_t Id(HGrTexture t) { return IGrTextureGetId(IGrTextureGet(t)); }
  // Gives the tests the chain head, the changed flag and the bits directly, which the back end's
  // entries do not report.
  static CIGrTexture2dData* Data(HGrTexture t) { return IGrTexture2dGet(t); }
  struct Desc {
    uint32_t dims[2], levels, flags;
  };
  // Asking through the back end finishes a pending load first. Some tests call this just for that
  // effect and ignore the result.
  static Desc GetDesc(HGrTexture t) {
    Desc d;
    DdiTextureGetDesc(Id(t), d.dims, &d.levels, &d.flags);
    return d;
  }
  // One level in ARGB 8888 through the back end's entry.
  static std::vector<uint32_t> Level(HGrTexture t, unsigned level, uint32_t w, uint32_t h) {
    // The sides must be those of the level, not of the texture, because the buffer and the row
    // pitch are both sized from them: level 1 of a 16 x 8 texture needs 8 and 4.
    std::vector<uint32_t> out((size_t)w * h);
    DdiTextureBlt(Id(t), out.data(), GR_FORMAT_ARGB_8888, (int32_t)w * 4, level);
    return out;
  }
  static HGrTexture Argb(uint32_t w, uint32_t h, const uint32_t* texels, uint32_t flags) {
    const void* levels[1] = {texels};
    return GrTextureCreate(levels, GR_FORMAT_ARGB_8888, GrDims{w, h}, 1, flags);
  }
  // Texels are opaque, carry the seed in the red byte and their index in the low 16 bits, so a
  // misplaced texel can be told apart. Pattern(4, 4, 2) has 0xFF020005 at index 5. The index stays
  // distinct up to 65536 texels, and the seed must stay below 256.
  static std::vector<uint32_t> Pattern(uint32_t w, uint32_t h, uint32_t seed) {
    std::vector<uint32_t> v((size_t)w * h);
    for (size_t i = 0; i < v.size(); ++i)
      v[i] = 0xFF000000u | (seed << 16) | (uint32_t)i;
    return v;
  }
  // Frames with the loads polled.
  static void Frames(unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
      // Resetting the count first gives the update a fresh budget, so queued changes can run in
      // each of these frames.
      IGrTextureResetModificationCount();
      IGrTextureUpdateFrame();
    }
  }
};

}  // namespace

TEST_F(GrTex2d, LoadedFilesMatchTheirTexelsInEveryLevel) {
  Write("mip16x8.dds", kFile_mip16x8_dds, sizeof kFile_mip16x8_dds);
  Write("rgba16.tga", kFile_rgba16_tga, sizeof kFile_rgba16_tga);
  Write("wide256x64.bmp", kFile_wide256x64_bmp, sizeof kFile_wide256x64_bmp);

  HGrTexture dds = GrTextureLoad(L"mip16x8.dds", 0);
  Desc       d   = GetDesc(dds);  // waits for the read
  EXPECT_EQ(d.dims[0], 16u);
  EXPECT_EQ(d.dims[1], 8u);
  ASSERT_EQ(d.levels, 5u);
  const uint32_t* expect[5] = {kMipLevel0, kMipLevel1, kMipLevel2, kMipLevel3, kMipLevel4};
  for (unsigned l = 0; l < 5; ++l) {
    // The sides run 16 x 8, 8 x 4, 4 x 2, 2 x 1, 1 x 1. At level 4 the height shifts to 0 and is
    // raised to 1.
    uint32_t w = 16u >> l, h = 8u >> l ? 8u >> l : 1;
    EXPECT_EQ(Level(dds, l, w, h), std::vector<uint32_t>(expect[l], expect[l] + w * h)) << "level " << l;
  }

  // One level in the file: the rest is the image library's filter of it.
  HGrTexture tga = GrTextureLoad(L"rgba16.tga", 0);
  d              = GetDesc(tga);
  ASSERT_EQ(d.levels, 5u);
  EXPECT_EQ(Level(tga, 0, 16, 16), std::vector<uint32_t>(kTga16Texels, kTga16Texels + 256));
  Coord2u dims = {16, 16};
  // The reference gets level 0 from the known texels, and the library filters levels 1 to 4 from
  // it. The texture must match these texel for texel, so the loader has to use the same filter.
  void**  ref  = ImgMemAlloc(GR_FORMAT_ARGB_8888, dims, 5, nullptr);
  memcpy(ref[0], kTga16Texels, sizeof kTga16Texels);
  ImgMipGenerate(ref, GR_FORMAT_ARGB_8888, &dims, nullptr, 1, 5);
  for (unsigned l = 1; l < 5; ++l) {
    uint32_t s = 16u >> l;
    EXPECT_EQ(Level(tga, l, s, s), std::vector<uint32_t>((uint32_t*)ref[l], (uint32_t*)ref[l] + s * s));
  }
  FREE(ref);

  HGrTexture wide = GrTextureLoad(L"wide256x64.bmp", 0);
  // 256 x 64 halves down to 1 x 1 in nine levels, the longer side deciding: 256, 128, 64, 32, 16,
  // 8, 4, 2, 1.
  EXPECT_EQ(GetDesc(wide).levels, 9u);
  HGrTexture forced = GrTextureLoad(L"wide256x64.bmp", GR_TEXTURE_NO_MIPS);
  EXPECT_EQ(GetDesc(forced).levels, 1u);
  // Good files load without a single severity 2 message.
  EXPECT_TRUE(s_log.empty()) << testing::PrintToString(s_log);
  for (HGrTexture t : {dds, tga, wide, forced})
    HandleClose(t);
}

TEST_F(GrTex2d, EqualNamesShareATextureAndTheNoMipsFlagSplitsThem) {
  Write("rgba16.tga", kFile_rgba16_tga, sizeof kFile_rgba16_tga);
  HGrTexture a = GrTextureLoad(L"rgba16.tga", 0);
  // The names differ in case alone, and the lookup by name ignores case.
  HGrTexture b = GrTextureLoad(L"RGBA16.TGA", 0);
  HGrTexture c = GrTextureLoad(L"rgba16.tga", GR_TEXTURE_NO_MIPS);
  EXPECT_EQ(Id(a), Id(b));
  EXPECT_EQ(IGrTextureGet(a), IGrTextureGet(b));  // one shared owner
  EXPECT_NE(Id(a), Id(c));
  // The first two handles count as one texture, and the request without mips is the second.
  EXPECT_EQ(IGrTexture2dCount(), 2u);
  // A later modifiable request merges its flags and gets an owner of its own.
  HGrTexture m = GrTextureLoad(L"rgba16.TGA", GR_TEXTURE_ENABLE_MODIFICATION);
  EXPECT_EQ(Id(m), Id(a));
  // A change makes the owner writable and may give it new data. If this handle shared its owner
  // with the first two, a change through it would show in them as well.
  EXPECT_NE(IGrTextureGet(m), IGrTextureGet(a));
  EXPECT_TRUE(GetDesc(a).flags & GR_TEXTURE_BLIT_SOURCE);
  for (HGrTexture t : {a, b, c, m})
    HandleClose(t);
}

TEST_F(GrTex2d, BadFilesLogAndShowTheTransparentPlaceholder) {
  Write("small3x8.bmp", kFile_small3x8_bmp, sizeof kFile_small3x8_bmp);
  Write("odd48x64.bmp", kFile_odd48x64_bmp, sizeof kFile_odd48x64_bmp);
  Write("huge8192.dds", kFile_huge8192_dds, sizeof kFile_huge8192_dds);
  const uint8_t junk[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  Write("junk.tga", junk, sizeof junk);
  struct Case {
    const wchar_t* name;
    const wchar_t* message;
  } cases[] = {
      {L"small3x8.bmp", L"Texture 'small3x8.bmp' dimensions too small"},
      {L"odd48x64.bmp", L"Texture 'odd48x64.bmp' dimensions not a power of two"},
      {L"huge8192.dds", L"Texture 'huge8192.dds' format unrecognized"},
      {L"junk.tga", L"Texture 'junk.tga' format unrecognized"},
      {L"missing.tga", L"Texture 'missing.tga' file not found"},
  };
  for (const Case& k : cases) {
    // Cleared for each case, so that the message of the case before cannot satisfy the check.
    s_log.clear();
    HGrTexture t = GrTextureLoad(k.name, 0);
    Desc       d = GetDesc(t);
    // Stops the test here on an empty log, since back() on an empty vector is undefined.
    ASSERT_FALSE(s_log.empty());
    EXPECT_EQ(s_log.back(), k.message);
    EXPECT_EQ(d.dims[0], 4u);
    EXPECT_EQ(d.levels, 1u);
    uint32_t format, bpp;
    DdiTextureGetFormat(Id(t), 0, &format, &bpp);
    // One DXT1 block covers the 4 x 4 placeholder. Its alpha is checked twice, once through the
    // converted texels and once through the sampler, which reads the texture by another route.
    EXPECT_EQ(format, (uint32_t)GR_FORMAT_DXT1);
    for (uint32_t texel : Level(t, 0, 4, 4))
      EXPECT_EQ(texel >> 24, 0u);
    EXPECT_EQ(GrTextureSampleAlpha(t, 0.5f, 0.5f, 0), 0u);
    HandleClose(t);
  }
}

TEST_F(GrTex2d, MissingArchiveFileStaysPendingWithoutAMessage) {
  OpenArchive();
  wchar_t name[3];
  FileIdToName(0x123456, name);
  HGrTexture t = GrTextureLoad(name, 0);
  // At one look in 10 frames this gives the poll four tries at the file. An archive id that is not
  // there is no failure, so none of them logs.
  Frames(40);
  EXPECT_TRUE(s_log.empty()) << testing::PrintToString(s_log);
  EXPECT_FALSE(IGrTextureIsReady(IGrTextureGet(t)));
  EXPECT_EQ(GetDesc(t).levels, 1u);
  HandleClose(t);
}

TEST_F(GrTex2d, CursorsOtherThan32x32Log) {
  Write("rgba16.tga", kFile_rgba16_tga, sizeof kFile_rgba16_tga);
  // The file is sound but 16 x 16, so decoding succeeds and the cursor's size rule alone turns it
  // down.
  HGrTexture cursor = GrTextureLoad(L"rgba16.tga", GR_TEXTURE_CURSOR | GR_TEXTURE_NO_MIPS);
  Desc       d      = GetDesc(cursor);
  EXPECT_EQ(s_log, std::vector<std::wstring>{L"Cursor dimensions must be 32x32"});
  EXPECT_EQ(d.dims[0], 4u);
  HandleClose(cursor);
}

TEST_F(GrTex2d, DroppedBitsComeBackFromTheFileOrFailToThePlaceholder) {
  Write("rgba16.tga", kFile_rgba16_tga, sizeof kFile_rgba16_tga);
  HGrTexture t = GrTextureLoad(L"rgba16.tga", DDI_TEXTURE_TRANSFER_DEVICE);
  GetDesc(t);
  // Reports the texels as handed to the device. With the transfer flag set the memory copy is then
  // freed, and the next question about the texture reads the file again.
  DdiTextureTransferred(Id(t));
  EXPECT_FALSE(Data(t)->m_bits);
  EXPECT_EQ(GetDesc(t).levels, 5u);  // read again
  EXPECT_EQ(Level(t, 0, 16, 16), std::vector<uint32_t>(kTga16Texels, kTga16Texels + 256));
  DdiTextureTransferred(Id(t));
  // With the file gone the reload cannot succeed, so the texture drops from five levels to the
  // one-level placeholder and logs once.
  remove("rgba16.tga");
  Desc d = GetDesc(t);
  EXPECT_EQ(s_log, std::vector<std::wstring>{L"Texture 'rgba16.tga' file not found"});
  EXPECT_EQ(d.levels, 1u);
  HandleClose(t);
}

TEST_F(GrTex2d, AlphaSamplingClampsLevelsAndCoordinates) {
  // DXT5 8 x 8 with a second level: each block of one alpha (both endpoints
  // equal, every index 0).
  const uint8_t alphas[5] = {10, 20, 30, 40, 99};
  // Blocks 0 to 3 lie side by side in memory and form level 0, with alphas 10 and 20 above 30 and
  // 40. Block 4 is the whole 4 x 4 level 1.
  uint8_t       bits[5][16] = {};
  for (int b = 0; b < 5; ++b)
    bits[b][0] = bits[b][1] = alphas[b];
  const void* levels[2] = {bits[0], bits[4]};
  HGrTexture  t         = GrTextureCreate(levels, GR_FORMAT_DXT5, GrDims{8, 8}, 2,
                                          GR_TEXTURE_FORCE_MIP_LEVELS);
  // Coordinates clamp and do not wrap: 5.0 reads the last block, 40, where wrapping to 0.0 would
  // read 10. A negative coordinate and NaN read the first texel, and level 2 falls back to level
  // 1, the last one.
  struct Case {
    float    u, v;
    unsigned level, alpha;
  } cases[] = {
      {0.1f, 0.1f, 0, 10}, {0.9f, 0.1f, 0, 20}, {0.1f, 0.9f, 0, 30}, {0.9f, 0.9f, 0, 40},
      {5.0f, 5.0f, 0, 40}, {-3.f, NAN, 0, 10},  {0.5f, 0.5f, 2, 99}, {0.5f, 0.5f, 1, 99},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GrTextureSampleAlpha(t, c.u, c.v, c.level), c.alpha) << c.u << " " << c.v << " " << c.level;
  HandleClose(t);
  // Other formats read the texel itself.
  std::vector<uint32_t> texels = Pattern(4, 4, 0);
  // The sample below hits this texel: 0.6 * 4 is 2.4, column 2, and 0.3 * 4 is 1.2, row 1. Its
  // alpha byte is 0x7F.
  texels[1 * 4 + 2]            = 0x7F123456;
  HGrTexture argb              = Argb(4, 4, texels.data(), GR_TEXTURE_NO_MIPS);
  EXPECT_EQ(GrTextureSampleAlpha(argb, 0.6f, 0.3f, 0), 0x7Fu);
  HandleClose(argb);
}

TEST_F(GrTex2d, SixtyAdjustmentsExhaustTheBudget) {
  Create();
  std::vector<uint32_t> texels = Pattern(8, 8, 1);
  HGrTexture            t      = Argb(8, 8, texels.data(), GR_TEXTURE_ENABLE_MODIFICATION);
  GetDesc(t);
  // Marks the id as one the device holds. The device is sent a release for ids it knows, which the
  // command check below relies on.
  DdiIdMarkKnown(GrFixture::Id(), DDI_ID_TEXTURE_DATA, Id(t));
  // Each adjustment costs one, so these 60 run at once and bring the count to the limit. The next
  // one finds 60 < 60 false and is queued.
  for (int i = 0; i < 60; ++i)
    GrTextureAdjustColor(t, 0.001f, 1, 0, 1, 1);
  EXPECT_FALSE(Data(t)->m_modHead);
  EXPECT_FALSE(Data(t)->m_changed);
  GrTextureAdjustColor(t, 0.001f, 1, 0, 1, 1);
  EXPECT_TRUE(Data(t)->m_modHead);
  EXPECT_TRUE(Data(t)->m_changed);  // the device was told to drop its copy
  GrDeviceFlush(device);
  // The 60 adjustments had marked a dirty rectangle, but queueing the last change invalidates the
  // whole texture and takes it off the dirty list, so the release is the one command sent.
  EXPECT_EQ(DdiRec::Codes(), std::vector<uint32_t>{DDI_CMD_RELEASE_ID});
  Frames(1);
  EXPECT_FALSE(Data(t)->m_modHead);
  // Lifted, the budget does not count.
  GrTextureSetModificationLimit(false);
  // More than the default limit of 60, to show that none of them is queued.
  for (int i = 0; i < 100; ++i)
    GrTextureAdjustColor(t, 0, 1, 0, 1, 1);
  EXPECT_FALSE(Data(t)->m_modHead);
  HandleClose(t);
}

TEST_F(GrTex2d, BlitBehindALoadingSourceLandsWhenItLoads) {
  OpenArchive();
  // The first pass lets frames land the blit in the background. The second asks the back end for
  // the destination, which must finish the source's load on the spot. Separate file ids keep the
  // second pass from finding the first one's file.
  for (bool askEarly : {false, true}) {
    const uint32_t fileId = askEarly ? 0x201 : 0x200;
    wchar_t        name[3];
    FileIdToName(fileId, name);
    HGrTexture source = GrTextureLoad(name, GR_TEXTURE_BLIT_SOURCE);
    HGrTexture dest   = GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, GrDims{16, 16}, 0, 0);
    GrTextureBltAll(dest, GrPoint2{0, 0}, source, 0);
    Frames(20);
    // The source's file does not exist yet, so after 20 frames the blit is still in the
    // destination's chain.
    EXPECT_TRUE(Data(dest)->m_modHead);
    PutFile(fileId, kFile_rgba16_tga, sizeof kFile_rgba16_tga);
    if (askEarly) {
      EXPECT_EQ(GetDesc(dest).levels, 5u);  // waits for the source's read
    } else {
      // Reads complete in the background: frames go on until it lands.
      for (unsigned i = 0; i < 5000 && Data(dest)->m_modHead; ++i) {
        // A file put in late may wait up to 10 frames for the poll's next look and then for the
        // read itself. The bound of 5000 turns a blit that does not land into a failed check
        // below, not a hang.
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    EXPECT_FALSE(Data(dest)->m_modHead);
    EXPECT_EQ(Level(dest, 0, 16, 16), std::vector<uint32_t>(kTga16Texels, kTga16Texels + 256));
    HandleClose(source);
    HandleClose(dest);
  }
  EXPECT_TRUE(s_log.empty()) << testing::PrintToString(s_log);
}

// The sources' last handles closed right after their blits: the queued
// records alone keep them until the blits have run (the second waiting
// behind the first's loading source), when the sources go.
TEST_F(GrTex2d, BlitsFromSourcesReleasedWhileQueuedStillLand) {
  OpenArchive();
  wchar_t name[3];
  FileIdToName(0x203, name);
  HGrTexture source = GrTextureLoad(name, GR_TEXTURE_BLIT_SOURCE);
  HGrTexture dest   = GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, GrDims{16, 16}, 0, 0);
  GrTextureBltAll(dest, GrPoint2{0, 0}, source, 0);
  // From here on the queued blit holds the source's last reference.
  HandleClose(source);
  // A ready source of the same texels, queued behind the loading one.
  void* bits = GrImageAlloc(GR_FORMAT_ARGB_8888, GrDims{4, 4}, 1, nullptr);
  std::memcpy(static_cast<void**>(bits)[0], kTga16Texels, 16 * 4);
  HGrTexture second = GrTextureCreate(bits, GR_FORMAT_ARGB_8888, GrDims{4, 4}, 1, GR_TEXTURE_BLIT_SOURCE);
  // The image can go although the blit from it is still queued, since the texture made from it
  // must keep its own texels.
  GrImageFree(bits);
  GrTextureBltAll(dest, GrPoint2{0, 0}, second, 0);
  HandleClose(second);
  PutFile(0x203, kFile_rgba16_tga, sizeof kFile_rgba16_tga);
  for (unsigned i = 0; i < 5000 && Data(dest)->m_modHead; ++i) {
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(Data(dest)->m_modHead);
  // The file's texels, then its first 16 over the top-left 4 x 4.
  std::vector<uint32_t> want(kTga16Texels, kTga16Texels + 256);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      want[y * 16 + x] = kTga16Texels[y * 4 + x];
  EXPECT_EQ(Level(dest, 0, 16, 16), want);
  HandleClose(dest);
}

TEST_F(GrTex2d, ALongChainOfQueuedBlitsRunsWithoutDeepCalls) {
  OpenArchive();
  wchar_t name[3];
  FileIdToName(0x202, name);
  GrTextureSetModificationLimit(false);
  std::vector<HGrTexture> chain;
  chain.push_back(GrTextureLoad(name, GR_TEXTURE_BLIT_SOURCE));
  // Each texture is blitted from the one before it. As the first is still loading, each source has
  // a queued change of its own, and so each new blit queues too.
  for (int i = 0; i < 3000; ++i) {
    chain.push_back(GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, GrDims{16, 16}, 0, GR_TEXTURE_NO_MIPS));
    GrTextureBltAll(chain.back(), GrPoint2{0, 0}, chain[chain.size() - 2], 0);
  }
  EXPECT_TRUE(Data(chain.back())->m_modHead);
  PutFile(0x202, kFile_rgba16_tga, sizeof kFile_rgba16_tga);
  // Asking for the last texture has to work back through 3000 blits to the load at the front and
  // then apply them in order. A recursive walk would need a call level for each link.
  GetDesc(chain.back());
  EXPECT_EQ(Level(chain.back(), 0, 16, 16), std::vector<uint32_t>(kTga16Texels, kTga16Texels + 256));
  for (HGrTexture t : chain)
    HandleClose(t);
}

TEST_F(GrTex2d, SecondHandleGetsItsOwnCopyBeforeAChange) {
  std::vector<uint32_t> a = Pattern(4, 4, 1), b = Pattern(4, 4, 2);
  HGrTexture            first  = Argb(4, 4, a.data(), GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_NO_MIPS);
  // Both handles name the same texture until one of them changes it, as the equal ids below show.
  HGrTexture            second = GrTextureGetHandle(first);
  HGrTexture            source = Argb(4, 4, b.data(), GR_TEXTURE_NO_MIPS);
  EXPECT_EQ(Id(first), Id(second));
  GrTextureBltAll(second, GrPoint2{0, 0}, source, 0);
  EXPECT_NE(Id(first), Id(second));
  EXPECT_EQ(Level(first, 0, 4, 4), a);
  EXPECT_EQ(Level(second, 0, 4, 4), b);
  for (HGrTexture t : {first, second, source})
    HandleClose(t);
}

TEST_F(GrTex2d, DirtyRectanglesReachTheDevicesThatHoldTheTexture) {
  Create();
  std::vector<uint32_t> zero(64 * 64, 0), src = Pattern(16, 16, 3);
  HGrTexture            t = Argb(64, 64, zero.data(), GR_TEXTURE_ENABLE_MODIFICATION);
  HGrTexture            s = Argb(16, 16, src.data(), 0);
  GetDesc(t);
  // The region notice goes to devices that hold the texture, so the device must count as one.
  DdiIdMarkKnown(GrFixture::Id(), DDI_ID_TEXTURE_DATA, Id(t));
  // Flushes and returns what the device was told: for each dirty command the id and the rectangle
  // x0, y0, x1, y1, without the two words that lead the record.
  auto Dirty = [&]() {
    DdiRec::Clear();
    GrDeviceFlush(device);
    std::vector<std::vector<uint32_t>> rects;
    for (const DdiRec::Record& r : DdiRec::Records())
      if (r.code == DDI_CMD_TEXTURE_DIRTY)
        rects.push_back(std::vector<uint32_t>(r.words.begin() + 2, r.words.end()));
    return rects;
  };
  const uint32_t id = Id(t);
  // Two overlapping blits: one rectangle, their union.
  GrTextureBlt(t, GrPoint2{4, 8}, s, MathRect{0, 0, 8, 8}, 0, 0);
  // The first blit covers 4, 8 to 12, 16 and this one 8, 4 to 20, 12. The rectangle sent is 4, 4
  // to 20, 16, including corners that neither touched.
  GrTextureBlt(t, GrPoint2{8, 4}, s, MathRect{0, 0, 12, 8}, 0, 0);
  EXPECT_EQ(Dirty(), (std::vector<std::vector<uint32_t>>{{id, 4, 4, 20, 16}}));
  EXPECT_TRUE(Dirty().empty());
  // From level 1 the whole texture is dirty.
  GrTextureBlt(t, GrPoint2{0, 0}, s, MathRect{0, 0, 4, 4}, 1, 0);
  EXPECT_EQ(Dirty(), (std::vector<std::vector<uint32_t>>{{id, 0, 0, 64, 64}}));
  // A corner before the source's start moves the destination on.
  GrTextureBlt(t, GrPoint2{0, 0}, s, MathRect{-2, 0, 4, 4}, 0, 0);
  EXPECT_EQ(Dirty(), (std::vector<std::vector<uint32_t>>{{id, 2, 0, 6, 4}}));
  std::vector<uint32_t> level = Level(t, 0, 64, 64);
  EXPECT_EQ(level[2], src[0]);
  // Column 5 of the destination holds column 3 of the source, the same shift of 2, while the row
  // is unchanged.
  EXPECT_EQ(level[64 * 3 + 5], src[16 * 3 + 3]);
  HandleClose(t);
  HandleClose(s);
}

TEST_F(GrTex2d, BadBlitsAndLevelRemovalsLog) {
  std::vector<uint32_t> src = Pattern(8, 8, 4);
  HGrTexture            s   = Argb(8, 8, src.data(), 0);
  HGrTexture            t   = GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, GrDims{8, 8}, 0, 0);
  // The source is 8 wide: the right edge is clipped from 12 to 8, which lies left of the start at
  // 9, so nothing remains. The second blit asks for level 7 of a texture that has 4.
  GrTextureBlt(t, GrPoint2{0, 0}, s, MathRect{9, 0, 12, 4}, 0, 0);
  GrTextureBlt(t, GrPoint2{0, 0}, s, MathRect{0, 0, 4, 4}, 7, 0);
  EXPECT_EQ(s_log, (std::vector<std::wstring>{L"ProcessBlt(): Rectangle entirely outside bounds",
                                              L"ProcessBlt(): Level offset beyond available level data"}));
  s_log.clear();
  uint8_t     block[8] = {};
  const void* levels[1] = {block};
  HGrTexture  dxt = GrTextureCreate(levels, GR_FORMAT_DXT1, GrDims{4, 4}, 1, GR_TEXTURE_ENABLE_MODIFICATION);
  GrTextureRemoveLevel(dxt, true);
  EXPECT_EQ(s_log, std::vector<std::wstring>{L"ProcessRemoveLevel(): Attempted to remove last level"});
  // A removal that works halves the texture.
  GrTextureRemoveLevel(t, true);
  // The old level 1 becomes the new level 0: 8 x 8 with four levels turns into 4 x 4 with three.
  EXPECT_EQ(GetDesc(t).dims[0], 4u);
  EXPECT_EQ(GetDesc(t).levels, 3u);
  // A forced level count beyond the full chain is cut to it.
  HGrTexture forced = GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, GrDims{8, 8}, 40, GR_TEXTURE_FORCE_MIP_LEVELS);
  GrTextureBltAll(forced, GrPoint2{0, 0}, s, 0);
  EXPECT_EQ(GetDesc(forced).levels, 4u);
  for (HGrTexture h : {s, t, dxt, forced})
    HandleClose(h);
}

TEST_F(GrTex2d, RenderTargetsHaveNoBitsAndResizeForEveryDevice) {
  Create();
  HGrTexture rt = GrTextureCreateRenderTarget(GrDims{256, 512}, false);
  Desc       d  = GetDesc(rt);
  EXPECT_EQ(d.flags, 0x10130u);
  EXPECT_EQ(d.dims[1], 512u);
  EXPECT_EQ(d.levels, 1u);
  uint32_t format, bpp;
  DdiTextureGetFormat(Id(rt), 0, &format, &bpp);
  EXPECT_EQ(format, (uint32_t)GR_FORMAT_XRGB_8888);
  // The target has no bits in memory, so all a resize can do for a device that knows it is to
  // release the old one. That is the single command expected.
  DdiIdMarkKnown(GrFixture::Id(), DDI_ID_TEXTURE_DATA, Id(rt));
  GrTextureResizeRenderTarget(rt, GrDims{128, 128}, GR_FORMAT_ARGB_8888);
  GrDeviceFlush(device);
  EXPECT_EQ(DdiRec::Codes(), std::vector<uint32_t>{DDI_CMD_RELEASE_ID});
  EXPECT_EQ(GetDesc(rt).dims[0], 128u);
  HandleClose(rt);
}

TEST_F(GrTex2d, SheetsCutFitAndMerge) {
  HGrTextureSheet sheet = GrTextureSheetCreate(GrDims{256, 256});
  ImgRect         r;
  HGrTexture      wide = GrTextureSheetAlloc(sheet, GrDims{256, 64}, &r);
  ASSERT_TRUE(wide);
  EXPECT_EQ(std::vector<uint32_t>({r.x0, r.y0, r.x1, r.y1}), std::vector<uint32_t>({0, 0, 256, 64}));
  // Given back at once, so that the next rectangle starts at the origin again.
  HandleClose(wide);

  HGrTexture a = GrTextureSheetAlloc(sheet, GrDims{64, 64}, &r);
  EXPECT_EQ(std::vector<uint32_t>({r.x0, r.y0, r.x1, r.y1}), std::vector<uint32_t>({0, 0, 64, 64}));
  HGrTexture b = GrTextureSheetAlloc(sheet, GrDims{64, 64}, &r);
  EXPECT_EQ(std::vector<uint32_t>({r.x0, r.y0, r.x1, r.y1}), std::vector<uint32_t>({64, 0, 128, 64}));
  HandleClose(b);
  HandleClose(a);
  // Freed, the root is one free leaf again: the whole sheet fits.
  HGrTexture all = GrTextureSheetAlloc(sheet, GrDims{256, 256}, &r);
  ASSERT_TRUE(all);
  EXPECT_TRUE(GrTextureSheetIsFull(sheet));
  EXPECT_FALSE(GrTextureSheetAlloc(sheet, GrDims{1, 1}, &r));
  HandleClose(all);
  // A side of 0 is refused although the sheet is empty at this point, and so is a side longer than
  // the sheet.
  EXPECT_FALSE(GrTextureSheetAlloc(sheet, GrDims{0, 8}, &r));
  EXPECT_FALSE(GrTextureSheetCanAlloc(sheet, GrDims{8, 0}));
  EXPECT_FALSE(GrTextureSheetAlloc(sheet, GrDims{512, 1}, &r));

  // A quarter of the sheet or more is answered from the count alone.
  std::vector<HGrTexture> strips;
  // 33 strips of 4 rows take 132 of the 256 rows and leave 124.
  for (uint32_t i = 0; i < 33; ++i)
    strips.push_back(GrTextureSheetAlloc(sheet, GrDims{256, 4}, &r));
  for (HGrTexture s : strips)
    ASSERT_TRUE(s);
  // 256 x 124 texels free: enough for 128 x 128 by count, not by shape.
  EXPECT_TRUE(GrTextureSheetCanAlloc(sheet, GrDims{128, 128}));
  EXPECT_FALSE(GrTextureSheetAlloc(sheet, GrDims{128, 128}, &r));
  // 64 x 125 is 8000 texels, less than a quarter of the sheet (16384), so here the shape is
  // searched: 125 rows do not fit into 124. The next line asks for exactly 124 and succeeds.
  EXPECT_FALSE(GrTextureSheetCanAlloc(sheet, GrDims{64, 125}));
  EXPECT_TRUE(GrTextureSheetCanAlloc(sheet, GrDims{100, 124}));

  HGrTexture whole = GrTextureSheetGetTexture(sheet);
  // A strip has no texture of its own: its handle names the sheet's texture.
  EXPECT_EQ(Id(whole), Id(strips[0]));
  EXPECT_EQ(GetDesc(whole).dims[0], 256u);
  // The sheet goes first; releasing the rectangles afterwards frees only
  // their records.
  HandleClose(sheet);
  for (HGrTexture s : strips)
    HandleClose(s);
  HandleClose(whole);
}

TEST_F(GrTex2d, SheetImagesAreBlittedIntoTheirRectangle) {
  HGrTextureSheet       sheet = IGrTextureSheetCreate(GrDims{32, 32}, GR_FORMAT_ARGB_8888, GR_TEXTURE_NO_MIPS);
  std::vector<uint32_t> glyph = Pattern(8, 8, 5);
  void*                 levels[1] = {glyph.data()};
  ImgRect               r1, r2;
  // The rectangle is smaller than the image, so 6 x 5 texels are taken from the top left of the 8
  // x 8 glyph.
  HGrTexture            a = IGrTextureSheetAllocImage(sheet, GrDims{6, 5}, levels, GR_FORMAT_ARGB_8888, GrDims{8, 8}, 1, &r1);
  HGrTexture            b = IGrTextureSheetAllocImage(sheet, GrDims{6, 5}, levels, GR_FORMAT_ARGB_8888, GrDims{8, 8}, 1, &r2);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(r2.x0, 6u);
  std::vector<uint32_t> page = Level(a, 0, 32, 32);
  for (uint32_t y = 0; y < 5; ++y)
    for (uint32_t x = 0; x < 6; ++x) {
      // The page has 32 texels to a row and the glyph 8, so both are indexed by their own pitch.
      EXPECT_EQ(page[(r1.y0 + y) * 32 + r1.x0 + x], glyph[y * 8 + x]);
      EXPECT_EQ(page[(r2.y0 + y) * 32 + r2.x0 + x], glyph[y * 8 + x]);
    }
  // This is the first row below the rectangles. Had the glyph's full 8 rows been copied, it would
  // hold the glyph's opaque row 5 and not 0.
  EXPECT_EQ(page[5 * 32], 0u);  // outside every rectangle
  HandleClose(a);
  HandleClose(b);
  HandleClose(sheet);
}
