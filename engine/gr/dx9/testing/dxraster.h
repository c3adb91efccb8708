/*
 * Draws flat triangles into a 640 x 480 image on the CPU and compares a frame read back from the
 * device with it. Draw fills the triangles and leaves colour, depth and two marks per pixel in the
 * arrays of Raster; Compare then picks from the marks how strictly to judge a pixel. The arrays
 * build up from call to call, so Draw has to follow the order of the device's draws, with Compare
 * after the last.
 */
#pragma once
// The software rasteriser the read-back tests compare frames with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/gr/dx9/testing/dxdrawkit.h"
#include "engine/gr/dx9/testing/dxwindow.h"

namespace DxDrawKit {

constexpr uint32_t W = 640, H = 480;  // the window fixture's frame

// The software rasteriser: flat triangles, pixel centres at integer
// coordinates, depth LESSEQUAL. Pixels within a pixel of an edge (of a
// triangle or of the clip plane) are marked as the edge band.
struct Raster {
  std::vector<uint32_t> image = std::vector<uint32_t>(W * H);
  std::vector<float>    depth = std::vector<float>(W * H, 1.0f);
  // This mark and blend stay set once written, even when a later solid triangle covers the pixel.
  std::vector<uint8_t>  edge  = std::vector<uint8_t>(W * H);
  std::vector<uint8_t>  blend = std::vector<uint8_t>(W * H);

  enum Mode { SOLID, ALPHA, ADD };
  explicit Raster(uint32_t background) { std::fill(image.begin(), image.end(), background & 0xFFFFFF); }

  // ALPHA weighs by the source's alpha byte, ADD ignores it and saturates. For ALPHA, 0x80FF0000
  // over black gives red 255 * 128 / 255 = 128, so 0x800000; for ADD, 200 + 100 stops at 255.
  static uint32_t Mix(uint32_t src, uint32_t dst, Mode mode) {
    float    a   = (float)(src >> 24) / 255;
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
      float c = (float)(src >> s & 0xFF), d = (float)(dst >> s & 0xFF);
      float v = mode == ALPHA ? c * a + d * (1 - a) : c + d;
      out |= (uint32_t)std::min(255.0f, std::floor(v + 0.5f)) << s;
    }
    return out;
  }

  // With `cull`, triangles counter-clockwise on the screen are dropped, as
  // the device's default cull mode does.
  void Draw(const std::vector<Triangle>& tris, const View& v, Mode mode, bool depthWrite,
            const float* plane = nullptr, bool cull = false) {
    float vp[16];
    DxMatrixMultiply(vp, v.view, v.projection);
    for (const Triangle& t : tris) {
      float sx[3], sy[3], sz[3], iw[3];
      for (int k = 0; k < 3; ++k) {
        float c[4];
        for (int j = 0; j < 4; ++j)
          c[j] = t.p[k][0] * vp[j] + t.p[k][1] * vp[4 + j] + t.p[k][2] * vp[8 + j] + vp[12 + j];
        // There is no near clipping, so every corner must lie in front of the eye. A failure
        // returns from Draw only, with the earlier triangles already in the image.
        ASSERT_GT(c[3], 0.0f);
        iw[k] = 1 / c[3];
        sx[k] = (c[0] * iw[k] + 1) * W / 2;
        sy[k] = (1 - c[1] * iw[k]) * H / 2;
        sz[k] = c[2] * iw[k];
      }
      // Twice the signed area. Screen y runs down, so clockwise is positive: (0, 0), (10, 0), (0,
      // 10) gives 100. Slivers are dropped because the weights divide by this value.
      float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sy[1] - sy[0]) * (sx[2] - sx[0]);
      if (std::fabs(area) < 1e-6f || (cull && area < 0))
        continue;
      // The box is a pixel wider on each side so that band pixels just outside the triangle are
      // visited too.
      int x0 = std::max(0, (int)std::floor(std::min({sx[0], sx[1], sx[2]})) - 1);
      int x1 = std::min((int)W - 1, (int)std::ceil(std::max({sx[0], sx[1], sx[2]})) + 1);
      int y0 = std::max(0, (int)std::floor(std::min({sy[0], sy[1], sy[2]})) - 1);
      int y1 = std::min((int)H - 1, (int)std::ceil(std::max({sy[0], sy[1], sy[2]})) + 1);
      // Barycentric weights of a point, and its plane distance.
      auto weights = [&](float px, float py, float b[3]) {
        for (int k = 0; k < 3; ++k) {
          int i = (k + 1) % 3, j = (k + 2) % 3;
          // Dividing by the signed area cancels the winding, so inside means no negative weight
          // for both windings.
          b[k]  = ((sx[j] - sx[i]) * (py - sy[i]) - (sy[j] - sy[i]) * (px - sx[i])) / area;
        }
      };
      auto distance = [&](float px, float py) {
        float b[3], w = 0, p[3] = {0, 0, 0};
        weights(px, py, b);
        for (int k = 0; k < 3; ++k) {
          w += b[k] * iw[k];
          for (int i = 0; i < 3; ++i)
            p[i] += b[k] * iw[k] * t.p[k][i];
        }
        // Position over w is linear on the screen, position itself is not; dividing by the
        // interpolated 1/w restores the point the plane is tested against.
        return (plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2]) / w + plane[3];
      };
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          size_t at = (size_t)y * W + x;
          // Near any edge of the triangle: the band.
          for (int k = 0; k < 3; ++k) {
            int   j  = (k + 1) % 3;
            float ex = sx[j] - sx[k], ey = sy[j] - sy[k], len2 = ex * ex + ey * ey;
            // The clamp measures to the segment, not its endless line: for the edge (0, 0) to (10,
            // 0), pixel (12, 0) gets u = 1 and distance 2, so it stays unmarked.
            float u  = std::clamp(((x - sx[k]) * ex + (y - sy[k]) * ey) / len2, 0.0f, 1.0f);
            float dx = sx[k] + u * ex - x, dy = sy[k] + u * ey - y;
            if (dx * dx + dy * dy < 1.0f)
              edge[at] = 1;
          }
          float b[3];
          weights((float)x, (float)y, b);
          if (b[0] < 0 || b[1] < 0 || b[2] < 0)
            continue;
          if (plane) {
            float d = distance((float)x, (float)y);
            for (int n = 0; n < 4; ++n) {
              const int ox[4] = {1, -1, 0, 0}, oy[4] = {0, 0, 1, -1};
              // Tested before the clipped side is dropped, so pixels on both sides of the plane
              // are marked.
              if ((distance((float)(x + ox[n]), (float)(y + oy[n])) >= 0) != (d >= 0))
                edge[at] = 1;
            }
            if (d < 0)
              continue;
          }
          float z = b[0] * sz[0] + b[1] * sz[1] + b[2] * sz[2];
          // Equal depth passes, so of two coplanar triangles the later one shows.
          if (z > depth[at])
            continue;
          if (depthWrite)
            depth[at] = z;
          image[at] = mode == SOLID ? t.color & 0xFFFFFF : Mix(t.color, image[at], mode);
          if (mode != SOLID)
            blend[at] = 1;
        }
    }
  }

  // Interior pixels equal (blended ones within 1); band pixels within 1 of
  // the range of their 3 x 3 neighbourhood. Returns the mismatches.
  unsigned Compare(const std::vector<uint32_t>& frame, std::string* first) const {
    unsigned bad = 0;
    for (uint32_t y = 0; y < H; ++y)
      for (uint32_t x = 0; x < W; ++x) {
        size_t   at  = (size_t)y * W + x;
        uint32_t got = frame[at] & 0xFFFFFF, want = image[at];
        bool     ok;
        if (!edge[at]) {
          ok = blend[at] ? DxNearRgb(got, want) : got == want;
        } else {
          ok = true;
          // The range is taken per channel from the expected image: neighbours from 100 to 120
          // accept 99 to 121.
          for (int s = 0; s < 24; s += 8) {
            int lo = 255, hi = 0;
            for (int dy = -1; dy <= 1; ++dy)
              for (int dx = -1; dx <= 1; ++dx) {
                int nx = std::clamp((int)x + dx, 0, (int)W - 1), ny = std::clamp((int)y + dy, 0, (int)H - 1);
                int c  = (int)(image[(size_t)ny * W + nx] >> s & 0xFF);
                lo = std::min(lo, c), hi = std::max(hi, c);
              }
            int c = (int)(got >> s & 0xFF);
            ok &= c >= lo - 1 && c <= hi + 1;
          }
        }
        // The count rises on every mismatch, even with a null first; only the one that finds it at
        // 0 writes the text.
        if (!ok && !bad++ && first) {
          char text[96];
          snprintf(text, sizeof(text), "(%u, %u): 0x%06x, expected 0x%06x%s", x, y, got, want,
                   edge[at] ? " (edge band)" : "");
          *first = text;
        }
      }
    return bad;
  }
};

}  // namespace DxDrawKit

#define EXPECT_FRAME(raster, frame)                                          \
  do {                                                                       \
    std::string first_;                                                      \
    EXPECT_EQ((raster).Compare((frame), &first_), 0u) << "first: " << first_; \
  } while (0)
