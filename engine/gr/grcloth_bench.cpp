// Cloth steps per second on square grids of 16 x 16 to 64 x 64 vertices
// (first row held, structural and shear constraints, four relaxation passes,
// gravity), beside Bullet's soft-body cloth on the same grid with the same
// passes where Bullet is at hand (host builds with Debian libbullet-dev).
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/rtl/bench.h"
#include "engine/gr/grcloth.h"

#if OV_BENCH_BULLET
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>
#endif

namespace {

// For each grid size, main has the same unit-spaced sheet built for each solver, times repeated
// calls of its step and prints the reciprocal as steps per second. Setup stays outside the timed
// lambda, and the sheet carries its state from one timed call to the next. Both solvers read
// ITERATIONS and STEP, so a change to either reaches both columns.
constexpr unsigned ITERATIONS = 4;
constexpr float    STEP       = 1.0f / 30.0f;

double OurSteps(unsigned n) {
  std::vector<float>    v;
  std::vector<uint16_t> tris, pairs;
  std::vector<float>    lengths;
  for (unsigned j = 0; j < n; ++j)
    for (unsigned i = 0; i < n; ++i)
      v.insert(v.end(), {(float)i, (float)j, 0, 0, 0});
  for (unsigned j = 0; j < n; ++j)
    for (unsigned i = 0; i < n; ++i) {
      // Row times n plus column: at n = 64 the largest index is 63 * 64 + 63 = 4095, well inside
      // 16 bits.
      uint16_t a = (uint16_t)(j * n + i);
      if (i + 1 < n)
        pairs.insert(pairs.end(), {a, (uint16_t)(a + 1)}), lengths.push_back(1);
      if (j + 1 < n)
        pairs.insert(pairs.end(), {a, (uint16_t)(a + n)}), lengths.push_back(1);
      if (i + 1 < n && j + 1 < n) {
        // Two diagonals cross each cell, so four indices go with two lengths of about sqrt(2). At
        // n = 16 this ends with 480 structural and 450 shear constraints, and 450 triangles.
        pairs.insert(pairs.end(), {a, (uint16_t)(a + n + 1), (uint16_t)(a + 1), (uint16_t)(a + n)});
        lengths.insert(lengths.end(), {1.4142135f, 1.4142135f});
        tris.insert(tris.end(), {a, (uint16_t)(a + 1), (uint16_t)(a + n + 1), a, (uint16_t)(a + n + 1),
                                 (uint16_t)(a + n)});
      }
    }
  // Locked vertices come first in the array, so a count of n holds row 0. Without groups they ride
  // on bone 0, and one palette matrix is enough for the pose.
  HGrCloth cloth = GrClothCreate(1, n * n, v.data(), (uint32_t)tris.size(), tris.data(), n, nullptr, 0, nullptr, 0,
                                 nullptr, 0);
  GrClothSetConstraints(cloth, 0, (uint32_t)lengths.size(), pairs.data(), lengths.data());
  GrMatrix root;
  GrMatrixIdentity(&root);
  GrClothPose pose{0, 1, &root, 1, &root};
  const float gravity[3] = {0, 0, -9.8f};
  double      t = BenchTime([&] { GrClothStep(cloth, STEP, ITERATIONS, pose, gravity, 1); });
  HandleClose(cloth);
  return 1 / t;
}

#if OV_BENCH_BULLET
double BulletSteps(unsigned n) {
  btSoftBodyRigidBodyCollisionConfiguration config;
  btCollisionDispatcher                     dispatcher(&config);
  btDbvtBroadphase                          broadphase;
  btSequentialImpulseConstraintSolver       solver;
  btSoftRigidDynamicsWorld                  world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, 0, -9.8f));
  btSoftBodyWorldInfo& info = world.getWorldInfo();
  // Soft bodies take their gravity from the world info, not from the world's own setting.
  info.m_gravity.setValue(0, 0, -9.8f);
  info.m_sparsesdf.Initialize();
  // n vertices span n - 1 units, which gives the spacing of 1 used in OurSteps.
  float      s    = (float)(n - 1);
  btSoftBody* body = btSoftBodyHelpers::CreatePatch(info, btVector3(0, 0, 0), btVector3(s, 0, 0), btVector3(0, s, 0),
                                                    btVector3(s, s, 0), (int)n, (int)n, 0, true);
  for (unsigned i = 0; i < n; ++i)
    body->setMass((int)i, 0);  // the first row is held
  body->m_cfg.piterations = ITERATIONS;
  world.addSoftBody(body);
  // With zero substeps Bullet advances by the whole given time at once, so one call is one step.
  double t = BenchTime([&] { world.stepSimulation(STEP, 0, STEP); });
  // The world does not own the body, so it is taken out before it is deleted.
  world.removeSoftBody(body);
  delete body;
  return 1 / t;
}
#endif

}  // namespace

int main() {
  printf("%-10s %16s %16s\n", "grid", "cloth steps/s", "Bullet steps/s");
  for (unsigned n : {16u, 32u, 48u, 64u}) {
    double ours = OurSteps(n);
#if OV_BENCH_BULLET
    double bullet = BulletSteps(n);
    printf("%2u x %-5u %16.0f %16.0f\n", n, n, ours, bullet);
#else
    printf("%2u x %-5u %16.0f %16s\n", n, n, ours, "(not built)");
#endif
  }
  return 0;
}
