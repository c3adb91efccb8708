#pragma once
// Drawing primitives of the launcher windows on a 24-bit surface (3 bytes a
// pixel: blue, green, red). Every primitive clips to its rectangle and to the
// surface, so a control larger than the window draws only what is visible.

#include <cstdint>

struct AlertSurface {
  uint8_t* bits;
  int width;
  int height;
  int stride;  // bytes from one row to the next
};

struct AlertRect {
  int left, top, right, bottom;
};

// The rectangle cut to the surface; empty (right <= left or bottom <= top) when
// nothing of it is visible.
AlertRect AlertClip(const AlertSurface& surface, const AlertRect& rect);
AlertRect AlertIntersect(const AlertRect& a, const AlertRect& b);

// channel = (colour * alpha + pixel * (255 - alpha) + 128) / 255.
void AlertBlendPixel(uint8_t* pixel, uint32_t argb);
void AlertFillRect(const AlertSurface& surface, const AlertRect& rect, uint32_t argb);
// An outline `width` pixels wide along the inside of the rectangle.
void AlertFrameRect(const AlertSurface& surface, const AlertRect& rect, int width, uint32_t argb);
// Every second pixel of the outline (those whose distance from the top-left
// corner, x + y, is even).
void AlertDottedRect(const AlertSurface& surface, const AlertRect& rect, uint32_t argb);
// Each channel moved by delta and clamped to 0..255; the alpha is kept.
uint32_t AlertShadeColour(uint32_t argb, int delta);
// The face and bevel of a button; rect is the button's whole rectangle.
void AlertDrawButtonFace(const AlertSurface& surface, const AlertRect& rect, uint32_t fill, bool pressed,
                         bool defaultBorder);
