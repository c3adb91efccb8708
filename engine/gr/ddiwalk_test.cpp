/*
 * Runs hand-built word lists through DdiWalk and compares both the result and the codes that
 * reached dispatch, which show where the walk stopped.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/ddiwalk.h"

namespace {

std::vector<uint32_t> s_seen;

int Record(void*, const uint8_t* rec, uint32_t) {
  uint32_t code = DdiRead<DdiCmdHeader>(rec).code;
  s_seen.push_back(code);
  // Lets a case pick each record's result: 102 answers 2 (lost), 107 answers 7.
  return code >= 100 ? (int)(code - 100) : 0;  // codes 100+ answer code - 100
}

}  // namespace

TEST(DdiWalk, RecordsAreCheckedBeforeTheyRunAndTheFirstRealFailureWins) {
  struct Case {
    const char*           what;
    std::vector<uint32_t> words;
    // Set when the length must differ from the words: 10 of 12 bytes leaves 2 after the first
    // record.
    uint32_t              bytes;  // 0: the whole vector
    int                   result;
    // Nested codes must not appear: the 32-byte batch hides 22 and 25, and the walk resumes at 5.
    std::vector<uint32_t> seen;
  } cases[] = {
      {"empty", {}, 0, 0, {}},
      {"two records", {8, 1, 12, 2, 0}, 0, 0, {1, 2}},
      {"size 0 stops", {8, 1, 0, 2}, 0, 9, {1}},
      {"size under 8", {4, 1}, 0, 9, {}},
      {"size not a multiple of 4", {10, 1, 0}, 0, 9, {}},
      {"past the end", {8, 1, 16, 2, 0}, 0, 9, {1}},
      {"trailing bytes", {8, 1, 0}, 10, 9, {1}},
      {"lost and reset count as accepted", {8, 102, 8, 103, 8, 1}, 0, 0, {102, 103, 1}},
      {"first failure other than lost", {8, 102, 8, 101, 8, 107}, 0, 1, {102, 101, 107}},
      {"batch spans its nested records", {16, 21, 0, 32, 8, 22, 8, 25, 8, 5}, 0, 0, {21, 5}},
      {"batch longer than the rest", {16, 21, 0, 64, 8, 22}, 0, 9, {}},
      {"batch shorter than its header", {16, 21, 0, 8}, 0, 9, {}},
      {"batch record too short", {12, 21, 0}, 0, 9, {}},
  };
  for (const Case& c : cases) {
    // The list is shared, so codes from the previous case would otherwise remain.
    s_seen.clear();
    uint32_t bytes = c.bytes ? c.bytes : (uint32_t)(c.words.size() * 4);
    EXPECT_EQ(c.result, DdiWalk(c.words.data(), bytes, Record, nullptr)) << c.what;
    EXPECT_EQ(c.seen, s_seen) << c.what;
  }
}
