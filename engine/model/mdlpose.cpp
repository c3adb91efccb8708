// Model animation: placement and the model matrix, the model clock, the
// sequence slots with their loop, play-once and hold rules, the blend and
// seam weights, and posing the bones from their key tracks into the
// graphics model's bone palette.
//
// The clock is a 32-bit tick count that wraps after about 6 hours; every
// difference taken of it is modulo 2^32, so a long session shows no jump.
#include "engine/model/mdlpose.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/model/mdlimpostor.h"
#include "engine/model/mdlsound.h"
#include "engine/model/mdltex.h"

namespace {

uint32_t s_clock;
uint32_t s_sweepTicks;
GrPoint3 s_wind;
constexpr int32_t SWEEP_TICKS = 1000000;

// The model's own sink: spawn events start their models; sound keys play
// their sounds.
struct ModelSink : MdlFireSink {
  CModel* model = nullptr;
  void    SoundKeys(const MdlSkeleton* s, uint32_t sequence, int32_t from, int32_t to) override {
    if (model && s == model->m_skel)
      MdlSoundKeys(model, sequence, from, to);
  }
  void    Spawns(const MdlSkeleton* s, int32_t from, int32_t to) override {
    if (!model || s != model->m_skel)
      return;
    // Events are kept sorted by time; the start event (at the end of time)
    // is started by the build.
    auto first = std::lower_bound(s->eventKeys.begin(), s->eventKeys.end(), (uint32_t)from);
    for (auto it = first; it != s->eventKeys.end() && (int32_t)*it < to && (int32_t)*it >= from; ++it)
      ModelSpawnEvent(model, (size_t)(it - s->eventKeys.begin()), *it);
  }
};
ModelSink    s_modelSink;
MdlFireSink* s_testSink;

MdlFireSink* Sink(CModel* m) {
  if (s_testSink)
    return s_testSink;
  s_modelSink.model = m;
  return &s_modelSink;
}

using Mat = float[3][4];

// out = a x b (3 x 4 affine).
inline void Mul(const float a[3][4], const float b[3][4], float out[3][4]) {
  for (int r = 0; r < 3; ++r) {
    const float a0 = a[r][0], a1 = a[r][1], a2 = a[r][2];
    out[r][0]      = a0 * b[0][0] + a1 * b[1][0] + a2 * b[2][0];
    out[r][1]      = a0 * b[0][1] + a1 * b[1][1] + a2 * b[2][1];
    out[r][2]      = a0 * b[0][2] + a1 * b[1][2] + a2 * b[2][2];
    out[r][3]      = a0 * b[0][3] + a1 * b[1][3] + a2 * b[2][3] + a[r][3];
  }
}

// The value of one track at t: linear, or nlerp for rotations; false when
// the track has no keys.
bool Track(const MdlSkeleton* s, const MdlBone& b, int kind, int32_t t, float* out) {
  uint32_t n = b.count[kind];
  if (!n)
    return false;
  const int32_t* times  = s->keyTimes.data() + b.times[kind];
  const float*   values = s->keyValues.data() + b.values[kind];
  unsigned       width  = kind == 1 ? 4 : 3;
  if (n == 1) {
    memcpy(out, values, width * sizeof(float));
    return true;
  }
  uint32_t lo;
  float    f;
  MdlKeyLookup(times, n, t, &lo, &f);
  const float* a = values + lo * width;
  const float* c = a + width;
  if (kind == 1) {
    MdlNlerp(a, c, f, out);
  } else {
    for (unsigned i = 0; i < 3; ++i)
      out[i] = a[i] + (c[i] - a[i]) * f;
  }
  return true;
}

}  // namespace

int32_t MdlTicks(float seconds) {
  double t = (double)seconds * MDL_TICKS_PER_SECOND;
  if (!(t > -2147483648.0 && t < 2147483648.0))
    return 0;  // not finite or out of range: no time passes
  return (int32_t)t;
}

uint32_t MdlClock() { return s_clock; }
void     MdlSetClock(uint32_t ticks) { s_clock = ticks; }

void MdlKeyLookup(const int32_t* k, uint32_t n, int32_t t, uint32_t* lo, float* fraction) {
  ASSERTMSG(n >= 2, "keyCount >= 2");
  if (t <= k[0]) {
    *lo       = 0;
    *fraction = 0;
    return;
  }
  if (t >= k[n - 1]) {
    *lo       = n - 2;
    *fraction = 1;
    return;
  }
  uint32_t a = 0, b = n - 1;  // k[a] <= t < k[b]
  while (b - a > 1) {
    uint32_t mid = (a + b) / 2;
    if (k[mid] <= t)
      a = mid;
    else
      b = mid;
  }
  ASSERTMSG(k[a + 1] > k[a], "keyTimes[lo+1]>keyTimes[lo]");
  *lo       = a;
  *fraction = (float)(t - k[a]) / (float)(k[a + 1] - k[a]);
}

uint32_t MdlKeyStep(const int32_t* k, uint32_t n, int32_t t) {
  if (!n)
    return 0;
  if (t >= k[n - 1])
    return n - 1;
  if (n < 2 || t < k[1])
    return 0;
  uint32_t lo;
  float    f;
  MdlKeyLookup(k, n, t, &lo, &f);
  return lo;
}

void MdlNlerp(const float q0[4], const float q1[4], float f, float out[4]) {
  float dot  = q0[0] * q1[0] + q0[1] * q1[1] + q0[2] * q1[2] + q0[3] * q1[3];
  float sign = dot < 0 ? -1.0f : 1.0f;
  float a = 1 - f, b = f * sign;
  float q[4];
  for (int i = 0; i < 4; ++i)
    q[i] = a * q0[i] + b * q1[i];
  float s = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
  float k;
  if (s > 1.1f || s < 0.9f) {
    k = 1.0f / std::sqrt(s);
  } else {
    float h = 3 - s;
    k       = h * (12 - s * h * h) / 16;
  }
  for (int i = 0; i < 4; ++i)
    out[i] = q[i] * k;
}

void MdlRotationRows(const float q[4], const float p[3], float r[3][4]) {
  float x = q[0], y = q[1], z = q[2], w = q[3];
  r[0][0] = 1 - 2 * (y * y + z * z);
  r[0][1] = 2 * (x * y + z * w);
  r[0][2] = 2 * (x * z - y * w);
  r[0][3] = p[0];
  r[1][0] = 2 * (x * y - z * w);
  r[1][1] = 1 - 2 * (x * x + z * z);
  r[1][2] = 2 * (y * z + x * w);
  r[1][3] = p[1];
  r[2][0] = 2 * (x * z + y * w);
  r[2][1] = 2 * (y * z - x * w);
  r[2][2] = 1 - 2 * (x * x + y * y);
  r[2][3] = p[2];
}

void MdlPlacementRows(const GrPoint3& p, const GrPoint3& f, const GrPoint3& u, bool oriented, float scale,
                      float r[3][4]) {
  if (oriented) {
    GrPoint3 c{f.y * u.z - f.z * u.y, f.z * u.x - f.x * u.z, f.x * u.y - f.y * u.x};
    const float rows[3][3] = {{-c.x, c.y, -c.z}, {-f.x, f.y, -f.z}, {-u.x, u.y, -u.z}};
    for (int i = 0; i < 3; ++i)
      memcpy(r[i], rows[i], sizeof(rows[i]));
  } else {
    const float rows[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
      memcpy(r[i], rows[i], sizeof(rows[i]));
  }
  r[0][3] = p.x;
  r[1][3] = p.y;
  r[2][3] = p.z;
  if (scale != 1.0f)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        r[i][j] *= scale;
}

// Placement.

namespace {

bool Finite(const GrPoint3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
float Length2(const GrPoint3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
// Off unit length by 0.01 or more, or not finite.
bool OffUnit(const GrPoint3& v) {
  float d = Length2(v) - 1;
  return !(std::fabs(d) < 0.01f);
}

void Place(CModel* m, const GrPoint3& p, const GrPoint3& f, const GrPoint3& u, bool oriented) {
  m->position = p;
  m->forward  = f;
  m->up       = u;
  if (oriented)
    m->flags |= MDLI_CREATED;
  else
    m->flags &= ~MDLI_CREATED;
  m->flags |= MDLI_DIRTY;
  ModelImpostorSetPosition(m->impostor, p, f, u);
}

// Server positions may be anything: a position that is not finite is
// refused, logged.
bool PositionOk(const GrPoint3& p) {
  if (Finite(p))
    return true;
  LogMsg(2, "ModelSetPosition: Invalid position(%f,%f,%f)", p.x, p.y, p.z);
  return false;
}

}  // namespace

uint32_t ModelSetPosition(HModel model, const GrPoint3& p, const GrPoint3& f, const GrPoint3& u) {
  CModel* m = ModelGet(model);
  if (!PositionOk(p))
    return 0;
  GrPoint3 forward = f, up = u;
  if (OffUnit(f) || OffUnit(u)) {
    LogMsg(2, "ModelSetPosition: Invalid forward(%f,%f,%f) mag %f or up(%f,%f,%f) mag %f", f.x, f.y, f.z,
           Length2(f), u.x, u.y, u.z, Length2(u));
    forward = GrPoint3{0, 1, 0};
    up      = GrPoint3{0, 0, -1};
  }
  Place(m, p, forward, up, true);
  return 0;
}

void ModelSetPositionDir(HModel model, const GrPoint3& p, const GrPoint3& f) {
  CModel* m = ModelGet(model);
  if (!PositionOk(p))
    return;
  GrPoint3 forward = f;
  if (OffUnit(f)) {
    LogMsg(2, "ModelSetPosition: Invalid forward(%f,%f,%f)", f.x, f.y, f.z);
    // A vector that is not finite would poison the matrix: the default.
    if (!Finite(f))
      forward = GrPoint3{0, 1, 0};
  }
  Place(m, p, forward, GrPoint3{0, 0, -1}, true);
}

void ModelSetPositionOnly(HModel model, const GrPoint3& p) {
  CModel* m = ModelGet(model);
  if (!PositionOk(p))
    return;
  Place(m, p, GrPoint3{0, 1, 0}, GrPoint3{0, 0, -1}, false);
}

void ModelSetScale(HModel model, float scale) {
  CModel* m = ModelGet(model);
  ASSERTMSG(scale > 0, "scale>0");
  ASSERTMSG(scale < 10000.0f, "scale<10000.0f");
  m->scale = scale;
  m->flags |= MDLI_DIRTY;
}

float ModelGetScale(HModel model) { return ModelGet(model)->scale; }

void ModelSetWind(const GrPoint3& wind) { s_wind = wind; }
GrPoint3 MdlGetWind() { return s_wind; }

void ModelComputePlacementRows(const GrPoint3& origin, const GrPoint3& forward, const GrPoint3& up, float scale,
                               float row0[4], float row1[4], float row2[4]) {
  float r[3][4];
  MdlPlacementRows(origin, forward, up, true, scale, r);
  memcpy(row0, r[0], sizeof(r[0]));
  memcpy(row1, r[1], sizeof(r[1]));
  memcpy(row2, r[2], sizeof(r[2]));
}

void ModelLoadWorldMatrix(HModel model, bool copy) {
  CModel* m = ModelGet(model);
  float   r[3][4];
  MdlPlacementRows(m->position, m->forward, m->up, (m->flags & MDLI_CREATED) != 0, m->scale, r);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrTransformMultiply(GR_TRANSFORM_WORLD, r[0], r[1], r[2]);
  if (copy) {
    if (m->m_grModel)
      GrModelSetTransform(m->m_grModel, 0);
    if (m->m_grEffectModel)
      GrModelSetTransform(m->m_grEffectModel, 0);
  }
}

void ModelAdvanceTime(float seconds) {
  int32_t d = MdlTicks(seconds);
  ModelImpostorStep(s_clock);
  s_clock += (uint32_t)d;
  if (g_mdlPreloadUpdate)
    g_mdlPreloadUpdate();
  s_sweepTicks += (uint32_t)d;
  if ((int32_t)s_sweepTicks >= SWEEP_TICKS || (int32_t)s_sweepTicks < 0) {
    s_sweepTicks = 0;
    ModelRecordSweep();
  }
  MdlMtlSetSweep(d);
}

// Sequences.

void MdlSetFireSink(MdlFireSink* sink) { s_testSink = sink; }

const MdlSkeleton* MdlSequenceBank(const MdlSkeleton* s, uint32_t sequence) {
  if (sequence >= s->sequences.size())
    return s;
  uint32_t bank = s->sequences[sequence].bank;
  if (bank && bank <= s->lineage.size() && s->lineage[bank - 1])
    return s->lineage[bank - 1];
  return s;
}

bool MdlAdvanceSlot(const MdlSkeleton* s, MdlSlotState* slot, int32_t d, MdlFireSink* sink) {
  if (slot->sequence >= s->sequences.size())
    return false;
  const MdlSequence& q = s->sequences[slot->sequence];
  const int32_t      S = (int32_t)q.start, E = (int32_t)q.end, L = (int32_t)q.loop, LS = S + L;
  int32_t            t = (int32_t)slot->time;
  if (slot->flags & 0x8)
    return E != S;
  int32_t t2  = t + d;
  slot->time  = (uint32_t)t2;
  if (S <= t2 && t2 < E) {
    if (sink) {
      sink->SoundKeys(s, slot->sequence, t - S, t2 - S);
      sink->Spawns(s, t, t2);
    }
    return true;
  }
  if (E == S)
    return false;
  if (slot->flags & 0x4) {
    slot->time = (uint32_t)E;
    if (t >= E)
      return false;
    if (sink) {
      sink->SoundKeys(s, slot->sequence, t - S, E - S);
      sink->Spawns(s, t, E);
    }
    return true;
  }
  int32_t span = E - LS;  // the reader keeps the loop offset below the length
  if (span <= 0)
    return false;
  int32_t wrapped;
  if (t2 >= E)
    wrapped = LS + (int32_t)(((int64_t)t2 - LS) % span);
  else
    wrapped = E - (int32_t)(((int64_t)E - t2) % span);
  slot->time = (uint32_t)wrapped;
  if (sink) {
    sink->SoundKeys(s, slot->sequence, t - S, E - S);
    sink->SoundKeys(s, slot->sequence, L, wrapped - S);
    sink->Spawns(s, t, E);
    sink->Spawns(s, LS, wrapped);
  }
  return true;
}

float MdlBlendEnvelope(int32_t e, int32_t D, int32_t a, int32_t b) {
  if (e < a)
    return (float)e / (float)a;
  if (e > D - b)
    return (float)(D - e) / (float)b;
  return 1.0f;
}

namespace {
float SlotStep(CModel* m, int32_t d);
}  // namespace

float MdlSequenceStep(CModel* m, int32_t d) {
  float w = SlotStep(m, d);
  // Deformer entries advance like slots; one that stops is removed, the
  // others keep their order.
  MdlFireSink* sink = Sink(m);
  size_t       kept = 0;
  for (size_t i = 0; i < m->deformers.size(); ++i) {
    MdlDeformer& e = m->deformers[i];
    if (!MdlAdvanceSlot(m->m_skel, &e.slot, d, sink))
      continue;
    m->flags |= MDLI_DIRTY;
    m->deformers[kept++] = e;
  }
  m->deformers.resize(kept);
  return w;
}

namespace {
float SlotStep(CModel* m, int32_t d) {
  const MdlSkeleton* s = m->m_skel;
  MdlFireSink*       sink = Sink(m);
  if (MdlAdvanceSlot(s, &m->sequenceSlots[0], d, sink))
    m->flags |= MDLI_DIRTY;
  float w = 0;
  if (m->flags & 0x10000) {
    m->blendElapsed += d;
    if (0 < m->blendElapsed && m->blendElapsed < m->blendDuration) {
      w = MdlBlendEnvelope(m->blendElapsed, m->blendDuration, m->rampIn, m->rampOut) * m->blendRatio;
      if (MdlAdvanceSlot(s, &m->sequenceSlots[1], d, sink))
        m->flags |= MDLI_DIRTY;
      return w;
    }
    m->blendElapsed = m->blendDuration = 0;
    m->flags &= ~0x10000u;
  }
  if (m->blendDuration) {
    m->blendElapsed += d;
    if (0 < m->blendElapsed && m->blendElapsed < m->blendDuration) {
      w = MdlBlendEnvelope(m->blendElapsed, m->blendDuration, m->rampIn, m->rampOut) * m->blendRatio;
      if (MdlAdvanceSlot(s, &m->sequenceSlots[1], d, sink))
        m->flags |= MDLI_DIRTY;
    } else {
      m->blendElapsed = m->blendDuration = 0;
    }
    return w;
  }
  // Seam smoothing: within 0.1 s of a whole-sequence loop's seam the pose
  // blends with the pose across it, half and half at the seam.
  MdlSlotState& p = m->sequenceSlots[0];
  if (!(p.flags & 0x6) && p.sequence < s->sequences.size()) {
    const MdlSequence& q = s->sequences[p.sequence];
    int32_t            S = (int32_t)q.start, E = (int32_t)q.end, t = (int32_t)p.time;
    if (!q.loop && E - S > 20000) {
      if (t - S < 10000) {
        m->sequenceSlots[1]      = p;
        m->sequenceSlots[1].time = (uint32_t)E;
        m->blendRatio            = 0;
        w                        = 0.5f - (float)(t - S) / 20000.0f;
      } else if (E - t < 10000) {
        m->sequenceSlots[1]      = p;
        m->sequenceSlots[1].time = (uint32_t)S;
        m->blendRatio            = 0;
        w                        = 0.5f - (float)(E - t) / 20000.0f;
      }
    }
  }
  return w;
}
}  // namespace

// Posing.

uint32_t MdlPoseBones(const MdlSkeleton* s, const MdlSkeleton* bank1, int32_t t1, const MdlSkeleton* bank2,
                      int32_t t2, float w, const float world[3][4], float (*out)[3][4], uint32_t capacity,
                      MdlPoseExtras* extras) {
  uint32_t nextDeformer = 0;
  // The marks of the walk point at the matrices they restore: the world's
  // or a bone's (in the palette, or in scratch for bones without a slot).
  // The reader bounds the nesting.
  struct Box {
    float m[3][4];
  };
  static std::vector<Box> scratch, levels;
  size_t bones = std::min({s->bones.size(), bank1->bones.size(), bank2->bones.size()});
  if (scratch.size() < bones)
    scratch.resize(bones);
  if (extras && levels.size() < extras->emitterCount)
    levels.resize(extras->emitterCount);
  uint32_t point = 0;  // the skeleton's action points met so far
  const float(*marks[MDL_MAX_BONE_MARKS + 1])[4];
  uint32_t     markCount = 0, palette = 0;
  const float(*current)[4] = world;
  for (size_t i = 0; i < bones; ++i) {
    const MdlBone& b   = s->bones[i];
    uint32_t       pop = b.flags & 0xFF;
    // Restore the level of the mark pop counts back (0: a child of the
    // previous bone, 1: its sibling).
    if (pop > markCount || markCount + 1 - pop > MDL_MAX_BONE_MARKS) {
      // The reader refuses such skeletons; only emitters' levels get here.
      if (extras)
        extras->tooDeep = true;
      break;
    }
    marks[markCount++] = current;
    markCount -= pop;
    current = marks[markCount - 1];

    const MdlBone& k1 = bank1->bones[i];
    const MdlBone& k2 = bank2->bones[i];
    float T1[3] = {0, 0, 0}, T2[3] = {0, 0, 0}, Q1[4] = {0, 0, 0, 1}, Q2[4] = {0, 0, 0, 1};
    float S1[3] = {1, 1, 1}, S2[3] = {1, 1, 1};
    bool  hasT = Track(bank1, k1, 0, t1, T1);
    bool  hasR = Track(bank1, k1, 1, t1, Q1);
    bool  hasS = Track(bank1, k1, 2, t1, S1);
    float P[3], Q[4], Sc[3];
    // The first deformer entry naming the bone plays it over the primary
    // pose; later entries of the same bone are passed over.
    const MdlDeformer* d = nullptr;
    const MdlSkeleton* dBank = nullptr;
    if (extras) {
      while (nextDeformer < extras->deformerCount && extras->deformers[nextDeformer].bone < (int32_t)i)
        ++nextDeformer;
      if (nextDeformer < extras->deformerCount && extras->deformers[nextDeformer].bone == (int32_t)i) {
        d     = &extras->deformers[nextDeformer];
        dBank = extras->deformerBanks[nextDeformer];
        if (dBank->bones.size() <= i)
          d = nullptr;
      }
    }
    if (d) {
      float r = d->ratio, Td[3] = {0, 0, 0}, Qd[4] = {0, 0, 0, 1}, Sd[3] = {1, 1, 1};
      int32_t td = (int32_t)d->slot.time;
      hasT |= Track(dBank, dBank->bones[i], 0, td, Td);
      hasR |= Track(dBank, dBank->bones[i], 1, td, Qd);
      hasS |= Track(dBank, dBank->bones[i], 2, td, Sd);
      for (int c = 0; c < 3; ++c) {
        P[c]  = b.pivot[c] + (1 - r) * T1[c] + r * Td[c];
        Sc[c] = (1 - r) * S1[c] + r * Sd[c];
      }
      MdlNlerp(Q1, Qd, r, Q);
    } else if (w != 0) {
      hasT |= Track(bank2, k2, 0, t2, T2);
      hasR |= Track(bank2, k2, 1, t2, Q2);
      hasS |= Track(bank2, k2, 2, t2, S2);
      for (int c = 0; c < 3; ++c) {
        P[c]  = b.pivot[c] + (1 - w) * T1[c] + w * T2[c];
        Sc[c] = (1 - w) * S1[c] + w * S2[c];
      }
      MdlNlerp(Q1, Q2, w, Q);
    } else {
      for (int c = 0; c < 3; ++c) {
        P[c]  = b.pivot[c] + T1[c];
        Sc[c] = S1[c];
      }
      memcpy(Q, Q1, sizeof(Q));
    }
    (void)hasT;
    Mat local;
    if (hasR) {
      MdlRotationRows(Q, P, local);
    } else {
      const float id[3][4] = {{1, 0, 0, P[0]}, {0, 1, 0, P[1]}, {0, 0, 1, P[2]}};
      memcpy(local, id, sizeof(Mat));
    }
    // Billboards: the rotation so far is stripped (each axis keeps its
    // length, the translation stays) and the view's rows turn the bone
    // toward the viewer, about the vertical axis only with bit 31.
    Mat placed;
    if (b.flags & 0xC0000000u) {
      Mul(current, local, placed);
      for (int c = 0; c < 3; ++c) {
        float len = std::sqrt(placed[0][c] * placed[0][c] + placed[1][c] * placed[1][c] + placed[2][c] * placed[2][c]);
        for (int r = 0; r < 3; ++r)
          placed[r][c] = r == c ? len : 0.0f;
      }
      static const MdlPoseExtras kNone;
      const MdlPoseExtras&       x = extras ? *extras : kNone;
      Mat                        turned;
      Mul(placed, (b.flags & 0x80000000u) ? x.upright : x.facing, turned);
      memcpy(placed, turned, sizeof(Mat));
      const float id[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
      memcpy(local, id, sizeof(Mat));
      current = placed;
    }
    if (hasS)
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
          local[r][c] *= Sc[c];
    // The bone's matrix before the pivot's translation goes into the bone's
    // slot, the top of the walk; an emitter's level moves the top, so the
    // bone's own matrix is then kept apart for its later points.
    float(*top)[4] = (!(b.flags & (1u << 28)) && palette < capacity) ? out[palette++] : scratch[i].m;
    Mul(current, local, top);
    const float(*bone)[4] = top;
    Mat kept;
    if (extras) {
      for (uint32_t k = (b.flags >> 8) & 0x1F; k; --k, ++point) {
        if (point >= extras->pointPositionCount)
          continue;
        const float* p = extras->pointPositions[point];
        if (extras->pointCount < extras->pointCapacity) {
          float(*at)[4] = extras->points[extras->pointCount++];
          memcpy(at, bone, sizeof(Mat));
          for (int r = 0; r < 3; ++r)
            at[r][3] = bone[r][0] * p[0] + bone[r][1] * p[1] + bone[r][2] * p[2] + bone[r][3];
        }
        // Each cloud emitter of the point keeps the level below and
        // translates the top to the point.
        while (extras->emittersMet < extras->emitterCount &&
               extras->emitters[extras->emittersMet].SortByte() == point) {
          if (markCount + 1 > MDL_MAX_BONE_MARKS) {
            extras->tooDeep = true;
          } else {
            if (bone == top) {
              memcpy(kept, top, sizeof(Mat));
              bone = kept;
            }
            float(*level)[4] = levels[extras->emittersMet].m;
            memcpy(level, top, sizeof(Mat));
            marks[markCount++] = level;
            for (int r = 0; r < 3; ++r)
              top[r][3] += top[r][0] * p[0] + top[r][1] * p[1] + top[r][2] * p[2];
            if (extras->emitterMatrices)
              memcpy(extras->emitterMatrices[extras->emittersMet], top, sizeof(Mat));
          }
          ++extras->emittersMet;
        }
        // Each streak emitter of the point: its vectors turned by the bone.
        while (extras->streaksMet < extras->streakCount &&
               extras->streakEmitters[extras->streaksMet].points[0] == point) {
          const MdlStreakEmitter& e = extras->streakEmitters[extras->streaksMet];
          if (extras->streakVectors)
            for (int v = 0; v < 2; ++v)
              for (int r = 0; r < 3; ++r)
                extras->streakVectors[extras->streaksMet][v][r] =
                    bone[r][0] * e.vectors[v][0] + bone[r][1] * e.vectors[v][1] + bone[r][2] * e.vectors[v][2];
          ++extras->streaksMet;
        }
      }
      if ((b.flags & (1u << 26)) && extras->lightCount < extras->lightCapacity)
        memcpy(extras->lights[extras->lightCount++], bone, sizeof(Mat));
    }
    // Then back by the pivot.
    for (int r = 0; r < 3; ++r)
      top[r][3] -= top[r][0] * b.pivot[0] + top[r][1] * b.pivot[1] + top[r][2] * b.pivot[2];
    current = top;
  }
  return palette;
}

namespace {
// Each cloud emitter met takes the bone's matrix at its action point as its
// transform; the emitters of a cloud that follows no bone (a negative bone)
// take the model's placement translated to their point.
void PlaceEmitters(CModel* m, const float world[3][4], const MdlPoseExtras& x) {
  const MdlGeometry* g = m->m_geom;
  for (uint32_t i = 0; i < x.emittersMet; ++i) {
    const MdlCloudEmitter& e = g->cloudEmitters[i];
    const float(*rows)[4]    = x.emitterMatrices[i];
    if (e.cloud >= g->clouds.size() || e.cloud >= m->clouds.size() || !m->clouds[e.cloud] ||
        std::isnan(rows[0][0]))
      continue;
    float placed[3][4];
    if (g->clouds[e.cloud].bone < 0) {
      uint32_t     point = e.SortByte();
      const float* p     = point < m->m_skel->actionPoints.size() ? m->m_skel->actionPoints[point].rest : nullptr;
      memcpy(placed, world, sizeof(placed));
      for (int r = 0; p && r < 3; ++r)
        placed[r][3] += world[r][0] * p[0] + world[r][1] * p[1] + world[r][2] * p[2];
      rows = placed;
    }
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformMultiply(GR_TRANSFORM_WORLD, rows[0], rows[1], rows[2]);
    GrCloudSetEmitterTransform(m->clouds[e.cloud], e.indexInCloud);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
  }
}

// The posed action points: each slot's position, direction and matrix;
// children linked with flag 8 are placed at the point directly (the
// others take the slot's matrix when the update pass reaches them); the
// bones' lights move with them.
void PlacePoints(CModel* m, const MdlPoseExtras& x) {
  for (uint32_t i = 0; i < x.pointCount; ++i) {
    MdlAttachSlot& slot = m->m_actionPoints[i];
    const float(*p)[4] = x.points[i];
    memcpy(slot.matrix, p, sizeof(slot.matrix));
    slot.matrixValid = true;
    for (int r = 0; r < 3; ++r) {
      slot.posed[r]     = p[r][3];
      slot.direction[r] = p[r][1];
    }
    for (HModel child : slot.children) {
      CModel* c = ModelGet(child);
      if (!(c->flags & MDLI_LINK_8))
        continue;
      c->position = GrPoint3{p[0][3], p[1][3], p[2][3]};
      c->forward  = GrPoint3{p[0][1], p[1][1], p[2][1]};
      c->up       = GrPoint3{-p[0][2], -p[1][2], -p[2][2]};
      c->flags |= MDLI_DIRTY | MDLI_CREATED;
    }
  }
  for (uint32_t i = 0; i < x.lightCount; ++i) {
    const MdlLight& rec = m->m_geom->lights[i];
    const float(*b)[4]  = x.lights[i];
    float v[3];
    memcpy(v, rec.rest, sizeof(v));
    GrPoint3 out;
    if (rec.type != 0) {
      out = GrPoint3{b[0][0] * v[0] + b[0][1] * v[1] + b[0][2] * v[2], b[1][0] * v[0] + b[1][1] * v[1] + b[1][2] * v[2],
                     b[2][0] * v[0] + b[2][1] * v[1] + b[2][2] * v[2]};
      if (m->lights[i])
        GrLightSetDirection(m->lights[i], out, false);
    } else {
      out = GrPoint3{b[0][0] * v[0] + b[0][1] * v[1] + b[0][2] * v[2] + b[0][3],
                     b[1][0] * v[0] + b[1][1] * v[1] + b[1][2] * v[2] + b[1][3],
                     b[2][0] * v[0] + b[2][1] * v[1] + b[2][2] * v[2] + b[2][3]};
      if (m->lights[i])
        GrLightSetPosition(m->lights[i], out, false);
    }
  }
}
}  // namespace

void MdlPoseModel(CModel* m, float w) {
  const MdlSkeleton* s = m->m_skel;
  if (s->bones.empty())
    return;
  float world[3][4];
  MdlPlacementRows(m->position, m->forward, m->up, (m->flags & MDLI_CREATED) != 0, m->scale, world);
  const MdlSkeleton* b1 = MdlSequenceBank(s, m->sequenceSlots[0].sequence);
  const MdlSkeleton* b2 = MdlSequenceBank(s, m->sequenceSlots[1].sequence);
  static std::vector<float> scratch;
  scratch.resize(s->bones.size() * 12);
  float(*palette)[3][4] = reinterpret_cast<float(*)[3][4]>(scratch.data());
  MdlPoseExtras                   extras;
  std::vector<const MdlSkeleton*> banks;
  for (const MdlDeformer& d : m->deformers)
    banks.push_back(MdlSequenceBank(s, d.slot.sequence));
  extras.deformers     = m->deformers.data();
  extras.deformerBanks = banks.data();
  extras.deformerCount = (uint32_t)m->deformers.size();
  MdlViewBillboardRows(extras.facing, extras.upright);
  // Action points and lights of the bones.
  static std::vector<float> pointScratch, lightScratch;
  std::vector<float>        positions(s->actionPoints.size() * 3);
  for (size_t i = 0; i < s->actionPoints.size(); ++i)
    memcpy(&positions[3 * i], s->actionPoints[i].rest, 3 * sizeof(float));
  pointScratch.resize(s->actionPoints.size() * 12);
  lightScratch.resize(m->m_geom->lights.size() * 12);
  extras.pointPositions = reinterpret_cast<const float(*)[3]>(positions.data());
  extras.points         = reinterpret_cast<float(*)[3][4]>(pointScratch.data());
  extras.pointCapacity  = (uint32_t)std::min(s->actionPoints.size(), m->m_actionPoints.size());
  extras.lights         = reinterpret_cast<float(*)[3][4]>(lightScratch.data());
  extras.lightCapacity  = (uint32_t)std::min(m->m_geom->lights.size(), m->lights.size());
  const MdlGeometry* g       = m->m_geom;
  extras.pointPositionCount  = (uint32_t)s->actionPoints.size();
  extras.emitters            = g->cloudEmitters.data();
  extras.emitterCount        = (uint32_t)g->cloudEmitters.size();
  extras.streakEmitters      = g->streakEmitters.data();
  extras.streakCount         = (uint32_t)g->streakEmitters.size();
  m->streakVectors.resize(g->streakEmitters.size() * 6);
  extras.streakVectors = reinterpret_cast<float(*)[2][3]>(m->streakVectors.data());
  // Emitters left out keep a matrix that is not a number and are not placed.
  static std::vector<float> emitterScratch;
  emitterScratch.assign(g->cloudEmitters.size() * 12, std::numeric_limits<float>::quiet_NaN());
  extras.emitterMatrices = reinterpret_cast<float(*)[3][4]>(emitterScratch.data());
  uint32_t n = MdlPoseBones(s, b1, (int32_t)m->sequenceSlots[0].time, b2, (int32_t)m->sequenceSlots[1].time, w,
                            world, palette, (uint32_t)s->bones.size(), &extras);
  // A geometry made for another skeleton meets other emitter counts at the
  // action points: what was met is posed, and the model says so once.
  if ((extras.emittersMet != extras.emitterCount || extras.streaksMet != extras.streakCount || extras.tooDeep) &&
      !m->emitterFaultLogged) {
    m->emitterFaultLogged = true;
    LogMsg(2, "Model: '%S' meets %u of %u emitters and %u of %u streak emitters at its action points%S",
           ModelDisplayName(g->name.c_str()).c_str(), extras.emittersMet, extras.emitterCount, extras.streaksMet, extras.streakCount,
           extras.tooDeep ? L" (emitter levels past the nesting left out)" : L"");
  }
  for (HGrModel gm : {m->m_grModel, (m->flags & MDLI_EFFECT_VERTICES) ? m->m_grEffectModel : nullptr}) {
    if (!gm)
      continue;
    for (uint32_t i = 0; i < n && i < m->m_geom->matrixCount; ++i) {
      GrTransformPush(GR_TRANSFORM_WORLD);
      GrTransformIdentity(GR_TRANSFORM_WORLD);
      GrTransformMultiply(GR_TRANSFORM_WORLD, palette[i][0], palette[i][1], palette[i][2]);
      GrModelSetTransform(gm, i);
      GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
  }
  PlacePoints(m, extras);
  PlaceEmitters(m, world, extras);
  m->flags |= MDLI_POSED;
}
