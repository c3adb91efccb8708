// The skill icon texture cache, and the one shared instance that the game
// root and the skill image class hold.
#include "ov/ui/game/controls/gmtexcache.h"

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/hashbytes.h"
#include "base/rtl/log.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"

namespace Controls {

namespace {
// Loads icon textures by file id and keeps them in a hash table whose linked order doubles as the
// order of use. Acquire and GetTexture move a record to the tail when they hand out its texture,
// and Trim frees from the head, passing over records still referenced. Release only lowers the
// count, so an unused texture stays cached until a trim or the destructor. SkillImage holds one
// counted instance, which must exist before icons are preloaded or flushed.
constexpr uint32_t kTextureFlags = 0x30;
}

TextureCache::TextureCache() {
  m_textureTable = new UseTable;
  m_textureTable->SetSlotCount(HASH_DEFAULT_SLOTS);
}

// Each record must have been released as often as it was acquired by now. The next pointer is read
// first because Free unlinks and deletes the record.
TextureCache::~TextureCache() {
  for (TextureRecord* record = m_textureTable->Head(); record;) {
    TextureRecord* next = m_textureTable->Next(record);
    ASSERTMSG(!record->GetReferenceCount(), "!imageRecord->GetReferenceCount()");
    ASSERTMSG(m_textureCount, "m_textureCount");
    Free(record);
    record = next;
  }
  ASSERTMSG(!m_textureCount, "!m_textureCount");
  delete m_format;
  ASSERTMSG(m_textureTable, "m_textureTable");
  delete m_textureTable;
}

// Copies the format, so the caller keeps its own, and null turns conversion off. Textures already
// cached keep the form they were loaded in.
void TextureCache::SetFormat(const TextureFormat* format) {
  if (!format) {
    delete m_format;
    m_format = nullptr;
    return;
  }
  if (!m_format)
    m_format = new TextureFormat;
  *m_format = *format;
}

TextureCache::TextureRecord* TextureCache::Find(uint32_t fileId) const {
  // Repeated lookups of one id skip the hash table. Free must clear this pointer when its record
  // goes, or it would dangle.
  if (m_lastFound && m_lastFound->fileId == fileId)
    return m_lastFound;
  const uint32_t hash = HashDword(fileId);
  for (TextureRecord* record = m_textureTable->FindFirst(hash); record; record = m_textureTable->FindNext(record))
    if (record->fileId == fileId)
      return m_lastFound = record;
  return nullptr;
}

// The new record starts with no references, so a trim may take it until Acquire counts it. A
// failed load is cached too, with a null texture, and is not retried while that record lives.
TextureCache::TextureRecord* TextureCache::FindOrCreate(uint32_t fileId) {
  if (TextureRecord* record = Find(fileId))
    return record;
  TextureRecord* record = new TextureRecord{fileId, {}, nullptr, 0};
  wchar_t name[3];
  FileIdToName(fileId, name);
  record->texture = GrTextureLoad(name, kTextureFlags);
  if (m_format && record->texture) {
    HGrTexture converted =
        GrTextureCreateEmpty(m_format->format, GrDims{m_format->width, m_format->height}, 0, kTextureFlags);
    // If the empty texture can't be made, the record keeps the one loaded from the file.
    if (converted) {
      GrTextureBltAll(converted, GrPoint2{0, 0}, record->texture, 0);
      // The source is released only after the copy has read from it, and the record then owns the
      // converted texture instead.
      HandleRelease(record->texture);
      record->texture = converted;
    }
  }
  m_textureTable->Add(record, HashDword(fileId));
  ++m_textureCount;
  return record;
}

void TextureCache::MoveToTail(TextureRecord* record) { m_textureTable->MoveToTail(record); }

void TextureCache::Free(TextureRecord* record) {
  if (m_lastFound == record)
    m_lastFound = nullptr;
  if (record->texture)
    HandleRelease(record->texture);
  m_textureTable->Remove(record);
  delete record;
  --m_textureCount;
}

// Adds one reference, to be paired with one Release. The caller also gets its own duplicate
// handle, or null if the load failed. Passing a null pointer only counts the reference and leaves
// the record's place in the order alone.
void TextureCache::Acquire(uint32_t fileId, HGrTexture* texture) {
  TextureRecord* record = FindOrCreate(fileId);
  ++record->m_referenceCount;
  if (texture) {
    *texture = record->texture ? (HGrTexture)HandleDuplicate(record->texture) : nullptr;
    MoveToTail(record);
  }
}

// Takes no reference: the id must already be held through Acquire.
void TextureCache::GetTexture(uint32_t fileId, HGrTexture* texture) {
  TextureRecord* textureRecord = Find(fileId);
  ASSERTMSG(textureRecord, "textureRecord");
  ASSERTMSG(textureRecord->GetReferenceCount(), "textureRecord->GetReferenceCount()");
  *texture = textureRecord->texture ? (HGrTexture)HandleDuplicate(textureRecord->texture) : nullptr;
  MoveToTail(textureRecord);
}

void TextureCache::Release(uint32_t fileId) {
  TextureRecord* textureRecord = Find(fileId);
  ASSERTMSG(textureRecord, "textureRecord");
  ASSERTMSG(textureRecord->m_referenceCount, "m_referenceCount");
  --textureRecord->m_referenceCount;
}

void TextureCache::Preload(uint32_t fileId) { FindOrCreate(fileId); }

// The limit is a target, since referenced records are skipped. With 10 records, a limit of 7 and
// only two unreferenced, both go and 8 remain.
void TextureCache::Trim(uint32_t limit) {
  if (m_textureCount <= limit)
    return;
  uint32_t toFree = m_textureCount - limit;
  for (TextureRecord* record = m_textureTable->Head(); record && toFree;) {
    TextureRecord* next = m_textureTable->Next(record);
    if (!record->GetReferenceCount()) {
      Free(record);
      --toFree;
    }
    record = next;
  }
}

// Counts from the head, where trimming starts, and gives 0 past the end.
uint32_t TextureCache::FileIdAt(uint32_t position) const {
  TextureRecord* record = m_textureTable->Head();
  for (; record && position; --position)
    record = m_textureTable->Next(record);
  return record ? record->fileId : 0;
}

// Gives 0 both for an id that isn't cached and for one cached without references.
uint32_t TextureCache::ReferenceCount(uint32_t fileId) const {
  const TextureRecord* record = Find(fileId);
  return record ? record->m_referenceCount : 0;
}

// ---- the shared instance ----
TextureCache* SkillImage::s_iconTextureCache;
uint32_t      SkillImage::s_iconTextureCacheReferenceCount;

void SkillImage::AddRefIconCache() {
  if (!s_iconTextureCacheReferenceCount) {
    ASSERTMSG(!Controls::SkillImage::s_iconTextureCache, "!Controls::SkillImage::s_iconTextureCache");
    s_iconTextureCache = new TextureCache;
  }
  ++s_iconTextureCacheReferenceCount;
}

// The last release deletes the cache, whose destructor expects that no icon is still acquired. A
// later AddRefIconCache starts with an empty one.
void SkillImage::ReleaseIconCache() {
  ASSERTMSG(s_iconTextureCacheReferenceCount, "Controls::SkillImage::s_iconTextureCacheReferenceCount");
  if (!--s_iconTextureCacheReferenceCount) {
    delete s_iconTextureCache;
    s_iconTextureCache = nullptr;
  }
}

// Preloaded icons hold no reference, so the trim at the end may drop some of them again when the
// list is long.
void SkillImage::PreloadIcons(uint32_t count, const uint32_t* iconFileIdFirst) {
  ASSERTMSG(s_iconTextureCache, "Controls::SkillImage::s_iconTextureCache");
  if (!count)
    return;
  ASSERTMSG(iconFileIdFirst, "iconFileIdFirst");
  for (uint32_t i = 0; i < count; ++i)
    s_iconTextureCache->Preload(iconFileIdFirst[i]);
  // The list is the server's: without a bound each entry would keep a
  // texture until the game view closes.
  const uint32_t before = s_iconTextureCache->Count();
  // Runs once after the whole list, so the count can pass the limit while loading.
  s_iconTextureCache->Trim(GM_ICON_CACHE_PRELOAD_LIMIT);
  if (before > GM_ICON_CACHE_PRELOAD_LIMIT)
    LogMsg(1, "Skill icons: a preload of %u icons left %u cached; trimmed to %u", count, before,
           s_iconTextureCache->Count());
}

}  // namespace Controls

// The game UI API's entry points.
void GmApiIconCacheAddRef() { Controls::SkillImage::AddRefIconCache(); }
void GmApiIconCacheRelease() { Controls::SkillImage::ReleaseIconCache(); }
void GmApiIconCachePreload(uint32_t count, const uint32_t* fileIds) {
  Controls::SkillImage::PreloadIcons(count, fileIds);
}
// Needs the shared instance to exist. Icons in use survive, as do unused ones that fit within the
// limit.
void GmApiIconCacheFlush() {
  ASSERTMSG(Controls::SkillImage::s_iconTextureCache, "Controls::SkillImage::s_iconTextureCache");
  Controls::SkillImage::s_iconTextureCache->Trim(GM_ICON_CACHE_TRIM_LIMIT);
}
