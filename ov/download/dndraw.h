#pragma once
// Drawing of the download windows' own control kinds on the 24-bit surface:
// DXT1 pictures, shading, colour patterns, bars, the percent bar and the
// light sweep. Windows-free; everything clips to its rectangle and the surface.

#include <cstdint>

#include "ov/alert/alertdraw.h"

// Decodes one 8-byte DXT1 block into 16 pixels (row order) of blue, green,
// red, plus a mask of pixels that are drawn: bit i clear for index 3 of a
// block whose colour 0 <= colour 1 (transparent: the pixel stays as it is).
uint16_t DnDecodeDxt1Block(const uint8_t block[8], uint8_t out[16][3]);

// A picture: width and height in pixels (multiples of 4) and its blocks.
struct DnPicture {
  uint32_t width;
  uint32_t height;
  const uint8_t* blocks;  // (width / 4) * (height / 4) blocks of 8 bytes
};

enum DnPictureMode { DN_PICTURE_COPY, DN_PICTURE_SHADE };

// Draws whole 4 x 4 blocks from the rectangle's top-left, the picture's
// blocks repeating across and down; a block that does not fit the rectangle
// whole is not drawn. Shade: channel = (surface * picture + 128) / 255.
void DnDrawPicture(const AlertSurface& surface, const AlertRect& rect, const DnPicture& picture, DnPictureMode mode);

// Each row of the rectangle gets the colours (blue, green, red, unused) in
// order, repeating after count pixels. count must be at least 1.
void DnDrawPattern(const AlertSurface& surface, const AlertRect& rect, const uint8_t* colours, uint32_t count);

// value is clamped to 4096 (full).
void DnDrawBar(const AlertSurface& surface, const AlertRect& rect, uint32_t argb, uint32_t value);

// The frame and inner bar of a percent bar (percent clamped to 100); the
// caller draws the text. Returns the clamped percent.
uint32_t DnDrawPercentBar(const AlertSurface& surface, const AlertRect& rect, uint32_t argb, uint32_t percent);

// A diagonal band of light 128 pixels wide ending at position (x + y from the
// rectangle's top-left), lighting pixels whose channels lie between low and
// middle; each channel grows by ramp[63 - d], clamped to 0..255.
void DnDrawLightSweep(const AlertSurface& surface, const AlertRect& rect, uint32_t high, uint32_t middle,
                      uint32_t low, int32_t position);

// A box of the given size centred in the rectangle, kept inside the window.
AlertRect DnControlCentre(const AlertRect& rect, int width, int height, int windowWidth, int windowHeight);
