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

// Declared here for callers; built with the models (the pregame scene).
// The positions and directions of the model's attach points with the key;
// their count (0 when it has none).
uint32_t ModelGetAttachPoints(HModel model, uint32_t key, CArray<GrPoint3>* positions, CArray<GrPoint3>* directions);
void     ModelSetPositionDir(HModel model, const GrPoint3& position, const GrPoint3& forward);
void     ModelSetScale(HModel model, float scale);
void     ModelSetBlitTexture(HModel model, uint32_t stage, HGrTexture texture);
void     ModelSetTexCacheFlag(uint32_t flag);
void     ModelAdvanceTime(float seconds);
void     ModelSetWind(const GrPoint3& wind);
