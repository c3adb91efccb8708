#pragma once
// What the pregame's uihost tests judge in their pictures: where the PvP or
// roleplaying page's cards stand.
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "ov/ui/testing/uihost_fixture.h"

namespace uihost {

// Whether the page's card (0 at the left, 1 at the right, both about the
// middle in height) shows in the run's picture NAME: the picture there
// differs from the run's picture BEFORE, taken before any card faded in.
inline bool PregameCardShows(const char* name, const char* before, int card) {
  const float boxes[2][4] = {{0.12f, 0.4f, 0.36f, 0.6f}, {0.64f, 0.4f, 0.88f, 0.6f}};
  auto        picture = [](const char* n, uint32_t* w, uint32_t* h) {
    return UiTestPicturePixels(
        (std::filesystem::path(OV_UIHOST_RUN).parent_path() / (std::string(n) + ".bmp")).wstring(), w, h);
  };
  uint32_t                    w = 0, h = 0, bw = 0, bh = 0;
  const std::vector<uint32_t> pixels = picture(name, &w, &h), first = picture(before, &bw, &bh);
  double                      rgb[3], base[3];
  MeanColour(pixels, w, h, boxes[card], rgb);
  MeanColour(first, bw, bh, boxes[card], base);
  double off = 0;
  for (int c = 0; c < 3; ++c)
    off += std::abs(rgb[c] - base[c]);
  return off > 60;
}

struct PregameFade {
  const char* name;
  bool        first, second;  // whether each card shows
};

inline void ExpectPregameFades(std::initializer_list<PregameFade> fades, const char* before) {
  for (const PregameFade& f : fades) {
    EXPECT_EQ(f.first, PregameCardShows(f.name, before, 0)) << f.name;
    EXPECT_EQ(f.second, PregameCardShows(f.name, before, 1)) << f.name;
  }
}

}  // namespace uihost
