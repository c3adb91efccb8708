#pragma once
// Fireworks: a night display over the map. Shells rise from the ground and
// burst into rings or spheres of sparks, white flashes light the scene, and
// a sound plays; while it runs the environment's global settings are a
// night variant. Four particle rows are drawn as camera-facing quads in the
// four dynamic geosets of one model.

#include <cstdint>
#include <vector>

#include "engine/gr/gr.h"
#include "engine/sound/snd.h"

struct Environment;

struct EnvParticle {
  float    position[3], velocity[3], acceleration[3];
  float    age, lifetime, startSize, endSize;
  uint8_t  color[4];  // blue, green, red, alpha
  uint32_t light;     // this particle carries the flash light
  float    fadeIn, hold;
};
static_assert(sizeof(EnvParticle) == 17 * 4, "EnvParticle");

enum : uint32_t {
  ENV_FIREWORKS_ROWS      = 4,
  ENV_FIREWORKS_KINDS     = 3,  // flash, ring shell, sphere shell
  ENV_FIREWORKS_MAX_LIVE  = 20,  // an object is kept while fewer exist after its creation
  ENV_FIREWORKS_VERTEX_FORMAT = 265,
};

struct EnvFireworksObject {
  uint32_t kind = 0;
  GrPoint3 start{}, burst{};
  float    age = 0, trailTimer = 0;
};

struct EnvFireworks {
  HGrDynaset                       geosets[ENV_FIREWORKS_ROWS] = {};
  std::vector<EnvFireworksObject*> objects;  // in launch order
  HGrLight                         light      = nullptr;
  bool                             lightTaken = false;
  HGrModel                         model      = nullptr;
  float                            timers[ENV_FIREWORKS_KINDS] = {};
  std::vector<EnvParticle>         rows[ENV_FIREWORKS_ROWS];
  GrPoint3                         boxMin[ENV_FIREWORKS_ROWS] = {}, boxMax[ENV_FIREWORKS_ROWS] = {};
  HSound                           sound       = nullptr;
  uint32_t                         colorChoice = 0;  // not 0: colour table B
};

// Starts the display unless one runs: the night overrides replace the global
// settings (saved), the ramp is preloaded into the sky. Names are file names.
void EnvStartFireworks(Environment* env, const wchar_t* texture0, const wchar_t* texture1,
                       const wchar_t* texture2, const wchar_t* texture3, const wchar_t* ramp,
                       const wchar_t* sound, uint32_t colorChoice);
// Ends a running display and restores the settings; the sky rebuilds its
// layer materials in every case.
void EnvStopFireworks(Environment* env);
void EnvFireworksUpdate(EnvFireworks* display, float elapsed, const GrPoint3& view);
void EnvFireworksRender(EnvFireworks* display, CArray<HGrModel>* models);
// Launched objects alive (all displays).
uint32_t EnvFireworksLiveObjects();
// The random sources: the context generator's uniform in [0, 1) and the C
// library's rand(). Tests put in scripted numbers.
extern float (*g_envFireworksUniform)();
extern int (*g_envFireworksCRand)();
