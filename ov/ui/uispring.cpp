// Critically damped springs.
#include "ov/ui/uispring.h"

namespace {

// Approximates exp(-x) by the reciprocal of its cubic series, so for x >= 0 the factor stays
// within 0 to 1 however long the frame.
float Factor(float omega, float dt) {
  float x = omega * dt;
  return 1.0f / (1.0f + x + 0.5f * x * x + 0.16666667f * x * x * x);
}

void StepValue(float omega, float k, float dt, float* value, float target, float* velocity) {
  // The offset and t must be taken before value and velocity are overwritten. From rest at 0 with
  // target 1, omega 2 and dt 0.5, k is 0.375, value becomes 0.25 and velocity 0.75.
  float d = *value - target;
  float t = (*velocity + omega * d) * dt;
  *value = target + (d + t) * k;
  *velocity = (*velocity - omega * t) * k;
}

}  // namespace

void MathSpringStep1(MathSpring1* s, float dt) {
  // T must not be zero, as it divides here.
  float omega = 2.0f / s->T;
  StepValue(omega, Factor(omega, dt), dt, &s->value, s->target, &s->velocity);
}

void MathSpringStep2(MathSpring2* s, float dt) {
  float omega = 2.0f / s->T;
  float k = Factor(omega, dt);
  for (int i = 0; i < 2; ++i)
    StepValue(omega, k, dt, &s->value[i], s->target[i], &s->velocity[i]);
}

void MathSpringStep(MathSpring3* s, float dt) {
  float omega = 2.0f / s->T;
  float k = Factor(omega, dt);
  for (int i = 0; i < 3; ++i)
    StepValue(omega, k, dt, &s->value[i], s->target[i], &s->velocity[i]);
}
