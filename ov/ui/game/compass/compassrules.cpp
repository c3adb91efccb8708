// The compass's geometry (compassrules.h).
#include "ov/ui/game/compass/compassrules.h"

#include <cmath>

namespace {

// Turns world points into places on the compass and back, and works out button picks, image
// indices, alphas and the arrival spring. A world point becomes an offset (e, f) from the view's
// centre, then a turned fraction (u, v) about 0.5, then a frame point; the way back undoes these
// steps in reverse. Nothing is kept between calls: the spring's state lives in the struct the
// caller passes.
constexpr float kRadius2 = kCompassRadius * kCompassRadius;
// Bounds of the buttons' band and of c = a / |(a, b)| per button.
constexpr float kBandInner2 = 0.129150390625f;
// The band's limits are squared radii, compared without a root: 0.359375 and 0.484375 of the side,
// or 92 and 124 at side 256.
constexpr float kBandOuter2 = 0.234619140625f;
// Must stay in rising order: bounds 0 to 4 part buttons 0 to 3, and 4 to 5 is the clear button's
// span.
constexpr float kButtonBounds[6] = {-0.5206670f, -0.2511130f, 0.0528229f, 0.3379790f, 0.6195610f, 0.8874810f};

}  // namespace

MathRect CompassGetRect(float w, float h) {
  // The side bounds both ways: a frame wider than high / 1.1 keeps a square.
  const float s = std::fmin(w, h / 1.1f);
  return MathRect{0, h - s, s, h};
}

// An offer of 300 x 220 is too wide and gives 200 x 220; 100 x 220 is too high and gives 100 x
// 110.
void CompassMeasure(float w, float h, float* outW, float* outH) {
  if (h < 1.1f * w) {
    *outW = h / 1.1f;
    *outH = h;
  } else if (w < h / 1.1f) {
    *outW = w;
    *outH = 1.1f * w;
  } else {
    *outW = w;
    *outH = h;
  }
}

CompassPoint CompassMapPoint(const CompassView& view, float worldX, float worldY) {
  CompassPoint p;
  p.e = (worldX - view.cx) * kCompassScale;
  p.f = (worldY - view.cy) * kCompassScale;
  CompassTurn(view, p.e, p.f, &p.u, &p.v);
  return p;
}

bool CompassOnDisc(const CompassPoint& p) { return p.e * p.e + p.f * p.f <= kRadius2; }

void CompassTurn(const CompassView& view, float e, float f, float* u, float* v) {
  *u = e * view.dy - f * view.dx + 0.5f;
  *v = e * view.dx + f * view.dy + 0.5f;
}

void CompassToFrame(const MathRect& rect, float u, float v, float* x, float* y) {
  *x = rect.x0 + u * (rect.x1 - rect.x0);
  *y = rect.y0 + v * (rect.y1 - rect.y0);
}

bool CompassFromFrame(const CompassView& view, const MathRect& rect, float x, float y, float* worldX,
                      float* worldY) {
  const float w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
  // The negated comparisons refuse a NaN size as well as zero, which the divisions below could not
  // take.
  if (!std::isfinite(x) || !std::isfinite(y) || !(w > 0) || !(h > 0))
    return false;
  const float d = (x - rect.x0) / w - 0.5f;
  const float g = (y - rect.y0) / h - 0.5f;
  // The transpose of the forward turn, about the same centre.
  *worldX = (view.dy * d + view.dx * g) / kCompassScale + view.cx;
  *worldY = (view.dy * g - view.dx * d) / kCompassScale + view.cy;
  return true;
}

bool CompassPin(float* e, float* f, float radius) {
  const float r = std::sqrt(*e * *e + *f * *f);
  // A NaN length also leaves the offset alone. For (0.6, 0.8) and radius 0.375, r is 1 and the
  // result (0.225, 0.3).
  if (!(r > radius))
    return false;
  *e *= radius / r;
  *f *= radius / r;
  return true;
}

float CompassMarkerAlpha(float r, bool pinned, bool hovered) {
  if (hovered)
    return 255.0f;
  if (pinned)
    return 191.0f;
  if (r > kCompassMarkerFar)
    return 158.1f + (r - kCompassMarkerFar) / 0.078125f * 33.15f;
  if (r < kCompassMarkerNear)
    return r * 158.1f / kCompassMarkerNear;
  return 158.0f;
}

bool CompassMarkerExplored(const MathRect& map, const CompassPlace& place, uint32_t dimsW, uint32_t dimsH,
                           const uint32_t* words, uint32_t wordCount, float x, float y) {
  double tx, ty;
  if (place.x0 == place.x1) {
    tx = x;
    ty = y;
  } else {
    // A texel is 96 world units, a block 32 texels, and y is flipped. World (3840, 2304) on a map
    // with corners (0, 0) and (6144, 6144), placed at (32, 0), is texel (72, 40), block (2, 1),
    // and in a bitmap 4 wide bit 2 + 1 * 4 = 6.
    tx = ((double)x - map.x0) / 96.0 + place.x0;
    ty = ((double)map.y1 - y) / 96.0 + place.y0;
  }
  if (!std::isfinite(tx) || !std::isfinite(ty))
    return false;
  // Marker positions come from the server: off the bitmap is unexplored.
  const double bx = std::floor(tx / 32.0), by = std::floor(ty / 32.0);
  // Compared as doubles, because casting a negative or huge value to an integer first would be
  // undefined.
  if (bx < 0 || by < 0 || bx >= dimsW || by >= dimsH)
    return false;
  const uint64_t bit = (uint64_t)bx + (uint64_t)by * dimsW;
  if (bit / 32 >= wordCount)
    return false;
  return (words[bit / 32] >> (bit % 32)) & 1;
}

bool CompassMarkerVisible(uint32_t flags, bool allRevealed, bool noExplorationMap, bool explored) {
  return (flags & 2) && ((flags & 1) || allRevealed || noExplorationMap || explored);
}

bool CompassPicks(float dx, float dy, float h) {
  if (!(h > 0))
    return false;
  return (dx * dx + dy * dy) / (h * h) < kCompassPickLimit;
}

bool CompassInButtonBand(float x, float y, float side) {
  if (!(side > 0))
    return false;
  const float a = x / side - 0.5f, b = y / side - 0.5f;
  const float r2 = a * a + b * b;
  return kBandInner2 < r2 && r2 < kBandOuter2 && b < 0;
}

uint32_t CompassPickButton(float x, float y, float side, bool anyPlaced) {
  if (!CompassInButtonBand(x, y, side))
    return COMPASS_BUTTON_NONE;
  const float a = x / side - 0.5f, b = y / side - 0.5f;
  const float c = a / std::sqrt(a * a + b * b);
  if (!(c > kButtonBounds[0]))
    return COMPASS_BUTTON_NONE;
  // The first bound above c names the button, so a c equal to bound 1 gives button 1.
  for (uint32_t i = 0; i < COMPASS_BUTTONS; ++i) {
    if (c < kButtonBounds[i + 1])
      return i;
  }
  if (anyPlaced && c > kButtonBounds[4] && c < kButtonBounds[5])
    return COMPASS_BUTTON_CLEAR;
  return COMPASS_BUTTON_NONE;
}

MathRect CompassButtonRect(uint32_t button, float side) {
  const float s = side / 256.0f;
  if (button == COMPASS_BUTTON_CLEAR)
    return MathRect{165 * s, 14 * s, 229 * s, 78 * s};
  const float x0 = 32 * s * (float)button + 53 * s;
  // Neighbours start 32 units apart but are 64 wide, so these rectangles overlap; picking goes by
  // band and angle instead.
  return MathRect{x0, -s, x0 + 64 * s, 63 * s};
}

uint32_t CompassButtonImage(uint32_t button, bool available, bool armed, bool placed, bool hovered) {
  if (!available)
    return button + 20;
  if (armed)
    return placed || hovered ? button + 12 : button + 4;
  if (hovered)
    return button + 16;
  if (placed)
    return button + 8;
  return button;
}

uint32_t CompassClearImage(bool anyPlaced, bool hovered) {
  if (!anyPlaced)
    return 26;
  return hovered ? 25 : 24;
}

uint32_t CompassFlagImage(uint32_t slot, bool onMarker) { return (slot < 4 ? slot : 1) + (onMarker ? 4 : 0); }

void CompassSpringStep(CompassSpring* spring, float t) {
  const float w = 2.0f / spring->period;
  const float x = w * t;
  // Stands in for exp(-x) through its series up to the cubic term, so k stays within 0..1 for any
  // x >= 0 and a long step cannot blow up. The period must not be zero.
  const float k = 1.0f / (1.0f + x + x * x / 2.0f + x * x * x / 6.0f);
  const float d = spring->value - spring->target;
  const float r = t * (spring->velocity + w * d);
  spring->value    = k * (d + r) + spring->target;
  spring->velocity = k * (spring->velocity - w * r);
}

float CompassEffectAlpha(float s) {
  float a;
  if (s <= 0.1f)
    a = s / 0.1f;
  else if (s <= 0.9f)
    a = 1.0f;
  else
    a = 1.0f - (s - 0.9f) / 0.1f;
  a = std::fmin(1.0f, std::fmax(0.0f, a));
  return a * 0.85f * 255.0f;
}
