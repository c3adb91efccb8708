#pragma once
// Inside the models: impostors (mdlimpostor). Far away, a model whose
// skeleton allows it is drawn as one quad showing a picture of it rendered
// from the nearest of eight directions, cross-faded over 1.5 s; pictures
// are shared by models of one geometry, skeleton, facing class and flag and
// live in cells of 14 texture sheets.
#include <cstdint>

#include "engine/model/mdlint.h"

constexpr int32_t  MDL_IMPOSTOR_FADE_TICKS = 150000;
constexpr uint32_t MODEL_IMPOSTOR_ANGLES   = 8;

// The octant (0..7) of a horizontal unit vector.
uint32_t MdlImpostorFacingClass(float x, float y);
// The two tilt rotations (x, y, z, w) of up u and horizontal forward f.
void     MdlImpostorTilt(const GrPoint3& u, const GrPoint3& f, float out[2][4]);

void     ModelImpostorSetPosition(uint32_t id, const GrPoint3& position, GrPoint3 forward, const GrPoint3& up);
// The per-frame decision: 1 when the impostor can be drawn.
int      ModelImpostorDecide(uint32_t id, const GrPoint3& view, float limit, uint32_t clock, uint32_t renderFlags,
                             bool* seen);
int32_t  ModelImpostorGetFade(uint32_t id);
HGrModel ModelImpostorGetModel(uint32_t id);
void     ModelImpostorPlace(uint32_t id, const float facing[3][4], const GrPoint2& viewDir, float scale);
// Applies the fade: the quad's alpha and the model's opacity; 1 when the
// impostor is drawn alone.
int      ModelImpostorFade(uint32_t id, float target, uint8_t* opacity);
// Reset handling and upkeep, before the clock moves.
void     ModelImpostorStep(uint32_t clock);
// The impostor gate of ModelAnimate: true when the impostor stands in for
// the model (the call ends).
bool     MdlImpostorGate(CModel* m, CArray<HGrModel>* queue, uint32_t renderFlags);

// For tests: the target set of an impostor, a set's reference count, an
// angle's status, use count and cell rectangle, and the pictures held.
uint32_t MdlImpostorTargetOf(uint32_t id);
uint32_t MdlImpostorSetCount(uint32_t target);
uint32_t MdlImpostorAngleStatus(uint32_t target, uint32_t angle);
uint32_t MdlImpostorAngleUses(uint32_t target, uint32_t angle);
uint32_t MdlImpostorPictures();
// Pictures rendered since start (every render, also again after a reset).
uint32_t MdlImpostorRenders();
void     MdlImpostorTilts(uint32_t id, float out[2][4]);
void     MdlImpostorAngleInfo(uint32_t target, uint32_t angle, uint32_t cell[2], float camera[3], float rect[4]);
// The set's projection window (min x, min y, max x, max y) and depth.
void     MdlImpostorSetFrame(uint32_t target, float window[4], float* depth);
// Replaces the picture material's creation (tests: a refused material).
void     MdlImpostorSetMaterialProbe(HGrMaterial (*create)(HGrTexture cell));
