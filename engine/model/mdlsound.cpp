// Model sounds and particle effects: the sounds a sequence's keys start
// (footsteps, swings) follow the model while they play and take its sound
// variables; each frame the model's clouds, cloths, lightnings and streaks
// are stepped from its action points, the wind and the elapsed time.
#include "engine/model/mdlsound.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/gr/grmodel.h"
#include "engine/model/mdleffect.h"
#include "engine/model/mdlpose.h"

namespace {

constexpr uint32_t CLOUDS_ACTIVE  = 0x10000000;
constexpr uint32_t HIDDEN         = 0x100000;
constexpr uint32_t CLOTH_REDUCED  = 0x8;  // detail flag: cloths in their reduced mode
constexpr int32_t  CLOUD_TICKS    = 500;
constexpr float    TICK_SECONDS   = 1.0f / MDL_TICKS_PER_SECOND;

// An offset in model space to the world by the model's oriented matrix
// (without its scale).
void ToWorld(const CModel* m, float x, float y, float z, float out[3]) {
  float r[3][4];
  MdlPlacementRows(m->position, m->forward, m->up, true, 1.0f, r);
  for (int i = 0; i < 3; ++i)
    out[i] = r[i][0] * x + r[i][1] * y + r[i][2] * z + r[i][3];
}

// Files whose sound keys name paths past their table (logged once each).
std::set<std::wstring> s_badPathFiles;

void SetVars(const CModel* m, HSound sound) {
  for (const auto& var : m->soundVars)
    SndSetScriptVar(sound, var.first, (uint32_t)var.second);
}

// Moves the sounds of a list; ended ones are closed and removed (the last
// entry takes the place). True when any still plays.
bool Follow(const CModel* m, std::vector<MdlAmbientSound>* list) {
  bool playing = false;
  for (size_t i = 0; i < list->size();) {
    MdlAmbientSound& s = (*list)[i];
    float            world[3];
    ToWorld(m, s.x, s.y, s.z, world);
    if (s.sound && SndSetPosition(s.sound, world)) {
      playing = true;
      ++i;
      continue;
    }
    HandleRelease(s.sound);
    s = list->back();
    list->pop_back();
  }
  return playing;
}

// The longest particle life left of the model's clouds and its children's;
// stop drops the emitters on the way.
float Life(CModel* m, bool stop) {
  float life = 0;
  for (HGrCloud c : m->clouds)
    if (c)
      life = std::max(life, stop ? GrCloudStop(c) : GrCloudGetLife(c));
  for (MdlAttachSlot& slot : m->m_actionPoints)
    for (HModel child : slot.children)
      life = std::max(life, Life(ModelGet(child), stop));
  return life;
}

// The longest time left of the sounds the sound keys started, of the model
// and its children (ambient sounds play as long as the model).
float SoundTime(CModel* m) {
  float left = 0;
  for (const MdlAmbientSound& a : m->animSounds)
    if (a.sound)
      left = std::max(left, SndGetTimeLeft(a.sound));
  for (MdlAttachSlot& slot : m->m_actionPoints)
    for (HModel child : slot.children)
      left = std::max(left, SoundTime(ModelGet(child)));
  return left;
}

void Hide(CModel* m) {
  m->flags |= HIDDEN;
  for (MdlAttachSlot& slot : m->m_actionPoints)
    for (HModel child : slot.children)
      Hide(ModelGet(child));
}

bool Finite(const GrPoint3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool SlotEnabled(const CModel* m, uint32_t point) {
  return point < m->m_actionPoints.size() && m->m_actionPoints[point].enable;
}

// Clouds: updated with the time gathered once 500 ticks have passed;
// active until then.
void Clouds(CModel* m, int32_t d) {
  const MdlGeometry* g = m->m_geom;
  if (m->clouds.empty()) {
    m->flags &= ~CLOUDS_ACTIVE;
    return;
  }
  m->cloudTicks += d;
  bool active = true;
  if (m->cloudTicks >= CLOUD_TICKS) {
    active = false;
    float seconds = (float)m->cloudTicks * TICK_SECONDS;
    for (size_t c = 0; c < m->clouds.size() && c < g->clouds.size(); ++c) {
      std::vector<uint32_t> states(g->clouds[c].emitterCount, 0);
      uint32_t              emits = c < m->cloudFlags.size() ? m->cloudFlags[c] : 0;
      for (const MdlCloudEmitter& e : g->cloudEmitters)
        if (e.cloud == c && e.indexInCloud < states.size())
          states[e.indexInCloud] = emits != 0 && SlotEnabled(m, e.SortByte());
      if (m->clouds[c] && GrCloudUpdate(m->clouds[c], seconds, 0, (uint32_t)states.size(), states.data()))
        active = true;
    }
    m->cloudTicks = 0;
  }
  if (active)
    m->flags |= CLOUDS_ACTIVE;
  else
    m->flags &= ~CLOUDS_ACTIVE;
}

// Files whose cloths give a rigidness outside 1..31 (logged once each).
std::set<std::wstring> s_badClothFiles;

void Cloths(CModel* m, float seconds, uint32_t renderFlags) {
  const MdlGeometry* g = m->m_geom;
  if (m->cloths.empty())
    return;
  const uint32_t level   = m->detailFlags & 0x7;
  const bool     reduced = level == 2 || level == 4;
  if (!(renderFlags & 0x2) && ((m->detailFlags & CLOTH_REDUCED) != 0) != reduced) {
    for (HGrCloth c : m->cloths)
      GrClothSetLod(c, reduced ? 1 : 0);
    m->detailFlags = reduced ? (m->detailFlags | CLOTH_REDUCED) : (m->detailFlags & ~CLOTH_REDUCED);
  }
  const GrPoint3 wind = MdlGetWind();
  const uint32_t first = (uint32_t)(g->grGeosets[0].size() + m->clouds.size());
  for (size_t i = 0; i < m->cloths.size() && i < g->cloths.size(); ++i) {
    const MdlCloth& c = g->cloths[i];
    // File data: a rigidness outside 1..31 or a weight that is not a
    // positive number would stall or blow up the simulation.
    uint32_t rigid = c.rigidness;
    float    w     = c.weight;
    if (rigid < 1 || rigid > 31 || !(w > 0) || !std::isfinite(w)) {
      if (s_badClothFiles.insert(g->name).second)
        LogMsg(2, "Model: cloth %u of '%S' has rigidness %u and weight %f; stepped with 1 and 1", (unsigned)i,
               ModelDisplayName(g->name.c_str()).c_str(), rigid, (double)w);
      rigid = std::clamp(rigid, 1u, 31u);
      if (!(w > 0) || !std::isfinite(w))
        w = 1.0f;
    }
    const float force[3] = {wind.x / w, wind.y / w, wind.z / w + 980.0f * w};
    GrClothUpdate(m->cloths[i], seconds, rigid, m->m_grModel, first + (uint32_t)i, force, w);
  }
}

void Lightnings(CModel* m, float seconds) {
  const MdlGeometry* g = m->m_geom;
  size_t             source = 0, target = 0;
  for (size_t i = 0; i < m->lightnings.size() && i < g->lightnings.size(); ++i) {
    const MdlLightning& l  = g->lightnings[i];
    HGrLightning        gl = m->lightnings[i];
    uint32_t            sourceMask = 0, targetMask = 0;
    GrPoint3            anchor[2];
    for (int a = 0; a < 2; ++a) {
      anchor[a] = GrPoint3{m->anchors[a][0], m->anchors[a][1], m->anchors[a][2]};
      GrTransformPoints(GR_TRANSFORM_WORLD, true, 1, &anchor[a]);
    }
    for (uint32_t k = 0; k < l.sourceCount && source < g->lightningSources.size(); ++k, ++source) {
      const MdlLightningSource& s = g->lightningSources[source];
      GrPoint3                  p{0, 0, 0};
      if (l.flags & 0x2)
        p = anchor[0];
      else if (s.point < m->m_actionPoints.size())
        p = GrPoint3{m->m_actionPoints[s.point].posed[0], m->m_actionPoints[s.point].posed[1],
                     m->m_actionPoints[s.point].posed[2]};
      if (SlotEnabled(m, s.point))
        sourceMask |= 1u << (k & 31);
      // A slot not posed yet keeps the source where it was.
      if (gl && Finite(p))
        GrLightningSetSource(gl, k, s.kind <= 2 ? s.kind : 0, s.period, s.size, &p.x, s.targetMask);
    }
    for (uint32_t k = 0; k < l.targetCount && target < g->lightningTargets.size(); ++k, ++target) {
      const MdlLightningTarget& t = g->lightningTargets[target];
      GrPoint3                  p{0, 0, 0};
      if (t.point < m->m_actionPoints.size())
        p = GrPoint3{m->m_actionPoints[t.point].posed[0], m->m_actionPoints[t.point].posed[1],
                     m->m_actionPoints[t.point].posed[2]};
      if (l.flags & 0x1)
        p.z = anchor[1].z;
      if (SlotEnabled(m, t.point))
        targetMask |= 1u << (k & 31);
      if (gl && Finite(p))
        GrLightningSetTarget(gl, k, t.kind <= 2 ? t.kind : 0, t.size, &p.x);
    }
    if (gl)
      GrLightningUpdate(gl, seconds, sourceMask, targetMask);
  }
}

void Streaks(CModel* m, float seconds) {
  const MdlGeometry* g = m->m_geom;
  if (m->streaks.empty() || !m->m_grModel)
    return;
  CIGrModel* gm = IGrModelGet(m->m_grModel);
  for (size_t i = 0; i < g->streakEmitters.size(); ++i) {
    const MdlStreakEmitter& e = g->streakEmitters[i];
    if (e.streak >= m->streaks.size() || e.streak >= g->streaks.size() || !m->streaks[e.streak] ||
        i >= m->streakSlots.size())
      continue;
    // The emitter's index in its streak is the one the build got (the
    // file's own word is not trusted).
    const uint32_t index = m->streakSlots[i];
    const int32_t  bone = g->streaks[e.streak].bone;
    const uint32_t slot = bone == -1 ? g->matrixCount : (uint32_t)bone;
    if (!gm->m_built || slot >= gm->m_combiner.GetWorldCount())
      continue;
    GrModelPushTransform(m->m_grModel, slot);
    GrPoint3 p[2], v[2];
    for (int k = 0; k < 2; ++k) {
      p[k] = GrPoint3{0, 0, 0};
      if (e.points[k] < m->m_actionPoints.size()) {
        const float* q = m->m_actionPoints[e.points[k]].posed;
        p[k]           = GrPoint3{q[0], q[1], q[2]};
      }
      v[k] = GrPoint3{0, 0, 0};
      if (m->streakVectors.size() >= (i + 1) * 6) {
        const float* q = &m->streakVectors[i * 6 + k * 3];
        v[k]           = GrPoint3{q[0], q[1], q[2]};
      }
    }
    GrTransformPoints(GR_TRANSFORM_WORLD, true, 2, p);
    GrTransformVectors(GR_TRANSFORM_WORLD, true, 2, v);
    GrStreakUpdateEmitter(m->streaks[e.streak], index, seconds, p[0], v[0], p[1], v[1]);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    // Its colour curve, on the primary slot time with flag bit 3, else on
    // the clock; the alpha follows the opacity.
    const uint32_t curve = i < m->streakCurves.size() ? m->streakCurves[i] : 0;
    if (curve && curve <= m->m_skel->curves[MDL_CURVE_COLOUR].size()) {
      const MdlCurve& c       = m->m_skel->curves[MDL_CURVE_COLOUR][curve - 1];
      uint8_t         rgba[4] = {255, 255, 255, 255};
      MdlCurveColour(c, (e.flags & 0x8) ? (int32_t)m->sequenceSlots[0].time : MdlCurveClockTime(c, MdlClock()), rgba);
      rgba[3] = (uint8_t)((float)rgba[3] * ((float)m->opacityCurrent / 255.0f));
      GrStreakSetEmitterColor(m->streaks[e.streak], index,
                              (uint32_t)rgba[3] << 24 | (uint32_t)rgba[0] << 16 | (uint32_t)rgba[1] << 8 | rgba[2]);
    }
  }
  for (HGrStreak s : m->streaks)
    if (s)
      GrStreakUpdateBounds(s);
}

}  // namespace

void MdlSoundKeys(CModel* m, uint32_t sequence, int32_t from, int32_t to) {
  const MdlSkeleton* s = m->m_skel;
  if (s->soundSequence.empty() || (m->flags & MODEL_CREATE_NO_SOUNDS) || from >= to)
    return;
  const size_t count = std::min(s->soundSequence.size(), s->sounds.size());
  auto         first = std::lower_bound(s->soundSequence.begin(), s->soundSequence.begin() + (ptrdiff_t)count, sequence);
  for (size_t i = (size_t)(first - s->soundSequence.begin()); i < count && s->soundSequence[i] == sequence; ++i) {
    const MdlSoundRecord& r    = s->sounds[i];
    const int32_t         time = (int32_t)r.word;
    if (time < from || time >= to)
      continue;
    // File data: a path index past the table plays nothing.
    if (r.fileIndex >= s->soundFiles.size()) {
      if (s_badPathFiles.insert(s->name).second)
        LogMsg(2, "Model: sound key %u of '%S' names path %u of %u; skipped", (unsigned)i,
               ModelDisplayName(s->name.c_str()).c_str(), r.fileIndex, (unsigned)s->soundFiles.size());
      continue;
    }
    std::wstring path = s->soundFiles[r.fileIndex];
    if (!ExtractArchiveFileId(s->name.c_str()) && PathIsRelative(path.c_str())) {
      wchar_t dir[260], full[260];
      PathGetDir(dir, s->name.c_str(), 260);
      PathCombine(full, dir, path.c_str(), 260);
      path = full;
    }
    MdlAmbientSound a{nullptr, (float)r.x, (float)r.y, (float)r.z};
    float           world[3];
    ToWorld(m, a.x, a.y, a.z, world);
    a.sound = SndPlay3d(path.c_str(), (m->flags & MODEL_CREATE_SOUND_MODE) ? 0x2801u : 0x801u, world, r.volume);
    if (!a.sound)
      continue;
    SetVars(m, a.sound);
    m->animSounds.push_back(a);
    m->flags |= MDLI_SOUNDS_STARTED;
  }
}

void MdlSoundsFollow(CModel* m) {
  m->flags &= ~MDLI_SOUNDS_STARTED;
  bool playing = Follow(m, &m->animSounds);
  playing      = Follow(m, &m->ambient) || playing;
  if (playing)
    m->flags |= MDLI_SOUNDS_STARTED;
}

void MdlSoundsRelease(CModel* m) {
  for (MdlAmbientSound& a : m->animSounds)
    HandleRelease(a.sound);
  m->animSounds.clear();
}

void MdlParticlesStep(CModel* m, int32_t d, uint32_t renderFlags) {
  const float seconds = (float)d * TICK_SECONDS;
  Clouds(m, d);
  Cloths(m, seconds, renderFlags);
  Lightnings(m, seconds);
  Streaks(m, seconds);
}

void ModelSetSoundVar(HModel model, uint32_t key, int32_t value) {
  CModel* m  = ModelGet(model);
  auto    it = std::lower_bound(m->soundVars.begin(), m->soundVars.end(), key,
                                [](const std::pair<uint32_t, uint32_t>& e, uint32_t k) { return e.first < k; });
  if (it != m->soundVars.end() && it->first == key) {
    if (it->second == (uint32_t)value)
      return;
    it->second = (uint32_t)value;
  } else {
    m->soundVars.insert(it, {key, (uint32_t)value});
  }
  for (const MdlAmbientSound& a : m->animSounds)
    if (a.sound)
      SndSetScriptVar(a.sound, key, (uint32_t)value);
  for (const MdlAmbientSound& a : m->ambient)
    if (a.sound)
      SndSetScriptVar(a.sound, key, (uint32_t)value);
}

float ModelGetParticleLife(HModel model, uint32_t hide) {
  CModel* m = ModelGet(model);
  if (hide) {
    Hide(m);
    return Life(m, true);
  }
  return Life(m, false);
}

float ModelGetSoundTime(HModel model, uint32_t index) {
  CModel* m = ModelGet(model);
  if (index != 1)
    return 0;
  return std::max(Life(m, false), SoundTime(m));
}
