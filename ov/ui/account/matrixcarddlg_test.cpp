/*
 * The tests open the matrix card dialog with three challenged cell numbers and reach its parts by
 * child code: 5 holds the grid, 6 the keypad, 3 the answer and 2 the submit button. One test reads
 * how the grid marks its cells, one drives the keypad through to the submit notification, and one
 * resizes until the digits change places.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/controls/controls.h"
#include "ov/ui/account/matrixcard.h"
#include "ov/ui/account/testing/followup_doubles.h"

namespace {

class MatrixCardDlgTest : public FollowupTest {
 protected:
  FrameId Key(FrameId dlg, int32_t code) { return FrameGetChild(FrameGetChild(dlg, 6), code); }
  // The keys' origins, by digit.
  std::vector<std::pair<float, float>> Places(FrameId dlg) {
    std::vector<std::pair<float, float>> out;
    for (int32_t d = 0; d < 10; ++d) {
      MathRect r;
      FrameGetRect(&r, Key(dlg, d));
      out.emplace_back(r.x0, r.y0);
    }
    return out;
  }
};

TEST_F(MatrixCardDlgTest, GridMarksTheChallengedCells) {
  // The challenge numbers a 9 by 9 grid row by row, while the list holds 10 by 10 frames with a
  // heading row and column in front. Cell 9 is row 1, column 0, so it lands at (1 + 1) * 10 + (0 +
  // 1) = 21; likewise 0 lands at 11 and 80 at 99.
  const uint32_t cells[3] = {0, 9, 80};
  FrameId dlg = Open(MatrixCardDlgProc, (uintptr_t)cells);
  FrameId list = FrameGetChild(FrameGetChild(dlg, 5), 0);
  ASSERT_TRUE(list);
  std::vector<uint32_t> types;
  for (int32_t c = 0; c < 100; ++c) {
    FrameId cell = FrameGetChild(list, c);
    ASSERT_TRUE(cell) << c;
    types.push_back(FrameGetUserData(cell));
  }
  for (int32_t c = 0; c < 100; ++c) {
    // Type 2 is a challenged cell, 1 a heading, and 0 the corner or an ordinary cell.
    uint32_t expected = (c == 11 || c == 21 || c == 99) ? 2 : (c != 0 && (c < 10 || c % 10 == 0)) ? 1 : 0;
    EXPECT_EQ(types[c], expected) << c;
  }
}

TEST_F(MatrixCardDlgTest, KeypadFillsTheAnswerAndSubmitEmptiesIt) {
  const uint32_t cells[3] = {1, 2, 3};
  FrameId dlg = Open(MatrixCardDlgProc, (uintptr_t)cells);
  FrameId answer = FrameGetChild(dlg, 3), submit = FrameGetChild(dlg, 2);
  uint32_t readOnly = 0;
  FrameSendMessage(answer, CTL_EDIT_MSG_GET_READONLY, nullptr, &readOnly);
  EXPECT_EQ(readOnly, 1u);
  EXPECT_FALSE(FrameIsEnabled(submit));
  Click(Key(dlg, 4));
  Click(Key(dlg, 2));
  EXPECT_EQ(Text(answer), L"42");
  EXPECT_TRUE(FrameIsEnabled(submit));
  // Code 10, after the ten digits, empties the answer.
  Click(Key(dlg, 10));
  EXPECT_EQ(Text(answer), L"");
  EXPECT_FALSE(FrameIsEnabled(submit));
  // More clicks than the answer holds: it stops at 31 characters and the last four are dropped.
  for (int i = 0; i < 35; ++i)
    Click(Key(dlg, 7));
  EXPECT_EQ(Text(answer).size(), 31u);
  Click(submit);
  auto notes = NotesOf(7);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].text, std::wstring(31, L'7'));
  EXPECT_EQ(Text(answer), L"");
  Click(FrameGetChild(dlg, 1));
  EXPECT_EQ(NotesOf(6).size(), 1u);
}

TEST_F(MatrixCardDlgTest, EachLayoutPlacesTheDigitsAnew) {
  const uint32_t cells[3] = {1, 2, 3};
  FrameId dlg = Open(MatrixCardDlgProc, (uintptr_t)cells);
  // The digits in the order of their places, top row first.
  auto order = [&] {
    auto places = Places(dlg);
    std::vector<int> digits(10);
    for (int d = 0; d < 10; ++d)
      digits[d] = d;
    std::sort(digits.begin(), digits.end(), [&](int a, int b) {
      // Larger y comes first because y grows upward; keys of one row go left to right.
      return places[a].second != places[b].second ? places[a].second > places[b].second
                                                  : places[a].first < places[b].first;
    });
    return digits;
  };
  using Set = std::set<std::pair<float, float>>;
  auto first = Places(dlg);
  // Ten distinct origins mean that no two keys share a place.
  EXPECT_EQ(Set(first.begin(), first.end()).size(), 10u);
  std::vector<int> before = order();
  bool changed = false;
  // A layout may land on the former order again, so up to five widths, 1000 down to 960, are tried
  // and one difference is enough.
  for (int i = 0; i < 5 && !changed; ++i) {
    // A new size lays the dialog out again.
    uint32_t size[2] = {1000u - 10u * (uint32_t)i, 760};
    Dispatch(EVENT_SIZE, size, sizeof(size));
    FrameLayoutPass();
    auto places = Places(dlg);
    EXPECT_EQ(Set(places.begin(), places.end()).size(), 10u);
    changed = order() != before;
  }
  EXPECT_TRUE(changed);
}

}  // namespace
