#pragma once
// Character animation data: per model file a sorted index of the model's
// sequences (runs of equal keys), a cache of looked-up animations, the
// fidgets it has and its bone keys. Records are shared by file name,
// counted, and kept a minute after their last release.
#include <cstdint>

#include "base/rtl/array.h"
#include "engine/model/model.h"

constexpr uint32_t AV_ANIM_STYLES     = 12;
constexpr uint32_t AV_ANIM_ANIMATIONS = 63;
constexpr uint32_t AV_ANIM_CACHE      = AV_ANIM_ANIMATIONS * AV_ANIM_STYLES;  // 756
// The cache holds entry index + 1; 0 not looked up, AV_ANIM_MISSING none.
constexpr uint16_t AV_ANIM_MISSING    = 0xFFFF;
constexpr uint32_t AV_ANIM_MAX_ENTRIES = 0xFFFE;

struct AvAnimEntry {
  uint32_t key;
  uint32_t firstSequence;
  uint32_t variants;
};

struct CharAnimData {
  wchar_t             name[260];
  CArray<AvAnimEntry> entries;  // sorted by key as the model's sequences are
  uint16_t            cache[AV_ANIM_CACHE];
  CArray<uint32_t>    fidgets;
  CArray<int32_t>     boneKeys;  // ascending
  uint32_t            refCount    = 0;  // the table's and the callers'
  uint32_t            releaseTime = 0;
  bool                idle        = false;
};

// The six fidget keys, sorted.
extern const uint32_t AV_FIDGET_KEYS[6];

// A record for the model's file, with a reference for the caller;
// withFidgets lists the fidgets the model has.
CharAnimData* AvCharAnimAcquire(HModel model, bool withFidgets);
void          AvCharAnimRelease(CharAnimData* data);
// The entry with the key (binary search on the unsigned key), or -1.
int32_t       AvCharAnimFindEntry(const CharAnimData* data, uint32_t key);
// A skill's animation: the first sequence of the first of four keys found
// (the style's letter, its first and second fallback styles, the letter
// index 19); false with 0 when none.
bool          AvCharAnimFindSkillSequence(const CharAnimData* data, uint32_t style, uint32_t animationKey,
                                          uint32_t* firstSequence);
// Records held, and those waiting on the idle list.
uint32_t      AvCharAnimRecordCount();
uint32_t      AvCharAnimIdleCount();

// Animation styles: their letters and fallback orders, and the letter
// index rule of the sequence keys.
extern const char    AV_STYLE_LETTERS[AV_ANIM_STYLES];
extern const uint8_t AV_STYLE_FALLBACKS[AV_ANIM_STYLES][8];
uint32_t             AvLetterIndex(char letter);
// letterIndex + 23 x key - 0x20000000, in 32-bit unsigned arithmetic.
uint32_t             AvAnimSearchKey(uint32_t letterIndex, uint32_t key);

// The records' clock (milliseconds); tests set their own.
extern uint32_t (*g_avCharAnimClock)();
