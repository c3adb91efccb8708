// Rising texts and numbers: placement beside others, the rise, the key
// curves and the digit layout.
#include <cmath>

#include "base/rtl/err.h"
#include "ov/ui/game/agenttext/agenttext.h"

// Works out where a new rising text goes beside those already listed, how its alpha, scale,
// opacity and height run over its life, and which glyphs, quads and material a number gets. The
// functions keep no state of their own: the node, the side flag and the output arrays belong to
// the caller. A number passes through AtDigitGlyphs, whose glyphs and count then feed AtDigitQuads
// and AtDigitQuadIndices.
uint32_t AtRisingPlace(const AtRisingList& list, AtRisingNode* node, float gap, bool* side) {
  *side = !*side;
  // The flag flips on each call, even when nothing overlaps, so successive texts try opposite
  // sides.
  const bool left = *side;
  uint32_t   moves = 0;
  for (const AtRisingNode* other = list.Head(); other;) {
    if (other == node || !AtBoxesOverlap(node->m_box, other->m_box)) {
      other = list.Next(other);
      continue;
    }
    // Leftward: until the new right edge meets the other's left edge;
    // rightward: until the new left edge meets the other's right edge.
    const float d = left ? other->m_box.x0 - node->m_box.x1 : other->m_box.x1 - node->m_box.x0;
    node->m_offsetX += d;
    node->m_box.x0 += d;
    node->m_box.x1 += d;
    node->m_posX += d;
    // Taking over the other's edge exactly drops the rounding left by adding d, which could count
    // as an overlap again on the next pass.
    if (left)
      node->m_box.x1 = other->m_box.x0;
    else
      node->m_box.x0 = other->m_box.x1;
    ++moves;
    // The move may have landed on a box already passed, so the scan starts over; the direction
    // stays the same, so two neighbours cannot push the text back and forth.
    other = list.Head();
  }
  if (moves) {
    // The gap is added once after the last move, not for each text passed.
    const float g = left ? -gap : gap;
    node->m_offsetX += g;
    node->m_box.x0 += g;
    node->m_box.x1 += g;
    node->m_posX += g;
  }
  return moves;
}

// Row 0 climbs 50 units at 40 a second (1.25 s), row 1 at 25 a second (2 s); the last two values
// are the fractions of the climb where fading in ends and fading out starts.
const AtRiseRow kAtRiseRows[2] = {{50, 40, 0.05f, 0.5f}, {50, 25, 0.25f, 0.75f}};

int32_t AtRiseAlpha(uint32_t row, float offsetY) {
  ASSERTMSG(row < 2, "row < 2");
  const AtRiseRow& r = kAtRiseRows[row];
  // Texts start at -15, so adding 15 gives the distance climbed. Past the travel, or for a NaN, -1
  // tells TextTick to end the text.
  if (!(offsetY + 15.0f <= r.travel))
    return -1;
  const float t = (offsetY + 15.0f) / r.travel;
  float       a = 255.0f;
  // In row 1, offsets -10 and 30 give t = 0.1 and 0.9, and both yield alpha 102.
  if (t < r.fadeInEnd)
    a = t * 255.0f / r.fadeInEnd;
  else if (t > r.fadeOutStart)
    a = (1.0f - t) * 255.0f / (1.0f - r.fadeOutStart);
  if (a < 0.0f)
    a = 0.0f;
  return (int32_t)MathFloatToFixed22(a);
}

namespace {
const AtKey kScale0[] = {{0, 0.7574f}};
// Keys are {seconds, value}. ModelTick destroys a frame at opacity 0, so this curve starts just
// above it.
const AtKey kOpacity0[] = {{0, 0.001f}, {0.2009f, 0.3714f}, {0.424f, 1}, {0.8374f, 1}, {1.0809f, 0.3714f}, {1.25f, 0}};
const AtKey kHeight0[] = {{0, 42.1021f}, {1.25f, 150}};
const AtKey kScale1[] = {{0, 0.7574f}, {0.0788f, 1.2301f}, {0.2489f, 0.8841f}};
const AtKey kOpacity1[] = {{0, 1}, {1.12f, 1}, {1.25f, 0}};
const AtKey kHeight1[] = {{0, 42.1021f}, {1.25f, 150}};
const AtKey kScale2[] = {{0, 0.4321f}, {0.2187f, 0.7574f}};
const AtKey kOpacity2[] = {{0, 1}, {1.12f, 1}, {1.25f, 0}};
const AtKey kHeight2[] = {{0, 22.1021f}};
#define AT_CURVE(keys, smooth) {keys, sizeof(keys) / sizeof(keys[0]), smooth}
const AtSpline kSplines[FLOATER_SPLINES] = {
    {AT_CURVE(kScale0, true), AT_CURVE(kOpacity0, true), AT_CURVE(kHeight0, false)},
    {AT_CURVE(kScale1, true), AT_CURVE(kOpacity1, true), AT_CURVE(kHeight1, true)},
    {AT_CURVE(kScale2, false), AT_CURVE(kOpacity2, false), AT_CURVE(kHeight2, false)},
};
#undef AT_CURVE

float LastTime(const AtCurve& c) { return c.count ? c.keys[c.count - 1].time : 0.0f; }
}  // namespace

const AtSpline& AtGetSpline(uint32_t spline) {
  ASSERTMSG(spline < FLOATER_SPLINES, "m_spline < FLOATER_SPLINES");
  return kSplines[spline];
}

// The longest curve decides; in these three splines that is 1.25 s.
float AtSplineDuration(uint32_t spline) {
  const AtSpline& s = AtGetSpline(spline);
  float d = LastTime(s.scale);
  if (LastTime(s.opacity) > d)
    d = LastTime(s.opacity);
  if (LastTime(s.height) > d)
    d = LastTime(s.height);
  return d;
}

float AtCurveEval(const AtCurve& c, float t) {
  if (!c.count)
    return 0.0f;
  uint32_t k = 0;
  // A NaN time matches no key and so yields the last value, as does a time past the end.
  while (k < c.count && !(c.keys[k].time >= t))
    ++k;
  if (k >= c.count || c.count == 1)
    return c.keys[c.count - 1].value;
  const uint32_t i = k ? k - 1 : 0;
  if (t < c.keys[i].time || i + 1 >= c.count)
    return c.keys[i].value;
  const float t0 = c.keys[i].time, t1 = c.keys[i + 1].time;
  const float f = t1 == t0 ? 0.0f : (t - t0) / (t1 - t0);
  const float p1 = c.keys[i].value, p2 = c.keys[i + 1].value;
  if (!c.smooth)
    return p1 + f * (p2 - p1);
  // Catmull-Rom through the four surrounding keys; at either end the missing neighbour repeats the
  // end key. Halfway to kScale1's second key this gives about 1.015, where a straight line gives
  // 0.994.
  const float p0 = i ? c.keys[i - 1].value : p1;
  const float p3 = i + 2 < c.count ? c.keys[i + 2].value : p2;
  return p1 + f * ((p2 - p0) / 2 + f * ((2 * p0 - 5 * p1 + 4 * p2 - p3) / 2 + f * (3 * p1 - p0 - 3 * p2 + p3) / 2));
}

// A UI scale above 1 shrinks the model, one below 1 does not enlarge it. With UI scale 1,
// preference 50 and distance 150: 1.1 * 1.09775, about 1.21.
float AtModelBaseScale(float uiScale, uint32_t sizePref, bool agentKnown, float distSq) {
  float inv = uiScale > 0.0f ? 1.0f / uiScale : 1.0f;
  if (!(inv < 1.0f))
    inv = 1.0f;
  float s = inv * ((float)sizePref / 100.0f * 0.8f + 0.7f);
  if (agentKnown)
    s *= 1.1f - distSq / 3000000.0f * 0.3f;
  return s < 0.5f ? 0.5f : s;
}

uint32_t AtDigitGlyphs(int32_t value, uint8_t glyphs[AT_DIGITS_MAX]) {
  // A 64-bit magnitude: |INT32_MIN| does not fit 32 bits.
  const int64_t  v = value;
  const uint64_t mag = (uint64_t)(v < 0 ? -v : v);
  uint32_t       count;
  if (mag == 0)
    count = 1;
  else if (mag < 10)
    count = 2;
  else if (mag < 100)
    count = 3;
  else if (mag < 1000)
    count = 4;
  else if (mag < 10000)
    count = 5;
  else
    count = 6;
  // Zero is a single glyph without a sign, while -42 becomes minus, 4, 2.
  if (!mag) {
    glyphs[0] = 0;
    return 1;
  }
  uint64_t rest = mag;
  for (uint32_t i = count - 1; i >= 1; --i) {
    glyphs[i] = (uint8_t)(rest % 10);
    rest /= 10;
  }
  glyphs[0] = (uint8_t)(value < 0 ? AT_GLYPH_MINUS : AT_GLYPH_PLUS);
  return count;
}

// Cells are 32 wide but only 16 apart, so neighbours overlap by half. The texture is a 4 by 4
// grid: glyph 11 starts at u 0.75, v 0.5.
void AtDigitQuads(const uint8_t* glyphs, uint32_t count, AtQuadVertex* out) {
  const float s = -8.0f * (float)count;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t g = glyphs[i];
    ASSERTMSG(g < FLOATER_CHARACTERS, "floaterIndex < FLOATER_CHARACTERS");
    const float x0 = s + 16.0f * (float)i, x1 = x0 + 32.0f;
    const float u0 = (float)(g % 4) * 0.25f, v0 = (float)(g / 4) * 0.25f;
    const float u1 = u0 + 0.25f, v1 = v0 + 0.25f;
    out[4 * i + 0] = {x0, 0, u0, v1};
    out[4 * i + 1] = {x1, 0, u1, v1};
    out[4 * i + 2] = {x0, 32, u0, v0};
    out[4 * i + 3] = {x1, 32, u1, v0};
  }
}

// The two triangles share corners 1 and 2; the second quad gives 4, 5, 6, 6, 5, 7.
void AtDigitQuadIndices(uint32_t count, uint16_t* indices) {
  for (uint32_t k = 0; k < count; ++k) {
    const uint16_t b = (uint16_t)(4 * k);
    const uint16_t q[6] = {b, (uint16_t)(b + 1), (uint16_t)(b + 2), (uint16_t)(b + 2), (uint16_t)(b + 1), (uint16_t)(b + 3)};
    for (int j = 0; j < 6; ++j)
      indices[6 * k + j] = q[j];
  }
}

uint32_t AtDigitMaterial(uint32_t kind, int32_t value, bool relatedFriendly) {
  if (kind == 0)
    return value > 0 ? 0 : relatedFriendly ? 4 : 3;
  return kind == 2 ? 1 : 2;
}
