#pragma once
// Sound categories: per-category volume and voice limits from the category
// file, the limits breathing with the device's load.

#include <cstddef>
#include <cstdint>

constexpr uint32_t SND_CATEGORY_DEFAULT = 0xD2FA8D3F;
constexpr uint32_t SND_CATEGORY_MUSIC = 0x300A2B5B;

class CSndCategory {
 public:
  uint32_t id = 0;
  int32_t  volume = 0;  // mB
  int32_t  effects = 0;
  int32_t  playing = 0;
  int32_t  maxSounds = 0;
  int32_t  limit = 0;
  int32_t  minSounds = 0;
  int32_t  soundType = 0;
  int32_t  mode3d = 0;
  int32_t  solo = 0;
  int32_t  mute = 0;
  char     name[8] = {};

  void IncrementPlaying() { ++playing; }
  void DecrementPlaying();
};

// The id of a name (seven bytes of its code-page form).
uint32_t      SndCategoryIdFromBytes(const char name[7]);
// By id, falling back to the default category (made on demand).
CSndCategory* SndCategoryFind(uint32_t id);
CSndCategory* SndCategoryFindOrCreate(uint32_t id);
// Limits from the load factor, mute and solo.
void          SndCategoryUpdateLimits(float loadFactor);
// Loads a category file by name (archive file name or path); false when it
// cannot be read (the file counts as missing).
bool          SndCategoryLoadFile(const wchar_t* name);
// The same from the bytes of a profile file.
bool          SndCategoryLoadBytes(const void* data, size_t bytes);
void          SndCategoryFreeAll();
bool          SndCategoryFileMissing();
bool          SndCategorySoloActive();
uint32_t      SndCategoryCount();
