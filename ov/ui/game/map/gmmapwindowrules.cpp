// The map window's view rules. See gmmapwindow.h.
#include <algorithm>
#include <cmath>

#include "base/rtl/log.h"
#include "ov/ui/game/map/gmmapwindow.h"

namespace {
enum : uint32_t {
  MOVE_MODIFIERS  = 0x2 | 0x4,  // Ctrl and Shift
  OWN_IMAGE_FLAG  = 0x40000,
  MAP_KIND_OUTPOST = 0,
};
constexpr float WORLD_PER_MAP = 96.0f;

// Keeps a centre v far enough from lo and hi that the visible span stays between them. With lo 0,
// hi 100 and visible 40, v = 5 gives 20 and v = 95 gives 80. A span as wide as the range, or a v
// that isn't finite, gives the middle; the negated comparison sends a NaN span there too.
float ClampAxis(float lo, float hi, float visible, float v) {
  const float mid = (lo + hi) * 0.5f;
  if (!(visible < hi - lo) || !std::isfinite(v))
    return mid;
  return std::min(std::max(v, lo + visible * 0.5f), hi - visible * 0.5f);
}

// Map units of a map rectangle's side: whole units, nothing for a side that
// is empty, reversed or not a number.
uint32_t MapUnits(float lo, float hi) {
  const float d = std::floor((hi - lo) / WORLD_PER_MAP);
  if (!(d > 0))
    return 0;
  return d >= 1e9f ? 1000000000u : (uint32_t)d;
}
}  // namespace

// The y term is negated because normalised y runs opposite to map y; the span is divided by zoom,
// so zoom must not be zero.
GmMapPoint GmMapWinNormToMap(float frameW, float frameH, float zoom, float cx, float cy, float nx, float ny) {
  return {nx * (frameW / zoom) * 0.5f + cx, -ny * (frameH / zoom) * 0.5f + cy};
}

GmMapPoint GmMapWinMapToWorld(const GmMapRect& origin, const MathRect& mapRect, float x, float y) {
  return {(x - (float)origin.x0) * WORLD_PER_MAP + mapRect.x0, mapRect.y1 - (y - (float)origin.y0) * WORLD_PER_MAP};
}

GmMapPoint GmMapWinClampCenter(const GmMapRect& clamp, float visW, float visH, float x, float y) {
  return {ClampAxis((float)clamp.x0, (float)clamp.x1, visW, x), ClampAxis((float)clamp.y0, (float)clamp.y1, visH, y)};
}

// A side that shrinks moves the centre by half the lost length, and the client's origin decides
// which way. Going from w 100 to a client width of 80, cx ends 10 higher when client.x0 is below 1
// and 10 lower otherwise; cy moves with the opposite signs.
GmMapFit GmMapWinFitToClient(float w, float h, float cx, float cy, const MathRect& client) {
  const float w2 = client.x1 - client.x0, h2 = client.y1 - client.y0;
  const float before = cx;
  if (client.x0 < 1)
    cx += w - w2;
  if (client.y0 < 1)
    cy -= h - h2;
  if (w > w2)
    cx += before > cx ? (w2 - w) * -1.5f : (w2 - w) * 0.5f;
  if (h > h2)
    cy += (h2 - h) * -0.5f;
  return {w2, h2, cx, cy};
}

float GmMapWinClampZoom(float zoom) {
  // std::max and std::min would both pass a NaN through, so it is caught first.
  if (std::isnan(zoom))
    return GM_MAP_ZOOM_MIN;
  return std::min(std::max(zoom, GM_MAP_ZOOM_MIN), GM_MAP_ZOOM_MAX);
}

float GmMapWinWheelZoom(float zoom, int32_t delta) { return GmMapWinClampZoom(zoom + (float)delta * GM_MAP_WHEEL_STEP); }

float GmMapWinDragZoom(float zoom, float dy) { return GmMapWinClampZoom(zoom + dy * GM_MAP_DRAG_ZOOM); }

GmMapViewRects GmMapWinImageRects(const MathRect& mapRect) {
  const GmMapRect r{0, 0, MapUnits(mapRect.x0, mapRect.x1), MapUnits(mapRect.y0, mapRect.y1)};
  return {r, r};
}

GmMapViewRects GmMapWinContinentRects(const GmMapRect& mission, uint32_t posX, uint32_t posY,
                                      const GmMapRect& continent) {
  GmMapViewRects out;
  out.origin = mission;
  // A mission without a rectangle becomes the single point posX, posY. A point can't overlap
  // anything under the strict comparisons below, so the clamp is that point too, and
  // GmMapWinClampCenter then returns it.
  if (!(mission.x0 | mission.y0 | mission.x1 | mission.y1))
    out.origin = {posX, posY, posX, posY};
  const GmMapRect& o       = out.origin;
  const bool       overlap = std::max(o.x0, continent.x0) < std::min(o.x1, continent.x1) &&
                       std::max(o.y0, continent.y0) < std::min(o.y1, continent.y1);
  out.clamp = overlap ? continent : o;
  return out;
}

bool GmMapWinFollowStep(GmMapFollow* follow, GmMapPoint target, float elapsed, bool dragging, bool observer,
                        const MathRect& view) {
  const float dx = target.x - follow->last.x, dy = target.y - follow->last.y;
  const bool  moved = dx * dx + dy * dy > GM_MAP_MOVED_SQ;
  follow->last      = target;
  // The countdown runs before a drag renews the hold, so a fresh hold starts at its full length.
  if (follow->hold > 0)
    follow->hold = std::max(follow->hold - elapsed, 0.0f);
  if (dragging) {
    if (moved)
      follow->hold = observer ? GM_MAP_HOLD_OBSERVER : GM_MAP_HOLD;
    else if (observer)
      follow->hold = GM_MAP_HOLD_OBSERVER;
    return false;
  }
  if (follow->hold > 0)
    return false;
  if (!observer)
    return moved;
  // Observing, the view moves only when the target nears its edge.
  const float margin = std::min(view.x1 - view.x0, view.y1 - view.y0) / 8;
  return target.x < view.x0 + margin || target.x > view.x1 - margin || target.y < view.y0 + margin ||
         target.y > view.y1 - margin;
}

uint32_t GmMapWinPress(bool privileged, uint32_t modifiers, uint32_t layers, bool (*offer)(void* ctx, uint32_t layer),
                       void* ctx) {
  if (privileged && (modifiers & MOVE_MODIFIERS) == MOVE_MODIFIERS)
    return GM_MAP_PRESS_MOVE;
  // Offers go from the highest layer index down and stop at the first that accepts; with no layers
  // the loop doesn't run and the press becomes a drag.
  for (uint32_t i = layers; i-- > 0;)
    if (offer(ctx, i))
      return i;
  return GM_MAP_PRESS_DRAG;
}

bool GmMapWinForwards(uint32_t msg) { return msg >= GM_MAP_UI_FIRST && msg <= GM_MAP_UI_LAST; }

// Builds the tail from point 0, the anchor, point 1, the facing corner, and points 2 and 3, that
// corner's neighbours along x and y. An anchor beyond one pair of sides yields one triangle (3
// indices), beyond both yields 6, and inside the inset box 0.
uint32_t GmMapCalloutTail(const MathRect& content, float ax, float ay, GmMapCallout* out) {
  const float x0 = content.x0 + 5, y0 = content.y0 + 4, x1 = content.x1 - 4, y1 = content.y1 + 3;
  const bool  vertical   = ay > y1 || ay < y0;
  const bool  horizontal = ax > x1 || ax < x0;
  // The corner facing the anchor, and the other end of each side from it.
  const bool  right = ax > (x0 + x1) * 0.5f, top = ay > (y0 + y1) * 0.5f;
  const float sx = right ? x1 : x0, ox = right ? x0 : x1;
  const float sy = top ? y1 : y0, oy = top ? y0 : y1;
  const float xy[4][2] = {{ax, ay}, {sx, sy}, {ox, sy}, {sx, oy}};
  for (int i = 0; i < 4; ++i) {
    out->xy[i][0] = xy[i][0];
    out->xy[i][1] = xy[i][1];
  }
  uint32_t n = 0;
  if (vertical) {
    const uint16_t t[3] = {0, 2, 1};
    for (uint16_t k : t)
      out->indices[n++] = k;
  }
  if (horizontal) {
    const uint16_t t[3] = {0, 1, 3};
    for (uint16_t k : t)
      out->indices[n++] = k;
  }
  return n;
}

bool GmMapWinIsImageMap(const GmMapLayerInputs& in) {
  return in.observer || (in.imageFileId && (in.missionFlags & OWN_IMAGE_FLAG) && in.mapKind != MAP_KIND_OUTPOST);
}

uint32_t GmMapWinChooseLayers(const GmMapLayerInputs& in) {
  uint32_t layers = GmMapWinIsImageMap(in) ? GM_MAP_LAYER_IMAGE : GM_MAP_LAYER_WORLD;
  if (in.mapKind != MAP_KIND_OUTPOST && (in.leaderWithHenchmen || in.activeHeroes))
    layers |= GM_MAP_LAYER_FLAGS;
  layers |= GM_MAP_LAYER_MARKERS;
  if (in.observer)
    layers |= GM_MAP_LAYER_AGENTS;
  return layers;
}

GmMapPoint GmMapWinArrowDirection(GmMapPoint last, float lookX, float lookY) {
  const float len2 = lookX * lookX + lookY * lookY;
  // Too short a horizontal look has no usable direction and would make the division blow up; NaN
  // and infinite lengths are turned away here as well.
  if (!(len2 > 1e-12f) || !std::isfinite(len2))
    return last;
  const float r = 1.0f / std::sqrt(len2);
  return {lookX * r, lookY * r};
}
