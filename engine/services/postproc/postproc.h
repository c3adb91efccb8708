#pragma once
// Post-processing state and screen effects: whether post-processing is
// available, the base look the environment sets every frame, and a screen
// effect (bloom, distortion, motion blur, tint) that fades in and out over
// it. Each effect value follows its target with a critically damped spring;
// one weight spring blends the whole effect over the base values. The
// post-processing chain reads the current values.

#include <cstdint>

#include "engine/gr/gr.h"

enum : uint32_t {
  POSTPROC_EFFECT_BLOOM      = 0x1,
  POSTPROC_EFFECT_DISTORTION = 0x2,
  POSTPROC_EFFECT_MOTIONBLUR = 0x4,
  POSTPROC_EFFECT_TINT       = 0x8,
  // Active passes.
  POSTPROC_PASS_BLOOM      = 0x1,
  POSTPROC_PASS_MOTIONBLUR = 0x4,
  POSTPROC_PASS_TINT       = 0x8,  // tint or saturation
  // Request flags of the render targets made at initialisation.
  POSTPROC_TARGET_REQUEST = 14,
};

// A critically damped spring of N values sharing one smooth time (seconds).
template <int N>
struct PostProcSpring {
  float time = 1.0f;
  float position[N]{};
  float target[N]{};
  float velocity[N]{};
};
// Advances the spring by dt seconds. A smooth time of 0 or below (a fade of
// 0 ms from a cinematic script) jumps to the target instead of dividing by it.
template <int N>
void PostProcSpringStep(PostProcSpring<N>* spring, float dt);

struct PostProcState {
  PostProcSpring<1> weight;  // 0 no effect .. 1 full effect
  uint32_t          effectFlags = 0;
  PostProcSpring<1> bloom;
  PostProcSpring<3> distortion;  // amount, frequency, speed
  float             distortionPhase = 0;
  float             motionBlurBase[2] = {0, 1};  // amount, zoom
  PostProcSpring<2> motionBlur;
  float             tintBase[2] = {0, 1};  // tint amount, saturation
  float             tintBaseColor[3] = {1, 1, 1};  // red, green, blue
  PostProcSpring<2> tint;
  PostProcSpring<3> tintColor;
  float             bloomBase = 0;
  uint32_t          bloomAddSmooth = 0;  // bloom screen mode
  // What the chain reads.
  float             curBloom = 0;
  float             curMotionBlur[2] = {0, 1};
  float             curTint[2] = {0, 1};
  float             curTintColor[3] = {1, 1, 1};
  uint32_t          activePasses = 0;
  uint32_t          supported = 0, enabled = 0;  // 0 or all ones
  uint32_t          initialised = 0;
};

// Read by the chain and the tests.
const PostProcState& PostProcGetState();

// Available when the device's capability bits (metric 19) have 0x80000 and
// 0x4000 and not 0x200 and it has at least 32 MB of video memory: the render
// targets are made and the state is initialised. Returns initialised.
bool     PostProcInit();
void     PostProcShutdown();
bool     PostProcIsInitialised();
void     PostProcReset();
void     PostProcSetBloomBase(float bloom, uint32_t screenMode);
void     PostProcSetTintBase(float amount, const uint8_t color[3], float saturation);  // blue, green, red
void     PostProcUpdate(float seconds);
void     PostProcEffectFadeIn(float smoothTime);
void     PostProcEffectFadeOut(float smoothTime);
void     PostProcSetEffectBloom(float bloom);
void     PostProcSetEffectDistortion(float amount, float frequency, float speed);
void     PostProcSetEffectMotionBlur(float amount, float zoom);
void     PostProcSetEffectTint(float amount, const uint8_t color[3], float saturation);  // blue, green, red
// The distortion the chain draws: amount (times the weight), frequency, phase.
void     PostProcGetDistortion(float* amount, float* frequency, float* phase);

// The chain's render targets (made at initialisation, freed at shut-down):
// 1 and 2 a quarter of the back buffer each way (bright pass and blurs), 3
// its size (the scene copy, lent to others), 4 its size when requested.
enum : uint32_t {
  POSTPROC_TARGETS         = 5,
  POSTPROC_PASS_SLOTS      = 13,
  POSTPROC_GRID_SIDE       = 40,
  POSTPROC_GRID_VERTICES   = POSTPROC_GRID_SIDE * POSTPROC_GRID_SIDE,
  POSTPROC_GRID_INDICES    = (POSTPROC_GRID_SIDE - 1) * (POSTPROC_GRID_SIDE - 1) * 6,
  POSTPROC_FLAG_OVERLAYS   = 0x2,  // a pass flag of the frame: overlay models given
};
static_assert(POSTPROC_GRID_VERTICES == 1600 && POSTPROC_GRID_INDICES == 9126);
void       PostProcCreateTargets(uint32_t flags);
void       PostProcFreeTargets();
// The texture of target 1..4, or null (0, or not made).
HGrTexture PostProcGetRenderTarget(uint32_t index);
// Draws the frame: the models through the passes the current values ask
// for, then the overlay models (or none) on top; without post-processing
// the models straight into the back buffer. clearDepth chooses a colour and
// depth clear over a depth clear.
void       PostProcRender(const HGrModel* models, uint32_t modelCount, const HGrModel* overlays,
                          uint32_t overlayCount, uint32_t clearDepth, uint32_t clearArgb);

// What the tests read of the chain: whether the target set has failed, the
// pass slots' models, and the fallback glow's colour byte of the last frame
// drawn without post-processing.
bool       PostProcTargetsFailed();
HGrModel   PostProcGetSlotModel(uint32_t slot);
uint32_t   PostProcGetGlowValue();
