// The agent panes' bar values and dialogue times; expected values worked
// out from the rules case by case (2048 = a full bar, fixed point rounded
// to nearest).
#include <gtest/gtest.h>

#include <cmath>

#include "ov/ui/game/gmagentbar.h"

namespace {

TEST(GmAgentBar, Values) {
  const float nan = std::nanf("");
  struct {
    const char* what;
    AvCharStat  stat;  // fraction, maximum, regeneration, second fraction, flags
    uint32_t    colour, back;
    float       divisor, minimum, scale;
    bool        numbers;
    GmAgentBar  expected;  // value, lowMax, hasNumber, number, pips, colour, back
  } cases[] = {
      {"live health", {0.5f, 480, 0.25f, 1, 0}, 5, 8, 2, 1, 0, true, {1024, 2048, true, 240, 60, 5, 8}},
      {"dead: number 0", {0, 480, 0, 1, 0x10}, 5, 8, 2, 1, 0, true, {0, 2048, true, 0, 0, 5, 8}},
      {"live: at least the minimum", {0.001f, 100, 0, 1, 0}, 5, 8, 2, 1, 0, true, {2, 2048, true, 1, 0, 5, 8}},
      {"flag 0x20 scaled to 0.8", {0.5f, 100, 0, 1, 0x20}, 5, 8, 2, 1, 0.8f, true, {819, 1638, true, 50, 0, 5, 8}},
      {"energy pips", {0.25f, 60, 0.066f, 1, 0}, 3, 8, 0.33f, 0, 0, true, {512, 2048, true, 15, 12, 3, 8}},
      {"degeneration pips", {1, 600, -0.01f, 1, 0}, 5, 8, 2, 1, 0, true, {2048, 2048, true, 600, -3, 5, 8}},
      {"second fraction below", {0.9f, 10, 0, 0.6f, 0}, 5, 8, 2, 1, 0, true, {1229, 1229, true, 6, 0, 5, 8}},
      {"target pane: no number, no pips", {0.5f, 480, 0.25f, 1, 0}, 5, 7, 2, 1, 0, false, {1024, 2048, false, 0, 0, 5, 7}},
      // From the servers beyond the ranges: clamped, never an assertion.
      {"pips beyond the range", {1, 1e6f, 1e30f, 1, 0}, 5, 8, 2, 1, 0, true, {2048, 2048, true, 1000000, 0x1FFFFF, 5, 8}},
      {"negative pips beyond", {1, 1e6f, -1e30f, 1, 0}, 5, 8, 2, 1, 0, true, {2048, 2048, true, 1000000, -0x1FFFFF, 5, 8}},
      {"fractions beyond 1", {3, 10, 0, 2, 0}, 5, 8, 2, 1, 0, true, {2048, 2048, true, 10, 0, 5, 8}},
      {"no numbers", {nan, nan, nan, nan, 0}, 5, 8, 2, 1, 0, true, {0, 0, true, 1, 0, 5, 8}},
      {"maximum beyond", {1, 1e12f, 0, 1, 0}, 5, 8, 2, 1, 0, true, {2048, 2048, true, 0x3FFFFF, 0, 5, 8}},
  };
  for (const auto& c : cases) {
    const GmAgentBar b = GmAgentBarSet(c.stat, c.colour, c.back, c.divisor, c.minimum, c.scale, c.numbers);
    EXPECT_EQ(b.value, c.expected.value) << c.what;
    EXPECT_EQ(b.lowMax, c.expected.lowMax) << c.what;
    EXPECT_EQ(b.hasNumber, c.expected.hasNumber) << c.what;
    EXPECT_EQ(b.number, c.expected.number) << c.what;
    EXPECT_EQ(b.pips, c.expected.pips) << c.what;
    EXPECT_EQ(b.colour, c.expected.colour) << c.what;
    EXPECT_EQ(b.backColour, c.expected.backColour) << c.what;
    EXPECT_LE(b.value, b.lowMax) << c.what;
  }
  const GmAgentBar r = GmAgentBarReset(2);
  EXPECT_EQ(r.value, 0u);
  EXPECT_EQ(r.lowMax, 2048u);
  EXPECT_FALSE(r.hasNumber);
  EXPECT_EQ(r.pips, 0);
  EXPECT_EQ(r.colour, 2u);
  EXPECT_EQ(r.backColour, 8u);
}

TEST(GmAgentBar, HealthColourAndScale) {
  struct {
    uint32_t flags, colour;
    float    scale;
  } cases[] = {{0, 5, 0}, {0x40 | 0x01 | 0x400, 7, 0}, {0x01 | 0x400, 0, 0}, {0x400, 1, 0}, {0x20, 5, 0.8f},
               {0x10, 5, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(GmAgentHealthColour(c.flags), c.colour) << c.flags;
    EXPECT_EQ(GmAgentHealthScale(c.flags), c.scale) << c.flags;
  }
}

TEST(GmDialogue, Times) {
  // A 40-character line: 1 + 40 x 0.075 = 4 s, shown 5 s.
  const float display = 1.0f + 0.075f * 40;
  EXPECT_NEAR(GmDialogueSecondsShown(display, false), 5.0f, 1e-5);
  EXPECT_NEAR(GmDialogueSecondsShown(6.0f, true), 4.0f, 1e-6);
  EXPECT_NEAR(GmDialogueSecondsShown(3.0f, true), 4.0f, 1e-6);
  // Another line comes 1.5 s into the 5 s: cut to 4 s from its start.
  float restart = 0;
  EXPECT_FALSE(GmDialogueOnNewerLine(1.5f, 5.0f, &restart));
  EXPECT_NEAR(restart, 2.5f, 1e-6);
  // 4 s or more already: out at once.
  EXPECT_TRUE(GmDialogueOnNewerLine(4.0f, 5.0f, &restart));
  EXPECT_TRUE(GmDialogueOnNewerLine(4.5f, 9.0f, &restart));
  // A short line keeps its own time.
  EXPECT_FALSE(GmDialogueOnNewerLine(1.0f, 3.0f, &restart));
  EXPECT_EQ(restart, -1.0f);
}

}  // namespace
