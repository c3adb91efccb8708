#pragma once
// A character model view: a stand-alone, animated 3-D character outside
// the game world, built from a packed appearance word through a player
// composite. Views are shared: each owner holds its own handle
// (HandleDuplicate) and closes it; the last close destroys the view.
//
// The composite can fail to build (data not downloaded, appearance refused);
// such a view keeps its appearance, draws nothing and tries again at the
// next appearance. Without a composite or model the item, part, outfit and
// play calls do nothing.
#include <cstdint>

#include "base/rtl/handle.h"
#include "engine/agent/agent.h"
#include "engine/model/model.h"

DECLARE_HANDLE_TYPE(HCharModelView);  // 'cmv '

enum : uint32_t {
  CHAR_MODEL_VIEW_SLOTS = 7,   // animation slots
  CHAR_MODEL_VIEW_PARTS = 9,   // equipment parts
  CHAR_MODEL_VIEW_MARKER_ID = 4,
};

// Heights of the character at the smallest and the largest body size.
struct CharModelViewHeights {
  float smallest;
  float largest;
};

HCharModelView CharModelViewCreate();
void  CharModelViewSetAppearance(HCharModelView view, uint32_t appearance);
uint32_t CharModelViewGetAppearance(HCharModelView view);
// Makes the view's composite the controlled player composite.
void  CharModelViewActivate(HCharModelView view);
void  CharModelViewPlace(HCharModelView view, const GrPoint3& position, const GrPoint3& direction);
// Replaces an animation slot's action ids.
void  CharModelViewSetSequence(HCharModelView view, uint32_t slot, uint32_t count, const uint32_t* ids);
// Starts a random action of the slot (slot 1's first when it is empty).
void  CharModelViewPlay(HCharModelView view, uint32_t slot, uint32_t flags);
// The next step starts the sequence at a random phase in its first half.
void  CharModelViewRandomizePhase(HCharModelView view);
// The opacity the view fades to at 4 per second.
void  CharModelViewSetOpacity(HCharModelView view, float target);
float CharModelViewGetOpacity(HCharModelView view);
// Advances the animation; the models to draw are appended to the list when
// given. They stay held by the view until its next step.
void  CharModelViewStep(HCharModelView view, float seconds, CArray<HGrModel>* models);
// Appends the models of the last step.
void  CharModelViewGetModels(HCharModelView view, CArray<HGrModel>* models);
void  CharModelViewAddItem(HCharModelView view, uint32_t compositeId, uint32_t color, uint32_t flag);
void  CharModelViewClearItems(HCharModelView view);
// The starter outfit of the chapter and the appearance's profession; a
// colour outside the starter colours is replaced by a random one of them.
void  CharModelViewDressDefault(HCharModelView view, uint32_t chapter, uint32_t color);
void  CharModelViewSetPart(HCharModelView view, uint32_t value, uint32_t index);
// Links an extra model (an archive file) to the character's model.
void  CharModelViewLink(HCharModelView view, uint32_t fileId);
void  CharModelViewSetMarker(HCharModelView view, bool on);
void  CharModelViewApplyMarker(HCharModelView view);
uint32_t CharModelViewGetAttachPoints(HCharModelView view, uint32_t key, GrPoint3* positions, GrPoint3* directions,
                                      uint32_t capacity);
CharModelViewHeights CharModelViewGetHeights(HCharModelView view, float* height);
float CharModelViewGetScale(HCharModelView view);
// Whether the view has a model to draw.
bool  CharModelViewHasModel(HCharModelView view);
