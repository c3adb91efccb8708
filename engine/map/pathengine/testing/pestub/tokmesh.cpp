// The stand-in library's "tok" mesh: parsed strictly (every line checked,
// bounded counts, convex counter-clockwise cells, no edge listed twice in
// one direction), then queried with exact whole-unit side tests.
#include "engine/map/pathengine/testing/pestub/tokmesh.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <queue>
#include <utility>

namespace {

// Turns a text mesh of convex cells into the tables the queries read, and answers point, height,
// wall and route questions from them. Parse reads the lines into vertices and cells, then sorts
// the cells' edges into walls and portals once all cells are known. The queries change nothing and
// rely on what Parse has checked, so they may run only after it returned true. Side tests use
// 64-bit whole numbers; heights, crossing parameters and route lengths use doubles.
constexpr uint32_t TOK_MAX_BYTES     = 16u << 20;
constexpr uint32_t TOK_MAX_VERTICES  = 65536;
constexpr uint32_t TOK_MAX_CELLS     = 65536;
constexpr uint32_t TOK_MAX_CELL_SIZE = 64;
// Two coordinates in this range differ by less than 2^22, so the products in a cross product stay
// below 2^44 and cannot overflow int64_t.
constexpr int64_t  TOK_COORD_LIMIT   = (1 << 21) - 1;

// Splits a line into blank-separated words (at most `max`).
size_t Words(const char* begin, const char* end, std::string* words, size_t max) {
  // Gives max + 1 when the line has more words than fit. Entries from the returned count on keep
  // the text of earlier lines, so callers must check the count before they read a word.
  size_t n = 0;
  while (begin < end) {
    while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\r'))
      ++begin;
    if (begin == end)
      break;
    const char* w = begin;
    while (begin < end && *begin != ' ' && *begin != '\t' && *begin != '\r')
      ++begin;
    if (n == max)
      return max + 1;
    words[n++].assign(w, begin);
  }
  return n;
}

bool Integer(const std::string& s, int64_t lo, int64_t hi, int64_t* out) {
  size_t  i   = 0;
  bool    neg = false;
  int64_t v   = 0;
  if (i < s.size() && s[i] == '-')
    neg = true, ++i;
  // Refuses an empty text and a lone minus. Ten digits at most keep v below 10^10, so the sum
  // cannot overflow before the range test.
  if (i == s.size() || s.size() - i > 10)
    return false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9')
      return false;
    v = v * 10 + (s[i] - '0');
  }
  v = neg ? -v : v;
  if (v < lo || v > hi)
    return false;
  *out = v;
  return true;
}

bool Real(const std::string& s, double* out) {
  if (s.empty() || s.size() > 40)
    return false;
  // Keeps out forms strtod would accept, such as "inf", "nan" or hexadecimal.
  for (char c : s)
    if (!strchr("0123456789+-.eE", c))
      return false;
  char*  end = nullptr;
  double v   = strtod(s.c_str(), &end);
  // The end test refuses leftovers, as in "1-2"; the finite test refuses an overflow such as
  // "1e999".
  if (end != s.c_str() + s.size() || !std::isfinite(v))
    return false;
  *out = v;
  return true;
}

// Positive when b points to the left of a: (1, 0) and (0, 1) give 1, swapped they give -1,
// parallel vectors give 0.
int64_t Cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax * by - ay * bx; }

// The order counts: (1, 2) gives 0x100000002 and (2, 1) gives 0x200000001, which lets Parse look
// up an edge's opposite direction.
uint64_t EdgeKey(uint32_t a, uint32_t b) { return (uint64_t)a << 32 | b; }

}  // namespace

// Clears the earlier mesh first and stops at the first bad line. After a failure the tables hold
// only what was read up to then.
bool TokMesh::Parse(const char* text, uint32_t bytes, std::string* error) {
  vertices_.clear();
  cells_.clear();
  walls_.clear();
  portals_.clear();
  cellPortals_.clear();
  auto fail = [&](const char* why, uint32_t line) {
    *error = std::string(why) + " (line " + std::to_string(line) + ")";
    return false;
  };
  if (!text || bytes > TOK_MAX_BYTES)
    return fail("no text or too long", 0);
  const char* p   = text;
  const char* end = text + bytes;
  uint32_t    line = 0;
  bool        header = false;
  // Room for the letter, the count and 64 indices, the longest valid cell line.
  std::string words[TOK_MAX_CELL_SIZE + 2];
  while (p < end) {
    // The search is bounded by the byte count, so the text needs no terminating zero, and the last
    // line may lack its newline.
    const char* eol = static_cast<const char*>(memchr(p, '\n', (size_t)(end - p)));
    if (!eol)
      eol = end;
    ++line;
    if (memchr(p, 0, (size_t)(eol - p)))
      return fail("a zero byte", line);
    const size_t n = Words(p, eol, words, TOK_MAX_CELL_SIZE + 2);
    p              = eol < end ? eol + 1 : end;
    if (n == 0 || words[0][0] == '#')
      continue;
    if (!header) {
      if (n != 2 || words[0] != "tok" || words[1] != "1")
        return fail("not a tok 1 mesh", line);
      header = true;
      continue;
    }
    if (words[0] == "v") {
      int64_t x, y;
      double  h;
      if (n != 4 || !Integer(words[1], -TOK_COORD_LIMIT, TOK_COORD_LIMIT, &x) ||
          !Integer(words[2], -TOK_COORD_LIMIT, TOK_COORD_LIMIT, &y) || !Real(words[3], &h))
        return fail("a bad vertex", line);
      if (vertices_.size() == TOK_MAX_VERTICES)
        return fail("too many vertices", line);
      vertices_.push_back(Vertex{(int32_t)x, (int32_t)y, h});
    } else if (words[0] == "c") {
      int64_t count;
      // The count must match the words: "c 3 0 1 2" has five words, 3 + 2.
      if (n < 2 || !Integer(words[1], 3, TOK_MAX_CELL_SIZE, &count) || n != (size_t)count + 2)
        return fail("a bad cell size", line);
      if (cells_.size() == TOK_MAX_CELLS)
        return fail("too many cells", line);
      std::vector<uint32_t> cell;
      for (int64_t i = 0; i < count; ++i) {
        int64_t v;
        // A cell can name only vertices from earlier lines. With none read yet the upper bound is
        // -1, so every index fails.
        if (!Integer(words[2 + i], 0, (int64_t)vertices_.size() - 1, &v))
          return fail("a cell names no vertex", line);
        cell.push_back((uint32_t)v);
      }
      // Strictly convex and counter-clockwise: every corner turns left.
      for (size_t i = 0; i < cell.size(); ++i) {
        const Vertex& a = vertices_[cell[i]];
        const Vertex& b = vertices_[cell[(i + 1) % cell.size()]];
        const Vertex& c = vertices_[cell[(i + 2) % cell.size()]];
        // Corners (0, 0), (10, 0), (10, 10) give 100 and pass. Three corners in line or a repeated
        // vertex give 0 and fail. Height depends on this, as it divides by the same product for
        // the first corner.
        if (Cross((int64_t)b.x - a.x, (int64_t)b.y - a.y, (int64_t)c.x - b.x, (int64_t)c.y - b.y) <= 0)
          return fail("a cell not convex counter-clockwise", line);
      }
      cells_.push_back(std::move(cell));
    } else {
      return fail("an unknown line", line);
    }
  }
  if (!header)
    return fail("not a tok 1 mesh", line);
  // Edges: each direction listed once; a pair listed both ways is shared.
  std::map<uint64_t, uint32_t> owner;
  for (uint32_t c = 0; c < cells_.size(); ++c)
    for (size_t i = 0; i < cells_[c].size(); ++i) {
      const uint64_t key = EdgeKey(cells_[c][i], cells_[c][(i + 1) % cells_[c].size()]);
      // Cells on opposite sides of an edge run along it in opposite directions, so the same
      // direction twice means two cells on one side.
      if (!owner.emplace(key, c).second)
        return fail("an edge listed twice", 0);
    }
  cellPortals_.resize(cells_.size());
  for (uint32_t c = 0; c < cells_.size(); ++c)
    for (size_t i = 0; i < cells_[c].size(); ++i) {
      const uint32_t a = cells_[c][i], b = cells_[c][(i + 1) % cells_[c].size()];
      auto           other = owner.find(EdgeKey(b, a));
      if (other == owner.end()) {
        walls_.push_back({a, b});
      } else if (other->second > c) {
        const Vertex& va = vertices_[a];
        const Vertex& vb = vertices_[b];
        // The midpoint is rounded down, also below zero: -3 and 0 give -2, where whole-number
        // division would give -1.
        Portal        portal{(int32_t)std::floor(((double)va.x + vb.x) / 2), (int32_t)std::floor(((double)va.y + vb.y) / 2),
                             {(int32_t)c, (int32_t)other->second}};
        cellPortals_[c].push_back((uint32_t)portals_.size());
        cellPortals_[other->second].push_back((uint32_t)portals_.size());
        portals_.push_back(portal);
      }
    }
  return true;
}

// A point on a shared edge passes the test of both cells, and the lower index wins.
int32_t TokMesh::CellAt(int32_t x, int32_t y) const {
  for (uint32_t c = 0; c < cells_.size(); ++c) {
    bool inside = true;
    for (size_t i = 0; i < cells_[c].size() && inside; ++i) {
      const Vertex& a = vertices_[cells_[c][i]];
      const Vertex& b = vertices_[cells_[c][(i + 1) % cells_[c].size()]];
      inside          = Cross((int64_t)b.x - a.x, (int64_t)b.y - a.y, (int64_t)x - a.x, (int64_t)y - a.y) >= 0;
    }
    if (inside)
      return (int32_t)c;
  }
  return -1;
}

double TokMesh::Height(int32_t cell, int32_t x, int32_t y) const {
  if (cell < 0 || (size_t)cell >= cells_.size())
    return 0;
  const Vertex& v0  = vertices_[cells_[cell][0]];
  const Vertex& v1  = vertices_[cells_[cell][1]];
  const Vertex& v2  = vertices_[cells_[cell][2]];
  // Writes the point as v0 + a * u + b * v and applies a and b to the height differences. With
  // corners (0, 0, 0), (10, 0, 10), (10, 10, 30) the point (5, 5) has det 100, a 0, b 0.5 and
  // height 15. Further corners have no influence.
  const double  ux = (double)v1.x - v0.x, uy = (double)v1.y - v0.y, uh = v1.h - v0.h;
  const double  vx = (double)v2.x - v0.x, vy = (double)v2.y - v0.y, vh = v2.h - v0.h;
  const double  det = ux * vy - uy * vx;
  const double  px = (double)x - v0.x, py = (double)y - v0.y;
  const double  a = (px * vy - py * vx) / det;
  const double  b = (ux * py - uy * px) / det;
  return v0.h + a * uh + b * vh;
}

bool TokMesh::FirstWall(int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t wall[4]) const {
  // Crossing parameters found below are under 1, so the first crossing replaces this start value.
  double best  = 2;
  bool   found = false;
  for (const auto& w : walls_) {
    const Vertex& a  = vertices_[w[0]];
    const Vertex& b  = vertices_[w[1]];
    const int64_t ex = (int64_t)b.x - a.x, ey = (int64_t)b.y - a.y;
    const int64_t sideS = Cross(ex, ey, (int64_t)x - a.x, (int64_t)y - a.y);
    const int64_t sideT = Cross(ex, ey, (int64_t)tx - a.x, (int64_t)ty - a.y);
    // Only a move from the inner side, or from the wall itself, to strictly beyond it counts;
    // ending on the wall does not leave the mesh.
    if (sideS < 0 || sideT >= 0)
      continue;
    // The wall's ends on either side of the move's line (or on it).
    const int64_t mx = (int64_t)tx - x, my = (int64_t)ty - y;
    const int64_t oa = Cross(mx, my, (int64_t)a.x - x, (int64_t)a.y - y);
    const int64_t ob = Cross(mx, my, (int64_t)b.x - x, (int64_t)b.y - y);
    if ((oa > 0 && ob > 0) || (oa < 0 && ob < 0))
      continue;
    // The share of the move before the crossing: sides of 300 and -100 give 0.75. The divisor is
    // positive, as sideS is at least 0 and sideT below 0.
    const double t = (double)sideS / (double)(sideS - sideT);
    if (t < best) {
      best  = t;
      found = true;
      wall[0] = a.x, wall[1] = a.y, wall[2] = b.x, wall[3] = b.y;
    }
  }
  return found;
}

// Dijkstra's search in which two nodes are joined when they lie in a common cell; as cells are
// convex, the straight line between them stays inside it.
std::vector<TokPoint> TokMesh::ShortestWay(const TokPoint& start, const TokPoint& goal) const {
  const int32_t n = (int32_t)cells_.size();
  if (start.cell < 0 || start.cell >= n || goal.cell < 0 || goal.cell >= n)
    return {};
  // Nodes: 0 the start, 1 the goal, 2 + k portal k.
  const size_t nodes = 2 + portals_.size();
  auto         at    = [&](size_t node) -> TokPoint {
    if (node == 0)
      return start;
    if (node == 1)
      return goal;
    const Portal& p = portals_[node - 2];
    return TokPoint{p.x, p.y, p.cells[0]};
  };
  auto cellsOf = [&](size_t node, int32_t out[2]) -> int {
    if (node == 0)
      return out[0] = start.cell, 1;
    if (node == 1)
      return out[0] = goal.cell, 1;
    out[0] = portals_[node - 2].cells[0];
    out[1] = portals_[node - 2].cells[1];
    return 2;
  };
  std::vector<double>   dist(nodes, INFINITY);
  std::vector<size_t>   from(nodes, SIZE_MAX);
  std::vector<bool>     done(nodes, false);
  using Item = std::pair<double, size_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  dist[0] = 0;
  open.push({0, 0});
  while (!open.empty()) {
    const Item top = open.top();
    open.pop();
    const size_t u = top.second;
    // A node is queued again when a shorter way to it turns up; the longer entries left behind are
    // dropped here.
    if (done[u])
      continue;
    done[u] = true;
    // The queue gives nodes by rising distance, so the goal's distance is final once it is taken
    // out.
    if (u == 1)
      break;
    const TokPoint pu = at(u);
    int32_t        cs[2];
    const int      k = cellsOf(u, cs);
    for (int i = 0; i < k; ++i) {
      std::vector<size_t> next;
      // Start and goal are not in the cells' portal lists, so they are matched by cell. When both
      // share a cell, this joins them directly.
      if (start.cell == cs[i])
        next.push_back(0);
      if (goal.cell == cs[i])
        next.push_back(1);
      for (uint32_t portal : cellPortals_[cs[i]])
        next.push_back(2 + portal);
      for (size_t v : next) {
        if (done[v])
          continue;
        const TokPoint pv = at(v);
        const double   dx = (double)pv.x - pu.x, dy = (double)pv.y - pu.y;
        const double   d  = dist[u] + std::sqrt(dx * dx + dy * dy);
        if (d < dist[v]) {
          dist[v] = d;
          from[v] = u;
          open.push({d, v});
        }
      }
    }
  }
  if (!done[1])
    return {};
  std::vector<TokPoint> way;
  // Follows the links back from the goal. The start has no predecessor, and its SIZE_MAX ends the
  // loop.
  for (size_t v = 1; v != SIZE_MAX; v = from[v])
    way.insert(way.begin(), at(v));
  return way;
}
