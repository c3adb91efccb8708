// Spatial partition beside Boost.Geometry's R-tree (quadratic, 16 a node):
// 10,000 circles move every round, then 100,000 rectangle queries collect
// the circles' squares that overlap them (each once, tested exactly). Both
// must find the same number of hits. Without Boost (a Windows build) the
// partition is timed alone.
#include <cstdio>
#include <random>
#include <vector>

#include "base/rtl/bench.h"
#include "engine/services/partition.h"

#if OV_BENCH_BOOST
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#endif

namespace {

constexpr int   CIRCLES = 10000, QUERIES = 100000;
constexpr float WORLD   = 16 * 3072.0f;  // a map of 16 x 16 terrain chunks

struct Circle {
  IPartitionEntry entry;  // first: the entry's address is the circle's
  float           x, y, r;
};

struct Query {
  float x0, y0, x1, y1;
};

// Tests the circle's bounding square, not the circle, and counts touching edges, as the R-tree's
// intersects does on the same boxes.
bool Overlaps(const Circle& c, const Query& q) {
  return c.x - c.r <= q.x1 && c.x + c.r >= q.x0 && c.y - c.r <= q.y1 && c.y + c.r >= q.y0;
}

}  // namespace

int main() {
  // The fixed seed repeats the same circles, queries and moves on every run with the same standard
  // library.
  std::mt19937                          rng(11);
  std::uniform_real_distribution<float> pos(-WORLD / 2, WORLD / 2), radius(50, 400), step(-60, 60), side(200, 1500);
  std::vector<Circle>                   circles(CIRCLES);
  for (Circle& c : circles) {
    c.x = pos(rng), c.y = pos(rng), c.r = radius(rng);
  }
  std::vector<Query> queries(QUERIES);
  for (Query& q : queries) {
    q.x0 = pos(rng), q.y0 = pos(rng);
    q.x1 = q.x0 + side(rng), q.y1 = q.y0 + side(rng);
  }
  // The moves of one round, the same for both.
  std::vector<float> moves(2 * CIRCLES);
  for (float& m : moves)
    m = step(rng);
  auto move = [&](Circle& c, int i, int round) {
    float sign = (round & 1) ? -1.0f : 1.0f;  // back and forth: the circles stay in the world
    c.x += sign * moves[2 * i];
    c.y += sign * moves[2 * i + 1];
  };

  // Declared after the circles, so it is destroyed before them; its destructor still writes to the
  // entries of the filed circles.
  IPartition p;
  // Chunks of 16 tiles are 16 * 96 = 1536 units, so the 49152-unit world becomes 32 x 32 cells.
  PartitionCreate(&p, MathRect{-WORLD / 2, -WORLD / 2, WORLD / 2, WORLD / 2}, 16);
  // The first filing stays outside the timing, so the rounds below measure moves only.
  for (Circle& c : circles)
    PartitionUpdateCircle(&p, &c.entry, c.x, c.y, c.r);
  int    round   = 0;
  double partMove = BenchTime([&] {
    for (int i = 0; i < CIRCLES; ++i) {
      move(circles[i], i, round);
      PartitionUpdateCircle(&p, &circles[i].entry, circles[i].x, circles[i].y, circles[i].r);
    }
    ++round;
  });
  // An even number of rounds brings the circles back where they started.
  if (round & 1) {
    for (int i = 0; i < CIRCLES; ++i) {
      move(circles[i], i, round);
      PartitionUpdateCircle(&p, &circles[i].entry, circles[i].x, circles[i].y, circles[i].r);
    }
    round = 0;
  }
  long   partHits  = 0;
  double partQuery = BenchTime([&] {
    // Reset inside the timed body, so that running it again does not add up the hits of several
    // passes.
    partHits = 0;
    for (const Query& q : queries) {
      // Each query needs its own stamp; with a reused one, circles found by the query before would
      // be skipped.
      uint32_t stamp = PartitionNextQuery(&p);
      PartitionQueryRect(&p, PartitionGetRange(&p, MathRect{q.x0, q.y0, q.x1, q.y1}));
      for (unsigned i = 0, n = PartitionResultCount(&p); i < n; ++i)
        for (const IPartitionTag* t = PartitionResultCell(&p, i)->tags; t; t = t->cellNext) {
          // The cast is valid only while entry stays the first member of Circle.
          Circle* c = reinterpret_cast<Circle*>(t->owner);
          if (c->entry.stamp == stamp)
            continue;
          // The stamp is set before the overlap test, so a circle in several cells is tested once
          // even if it misses. The exact test is needed because a shared chunk does not mean an
          // overlap.
          c->entry.stamp = stamp;
          partHits += Overlaps(*c, q);
        }
    }
  });
  std::printf("%d circles in a %.0f-unit world, chunks of 1536 units; %d rectangle queries\n", CIRCLES, WORLD,
              QUERIES);
  std::printf("  partition  move all %8.3f ms   queries %8.2f ms (%ld hits)\n", partMove * 1e3, partQuery * 1e3,
              partHits);

#if OV_BENCH_BOOST
  namespace bg  = boost::geometry;
  namespace bgi = boost::geometry::index;
  using Point   = bg::model::point<float, 2, bg::cs::cartesian>;
  using Box     = bg::model::box<Point>;
  using Value   = std::pair<Box, int>;
  auto boxOf    = [](const Circle& c) { return Box(Point(c.x - c.r, c.y - c.r), Point(c.x + c.r, c.y + c.r)); };
  bgi::rtree<Value, bgi::quadratic<16>> tree;
  for (int i = 0; i < CIRCLES; ++i)
    tree.insert(Value(boxOf(circles[i]), i));
  int    treeRound = 0;
  double treeMove  = BenchTime([&] {
    for (int i = 0; i < CIRCLES; ++i) {
      // The tree finds a value by equality, so the removal needs the box from before the move. The
      // partition needs no old position, since the entry stores its chunks.
      tree.remove(Value(boxOf(circles[i]), i));
      move(circles[i], i, treeRound);
      tree.insert(Value(boxOf(circles[i]), i));
    }
    ++treeRound;
  });
  // Evens out the rounds as above, so the tree is also queried with the circles at their starting
  // positions.
  if (treeRound & 1)
    for (int i = 0; i < CIRCLES; ++i) {
      tree.remove(Value(boxOf(circles[i]), i));
      move(circles[i], i, treeRound);
      tree.insert(Value(boxOf(circles[i]), i));
    }
  long               treeHits = 0;
  std::vector<Value> found;
  double             treeQuery = BenchTime([&] {
    treeHits = 0;
    for (const Query& q : queries) {
      // The vector keeps its capacity when cleared, so later queries seldom pay for an allocation.
      found.clear();
      tree.query(bgi::intersects(Box(Point(q.x0, q.y0), Point(q.x1, q.y1))), std::back_inserter(found));
      // Each circle is in the tree as one value, so no stamp is needed to avoid counting it twice.
      treeHits += (long)found.size();
    }
  });
  std::printf("  R-tree     move all %8.3f ms   queries %8.2f ms (%ld hits)\n", treeMove * 1e3, treeQuery * 1e3,
              treeHits);
  // A ratio below 1 means the partition was faster. Differing hit counts only add the note to this
  // line; the exit code stays 0.
  std::printf("  partition time / R-tree time: moves %.2f, queries %.2f%s\n", partMove / treeMove,
              partQuery / treeQuery, partHits == treeHits ? "" : "  (HIT COUNTS DIFFER)");
#endif
  return 0;
}
