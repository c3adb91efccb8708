// Sequences and actions: switching the primary sequence with its 0.2-s
// cross-fade, blending a sequence in through the blend slot, actions
// played as deformer entries over the primary pose, the queries of the
// sequence table and the process-wide sequence-id fallbacks. The advance,
// the blend weights and the posing are mdlpose's.
#include <algorithm>
#include <memory>
#include <unordered_map>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/model/mdlpose.h"
#include "engine/model/model.h"

namespace {

// Once set, this bit turns further ModelPlaySequence calls away and sends Switch down its own
// branch, which leaves blendElapsed running. Switch with flag 0x2 clears it.
constexpr uint32_t BLEND_PLAYING = 0x10000;  // a blend of ModelPlaySequence runs
constexpr int32_t  CROSS_FADE    = 20000;    // 0.2 s

std::unique_ptr<std::unordered_map<uint32_t, uint32_t>> s_fallback;

// The first row with the id (lower bound); the table's size when none.
uint32_t FirstWithId(const MdlSkeleton* s, uint32_t id) {
  // The search needs the rows sorted by id; equal ids stand side by side and the first one wins.
  // With ids 0x10, 0x20, 0x20, 0x20, 0x30, 0x40, the id 0x20 gives row 1 and 0x21 gives 6, the
  // table's size.
  auto it = std::lower_bound(s->sequences.begin(), s->sequences.end(), id,
                             [](const MdlSequence& q, uint32_t v) { return q.id < v; });
  return it != s->sequences.end() && it->id == id ? (uint32_t)(it - s->sequences.begin())
                                                  : (uint32_t)s->sequences.size();
}

// The row to play for the id: one fallback step, else the first sequence.
uint32_t IndexForId(const MdlSkeleton* s, uint32_t id) {
  uint32_t i = FirstWithId(s, id);
  if (i == s->sequences.size() && s_fallback) {
    auto it = s_fallback->find(id);
    // 0xFFFFFFFF as a fallback stands for no substitute. The substitute's own fallback is not
    // looked up, so a chain or a loop of pairs ends after one step.
    if (it != s_fallback->end() && it->second != 0xFFFFFFFFu)
      i = FirstWithId(s, it->second);
  }
  // Row 0 exists only in a table that is not empty, so callers check for that before they ask.
  return i == s->sequences.size() ? 0 : i;
}

// Declared ahead because Switch and HandOn call each other: a switch walks down through the
// children that follow, and through theirs.
void Switch(CModel* m, uint32_t seq, uint32_t f);

// Children linked with the follow flag play the same id.
void HandOn(CModel* m, uint32_t id) {
  for (size_t p = 0; p < m->m_actionPoints.size(); ++p) {
    // A model can have more action points than its skeleton; those get key 0, which never equals
    // 0x8EBF below.
    const uint32_t key = p < m->m_skel->actionPoints.size() ? m->m_skel->actionPoints[p].key : 0;
    // A copy: a child's own switch never changes this list, but keep the
    // walk independent of it.
    std::vector<HModel> children = m->m_actionPoints[p].children;
    for (HModel h : children) {
      CModel* c = ModelGet(h);
      if (!(c->flags & MDLI_FOLLOW_ACTION))
        continue;
      // The child keeps the flags of its own primary slot; the parent's flags are not passed down.
      uint32_t f = c->sequenceSlots[0].flags;
      if (key == 0x8EBF || (c->flags & MDLI_LINK_VALID))
        f |= 0x10;
      // Rows differ between skeletons, so the id is looked up afresh in the child's table. A child
      // with an empty table is skipped, and its own children with it.
      if (!c->m_skel->sequences.empty())
        Switch(c, IndexForId(c->m_skel, id), f);
    }
  }
}

void Switch(CModel* m, uint32_t seq, uint32_t f) {
  MdlSlotState& p = m->sequenceSlots[0];
  // Already on this row with 0x10: only the flags change. The time and any blend go on, and the
  // children are not told again.
  if ((f & 0x10) && p.sequence == seq) {
    p.flags = f;
    m->flags |= MDLI_DIRTY;
    return;
  }
  // Flag 0x2 cuts straight to the new sequence: with a ratio of 0, slot 1 no longer has any
  // weight, so it need not be cleared.
  if (f & 0x2) {
    m->blendRatio   = 0;
    m->blendElapsed = m->blendDuration = 0;
    m->flags &= ~BLEND_PLAYING;
  } else if (m->flags & BLEND_PLAYING) {
    // Within a blend of ModelPlaySequence: a weak blend gives way to a
    // short fade out of the outgoing primary pose.
    const float a = MdlBlendEnvelope(m->blendElapsed, m->blendDuration, m->rampIn, m->rampOut) * m->blendRatio;
    // The weaker the blend, the shorter the fade. For a = 0.25 the outgoing pose starts at 0.75
    // and the duration is 5000 ticks, 0.05 s.
    if (a < 0.5f) {
      m->sequenceSlots[1] = p;
      m->blendRatio       = 1.0f - a;
      m->blendDuration    = (int32_t)(a * 0.2f * 100000.0f);
      m->rampIn           = 0;
      m->rampOut          = m->blendDuration;
    }
  } else if (m->blendElapsed >= m->blendDuration ||
             MdlBlendEnvelope(m->blendElapsed, m->blendDuration, m->rampIn, m->rampOut) * m->blendRatio < 0.5f) {
    // Reached when no fade runs or the running one has dropped below half weight. At half or more
    // slot 1 stays, as its pose still dominates, and only the primary beneath it is replaced. The
    // copy must come before p is overwritten below.
    m->sequenceSlots[1] = p;
    m->blendRatio       = 1.0f;
    m->blendDuration    = CROSS_FADE;
    m->rampIn           = 0;
    m->rampOut          = CROSS_FADE;
    m->blendElapsed     = 0;
  }
  const MdlSequence& q = m->m_skel->sequences[seq];
  p                    = {f, (f & 0x1) ? q.end : q.start, seq};
  m->flags |= MDLI_DIRTY;
  // The id is handed on, not the row, since a child may have another skeleton.
  HandOn(m, q.id);
}

// The deformer entries' sequence must be this row.
template <class Fn>
void ForEntries(CModel* m, uint32_t seq, Fn fn) {
  // Entries are matched by row. The action calls all resolve an id through FirstWithId, so they
  // agree on the row even when several share the id.
  for (MdlDeformer& e : m->deformers)
    if (e.slot.sequence == seq)
      fn(e);
}

}  // namespace

void ModelPlaySequenceById(HModel model, uint32_t id, uint32_t flags) {
  CModel* m = ModelGet(model);
  if (m->m_skel->sequences.empty())
    return;
  Switch(m, IndexForId(m->m_skel, id), flags);
}

void ModelPlaySequenceByIndex(HModel model, uint32_t index, uint32_t flags) {
  CModel* m = ModelGet(model);
  // Tested before the assert, so on a model without sequences any index is quietly ignored.
  if (m->m_skel->sequences.empty())
    return;
  ASSERTMSG(index < m->m_skel->sequences.size(), "seqIndex < m_skel->m_seqCount");
  Switch(m, index, flags);
}

void ModelPlaySequence(HModel model, uint32_t index, float offset, float blendTime, float rampInTime,
                       float rampOutTime, float ratio) {
  CModel* m = ModelGet(model);
  ASSERTMSG(ratio > 0 && ratio <= 1.0f, "blendRatio > 0 && blendRatio <= 1.0f");
  const int32_t off = MdlTicks(offset), blend = MdlTicks(blendTime), in = MdlTicks(rampInTime),
                out = MdlTicks(rampOutTime);
  if (m->m_skel->sequences.empty())
    return;
  // The sum is taken in 64 bits so that two long ramps cannot overflow and slip past the check.
  ASSERTMSG((int64_t)in + out <= blend, "rampInTime+rampOutTime<=blendTime");
  // A running blend is not interrupted: the new request is dropped, not queued.
  if (m->flags & BLEND_PLAYING)
    return;
  ASSERTMSG(index < m->m_skel->sequences.size(), "seqIndex < m_skel->m_seqCount");
  const MdlSequence& q = m->m_skel->sequences[index];
  m->blendDuration     = blend;
  m->blendRatio        = ratio;
  m->blendElapsed      = 0;
  // An offset past the end is held at the end. The 64-bit sum keeps a large offset from wrapping
  // before std::min sees it.
  const int64_t start  = std::min<int64_t>((int64_t)(int32_t)q.start + off, (int32_t)q.end);
  // Here slot 1 takes the incoming sequence and the primary is untouched, the reverse of Switch,
  // which parks the outgoing pose there.
  m->sequenceSlots[1]  = {0, (uint32_t)(int32_t)start, index};
  m->flags |= MDLI_DIRTY | BLEND_PLAYING;
  m->rampIn  = in;
  m->rampOut = out;
  // Children do not blend: they switch their primary sequence to this id.
  HandOn(m, q.id);
}

void ModelPlayAction(HModel model, uint32_t id, float ratio, uint32_t flags) {
  CModel*            m = ModelGet(model);
  const MdlSkeleton* s = m->m_skel;
  // Actions take no fallback and no default row; an unknown id is logged and dropped.
  const uint32_t     seq = FirstWithId(s, id);
  if (seq == s->sequences.size()) {
    LogMsg(0, "model %S has no deformers for sequence 0x%x", ModelDisplayName(s->name.c_str()).c_str(), id);
    return;
  }
  // Written so that NaN fails the comparison and becomes 0, like a negative ratio.
  ratio = ratio > 0 ? std::min(ratio, 1.0f) : 0.0f;
  const MdlSequence& q = s->sequences[seq];
  bool               found = false;
  // An action already playing is restarted in place, or only gets new flags with 0x10, instead of
  // adding a second set of entries. Its ratio stays as it was.
  ForEntries(m, seq, [&](MdlDeformer& e) {
    found       = true;
    e.slot.flags = flags;
    if (!(flags & 0x10))
      e.slot.time = q.start;
  });
  if (found) {
    m->flags |= MDLI_DIRTY;
    return;
  }
  const uint32_t subKey = 0;
  const MdlSkeleton* bank = MdlSequenceBank(s, seq);
  // The lists are sorted by head[0], then head[1]. Searching for sub-key 0 lands on the id's
  // lowest sub-key, and the check below compares the id alone, so a set stored as (0x10, 1) is
  // still found.
  auto it = std::lower_bound(bank->boneLists.begin(), bank->boneLists.end(), std::make_pair(id, subKey),
                             [](const MdlBoneList& d, const std::pair<uint32_t, uint32_t>& k) {
                               return d.head[0] != k.first ? d.head[0] < k.first : d.head[1] < k.second;
                             });
  if (it == bank->boneLists.end() || it->head[0] != id) {
    LogMsg(0, "model %S has no deformers for sequence 0x%x:%d", ModelDisplayName(s->name.c_str()).c_str(), id,
           subKey);
    return;
  }
  // Transform numbers count from 1 and bones from 0: a list {3, 2} gives bones 2 and 1.
  for (uint32_t b : it->transforms)
    m->deformers.push_back(MdlDeformer{{flags, q.start, seq}, (int32_t)b - 1, ratio});
  // Entries are kept in bone order. The stable sort leaves actions on the same bone in the order
  // they were started.
  std::stable_sort(m->deformers.begin(), m->deformers.end(),
                   [](const MdlDeformer& a, const MdlDeformer& b) { return a.bone < b.bone; });
  m->flags |= MDLI_DIRTY;
}

void ModelSetActionPhase(HModel model, uint32_t id, float phase) {
  CModel*            m = ModelGet(model);
  const MdlSkeleton* s = m->m_skel;
  const uint32_t     seq = FirstWithId(s, id);
  if (seq == s->sequences.size())
    return;
  phase                = phase > 0 ? std::min(phase, 1.0f) : 0.0f;
  const MdlSequence& q = s->sequences[seq];
  // For a start of 100000, an end of 300000 and a phase of 0.25 the time becomes 150000.
  const int32_t      t = (int32_t)q.start + (int32_t)(phase * (float)((int32_t)q.end - (int32_t)q.start));
  ForEntries(m, seq, [&](MdlDeformer& e) { e.slot.time = (uint32_t)t; });
}

uint32_t ModelRemoveAction(HModel model, uint32_t id) {
  CModel*        m = ModelGet(model);
  const uint32_t seq = FirstWithId(m->m_skel, id);
  if (seq == m->m_skel->sequences.size())
    return 0;
  m->deformers.erase(std::remove_if(m->deformers.begin(), m->deformers.end(),
                                    [&](const MdlDeformer& e) { return e.slot.sequence == seq; }),
                     m->deformers.end());
  // The result is 0 whether or not entries were removed.
  return 0;
}

void ModelGetActionSequences(HModel model, uint32_t id, uint32_t* count, uint32_t* first) {
  ASSERTMSG(count, "seqCount");
  ASSERTMSG(first, "seqStartIndex");
  const MdlSkeleton* s = ModelGet(model)->m_skel;
  const uint32_t     i = FirstWithId(s, id);
  // Rows with one id are adjacent, so the run is counted from the first. With no match the count
  // and the first row are both 0.
  uint32_t           n = i;
  while (n < s->sequences.size() && s->sequences[n].id == id)
    ++n;
  *count = n - i;
  *first = n > i ? i : 0;
}

bool ModelQuerySequence(HModel model, uint32_t index, ModelSequenceData* data) {
  ASSERTMSG(data, "data");
  CModel*            m = ModelGet(model);
  const MdlSkeleton* s = m->m_skel;
  if (s->sequences.empty()) {
    *data = {0, 0.0f, 0.0f};
    return false;
  }
  if (index >= s->sequences.size()) {
    LogMsg(2, "Attempt to query invalid sequence %d on model %S", index, ModelDisplayName(s->name.c_str()).c_str());
    // Still answers true, with the first row's data; false is kept for an empty table.
    index = 0;
  }
  const MdlSequence& q = s->sequences[index];
  *data                = {q.id, (float)((int32_t)q.end - (int32_t)q.start) * 0.00001f, q.value};
  return true;
}

uint32_t ModelGetSequenceInfo(HModel model, uint32_t index, CArray<ModelSequenceKey>* keys) {
  const MdlSkeleton* s = ModelGet(model)->m_skel;
  if (index >= s->sequences.size())
    return 0;
  const MdlSequence& q = s->sequences[index];
  // With null keys the call only reports the count. Otherwise the row's slice of the shared key
  // table is added, with ticks turned into seconds.
  if (keys)
    for (uint32_t k = 0; k < q.keyCount; ++k) {
      const auto& p = s->sequenceKeys[q.firstKey + k];
      keys->Add(ModelSequenceKey{(uint32_t)p.first, (float)p.second * 0.00001f});
    }
  return q.keyCount;
}

void ModelGetSequences(HModel model, CArray<uint32_t>* ids) {
  ASSERTMSG(ids, "sequenceArray");
  for (const MdlSequence& q : ModelGet(model)->m_skel->sequences)
    ids->Add(q.id);
}

void ModelSetSequenceFallbacks(uint32_t count, const ModelSequenceFallback* pairs) {
  // The table can be set once; MdlSeqClearFallbacks must run before it can be set again.
  ASSERTMSG(!s_fallback, "!s_fallback");
  s_fallback = std::make_unique<std::unordered_map<uint32_t, uint32_t>>();
  // When an id occurs twice, the later pair wins.
  for (uint32_t i = 0; i < count; ++i)
    (*s_fallback)[pairs[i].id] = pairs[i].fallback;
}

void MdlSeqClearFallbacks() { s_fallback.reset(); }

void ModelSetSequenceWeight(HModel model, uint32_t id, float weight) {
  CModel*        m = ModelGet(model);
  const uint32_t seq = FirstWithId(m->m_skel, id);
  if (seq == m->m_skel->sequences.size())
    return;
  weight = weight > 0 ? std::min(weight, 1.0f) : 0.0f;
  bool any = false;
  ForEntries(m, seq, [&](MdlDeformer& e) {
    e.ratio = weight;
    any     = true;
  });
  // The pose is marked for rebuilding only when the action has entries on this model.
  if (any)
    m->flags |= MDLI_DIRTY;
}
