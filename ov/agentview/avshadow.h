#pragma once
// Agent shadows (blob and rendered shadows under the characters): what the
// agent view's start-up, frame and shut-down call. Until the shadows are
// built their absent forms do nothing; the quality is stored (avdecal.cpp).
#include <cstdint>

void     AvShadowInit();
void     AvShadowShutdown();
// Starts a transition of the rendered-shadow textures around the agent's
// view.
void     AvShadowUpdateProximity(uint32_t agent);
// The second half of a transition, at the end of every update.
void     AvShadowFinishTransitions();
void     AvShadowSetQuality(uint32_t quality);
uint32_t AvShadowGetQuality();
