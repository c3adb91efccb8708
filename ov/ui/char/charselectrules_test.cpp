// The character select screen's frame-free rules against
// gen_charselect_cases.py: button states, the paid rename left and the play
// record.
#include <gtest/gtest.h>

#include <cstring>

#include "ov/ui/char/charselectrules.h"

namespace {

#include "ov/ui/char/testdata/charselect_cases.inc"

TEST(CharSelectRules, ButtonStates) {
  for (const ButtonCase& c : kButtonCases) {
    CharSelectButtonState states[CHAR_SELECT_BUTTONS];
    CharSelectButtonStates(c.enabled, c.selected, c.chars, c.slots, states);
    for (uint32_t i = 0; i < CHAR_SELECT_BUTTONS; ++i) {
      EXPECT_EQ(c.states[i].child, states[i].child);
      EXPECT_EQ(c.states[i].shown, states[i].shown) << c.enabled << c.selected << " " << c.chars << " child "
                                                    << states[i].child;
      EXPECT_EQ(c.states[i].enabled, states[i].enabled) << c.enabled << c.selected << " " << c.chars << " child "
                                                        << states[i].child;
    }
  }
}

TEST(CharSelectRules, RenameNeedsMoreBoughtThanUsed) {
  EXPECT_FALSE(CharSelectRenameLeft(0, 0));
  EXPECT_FALSE(CharSelectRenameLeft(2, 2));
  EXPECT_FALSE(CharSelectRenameLeft(1, 3));  // more used than bought is no rename left
  EXPECT_TRUE(CharSelectRenameLeft(3, 1));
}

TEST(CharSelectRules, PlayRecordFieldByField) {
  for (const PlayCase& c : kPlayCases) {
    CharacterInfo info = {};
    memcpy(info.key, c.key, sizeof(info.key));
    wcsncpy(info.characterName, c.name, 20);
    info.summaryBytes = c.summaryBytes;
    for (uint32_t i = 0; i < 64; ++i)
      info.summary[i] = (uint8_t)(7 * i + 3);
    info.pendingDeletion = 0xAAAAAAAA;  // not carried
    uint8_t record[CHAR_SELECT_PLAY_RECORD_BYTES];
    memset(record, 0xCD, sizeof(record));
    CharSelectPlayRecord(info, c.status, record);
    EXPECT_EQ(0, memcmp(c.record, record, sizeof(record))) << c.summaryBytes;
  }
  // The status entries hand on statuses below the friend statuses, each once.
  uint32_t seen = 0;
  for (const CharSelectStatusEntry& e : kCharSelectStatusEntries) {
    ASSERT_LT(e.status, 4u);
    seen |= 1u << e.status;
  }
  EXPECT_EQ(15u, seen);
  EXPECT_EQ(1u, kCharSelectStatusEntries[0].status);
}

}  // namespace
