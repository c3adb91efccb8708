// Collision queries per second on the generated house (three layers,
// placed rotated and scaled): ModelIntersectLine and ModelQueryHeight beside
// Bullet's btBvhTriangleMeshShape ray test over the same world triangles
// (Debian's libbullet-dev, where installed), layers tested in order.
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/rtl/bench.h"
#include "engine/gr/gr.h"
#include "engine/gr/testing/ddirec.h"
#include "engine/model/mdlint.h"

#if defined(OV_HAVE_BULLET)
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
// Where this is not defined, the later #if HAVE_BULLET reads the name as 0.
#define HAVE_BULLET 1
#endif

namespace {

constexpr uint32_t N = 20000;

struct Segment {
  GrPoint3 a, b;
};

#if HAVE_BULLET
// Front faces only (the ray from the side the triangle faces), nearest hit.
struct FirstHit : btTriangleRaycastCallback {
  bool     hit = false;
  btScalar fraction = 1;
  FirstHit(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to, kF_FilterBackfaces) {}
  // Bullet takes the returned fraction as the new limit of the ray, so later triangles are
  // reported only when they are nearer.
  btScalar reportHit(const btVector3&, btScalar f, int, int) override {
    hit      = true;
    fraction = f;
    return f;
  }
};
#endif

}  // namespace

int main() {
  DdiRec::Reset();
  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  GrDeviceValidate(device);
  std::string    path = std::string(OV_MODEL_COLLISION_DIR) + "/collision/house.mdl";
  std::wstring   wide(path.begin(), path.end());
  HModel         house = ModelCreate(wide.c_str(), GrPoint3{0, 0, 0}, 0, nullptr);
  // 30 degrees, which makes the forward vector about (0.5, 0.866, 0). Up is -z because z grows
  // downward.
  const float    a     = 0.5235988f;
  const GrPoint3 pos{40, 25, 30}, fwd{std::sin(a), std::cos(a), 0}, up{0, 0, -1};
  ModelSetPosition(house, pos, fwd, up);
  ModelSetScale(house, 1.5f);
  MdlGeometry* g = ModelGet(house)->m_geom;
  // Validity is tested first, so g is not read for a model that failed to load. The height loops
  // rely on exactly three layers.
  if (!ModelIsValid(house) || g->collisionLayers != 3) {
    printf("no house\n");
    return 1;
  }

  // A fixed seed repeats the same queries from run to run, and both libraries are given the same
  // segments and points.
  std::mt19937                          rng(5);
  // With z growing downward, each segment starts 300 to 900 above the origin plane and ends on it
  // or up to 300 below.
  std::uniform_real_distribution<float> xy(-400, 400), top(-900, -300), bottom(0, 300);
  std::vector<Segment>                  segs(N);
  for (Segment& s : segs)
    s = {{pos.x + xy(rng), pos.y + xy(rng), top(rng)}, {pos.x + xy(rng), pos.y + xy(rng), bottom(rng)}};
  std::vector<GrPoint3> points(N);
  for (GrPoint3& p : points)
    p = {pos.x + xy(rng), pos.y + xy(rng), 0};

  uint32_t lineHits = 0, heightHits = 0;
  double   tLine = BenchTime([&] {
    // Reset inside the timed body, so the count printed is that of one pass however often the body
    // runs.
    lineHits = 0;
    for (const Segment& s : segs) {
      // The distance is also an input that limits the search, and a hit shortens it. Set afresh to
      // a huge value, it leaves the segment's own length as the bound.
      float    d = 1e30f;
      uint32_t layer;
      lineHits += ModelIntersectLine(house, s.a, s.b, 0, &d, &layer);
    }
  });
  double tHeight = BenchTime([&] {
    heightHits = 0;
    for (const GrPoint3& p : points) {
      float h;
      // Layers are numbered from 1; 0 is not a layer.
      for (uint32_t layer = 1; layer <= 3; ++layer)
        heightHits += ModelQueryHeight(house, p, layer, 0, &h);
    }
  });
  printf("ModelIntersectLine: %u segments, %u hits: %.0f per second\n", N, lineHits, N / tLine);
  printf("ModelQueryHeight: %u points x 3 layers, %u hits: %.0f per second\n", N, heightHits, 3 * N / tHeight);
#if HAVE_BULLET
  // The layers in world space, one mesh shape each.
  float r[3][4];
  // The same placement and scale as the house, written as three rows with the translation in the
  // fourth column. Any difference here would make the two hit counts incomparable.
  ModelComputePlacementRows(pos, fwd, up, 1.5f, r[0], r[1], r[2]);
  std::vector<std::unique_ptr<btTriangleMesh>>         meshes;
  // Declared after the meshes and so destroyed before them, since each shape keeps a pointer to
  // its mesh.
  std::vector<std::unique_ptr<btBvhTriangleMeshShape>> shapes;
  for (uint32_t l = 0; l < g->collisionLayers; ++l) {
    auto  mesh = std::make_unique<btTriangleMesh>();
    auto  w    = [&](const GrPoint3& p) {
      return btVector3(r[0][0] * p.x + r[0][1] * p.y + r[0][2] * p.z + r[0][3],
                       r[1][0] * p.x + r[1][1] * p.y + r[1][2] * p.z + r[1][3],
                       r[2][0] * p.x + r[2][1] * p.y + r[2][2] * p.z + r[2][3]);
    };
    const std::vector<uint16_t>& ix = g->collisionIndices[l];
    const std::vector<GrPoint3>& pt = g->collisionPoints[l];
    for (size_t t = 0; t + 3 <= ix.size(); t += 3)
      mesh->addTriangle(w(pt[ix[t]]), w(pt[ix[t + 1]]), w(pt[ix[t + 2]]));
    // The shape builds its tree in the constructor, so all triangles must be in the mesh by now.
    // Moving the unique_ptr afterwards does not move the mesh itself.
    shapes.push_back(std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true));
    meshes.push_back(std::move(mesh));
  }
  uint32_t bLine = 0, bHeight = 0;
  double   tbLine = BenchTime([&] {
    bLine = 0;
    for (const Segment& s : segs) {
      const btVector3 from(s.a.x, s.a.y, s.a.z), to(s.b.x, s.b.y, s.b.z);
      for (auto& shape : shapes) {
        // A new callback for each shape, as the old one would carry over its hit flag and
        // shortened limit.
        FirstHit cb(from, to);
        shape->performRaycast(&cb, from, to);
        if (cb.hit) {
          ++bLine;
          // Stops at the first layer hit, as ModelIntersectLine does, even if a later layer is
          // nearer.
          break;
        }
      }
    }
  });
  double tbHeight = BenchTime([&] {
    bHeight = 0;
    for (const GrPoint3& p : points) {
      // Starts 12000 above the point like ModelQueryHeight; Bullet needs an end point, so a far
      // one stands in for the endless ray.
      const btVector3 from(p.x, p.y, p.z - 12000), to(p.x, p.y, p.z + 1e5f);
      for (auto& shape : shapes) {
        FirstHit cb(from, to);
        shape->performRaycast(&cb, from, to);
        // Counts each layer separately, as heightHits does: a point over all three adds 3.
        bHeight += cb.hit;
      }
    }
  });
  // Bullet's time over ours, so 2.00 means ours ran twice as fast.
  printf("Bullet btBvhTriangleMeshShape lines: %u hits: %.0f per second; ours / Bullet %.2f\n", bLine, N / tbLine,
         tbLine / tLine);
  printf("Bullet btBvhTriangleMeshShape heights: %u hits: %.0f per second; ours / Bullet %.2f\n", bHeight,
         3 * N / tbHeight, tbHeight / tHeight);
#else
  printf("Bullet not installed: no comparison\n");
#endif
  HandleClose(house);
  ModelShutdown();
  HandleClose(device);
  return 0;
}
