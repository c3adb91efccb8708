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
// middle in height) shows in the run's picture NAME: the picture's mean
// colour there is nearer to the run's picture SHOWN, taken with both cards
// in, than to its picture BEFORE, taken before any card faded in. The 3-D
// scene behind the page may move between the pictures (the camera swings
// to the page as it comes): the card's own colour decides, not any change.
inline bool PregameCardShows(const char* name, const char* before, const char* shown, int card) {
  const float boxes[2][4] = {{0.12f, 0.4f, 0.36f, 0.6f}, {0.64f, 0.4f, 0.88f, 0.6f}};
  auto        mean = [&](const char* n, double rgb[3]) {
    uint32_t                    w = 0, h = 0;
    const std::vector<uint32_t> pixels = UiTestPicturePixels(
        (std::filesystem::path(OV_UIHOST_RUN).parent_path() / (std::string(n) + ".bmp")).wstring(), &w, &h);
    MeanColour(pixels, w, h, boxes[card], rgb);
  };
  double rgb[3], none[3], in[3];
  mean(name, rgb);
  mean(before, none);
  mean(shown, in);
  double toNone = 0, toIn = 0;
  for (int c = 0; c < 3; ++c) {
    toNone += std::abs(rgb[c] - none[c]);
    toIn += std::abs(rgb[c] - in[c]);
  }
  return toIn < toNone;
}

struct PregameFade {
  const char* name;
  bool        first, second;  // whether each card shows
};

inline void ExpectPregameFades(std::initializer_list<PregameFade> fades, const char* before, const char* shown) {
  for (const PregameFade& f : fades) {
    EXPECT_EQ(f.first, PregameCardShows(f.name, before, shown, 0)) << f.name;
    EXPECT_EQ(f.second, PregameCardShows(f.name, before, shown, 1)) << f.name;
  }
}

}  // namespace uihost
