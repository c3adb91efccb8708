// Particle cloud throughput: particle advances and vertex outputs per second
// for a full pool, beside a plain loop over the same particle arrays.
#include <cstdio>
#include <vector>

#include "base/rtl/bench.h"
#include "engine/gr/grcloud.h"

int main() {
  const float force[3] = {0, 0, 1}, accel[3] = {0, 0, -9.8f}, up[3] = {0, 0, 3};
  // A lifetime of 1000 seconds against microsecond steps keeps deaths out of the timing, so the
  // pool size stays constant.
  HGrCloud    cloud = GrCloudCreate(0, 1, force, accel, 0.5f, {1000, 1000}, 0, nullptr, GR_CLOUD_QUAD_GEOMETRY);
  GrCloudAddEmitter(cloud, GR_CLOUD_SHAPE_RING, 1e-4f, {0.5f, 1}, up, {0, 0}, {1, 2}, {0, 0.5f}, {1, 2});
  const uint32_t on = 1, off = 0;
  // Two seconds at a period of 1e-4 ask for about 20,000 births, more than the cap of 16,384.
  GrCloudUpdate(cloud, 2, 0, 1, &on);  // fills the pool
  CIGrCloud* c     = IGrCloudGet(cloud);
  uint32_t   count = c->m_particleArray.Count();

  // The emitter is switched off here, so the timed step advances the existing particles without
  // births.
  double ours = BenchTime([&] { GrCloudUpdate(cloud, 1e-6f, 0, 1, &off); });
  // The plain loop: the same motion over the same array, no bounds, no deaths.
  std::vector<CloudParticle> plain(c->m_particleArray.begin(), c->m_particleArray.end());
  double loop = BenchTime([&] {
    const float dt = 1e-6f, drag = 0.5f;
    for (CloudParticle& p : plain) {
      float* pos = &p.position.x;
      float* vel = &p.velocity.x;
      float* acc = &p.acceleration.x;
      p.age += dt;
      for (int a = 0; a < 3; ++a) {
        // Half of dv goes into the move, so the position follows the mean of the old and new
        // speed: from rest under acceleration a it shifts by a * dt * dt / 2.
        float dv = dt * (acc[a] - drag * vel[a]);
        pos[a] += dt * (vel[a] + dv / 2);
        vel[a] += dv;
      }
    }
  });
  printf("%-32s %8.1f Mparticles/s   plain loop %8.1f Mparticles/s\n", "update (16,384 particles)",
         count / ours / 1e6, count / loop / 1e6);

  // The buffers take the cloud's own counts, since OutputVertices refuses a request of another
  // size.
  std::vector<CloudVertex> vertices(c->GetVertexCount());
  std::vector<uint16_t>    indices(c->GetIndexCount());
  GrMatrix                 identity;
  GrMatrixIdentity(&identity);
  uint32_t transformed;
  double   out = BenchTime([&] {
    c->OutputVertices((uint32_t)vertices.size(), vertices.data(), CloudVertex::Fvf, (uint32_t)indices.size(),
                      indices.data(), &identity, &identity, &transformed, 0);
  });
  double copy = BenchTime([&] {
    for (uint32_t q = 0; q < count; ++q)
      for (int k = 0; k < 4; ++k) {
        // Bit 0 of k picks the side in x and bit 1 the side in y, so k = 0 is (-0.5, 0.5) and k =
        // 3 is (0.5, -0.5).
        CloudVertex& v = vertices[4 * q + k];
        v.x            = plain[q].position.x + (k & 1 ? 0.5f : -0.5f);
        v.y            = plain[q].position.y + (k & 2 ? -0.5f : 0.5f);
        v.z            = plain[q].position.z;
        v.color        = 0xFFFFFFFF;
        v.u = v.v = 0;
      }
  });
  printf("%-32s %8.1f Mvertices/s    plain loop %8.1f Mvertices/s\n", "quad output", 4 * count / out / 1e6,
         4 * count / copy / 1e6);
  HandleRelease(cloud);
  return 0;
}
