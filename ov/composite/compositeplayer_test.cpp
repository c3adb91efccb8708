// Player composites on the generated catalogue and the recording back end
// (item, character and mission doubles): assets, substitutes and scales,
// base parts from the generator's lists, items replacing and overlaying
// parts, costume 2801, textures pending until their files arrive,
// appearance changes, emblems, the summary, the controlled player, item
// pictures and item models, and the faults of server data and missing
// assets.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/agent/agent.h"
#include "engine/gr/grtest.h"
#include "engine/gr/grtex2d.h"
#include "ov/char/chardata.h"
#include "ov/composite/composite.h"
#include "ov/composite/compositedata.h"
#include "ov/composite/compositeplayer.h"
#include "ov/composite/compositetex.h"
#include "ov/composite/testing/compositedoubles.h"

using namespace compositedouble;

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

// The generator's first id of a list (0 for none).
uint32_t FirstId(uint32_t type, uint32_t race, uint32_t profession) {
  for (const ExpectList& l : kExpectLists)
    if (l.race == race && l.profession == profession && l.type == type)
      return l.count ? kExpectIds[l.first] : 0;
  return 0;
}

uint32_t Appearance(uint32_t race, uint32_t sex, uint32_t profession, int32_t height = 0, uint32_t face = 0,
                    uint32_t hairStyle = 0, uint32_t hairColour = 0, uint32_t skin = 0) {
  return CharDataAppearancePack(0, face) | CharDataAppearancePack(1, hairColour) |
         CharDataAppearancePack(2, hairStyle) | CharDataAppearancePack(3, profession) |
         CharDataAppearancePack(4, race) | CharDataAppearancePack(5, (uint32_t)height) |
         CharDataAppearancePack(6, sex) | CharDataAppearancePack(7, skin);
}

struct CompositePlayerTest : GrFixture {
  HArchive archive = nullptr;
  void     SetUp() override {
    GrFixture::SetUp();
    Create();
    archive = ArchiveFileOpen(L"compositeplayer_test.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
    Reset();
    std::vector<uint8_t> cat = ReadGen("catalogue.bin");
    ASSERT_TRUE(CompositeDataParse(cat.data(), (uint32_t)cat.size()));
  }
  void TearDown() override {
    CompositeSetControlledPlayer(nullptr);
    CompositeUpdate(0);
    CompositeTextureCacheClear();
    CompositeDataFree();
    ModelShutdown();
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(L"compositeplayer_test.dat", nullptr);
    GrFixture::TearDown();
  }
  static void Store(uint32_t id, uint32_t stream, const std::vector<uint8_t>& bytes) {
    HFile f = FileOpenIdStream(nullptr, id, stream, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    ASSERT_TRUE(FileWriteAll(f, bytes.data(), (uint32_t)bytes.size()));
    FileClose(f);
  }
  static CICompositePlayer* Player(HandleRec* h) { return CompositeGet(h)->GetPlayer(); }
  // Stores every file of the generator's parts pack (parts.pak: "OVUP", a
  // count, then {id, byte count, bytes}) as stream 0.
  static void StoreParts() {
    const std::vector<uint8_t> pack = ReadGen("parts.pak");
    ASSERT_GE(pack.size(), 8u);
    uint32_t count = 0;
    memcpy(&count, pack.data() + 4, 4);
    size_t at = 8;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t head[2];
      ASSERT_LE(at + 8, pack.size());
      memcpy(head, pack.data() + at, 8);
      ASSERT_LE(at + 8 + head[1], pack.size());
      Store(head[0], 0, std::vector<uint8_t>(pack.begin() + at + 8, pack.begin() + at + 8 + head[1]));
      at += 8 + head[1];
    }
    ASSERT_EQ(pack.size(), at);
  }
  static void SettleTextures() {
    for (int i = 0; i < 500 && GrTextureFilesWaiting(); ++i) {
      IGrTextureUpdateFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  static GrDims Dims(HGrTexture t) {
    const CIGrTexture2dData* d = IGrTexture2dGet(t);
    return GrDims{(uint32_t)d->m_dims.x, (uint32_t)d->m_dims.y};
  }
  // A player composite of profession 1, race 0, sex 0, rebuilt once.
  HCompositePlayer Dressable(uint32_t sex = 0) {
    HCompositePlayer h = CompositeCreatePlayer(0, 0, Appearance(0, sex, 1), GrPoint3{}, nullptr, nullptr);
    CompositeUpdate(0);
    return h;
  }
};

}  // namespace

// The appearance's combination when it has every asset, another one
// (logged "Substituting") when it has not (the character tables give
// colours to race 0 only); professions past 10 read as 0, which has no
// colour tables: the next profession stands in. Race 3 (past the
// catalogue) tries races 0, 1 and 2 of its own sex first.
// The model is scaled from the generator's table of base scales (profession
// 3 of sex 1 spans 0.81 to 0.97), and the base parts are the first parts of
// the generator's lists for the combination in use.
TEST_F(CompositePlayerTest, AssetsSubstitutesScalesAndBaseParts) {
  const struct {
    uint32_t race, sex, profession;
    int32_t  height;
    uint32_t useRace, useSex, useProfession;
    float    scale;
    bool     substituted;
  } cases[] = {
      {0, 1, 3, -8, 0, 1, 3, 0.81f, false},  {0, 1, 3, 7, 0, 1, 3, 0.97f, false},
      {1, 0, 0, 0, 0, 0, 1, 1.0553333f, true}, {2, 0, 9, 7, 0, 0, 9, 1.08f, true},
      {0, 0, 12, -8, 0, 0, 1, 0.97f, true},   {0, 0, 15, 7, 0, 0, 1, 1.13f, true},
      {3, 0, 1, 0, 0, 0, 1, 1.0553333f, true}, {1, 1, 4, 0, 0, 1, 4, 0.9753333f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.race << "/" << c.sex << "/" << c.profession << " h " << c.height);
    LogCapture       log;
    HModel           model = nullptr;
    float            scale = 0;
    HCompositePlayer h = CompositeCreatePlayer(0, 0, Appearance(c.race, c.sex, c.profession, c.height), GrPoint3{},
                                               &model, &scale);
    ASSERT_TRUE(h);
    ASSERT_TRUE(model);
    CICompositePlayer* p = Player(h);
    EXPECT_EQ(c.useRace, p->m_race);
    EXPECT_EQ(c.useSex, p->m_sex);
    EXPECT_EQ(c.useProfession, p->m_profession);
    EXPECT_NEAR(c.scale, scale, 1e-5);
    EXPECT_NEAR(c.scale, ModelGetScale(model), 1e-5);
    EXPECT_EQ(c.substituted, log.Has("Composite: Substituting"));
    const uint32_t bodyTypes[] = {3, 5, 6, 4};
    for (uint32_t i = 0; i < 4; ++i)
      EXPECT_EQ(FirstId(bodyTypes[i], c.useRace, c.useProfession), p->m_componentBase[3 + i].id) << i;
    EXPECT_NE(0u, p->m_componentBase[0].id);
    EXPECT_NE(0u, p->m_componentBase[2].id);
    EXPECT_EQ(0u, p->m_componentBase[1].id);
    EXPECT_EQ(0u, p->m_componentBase[7].id);
    // The three textures of the model at full resolution.
    const uint32_t sizes[3][2] = {{512, 256}, {512, 512}, {256, 128}};
    for (uint32_t b = 0; b < 3; ++b) {
      HGrTexture t = ModelGetBlitTexture(model, b);
      ASSERT_TRUE(t) << b;
      EXPECT_EQ(sizes[b][0], Dims(t).width);
      EXPECT_EQ(sizes[b][1], Dims(t).height);
      HandleRelease(t);
    }
    EXPECT_EQ(1u, CompositeListPendingCount());
    CompositeUpdate(0);
    EXPECT_EQ(0u, CompositeListPendingCount());
    EXPECT_EQ(0xFFu, p->m_visibility.base & 0xFF);
    EXPECT_EQ(0u, p->m_visibility.geometryDirty | p->m_visibility.textureDirty);
    HandleRelease(model);
    HandleClose(h);
  }
}

// Half resolution halves the three textures, with the alternative skeleton
// (creation flag 1: type 2, race 0's list through the home-race fallback).
TEST_F(CompositePlayerTest, HalfResolutionAndAlternativeSkeleton) {
  HModel           model = nullptr;
  HCompositePlayer h     = CompositeCreatePlayer(3, 1, Appearance(1, 0, 2), GrPoint3{}, &model, nullptr);
  ASSERT_TRUE(model);
  EXPECT_EQ(1u, Player(h)->m_resolution);
  const uint32_t sizes[3][2] = {{256, 128}, {256, 256}, {128, 64}};
  for (uint32_t b = 0; b < 3; ++b) {
    HGrTexture t = ModelGetBlitTexture(model, b);
    ASSERT_TRUE(t);
    EXPECT_EQ(sizes[b][0], Dims(t).width);
    EXPECT_EQ(sizes[b][1], Dims(t).height);
    HandleRelease(t);
  }
  HandleRelease(model);
  HandleClose(h);
}

// Without a catalogue no combination has assets: the composite has no
// model (logged) and every call on it answers softly.
TEST_F(CompositePlayerTest, NoAssetsGiveNoModel) {
  CompositeDataFree();
  LogCapture       log;
  HModel           model = nullptr;
  float            scale = 0;
  HCompositePlayer h     = CompositeCreatePlayer(0, 0, Appearance(0, 0, 1), GrPoint3{}, &model, &scale);
  ASSERT_TRUE(h);
  EXPECT_FALSE(model);
  EXPECT_EQ(1.0f, scale);
  EXPECT_TRUE(log.Has("no composite assets at all"));
  EXPECT_TRUE(log.Has("no player model for appearance"));
  g_items[1] = ItemCliData{1000, 14, 0, 0, 0, ITEM_FLAG_COMPOSITE, 0};
  CompositeSetSlotItem(h, 3, 1, 0);
  CompositeSetItem(h, 1000, 0, 0);
  CompositeSetTeamColor(h, 1);
  CompositeClearItems(h);
  CompositeUpdate(0);
  EXPECT_EQ(0u, CompositeListPendingCount());
  EXPECT_FALSE(CompositeSetAppearance(h, Appearance(0, 0, 1, 3), nullptr));
  EXPECT_FALSE(CompositeGetModel(h));
  HandleClose(h);
}

// Item types take their components (14 -> 6, 15 -> 3, 16 -> 4, 17 -> 2,
// 18 -> 5, 19 -> 1). A head item (component 2) replaces the hair's
// geometry: its geometry follows the face's (index 1). An overlay head item
// is drawn over the hair: index 2. Removing a head item brings the hair
// back.
TEST_F(CompositePlayerTest, ItemsReplaceOrOverlayTheBaseGeometry) {
  HCompositePlayer   h = Dressable();
  CICompositePlayer* p = Player(h);
  const struct {
    uint32_t id, component;
  } items[] = {{1000, 6}, {1003, 3}, {1006, 4}, {1009, 2}, {1012, 5}, {1015, 1}};
  for (const auto& it : items) {
    CompositeSetItem(h, it.id, 0, 0);
    EXPECT_EQ(it.id, p->m_componentItem[it.component].id) << it.id;
  }
  CompositeClearItems(h);
  CompositeSetItem(h, 1009, 0, 0);
  CompositeUpdate(0);
  EXPECT_EQ(1u, p->m_componentClassIndex[2]);
  CompositeSetItem(h, 1031, 0, 0);
  CompositeUpdate(0);
  EXPECT_EQ(2u, p->m_componentClassIndex[2]);
  EXPECT_EQ(COMPOSITE_CLASS_NONE, p->m_componentClassIndex[6]);

  // Through the slots: a composite item of type 17 in slot 4, then off.
  g_items[5] = ItemCliData{1009, 17, 0, 0, 0, ITEM_FLAG_COMPOSITE, 0};
  CompositeClearItems(h);
  CompositeSetSlotItem(h, 4, 5, 0);
  CompositeUpdate(0);
  EXPECT_EQ(1009u, p->m_componentItem[2].id);
  EXPECT_EQ(1u, p->m_componentClassIndex[2]);
  EXPECT_EQ(p->m_classFlags[1], CompositeGetItemClassFlags(h, 4));
  CompositeSetSlotItem(h, 4, 0, 0);
  EXPECT_EQ(0u, p->m_componentItem[2].id);
  EXPECT_TRUE(p->m_visibility.geometryDirty & p->m_visibility.textureDirty & 0x4);
  CompositeUpdate(0);
  EXPECT_EQ(COMPOSITE_CLASS_NONE, p->m_componentClassIndex[2]);
  EXPECT_EQ(0u, CompositeGetItemClassFlags(h, 4));
  HandleClose(h);
}

// Refused items change nothing and say why; server data naming composite
// id 0, an item without file or team colour 0 is logged and skipped.
TEST_F(CompositePlayerTest, RefusedItemsAndBadServerData) {
  HCompositePlayer   h = Dressable();
  CICompositePlayer* p = Player(h);
  const struct {
    uint32_t    id;
    const char* log;
  } cases[] = {{0, "composite id 0 ignored"},
               {1032, "Composite item 1032 is not compatible with character profession 1"},
               {1030, "Composite item 1030 marked with DEV flag used in LIVE build"},
               {1040, "Composite item 1040 is not compatible with character profession 1"},
               {60000, "item 60000 is not in the composite catalogue"}};
  for (const auto& c : cases) {
    LogCapture log;
    CompositeSetItem(h, c.id, 0, 0);
    EXPECT_TRUE(log.Has(c.log)) << c.id;
    EXPECT_EQ(0u, CompositeListPendingCount()) << c.id;
  }
  for (const CompositeComponent& c : p->m_componentItem)
    EXPECT_EQ(0u, c.id);
  {
    LogCapture log;
    g_items[7] = ItemCliData{0, 14, 0, 0, 0, ITEM_FLAG_COMPOSITE, 0};
    CompositeSetSlotItem(h, 3, 7, 0);
    EXPECT_TRUE(log.Has("item 7 in slot 3 has no file"));
    CompositeSetSlotItem(h, 3, 0, 0);
  }
  {
    LogCapture log;
    CompositeSetTeamColor(h, 0);
    EXPECT_TRUE(log.Has("team colour 0 ignored"));
    EXPECT_EQ(0u, p->m_componentBase[7].id);
  }
  HandleClose(h);
}

// Costume 2801 hides the face, component 1 and the hair for base and
// items; taking it off shows them again, but a face-hiding hat keeps the
// face hidden.
TEST_F(CompositePlayerTest, Costume2801HidesAndShows) {
  HCompositePlayer   h = Dressable();
  CICompositePlayer* p = Player(h);
  g_items[30] = ItemCliData{2801, 0, 0, 0, 0, ITEM_FLAG_COMPOSITE, 0};
  g_items[31] = ItemCliData{2784, 0, 0, 0, 0, ITEM_FLAG_COMPOSITE, 0};
  CompositeSetSlotItem(h, 7, 30, 0);
  EXPECT_EQ(0u, p->m_visibility.base & 0x7);
  EXPECT_EQ(0u, p->m_visibility.item & 0x7);
  CompositeUpdate(0);
  CompositeSetSlotItem(h, 8, 31, 0);
  CompositeSetSlotItem(h, 7, 0, 0);
  EXPECT_EQ(0x6u, p->m_visibility.base & 0x7);
  EXPECT_EQ(0x6u, p->m_visibility.item & 0x7);
  CompositeSetSlotItem(h, 8, 0, 0);
  EXPECT_EQ(0x7u, p->m_visibility.base & 0x7);
  CompositeUpdate(0);
  // The visibility call of the API.
  CompositeSetVisibility(h, 0, 0x20, 0x80, 0);
  EXPECT_EQ(0xFFDFu, p->m_visibility.base);
  EXPECT_EQ(0x20u, p->m_visibility.geometryDirty);
  HandleClose(h);
}

// A full-resolution part texture whose file is still downloading stands in
// as its companion enlarged: the composite stays queued, pass after pass,
// until the file arrives.
TEST_F(CompositePlayerTest, PendingUntilTheTextureArrives) {
  const uint32_t      face = FirstId(11, 0, 1);
  const ExpectRecord* rec  = Record(face);
  ASSERT_TRUE(rec);
  const uint32_t main = rec->file[1];
  Store(main + 1, 0, ReadGen("tex_half.tga"));
  HCompositePlayer   h = CompositeCreatePlayer(0, 0, Appearance(0, 0, 1), GrPoint3{}, nullptr, nullptr);
  CICompositePlayer* p = Player(h);
  ASSERT_EQ(face, p->m_componentBase[0].id);
  EXPECT_EQ(0x1u, p->m_pendingMask);
  for (int i = 0; i < 3; ++i) {
    CompositeUpdate(0);
    EXPECT_EQ(1u, CompositeListPendingCount());
  }
  Store(main, 0, ReadGen("tex_full.tga"));
  CompositeUpdate(0);
  EXPECT_EQ(0u, CompositeListPendingCount());
  EXPECT_EQ(0u, p->m_pendingMask);
  HandleClose(h);
}

// The same word changes nothing; height, face and hair change in place;
// another profession, race or sex asks for a new composite.
TEST_F(CompositePlayerTest, AppearanceChangesInPlaceOrNot) {
  const uint32_t     word = Appearance(0, 1, 3, -8);
  HCompositePlayer   h    = CompositeCreatePlayer(0, 0, word, GrPoint3{}, nullptr, nullptr);
  CICompositePlayer* p    = Player(h);
  CompositeUpdate(0);
  float scale = 0;
  EXPECT_TRUE(CompositeSetAppearance(h, word, &scale));
  EXPECT_NEAR(0.81f, scale, 1e-5);
  EXPECT_EQ(0u, CompositeListPendingCount());
  EXPECT_TRUE(CompositeSetAppearance(h, Appearance(0, 1, 3, 7), &scale));
  EXPECT_NEAR(0.97f, scale, 1e-5);
  const uint32_t face0 = p->m_componentBase[0].id;
  EXPECT_TRUE(CompositeSetAppearance(h, Appearance(0, 1, 3, 7, 1), nullptr));
  EXPECT_NE(face0, p->m_componentBase[0].id);
  EXPECT_EQ(0x1u, p->m_visibility.geometryDirty);
  CompositeUpdate(0);
  EXPECT_TRUE(CompositeSetAppearance(h, Appearance(0, 1, 3, 7, 1, 0, 0, 1), nullptr));
  EXPECT_EQ(0xFFFFu, p->m_visibility.textureDirty);
  EXPECT_EQ(0u, p->m_visibility.geometryDirty);
  CompositeUpdate(0);
  for (uint32_t other : {Appearance(0, 1, 4, 7, 1), Appearance(1, 1, 3, 7, 1), Appearance(0, 0, 3, 7, 1)})
    EXPECT_FALSE(CompositeSetAppearance(h, other, nullptr));
  HandleClose(h);
}

// The emblem: a team colour paints the emblem texture and shows the first
// emblem of the race and profession; removing it hides it again.
TEST_F(CompositePlayerTest, EmblemsFromTeamColoursAndTabards) {
  HCompositePlayer   h = Dressable();
  CICompositePlayer* p = Player(h);
  CompositeSetTeamColor(h, 1);
  EXPECT_EQ(FirstId(9, 0, 1), p->m_componentBase[7].id);
  EXPECT_EQ(0x80u, p->m_visibility.geometryDirty);
  CompositeUpdate(0);
  const uint32_t tabard[7] = {1, 2, 3, 0, 0, 0, 99};  // a style past the table
  LogCapture     log;
  CompositeSetTabard(h, tabard, 0);
  EXPECT_EQ(0x80u, p->m_visibility.textureDirty);
  EXPECT_EQ(0u, p->m_visibility.geometryDirty);
  CompositeUpdate(0);
  CompositeRemoveEmblem(h);
  EXPECT_EQ(0u, p->m_componentBase[7].id);
  CompositeUpdate(0);
  HandleClose(h);
}

// The summary lists the composite items of slots 4, 2, 6, 3 and 5 in that
// order with their colours; a dyed slot's colour byte 0 reads as 43. None
// without a composite and a controlled player.
TEST_F(CompositePlayerTest, SummaryOfTheControlledPlayer) {
  CompositeSummary s;
  memset(&s, 0xAB, sizeof(s));
  EXPECT_FALSE(CompositeGetSummary(nullptr, &s));
  const uint32_t* words = reinterpret_cast<const uint32_t*>(&s);
  static_assert(sizeof(CompositeSummary) == 17 * 4);
  for (uint32_t i = 0; i < 17; ++i)
    EXPECT_EQ(0u, words[i]);

  const uint32_t   word = Appearance(0, 0, 1, 2);
  HCompositePlayer h    = CompositeCreatePlayer(0, 0, word, GrPoint3{}, nullptr, nullptr);
  g_items[40] = ItemCliData{1000, 14, 9, 0x0101, 0, ITEM_FLAG_COMPOSITE, 0};  // undyed
  g_items[41] = ItemCliData{1003, 15, 0, 0, 0, ITEM_FLAG_COMPOSITE, 0};       // dyed below, byte 0
  g_items[42] = ItemCliData{1006, 16, 7, 0, 0, ITEM_FLAG_COMPOSITE, 0};       // dyed below, byte 7
  g_items[43] = ItemCliData{0x7400, 5, 0, 0, 0, 0, 0};                        // a weapon: not listed
  CompositeSetSlotItem(h, 3, 40, 0);
  CompositeSetSlotItem(h, 4, 41, 0x22);
  CompositeSetSlotItem(h, 6, 42, 0x33);
  CompositeSetSlotItem(h, 0, 43, 0);
  CompositeSetControlledPlayer(h);
  ASSERT_TRUE(CompositeGetSummary(nullptr, &s));
  EXPECT_EQ(word, s.appearance);
  ASSERT_EQ(3u, s.itemCount);
  const uint32_t ids[] = {1003, 1006, 1000}, colors[] = {0x22, 0x33, 0x0101}, third[] = {43, 7, 0};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ids[i], s.compositeIds[i]) << i;
    EXPECT_EQ(colors[i], s.colors[i]) << i;
    EXPECT_EQ(third[i], s.thirdValues[i]) << i;
  }
  // The controlled player keeps its own reference; its sex chooses item
  // geometry.
  HandleClose(h);
  EXPECT_TRUE(CompositeGetSummary(nullptr, &s));
  EXPECT_EQ(Record(1000)->file[0], CompositeGetGeometry(1000));
  HCompositePlayer female = CompositeCreatePlayer(0, 0, Appearance(0, 1, 1), GrPoint3{}, nullptr, nullptr);
  CompositeSetControlledPlayer(female);
  HandleClose(female);
  EXPECT_EQ(Record(1000)->file[5], CompositeGetGeometry(1000));
  EXPECT_EQ(Record(1033)->file[10], CompositeGetGeometry(1033));
  CompositeShutdown();
  EXPECT_FALSE(CompositeGetSummary(nullptr, &s));
}

// Item pictures: a composite without geometry gives a white texture, a
// model without picture the standard one, a mask without its image counts
// as no picture (all logged); a picture with a mask is dyed into a new
// 64 x 64 texture unless the colour is the identity.
TEST_F(CompositePlayerTest, ItemPictures) {
  {
    LogCapture log;
    HGrTexture t = LoadUiTexture(1034, ITEM_FLAG_COMPOSITE, 0, 0);
    EXPECT_TRUE(t);
    EXPECT_TRUE(log.Has("LoadUiTexture(): Composite 1034 does not have geometry."));
    HandleRelease(t);
  }
  const uint32_t model = 0x7800, maskOnly = 0x7802;
  {
    LogCapture log;
    HGrTexture t = LoadUiTexture(model, 0, 0, 0);
    EXPECT_TRUE(t);
    EXPECT_TRUE(log.Has("LoadUiTexture(): Model (fileId = 0x7800) missing ui texture."));
    HandleRelease(t);
  }
  const std::vector<uint8_t> tga = ReadGen("tex_full.tga");
  Store(maskOnly, 12, tga);
  {
    LogCapture log;
    HGrTexture t = LoadUiTexture(maskOnly, 0, 0, 0);
    EXPECT_TRUE(t);
    EXPECT_TRUE(log.Has("LoadUiTexture(): Model (fileId = 0x7802) missing ui texture."));
    HandleRelease(t);
  }
  Store(model, 1, tga);
  Store(model, 12, tga);
  HGrTexture plain = CompositeLoadUiTextureFile(model);  // colour 0 in the dye form: the identity
  ASSERT_TRUE(plain);
  HGrTexture dyed = CompositeLoadUiTextureDyed(model, 0, 0x0123, 0);
  ASSERT_TRUE(dyed);
  EXPECT_EQ(64u, Dims(dyed).width);
  EXPECT_EQ(64u, Dims(dyed).height);
  EXPECT_EQ((unsigned)GR_FORMAT_DXT3, (unsigned)IGrTexture2dGet(dyed)->m_format);
  HandleRelease(plain);
  HandleRelease(dyed);
  g_items[50] = ItemCliData{model, 0, 0, 0, 0, 0, 0};
  HGrTexture item = CompositeLoadItemUiTexture(50);
  EXPECT_TRUE(item);
  HandleRelease(item);
}

// Item models: a complete model, the item geometry painted on its
// profession's skeleton with the armour texture alone, and the fallbacks
// (not an item, no geometry), logged.
TEST_F(CompositePlayerTest, ItemModels) {
  g_items[60] = ItemCliData{1033, 0, 0, 0, 0, ITEM_FLAG_COMPOSITE, 0};
  g_items[61] = ItemCliData{1000, 0, 0, 0x0123, 0, ITEM_FLAG_COMPOSITE, 0};
  g_items[62] = ItemCliData{10, 0, 0, 0, 0, ITEM_FLAG_COMPOSITE, 0};
  g_items[63] = ItemCliData{1034, 0, 0, 0, 0, ITEM_FLAG_COMPOSITE, 0};
  g_items[64] = ItemCliData{1000, 0, 0, 0, 0, 0, 0};
  HModel whole = CompositeCreateItemModel(60, GrPoint3{});
  EXPECT_TRUE(whole);
  HandleRelease(whole);
  HModel painted = CompositeCreateItemModel(61, GrPoint3{});
  ASSERT_TRUE(painted);
  HGrTexture armor = ModelGetBlitTexture(painted, 1), skin = ModelGetBlitTexture(painted, 0);
  ASSERT_TRUE(armor);
  EXPECT_EQ(256u, Dims(armor).width);  // half resolution
  EXPECT_FALSE(skin);
  HandleRelease(armor);
  HandleRelease(painted);
  const struct {
    uint32_t    item;
    const char* log;
  } cases[] = {{62, "Composite id 10 is not an item."},
               {63, "No geometry defined for composite id 1034."},
               {64, "item 64 is not a composite item"}};
  for (const auto& c : cases) {
    LogCapture log;
    HModel     m = CompositeCreateItemModel(c.item, GrPoint3{});
    EXPECT_TRUE(m);
    EXPECT_TRUE(log.Has(c.log)) << c.item;
    HandleRelease(m);
  }
}

namespace {

// Level 0 of a texture as ARGB words (compressed textures decoded).
std::vector<uint32_t> Texels(HGrTexture t, uint32_t w, uint32_t h) {
  std::vector<uint32_t> out(size_t(w) * h);
  DdiTextureBlt(IGrTextureGetId(IGrTextureGet(t)), out.data(), GR_FORMAT_ARGB_8888, int32_t(w * 4), 0);
  return out;
}

struct ChannelError {
  double   mean = 0;
  uint32_t max  = 0;
};

// The error of the decoded texels against the generator's, per channel
// (alpha included when asked).
ChannelError Compare(const std::vector<uint32_t>& got, const std::vector<uint8_t>& expectBytes, bool alpha) {
  ChannelError e;
  uint64_t     sum = 0, n = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    uint32_t want = 0;
    memcpy(&want, expectBytes.data() + 4 * i, 4);
    for (uint32_t shift : {0u, 8u, 16u, 24u}) {
      if (shift == 24 && !alpha)
        continue;
      const uint32_t d = (uint32_t)std::abs(int((got[i] >> shift) & 0xFF) - int((want >> shift) & 0xFF));
      e.max            = std::max(e.max, d);
      sum += d;
      ++n;
    }
  }
  e.mean = n ? double(sum) / double(n) : 0;
  return e;
}

}  // namespace

// A whole dressed composite (profession 1, race 0, sex 0, half resolution,
// six plain items) painted from the generator's part textures: the skin and
// armour textures, decoded, equal the generator's painting (base parts
// tinted whole with the hair and skin colours, skin parts blended in
// component order, main textures copied, each into its band) within the DXT encoding's
// error; so does component 6 without its item, painted again over the
// painting kept from the first rebuild.
TEST_F(CompositePlayerTest, PaintedTexelsOfAWholeCompositeMatchTheGenerator) {
  for (uint32_t id : kPaintFiles)
    Store(id, 0, ReadGen("paint_" + std::to_string(id) + ".tga"));
  GrTextureSetModificationLimit(false);
  HCompositePlayer h = CompositeCreatePlayer(0, 1, Appearance(0, 0, 1), GrPoint3{}, nullptr, nullptr);
  CICompositePlayer* p = Player(h);
  ASSERT_TRUE(p->m_model);
  for (uint32_t i = 0; i < COMPOSITE_COMPONENTS; ++i)
    EXPECT_EQ(kPaintBase[i], p->m_componentBase[i].id) << i;
  for (uint32_t id : kPaintItems)
    CompositeSetItem(h, id, 0, 0);
  auto settle = [] {
    for (int i = 0; i < 500 && GrTextureFilesWaiting(); ++i) {
      IGrTextureUpdateFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int i = 0; i < 4; ++i)
      IGrTextureUpdateFrame();
  };
  settle();
  CompositeUpdate(0);
  settle();
  HGrTexture skin  = ModelGetBlitTexture(p->m_model, COMPOSITE_BLIT_SKIN);
  HGrTexture armor = ModelGetBlitTexture(p->m_model, COMPOSITE_BLIT_ARMOR);
  ASSERT_TRUE(skin && armor);
  auto check = [&](const char* when, const char* skinFile, const char* armorFile) {
    SCOPED_TRACE(when);
    // DXT1 and DXT5 keep 5-6-5 bit end colours of each 4 x 4 block and
    // 2-bit indices: smooth gradients come back within a few steps.
    const ChannelError s = Compare(Texels(skin, 256, 128), ReadGen(skinFile), false);
    const ChannelError a = Compare(Texels(armor, 256, 256), ReadGen(armorFile), true);
    EXPECT_LT(s.mean, 2.0);
    EXPECT_LE(s.max, 12u);
    EXPECT_LT(a.mean, 2.0);
    EXPECT_LE(a.max, 12u);
    printf("%s: skin mean %.2f max %u, armour mean %.2f max %u\n", when, s.mean, s.max, a.mean, a.max);
  };
  check("dressed", "paint_skin.bin", "paint_armor.bin");
  // The item of component 6 hidden: that component alone (its base part)
  // is painted again, over the painting kept from the first rebuild.
  CompositeSetVisibility(h, 0, 0, 0, 1u << 6);
  CompositeUpdate(0);
  settle();
  check("item of component 6 hidden", "paint_skin2.bin", "paint_armor2.bin");
  HandleClose(skin);
  HandleClose(armor);
  HandleClose(h);
  // The frame's budget back as a new frame starts it, for the tests after.
  GrTextureSetModificationLimit(true);
  IGrTextureResetModificationCount();
}

// The stored files the world pack carries for the catalogue
// (tools/worldgen/models/compositeparts.py: skeletons, part geometry for
// both sexes, part textures with their companions) build real characters:
// the skeleton file's model (its bound cylinder of radius 18 instead of the
// placeholder's 36) combines every visible part (each
// gathered, giving its class flags 0x100, none left out), plain and dressed,
// with every texture found (nothing pending).
TEST_F(CompositePlayerTest, GeneratedPartsBuildTheCharacter) {
  StoreParts();
  const struct {
    uint32_t flags, race, sex, profession;
  } cases[] = {{0, 0, 0, 1}, {0, 0, 1, 3}, {3, 0, 0, 7}, {0, 0, 1, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << ": " << c.race << "/" << c.sex << "/" << c.profession);
    LogCapture       log;
    HModel           model = nullptr;
    HCompositePlayer h = CompositeCreatePlayer(c.flags, 0, Appearance(c.race, c.sex, c.profession), GrPoint3{},
                                               &model, nullptr);
    ASSERT_TRUE(model);
    CICompositePlayer* p = Player(h);
    EXPECT_EQ(c.profession, p->m_profession);
    EXPECT_EQ(c.sex, p->m_sex);
    float radius = 0, top = 0, bottom = 0;
    ModelGetBoundCylinder(model, 0, &radius, &top, &bottom);
    EXPECT_FLOAT_EQ(18.0f, radius);
    auto gathered = [&](uint32_t parts) {
      SettleTextures();
      CompositeUpdate(0);
      EXPECT_EQ(0u, p->m_pendingMask);
      EXPECT_EQ(0u, CompositeListPendingCount());
      for (uint32_t i = 0; i < COMPOSITE_MAX_GEOMETRIES; ++i)
        EXPECT_EQ(i < parts ? 0x100u : 0u, p->m_classFlags[i]) << i;
      EXPECT_EQ(0x100u, ModelGetFlags(model));
    };
    // Face, hair and the four body parts.
    gathered(6);
    if (c.profession == 1) {
      // Gloves, a hat over the hair, and the four body items.
      for (uint32_t id : {1000u, 1003u, 1006u, 1009u, 1012u, 1015u})
        CompositeSetItem(h, id, 0, 0);
      gathered(7);
    }
    EXPECT_FALSE(log.Has("left out")) << log.Line(0);
    EXPECT_FALSE(log.Has("Substituting"));
    HandleRelease(model);
    HandleClose(h);
  }
}

// A rebuild waits while texture files load: painting a part texture still
// loading leaves deferred blits in the graphics layer, which under Direct3D
// used a released texture when the load finished. The composite stays
// queued, nothing combined or painted, until the files are in.
TEST_F(CompositePlayerTest, RebuildWaitsForLoadingTextures) {
  StoreParts();
  HCompositePlayer   h = CompositeCreatePlayer(0, 0, Appearance(0, 0, 1), GrPoint3{}, nullptr, nullptr);
  CICompositePlayer* p = Player(h);
  ASSERT_TRUE(p->m_model);
  ASSERT_LT(0u, GrTextureFilesWaiting());
  CompositeUpdate(0);
  EXPECT_EQ(1u, CompositeListPendingCount());
  EXPECT_EQ(0u, p->m_classFlags[0]);
  EXPECT_EQ(0u, p->m_paintedBlits);
  SettleTextures();
  ASSERT_EQ(0u, GrTextureFilesWaiting());
  CompositeUpdate(0);
  EXPECT_EQ(0u, CompositeListPendingCount());
  EXPECT_EQ(0x100u, p->m_classFlags[0]);
  EXPECT_NE(0u, p->m_paintedBlits);
  HandleClose(h);
}

// The painting depends on nothing but the parts and the appearance: the
// same dressed composite built again, with the first still alive and after
// it went (its tints, work textures and the caches' textures reused), gives
// the same texels, and so does the first painted again part by part. The
// painting is kept uncompressed between rebuilds: starting each rebuild
// from the decoded DXT texture and encoding it again moved the texels of
// the parts not painted again (a repaint of component 6 by up to 17 steps
// per channel elsewhere), so a character looked different after each
// rebuild and depending on the order its textures arrived in. The digest
// printed is the same in every run.
TEST_F(CompositePlayerTest, SameCompositePaintsTheSameTexels) {
  StoreParts();
  GrTextureSetModificationLimit(false);
  const struct {
    uint32_t resolution, sex, profession;
  } cases[] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 3}, {1, 0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.resolution << ": " << c.sex << "/" << c.profession);
    const uint32_t s = c.resolution ? 2 : 1;
    auto build = [&] {
      HCompositePlayer h = CompositeCreatePlayer(0, c.resolution, Appearance(0, c.sex, c.profession, 0, 1, 1, 1, 1),
                                                 GrPoint3{}, nullptr, nullptr);
      if (c.profession == 1)
        for (uint32_t id : {1000u, 1003u, 1006u, 1009u, 1012u, 1015u})
          CompositeSetItem(h, id, 0, 0);
      CompositeSetTeamColor(h, 2);
      for (int i = 0; i < 3; ++i) {
        SettleTextures();
        CompositeUpdate(0);
      }
      return h;
    };
    auto texels = [&](HCompositePlayer h) {
      CICompositePlayer*    p = Player(h);
      std::vector<uint32_t> all;
      for (uint32_t blit : {COMPOSITE_BLIT_SKIN, COMPOSITE_BLIT_ARMOR}) {
        HGrTexture t = ModelGetBlitTexture(p->m_model, blit);
        EXPECT_TRUE(t);
        if (!t)
          continue;
        const GrDims d = Dims(t);
        EXPECT_EQ(512u / s, d.width);
        std::vector<uint32_t> px = Texels(t, d.width, d.height);
        all.insert(all.end(), px.begin(), px.end());
        HandleClose(t);
      }
      return all;
    };
    HCompositePlayer      first = build();
    std::vector<uint32_t> want  = texels(first);
    HCompositePlayer      second = build();
    EXPECT_TRUE(texels(second) == want) << "a second composite beside the first";
    HandleClose(second);
    // Every component painted again over the kept painting.
    const uint32_t base = Player(first)->m_visibility.base, item = Player(first)->m_visibility.item;
    CompositeSetVisibility(first, 0, 0xFFFF, 0, 0xFFFF);
    CompositeUpdate(0);
    SettleTextures();
    CompositeSetVisibility(first, base, 0, item, 0);
    for (int i = 0; i < 3; ++i) {
      SettleTextures();
      CompositeUpdate(0);
    }
    // The base parts' skin is opaque: the items' skin parts blend over it
    // alone, however often they are painted.
    EXPECT_TRUE(texels(first) == want) << "the first repainted";
    HandleClose(first);
    HCompositePlayer third = build();
    EXPECT_TRUE(texels(third) == want) << "a composite after the first went";
    HandleClose(third);
    uint64_t digest = 1469598103934665603ull;
    for (uint32_t v : want)
      digest = (digest ^ v) * 1099511628211ull;
    printf("painted digest %u/%u/%u: %016llx\n", c.resolution, c.sex, c.profession, (unsigned long long)digest);
  }
  GrTextureSetModificationLimit(true);
  IGrTextureResetModificationCount();
}
