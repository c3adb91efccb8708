/*
 * Pins the lookups over the constant tables to known ids, prices, counts and file ids, and checks
 * what they do at the edge of their range. Lookups that refuse a bad index by assert are run as
 * death tests, in a child process, against the text of the failed condition; the others must
 * return null, false, zero, the none text or a fallback row. Cases that compare encoded text use
 * the ConstMiscTest fixture and compare words, while the rest work on plain values. No variable is
 * shared between the cases.
 */
#include <cmath>
#include <string>

#include "engine/text/texttest.h"
#include "ov/const/const.h"

namespace {

class ConstMiscTest : public TextTest {};

TEST(ConstAccount, FeaturesAndPromotions) {
  EXPECT_EQ(ConstAccountGetFeatureText(1), 2073u);
  // Feature 44 has no text of its own but shares that of feature 2.
  EXPECT_EQ(ConstAccountGetFeatureText(44), ConstAccountGetFeatureText(2));
  EXPECT_EQ(ConstAccountGetFeatureText(45), 2075u);
  EXPECT_EQ(ConstAccountGetFeatureText(36), 78987u);
  EXPECT_EQ(ConstAccountGetFeatureText(0), CONST_TEXT_NONE);
  // 131 is the last row and merely has no text; 132 lies past the table and asserts.
  EXPECT_EQ(ConstAccountGetFeatureText(131), CONST_TEXT_NONE);
  EXPECT_DEATH(ConstAccountGetFeatureText(132), "accountFeature < ACCOUNT_FEATURES");
  EXPECT_EQ(ConstAccountGetPromotionText2(3, 79), 82766u);
  EXPECT_EQ(ConstAccountGetPromotionText2(3, 81), 88083u);
  EXPECT_EQ(ConstAccountGetPromotionText2(3, 82), 88082u);
  EXPECT_EQ(ConstAccountGetPromotionText2(3, 80), 73491u);
  EXPECT_EQ(ConstAccountGetPromotionText(3, 79), 82764u);
  EXPECT_NE(ConstAccountGetPromotionText(3, 78), 82764u);
  // The heading changes between 78 and 79 and again between 97 and 98, so both sides of each step
  // are tested.
  EXPECT_EQ(ConstAccountGetPromotionHeading(78), 82404u);
  EXPECT_EQ(ConstAccountGetPromotionHeading(79), 82405u);
  EXPECT_EQ(ConstAccountGetPromotionHeading(97), 82405u);
  EXPECT_EQ(ConstAccountGetPromotionHeading(98), 81955u);
  uint32_t a, b;
  ConstAccountGetPromotionExtraTexts(78, &a, &b);
  EXPECT_EQ(a, 82799u);
  EXPECT_EQ(b, 82800u);
  ConstAccountGetPromotionExtraTexts(79, &a, &b);
  EXPECT_EQ(a, 81953u);
  EXPECT_EQ(b, 81954u);
  // Pairs of promotion argument and image; 78 and 83, on either side of the run, have none and
  // give 0.
  const uint32_t kImages[][2] = {{79, 345011}, {80, 344388}, {81, 359267}, {82, 359265}, {83, 0}, {78, 0}};
  for (const auto& i : kImages)
    EXPECT_EQ(ConstAccountGetPromotionImage(i[0]), i[1]);
  EXPECT_GE(ConstAccountGetPromotion(9), 1048576u);
  EXPECT_DEATH(ConstAccountGetPromotion(10), "promotion < ACCOUNT_PROMOTIONS");
}

TEST_F(ConstMiscTest, CountriesAndStates) {
  EXPECT_STREQ(ConstCountryGetCode(0), L"AF");
  // Words takes the encoded text apart, so the contents are compared and not the pointers.
  EXPECT_EQ(Words(ConstCountryGetName(0)), Words(TextEncode(203)));
  EXPECT_STREQ(ConstCountryGetCode(195), L"ZW");
  EXPECT_EQ(Words(ConstCountryGetName(195)), Words(TextEncode(398)));
  EXPECT_EQ(ConstCountryGetCode(196), nullptr);
  EXPECT_EQ(ConstCountryGetName(196), nullptr);
  // Codes that occur twice, each with its own name.
  unsigned au = 0;
  // The comparison is a bool and adds 0 or 1; wrapping the code in a wstring compares characters
  // and not addresses.
  for (unsigned i = 0; i < 196; ++i)
    au += std::wstring(ConstCountryGetCode(i)) == L"AU";
  EXPECT_EQ(au, 2u);
  EXPECT_STREQ(ConstStateGetCode(0), L"AL");
  EXPECT_STREQ(ConstStateGetCode(60), L"Ot");
  EXPECT_EQ(Words(ConstStateGetName(60)), Words(TextEncode(40460)));
  EXPECT_EQ(ConstStateGetCode(61), nullptr);
  EXPECT_EQ(ConstStateGetName(61), nullptr);
}

TEST(ConstColor, TeamAndGuildColours) {
  for (uint32_t id = 1; id <= 7; ++id)
    EXPECT_EQ(ConstColorGetName(id), 2173 + id);
  EXPECT_EQ(ConstColorGetName(8), 2180u);
  EXPECT_EQ(ConstColorGetArgb(1000), ConstColorGetArgb(7));
  EXPECT_EQ(ConstColorGetArgbAlt(1000), ConstColorGetArgbAlt(7));
  ConstColorShift s;
  ConstColorGetFillParams(3, &s);
  EXPECT_FALSE(ConstColorTeamIsValid(0));
  EXPECT_TRUE(ConstColorTeamIsValid(9));
  EXPECT_DEATH(ConstColorGetArgb(0), "colorId");
  EXPECT_EQ(ConstColorGuildPack({3, 9}), 0x39u);
  ConstColorGuild g = ConstColorGuildUnpack(0x39);
  EXPECT_EQ(g.colorId, 3u);
  EXPECT_EQ(g.brightness, 9u);
  // All 256 packed values survive the round trip, so no two of them unpack to the same pair.
  for (uint32_t packed = 0; packed < 256; ++packed) {
    ConstColorGuild u = ConstColorGuildUnpack(packed);
    EXPECT_EQ(ConstColorGuildPack(u), packed);
  }
  EXPECT_TRUE(ConstColorGuildIsValid(255));
  EXPECT_FALSE(ConstColorGuildIsValid(256));
  EXPECT_DEATH(ConstColorGuildUnpack(256), "packed < 256");
  EXPECT_DEATH(ConstColorGuildPack({16, 0}), "colorGuild.colorId < COLOR_COUNT_GUILD");
  EXPECT_DEATH(ConstColorGuildPack({0, 16}), "colorGuild.brightness < COLOR_COUNT_GUILD_BRIGHTNESS");
  // Brightness runs linearly over the colour's range.
  ConstColorShift lo, mid, hi;
  ConstColorGuildToShift(ConstColorGuild{5, 0}, &lo);
  ConstColorGuildToShift(ConstColorGuild{5, 15}, &hi);
  // 0x5A is colour 5 with brightness 10, hence the 10 / 15 in the expected value.
  ConstColorGuildToShift(0x5A, &mid);
  EXPECT_LT(lo.brightness, hi.brightness);
  EXPECT_NEAR(mid.brightness, lo.brightness + (hi.brightness - lo.brightness) * 10 / 15, 1e-6);
  EXPECT_EQ(lo.hue, hi.hue);
  EXPECT_DEATH(ConstColorGuildToShift(ConstColorGuild{0, 0}, nullptr), "result");
}

TEST(ConstColor, StreaksAndTabards) {
  ConstStreakColor c = ConstColorStreakDecode(10, 0, 0);
  EXPECT_FLOAT_EQ(c.hue, 10 * 0.06283186f);
  EXPECT_FLOAT_EQ(c.scale1, 1);
  // Bit 7 set: 100 is added before the byte is read as signed.
  c = ConstColorStreakDecode(0x80, 0xFF, 100);
  EXPECT_FLOAT_EQ(c.hue, (int8_t)(uint8_t)(0x80 + 100) * 0.06283186f);
  // The other two bytes are signed hundredths added to 1: 0xFF is -1 and gives 0.99, 100 gives
  // 2.0.
  EXPECT_FLOAT_EQ(c.scale1, 0.99f);
  EXPECT_FLOAT_EQ(c.scale2, 2.0f);
  // Pattern, trim, emblem and overlay kind are all at their highest valid value; the rows below go
  // one step beyond.
  ConstTabard t = {0x12, 0xFF, 0, 8, 31, 173, 13};
  EXPECT_TRUE(ConstTabardIsValid(t));
  const ConstTabard kBad[] = {{256, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 9, 0, 0, 0}, {0, 0, 0, 0, 32, 0, 0},
                              {0, 0, 0, 0, 0, 174, 0}, {0, 0, 0, 0, 0, 0, 14}, {0, 0, 0x100, 0, 0, 0, 0}};
  for (const ConstTabard& b : kBad)
    EXPECT_FALSE(ConstTabardIsValid(b));
}

TEST_F(ConstMiscTest, ObserverTournamentGuild) {
  const uint32_t kCats[10] = {2663, 2664, 2665, 2666, 2667, 2668, 2669, 65454, 69103, 69104};
  for (uint32_t i = 0; i < 10; ++i)
    EXPECT_EQ(ConstObserveGetCategoryName(i), kCats[i]);
  // The pattern is a regular expression, so the brackets of arrsize have to be escaped.
  EXPECT_DEATH(ConstObserveGetCategoryName(10), "category < arrsize\\(s_categoryName\\)");
  EXPECT_EQ(ConstObserveGetEventName(1), 2684u);
  EXPECT_EQ(ConstObserveGetEventName(14), 34457u);
  EXPECT_EQ(ConstObserveGetEventName(24), 59962u);
  EXPECT_EQ(ConstObserveGetEventName(100), 2697u);
  EXPECT_EQ(ConstObserveGetEventName(102), 31743u);
  // 0, 25 and 99 are rows of the table without a name, while 0xFFFFFFFF is past its end; both
  // answer with the none text.
  for (uint32_t i : {0u, 25u, 99u, 103u, 0xFFFFFFFFu})
    EXPECT_EQ(ConstObserveGetEventName(i), CONST_TEXT_NONE);
  EXPECT_EQ(ConstTournamentGetTicketName(0), 59135u);
  EXPECT_EQ(ConstTournamentGetTicketName(1), 75506u);
  EXPECT_EQ(ConstTournamentGetTicketName(31), 81921u);
  EXPECT_DEATH(ConstTournamentGetTicketName(32), "ticketType < arrsize\\(s_ticketName\\)");
  // Phases 5 and 6 share one text.
  const uint32_t kPhases[7] = {73504, 73499, 73500, 73501, 73497, 73496, 73496};
  for (uint32_t p = 0; p < 7; ++p)
    EXPECT_EQ(Words(ConstTournamentStatusText(p, 8, 3)), Words(TextEncodeF(kPhases[p], 1, 8u, 2, 3u, 0)));
  const uint32_t kPrices[15] = {1000, 10000, 100000, 50000, 100000, 100000, 25000, 50000,
                                100000, 10000, 25000, 10000, 10000, 10000, 10000};
  for (uint32_t s = 0; s < 15; ++s) {
    // price2 starts at 1 so that the zero expected below proves it was written.
    uint32_t price, price2 = 1;
    ConstGuildGetService(s, &price, &price2);
    EXPECT_EQ(price, kPrices[s]);
    EXPECT_EQ(price2, 0u);
  }
  uint32_t p1, p2;
  EXPECT_DEATH(ConstGuildGetService(15, &p1, &p2), "service < GUILD_SERVICES");
  EXPECT_EQ(ConstGuildGetEmblemCount(), 174u);
  EXPECT_EQ(ConstGuildGetValidEmblemCount(), 172u);
  // 174 is past the end and falls back to row 0, while 173 is the last row and has an emblem of
  // its own.
  EXPECT_EQ(ConstGuildGetEmblem(174), ConstGuildGetEmblem(0));
  EXPECT_NE(ConstGuildGetEmblem(173), ConstGuildGetEmblem(0));
  EXPECT_EQ(ConstGuildGetCapePatternCount(), 9u);
  EXPECT_EQ(ConstGuildGetCapePattern(9), ConstGuildGetCapePattern(0));
  EXPECT_EQ(ConstGuildGetCapeTrimCount(), 32u);
  EXPECT_EQ(ConstGuildGetCapeTrim(0), 0u);
  EXPECT_EQ(ConstGuildGetCapeTrim(32), 0u);
  EXPECT_NE(ConstGuildGetCapeTrim(31), 0u);
}

TEST(ConstCostume, SetsAndReverseLookups) {
  // Finding the set again from each item only works if no item id occurs in two sets for the same
  // profession, as the search returns the first match.
  for (uint32_t set = 1; set <= COSTUME_BODY_COUNT; ++set)
    for (uint32_t p = 0; p < CHAR_PROFESSIONS; ++p)
      for (uint32_t slot = 0; slot < 4; ++slot)
        ASSERT_EQ(ConstCostumeFindBodySet(ConstCostumeGetBody(set, slot, p), p), set);
  for (uint32_t set = 1; set <= COSTUME_HAT_COUNT; ++set)
    for (uint32_t p = 0; p < CHAR_PROFESSIONS; ++p)
      ASSERT_EQ(ConstCostumeFindHatSet(ConstCostumeGetHat(set, p), p), set);
  EXPECT_EQ(ConstCostumeFindBodySet(12345, 1), 0u);
  EXPECT_EQ(ConstCostumeFindHatSet(12345, 1), 0u);
  // Another profession's item is no match.
  EXPECT_EQ(ConstCostumeFindHatSet(ConstCostumeGetHat(1, 2), 3), 0u);
  // Set 0 wraps to a huge number when 1 is subtracted, so it fails the same check as a set past
  // the end.
  EXPECT_DEATH(ConstCostumeGetBody(0, 0, 0), "set - 1 < COSTUME_BODY_COUNT");
  EXPECT_DEATH(ConstCostumeGetBody(24, 0, 0), "set - 1 < COSTUME_BODY_COUNT");
  EXPECT_DEATH(ConstCostumeGetBody(1, 4, 0), "slot < 4");
  EXPECT_DEATH(ConstCostumeGetHat(60, 0), "set - 1 < COSTUME_HAT_COUNT");
  EXPECT_DEATH(ConstCostumeGetHat(1, 11), "profession < CHAR_PROFESSIONS");
}

TEST(ConstSmall, RowsAndBounds) {
  // The highest valid index of each table, with the one after it dying below.
  EXPECT_EQ(ConstEffectGet(2076)->flags, 0x64000000u);
  EXPECT_EQ(ConstAuraGet(43)->flags, 0x64000000u);
  EXPECT_EQ(ConstGlowGet(10)->id, 10u);
  EXPECT_EQ(ConstNpcBangGet(7)->id, 7u);
  EXPECT_EQ(ConstStreakGet(11)->id, 11u);
  EXPECT_EQ(ConstFeatGet(12)->id, 12u);
  EXPECT_DEATH(ConstEffectGet(2077), "index < arrsize\\(s_effect\\)");
  EXPECT_DEATH(ConstAuraGet(44), "index < arrsize\\(s_aura\\)");
  EXPECT_DEATH(ConstGlowGet(11), "index < arrsize\\(s_glow\\)");
  EXPECT_DEATH(ConstNpcBangGet(8), "index < arrsize\\(s_npcBang\\)");
  EXPECT_DEATH(ConstStreakGet(12), "index < arrsize\\(s_streakClass\\)");
  EXPECT_DEATH(ConstFeatGet(13), "index < arrsize\\(s_featData\\)");
  uint32_t mode, cue;
  // ASSERT here, since mode and cue are unset if the call fails.
  ASSERT_TRUE(ConstMusicGetCue(0, &mode, &cue));
  EXPECT_EQ(mode, 4u);
  ASSERT_TRUE(ConstMusicGetCue(22, &mode, &cue));
  EXPECT_EQ(mode, 0u);
  EXPECT_FALSE(ConstMusicGetCue(23, &mode, &cue));
  EXPECT_FALSE(ConstMusicGetCue(0xFFFFFFFF, &mode, &cue));
  const uint32_t kCounts[3] = {4711, 3659, 109};
  for (uint32_t m = 0; m < 3; ++m) {
    uint32_t n = 0;
    ASSERT_NE(ConstManifestGet(m, &n), nullptr);
    EXPECT_EQ(n, kCounts[m]);
  }
  uint32_t n;
  EXPECT_DEATH(ConstManifestGet(3, &n), "No valid case for switch variable 'manifest'");
}

// A file name carries its id in two characters, each 256 above its digit, the second worth 65280.
// Characters 14437 and 258 give 14181 + 2 * 65280 + 1 = 144742.
uint32_t FileId(const wchar_t* name) { return ((uint32_t)name[0] - 256) + ((uint32_t)name[1] - 256) * 65280 + 1; }

TEST(ConstSmall, Agreements) {
  const uint32_t kVersions[7] = {17, 1, 23, 10, 0, 0, 0};
  for (uint32_t t = 0; t < TERRITORIES; ++t) {
    EXPECT_EQ(ConstEulaGet(t)->territory, t);
    EXPECT_EQ(ConstEulaGet(t)->version, kVersions[t]);
    EXPECT_EQ(ConstEulaFind(t), ConstEulaGet(t));
  }
  EXPECT_EQ(FileId(ConstEulaGet(0)->files[2]), 151419u);
  EXPECT_EQ(FileId(ConstEulaGet(0)->files[5]), 156337u);
  EXPECT_EQ(FileId(ConstEulaGet(0)->files[10]), 144741u);
  EXPECT_EQ(FileId(ConstEulaGet(1)->files[4]), 350944u);
  // Five of the eleven files are the same one, 144742, so entries may repeat within a row.
  const uint32_t kT2[11] = {144742, 144742, 144743, 144744, 144745, 144746, 144742, 144742, 144742, 276452, 331960};
  for (uint32_t l = 0; l < 11; ++l)
    EXPECT_EQ(FileId(ConstEulaGet(2)->files[l]), kT2[l]);
  EXPECT_EQ(FileId(ConstEulaGet(3)->files[0]), 156332u);
  EXPECT_EQ(FileId(ConstEulaGet(6)->files[0]), 144741u);
  EXPECT_EQ(ConstEulaFind(7), nullptr);
  EXPECT_DEATH(ConstEulaGet(7), "index < arrsize\\(s_eula\\)");
}

TEST(ConstSmall, CreditsByCategory) {
  unsigned total = 0;
  for (uint32_t category = 0; category < 7; ++category) {
    uint32_t position = 0, n = 0;
    // ConstCreditsGetNext moves position on by itself, so the loop only counts; the limit of 209
    // stops it if the position should not advance.
    while (const ConstCredit* c = ConstCreditsGetNext(category, &position)) {
      EXPECT_EQ(c->category, category);
      ++n;
      ASSERT_LE(n, 209u);
    }
    // Once at the end it stays there.
    EXPECT_EQ(ConstCreditsGetNext(category, &position), nullptr);
    // Only categories 2, 3 and 4 have credits; the others must be empty.
    EXPECT_EQ(n != 0, category >= 2 && category <= 4) << category;
    total += n;
  }
  EXPECT_EQ(total, 209u);
  // Starting at the end or far beyond it must give null and not read past the table.
  uint32_t position = 209;
  EXPECT_EQ(ConstCreditsGetNext(4, &position), nullptr);
  position = 0xFFFFFFFF;
  EXPECT_EQ(ConstCreditsGetNext(4, &position), nullptr);
}

}  // namespace
