// The skill dialogs' rules (skilldlg.h).
#include "ov/ui/game/skilldlg/skilldlg.h"

bool SkdlgRandomPick(uint32_t random, uint32_t count, uint32_t* index) {
  // A count of 0 would divide by zero. With random 13 and count 5 the pick is 3.
  if (!count)
    return false;
  *index = random % count;
  return true;
}

uint32_t SkdlgCaptureInfoText(uint32_t skills, uint32_t learned) {
  // Tested first, since 0 learned of 0 skills would otherwise pass as all learned.
  if (!skills)
    return SKDLG_TEXT_NO_SKILLS;
  return learned >= skills ? SKDLG_TEXT_ALL_LEARNED : SKDLG_TEXT_CAN_CAPTURE;
}

// The range test comes first because shifting a 32-bit value by 32 or more is undefined. Chapter 2
// with mask 0x5 gives 0x5 >> 2 & 1 = 1, open.
bool SkdlgChapterOpen(uint32_t chapter, uint32_t chapterMask) { return chapter < 32 && (chapterMask >> chapter & 1); }

SkdlgCaptureButton SkdlgCaptureButtonState(bool selected, uint32_t entryFlags, uint32_t chapter, uint32_t chapterMask) {
  SkdlgCaptureButton b = {false, false};
  if (!selected)
    return b;
  b.chapterMissing = !SkdlgChapterOpen(chapter, chapterMask);
  b.enabled        = !(entryFlags & 1) && !b.chapterMissing;
  return b;
}

bool SkdlgTomeLists(uint32_t profession, uint32_t flags, uint32_t chapter, uint32_t tomeProfession, bool tomeElite,
                    uint32_t chapterMask) {
  // The masked flag is 0 or 4, so it is made a bool before it is compared with one.
  return profession == tomeProfession && ((flags & SKDLG_SKILL_ELITE) != 0) == tomeElite &&
         SkdlgChapterOpen(chapter, chapterMask);
}

bool SkdlgTomeButton(bool selected, uint32_t entryFlags) { return selected && !(entryFlags & 2); }
