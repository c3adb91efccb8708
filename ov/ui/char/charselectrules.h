#pragma once
// The character select screen's rules that need no frames: which buttons
// show and work, whether a paid rename is left, the online status the
// player picked and the record of the character to play.
#include <cstdint>

#include "base/rtl/array.h"
#include "ov/net/cli/gcsession.h"

// The screen's buttons and the status drop list, by child code.
enum : uint32_t {
  CHAR_SELECT_LOGOUT             = 6,
  CHAR_SELECT_PLAY               = 7,
  CHAR_SELECT_PLAY_NO_CHAR       = 8,
  CHAR_SELECT_CREATE             = 10,
  CHAR_SELECT_CREATE_NO_CHAR     = 11,
  CHAR_SELECT_DELETE             = 12,
  CHAR_SELECT_EDIT_ACCOUNT       = 13,
  CHAR_SELECT_RENAME             = 16,
  CHAR_SELECT_STATUS             = 17,
  CHAR_SELECT_BUTTONS            = 9,
  CHAR_SELECT_STATUS_ENTRIES     = 4,
  CHAR_SELECT_PLAY_RECORD_BYTES  = 128,
};

struct CharSelectButtonState {
  uint32_t child;
  bool     shown;
  bool     enabled;
};
// The state of every button for a screen that is enabled or not, with a
// character selected or not.
void CharSelectButtonStates(bool enabled, bool selected, uint32_t charCount, uint32_t slotTotal,
                            CharSelectButtonState out[CHAR_SELECT_BUTTONS]);
// A paid rename is left only while the renames bought exceed those used.
bool CharSelectRenameLeft(uint32_t renamesBought, uint32_t renamesUsed);
// The status drop list's entries: text id and the friend status handed on.
struct CharSelectStatusEntry {
  uint32_t textId;
  uint32_t status;
};
extern const CharSelectStatusEntry kCharSelectStatusEntries[CHAR_SELECT_STATUS_ENTRIES];
// The record handed on when a character is played: its key, name, summary
// count and bytes (only the counted ones, at most 64) and the status, as
// little-endian words and UTF-16 units.
void CharSelectPlayRecord(const CharacterInfo& info, uint32_t status, uint8_t out[CHAR_SELECT_PLAY_RECORD_BYTES]);
