// Ways around walls: a visibility graph over the walls' corners, each pushed
// out by the clearance along its corner's mitre, searched by Dijkstra from
// the start to the target. A leg may not pass through a wall's inside; it
// may run along an edge.
#include "net/realm/realmpath.h"

#include <cmath>
#include <mutex>
#include <queue>

#include "worldgen.inc"

namespace {

constexpr float  kClearance  = kRealmPathClearance;
constexpr size_t kMaxCorners = 256;   // the graph is searched in full each time

struct Wall {
  std::vector<RealmPoint> points;   // the outline, not closed
  std::vector<RealmPoint> corners;  // the corners pushed out
};

std::mutex        s_mutex;
std::vector<Wall> s_walls;

float Cross(RealmPoint o, RealmPoint a, RealmPoint b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool Inside(const Wall& w, RealmPoint p) {
  bool in = false;
  for (size_t i = 0, j = w.points.size() - 1; i < w.points.size(); j = i++) {
    const RealmPoint a = w.points[i], b = w.points[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      in = !in;
  }
  return in;
}

// Whether segment pq passes through the wall's inside: it crosses an edge
// properly, or a point along it (its middle, or the middles of its pieces
// between edge touches) lies inside.
bool Blocks(const Wall& w, RealmPoint p, RealmPoint q) {
  const size_t n = w.points.size();
  for (size_t i = 0; i < n; ++i) {
    const RealmPoint a = w.points[i], b = w.points[(i + 1) % n];
    const float      d1 = Cross(p, q, a), d2 = Cross(p, q, b), d3 = Cross(a, b, p), d4 = Cross(a, b, q);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
      return true;
  }
  for (int k = 1; k < 8; ++k) {
    const float t = (float)k / 8;
    if (Inside(w, RealmPoint{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t}))
      return true;
  }
  return false;
}

bool Clear(RealmPoint p, RealmPoint q) {
  for (const Wall& w : s_walls)
    if (Blocks(w, p, q))
      return false;
  return true;
}

Wall MakeWall(std::vector<RealmPoint> pts) {
  Wall w;
  if (pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y)
    pts.pop_back();
  w.points = pts;
  const size_t n = pts.size();
  if (n < 3)
    return Wall{};
  float area = 0;
  for (size_t i = 0; i < n; ++i)
    area += pts[i].x * pts[(i + 1) % n].y - pts[(i + 1) % n].x * pts[i].y;
  const float side = area > 0 ? 1.0f : -1.0f;  // outward normals of a counter-clockwise outline
  for (size_t i = 0; i < n; ++i) {
    const RealmPoint u = pts[(i + n - 1) % n], v = pts[i], q = pts[(i + 1) % n];
    float            ax = v.x - u.x, ay = v.y - u.y, bx = q.x - v.x, by = q.y - v.y;
    const float      la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (!(la > 0) || !(lb > 0))
      continue;
    const float n1x = side * ay / la, n1y = -side * ax / la, n2x = side * by / lb, n2y = -side * bx / lb;
    const float dot = n1x * n2x + n1y * n2y;
    if (dot < -0.9f)
      continue;  // a spike: no corner to walk around
    const float k = kClearance / (1 + dot);
    // Only convex corners are walked around.
    if (side * (ax * by - ay * bx) > 0)
      w.corners.push_back(RealmPoint{v.x + (n1x + n2x) * k, v.y + (n1y + n2y) * k});
  }
  return w;
}

}  // namespace

void RealmPathSetWalls(const std::vector<std::vector<RealmPoint>>& walls) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_walls.clear();
  size_t corners = 0;
  for (const std::vector<RealmPoint>& pts : walls) {
    Wall w = MakeWall(pts);
    if (w.points.empty() || corners + w.corners.size() > kMaxCorners)
      continue;
    corners += w.corners.size();
    s_walls.push_back(std::move(w));
  }
}

void RealmPathSetOutpostWalls() {
  const WorldgenStart& start = kWorldgenStarts[0];
  const float          hx = (float)start.x + kWorldgenProps[0].dx, hy = (float)start.y + kWorldgenProps[0].dy;
  std::vector<RealmPoint> yard;
  for (const auto& o : kWorldgenPropsYard)
    yard.push_back(RealmPoint{hx + o[0], hy + o[1]});
  RealmPathSetWalls({yard});
}

bool RealmPathBesideWall(RealmPoint* place) {
  std::lock_guard<std::mutex> lock(s_mutex);
  if (s_walls.empty() || s_walls[0].points.empty())
    return false;
  float x0 = s_walls[0].points[0].x, y1 = s_walls[0].points[0].y;
  for (const RealmPoint& p : s_walls[0].points)
    x0 = std::fmin(x0, p.x), y1 = std::fmax(y1, p.y);
  *place = RealmPoint{x0 - 400, y1 + 300};
  return true;
}

bool RealmPathStartAcrossWall(float dx, float dy, RealmPoint* start) {
  const float length = std::hypot(dx, dy);
  if (!std::isfinite(length) || !(length > 0))
    return false;
  std::lock_guard<std::mutex> lock(s_mutex);
  if (s_walls.empty() || s_walls[0].points.empty())
    return false;
  const std::vector<RealmPoint>& pts = s_walls[0].points;
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (const RealmPoint& p : pts) {
    x0 = std::fmin(x0, p.x), x1 = std::fmax(x1, p.x);
    y0 = std::fmin(y0, p.y), y1 = std::fmax(y1, p.y);
  }
  // Lines along the offset, from the box's centre outward on either side:
  // the first whose chord through the box (at least 100 units, so that
  // the walk must turn) leaves room for the margin past both sides.
  const float ux = dx / length, uy = dy / length, margin = 2 * kClearance;
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  for (float side = 0; side < 2000; side += 10) {
    for (float sign : {1.0f, -1.0f}) {
      const float px = cx - uy * side * sign, py = cy + ux * side * sign;
      // The line p + t u inside the box for t in [enter, leave].
      float enter = -INFINITY, leave = INFINITY;
      const float lo[2] = {x0, y0}, hi[2] = {x1, y1}, p[2] = {px, py}, u[2] = {ux, uy};
      for (int k = 0; k < 2; ++k) {
        if (std::fabs(u[k]) < 1e-6f) {
          if (p[k] <= lo[k] || p[k] >= hi[k])
            enter = INFINITY;
          continue;
        }
        const float a = (lo[k] - p[k]) / u[k], b = (hi[k] - p[k]) / u[k];
        enter = std::fmax(enter, std::fmin(a, b));
        leave = std::fmin(leave, std::fmax(a, b));
      }
      const float chord = leave - enter;
      if (!(chord >= 100) || length < chord + 2 * margin)
        continue;
      const float back = (length - chord) / 2;
      *start = RealmPoint{px + ux * (enter - back), py + uy * (enter - back)};
      return true;
    }
  }
  return false;
}

bool RealmPathFind(float sx, float sy, float tx, float ty, std::vector<RealmPoint>* legs) {
  legs->clear();
  if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(tx) || !std::isfinite(ty))
    return false;
  std::lock_guard<std::mutex> lock(s_mutex);
  const RealmPoint s = {sx, sy}, t = {tx, ty};
  for (const Wall& w : s_walls)
    if (Inside(w, s) || Inside(w, t))
      return false;
  // Nodes: 0 the start, 1 the target, then every corner outside the walls.
  std::vector<RealmPoint> nodes = {s, t};
  for (const Wall& w : s_walls)
    for (const RealmPoint& c : w.corners) {
      bool free = true;
      for (const Wall& o : s_walls)
        free = free && !Inside(o, c);
      if (free)
        nodes.push_back(c);
    }
  const size_t       n = nodes.size();
  std::vector<float> dist(n, INFINITY);
  std::vector<int>   from(n, -1);
  std::vector<bool>  done(n, false);
  using Entry = std::pair<float, size_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  dist[0] = 0;
  open.push({0.0f, 0});
  while (!open.empty()) {
    const size_t u = open.top().second;
    open.pop();
    if (done[u])
      continue;
    done[u] = true;
    if (u == 1)
      break;
    for (size_t v = 1; v < n; ++v) {
      if (done[v])
        continue;
      const float d = dist[u] + std::hypot(nodes[v].x - nodes[u].x, nodes[v].y - nodes[u].y);
      if (d < dist[v] && Clear(nodes[u], nodes[v])) {
        dist[v] = d;
        from[v] = (int)u;
        open.push({d, v});
      }
    }
  }
  if (from[1] < 0)
    return false;
  for (int v = 1; v > 0; v = from[v])
    legs->insert(legs->begin(), nodes[v]);
  return true;
}
