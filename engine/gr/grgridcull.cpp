// Grid line culling.
#include "engine/gr/grgridcull.h"

#include <cmath>

#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "engine/gr/grint.h"

namespace {

constexpr int   MAX_LINE_COUNT = 5;
constexpr float TOLERANCE      = 0.1f;
// The range of the floor and ceiling conversions.
constexpr float CELL_LIMIT     = 0x1FFFFF;

struct Line {
  float a, b, c;  // inside: a x + b y + c <= 0
};

// Edges of the pyramid: the two planes meeting there, its ends P and Q, and
// the points R and S across the planes' faces (for vertical faces).
struct Edge {
  uint8_t planeA, planeB, p, q, r1, r2, s1, s2;
};
constexpr Edge EDGES[8] = {
    {0, 1, 0, 1, 4, 4, 2, 2}, {1, 2, 0, 2, 1, 1, 3, 3}, {2, 3, 0, 3, 2, 2, 4, 4}, {3, 0, 0, 4, 3, 3, 1, 1},
    {0, 4, 1, 4, 0, 0, 3, 2}, {1, 4, 2, 1, 0, 0, 4, 4}, {2, 4, 3, 2, 0, 0, 1, 4}, {3, 4, 4, 3, 0, 0, 2, 1},
};

float DistSq(const GrPoint3& a, const GrPoint3& b) {
  float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return x * x + y * y + z * z;
}

// A vertical face keeps its edge only when the edge is the longest side
// towards the face's other corners: the face then projects onto that edge.
bool LongestSide(const GrPoint3& p, const GrPoint3& q, const GrPoint3& r1, const GrPoint3& r2) {
  float pq = DistSq(p, q);
  return pq >= DistSq(p, r1) && pq >= DistSq(q, r1) && pq >= DistSq(p, r2) && pq >= DistSq(q, r2);
}

int32_t Floor(float v) { return MathFloorToInt(std::fmin(std::fmax(v, -CELL_LIMIT), CELL_LIMIT)); }
int32_t Ceil(float v) { return MathCeilToInt(std::fmin(std::fmax(v, -CELL_LIMIT), CELL_LIMIT)); }

int Outline(const GrPoint3* P, const GrPlane* planes, Line* lines) {
  int count = 0;
  for (const Edge& e : EDGES) {
    const GrPoint3 &p = P[e.p], &q = P[e.q];
    const GrPlane & A = planes[e.planeA], &B = planes[e.planeB];
    if (p.x == q.x && p.y == q.y)
      continue;
    // Only silhouette edges: the faces turn different ways along z.
    if ((A.nz > 0 && B.nz > 0) || (A.nz < 0 && B.nz < 0))
      continue;
    if (A.nz == 0 && !LongestSide(p, q, P[e.r1], P[e.r2]))
      continue;
    if (B.nz == 0 && !LongestSide(p, q, P[e.s1], P[e.s2]))
      continue;
    float a = p.y - q.y, b = q.x - p.x, len = a * a + b * b;
    MathFastRecipSqrt(&len);
    a *= len;
    b *= len;
    if (a == 0)
      continue;  // constant y: the box bounds the rows
    float c = -(a * p.x + b * p.y);
    float ex = q.x - p.x, ey = q.y - p.y;
    float faces = (A.nx + B.nx) * ey - (A.ny + B.ny) * ex, line = a * ey - b * ex;
    if ((faces > 0) != (line > 0)) {
      a = -a;
      b = -b;
      c = -c;
    }
    bool held = false;
    for (int i = 0; i < count; ++i)
      held |= lines[i].a == a && lines[i].b == b && lines[i].c == c;
    // Rounding can give a sixth line; leaving it out only widens the runs.
    if (!held && count < MAX_LINE_COUNT)
      lines[count++] = {a, b, c};
  }
  return count;
}

}  // namespace

bool IGrCullGridLines(const GrPoint3 points[5], const GrPlane planes[5], const float gridStep[2],
                      const int32_t rowRange[2], int32_t (*rowRuns)[2], int32_t bounds[4]) {
  if (!gridStep || !(gridStep[0] > 0) || !(gridStep[1] > 0) || !std::isfinite(gridStep[0]) ||
      !std::isfinite(gridStep[1])) {
    LogMsg(2, "Grid culling refused: grid step not above 0.\n");
    return false;
  }
  if (!rowRange || rowRange[1] < rowRange[0] || (!rowRuns && rowRange[0] != rowRange[1]) ||
      (!rowRuns && !bounds)) {
    LogMsg(2, "Grid culling refused: rows or outputs missing.\n");
    return false;
  }
  float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
  for (int i = 1; i < 5; ++i) {
    minX = std::fmin(minX, points[i].x);
    maxX = std::fmax(maxX, points[i].x);
    minY = std::fmin(minY, points[i].y);
    maxY = std::fmax(maxY, points[i].y);
  }
  float   rx = 1 / gridStep[0], ry = 1 / gridStep[1];
  int32_t x0 = Floor(minX * rx), y0 = Floor(minY * ry), x1 = Ceil(maxX * rx), y1 = Ceil(maxY * ry);
  if (rowRuns) {
    Line    lines[MAX_LINE_COUNT];
    int     count = Outline(points, planes, lines);
    int32_t first = rowRange[0], end = rowRange[1];
    int32_t j     = first;
    for (; j < end && j < y0; ++j)
      rowRuns[j - first][0] = rowRuns[j - first][1] = 0;
    for (; j < end && j < y1; ++j) {
      float yb = (float)j * gridStep[1], yt = yb + gridStep[1];
      float xmin = minX, xmax = maxX;
      for (int i = 0; i < count; ++i) {
        const Line& l = lines[i];
        float       x = (-l.b * (l.b > 0 ? yb : yt) - l.c) / l.a;
        if (l.a >= 0)
          xmax = std::fmin(xmax, x);
        else
          xmin = std::fmax(xmin, x);
      }
      // A run empty by more than rounding explains: the whole box.
      if (!(xmax + TOLERANCE >= xmin)) {
        xmin = minX;
        xmax = maxX;
      }
      rowRuns[j - first][0] = Floor(xmin * rx);
      rowRuns[j - first][1] = Ceil(xmax * rx);
    }
    for (; j < end; ++j)
      rowRuns[j - first][0] = rowRuns[j - first][1] = 0;
  }
  if (bounds) {
    bounds[0] = x0;
    bounds[1] = y0;
    bounds[2] = x1;
    bounds[3] = y1;
  }
  return true;
}

bool GrCullGridLines(const float gridStep[2], const int32_t rowRange[2], int32_t (*rowRuns)[2], int32_t bounds[4]) {
  const GrPlane*  planes;
  const GrPoint3* points;
  IGrTransformStateGetFrustum(IGrTransformGetState(), &planes, &points);
  return IGrCullGridLines(points, planes, gridStep, rowRange, rowRuns, bounds);
}
