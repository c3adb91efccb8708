#include "engine/gr/fnt/fntfixup.h"

#include <gtest/gtest.h>

namespace {

int Find(uint32_t hash, uint32_t language, uint32_t position) {
  const TextFixupRule* rule = TextFixupFindRule(hash, language, position);
  return rule ? (int)(rule - TextFixupRules()) : -1;
}

// The pass's own retry: the text's language, then language 0.
int FindWithRetry(uint32_t hash, uint32_t language, uint32_t position) {
  int rule = Find(hash, language, position);
  return rule < 0 && language ? Find(hash, 0, position) : rule;
}

TEST(TextFixupFindRule, TableIsSortedByHash) {
  for (uint32_t i = 1; i < TEXT_FIXUP_RULES; ++i)
    EXPECT_LE(TextFixupRules()[i - 1].hash, TextFixupRules()[i].hash) << i;
}

TEST(TextFixupFindRule, Cases) {
  struct Case {
    uint32_t hash, language, position;
    int      rule, retried;
  } cases[] = {
      {0x0477E019, 0, 1, -1, -1},  // below the first rule
      {0xF86832CD, 2, 0, -1, -1},  // above the last
      {0xFFFFFFFF, 18, 2, -1, -1},
      {0x0477E01A, 3, 1, 0, 0},    // the first rule, any language
      {0xF86832CC, 2, 0, 58, 58},  // the last rule
      {0x33A5EAC2, 2, 0, 15, 15},
      {0x33A5EAC2, 2, 1, -1, -1},
      {0x33A5EAC2, 1, 0, -1, 14},  // no rule for language 1: language 0's
      {0x33A5EAC2, 0, 1, -1, -1},
      {0x9BB7CEB3, 3, 0, 41, 41},
      {0x9BB7CEB3, 3, 1, 42, 42},  // a rule for every language
      {0x9BB7CEB3, 0, 0, -1, -1},
      {0x33A5EAC2, 18, 0, 13, 13}, // any language: the first of the hash
      {0x9BB7CEB3, 0, 2, 42, 42},  // any position
      {0x9BB7CEB3, 3, 2, 41, 41},
      {0x0EE05432, 18, 2, 4, 4},
      {0x0EE05402, 5, 0, -1, -1},  // its only rule serves position 1
      {0x47988080, 4, 1, 24, 24},  // a rule serving both positions
      {0x47988080, 1, 0, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.rule, Find(c.hash, c.language, c.position)) << std::hex << c.hash << " " << c.language << " " << c.position;
    EXPECT_EQ(c.retried, FindWithRetry(c.hash, c.language, c.position)) << std::hex << c.hash;
  }
}

}  // namespace
