/*
 * Checks dates, durations, character choices, sealed decks, key names and costume auras against
 * tables of expected cases, with hand-written edges beside them. Where a lookup gives encoded
 * text, the expected text is built with the same encoder from its id and numbered parameters, and
 * both are compared word by word. Cases that build such text use the ConstProgrammerTest fixture.
 * Out-of-range arguments are checked as death tests against the failed condition. The date and key
 * loops free the scratch text at the end of a case, so encoded strings must not be kept beyond it.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "base/os/input.h"
#include "base/rtl/rand.h"
#include "engine/text/texttest.h"
#include "ov/const/const.h"

namespace {
#include "programmer_expect.inc"

class ConstProgrammerTest : public TextTest {};

std::vector<uint16_t> W(const wchar_t* coded) { return Words(coded); }

// Pads with zeros on the left up to digits and never cuts: Num(7, 2) is 07 and Num(123, 2) stays
// 123.
std::wstring Num(uint32_t v, unsigned digits) {
  std::wstring s = std::to_wstring(v);
  while (s.size() < digits)
    s.insert(s.begin(), L'0');
  return s;
}

TEST_F(ConstProgrammerTest, DatesAgreeWithDatetime) {
  for (const DateCase& c : kDateCases) {
    // Month 0 marks a time that has no date; all three formatters must then give the none text,
    // and the rest of the case is skipped.
    if (!c.month) {
      EXPECT_EQ(W(ConstTimeFormatDate(c.time)), W(TextEncode(CONST_TEXT_NONE)));
      EXPECT_EQ(W(ConstTimeFormatDateShort(c.time, true)), W(TextEncode(CONST_TEXT_NONE)));
      EXPECT_EQ(W(ConstTimeFormatClock(c.time, 0)), W(TextEncode(CONST_TEXT_NONE)));
      continue;
    }
    // Each value is preceded by the number of its parameter, and the closing 0 ends the list: day
    // name 10, month name 12, day 2, year 4.
    std::vector<uint16_t> expected = W(TextEncodeF(1631, 10, TextEncode(ConstTimeGetDayName(c.dayOfWeek)), 12,
                                                   TextEncode(ConstTimeGetMonthName(c.month, false)), 2, c.day, 4,
                                                   c.year, 0));
    EXPECT_EQ(W(ConstTimeFormatDate(c.time)), expected) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(W(ConstTimeFormatDateShort(c.time, true)), W(TextEncodeF(1630, 2, c.day, 3, c.month, 4, c.year, 0)));
    EXPECT_EQ(W(ConstTimeFormatDateShort(c.time, false)), W(TextEncodeF(61774, 2, c.day, 3, c.month, 4, c.year, 0)));
    // Clocks for every allowed flag combination.
    for (uint32_t flags : {0u, 1u, 2u, 4u, 5u, 6u, 8u, 9u, 14u}) {
      uint32_t hour = c.hour;
      // Without bit 1 the clock counts to twelve: hour 0 and hour 12 show as 12, hour 13 as 1.
      if (!(flags & 1))
        hour = hour % 12 ? hour % 12 : 12;
      // Bit 4 pads the hour to two digits, minutes always have two. Bit 8 changes nothing here, so
      // flags 8 must read like flags 0.
      std::wstring h = Num(hour, flags & 4 ? 2 : 1), m = Num(c.minute, 2);
      // Bit 2 adds the half of the day, 1632 for hours below 12 and 1633 from 12 on.
      std::vector<uint16_t> clock =
          (flags & 2) ? W(TextEncodeF(1634, 7, h.c_str(), 8, m.c_str(), 10, TextEncode(c.hour < 12 ? 1632 : 1633), 0))
                      : W(TextEncodeF(100275, 7, h.c_str(), 8, m.c_str(), 0));
      EXPECT_EQ(W(ConstTimeFormatClock(c.time, flags)), clock) << flags << " " << c.hour << ":" << c.minute;
    }
    TextFreeScratch();
  }
  EXPECT_DEATH(ConstTimeFormatClock(kDateCases[0].time, 3), "!showAmPm \\|\\| !use24");
}

TEST_F(ConstProgrammerTest, DurationsAndElapsedTimes) {
  // Two parts below an hour, three from 3600 on, and the hours are not cut to two digits.
  // 0xFFFFFFFF is 1193046 hours with 1695 seconds left, hence 28 and 15.
  struct { uint32_t seconds; const wchar_t* parts[3]; } kDurations[] = {
      {0, {L"00", L"00"}},        {59, {L"00", L"59"}},          {61, {L"01", L"01"}},
      {3599, {L"59", L"59"}},     {3600, {L"01", L"00", L"00"}}, {86399, {L"23", L"59", L"59"}},
      {360000, {L"100", L"00", L"00"}}, {0xFFFFFFFF, {L"1193046", L"28", L"15"}},
  };
  for (const auto& d : kDurations) {
    std::vector<uint16_t> expected = d.parts[2] ? W(TextEncodeF(31895, 7, d.parts[0], 8, d.parts[1], 9, d.parts[2], 0))
                                                : W(TextEncodeF(31896, 7, d.parts[0], 8, d.parts[1], 0));
    EXPECT_EQ(W(ConstTimeFormatDuration(d.seconds)), expected) << d.seconds;
  }
  for (const SpanCase& c : kSpanCases) {
    // The unit picks the text after 98040 and the count is its only number.
    std::vector<uint16_t> expected = W(TextEncodeF(1635, 1, c.count, 10, TextEncode(98040 + c.unit), 0));
    EXPECT_EQ(W(ConstTimeFormatElapsed(c.seconds)), expected) << c.seconds;
    EXPECT_EQ(W(ConstTimeFormatElapsedDesc({c.unit, c.count})), expected);
    // Hours are not reduced to days, and minutes are what is left of the hour: 3725 seconds give 1
    // and 2.
    EXPECT_EQ(W(ConstTimeFormatHoursMinutes(c.seconds)),
              W(TextEncodeF(59835, 10, TextEncodeF(1638, 1, c.seconds / 3600, 0), 11,
                            TextEncodeF(1637, 1, c.seconds / 60 % 60, 0), 0)));
  }
  EXPECT_DEATH(ConstTimeFormatElapsedDesc({7, 1}), "simpleElapsedDesc.timeUnit < arrsize\\(s_unitStrs\\)");
}

TEST(ConstTime, MonthNamesTakeMonthsOneToTwelve) {
  // Months count from 1, so the long names run from 98001 to 98012 and the short ones from 98014
  // to 98025.
  for (uint32_t m = 1; m <= 12; ++m) {
    EXPECT_EQ(ConstTimeGetMonthName(m, false), 98000 + m);
    EXPECT_EQ(ConstTimeGetMonthName(m, true), 98013 + m);
  }
  EXPECT_DEATH(ConstTimeGetMonthName(0, false), "month");
  EXPECT_DEATH(ConstTimeGetMonthName(13, false), "month < arrsize\\(s_monthStr\\)");
  EXPECT_DEATH(ConstTimeGetDayName(7), "dayOfWeek < arrsize\\(s_dayStr\\)");
}

TEST(ConstChar, AppearanceListsAgreeWithTheChoices) {
  for (const AppearanceCase& c : kAppearanceCases) {
    // 77 is no chapter, so a split that fails to write it shows up below.
    uint32_t chapter = 77, index = 0;
    switch (c.list) {
      case 0:
        index = ConstCharSplitHairColor(c.profession, c.index, &chapter);
        EXPECT_EQ(ConstCharGetHairColorCount(c.profession), c.count);
        for (uint32_t ch = 0; ch < 3; ++ch)
          EXPECT_EQ(ConstCharJoinHairColor(c.profession, c.index, ch), c.join[ch]) << c.profession << " " << c.index;
        break;
      case 1:
        index = ConstCharSplitHairStyle(c.profession, c.sex, c.index, &chapter);
        EXPECT_EQ(ConstCharGetHairStyleCount(c.profession, c.sex), c.count);
        for (uint32_t ch = 0; ch < 3; ++ch)
          EXPECT_EQ(ConstCharJoinHairStyle(c.profession, c.sex, c.index, ch), c.join[ch]);
        break;
      default:
        index = ConstCharSplitSkinColor(c.profession, c.index, &chapter);
        EXPECT_EQ(ConstCharGetSkinColorCount(c.profession), c.count);
        for (uint32_t ch = 0; ch < 3; ++ch)
          EXPECT_EQ(ConstCharJoinSkinColor(c.profession, c.index, ch), c.join[ch]);
    }
    EXPECT_EQ(index, c.splitIndex) << c.list << " " << c.profession << " " << c.sex << " " << c.index;
    EXPECT_EQ(chapter, c.splitChapter) << c.list << " " << c.profession << " " << c.sex << " " << c.index;
  }
}

TEST(ConstChar, AppearanceEdgeCases) {
  uint32_t chapter;
  // Splitting turns a place in the full list into a chapter and an index within it: 17 is the last
  // of chapter 1, 18 the first of chapter 2.
  EXPECT_EQ(ConstCharSplitHairStyle(1, 0, 17, &chapter), 8u);
  EXPECT_EQ(chapter, 1u);
  EXPECT_EQ(ConstCharSplitHairStyle(1, 0, 18, &chapter), 0u);
  EXPECT_EQ(chapter, 2u);
  // Chapter 2 skips index 1 here: place 19 is index 2, and joining index 1 below gives 0.
  EXPECT_EQ(ConstCharSplitHairStyle(1, 0, 19, &chapter), 2u);
  EXPECT_EQ(chapter, 2u);
  EXPECT_EQ(ConstCharJoinHairStyle(1, 0, 2, 2), 19u);
  EXPECT_EQ(ConstCharJoinHairStyle(1, 0, 1, 2), 0u);
  EXPECT_EQ(ConstCharSplitHairColor(4, 11, &chapter), 8u);
  EXPECT_EQ(chapter, 1u);
  EXPECT_EQ(ConstCharSplitHairColor(4, 12, &chapter), 0u);
  EXPECT_EQ(chapter, 2u);
  // Past the list: the index unchanged and chapter 0 written.
  chapter = 77;
  EXPECT_EQ(ConstCharSplitHairStyle(1, 0, 30, &chapter), 30u);
  EXPECT_EQ(chapter, 0u);
  // Aspects 3 to 6 hold 0 for every chapter, profession and sex.
  for (uint32_t aspect : {3u, 4u, 5u, 6u})
    for (uint32_t ch = 0; ch < 3; ++ch)
      for (uint32_t p = 1; p < 11; ++p)
        for (uint32_t s = 0; s < 2; ++s)
          EXPECT_EQ(ConstCharGetAppearance(aspect, ch, p, s), 0u);
  EXPECT_EQ(ConstCharGetAppearance(0, 0, 1, 1), 16u);
  EXPECT_EQ(ConstCharGetAppearance(2, 2, 10, 0), 12u);
  EXPECT_EQ(ConstCharGetAppearance(7, 1, 8, 1), 7u);
  EXPECT_DEATH(ConstCharGetAppearance(8, 0, 1, 0), "appearance < CHAR_APPEARANCES");
  EXPECT_DEATH(ConstCharGetAppearance(0, 3, 1, 0), "chapter < 3");
  EXPECT_DEATH(ConstCharGetAppearance(0, 0, 0, 0), "profession");
  EXPECT_DEATH(ConstCharGetAppearance(0, 0, 11, 0), "profession < CHAR_PROFESSIONS");
  EXPECT_DEATH(ConstCharGetAppearance(0, 0, 1, 2), "sex <= 1");
  EXPECT_DEATH(ConstCharJoinHairColor(1, 0, 3), "chapter < CHAR_APPEARANCE_CHAPTERS");
  EXPECT_FALSE(ConstCharAppearanceIsValid(0, 0, 0, 0));
  EXPECT_FALSE(ConstCharAppearanceIsValid(0, 0, 11, 0));
  EXPECT_TRUE(ConstCharAppearanceIsValid(7, 2, 10, 1));
}

TEST(ConstChar, Vocabulary) {
  EXPECT_EQ(ConstCharGetConditionName(0), 24968u);
  EXPECT_EQ(ConstCharGetConditionName(8), 24984u);
  EXPECT_EQ(ConstCharGetFactionName(3), 95122u);
  EXPECT_EQ(ConstCharGetMissionMedalName(1), 33633u);
  // Medals 2 and 3 have their texts in the opposite order, so the id cannot be worked out from the
  // medal.
  EXPECT_EQ(ConstCharGetMissionMedalName(2), 33635u);
  EXPECT_EQ(ConstCharGetMissionMedalName(3), 33634u);
  EXPECT_EQ(ConstCharGetProfessionName(8), 2048u);
  EXPECT_EQ(ConstCharGetProfessionName(10), 31549u);
  EXPECT_EQ(ConstCharGetProfessionAbbrev(9), 31553u);
  EXPECT_EQ(ConstCharGetProfessionLabel(10), 34524u);
  // Indexed by profession: 7 and 8 belong to chapter 2, 9 and 10 to chapter 3, the rest to 0.
  const uint32_t kChapters[11] = {0, 0, 0, 0, 0, 0, 0, 2, 2, 3, 3};
  for (uint32_t p = 0; p < 11; ++p)
    EXPECT_EQ(ConstCharGetProfessionChapter(p), kChapters[p]);
  EXPECT_TRUE(ConstCharIsNoneCode(0x6E6F6E63));
  EXPECT_TRUE(ConstCharIsNoneCode(0x6E6F6E6E));
  EXPECT_FALSE(ConstCharIsNoneCode(0x6E6F6E64));
  EXPECT_EQ(ConstCharGetMercenaryHero(0), 28u);
  EXPECT_EQ(ConstCharGetMercenaryHero(7), 35u);
  EXPECT_DEATH(ConstCharGetMercenaryHero(8), "id < 8");
  EXPECT_DEATH(ConstCharGetMissionMedalName(0), "missionMedal != CHAR_MISSION_MEDAL_NONE");
  EXPECT_DEATH(ConstCharGetMissionMedalName(4), "missionMedal < arrsize\\(s_charMissionMedal\\)");
  EXPECT_DEATH(ConstCharGetProfessionName(11), "profession < arrsize\\(s_charProfession\\)");
  EXPECT_DEATH(ConstCharGetConditionName(9), "condition < arrsize\\(s_charCondition\\)");
  EXPECT_DEATH(ConstCharGetDamageName(14), "damage < arrsize\\(s_charDamage\\)");
  EXPECT_DEATH(ConstCharGetKindSlayingName(12), "kind < arrsize\\(s_charKindSlaying\\)");
}

TEST(ConstChar, WeeksStartAtZeroBeforeTheRotations) {
  EXPECT_EQ(ConstCharWeekNumber(0), 0u);
  // Weeks are 10080 minutes long and start at 222660. Anything earlier stays at week 0, where a
  // plain unsigned subtraction would wrap to a huge week; 10079 minutes in is still week 0.
  EXPECT_EQ(ConstCharWeekNumber(222659), 0u);
  EXPECT_EQ(ConstCharWeekNumber(222660), 0u);
  EXPECT_EQ(ConstCharWeekNumber(222660 + 10079), 0u);
  EXPECT_EQ(ConstCharWeekNumber(222660 + 10080), 1u);
  EXPECT_EQ(ConstCharWeekNumber(0xFFFFFFFF), (0xFFFFFFFFu - 222660) / 10080);
}

TEST(ConstSealedDeck, DecksAgreeWithTheDraw) {
  std::vector<uint32_t> deck(400);
  for (const DeckCase& c : kDeckCases) {
    unsigned n = ConstSealedDeckGenerate(deck.data(), (unsigned)deck.size(), c.seed, c.size, c.profession, c.noElites);
    // Stops the test on a wrong count, so that the loop does not read past either list.
    ASSERT_EQ(n, c.count) << c.seed << " " << c.size << " " << c.profession;
    for (unsigned i = 0; i < n; ++i)
      ASSERT_EQ(deck[i], c.skills[i]) << c.seed << " " << c.size << " " << c.profession << " at " << i;
  }
  // A short list keeps what fits.
  EXPECT_EQ(ConstSealedDeckGenerate(deck.data(), 3, 7, 20, 11, false), 3u);
}

TEST(ConstSealedDeck, MembershipAgreesWithTheDraw) {
  for (const MemberCase& c : kMemberCases)
    for (uint16_t skill : kSealedPoolSkills) {
      // binary_search needs both lists sorted in ascending order in the expected data.
      bool regular = std::binary_search(c.regular.begin(), c.regular.end(), skill);
      bool elite = std::binary_search(c.elite.begin(), c.elite.end(), skill);
      // The last argument picks the list: false asks for the regular skills, true for the elite
      // ones.
      ASSERT_EQ(ConstSealedDeckHasSkill(skill, c.seed, c.profession, false), regular)
          << c.seed << " " << c.profession << " " << skill;
      ASSERT_EQ(ConstSealedDeckHasSkill(skill, c.seed, c.profession, true), elite);
    }
  // Without a deck seed every skill; without a profession the common skills.
  for (uint32_t skill : {0u, 1u, 2u, 10u, 3432u}) {
    EXPECT_TRUE(ConstSealedDeckHasSkill(skill, 0, 3, false));
    EXPECT_EQ(ConstSealedDeckHasSkill(skill, 5, 0, false), skill == 0 || skill == 2);
    // Profession 12 is no profession, so not even the common skills 0 and 2 are found.
    EXPECT_FALSE(ConstSealedDeckHasSkill(skill, 5, 12, false));
  }
  // Mission 796 stands alone, and 823 to 836 form a run tested on both sides of its ends.
  EXPECT_TRUE(ConstSealedDeckIsMission(796));
  EXPECT_FALSE(ConstSealedDeckIsMission(822));
  EXPECT_TRUE(ConstSealedDeckIsMission(823));
  EXPECT_TRUE(ConstSealedDeckIsMission(836));
  EXPECT_FALSE(ConstSealedDeckIsMission(837));
  EXPECT_FALSE(ConstMissionIsAllSkills(720));
  EXPECT_TRUE(ConstMissionIsAllSkills(721));
  EXPECT_TRUE(ConstMissionIsAllSkills(725));
  EXPECT_FALSE(ConstMissionIsAllSkills(726));
}

}  // namespace

namespace {

TEST_F(ConstProgrammerTest, KeyNames) {
  for (const KeyCase& c : kKeyCases) {
    // An entry without a text is a code that must be invalid, and the checked lookup then gives
    // the empty literal.
    if (!c.text) {
      EXPECT_FALSE(ConstKeyIsValid(c.code));
      EXPECT_EQ(W(ConstKeyGetInfoChecked(c.code)), W(TextEncodeF(98199, 7, L"", 0)));
      continue;
    }
    EXPECT_TRUE(ConstKeyIsValid(c.code));
    std::vector<uint16_t> expected;
    // The order matters: a key with two numbers also has the first, so param2 is tested before
    // param1.
    if (c.literal) {
      const wchar_t text[2] = {c.literal, 0};
      expected = W(TextEncodeF(c.text, 7, text, 0));
    } else if (c.param2) {
      expected = W(TextEncodeF(c.text, 1, c.param1, 2, c.param2, 0));
    } else if (c.param1) {
      expected = W(TextEncodeF(c.text, 1, c.param1, 0));
    } else {
      expected = W(TextEncode(c.text));
    }
    EXPECT_EQ(W(ConstKeyGetInfo(c.code)), expected) << c.code;
    EXPECT_EQ(W(ConstKeyGetInfoChecked(c.code)), expected) << c.code;
    if (c.code >= CONST_KEY_FIRST)
      EXPECT_EQ(W(ConstKeyGetName(c.code)), expected);
    TextFreeScratch();
  }
  for (uint32_t code : {298u, 303u, 0xFFFFFFFFu})
    EXPECT_FALSE(ConstKeyIsValid(code));
  EXPECT_DEATH(ConstKeyGetName(127), "key >= CONST_KEY_FIRST");
  EXPECT_DEATH(ConstKeyGetName(298), "key < CONST_KEY_TERM");
  // Code 120 lies between the keys and the named codes; ConstKeyGetInfo passes it on and
  // ConstKeyGetName refuses it.
  EXPECT_DEATH(ConstKeyGetInfo(120), "key >= CONST_KEY_FIRST");
}

TEST(ConstKey, DefaultMap) {
  const uint32_t* map = ConstKeyGetDefaultMap();
  EXPECT_EQ(map[0], 137u);
  EXPECT_EQ(map[1], 148u);
  EXPECT_EQ(map[2], 208u);
  EXPECT_EQ(map[KEY_PRINTSCREEN], 174u);
  EXPECT_EQ(map[KEY_F1 + 10], 141u);
  EXPECT_EQ(map[KEY_F1 + 11], 135u);
  EXPECT_EQ(map[KEY_GRAVE_ACCENT], 187u);
  // Enter opens the chat line (the game view's open-chat command); the
  // numeric pad's Enter stays itself.
  EXPECT_EQ(map[KEY_ENTER], 136u);
  EXPECT_EQ(map[105], 105u);
  // Digits 1 to 8 map to codes 164 to 171, the run that ConstKeyGetName numbers 1 to 8.
  for (uint32_t d = 1; d <= 8; ++d)
    EXPECT_EQ(map[KEY_0 + d], 163 + d);
  // Walking: W forward, S backward, A and D turn, Q and E strafe, R auto-run,
  // X about-face.
  EXPECT_EQ(map[KEY_W], 173u);
  EXPECT_EQ(map[KEY_A + 'S' - 'A'], 172u);
  EXPECT_EQ(map[KEY_A], 162u);
  EXPECT_EQ(map[KEY_A + 'D' - 'A'], 163u);
  EXPECT_EQ(map[KEY_A + 'Q' - 'A'], 145u);
  EXPECT_EQ(map[KEY_A + 'E' - 'A'], 146u);
  EXPECT_EQ(map[KEY_A + 'R' - 'A'], 183u);
  EXPECT_EQ(map[KEY_A + 'X' - 'A'], 177u);
  // C opens the attributes window, K the deck builder.
  EXPECT_EQ(map[KEY_A + 'C' - 'A'], 138u);
  EXPECT_EQ(map[KEY_A + 'K' - 'A'], 143u);
  // I opens the inventory window.
  EXPECT_EQ(map[KEY_A + 'I' - 'A'], 139u);
  // A key mapped to itself has no command by default.
  for (uint32_t k : {5u, 6u, 7u, 8u, 11u, 12u, 19u, 23u, 24u, 25u, 26u, 27u, 91u, 104u})
    EXPECT_EQ(map[k], k);
  // No entry may fall in the gap between the keys and the named codes, where ConstKeyGetInfo would
  // assert.
  for (uint32_t k = 0; k < CONST_KEYS; ++k)
    EXPECT_TRUE(map[k] == k || (map[k] >= CONST_KEY_FIRST && map[k] < CONST_KEY_TERM));
}

}  // namespace

// Each costume set's aura as the data file gives it (read by the script);
// the sets carrying one name a row of the aura table.
TEST(ConstCostume, AurasOfTheSets) {
  // Equal lengths let set - 1 index the expected list and the game's table alike.
  static_assert(sizeof(kCostumeBodyAuras) / sizeof(kCostumeBodyAuras[0]) == COSTUME_BODY_COUNT);
  static_assert(sizeof(kCostumeHatAuras) / sizeof(kCostumeHatAuras[0]) == COSTUME_HAT_COUNT);
  unsigned shown = 0;
  for (uint32_t set = 1; set <= COSTUME_BODY_COUNT; ++set) {
    EXPECT_EQ(kCostumeBodyAuras[set - 1], ConstCostumeBodyAura(set)) << set;
    shown += ConstCostumeBodyAura(set) != CONST_AURAS;
  }
  for (uint32_t set = 1; set <= COSTUME_HAT_COUNT; ++set) {
    EXPECT_EQ(kCostumeHatAuras[set - 1], ConstCostumeHatAura(set)) << set;
    shown += ConstCostumeHatAura(set) != CONST_AURAS;
  }
  EXPECT_GT(shown, 0u);
  for (uint32_t set = 1; set <= COSTUME_BODY_COUNT; ++set) {
    // CONST_AURAS stands for no aura and is not a row, so it must not reach ConstAuraGet.
    if (ConstCostumeBodyAura(set) != CONST_AURAS) {
      EXPECT_NE(nullptr, ConstAuraGet(ConstCostumeBodyAura(set)));
    }
  }
  EXPECT_DEATH(ConstCostumeBodyAura(0), "set - 1 < COSTUME_BODY_COUNT");
  EXPECT_DEATH(ConstCostumeBodyAura(24), "set - 1 < COSTUME_BODY_COUNT");
  EXPECT_DEATH(ConstCostumeHatAura(60), "set - 1 < COSTUME_HAT_COUNT");
}
