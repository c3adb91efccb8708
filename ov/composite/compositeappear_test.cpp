// The parts an appearance word chooses, on the generated catalogue. Its
// base parts are numbered in blocks of 17 per race and profession from id
// 10 (races 0 and 1 for every profession, race 2 for professions 9 and 10
// only): faces of sex 1 first (3), then faces of sex 0 (4), hair styles of
// sex 1 (2) and of sex 0 (3).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "ov/char/chardata.h"
#include "ov/composite/compositeassets.h"
#include "ov/composite/compositedata.h"
#include "ov/const/const.h"

namespace {

std::vector<uint8_t> ReadGen(const std::string& name) {
  std::ifstream f(std::string(OV_COMPOSITE_GEN_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(f.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

uint32_t Block(uint32_t race, uint32_t profession) {
  return race < 2 ? 10 + 17 * (race * 11 + profession) : 10 + 17 * (22 + profession - 9);
}
uint32_t Face(uint32_t race, uint32_t profession, uint32_t sex, uint32_t i) {
  return Block(race, profession) + (sex ? i % 3 : 3 + i % 4);
}
uint32_t Hair(uint32_t race, uint32_t profession, uint32_t sex, uint32_t i) {
  return Block(race, profession) + (sex ? 7 + i % 2 : 9 + i % 3);
}

struct CompositeAppear : testing::Test {
  void SetUp() override {
    std::vector<uint8_t> cat = ReadGen("catalogue.bin");
    ASSERT_TRUE(CompositeDataParse(cat.data(), (uint32_t)cat.size()));
  }
  void TearDown() override { CompositeDataFree(); }
};

}  // namespace

// A face value counts through the faces races 0, 1 and 2 offer the
// profession and sex (the character tables); past all three the character's
// own race (1 here) keeps the value. Each wraps by its list's length. Race 2
// has faces of its own for professions 9 and 10 only; otherwise its lists
// are those of the profession's home race (race 0 for professions 1..6,
// race 1 for 7 and 8).
TEST_F(CompositeAppear, FaceCountsThroughTheRaces) {
  for (uint32_t profession = 1; profession < 11; ++profession)
    for (uint32_t sex : {0u, 1u}) {
      uint32_t c[3];
      for (uint32_t chapter = 0; chapter < 3; ++chapter)
        c[chapter] = ConstCharGetAppearance(CHAR_APPEARANCE_FACE, chapter, profession, sex);
      for (uint32_t v = 0; v < 32; ++v) {
        uint32_t race = 1, index = v;
        if (v < c[0])
          race = 0;
        else if (v < c[0] + c[1])
          race = 1, index = v - c[0];
        else if (v < c[0] + c[1] + c[2])
          race = 2, index = v - c[0] - c[1];
        if (race == 2 && profession < 9)
          race = profession == 7 || profession == 8 ? 1 : 0;
        EXPECT_EQ(Face(race, profession, sex, index),
                  CompositeChooseFace(CharDataAppearancePack(CHAR_APPEARANCE_FACE, v), 1, sex, profession))
            << profession << " " << sex << " " << v;
      }
    }
}

// Hair styles: the character tables split the value into a race and an
// index, wrapped by that race's list.
TEST_F(CompositeAppear, HairStyleTakesTheTablesRace) {
  for (uint32_t profession = 1; profession < 11; ++profession)
    for (uint32_t sex : {0u, 1u})
      for (uint32_t v = 0; v < 64; ++v) {
        uint32_t race = 0, index = ConstCharSplitHairStyle(profession, sex, v, &race);
        if (race == 2 && profession < 9)
          race = profession == 7 || profession == 8 ? 1 : 0;
        EXPECT_EQ(Hair(race, profession, sex, index),
                  CompositeChooseHairStyle(CharDataAppearancePack(CHAR_APPEARANCE_HAIR_STYLE, v), 1, sex, profession))
            << profession << " " << sex << " " << v;
      }
}

// Without character tables (profession 0) the character's race keeps the
// values: face, hair style and colours wrap by their lists' lengths.
TEST_F(CompositeAppear, ProfessionWithoutTablesKeepsTheRace) {
  const uint32_t word = CharDataAppearancePack(CHAR_APPEARANCE_FACE, 9) | CharDataAppearancePack(CHAR_APPEARANCE_HAIR_STYLE, 7);
  EXPECT_EQ(Face(1, 0, 0, 9), CompositeChooseFace(word, 1, 0, 0));
  EXPECT_EQ(Face(0, 0, 1, 9), CompositeChooseFace(word, 0, 1, 0));
  EXPECT_EQ(Hair(1, 0, 0, 7), CompositeChooseHairStyle(word, 1, 0, 0));
  EXPECT_EQ(Hair(0, 0, 1, 7), CompositeChooseHairStyle(word, 0, 1, 0));
  // Professions 11..15 of an appearance word read as 0.
  ConstColorEntry got{}, want{};
  for (uint32_t profession : {11u, 15u}) {
    EXPECT_EQ(Face(1, 0, 0, 9), CompositeChooseFace(word, 1, 0, profession));
    EXPECT_EQ(Hair(0, 0, 1, 7), CompositeChooseHairStyle(word, 0, 1, profession));
    for (uint32_t race = 0; race < 3; ++race) {
      const bool skin = CompositeChooseSkinColour(word, race, 1, 0, &want);
      EXPECT_EQ(skin, CompositeChooseSkinColour(word, race, 1, profession, &got));
      EXPECT_TRUE(!skin || !memcmp(&want, &got, sizeof got));
      const bool hair = CompositeChooseHairColour(word, race, 0, 0, &want);
      EXPECT_EQ(hair, CompositeChooseHairColour(word, race, 0, profession, &got));
      EXPECT_TRUE(!hair || !memcmp(&want, &got, sizeof got));
    }
  }
}

// Colours: the entry of the chosen race, index mod the count; every
// appearance value answers one of the combination's entries or its own
// race's.
TEST_F(CompositeAppear, ColoursAreEntriesOfTheTables) {
  uint32_t checked = 0;
  for (uint32_t profession = 1; profession < 11; ++profession)
    for (uint32_t sex : {0u, 1u})
      for (uint32_t v = 0; v < 32; ++v) {
        const uint32_t word = CharDataAppearancePack(CHAR_APPEARANCE_HAIR_COLOR, v) |
                              CharDataAppearancePack(CHAR_APPEARANCE_SKIN_COLOR, v);
        uint32_t       chapter = 0;
        const uint32_t index   = ConstCharSplitHairColor(profession, v, &chapter);
        unsigned       count   = 0;
        const ConstColorEntry* e = chapter < 3 ? ConstColorHairGetInfo(chapter, sex, profession, &count) : nullptr;
        ConstColorEntry        got{};
        if (e && count) {
          ASSERT_TRUE(CompositeChooseHairColour(word, 0, sex, profession, &got));
          ++checked;
          EXPECT_EQ(0, memcmp(&e[index % count], &got, sizeof got)) << profession << " " << sex << " " << v;
        }
        const uint32_t sindex = ConstCharSplitSkinColor(profession, v, &chapter);
        e = chapter < 3 ? ConstColorSkinGetInfo(chapter, sex, profession, &count) : nullptr;
        if (e && count) {
          ASSERT_TRUE(CompositeChooseSkinColour(word, 0, sex, profession, &got));
          EXPECT_EQ(0, memcmp(&e[sindex % count], &got, sizeof got)) << profession << " " << sex << " " << v;
          ++checked;
        }
      }
  EXPECT_GT(checked, 300u);  // the cases whose race has colours
}

// A race past the catalogue and the colour tables (3, from a server's
// appearance word) gives no part and no colour: 0 and false, logged.
TEST_F(CompositeAppear, RaceWithoutListsGivesNothingLogged) {
  LogCapture      log;
  ConstColorEntry colour{};
  EXPECT_EQ(0u, CompositeChooseFace(0, 3, 0, 0));
  EXPECT_EQ(0u, CompositeChooseHairStyle(0, 3, 0, 0));
  EXPECT_FALSE(CompositeChooseSkinColour(0, 3, 0, 0, &colour));
  EXPECT_FALSE(CompositeChooseHairColour(0, 3, 0, 0, &colour));
  EXPECT_TRUE(log.Has("Composite: no parts of type 11 for race 3"));
  EXPECT_TRUE(log.Has("Composite: no skin colours for race 3"));
}
