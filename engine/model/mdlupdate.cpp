// The update pass: one call moves a model and its linked children on by a
// frame and appends what must be drawn to the caller's queue. Models that
// have not changed only queue; a model fades in over 0.4 s of model time
// from the moment its textures are ready.
#include <algorithm>
#include <cmath>

#include "base/rtl/err.h"
#include "engine/gr/grcloud.h"
#include "engine/model/mdleffect.h"
#include "engine/model/mdlimpostor.h"
#include "engine/model/mdlpose.h"
#include "engine/model/mdlsound.h"
#include "engine/model/mdltex.h"

namespace {

constexpr uint32_t CHANGE_FLAGS  = 0xFC000000u;  // changed, impostor, clouds, opacity, curves, materials
constexpr uint32_t HIDDEN        = 0x100000;
constexpr int32_t  FADE_TICKS    = 40000;
constexpr uint32_t DETAIL_WAIT   = 0x10;
constexpr uint32_t DETAIL_READY  = 0x20;

float CloudLife(CModel* m) {
  float life = 0;
  for (HGrCloud c : m->clouds)
    if (c)
      life = std::max(life, GrCloudStop(c));
  return life;
}
float (*s_particleLife)(CModel*) = CloudLife;

// The longest particle life left of the model and its children.
float ParticleLife(CModel* m) {
  float life = s_particleLife(m);
  for (MdlAttachSlot& slot : m->m_actionPoints)
    for (HModel child : slot.children)
      life = std::max(life, ParticleLife(ModelGet(child)));
  return life;
}

void Hide(CModel* m) {
  m->flags |= HIDDEN;
  for (MdlAttachSlot& slot : m->m_actionPoints)
    for (HModel child : slot.children)
      Hide(ModelGet(child));
}

void Queue(CModel* m, CArray<HGrModel>* queue) {
  if (m->m_grModel && m->opacityCurrent)
    queue->Add(m->m_grModel);
  if (m->m_grEffectModel)
    queue->Add(m->m_grEffectModel);
}

// Queueing without update: the model and the children of enabled slots.
void QueueTree(CModel* m, CArray<HGrModel>* queue) {
  Queue(m, queue);
  if (!(m->flags & MDLI_VALID))
    return;
  for (MdlAttachSlot& slot : m->m_actionPoints)
    if (slot.enable)
      for (HModel child : slot.children)
        QueueTree(ModelGet(child), queue);
}

void LoadModelMatrix(CModel* m) {
  float r[3][4];
  MdlPlacementRows(m->position, m->forward, m->up, (m->flags & MDLI_CREATED) != 0, m->scale, r);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrTransformMultiply(GR_TRANSFORM_WORLD, r[0], r[1], r[2]);
  if (m->m_grModel)
    GrModelSetTransform(m->m_grModel, 0);
  if (m->m_grEffectModel)
    GrModelSetTransform(m->m_grEffectModel, 0);
}

void FadeIn(CModel* m) {
  if (!(m->detailFlags & DETAIL_READY)) {
    if (ModelTexturesReady(m)) {
      m->readyTime  = MdlClock();
      m->readyKnown = true;
      m->detailFlags |= DETAIL_READY;
    } else {
      m->detailFlags |= DETAIL_WAIT;
    }
  }
  if ((m->detailFlags & DETAIL_WAIT) && m->readyKnown) {
    // Modulo 2^32: a fade across the clock's wrap runs on.
    uint32_t elapsed = MdlClock() - m->readyTime;
    if (elapsed < (uint32_t)FADE_TICKS) {
      ModelSetOpacityCurrent(m, (uint32_t)((uint64_t)m->opacityTarget * elapsed / FADE_TICKS));
    } else {
      ModelSetOpacityCurrent(m, m->opacityTarget);
      m->detailFlags &= ~DETAIL_WAIT;
    }
  } else if (m->opacityCurrent != m->opacityTarget && (!m->impostor || ModelImpostorGetFade(m->impostor) == -1)) {
    ModelSetOpacityCurrent(m, m->opacityTarget);
  }
}

uint32_t Update(CModel* m, int32_t d, CArray<HGrModel>* queue, uint32_t renderFlags);

void Children(CModel* m, int32_t d, CArray<HGrModel>* queue, uint32_t renderFlags) {
  if (!m->linkCount)
    return;
  float world[3][4];
  MdlPlacementRows(m->position, m->forward, m->up, (m->flags & MDLI_CREATED) != 0, m->scale, world);
  uint32_t gathered = 0;
  for (size_t s = 0; s < m->m_actionPoints.size(); ++s) {
    MdlAttachSlot& slot = m->m_actionPoints[s];
    for (size_t i = 0; i < slot.children.size();) {
      CModel* c = ModelGet(slot.children[i]);
      bool    visit = slot.enable || (c->flags & MDLI_LINK_KEEP_4) || (c->m_skel->skeletonWord & 0x4);
      if (!visit || (c->flags & MDLI_LINK_8)) {
        ++i;
        continue;
      }
      uint32_t extra = ((renderFlags & 0x4) && (c->m_geom->headerFlags & 0xF2)) ? 0x8u : 0u;
      // The child sits at its action point as the parent's posing left it
      // (its stored position the point's own), else at the parent's
      // placement.
      const float(*at)[4] = world;
      if (slot.matrixValid && s < m->m_skel->actionPoints.size()) {
        at = slot.matrix;
        const float* p = m->m_skel->actionPoints[s].rest;
        c->position = GrPoint3{p[0], p[1], p[2]};
      } else {
        c->position = m->position;
        c->forward  = m->forward;
        c->up       = m->up;
      }
      if (c->flags & MDLI_CREATED) {
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrTransformMultiply(GR_TRANSFORM_WORLD, at[0], at[1], at[2]);
        if (c->scale != 1.0f)
          GrTransformScaleUniform(GR_TRANSFORM_WORLD, c->scale);
        if (c->m_grModel)
          GrModelSetTransform(c->m_grModel, 0);
      }
      unsigned before = queue ? queue->Count() : 0;
      MdlDetailStep(c, renderFlags | extra);
      uint32_t flags  = Update(c, d, queue, renderFlags | extra);
      if ((c->flags & MDLI_LINK_VALID) && !(flags & MDLI_DIRTY)) {
        ASSERTMSG(!queue || before == queue->Count(), "oldQueueCount==grModels->Count()");
        ModelDetachAt(m, s, i);
        continue;
      }
      gathered |= flags;
      ++i;
    }
  }
  if (gathered & CHANGE_FLAGS)
    m->flags |= MDLI_DIRTY;
}

uint32_t Update(CModel* m, int32_t d, CArray<HGrModel>* queue, uint32_t renderFlags) {
  if (m->flags & MDLI_SOUNDS_STARTED)
    MdlSoundsFollow(m);
  if (!(m->flags & MDLI_VALID) || !(m->flags & (MDLI_DIRTY | MDLI_ANIMATED))) {
    if (queue) {
      if (m->m_grModel)
        GrModelSetTransform(m->m_grModel, 0);
      if (m->m_grModel && m->opacityCurrent)
        queue->Add(m->m_grModel);
      if (m->m_grEffectModel)
        queue->Add(m->m_grEffectModel);
    }
    return m->flags;
  }
  if (queue)
    m->flags &= ~MDLI_DIRTY;
  float w = MdlSequenceStep(m, d);
  if ((m->flags & MDLI_LINK_VALID) && !(m->flags & MDLI_DIRTY)) {
    // A finished one-shot model: hidden, kept while its particles live.
    Hide(m);
    if (ParticleLife(m) <= 0)
      return m->flags;
    m->flags |= MDLI_DIRTY;
  }
  if (!queue)
    return m->flags;
  FadeIn(m);
  if (!(renderFlags & 0x8) && (m->detailFlags & DETAIL_READY))
    Queue(m, queue);
  MdlPoseModel(m, w);
  MdlEffectsTextures(m, w);
  // Colours with the opacity, constants and visibility; the lights' tracks
  // after the effect kinds.
  MdlEffectsColour(m);
  MdlEffectsConstants(m);
  MdlEffectsVisibility(m);
  MdlEffectsLights(m);
  MdlParticlesStep(m, d, renderFlags);
  Children(m, d, queue, renderFlags);
  return m->flags;
}

}  // namespace

void MdlSetParticleLifeProbe(float (*probe)(CModel*)) { s_particleLife = probe ? probe : CloudLife; }

void ModelAnimate(HModel model, float seconds, CArray<HGrModel>* queue, uint32_t renderFlags) {
  CModel* m = ModelGet(model);
  int32_t d = MdlTicks(seconds);
  if (MdlImpostorGate(m, queue, renderFlags))
    return;
  MdlDetailStep(m, renderFlags);
  if (!(m->flags & CHANGE_FLAGS)) {
    if (queue)
      QueueTree(m, queue);
    return;
  }
  if (queue) {
    GrTransformPush(GR_TRANSFORM_WORLD);
    LoadModelMatrix(m);
  }
  Update(m, d, queue, renderFlags);
  if (queue)
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}
