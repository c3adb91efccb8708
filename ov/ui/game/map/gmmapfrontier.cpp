// The frontier lines' field. See gmmapfrontier.h.
#include "ov/ui/game/map/gmmapfrontier.h"

#include <algorithm>
#include <cmath>

#include "base/rtl/log.h"
#include "base/rtl/math.h"

// Turns faction-held points into drawable frontier lines in stages. A stored falloff gives each
// point's influence by distance, and the field evaluation sets one side's summed influence against
// the other's. The raster stage bounds the area that influence can reach, and the trace samples
// the field there, placing nodes where its sign changes and linking them by index into chains. The
// ribbon stage walks those chains and gives each visible step a textured, fading quad. Geosets are
// allocated here and belong to the caller until handed to the free function.
bool GmMapFrontierSetFalloff(GmMapFalloff* falloff, float softness, float start, float end, float bias) {
  const float k = 1 / softness;
  // The negated test also refuses NaN. end * end is checked because a finite end such as 1e30
  // overflows once squared.
  if (!(start >= 0 && start < end) || !std::isfinite(k) || !std::isfinite(start) || !std::isfinite(end) || !std::isfinite(bias) ||
      !std::isfinite(end * end)) {
    LogMsg(1, "Map frontier: falloff %g, %g, %g, %g refused", softness, start, end, bias);
    return false;
  }
  if (std::fabs(k - falloff->k) <= 0.01f && std::fabs(start - falloff->start) <= 0.01f &&
      std::fabs(end - falloff->end) <= 0.01f && std::fabs(bias - falloff->bias) <= 0.0001f)
    return false;
  falloff->k          = k;
  falloff->start      = start;
  falloff->end        = end;
  falloff->bias       = bias;
  // The straight part starts at the curve's value at start and falls to 0 at end. Softness 20,
  // start 500 and end 1000 give k 0.05, startValue 1/26 = 0.0385, slope 0.0000769 and intercept
  // 0.0769, so both parts meet at 500.
  falloff->startValue = 1 / (start * k + 1);
  falloff->endSquared = end * end;
  falloff->slope      = falloff->startValue / (end - start);
  falloff->intercept  = end * falloff->slope;
  return true;
}

GmMapFieldSample GmMapFrontierEvaluate(const GmMapFalloff& f, const GmMapControlPoint* points, uint32_t count,
                                       int32_t kind, float x, float y) {
  float sum[2] = {0, 0}, vx[2] = {0, 0}, vy[2] = {0, 0};
  for (uint32_t i = 0; i < count; ++i) {
    const GmMapControlPoint& c  = points[i];
    const float              dx = x - c.x, dy = y - c.y;
    float                    d  = dx * dx + dy * dy;
    // Compares squared distances, so points out of reach cost no square root; a NaN distance is
    // skipped too.
    if (!(d < f.endSquared))
      continue;
    MathFastSqrt(&d);
    float e, g;
    if (d < f.start) {
      e = 1 / (d * f.k + 1);
      // g is the steepness of the influence divided by the distance, so that g * dx and g * dy
      // need no separate normalizing. It points away from the control point, downhill. At distance
      // 0 there is no direction and the share is 0.
      g = d > 0 ? f.k * e * e / d : 0;
    } else {
      // The fast square root may pass the end distance by a little: the
      // influence stops at 0 rather than turning negative (a false
      // frontier along the edge of a location's reach).
      e = std::fmax(f.intercept - d * f.slope, 0.0f);
      g = d > 0 && e > 0 ? f.slope / d : 0;
    }
    const int side = c.faction == kind ? 0 : 1;
    sum[side] += e;
    vx[side] += g * dx;
    vy[side] += g * dy;
  }
  GmMapFieldSample s;
  // x / (x + 1) flattens large sums, so many overlapping points cannot swamp the result. Sums of 1
  // and 3 with no bias give 0.5 - 0.75 = -0.25.
  s.value = sum[0] / (sum[0] + 1) - sum[1] / (sum[1] + 1) - f.bias;
  s.gx    = vx[0] / (sum[0] + 1) - vx[1] / (sum[1] + 1);
  s.gy    = vy[0] / (sum[0] + 1) - vy[1] / (sum[1] + 1);
  s.other = sum[1];
  return s;
}

bool GmMapFrontierRaster(const GmMapFalloff& f, const GmMapControlPoint* points, uint32_t count, float cell,
                         GmMapRaster* out) {
  *out = GmMapRaster{};
  if (!count)
    return false;
  const float end = std::isnan(f.end) ? 1000.0f : f.end;
  float       x0 = points[0].x - end, y0 = points[0].y - end, x1 = points[0].x + end, y1 = points[0].y + end;
  for (uint32_t i = 1; i < count; ++i) {
    x0 = std::fmin(x0, points[i].x - end);
    y0 = std::fmin(y0, points[i].y - end);
    x1 = std::fmax(x1, points[i].x + end);
    y1 = std::fmax(y1, points[i].y + end);
  }
  // Taken in double, since the difference of two large floats can overflow a float.
  const double w = (double)x1 - x0, h = (double)y1 - y0;
  // A NaN or infinite extent has no cell count: no frontier rather than a
  // loop without end.
  bool bad = false;
  // Every point is checked on its own because fmin and fmax ignore a NaN operand: a bad later
  // point would leave the bounds looking finite.
  for (uint32_t i = 0; i < count; ++i)
    bad |= !std::isfinite(points[i].x) || !std::isfinite(points[i].y);
  if (bad || !std::isfinite(w) || !std::isfinite(h) || !(cell > 0) || !std::isfinite(cell)) {
    LogMsg(0, "NaN from CalculateRasterBounds: %g, %g, %g, %g, %g, %g", x0, x1, y0, y1, w, h);
    return false;
  }
  // Points 400 apart along x with an end of 1000 and cells of 25 give 2400 / 25 = 96 by 2000 / 25
  // = 80 cells. The limit is tested in double, before the counts are narrowed to 32 bits.
  const double nx = std::ceil(w / cell), ny = std::ceil(h / cell);
  if (!(nx >= 0 && ny >= 0) || nx * ny > (double)GM_MAP_FRONTIER_MAX_CELLS) {
    LogMsg(1, "Map frontier: raster of %g x %g cells refused", nx, ny);
    return false;
  }
  *out = GmMapRaster{x0, y0, x1, y1, (uint32_t)nx, (uint32_t)ny};
  return true;
}

// ---- tracing ----
namespace {
constexpr uint32_t NONE = GM_MAP_CHAIN_NONE;

// One row of these is enough for the trace: entries left of the current column already describe
// this row, the others still the row below.
struct Sample {
  uint32_t openRight, openTop;  // the cell's intercepts not yet joined on
  float    value, gx, gy, other;
};

struct Linker {
  CArray<GmMapChainNode>* n;
  GmMapChainNode&         At(uint32_t i) { return (*n)[i]; }
  bool                    IsHead(uint32_t i) { return At(i).prev == NONE; }
  bool                    IsTail(uint32_t i) { return At(i).next == NONE; }
  // Overwrites whatever links were there, so a must be a tail and b a head.
  void                    Link(uint32_t a, uint32_t b) {  // b after a
    At(a).next = b;
    At(b).prev = a;
  }
  // Turns the chain that i ends around.
  void Reverse(uint32_t i) {
    // Read before any swap, since swapping the first node's links changes which end it seems to
    // be. For the same reason step is taken before the node is altered.
    const bool fromTail = IsTail(i);
    for (uint32_t k = i; k != NONE;) {
      GmMapChainNode& node = At(k);
      const uint32_t  step = fromTail ? node.prev : node.next;
      const uint32_t  t    = node.prev;
      node.prev            = node.next;
      node.next            = t;
      k                    = step;
    }
  }
};

uint32_t NewNode(CArray<GmMapChainNode>* nodes, float x, float y, const Sample& from, const GmMapFieldSample& to,
                 float t) {
  GmMapChainNode n{NONE, NONE, x, y, from.gx + (to.gx - from.gx) * t, from.gy + (to.gy - from.gy) * t,
                   from.other + (to.other - from.other) * t};
  nodes->Add(n);
  return nodes->Count() - 1;
}
}  // namespace

void GmMapFrontierTrace(const GmMapFalloff& f, const GmMapControlPoint* points, uint32_t count, int32_t kind,
                        const GmMapRaster& raster, float cell, GmMapChains* out) {
  out->nodes.Clear();
  out->hooks.Clear();
  ASSERT((uint64_t)raster.nx * raster.ny <= GM_MAP_FRONTIER_MAX_CELLS);
  CArray<Sample> row;
  row.SetCount(raster.nx + 1);
  // The zero values keep the raster's first row and column from producing crossings, as a product
  // with 0 is never negative.
  for (uint32_t i = 0; i <= raster.nx; ++i)
    row[i] = Sample{NONE, NONE, 0, 0, 0, 0};
  Linker l{&out->nodes};
  for (uint32_t r = 1; r <= raster.ny; ++r) {
    const float y = raster.y0 + r * cell;
    row[0].openRight = NONE;
    for (uint32_t c = 1; c <= raster.nx; ++c) {
      const float            x  = raster.x0 + c * cell;
      const GmMapFieldSample s  = GmMapFrontierEvaluate(f, points, count, kind, x, y);
      Sample&                bs = row[c];      // below, until overwritten
      const Sample&          ls = row[c - 1];  // left, this row
      uint32_t R = NONE, T = NONE;
      // R lies on the cell's right edge, T on its top edge. With -0.2 below and 0.6 here, t is
      // 0.25, so the node sits a quarter of the way up from the lower sample. A sample of exactly
      // 0 makes no crossing.
      if (bs.value * s.value < 0) {
        const float t = -bs.value / (s.value - bs.value);
        R             = NewNode(&out->nodes, x, y - (1 - t) * cell, bs, s, t);
      }
      if (ls.value * s.value < 0) {
        const float t = -ls.value / (s.value - ls.value);
        T             = NewNode(&out->nodes, x - (1 - t) * cell, y, ls, s, t);
      }
      // The left edge's crossing was made by the left neighbour and the bottom edge's by the cell
      // below, so each is picked up here instead of being computed twice.
      const uint32_t L = ls.openRight, B = bs.openTop;
      if (B != NONE && L != NONE) {
        // Two tails or two heads cannot be linked directly, so one chain is turned around first.
        // If B and L are opposite ends of the same chain, the link closes it into a loop.
        if (l.IsTail(B) && l.IsTail(L)) {
          l.Reverse(B);
          l.Link(L, B);
        } else if (l.IsTail(B) && l.IsHead(L)) {
          l.Link(B, L);
        } else if (l.IsHead(B) && l.IsTail(L)) {
          l.Link(L, B);
        } else if (l.IsHead(B) && l.IsHead(L)) {
          l.Reverse(B);
          l.Link(B, L);
        }
      } else if (B != NONE || L != NONE) {
        // The curve enters by one old edge and leaves by a new one. The new node becomes the
        // chain's end, ready for the next cell to extend.
        const uint32_t E = B != NONE ? B : L, N = R != NONE ? R : T;
        if (N != NONE) {
          if (l.IsTail(E))
            l.Link(E, N);
          else
            l.Link(N, E);
        }
      }
      // Starts a new chain around this corner, or, when B and L were joined above, forms the
      // second line through a cell with four crossings.
      if (R != NONE && T != NONE)
        l.Link(T, R);
      // T and R are linked when both exist, so one hook reaches both. Chains gather many hooks
      // this way, thinned out below.
      const uint32_t last = T != NONE ? T : R;
      if (last != NONE)
        out->hooks.Add(last);
      // Must come last: the crossings and B above still read the lower row's sample through bs.
      bs = Sample{R, T, s.value, s.gx, s.gy, s.other};
    }
  }
  // Each chain once: its head, or a loop's lowest node.
  CArray<uint32_t>& hooks = out->hooks;
  for (uint32_t h = 0; h < hooks.Count(); ++h) {
    uint32_t k = hooks[h], lowest = k;
    // Walks back to the head, or once around a loop, so all hooks of one chain settle on the same
    // node whichever one they started from.
    for (uint32_t steps = 0; out->nodes[k].prev != NONE && steps <= out->nodes.Count(); ++steps) {
      k = out->nodes[k].prev;
      if (k < lowest)
        lowest = k;
      if (k == hooks[h])
        break;
    }
    hooks[h] = out->nodes[k].prev == NONE ? k : lowest;
  }
  // Sorting puts equal hooks side by side, so comparing with the last one kept removes the
  // duplicates: 4, 0, 4 becomes 0, 4.
  std::sort(hooks.Ptr(), hooks.Ptr() + hooks.Count());
  uint32_t kept = 0;
  for (uint32_t h = 0; h < hooks.Count(); ++h)
    if (!kept || hooks[kept - 1] != hooks[h])
      hooks[kept++] = hooks[h];
  hooks.SetCount(kept);
}

// ---- ribbons ----
namespace {
constexpr float kRibbonWidth = 32;

uint32_t NodeAlpha(float other, float low, float high) {
  if (!(other > low))
    return 0;
  if (other >= high)
    return 255;
  // Reached only with low < other < high, so the divisor is positive. For a range of 0.17 to 0.18,
  // 0.175 gives 127.
  return (uint32_t)std::floor((other - low) / (high - low) * 255);
}

// The offset to the ribbon's outer edge: against the field's vector; a
// vector of no length (or not finite) gives none.
void Offset(const GmMapChainNode& n, float* ox, float* oy) {
  const float len = std::sqrt(n.gx * n.gx + n.gy * n.gy);
  if (!(len > 0) || !std::isfinite(len)) {
    *ox = *oy = 0;
    return;
  }
  *ox = n.gx / len * -kRibbonWidth;
  *oy = n.gy / len * -kRibbonWidth;
}

struct RibbonWriter {
  CArray<GmMapRibbonGeoset*>* out;
  GmMapRibbonGeoset*          cur = nullptr;

  // Room for `count` more vertices in the current geoset, else a new one.
  bool Room(uint32_t count) {
    if (cur && cur->vertices.Count() + count <= GM_MAP_RIBBON_MAX_VERTICES)
      return true;
    cur = new GmMapRibbonGeoset;
    out->Add(cur);
    return false;
  }
  void Pair(const GmMapChainNode& n, float u, uint32_t alpha) {
    float ox, oy;
    Offset(n, &ox, &oy);
    const uint32_t color = alpha << 24 | 0xFFFFFF;
    cur->vertices.Add(GmMapRibbonVertex{n.x + ox, n.y + oy, 0, color, u, 1});
    cur->vertices.Add(GmMapRibbonVertex{n.x, n.y, 0, color, u, 0});
  }
  // Needs two pairs at the end of the geoset, each outer vertex first. With last vertex 3 the
  // triangles are 0, 1, 2 and 2, 1, 3.
  void Quad() {
    const uint16_t n     = (uint16_t)(cur->vertices.Count() - 1);  // the last vertex
    const uint16_t q[6] = {(uint16_t)(n - 3), (uint16_t)(n - 2), (uint16_t)(n - 1), (uint16_t)(n - 1),
                           (uint16_t)(n - 2), n};
    cur->indices.Add(6, q);
  }
};
}  // namespace

void GmMapFrontierBuildRibbons(const GmMapChains& chains, float textureScale, float alphaLow, float alphaHigh,
                               CArray<GmMapRibbonGeoset*>* out) {
  RibbonWriter w{out};
  for (uint32_t h = 0; h < chains.hooks.Count(); ++h) {
    const uint32_t hook  = chains.hooks[h];
    float          u     = 0;
    bool           strip = false;
    uint32_t       a     = hook;
    for (uint32_t steps = 0; steps < chains.nodes.Count(); ++steps) {
      const uint32_t b = chains.nodes[a].next;
      if (b == GM_MAP_CHAIN_NONE || b == hook)
        break;
      const GmMapChainNode& na = chains.nodes[a];
      const GmMapChainNode& nb = chains.nodes[b];
      float                 ax, ay, bx, by;
      Offset(na, &ax, &ay);
      Offset(nb, &bx, &by);
      const float uA    = u;
      // Length is measured along the ribbon's middle, halfway out to the edge, so bends count
      // evenly. A step of 25 at width 32 and scale 0.5 advances u by 0.390625.
      const float along = std::hypot((nb.x + bx / 2) - (na.x + ax / 2), (nb.y + by / 2) - (na.y + ay / 2));
      const float width = std::hypot((ax + bx) / 2, (ay + by) / 2);
      // Offsets turned nearly against each other leave almost no width: such
      // a step (not finite, or a whole texture span) does not advance u.
      const float step = along / width * textureScale;
      if (width > 0 && std::isfinite(step) && std::fabs(step) < 1000)
        u += step;
      // Past +-1000 u comes back by 1000 (float precision) and a strip
      // starts again, its earlier end moved back alike.
      float wrap = 0;
      // If u goes from 999.5 to 1000.5, it becomes 0.5 and the repeated first pair gets -0.5, so
      // the step still spans 1.
      if (u > 1000 || u < -1000) {
        wrap  = u > 0 ? 1000.0f : -1000.0f;
        u -= wrap;
        strip = false;
      }
      const uint32_t alphaA = NodeAlpha(na.other, alphaLow, alphaHigh);
      const uint32_t alphaB = NodeAlpha(nb.other, alphaLow, alphaHigh);
      // Nothing is drawn between two transparent nodes, but u has already advanced, so the texture
      // keeps its place when the ribbon reappears.
      if (!alphaA && !alphaB) {
        strip = false;
      } else {
        // A running strip adds one pair, a new one two. Room is asked before writing so that a
        // quad never straddles two geosets.
        if (!w.Room(strip ? 2 : 4))
          strip = false;  // a new geoset starts a new strip
        if (!strip)
          w.Pair(na, uA - wrap, alphaA);
        w.Pair(nb, u, alphaB);
        w.Quad();
        strip = true;
      }
      a = b;
    }
  }
}

void GmMapFrontierFreeRibbons(CArray<GmMapRibbonGeoset*>* geosets) {
  for (uint32_t i = 0; i < geosets->Count(); ++i)
    delete (*geosets)[i];
  // Clearing drops the deleted pointers, so the array can be filled again.
  geosets->Clear();
}
