#pragma once
// Inside the models: placement, the model clock, sequence slots and
// posing (mdlpose), used by the update pass (mdlupdate).
#include <cstdint>

#include "engine/model/mdlint.h"

constexpr int32_t MDL_TICKS_PER_SECOND = 100000;
// Seconds to ticks, truncated toward zero (what ModelAnimate and
// ModelAdvanceTime take).
int32_t  MdlTicks(float seconds);
// The model clock (ticks, wrapping at 2^32: take differences modulo 2^32).
uint32_t MdlClock();
void     MdlSetClock(uint32_t ticks);  // tests

// Key lookup of interpolated tracks: the lower key and the fraction.
void  MdlKeyLookup(const int32_t* times, uint32_t count, int32_t t, uint32_t* lo, float* fraction);
// The index of the last key at or before t (step tracks).
uint32_t MdlKeyStep(const int32_t* times, uint32_t count, int32_t t);
// Normalised linear interpolation on the shorter arc.
void  MdlNlerp(const float q0[4], const float q1[4], float f, float out[4]);
// The rows of a rotation (x, y, z, w) and a position.
void  MdlRotationRows(const float q[4], const float p[3], float rows[3][4]);
// The model matrix's rows of a placement (oriented or translated only),
// with the scale applied.
void  MdlPlacementRows(const GrPoint3& p, const GrPoint3& f, const GrPoint3& u, bool oriented, float scale,
                       float rows[3][4]);

// Key ranges a slot's advance fires: sound keys (sequence-relative ticks)
// and spawn events (absolute), half open [from, to).
struct MdlFireSink {
  virtual void SoundKeys(const MdlSkeleton* s, uint32_t sequence, int32_t from, int32_t to) = 0;
  virtual void Spawns(const MdlSkeleton* s, int32_t from, int32_t to) = 0;
};
// Advances a slot by d ticks; whether it still animates.
bool  MdlAdvanceSlot(const MdlSkeleton* s, MdlSlotState* slot, int32_t d, MdlFireSink* sink);
float MdlBlendEnvelope(int32_t elapsed, int32_t duration, int32_t rampIn, int32_t rampOut);
// The sequence step of a model: the blend weight (0: the primary slot only).
float MdlSequenceStep(CModel* m, int32_t d);
// What posing takes besides the slots: the deformer entries (sorted by
// bone; each with its bank) and the view's billboard rows (facing and
// upright, translation 0).
struct MdlPoseExtras {
  const MdlDeformer*        deformers = nullptr;
  const MdlSkeleton* const* deformerBanks = nullptr;
  uint32_t                  deformerCount = 0;
  float                     facing[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  float                     upright[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  // Outputs, when given: per action point of the skeleton (the bones take
  // them in order, bits 8 to 12 of their flags counting theirs) the bone's
  // matrix translated to the point, and per bone with bit 26 in order (a
  // light) the bone's matrix; the counts met, at most the capacities.
  const float (*pointPositions)[3] = nullptr;  // the points' local positions
  float (*points)[3][4] = nullptr;
  uint32_t pointCapacity = 0, pointCount = 0;
  float (*lights)[3][4] = nullptr;
  uint32_t lightCapacity = 0, lightCount = 0;
  // The geometry's emitters, met at their action points (of the
  // pointPositionCount the skeleton has) in order: a cloud emitter leaves a
  // level translated to its point, which the following bones' pop counts
  // climb as well; a streak emitter's two vectors turn with the bone (into
  // streakVectors, when given). The counts met, and whether an emitter's
  // level would have passed the nesting the marks take (it is left out).
  uint32_t                pointPositionCount = 0;
  const MdlCloudEmitter*  emitters = nullptr;
  uint32_t                emitterCount = 0, emittersMet = 0;
  const MdlStreakEmitter* streakEmitters = nullptr;
  uint32_t                streakCount = 0, streaksMet = 0;
  float (*streakVectors)[2][3] = nullptr;
  // Per cloud emitter met, when given: the bone's matrix translated to its
  // point (an emitter left out keeps what was there).
  float (*emitterMatrices)[3][4] = nullptr;
  bool                    tooDeep = false;
};
// Poses the bones into out (one 3 x 4 matrix per palette slot) from the
// world rows: with the blend weight, primary slot time t1 and blend slot
// time t2. Returns the palette count.
uint32_t MdlPoseBones(const MdlSkeleton* s, const MdlSkeleton* bank1, int32_t t1, const MdlSkeleton* bank2,
                      int32_t t2, float w, const float world[3][4], float (*out)[3][4], uint32_t capacity,
                      MdlPoseExtras* extras = nullptr);
// The top model view's billboard rows and position (mdlview).
void     MdlViewBillboardRows(float facing[3][4], float upright[3][4]);
GrPoint3 MdlViewPosition();
size_t   MdlViewDepth();
// The render-mode and max-detail counters.
int32_t  MdlRenderModeCount();
int32_t  MdlMaxDetailCount();
// The level of detail (1, 2 or 4) the top view gives the model, and the
// step that applies it and the render flags' submodel groups.
uint32_t MdlDetailLevel(const CModel* m);
void     MdlDetailStep(CModel* m, uint32_t renderFlags);
// Shows or hides submodel i of the graphics model and, when the second
// graphics model is a vertex view (its submodels the regular ones), its
// submodel i too.
void     MdlShowSubmodel(CModel* m, size_t i, uint32_t on);
// Poses the model and hands its palette to its graphics models.
void  MdlPoseModel(CModel* m, float w);
// The skeleton whose keys a sequence plays (its bank).
const MdlSkeleton* MdlSequenceBank(const MdlSkeleton* s, uint32_t sequence);
// Fired ranges (tests replace the sink; null restores the model's own).
void  MdlSetFireSink(MdlFireSink* sink);
// The wind vector (cloth and clouds read it).
GrPoint3 MdlGetWind();
// The particle life a finished one-shot model waits for (tests replace it).
void     MdlSetParticleLifeProbe(float (*probe)(CModel*));
// Forgets the sequence-id fallbacks (tests).
void     MdlSeqClearFallbacks();
