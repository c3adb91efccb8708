#pragma once
// Icon caches: the textures of item, PvP item, unlock and skill icons, each
// kept per key with least-recently-used eviction, and the frame image lists
// of 56 x 56 icon cells with their shared overlays (slot frame, empty slot,
// elite border and two state marks).
//
// Every function runs on the game thread. A texture handed out by a cache
// lookup stays valid only while its entry is cached; the getters below hand
// out a new reference, which the caller closes.

#include <cstdint>

#include "base/rtl/hash.h"
#include "base/rtl/list.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"

// Broadcast when an item's cached icon was dropped and must be fetched
// again; data: const uint32_t* item id.
enum : uint32_t { UI_MSG_ITEM_ICON_CHANGED = 0x10000172 };

enum : uint32_t {
  UI_ICON_SIZE = 56,
  UI_ICON_ITEM_CAPACITY = 54,
  UI_ICON_PVP_CAPACITY = 54,
  UI_ICON_UNLOCK_CAPACITY = 54,
  UI_ICON_SKILL_CAPACITY = 64,
  // Texture flags of icons loaded from archive files.
  UI_ICON_TEXTURE_FLAGS = 80,
  // Both halves of a pair key lie below this.
  UI_ICON_PAIR_VALUES = 0x10000,
  // Item flags of the PvP tables' icons.
  UI_ICON_PVP_ITEM_FLAGS = 0x20000000,
  // Archive files: the overlays' art (256 x 128) and the special cell.
  UI_ICON_OVERLAY_FILE = 104946,
  UI_ICON_SPECIAL_FILE = 122685,
};

// The four caches.
enum : uint32_t {
  UI_ICON_CACHE_ITEM = 0,    // by item id
  UI_ICON_CACHE_PVP = 1,     // by PvP item index x 65,536 + colour
  UI_ICON_CACHE_UNLOCK = 2,  // by unlock index
  UI_ICON_CACHE_SKILL = 3,   // by skill id
  UI_ICON_CACHES = 4,
};

// Images of the overlay list.
enum : uint32_t {
  UI_ICON_OVERLAY_FRAME = 0,
  UI_ICON_OVERLAY_EMPTY = 1,
  UI_ICON_OVERLAY_ELITE = 2,
  UI_ICON_OVERLAY_MARK_A = 3,
  UI_ICON_OVERLAY_MARK_B = 4,
  UI_ICON_OVERLAYS = 5,
};

// Flags of UiIconSetSkillImage.
enum : uint32_t {
  UI_ICON_CELL_DIMMED = 0x1,   // the composed cell is desaturated
  UI_ICON_CELL_SPECIAL = 0x4,  // the special picture instead of a skill
  UI_ICON_CELL_MARK_A = 0x8,
  UI_ICON_CELL_MARK_B = 0x10,
};

// Flag of UiIconCreateImageList: pages in DXT1 with a blended second layer.
enum : uint32_t { UI_ICON_LIST_DXT1 = 0x1 };

// One cache of icon textures. It holds at most its capacity of entries, each
// owning one texture; a miss loads the icon and, when full, deletes the
// entry used longest ago.
class CUiIconCache {
 public:
  struct Entry {
    uint32_t   key = 0;
    HGrTexture texture = nullptr;
    CHashLink  hashLink;
    CListLink  lruLink;
  };

  explicit CUiIconCache(uint32_t maxCount);
  virtual ~CUiIconCache();
  CUiIconCache(const CUiIconCache&) = delete;
  CUiIconCache& operator=(const CUiIconCache&) = delete;

  // How a missing icon is made. The base takes the key as an archive file id
  // and loads that file as a texture.
  virtual HGrTexture LoadIcon(uint32_t key);
  // Defined by caches keyed by pairs; the base has no pairs.
  virtual HGrTexture LoadIconPair(uint32_t index, uint32_t value);

  // The cached texture of a non-zero key, loaded on a miss; moves the entry
  // to the front.
  HGrTexture Get(uint32_t key);
  // The same under key index x 65,536 + value (value below 65,536), loaded
  // through LoadIconPair.
  HGrTexture GetPair(uint32_t index, uint32_t value);
  // Deletes the key's entry; false when there is none.
  bool       Forget(uint32_t key);
  // Deletes every entry.
  void       Clear();

  uint32_t Count() const { return m_count; }
  uint32_t MaxCount() const { return m_maxCount; }
  // The cached keys, most recently used first; their number (at most the
  // capacity given).
  uint32_t Keys(uint32_t* out, uint32_t capacity) const;

  static uint32_t PairKey(uint32_t index, uint32_t value) { return index << 16 | value; }

 private:
  Entry*     Find(uint32_t key) const;
  HGrTexture Touch(Entry* entry);
  HGrTexture Load(uint32_t key, bool pair, uint32_t index, uint32_t value);
  void       Delete(Entry* entry);

  uint32_t                        m_maxCount;
  uint32_t                        m_count = 0;
  LIST_DECLARE(Entry, lruLink)    m_lru;  // most recently used first
  HASH_DECLARE(Entry, hashLink)   m_entries;
};

// An archive file loaded as a texture.
HGrTexture UiIconLoadFile(uint32_t fileId, uint32_t textureFlags);

// The module's caches (UI_ICON_CACHE_*).
CUiIconCache* UiIconGetCache(uint32_t cache);
HGrTexture    UiIconCacheGet(CUiIconCache* cache, uint32_t key);
HGrTexture    UiIconCacheGetPair(CUiIconCache* cache, uint32_t index, uint32_t value);

// New references to cached icons (none when the icon cannot be made). Items
// the item client does not know, PvP and unlock indices beyond their tables
// and colours beyond 16 bits give none and are logged.
HGrTexture UiIconGetItemTexture(uint32_t itemId);
HGrTexture UiIconGetPvpItemTexture(uint32_t pvpIndex, uint32_t color);
HGrTexture UiIconGetUnlockTexture(uint32_t unlockIndex);

// Drops the item's icon, then broadcasts UI_MSG_ITEM_ICON_CHANGED (also when
// it was not cached).
void UiIconInvalidateItem(uint32_t itemId);
// Drops the item's icon without telling anyone.
void UiIconForgetItem(uint32_t itemId);

// An image list of 56 x 56 cells with two texture layers (UI_ICON_LIST_*).
HFrameImageList UiIconCreateImageList(uint32_t flags);
// Composes a skill cell: the skill's icon (none: the empty slot) in the slot
// frame, the elite border of elite skills, the marks and the dimming of the
// flags (UI_ICON_CELL_*). A skill beyond the table shows no icon, logged.
void            UiIconSetSkillImage(HFrameImageList list, uint32_t index, uint32_t skill, uint32_t flags);
// The picture of a file in the slot frame.
void            UiIconSetFileImage(HFrameImageList list, uint32_t index, const wchar_t* fileName);
// The overlays, for the creation window and the game view. Each call counts
// a user, and each UiIconShutdown one less: they may overlap.
HFrameImageList UiIconCreateSkillOverlays();
// Ends a user of the overlays; the last one (or a call without users)
// releases the overlays and the special picture and empties the caches.
void            UiIconShutdown();
// At the UI's end, before the graphics layer goes: the overlays and every
// cached icon released, whatever users are left (the caches are statics,
// whose destructors would release textures after the graphics layer).
void UiIconReleaseAll();
