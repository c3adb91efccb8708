// Sequences and actions replayed against the Python model of the
// switching rules (testdata/gen_mdlseq.py): cross-fades, by-id fallbacks,
// ModelPlaySequence blends and actions, state after every call; then the
// queries, the logged refusals and children that follow their parent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/gr/grtest.h"
#include "engine/model/mdlpose.h"
#include "engine/model/mdltex.h"

namespace {

#include "mdlseq.inc"

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::wstring AnimPath() { return Wide(std::string(OV_MODEL_ANIM_DIR) + "/anim.mdl"); }

struct SeqLines {
  static inline std::vector<std::wstring> lines;
  static void Sink(int, const wchar_t* text) { lines.push_back(text); }
  SeqLines() {
    lines.clear();
    LogSinkRegister(Sink);
  }
  ~SeqLines() { LogSinkUnregister(Sink); }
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
    for (size_t i = models.size(); i-- > 0;)
      HandleClose(models[i]);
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
    s->sequences.clear();
    for (const SeqRow& r : kSeqs)
      s->sequences.push_back(MdlSequence{r.id, 0, (uint32_t)r.start, (uint32_t)r.end, r.id * 0.5f, (uint32_t)r.loop, 0, 0});
    s->deformerSets.clear();
    for (const DefSet& d : kDeformerSets)
      s->deformerSets.push_back(MdlDeformerSet{d.id, d.subKey, d.bones});
    c->sequenceSlots[0] = {0, (uint32_t)kSeqs[0].start, 0};
    c->sequenceSlots[1] = {};
    c->blendElapsed = c->blendDuration = c->rampIn = c->rampOut = 0;
    c->blendRatio                                                 = 0;
    c->flags &= ~0x10000u;
    c->deformers.clear();
    return m;
  }
};

TEST_F(Sequences, ScriptsMatchThePythonModel) {
  ModelSetSequenceFallbacks(3, kFallbacks);
  for (const SeqScript& script : kScripts) {
    HModel  m = Make();
    CModel* c = ModelGet(m);
    for (size_t i = 0; i < script.ops.size(); ++i) {
      const SeqOp& o = script.ops[i];
      SCOPED_TRACE(testing::Message() << script.name << " call " << i << " (" << o.op << ")");
      const double* a = o.a;
      float         w = 0;
      switch (o.op) {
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
      if (o.op == 0)
        EXPECT_NEAR(o.w, w, 1e-6f);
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
}

TEST_F(Sequences, QueriesOfTheTable) {
  HModel   m = Make();
  uint32_t count = 9, first = 9;
  ModelGetActionSequences(m, 0x20, &count, &first);
  EXPECT_EQ(3u, count);
  EXPECT_EQ(1u, first);
  ModelGetActionSequences(m, 0x21, &count, &first);
  EXPECT_EQ(0u, count);
  ModelGetActionSequences(m, 0x40, &count, &first);
  EXPECT_EQ(1u, count);
  EXPECT_EQ(5u, first);

  CArray<uint32_t> ids;
  ModelGetSequences(m, &ids);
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
  s->sequenceKeys = {{7.0f, 2500u}, {9.0f, 150000u}};
  s->sequences[2].firstKey = 0;
  s->sequences[2].keyCount = 2;
  CArray<ModelSequenceKey> keys;
  EXPECT_EQ(2u, ModelGetSequenceInfo(m, 2, &keys));
  ASSERT_EQ(2u, keys.Count());
  EXPECT_EQ(7u, keys[0].value);
  EXPECT_FLOAT_EQ(0.025f, keys[0].time);
  EXPECT_FLOAT_EQ(1.5f, keys[1].time);
  EXPECT_EQ(0u, ModelGetSequenceInfo(m, 0, &keys));
  EXPECT_EQ(0u, ModelGetSequenceInfo(m, 6, &keys));
  s->sequences[2].keyCount = 0;
  s->sequenceKeys.clear();
}

TEST_F(Sequences, ASkeletonWithoutSequencesAnswersEmpty) {
  HModel m = ModelCreate(L"no/such/model.mdl", GrPoint3{0, 0, 0}, 0, nullptr);
  models.push_back(m);
  ASSERT_TRUE(ModelGet(m)->m_skel->sequences.empty());
  ModelSequenceData d{7, 7.0f, 7.0f};
  EXPECT_FALSE(ModelQuerySequence(m, 3, &d));
  EXPECT_EQ(0u, d.id);
  EXPECT_EQ(0.0f, d.length);
  EXPECT_EQ(0.0f, d.value);
  // Playing does nothing (and never asserts on the index).
  ModelPlaySequenceByIndex(m, 5, 0);
  ModelPlaySequenceById(m, 5, 0);
  ModelPlaySequence(m, 5, 0, 1, 0, 0, 1);
  EXPECT_EQ(0, ModelGet(m)->blendDuration);
  uint32_t count = 9, first = 9;
  ModelGetActionSequences(m, 1, &count, &first);
  EXPECT_EQ(0u, count);
}

TEST_F(Sequences, ActionsWithoutRowsOrSetsAreLogged) {
  HModel   m = Make();
  SeqLines log;
  ModelPlayAction(m, 0x77, 1.0f, 0);
  EXPECT_EQ(1, log.Count(L"has no deformers for sequence 0x77"));
  ModelPlayAction(m, 0x10, 1.0f, 0);
  EXPECT_EQ(1, log.Count(L"has no deformers for sequence 0x10:0"));
  EXPECT_TRUE(ModelGet(m)->deformers.empty());
}

TEST_F(Sequences, ChildrenThatFollowPlayTheParentsId) {
  HModel       parent = Make();
  HModel       child = Make();  // the same (shared) skeleton
  HModel       loose = Make();
  MdlSkeleton* s = ModelGet(parent)->m_skel;
  const uint32_t keptKey = s->actionPoints[1].key;
  s->actionPoints[1].key = 0x8EBF;
  ModelLink(parent, s->actionPoints[0].key, child, 0);
  ModelLink(parent, s->actionPoints[0].key, loose, MODEL_LINK_NO_ACTION);
  CModel* c = ModelGet(child);
  ASSERT_TRUE(c->flags & MDLI_FOLLOW_ACTION);
  ASSERT_FALSE(ModelGet(loose)->flags & MDLI_FOLLOW_ACTION);

  c->sequenceSlots[0].flags = 0x4;
  ModelPlaySequenceByIndex(parent, 2, 0x2);
  // The child plays the first row of the id with its own flags.
  EXPECT_EQ(1u, c->sequenceSlots[0].sequence);
  EXPECT_EQ(0x4u, c->sequenceSlots[0].flags);
  EXPECT_EQ(100000u, c->sequenceSlots[0].time);
  EXPECT_EQ(0u, ModelGet(loose)->sequenceSlots[0].sequence);
  // A blend hands its id on too.
  ModelPlaySequence(parent, 4, 0, 0.5f, 0, 0, 1.0f);
  EXPECT_EQ(4u, c->sequenceSlots[0].sequence);

  // At the action point with key 0x8EBF the child keeps its time (0x10).
  ModelUnlink(parent, s->actionPoints[0].key, child);
  ModelLink(parent, 0x8EBF, child, 0);
  c->sequenceSlots[0] = {0, 123456, 1};
  ModelPlaySequenceById(parent, 0x20, 0x2);
  EXPECT_EQ(0x10u, c->sequenceSlots[0].flags);
  EXPECT_EQ(123456u, c->sequenceSlots[0].time);
  ModelPlaySequenceById(parent, 0x40, 0x2);
  EXPECT_EQ(5u, c->sequenceSlots[0].sequence);
  EXPECT_EQ(400000u, c->sequenceSlots[0].time);
  ModelUnlink(parent, 0x8EBF, child);
  ModelUnlink(parent, s->actionPoints[0].key, loose);
  s->actionPoints[1].key = keptKey;
}

}  // namespace
