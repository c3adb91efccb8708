/*
 * Computes button states, the paid rename check and the play record purely from arguments, keeping
 * no state between calls. The play record is built by moving one write pointer through a fixed
 * layout, so the order of the writes is the format.
 */
#include "ov/ui/char/charselectrules.h"

#include <cstring>

namespace {

uint8_t* PutWord(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    *p++ = (uint8_t)(value >> (8 * i));
  return p;
}

}  // namespace

const CharSelectStatusEntry kCharSelectStatusEntries[CHAR_SELECT_STATUS_ENTRIES] = {
    {71971, 1}, {71968, 3}, {71969, 2}, {71970, 0}};

void CharSelectButtonStates(bool enabled, bool selected, uint32_t charCount, uint32_t slotTotal,
                            CharSelectButtonState out[CHAR_SELECT_BUTTONS]) {
  const bool freeSlot = charCount < slotTotal;
  const bool onChar   = enabled && charCount > 0 && selected;
  // Play and create each have two variants, and exactly one of each pair shows. The play variant
  // shown without a selection is therefore disabled.
  const CharSelectButtonState states[CHAR_SELECT_BUTTONS] = {
      {CHAR_SELECT_PLAY, selected, enabled && selected},
      {CHAR_SELECT_CREATE, selected, enabled && freeSlot},
      {CHAR_SELECT_PLAY_NO_CHAR, !selected, enabled && selected},
      {CHAR_SELECT_CREATE_NO_CHAR, !selected, enabled && freeSlot},
      {CHAR_SELECT_DELETE, true, onChar},
      {CHAR_SELECT_RENAME, true, onChar},
      {CHAR_SELECT_EDIT_ACCOUNT, true, enabled},
      {CHAR_SELECT_LOGOUT, true, enabled},
      {CHAR_SELECT_STATUS, true, enabled && selected},
  };
  memcpy(out, states, sizeof(states));
}

bool CharSelectRenameLeft(uint32_t renamesBought, uint32_t renamesUsed) { return renamesBought > renamesUsed; }

void CharSelectPlayRecord(const CharacterInfo& info, uint32_t status, uint8_t out[CHAR_SELECT_PLAY_RECORD_BYTES]) {
  memset(out, 0, CHAR_SELECT_PLAY_RECORD_BYTES);
  uint8_t* p = out;
  for (uint32_t word : info.key)
    p = PutWord(p, word);
  for (wchar_t unit : info.characterName) {
    *p++ = (uint8_t)(uint16_t)unit;
    *p++ = (uint8_t)((uint16_t)unit >> 8);
  }
  const uint32_t bytes = info.summaryBytes < sizeof(info.summary) ? info.summaryBytes : sizeof(info.summary);
  p = PutWord(p, bytes);
  memcpy(p, info.summary, bytes);
  // Skips the full 64 bytes whatever the count, so the status stays in the last word. With 10
  // summary bytes, the other 54 remain zero from the memset.
  p += sizeof(info.summary);
  PutWord(p, status);
}
