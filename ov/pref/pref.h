#pragma once
// Preferences: the player's settings, each kept with the account on the
// authentication server, with the character on the game server, or locally
// in a profile file of the data archive. Getters and setters run on the game
// thread; changes are written back after a delay.

#include <cstddef>
#include <cstdint>

#include "base/rtl/array.h"

enum : uint32_t {
  PREF_LOCATION_ACCT  = 0,
  PREF_LOCATION_CHAR  = 1,
  PREF_LOCATION_LOCAL = 2,
  PREF_LOCATION_COUNT = 3,
};

enum : uint32_t {
  PREF_ENUMS   = 8,
  PREF_FLAGS   = 93,
  PREF_STRINGS = 3,
  PREF_VALUES  = 41,
  PREF_WINDOWS = 102,
  PREF_KEYS    = 117,
  PREF_STRING_CHARS = 256,  // terminator included
};

// UI messages announcing a change.
enum : uint32_t {
  PREF_MSG_ENUM   = 0x1000013E,  // PrefEnumMsg
  PREF_MSG_FLAG   = 0x1000013F,  // PrefFlagMsg
  PREF_MSG_VALUE  = 0x10000140,  // PrefValueMsg
  PREF_MSG_WINDOW = 0x10000141,  // PrefWindowMsg
};

enum : uint32_t {
  PREF_WINDOW_SHOWN   = 0x01,
  PREF_WINDOW_DEFAULT = 0x02,
};

struct PrefWindow {
  uint32_t flags;
  float    e1, e2, e3, e4;
};

struct PrefEnumMsg   { uint32_t id, index; };
struct PrefFlagMsg   { uint32_t id, value; };
struct PrefValueMsg  { uint32_t id, value; };
struct PrefWindowMsg { uint32_t id; const PrefWindow* window; };

// A frame placement record {flags, four floats}.
struct PrefPlacement {
  uint32_t flags;
  float    v[4];
};

// Ids used by the modules that read them by name.
enum : uint32_t {
  PREF_ENUM_CHAR_SORT_ORDER = 0,
  PREF_ENUM_MULTI_SAMPLE    = 1,
  PREF_ENUM_REFLECTIONS     = 2,
  PREF_ENUM_SHADER_QUALITY  = 3,
  PREF_ENUM_SHADOW_QUALITY  = 4,
  PREF_ENUM_TERRAIN_QUALITY = 5,
  PREF_ENUM_UI_SCALE        = 6,
  PREF_ENUM_FPS_LIMIT       = 7,

  PREF_FLAG_POST_PROCESS        = 44,
  PREF_FLAG_SOUND_EAX           = 54,
  PREF_FLAG_SOUND_GLOBAL_FOCUS  = 55,
  PREF_FLAG_SOUND_HARDWARE_3D   = 56,
  PREF_FLAG_SOUND_OPTIMIZE_STEREO = 78,
  PREF_FLAG_NO_LOD              = 84,

  PREF_STRING_EMAIL      = 0,
  PREF_STRING_SLOT_ORDER = 1,
  PREF_STRING_SECURITY_CHARACTER_NAME = 2,

  PREF_VALUE_LANGUAGE       = 10,
  PREF_VALUE_LANGUAGE_AUDIO = 11,
  PREF_VALUE_SCREEN_SIZE_X  = 14,
  PREF_VALUE_SCREEN_SIZE_Y  = 15,
  PREF_VALUE_SOUND_QUALITY  = 19,
  PREF_VALUE_TERRITORY      = 21,
  PREF_VALUE_TEXTURE_LOD    = 22,
  PREF_VALUE_VOL_BACKGROUND = 24,
  PREF_VALUE_VOL_DIALOG     = 25,
  PREF_VALUE_VOL_EFFECT     = 26,
  PREF_VALUE_VOL_MUSIC      = 27,
  PREF_VALUE_VOL_UI         = 28,
  PREF_VALUE_VOL_MASTER     = 39,
  PREF_VALUE_CAMERA_FOV     = 36,
  PREF_VALUE_CLOCK_MODE     = 40,
};

// ---------------------------------------------------------------------------
// Constant tables.

struct PrefEnumInfo {
  const wchar_t* name;
  uint32_t       valueCount;
  const int32_t* values;
  uint32_t       key;
  uint32_t       location;
};
struct PrefFlagInfo {
  const wchar_t* name;  // local flags only
  uint32_t       key;
  uint32_t       location;
};
enum : uint32_t { PREF_STRING_CASE_SENSITIVE = 1 };
struct PrefStringInfo {
  const wchar_t* name;
  uint32_t       flags;
  uint32_t       key;
  uint32_t       location;
};
enum : uint32_t { PREF_VALUE_CHECKED = 1 };
typedef uint32_t (*PrefClampProc)(uint32_t value, uint32_t low, uint32_t high);
struct PrefValueInfo {
  const wchar_t* name;
  uint32_t       flags;
  uint32_t       key;
  uint32_t       location;
  PrefClampProc  clamp;  // null: not limited
  uint32_t       low, high;
  bool           mapped;
};
enum : uint32_t { PREF_WINDOW_INFO_SHOWN = 1 };
struct PrefWindowInfo {
  uint32_t key;
  uint32_t location;
  uint32_t flags;
};

const PrefEnumInfo*   PrefGetEnumInfo(uint32_t pref);
const PrefFlagInfo*   PrefGetFlagInfo(uint32_t pref);
const PrefStringInfo* PrefGetStringInfo(uint32_t pref);
const PrefValueInfo*  PrefGetValueInfo(uint32_t pref);
const PrefWindowInfo* PrefGetWindowInfo(uint32_t pref);

// ---------------------------------------------------------------------------
// How the UI hears of changes: the change messages as frame broadcasts and
// the key map as the frame system's key remap table. Without a table (a
// program with no UI yet) nobody listens and nothing is sent.

struct PrefFrameProcs {
  void (*broadcast)(uint32_t msg, void* data);
  void (*setKeyRemapTable)(uint32_t count, const uint32_t* table);
};
// The table is kept, not copied; null forgets it.
void PrefSetFrameProcs(const PrefFrameProcs* procs);
void PrefSetKeyRemapTable(const uint32_t* map);

// ---------------------------------------------------------------------------
// Start-up, getters and setters.

void PrefInit();
bool PrefIsInitialized();

int32_t        PrefGetEnum(uint32_t pref);
uint32_t       PrefGetEnumIndex(uint32_t pref);
uint32_t       PrefGetFlag(uint32_t pref);
const wchar_t* PrefGetString(uint32_t pref);
uint32_t       PrefGetValue(uint32_t pref);
void           PrefGetWindow(uint32_t pref, PrefWindow* out);
bool           PrefGetWindowShown(uint32_t pref);
bool           PrefIsWindowDefault(uint32_t pref);
const uint32_t* PrefGetKeyMap();
uint32_t       PrefGetChatFilterLevel();

void PrefSetEnum(uint32_t pref, int32_t value);
void PrefSetFlag(uint32_t pref, uint32_t value);
void PrefSetString(uint32_t pref, const wchar_t* text);
void PrefSetValue(uint32_t pref, uint32_t value);
void PrefSetWindow(uint32_t pref, const PrefWindow& window);
void PrefSetWindowShown(uint32_t pref, bool shown);
void PrefResetWindow(uint32_t pref);
void PrefSetKeyMap(uint32_t count, const uint32_t* map);
void PrefSetChatFilterLevel(uint32_t level);

void PrefWindowFromPlacement(const PrefPlacement& placement, uint32_t shownFrom, PrefWindow* out);
void PrefWindowToPlacement(const PrefWindow& window, PrefPlacement* out);

// Graphics detection: the capability bits, the video memory in bytes and the
// two shader levels give five defaults and the multisample capability.
struct PrefGraphics {
  uint32_t reflections, terrainQuality, shadowQuality;
  bool     postProcess;
  uint32_t textureLod;
  bool     multisample;
};
void PrefDetectGraphicsFrom(uint32_t caps, uint64_t videoMemory, uint32_t levelA, uint32_t levelB,
                            PrefGraphics* out);
// Without a device: the first adapter's caps and memory, both levels 1.
void PrefDetectGraphics(PrefGraphics* out);
// The settings recommended for the hardware, in the order {forced
// filtering, post-processing, reflections, shadows, terrain, texture level
// of detail}: from the default device's metrics when queryDevice is set and
// a device exists, else as PrefDetectGraphics. Detection recommends no
// forced filtering.
enum : uint32_t { PREF_RECOMMENDED_COUNT = 6 };
void PrefGetRecommended(bool queryDevice, uint32_t out[PREF_RECOMMENDED_COUNT]);

// ---------------------------------------------------------------------------
// Storage and delayed writing.

enum : uint32_t {
  PREF_DELAY_SHORT = 0,  // 3 s: enums, flags, strings, values, key map
  PREF_DELAY_LONG  = 1,  // 30 s: window positions
};
void PrefMarkDirty(uint32_t location, uint32_t delayClass);
// The dirty bits (1 account, 2 character, 4 local).
uint32_t PrefGetDirtyFlags();
// At shut-down: the local profile when dirty, and the account and character
// changes when logged in and connected.
void PrefSave();
// After a login, before the account data is loaded.
void PrefResetServer();
void PrefLoadServer(uint32_t bytes, const void* data);
void PrefLoadCharacter(uint32_t bytes, const void* data);
void PrefSendServer(uint32_t location);
bool PrefWriteLocal();

// ---------------------------------------------------------------------------
// Server-held data blocks.

enum : uint32_t {
  PREF_VERSION_ACCT = 8,
  PREF_VERSION_CHAR = 5,
  PREF_DATA_MAX     = 2048,
};
// Applies a block to the location's preferences (quietly: nothing is marked
// dirty). Damaged, too new or unconvertible blocks are refused with a log
// line; a damaged record ends the reading, keeping what came before.
void PrefLoadData(uint32_t location, uint32_t bytes, const void* data);
// The block of the location's current preferences.
void PrefBuildData(uint32_t location, CArray<uint8_t>* out);
// Converts a block of an older version to the current one; false when it
// cannot be converted.
bool PrefUpgradeData(uint32_t location, uint32_t bytes, const void* data, CArray<uint8_t>* out);

// Tests only: forgets every value and the initialisation.
void PrefResetForTest();
