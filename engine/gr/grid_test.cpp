#include <map>

#include "engine/gr/grtest.h"
#include "engine/gr/grtexture.h"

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
  DdiRec::Clear();
  GrDeviceFlush(device);
  EXPECT_EQ(Codes{}, DdiRec::Codes());  // nothing marked: no record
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

namespace {

// A back end that keeps a copy of each texture it is asked about, as the
// Direct3D one does: an id the graphics layer no longer describes gets a
// 4 x 4 placeholder, and either way the copy is marked known; a release
// drops the copy. Its cache holds each copy's width.
struct CopyingBackEnd {
  std::map<uint32_t, uint32_t> widths;

  void Use(uint32_t deviceId, uint32_t id) {
    if (widths.count(id))
      return;
    uint32_t dims[2] = {4, 4}, levels = 0, flags = 0;
    if (DdiTextureIsValid(id))
      DdiTextureGetDesc(id, dims, &levels, &flags);
    widths[id] = dims[0];
    DdiIdMarkKnown(deviceId, DDI_ID_TEXTURE_DATA, id);
  }
  void Run(const DdiRec::Record& r) {
    const std::vector<uint32_t>& w = r.words;
    if (r.code == DDI_CMD_RELEASE_ID && w[2] == DDI_ID_TEXTURE_DATA)
      widths.erase(w[3]);
    if (r.code == DDI_CMD_RENDER_TARGET && w[2] != DDI_INVALID_ID)
      Use(r.deviceId, w[2]);
    if (r.code == DDI_CMD_PRELOAD_TEXTURES)
      for (uint32_t i = 0; i < w[2]; ++i)
        for (uint32_t b = 0; b < 32; ++b)
          if (w[3 + i] >> b & 1)
            Use(r.deviceId, 32 * i + b);
  }
};

uint32_t TextureId(HGrTexture t) { return IGrTextureGetId(IGrTextureGet(t)); }

}  // namespace

// A texture freed after the frame named it (wanted for preload, or as the
// render target) leaves nothing behind in the back end that the next
// texture given its id would be drawn with.
TEST_F(GrFixture, ATextureGivenAFreedIdIsDrawnWithItsOwnData) {
  Create();
  for (bool renderTarget : {false, true}) {
    SCOPED_TRACE(renderTarget ? "render target" : "preload");
    CopyingBackEnd back;
    DdiRec::SetHook([&](const DdiRec::Record& r) { back.Run(r); });
    HGrTexture old = GrTextureCreateRenderTarget(GrDims{8, 8}, false);
    uint32_t   id  = TextureId(old);
    IGrIdFrameMark(Id(), 1, &id, 1, 0);
    GrDeviceFlush(device);
    ASSERT_EQ(8u, back.widths[id]);
    // The next frame names it and frees it before its flush.
    if (renderTarget) {
      GrDeviceSetRenderTarget(device, old, false);
      GrDeviceSetRenderTarget(device, nullptr, false);
    } else {
      IGrIdFrameMark(Id(), 1, &id, 1, 0);
    }
    HandleClose(old);
    GrDeviceFlush(device);
    // A new texture takes the id and is drawn in the frame after.
    HGrTexture next = GrTextureCreateRenderTarget(GrDims{16, 16}, false);
    ASSERT_EQ(id, TextureId(next));
    IGrIdFrameMark(Id(), 1, &id, 1, 0);
    GrDeviceFlush(device);
    EXPECT_EQ(16u, back.widths[id]);
    HandleClose(next);
    GrDeviceFlush(device);
    EXPECT_FALSE(back.widths.count(id));
    DdiRec::SetHook(nullptr);
  }
}
