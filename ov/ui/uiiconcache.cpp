// One icon cache: a hash table of entries by key and their LRU list.
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "ov/ui/uiicon.h"

namespace {

// Keys are spread before they pick a slot: PvP keys differ in their high
// half only, and the table's slot is the hash's low bits. One multiply
// carries the low half upwards; folding the high half down then mixes both
// into the slot bits.
uint32_t KeyHash(uint32_t key) {
  key *= 0x9E3779B1u;
  return key ^ key >> 16;
}

}  // namespace

HGrTexture UiIconLoadFile(uint32_t fileId, uint32_t textureFlags) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  return GrTextureLoad(name, textureFlags);
}

CUiIconCache::CUiIconCache(uint32_t maxCount) : m_maxCount(maxCount) {
  ASSERTMSG(maxCount, "maxCount");
  // About eight slots per entry from the start, so that nearly every entry
  // has a slot of its own: stepping past another entry in a chain costs a
  // hit more than the rest of it. The table never re-links while it fills.
  uint32_t slots = HASH_DEFAULT_SLOTS;
  while (slots < 8 * (uint64_t)maxCount && slots < HASH_DEFAULT_MAX_SLOTS)
    slots *= 2;
  m_entries.SetSlotCount(slots);
}

CUiIconCache::~CUiIconCache() { Clear(); }

HGrTexture CUiIconCache::LoadIcon(uint32_t key) { return UiIconLoadFile(key, UI_ICON_TEXTURE_FLAGS); }

HGrTexture CUiIconCache::LoadIconPair(uint32_t, uint32_t) {
  ASSERTMSG(false, "LoadIconPair");
  return nullptr;
}

// Inline in every lookup: a call costs a hit as much as the walk.
__attribute__((always_inline)) inline CUiIconCache::Entry* CUiIconCache::Find(uint32_t key) const {
  const uint32_t hash = KeyHash(key);
  for (Entry* e = m_entries.FindFirst(hash); e; e = m_entries.FindNext(e))
    if (e->key == key)
      return e;
  return nullptr;
}

inline HGrTexture CUiIconCache::Touch(Entry* entry) {
  // A repeated lookup finds its entry in front already: nothing to relink.
  if (m_lru.Head() != entry)
    m_lru.LinkHead(entry);
  return entry->texture;
}

// Kept out of the lookups, so that a hit does no more than find and relink.
__attribute__((noinline)) HGrTexture CUiIconCache::Load(uint32_t key, bool pair, uint32_t index, uint32_t value) {
  HGrTexture texture = pair ? LoadIconPair(index, value) : LoadIcon(key);
  Entry*     entry;
  if (m_count < m_maxCount) {
    entry = new Entry;
    ++m_count;
  } else {
    // The entry used longest ago makes room, and its memory holds the new one.
    entry = m_lru.Tail();
    m_entries.Remove(entry);
    HandleRelease(entry->texture);
  }
  entry->key     = key;
  entry->texture = texture;
  m_entries.Add(entry, KeyHash(key));
  m_lru.LinkHead(entry);
  return texture;
}

HGrTexture CUiIconCache::Get(uint32_t key) {
  ASSERTMSG(key, "id");
  if (Entry* entry = Find(key))
    return Touch(entry);
  return Load(key, false, 0, 0);
}

HGrTexture CUiIconCache::GetPair(uint32_t index, uint32_t value) {
  ASSERTMSG(index, "id");
  ASSERTMSG(index < UI_ICON_PAIR_VALUES && value < UI_ICON_PAIR_VALUES, "index < 0x10000 && value < 0x10000");
  const uint32_t key = PairKey(index, value);
  if (Entry* entry = Find(key))
    return Touch(entry);
  return Load(key, true, index, value);
}

void CUiIconCache::Delete(Entry* entry) {
  ASSERTMSG(entry, "entry");
  m_entries.Remove(entry);
  m_lru.Unlink(entry);
  HandleRelease(entry->texture);
  delete entry;
}

bool CUiIconCache::Forget(uint32_t key) {
  Entry* entry = Find(key);
  if (!entry)
    return false;
  Delete(entry);
  --m_count;
  return true;
}

void CUiIconCache::Clear() {
  while (Entry* entry = m_lru.Head())
    Delete(entry);
  m_count = 0;
}

uint32_t CUiIconCache::Keys(uint32_t* out, uint32_t capacity) const {
  uint32_t n = 0;
  for (const Entry* e = m_lru.Head(); e && n < capacity; e = m_lru.Next(e))
    out[n++] = e->key;
  return n;
}

