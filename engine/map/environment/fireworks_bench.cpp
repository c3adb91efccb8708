// Fireworks beside the graphics layer's particle clouds at equal particle
// counts, on the recording back end: the display's update (the physics of
// every row and its camera-facing quads written into the dynamic geosets)
// against a cloud's update plus its quad output over as many particles.
// Prints both rates and their ratio.
#include <cstdio>
#include <random>
#include <vector>

#include "base/rtl/bench.h"
#include "base/rtl/handle.h"
#include "engine/gr/grcloud.h"
#include "engine/gr/testing/ddirec.h"
#include "engine/map/environment/env.h"
#include "engine/map/environment/envfireworks.h"

int main() {
  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  if (!device || !GrDeviceValidate(device)) {
    printf("fireworks_bench: no recording device\n");
    return 1;
  }

  // The cloud of grcloud_bench: a full pool.
  const float force[3] = {0, 0, 1}, accel[3] = {0, 0, -9.8f}, up[3] = {0, 0, 3};
  HGrCloud    cloud = GrCloudCreate(0, 1, force, accel, 0.5f, {1000, 1000}, 0, nullptr, GR_CLOUD_QUAD_GEOMETRY);
  GrCloudAddEmitter(cloud, GR_CLOUD_SHAPE_RING, 1e-4f, {0.5f, 1}, up, {0, 0}, {1, 2}, {0, 0.5f}, {1, 2});
  const uint32_t on = 1, off = 0;
  GrCloudUpdate(cloud, 2, 0, 1, &on);
  CIGrCloud*               c     = IGrCloudGet(cloud);
  const uint32_t           count = c->m_particleArray.Count();
  std::vector<CloudVertex> vertices(c->GetVertexCount());
  std::vector<uint16_t>    indices(c->GetIndexCount());
  GrMatrix                 identity;
  GrMatrixIdentity(&identity);
  uint32_t     transformed;
  const double cloudTime = BenchTime([&] {
    GrCloudUpdate(cloud, 1e-6f, 0, 1, &off);
    c->OutputVertices((uint32_t)vertices.size(), vertices.data(), CloudVertex::Fvf, (uint32_t)indices.size(),
                      indices.data(), &identity, &identity, &transformed, 0);
  });

  // A display with as many sparks in flight over rows 0 and 1 (a row holds
  // at most 16,384), launchers held back, nothing dying.
  Environment* env = EnvCreate(MathRect{-20000, -20000, 20000, 20000});
  EnvStartFireworks(env, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  EnvFireworks* fw = env ? env->fireworks : nullptr;
  if (!fw) {
    printf("fireworks_bench: no display\n");
    return 1;
  }
  for (float& t : fw->timers)
    t = 1e30f;
  std::mt19937                          rng(145);
  std::uniform_real_distribution<float> pos(-14000, 14000), vel(-2000, 2000);
  for (uint32_t i = 0; i < count; ++i) {
    EnvParticle e{};
    for (int k = 0; k < 3; ++k)
      e.position[k] = pos(rng), e.velocity[k] = vel(rng);
    e.acceleration[2] = 300;
    e.lifetime = 1e9f, e.startSize = 100, e.endSize = 1000;
    e.color[0] = e.color[1] = e.color[2] = e.color[3] = 0xFF;
    e.fadeIn = 0.1f, e.hold = 0.3f;
    fw->rows[i & 1].push_back(e);
  }
  const GrPoint3 view{0, 1, 0};
  const double   fireworksTime = BenchTime([&] {
    EnvFireworksUpdate(fw, 1e-6f, view);
    DdiRec::Clear();
  });

  printf("%-40s %8.1f Mparticles/s\n", "fireworks update and quads", count / fireworksTime / 1e6);
  printf("%-40s %8.1f Mparticles/s\n", "particle cloud update and quads", count / cloudTime / 1e6);
  printf("%u particles each; fireworks / cloud time: %.2f\n", count, fireworksTime / cloudTime);
  EnvDestroy(env);
  HandleRelease(cloud);
  HandleClose(device);
  return 0;
}
