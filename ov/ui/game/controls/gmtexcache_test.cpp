// The skill icon texture cache over the recording graphics back end: its
// references, use order and trims, the conversion format, and the shared
// instance held by the game root and the skill image class.
#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/frame/testing/doubles.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/controls/gmtexcache.h"
#include "ov/ui/game/controls/testing/gmctl_doubles.h"
#include "ov/ui/game/game.h"

namespace {
using Controls::SkillImage;
using Controls::TextureCache;

std::wstring NameOf(uint32_t id) {
  wchar_t name[3];
  FileIdToName(id, name);
  return name;
}

class TexCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    m_prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_prop);
    GmCtlDoubles::Reset();
    GrDouble::Reset();
    GrDouble::Device();
  }
  void TearDown() override {
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  // The records' file ids from the least recently requested one.
  static std::vector<uint32_t> Order(const TextureCache& cache) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < cache.Count(); ++i)
      out.push_back(cache.FileIdAt(i));
    return out;
  }
  PropContext* m_prop = nullptr;
};

TEST_F(TexCacheTest, ReferencesKeepRecordsThroughTrims) {
  TextureCache cache;
  // Two acquisitions and one release: still held, kept by a trim to 0.
  HGrTexture t = nullptr;
  cache.Acquire(1000, &t);
  ASSERT_TRUE(t);
  HandleRelease(t);
  cache.Acquire(1000, nullptr);
  cache.Release(1000);
  cache.Trim(0);
  EXPECT_TRUE(cache.Has(1000));
  EXPECT_EQ(cache.ReferenceCount(1000), 1u);
  // One load for the file however often it is acquired.
  EXPECT_EQ(GrDouble::TextureLoads(NameOf(1000).c_str()), 1u);
  // Only referenced records: a trim frees nothing and stays above its limit.
  cache.Acquire(1001, nullptr);
  cache.Acquire(1002, nullptr);
  cache.Trim(1);
  EXPECT_EQ(cache.Count(), 3u);
  // Released at count 0 the record stays cached, and a later acquisition
  // reuses its texture.
  cache.Release(1001);
  EXPECT_TRUE(cache.Has(1001));
  cache.Acquire(1001, nullptr);
  EXPECT_EQ(GrDouble::TextureLoads(NameOf(1001).c_str()), 1u);
  for (uint32_t id : {1000u, 1001u, 1002u})
    cache.Release(id);
}

TEST_F(TexCacheTest, TrimFreesTheOldestUnreferencedFirst) {
  TextureCache cache;
  // 150 records requested in id order; the 60 oldest let go.
  for (uint32_t id = 1; id <= 150; ++id) {
    HGrTexture t = nullptr;
    cache.Acquire(id, &t);
    HandleRelease(t);
  }
  for (uint32_t id = 1; id <= 60; ++id)
    cache.Release(id);
  const unsigned texturesBefore = GrDouble::Live("texture");
  cache.Trim(100);
  EXPECT_EQ(cache.Count(), 100u);
  for (uint32_t id = 1; id <= 150; ++id)
    EXPECT_EQ(cache.Has(id), id > 50) << id;
  EXPECT_EQ(GrDouble::Live("texture"), texturesBefore - 50);
  for (uint32_t id = 61; id <= 150; ++id)
    cache.Release(id);
}

TEST_F(TexCacheTest, UseOrderChangesOnlyOnRequests) {
  TextureCache cache;
  for (uint32_t id : {7u, 8u, 9u}) {
    HGrTexture t = nullptr;
    cache.Acquire(id, &t);
    HandleRelease(t);
  }
  EXPECT_EQ(Order(cache), (std::vector<uint32_t>{7, 8, 9}));
  // A preload of a cached id changes neither its count nor its place.
  cache.Preload(7);
  EXPECT_EQ(Order(cache), (std::vector<uint32_t>{7, 8, 9}));
  EXPECT_EQ(cache.ReferenceCount(7), 1u);
  EXPECT_EQ(cache.Count(), 3u);
  // A preload of a new id adds it at the tail, unreferenced.
  cache.Preload(10);
  EXPECT_EQ(Order(cache), (std::vector<uint32_t>{7, 8, 9, 10}));
  EXPECT_EQ(cache.ReferenceCount(10), 0u);
  // An acquisition without output leaves the old record at the head; a
  // trim meets it first and passes over it while it is held.
  cache.Acquire(7, nullptr);
  EXPECT_EQ(Order(cache), (std::vector<uint32_t>{7, 8, 9, 10}));
  cache.Release(8);
  cache.Trim(3);
  EXPECT_EQ(Order(cache), (std::vector<uint32_t>{7, 9, 10}));
  // Getting the texture moves the record to the tail.
  HGrTexture t = nullptr;
  cache.GetTexture(7, &t);
  HandleRelease(t);
  EXPECT_EQ(Order(cache), (std::vector<uint32_t>{9, 10, 7}));
  cache.Release(7);
  cache.Release(7);
  cache.Release(9);
}

TEST_F(TexCacheTest, TheConversionFormatAppliesToRecordsMadeAfterIt) {
  TextureCache cache;
  HGrTexture   before = nullptr, after = nullptr;
  cache.Acquire(500, &before);
  const Controls::TextureFormat format = {15, 64, 64};
  cache.SetFormat(&format);
  cache.Acquire(501, &after);
  EXPECT_TRUE(GrDouble::Texture(before).file == NameOf(500));
  const GrDouble::TextureInfo& converted = GrDouble::Texture(after);
  EXPECT_EQ(converted.format, 15u);
  EXPECT_EQ(converted.dims.width, 64u);
  EXPECT_EQ(converted.dims.height, 64u);
  ASSERT_EQ(converted.blits.size(), 1u);
  HandleRelease(before);
  HandleRelease(after);
  cache.SetFormat(nullptr);
  cache.Release(500);
  cache.Release(501);
}

TEST_F(TexCacheTest, MisuseIsFatal) {
  EXPECT_DEATH(
      {
        TextureCache cache;
        cache.Release(3);
      },
      "textureRecord");
  EXPECT_DEATH(
      {
        TextureCache cache;
        cache.Preload(3);
        HGrTexture t;
        cache.GetTexture(3, &t);
      },
      "GetReferenceCount");
  EXPECT_DEATH(
      {
        TextureCache* cache = new TextureCache;
        cache->Acquire(3, nullptr);
        delete cache;
      },
      "imageRecord->GetReferenceCount");
}

// The map's manifest is the server's: a preload of 300 icons keeps at most
// 256 records, the held ones among them.
TEST_F(TexCacheTest, APreloadListIsBounded) {
  GmApiIconCacheAddRef();
  TextureCache* cache = SkillImage::s_iconTextureCache;
  ASSERT_TRUE(cache);
  cache->Acquire(1, nullptr);
  std::vector<uint32_t> ids;
  for (uint32_t id = 1; id <= 300; ++id)
    ids.push_back(id);
  GmApiIconCachePreload((uint32_t)ids.size(), ids.data());
  EXPECT_EQ(cache->Count(), (uint32_t)GM_ICON_CACHE_PRELOAD_LIMIT);
  EXPECT_TRUE(cache->Has(1));
  EXPECT_FALSE(cache->Has(2));
  EXPECT_TRUE(cache->Has(300));
  // The game view's close trims to 100.
  GmApiIconCacheFlush();
  EXPECT_EQ(cache->Count(), (uint32_t)GM_ICON_CACHE_TRIM_LIMIT);
  EXPECT_TRUE(cache->Has(1));
  cache->Release(1);
  GmApiIconCacheRelease();
  EXPECT_FALSE(SkillImage::s_iconTextureCache);
}

// The game root's cache is the one the skill images use; the last holder
// to let go frees it, in either order.
TEST_F(TexCacheTest, TheSharedCacheLivesWhileItHasHolders) {
  for (bool rootFirst : {true, false}) {
    GrDouble::Reset();
    TextDouble::Reset();
    FrameInit(GrDouble::Device());
    GmApiIconCacheAddRef();
    TextureCache* shared = SkillImage::s_iconTextureCache;
    ASSERT_TRUE(shared);
    FrameId root  = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
    FrameId image = FrameCreate(root, 0, 1, GmCtlSkillImageProc, 0, nullptr);
    ASSERT_TRUE(image);
    EXPECT_EQ(SkillImage::s_iconTextureCache, shared);
    EXPECT_EQ(SkillImage::s_iconTextureCacheReferenceCount, 2u);
    EXPECT_EQ(shared->ReferenceCount(GM_SKILL_IMAGE_EMPTY_ICON), 1u);
    if (rootFirst) {
      GmApiIconCacheRelease();
      EXPECT_EQ(SkillImage::s_iconTextureCache, shared);
      FrameDestroy(image);
      FrameShutdown();
    } else {
      FrameDestroy(image);
      FrameShutdown();
      EXPECT_EQ(SkillImage::s_iconTextureCache, shared);
      GmApiIconCacheRelease();
    }
    EXPECT_FALSE(SkillImage::s_iconTextureCache);
    EXPECT_EQ(SkillImage::s_iconTextureCacheReferenceCount, 0u);
    TextFreeScratch();
  }
}

}  // namespace
