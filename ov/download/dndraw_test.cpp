/*
 * Checks the drawing code byte by byte against stored results and by rules of its own. The first
 * test runs each named operation on a fresh small surface and compares every byte with the table
 * from the included file. The second decodes stored blocks and compares them with Pillow's pixels
 * for the same blocks. The others cover the fatal empty pattern, the placing of a box in a window,
 * and drawing that must stay inside a surface set in a larger buffer.
 */
#include "ov/download/dndraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dndraw_expect.inc"

namespace {

constexpr int kW = 16, kH = 8;

// The start bytes differ by column, row and channel, so a write that lands in the wrong place
// shows up. The largest is 105 + 91 + 58 = 254, so the mask cuts nothing. A view points into bytes
// and is good only while its Surface lives.
struct Surface {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kW * kH * 3);
  Surface() {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        for (int c = 0; c < 3; ++c)
          bytes[(y * kW + x) * 3 + c] = (uint8_t)((x * 7 + y * 13 + c * 29) & 0xFF);
  }
  AlertSurface View() { return {bytes.data(), kW, kH, kW * 3}; }
};

// Two blocks of 8 bytes, which is what the 8 by 4 picture below needs.
const uint8_t kPicture[] = {0x1f, 0x00, 0xe0, 0x07, 0x1b, 0x1b, 0x1b, 0x1b,
                            0xe0, 0x07, 0xf8, 0xff, 0xe4, 0xe4, 0xe4, 0xe4};

TEST(DnDraw, PixelsEqualTheScriptsModel) {
  // The pattern copies three bytes of each four, so the 0xEE must not reach the surface.
  const uint8_t c1[] = {1, 2, 3, 0xEE};
  const uint8_t c3[] = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
  DnPicture pic{8, 4, kPicture};
  // Names and order must match kDrawExpect: a new operation needs its entry at the same index
  // there.
  std::vector<std::pair<std::string, std::function<void(const AlertSurface&)>>> ops = {
      {"fill_clipped", [](auto& s) { AlertFillRect(s, {2, 1, 30, 6}, 0x80FF4010); }},
      {"fill_alpha_1", [](auto& s) { AlertFillRect(s, {-3, -3, 9, 9}, 0x01FFFFFF); }},
      {"fill_alpha_254", [](auto& s) { AlertFillRect(s, {0, 0, 16, 8}, 0xFE0000FF); }},
      {"frame_2", [](auto& s) { AlertFrameRect(s, {1, 1, 15, 7}, 2, 0xC0204060); }},
      {"dotted", [](auto& s) { AlertDottedRect(s, {1, 1, 12, 7}, 0xFF000000); }},
      {"dotted_clipped", [](auto& s) { AlertDottedRect(s, {-1, 2, 20, 12}, 0xFF000000); }},
      {"button_up", [](auto& s) { AlertDrawButtonFace(s, {1, 1, 15, 8}, 0xFFECE9D8, false, false); }},
      {"button_up_border", [](auto& s) { AlertDrawButtonFace(s, {1, 1, 15, 8}, 0xFFECE9D8, false, true); }},
      {"button_pressed", [](auto& s) { AlertDrawButtonFace(s, {1, 1, 15, 8}, 0xFFECE9D8, true, false); }},
      {"button_pressed_border", [](auto& s) { AlertDrawButtonFace(s, {1, 1, 15, 8}, 0xFFECE9D8, true, true); }},
      {"bar_5000", [](auto& s) { DnDrawBar(s, {1, 1, 14, 5}, 0xFF00FF00, 5000); }},
      {"bar_1000", [](auto& s) { DnDrawBar(s, {1, 1, 14, 5}, 0xFF00FF00, 1000); }},
      {"percent_150", [](auto& s) { EXPECT_EQ(100u, DnDrawPercentBar(s, {0, 0, 16, 8}, 0xFF3366CC, 150)); }},
      {"percent_37", [](auto& s) { DnDrawPercentBar(s, {0, 0, 16, 8}, 0xFF3366CC, 37); }},
      {"pattern_1", [&](auto& s) { DnDrawPattern(s, {1, 1, 15, 7}, c1, 1); }},
      {"pattern_3", [&](auto& s) { DnDrawPattern(s, {1, 1, 15, 7}, c3, 3); }},
      {"sweep",
       [](auto& s) {
         // The fill puts all channels between the sweep's low and middle, so the range test passes
         // everywhere. With position 20 the centre line is at -44: the top-left pixel is 44 away
         // and gains 19, and from diagonal 19 on nothing changes.
         AlertFillRect(s, {0, 0, 16, 8}, 0xFFB07030);
         DnDrawLightSweep(s, {0, 0, 16, 8}, 0xFFFFFFFF, 0xFFC0C0C0, 0xFF202020, 20);
       }},
      {"sweep_low_high", [](auto& s) { DnDrawLightSweep(s, {0, 0, 16, 8}, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 12); }},
      {"picture", [&](auto& s) { DnDrawPicture(s, {1, 1, 15, 7}, pic, DN_PICTURE_COPY); }},
      {"picture_shade", [&](auto& s) { DnDrawPicture(s, {1, 1, 15, 7}, pic, DN_PICTURE_SHADE); }},
      {"picture_narrow", [&](auto& s) { DnDrawPicture(s, {1, 1, 4, 7}, pic, DN_PICTURE_COPY); }},
  };
  // Checked first, as the loop uses one index for both lists.
  ASSERT_EQ(std::size(kDrawExpect), ops.size());
  for (size_t i = 0; i < ops.size(); ++i) {
    ASSERT_EQ(ops[i].first, kDrawExpect[i].name);
    Surface s;
    ops[i].second(s.View());
    for (int p = 0; p < kW * kH * 3; ++p)
      ASSERT_EQ(kDrawExpect[i].pixels[p], s.bytes[p]) << ops[i].first << " x " << p / 3 % kW << " y " << p / 3 / kW;
  }
}

TEST(DnDraw, Dxt1BlocksDecodeAsPillowDoes) {
  size_t blocks = sizeof(kDxt1Blocks) / 8;
  // The expected pixels are stored in rows across the whole image, not block by block, so each
  // block pixel is turned into an image position below.
  int across = kDxt1BlocksAcross, width = across * 4;
  int transparent = 0;
  for (size_t b = 0; b < blocks; ++b) {
    uint8_t px[16][3];
    uint16_t mask = DnDecodeDxt1Block(kDxt1Blocks + b * 8, px);
    for (int i = 0; i < 16; ++i) {
      int x = (int)(b % across) * 4 + i % 4, y = (int)(b / across) * 4 + i / 4;
      const uint8_t* rgba = kDxt1PillowRgba + (y * width + x) * 4;
      bool drawn = mask >> i & 1;
      ASSERT_EQ(rgba[3] == 255, drawn) << "block " << b << " pixel " << i;
      if (!drawn) {
        ++transparent;
        continue;
      }
      // Pillow truncates the interpolated colours where this decoder rounds
      // to nearest: the end colours are equal, the others within one step.
      const uint8_t* block = kDxt1Blocks + b * 8;
      // The index is read again from the block, one byte per row of four pixels, because only the
      // blended colours, 2 and 3, are allowed a difference.
      unsigned index = (unsigned)(block[4 + i / 4] >> (2 * (i % 4))) & 3;
      int slack = index >= 2 ? 1 : 0;
      for (int c = 0; c < 3; ++c) {
        // The decoder writes blue first and the table red first, hence 2 - c. The difference has
        // one sign, since rounding to nearest is never below truncating: 20 / 3 gives 7 here and 6
        // there.
        int diff = (int)px[i][2 - c] - rgba[c];
        EXPECT_TRUE(diff >= 0 && diff <= slack) << "block " << b << " pixel " << i << " channel " << c;
      }
    }
  }
  EXPECT_GT(transparent, 0);  // the three-colour order was met
}

TEST(DnDraw, PatternOfNoColoursIsFatal) {
  Surface s;
  uint8_t c[4] = {};
  // The assertion's text is matched, so a crash from dividing by a count of 0 would not pass.
  EXPECT_DEATH(DnDrawPattern(s.View(), {0, 0, 4, 4}, c, 0), "patternCount");
}

TEST(DnDraw, CentreKeepsTheBoxInTheWindow) {
  struct Case {
    AlertRect rect;
    int w, h;
    AlertRect want;
  } cases[] = {
      {{28, 50, 488, 186}, 460, 136, {28, 50, 488, 186}},
      {{28, 50, 488, 186}, 512, 360, {0, 0, 500, 360}},      // too large: moved back, then to 0
      {{400, 300, 500, 400}, 200, 100, {300, 300, 500, 400}},  // past the right edge
      {{0, 0, 100, 100}, 700, 50, {0, 25, 500, 75}},         // wider than the window
  };
  for (const Case& c : cases) {
    // The window is 500 by 400. In the third case the left edge starts at 400 + 50 - 100 = 350,
    // and since 350 + 200 passes 500 it moves back to 300.
    AlertRect r = DnControlCentre(c.rect, c.w, c.h, 500, 400);
    EXPECT_EQ(c.want.left, r.left);
    EXPECT_EQ(c.want.top, r.top);
    EXPECT_EQ(c.want.right, r.right);
    EXPECT_EQ(c.want.bottom, r.bottom);
  }
}

TEST(DnDraw, SurfaceOutsideTheWindowIsNotTouched) {
  // A surface inside a larger buffer: drawing past its edges must leave the
  // bytes around it alone.
  std::vector<uint8_t> buffer(20 * 12 * 3, 0x5A);
  // The surface starts 2 pixels in and 2 rows down and keeps the buffer's stride, which leaves a
  // border 2 pixels wide on all four sides.
  AlertSurface inner{buffer.data() + (2 * 20 + 2) * 3, 16, 8, 20 * 3};
  DnPicture pic{8, 4, kPicture};
  AlertFillRect(inner, {-10, -10, 40, 40}, 0xFF000000);
  AlertFrameRect(inner, {-1, -1, 17, 9}, 3, 0xFF000000);
  // From -6 the blocks start at -6, -2, 2 and so on: the first lies wholly outside, while the
  // second straddles the edge and relies on the test of each pixel.
  DnDrawPicture(inner, {-6, -6, 40, 40}, pic, DN_PICTURE_COPY);
  DnDrawLightSweep(inner, {-50, -50, 50, 50}, 0xFFFFFFFF, 0xFFFFFFFF, 0, 100);
  DnDrawBar(inner, {-5, -5, 30, 30}, 0xFF000000, 4096);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x)
      if (x < 2 || x >= 18 || y < 2 || y >= 10) {
        // Only the border is compared; what the calls draw inside the surface is not checked here.
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(0x5A, buffer[(y * 20 + x) * 3 + c]) << x << "," << y;
      }
}

}  // namespace
