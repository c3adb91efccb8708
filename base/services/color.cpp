/*
 * Averages RGB triples in integer arithmetic and converts single colours between RGB and HSL in
 * floats. Going to HSL, the largest channel selects the third of the colour circle from which the
 * hue is measured. Going back, one curve is evaluated at three points a third of the circle apart,
 * one for each channel.
 */
#include "base/services/color.h"

#include "base/rtl/err.h"

namespace {
// The thirds are these single-precision constants, not 1/3 and 2/3.
constexpr float kThird     = 0.333333f;
constexpr float kTwoThirds = 0.666666f;
}  // namespace

void ColorAverage(unsigned count, const uint8_t* pixels, uint8_t outPixel[3]) {
  ASSERT(count);
  ASSERT(pixels && outPixel);
  for (unsigned c = 0; c < 3; ++c) {
    // Averaging the distances from 255 turns the truncating division into rounding up: for 0 and 1
    // the sum is 509, 509 / 2 is 254, and 255 - 254 gives 1.
    uint64_t sum = 0;
    for (unsigned i = 0; i < count; ++i)
      sum += 255u - pixels[3 * i + c];
    outPixel[c] = (uint8_t)(255u - sum / count);
  }
}

void ColorRgbToHsl(float r, float g, float b, float* h, float* s, float* l) {
  float max = r > g ? r : g;
  if (b > max)
    max = b;
  float min = r < g ? r : g;
  if (b < min)
    min = b;
  *l = (max + min) * 0.5f;
  // Greys have no hue, and leaving here keeps the divisions below from dividing by zero.
  if (max == min) {
    *h = 0;
    *s = 0;
    return;
  }
  float d = max - min;
  *s = *l < 0.5f ? d / (max + min) : d / (2.0f - max - min);
  float dr = ((max - r) / 6.0f + d * 0.5f) / d;
  float dg = ((max - g) / 6.0f + d * 0.5f) / d;
  float db = ((max - b) / 6.0f + d * 0.5f) / d;
  float hue;
  if (r == max)
    hue = db - dg;
  else if (g == max)
    hue = kThird + dr - db;
  else
    hue = kTwoThirds + dg - dr;
  // Magenta (1, 0, 1) takes the red branch with 1/2 - 2/3 = -1/6, which wraps to 5/6.
  if (hue < 0)
    hue += 1;
  if (hue > 1)
    hue -= 1;
  *h = hue;
}

float ColorHueToChannel(float p, float q, float t) {
  // One step is enough for a hue from 0 to 1 shifted by a third either way.
  if (t < 0)
    t += 1;
  if (t > 1)
    t -= 1;
  float v;
  if (6.0f * t < 1)
    v = p + (q - p) * 6.0f * t;
  else if (2.0f * t < 1)
    v = q;
  else if (3.0f * t < 2)
    v = p + (q - p) * (kTwoThirds - t) * 6.0f;
  else
    v = p;
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}

void ColorHslToRgb(float h, float s, float l, float* r, float* g, float* b) {
  if (s == 0) {
    *r = *g = *b = l;
    return;
  }
  // q is the highest channel and p the lowest; their mean is l.
  float q = l < 0.5f ? l * (1 + s) : l + s - s * l;
  float p = 2 * l - q;
  *r = ColorHueToChannel(p, q, h + kThird);
  *g = ColorHueToChannel(p, q, h);
  *b = ColorHueToChannel(p, q, h - kThird);
}
