/*
 * Paints straight into the surface's blue, green, red bytes or, for the bars, through the shared
 * fill and frame calls. The direct painters first cut the rectangle to the surface and loop over
 * what is left, but they count blocks, colours and diagonals from the uncut rectangle, so that
 * clipping hides pixels without shifting the image. Pictures are decoded block by block as they
 * are drawn, and nothing is kept between calls.
 */
#include "ov/download/dndraw.h"

#include <algorithm>
#include <cstdlib>

#include "base/rtl/err.h"

namespace {

void Expand565(uint16_t c, unsigned rgb[3]) {
  unsigned r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
  // The top bits are added again at the bottom so that the range ends stay exact: 31 becomes 248 +
  // 7 = 255, and 0 stays 0.
  rgb[0] = b * 8 + b / 4;
  rgb[1] = g * 4 + g / 16;
  rgb[2] = r * 8 + r / 4;
}

uint8_t* PixelAt(const AlertSurface& s, int x, int y) {
  return s.bits + (intptr_t)y * s.stride + (intptr_t)x * 3;
}

}  // namespace

uint16_t DnDecodeDxt1Block(const uint8_t block[8], uint8_t out[16][3]) {
  uint16_t c0 = (uint16_t)(block[0] | block[1] << 8);
  uint16_t c1 = (uint16_t)(block[2] | block[3] << 8);
  uint32_t bits = (uint32_t)block[4] | (uint32_t)block[5] << 8 | (uint32_t)block[6] << 16 | (uint32_t)block[7] << 24;
  unsigned colours[4][3];
  Expand565(c0, colours[0]);
  Expand565(c1, colours[1]);
  // The order of the two stored colours picks the block's kind: two blended colours when the first
  // is larger, otherwise one blend and a transparent index.
  bool four = c0 > c1;
  for (int c = 0; c < 3; ++c) {
    unsigned a = colours[0][c], b = colours[1][c];
    if (four) {
      // Adding 1 before dividing by 3 rounds to nearest: 10 and 0 give 21 / 3 = 7, where 20 / 3
      // would give 6.
      colours[2][c] = (2 * a + b + 1) / 3;
      colours[3][c] = (a + 2 * b + 1) / 3;
    } else {
      colours[2][c] = (a + b + 1) / 2;
      colours[3][c] = 0;
    }
  }
  uint16_t mask = 0;
  for (int i = 0; i < 16; ++i) {
    // Two bits per pixel, lowest first, so pixel 0 is in bits 0 and 1.
    unsigned index = (bits >> (2 * i)) & 3;
    for (int c = 0; c < 3; ++c)
      out[i][c] = (uint8_t)colours[index][c];
    if (four || index != 3)
      mask |= (uint16_t)(1u << i);
  }
  return mask;
}

void DnDrawPicture(const AlertSurface& surface, const AlertRect& rect, const DnPicture& picture,
                   DnPictureMode mode) {
  // A picture under 4 pixels either way has no whole block, and the remainders below would divide
  // by zero.
  unsigned across = picture.width / 4, down = picture.height / 4;
  if (!across || !down || !picture.blocks)
    return;
  AlertRect clip = AlertClip(surface, rect);
  if (clip.right <= clip.left || clip.bottom <= clip.top)
    return;
  // Counted from the uncut rectangle and rounded down: 14 pixels hold 3 blocks, and the last 2
  // pixels stay untouched.
  int blocksX = (rect.right - rect.left) / 4, blocksY = (rect.bottom - rect.top) / 4;
  for (int by = 0; by < blocksY; ++by) {
    int y0 = rect.top + by * 4;
    if (y0 + 4 <= clip.top || y0 >= clip.bottom)
      continue;
    for (int bx = 0; bx < blocksX; ++bx) {
      int x0 = rect.left + bx * 4;
      if (x0 + 4 <= clip.left || x0 >= clip.right)
        continue;
      const uint8_t* block = picture.blocks + ((size_t)(by % down) * across + (size_t)(bx % across)) * 8;
      uint8_t px[16][3];
      uint16_t mask = DnDecodeDxt1Block(block, px);
      for (int i = 0; i < 16; ++i) {
        int x = x0 + (i & 3), y = y0 + (i >> 2);
        // A block may straddle the clip edge, so each pixel is tested again.
        if (!(mask >> i & 1) || x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
          continue;
        uint8_t* p = PixelAt(surface, x, y);
        // In shade mode a picture channel of 255 leaves the surface as it is, and 0 makes it
        // black.
        for (int c = 0; c < 3; ++c)
          p[c] = mode == DN_PICTURE_SHADE ? (uint8_t)((p[c] * px[i][c] + 128) / 255) : px[i][c];
      }
    }
  }
}

void DnDrawPattern(const AlertSurface& surface, const AlertRect& rect, const uint8_t* colours, uint32_t count) {
  ASSERTMSG(count >= 1, "patternCount");
  AlertRect clip = AlertClip(surface, rect);
  for (int y = clip.top; y < clip.bottom; ++y) {
    uint8_t* p = PixelAt(surface, clip.left, y);
    for (int x = clip.left; x < clip.right; ++x, p += 3) {
      const uint8_t* c = colours + (size_t)((x - rect.left) % count) * 4;
      p[0] = c[0], p[1] = c[1], p[2] = c[2];
    }
  }
}

void DnDrawBar(const AlertSurface& surface, const AlertRect& rect, uint32_t argb, uint32_t value) {
  value = std::min<uint32_t>(value, 4096);
  int64_t width = std::max(rect.right - rect.left, 0);
  // The product is taken in 64 bits. A width of 13 at value 1000 gives 13000 / 4096 = 3 pixels.
  int right = rect.left + (int)(width * value / 4096);
  AlertFillRect(surface, {rect.left, rect.top, right, rect.bottom}, argb);
}

uint32_t DnDrawPercentBar(const AlertSurface& surface, const AlertRect& rect, uint32_t argb, uint32_t percent) {
  percent = std::min<uint32_t>(percent, 100);
  AlertFrameRect(surface, rect, 2, argb);
  int64_t inner = std::max(rect.right - rect.left - 4, 0);
  // The bar lies inside the 2-pixel frame. 37 percent of an inner width of 12 is (444 + 50) / 100
  // = 4 pixels; a rectangle too narrow for the frame gets no bar.
  int right = std::min(rect.left + 2 + (int)((percent * inner + 50) / 100), rect.right - 2);
  if (right > rect.left + 2)
    AlertFillRect(surface, {rect.left + 2, rect.top + 2, right, rect.bottom - 2}, argb);
  return percent;
}

void DnDrawLightSweep(const AlertSurface& surface, const AlertRect& rect, uint32_t high, uint32_t middle,
                      uint32_t low, int32_t position) {
  int ramp[3][64];
  for (int c = 0; c < 3; ++c) {
    int h = (int)((high >> (8 * c)) & 0xFF), m = (int)((middle >> (8 * c)) & 0xFF);
    // The gain runs from 0 at k = 0 to high - middle at k = 63, and is negative where high is the
    // darker.
    for (int k = 0; k < 64; ++k)
      ramp[c][k] = (h - m) * k / 63;
  }
  AlertRect clip = AlertClip(surface, rect);
  // Widened so that pos - 128 cannot overflow for a very low position.
  int64_t pos = position;
  for (int y = clip.top; y < clip.bottom; ++y) {
    for (int x = clip.left; x < clip.right; ++x) {
      int64_t s = (int64_t)(x - rect.left) + (y - rect.top);
      if (s <= pos - 128 || s >= pos)
        continue;
      uint8_t* p = PixelAt(surface, x, y);
      bool inside = true;
      for (int c = 0; c < 3 && inside; ++c) {
        int lo = (int)((low >> (8 * c)) & 0xFF), mid = (int)((middle >> (8 * c)) & 0xFF);
        inside = p[c] >= lo && p[c] <= mid;
      }
      if (!inside)
        continue;
      // The distance from the band's centre line: at pos - 64 the gain is full, at pos - 1 and pos
      // - 127 it is 0.
      int d = (int)std::min<int64_t>(std::llabs(s - (pos - 64)), 63);
      for (int c = 0; c < 3; ++c)
        p[c] = (uint8_t)std::clamp(p[c] + ramp[c][63 - d], 0, 255);
    }
  }
}

AlertRect DnControlCentre(const AlertRect& rect, int width, int height, int windowWidth, int windowHeight) {
  auto place = [](int start, int extent, int box, int window, int* from, int* to) {
    // The far edge is corrected before the near one, so the start is never negative. A box of 512
    // centred on 258 in a window of 500 starts at 2, moves to -12, then to 0, and is cut to 500.
    int a = start + extent / 2 - box / 2;
    if (a + box > window)
      a = window - box;
    int b = a + box;
    if (a < 0) {
      a = 0;
      b = std::min(box, window);
    }
    *from = a, *to = b;
  };
  AlertRect out;
  place(rect.left, rect.right - rect.left, width, windowWidth, &out.left, &out.right);
  place(rect.top, rect.bottom - rect.top, height, windowHeight, &out.top, &out.bottom);
  return out;
}
