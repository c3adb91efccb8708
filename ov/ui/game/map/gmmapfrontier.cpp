// The frontier lines' field. See gmmapfrontier.h.
#include "ov/ui/game/map/gmmapfrontier.h"

#include <cmath>

#include "base/rtl/log.h"
#include "base/rtl/math.h"

bool GmMapFrontierSetFalloff(GmMapFalloff* falloff, float softness, float start, float end, float bias) {
  const float k = 1 / softness;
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
    if (!(d < f.endSquared))
      continue;
    MathFastSqrt(&d);
    float e, g;
    if (d < f.start) {
      e = 1 / (d * f.k + 1);
      g = d > 0 ? f.k * e * e / d : 0;
    } else {
      e = f.intercept - d * f.slope;
      g = d > 0 ? f.slope / d : 0;
    }
    const int side = c.faction == kind ? 0 : 1;
    sum[side] += e;
    vx[side] += g * dx;
    vy[side] += g * dy;
  }
  GmMapFieldSample s;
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
  const double w = (double)x1 - x0, h = (double)y1 - y0;
  // A NaN or infinite extent has no cell count: no frontier rather than a
  // loop without end.
  bool bad = false;
  for (uint32_t i = 0; i < count; ++i)
    bad |= !std::isfinite(points[i].x) || !std::isfinite(points[i].y);
  if (bad || !std::isfinite(w) || !std::isfinite(h) || !(cell > 0) || !std::isfinite(cell)) {
    LogMsg(0, "NaN from CalculateRasterBounds: %g, %g, %g, %g, %g, %g", x0, x1, y0, y1, w, h);
    return false;
  }
  const double nx = std::ceil(w / cell), ny = std::ceil(h / cell);
  if (!(nx >= 0 && ny >= 0) || nx * ny > (double)GM_MAP_FRONTIER_MAX_CELLS) {
    LogMsg(1, "Map frontier: raster of %g x %g cells refused", nx, ny);
    return false;
  }
  *out = GmMapRaster{x0, y0, x1, y1, (uint32_t)nx, (uint32_t)ny};
  return true;
}
