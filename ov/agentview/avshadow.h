#pragma once
// Agent shadows: a map overlay under each character, either a blob (a round
// texture scaled to the model) or the model's silhouette drawn from the sun
// into a texture of its own. The few rendered-shadow textures (set by the
// shadow quality) go to the shadows nearest the focus; shadows that gain or
// lose one cross-fade over a quarter second each way.
#include <cstdint>

#include "base/rtl/handle.h"
#include "engine/gr/gr.h"
#include "engine/map/map.h"
#include "engine/model/model.h"

DECLARE_HANDLE_TYPE(HShadow);  // closing the last handle frees the shadow

// Beyond this camera distance the character views neither create nor
// update shadows (2,500 with the wide shadow preference).
constexpr float SHADOW_DISTANCE_MAX      = 1500.0f;
constexpr float SHADOW_DISTANCE_MAX_WIDE = 2500.0f;
float           AvShadowDistanceMax();

void     AvShadowInit();
void     AvShadowShutdown();
// A shadow for the model at the position; the pinned one (the focus
// agent's) is always nearest and gets its texture at once.
HShadow  AvShadowCreate(HModel model, const GrPoint3& position, bool pinned);
// One frame of the shadow. *rendered tells that the model's animation was
// advanced by seconds x speed (the shadow drew it).
void     AvShadowUpdate(HShadow shadow, HModel model, const GrPoint3& position, uint32_t plane, float seconds,
                        float speed, float cameraDistance, bool* rendered);
// Fades the shadow out over the seconds; 0 makes it steady and full again.
// A faded-out shadow stays hidden until then.
void     AvShadowFade(HShadow shadow, float seconds);
// Starts a transition of the rendered-shadow textures around the agent's
// view (or the origin without one).
void     AvShadowUpdateProximity(uint32_t agent);
// The second half of a transition, at the end of every update.
void     AvShadowFinishTransitions();
// Levels 0..4 (above 4 is taken as 4, logged); without render targets
// every level behaves as 1.
void     AvShadowSetQuality(uint32_t quality);
uint32_t AvShadowGetQuality();

// What tests look at: the texture group (-1 the blob) and fade of a shadow,
// the textures configured and the shadows in a transition.
int32_t  AvShadowGetGroup(HShadow shadow);
float    AvShadowGetFade(HShadow shadow);
uint32_t AvShadowTextureCount();
uint32_t AvShadowTransitionCount();
HMapOverlay AvShadowGetOverlay(HShadow shadow);
