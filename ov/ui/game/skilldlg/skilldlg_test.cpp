// The skill dialogs' rules against the model of testdata/gen_skilldlg.py.
#include <gtest/gtest.h>

#include "ov/ui/game/skilldlg/skilldlg.h"

namespace {

#include "skilldlg_cases.inc"

TEST(SkillDialogRules, RandomPicksAndEmptyLists) {
  for (const PickCase& c : kPickCases) {
    // The marker value shows in the empty-list cases that a failed pick leaves the caller's index
    // as it was.
    uint32_t index = 0xDEAD;
    EXPECT_EQ(SkdlgRandomPick(c.random, c.count, &index), c.offered) << c.count;
    if (c.offered)
      EXPECT_EQ(index, c.index);
    else
      EXPECT_EQ(index, 0xDEADu);
  }
}

TEST(SkillDialogRules, CaptureInformationTexts) {
  for (const InfoCase& c : kInfoCases)
    EXPECT_EQ(SkdlgCaptureInfoText(c.skills, c.learned), c.text) << c.skills << " " << c.learned;
}

TEST(SkillDialogRules, CaptureButton) {
  for (const ButtonCase& c : kButtonCases) {
    const SkdlgCaptureButton b = SkdlgCaptureButtonState(c.selected, c.flags, c.chapter, c.mask);
    EXPECT_EQ(b.enabled, c.enabled) << c.flags << " chapter " << c.chapter;
    // Compared apart from `enabled`, because a learned skill of a closed chapter is disabled and
    // still asks for the tooltip.
    EXPECT_EQ(b.chapterMissing, c.missing);
  }
}

TEST(SkillDialogRules, TomeListsAndButton) {
  for (const TomeCase& c : kTomeCases)
    EXPECT_EQ(SkdlgTomeLists(c.profession, c.flags, c.chapter, c.tome, c.elite, c.mask), c.listed);
  // Of the entry flags the tome tests only bit 1: flags 1 leave the button on, while
  // SKDLG_ENTRY_LEARNED, 3, has the bit and turns it off.
  EXPECT_TRUE(SkdlgTomeButton(true, 0));
  EXPECT_TRUE(SkdlgTomeButton(true, 1));
  EXPECT_FALSE(SkdlgTomeButton(true, SKDLG_ENTRY_LEARNED));
  EXPECT_FALSE(SkdlgTomeButton(false, 0));
}

}  // namespace
