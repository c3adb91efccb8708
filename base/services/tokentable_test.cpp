/*
 * Checks whole-word, prefix and reverse lookups, the table sizes chosen for small row counts, and
 * the assertions on bad rows. The rows "b" and "bold" share a first letter, so with one hashed
 * character they collide.
 */
#include "base/services/tokentable.h"

#include <gtest/gtest.h>

TEST(TokenTable, WholeAndPrefixMatches) {
  const TokenRow rows[] = {{L"b", 1}, {L"bold", 2}, {L"i", 3}, {L"color", 4}};
  TokenTable t(4, rows);
  EXPECT_EQ(t.m_hashLength, 1u);
  int v;
  EXPECT_TRUE(TokenTableFind(&t, L"bold", &v));
  EXPECT_EQ(v, 2);
  EXPECT_TRUE(TokenTableFind(&t, L"BOLD", &v));
  EXPECT_EQ(v, 2);
  EXPECT_TRUE(TokenTableFind(&t, L"CoLoR", &v));
  EXPECT_EQ(v, 4);
  // Same hashed first letter as "b" and "bold", so only the full comparison rejects it.
  EXPECT_FALSE(TokenTableFind(&t, L"bol", &v));
  EXPECT_EQ(v, -1);
  EXPECT_FALSE(TokenTableFind(&t, L"bolder", &v));
  EXPECT_FALSE(TokenTableFind(&t, L"", &v));

  // Prefix: the first row of equal hash wins (b before bold).
  const wchar_t* text = L"bold text";
  EXPECT_TRUE(TokenTableMatchPrefix(&t, &text, &v));
  EXPECT_EQ(v, 1);
  EXPECT_STREQ(text, L"old text");
  text = L"Colorful";
  EXPECT_TRUE(TokenTableMatchPrefix(&t, &text, &v));
  EXPECT_EQ(v, 4);
  EXPECT_STREQ(text, L"ful");
  text = L"xyz";
  EXPECT_FALSE(TokenTableMatchPrefix(&t, &text, &v));
  EXPECT_EQ(v, -1);
  EXPECT_STREQ(text, L"xyz");

  EXPECT_STREQ(TokenTableFindText(&t, 3), L"i");
  EXPECT_EQ(TokenTableFindText(&t, 99), nullptr);
}

TEST(TokenTable, SlotCountsAndShortTexts) {
  const TokenRow rows[] = {{L"alpha", 1}, {L"beta", 2}, {L"gamma", 3}, {L"delta", 4}, {L"eps", 5}};
  for (unsigned n : {3u, 4u, 5u}) {
    TokenTable t(n, rows);
    // 3 rows need 6 slots and 4 need 8, both giving 8; 5 need 10 and give 16.
    EXPECT_EQ(t.mask + 1, n == 5 ? 16u : 8u);
    int v;
    for (unsigned i = 0; i < n; ++i) {
      EXPECT_TRUE(TokenTableFind(&t, rows[i].text, &v));
      EXPECT_EQ(v, rows[i].value);
    }
  }
  TokenTable t(4, rows);
  // Without "eps" the shortest token is "beta".
  EXPECT_EQ(t.m_hashLength, 4u);
  int v;
  const wchar_t* text = L"bet";  // shorter than the hashed length
  EXPECT_FALSE(TokenTableMatchPrefix(&t, &text, &v));
  text = L"betamax";
  EXPECT_TRUE(TokenTableMatchPrefix(&t, &text, &v));
  EXPECT_EQ(v, 2);
}

TEST(TokenTable, InvalidRowsAssert) {
  const TokenRow rows[] = {{L"a", 1}, {L"", 2}};
  TokenTable t;
  // The count is tested before the rows are read; in the second call the empty text makes the
  // shortest length 0.
  EXPECT_DEATH(TokenTableInit(&t, 0, rows), "count");
  EXPECT_DEATH(TokenTableInit(&t, 2, rows), "m_hashLength");
}
