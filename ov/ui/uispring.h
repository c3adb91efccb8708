#pragma once
// Critically damped springs: a value that follows its target without
// overshoot, settling in about T seconds. The scene camera and the card
// selector move with them.
#include <cstdint>

struct MathSpring1 {
  float T;
  float value, target, velocity;
};

struct MathSpring2 {
  float T;
  float value[2], target[2], velocity[2];
};

struct MathSpring3 {
  float T;
  float value[3], target[3], velocity[3];
};

// Advances the spring by dt seconds.
void MathSpringStep1(MathSpring1* spring, float dt);
// Both values with one shared factor.
void MathSpringStep2(MathSpring2* spring, float dt);
// The three axes (a colour's red, green and blue) with one shared factor.
void MathSpringStep(MathSpring3* spring, float dt);
