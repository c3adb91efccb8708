// The mission HUD's rules against the tables of testdata/gen_missionhud.py,
// which works every value out from the rules as written; and the rules'
// answers to server values the frames could not use.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ov/ui/game/mission/missionhud.h"

namespace {
// These structs come before the include because its tables are made of them; changing the fields
// here means changing the generator's output too.
struct BarCase {
  float w, h;
  double bar;
};
// packed holds the show time in the upper 16 bits and the fade in the lower: 4 s and 2 s give
// 0x00040002.
struct LabelTimeCase {
  float    show, fade;
  uint32_t packed;
};
struct MapSubCase {
  uint32_t kind, text;
};
struct MapShownCase {
  uint32_t mission;
  bool     game;
  uint32_t kind;
  bool     shown;
};
// f is the bit set of the party wait message; flags and timer are what the finished record must
// hold.
struct PartyWaitCase {
  uint32_t f, seconds, flags, timer;
};
struct ClockLineCase {
  uint32_t a, b;
  bool     outpost;
  uint32_t kind;
  bool     waiting, leader;
  uint32_t flags, timer;
};
// The clock starts at start and takes steps of a quarter second; t, shown and flagsAfter are its
// state after the last one.
struct ClockRunCase {
  uint32_t type;
  double   start;
  uint32_t flags, steps;
  double   t;
  uint32_t shown, flagsAfter;
};
// A line's four numbers are x, y, width and height, since the layout keeps sizes in the x1 and y1
// of its rectangles. Of box only the origin is compared.
struct PaneCase {
  float w, h;
  float sizes[3][2];
  bool  present[3];
  float bw, bh;
  bool  wide, boxes;
  float line[3][4];
  float band;
  float box[4];
  float measure[2];
};
struct ContainerCase {
  float    cx, cy, rw, rh, w, h;
  uint32_t flags, box;
  float    bh, x, y;
};
struct BoxCase {
  bool  title;
  float th;
  bool  value;
  float vh, vw;
  bool  icon, tip;
  float w, height, valueLeft;
};
struct IconCase {
  uint32_t icon;
  bool     valid;
};
struct FlashCase {
  uint32_t side;
  float    x0, y0, x1, y1, x, y, size;
};
// The spring starts at rest at 0 and runs for the given seconds at fps steps a second.
struct SpringCase {
  double   target;
  uint32_t fps;
  double   seconds, shown, velocity;
};
struct FixedCase {
  float    value;
  uint32_t fixed;
};
struct ItemCase {
  float w, h;
  bool  lower, left;
  float before, iw, ih, x, y;
};
// action counts only where model is not GM_COMPLETE_MODEL_NONE; the test leaves it unchecked
// otherwise.
struct CompletionCase {
  uint32_t msg, world;
  bool     mode;
  uint32_t medal, held, gained, model, action;
  bool     post;
};
// Only the first count entries of p are compared.
struct RewardCase {
  uint32_t a1, a2, a3, text, count, p[3];
};
#include "missionhud_cases.inc"

// Every ordered comparison with NaN is false, which the rules use by writing tests such as !(t >
// 0) to catch it along with 0 and negatives.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
}  // namespace

TEST(GmMissionHud, LetterBoxBarsFollowTheScreensShape) {
  for (const BarCase& c : kBars)
    EXPECT_NEAR(GmCineBarHeight(c.w, c.h), c.bar, 1e-3 * c.h) << c.w << " x " << c.h;
  // 4:3 gives 0.14 H each; wider than 1.85:1 gives H / 16.
  EXPECT_NEAR(GmCineBarHeight(1024, 768) / 768, 0.14, 0.001);
  // 1080 - 2560 / 1.85 is about -304, so the lower limit of 1080 / 8 = 135 applies, and half of
  // that is 67.5 for each bar.
  EXPECT_FLOAT_EQ(GmCineBarHeight(2560, 1080), 1080.0f / 16);
  // A width that is no number and a height of 0 both give no bars, without a division or
  // comparison that could pass the NaN on.
  EXPECT_EQ(GmCineBarHeight(kNan, 768), 0);
  EXPECT_EQ(GmCineBarHeight(1024, 0), 0);
}

TEST(GmMissionHud, CutSceneChildrenSitInTheBars) {
  // The arguments are the layer's size, the root's size, the skip button's width, the count's
  // width and height, and the subtitle's width and height. The bar is (800 - 1000 / 1.85) / 2,
  // about 129.7.
  const GmCineLayout l = GmCineArrange(1000, 800, 1000, 800, 120, 60, 20, 400, 30);
  const float        b = GmCineBarHeight(1000, 800);
  EXPECT_FLOAT_EQ(l.bar, b);
  // y grows upwards: the bottom bar starts at 0 and the top one a bar's height below 800.
  EXPECT_FLOAT_EQ(l.bottomBar.y0, 0);
  EXPECT_FLOAT_EQ(l.topBar.y0, 800 - b);
  EXPECT_FLOAT_EQ(l.skipX, 880);  // the bottom right corner
  EXPECT_FLOAT_EQ(l.skipY, 0);
  // Centred by width: (1000 - 60) / 2 = 470 here, and (1000 - 400) / 2 = 300 for the subtitle.
  EXPECT_FLOAT_EQ(l.countX, 470);
  // The count is centred in the top bar, half its height of 20 below the bar's middle; the
  // subtitle sits likewise in the bottom bar with half of 30.
  EXPECT_FLOAT_EQ(l.countY, 800 - b / 2 - 10);
  EXPECT_FLOAT_EQ(l.subtitleX, 300);
  EXPECT_FLOAT_EQ(l.subtitleY, b / 2 - 15);
  EXPECT_FLOAT_EQ(l.subtitleMaxWidth, 800);
}

TEST(GmMissionHud, FadesFromTheServerAreMadeSafe) {
  // 15 is the last mode passed through and 16 the first replaced by 7, so both sides of the limit
  // are covered.
  const struct {
    uint32_t mode, op;
  } ops[] = {{0, 0}, {7, 7}, {15, 15}, {16, 7}, {23, 7}, {24, 7}, {0xFFFFFFFF, 7}};
  for (const auto& c : ops)
    EXPECT_EQ(GmCineFadeOp(c.mode), c.op) << c.mode;
  // Only finite times above 0 are kept; the rest give 0, an immediate change, rather than a fade
  // that never ends.
  const struct {
    float in, out;
  } times[] = {{0.5f, 0.5f}, {0, 0}, {-2, 0}, {kNan, 0}, {kInf, 0}, {-kInf, 0}, {3, 3}};
  for (const auto& c : times)
    EXPECT_EQ(GmCineFadeSeconds(c.in), c.out) << c.in;
}

TEST(GmMissionHud, LabelTimesArePackedWithoutSpilling) {
  for (const LabelTimeCase& c : kLabelTimes) {
    const uint32_t p = GmLabelPackTimes(c.show, c.fade);
    EXPECT_EQ(p, c.packed) << c.show << " " << c.fade;
    EXPECT_EQ(GmLabelPackedShow(p), c.packed >> 16);
    EXPECT_EQ(GmLabelPackedFade(p), c.packed & 0xFFFF);
  }
  // A title of 4,294,967,295 ms keeps its fade of 2 s.
  EXPECT_EQ(GmLabelPackedFade(GmLabelPackTimes(4294967295u / 1000.0f, 2)), 2u);
  EXPECT_EQ(GmLabelPackTimes(kNan, kNan), 0u);
  // 0, negative times and NaN all fail the test for a positive time and get the default of 4
  // seconds.
  EXPECT_EQ(GmLabelShowTime(0), 4);
  EXPECT_EQ(GmLabelShowTime(-1), 4);
  EXPECT_EQ(GmLabelShowTime(kNan), 4);
  EXPECT_EQ(GmLabelShowTime(5000), 5000);
  // The large style, 8, needs both a sub text and its flag; either one missing gives 9.
  EXPECT_EQ(GmLabelSubStyle(true, true), 8u);
  EXPECT_EQ(GmLabelSubStyle(true, false), 9u);
  EXPECT_EQ(GmLabelSubStyle(false, true), 9u);
  float textY, subY;
  // The sub text is the lower of the two: the text starts at 164 + 20 + 12 = 196, above the sub
  // text's height and the gap.
  GmLabelArrange(400, 40, 20, &textY, &subY);
  EXPECT_FLOAT_EQ(subY, 164);  // (400 - 72) / 2
  EXPECT_FLOAT_EQ(textY, 196);
}

TEST(GmMissionHud, MapNamesAndTheirSubTexts) {
  for (const MapSubCase& c : kMapSubTexts)
    EXPECT_EQ(GmLabelMapSubText(c.kind), c.text) << c.kind;
  for (const MapShownCase& c : kMapShown)
    EXPECT_EQ(GmLabelMapNameShown(c.mission, c.game, c.kind), c.shown) << c.mission << " " << c.game << " " << c.kind;
}

TEST(GmMissionHud, StatusLineRecords) {
  const wchar_t* text = L"x";
  // The line id and seconds must pass through unchanged whatever the bits; 9 is just a value to
  // recognise. The text pointer is compared, not the characters.
  for (const PartyWaitCase& c : kPartyWait) {
    const GmStatusLineRecord r = GmStatusPartyWaitLine(text, c.f, 9, c.seconds);
    EXPECT_EQ(r.flags, c.flags) << c.f;
    EXPECT_EQ(r.timerType, c.timer) << c.f;
    EXPECT_EQ(r.clockSeconds, c.seconds);
    EXPECT_EQ(r.lineId, 9u);
    EXPECT_EQ(r.text, text);
  }
  for (const ClockLineCase& c : kClockLine) {
    const GmStatusLineRecord r = GmStatusClockLine(text, c.a, c.b, c.outpost, c.kind, c.waiting, c.leader);
    EXPECT_EQ(r.flags, c.flags) << c.a << c.b << c.outpost << c.kind << c.waiting << c.leader;
    EXPECT_EQ(r.timerType, c.timer);
    // The seconds stay 0 even with the mission timer, because that clock takes its time from the
    // mission client at each step.
    EXPECT_EQ(r.clockSeconds, 0u);
  }
  GmStatusLineRecord r = GmStatusRedirectLine(text, true, 60);
  // 0x18 is the tip frame, 0x10, with button 1, 0x08; the second record lacks the button and keeps
  // only 0x10.
  EXPECT_EQ(r.flags, 0x18u);
  EXPECT_EQ(r.timerType, (uint32_t)GM_TIMER_COUNTDOWN);
  // 0 seconds means no clock at all, not a countdown standing at 0:00.
  r = GmStatusRedirectLine(text, false, 0);
  EXPECT_EQ(r.flags, 0x10u);
  EXPECT_EQ(r.timerType, (uint32_t)GM_TIMER_NONE);
  r = GmStatusLeaderWaitLine(text);
  EXPECT_EQ(r.flags, 0x30u);
  EXPECT_EQ(r.timerType, (uint32_t)GM_TIMER_NONE);
}

TEST(GmMissionHud, RecordsALineCannotUseAreMadeSafe) {
  // changed is the return value expected. In the second case timer 9 first becomes GM_TIMER_NONE,
  // and only then are the 5 seconds dropped for having no timer.
  const struct {
    GmStatusLineRecord in;
    uint32_t           seconds, timer;
    bool               changed;
  } cases[] = {
      {{5, 0, 0, nullptr, GM_TIMER_NONE, 0}, 0, GM_TIMER_NONE, true},  // seconds without a timer
      {{5, 0, 0, nullptr, 9, 0}, 0, GM_TIMER_NONE, true},              // an unknown timer
      {{0, 0, 0, nullptr, GM_TIMER_COUNTDOWN, 0}, 0, GM_TIMER_COUNTDOWN, false},  // shows 0:00
      {{7, 0, 0, nullptr, GM_TIMER_COUNTUP, 0}, 7, GM_TIMER_COUNTUP, false},
  };
  for (const auto& c : cases) {
    // GmStatusSanitize edits in place and the table is const, so each case works on a copy.
    GmStatusLineRecord r = c.in;
    EXPECT_EQ(GmStatusSanitize(&r), c.changed);
    EXPECT_EQ(r.clockSeconds, c.seconds);
    EXPECT_EQ(r.timerType, c.timer);
  }
}

TEST(GmMissionHud, ClocksCountAndButtonZeroFlashesInTheLastThirtySeconds) {
  for (const ClockRunCase& c : kClockRuns) {
    double   t     = c.start;
    uint32_t flags = c.flags;
    // The time is stepped before the flags, so the flags belong to the new time. A quarter second
    // is exact in binary, so many steps add no rounding error.
    for (uint32_t i = 0; i < c.steps; ++i) {
      t     = GmStatusClockStep(c.type, t, 0.25, 0);
      flags = GmStatusClockFlags(flags, c.type, t);
    }
    EXPECT_DOUBLE_EQ(t, c.t) << c.type << " " << c.start << " " << c.steps;
    EXPECT_EQ(GmStatusClockShown(t), c.shown) << c.type << " " << c.start << " " << c.steps;
    EXPECT_EQ(flags, c.flagsAfter) << c.type << " " << c.start << " " << c.steps;
  }
  // The mission clock reads the mission client's milliseconds; elapsed
  // times that are no times count 0; a 32-bit clock is clamped.
  EXPECT_DOUBLE_EQ(GmStatusClockStep(GM_TIMER_MISSION, 5, 0.25, 61500), 61.5);
  EXPECT_DOUBLE_EQ(GmStatusClockStep(GM_TIMER_COUNTUP, 5, kNan, 0), 5);
  EXPECT_DOUBLE_EQ(GmStatusClockStep(GM_TIMER_COUNTDOWN, 5, -3, 0), 5);
  EXPECT_EQ(GmStatusClockShown(4294967295.0), 0x3FFFFFu);
  // The largest 32-bit clock is 4294967.295 s, still above 0x3FFFFF = 4194303, so it is clamped.
  EXPECT_EQ(GmStatusClockShown(GmStatusClockStep(GM_TIMER_MISSION, 0, 0, 0xFFFFFFFF)), 0x3FFFFFu);
  EXPECT_EQ(GmStatusClockShown(std::numeric_limits<double>::quiet_NaN()), 0u);
  // A later record with more than 30 seconds stops the flashing.
  EXPECT_EQ(GmStatusClockFlags(0x06, GM_TIMER_COUNTDOWN, 31), 0x02u);
  EXPECT_EQ(GmStatusClockFlags(0x04, GM_TIMER_COUNTDOWN, 10), 0x04u);  // no button 0: left alone
  // A clock that counts up does not flash even with button 0 set and a time under 30.
  EXPECT_EQ(GmStatusClockFlags(0x02, GM_TIMER_COUNTUP, 10), 0x02u);
}

TEST(GmMissionHud, StatusPaneLayoutsWideAndNot) {
  for (const PaneCase& c : kPanes) {
    const GmStatusPaneLayout l = GmStatusArrange(c.w, c.h, c.sizes, c.present, c.bw, c.bh);
    EXPECT_EQ(l.wide, c.wide);
    EXPECT_EQ(l.boxesShown, c.boxes);
    // A missing line's rectangle is not compared, as nothing is placed there.
    for (int i = 0; i < 3; ++i)
      if (c.present[i]) {
        EXPECT_FLOAT_EQ(l.line[i].x0, c.line[i][0]) << i;
        EXPECT_FLOAT_EQ(l.line[i].y0, c.line[i][1]) << i;
        EXPECT_FLOAT_EQ(l.line[i].x1, c.line[i][2]) << i;
        EXPECT_FLOAT_EQ(l.line[i].y1, c.line[i][3]) << i;
      }
    EXPECT_FLOAT_EQ(l.band, c.band);
    if (c.boxes) {
      EXPECT_FLOAT_EQ(l.boxes.x0, c.box[0]);
      EXPECT_FLOAT_EQ(l.boxes.y0, c.box[1]);
    }
    float m[2];
    // The same sizes go to the measuring rule, with the pane's size as the space available, which
    // the result is never below.
    GmStatusMeasure(c.w, c.h, c.sizes, c.present, c.bw, c.bh, m);
    EXPECT_FLOAT_EQ(m[0], c.measure[0]);
    EXPECT_FLOAT_EQ(m[1], c.measure[1]);
  }
}

TEST(GmMissionHud, ScoreBoxContainerPerQuadrantAndOrientation) {
  for (const ContainerCase& c : kContainer) {
    // The rule's own flags, not the table's, go on to GmScoreBoxOrigin, so each origin depends on
    // both rules agreeing.
    const uint32_t flags = GmScoreContainerFlags(c.cx, c.cy, c.rw, c.rh, c.w, c.h);
    EXPECT_EQ(flags, c.flags) << c.cx << " " << c.cy;
    float x, y;
    GmScoreBoxOrigin(flags, c.w, c.h, c.box, c.bh, &x, &y);
    EXPECT_FLOAT_EQ(x, c.x) << flags << " box " << c.box;
    EXPECT_FLOAT_EQ(y, c.y) << flags << " box " << c.box;
  }
  float m[2];
  // 300 x 400 gives a container taller than wide; 400 x 400 below gives one wider than tall, so
  // equal sides count as wide.
  GmScoreContainerMeasure(300, 400, m);
  EXPECT_EQ(m[0], 308);
  EXPECT_EQ(m[1], 316);
  GmScoreContainerMeasure(400, 400, m);
  EXPECT_EQ(m[0], 466);
  EXPECT_EQ(m[1], 208);
}

TEST(GmMissionHud, ScoreBoxLayoutsWithAndWithoutIcon) {
  for (const BoxCase& c : kBoxes) {
    EXPECT_FLOAT_EQ(GmScoreBoxHeight(c.title, c.th, c.value, c.vh, c.icon), c.height)
        << c.title << c.value << c.icon;
    EXPECT_FLOAT_EQ(GmScoreValueLeft(c.w, 0, c.vw, c.tip), c.valueLeft);
  }
  for (const IconCase& c : kIcons)
    EXPECT_EQ(GmScoreIconValid(c.icon), c.valid) << c.icon;
}

TEST(GmMissionHud, SummaryFlashesAndLayout) {
  for (const FlashCase& c : kFlashes) {
    float x, y, size;
    GmScoreFlashPlace(c.side, MathRect{c.x0, c.y0, c.x1, c.y1}, &x, &y, &size);
    EXPECT_FLOAT_EQ(x, c.x);
    EXPECT_FLOAT_EQ(y, c.y);
    EXPECT_FLOAT_EQ(size, c.size);
  }
  MathRect r[3];
  // The strip r[2] is 20 tall over the full width, so the sides start at y 20. Their heights of 30
  // and 24 both become 30, and the second starts at half of 800.
  GmScoreSummaryArrange(800, 20, 30, 24, r);
  EXPECT_FLOAT_EQ(r[0].x0, 0);
  EXPECT_FLOAT_EQ(r[0].y0, 20);
  EXPECT_FLOAT_EQ(r[1].x0, 400);
  EXPECT_FLOAT_EQ(r[1].y1, 30);  // as tall as the taller side
  EXPECT_FLOAT_EQ(r[2].x1, 800);
  EXPECT_FLOAT_EQ(r[2].y1, 20);
}

TEST(GmMissionHud, ProgressSpringAndValues) {
  for (const SpringCase& c : kSpring) {
    float shown = 0, velocity = 0;
    // Rounding the step count matters: a product such as 32.9999 would lose a whole step if cut
    // off.
    for (uint32_t i = 0; i < (uint32_t)std::lround(c.fps * c.seconds); ++i)
      GmProgressSpring(&shown, &velocity, (float)c.target, 1.0f / (float)c.fps);
    EXPECT_NEAR(shown, c.shown, 1e-4) << c.target << " " << c.fps;
    EXPECT_NEAR(velocity, c.velocity, 1e-4) << c.target << " " << c.fps;
  }
  float shown = 0.2f, velocity = 0;
  GmProgressSpring(&shown, &velocity, kNan, 0.1f);  // a value that is no number aims at 0
  EXPECT_TRUE(std::isfinite(shown));
  // An endless step must leave both the position and the velocity finite, since the next step
  // starts from them.
  GmProgressSpring(&shown, &velocity, 1, kInf);
  EXPECT_TRUE(std::isfinite(shown) && std::isfinite(velocity));
  for (const FixedCase& c : kFixed)
    EXPECT_EQ(GmProgressFixed(c.value), c.fixed) << c.value;
  EXPECT_EQ(GmProgressFixed(kNan), 0u);
  // Infinity is held at the full scale, while NaN above counts as empty.
  EXPECT_EQ(GmProgressFixed(kInf), 2048u);
  for (const ItemCase& c : kItems) {
    float x, y;
    GmProgressItemOrigin(c.w, c.h, c.lower, c.left, c.before, c.iw, c.ih, &x, &y);
    EXPECT_FLOAT_EQ(x, c.x) << c.w << " " << c.lower << c.left << " " << c.before;
    EXPECT_FLOAT_EQ(y, c.y) << c.w << " " << c.lower << c.left << " " << c.before;
  }
  float m[2];
  // The horizontal bar asks for 150 although only 100 is offered. The vertical one below takes all
  // 300, and both are 16 thick.
  GmProgressBarMeasure(GM_PROGRESS_HORIZONTAL, 100, 50, m);
  EXPECT_EQ(m[0], 150);
  EXPECT_EQ(m[1], 16);
  GmProgressBarMeasure(GM_PROGRESS_VERTICAL, 100, 300, m);
  EXPECT_EQ(m[0], 16);
  EXPECT_EQ(m[1], 300);
}

TEST(GmMissionHud, CompletionModelsAndActionsPerMessage) {
  for (const CompletionCase& c : kCompletion) {
    const GmCompletionChoice r = GmCompletionChoose(c.msg, c.world, c.mode, c.medal, c.held, c.gained);
    EXPECT_EQ(r.model, c.model) << std::hex << c.msg << std::dec << " w" << c.world << " m" << c.mode << " medal"
                                << c.medal << " h" << c.held << " g" << c.gained;
    if (c.model != GM_COMPLETE_MODEL_NONE) {
      EXPECT_EQ(r.action, c.action) << std::hex << c.msg;
    }
    EXPECT_EQ(r.postRewards, c.post);
  }
  // The secondary gained with the primary held: 0xB23844D1.
  EXPECT_EQ(GmCompletionChoose(GM_COMPLETE_NON_MEDAL, 0, false, 0, 1, 2).action, 0xB23844D1u);
  // Medal value 4 has no model, and below neither has a message id that is none of the completion
  // messages.
  EXPECT_EQ(GmCompletionChoose(GM_COMPLETE_MEDAL, 2, false, 4, 0, 0).model, (uint32_t)GM_COMPLETE_MODEL_NONE);
  EXPECT_EQ(GmCompletionChoose(0x10000155, 2, false, 1, 0, 0).model, (uint32_t)GM_COMPLETE_MODEL_NONE);
}

TEST(GmMissionHud, SimpleRewardTexts) {
  for (const RewardCase& c : kRewards) {
    // count starts at 9, more than p can hold, so a rule that forgets to set it fails.
    uint32_t p[3] = {}, count = 9;
    EXPECT_EQ(GmRewardSimpleText(c.a1, c.a2, c.a3, p, &count), c.text) << c.a1 << " " << c.a2 << " " << c.a3;
    // ASSERT, not EXPECT: the loop below indexes both arrays of 3 with count, so a wrong count has
    // to end the test first.
    ASSERT_EQ(count, c.count);
    for (uint32_t i = 0; i < count; ++i)
      EXPECT_EQ(p[i], c.p[i]);
  }
}
