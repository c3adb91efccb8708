#pragma once
// The compass's geometry without frames or devices: its rectangle inside
// the frame and the measure that keeps it 1.1 times as high as wide, the
// mapping between world points and the disc (0.40625 of the rectangle
// stands for 4,500 world units), pinning to the rim, the map markers'
// alpha, exploration test and pick distance, the command buttons' picking
// and images, and the arrival effect's spring and alpha.

#include <cstdint>

#include "base/rtl/math.h"

constexpr float kCompassRadius     = 0.40625f;  // the disc, a fraction of the rectangle
constexpr float kCompassRange      = 4500.0f;   // world units at the rim
constexpr float kCompassScale      = kCompassRadius / kCompassRange;
constexpr float kCompassPinRadius  = 0.375f;    // pings, strokes
constexpr float kCompassPickLimit  = 0.002197265625f;
constexpr float kCompassMarkerNear = 0.1015625f;
constexpr float kCompassMarkerFar  = 0.328125f;

enum : uint32_t {
  COMPASS_COMMANDS     = 8,  // flag commands 0..7
  COMPASS_COMMAND_NONE = 8,
  COMPASS_BUTTONS      = 4,  // command buttons 0..3 under the disc
  COMPASS_BUTTON_CLEAR = 4,
  COMPASS_BUTTON_NONE  = 8,
};

// The square in the frame (w x h) the disc lies in: side s = min(w, h / 1.1)
// at the frame's left, its bottom on the frame's bottom.
MathRect CompassGetRect(float w, float h);
// The size answered to an offer of (w, h): height 1.1 x width.
void     CompassMeasure(float w, float h, float* outW, float* outH);

// The centre of the disc in the world and the view's direction (unit
// vector; (0, 1) is north up).
struct CompassView {
  float cx, cy;
  float dx, dy;
};
// A world point on the compass: its offset (e, f) in fractions of the
// rectangle, unturned, and (u, v), turned and in 0..1 across the rectangle.
struct CompassPoint {
  float e, f;
  float u, v;
};
CompassPoint CompassMapPoint(const CompassView& view, float worldX, float worldY);
// Whether the offset lies on the disc (e² + f² <= R²).
bool         CompassOnDisc(const CompassPoint& p);
// (u, v) of an offset (e, f), turned by the view's direction.
void         CompassTurn(const CompassView& view, float e, float f, float* u, float* v);
// The frame point of (u, v) in the rectangle.
void         CompassToFrame(const MathRect& rect, float u, float v, float* x, float* y);
// The world point under a frame point; false (nothing written) for a point
// that is not finite or an empty rectangle. The reverse of the forward
// mapping about the same centre.
bool         CompassFromFrame(const CompassView& view, const MathRect& rect, float x, float y, float* worldX,
                              float* worldY);
// An offset longer than radius scaled to radius; true when it was.
bool         CompassPin(float* e, float* f, float radius);

// A map marker's alpha (0..255) at distance r from the centre (after
// pinning); hovered markers are opaque.
float CompassMarkerAlpha(float r, bool pinned, bool hovered);
// Whether a marker at world (x, y) lies on an explored block: the map's
// world rectangle, the map's place in the world picture (texels), the
// exploration bitmap's dimensions and words. A block outside the bitmap,
// or a point that is not finite, is unexplored; an empty place takes the
// marker's raw coordinates as the texel point.
struct CompassPlace {
  int32_t x0, y0, x1, y1;
};
bool CompassMarkerExplored(const MathRect& map, const CompassPlace& place, uint32_t dimsW, uint32_t dimsH,
                           const uint32_t* words, uint32_t wordCount, float x, float y);
// Visible: flag 0x2 and (flag 0x1, all revealed, no exploration map, or
// explored).
bool CompassMarkerVisible(uint32_t flags, bool allRevealed, bool noExplorationMap, bool explored);
// Whether a frame-point distance (dx, dy) picks, the rectangle being h high.
bool CompassPicks(float dx, float dy, float h);

// The command buttons under the disc. side: the compass frame's width.
// 0..3, COMPASS_BUTTON_CLEAR (only when a flag is placed) or
// COMPASS_BUTTON_NONE.
uint32_t CompassPickButton(float x, float y, float side, bool anyPlaced);
// Whether a frame point lies in the buttons' band.
bool     CompassInButtonBand(float x, float y, float side);
// Button i's rectangle (frame units) and the clear button's.
MathRect CompassButtonRect(uint32_t button, float side);
// Image index of button i (0..3) and of the clear button.
uint32_t CompassButtonImage(uint32_t button, bool available, bool armed, bool placed, bool hovered);
uint32_t CompassClearImage(bool anyPlaced, bool hovered);
// The flags image list's image of flag slot k, on a map marker or not.
uint32_t CompassFlagImage(uint32_t slot, bool onMarker);

// The arrival effect: a critically damped spring {period, value, target,
// velocity} stepped by t; the alpha (0..255) at s = min(time, 1).
struct CompassSpring {
  float period, value, target, velocity;
};
void  CompassSpringStep(CompassSpring* spring, float t);
float CompassEffectAlpha(float s);
