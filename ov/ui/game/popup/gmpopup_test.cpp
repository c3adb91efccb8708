// The pop-up panels' rules against testdata/gen_popups.py.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ov/ui/game/popup/gmpopup.h"
#include "popups_cases.inc"

namespace {

// Lines as the panel keeps them: heading flag and bullet shown.
struct Line {
  // A heading never carries a bullet, and Replay prints each line as H, b or - from these two
  // flags.
  bool heading, bullet;
};

// Plays a list of events against GmBlurbPlanAdd and returns one character per remaining line,
// oldest first. A negative event is a clear; any other value is the flags of an added notice.
std::string Replay(const int* events, unsigned count, unsigned* sounds) {
  std::vector<Line> lines;
  bool              clearPending = false;
  *sounds                        = 0;
  for (unsigned i = 0; i < count; ++i) {
    if (events[i] < 0) {
      // A clear only sets the mark, so the old lines stay until the next notice arrives; a clear
      // as the last event leaves the list as it was.
      clearPending = true;
      continue;
    }
    const uint32_t   flags = (uint32_t)events[i];
    // The plan is made from the count before the new line goes in, so the push has to come after
    // it.
    const GmBlurbAdd add   = GmBlurbPlanAdd((uint32_t)lines.size(), clearPending, flags);
    if (add.removeAll) {
      // The mark is used up by the emptied list. Left set, it would empty the list again at each
      // later notice.
      clearPending = false;
      lines.clear();
    }
    // After a removeAll the plan's removeOldest is 0, so this erases nothing from the emptied
    // list.
    lines.erase(lines.begin(), lines.begin() + add.removeOldest);
    if (add.soundPending)
      ++*sounds;
    // A new line shows its bullet (a heading has none); the first line's
    // bullet follows the plan.
    lines.push_back({(flags & GM_NOTICE_HEADING) != 0, (flags & GM_NOTICE_HEADING) == 0});
    // The plan speaks only of the first line, and only once the new one is in place, so the second
    // notice is what gives the first its bullet.
    if (!lines[0].heading)
      lines[0].bullet = add.firstBullet != 0;
  }
  std::string shape;
  for (const Line& l : lines)
    shape += l.heading ? 'H' : l.bullet ? 'b' : '-';
  return shape;
}

}  // namespace

TEST(GmPopupBlurb, LinesAndBullets) {
  for (const BlurbCase& c : kBlurbCases) {
    unsigned          sounds = 0;
    const std::string shape  = Replay(c.events, c.count, &sounds);
    EXPECT_EQ(shape, c.lines) << "events " << c.count;
    EXPECT_EQ(sounds, c.sounds) << "events " << c.count;
    // Holds because the plan always makes room before the push, however many events are replayed.
    EXPECT_LE(shape.size(), (size_t)GM_BLURB_MAX_LINES);
  }
}

TEST(GmPopupBlurb, PlanOfOneNotice) {
  // One line: no bullet, the sound; a second: both bullets, no sound.
  GmBlurbAdd a = GmBlurbPlanAdd(0, false, 0);
  EXPECT_FALSE(a.removeAll);
  EXPECT_TRUE(a.soundPending);
  EXPECT_EQ(a.firstBullet, 0u);
  a = GmBlurbPlanAdd(1, false, 0);
  EXPECT_FALSE(a.soundPending);
  EXPECT_EQ(a.firstBullet, 1u);
  // Replace and a pending clear start a new list with the sound.
  a = GmBlurbPlanAdd(7, false, GM_NOTICE_REPLACE);
  EXPECT_TRUE(a.removeAll && a.soundPending);
  EXPECT_EQ(a.firstBullet, 0u);
  a = GmBlurbPlanAdd(7, true, 0);
  EXPECT_TRUE(a.removeAll && a.soundPending);
  // The bound: the oldest goes, the list stays full without the sound.
  a = GmBlurbPlanAdd(GM_BLURB_MAX_LINES, false, 0);
  EXPECT_EQ(a.removeOldest, 1u);
  EXPECT_FALSE(a.soundPending);
  // Five lines over the bound drop six, leaving one less than the bound, so the new line fills the
  // list exactly.
  EXPECT_EQ(GmBlurbPlanAdd(GM_BLURB_MAX_LINES + 5, false, 0).removeOldest, 6u);
}

// Zero is no file, and the upper limit 65280 * 65280 = 4261478400 is itself still valid; the next
// id is the first one refused.
TEST(GmPopupFiles, IdsThatNameArchiveFiles) {
  const struct {
    uint32_t id;
    bool     valid;
  } cases[] = {{0, false}, {1, true}, {65280, true}, {4261478400u, true}, {4261478401u, false}, {0xFFFFFFFFu, false}};
  for (const auto& c : cases)
    EXPECT_EQ(GmPopupFileIdIsValid(c.id), c.valid) << c.id;
}

TEST(GmPopupBlurb, WidthAndTimes) {
  EXPECT_EQ(GmBlurbMeasureWidth(300), 300.0f);
  EXPECT_EQ(GmBlurbMeasureWidth(500), 500.0f);
  // Above 500 the width stays at 500, while a narrower space is used as it is.
  EXPECT_EQ(GmBlurbMeasureWidth(4000), 500.0f);
  EXPECT_EQ(GM_BLURB_DISPLAY_SECONDS, 21.0f);
  EXPECT_EQ(GM_POPUP_FADE_SECONDS, 1.0f);
}

TEST(GmPopupNotifyText, ShowTimes) {
  for (const NotifyCase& c : kNotifyCases) {
    float s = 1.0f + 0.075f * (float)c.chars;  // the decoded text's display time
    for (float expected : c.shows) {
      // The result is fed back in, so each showing builds on the last: 20 characters give 2.5
      // seconds, shown for 4.0 and then for 5.0.
      s = GmNotifyTextShowSeconds(s);
      EXPECT_NEAR(s, expected, 1e-4) << c.chars << " characters";
    }
  }
  for (const auto& d : kNotifyDrop)
    EXPECT_EQ(GmNotifyTextDropCount(d[0]), d[1]) << d[0] << " waiting";
}

TEST(GmPopupHint, TimesSlotsAndSides) {
  for (const HintCase& c : kHintCases) {
    // A hint without milliseconds takes its time from the length of its text, so a row with ms of
    // 0 relies on its chars.
    const float d = c.ms ? GmHintSecondsFromMs(c.ms) : 1.0f + 0.075f * (float)c.chars;
    EXPECT_NEAR(d, c.display, 1e-4) << c.ms << " ms";
    EXPECT_NEAR(GmHintTimerSeconds(d), c.timer, 1e-4) << c.ms << " ms";
  }
  for (const HintSideCase& c : kHintSides)
    EXPECT_EQ(GmHintPictureOnLeft(c.centre, c.screen), c.left) << c.centre << " of " << c.screen;
  for (const auto& c : kHintSlots) {
    // The slot is written only on success, so it is compared only for rows with a slot; a negative
    // entry marks a number outside the skill slots.
    uint32_t slot = 99;
    EXPECT_EQ(GmHintSkillSlot((uint32_t)c[0], &slot), c[1] >= 0) << c[0];
    if (c[1] >= 0) {
      EXPECT_EQ(slot, (uint32_t)c[1]);
    }
  }
  float size[2];
  // The gap of 4 counts only beside a picture: 96 + 4 + 200 = 300 wide, and the taller of 96 and
  // 40 high.
  GmHintMeasure(96, 200, 40, size);
  EXPECT_EQ(size[0], 300.0f);
  EXPECT_EQ(size[1], 96.0f);
  // Without a picture the text's own size remains, with no gap added.
  GmHintMeasure(0, 200, 40, size);
  EXPECT_EQ(size[0], 200.0f);
  EXPECT_EQ(size[1], 40.0f);
  // Here the text is the taller side: 64 + 4 + 10 = 78 wide and 90 high.
  GmHintMeasure(64, 10, 90, size);
  EXPECT_EQ(size[0], 78.0f);
  EXPECT_EQ(size[1], 90.0f);
}

TEST(GmPopupUnlock, TimesAndKinds) {
  for (const UnlockCase& c : kUnlockCases) {
    // A negative count stands for no description, whose zero seconds are then raised to the
    // minimum display time.
    const float text = c.chars < 0 ? 0.0f : 1.0f + 0.075f * (float)c.chars;
    const float d    = GmUnlockDisplaySeconds(text);
    EXPECT_NEAR(d, c.display, 1e-4) << c.chars;
    EXPECT_NEAR(GmUnlockTimerSeconds(d), c.timer, 1e-4) << c.chars;
  }
  for (const UnlockKindCase& c : kUnlockKinds) {
    const GmUnlockKind* k = GmUnlockGetKind(c.type);
    // An assertion rather than an expectation, since the lines below read through the pointer.
    ASSERT_TRUE(k);
    EXPECT_EQ(k->header, c.header);
    EXPECT_EQ(k->chat, c.chat);
    EXPECT_EQ(k->pictureChild, c.child);
    EXPECT_EQ(k->picture[0], c.w);
    EXPECT_EQ(k->picture[1], c.h);
  }
  // The count of types is the first index past the table.
  EXPECT_EQ(GmUnlockGetKind(GM_UNLOCK_TYPES), nullptr);
  EXPECT_EQ(GmUnlockGetKind(0xFFFFFFFFu), nullptr);
}

TEST(GmPopupPromotion, TextsOfEveryFeatureTypeAndRow) {
  for (const PromoCase& c : kPromoCases) {
    // The initializer is positional, so it must follow the field order of GmPromoState.
    GmPromoState s = {c.type, c.feature, c.promotion, c.start, c.flag, c.seconds};
    GmPromoPlan  plan;
    GmPromotionPlan(s, &plan);
    char text[512];
    GmPromotionFormat(plan, text, sizeof text);
    EXPECT_STREQ(text, c.text) << "type " << c.type << " feature " << c.feature << " row " << c.promotion
                               << " seconds " << c.seconds;
  }
}

TEST(GmPopupPromotion, RowsOutOfRangeHaveNoText) {
  // Row 10 is the first one past the table; the plan must then stay empty rather than hold a body
  // without its arguments.
  for (uint32_t p : {10u, 11u, 0xFFFFFFFFu}) {
    EXPECT_EQ(GmPromotionGetRow(p), nullptr);
    GmPromoPlan plan;
    GmPromotionPlan({0, 78, p, 0, 0, 0}, &plan);
    EXPECT_EQ(plan.partCount, 0u);
  }
  GmPromoPlan plan;
  GmPromotionPlan({3, 78, 0, 0, 0, 0}, &plan);  // no such type
  EXPECT_EQ(plan.partCount, 0u);
}

TEST(GmPopupPromotion, FeatureChoice) {
  for (const PickCase& c : kPickCases) {
    std::set<uint32_t> held(c.held, c.held + c.count);
    // Without captures the lambda converts to the plain function pointer the picker takes, so the
    // set travels through user. The set holds account features, which are the codes less the
    // offset.
    auto holds = [](uint32_t feature, void* user) { return static_cast<std::set<uint32_t>*>(user)->count(feature) != 0; };
    EXPECT_EQ(GmPromotionPickFeature(holds, &held), c.code);
  }
  EXPECT_EQ(GmPromotionLinkAddresses(79), 2u);
  EXPECT_EQ(GmPromotionLinkAddresses(81), 1u);
  EXPECT_EQ(GmPromotionLinkAddresses(78), 0u);
  EXPECT_EQ(GmPromotionLinkAddresses(132), 0u);
  // The deployment's own addresses, https and of the .example domain.
  for (uint32_t feature : {79u, 81u})
    for (uint32_t i = 0; i < GmPromotionLinkAddresses(feature); ++i) {
      // The loop stays below the count because a null address must not reach the string
      // constructor.
      const std::string a = GmPromotionLinkAddress(feature, i);
      EXPECT_EQ(a.rfind("https://", 0), 0u) << a;
      EXPECT_NE(a.find(".example/"), std::string::npos) << a;
    }
  // Index 2 is one past the two addresses of feature 79, and feature 78 has none even at index 0.
  EXPECT_EQ(GmPromotionLinkAddress(79, 2), nullptr);
  EXPECT_EQ(GmPromotionLinkAddress(78, 0), nullptr);
}

TEST(GmPopupPromotion, CountdownStepsToZeroAndStops) {
  for (const CountCase& c : kCountCases) {
    float s = c.seconds;
    // Types 1 and 2 count while time is left; type 0 never does, whatever its seconds.
    EXPECT_EQ(GmPromotionCounts(1, s), s > 0);
    for (int i = 0; i < 4; ++i) {
      s = GmPromotionStep(s, c.steps[i]);
      EXPECT_NEAR(s, c.left[i], 1e-5) << c.seconds << " step " << i;
      EXPECT_EQ(GmPromotionCounts(2, s), s > 0);
      EXPECT_FALSE(GmPromotionCounts(0, s));
    }
  }
}

TEST(GmPopupPromotion, FormatIsBounded) {
  GmPromoPlan plan;
  GmPromotionPlan({2, 79, 0, 0, 0, 7200}, &plan);
  char small[16];
  GmPromotionFormat(plan, small, sizeof small);
  // The whole text is longer than the buffer, so this shows that it is cut to fit and still
  // terminated.
  EXPECT_LT(std::string(small).size(), sizeof small);
}

TEST(GmPopupPerf, FiguresAndSamples) {
  for (const PerfCase& c : kPerfCases) {
    uint32_t out[3];
    GmPerfFigures(c.frame, c.draw, c.rate1, c.rate0, out);
    EXPECT_EQ(out[0], c.out[0]);
    EXPECT_EQ(out[1], c.out[1]);
    EXPECT_EQ(out[2], c.out[2]);
  }
  // The memory figure has extra low bits, 12345, which the shift by 20 must drop to leave 5.
  const uint32_t stats[5] = {3, 1, 2, 5u << 20 | 12345, 9};
  uint32_t       sample[5];
  GmPerfSample(stats, sample);
  EXPECT_EQ(sample[0], 3u);
  EXPECT_EQ(sample[3], 5u);
  EXPECT_EQ(sample[4], 9u);
  // GmPerfSample scales by index, so the order of the series table must keep memory at 3.
  EXPECT_STREQ(kGmPerfSeries[4].name, L"Cache Misses");
  EXPECT_EQ(kGmPerfSeries[3].color, 0xFFFF0000u);
}
