/*
 * Checks the matrix card rules without the dialog: challenge indices against a table of expected
 * grid cells, login records at and around their limits, the keypad's places and the answer's
 * length limit. The shuffle is tested statistically over many layouts, with counts compared
 * against bounds that come, like the grid table, from the included case data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/rtl/rand.h"
#include "ov/ui/account/matrixcard.h"

namespace {

#include "ov/ui/account/testdata/matrixcard_cases.inc"

// Builds a login record with four little-endian words from byte 288 on. Bytes past the requested
// size are dropped, so a size of 303 loses only the top byte of c.
std::vector<uint8_t> Record(uint32_t present, uint32_t a, uint32_t b, uint32_t c, size_t bytes = 304) {
  std::vector<uint8_t> r(bytes);
  uint32_t words[4] = {present, a, b, c};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4 && 288 + 4 * i + k < (int)bytes; ++k)
      r[288 + 4 * i + k] = (uint8_t)(words[i] >> 8 * k);
  return r;
}

TEST(MatrixCard, ChallengeCellsOnTheGrid) {
  for (uint32_t c = 0; c < MATRIX_CARD_CELLS; ++c) {
    uint32_t cell = 0;
    ASSERT_TRUE(MatrixCardGridCell(c, &cell));
    EXPECT_EQ(cell, kGridCells[c]) << c;
  }
  // A nonzero start value shows that a refused index leaves the output alone.
  uint32_t cell = 7;
  EXPECT_FALSE(MatrixCardGridCell(81, &cell));
  EXPECT_FALSE(MatrixCardGridCell(0xFFFFFFFF, &cell));
  EXPECT_EQ(cell, 7u);
}

TEST(MatrixCard, LoginRecordChallenges) {
  struct Case {
    std::vector<uint8_t> record;
    MatrixCardChallenge  result;
  } cases[] = {
      {Record(0, 99, 99, 99), MATRIX_CHALLENGE_NONE},
      {Record(1, 0, 9, 80), MATRIX_CHALLENGE_ASKED},
      {Record(1, 0, 81, 80), MATRIX_CHALLENGE_REFUSED},
      {Record(1, 0, 1, 0xFFFFFFFF), MATRIX_CHALLENGE_REFUSED},
      {Record(1, 0, 1, 2, 303), MATRIX_CHALLENGE_REFUSED},
      {Record(0, 0, 0, 0, 0), MATRIX_CHALLENGE_REFUSED},
  };
  // The first case has cells off the card but no challenge, so they are never looked at. The last
  // one is an empty record, refused for its size before any field is read.
  for (const Case& c : cases) {
    uint32_t cells[3] = {};
    EXPECT_EQ(MatrixCardReadChallenge(c.record.data(), (uint32_t)c.record.size(), cells), c.result)
        << c.record.size();
  }
  uint32_t cells[3] = {};
  // Any nonzero word counts as present, not just 1.
  auto r = Record(5, 0, 9, 80);
  ASSERT_EQ(MatrixCardReadChallenge(r.data(), 304, cells), MATRIX_CHALLENGE_ASKED);
  EXPECT_EQ(cells[0], 0u);
  EXPECT_EQ(cells[1], 9u);
  EXPECT_EQ(cells[2], 80u);
}

// 10^5 layouts: every digit lands in every slot equally often, and the five
// first digits' relative orders (120) are equally likely.
TEST(MatrixCard, KeypadShuffleIsUniform) {
  // A fixed seed makes the counts repeat from run to run, so the bounds below do not fail by
  // chance.
  RandSeed(0x1234, 0x5678);
  const int layouts = 100000;
  std::vector<double> slots(100), orders(120);
  for (int n = 0; n < layouts; ++n) {
    uint32_t s[MATRIX_KEYS];
    MatrixCardShuffle(s);
    std::vector<uint32_t> seen(s, s + MATRIX_KEYS);
    std::sort(seen.begin(), seen.end());
    for (uint32_t i = 0; i < MATRIX_KEYS; ++i)
      ASSERT_EQ(seen[i], i);
    // One counter per pair of digit and slot, 100 in all, each expected to reach layouts / 10 =
    // 10000.
    for (uint32_t d = 0; d < MATRIX_KEYS; ++d)
      slots[d * 10 + s[d]] += 1;
    // Lehmer code of the order of digits 0..4 by their slots.
    uint32_t code = 0;
    // Slots in rising order give code 0. In falling order the counts are 4, 3, 2, 1, 0 and the
    // code runs 4, 19, 59, 119, 119, so codes fill 0..119.
    for (int i = 0; i < 5; ++i) {
      uint32_t smaller = 0;
      for (int k = i + 1; k < 5; ++k)
        smaller += s[k] < s[i];
      code = code * (5 - i) + smaller;
    }
    orders[code] += 1;
  }
  // Chi-squared statistic: squared deviations from the expected count, scaled by it. It grows as
  // the counts become less even.
  auto chi2 = [](const std::vector<double>& counts, double expected) {
    double x = 0;
    for (double c : counts)
      x += (c - expected) * (c - expected) / expected;
    return x;
  };
  EXPECT_LT(chi2(slots, layouts / 10.0), kChi2Slots999);
  EXPECT_LT(chi2(orders, layouts / 120.0), kChi2Orders999);
}

TEST(MatrixCard, KeypadPlaces) {
  // Line height 16: s = 40; a keypad of height 200.
  MatrixKeyRect r = MatrixCardKeyRect(0, 200, 16);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 160);
  r = MatrixCardKeyRect(5, 200, 16);
  EXPECT_EQ(r.x, 80);
  EXPECT_EQ(r.y, 120);
  EXPECT_EQ(r.width, 32);
  r = MatrixCardKeyRect(9, 200, 16);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 40);
  r = MatrixCardClearRect(200, 16);
  EXPECT_EQ(r.x, 40);
  EXPECT_EQ(r.y, 40);
  EXPECT_EQ(r.width, 72);
  float size[2];
  MatrixCardKeypadSize(16, size);
  EXPECT_EQ(size[0], 112);
  EXPECT_EQ(size[1], 152);
}

TEST(MatrixCard, AnswerTakesThirtyOneDigits) {
  wchar_t answer[MATRIX_ANSWER_CHARS] = {};
  for (int i = 0; i < 31; ++i)
    ASSERT_TRUE(MatrixCardAppendDigit(answer, (uint32_t)i % 10));
  EXPECT_FALSE(MatrixCardAppendDigit(answer, 1));
  EXPECT_EQ(wcslen(answer), 31u);
  // The 31st digit is 30 % 10 = 0, stored at index 30 with the terminator behind it.
  EXPECT_EQ(answer[30], L'0');
  // A value that is no digit is refused even though the box is empty, and nothing is written.
  wchar_t other[MATRIX_ANSWER_CHARS] = {};
  EXPECT_FALSE(MatrixCardAppendDigit(other, 10));
  EXPECT_EQ(other[0], 0);
}

}  // namespace
