// Sound categories: ids of names, the category file, limits.
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <unordered_map>

#include "base/os/codepage.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/services/profile.h"
#include "engine/sound/sndcategory.h"
#include "engine/sound/sndint.h"

namespace {

// Keeps the table of sound categories, each holding volume, 3D and play-limit settings under an id
// packed from a name of up to seven letters. Loading a profile makes or overwrites one category
// per section, and lookups by id can add more on demand. SndCategoryUpdateLimits then moves the
// limits between minimum and maximum as the load factor changes. The missing-file and solo flags
// outlive a load and are cleared only by SndCategoryFreeAll.
constexpr uint32_t CATEGORY_FILE_ID = 175192;

// Owns the categories: SndCategoryFreeAll deletes them, and pointers handed out by the lookups end
// there.
std::unordered_map<uint32_t, CSndCategory*> s_categories;
bool                                        s_fileMissing;
bool                                        s_soloActive;

CSndCategory* Create(uint32_t id) {
  CSndCategory* c = new CSndCategory;
  c->id = id;
  // After a failed load, categories made on demand still get usable limits.
  if (s_fileMissing) {
    c->minSounds = 4;
    c->limit = 8;
    c->maxSounds = 12;
  }
  s_categories[id] = c;
  return c;
}

bool LoadProfile(HProfile profile) {
  HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
  while (const wchar_t* section = ProfileSectionEnumNext(sections)) {
    size_t length = wcslen(section);
    if (!length)  // keys before any section name no category
      continue;
    // An id takes in seven characters only, so a longer name would share the id of its first
    // seven.
    if (length >= 8) {
      LogMsgW(2, L"Sound: Category name '%s' is longer than seven characters", section);
      continue;
    }
    uint32_t      id = SndCategoryIdFromName(section);
    auto          found = s_categories.find(id);
    // A section loaded again overwrites the existing object in place, so pointers to it stay
    // valid; keys it lacks go back to their defaults.
    CSndCategory* c = found != s_categories.end() ? found->second : Create(id);
    c->volume = ProfileGetInt(profile, section, L"Volume", 0);
    c->effects = ProfileGetInt(profile, section, L"Effects", -10000);
    c->minSounds = ProfileGetInt(profile, section, L"MinSounds", 4);
    c->maxSounds = ProfileGetInt(profile, section, L"MaxSounds", 8);
    // Mute and solo do not lower this until the next SndCategoryUpdateLimits.
    c->limit = c->maxSounds;
    c->soundType = ProfileGetInt(profile, section, L"SoundType", 0);
    c->mode3d = ProfileGetInt(profile, section, L"3DMode", 0);
    c->solo = ProfileGetInt(profile, section, L"Solo", 0);
    c->mute = ProfileGetInt(profile, section, L"Mute", 0);
    OsStrToNarrow(c->name, section, sizeof c->name);
    if (c->solo)
      s_soloActive = true;
  }
  HandleClose(sections);
  return true;
}

}  // namespace

void CSndCategory::DecrementPlaying() {
  ASSERTMSG(playing, "m_category->GetNumPlaying()");
  --playing;
}

// Packs the letters as base-23 digits, the first letter lowest: "ui" gives 19 + 23 * 8 = 203, so
// the id is 0x300000CB. Even seven digits of 22 plus the base fit in 32 bits.
uint32_t SndCategoryIdFromBytes(const char name[7]) {
  uint32_t digit[7], radix[7];
  for (int i = 0; i < 7; ++i) {
    int x = (uint8_t)name[i];
    if (x >= 'a' && x <= 'z') {
      radix[i] = 23;
      // Folds 26 letters onto digits 0 to 22: j and k share 9, q and v share 15, x and z share 21.
      digit[i] = (uint32_t)((x - 'a') - (x >= 'k') - (x >= 'v') - 4 * (x == 'v') - (x >= 'z') - (x == 'z'));
    } else {
      // With radix 1 and digit 0 the character passes the id through unchanged.
      radix[i] = 1;
      digit[i] = 0;
    }
  }
  uint32_t id = digit[6];
  for (int i = 5; i >= 0; --i)
    id = digit[i] + radix[i] * id;
  return 0x30000000u + id;
}

uint32_t SndCategoryIdFromName(const wchar_t* name) {
  char narrow[64] = {};
  OsStrToNarrow(narrow, name ? name : L"", sizeof narrow);
  char bytes[7] = {};
  for (int i = 0; i < 7 && narrow[i]; ++i)
    bytes[i] = narrow[i];
  return SndCategoryIdFromBytes(bytes);
}

CSndCategory* SndCategoryFindOrCreate(uint32_t id) {
  auto found = s_categories.find(id);
  return found != s_categories.end() ? found->second : Create(id);
}

// An unknown id gives the default category, which is made here if it does not exist yet.
CSndCategory* SndCategoryFind(uint32_t id) {
  auto found = s_categories.find(id);
  return found != s_categories.end() ? found->second : SndCategoryFindOrCreate(SND_CATEGORY_DEFAULT);
}

void SndCategoryUpdateLimits(float loadFactor) {
  for (auto& [id, c] : s_categories) {
    if (c->mute || (s_soloActive && !c->solo)) {
      c->limit = 0;
      continue;
    }
    // In double: the file's values may be any 32-bit numbers.
    double  v = std::round((double)c->minSounds + ((double)c->maxSounds - c->minSounds) * loadFactor);
    // Clamped first because converting an out-of-range double to int32_t is undefined.
    int32_t n = (int32_t)std::clamp(v, (double)INT32_MIN, (double)INT32_MAX);
    int64_t d = (int64_t)n - c->limit;
    // A change of one is ignored, so small swings in load do not flip the limit: from 8, a 7 is
    // dropped and a 6 is taken.
    if (d > 1 || d < -1)
      c->limit = n;
  }
}

bool SndCategoryLoadFile(const wchar_t* name) {
  HProfile profile = ProfileCreate();
  bool     ok = ProfileAddFile(profile, name);
  if (ok) {
    LoadProfile(profile);
  } else {
    s_fileMissing = true;
    uint32_t id = ExtractArchiveFileId(name);
    if (id)
      LogMsg(2, "Sound: Failed to load category init file %#08x", id);
    else
      LogMsgW(2, L"Sound: Failed to load category init file %s", name);
  }
  HandleClose(profile);
  return ok;
}

bool SndCategoryLoadBytes(const void* data, size_t bytes) {
  HProfile profile = ProfileCreate();
  bool     ok = ProfileAddBytes(profile, bytes, data);
  if (ok)
    LoadProfile(profile);
  else
    s_fileMissing = true;
  HandleClose(profile);
  return ok;
}

void SndCategoryLoad() {
  wchar_t name[3];
  FileIdToName(CATEGORY_FILE_ID, name);
  SndCategoryLoadFile(name);
}

void SndCategoryFreeAll() {
  for (auto& [id, c] : s_categories)
    delete c;
  s_categories.clear();
  s_soloActive = false;
  s_fileMissing = false;
}

bool     SndCategoryFileMissing() { return s_fileMissing; }
bool     SndCategorySoloActive() { return s_soloActive; }
uint32_t SndCategoryCount() { return (uint32_t)s_categories.size(); }

int32_t SndCategoryGetLevel(uint32_t) { return 0; }
void    SndCategorySetLevel(uint32_t, int32_t) {}
