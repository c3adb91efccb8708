#pragma once
// The name creator: the composite control in which the player types a
// character name, guild name or guild tag. It offers the naming modes of the
// account's home territory, checks the text against the mode's rules after
// every change, marks the offending characters, shows the characters left and
// lists each rule of the mode with a passed or failed mark.
#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  NAME_CREATOR_CHARACTER  = 0,
  NAME_CREATOR_GUILD_NAME = 1,
  NAME_CREATOR_GUILD_TAG  = 2,
  NAME_CREATOR_TYPES      = 3,
  // A rule-check line's mode before it is told one.
  NAME_MODE_NONE = 5,
  // The rule checks, one line each.
  NAME_CHECK_MAXIMUM = 0,
  NAME_CHECK_MINIMUM = 1,
  NAME_CHECK_ALLOWED = 2,
  NAME_CHECK_NATIVE  = 3,
  NAME_CHECK_TWO_WORDS = 4,
  NAME_CHECK_NO_SPACES = 5,
  RULE_CHECKS = 6,
  // The text the validators see: 32 characters and the terminator.
  NAME_CREATOR_CHARS = 33,
};

enum : int32_t {
  NAME_CREATOR_CHILD_MODES  = 0,
  NAME_CREATOR_CHILD_EDIT   = 1,
  NAME_CREATOR_CHILD_HINT   = 2,
  NAME_CREATOR_CHILD_LABEL  = 3,
  NAME_CREATOR_CHILD_STATUS = 4,
  NAME_CREATOR_CHILD_RULES  = 5,  // 5..10: the line of check code - 5
  CHILD_RULES_CHECK_TERM    = 11,
};

enum : uint32_t {
  // Name creator: the edit box's text; data: capacity, result: wchar_t*.
  UI_NAME_MSG_GET_TEXT   = 70,
  UI_NAME_MSG_GET_LENGTH = 71,  // result: uint32_t*
  UI_NAME_MSG_IS_VALID   = 72,  // result: uint32_t*
  UI_NAME_NOTIFY_CHANGED = 6,
  // Rule-check line.
  UI_NAME_RULE_MSG_SET_MODE   = 70,  // data: name mode
  UI_NAME_RULE_MSG_SET_PASSED = 71,  // data: boolean
  // The marks' art: four cells, 1 passed and 3 failed.
  UI_NAME_MARK_PASSED = 1,
  UI_NAME_MARK_FAILED = 3,
};

// Create parameter of a rule-check line.
struct UiNameRuleCheckParam {
  uint32_t check;
  uint32_t creatorType;
};

// Create parameter: the creator type itself.
int UiNameCreatorProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiNameRuleCheckProc(const FrameMsgHdr* hdr, void* data, void* result);

// The rules behind the control, for the creator type and name mode.
uint32_t UiNameModeTextId(uint32_t mode);
uint32_t UiNameModeHintId(uint32_t mode);  // 1: none
const uint32_t* UiNameModes(uint32_t creatorType, uint32_t territory, uint32_t* count);
uint32_t UiNameRuleMask(uint32_t creatorType, uint32_t mode);
void     UiNameLimits(uint32_t creatorType, uint32_t mode, uint32_t* cchMin, uint32_t* cchMax);
// The checks of a rule mask in line order, with the flags each consumes.
uint32_t UiNameRuleChecks(uint32_t mask, uint32_t checks[RULE_CHECKS], uint32_t flags[RULE_CHECKS]);
// A line's text id and its number parameter (-1: none).
uint32_t UiNameRuleTextId(uint32_t check, uint32_t creatorType, uint32_t mode, bool passed, int32_t* param);
// The status line's text id and parameter.
uint32_t UiNameStatusTextId(uint32_t failedRuleFlags, int32_t vacantEnglishCount, int32_t* param);
// Validates the first 32 characters of the text; `checked` holds the
// validator's copy with "#" at the offending characters.
uint32_t UiNameValidate(uint32_t creatorType, uint32_t mode, const wchar_t* text,
                        wchar_t checked[NAME_CREATOR_CHARS], int32_t* vacantEnglishCount);
// One mark per character of the text: 1 where the copy holds "#" or has
// ended, 0 elsewhere.
void UiNameMarks(uint32_t length, const wchar_t* checked, uint32_t* marks);
