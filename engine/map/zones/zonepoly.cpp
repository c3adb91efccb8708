// Zone polygons: the 2-D BSP over a zone's edges, point and segment tests,
// and the coverage grid of 192-unit cells.
#include <cmath>
#include <utility>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "base/rtl/rand.h"
#include "engine/map/zones/zonesint.h"

namespace IZones {
namespace {

constexpr float COVERAGE_CELL = 192.0f;

// A start point and a full-length direction, so that t from 0 to 1 runs along the whole piece.
struct Piece {
  float x, y, dx, dy;
};

// Positive to the right of the node's direction, negative to the left, 0 on its line. For the edge
// from (0, 0) to (0, 100), the point (10, 50) gives 10 * 100 = 1000. The inside of a clockwise
// zone is therefore in front. The value grows with the edge's length, so only its sign is of use
// as it stands.
float Side(const BspNode& n, float px, float py) { return (px - n.x) * n.dy - (py - n.y) * n.dx; }

// May reallocate the nodes, so callers keep indices or copies across it, not references.
int32_t Add(std::vector<BspNode>* nodes, const Piece& p) {
  nodes->push_back(BspNode{p.x, p.y, p.dx, p.dy, -1, -1});
  return (int32_t)nodes->size() - 1;
}

// Takes a segment down from the root until it finds a free child slot, splitting it at each node
// line it properly crosses. The stack holds the parts whose descent is still to be done.
void Insert(std::vector<BspNode>* nodes, uint32_t root, const Piece& segment) {
  std::vector<std::pair<int32_t, Piece>> stack{{(int32_t)root, segment}};
  while (!stack.empty()) {
    auto [at, s] = stack.back();
    stack.pop_back();
    for (;;) {
      const BspNode n = (*nodes)[at];
      const float   p[2] = {s.x, s.y}, d[2] = {s.dx, s.dy}, q[2] = {n.x, n.y}, e[2] = {n.dx, n.dy};
      float         t, u;
      // The margins keep a segment that merely touches the line with an end from shedding a sliver
      // of almost no length.
      if (MathLineIntersect(p, d, q, e, &t, &u) && t > 0.0001f && t < 0.9999f) {
        const Piece head{s.x, s.y, s.dx * t, s.dy * t};
        const Piece tail{s.x + s.dx * t, s.y + s.dy * t, s.dx * (1 - t), s.dy * (1 - t)};
        // The head lies on the start point's side and the tail on the other. Against the edge from
        // (0, 0) to (0, 100), the segment from (-50, 50) along (200, 0) splits at t = 0.25: 50
        // units go to the back, 150 to the front. As the parts use different children, the copy n
        // stays good for the second one.
        const bool  headBack = Side(n, s.x, s.y) < 0;
        const std::pair<Piece, bool> parts[2] = {{head, headBack}, {tail, !headBack}};
        for (const auto& [piece, back] : parts) {
          int32_t child = back ? n.back : n.front;
          if (child < 0) {
            int32_t made = Add(nodes, piece);
            (back ? (*nodes)[at].back : (*nodes)[at].front) = made;
          } else {
            stack.push_back({child, piece});
          }
        }
        break;
      }
      // The midpoint decides, since an end may lie on the line itself. A segment lying along the
      // line gives 0 and goes to the back.
      const bool back  = Side(n, s.x + s.dx / 2, s.y + s.dy / 2) <= 0;
      int32_t    child = back ? n.back : n.front;
      if (child < 0) {
        int32_t made = Add(nodes, s);
        (back ? (*nodes)[at].back : (*nodes)[at].front) = made;
        break;
      }
      at = child;
    }
  }
}

}  // namespace

// Appends one zone's tree to the shared nodes and returns its root index. The edges run in vertex
// order and the last vertex is joined to the first; the zone must be clockwise for its inside to
// be in front.
uint32_t BspBuild(std::vector<BspNode>* nodes, const float* xy, uint32_t v) {
  ASSERTMSG(v > 2, "zone->vertexCount > 2");
  std::vector<Piece> edges;
  for (uint32_t i = 0; i + 1 < v; ++i)
    edges.push_back({xy[2 * i], xy[2 * i + 1], xy[2 * i + 2] - xy[2 * i], xy[2 * i + 3] - xy[2 * i + 1]});
  // The order of insertion shapes the tree. The fixed seed makes the shuffle repeatable, so the
  // same vertices give the same tree; the closing edge is added afterwards and stays last.
  RandSeq seq;
  RandSeqInit(&seq, 0);
  for (uint32_t i = 0; i + 1 < v; ++i)
    std::swap(edges[i], edges[RandSeqNext(&seq) % (v - 1)]);
  edges.push_back({xy[2 * (v - 1)], xy[2 * (v - 1) + 1], xy[0] - xy[2 * (v - 1)], xy[1] - xy[2 * (v - 1) + 1]});
  const uint32_t root = (uint32_t)Add(nodes, edges[0]);
  for (size_t i = 1; i < edges.size(); ++i)
    Insert(nodes, root, edges[i]);
  return root;
}

bool BspPointInside(const std::vector<BspNode>& nodes, uint32_t root, float x, float y) {
  int32_t at = (int32_t)root;
  for (;;) {
    const BspNode& n = nodes[at];
    // A missing back child means outside and a missing front child inside. A point on a line goes
    // to the back, so (0, 50) is outside a clockwise square from 0 to 100.
    if (Side(n, x, y) <= 0) {
      if (n.back < 0)
        return false;
      at = n.back;
    } else {
      if (n.front < 0)
        return true;
      at = n.front;
    }
  }
}

// Wherever the point is nearer than r to a node's line, both sides of that line must lead to
// inside; a single walk that ends outside refuses it. With r = 0 this is the plain inside test.
bool BspPointInsideClear(const std::vector<BspNode>& nodes, uint32_t root, float x, float y, float r) {
  std::vector<int32_t> stack{(int32_t)root};
  while (!stack.empty()) {
    int32_t at = stack.back();
    stack.pop_back();
    for (;;) {
      const BspNode& n  = nodes[at];
      float          l2 = n.dx * n.dx + n.dy * n.dy;
      // A zero-length edge has no line to measure from, and its reciprocal must not be taken.
      if (l2 > 0) {
        MathFastRecip(&l2);
        // u is not limited to 0..1, so the distance is to the endless line, not just to the edge.
        // In a square from 0 to 100, the point (95, 95) is 5 from two lines: r = 6 fails as 25 <
        // 36, r = 4 passes.
        const float u = ((x - n.x) * n.dx + (y - n.y) * n.dy) * l2;
        const float ox = x - n.x - u * n.dx, oy = y - n.y - u * n.dy;
        if (ox * ox + oy * oy < r * r) {
          if (n.front < 0 || n.back < 0)
            return false;
          stack.push_back(n.back);
          stack.push_back(n.front);  // taken first
          break;
        }
      }
      if (Side(n, x, y) <= 0) {
        if (n.back < 0)
          return false;
        at = n.back;
      } else {
        if (n.front < 0)
          break;  // inside on this walk
        at = n.front;
      }
    }
  }
  return true;
}

// Sends the segment's parts down to the leaves. Both results true means wholly inside, both false
// wholly outside, and someInside alone means that it crosses the boundary.
void BspClassifySegment(const std::vector<BspNode>& nodes, uint32_t root, const float start[2], const float dir[2],
                        bool* someInside, bool* allInside) {
  *someInside = false;
  *allInside  = true;
  std::vector<std::pair<int32_t, Piece>> stack{{(int32_t)root, Piece{start[0], start[1], dir[0], dir[1]}}};
  auto go = [&](int32_t child, bool front, const Piece& piece) {
    if (child >= 0)
      stack.push_back({child, piece});
    else if (front)
      *someInside = true;
    else
      *allInside = false;
  };
  while (!stack.empty()) {
    auto [at, s] = stack.back();
    stack.pop_back();
    const BspNode& n  = nodes[at];
    const float    s0 = Side(n, s.x, s.y), s1 = Side(n, s.x + s.dx, s.y + s.dy);
    const float    p[2] = {s.x, s.y}, d[2] = {s.dx, s.dy}, q[2] = {n.x, n.y}, e[2] = {n.dx, n.dy};
    float          t, u;
    // Splits only when the ends are strictly on opposite sides. A segment from (0, 50) along (-50,
    // 0) touches the line x = 0 with s0 = 0, stays whole and goes to the back.
    if (((s0 < 0 && s1 > 0) || (s0 > 0 && s1 < 0)) && MathLineIntersect(p, d, q, e, &t, &u)) {
      const Piece head{s.x, s.y, s.dx * t, s.dy * t};
      const Piece tail{s.x + s.dx * t, s.y + s.dy * t, s.dx * (1 - t), s.dy * (1 - t)};
      go(n.front, true, s0 > 0 ? head : tail);
      go(n.back, false, s0 > 0 ? tail : head);
      continue;
    }
    if (s0 <= 0)
      go(n.back, false, s);
    else
      go(n.front, true, s);
  }
}

// Appends the zone's grid to the shared bitmap and returns its byte offset. rect receives the
// covered cells, counted in whole cells from the world's origin, with the upper bounds exclusive.
uint32_t CoverageCompute(const std::vector<BspNode>& nodes, uint32_t root, const float* xy, uint32_t v,
                         const float mapRect[4], std::vector<uint8_t>* bitmap, int32_t rect[4]) {
  float lo[2] = {xy[0], xy[1]}, hi[2] = {xy[0], xy[1]};
  for (uint32_t i = 1; i < v; ++i)
    for (int k = 0; k < 2; ++k) {
      lo[k] = std::fmin(lo[k], xy[2 * i + k]);
      hi[k] = std::fmax(hi[k], xy[2 * i + k]);
    }
  for (int k = 0; k < 2; ++k) {
    lo[k] = std::fmax(lo[k], mapRect[k]);
    hi[k] = std::fmin(hi[k], mapRect[2 + k]);
  }
  // A grid past 2^26 cells (a map far beyond any real one) stays empty.
  const double c0 = std::floor(lo[0] / COVERAGE_CELL), c1 = std::floor(lo[1] / COVERAGE_CELL);
  const double c2 = std::ceil(hi[0] / COVERAGE_CELL), c3 = std::ceil(hi[1] / COVERAGE_CELL);
  // Checked in double before the casts, as converting an out-of-range value to int32_t is
  // undefined. The negated form also catches NaN, which fails every comparison.
  if (!(std::fabs(c0) < 1e9 && std::fabs(c1) < 1e9 && std::fabs(c2) < 1e9 && std::fabs(c3) < 1e9) ||
      std::fmax(c2 - c0 + 4, 0) * std::fmax(c3 - c1, 0) > (double)(1 << 26)) {
    LogMsg(2, "Zones: a zone's coverage grid is too large; left empty");
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    return (uint32_t)bitmap->size();
  }
  rect[0] = (int32_t)c0;
  rect[1] = (int32_t)c1;
  rect[2] = (int32_t)c2;
  rect[3] = (int32_t)c3;
  // A zone wholly off the map has its bounds reversed by the clipping; this makes them an empty
  // grid.
  if (rect[2] < rect[0])
    rect[2] = rect[0];
  if (rect[3] < rect[1])
    rect[3] = rect[1];
  // Rounds the width up to whole bytes of four 2-bit cells: 5 cells become 8, or 2 bytes a row.
  rect[2] = rect[0] + (rect[2] - rect[0] + 3) / 4 * 4;
  const uint32_t offset = (uint32_t)bitmap->size();
  const uint32_t rowBytes = (uint32_t)(rect[2] - rect[0]) / 4;
  bitmap->resize(bitmap->size() + (size_t)rowBytes * (uint32_t)(rect[3] - rect[1]), 0);
  // Taken after the resize, which may move the data.
  uint8_t* out = bitmap->data() + offset;
  for (int32_t y = rect[1]; y < rect[3]; ++y)
    for (int32_t x = rect[0]; x < rect[2]; ++x) {
      const float X = COVERAGE_CELL * (float)x, Y = COVERAGE_CELL * (float)y;
      const float segments[4][4] = {{X, Y, COVERAGE_CELL, 0},
                                    {X, Y + COVERAGE_CELL, COVERAGE_CELL, 0},
                                    {X, Y + COVERAGE_CELL, 0, -COVERAGE_CELL},
                                    {X + COVERAGE_CELL, Y + COVERAGE_CELL, 0, -COVERAGE_CELL}};
      uint32_t value = 0;
      bool     crossed = false, allIn = true;
      for (const auto& sg : segments) {
        bool some, all;
        BspClassifySegment(nodes, root, sg, sg + 2, &some, &all);
        if (some && !all) {
          crossed = true;
          break;
        }
        allIn = allIn && all;
      }
      // 1 marks a cell with a side crossing the boundary, 3 one with all four sides inside.
      // Otherwise some side is wholly outside, and the corner (X, Y) chooses between 1 and 0; a
      // zone lying within one cell thus leaves 0.
      if (crossed)
        value = 1;
      else if (allIn)
        value = 3;
      else
        value = BspPointInside(nodes, root, X, Y) ? 1 : 0;
      const uint32_t i = (uint32_t)(x - rect[0]) + (uint32_t)(y - rect[1]) * rowBytes * 4;
      // The first cell takes the top two bits. Cell 5 with value 3 goes to byte 1, shifted by 4:
      // 0x30.
      out[i / 4] |= (uint8_t)(value << (6 - 2 * (i % 4)));
    }
  return offset;
}

}  // namespace IZones
