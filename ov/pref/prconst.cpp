// The preference tables: names (the local profile's keys), keys of the
// server-held blocks and locations.
#include "base/rtl/err.h"
#include "base/os/sysinfo.h"
#include "ov/const/const.h"
#include "ov/lang/lang.h"
#include "ov/pref/printernal.h"

namespace {

// Maps each preference id to its stored key, its location and, where one is set, its name and
// limits. An id is a row's position in its table, so rows cannot be reordered without changing the
// ids the rest of the program uses. The typed getters check the id and return a pointer to a
// static row, and the PrefKind functions sit on top of them so that callers can treat flags,
// strings, values and windows alike. PrefFindByKey goes the other way, from a key found in stored
// data back to an id. The window table differs from the others in being filled on the first
// request.
constexpr uint32_t A = PREF_LOCATION_ACCT, C = PREF_LOCATION_CHAR, L = PREF_LOCATION_LOCAL;

// The permitted values of the enum preferences. The count in each s_enumInfo row must equal the
// length of the list it points to, as nothing here derives one from the other.
const int32_t kSortOrder[] = {0, 1, 2};
const int32_t kZeroToFour[] = {0, 1, 2, 3, 4};
const int32_t kZeroToThree[] = {0, 1, 2, 3};
// This list starts below zero, so a position in it is not the value: position 0 holds -1 and
// position 3 holds 2.
const int32_t kUiScale[] = {-1, 0, 1, 2};

// Rows are found by id, while the number after the value list is a separate key. CharSortOrder is
// row 0 but has key 7, so a new row needs an unused key, whatever its position.
const PrefEnumInfo s_enumInfo[PREF_ENUMS] = {
    {L"CharSortOrder", 3, kSortOrder, 7, L},
    {L"MultiSample", 5, kZeroToFour, 3, L},
    {L"Reflections", 4, kZeroToThree, 0, L},
    {L"ShaderQuality", 4, kZeroToThree, 6, L},
    {L"ShadowQuality", 5, kZeroToFour, 2, L},
    {L"TerrainQuality", 5, kZeroToFour, 1, L},
    {L"UiScale", 4, kUiScale, 5, L},
    {L"FpsLimit", 4, kZeroToThree, 8, L},
};

// SlotOrder is the one string held in the account block, the other two being local. String records
// in the blocks carry no key, so the order of rows that share a server location is part of the
// stored format.
const PrefStringInfo s_stringInfo[PREF_STRINGS] = {
    {L"Email", 0, 0, L},
    {L"SlotOrder", PREF_STRING_CASE_SENSITIVE, 1, A},
    {L"SecurityCharacterName", PREF_STRING_CASE_SENSITIVE, 2, L},
};

// The trailing number on each row is the flag's id, and the number inside it is the key. Flag 0,
// for example, is stored as bit 72 of the account's flag record. Rows with a null name belong to
// the account or the character, and the local rows have names. A key must stay unique within its
// location, because a lookup stops at the first match.
const PrefFlagInfo s_flagInfo[PREF_FLAGS] = {
    {nullptr, 72, PREF_LOCATION_ACCT},  // 0
    {nullptr, 73, PREF_LOCATION_ACCT},  // 1
    {nullptr, 17, PREF_LOCATION_ACCT},  // 2
    {nullptr, 16, PREF_LOCATION_ACCT},  // 3
    {nullptr, 31, PREF_LOCATION_ACCT},  // 4
    {nullptr, 35, PREF_LOCATION_ACCT},  // 5
    {nullptr, 18, PREF_LOCATION_ACCT},  // 6
    {nullptr, 19, PREF_LOCATION_ACCT},  // 7
    {nullptr, 20, PREF_LOCATION_ACCT},  // 8
    {nullptr, 21, PREF_LOCATION_ACCT},  // 9
    {nullptr, 22, PREF_LOCATION_ACCT},  // 10
    {nullptr, 36, PREF_LOCATION_CHAR},  // 11
    {nullptr, 58, PREF_LOCATION_CHAR},  // 12
    {nullptr, 10, PREF_LOCATION_CHAR},  // 13
    {nullptr, 11, PREF_LOCATION_CHAR},  // 14
    {nullptr, 12, PREF_LOCATION_CHAR},  // 15
    {nullptr, 13, PREF_LOCATION_CHAR},  // 16
    {nullptr, 48, PREF_LOCATION_ACCT},  // 17
    {nullptr, 76, PREF_LOCATION_ACCT},  // 18
    {L"LanguageAudioMatchText", 49, PREF_LOCATION_LOCAL},  // 19
    {L"AutoHideUi", 40, PREF_LOCATION_LOCAL},  // 20
    {nullptr, 9, PREF_LOCATION_ACCT},  // 21
    {nullptr, 5, PREF_LOCATION_ACCT},  // 22
    {nullptr, 3, PREF_LOCATION_ACCT},  // 23
    {nullptr, 47, PREF_LOCATION_ACCT},  // 24
    {nullptr, 38, PREF_LOCATION_ACCT},  // 25
    {nullptr, 37, PREF_LOCATION_ACCT},  // 26
    {nullptr, 63, PREF_LOCATION_ACCT},  // 27
    {nullptr, 64, PREF_LOCATION_ACCT},  // 28
    {nullptr, 65, PREF_LOCATION_ACCT},  // 29
    {nullptr, 66, PREF_LOCATION_ACCT},  // 30
    {nullptr, 67, PREF_LOCATION_ACCT},  // 31
    {nullptr, 68, PREF_LOCATION_ACCT},  // 32
    {nullptr, 69, PREF_LOCATION_ACCT},  // 33
    {nullptr, 70, PREF_LOCATION_ACCT},  // 34
    {nullptr, 71, PREF_LOCATION_ACCT},  // 35
    {nullptr, 30, PREF_LOCATION_ACCT},  // 36
    {nullptr, 79, PREF_LOCATION_ACCT},  // 37
    {nullptr, 53, PREF_LOCATION_ACCT},  // 38
    {nullptr, 54, PREF_LOCATION_ACCT},  // 39
    {nullptr, 55, PREF_LOCATION_ACCT},  // 40
    {nullptr, 56, PREF_LOCATION_ACCT},  // 41
    {nullptr, 57, PREF_LOCATION_ACCT},  // 42
    {nullptr, 52, PREF_LOCATION_ACCT},  // 43
    {L"PostProcess", 1, PREF_LOCATION_LOCAL},  // 44
    {L"EmailAddress", 15, PREF_LOCATION_LOCAL},  // 45
    {L"Windowed", 2, PREF_LOCATION_LOCAL},  // 46
    {nullptr, 4, PREF_LOCATION_ACCT},  // 47
    {nullptr, 6, PREF_LOCATION_CHAR},  // 48
    {nullptr, 7, PREF_LOCATION_CHAR},  // 49
    {nullptr, 77, PREF_LOCATION_ACCT},  // 50
    {nullptr, 43, PREF_LOCATION_ACCT},  // 51
    {nullptr, 42, PREF_LOCATION_ACCT},  // 52
    {nullptr, 50, PREF_LOCATION_ACCT},  // 53
    {L"SoundEax", 34, PREF_LOCATION_LOCAL},  // 54
    {L"SoundGlobalFocus", 39, PREF_LOCATION_LOCAL},  // 55
    {L"SoundHardware3d", 33, PREF_LOCATION_LOCAL},  // 56
    {nullptr, 60, PREF_LOCATION_ACCT},  // 57
    {nullptr, 75, PREF_LOCATION_ACCT},  // 58
    {nullptr, 14, PREF_LOCATION_ACCT},  // 59
    {nullptr, 78, PREF_LOCATION_ACCT},  // 60
    {nullptr, 25, PREF_LOCATION_ACCT},  // 61
    {nullptr, 26, PREF_LOCATION_ACCT},  // 62
    {nullptr, 27, PREF_LOCATION_ACCT},  // 63
    {nullptr, 28, PREF_LOCATION_ACCT},  // 64
    {L"VerticalSync", 29, PREF_LOCATION_LOCAL},  // 65
    {nullptr, 8, PREF_LOCATION_ACCT},  // 66
    {L"WarnOnUrlLaunchGeneric", 61, PREF_LOCATION_LOCAL},  // 67
    {L"WarnOnUrlLaunchWiki", 62, PREF_LOCATION_LOCAL},  // 68
    {nullptr, 41, PREF_LOCATION_ACCT},  // 69
    {nullptr, 74, PREF_LOCATION_ACCT},  // 70
    {L"MarketplaceDelistWarning", 80, PREF_LOCATION_LOCAL},  // 71
    {L"MarketplaceOverdraftWarning", 81, PREF_LOCATION_LOCAL},  // 72
    {L"SealedC0", 82, PREF_LOCATION_LOCAL},  // 73
    {L"SealedC1", 83, PREF_LOCATION_LOCAL},  // 74
    {L"SealedC2", 84, PREF_LOCATION_LOCAL},  // 75
    {L"SealedC3", 85, PREF_LOCATION_LOCAL},  // 76
    {L"SealedC4", 86, PREF_LOCATION_LOCAL},  // 77
    {L"SoundOptimizeStereo", 87, PREF_LOCATION_LOCAL},  // 78
    {nullptr, 88, PREF_LOCATION_ACCT},  // 79
    {L"PortalAuth", 89, PREF_LOCATION_LOCAL},  // 80
    {L"DisablePortal", 90, PREF_LOCATION_LOCAL},  // 81
    {L"PlayerResolution", 91, PREF_LOCATION_LOCAL},  // 82
    {L"WindowedFullscreen", 92, PREF_LOCATION_LOCAL},  // 83
    {L"NoLod", 93, PREF_LOCATION_LOCAL},  // 84
    {nullptr, 94, PREF_LOCATION_ACCT},  // 85
    {nullptr, 95, PREF_LOCATION_ACCT},  // 86
    {nullptr, 96, PREF_LOCATION_ACCT},  // 87
    {nullptr, 97, PREF_LOCATION_ACCT},  // 88
    {nullptr, 98, PREF_LOCATION_ACCT},  // 89
    {nullptr, 99, PREF_LOCATION_ACCT},  // 90
    {nullptr, 100, PREF_LOCATION_ACCT},  // 91
    {nullptr, 101, PREF_LOCATION_ACCT},  // 92
};

// Below the low bound or above the high one: the low bound.
uint32_t ClampRange(uint32_t value, uint32_t low, uint32_t high) {
  // Out-of-range input does not go to the nearest bound. With the CameraFov limits of 50 and 100,
  // a value of 120 gives 50, not 100. Both bounds themselves are accepted.
  return value < low || value > high ? low : value;
}

// Languages the texts can show are kept; another becomes the user's own.
uint32_t ClampLanguage(uint32_t value, uint32_t, uint32_t) {
  // The two bounds are unused and exist only to match the signature the value table needs. Values
  // 0 to 10 and 17 pass this step, while 12, for example, is replaced by the system's user
  // language.
  if (value > 10 && value != 17)
    value = OsGetUserLanguage();
  // The check runs on the replaced value too, so a user language without valid texts ends as 0.
  return LangIsTextValid(value) ? value : 0;
}

uint32_t ClampLanguageAudio(uint32_t value, uint32_t, uint32_t) {
  // Unlike the text language, an invalid audio language does not fall to 0: the user's language is
  // passed through LangGetValid instead.
  return LangIsValid(value) ? value : LangGetValid(OsGetUserLanguage());
}

constexpr uint32_t CHK = PREF_VALUE_CHECKED;
// Screen and window sizes: no display mode or window is wider or taller, and
// a size from a damaged file (say 4294967295) must not reach the device.
constexpr uint32_t MAX_SIZE = 16384;

// The two numbers after the clamp function are its low and high bound, and the low one is also the
// result for bad input. A window position of -8 held as unsigned is 4294967288, which is above
// 0x7FFFFFFF and so clamps to 0. Some names occur twice, such as DistrictLastVisitedLanguage with
// keys 29 and 30, so a name alone does not identify a row; the key within a location does.
const PrefValueInfo s_valueInfo[PREF_VALUES] = {
    {L"AutoTournPartySort", 0, 27, A, nullptr, 0, 0, true},
    {L"ChatState", 0, 16, L, nullptr, 0, 0, false},
    {L"ChatTab", 0, 14, L, nullptr, 0, 0, false},
    {L"DistrictLastVisitedLanguage", 0, 29, A, nullptr, 0, 0, false},
    {L"DistrictLastVisitedLanguage", 0, 30, A, nullptr, 0, 0, false},
    {L"DistrictLastVisitedNonInternationalLanguage", 0, 31, A, nullptr, 0, 0, false},
    {L"DistrictLastVisitedNonInternationalLanguage", 0, 32, A, nullptr, 0, 0, false},
    {L"FloaterScale", CHK, 21, L, ClampRange, 0, 100, false},
    {L"FullscreenGamma", 0, 15, L, ClampRange, 0, 0x38000, false},
    {L"InventoryBag", CHK, 12, L, ClampRange, 0, 5, false},
    {L"Language", CHK, 0, L, ClampLanguage, 0, 0, false},
    {L"LanguageAudio", CHK, 20, L, ClampLanguageAudio, 0, 0, false},
    {L"LastDevice", CHK, 13, L, ClampRange, 0, 0xFFFF, false},
    {L"Refresh", 0, 1, L, nullptr, 0, 0, false},
    {L"ScreenSizeX", 0, 2, L, ClampRange, 640, MAX_SIZE, false},
    {L"ScreenSizeY", 0, 3, L, ClampRange, 480, MAX_SIZE, false},
    {L"SkillListFilterRarity", 0, 24, A, nullptr, 0, 0, true},
    {L"SkillListSortMethod", 0, 25, A, nullptr, 0, 0, true},
    {L"SkillListViewMode", 0, 26, A, nullptr, 0, 0, true},
    {L"SoundQuality", CHK, 17, L, ClampRange, 0, 4, false},
    {L"StorageBagPage", 0, 23, L, ClampRange, 0, 7, false},
    {L"Territory", 0, 22, L, ClampRange, 0, 6, false},
    {L"TextureLod", 0, 4, L, ClampRange, 0, 2, false},
    {L"TexFilterMode", 0, 28, L, nullptr, 0, 0, false},
    {L"VolBackground", CHK, 9, L, ClampRange, 0, 100, false},
    {L"VolDialog", CHK, 18, L, ClampRange, 0, 100, false},
    {L"VolEffect", CHK, 10, L, ClampRange, 0, 100, false},
    {L"VolMusic", CHK, 11, L, ClampRange, 0, 100, false},
    {L"VolUi", CHK, 19, L, ClampRange, 0, 100, false},
    {L"Vote", 0, 33, A, nullptr, 0, 0, false},
    {L"WindowPosX", 0, 5, L, ClampRange, 0, 0x7FFFFFFF, false},
    {L"WindowPosY", 0, 6, L, ClampRange, 0, 0x7FFFFFFF, false},
    {L"WindowSizeX", 0, 7, L, ClampRange, 20, MAX_SIZE, false},
    {L"WindowSizeY", 0, 8, L, ClampRange, 20, MAX_SIZE, false},
    {L"SealedSeed", 0, 34, L, nullptr, 0, 0, false},
    {L"SealedCount", 0, 35, L, nullptr, 0, 0, false},
    {L"CameraFov", 0, 36, L, ClampRange, 50, 100, false},
    {L"CameraRotationSpeed", 0, 37, L, ClampRange, 25, 175, false},
    {L"ScreenBorderless", 0, 38, L, nullptr, 0, 0, false},
    {L"VolMaster", CHK, 39, L, nullptr, 0, 0, false},
    {L"ClockMode", CHK, 40, A, ClampRange, 0, 2, false},
};

// The position is the window id and the entry is its key: window 0 has key 49, and window 7 has
// key 0. Stored blocks refer to windows by these keys, so changing an entry would attach saved
// positions to another window.
const uint8_t s_windowKeys[PREF_WINDOWS] = {49, 50, 55, 44, 3, 58, 103, 0, 77, 78, 7, 82, 5, 48, 56, 76, 54, 53, 57, 59, 10, 6, 60, 4, 45, 61, 29, 62, 11, 13, 12, 8, 63, 9, 1, 14, 15, 28, 18, 19, 20, 90, 21, 22, 23, 47, 24, 25, 80, 26, 27, 68, 69, 70, 31, 17, 39, 81, 32, 33, 93, 89, 34, 42, 35, 46, 36, 91, 51, 65, 66, 85, 30, 16, 84, 86, 87, 88, 79, 37, 64, 38, 92, 52, 83, 71, 72, 73, 74, 75, 40, 67, 43, 94, 95, 96, 97, 98, 99, 100, 101, 102};

}  // namespace

// The id must be below the table's size. The row is static and const, so the pointer stays valid
// and the caller must not free it.
const PrefEnumInfo* PrefGetEnumInfo(uint32_t pref) {
  ASSERTMSG(pref < arrsize(s_enumInfo), "pref < arrsize(s_enumInfo)");
  return &s_enumInfo[pref];
}

const PrefFlagInfo* PrefGetFlagInfo(uint32_t pref) {
  ASSERTMSG(pref < arrsize(s_flagInfo), "pref < arrsize(s_flagInfo)");
  return &s_flagInfo[pref];
}

const PrefStringInfo* PrefGetStringInfo(uint32_t pref) {
  ASSERTMSG(pref < arrsize(s_stringInfo), "pref < arrsize(s_stringInfo)");
  return &s_stringInfo[pref];
}

const PrefValueInfo* PrefGetValueInfo(uint32_t pref) {
  ASSERTMSG(pref < arrsize(s_valueInfo), "pref < arrsize(s_valueInfo)");
  return &s_valueInfo[pref];
}

const PrefWindowInfo* PrefGetWindowInfo(uint32_t pref) {
  // The key array is used for the bound because it has one entry for each window and s_windowInfo
  // is not declared until below.
  ASSERTMSG(pref < arrsize(s_windowKeys), "pref < arrsize(s_windowInfo)");
  // Windows 0-50 are shown by default; 70 is local, 93 the character's.
  static PrefWindowInfo s_windowInfo[PREF_WINDOWS];
  // Static storage starts as false, so the first call fills the table and later calls only index
  // it.
  static bool s_built;
  if (!s_built) {
    // The rows follow from the key and the id alone. Window 7 becomes key 0, account, shown;
    // window 70 becomes key 66, local, not shown; window 93 becomes key 94, character, not shown.
    for (uint32_t i = 0; i < PREF_WINDOWS; ++i)
      s_windowInfo[i] = {s_windowKeys[i], i == 70 ? L : i == 93 ? C : A, i <= 50 ? PREF_WINDOW_INFO_SHOWN : 0u};
    s_built = true;
  }
  return &s_windowInfo[pref];
}

// Lookups by stored key within a location: the id, or -1.
int32_t PrefFindByKey(PrefKind kind, uint32_t location, uint32_t key) {
  // A linear search that returns the lowest matching id. The location has to match as well, so a
  // block can only reach preferences of its own location: key 94 in an account block finds
  // nothing, because window 93 belongs to the character.
  uint32_t count = PrefKindCount(kind);
  for (uint32_t i = 0; i < count; ++i)
    if (PrefKindLocation(kind, i) == location && PrefKindKey(kind, i) == key)
      return (int32_t)i;
  // Id 0 is a valid result, so callers must test for a negative number and not for zero.
  return -1;
}

uint32_t PrefKindCount(PrefKind kind) {
  switch (kind) {
    case PREF_KIND_FLAG: return PREF_FLAGS;
    case PREF_KIND_STRING: return PREF_STRINGS;
    case PREF_KIND_VALUE: return PREF_VALUES;
    case PREF_KIND_WINDOW: return PREF_WINDOWS;
  }
  // A kind outside the four cases counts as empty, so loops over its ids do not run.
  return 0;
}

uint32_t PrefKindLocation(PrefKind kind, uint32_t id) {
  switch (kind) {
    case PREF_KIND_FLAG: return PrefGetFlagInfo(id)->location;
    case PREF_KIND_STRING: return PrefGetStringInfo(id)->location;
    case PREF_KIND_VALUE: return PrefGetValueInfo(id)->location;
    case PREF_KIND_WINDOW: return PrefGetWindowInfo(id)->location;
  }
  // For a kind outside the four cases; none of the table rows uses this as its location.
  return PREF_LOCATION_COUNT;
}

uint32_t PrefKindKey(PrefKind kind, uint32_t id) {
  switch (kind) {
    case PREF_KIND_FLAG: return PrefGetFlagInfo(id)->key;
    case PREF_KIND_STRING: return PrefGetStringInfo(id)->key;
    case PREF_KIND_VALUE: return PrefGetValueInfo(id)->key;
    case PREF_KIND_WINDOW: return PrefGetWindowInfo(id)->key;
  }
  // Key 0 is also a real key, for instance that of the Language value, so this result cannot be
  // used to detect an unknown kind.
  return 0;
}

// The default map comes from the constants module but is indexed up to PREF_KEYS by the preference
// code, so the two sizes must agree. A mismatch stops the build.
static_assert((uint32_t)PREF_KEYS == (uint32_t)CONST_KEYS);

const uint32_t* PrefDefaultKeyMap() { return ConstKeyGetDefaultMap(); }
