#pragma once
// Declared here for callers; built with the character model view.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/gr/gr.h"

// A reference-counted character model view: the handle holds one reference;
// HandleDuplicate takes another and HandleClose gives one back.
DECLARE_HANDLE_TYPE(HCharModelView);

HCharModelView CharModelViewCreate();
void           CharModelViewSetAppearance(HCharModelView view, uint32_t appearance);
void           CharModelViewActivate(HCharModelView view);
void           CharModelViewPlace(HCharModelView view, const GrPoint3& position, const GrPoint3& direction);
void           CharModelViewSetSequence(HCharModelView view, uint32_t slot, uint32_t count, const uint32_t* ids);
void           CharModelViewRandomizePhase(HCharModelView view);
void           CharModelViewStep(HCharModelView view, float seconds, CArray<HGrModel>* models);
void           CharModelViewAddItem(HCharModelView view, uint32_t compositeId, uint32_t color, uint32_t flag);
void           CharModelViewClearItems(HCharModelView view);
void           CharModelViewDressDefault(HCharModelView view, uint32_t chapter, uint32_t color);
void           CharModelViewSetPart(HCharModelView view, uint32_t value, uint32_t index);
// The attach points of the key; their count.
uint32_t       CharModelViewGetAttachPoints(HCharModelView view, uint32_t key, CArray<GrPoint3>* positions,
                                            CArray<GrPoint3>* directions);
// The two reference heights {a, b}; the current height through height.
void           CharModelViewGetHeights(HCharModelView view, float* height, float heights[2]);
float          CharModelViewGetScale(HCharModelView view);
// Appends the models of the last step to the list.
void           CharModelViewGetModels(HCharModelView view, CArray<HGrModel>* models);
