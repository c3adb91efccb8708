#include "engine/gr/grtest.h"

using Codes = std::vector<uint32_t>;

namespace {

struct TestObject : CIGrIdObject {
  explicit TestObject(uint32_t type) { TakeId(type); }
};

std::vector<uint32_t> ReleasesTo(uint32_t deviceId) {
  std::vector<uint32_t> ids;
  for (const DdiRec::Record& r : DdiRec::Records())
    if (r.code == DDI_CMD_RELEASE_ID && r.deviceId == deviceId)
      ids.push_back(r.words[3]);
  return ids;
}

}  // namespace

TEST_F(GrFixture, IdsStartAtOneAndReuseTheLastFreedFirst) {
  // Kind 9 is used by no other test of this program.
  TestObject* a[8];
  for (uint32_t i = 0; i < 8; ++i) {
    a[i] = new TestObject(DDI_ID_PROGRAM_1);
    EXPECT_EQ(i + 1, a[i]->m_id);
  }
  delete a[4];  // id 5
  delete a[6];  // id 7
  TestObject* b = new TestObject(DDI_ID_PROGRAM_1);
  TestObject* c = new TestObject(DDI_ID_PROGRAM_1);
  EXPECT_EQ(7u, b->m_id);
  EXPECT_EQ(5u, c->m_id);
  EXPECT_EQ(nullptr, IdManagerGet(DDI_ID_PROGRAM_1, 0));
  EXPECT_EQ(b, IGrIdLookup(DDI_ID_PROGRAM_1, 7));
  delete b;
  EXPECT_FALSE(IdManagerIsValid(DDI_ID_PROGRAM_1, 7));
  EXPECT_DEATH(IdManagerGet(DDI_ID_PROGRAM_1, 7), "!index \\|\\| m_refArray\\[index\\]");
  EXPECT_DEATH(IGrIdLookup(DDI_ID_PROGRAM_1, 7), "ptr");
  EXPECT_DEATH(IdManagerGet(DDI_ID_PROGRAM_1, 1000), "index < m_refArray.Count\\(\\)");
  delete c;
  for (uint32_t i : {0, 1, 2, 3, 5, 7})
    delete a[i];
}

TEST_F(GrFixture, AReleasedIdIsForgottenByTheDevicesThatCopiedItHighestFirst) {
  Create();
  HGrDevice second = GrDeviceCreate(1, 0, nullptr);
  ASSERT_TRUE(second);
  uint32_t first = Id(), other = first;
  for (const DdiRec::Record& r : DdiRec::Records())
    if (r.code == DDI_CMD_CREATE)
      other = r.deviceId;
  ASSERT_NE(first, other);
  GrDeviceValidate(second);
  DdiRec::Clear();

  TestObject* never  = new TestObject(DDI_ID_MODEL);  // no device copied it
  TestObject* shared = new TestObject(DDI_ID_GEOSET);
  TestObject* one    = new TestObject(DDI_ID_GEOSET);
  DdiIdMarkKnown(first, DDI_ID_GEOSET, shared->m_id);
  DdiIdMarkKnown(other, DDI_ID_GEOSET, shared->m_id);
  DdiIdMarkKnown(first, DDI_ID_GEOSET, one->m_id);
  uint32_t sharedId = shared->m_id, oneId = one->m_id;
  delete never;
  delete shared;
  delete one;
  GrDeviceFlush(std::max(first, other) == first ? device : second);
  GrDeviceFlush(std::max(first, other) == first ? second : device);
  EXPECT_EQ(std::vector<uint32_t>{sharedId}, ReleasesTo(other));
  EXPECT_EQ((std::vector<uint32_t>{sharedId, oneId}), ReleasesTo(first));
  // The higher device's release was queued first.
  ASSERT_EQ(3u, DdiRec::Records().size());
  EXPECT_EQ(std::max(first, other), DdiRec::Records()[0].deviceId);
  // A reused id starts with no marks.
  TestObject* again = new TestObject(DDI_ID_GEOSET);
  EXPECT_FALSE(IGrIdIsKnown(first, DDI_ID_GEOSET, again->m_id));
  delete again;
  HandleClose(second);
}

TEST_F(GrFixture, FrameMarksFollowTheMaskBelow32IdsAndCountEachIdOnce) {
  Create();
  uint32_t ids[40];
  for (uint32_t i = 0; i < 40; ++i)
    ids[i] = i + 1;
  ids[39] = DDI_INVALID_ID;
  IGrIdFrameMark(Id(), 40, ids, 0, 0);  // 32 or more: the mask is ignored
  EXPECT_EQ(39u, IGrIdFrameCount(Id()));
  IGrIdFrameMark(Id(), 40, ids, 0, 1);
  EXPECT_EQ(39u, IGrIdFrameCount(Id()));
  IGrIdFrameClear(Id());
  uint32_t three[3] = {33, 34, 35};
  IGrIdFrameMark(Id(), 3, three, 0b101, 0);
  EXPECT_EQ(2u, IGrIdFrameCount(Id()));
  GrDeviceFlush(device);
  ASSERT_EQ(Codes({DDI_CMD_PRELOAD_TEXTURES}), DdiRec::Codes());
  EXPECT_EQ((std::vector<uint32_t>{20, DDI_CMD_PRELOAD_TEXTURES, 2, 0, 0xA}), DdiRec::Records()[0].words);
  EXPECT_EQ(0u, IGrIdFrameCount(Id()));  // cleared by the flush
  EXPECT_DEATH(IGrIdFrameMark(Id(), 3, three, 1, -1), "depth >= 0");
}

TEST_F(GrFixture, ADirtyTextureRegionGoesToTheDevicesThatHoldTheTexture) {
  Create();
  uint32_t region[4] = {1, 2, 3, 4};
  IGrIdNotifyTextureRegion(12, region);
  DdiIdMarkKnown(Id(), DDI_ID_TEXTURE_DATA, 12);
  IGrIdNotifyTextureRegion(12, region);
  IGrIdNotifyTextureRegion(13, region);
  GrDeviceFlush(device);
  ASSERT_EQ(Codes({DDI_CMD_TEXTURE_DIRTY}), DdiRec::Codes());
  EXPECT_EQ((std::vector<uint32_t>{28, DDI_CMD_TEXTURE_DIRTY, 12, 1, 2, 3, 4}), DdiRec::Records()[0].words);
}
