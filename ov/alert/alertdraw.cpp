/*
 * Blends rectangles, outlines and button bevels into a 24-bit pixel buffer. Drawing ends in
 * AlertBlendPixel, which relies on its callers for bounds: AlertFillRect clips its rectangle first
 * and AlertDottedRect tests each dot. The frame and the button face are built from AlertFillRect
 * strips. Colours may be translucent, so the frame and the dotted outline touch a pixel once; a
 * second blend would make it stronger.
 */
#include "ov/alert/alertdraw.h"

#include <algorithm>

// Rectangles that do not meet give right <= left or bottom <= top, which the drawing loops take as
// empty.
AlertRect AlertIntersect(const AlertRect& a, const AlertRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

AlertRect AlertClip(const AlertSurface& surface, const AlertRect& rect) {
  if (!surface.bits)
    return {0, 0, 0, 0};
  return AlertIntersect(rect, {0, 0, surface.width, surface.height});
}

void AlertBlendPixel(uint8_t* pixel, uint32_t argb) {
  unsigned alpha = argb >> 24;
  unsigned inverse = 255 - alpha;
  for (int c = 0; c < 3; ++c) {
    unsigned colour = (argb >> (8 * c)) & 0xFF;  // blue, green, red from the low byte up
    // Adding 128 rounds instead of cutting off: colour 255 at alpha 128 over 0 gives 32768 / 255 =
    // 128. Alpha 255 stores the colour exactly and alpha 0 leaves the pixel.
    pixel[c] = (uint8_t)((colour * alpha + pixel[c] * inverse + 128) / 255);
  }
}

void AlertFillRect(const AlertSurface& surface, const AlertRect& rect, uint32_t argb) {
  AlertRect r = AlertClip(surface, rect);
  for (int y = r.top; y < r.bottom; ++y) {
    uint8_t* p = surface.bits + (intptr_t)y * surface.stride + (intptr_t)r.left * 3;
    for (int x = r.left; x < r.right; ++x, p += 3)
      AlertBlendPixel(p, argb);
  }
}

void AlertFrameRect(const AlertSurface& surface, const AlertRect& rect, int width, uint32_t argb) {
  if (width <= 0 || rect.right <= rect.left || rect.bottom <= rect.top)
    return;
  // Sides that meet are not blended twice: top and bottom span the width,
  // left and right only the rows between them.
  int h = rect.bottom - rect.top;
  // The top strip gets the odd row when the two would overlap: height 3 and width 2 give rows 0
  // and 1 to the top and row 2 to the bottom.
  int tb = std::min(width, (h + 1) / 2);
  AlertFillRect(surface, {rect.left, rect.top, rect.right, rect.top + tb}, argb);
  AlertFillRect(surface, {rect.left, std::max(rect.bottom - width, rect.top + tb), rect.right, rect.bottom}, argb);
  int top = rect.top + tb, bottom = std::max(rect.bottom - width, top);
  int w = rect.right - rect.left;
  int lr = std::min(width, (w + 1) / 2);
  AlertFillRect(surface, {rect.left, top, rect.left + lr, bottom}, argb);
  AlertFillRect(surface, {std::max(rect.right - width, rect.left + lr), top, rect.right, bottom}, argb);
}

void AlertDottedRect(const AlertSurface& surface, const AlertRect& rect, uint32_t argb) {
  if (rect.right <= rect.left || rect.bottom <= rect.top)
    return;
  AlertRect clip = AlertClip(surface, rect);
  auto dot = [&](int x, int y) {
    // Parity counts from the unclipped corner, so the pattern does not shift when part of it is
    // cut off.
    if (((x - rect.left) + (y - rect.top)) & 1)
      return;
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
      return;
    AlertBlendPixel(surface.bits + (intptr_t)y * surface.stride + (intptr_t)x * 3, argb);
  };
  int last = rect.bottom - 1, right = rect.right - 1;
  for (int x = rect.left; x <= right; ++x) {
    dot(x, rect.top);
    if (last != rect.top)
      dot(x, last);
  }
  for (int y = rect.top + 1; y < last; ++y) {
    dot(rect.left, y);
    if (right != rect.left)
      dot(right, y);
  }
}

uint32_t AlertShadeColour(uint32_t argb, int delta) {
  uint32_t out = argb & 0xFF000000u;
  for (int c = 0; c < 3; ++c) {
    int v = (int)((argb >> (8 * c)) & 0xFF) + delta;
    // Clamping per channel keeps a sum such as 224 + 64 = 288 from carrying into the next channel.
    out |= (uint32_t)std::clamp(v, 0, 255) << (8 * c);
  }
  return out;
}

void AlertDrawButtonFace(const AlertSurface& surface, const AlertRect& rect, uint32_t fill, bool pressed,
                         bool defaultBorder) {
  AlertRect in = rect;
  // The outer ring is left to the frame that CAlertButton::Draw adds afterwards.
  if (defaultBorder)
    in = {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  if (in.right <= in.left || in.bottom <= in.top)
    return;
  AlertFillRect(surface, in, fill);
  // Raised: 1 light pixel at top and left, 2 dark at bottom and right. Pressed makes all four
  // sides dark and equally thick.
  int t = 1, b = 2;
  uint32_t light = AlertShadeColour(fill, 64);
  uint32_t dark = AlertShadeColour(fill, -64);
  if (pressed) {
    light = dark;
    t = b = defaultBorder ? 1 : 2;
  }
  // Top-left first; the bottom-right bevel lies over it where they meet.
  AlertFillRect(surface, {in.left, in.top, in.right, std::min(in.top + t, in.bottom)}, light);
  AlertFillRect(surface, {in.left, in.top, std::min(in.left + t, in.right), in.bottom}, light);
  AlertFillRect(surface, {in.left, std::max(in.bottom - b, in.top), in.right, in.bottom}, dark);
  AlertFillRect(surface, {std::max(in.right - b, in.left), in.top, in.right, in.bottom}, dark);
}
