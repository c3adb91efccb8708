// Benchmark: SightTest over 20,000 placements (gen_sightref.py's bench
// scene) beside Bullet's btCollisionWorld rayTest and convexSweepTest on the
// same convex hulls, 1,000 segments and 1,000 spheres each. Prints the time
// per query, the ratio and the hit counts of both (Bullet's sweep rounds the
// solids' corners, so its sphere hits may differ slightly).
#include <btBulletCollisionCommon.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/rtl/bench.h"
#include "engine/map/sight.h"

namespace {

// Loads one scene twice, as text for Bullet and as a ready chunk for SightTest, and times the same
// queries on both. ReadScene fills models, placements and queries; main turns the matching solids
// into Bullet hulls, places them in a collision world, and then runs the segments and the spheres
// as separate rounds. Either input failing to load ends the program with 1 before anything is
// timed. Setup stays outside the timed sections, so the figures cover queries alone.
struct Query {
  GrPoint3 a, b;
  // Zero marks a segment; a positive value is the radius of a swept sphere.
  float    r;
};

struct Scene {
  std::vector<std::vector<std::pair<uint32_t, std::vector<btVector3>>>> models;  // solids: flags, corners
  // Places one model, chosen by its index in the model list, at a position and turned about the
  // vertical axis.
  struct Placement {
    uint32_t model;
    float    x, y, z, yaw;
  };
  std::vector<Placement> placements;
  std::vector<Query>     queries;
};

// Reads three counted sections in fixed order. The first tag alone is compared; a short or
// malformed number further on shows up in the stream state returned at the end.
bool ReadScene(const char* path, Scene* s) {
  std::ifstream in(path);
  std::string   word;
  size_t        n;
  if (!(in >> word >> n) || word != "models")
    return false;
  s->models.resize(n);
  for (auto& m : s->models) {
    size_t solids;
    in >> word >> solids;
    m.resize(solids);
    for (auto& solid : m) {
      size_t corners;
      in >> solid.first >> corners;
      for (size_t i = 0; i < corners; ++i) {
        float x, y, z;
        in >> x >> y >> z;
        solid.second.emplace_back(x, y, z);
      }
    }
  }
  in >> word >> n;
  s->placements.resize(n);
  for (auto& p : s->placements)
    in >> p.model >> p.x >> p.y >> p.z >> p.yaw;
  in >> word >> n;
  s->queries.resize(n);
  for (auto& q : s->queries)
    in >> q.a.x >> q.a.y >> q.a.z >> q.b.x >> q.b.y >> q.b.z >> q.r;
  // Reaching the end of the file on the last number still counts as success, because only a failed
  // read turns the stream false.
  return (bool)in;
}

// A file that cannot be opened gives an empty vector, so the chunk loader is what decides whether
// the data will do.
std::vector<uint8_t> ReadBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main() {
  Scene scene;
  if (!ReadScene(OV_SIGHTREF_DIR "/bench.txt", &scene)) {
    fprintf(stderr, "cannot read bench.txt\n");
    return 1;
  }
  std::vector<uint8_t> chunk = ReadBytes(OV_SIGHTREF_DIR "/bench.sight");
  const MathRect       rect{-12288, -12288, 12288, 12288};
  Sight*               sight = SightCreateFromData(rect, rect, (uint32_t)chunk.size(), chunk.data());
  if (!sight) {
    fprintf(stderr, "cannot load bench.sight\n");
    return 1;
  }

  // The same solids in Bullet: those that queries of kind 8 see with flag
  // value 0, one object per placed solid.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher           dispatcher(&config);
  btDbvtBroadphase                broadphase;
  // The world keeps pointers to the dispatcher, broadphase and configuration, so they are declared
  // first and destroyed after it.
  btCollisionWorld                world(&dispatcher, &broadphase, &config);
  std::vector<std::vector<std::unique_ptr<btConvexHullShape>>> shapes(scene.models.size());
  for (size_t m = 0; m < scene.models.size(); ++m)
    for (const auto& solid : scene.models[m]) {
      // Bit 8 must be set and the two lowest bits clear: flags 8 and 12 pass, 9 and 4 do not. This
      // has to agree with the 8 passed to SightTest below, or the two sides would be tested
      // against different solids.
      if (!(solid.first & 8) || (solid.first & 3)) {
        shapes[m].push_back(nullptr);
        continue;
      }
      auto shape = std::make_unique<btConvexHullShape>();
      for (const btVector3& c : solid.second)
        shape->addPoint(c, false);
      // Points are added without updating the bounds, which are then computed once for the
      // finished hull.
      shape->recalcLocalAabb();
      // Bullet pads convex shapes with a margin; zero keeps the hull at the solid's true size so
      // that hits can be compared.
      shape->setMargin(0);
      shapes[m].push_back(std::move(shape));
    }
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  for (const auto& p : scene.placements)
    for (const auto& shape : shapes[p.model]) {
      if (!shape)
        continue;
      auto        o = std::make_unique<btCollisionObject>();
      btTransform t(btQuaternion(btVector3(0, 0, 1), p.yaw), btVector3(p.x, p.y, p.z));
      o->setWorldTransform(t);
      // The object holds a bare pointer and placements of one model share the shape, so the shape
      // list must outlive the objects.
      o->setCollisionShape(shape.get());
      world.addCollisionObject(o.get());
      objects.push_back(std::move(o));
    }
  world.updateAabbs();

  for (int kind = 0; kind < 2; ++kind) {
    std::vector<Query> qs;
    for (const Query& q : scene.queries)
      if ((q.r > 0) == (kind == 1))
        qs.push_back(q);
    uint32_t ours = 0, theirs = 0;
    double   tOurs = BenchTime([&] {
      // The count restarts inside the timed body, so repeated runs do not add up and the printed
      // hits are those of one pass.
      ours = 0;
      for (const Query& q : qs) {
        float f;
        ours += SightTest(sight, q.a, q.b, 8, &f, q.r);
      }
    });
    double tTheirs = BenchTime([&] {
      theirs = 0;
      for (const Query& q : qs) {
        btVector3 a(q.a.x, q.a.y, q.a.z), b(q.b.x, q.b.y, q.b.z);
        if (kind == 0) {
          btCollisionWorld::ClosestRayResultCallback cb(a, b);
          world.rayTest(a, b, cb);
          theirs += cb.hasHit();
        } else {
          // The sphere is made per query because its radius may differ; that small cost is part of
          // Bullet's time.
          btSphereShape                                 sphere(q.r);
          btCollisionWorld::ClosestConvexResultCallback cb(a, b);
          world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), a),
                                btTransform(btQuaternion::getIdentity(), b), cb);
          theirs += cb.hasHit();
        }
      }
    });
    // Times are scaled to microseconds per query: 0.002 seconds over 1,000 queries prints as 2.00.
    // A ratio below 1 means SightTest was the faster.
    printf("%-8s %zu queries over %zu placements: SightTest %.2f us, Bullet %s %.2f us, ratio %.2f "
           "(aim: within 2x); hits %u and %u\n",
           kind ? "spheres" : "segments", qs.size(), scene.placements.size(), 1e6 * tOurs / qs.size(),
           kind ? "convexSweepTest" : "rayTest", 1e6 * tTheirs / qs.size(), tOurs / tTheirs, ours, theirs);
  }
  // The objects are destroyed before the world, as they were declared later, so they are taken out
  // of it first.
  for (auto& o : objects)
    world.removeCollisionObject(o.get());
  SightDestroy(sight);
  return 0;
}
