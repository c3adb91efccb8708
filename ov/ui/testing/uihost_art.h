#pragma once
// The data set's stand-in art (ov/ui/testdata/gen_uidata.py's pack) found in
// the program's pictures: each picture has an outline, a gradient and a
// corner mark of its own in each corner, so that a region cut at a corner
// shows a texture drawn flipped, turned, shifted by a few pixels or cut
// from the wrong cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ov/main/mainrun_testing.h"
#include "ov/ui/testing/uipicture.h"

namespace uihost {

// Pixels as ARGB rows from the top.
struct ArtPicture {
  uint32_t              w = 0, h = 0;
  std::vector<uint32_t> pixels;
};

// An art file of the pack ("OVUP", file count, then per file {base id, byte
// count, bytes}; the art is 32-bit TGA with its rows from the top), or an
// empty picture.
inline ArtPicture PackArt(uint32_t fileId) {
  ArtPicture                 out;
  const std::vector<uint8_t> pack = MainTestReadBytes(OV_UIDATA_PACK);
  size_t                     at = 8;
  auto                       u32 = [&](size_t i) {
    uint32_t v;
    memcpy(&v, pack.data() + i, 4);
    return v;
  };
  if (pack.size() < 8 || memcmp(pack.data(), "OVUP", 4))
    return out;
  for (uint32_t n = u32(4); n && at + 8 <= pack.size(); --n) {
    const uint32_t id = u32(at), size = u32(at + 4);
    at += 8;
    if (at + size > pack.size())
      return out;
    if (id == fileId && size >= 18) {
      const uint8_t* tga = pack.data() + at;
      const uint32_t w = tga[12] | tga[13] << 8, h = tga[14] | tga[15] << 8;
      if (tga[2] != 2 || tga[16] != 32 || tga[17] != 0x28 || size < 18 + 4ull * w * h)
        return out;
      out.w = w;
      out.h = h;
      out.pixels.resize((size_t)w * h);
      memcpy(out.pixels.data(), tga + 18, out.pixels.size() * 4);
      return out;
    }
    at += size;
  }
  return out;
}

// A texture as floats (r, g, b a texel, rows from the top), to draw at any
// scale.
struct ArtTexture {
  int                w = 0, h = 0;
  std::vector<float> rgb;
  float at(int x, int y, int c) const { return rgb[((size_t)y * w + x) * 3 + c]; }
};

// The picture's texels from (x, y) on, w x h; texels outside wrap round
// (texture coordinates off by a few texels).
inline ArtTexture TextureOf(const ArtPicture& art, int x, int y, int w, int h) {
  ArtTexture t;
  t.w = w;
  t.h = h;
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const int sx = ((x + col) % (int)art.w + (int)art.w) % (int)art.w;
      const int sy = ((y + row) % (int)art.h + (int)art.h) % (int)art.h;
      const uint32_t p = art.pixels[(size_t)sy * art.w + sx];
      for (int s = 16; s >= 0; s -= 8)
        t.rgb.push_back((float)(p >> s & 0xFF));
    }
  return t;
}

inline ArtTexture Flipped(const ArtTexture& t, bool vertically, bool horizontally) {
  ArtTexture out = t;
  for (int y = 0; y < t.h; ++y)
    for (int x = 0; x < t.w; ++x)
      for (int c = 0; c < 3; ++c)
        out.rgb[((size_t)y * t.w + x) * 3 + c] = t.at(horizontally ? t.w - 1 - x : x, vertically ? t.h - 1 - y : y, c);
  return out;
}

// The screen's scales tried.
inline constexpr double kLeastScale = 0.75, kMostScale = 1.25;

// The mean colour difference of the picture's pixels near a corner of a
// drawn quad (0 top left, 3 bottom right; (ax, ay) that corner's point on
// the picture) from the texture drawn there at the scale, filtered
// (bilinear) or nearest: the pixels from the corner inwards whose middles
// show the corner's texels (outline, bevel, mark and some gradient), as
// many for every scale (a smaller window would match more easily): its 10
// x 10 texels at the least scale.
inline double CornerWindow(const std::vector<uint32_t>& picture, int pw, int ph, const ArtTexture& t, int corner,
                           double ax, double ay, double scale, bool smooth, double inset) {
  const int  n = std::max(2, (int)(std::min({10, t.w / 2, t.h / 2}) * kLeastScale) - 1);
  const bool left = corner == 0 || corner == 2, top = corner == 0 || corner == 1;
  const int  px0 = left ? (int)std::ceil(ax - 0.5) : (int)std::floor(ax - 0.5) - n + 1;
  const int  py0 = top ? (int)std::ceil(ay - 0.5) : (int)std::floor(ay - 0.5) - n + 1;
  if (px0 < 0 || py0 < 0 || px0 + n > pw || py0 + n > ph)
    return 255;
  double sum = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const double x = px0 + i + 0.5, y = py0 + j + 0.5;
      double       u = left ? inset + (x - ax) / scale : t.w - inset - (ax - x) / scale;
      double       v = top ? inset + (y - ay) / scale : t.h - inset - (ay - y) / scale;
      float        drawn[3];
      if (smooth) {
        u = std::clamp(u - 0.5, 0.0, t.w - 1.0);
        v = std::clamp(v - 0.5, 0.0, t.h - 1.0);
        const int    u0 = std::min((int)u, t.w - 2), v0 = std::min((int)v, t.h - 2);
        const double fu = u - u0, fv = v - v0;
        for (int c = 0; c < 3; ++c)
          drawn[c] = (float)((t.at(u0, v0, c) * (1 - fu) + t.at(u0 + 1, v0, c) * fu) * (1 - fv) +
                             (t.at(u0, v0 + 1, c) * (1 - fu) + t.at(u0 + 1, v0 + 1, c) * fu) * fv);
      } else {
        const int ui = std::clamp((int)std::floor(u), 0, t.w - 1), vi = std::clamp((int)std::floor(v), 0, t.h - 1);
        for (int c = 0; c < 3; ++c)
          drawn[c] = t.at(ui, vi, c);
      }
      const uint32_t p = picture[(size_t)(py0 + j) * pw + px0 + i];
      for (int c = 0; c < 3; ++c)
        sum += std::fabs((double)(p >> (16 - 8 * c) & 0xFF) - drawn[c]);
    }
  return sum / (3.0 * n * n);
}

struct CornerFit {
  double diff = 255, x = 0, y = 0, scale = 1;
};

// The best showing of the texture's corner drawn with that corner within
// `reach` pixels (by quarters) of (gx, gy), at a scale from `lo` to `hi`,
// its texture coordinates stopping up to a texel short of the picture's
// edge (a grid's corner keeps filtering off the next cell).
inline CornerFit FitCorner(const std::vector<uint32_t>& picture, int pw, int ph, const ArtTexture& t, int corner,
                           double gx, double gy, double lo, double hi, double reach) {
  CornerFit best;
  for (double scale = lo; scale <= hi + 1e-9; scale += 0.01)
    for (double dy = -reach; dy <= reach + 1e-9; dy += 0.25)
      for (double dx = -reach; dx <= reach + 1e-9; dx += 0.25)
        for (bool smooth : {false, true})
          for (double inset : {0.0, 0.5, 1.0}) {
            const double d = CornerWindow(picture, pw, ph, t, corner, gx + dx, gy + dy, scale, smooth, inset);
            if (d < best.diff)
              best = {d, gx + dx, gy + dy, scale};
          }
  return best;
}

// The mean difference of a corner drawn from its art at the screen's scale.
inline constexpr double kCornerMatch = 4.0;

// Where an art file is cut: the whole picture, or a cell of w x h of a sheet
// cut row by row.
struct ArtCut {
  uint32_t fileId;
  int      cellW = 0, cellH = 0, cells = 0, index = 0;
};

// Whether the art (or its cell) shows drawn as a quad whose top-left and
// bottom-right corners lie within two pixels of the box {x0, y0, x1, y1}
// (pixels from the picture's top left), at the screen's scale (0.75 to
// 1.25): each corner's region as the data set's picture has it, and the
// corners together clearly closer to it than to the texture flipped,
// turned, cut three texels off or from another cell. The art may be
// stretched between its corners (a grid of nine). What was found goes to
// the report.
inline bool ArtCornersShow(const std::vector<uint32_t>& picture, uint32_t pw, uint32_t ph, const ArtCut& cut,
                           const double box[4], std::string* report) {
  const ArtPicture art = PackArt(cut.fileId);
  if (art.pixels.empty() || (size_t)pw * ph != picture.size()) {
    *report += " no art " + std::to_string(cut.fileId) + " in the pack, or no picture;";
    return false;
  }
  const int perRow = cut.cellW ? (int)art.w / cut.cellW : 1;
  auto      origin = [&](int index, int* x, int* y) {
    *x = cut.cellW ? index % perRow * cut.cellW : 0;
    *y = cut.cellW ? index / perRow * cut.cellH : 0;
  };
  const int tw = cut.cellW ? cut.cellW : (int)art.w, th = cut.cellW ? cut.cellH : (int)art.h;
  int       x0, y0;
  origin(cut.index, &x0, &y0);
  const ArtTexture texture = TextureOf(art, x0, y0, tw, th);
  std::vector<std::pair<std::string, ArtTexture>> faults = {
      {"flipped vertically", Flipped(texture, true, false)},
      {"flipped horizontally", Flipped(texture, false, true)},
      {"turned half round", Flipped(texture, true, true)},
      {"cut 3 texels right", TextureOf(art, x0 + 3, y0, tw, th)},
      {"cut 3 texels left", TextureOf(art, x0 - 3, y0, tw, th)},
      {"cut 3 texels down", TextureOf(art, x0, y0 + 3, tw, th)},
      {"cut 3 texels up", TextureOf(art, x0, y0 - 3, tw, th)},
  };
  for (int other = 0; other < cut.cells; ++other)
    if (other != cut.index) {
      int ox, oy;
      origin(other, &ox, &oy);
      faults.push_back({"cell " + std::to_string(other), TextureOf(art, ox, oy, tw, th)});
    }
  bool                ok = true;
  double              total = 0;
  std::vector<double> faultTotals(faults.size(), 0);
  char                line[200];
  for (int corner : {0, 3}) {
    const double    gx = corner ? box[2] : box[0], gy = corner ? box[3] : box[1];
    const CornerFit fit = FitCorner(picture, (int)pw, (int)ph, texture, corner, gx, gy, kLeastScale, kMostScale, 2.0);
    total += fit.diff;
    ok = ok && fit.diff <= kCornerMatch;
    // Each fault gets the same search: the picture must be clearly closer
    // to the art than to any of them.
    for (size_t f = 0; f < faults.size(); ++f)
      faultTotals[f] +=
          FitCorner(picture, (int)pw, (int)ph, faults[f].second, corner, gx, gy, kLeastScale, kMostScale, 2.0).diff;
    snprintf(line, sizeof line, " art %u corner %d at (%.2f, %.2f) scale %.2f: %.1f;", cut.fileId, corner, fit.x,
             fit.y, fit.scale, fit.diff);
    *report += line;
  }
  size_t nearest = 0;
  for (size_t f = 1; f < faults.size(); ++f)
    nearest = faultTotals[f] < faultTotals[nearest] ? f : nearest;
  snprintf(line, sizeof line, " the nearest fault, %s: %.1f against %.1f;", faults[nearest].first.c_str(),
           faultTotals[nearest], total);
  *report += line;
  return ok && total * 2 < faultTotals[nearest];
}

inline void ExpectArtCorners(const std::vector<uint32_t>& picture, uint32_t pw, uint32_t ph, const ArtCut& cut,
                             const double box[4], const std::string& what) {
  std::string report;
  EXPECT_TRUE(ArtCornersShow(picture, pw, ph, cut, box, &report))
      << what << ": the art's corners do not show as the data set has them;" << report;
}

// The box of pixels within `tolerance` of the art's dominant colour (its
// body's middle) in every channel, within the box {x0, y0, x1, y1}, grown by
// its outline and bevel at scale 1; false when none shows.
inline bool ArtBodyBox(const std::vector<uint32_t>& picture, uint32_t pw, uint32_t ph, const ArtCut& cut,
                       const int within[4], double box[4], int tolerance = 10) {
  const ArtPicture art = PackArt(cut.fileId);
  if (art.pixels.empty())
    return false;
  const int      tw = cut.cellW ? cut.cellW : (int)art.w, th = cut.cellW ? cut.cellH : (int)art.h;
  const int      perRow = cut.cellW ? (int)art.w / cut.cellW : 1;
  const int      cx = cut.cellW ? cut.index % perRow * cut.cellW : 0, cy = cut.cellW ? cut.index / perRow * cut.cellH : 0;
  const uint32_t colour = art.pixels[(size_t)(cy + th / 2) * art.w + cx + tw / 2];
  int            x0 = (int)pw, y0 = (int)ph, x1 = -1, y1 = -1;
  for (int y = within[1]; y < within[3] && y < (int)ph; ++y)
    for (int x = within[0]; x < within[2] && x < (int)pw; ++x) {
      const uint32_t p = picture[(size_t)y * pw + x];
      bool           close = true;
      for (int s = 0; s < 24 && close; s += 8)
        close = std::abs((int)(p >> s & 0xFF) - (int)(colour >> s & 0xFF)) <= tolerance;
      if (close) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + 1);
        y1 = std::max(y1, y + 1);
      }
    }
  if (x1 < 0)
    return false;
  const int frame = std::min(tw, th) >= 32 ? 2 : 1;
  box[0] = x0 - frame;
  box[1] = y0 - frame;
  box[2] = x1 + frame;
  box[3] = y1 + frame;
  return true;
}

// Expects at least one of the arts, found by its colour within the box
// {x0, y0, x1, y1} of the picture (the whole picture by default), to show
// its corners as the data set has them (ArtCornersShow).
inline void ExpectArtCornersAmong(const std::vector<uint32_t>& picture, uint32_t pw, uint32_t ph,
                                  const std::vector<ArtCut>& arts, const std::string& what,
                                  const int* within = nullptr) {
  const int   whole[4] = {0, 0, (int)pw, (int)ph};
  std::string report;
  for (const ArtCut& cut : arts) {
    double box[4];
    if (!ArtBodyBox(picture, pw, ph, cut, within ? within : whole, box)) {
      report += " art " + std::to_string(cut.fileId) + " not shown;";
      continue;
    }
    if (ArtCornersShow(picture, pw, ph, cut, box, &report))
      return;
  }
  ADD_FAILURE() << what << ": no art shows its corners as the data set has them;" << report;
}

// A picture the run wrote beside it: NAME.bmp, or NAME.raw (its read-back:
// {width, height}, then ARGB rows from the top).
inline std::vector<uint32_t> RunPicture(const std::string& name, uint32_t* w, uint32_t* h) {
  const std::filesystem::path folder = std::filesystem::path(OV_UIHOST_RUN).parent_path();
  std::vector<uint32_t>       pixels = UiTestPicturePixels((folder / (name + ".bmp")).wstring(), w, h);
  if (pixels.empty()) {
    const std::vector<uint8_t> raw = MainTestReadBytes(folder / (name + ".raw"));
    if (raw.size() >= 8) {
      memcpy(w, raw.data(), 4);
      memcpy(h, raw.data() + 4, 4);
      pixels.resize((raw.size() - 8) / 4);
      memcpy(pixels.data(), raw.data() + 8, pixels.size() * 4);
    }
  }
  return pixels;
}

// ExpectArtCornersAmong on a picture the run wrote (RunPicture), the arts
// looked for within the box {x0, y0, x1, y1} of it or anywhere.
inline void ExpectRunPictureArt(const std::string& name, const std::vector<ArtCut>& arts,
                                const int* within = nullptr) {
  uint32_t                    w = 0, h = 0;
  const std::vector<uint32_t> pixels = RunPicture(name, &w, &h);
  ASSERT_FALSE(pixels.empty()) << name;
  ExpectArtCornersAmong(pixels, w, h, arts, name, within);
}

}  // namespace uihost
