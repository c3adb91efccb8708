#pragma once
// Chained hash table whose nodes carry their own links and hash. Every node
// is also kept in one list in insertion order. Lookups compare hashes before
// names, and a resize re-links nodes without hashing again. The slot count is
// a power of two; a slot that already holds 4 nodes doubles the slots, up to
// the table's maximum. The table never frees its nodes: their owners do.

#include <cstddef>
#include <cstdint>

#include "base/rtl/list.h"

// Slots of a table whose owner sets none, before its first node, and the
// maximum of a table whose owner sets none.
constexpr uint32_t HASH_DEFAULT_SLOTS = 8;
constexpr uint32_t HASH_DEFAULT_MAX_SLOTS = 1024;

// Embedded in each node.
struct CHashLink {
  uint32_t  m_hash = 0;
  CListLink m_linkToFull;
  CListLink m_linkToSlot;
};

inline void HashLinkInit(CHashLink* link) {
  link->m_linkToFull.Unlink();
  link->m_linkToSlot.Unlink();
}

// The string key of named entries: borrows its text.
class CHashStrKey {
 public:
  explicit CHashStrKey(const wchar_t* str = nullptr) : m_str(str) {}
  virtual ~CHashStrKey() = default;
  const wchar_t* GetString() const { return m_str; }
  // The case-insensitive hash of the text.
  uint32_t Hash() const;

 protected:
  const wchar_t* m_str;
};

// The same owning a heap copy of its text.
class CHashStrKeyCopy : public CHashStrKey {
 public:
  explicit CHashStrKeyCopy(const wchar_t* str = nullptr);
  ~CHashStrKeyCopy() override;
  CHashStrKeyCopy(const CHashStrKeyCopy&) = delete;
  CHashStrKeyCopy& operator=(const CHashStrKeyCopy&) = delete;
  void SetString(const wchar_t* str);
};

class CHashTableBase {
 public:
  CHashTableBase(int32_t hashLinkOffset, uint32_t maxSlots);
  ~CHashTableBase() { HashTableDestroy(); }
  CHashTableBase(const CHashTableBase&) = delete;
  CHashTableBase& operator=(const CHashTableBase&) = delete;

  // Count must be a power of two and at least 2; the nodes are re-linked in
  // insertion order.
  void     HashTableSetSlotCount(uint32_t count);
  void     HashTableSetMaxSlotCount(uint32_t maxSlots) { m_maxSlots = maxSlots; }
  uint32_t HashTableSlotCount() const { return m_slotMask ? m_slotMask + 1 : 0; }
  void     HashTableAdd(void* node, uint32_t hash);
  void     HashTableRemove(void* node) {
    CHashLink* link = LinkOf(node);
    link->m_linkToFull.Unlink();
    link->m_linkToSlot.Unlink();
  }
  // Nodes with the hash, in insertion order.
  void* HashTableFirst(uint32_t hash) const {
    if (!m_slotMask)
      return nullptr;
    const CListBase& slot = m_slotListArray[hash & m_slotMask];
    for (void* node = slot.ListHead(); node; node = slot.ListNext(node)) {
      if (LinkOf(node)->m_hash == hash)
        return node;
    }
    return nullptr;
  }
  void* HashTableNextSame(const void* node) const {
    uint32_t         hash = LinkOf(node)->m_hash;
    const CListBase& slot = m_slotListArray[hash & m_slotMask];
    for (void* next = slot.ListNext(node); next; next = slot.ListNext(next)) {
      if (LinkOf(next)->m_hash == hash)
        return next;
    }
    return nullptr;
  }
  // Every node in insertion order.
  void*    HashTableHead() const { return m_fullList.ListHead(); }
  void*    HashTableNext(const void* node) const { return m_fullList.ListNext(node); }
  // The node named like the key (ignoring case); the node type derives from
  // CHashStrKey at the given offset.
  void*    HashTableFindStrI(const CHashStrKey& key, ptrdiff_t keyOffset) const;
  // Frees the slots and unlinks every node (nodes are not freed).
  void     HashTableDestroy();

 protected:
  CHashLink* LinkOf(const void* node) const {
    return reinterpret_cast<CHashLink*>(static_cast<char*>(const_cast<void*>(node)) + m_hashLinkOffset);
  }

  CListBase  m_fullList;
  int32_t    m_hashLinkOffset;
  CListBase* m_slotListArray = nullptr;
  uint32_t   m_slotMask = 0;
  uint32_t   m_maxSlots;
};

// Tables keyed by a pair of 32-bit integers held in the node's first eight
// bytes: the key's hash (HashBytes over the two words, little-endian) and
// the node whose hash and both words match, or null.
uint32_t HashKey8(const uint32_t key[2]);
void*    HashTableFindKey8(const CHashTableBase& table, const uint32_t key[2]);

template <class T, CHashLink T::*LINK>
class CHashTable : public CHashTableBase {
 public:
  explicit CHashTable(uint32_t maxSlots = HASH_DEFAULT_MAX_SLOTS) : CHashTableBase(Offset(), maxSlots) {}

  void SetSlotCount(uint32_t count) { HashTableSetSlotCount(count); }
  void Add(T* node, uint32_t hash) { HashTableAdd(node, hash); }
  void Remove(T* node) { HashTableRemove(node); }
  T*   Head() const { return static_cast<T*>(HashTableHead()); }
  T*   Next(const T* node) const { return static_cast<T*>(HashTableNext(node)); }
  T*   FindFirst(uint32_t hash) const { return static_cast<T*>(HashTableFirst(hash)); }
  T*   FindNext(const T* node) const { return static_cast<T*>(HashTableNextSame(node)); }
  // For nodes named by a CHashStrKey: adds under the name's hash, finds by
  // name ignoring case.
  void AddStr(T* node) { HashTableAdd(node, static_cast<const CHashStrKey*>(node)->Hash()); }
  T*   FindStrI(const CHashStrKey& key) const { return static_cast<T*>(HashTableFindStrI(key, KeyOffset())); }
  T*   FindStrI(const wchar_t* name) const { return FindStrI(CHashStrKey(name)); }

 private:
  static int32_t Offset() {
    alignas(T) static const char s_probe[sizeof(T)] = {};
    const T* object = reinterpret_cast<const T*>(s_probe);
    return (int32_t)(reinterpret_cast<const char*>(&(object->*LINK)) - s_probe);
  }
  static ptrdiff_t KeyOffset() {
    alignas(T) static const char s_probe[sizeof(T)] = {};
    const T* object = reinterpret_cast<const T*>(s_probe);
    return reinterpret_cast<const char*>(static_cast<const CHashStrKey*>(object)) - s_probe;
  }
};

#define HASH_DECLARE(T, member) CHashTable<T, &T::member>
