// The credits entries' text split against testdata/gen_credits_cases.py.
#include <gtest/gtest.h>

#include "ov/ui/game/credits/creditsrules.h"

#include "credits_cases.inc"

namespace {

// Runs CreditsSplit over a generated case table and compares the answered term, then each token's
// code, text and, where given, column.
TEST(CreditsRules, TokensGoToTheirCodesAndColumns) {
  for (const CreditsCase& c : kCreditsCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.first << " has lines " << c.hasLines);
    std::vector<CreditsToken> got;
    EXPECT_EQ(c.term, CreditsSplit(c.text, c.first, c.hasLines, &got));
    // Stops on a wrong count, so got is not indexed past its end.
    ASSERT_EQ(c.count, got.size());
    for (uint32_t i = 0; i < c.count; ++i) {
      EXPECT_EQ(c.tokens[i].code, got[i].code);
      EXPECT_EQ(std::wstring(c.tokens[i].text), got[i].text);
      if (c.tokens[i].left >= 0) {
        EXPECT_EQ(c.tokens[i].left != 0, CreditsNameIsLeft(got[i].code));
      }
    }
  }
}

}  // namespace
