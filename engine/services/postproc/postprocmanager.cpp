// The post-processing state: availability, base values, the screen effect's
// springs and the current values the chain reads.
#include <cmath>

#include "engine/gr/gr.h"
#include "engine/services/postproc/postproc.h"

namespace {

// Holds the one post-processing state and turns base values and effect targets into the values
// drawn each frame. The base setters overwrite the base look, while the effect setters give
// springs new targets and mark the effect in effectFlags. PostProcUpdate then steps the weight,
// steps the springs of the marked effects, blends them over the base and works out activePasses.
// It should run once per frame, before the frame is drawn. An effect shows only while the weight
// is above 0, so its setter needs PostProcEffectFadeIn beside it.
constexpr float    kOff          = 1.0f / 512.0f;
constexpr uint32_t kCapsNeeded   = 0x80000 | 0x4000;
constexpr uint32_t kCapsRefused  = 0x200;
constexpr uint32_t kMemoryNeeded = 0x2000000;

PostProcState s_state;

// Reverses the byte order and scales to 0..1: the bytes 0, 128, 255 become red 1, green about
// 0.502, blue 0.
void ColorOf(const uint8_t bgr[3], float rgb[3]) {
  rgb[0] = bgr[2] / 255.0f;
  rgb[1] = bgr[1] / 255.0f;
  rgb[2] = bgr[0] / 255.0f;
}

}  // namespace

template <int N>
void PostProcSpringStep(PostProcSpring<N>* s, float dt) {
  // The negated test also turns away a NaN step, which would otherwise stay in position and
  // velocity for good; infinity needs the second test.
  if (!(dt >= 0) || !std::isfinite(dt))
    return;
  if (!(s->time > 0)) {
    for (int i = 0; i < N; ++i) {
      s->position[i] = s->target[i];
      s->velocity[i] = 0;
    }
    return;
  }
  const float omega = 2.0f / s->time;
  const float x     = omega * dt;
  // Approximates exp(-x) by the reciprocal of its series. For x of 0 or more it stays within 0..1,
  // so a very long frame lands near the target instead of blowing up.
  const float k     = 1.0f / (1.0f + x + x * x / 2.0f + x * x * x / 6.0f);
  for (int i = 0; i < N; ++i) {
    const float d  = s->position[i] - s->target[i];
    // Uses the old velocity, so it must come before the velocity is written. With time 1, dt 0.5,
    // position 0, target 1 and velocity 0: omega is 2, k 0.375, d -1 and m -1, which gives
    // position 0.25 and velocity 0.75.
    const float m  = dt * (s->velocity[i] + omega * d);
    s->position[i] = s->target[i] + k * (d + m);
    s->velocity[i] = k * (s->velocity[i] - omega * m);
  }
}
// The template's body is in this source file, so other files can link only to the sizes
// instantiated here; a spring of another size needs its own line.
template void PostProcSpringStep<1>(PostProcSpring<1>*, float);
template void PostProcSpringStep<2>(PostProcSpring<2>*, float);
template void PostProcSpringStep<3>(PostProcSpring<3>*, float);

const PostProcState& PostProcGetState() { return s_state; }

bool PostProcInit() {
  const uint32_t caps   = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
  const uint32_t memory = GrDeviceGetMetric(nullptr, GR_METRIC_VIDEO_MEMORY);
  if ((caps & kCapsNeeded) == kCapsNeeded && !(caps & kCapsRefused) && memory >= kMemoryNeeded) {
    s_state.supported = s_state.enabled = ~0u;
    PostProcCreateTargets(POSTPROC_TARGET_REQUEST);
    // Set whether or not the targets could be made; PostProcTargetsFailed tells that apart.
    s_state.initialised = 1;
  }
  return s_state.initialised != 0;
}

void PostProcShutdown() {
  PostProcFreeTargets();
  s_state = PostProcState{};
}

bool PostProcIsInitialised() { return s_state.initialised != 0; }

// Returns the base look to neutral and drops the effects, but keeps initialisation. The current
// values and activePasses stay as they were until the next PostProcUpdate.
void PostProcReset() {
  PostProcState& s     = s_state;
  s.weight.position[0] = s.weight.target[0] = 0;
  s.bloomBase                               = 0;
  s.motionBlurBase[0]                       = 0;
  s.motionBlurBase[1]                       = 1;
  s.bloomAddSmooth                          = 0;
  s.effectFlags                             = 0;
  s.tintBase[0]                             = 0;
  s.tintBase[1]                             = 1;
  s.tintBaseColor[0] = s.tintBaseColor[1] = s.tintBaseColor[2] = 1;
}

void PostProcSetBloomBase(float bloom, uint32_t screenMode) {
  s_state.bloomBase      = bloom;
  s_state.bloomAddSmooth = screenMode;
}

void PostProcSetTintBase(float amount, const uint8_t color[3], float saturation) {
  s_state.tintBase[0] = amount;
  s_state.tintBase[1] = saturation;
  ColorOf(color, s_state.tintBaseColor);
}

void PostProcUpdate(float dt) {
  PostProcState& s = s_state;
  s.activePasses   = 0;
  PostProcSpringStep(&s.weight, dt);
  // The target is tested too, or a fade-in starting from weight 0 could be taken for a finished
  // fade-out.
  if (s.weight.position[0] <= kOff && s.weight.target[0] <= 0) {
    s.curBloom         = s.bloomBase;
    s.curMotionBlur[0] = s.motionBlurBase[0];
    s.curMotionBlur[1] = s.motionBlurBase[1];
    s.curTint[0]       = s.tintBase[0];
    s.curTint[1]       = s.tintBase[1];
    // With the flags cleared, the next setter call places its spring afresh. An effect set without
    // a fade-in before this update is dropped here as well.
    s.effectFlags      = 0;
    for (int i = 0; i < 3; ++i)
      s.curTintColor[i] = s.tintBaseColor[i];
  } else {
    // The weight has had its one step of the frame: a second would run every
    // fade at twice the speed its smooth time asks for.
    const float w = s.weight.position[0];
    if (s.effectFlags & POSTPROC_EFFECT_DISTORTION) {
      PostProcSpringStep(&s.distortion, dt);
      // Adding up speed over time keeps the phase continuous when the speed changes; time
      // multiplied by the current speed would jump.
      s.distortionPhase += dt * s.distortion.position[2];
    }
    if (s.effectFlags & POSTPROC_EFFECT_BLOOM) {
      PostProcSpringStep(&s.bloom, dt);
      // Base 0.2, effect 1.0 and weight 0.25 give 0.2 + 0.8 x 0.25 = 0.4.
      s.curBloom = s.bloomBase + (s.bloom.position[0] - s.bloomBase) * w;
    } else {
      s.curBloom = s.bloomBase;
    }
    for (int i = 0; i < 2; ++i)
      s.curMotionBlur[i] = s.motionBlurBase[i];
    if (s.effectFlags & POSTPROC_EFFECT_MOTIONBLUR) {
      PostProcSpringStep(&s.motionBlur, dt);
      for (int i = 0; i < 2; ++i)
        s.curMotionBlur[i] = s.motionBlurBase[i] + (s.motionBlur.position[i] - s.motionBlurBase[i]) * w;
    }
    if (s.effectFlags & POSTPROC_EFFECT_TINT) {
      PostProcSpringStep(&s.tint, dt);
      PostProcSpringStep(&s.tintColor, dt);
      for (int i = 0; i < 2; ++i)
        s.curTint[i] = s.tintBase[i] + (s.tint.position[i] - s.tintBase[i]) * w;
      for (int i = 0; i < 3; ++i)
        s.curTintColor[i] += (s.tintColor.position[i] - s.curTintColor[i]) * w;
    } else {
      s.curTint[0] = s.tintBase[0];
      s.curTint[1] = s.tintBase[1];
      for (int i = 0; i < 3; ++i)
        s.curTintColor[i] = s.tintBaseColor[i];
    }
  }
  if (s.curBloom > kOff)
    s.activePasses |= POSTPROC_PASS_BLOOM;
  if (s.curMotionBlur[0] > kOff)
    s.activePasses |= POSTPROC_PASS_MOTIONBLUR;
  // Saturation alone can call for the pass: 0.9 with amount 0 turns it on, 0.99 does not.
  // Distortion has no bit here.
  if (s.curTint[0] > kOff || s.curTint[1] < 0.98f)
    s.activePasses |= POSTPROC_PASS_TINT;
}

// Only the time and target change, so a fade already under way turns round from its present weight
// and speed. With 0 the weight reaches 1 at the next update, not in this call.
void PostProcEffectFadeIn(float smoothTime) {
  s_state.weight.time      = smoothTime;
  s_state.weight.target[0] = 1;
}

void PostProcEffectFadeOut(float smoothTime) {
  if (smoothTime > 0) {
    s_state.weight.time      = smoothTime;
    // The effect flags stay set, so the effect keeps moving while it fades; PostProcUpdate clears
    // them once the weight is down.
    s_state.weight.target[0] = 0;
  } else {
    // 0 (or below, from a script) is off at once: at rest too, or the
    // weight's speed from a fade still under way lifts it over the off
    // threshold in the next update.
    s_state.weight.target[0] = s_state.weight.position[0] = s_state.weight.velocity[0] = 0;
  }
}

void PostProcSetEffectBloom(float bloom) {
  PostProcState& s = s_state;
  s.bloom.target[0] = bloom;
  // The first call starts from the base bloom; later calls move only the target, so the value
  // glides on from where it is.
  if (!(s.effectFlags & POSTPROC_EFFECT_BLOOM)) {
    s.bloom.position[0] = s.bloomBase;
    s.effectFlags |= POSTPROC_EFFECT_BLOOM;
  }
}

void PostProcSetEffectDistortion(float amount, float frequency, float speed) {
  PostProcState& s = s_state;
  s.distortion.target[0] = amount;
  s.distortion.target[1] = frequency;
  s.distortion.target[2] = speed;
  if (!(s.effectFlags & POSTPROC_EFFECT_DISTORTION)) {
    // Only the amount grows from 0. Frequency and speed start at their targets, so the pattern
    // does not sweep through other values as it appears.
    s.distortion.position[0] = 0;
    s.distortion.position[1] = frequency;
    s.distortion.position[2] = speed;
    s.distortionPhase        = 0;
    s.effectFlags |= POSTPROC_EFFECT_DISTORTION;
  }
}

void PostProcSetEffectMotionBlur(float amount, float zoom) {
  PostProcState& s = s_state;
  s.motionBlur.target[0] = amount;
  s.motionBlur.target[1] = zoom;
  if (!(s.effectFlags & POSTPROC_EFFECT_MOTIONBLUR)) {
    // Starts at its target, leaving the weight alone to bring the effect in over the base.
    s.motionBlur.position[0] = amount;
    s.motionBlur.position[1] = zoom;
    s.effectFlags |= POSTPROC_EFFECT_MOTIONBLUR;
  }
}

void PostProcSetEffectTint(float amount, const uint8_t color[3], float saturation) {
  PostProcState& s = s_state;
  s.tint.target[0] = amount;
  s.tint.target[1] = saturation;
  ColorOf(color, s.tintColor.target);
  if (!(s.effectFlags & POSTPROC_EFFECT_TINT)) {
    s.tint.position[0] = amount;
    s.tint.position[1] = saturation;
    // Copies the targets, so ColorOf must have filled them first.
    for (int i = 0; i < 3; ++i)
      s.tintColor.position[i] = s.tintColor.target[i];
    s.effectFlags |= POSTPROC_EFFECT_TINT;
  }
}

// Only the amount is scaled, since scaling frequency or phase would shift the pattern during a
// fade: amount 0.1 at weight 0.5 gives 0.05. All three pointers are written unchecked and must not
// be null.
void PostProcGetDistortion(float* amount, float* frequency, float* phase) {
  const PostProcState& s = s_state;
  *amount                = s.distortion.position[0] * s.weight.position[0];
  *frequency             = s.distortion.position[1];
  *phase                 = s.distortionPhase;
}
