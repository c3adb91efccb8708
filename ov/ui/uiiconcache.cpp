// One icon cache: a hash table of entries by key and their LRU list.
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "ov/ui/uiicon.h"

namespace {

// Keys are spread before they pick a slot: PvP keys differ in their high
// half only, and the table's slot is the hash's low bits.
uint32_t KeyHash(uint32_t key) {
  key ^= key >> 16;
  key *= 0x7FEB352Du;
  key ^= key >> 15;
  key *= 0x846CA68Bu;
  key ^= key >> 16;
  return key;
}

}  // namespace

HGrTexture UiIconLoadFile(uint32_t fileId, uint32_t textureFlags) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  return GrTextureLoad(name, textureFlags);
}

CUiIconCache::CUiIconCache(uint32_t maxCount) : m_maxCount(maxCount) {
  ASSERTMSG(maxCount, "maxCount");
}

CUiIconCache::~CUiIconCache() { Clear(); }

HGrTexture CUiIconCache::LoadIcon(uint32_t key) { return UiIconLoadFile(key, UI_ICON_TEXTURE_FLAGS); }

HGrTexture CUiIconCache::LoadIconPair(uint32_t, uint32_t) {
  ASSERTMSG(false, "LoadIconPair");
  return nullptr;
}

CUiIconCache::Entry* CUiIconCache::Find(uint32_t key) const {
  const uint32_t hash = KeyHash(key);
  for (Entry* e = m_entries.FindFirst(hash); e; e = m_entries.FindNext(e))
    if (e->key == key)
      return e;
  return nullptr;
}

HGrTexture CUiIconCache::Lookup(uint32_t key, bool pair, uint32_t index, uint32_t value) {
  Entry* entry = Find(key);
  if (!entry) {
    entry          = new Entry;
    entry->texture = pair ? LoadIconPair(index, value) : LoadIcon(key);
    entry->key     = key;
    m_entries.Add(entry, KeyHash(key));
    if (m_count < m_maxCount)
      ++m_count;
    else
      Delete(m_lru.Tail());  // the new entry is not in the list yet
  }
  m_lru.LinkHead(entry);
  return entry->texture;
}

HGrTexture CUiIconCache::Get(uint32_t key) {
  ASSERTMSG(key, "id");
  return Lookup(key, false, 0, 0);
}

HGrTexture CUiIconCache::GetPair(uint32_t index, uint32_t value) {
  ASSERTMSG(index, "id");
  ASSERTMSG(index < UI_ICON_PAIR_VALUES && value < UI_ICON_PAIR_VALUES, "index < 0x10000 && value < 0x10000");
  return Lookup(PairKey(index, value), true, index, value);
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

