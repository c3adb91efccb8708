#pragma once
// The skill icon texture cache: one texture per icon file, counted by its
// holders and kept in order of last request, so that an icon that several
// controls show is loaded once and one shown recently is still there when a
// window opens again. Game thread only.

#include <cstdint>

#include "base/rtl/hash.h"
#include "engine/gr/gr.h"

namespace Controls {

// Every icon stored in a texture of this format and size instead of the
// texture as loaded.
struct TextureFormat {
  unsigned format;
  uint32_t width, height;
};

class TextureCache {
 public:
  TextureCache();
  ~TextureCache();
  TextureCache(const TextureCache&)            = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // A copy of the format, or none; applies to records made afterwards.
  void     SetFormat(const TextureFormat* format);
  // Finds or makes the record and adds a reference. With an output, a new
  // handle to its texture (the caller closes it), and the record becomes the
  // most recently requested.
  void     Acquire(uint32_t fileId, HGrTexture* texture);
  // The record must be cached and referenced: a new handle to its texture;
  // the record becomes the most recently requested.
  void     GetTexture(uint32_t fileId, HGrTexture* texture);
  // The record must be cached and referenced; it stays cached at count 0.
  void     Release(uint32_t fileId);
  // Finds or makes the record without a reference or a change of order.
  void     Preload(uint32_t fileId);
  // Frees unreferenced records, least recently requested first, until at
  // most `limit` remain or none unreferenced is left.
  void     Trim(uint32_t limit);

  uint32_t Count() const { return m_textureCount; }
  // For inspection: the records' file ids from the least recently requested
  // one, and a record's reference count (0 when not cached).
  uint32_t FileIdAt(uint32_t position) const;
  uint32_t ReferenceCount(uint32_t fileId) const;
  bool     Has(uint32_t fileId) const { return Find(fileId) != nullptr; }

 private:
  struct TextureRecord {
    uint32_t   fileId;
    CHashLink  link;
    HGrTexture texture;
    uint32_t   m_referenceCount;
    uint32_t   GetReferenceCount() const { return m_referenceCount; }
  };
  TextureRecord* Find(uint32_t fileId) const;
  TextureRecord* FindOrCreate(uint32_t fileId);
  void           MoveToTail(TextureRecord* record);
  void           Free(TextureRecord* record);

  // The hash table whose full list is the use order: a request moves the
  // record to the tail of that list only.
  class UseTable : public CHashTable<TextureRecord, &TextureRecord::link> {
   public:
    void MoveToTail(TextureRecord* record) {
      if (m_fullList.ListTail() == record)
        return;
      m_fullList.ListLink(record, LIST_LINK_BEFORE, nullptr);
    }
  };
  UseTable*      m_textureTable;
  // The record found last: a release or a draw mostly follows the request
  // of the same icon.
  mutable TextureRecord* m_lastFound = nullptr;
  uint32_t       m_textureCount = 0;
  TextureFormat* m_format       = nullptr;
};

}  // namespace Controls
