#pragma once
// The skill dialogs' rules that need no frame: the skill capture's
// information text and take button, the skill tome's listed skills and
// learn button, and a random pick from a list.
#include <cstdint>

enum : uint32_t {
  SKDLG_SKILL_IDS        = 3433,
  SKDLG_PROFESSIONS      = 11,
  SKDLG_ENTRY_LEARNED    = 3,    // the entry flags of a learned skill
  SKDLG_SKILL_ELITE      = 0x4,
  SKDLG_TEXT_CAN_CAPTURE = 865,
  SKDLG_TEXT_ALL_LEARNED = 866,
  SKDLG_TEXT_NO_SKILLS   = 867,
};

// A random entry of a list: `random` modulo the count; false for an empty
// list (nothing to pick).
bool SkdlgRandomPick(uint32_t random, uint32_t count, uint32_t* index);

// The capture's information line: no skills 867, every skill learned 866,
// else 865.
uint32_t SkdlgCaptureInfoText(uint32_t skills, uint32_t learned);

// Whether a chapter is open in the account's chapter mask.
bool SkdlgChapterOpen(uint32_t chapter, uint32_t chapterMask);

// The capture's take button: a selected skill not learned (entry flag bit
// 0 clear) of an open chapter; `chapterMissing` asks for the tooltip.
struct SkdlgCaptureButton {
  bool enabled, chapterMissing;
};
SkdlgCaptureButton SkdlgCaptureButtonState(bool selected, uint32_t entryFlags, uint32_t chapter, uint32_t chapterMask);

// Whether a skill of the account's unlocked skills is listed by a tome: its
// profession is the tome's, its elite flag the tome's, its chapter open.
bool SkdlgTomeLists(uint32_t profession, uint32_t flags, uint32_t chapter, uint32_t tomeProfession, bool tomeElite,
                    uint32_t chapterMask);
// The tome's learn button: a selected skill whose entry flags lack bit 1.
bool SkdlgTomeButton(bool selected, uint32_t entryFlags);
