// Sequences and actions replayed against the Python model of the
// switching rules (testdata/gen_mdlseq.py): cross-fades, by-id fallbacks,
// ModelPlaySequence blends and actions, state after every call; then the
// queries, the logged refusals and children that follow their parent; the
// view stack, billboard rows (numpy) and the level-of-detail step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtest.h"
#include "engine/model/mdlpose.h"
#include "engine/model/mdltex.h"

namespace {

#include "mdlseq.inc"

// Each byte becomes one wide character, which suits plain ASCII paths only.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::wstring AnimPath() { return Wide(std::string(OV_MODEL_ANIM_DIR) + "/anim.mdl"); }

// Collects log lines from construction to destruction. The sink is a plain function without a
// context, so the lines are static, and two instances alive at once would share and clear them.
struct SeqLines {
  static inline std::vector<std::wstring> lines;
  static void Sink(int, const wchar_t* text) { lines.push_back(text); }
  SeqLines() {
    lines.clear();
    LogSinkRegister(Sink);
  }
  ~SeqLines() { LogSinkUnregister(Sink); }
  // Counts lines that contain the part, not occurrences, so a short part also matches longer
  // messages.
  int Count(const std::wstring& part) const {
    int n = 0;
    for (const std::wstring& l : lines)
      n += l.find(part) != std::wstring::npos;
    return n;
  }
};

class Sequences : public GrFixture {
 protected:
  std::vector<HModel> models;
  void SetUp() override {
    GrFixture::SetUp();
    ModelSetKeepRecords(0);
    MdlSetClock(1000);
  }
  void TearDown() override {
    // Models are closed newest first, and before ModelShutdown.
    for (size_t i = models.size(); i-- > 0;)
      HandleClose(models[i]);
    // The fallbacks are process-wide and setting them twice asserts, so a test that installs them
    // must not leave them to the next.
    MdlSeqClearFallbacks();
    ModelShutdown();
    GrFixture::TearDown();
  }
  // A model of anim.mdl whose (shared) skeleton carries the test's table.
  HModel Make() {
    HModel m = ModelCreate(AnimPath().c_str(), GrPoint3{0, 0, 0}, 0, nullptr);
    models.push_back(m);
    CModel*      c = ModelGet(m);
    MdlSkeleton* s = c->m_skel;
    // The skeleton is shared by the models made from this file; without the clear, a second Make
    // would append the rows again.
    s->sequences.clear();
    // The rows must be listed by rising id for the lower-bound search. The value is half the id,
    // so a query can tell which row answered: 0x30 is 48 and gives 24.
    for (const SeqRow& r : kSeqs)
      s->sequences.push_back(MdlSequence{r.id, 0, (uint32_t)r.start, (uint32_t)r.end, r.id * 0.5f, (uint32_t)r.loop, 0, 0});
    s->boneLists.clear();
    for (const DefSet& d : kDeformerSets)
      s->boneLists.push_back(MdlBoneList{{d.id, d.subKey, 0}, d.bones});
    // The scripts compare the whole blend state after the first call too, so the new model starts
    // from fixed slots, no blend and no actions.
    c->sequenceSlots[0] = {0, (uint32_t)kSeqs[0].start, 0};
    c->sequenceSlots[1] = {};
    c->blendElapsed = c->blendDuration = c->rampIn = c->rampOut = 0;
    c->blendRatio                                                 = 0;
    // The same bit as BLEND_PLAYING, which is local to mdlseq.cpp.
    c->flags &= ~0x10000u;
    c->deformers.clear();
    return m;
  }
};

// Replays a script's calls and steps, comparing the state after each.
void Replay(HModel m, const SeqScript& script) {
  CModel* c = ModelGet(m);
  for (size_t i = 0; i < script.ops.size(); ++i) {
    const SeqOp& o = script.ops[i];
    SCOPED_TRACE(testing::Message() << script.name << " call " << i << " (" << o.op << ")");
    const double* a = o.a;
    float         w = 0;
    switch (o.op) {
      // Only this operation yields a weight; w is compared below for it alone.
      case 0: w = MdlSequenceStep(c, (int32_t)a[0]); break;
      case 1: ModelPlaySequenceByIndex(m, (uint32_t)a[0], (uint32_t)a[1]); break;
      case 2: ModelPlaySequenceById(m, (uint32_t)a[0], (uint32_t)a[1]); break;
      case 3:
        ModelPlaySequence(m, (uint32_t)a[0], (float)a[1], (float)a[2], (float)a[3], (float)a[4], (float)a[5]);
        break;
      case 4: ModelPlayAction(m, (uint32_t)a[0], (float)a[1], (uint32_t)a[2]); break;
      case 5: ModelSetActionPhase(m, (uint32_t)a[0], (float)a[1]); break;
      case 6: EXPECT_EQ(0u, ModelRemoveAction(m, (uint32_t)a[0])); break;
      case 7: ModelSetSequenceWeight(m, (uint32_t)a[0], (float)a[1]); break;
    }
    const uint32_t got[6] = {c->sequenceSlots[0].flags, c->sequenceSlots[0].time, c->sequenceSlots[0].sequence,
                             c->sequenceSlots[1].flags, c->sequenceSlots[1].time, c->sequenceSlots[1].sequence};
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(o.slots[k], got[k]) << "slot word " << k;
    EXPECT_EQ(o.elapsed, c->blendElapsed);
    EXPECT_EQ(o.duration, c->blendDuration);
    EXPECT_EQ(o.rampIn, c->rampIn);
    EXPECT_EQ(o.rampOut, c->rampOut);
    EXPECT_FLOAT_EQ(o.ratio, c->blendRatio);
    EXPECT_EQ(o.playing, (c->flags & 0x10000) != 0);
    if (o.op == 0) {
      EXPECT_NEAR(o.w, w, 1e-6f);
    }
    // A fatal check, since the loop indexes both lists by the expected size.
    ASSERT_EQ(o.deformers.size(), c->deformers.size());
    for (size_t k = 0; k < o.deformers.size(); ++k) {
      const SeqEntry&    e = o.deformers[k];
      const MdlDeformer& d = c->deformers[k];
      EXPECT_EQ(e.flags, d.slot.flags) << k;
      EXPECT_EQ(e.time, d.slot.time) << k;
      EXPECT_EQ(e.sequence, d.slot.sequence) << k;
      EXPECT_EQ(e.bone, d.bone) << k;
      EXPECT_FLOAT_EQ(e.ratio, d.ratio) << k;
    }
  }
}

TEST_F(Sequences, ScriptsMatchThePythonModel) {
  // Installed once for the whole run, as a second call would assert.
  ModelSetSequenceFallbacks(3, kFallbacks);
  // Each script gets a fresh model, so no blend or action carries over from the one before.
  for (const SeqScript& script : kScripts)
    Replay(Make(), script);
}

// The worldgen figure's face deformer sets as its file carries them (out of
// order there, sorted when read): actions on them against the same model.
TEST_F(Sequences, FigureActionsUseTheDeformerSetsOfItsFile) {
  std::string path = std::string(OV_MODELGEN_DIR) + "/models/figure.mdl";
  HModel      m    = ModelCreate(Wide(path).c_str(), GrPoint3{0, 0, 0}, 0, nullptr);
  models.push_back(m);
  const MdlSkeleton* s = ModelGet(m)->m_skel;
  ASSERT_EQ(2u, s->boneLists.size());
  // The set (0x10, 1) comes first after the sort by id and sub-key. ModelPlayAction looks for
  // sub-key 0 and still finds it.
  EXPECT_EQ(0x10u, s->boneLists[0].head[0]);
  EXPECT_EQ(1u, s->boneLists[0].head[1]);
  // Only the sets are sorted; the transforms within one keep their order. An action turns 3, 2
  // into bones 2 and 1 and then sorts its entries by bone.
  EXPECT_EQ((std::vector<uint32_t>{3, 2}), s->boneLists[1].transforms);
  Replay(m, kFigureScript);
}

TEST_F(Sequences, QueriesOfTheTable) {
  HModel   m = Make();
  // Starting at 9 shows that a zero was written by the call and not left over.
  uint32_t count = 9, first = 9;
  // Id 0x20 fills rows 1 to 3.
  ModelGetActionSequences(m, 0x20, &count, &first);
  EXPECT_EQ(3u, count);
  EXPECT_EQ(1u, first);
  // An id that falls between two existing ones must not return its neighbour.
  ModelGetActionSequences(m, 0x21, &count, &first);
  EXPECT_EQ(0u, count);
  ModelGetActionSequences(m, 0x40, &count, &first);
  EXPECT_EQ(1u, count);
  EXPECT_EQ(5u, first);

  CArray<uint32_t> ids;
  ModelGetSequences(m, &ids);
  // Ids are listed once per row, so the three rows of 0x20 all appear.
  ASSERT_EQ(6u, ids.Count());
  EXPECT_EQ(0x10u, ids[0]);
  EXPECT_EQ(0x20u, ids[3]);
  EXPECT_EQ(0x40u, ids[5]);

  SeqLines          log;
  ModelSequenceData d{};
  EXPECT_TRUE(ModelQuerySequence(m, 4, &d));
  EXPECT_EQ(0x30u, d.id);
  EXPECT_FLOAT_EQ(2.0f, d.length);
  EXPECT_FLOAT_EQ(24.0f, d.value);
  // Past the table: logged, answered for the first sequence.
  EXPECT_TRUE(ModelQuerySequence(m, 6, &d));
  EXPECT_EQ(0x10u, d.id);
  EXPECT_FLOAT_EQ(1.0f, d.length);
  EXPECT_EQ(1, log.Count(L"Attempt to query invalid sequence 6 on model"));

  // Sequence keys in seconds.
  MdlSkeleton* s = ModelGet(m)->m_skel;
  // At 100000 ticks a second, 2500 becomes 0.025 s and 150000 becomes 1.5 s. The float value 7.0
  // comes back as the integer 7.
  s->sequenceKeys = {{7.0f, 2500u}, {9.0f, 150000u}};
  s->sequences[2].firstKey = 0;
  s->sequences[2].keyCount = 2;
  CArray<ModelSequenceKey> keys;
  EXPECT_EQ(2u, ModelGetSequenceInfo(m, 2, &keys));
  ASSERT_EQ(2u, keys.Count());
  EXPECT_EQ(7u, keys[0].value);
  EXPECT_FLOAT_EQ(0.025f, keys[0].time);
  EXPECT_FLOAT_EQ(1.5f, keys[1].time);
  // Row 0 has no keys and row 6 does not exist; both give 0, and neither is logged.
  EXPECT_EQ(0u, ModelGetSequenceInfo(m, 0, &keys));
  EXPECT_EQ(0u, ModelGetSequenceInfo(m, 6, &keys));
  // The skeleton is shared, so the keys are taken out again.
  s->sequences[2].keyCount = 0;
  s->sequenceKeys.clear();
}

TEST_F(Sequences, ASkeletonWithoutSequencesAnswersEmpty) {
  // A file that cannot be found still gives a model, one whose skeleton has no sequences.
  HModel m = ModelCreate(L"no/such/model.mdl", GrPoint3{0, 0, 0}, 0, nullptr);
  models.push_back(m);
  ASSERT_TRUE(ModelGet(m)->m_skel->sequences.empty());
  // Filled with sevens so that the zeros below prove the refused query still writes its result.
  ModelSequenceData d{7, 7.0f, 7.0f};
  EXPECT_FALSE(ModelQuerySequence(m, 3, &d));
  EXPECT_EQ(0u, d.id);
  EXPECT_EQ(0.0f, d.length);
  EXPECT_EQ(0.0f, d.value);
  // Playing does nothing (and never asserts on the index).
  ModelPlaySequenceByIndex(m, 5, 0);
  ModelPlaySequenceById(m, 5, 0);
  // The ratio is asserted before the empty table is noticed, so it has to be valid even here.
  ModelPlaySequence(m, 5, 0, 1, 0, 0, 1);
  EXPECT_EQ(0, ModelGet(m)->blendDuration);
  uint32_t count = 9, first = 9;
  ModelGetActionSequences(m, 1, &count, &first);
  EXPECT_EQ(0u, count);
}

TEST_F(Sequences, ActionsWithoutRowsOrSetsAreLogged) {
  HModel   m = Make();
  SeqLines log;
  // No row has id 0x77, so the first of the two refusals is logged, the one without a sub-key.
  ModelPlayAction(m, 0x77, 1.0f, 0);
  EXPECT_EQ(1, log.Count(L"has no deformers for sequence 0x77"));
  // Id 0x10 has a row but no deformer set in the table, which gives the second message, ending in
  // the sub-key 0.
  ModelPlayAction(m, 0x10, 1.0f, 0);
  EXPECT_EQ(1, log.Count(L"has no deformers for sequence 0x10:0"));
  EXPECT_TRUE(ModelGet(m)->deformers.empty());
}

TEST_F(Sequences, ChildrenThatFollowPlayTheParentsId) {
  HModel       parent = Make();
  HModel       child = Make();  // the same (shared) skeleton
  HModel       loose = Make();
  MdlSkeleton* s = ModelGet(parent)->m_skel;
  // The skeleton is shared, so the key is put back at the end of the test.
  const uint32_t keptKey = s->actionPoints[1].key;
  s->actionPoints[1].key = 0x8EBF;
  ModelLink(parent, s->actionPoints[0].key, child, 0);
  // Linked without following: this model shows that the parent's calls pass it by.
  ModelLink(parent, s->actionPoints[0].key, loose, MODEL_LINK_NO_ACTION);
  CModel* c = ModelGet(child);
  ASSERT_TRUE(c->flags & MDLI_FOLLOW_ACTION);
  ASSERT_FALSE(ModelGet(loose)->flags & MDLI_FOLLOW_ACTION);

  // Flag 0x4 marks the child's own flags. It holds neither 0x1 nor 0x10, so the child starts at
  // the beginning of its row.
  c->sequenceSlots[0].flags = 0x4;
  // Row 2 is the second row of id 0x20. The parent plays exactly that one, while the child looks
  // up the id and gets row 1.
  ModelPlaySequenceByIndex(parent, 2, 0x2);
  // The child plays the first row of the id with its own flags.
  EXPECT_EQ(1u, c->sequenceSlots[0].sequence);
  EXPECT_EQ(0x4u, c->sequenceSlots[0].flags);
  EXPECT_EQ(100000u, c->sequenceSlots[0].time);
  EXPECT_EQ(0u, ModelGet(loose)->sequenceSlots[0].sequence);
  // A blend hands its id on too.
  ModelPlaySequence(parent, 4, 0, 0.5f, 0, 0, 1.0f);
  // Row 4 is the only one with id 0x30. The parent's blend went to its slot 1, but the child
  // switched its primary slot.
  EXPECT_EQ(4u, c->sequenceSlots[0].sequence);

  // At the action point with key 0x8EBF the child keeps its time (0x10).
  ModelUnlink(parent, s->actionPoints[0].key, child);
  ModelLink(parent, 0x8EBF, child, 0);
  // A time in the middle of row 1, which no restart would produce, so a kept time can be told from
  // a new one.
  c->sequenceSlots[0] = {0, 123456, 1};
  ModelPlaySequenceById(parent, 0x20, 0x2);
  EXPECT_EQ(0x10u, c->sequenceSlots[0].flags);
  EXPECT_EQ(123456u, c->sequenceSlots[0].time);
  // Another row: 0x10 only holds the time while the row stays the same, so the child now starts at
  // 400000.
  ModelPlaySequenceById(parent, 0x40, 0x2);
  EXPECT_EQ(5u, c->sequenceSlots[0].sequence);
  EXPECT_EQ(400000u, c->sequenceSlots[0].time);
  // The link is undone by key, so this must come before the old key is restored.
  ModelUnlink(parent, 0x8EBF, child);
  ModelUnlink(parent, s->actionPoints[0].key, loose);
  s->actionPoints[1].key = keptKey;
}

}  // namespace

namespace {

// Views and level of detail.
bool SameGeoset(HandleRec* a, HandleRec* b) {
  // Compares the objects behind the handles, since different handles can refer to one geoset.
  constexpr uint32_t key = HandleKey("grgm");
  return HandleGetObject(a, key) == HandleGetObject(b, key);
}
class Views : public Sequences {
 protected:
  void TearDown() override {
    // Stops at depth 1 because popping the last view asserts.
    while (MdlViewDepth() > 1)
      ModelPopView();
    // The max-detail counter is process-wide too; left above zero it would pin level 1 in later
    // tests.
    while (MdlMaxDetailCount() > 0)
      ModelPushMaxDetail(0);
    ModelSetView(GrPoint3{0, 0, 0}, GrPoint3{0, 1, 0});
    Sequences::TearDown();
  }
};

TEST_F(Views, BillboardRowsMatchNumpyAndStraightUpKeepsThem) {
  for (const ViewRows& v : kViewRows) {
    ModelSetView(GrPoint3{1, 2, 3}, GrPoint3{v.d[0], v.d[1], v.d[2]});
    float f[3][4], u[3][4];
    MdlViewBillboardRows(f, u);
    // The expected rows are flat arrays of twelve: entry 7 is row 1, column 3.
    for (int i = 0; i < 12; ++i) {
      EXPECT_NEAR(v.facing[i], f[i / 4][i % 4], 2e-6f) << i;
      EXPECT_NEAR(v.upright[i], u[i / 4][i % 4], 2e-6f) << i;
    }
  }
  float before[3][4], u[3][4], after[3][4];
  MdlViewBillboardRows(before, u);
  // A direction straight down or up leaves no horizontal part to turn towards, so the rows of the
  // last usable view must stay, bit for bit.
  for (float z : {-1.0f, 5.0f}) {
    ModelSetView(GrPoint3{7, 8, 9}, GrPoint3{0, 0, z});
    MdlViewBillboardRows(after, u);
    EXPECT_EQ(0, memcmp(before, after, sizeof before));
    EXPECT_EQ(7.0f, MdlViewPosition().x);  // the position still changes
  }
}

TEST_F(Views, StackOfNineCopiesAndTheTenthAsserts) {
  ModelSetView(GrPoint3{1, 0, 0}, GrPoint3{0, 1, 0});
  // Eight copies on top of the first view make nine.
  for (int i = 0; i < 8; ++i)
    ModelPushViewCopy();
  EXPECT_EQ(9u, MdlViewDepth());
  EXPECT_EQ(1.0f, MdlViewPosition().x);  // a copy of the top
  // Changes the top copy only; after the pop the view beneath still has x = 1.
  ModelSetView(GrPoint3{5, 0, 0}, GrPoint3{0, 1, 0});
  // The death test runs in a child process, so the stack here stays nine deep.
  EXPECT_DEATH(ModelPushViewCopy(), "");
  ModelPopView();
  EXPECT_EQ(1.0f, MdlViewPosition().x);
  while (MdlViewDepth() > 1)
    ModelPopView();
  EXPECT_DEATH(ModelPopView(), "");
}

TEST_F(Views, LevelsByDistanceAndSizeAndTheMaxDetailCounter) {
  HModel       m = Make();
  CModel*      c = ModelGet(m);
  MdlCylinder& cyl = c->m_skel->cylinders[0];
  const MdlCylinder kept = cyl;
  // The larger of diameter and height counts: 40 against 72 gives 72.
  cyl = {20.0f, 72.0f, 0.0f};  // size 72 (the height)
  ModelSetView(GrPoint3{0, 0, 0}, GrPoint3{0, 1, 0});
  // At size 72 the levels change at exactly 500 and 1250, each limit belonging to the coarser
  // level. The negative x shows that only the distance matters.
  const struct {
    float    x;
    uint32_t level;
  } cases[] = {{0, 1}, {499.9f, 1}, {500, 2}, {1249.9f, 2}, {1250, 4}, {-9000, 4}};
  for (const auto& k : cases) {
    c->position = GrPoint3{k.x, 0, 0};
    EXPECT_EQ(k.level, MdlDetailLevel(c)) << k.x;
  }
  cyl = {50.0f, 72.0f, 0.0f};  // size 100 (the diameter)
  c->position = GrPoint3{0, 520, 0};
  // At size 72 this distance would give level 2; scaled for size 100 it is 194,688, so the larger
  // model keeps full detail for longer.
  EXPECT_EQ(1u, MdlDetailLevel(c));  // 270,400 x 72 / 100 < 250,000
  cyl         = {20.0f, 72.0f, 0.0f};
  // Far enough for level 4, so a level 1 below can only come from the pin.
  c->position = GrPoint3{0, 0, 2000};
  // The max-detail counter pins level 1; two pushes and one pop leave it.
  ModelPushMaxDetail(1);
  ModelPushMaxDetail(1);
  ModelPushMaxDetail(0);
  EXPECT_EQ(1, MdlMaxDetailCount());
  EXPECT_EQ(1u, MdlDetailLevel(c));
  ModelPushMaxDetail(0);
  EXPECT_EQ(4u, MdlDetailLevel(c));
  // The flag pins this one model, without the counter.
  c->flags |= MODEL_CREATE_MAX_DETAIL;
  EXPECT_EQ(1u, MdlDetailLevel(c));
  c->flags &= ~MODEL_CREATE_MAX_DETAIL;
  ModelPushRenderMode(1);
  ModelPushRenderMode(-1);
  EXPECT_EQ(0, MdlRenderModeCount());
  // The cylinder belongs to the shared skeleton, so later tests need the old one back.
  cyl = kept;
}

TEST_F(Views, TheDetailStepSwitchesGeosetsAndHidesGroups) {
  HModel  m = Make();
  CModel* c = ModelGet(m);
  ASSERT_TRUE(c->flags & MDLI_VALID);
  ASSERT_EQ(1u, c->m_geom->geosets.size());
  MdlCylinder& cyl = c->m_skel->cylinders[0];
  const MdlCylinder kept = cyl;
  cyl = {20.0f, 72.0f, 0.0f};
  // Turns the submodel off at level 4, so the step must both swap its geoset and disable it.
  c->m_geom->geosets[0].lowestOff = true;
  // The box's levels share one geoset: level 4 borrows another file's.
  HModel other = ModelCreate(Wide(std::string(OV_MODELGEN_DIR) + "/models/box.mdl").c_str(), GrPoint3{0, 0, 0}, 0,
                             nullptr);
  models.push_back(other);
  ASSERT_FALSE(ModelGet(other)->m_geom->grGeosets[0].empty());
  // Index 0 holds the geoset of level 1 and index 2 that of level 4. The handle is kept to be put
  // back at the end.
  HGrGeoset level4 = c->m_geom->grGeosets[2][0];
  c->m_geom->grGeosets[2][0] = ModelGet(other)->m_geom->grGeosets[0][0];
  // With equal geosets the swap checks below would pass without any swap.
  ASSERT_FALSE(SameGeoset(c->m_geom->grGeosets[0][0], c->m_geom->grGeosets[2][0]));
  CIGrModel* g = IGrModelGet(c->m_grModel);
  ModelSetView(GrPoint3{0, 0, 0}, GrPoint3{0, 1, 0});
  // 2000 is beyond the 1250 limit for size 72, so the step must choose level 4.
  c->position = GrPoint3{2000, 0, 0};
  MdlDetailStep(c, 0);
  EXPECT_EQ(4u, c->detailFlags & 7);
  EXPECT_TRUE(c->flags & MDLI_DIRTY);
  EXPECT_EQ(0u, g->m_submodel[0].enabled);
  EXPECT_TRUE(SameGeoset(c->m_geom->grGeosets[2][0], g->m_submodel[0].render));
  // Held by a device's render queue: the level waits.
  c->position = GrPoint3{0, 0, 0};
  // At distance 0 level 1 is due, but a held render reference must keep the step from swapping
  // geosets.
  ++g->m_renderRefCount;
  MdlDetailStep(c, 0);
  EXPECT_EQ(4u, c->detailFlags & 7);
  --g->m_renderRefCount;
  // Render flag 0x2 keeps the level.
  c->position = GrPoint3{0, 0, 0};
  MdlDetailStep(c, 0x2);
  EXPECT_EQ(4u, c->detailFlags & 7);
  // Hidden by flag 0x10 and shown again without it; off at level 4 stays off.
  MdlDetailStep(c, 0x12);
  // 0x12 is 0x10 with 0x2: the group is hidden while the level stays at 4.
  EXPECT_TRUE(c->detailFlags & 0x80);
  MdlDetailStep(c, 0x2);
  EXPECT_FALSE(c->detailFlags & 0x80);
  // Bit 0x80 is gone, but lowestOff still keeps the submodel off at this level.
  EXPECT_EQ(0u, g->m_submodel[0].enabled);
  MdlDetailStep(c, 0);
  // Without 0x2 the distance counts again: back to level 1, with the first geoset and the submodel
  // on.
  EXPECT_EQ(1u, c->detailFlags & 7);
  EXPECT_EQ(1u, g->m_submodel[0].enabled);
  EXPECT_TRUE(SameGeoset(c->m_geom->grGeosets[0][0], g->m_submodel[0].render));
  MdlDetailStep(c, 0x10);
  EXPECT_EQ(0u, g->m_submodel[0].enabled);
  MdlDetailStep(c, 0);
  EXPECT_EQ(1u, g->m_submodel[0].enabled);
  // A hidden model (finished one-shot) hides its regular submodels.
  c->flags |= 0x100000;
  MdlDetailStep(c, 0);
  EXPECT_EQ(0u, g->m_submodel[0].enabled);
  c->flags &= ~0x100000u;
  c->m_geom->geosets[0].lowestOff = false;
  // The borrowed handle belongs to the other model, so the geometry gets its own back before
  // TearDown closes both.
  c->m_geom->grGeosets[2][0]      = level4;
  cyl = kept;
}

}  // namespace
