#pragma once
// The character select screen's list of slots: the account's characters
// sorted by name, padded with empty slots, and put in order by name, by
// type or by the slots the player keeps them in. The slots are saved as a
// string of one byte per character in name order (slot + 1), so the list
// holds at most CHAR_LIST_MAX entries; everything here is server or
// preference data and is bounded, never trusted.
#include <cstdint>

#include "base/rtl/array.h"
#include "ov/net/cli/gcsession.h"

enum : uint32_t {
  CHAR_LIST_UNASSIGNED = 0xFFFFFFFF,
  CHAR_LIST_MAX        = 255,  // slots and characters; a saved byte holds slot + 1
  CHAR_LIST_NAME_CHARS = 20,
  CHAR_SORT_BY_SLOT    = 0,
  CHAR_SORT_BY_NAME    = 1,
  CHAR_SORT_BY_TYPE    = 2,
};

struct CharListEntry {
  uint32_t      index;  // slot, CHAR_LIST_UNASSIGNED while none
  CharacterInfo info;   // all zero for an empty slot
};

// Whether the entry is an empty slot.
bool     CharListIsEmpty(const CharListEntry& entry);
// Case-sensitive order of two record names (at most 20 units each).
int      CharListNameCompare(const wchar_t* a, const wchar_t* b);
// The account's slots: the feature amount + 2, at most CHAR_LIST_MAX.
uint32_t CharListSlotTotal(uint32_t featureAmount);

// Builds the list in name order from the account's records: those pending
// deletion or without a name are left out, at most CHAR_LIST_MAX are taken,
// and empty slots pad the list to the slot total. A deleted name, when
// given, enters as a character of its own. *charCount: the characters.
void CharListBuild(const CharacterInfo* records, uint32_t count, const wchar_t* deletedName, uint32_t slotTotal,
                   CArray<CharListEntry>* list, uint32_t* charCount);
// Applies a saved order to a list in name order, giving every entry a slot;
// false when the order did not apply cleanly and should be saved again.
bool CharListApplyOrder(CArray<CharListEntry>* list, const uint8_t* saved, uint32_t length);
// The order to save: a byte per character up to the first empty entry, then
// a terminating 0.
void CharListSaveOrder(const CArray<CharListEntry>& list, CArray<uint8_t>* saved);
// The order to save after a character of the name was created in the
// pregame slot: its byte (slot + 1) enters at its place by name among the
// account's counted characters (those pending deletion left out), between
// the saved bytes that exist; at most CHAR_LIST_MAX bytes. False, and the
// order unchanged, for a slot a byte cannot hold (CHAR_LIST_MAX and up).
bool CharListOrderAfterCreate(const CharacterInfo* records, uint32_t count, const wchar_t* newName, uint32_t slot,
                              CArray<uint8_t>* saved);
// Sorts a list built in name order by the mode. By slot (and for any other
// mode) the saved order is applied and, when it did not apply cleanly,
// rewritten; *saved is the stored string (terminated or not, length bytes).
void CharListSort(CArray<CharListEntry>* list, uint32_t mode, CArray<uint8_t>* saved);
// The order to save after the character of the name was deleted, from the
// account's records that no longer hold it: the others keep their slots.
void CharListOrderAfterDelete(const CharacterInfo* records, uint32_t count, const wchar_t* deletedName,
                              uint32_t slotTotal, CArray<uint8_t>* saved);

// The saved order in the "SlotOrder" preference (slotorderpref.cpp): read a
// byte per unit, terminated; stored up to its first 0.
void CharListLoadSavedOrder(CArray<uint8_t>* saved);
void CharListStoreSavedOrder(const CArray<uint8_t>& saved);
// The account's character records from the game-server client.
void CharListGetAccountRecords(CArray<CharacterInfo>* records);
