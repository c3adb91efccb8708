// The player composite's choice of assets on the generated catalogue (race 2
// has no skeleton of its own), and its height scale.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "ov/composite/compositeassets.h"
#include "ov/composite/compositedata.h"

namespace {

std::vector<uint8_t> ReadGen(const std::string& name) {
  std::ifstream f(std::string(OV_COMPOSITE_GEN_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(f.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

// Heights -8 and 7 give the ends of the profession's span (values from the
// table of base scales: profession 3 is 0.95, profession 0 is 1.0), 0.06
// lower for sex 1; a profession past 10 reads as 0.
TEST(CompositeAssets, HeightScaleSpansTheProfessionsRange) {
  const struct {
    uint32_t profession, sex;
    int32_t  height;
    float    scale;
  } cases[] = {{3, 1, -8, 0.81f}, {3, 1, 7, 0.97f}, {3, 0, -8, 0.87f},       {0, 0, -8, 0.92f},
               {0, 0, 7, 1.08f},  {0, 0, 0, 1.0053333f}, {15, 0, 7, 1.08f}, {1, 1, 7, 1.07f}};
  for (const auto& c : cases)
    EXPECT_NEAR(c.scale, CompositeHeightScale(c.profession, c.sex, c.height), 1e-5)
        << c.profession << " " << c.sex << " " << c.height;
}

// A complete combination is taken as it is, silently; race 2 of profession 9
// has no skeleton (its home race is itself): logged, and another combination
// that has everything is substituted, logged. Without a catalogue nothing
// passes: false, logged, no fault.
TEST(CompositeAssets, SearchSubstitutesAndFailsSoftly) {
  std::vector<uint8_t> cat = ReadGen("catalogue.bin");
  ASSERT_TRUE(CompositeDataParse(cat.data(), (uint32_t)cat.size()));
  {
    LogCapture log;
    uint32_t   race = 0, sex = 0, profession = 1;
    ASSERT_EQ(nullptr, CompositeAssetsMissing(0, 0, 1, 0));
    EXPECT_TRUE(CompositeFindAssets(0, &race, &sex, &profession));
    EXPECT_EQ(0u, race);
    EXPECT_EQ(1u, profession);
    EXPECT_TRUE(LogCapture::Lines().empty());
  }
  {
    LogCapture log;
    EXPECT_STREQ("Missing skeleton", CompositeAssetsMissing(2, 0, 9, 0));
    uint32_t race = 2, sex = 0, profession = 9;
    EXPECT_TRUE(CompositeFindAssets(0, &race, &sex, &profession));
    EXPECT_TRUE(log.Has("Composite: Missing skeleton [race 2, sex 0, profession 9]"));
    EXPECT_TRUE(log.Has("Composite: Substituting [race"));
    EXPECT_NE(2u, race);
    EXPECT_EQ(nullptr, CompositeAssetsMissing(race, sex, profession, 0));
  }
  {
    uint32_t race = 1, sex = 1, profession = 15;  // past 10: profession 0
    EXPECT_TRUE(CompositeFindAssets(0, &race, &sex, &profession));
    EXPECT_LT(profession, 11u);
  }
  CompositeDataFree();
  LogCapture log;
  uint32_t   race = 0, sex = 0, profession = 1;
  EXPECT_FALSE(CompositeFindAssets(0, &race, &sex, &profession));
  EXPECT_TRUE(log.Has("no composite assets at all"));
}
