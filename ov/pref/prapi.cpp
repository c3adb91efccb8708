// The preference values in memory: getters, setters with their checks and
// notifications, defaults and graphics detection.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "base/os/sysinfo.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "ov/net/cli/gcsession.h"
#include "ov/pref/printernal.h"
#include "ov/ui/uipref.h"

namespace {

// Holds the chosen index into the value list of each enum preference, not the value itself. The
// setters keep it below the row's valueCount, so PrefGetEnum can index the list without a further
// check.
uint32_t   s_enums[PREF_ENUMS];
uint32_t   s_flags[PREF_FLAGS];
wchar_t    s_strings[PREF_STRINGS][PREF_STRING_CHARS];
uint32_t   s_values[PREF_VALUES];
// Kept in step with s_values by PrefSetValueQuiet, so PrefGetValueStored needs no table search.
uint32_t   s_stored[PREF_VALUES];  // the stored form (differs only for mapped rows)
PrefWindow s_windows[PREF_WINDOWS];
uint32_t   s_keyMap[PREF_KEYS];
// PrefInit raises this before it applies defaults, because the setters it goes through assert it.
bool       s_initialized;


void CheckInit() { ASSERTMSG(s_initialized, "s_initialized"); }

// Null until PrefSetFrameProcs is called. Until then broadcasts and key remaps are dropped, not
// queued. Only the pointer is kept, so the table must outlive its use here.
const PrefFrameProcs* s_frameProcs;

void Broadcast(uint32_t msg, void* data) {
  if (s_frameProcs)
    s_frameProcs->broadcast(msg, data);
}

// The message lives on the stack and points at the live window entry, so a receiver that needs the
// data later must copy it.
void NotifyWindow(uint32_t pref) {
  PrefWindowMsg msg = {pref, &s_windows[pref]};
  Broadcast(PREF_MSG_WINDOW, &msg);
}

// With markDirty false a setter changes memory without marking the location dirty, which is how
// the defaults below are applied.
void Mark(uint32_t location, uint32_t delayClass, bool markDirty) {
  if (markDirty)
    PrefMarkDirty(location, delayClass);
}

// The mapping table of a mapped row; an empty table maps every value to itself.
void Mapping(uint32_t pref, const UiPrefMappingPair** table, uint32_t* count) {
  *table = nullptr;
  *count = 0;
  UiPrefMapping(pref, table, count);
  if (!*table)
    *count = 0;
}

// Turns a value into its stored form through the first table row with that value. Rows that are
// not mapped, or whose table is empty, store the value as it is. A value absent from a filled
// table is fatal, so callers must pass one the table knows.
uint32_t StoredForm(uint32_t pref, uint32_t value) {
  if (!PrefGetValueInfo(pref)->mapped)
    return value;
  const UiPrefMappingPair* table;
  uint32_t count;
  Mapping(pref, &table, &count);
  if (!count)
    return value;
  for (uint32_t i = 0; i < count; ++i)
    if (table[i].value == value)
      return table[i].stored;
  FATAL("mappingPtr != mappingTerm");
}

// Converts without ever giving lround a number outside the 32-bit range: NaN becomes 0, and large
// values stop at 0x7FFFFF80, which is 2147483520, the largest float below 2^31.
int32_t Round(float f) {
  if (std::isnan(f))
    return 0;
  if (f >= 2147483520.0f)
    return 0x7FFFFF80;
  if (f <= -2147483648.0f)
    return INT32_MIN;
  return (int32_t)std::lround(f);
}

// Compares edges after rounding to whole units, so 10.2 and 10.4 count as the same window while
// 10.4 and 10.6 do not. The flags must match exactly.
bool SameWindow(const PrefWindow& a, const PrefWindow& b) {
  return a.flags == b.flags && Round(a.e1) == Round(b.e1) && Round(a.e2) == Round(b.e2) &&
         Round(a.e3) == Round(b.e3) && Round(a.e4) == Round(b.e4);
}

bool ValidWindow(uint32_t pref) {
  ASSERTMSG(pref < PREF_WINDOWS, "pref < PREF_WINDOWS");
  return true;
}

}  // namespace

void PrefSetFrameProcs(const PrefFrameProcs* procs) { s_frameProcs = procs; }

void PrefSetKeyRemapTable(const uint32_t* map) {
  if (s_frameProcs)
    s_frameProcs->setKeyRemapTable(PREF_KEYS, map);
}

bool PrefIsInitialized() { return s_initialized; }

// ---------------------------------------------------------------------------
// Getters.

int32_t PrefGetEnum(uint32_t pref) {
  CheckInit();
  ASSERTMSG(pref < PREF_ENUMS, "pref < PREF_ENUMS");
  return PrefGetEnumInfo(pref)->values[s_enums[pref]];
}

uint32_t PrefGetEnumIndex(uint32_t pref) {
  CheckInit();
  ASSERTMSG(pref < PREF_ENUMS, "pref < PREF_ENUMS");
  return s_enums[pref];
}

uint32_t PrefGetFlag(uint32_t pref) {
  CheckInit();
  ASSERTMSG(pref < PREF_FLAGS, "pref < PREF_FLAGS");
  return s_flags[pref];
}

// Returns the live buffer, not a copy: a later set of the same preference changes the text under
// the caller's pointer.
const wchar_t* PrefGetString(uint32_t pref) {
  CheckInit();
  ASSERTMSG(pref < PREF_STRINGS, "pref < PREF_STRINGS");
  return s_strings[pref];
}

uint32_t PrefGetValue(uint32_t pref) {
  CheckInit();
  ASSERTMSG(pref < PREF_VALUES, "pref < PREF_VALUES");
  return s_values[pref];
}

uint32_t PrefGetValueStored(uint32_t pref) {
  ASSERTMSG(pref < PREF_VALUES, "pref < PREF_VALUES");
  return s_stored[pref];
}

void PrefGetWindow(uint32_t pref, PrefWindow* out) {
  CheckInit();
  ValidWindow(pref);
  *out = s_windows[pref];
}

bool PrefGetWindowShown(uint32_t pref) {
  CheckInit();
  ValidWindow(pref);
  return s_windows[pref].flags & PREF_WINDOW_SHOWN;
}

// The default has all four edges at 0 and flags 3 or 2, so a shown and a hidden default differ
// only in bit 0.
void PrefDefaultWindow(uint32_t pref, PrefWindow* out) {
  bool shown = PrefGetWindowInfo(pref)->flags & PREF_WINDOW_INFO_SHOWN;
  *out = {shown ? 3u : 2u, 0, 0, 0, 0};
}

// Compares bytes, which is stricter than SameWindow: an edge of 0.3 rounds to 0 but is not the
// default here.
bool PrefIsWindowDefault(uint32_t pref) {
  CheckInit();
  ValidWindow(pref);
  PrefWindow def;
  PrefDefaultWindow(pref, &def);
  return memcmp(&def, &s_windows[pref], sizeof(def)) == 0;
}

const uint32_t* PrefGetKeyMap() {
  CheckInit();
  return s_keyMap;
}

// Home territories 5 and 6 give level 3 whatever the flags say. Otherwise flag 2 wins over flag 3,
// and with both clear the level is 1.
uint32_t PrefGetChatFilterLevel() {
  CheckInit();
  uint32_t territory = GcApiGetHomeTerritory();
  if (territory == 5 || territory == 6)
    return 3;
  if (s_flags[2])
    return 2;
  return s_flags[3] ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Setters.

void PrefSetEnumIndexQuiet(uint32_t pref, uint32_t index, bool markDirty) {
  CheckInit();
  ASSERTMSG(pref < PREF_ENUMS, "pref < PREF_ENUMS");
  const PrefEnumInfo* info = PrefGetEnumInfo(pref);
  // A bad index is logged and dropped, leaving the old choice in place, so outside data cannot
  // make PrefGetEnum read past the list.
  if (index >= info->valueCount) {
    LogMsgW(2, L"Pref: enum %s index %u out of range ignored", info->name, index);
    return;
  }
  if (s_enums[pref] == index)
    return;
  s_enums[pref] = index;
  Mark(info->location, PREF_DELAY_SHORT, markDirty);
  PrefEnumMsg msg = {pref, index};
  Broadcast(PREF_MSG_ENUM, &msg);
}

// Finds the index by value. A value not in the list falls back to index 0, and if a value is
// listed twice the last one wins because the loop does not stop.
void PrefSetEnum(uint32_t pref, int32_t value) {
  CheckInit();
  ASSERTMSG(pref < PREF_ENUMS, "pref < PREF_ENUMS");
  const PrefEnumInfo* info = PrefGetEnumInfo(pref);
  uint32_t index = 0;
  for (uint32_t i = 0; i < info->valueCount; ++i)
    if (info->values[i] == value)
      index = i;
  PrefSetEnumIndexQuiet(pref, index, true);
}

void PrefSetFlagQuiet(uint32_t pref, uint32_t value, bool markDirty) {
  CheckInit();
  ASSERTMSG(pref < PREF_FLAGS, "pref < PREF_FLAGS");
  // Compares truth, not numbers: setting 5 over 1 changes nothing and the flag stays 1, while 5
  // over 0 is kept as 5.
  if (!s_flags[pref] == !value)
    return;
  s_flags[pref] = value;
  Mark(PrefGetFlagInfo(pref)->location, PREF_DELAY_SHORT, markDirty);
  PrefFlagMsg msg = {pref, value};
  Broadcast(PREF_MSG_FLAG, &msg);
}

void PrefSetFlag(uint32_t pref, uint32_t value) { PrefSetFlagQuiet(pref, value, true); }

void PrefSetStringQuiet(uint32_t pref, const wchar_t* text, bool markDirty) {
  CheckInit();
  ASSERTMSG(pref < PREF_STRINGS, "pref < PREF_STRINGS");
  const PrefStringInfo* info = PrefGetStringInfo(pref);
  wchar_t kept[PREF_STRING_CHARS];
  // Copies into a buffer of the stored size before comparing, so the test sees the text as it
  // would be kept. A null text counts as empty.
  StrCopy(kept, text ? text : L"", PREF_STRING_CHARS);
  // Unless the row is case sensitive, a text that differs only in case counts as unchanged and the
  // old spelling stays.
  bool same = (info->flags & PREF_STRING_CASE_SENSITIVE) ? StrCmp(kept, s_strings[pref]) == 0
                                                         : StrCmpI(kept, s_strings[pref]) == 0;
  if (same)
    return;
  StrCopy(s_strings[pref], kept, PREF_STRING_CHARS);
  Mark(info->location, PREF_DELAY_SHORT, markDirty);
}

void PrefSetString(uint32_t pref, const wchar_t* text) { PrefSetStringQuiet(pref, text, true); }

// Clamps first, then compares, so an out-of-range value that clamps to the current one changes
// nothing. It sends no message; PrefSetValue does that itself.
void PrefSetValueQuiet(uint32_t pref, uint32_t value, bool markDirty) {
  CheckInit();
  ASSERTMSG(pref < PREF_VALUES, "pref < PREF_VALUES");
  const PrefValueInfo* info = PrefGetValueInfo(pref);
  if (info->clamp)
    value = info->clamp(value, info->low, info->high);
  if (value == s_values[pref])
    return;
  s_values[pref] = value;
  s_stored[pref] = StoredForm(pref, value);
  Mark(info->location, PREF_DELAY_SHORT, markDirty);
}

void PrefSetValue(uint32_t pref, uint32_t value) {
  CheckInit();
  ASSERTMSG(pref < PREF_VALUES, "pref < PREF_VALUES");
  const PrefValueInfo* info = PrefGetValueInfo(pref);
  // Checked rows treat an out-of-range value as a caller's error and stop the program; other rows
  // are clamped without a word in PrefSetValueQuiet.
  if ((info->flags & PREF_VALUE_CHECKED) && info->clamp) {
    uint32_t clamped = info->clamp(value, info->low, info->high);
    if (clamped != value) {
      LogMsgW(2, L"Pref: Client value out of range (pref: %u, value: %u, clamped: %u)", pref, value, clamped);
      FATAL("clampedValue == clientValue");
    }
  }
  PrefSetValueQuiet(pref, value, true);
  // Reads the value back from s_values so that receivers get the clamped number, not the one
  // passed in. The message goes out even if the value did not change.
  PrefValueMsg msg = {pref, s_values[pref]};
  Broadcast(PREF_MSG_VALUE, &msg);
}

// Accepts a stored number only if a filled mapping table lists it and the value it maps to
// survives the clamp unchanged. It changes no state, so it can be asked before
// PrefSetValueByStored.
bool PrefStoredIsValid(uint32_t pref, uint32_t stored) {
  const PrefValueInfo* info = PrefGetValueInfo(pref);
  uint32_t value = stored;
  if (info->mapped) {
    const UiPrefMappingPair* table;
    uint32_t count;
    Mapping(pref, &table, &count);
    if (count) {
      bool found = false;
      for (uint32_t i = 0; i < count && !found; ++i)
        if (table[i].stored == stored) {
          value = table[i].value;
          found = true;
        }
      if (!found)
        return false;
    }
  }
  return !info->clamp || info->clamp(value, info->low, info->high) == value;
}

void PrefSetValueByStored(uint32_t pref, uint32_t stored, bool markDirty) {
  const PrefValueInfo* info = PrefGetValueInfo(pref);
  uint32_t value = stored;
  if (info->mapped) {
    const UiPrefMappingPair* table;
    uint32_t count;
    Mapping(pref, &table, &count);
    if (count) {
      // An unknown stored number falls back to the first row's value. This also keeps StoredForm
      // from failing on a number the table lacks.
      value = table[0].value;
      for (uint32_t i = 0; i < count; ++i)
        if (table[i].stored == stored) {
          value = table[i].value;
          break;
        }
    }
  }
  PrefSetValueQuiet(pref, value, markDirty);
}

void PrefSetWindowQuiet(uint32_t pref, const PrefWindow& window, bool markDirty) {
  CheckInit();
  ValidWindow(pref);
  // Moves that vanish in rounding are dropped whole: the old edges stay and nothing is marked or
  // sent.
  if (SameWindow(window, s_windows[pref]))
    return;
  s_windows[pref] = window;
  Mark(PrefGetWindowInfo(pref)->location, PREF_DELAY_LONG, markDirty);
  NotifyWindow(pref);
}

void PrefSetWindow(uint32_t pref, const PrefWindow& window) { PrefSetWindowQuiet(pref, window, true); }

void PrefSetWindowShown(uint32_t pref, bool shown) {
  CheckInit();
  ValidWindow(pref);
  // Works on a copy so that PrefSetWindowQuiet can still see the difference from the stored
  // window; changing the entry in place would make the two equal and skip the notice.
  PrefWindow w = s_windows[pref];
  w.flags = shown ? w.flags | PREF_WINDOW_SHOWN : w.flags & ~PREF_WINDOW_SHOWN;
  PrefSetWindowQuiet(pref, w, true);
}

void PrefResetWindow(uint32_t pref) {
  CheckInit();
  ValidWindow(pref);
  PrefWindow def;
  PrefDefaultWindow(pref, &def);
  // Exact comparison, so edges that merely round to the default are still reset; going through
  // PrefSetWindowQuiet would leave them.
  if (memcmp(&def, &s_windows[pref], sizeof(def)) == 0)
    return;
  s_windows[pref] = def;
  PrefMarkDirty(PrefGetWindowInfo(pref)->location, PREF_DELAY_LONG);
  NotifyWindow(pref);
}

// Reads PREF_KEYS entries from map. A changed map is handed to the frame at once, even when
// markDirty is false.
void PrefSetKeyMapQuiet(const uint32_t* map, bool markDirty) {
  CheckInit();
  if (memcmp(map, s_keyMap, sizeof(s_keyMap)) == 0)
    return;
  memcpy(s_keyMap, map, sizeof(s_keyMap));
  Mark(PREF_LOCATION_ACCT, PREF_DELAY_SHORT, markDirty);
  PrefSetKeyRemapTable(s_keyMap);
}

void PrefSetKeyMap(uint32_t count, const uint32_t* map) {
  CheckInit();
  ASSERTMSG(count == PREF_KEYS, "count == KEYS");
  for (uint32_t i = 0; i < PREF_KEYS; ++i)
    ASSERTMSG(map[i] <= 0xFFFF, "*keyPtr <= (word)-1");
  PrefSetKeyMapQuiet(map, true);
}

// Level 2 sets flag 2, level 0 sets flag 3, and other levels clear both, which reads back as 1.
// Level 3 comes from the territory alone and cannot be set here.
void PrefSetChatFilterLevel(uint32_t level) {
  CheckInit();
  PrefSetFlag(2, level == 2);
  PrefSetFlag(3, level == 0);
}

// ---------------------------------------------------------------------------
// Graphics detection and defaults.

void PrefDetectGraphicsFrom(uint32_t caps, uint64_t videoMemory, uint32_t a, uint32_t b, PrefGraphics* out) {
  // Rounded to megabytes in 64 bits: 4 GiB of video memory must not wrap to 0.
  uint64_t m = (videoMemory + 0x80000) >> 20;
  bool hw = caps & 0x100, sm = caps & 0x8000, pp = caps & 0x800000;
  // Gives 0 to 3: with the hardware bit and 32 MB or more, b of 0, 1 and 2 gives 1, 2 and 3.
  out->reflections = (!hw || m < 32) ? 0 : b > 0 ? (2 | (b > 1 ? 1 : 0)) : 1;
  // The limits differ at exactly 32 MB: reflections are allowed there, but terrain level 3 and
  // shadow level 2 need more. With all caps bits set, a and b of 1 and 64 MB, the results are
  // reflections 2, terrain 3, shadows 2, post-processing on and multisampling off.
  out->terrainQuality = (m > 15 && hw && (a || b)) ? ((m > 32 && sm) ? 3 : 2) : 1;
  out->shadowQuality = (m > 32 && b > 0) ? 2 : 1;
  out->postProcess = sm && pp && m >= 64 && a > 0;
  // Runs against the other levels: less memory gives a higher number, 2 up to 8 MB, 1 up to 16 MB
  // and 0 above.
  out->textureLod = m <= 8 ? 2 : m <= 16 ? 1 : 0;
  out->multisample = sm && pp && a > 1;
}

void PrefApplyServerDefaults() {
  // Written straight into the array, so no window message is sent and nothing is marked dirty.
  for (uint32_t i = 0; i < PREF_WINDOWS; ++i)
    PrefDefaultWindow(i, &s_windows[i]);
  // Account.
  PrefSetStringQuiet(1, L"", false);
  static const uint8_t kAcctOff[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 22, 36, 37, 38, 39, 40, 41, 42, 43,
                                     51, 52, 53, 60, 66, 85, 86, 87, 88, 89, 90, 91};
  static const uint8_t kAcctOn[] = {18, 21, 23, 24, 47, 50, 57, 58, 59, 61, 62, 63, 64, 70, 79};
  for (uint8_t f : kAcctOff)
    PrefSetFlagQuiet(f, 0, false);
  for (uint8_t f : kAcctOn)
    PrefSetFlagQuiet(f, 1, false);
  // These rows default to the first entry of their mapping table, or 0 without one.
  for (uint32_t v : {0u, 16u, 17u, 18u}) {
    const UiPrefMappingPair* table;
    uint32_t count;
    Mapping(v, &table, &count);
    PrefSetValueQuiet(v, count ? table[0].value : 0, false);
    // PrefSetValueQuiet returns early when the value is already in place, for example 0 at
    // startup, and would leave the stored form unset. It is therefore worked out again here.
    s_stored[v] = StoredForm(v, s_values[v]);
  }
  PrefSetValueQuiet(40, 0, false);
  PrefSetKeyMapQuiet(PrefDefaultKeyMap(), false);
  // Character.
  for (uint32_t f : {11u, 12u, 13u, 14u, 15u, 16u, 48u})
    PrefSetFlagQuiet(f, 1, false);
  PrefSetFlagQuiet(49, 0, false);
}

void PrefApplyLocalDefaults() {
  uint32_t language = OsGetUserLanguage();
  PrefSetValueQuiet(10, language, false);
  PrefSetValueQuiet(11, language, false);
  PrefSetFlagQuiet(19, 1, false);
  PrefGraphics g;
  PrefDetectGraphics(&g);
  // The detected levels are used directly as enum indices, so their ranges must fit the enum rows;
  // an index past the end would be ignored.
  PrefSetEnumIndexQuiet(PREF_ENUM_REFLECTIONS, g.reflections, false);
  PrefSetEnumIndexQuiet(PREF_ENUM_TERRAIN_QUALITY, g.terrainQuality, false);
  PrefSetEnumIndexQuiet(PREF_ENUM_SHADOW_QUALITY, g.shadowQuality, false);
  PrefSetFlagQuiet(PREF_FLAG_POST_PROCESS, g.postProcess, false);
  PrefSetValueQuiet(PREF_VALUE_TEXTURE_LOD, g.textureLod, false);
  PrefSetValueQuiet(8, 0, false);
  PrefSetFlagQuiet(65, 1, false);
  PrefSetFlagQuiet(84, 0, false);
  PrefSetEnumIndexQuiet(1, 0, false);
  PrefSetEnumIndexQuiet(3, 3, false);
  PrefSetValueQuiet(23, 0, false);
  PrefSetEnumIndexQuiet(6, 0, false);
  PrefSetEnumIndexQuiet(7, 0, false);
  PrefSetFlagQuiet(83, 0, false);
  // Pairs of value preference and default. They still pass through each row's clamp.
  struct { uint8_t id; uint32_t value; } const kValues[] = {
      {13, 0}, {14, 1024}, {15, 768}, {30, 0}, {31, 0}, {32, 1024}, {33, 768}, {38, 2}, {39, 100},
      {24, 75}, {26, 75}, {27, 75}, {25, 75}, {28, 75}, {36, 75}, {37, 100}, {7, 50}, {9, 1},
      {2, 0}, {1, 0}, {3, 18}, {4, 7}, {5, 18}, {6, 7}, {19, 2}, {34, 0}, {35, 0}};
  PrefSetFlagQuiet(46, 1, false);
  for (auto v : kValues)
    PrefSetValueQuiet(v.id, v.value, false);
  for (uint32_t f : {54u, 55u, 56u, 78u, 82u})
    PrefSetFlagQuiet(f, 0, false);
  for (uint32_t f : {67u, 68u, 71u, 72u, 45u, 73u, 74u, 75u, 76u, 77u})
    PrefSetFlagQuiet(f, 1, false);
}

void PrefInit() {
  ASSERTMSG(!s_initialized, "!s_initialized");
  s_initialized = true;
  PrefStoreInit();
  // Defaults come before PrefLoadLocal so that whatever it sets replaces them; the other order
  // would overwrite loaded settings.
  PrefApplyServerDefaults();
  PrefApplyLocalDefaults();
  PrefLoadLocal();
}

// Clears the initialized mark so that PrefInit can run again. The frame procedures stay
// registered.
void PrefResetForTest() {
  s_initialized = false;
  memset(s_enums, 0, sizeof(s_enums));
  memset(s_flags, 0, sizeof(s_flags));
  memset(s_strings, 0, sizeof(s_strings));
  memset(s_values, 0, sizeof(s_values));
  memset(s_stored, 0, sizeof(s_stored));
  memset(s_windows, 0, sizeof(s_windows));
  memset(s_keyMap, 0, sizeof(s_keyMap));
  PrefStoreResetForTest();
}
