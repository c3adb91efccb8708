#pragma once
// Shared between the preference store, its delayed writing and the codec of
// the server-held blocks.

#include "ov/pref/pref.h"

enum PrefKind : uint32_t {
  PREF_KIND_FLAG,
  PREF_KIND_STRING,
  PREF_KIND_VALUE,
  PREF_KIND_WINDOW,
};
uint32_t PrefKindCount(PrefKind kind);
uint32_t PrefKindLocation(PrefKind kind, uint32_t id);
uint32_t PrefKindKey(PrefKind kind, uint32_t id);
int32_t  PrefFindByKey(PrefKind kind, uint32_t location, uint32_t key);

// Quiet setters of loading and defaults: mark the location dirty only when
// asked. Enums, flags and windows still notify; values and strings do not.
void PrefSetEnumIndexQuiet(uint32_t pref, uint32_t index, bool markDirty);
void PrefSetFlagQuiet(uint32_t pref, uint32_t value, bool markDirty);
void PrefSetStringQuiet(uint32_t pref, const wchar_t* text, bool markDirty);
void PrefSetValueQuiet(uint32_t pref, uint32_t value, bool markDirty);
void PrefSetWindowQuiet(uint32_t pref, const PrefWindow& window, bool markDirty);
void PrefSetKeyMapQuiet(const uint32_t* map, bool markDirty);
// A value from its stored form (mapped rows go back through the table).
void PrefSetValueByStored(uint32_t pref, uint32_t stored, bool markDirty);
uint32_t PrefGetValueStored(uint32_t pref);
// Whether a stored form read from a file names a value in the row's range
// (for a mapped row: one of its table's stored forms).
bool PrefStoredIsValid(uint32_t pref, uint32_t stored);
// The constant tables' key map.
const uint32_t* PrefDefaultKeyMap();
void PrefDefaultWindow(uint32_t pref, PrefWindow* out);

// Defaults by group (windows, account, character, local).
void PrefApplyServerDefaults();
void PrefApplyLocalDefaults();

// The flush state at start-up; the local profile when not reset by option.
void PrefStoreInit();
void PrefLoadLocal();
void PrefStoreResetForTest();
