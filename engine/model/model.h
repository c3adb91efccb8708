#pragma once
// Models: drawable instances of model files (characters, props, effects),
// animated into graphics models. What the controls use of them.
#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"

DECLARE_HANDLE_TYPE(HModel);  // 'mdl '; the last HandleClose frees the model

// A model of the source (a model file's name) at the position; none when
// it cannot be made.
HModel ModelCreate(const wchar_t* source, const GrPoint3& position, uint32_t parameter, uint32_t flags);
// Advances the model's animation by the seconds and appends its graphics
// models to the array.
void   ModelAnimate(HModel model, float seconds, CArray<HGrModel>* grModels, uint32_t flags);
// Ends or changes the model's current action.
void   ModelStopAction(HModel model, uint32_t value, uint32_t action);

// Expands a received model file into its archive streams (2 and 11). With a
// state the work may take several calls: it is unfinished while *state is
// set afterwards. False on failure (the file is corrupt; no state is left).
bool   MdlBloatFile(uint32_t fileId, uint32_t bytes, const void* data, void** state);
// Frees an unfinished expansion's state and clears it.
void   MdlBloatAbort(void** state);

// Start-up and shut-down.
// While set, released model builds are kept for reuse.
void   ModelSetKeepUnused(bool keep);
// Counters (+1 or -1): while the maximum-detail count is not 0 models use
// their highest level of detail.
void   ModelPushRenderMode(int delta);
void   ModelPushMaxDetail(int delta);
// Frees all models and the texture cache; accepts models never started.
void   ModelShutdown();

// Declared here for callers; built with the models.
void ModelSetTexturePreload(bool on);
void ModelSetView(const GrPoint3& eye, const GrPoint3& direction);
// The model effects table from a model effects file (archive name).
bool ModelEffectsInitialize(const wchar_t* fileName);
void ModelImpostorStart();
void ModelImpostorStop();
// Post-processing, when the device can do it; false when it cannot.
bool PostProcEnable();
void PostProcShutdown();
// Declared here for callers; built with post-processing (the options pages).
bool PostProcIsInitialised();

// Declared here for callers; built with the models' animation, placement
// and attachment services.
// What a model reports of one of its animation sequences.
struct ModelSequenceData {
  uint32_t value[3];
  float    length;  // seconds
};
// The sequences of an action: a count (0: none) and the first index.
void     ModelGetActionSequences(HModel model, uint32_t actionId, uint32_t* count, uint32_t* first);
bool     ModelQuerySequence(HModel model, uint32_t index, ModelSequenceData* out);
void     ModelSetSequenceFlags(HModel model, uint32_t index, uint32_t flags);
// Forward must be a unit vector.
void     ModelSetPositionDir(HModel model, const GrPoint3& position, const GrPoint3& forward);
void     ModelAddId(HModel model, uint8_t id);
void     ModelRemoveId(HModel model, uint8_t id);
// The fade value (0..255) of the model's fading parts.
void     ModelSetLod(HModel model, uint8_t fade);
float    ModelGetScale(HModel model);
// Non-zero when the model has an attachment set of the kind.
float    ModelGetRadiusByKind(HModel model, uint32_t kind);
uint32_t ModelGetSkeletonValue(HModel model);
// The attach points of the key, at most capacity of them; their count.
uint32_t ModelGetAttachPoints(HModel model, uint32_t key, GrPoint3* positions, GrPoint3* directions,
                              uint32_t capacity);
void     ModelLink(HModel model, uint32_t key, HModel linked, uint32_t flags);
void     ModelUnlink(HModel linked);
// The texture-cache mode flag.
bool     ModelGetTexCacheFlag();
// Graphics layer's, declared here beside its only user so far: the bound of
// the first model, its bottom and top height; false without one.
bool     GrBoundTestModel(const HGrModel* models, float* bottom, float* top);

// Declared here for callers; built with the models (the pregame scene).
// The positions and directions of the model's attach points with the key;
// their count (0 when it has none).
uint32_t ModelGetAttachPoints(HModel model, uint32_t key, CArray<GrPoint3>* positions, CArray<GrPoint3>* directions);
void     ModelSetScale(HModel model, float scale);
void     ModelSetBlitTexture(HModel model, uint32_t stage, HGrTexture texture);
void     ModelSetTexCacheFlag(uint32_t flag);
void     ModelAdvanceTime(float seconds);
void     ModelSetWind(const GrPoint3& wind);
