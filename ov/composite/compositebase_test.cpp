// Composites on the recording back end with item, character and mission
// doubles: link points of item types, slots equipped again, costume
// overrides and their refresh, the scale of linked models, item changes,
// monster scales and the caches emptied with the last composite.
#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/agent/agent.h"
#include "engine/gr/grtest.h"
#include "ov/composite/composite.h"
#include "ov/composite/compositebase.h"
#include "ov/composite/compositetex.h"
#include "ov/composite/testing/compositedoubles.h"
#include "ov/const/const.h"

using namespace compositedouble;

namespace {

constexpr uint32_t kModelFile = 0x7200;  // not in the archive: the placeholder model
constexpr uint32_t kSword     = 0x7400;  // linked item files: stored bytes, placeholder models
constexpr uint32_t kStaff     = 0x7402;

struct CompositeBaseTest : GrFixture {
  HArchive archive = nullptr;
  void     SetUp() override {
    GrFixture::SetUp();
    Create();
    archive = ArchiveFileOpen(L"compositebase_test.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
    Reset();
    for (uint32_t id : {kSword, kStaff})
      Store(id);
    g_items[10] = ItemCliData{kStaff, 32, 0, 0, 0, 0, 0};  // both hands
    g_items[11] = ItemCliData{kSword, 5, 0, 0, 0, 0, 0};   // point 0
    g_items[12] = ItemCliData{kSword, 16, 0, 0, 0, 0, 0};  // point 2
    g_items[13] = ItemCliData{kSword, 3, 0, 0, 0, 0, 0};   // not linked
  }
  void TearDown() override {
    CompositeUpdate(0);
    CompositeTextureCacheClear();
    ModelShutdown();
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(L"compositebase_test.dat", nullptr);
    GrFixture::TearDown();
  }
  static void Store(uint32_t id) {
    HFile f = FileOpenIdStream(nullptr, id, 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    const uint8_t junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(FileWriteAll(f, junk, sizeof(junk)));
    FileClose(f);
  }
};

// A 4 x 4 uncompressed TGA at file 0x7600.
void StoreTga() {
  std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 0x28};
  tga.resize(tga.size() + 64, 0xFF);
  HFile f = FileOpenIdStream(nullptr, 0x7600, 0, FILE_OPEN_WRITE, nullptr);
  ASSERT_TRUE(f);
  ASSERT_TRUE(FileWriteAll(f, tga.data(), (uint32_t)tga.size()));
  FileClose(f);
}

// Records which slots were applied (the costume refresh's order).
class TracedComposite : public CIComposite {
 public:
  explicit TracedComposite(uint32_t profession) : m_profession(profession) {}
  uint32_t GetProfession() override { return m_profession; }
  void     ApplySlot(uint32_t slot) override {
    applied.push_back(slot);
    CIComposite::ApplySlot(slot);
  }
  uint32_t              m_profession;
  std::vector<uint32_t> applied;
};

}  // namespace

// An item of type 32 takes link points 0 and 1 with one slot; emptying the
// slot detaches both. Other types take their one point or none.
TEST_F(CompositeBaseTest, LinkPointsOfItemTypes) {
  HComposite h = CompositeCreate(kModelFile, 0, GrPoint3{0, 0, 0}, nullptr, nullptr);
  CIComposite* c = CompositeGet(h);
  CompositeSetSlotItem(h, 0, 10, 0);
  CompositeSetSlotItem(h, 1, 12, 0);
  CompositeSetSlotItem(h, 2, 13, 0);
  EXPECT_EQ(1u, CompositeListPendingCount());
  CompositeUpdate(0);
  EXPECT_EQ(0u, CompositeListPendingCount());
  EXPECT_EQ(0u, c->m_linkSlot[0]);
  EXPECT_EQ(0u, c->m_linkSlot[1]);
  EXPECT_EQ(1u, c->m_linkSlot[2]);
  EXPECT_EQ((uint32_t)COMPOSITE_LINK_NONE, c->m_linkSlot[3]);
  EXPECT_TRUE(c->m_linkModels[0] && c->m_linkModels[1] && c->m_linkModels[2]);
  EXPECT_FALSE(c->m_linkModels[3]);
  HModel link = CompositeGetLinkModel(h, 0);
  EXPECT_TRUE(link);
  HandleRelease(link);
  EXPECT_FALSE(CompositeGetLinkModel(h, 2));  // not linked
  EXPECT_EQ(13u, CompositeGetSlotItem(h, 2));
  CompositeSetSlotItem(h, 0, 0, 0);
  CompositeUpdate(0);
  EXPECT_FALSE(c->m_linkModels[0] || c->m_linkModels[1]);
  EXPECT_EQ((uint32_t)COMPOSITE_LINK_NONE, c->m_linkSlot[0]);
  EXPECT_EQ((uint32_t)COMPOSITE_LINK_NONE, c->m_linkSlot[1]);
  EXPECT_TRUE(c->m_linkModels[2]);
  HandleClose(h);
}

// The same item with the same colour changes nothing; a new colour dyes it
// and refreshes the slot without removing it; changed item data reaches the
// slot and refreshes it.
TEST_F(CompositeBaseTest, EquippingAgainAndItemChanges) {
  HComposite   h = CompositeCreate(kModelFile, 0, GrPoint3{0, 0, 0}, nullptr, nullptr);
  CIComposite* c = CompositeGet(h);
  CompositeSetSlotItem(h, 0, 11, 0);
  CompositeUpdate(0);
  HModel first = c->m_linkModels[0];
  CompositeSetSlotItem(h, 0, 11, 0);
  EXPECT_EQ(0u, CompositeListPendingCount());
  CompositeSetSlotItem(h, 0, 11, 0x1234);
  EXPECT_EQ(1u, CompositeListPendingCount());
  EXPECT_EQ(0x1234u, c->m_slotItemData[0].color);
  EXPECT_EQ((uint32_t)COMPOSITE_ITEM_DYED, c->m_slotItemData[0].flags & COMPOSITE_ITEM_DYED);
  EXPECT_EQ(0x1u, c->m_linkInvalid);
  EXPECT_EQ(0u, c->m_linkSlot[0]);
  CompositeUpdate(0);
  EXPECT_NE(first, c->m_linkModels[0]);  // built again
  g_items[11].type = 16;
  CompositeItemChanged(99);  // worn by none
  EXPECT_EQ(0u, CompositeListPendingCount());
  CompositeItemChanged(11);
  EXPECT_EQ(16u, c->m_slotItemData[0].type);
  EXPECT_EQ(1u, CompositeListPendingCount());
  // Server data naming no model file: logged, nothing linked.
  LogCapture log;
  g_items[14] = ItemCliData{0, 5, 0, 0, 0, 0, 0};
  CompositeSetSlotItem(h, 1, 14, 0);
  CompositeUpdate(0);
  EXPECT_TRUE(log.Has("item 14 in slot 1 has no model file"));
  EXPECT_FALSE(CompositeGetLinkModel(h, 1));
  EXPECT_EQ(0u, CompositeGetItemClassFlags(h, 1));
  HandleClose(h);
}

// Without a profession (plain and monster composites) costumes override
// nothing. With one, a costume body overrides slots 2, 3, 5 and 6 with its
// parts for the profession and re-applies them in the order 5, 3, 6, 2, then
// slot 4 (under a costume hat); with "CostumeRefreshFix" 0, slot 4 is left.
TEST_F(CompositeBaseTest, CostumeOverridesAndTheirRefresh) {
  const uint32_t body = ConstCostumeGetBody(1, 0, 0);
  ASSERT_EQ(1u, ConstCostumeFindBodySet(body, 0));
  const uint32_t hat  = ConstCostumeGetHat(1, 0);
  ASSERT_EQ(1u, ConstCostumeFindHatSet(hat, 0));
  g_items[20] = ItemCliData{body, 0, 0, 0, 0, 0, 0};
  g_items[26] = ItemCliData{hat, 0, 0, 0, 0, 0, 0};
  for (uint32_t i = 21; i <= 25; ++i)
    g_items[i] = ItemCliData{kSword, 0, 0, 0, 0, 0, 0};

  TracedComposite* plain = new TracedComposite(COMPOSITE_NO_PROFESSION);
  HandleRec*       hp    = HandleCreate(plain, "HComposite", HandleKey("comp"));
  plain->SetSlotItem(2, 21, 0);
  plain->SetSlotItem(7, 20, 0);
  for (uint32_t o : plain->m_slotOverride)
    EXPECT_EQ(0u, o);
  EXPECT_EQ(kSword, plain->m_slotItemData[2].fileId);
  HandleClose(hp);

  for (uint32_t fix : {1u, 0u}) {
    SCOPED_TRACE(fix);
    g_costumeRefreshFix     = fix;
    TracedComposite* c      = new TracedComposite(3);
    HandleRec*       handle = HandleCreate(c, "HComposite", HandleKey("comp"));
    for (uint32_t slot : {2u, 3u, 4u, 5u, 6u})
      c->SetSlotItem(slot, 19 + slot, 0);
    c->SetSlotItem(8, 26, 0);  // a hat: slot 4 overridden, so its refresh applies it again
    EXPECT_EQ(ConstCostumeGetHat(1, 2), c->m_slotItemData[4].fileId);
    c->applied.clear();
    c->SetSlotItem(7, 20, 0x55);
    EXPECT_EQ(body, c->m_slotOverride[7]);
    EXPECT_EQ(ConstCostumeGetBody(1, 3, 2), c->m_slotOverride[2]);
    EXPECT_EQ(ConstCostumeGetBody(1, 1, 2), c->m_slotOverride[3]);
    EXPECT_EQ(ConstCostumeGetBody(1, 0, 2), c->m_slotOverride[5]);
    EXPECT_EQ(ConstCostumeGetBody(1, 2, 2), c->m_slotOverride[6]);
    EXPECT_EQ(ConstCostumeGetBody(1, 3, 2), c->m_slotItemData[2].fileId);
    EXPECT_EQ(0x55u, c->m_slotItemData[2].color);  // the costume's colour
    EXPECT_EQ(0x20000006u, c->m_slotItemData[2].flags & 0x20000006u);
    const std::vector<uint32_t> order =
        fix ? std::vector<uint32_t>{7, 5, 3, 6, 2, 4} : std::vector<uint32_t>{7, 5, 3, 6, 2};
    EXPECT_EQ(order, c->applied);
    // Taking the costume off gives the slots their own items back.
    c->SetSlotItem(7, 0, 0);
    EXPECT_EQ(0u, c->m_slotOverride[2]);
    EXPECT_EQ(kSword, c->m_slotItemData[2].fileId);
    HandleClose(handle);
  }
}

// Linked models take the composite's skeleton scale; at 1.0 the composite's
// measured height decides: within 48..96 they stay at 1.0, else height / 72
// clamped to 0.8..1.2.
TEST_F(CompositeBaseTest, LinkedModelScaleFollowsTheMeasuredHeight) {
  HModel     model = nullptr;
  HComposite h     = CompositeCreate(kModelFile, 0, GrPoint3{0, 0, 0}, &model, nullptr);
  ASSERT_TRUE(model);
  float top = 0, bottom = 0;
  ModelGetBoundCylinder(model, 0, nullptr, &top, &bottom);
  ASSERT_GT(top - bottom, 0.0f);
  const struct {
    float height, scale;
  } cases[] = {{60, 1.0f}, {120, 1.2f}, {40, 0.8f}, {48, 1.0f}, {96, 1.0f}, {97, 1.2f}, {47, 0.8f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    ModelSetScale(model, c.height / (top - bottom));
    CompositeSetSlotItem(h, 0, 0, 0);
    CompositeSetSlotItem(h, 0, 11, 0);
    CompositeUpdate(0);
    HModel link = CompositeGetLinkModel(h, 0);
    ASSERT_TRUE(link);
    EXPECT_NEAR(c.scale, ModelGetScale(link), 1e-5);
    HandleClose(link);
  }
  HandleClose(model);
  HandleClose(h);
}

// A monster composite's scale is the class value's percent (0 counts as
// 100); the last composite going empties the texture caches.
TEST_F(CompositeBaseTest, MonsterScalesAndTheLastCompositeEmptiesTheCaches) {
  g_class.modelFileId = kModelFile;
  const struct {
    uint32_t value;
    float    scale;
  } cases[] = {{0x96000000u, 1.5f}, {0x64000000u, 1.0f}, {0, 1.0f}};
  for (const auto& c : cases) {
    g_classValue = c.value;
    HModel     model = nullptr;
    float      scale = 0;
    HComposite h     = CompositeCreateMonster(1, 0x20000001, GrPoint3{0, 0, 0}, &model, &scale);
    ASSERT_TRUE(model);
    EXPECT_FLOAT_EQ(c.scale, scale);
    EXPECT_FLOAT_EQ(c.scale, ModelGetScale(model));
    HandleClose(model);
    HandleClose(h);
  }
  HComposite keep = CompositeCreate(kModelFile, 0, GrPoint3{0, 0, 0}, nullptr, nullptr);
  StoreTga();
  bool       placeholder = true;
  HGrTexture t           = CompositeTextureGet(0x7600, COMPOSITE_TEX_FULL, &placeholder);
  HandleClose(t);
  EXPECT_EQ(1u, CompositeTextureCacheCount());
  HComposite other = CompositeCreate(kModelFile, 0, GrPoint3{0, 0, 0}, nullptr, nullptr);
  HandleClose(other);
  EXPECT_EQ(1u, CompositeTextureCacheCount());
  HandleClose(keep);
  EXPECT_EQ(0u, CompositeTextureCacheCount());
}
