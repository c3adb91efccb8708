// The environment's models of a pass: the cloud layers, then the sky.
#include "engine/map/environment/env.h"
#include "engine/map/environment/envfireworks.h"

void EnvRender(Environment* env, const GrPoint3& eye, CArray<HGrModel>* models) {
  EnvCloudRender(&env->clouds, eye, models);
  EnvSkyRender(&env->sky, env->current, models);
  EnvFireworksRender(env->fireworks, models);
}
